// The shell over the GTK backend: window changes reach the listeners, and the
// close rule decides what happens to the window.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <stdlib.h>

#include <chrono>
#include <fstream>
#include <functional>

#include "main/app_settings.h"
#include "shell/gtk/file_drop.h"
#include "shell/shell.h"
#include "support/x_display.h"

namespace qelvo::shell {
namespace {

using namespace std::chrono_literals;

// GTK opens its display once per process, so each case needs a process of
// its own (CTest runs them that way).
class GtkWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(display_.ready());
    setenv("DISPLAY", display_.name().c_str(), 1);
    char home[] = "/tmp/qelvo-gtk-XXXXXX";
    ASSERT_NE(mkdtemp(home), nullptr);
    home_ = home;
    setenv("XDG_DATA_HOME", home, 1);
    setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 1);

    auto settings = build_app_settings("http://127.0.0.1:9/");
    ASSERT_TRUE(settings) << settings.error();
    shell_ = std::make_unique<Shell>(ShellBuilder::with_defaults(), shell_settings_from(*settings),
                                     make_platform(0, nullptr));
    auto started = shell_->start();
    ASSERT_TRUE(started) << started.error();
    window_ = shell_->find_window("main");
    ASSERT_TRUE(window_);
    window_->add_listener([this](const WindowChange& change) {
      changes_.push_back(change);
      if (cancel_close_) {
        if (const auto* close = std::get_if<CloseAsked>(&change)) close->cancel.cancel();
      }
    });
    GList* toplevels = gtk_window_list_toplevels();
    gtk_window_ = GTK_WINDOW(toplevels->data);
    g_list_free(toplevels);
  }

  void TearDown() override {
    window_.reset();
    shell_.reset();
    std::filesystem::remove_all(home_);
  }

  // Runs the event loop until `done` holds or the time is up.
  bool pump_until(const std::function<bool()>& done, std::chrono::seconds timeout = 10s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      while (g_main_context_iteration(nullptr, FALSE)) {
      }
      g_usleep(10000);
    }
    return true;
  }

  template <class Kind>
  const Kind* last() const {
    for (auto it = changes_.rbegin(); it != changes_.rend(); ++it) {
      if (const auto* change = std::get_if<Kind>(&*it)) return change;
    }
    return nullptr;
  }

  testing::VirtualDisplay display_;
  std::filesystem::path home_;
  std::unique_ptr<Shell> shell_;
  std::shared_ptr<Window> window_;
  GtkWindow* gtk_window_ = nullptr;
  std::vector<WindowChange> changes_;
  bool cancel_close_ = false;
};

TEST_F(GtkWindowTest, ResizeAndMoveAreReportedInPhysicalPixels) {
  ASSERT_TRUE(pump_until([&] { return last<SizeChanged>() != nullptr; }));
  EXPECT_EQ(last<SizeChanged>()->size, (PhysicalSize{1280, 800}));

  gtk_window_resize(gtk_window_, 1000, 700);
  gtk_window_move(gtk_window_, 40, 30);
  ASSERT_TRUE(pump_until([&] {
    return last<SizeChanged>()->size == PhysicalSize{1000, 700} && last<PositionChanged>() &&
           last<PositionChanged>()->position == PhysicalPosition{40, 30};
  }));
}

TEST_F(GtkWindowTest, CloseRequestThatAListenerCancelsKeepsTheWindowOpen) {
  cancel_close_ = true;
  gtk_window_close(gtk_window_);
  ASSERT_TRUE(pump_until([&] { return last<CloseAsked>() != nullptr; }));
  pump_until([] { return false; }, 1s);
  EXPECT_EQ(last<WindowGone>(), nullptr);
  EXPECT_EQ(shell_->find_window("main"), window_);
}

TEST_F(GtkWindowTest, CloseRequestWithoutObjectionDestroysTheWindowAndEndsTheLoopWithZero) {
  gtk_window_close(gtk_window_);
  ASSERT_TRUE(pump_until([&] { return last<WindowGone>() != nullptr; }));
  EXPECT_NE(last<CloseAsked>(), nullptr);
  EXPECT_EQ(shell_->find_window("main"), nullptr);
  EXPECT_EQ(shell_->run_event_loop(), 0);
  // Nothing runs posted work once the loop has ended.
  EXPECT_FALSE(shell_->post([] {}));
}

TEST_F(GtkWindowTest, SystemThemeSwitchIsReportedOnce) {
  g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", TRUE, nullptr);
  ASSERT_TRUE(pump_until([&] { return last<ThemeSwitched>() != nullptr; }));
  EXPECT_EQ(last<ThemeSwitched>()->theme, Theme::kDark);
  g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", TRUE, nullptr);
  pump_until([] { return false; }, 1s);
  EXPECT_EQ(std::count_if(changes_.begin(), changes_.end(),
                          [](const auto& c) { return std::holds_alternative<ThemeSwitched>(c); }),
            1);
}

TEST_F(GtkWindowTest, DroppedPathsReachTheFileScopeBeforeListenersHearOfThem) {
  bool allowed_when_heard = false;
  const auto dropped = home_ / "dropped.txt";
  std::ofstream(dropped) << "x";
  window_->add_listener([&](const WindowChange& change) {
    if (std::holds_alternative<FileDrag>(change)) {
      allowed_when_heard = shell_->file_scope().is_allowed(dropped);
    }
  });
  window_->on_change(FileDrag{FilesDropped{{dropped.string()}}});
  EXPECT_TRUE(allowed_when_heard);
}

TEST(UriList, KeepsLocalFilesInOrderAndDecodesThem) {
  const auto paths = gtk::paths_from_uri_list(
      "file:///tmp/b%20c.txt\r\n# a comment\r\nhttps://example.test/x\r\nfile:///tmp/a\r\n");
  EXPECT_EQ(paths, (std::vector<std::string>{"/tmp/b c.txt", "/tmp/a"}));
}

}  // namespace
}  // namespace qelvo::shell
