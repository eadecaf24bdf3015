// Expected answers of the address pattern checked before an address is handed
// to the system. Both builds run this same table, because the Linux and
// Windows word-character tables must give identical answers.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qelvo::test {

inline constexpr std::string_view kOpenPattern = R"(^((mailto:\w+)|(tel:\w+)|(https?://\w+)).+)";

// The name only labels a failure. long_input defaults to false so that short rows can leave it
// out; rows that set it are also held to a time limit.
struct OpenPatternCase {
  std::string name;
  std::string input;
  bool expected;
  bool long_input = false;
};

// Builds the whole table anew on each call, long inputs included, so a caller should fetch it once
// and loop over the result.
inline std::vector<OpenPatternCase> open_pattern_cases() {
  constexpr std::size_t kLong = 4 * 1024 * 1024;
  // Whole pieces of 11 bytes are appended until kLong is reached, so the text ends slightly above
  // it: 381,301 pieces make 4,194,311 bytes. The space in front keeps ^ from matching the first
  // address, and an engine that keeps trying later starts has very many of them to try.
  std::string repeated_addresses;
  for (std::size_t i = 0; repeated_addresses.size() < kLong; ++i)
    repeated_addresses += " https://ab";
  // The letter takes two bytes in UTF-8, so this makes 2,097,152 word characters outside ASCII.
  std::string many_umlauts;
  while (many_umlauts.size() < kLong) many_umlauts += "\u00FC";

  return {
      // Allowed schemes need one word character and then at least one more
      // code point of any kind.
      {"https", "https://ab", true},
      {"http", "http://ab", true},
      {"mailto", "mailto:ab", true},
      {"tel digits", "tel:12", true},
      {"dot after word", "http://a.b", true},
      {"mail address", "mailto:a@b.c", true},
      {"underscore is a word character", "https://_x", true},
      {"non-ASCII letter", "https://\u00FC/", true},
      {"CJK letters", "https://\u4E2D\u6587", true},
      {"combining mark", "https://\u0301x", true},
      {"zero-width joiner", "https://\u200Dx", true},
      {"fullwidth digits", "tel:\uFF11\uFF12", true},
      {"line feed after the needed part", "https://ab\n", true},
      {"ill-formed byte matches dot", "https://a\xFF", true},

      {"word character then nothing", "https://a", false},
      {"upper-case scheme", "HTTPS://ab", false},
      {"capitalised mailto", "Mailto:ab", false},
      {"ftp", "ftp://ab", false},
      {"file", "file:x", false},
      {"javascript", "javascript:x", false},
      {"javascript wrapping https", "javascript:https://ab", false},
      {"data wrapping https", "data:text/html,https://ab", false},
      {"line feed after one word character", "https://a\n", false},
      {"line feed inside", "https://a\nb", false},
      {"bare mailto", "mailto:", false},
      {"mailto with one character", "mailto:a", false},
      {"plus is not a word character", "tel:+1", false},
      {"leading space", " https://ab", false},
      {"leading line feed", "\nhttps://ab", false},
      {"hyphen first", "https://-x", false},
      {"one slash", "https:/ab", false},
      {"no colon", "https//ab", false},
      {"double s", "httpss://ab", false},
      {"empty", "", false},
      {"emoji is not a word character", "https://\U0001F600x", false},
      {"no-break space", "https://\u00A0x", false},
      {"ill-formed byte is not a word character", "https://\xFFx", false},

      {"long word", "https://" + std::string(kLong, 'a'), true, true},
      {"long non-ASCII word", "https://" + many_umlauts, true, true},
      {"long tail after a line feed", "https://a\n" + std::string(kLong, 'a'), false, true},
      {"long text of addresses not at the start", repeated_addresses, false, true},
  };
}

}  // namespace qelvo::test
