// How QelvoChat.exe finds the WebView2 runtime when no loader lies beside
// it: fake installs of the runtime double in the test's own prefix, recorded
// where Microsoft's updater records them, steered by the loader's variables
// and policies. The double records which of its copies the program started.
#include "fake_runtime.h"
#include "webview2_run.h"

namespace qelvo::win32_test {
namespace {

// Sets up runtime installs, loader variables and policies, starts the program, and checks which
// runtime it loaded and with what settings, or how it reported finding none. The table tests take
// each case through clear(), prepare() and run(), in that order; chosen(), field() and
// start_line() then read the answer from the calls that were logged. The state that steers the
// search lies outside the fixture object, in the registry, the environment, the current folder and
// the install folders, so whatever one case leaves behind would decide the next.
constexpr const wchar_t* kLoaderVariables[] = {
    L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER",
    L"WEBVIEW2_USER_DATA_FOLDER",
    L"WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS",
    L"WEBVIEW2_CHANNEL_SEARCH_KIND",
    L"WEBVIEW2_RELEASE_CHANNELS",
    L"WEBVIEW2_RELEASE_CHANNEL_PREFERENCE",
};
// Ends just after the opening quote, so that chosen() can cut off exactly this much and be left
// with the library's path.
constexpr const char* kStartLine = "CreateWebViewEnvironmentWithOptionsInternal library=\"";
// What the program passes without any override. Arguments from a variable or policy are expected
// after these, separated by a space.
constexpr const char* kOwnArguments =
    "--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection";

// Shorter names for the two roots.
const HKEY kMachine = HKEY_LOCAL_MACHINE;
const HKEY kUser = HKEY_CURRENT_USER;

// How an install's folder is recorded: in full; relative to the current
// folder (which the program shares with the test); or as REG_EXPAND_SZ
// through the variable QELVO_TEST_INSTALLS.
enum class Record { kFull, kRelative, kExpandable };

// One install to be made and recorded. The version is the name of its folder, the last part of the
// path that gets registered; with `with_library` false the folder and its record exist but the
// runtime's library does not.
struct Install {
  HKEY root;
  Channel channel;
  const char* version;
  bool with_library = true;
  Record record = Record::kFull;
};

// One policy value: `setting` is the key below kPolicies, `program` the value's name in it. The
// text may contain the marks that resolved() replaces.
struct Policy {
  HKEY root;
  const wchar_t* setting;
  const wchar_t* program;  // the value's name: "QelvoChat.exe" or "*"
  const char* value;
};

struct Variable {
  const wchar_t* name;
  const char* value;
};

// Keeps the runtimes for fixed folders directly in `folder_`, made once per test, and the installs
// below "installs", which clear() deletes between cases. A case can therefore name "{fixed}" or
// "{bare}" at any point without making it again.
class RuntimeDiscovery : public WebView2Run {
 protected:
  void SetUp() override {
    WebView2Run::SetUp();
    // Before anything is set up, so that records or variables already present cannot steer the
    // first case.
    clear();
    ASSERT_TRUE(install_runtime(folder_ / "fixed"));
    ASSERT_TRUE(install_runtime(folder_ / "german", QELVO_RUNTIME_DOUBLE_GERMAN));
    ASSERT_TRUE(install_runtime(folder_ / "numbers-only", QELVO_RUNTIME_DOUBLE_NUMBERS_ONLY));
    std::filesystem::create_directories(folder_ / "bare");
    previous_folder_ = std::filesystem::current_path();
    // Relative paths now start from `folder_`. The relative install needs this: its recorded path
    // really does lead to a runtime from here.
    std::filesystem::current_path(folder_);
  }
  void TearDown() override {
    clear();
    // Windows does not remove a folder that is some process's current one, so the test steps out
    // of `folder_` before the base class tears down.
    std::filesystem::current_path(previous_folder_);
    WebView2Run::TearDown();
  }

  void clear() {
    forget_installs_and_policies();
    std::error_code ignored;
    std::filesystem::remove_all(folder_ / "installs", ignored);
    // A null value removes the variable altogether, so the next case starts with it unset.
    for (const wchar_t* name : kLoaderVariables) SetEnvironmentVariableW(name, nullptr);
    SetEnvironmentVariableW(L"QELVO_TEST_INSTALLS", nullptr);
  }

  // "{fixed}" is a folder that holds a runtime (version 120.0.2210.91),
  // "{german}" and "{numbers-only}" ones with runtime 99.0.1150.38 whose
  // version records have no US English string table, "{bare}" one that
  // holds none, "{folder}" the test's own.
  std::wstring resolved(const std::string& value) const {
    // Marks are replaced as text, so "{folder}\\data" becomes the test folder's path followed by
    // "\\data", and a value without marks comes through as it is.
    std::string out = value;
    for (const char* name : {"fixed", "german", "numbers-only", "bare", "folder"}) {
      const std::string mark = std::string("{") + name + "}";
      const std::string path =
          utf8((std::string(name) == "folder" ? folder_ : folder_ / name).wstring());
      // Repeats until the mark is gone, which ends because the path put in does not contain the
      // mark itself.
      for (size_t at; (at = out.find(mark)) != std::string::npos;)
        out.replace(at, mark.size(), path);
    }
    // Widened byte by byte, which is right as long as the value and the test folder's path are
    // ASCII.
    return std::wstring(out.begin(), out.end());
  }

  // Applies a case on top of the empty state that clear() leaves; it takes nothing away itself. An
  // ASSERT that fails in here returns only from this method: the failure is recorded, but the
  // calling test carries on.
  void prepare(const std::vector<Install>& installs, const std::vector<Variable>& variables,
               const std::vector<Policy>& policies) {
    for (const auto& install : installs) {
      const auto version_folder = install_folder(install.root, install.channel) / install.version;
      std::filesystem::create_directories(version_folder);
      // Without the library the install is still registered below, which is how a case offers the
      // search an install that it has to pass over.
      if (install.with_library) {
        ASSERT_TRUE(install_runtime(version_folder));
      }
      const auto below_installs = std::filesystem::relative(version_folder, folder_ / "installs");
      switch (install.record) {
        case Record::kFull:
          ASSERT_TRUE(register_install(install.root, install.channel, version_folder));
          break;
        case Record::kRelative:
          ASSERT_TRUE(register_install(install.root, install.channel,
                                       std::filesystem::relative(version_folder, folder_)));
          break;
        case Record::kExpandable:
          // The variable has to hold the full path of "installs", since the recorded text starts
          // with its name and continues with the part below that folder.
          SetEnvironmentVariableW(L"QELVO_TEST_INSTALLS", (folder_ / "installs").wstring().c_str());
          ASSERT_TRUE(register_install(
              install.root, install.channel,
              std::filesystem::path(L"%QELVO_TEST_INSTALLS%") / below_installs, REG_EXPAND_SZ));
          break;
      }
    }
    for (const auto& variable : variables) {
      SetEnvironmentVariableW(variable.name, resolved(variable.value).c_str());
    }
    for (const auto& policy : policies) {
      ASSERT_TRUE(set_text(policy.root, std::wstring(kPolicies) + L"\\" + policy.setting,
                           policy.program, resolved(policy.value)));
    }
  }

  std::filesystem::path previous_folder_;

  std::filesystem::path install_folder(HKEY root, Channel channel) const {
    // Indexed by the channel, so this relies on the values of Channel running from 0 to 3 in this
    // order. The names also appear in the expected results, through chosen().
    static const char* const names[] = {"Stable", "Beta", "Dev", "Canary"};
    return folder_ / "installs" /
           (std::string(names[channel]) + (root == kMachine ? "-machine" : "-user"));
  }

  // The double's record of the start, or empty when it was not started.
  std::string start_line() const {
    // With several matching lines the first one counts.
    const auto lines = calls_to(kStartLine);
    return lines.empty() ? std::string() : lines.front();
  }

  // Which copy of the double the program started, named as the cases name
  // it: "Beta-user/120.0.0.1", or "fixed".
  std::string chosen() const {
    const std::string line = start_line();
    if (line.empty()) return {};
    const std::string library = line.substr(std::string(kStartLine).size());
    // The separator at the end keeps a folder whose name merely begins with "fixed" from matching.
    const std::string fixed = as_logged(utf8((folder_ / "fixed").wstring())) + "\\\\";
    if (library.rfind(fixed, 0) == 0) return "fixed";
    const std::string installs = as_logged(utf8((folder_ / "installs").wstring())) + "\\\\";
    // A library from anywhere else is returned as logged, so that the failed comparison shows
    // where it came from.
    if (library.rfind(installs, 0) != 0) return library;
    std::string rest = library.substr(installs.size());
    rest = rest.substr(0, rest.find("\\\\EBWebView"));
    const size_t slash = rest.find("\\\\");
    return slash == std::string::npos ? rest : rest.replace(slash, 2, "/");
  }

  // What the start line says after `field=`, up to the next space.
  std::string field(const std::string& name) const {
    const std::string line = start_line();
    // The space in front keeps the name from matching the end of a longer one.
    const size_t at = line.find(" " + name + "=");
    if (at == std::string::npos) return {};
    // Skips the space, the name and the equals sign.
    const size_t start = at + name.size() + 2;
    // If no space follows, the length wraps to a huge number and substr() stops at the end of the
    // line.
    if (line[start] != '"') return line.substr(start, line.find(' ', start) - start);
    // A quoted value runs to the next quote instead, so arguments that contain spaces come back
    // whole.
    return line.substr(start + 1, line.find('"', start + 1) - start - 1);
  }
};

TEST_F(RuntimeDiscovery, FindsTheRuntimeTheLoaderWouldFind) {
  const struct {
    const char* name;
    std::vector<Install> installs;
    // Channels are numbered from the most stable, 0 for Stable to 3 for Canary. "2, 1" therefore
    // allows Dev and Beta, and Beta is chosen because the order of the list does not matter; a
    // search kind of 1 turns the direction round.
    std::vector<Variable> variables;
    // The root is weighed before the value's name: a machine-wide "*" beats the user's entry for
    // QelvoChat.exe. Within one root the program's own name beats "*", and a variable comes before
    // them all.
    std::vector<Policy> policies;
    // In the form that chosen() returns.
    const char* chosen;
  } cases[] = {
      {"machine-wide", {{kMachine, kStable, "120.0.0.1"}}, {}, {}, "Stable-machine/120.0.0.1"},
      {"for the current user", {{kUser, kStable, "120.0.0.1"}}, {}, {}, "Stable-user/120.0.0.1"},
      {"machine-wide before the user's in one channel",
       {{kUser, kStable, "121.0.0.1"}, {kMachine, kStable, "120.0.0.1"}},
       {},
       {},
       "Stable-machine/120.0.0.1"},
      {"the most stable channel first, whatever the root",
       {{kUser, kBeta, "125.0.0.1"},
        {kMachine, kCanary, "126.0.0.1"},
        {kUser, kStable, "120.0.0.1"}},
       {},
       {},
       "Stable-user/120.0.0.1"},
      {"least stable first by the variable",
       {{kMachine, kStable, "120.0.0.1"}, {kUser, kCanary, "126.0.0.1"}},
       {{L"WEBVIEW2_CHANNEL_SEARCH_KIND", "1"}},
       {},
       "Canary-user/126.0.0.1"},
      {"least stable first by the program's policy",
       {{kMachine, kStable, "120.0.0.1"}, {kUser, kCanary, "126.0.0.1"}},
       {},
       {{kUser, L"ChannelSearchKind", L"QelvoChat.exe", "1"}},
       "Canary-user/126.0.0.1"},
      {"least stable first by the older variable",
       {{kMachine, kStable, "120.0.0.1"}, {kUser, kCanary, "126.0.0.1"}},
       {{L"WEBVIEW2_RELEASE_CHANNEL_PREFERENCE", "1"}},
       {},
       "Canary-user/126.0.0.1"},
      {"only the channels in the set, still most stable first",
       {{kMachine, kStable, "120.0.0.1"},
        {kMachine, kBeta, "121.0.0.1"},
        {kMachine, kDev, "122.0.0.1"}},
       {{L"WEBVIEW2_RELEASE_CHANNELS", "2, 1"}},
       {},
       "Beta-machine/121.0.0.1"},
      {"the channel set by the policy for every program",
       {{kMachine, kStable, "120.0.0.1"}, {kMachine, kDev, "122.0.0.1"}},
       {},
       {{kMachine, L"ReleaseChannels", L"*", "2"}},
       "Dev-machine/122.0.0.1"},
      {"an entry that names no channel counts as Stable",
       {{kMachine, kStable, "120.0.0.1"}, {kMachine, kDev, "122.0.0.1"}},
       {{L"WEBVIEW2_RELEASE_CHANNELS", "7"}},
       {},
       "Stable-machine/120.0.0.1"},
      {"a runtime older than the program needs is passed over",
       {{kMachine, kStable, "100.0.1185.36"}, {kUser, kBeta, "120.0.0.1"}},
       {},
       {},
       "Beta-user/120.0.0.1"},
      {"an install without its library is passed over",
       {{kMachine, kStable, "120.0.0.1", false}, {kUser, kDev, "122.0.0.1"}},
       {},
       {},
       "Dev-user/122.0.0.1"},
      {"a fixed folder by the variable beats every channel",
       {{kMachine, kStable, "120.0.0.1"}},
       {{L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", "{fixed}"}},
       {},
       "fixed"},
      {"a fixed folder by the policy for every program",
       {{kMachine, kStable, "120.0.0.1"}},
       {},
       {{kUser, L"BrowserExecutableFolder", L"*", "{fixed}"}},
       "fixed"},
      {"the program's own policy before the one for every program",
       {},
       {},
       {{kUser, L"BrowserExecutableFolder", L"*", "{bare}"},
        {kUser, L"BrowserExecutableFolder", L"QelvoChat.exe", "{fixed}"}},
       "fixed"},
      {"the machine's policy before the user's",
       {},
       {},
       {{kMachine, L"BrowserExecutableFolder", L"*", "{fixed}"},
        {kUser, L"BrowserExecutableFolder", L"QelvoChat.exe", "{bare}"}},
       "fixed"},
      {"the variable before the policy",
       {},
       {{L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", "{fixed}"}},
       {{kMachine, L"BrowserExecutableFolder", L"QelvoChat.exe", "{bare}"}},
       "fixed"},
      {"an install recorded with a variable in its folder",
       {{kMachine, kStable, "120.0.0.1", true, Record::kExpandable}},
       {},
       {},
       "Stable-machine/120.0.0.1"},
      {"a variable set empty keeps the policy out",
       {{kUser, kStable, "120.0.0.1"}},
       {{L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", ""}},
       {{kMachine, L"BrowserExecutableFolder", L"*", "{bare}"}},
       "Stable-user/120.0.0.1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clear();
    prepare(c.installs, c.variables, c.policies);
    // Without a finished run there is nothing in the log to compare, so a failure here ends the
    // whole test and the remaining cases are not tried.
    ASSERT_EQ(run({"page-close"}), 0) << error_output_;
    EXPECT_EQ(chosen(), c.chosen);
    EXPECT_EQ(field("check"), "1");
    // The runtime is told 1 for a fixed folder and 0 for an installed one.
    EXPECT_EQ(field("type"), std::string(c.chosen) == "fixed" ? "1" : "0");
  }
}

TEST_F(RuntimeDiscovery, WithoutAUsableRuntimeTheStartFailsSayingWhatWasLookedFor) {
  const struct {
    const char* name;
    // Two of the cases have a usable install or one that could be reached: beside the bare fixed
    // folder, and behind the relative record. The start must fail all the same, so a named folder
    // is not swapped for an install and a relative path is not followed.
    std::vector<Install> installs;
    std::vector<Variable> variables;
    // Pieces that must each occur somewhere in the message. A message that contains the test
    // folder's path is split around it, since that path is not known when the table is written.
    std::vector<const char*> report;
  } cases[] = {
      {"nothing installed",
       {},
       {},
       {"failed to create webview: no WebView2 runtime was found: WebView2Loader.dll is not in "
        "the program's folder, and no usable runtime is installed (looked in Stable, Beta, Dev, "
        "Canary, machine-wide, then for the current user). Install the WebView2 runtime; "
        "Windows 7 needs runtime 109."}},
      {"what was passed over, and why",
       {{kMachine, kStable, "100.0.1185.36"}, {kUser, kBeta, "120.0.0.1", false}},
       {},
       {"; Stable machine-wide 100.0.1185.36 is older than 101.0.1210.39",
        "; Beta for the current user 120.0.0.1 has no ",
        "EBWebView\\x64\\EmbeddedBrowserWebView.dll"}},
      {"the settings that narrowed the search",
       {{kMachine, kStable, "120.0.0.1"}},
       {{L"WEBVIEW2_RELEASE_CHANNELS", "3,1"}, {L"WEBVIEW2_CHANNEL_SEARCH_KIND", "1"}},
       {"(looked in Canary, Beta, as WEBVIEW2_RELEASE_CHANNELS and WEBVIEW2_CHANNEL_SEARCH_KIND "
        "asks, machine-wide"}},
      {"a fixed folder without the runtime",
       {{kMachine, kStable, "120.0.0.1"}},
       {{L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", "{bare}"}},
       {"failed to create webview: the WebView2 runtime folder ",
        " (named by WEBVIEW2_BROWSER_EXECUTABLE_FOLDER) has no "
        "EBWebView\\x64\\EmbeddedBrowserWebView.dll"}},
      // Had the library loader been handed it, it would have loaded the
      // runtime the test keeps in its current folder.
      {"an install recorded relative to no folder in particular",
       {{kMachine, kStable, "120.0.0.1", true, Record::kRelative}},
       {},
       {"; Stable machine-wide at installs\\Stable-machine\\120.0.0.1 is not a full path"}},
      {"an old fixed runtime whose version record is German",
       {},
       {{L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", "{german}"}},
       {"german (named by WEBVIEW2_BROWSER_EXECUTABLE_FOLDER) holds runtime 99.0.1150.38, older "
        "than 101.0.1210.39"}},
      {"an old fixed runtime whose version record has numbers only",
       {},
       {{L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", "{numbers-only}"}},
       {"numbers-only (named by WEBVIEW2_BROWSER_EXECUTABLE_FOLDER) holds runtime 99.0.1150.38"}},
      {"Edge's own folder",
       {},
       {{L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", "{folder}\\Edge\\Application\\120.0.0.1"}},
       {"is Microsoft Edge's own, which WebView2 cannot use", "(0x80070032)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clear();
    prepare(c.installs, c.variables, {});
    EXPECT_EQ(run({"page-close"}), 101);
    EXPECT_TRUE(starts_with(error_output_, kReportSentence)) << error_output_;
    // The whole report is a single line, however many installs were passed over.
    EXPECT_EQ(std::count(error_output_.begin(), error_output_.end(), '\n'), 1) << error_output_;
    for (const char* part : c.report) {
      EXPECT_NE(error_output_.find(part), std::string::npos) << part << "\n" << error_output_;
    }
    // No runtime may have been started on the way to the failure.
    EXPECT_EQ(start_line(), "");
  }
}

TEST_F(RuntimeDiscovery, TheLoadersDataFolderAndArgumentsReachTheRuntime) {
  // Put into the log's form, with doubled backslashes, because field() returns the text as logged.
  const std::string own_data = as_logged(utf8(data_folder().wstring()));
  const struct {
    const char* name;
    std::vector<Variable> variables;
    // The "*" entry counts for the arguments but not for the data folder, where only the program's
    // own name does.
    std::vector<Policy> policies;
    std::string data;
    std::string arguments;
  } cases[] = {
      {"the program's own", {}, {}, own_data, kOwnArguments},
      {"by the variables",
       {{L"WEBVIEW2_USER_DATA_FOLDER", "{folder}\\data"},
        {L"WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS", "--lang=fr"}},
       {},
       as_logged(utf8((folder_ / "data").wstring())),
       std::string(kOwnArguments) + " --lang=fr"},
      {"by the program's policies",
       {},
       {{kUser, L"UserDataFolder", L"QelvoChat.exe", "{folder}\\policy-data"},
        {kMachine, L"AdditionalBrowserArguments", L"*", "--mute-audio"}},
       as_logged(utf8((folder_ / "policy-data").wstring())),
       std::string(kOwnArguments) + " --mute-audio"},
      // One data folder for every program would mix their profiles.
      {"never a data folder for every program",
       {},
       {{kMachine, L"UserDataFolder", L"*", "{folder}\\shared-data"}},
       own_data,
       kOwnArguments},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clear();
    // The same install each time, so that only the overrides differ between cases.
    prepare({{kUser, kStable, "120.0.0.1"}}, c.variables, c.policies);
    ASSERT_EQ(run({"page-close"}), 0) << error_output_;
    EXPECT_EQ(field("data"), c.data);
    EXPECT_EQ(field("arguments"), c.arguments);
  }
}

// An install that the program's own search would accept is in place, so the empty start line shows
// that the search was left out, and the single logged call that the loader was asked instead.
TEST_F(RuntimeDiscovery, ALoaderBesideTheProgramIsUsedInstead) {
  prepare({{kUser, kStable, "120.0.0.1"}}, {}, {});
  ASSERT_EQ(run({"page-close"}, QELVO_PROGRAM_WITH_LOADER), 0) << error_output_;
  EXPECT_EQ(start_line(), "");
  ASSERT_EQ(calls_to("CreateCoreWebView2EnvironmentWithOptions ").size(), 1u);
  // The loader reads its own overrides: the program passes its own values.
  EXPECT_NE(calls().front().find(" browser=null data=\"" +
                                 as_logged(utf8(data_folder().wstring())) + "\""),
            std::string::npos)
      << calls().front();
}

TEST_F(RuntimeDiscovery, AFixedRuntimeInTheSettingsIsTakenBesideTheProgram) {
  const std::filesystem::path program(QELVO_PROGRAM_WITH_FIXED_RUNTIME);
  // Beside the program and so outside `folder_`: clear() does not reach it, and this test has to
  // remove it itself.
  const auto fixed = program.parent_path() / "fixed-runtime";
  std::error_code ignored;
  // A runtime left here by an interrupted run would make the first start succeed.
  std::filesystem::remove_all(fixed, ignored);
  // This install is usable, so the failure that follows shows that the search does not fall back
  // on it.
  prepare({{kUser, kStable, "120.0.0.1"}}, {}, {});

  // Named but missing: the start fails; the installed runtime is not used.
  EXPECT_EQ(run({"page-close"}, QELVO_PROGRAM_WITH_FIXED_RUNTIME), 101);
  EXPECT_NE(
      error_output_.find("fixed-runtime (named by WEBVIEW2_BROWSER_EXECUTABLE_FOLDER) has no"),
      std::string::npos)
      << error_output_;

  // Nothing else changes between the two starts, so the success comes from the runtime now in the
  // folder.
  ASSERT_TRUE(install_runtime(fixed));
  EXPECT_EQ(run({"page-close"}, QELVO_PROGRAM_WITH_FIXED_RUNTIME), 0) << error_output_;
  // The comparison is by text, so the separators are first made backslashes, whichever kind the
  // program's path was written with.
  const std::string library =
      as_logged(utf8((fixed / kLibraryInFolder).make_preferred().wstring()));
  EXPECT_EQ(field("library"), library);
  EXPECT_EQ(field("type"), "1");
  std::filesystem::remove_all(fixed, ignored);
}

}  // namespace
}  // namespace qelvo::win32_test
