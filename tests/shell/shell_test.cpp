// The shell's start-up over a platform that only records what it is asked:
// each window is made from the shell's own settings.
#include "shell/shell.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "support/fake_native_window.h"
#include "support/utf8_path.h"

namespace qelvo::shell {
namespace {

// What the backend was asked to make; the event loop never runs.
class RecordingPlatform : public Platform {
 public:
  // One create_window call, copied out of the plan so that it can be read after the call has
  // returned. create_window fills it by position, so the order of the fields must match the list
  // there.
  struct Made {
    std::string label;
    std::string title;
    std::string address;
    std::optional<std::string> data_folder;
    // Not owned and never read through: the tests compare only the address, to see that the pixels
    // are shared.
    const RgbaIcon* icon = nullptr;
    std::vector<std::string> page_scripts;
    bool local_content_over_http = false;
  };

  explicit RecordingPlatform(std::optional<std::string> data_root)
      : data_root_(std::move(data_root)) {}

  std::vector<Made> made;
  // Stays empty unless the shell asks for a fixed runtime, so a test can tell "not asked" from any
  // path.
  std::optional<std::string> fixed_runtime;
  // What the search for a running copy finds, what it was asked and how a
  // later start reaches this copy.
  RunningCopy running_copy = RunningCopy::kNoneFound;
  // Empty until the shell has looked for a running copy.
  std::optional<RunningCopyKey> asked;
  // Kept so that a test can call it and play a second start of the program.
  LaterStart later_start;

  Result<void, std::string> create_event_loop() override { return {}; }
  std::vector<std::string> command_line() const override { return {"qelvochat"}; }
  void use_fixed_runtime(const std::string& relative_path) override {
    fixed_runtime = relative_path;
  }
  std::optional<std::string> user_data_root() const override { return data_root_; }
  Result<std::unique_ptr<NativeWindow>, ShellError> create_window(const WindowSpec& plan) override {
    // Windows are appended in the order they are asked for, which lets the tests match them to the
    // settings by index.
    made.push_back({plan.entry->label, plan.entry->title, plan.address.href(), plan.data_folder,
                    plan.icon, plan.page_scripts, plan.local_content_over_http});
    return std::unique_ptr<NativeWindow>(std::make_unique<testing::FakeNativeWindow>());
  }
  RunningCopy hand_over_to_running_copy(const RunningCopyKey& key,
                                        LaterStart on_later_start) override {
    // The key and the callback are stored whatever the answer will be, so both outcomes can be
    // examined afterwards.
    asked = key;
    later_start = std::move(on_later_start);
    return running_copy;
  }
  int run() override { return 0; }
  void quit(int) override {}
  UiTaskQueue& ui_queue() override { return queue_; }
  Result<void, std::string> open_external(const std::string&,
                                          const std::optional<std::string>&) override {
    return {};
  }

 private:
  std::optional<std::string> data_root_;
  // The wake function does nothing, as there is no event loop to wake.
  UiTaskQueue queue_{[] {}};
};

WindowEntry entry(std::string label, std::string path, std::string title) {
  WindowEntry made;
  made.label = std::move(label);
  made.url = RelativePath{std::move(path)};
  made.title = std::move(title);
  return made;
}

// Runs a real Shell over a RecordingPlatform. A test prepares its settings, calls start() once or
// more, then reads what was asked through platform_ and what the shell now holds through shell_.
class ShellStartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fresh name: nothing exists there until the shell makes the data folder.
    root_ = std::filesystem::temp_directory_path() /
            ("qelvo-shell-" + std::to_string(std::random_device{}()));
    // The hand-over test later takes a missing root_ as proof that the shell made no folder, which
    // holds only if none was there to begin with.
    ASSERT_FALSE(std::filesystem::exists(root_));
  }
  void TearDown() override {
    // The shell goes before the folder it may be using. It owns the platform, so platform_ must
    // not be used from here on.
    shell_.reset();
    std::filesystem::remove_all(root_);
  }

  // Two windows under an absolute content source, with an icon of their own.
  static ShellSettings two_windows() {
    ShellSettings settings;
    settings.windows = {entry("main", "index.html", "Main"),
                        entry("help", "help/page.html", "Help")};
    // The closing slash matters: without it, resolving a relative path would replace "app" instead
    // of going below it.
    settings.content_source = *url::parse("https://chat.qelvo.test/app/");
    settings.identifier = "com.example.shell-test";
    // A single pixel: four bytes for a width and height of 1.
    settings.default_window_icon = std::make_shared<const RgbaIcon>(RgbaIcon{{1, 2, 3, 4}, 1, 1});
    return settings;
  }

  // Without a data_root the platform reports no per-user folder. The answer to the search for a
  // running copy has to be set before start(), since the shell asks for it during that call.
  Result<Shell::Started, std::string> start(
      ShellSettings settings, std::optional<std::filesystem::path> data_root,
      Platform::RunningCopy running_copy = Platform::RunningCopy::kNoneFound) {
    auto platform = std::make_unique<RecordingPlatform>(
        data_root ? std::optional(testing::utf8_path(*data_root)) : std::nullopt);
    platform->running_copy = running_copy;
    // Taken before the platform is moved into the shell, and good only while that shell lives.
    platform_ = platform.get();
    ShellBuilder builder = ShellBuilder::with_defaults();
    // Each window's scripts name the labels it was told about.
    builder.page_scripts = [](Shell&, const Window& window,
                              const std::vector<std::string>& labels) {
      // The joined labels make the script show both its window and the whole list: for "main" it
      // reads "main:main;help;".
      std::string known;
      for (const auto& label : labels) known += label + ";";
      return std::vector<std::string>{window.label() + ":" + known};
    };
    shell_ = std::make_unique<Shell>(std::move(builder), std::move(settings), std::move(platform));
    return shell_->start();
  }

  std::filesystem::path root_;
  std::unique_ptr<Shell> shell_;
  RecordingPlatform* platform_ = nullptr;
};

TEST_F(ShellStartTest, EachWindowIsMadeFromTheShellSettings) {
  ShellSettings settings = two_windows();
  settings.fixed_runtime = FixedRuntime{"runtime/fixed"};
  settings.file_scope = FileScopePatterns{{"/srv/shared/notes.txt"}};
  // Read before the settings are moved away. Moving a shared_ptr leaves the icon where it is, so
  // the address can still be compared after start().
  const RgbaIcon* icon = settings.default_window_icon.get();

  const auto started = start(std::move(settings), root_);
  ASSERT_TRUE(started) << started.error();

  const auto& made = platform_->made;
  // Must stop the test on a mismatch: the loop below runs to made.size() but indexes expected,
  // which has two rows.
  ASSERT_EQ(made.size(), 2u);
  // Each identifier has its own folder below the per-user root.
  const std::filesystem::path data_folder = root_ / "com.example.shell-test";
  EXPECT_TRUE(std::filesystem::is_directory(data_folder));
  const struct {
    const char* label;
    const char* title;
    const char* address;
  } expected[] = {
      {"main", "Main", "https://chat.qelvo.test/app/"},
      {"help", "Help", "https://chat.qelvo.test/app/help/page.html"},
  };
  for (size_t i = 0; i < made.size(); ++i) {
    SCOPED_TRACE(expected[i].label);
    EXPECT_EQ(made[i].label, expected[i].label);
    EXPECT_EQ(made[i].title, expected[i].title);
    EXPECT_EQ(made[i].address, expected[i].address);
    EXPECT_EQ(made[i].data_folder, testing::utf8_path(data_folder));
    EXPECT_EQ(made[i].icon, icon);  // the shared pixels themselves, not a copy
    // Every label is known before the first window is made.
    EXPECT_EQ(made[i].page_scripts,
              std::vector<std::string>{std::string(expected[i].label) + ":main;help;"});
    EXPECT_TRUE(shell_->find_window(expected[i].label));
  }
  // The runtime's path reaches the platform as it was set, still relative.
  EXPECT_EQ(platform_->fixed_runtime, "runtime/fixed");
  // A plain path as a pattern admits that one file and not its neighbour in the same folder.
  EXPECT_TRUE(shell_->file_scope().is_allowed("/srv/shared/notes.txt"));
  EXPECT_FALSE(shell_->file_scope().is_allowed("/srv/shared/other.txt"));
}

// Handing over is a successful start with another value, not an error, so the caller has to look
// at the value to know whether a shell is running.
TEST_F(ShellStartTest, ALaterStartOnTheProfileHandsOverBeforeMakingAnything) {
  const auto started = start(two_windows(), root_, Platform::RunningCopy::kHandedOver);
  ASSERT_TRUE(started) << started.error();
  EXPECT_EQ(*started, Shell::Started::kHandedOver);
  EXPECT_TRUE(platform_->made.empty());
  // Even the root is missing, so the running copy is looked for before the data folder is made.
  EXPECT_FALSE(std::filesystem::exists(root_));
  // The key names the profile the windows would have used.
  ASSERT_TRUE(platform_->asked);
  const auto expected = running_copy_key("com.example.shell-test",
                                         testing::utf8_path(root_ / "com.example.shell-test"));
  EXPECT_EQ(platform_->asked->identifier, expected.identifier);
  EXPECT_EQ(platform_->asked->folder_hash, expected.folder_hash);
}

// The callback's result says whether a window took the request: true while one is left, false once
// both have gone.
TEST_F(ShellStartTest, TheRunningCopyBringsItsFirstWindowForwardUntilItsLastHasGone) {
  const auto started = start(two_windows(), root_);
  ASSERT_TRUE(started) << started.error();
  EXPECT_EQ(*started, Shell::Started::kRunning);
  ASSERT_TRUE(platform_->later_start);
  auto main = shell_->find_window("main");
  auto help = shell_->find_window("help");
  // The downcast holds because RecordingPlatform makes no other kind of window.
  auto* main_native = static_cast<testing::FakeNativeWindow*>(main->native());
  auto* help_native = static_cast<testing::FakeNativeWindow*>(help->native());

  // The activation token must arrive at the window unchanged, and only at the first one.
  EXPECT_TRUE(platform_->later_start("startup-id_TIME42"));
  EXPECT_EQ(main_native->brought_to_front, std::vector<std::string>{"startup-id_TIME42"});
  EXPECT_TRUE(help_native->brought_to_front.empty());

  // With the main window closed, the one left is the program's window.
  main->on_change(WindowGone{});
  EXPECT_TRUE(platform_->later_start(""));
  EXPECT_EQ(help_native->brought_to_front, std::vector<std::string>{""});

  // Ending: the later start must not be swallowed.
  help->on_change(WindowGone{});
  EXPECT_FALSE(platform_->later_start(""));
}

TEST_F(ShellStartTest, LocalContentTakesItsSchemeFromTheSwitch) {
  for (const bool over_http : {false, true}) {
    SCOPED_TRACE(over_http);
    ShellSettings settings;
    settings.windows = {entry("main", "index.html", "Main"), entry("sub", "sub/a.html", "Sub")};
    settings.content_source = LocalContent{"dist"};
    settings.local_content_over_http = over_http;

    // The second round replaces both shell_ and platform_, so nothing recorded in the first round
    // is seen in the second.
    const auto started = start(std::move(settings), std::nullopt);
    ASSERT_TRUE(started) << started.error();

    const std::string origin = over_http ? "http://qelvo.localhost" : "https://qelvo.localhost";
    ASSERT_EQ(platform_->made.size(), 2u);
    EXPECT_EQ(platform_->made[0].address, origin + "/");
    EXPECT_EQ(platform_->made[1].address, origin + "/sub/a.html");
    // The backend needs the switch too: its request filter takes that scheme.
    EXPECT_EQ(platform_->made[0].local_content_over_http, over_http);
    // Without an icon, a runtime or a per-user data root the backend keeps
    // its own defaults.
    EXPECT_EQ(platform_->made[0].icon, nullptr);
    EXPECT_FALSE(platform_->made[0].data_folder);
    EXPECT_FALSE(platform_->fixed_runtime);
  }
}

TEST_F(ShellStartTest, TheRulesFormOfTheFileScopeIsBuiltWithItsDenialsAndDotRule) {
  ShellSettings settings = two_windows();
  settings.file_scope = FileScopeRules{{"/srv/**"}, {"/srv/secret/**"}, true};

  const auto started = start(std::move(settings), root_);
  ASSERT_TRUE(started) << started.error();
  EXPECT_TRUE(shell_->file_scope().is_allowed("/srv/shared/notes.txt"));
  EXPECT_FALSE(shell_->file_scope().is_allowed("/srv/secret/key"));
  EXPECT_FALSE(shell_->file_scope().is_allowed("/srv/.cache/x"));
  EXPECT_EQ(platform_->made.size(), 2u);
}

}  // namespace
}  // namespace qelvo::shell
