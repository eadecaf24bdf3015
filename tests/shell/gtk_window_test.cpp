// The shell over the GTK backend: window changes reach the listeners, and the
// close rule decides what happens to the window.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>

#include "settings/app_settings.h"
#include "shell/gtk/file_drop.h"
#include "shell/gtk/unreachable_page.h"
#include "shell/shell.h"
#include "support/loopback_server.h"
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

    auto settings = build_app_settings(service_address());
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

  // The fixture's port 9 is one that WebKit refuses to use, which shows an
  // empty page rather than failing.
  virtual std::string service_address() const { return "http://127.0.0.1:9/"; }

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
  // The first size may be reported while the shell starts, before this
  // listener is there; what the window says of itself must agree with it.
  ASSERT_TRUE(pump_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(gtk_window_)); }));
  EXPECT_EQ(window_->native()->inner_size(), (PhysicalSize{1280, 800}));

  gtk_window_resize(gtk_window_, 1000, 700);
  gtk_window_move(gtk_window_, 40, 30);
  ASSERT_TRUE(pump_until([&] {
    return last<SizeChanged>() && last<SizeChanged>()->size == PhysicalSize{1000, 700} &&
           last<PositionChanged>() && last<PositionChanged>()->position == PhysicalPosition{40, 30};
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

// The program's own termination of its web process loads nothing; a crash
// loads the service again. Both put the dead document out of force.
TEST_F(GtkWindowTest, AWebProcessEndedOnTheProgramsRequestIsNotLoadedAgain) {
  GtkWidget* overlay = gtk_bin_get_child(GTK_BIN(gtk_window_));
  GtkStack* stack = GTK_STACK(gtk_bin_get_child(GTK_BIN(overlay)));
  auto* service = WEBKIT_WEB_VIEW(gtk_stack_get_child_by_name(stack, "service"));
  ASSERT_TRUE(service);
  ASSERT_TRUE(pump_until([&] { return !webkit_web_view_is_loading(service); }, 30s));

  struct Seen {
    std::vector<WebKitWebProcessTerminationReason> ended;
    int loads = 0;
  } seen;
  g_signal_connect(
      service, "web-process-terminated",
      G_CALLBACK(+[](WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer into) {
        static_cast<Seen*>(into)->ended.push_back(reason);
      }),
      &seen);
  g_signal_connect(service, "load-changed",
                   G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer into) {
                     if (event == WEBKIT_LOAD_STARTED) ++static_cast<Seen*>(into)->loads;
                   }),
                   &seen);

  changes_.clear();
  webkit_web_view_terminate_web_process(service);
  ASSERT_TRUE(pump_until([&] { return !seen.ended.empty(); }));
  EXPECT_EQ(seen.ended.front(), WEBKIT_WEB_PROCESS_TERMINATED_BY_API);
  const auto* aside = last<DocumentShown>();
  ASSERT_TRUE(aside);
  EXPECT_EQ(aside->document.id, kNoDocumentYet);

  // Nothing loads (the time a crash's load takes to start, and more).
  EXPECT_FALSE(pump_until([&] { return seen.loads > 0; }, 2s));

  g_signal_emit_by_name(service, "web-process-terminated", WEBKIT_WEB_PROCESS_CRASHED);
  EXPECT_TRUE(pump_until([&] { return seen.loads > 0; }));
  EXPECT_EQ(gtk_stack_get_visible_child(stack), GTK_WIDGET(service));
  g_signal_handlers_disconnect_by_data(service, &seen);
}

// A loopback port with nothing listening.
std::string address_nobody_listens_at() {
  return "http://127.0.0.1:" + std::to_string(qelvo::testing::closed_loopback_port()) + "/";
}

// The window's service is an address that nobody listens at.
class UnreachableServiceTest : public GtkWindowTest {
 protected:
  std::string service_address() const override { return address_; }
  const std::string address_ = address_nobody_listens_at();
};

TEST_F(UnreachableServiceTest, AFailedLoadShowsTheUnreachablePageWithoutTheBridge) {
  // The window holds an overlay (for the download notice) around the stack.
  GtkWidget* overlay = gtk_bin_get_child(GTK_BIN(gtk_window_));
  GtkStack* stack = GTK_STACK(gtk_bin_get_child(GTK_BIN(overlay)));
  auto* service = WEBKIT_WEB_VIEW(gtk_stack_get_child_by_name(stack, "service"));
  ASSERT_TRUE(service);
  const std::string& address = address_;
  WebKitWebView* page = nullptr;
  ASSERT_TRUE(pump_until(
      [&] {
        GtkWidget* shown = gtk_stack_get_visible_child(stack);
        page = shown && shown != GTK_WIDGET(service) && WEBKIT_IS_WEB_VIEW(shown)
                   ? WEBKIT_WEB_VIEW(shown)
                   : nullptr;
        return page && !webkit_web_view_is_loading(page);
      },
      30s));
  // No scripts, no channel, no JavaScript: nothing of the bridge.
  EXPECT_FALSE(webkit_settings_get_enable_javascript(webkit_web_view_get_settings(page)));
  EXPECT_NE(webkit_web_view_get_user_content_manager(page),
            webkit_web_view_get_user_content_manager(service));
  EXPECT_STREQ(webkit_web_view_get_uri(page), "about:blank");

  std::string html;
  bool read = false;
  struct Reading {
    std::string* html;
    bool* read;
  } reading{&html, &read};
  webkit_web_resource_get_data(
      webkit_web_view_get_main_resource(page), nullptr,
      [](GObject* resource, GAsyncResult* result, gpointer data) {
        auto* into = static_cast<Reading*>(data);
        gsize length = 0;
        guchar* bytes = webkit_web_resource_get_data_finish(WEBKIT_WEB_RESOURCE(resource), result,
                                                            &length, nullptr);
        if (bytes) into->html->assign(reinterpret_cast<char*>(bytes), length);
        g_free(bytes);
        *into->read = true;
      },
      &reading);
  ASSERT_TRUE(pump_until([&] { return read; }));
  EXPECT_NE(html.find("QelvoChat cannot reach the service"), std::string::npos) << html;
  EXPECT_NE(html.find(address), std::string::npos) << html;
  EXPECT_NE(html.find("refused the connection"), std::string::npos) << html;
  EXPECT_NE(html.find("qelvo-retry:now"), std::string::npos) << html;

  // The network coming back is a retry of the service in its web view, and
  // a burst of reports (an interface that flaps) is one retry, not twenty.
  std::vector<std::string> tries;
  g_signal_connect(
      service, "load-changed",
      G_CALLBACK(+[](WebKitWebView* view, WebKitLoadEvent event, gpointer into) {
        if (event == WEBKIT_LOAD_STARTED) {
          static_cast<std::vector<std::string>*>(into)->push_back(webkit_web_view_get_uri(view));
        }
      }),
      &tries);
  for (int i = 0; i < 20; ++i) {
    g_signal_emit_by_name(g_network_monitor_get_default(), "network-changed", TRUE);
    // Each report's load gets its time to start, 20 reports in a second.
    for (const auto until = std::chrono::steady_clock::now() + 50ms;
         std::chrono::steady_clock::now() < until;) {
      while (g_main_context_iteration(nullptr, FALSE)) {
      }
      g_usleep(5000);
    }
  }
  EXPECT_TRUE(pump_until([&] { return !tries.empty(); }, 5s));
  pump_until([] { return false; }, 1s);
  EXPECT_EQ(tries, std::vector<std::string>{address});
  g_signal_handlers_disconnect_by_data(service, &tries);
  // It failed again: the page stays.
  pump_until([] { return false; }, 1s);
  EXPECT_EQ(gtk_stack_get_visible_child(stack), GTK_WIDGET(page));
}

TEST(UnreachablePage, SaysWhyInPlainWords) {
  using gtk::Unreachable;
  EXPECT_EQ(gtk::classify_load_failure(G_IO_ERROR, G_IO_ERROR_CONNECTION_REFUSED, true),
            Unreachable::kRefused);
  EXPECT_EQ(gtk::classify_load_failure(G_IO_ERROR, G_IO_ERROR_CONNECTION_REFUSED, false),
            Unreachable::kRefused);
  EXPECT_EQ(gtk::classify_load_failure(G_IO_ERROR, G_IO_ERROR_TIMED_OUT, true),
            Unreachable::kTimedOut);
  EXPECT_EQ(gtk::classify_load_failure(G_IO_ERROR, G_IO_ERROR_TIMED_OUT, false),
            Unreachable::kNoNetwork);
  EXPECT_EQ(gtk::classify_load_failure(G_IO_ERROR, G_IO_ERROR_NETWORK_UNREACHABLE, true),
            Unreachable::kNoNetwork);
  EXPECT_EQ(gtk::classify_load_failure(G_RESOLVER_ERROR, G_RESOLVER_ERROR_NOT_FOUND, true),
            Unreachable::kNameNotFound);
  EXPECT_EQ(gtk::classify_load_failure(G_RESOLVER_ERROR, G_RESOLVER_ERROR_NOT_FOUND, false),
            Unreachable::kNoNetwork);
  EXPECT_EQ(gtk::classify_load_failure(G_TLS_ERROR, G_TLS_ERROR_BAD_CERTIFICATE, true),
            Unreachable::kCertificate);
  EXPECT_EQ(gtk::classify_load_failure(WEBKIT_POLICY_ERROR,
                                       WEBKIT_POLICY_ERROR_CANNOT_USE_RESTRICTED_PORT, true),
            Unreachable::kOther);
  EXPECT_TRUE(gtk::is_deliberate_stop(WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED));
  EXPECT_TRUE(gtk::is_deliberate_stop(WEBKIT_POLICY_ERROR,
                                      WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE));
  EXPECT_FALSE(gtk::is_deliberate_stop(G_IO_ERROR, G_IO_ERROR_CONNECTION_REFUSED));

  const auto refused = gtk::unreachable_page_html(Unreachable::kRefused, "http://127.0.0.1:47/x",
                                                  "Could not connect: Connection refused");
  EXPECT_NE(refused.find("127.0.0.1:47 refused the connection."), std::string::npos);
  EXPECT_NE(refused.find("<code>Could not connect: Connection refused</code>"), std::string::npos);
  const auto name = gtk::unreachable_page_html(
      Unreachable::kNameNotFound, "https://chat.qelvo.com/",
      "Error resolving \u201cchat.qelvo.com\u201d: Name or service not known");
  EXPECT_NE(name.find("The name chat.qelvo.com could not be found."), std::string::npos);
  EXPECT_NE(gtk::unreachable_page_html(Unreachable::kNoNetwork, "https://chat.qelvo.com/", "")
                .find("not connected to a network"),
            std::string::npos);
  EXPECT_NE(gtk::unreachable_page_html(Unreachable::kTimedOut, "https://chat.qelvo.com/", "")
                .find("took too long to answer"),
            std::string::npos);
  EXPECT_NE(gtk::unreachable_page_html(
                Unreachable::kCertificate, "https://chat.qelvo.com/",
                gtk::describe_certificate_problems(static_cast<GTlsCertificateFlags>(
                    G_TLS_CERTIFICATE_UNKNOWN_CA | G_TLS_CERTIFICATE_EXPIRED)))
                .find("The certificate cannot be trusted: it is not signed by a known authority; "
                      "it has expired."),
            std::string::npos);
  // What the failure says is text, never markup.
  const auto hostile =
      gtk::unreachable_page_html(Unreachable::kOther, "http://a.test/<script>x</script>",
                                 "<img src=x onerror=alert(1)> & \"'");
  EXPECT_EQ(hostile.find("<script>x"), std::string::npos);
  EXPECT_EQ(hostile.find("<img"), std::string::npos);
  EXPECT_NE(hostile.find("&lt;img src=x onerror=alert(1)&gt; &amp; &quot;&#39;"),
            std::string::npos);
  // Nor is a mark of the page's in a text filled in.
  EXPECT_NE(gtk::unreachable_page_html(Unreachable::kOther, "http://a.test/{{note}}", "{{detail}}")
                .find("http://a.test/{{note}}<br><code>{{detail}}</code>"),
            std::string::npos);

  EXPECT_EQ(gtk::retry_delay_seconds(0), 10u);
  EXPECT_EQ(gtk::retry_delay_seconds(1), 20u);
  EXPECT_EQ(gtk::retry_delay_seconds(2), 40u);
  EXPECT_EQ(gtk::retry_delay_seconds(3), 60u);
  EXPECT_EQ(gtk::retry_delay_seconds(100), 60u);
}

TEST(RetryPacer, LetsOneTryThroughPerPause) {
  using Clock = gtk::RetryPacer::Clock;
  gtk::RetryPacer pacer(5s);
  const Clock::time_point start{};
  const struct {
    Clock::duration at;
    bool allowed;
  } steps[] = {
      {0ms, true}, {50ms, false},   {999ms, false}, {4999ms, false},
      {5s, true},  {5001ms, false}, {9s, false},    {60s, true},
  };
  for (const auto& step : steps) {
    EXPECT_EQ(pacer.allow(start + step.at), step.allowed)
        << std::chrono::duration_cast<std::chrono::milliseconds>(step.at).count() << " ms";
  }
}

TEST(UriList, KeepsLocalFilesInOrderAndDecodesThem) {
  const auto paths = gtk::paths_from_uri_list(
      "file:///tmp/b%20c.txt\r\n# a comment\r\nhttps://example.test/x\r\nfile:///tmp/a\r\n");
  EXPECT_EQ(paths, (std::vector<std::string>{"/tmp/b c.txt", "/tmp/a"}));
}

}  // namespace
}  // namespace qelvo::shell
