/*
 * Checks the text of the scripts that are put into each page, mostly without running them. build()
 * calls build_page_scripts and splits its result into three named parts, and the tests search
 * these for constants in the JSON.parse form that parsed() and parsed_string() spell out. Other
 * tests cover the script for a closed window and the random names that page_names() shares across
 * the process. Where a Node executable is configured, the assembled scripts are also written to a
 * temporary folder and parsed there.
 */
#include "bridge/scripts/page_scripts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bridge/names.h"
#include "bridge/scripts/script_sources.h"

namespace qelvo::bridge {
namespace {

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Moves on by one character after a match, so overlapping matches count too: "aa" occurs twice in
// "aaa".
size_t count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// How a constant with the JSON text `json` must appear in a script.
std::string parsed(const std::string& json) {
  // Nothing is escaped here; the caller passes JSON text already escaped for a single-quoted
  // literal.
  return "JSON.parse('" + json + "')";
}
// Adds the JSON quotes without escaping, so it suits plain text: main becomes
// JSON.parse('"main"').
std::string parsed_string(const std::string& text) {
  return parsed("\"" + text + "\"");
}

struct Scripts {
  std::string post_message;
  std::string metadata;
  std::string main;
};

// Its defaults describe a single window, "main", with default settings. The position in the
// returned list decides which script is which.
Scripts build(const PageScriptSettings& settings = {}, std::string_view label = "main",
              const std::vector<std::string>& labels = {"main"}) {
  std::vector<std::string> scripts = build_page_scripts(label, labels, settings);
  EXPECT_EQ(scripts.size(), 3u);
  // A wrong count does not stop the test, so the list is brought to three entries to keep the
  // indexing below in bounds.
  scripts.resize(3);
  return {scripts[0], scripts[1], scripts[2]};
}

// Looks for the three placeholder markers; one left behind means that the template named a
// constant the builder did not fill. The whole script is printed on failure.
void expect_fully_filled(const std::string& script) {
  EXPECT_FALSE(contains(script, "__QELVO_CONST_")) << script;
  EXPECT_FALSE(contains(script, "__QELVO_RAW_")) << script;
  EXPECT_FALSE(contains(script, "/*@")) << script;
}

TEST(BuildPageScripts, ComeInRegistrationOrderWithEveryPlaceholderFilled) {
  const Scripts scripts = build();
  // Post-message first: the other two call it or rely on it.
  EXPECT_TRUE(contains(scripts.post_message, parsed_string(kPostMessageFunction)));
  EXPECT_TRUE(contains(scripts.post_message, "window.ipc.postMessage("));
  EXPECT_TRUE(contains(scripts.metadata, parsed_string(kMetadataObject)));
  EXPECT_TRUE(contains(scripts.metadata, "__currentWindow"));
  EXPECT_TRUE(contains(scripts.main, parsed_string(kInvokeFunction)));
  // The invoke function's name must stay out of the first two scripts, which shows that each
  // constant goes where it belongs.
  EXPECT_FALSE(contains(scripts.post_message, parsed_string(kInvokeFunction)));
  EXPECT_FALSE(contains(scripts.metadata, parsed_string(kInvokeFunction)));
  for (const std::string* script : {&scripts.post_message, &scripts.metadata, &scripts.main}) {
    expect_fully_filled(*script);
  }
}

TEST(BuildPageScripts, MainScriptCarriesEverySharedNameAsAConstant) {
  const PageNames& names = page_names();
  const Scripts scripts = build();
  // The last two names are random for each process, so they are read from page_names() rather than
  // written out.
  const std::vector<std::string> names_in_main = {
      kNamespaceObject, kEntryFunction,          kPostMessageFunction,
      kInvokeFunction,  kPatternDescriptor,      kDragRegionAttribute,
      kModuleField,     kReservedCommand,        kPageLoadCommand,
      "brownfield",     names.listener_registry, names.event_delivery_function,
  };
  for (const std::string& name : names_in_main) {
    EXPECT_TRUE(contains(scripts.main, parsed_string(name))) << name;
  }
}

// Labels cannot hold quotes or backslashes, but the JSON.parse form must not
// depend on that: each ' and \ of the JSON text gets a backslash.
TEST(BuildPageScripts, LabelsAreEscapedForTheSingleQuotedLiteral) {
  struct Case {
    std::string label;
    std::vector<std::string> labels;
    std::string current_expression;
    std::string list_expression;
  };
  // Escaping happens twice. The label a\b becomes "a\\b" as JSON, and then each backslash is
  // doubled for the JavaScript literal, which makes four. In q"x the JSON adds one backslash and
  // the literal doubles it. The apostrophe needs no JSON escape and gets one backslash from the
  // literal. Characters beyond ASCII pass through as they are.
  const std::vector<Case> cases = {
      {"main", {"main"}, R"(JSON.parse('"main"'))", R"(JSON.parse('["main"]'))"},
      {"it's", {"main", "it's"}, R"(JSON.parse('"it\'s"'))", R"(JSON.parse('["main","it\'s"]'))"},
      {R"(a\b)", {R"(a\b)"}, R"(JSON.parse('"a\\\\b"'))", R"(JSON.parse('["a\\\\b"]'))"},
      {R"(q"x)", {R"(q"x)"}, R"(JSON.parse('"q\\"x"'))", R"(JSON.parse('["q\\"x"]'))"},
      {"ü/日本:_-",
       {"ü/日本:_-"},
       R"(JSON.parse('"ü/日本:_-"'))",
       R"(JSON.parse('["ü/日本:_-"]'))"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const Scripts scripts = build({}, c.label, c.labels);
    EXPECT_TRUE(contains(scripts.metadata, c.current_expression)) << scripts.metadata;
    EXPECT_TRUE(contains(scripts.metadata, c.list_expression)) << scripts.metadata;
  }
}

TEST(BuildPageScripts, SettingsShapeTheMainScript) {
  const std::string freeze = "Object.freeze(Object.prototype)";
  struct Case {
    PageScriptSettings settings;
    bool frozen;
    const char* scheme;
  };
  const std::vector<Case> cases = {
      {{false, false, false}, false, "https"},
      {{true, false, false}, true, "https"},
      {{false, true, true}, false, "http"},
      {{true, true, true}, true, "http"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "freeze " << c.settings.freeze_object_prototype << " api "
                 << c.settings.inject_global_api << " http " << c.settings.local_content_over_http);
    const Scripts scripts = build(c.settings);
    // Compared with the flag itself, so the statement must also be absent when freezing is off.
    EXPECT_EQ(contains(scripts.main, freeze), c.frozen);
    if (c.frozen) {
      // Before any of the bridge's own statements.
      EXPECT_LT(scripts.main.find(freeze), scripts.main.find("(function () {})();"));
      EXPECT_LT(scripts.main.find(freeze), scripts.main.find("Object.defineProperty"));
    }
    // The closing quote is part of the searched text, so "http" cannot match inside "https".
    EXPECT_TRUE(contains(scripts.main, parsed_string(c.scheme)));
    // This prefix fits both schemes, so a count of one rules out a script that carries both.
    EXPECT_EQ(count(scripts.main, "JSON.parse('\"http"), 1u);
    for (const std::string* script : {&scripts.post_message, &scripts.metadata}) {
      EXPECT_FALSE(contains(*script, freeze));
    }
    expect_fully_filled(scripts.main);
  }
}

TEST(FreezeScript, HasTheSizeOfTheOriginalStatementScript) {
  // Any edit that changes the length, even by a space, has to change this number too.
  EXPECT_EQ(script_sources::kFreeze.size(), 174u);
  EXPECT_TRUE(contains(std::string(script_sources::kFreeze), "Object.freeze(Object.prototype);"));
}

TEST(WindowClosedScript, DropsExactlyTheClosedLabel) {
  // None of these labels needs escaping, so the expected filter can hold them as they stand
  // between double quotes.
  for (const std::string label : {"main", "ü/日本:_-", "second"}) {
    SCOPED_TRACE(label);
    const std::string script = window_closed_script(label);
    EXPECT_TRUE(contains(script, parsed_string(kMetadataObject))) << script;
    EXPECT_TRUE(contains(
        script,
        "metadata.__windows = metadata.__windows.filter((w) => w.label !== \"" + label + "\")"))
        << script;
    expect_fully_filled(script);
  }
}

bool is_lower_hex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

// Accepts the 36-character lower-case form. The length is checked first, which keeps the fixed
// positions read below in range.
bool is_uuid_v4(const std::string& text) {
  if (text.size() != 36) return false;
  for (size_t k = 0; k < text.size(); ++k) {
    const bool dash = k == 8 || k == 13 || k == 18 || k == 23;
    // Fails both on a missing dash and on a dash in the wrong place.
    if (dash != (text[k] == '-')) return false;
    if (!dash && !is_lower_hex(text[k])) return false;
  }
  // Position 14 holds the version digit, and position 19 the variant, which must be 8, 9, a or b.
  return text[14] == '4' && std::string("89ab").find(text[19]) != std::string::npos;
}

TEST(PageNames, AreTwoDistinctV4UuidsFixedForTheProcess) {
  std::vector<const PageNames*> seen(8);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < seen.size(); ++i) {
    // Each thread writes to its own slot and the vector is not resized meanwhile, so no lock is
    // needed; the joins below make the slots readable here.
    threads.emplace_back([&seen, i] { seen[i] = &page_names(); });
  }
  for (std::thread& thread : threads) thread.join();

  const PageNames& names = page_names();
  // Compares addresses, not contents: every caller must get the same object.
  for (const PageNames* other : seen) EXPECT_EQ(other, &names);
  EXPECT_TRUE(is_uuid_v4(names.event_delivery_function)) << names.event_delivery_function;
  EXPECT_TRUE(is_uuid_v4(names.listener_registry)) << names.listener_registry;
  EXPECT_NE(names.event_delivery_function, names.listener_registry);

  // A copy, because a reference would be compared with itself and could not show a change made by
  // build().
  const std::string copy_before = names.event_delivery_function;
  build();
  EXPECT_EQ(page_names().event_delivery_function, copy_before);
}

#ifdef QELVO_NODE_EXECUTABLE
// Syntax only: what the scripts do in a page is checked end to end.
TEST(AssembledScripts, ParseAsJavaScript) {
  std::vector<std::pair<std::string, std::string>> scripts;
  for (const PageScriptSettings& settings :
       {PageScriptSettings{false, false, false}, PageScriptSettings{true, true, true}}) {
    // The apostrophe and the backslash in these labels put the escaping in front of a real parser.
    const Scripts built = build(settings, "it's", {"main", "it's", R"(a\b)"});
    const std::string flags = settings.freeze_object_prototype ? "on" : "off";
    scripts.emplace_back("post_message_" + flags, built.post_message);
    scripts.emplace_back("metadata_" + flags, built.metadata);
    scripts.emplace_back("main_" + flags, built.main);
  }
  scripts.emplace_back("window_closed", window_closed_script("main"));

  // The registry name is a fresh UUID: a folder no other run is using.
  const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                       ("qelvo_page_scripts_" + page_names().listener_registry);
  std::filesystem::create_directories(folder);
  for (const auto& [name, text] : scripts) {
    SCOPED_TRACE(name);
    const std::filesystem::path file = folder / (name + ".js");
    // The temporary stream is closed at the end of this statement, so the text is fully on disk
    // before Node reads it. Binary mode keeps the line ends as they are.
    std::ofstream(file, std::ios::binary) << text;
    // With --check Node parses the file without running it, so no page objects such as window are
    // needed. The quotes allow spaces in both paths.
    const std::string command =
        std::string("\"") + QELVO_NODE_EXECUTABLE + "\" --check \"" + file.string() + "\"";
    EXPECT_EQ(std::system(command.c_str()), 0) << text;
  }
  std::filesystem::remove_all(folder);
}
#endif

}  // namespace
}  // namespace qelvo::bridge
