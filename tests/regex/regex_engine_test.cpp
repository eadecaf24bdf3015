/*
 * Pins down what the regex engine accepts, answers and refuses. Tables of patterns go through
 * Regex::compile, whose result holds either a regex to search with or an error whose message is
 * compared word for word. Further cases bound the engine's resources: nesting depth, the size of
 * expanded repetitions, and search time on long inputs. The last one searches with a single Regex
 * from several threads at once, which relies on search leaving no shared state behind.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "support/regex/regex.h"

namespace qelvo {
namespace {

// The input is a std::string because it may hold a NUL, as the row for \0 does. The pattern is a
// plain C string, so a NUL can be written there only as an escape.
struct SearchCase {
  const char* pattern;
  std::string input;
  bool expected;
};

TEST(RegexSearch, Features) {
  const SearchCase cases[] = {
      // Search finds the pattern anywhere; letters keep their case.
      {"abc", "xxabcxx", true},
      {"abc", "ab", false},
      {"abc", "ABC", false},
      {"", "", true},
      {"", "abc", true},
      // Dot is one code point, anything but a line feed.
      {"a.c", "abc", true},
      {"a.c", "a\nc", false},
      {"a.c", "a\rc", true},
      {"^a.c$", "a\u00FCc", true},
      {"^.$", "\U0001F600", true},
      {"^.$", "\xFF", true},
      // Anchors: text start only, text end or before a final line feed.
      {"^ab", "ab", true},
      {"^ab", "xab", false},
      {"^ab", "x\nab", false},
      {"ab$", "xab", true},
      {"ab$", "ab\n", true},
      {"ab$", "ab\n\n", false},
      {"ab$", "ab\nx", false},
      {"^$", "", true},
      {"^$", "\n", true},
      {"a|^b", "xb", false},
      {"a|^b", "bx", true},
      // Alternation and groups.
      {"x(a|bc)y", "xbcy", true},
      {"x(a|bc)y", "xacy", false},
      {"x(?:a|)y", "xy", true},
      {"^(?:ab)+$", "ababab", true},
      {"^(?:ab)+$", "ababa", false},
      // Quantifiers, greedy and lazy alike.
      {"^a{3}$", "aaa", true},
      {"^a{3}$", "aa", false},
      {"^a{3}$", "aaaa", false},
      {"^a{2,}$", "aaaaa", true},
      {"^a{2,}$", "a", false},
      {"^a{1,3}$", "a", true},
      {"^a{1,3}$", "aaaa", false},
      {"^a{0}b$", "b", true},
      {"^a?b$", "b", true},
      {"^a?b$", "aab", false},
      {"^a*?b$", "aaab", true},
      {"^a+?$", "", false},
      {"^a{2,3}?$", "aaa", true},
      {"^(a*)*b$", "aaab", true},
      {"^(|a)+b$", "aab", true},
      // Classes.
      {"^[a-c]+$", "abcab", true},
      {"^[a-c]+$", "abd", false},
      {"^[^a-c]+$", "xyz", true},
      {"^[^a-c]+$", "xaz", false},
      {"^[^a]$", "\n", true},
      {"^[\\w-]+$", "a-b_\u00FC", true},
      {"^[\\]]$", "]", true},
      {"^[a\\-z]$", "-", true},
      {"^[a\\-z]$", "b", false},
      {"^[-a]$", "-", true},
      {"^[a-]$", "-", true},
      {"^[\\u00e0-\\u00ff]$", "\u00FC", true},
      {"^[.]$", "x", false},
      {"^\\d+$", "0129", true},
      {"^\\d$", "\u0661", false},
      {"^\\D$", "x", true},
      {"^\\s$", "\u3000", true},
      {"^\\s$", "\u200B", false},
      {"^\\S$", " ", false},
      {"^\\W$", "-", true},
      {"^\\W$", "\u00FC", false},
      {"^[^\\W]$", "\u00FC", true},
      // Escapes.
      {"a\\.b", "a.b", true},
      {"a\\.b", "axb", false},
      {"^\\^\\$$", "^$", true},
      {"^\\(\\)\\[\\]\\{\\}\\*\\+\\?\\|\\\\\\/$", "()[]{}*+?|\\/", true},
      {"^\\x41$", "A", true},
      {"^\\u00fc$", "\u00FC", true},
      {"^\\u{1F600}$", "\U0001F600", true},
      {"^\\t\\n$", "\t\n", true},
      {"^\\0$", std::string(1, '\0'), true},
      {"\U0001F600", "x\U0001F600", true},
  };
  for (const SearchCase& c : cases) {
    SCOPED_TRACE(std::string("pattern ") + c.pattern + " on \"" + c.input + "\"");
    auto regex = Regex::compile(c.pattern);
    // Stops the whole test at the first pattern that does not compile, since there would be no
    // regex to search with below.
    ASSERT_TRUE(regex.ok()) << regex.error().message;
    EXPECT_EQ(regex->search(c.input), c.expected);
  }
}

struct ErrorCase {
  const char* pattern;
  const char* message;
};

TEST(RegexCompile, RejectsWithReasonAndOffset) {
  // The messages come in two families: "unsupported" for syntax the engine recognizes but does not
  // offer, "invalid" for malformed patterns. Offsets count from 0 and usually name where the
  // construct begins, not where the parser gave up: (a is reported at its open parenthesis, 0, and
  // ab[c at its bracket, 2. A count above the limit is reported at the number itself, so a{1001}
  // gives 2. In the last row both counts are within the limit of 1000, but together they would
  // expand to a million copies.
  const ErrorCase cases[] = {
      {"(a)\\1", "unsupported regex syntax at offset 3: backreference"},
      {"x(?=a)", "unsupported regex syntax at offset 1: lookahead"},
      {"(?!a)", "unsupported regex syntax at offset 0: negative lookahead"},
      {"(?<=a)", "unsupported regex syntax at offset 0: lookbehind"},
      {"(?<n>a)", "unsupported regex syntax at offset 0: named group"},
      {"(?i)a", "unsupported regex syntax at offset 0: inline flags"},
      {"(?>a)", "unsupported regex syntax at offset 0: atomic group"},
      {"\\bfoo", "unsupported regex syntax at offset 0: word boundary"},
      {"\\p{L}", "unsupported regex syntax at offset 0: Unicode property escape"},
      {"a*+", "unsupported regex syntax at offset 2: possessive quantifier"},
      {"[[:alpha:]]", "unsupported regex syntax at offset 1: POSIX class syntax inside brackets"},
      {"\\01", "unsupported regex syntax at offset 0: octal escape"},
      {"(a", "invalid regex at offset 0: missing ')'"},
      {"a)", "invalid regex at offset 1: unmatched ')'"},
      {"ab[c", "invalid regex at offset 2: missing ']'"},
      {"[]", "invalid regex at offset 0: empty character class; write \\] for a bracket"},
      {"*a", "invalid regex at offset 0: nothing to repeat before quantifier"},
      {"a|?", "invalid regex at offset 2: nothing to repeat before quantifier"},
      {"^*", "invalid regex at offset 1: nothing to repeat before quantifier"},
      {"a**", "invalid regex at offset 2: quantifier follows another quantifier"},
      {"a{2,1}", "invalid regex at offset 1: repetition range out of order"},
      {"a{1001}", "invalid regex at offset 2: repetition count above 1000"},
      {"a{,3}",
       "invalid regex at offset 1: '{' must start {n}, {n,} or {n,m}; write \\{ for a brace"},
      {"a{2",
       "invalid regex at offset 1: '{' must start {n}, {n,} or {n,m}; write \\{ for a brace"},
      {"a}", "invalid regex at offset 1: unmatched '}'; write \\} for a brace"},
      {"[z-a]", "invalid regex at offset 1: character range out of order"},
      {"[\\w-z]", "invalid regex at offset 1: a class escape cannot start a range"},
      {"[a-\\d]", "invalid regex at offset 3: a class escape cannot end a range"},
      {"a\\", "invalid regex at offset 1: pattern ends with a lone '\\'"},
      {"\\q", "invalid regex at offset 0: unknown escape \\q"},
      {"\\x4", "invalid regex at offset 0: \\x needs two hex digits"},
      {"\\u{110000}", "invalid regex at offset 0: code point escape above U+10FFFF"},
      {"(?:a{1000}){1000}",
       "invalid regex at offset 0: pattern too large once repetitions are expanded"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.pattern);
    auto regex = Regex::compile(c.pattern);
    // A pattern that compiles has no error to read, so the test must not go on to the message.
    ASSERT_FALSE(regex.ok());
    EXPECT_EQ(regex.error().message, c.message);
  }
}

TEST(RegexCompile, RejectsDeepNestingInsteadOfRecursingWithoutBound) {
  // Deep enough that a parser recursing once per group without a limit could exhaust the stack.
  // The parentheses balance, so depth is the only thing to complain about. Offsets 0 to 99 open
  // the 100 groups allowed, and the one at offset 100 is the first too many.
  const std::size_t depth = 100000;
  auto regex = Regex::compile(std::string(depth, '(') + "a" + std::string(depth, ')'));
  ASSERT_FALSE(regex.ok());
  EXPECT_EQ(regex.error().message, "invalid regex at offset 100: groups nested deeper than 100");
}

// Patterns that make backtracking engines take exponential time, on inputs
// long enough that anything worse than linear would not finish.
TEST(RegexSearch, StaysLinearOnHostileInputs) {
  struct Case {
    const char* pattern;
    std::string input;
    bool expected;
  };
  // This is 262,144 characters. Most rows end in failure, because only then does a backtracking
  // engine try every way of splitting the text: (a|aa)+ alone can divide a run of a's in a number
  // of ways that grows like the Fibonacci numbers.
  const std::size_t n = 1 << 18;
  const Case cases[] = {
      {"(a*)*b", std::string(n, 'a'), false},
      {"(a|aa)+c", std::string(n, 'a'), false},
      {"^(\\w+\\s?)+$", std::string(n, 'a') + "!", false},
      {"(?:.*)*x", std::string(n, 'y') + "x", true},
      {"a{20}b", std::string(n, 'a'), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    auto regex = Regex::compile(c.pattern);
    ASSERT_TRUE(regex.ok()) << regex.error().message;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(regex->search(c.input), c.expected);
    // A wide bound, meant to tell linear work from explosive growth even on a slow machine, not to
    // measure speed.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  }
}

TEST(RegexSearch, SharedRegexAnswersFromSeveralThreads) {
  auto compiled = Regex::compile("^(?:ab)+c$");
  ASSERT_TRUE(compiled.ok());
  const Regex regex = compiled.value();  // copies share the compiled program
  std::string yes;
  for (int i = 0; i < 2000; ++i) yes += "ab";
  // Both texts are 4001 characters long and differ only in the last one, so neither answer is
  // known before the end. That keeps the searches long enough to overlap between threads.
  const std::string no = yes + "b";
  yes += "c";
  // Each thread counts in its own element, so no lock is needed, and the totals are read only
  // after the joins.
  int failures[4] = {};
  std::thread threads[4];
  for (int t = 0; t < 4; ++t) {
    // t is captured by value because the loop changes it while the threads run; the regex and both
    // texts are shared by reference and only read.
    threads[t] = std::thread([&, t] {
      for (int i = 0; i < 25; ++i) {
        if (!regex.search(yes) || regex.search(no)) ++failures[t];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int f : failures) EXPECT_EQ(f, 0);
}

}  // namespace
}  // namespace qelvo
