// The shell over the GTK backend: window changes reach the listeners, and the
// close rule decides what happens to the window.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>

#include "settings/app_settings.h"
#include "shell/first_window_fit.h"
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
  explicit GtkWindowTest(testing::ScreenSize screen = {}) : display_(screen) {}

  // Runs before GTK opens the display.
  virtual void prepare_display() {}

  // The user's locale, as a desktop session sets it; before GTK starts,
  // which reads it once.
  static void speak(const char* locale) {
    unsetenv("LANGUAGE");
    setenv("LC_ALL", locale, 1);
  }

  void SetUp() override {
    ASSERT_TRUE(display_.ready());
    prepare_display();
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

  static GtkWidget* descendant(GtkWidget* root, GType type) {
    if (G_TYPE_CHECK_INSTANCE_TYPE(root, type)) return root;
    if (!GTK_IS_CONTAINER(root)) return nullptr;
    GList* children = gtk_container_get_children(GTK_CONTAINER(root));
    GtkWidget* found = nullptr;
    for (GList* child = children; child && !found; child = child->next) {
      found = descendant(GTK_WIDGET(child->data), type);
    }
    g_list_free(children);
    return found;
  }

  // The window's content: the overlay with the page and the bars over it,
  // and inside it the stack of the service's view and the program's pages.
  GtkWidget* overlay() const { return descendant(GTK_WIDGET(gtk_window_), GTK_TYPE_OVERLAY); }
  GtkStack* view_stack() const { return GTK_STACK(descendant(overlay(), GTK_TYPE_STACK)); }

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

// The first window on screens with and without room for 1280 × 800. There is
// no window manager, so no frame: the work area is the screen, or what a
// window manager announces.
struct ScreenCase {
  const char* name;
  testing::ScreenSize screen;
  std::optional<WorkArea> announced;
  PhysicalSize size;
  PhysicalPosition position;
};

void PrintTo(const ScreenCase& c, std::ostream* out) {
  *out << c.name;
}

class FirstWindowFitTest : public GtkWindowTest, public ::testing::WithParamInterface<ScreenCase> {
 protected:
  FirstWindowFitTest() : GtkWindowTest(GetParam().screen) {}
  void prepare_display() override {
    if (const auto& area = GetParam().announced) {
      ASSERT_TRUE(display_.announce_work_area(area->x, area->y, static_cast<int>(area->width),
                                              static_cast<int>(area->height)));
    }
  }
};

TEST_P(FirstWindowFitTest, TheWindowFitsTheWorkArea) {
  const ScreenCase& c = GetParam();
  const auto& native = *window_->native();
  const bool settled = pump_until([&] {
    return gtk_widget_get_mapped(GTK_WIDGET(gtk_window_)) && native.inner_size() == c.size &&
           native.inner_position() == c.position;
  });
  EXPECT_TRUE(settled);
  EXPECT_EQ(native.inner_size(), c.size);
  EXPECT_EQ(native.inner_position(), c.position);
  // What the X server has, not only what GTK asked for.
  const auto shown = display_.wait_for_window("QelvoChat", 10s);
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->width, static_cast<int>(c.size.width));
  EXPECT_EQ(shown->height, static_cast<int>(c.size.height));
}

// A process each (GTK opens its display once), so only two: the screen
// with room, and a small one whose top panel leaves 1024 × 676.
INSTANTIATE_TEST_SUITE_P(
    Screens, FirstWindowFitTest,
    ::testing::Values(
        ScreenCase{"RoomToSpareChangesNothing", {1920, 1080}, std::nullopt, {1280, 800}, {0, 0}},
        ScreenCase{"TooSmallShrinksToTheWorkArea",
                   {1024, 700},
                   WorkArea{0, 24, 1024, 676},
                   {1024, 676},
                   {0, 24}}),
    [](const auto& info) { return std::string(info.param.name); });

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
      allowed_when_heard = shell_->file_scope().is_allowed(dropped.string());
    }
  });
  window_->on_change(FileDrag{FilesDropped{{dropped.string()}}});
  EXPECT_TRUE(allowed_when_heard);
}

// The program's own termination of its web process loads nothing; a crash
// loads the service again. Both put the dead document out of force.
TEST_F(GtkWindowTest, AWebProcessEndedOnTheProgramsRequestIsNotLoadedAgain) {
  GtkStack* stack = view_stack();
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

  // The program's own page once the stack shows it, loaded.
  WebKitWebView* wait_for_program_page(GtkStack* stack, WebKitWebView* service) {
    WebKitWebView* page = nullptr;
    pump_until(
        [&] {
          GtkWidget* shown = gtk_stack_get_visible_child(stack);
          page = shown && shown != GTK_WIDGET(service) && WEBKIT_IS_WEB_VIEW(shown)
                     ? WEBKIT_WEB_VIEW(shown)
                     : nullptr;
          return page && !webkit_web_view_is_loading(page);
        },
        30s);
    return page;
  }

  // The document the engine shows in `page`, as it was loaded.
  std::string shown_html(WebKitWebView* page) {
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
    EXPECT_TRUE(pump_until([&] { return read; }));
    return html;
  }

  const std::string address_ = address_nobody_listens_at();
};

TEST_F(UnreachableServiceTest, AFailedLoadShowsTheUnreachablePageWithoutTheBridge) {
  // The window holds an overlay (for the download notice) around the stack.
  GtkStack* stack = view_stack();
  auto* service = WEBKIT_WEB_VIEW(gtk_stack_get_child_by_name(stack, "service"));
  ASSERT_TRUE(service);
  const std::string& address = address_;
  WebKitWebView* page = wait_for_program_page(stack, service);
  ASSERT_TRUE(page);
  // No scripts, no channel, no JavaScript: nothing of the bridge.
  EXPECT_FALSE(webkit_settings_get_enable_javascript(webkit_web_view_get_settings(page)));
  EXPECT_NE(webkit_web_view_get_user_content_manager(page),
            webkit_web_view_get_user_content_manager(service));
  EXPECT_STREQ(webkit_web_view_get_uri(page), "about:blank");

  const std::string html = shown_html(page);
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

// The program's words follow the locale, as the engine's and GTK's do.
struct PageLanguage {
  const char* name;
  const char* locale;
  const char* lang;
  const char* heading;
  const char* button;
};

void PrintTo(const PageLanguage& language, std::ostream* out) {
  *out << language.locale;
}

class UnreachableInLanguageTest : public UnreachableServiceTest,
                                  public ::testing::WithParamInterface<PageLanguage> {
  void prepare_display() override { speak(GetParam().locale); }
};

TEST_P(UnreachableInLanguageTest, ThePageIsInTheUsersLanguageAndSaysWhichItIs) {
  GtkStack* stack = view_stack();
  auto* service = WEBKIT_WEB_VIEW(gtk_stack_get_child_by_name(stack, "service"));
  WebKitWebView* page = wait_for_program_page(stack, service);
  ASSERT_TRUE(page);
  const std::string html = shown_html(page);
  const auto& language = GetParam();
  EXPECT_NE(html.find(std::string("<html lang=\"") + language.lang + "\">"), std::string::npos)
      << html;
  EXPECT_NE(html.find(std::string("<h1>") + language.heading + "</h1>"), std::string::npos) << html;
  EXPECT_NE(html.find(std::string("autofocus>") + language.button + "</button>"), std::string::npos)
      << html;
  // The host is put into the translated reason, not left as a placeholder.
  EXPECT_EQ(html.find("{host}"), std::string::npos) << html;
}

INSTANTIATE_TEST_SUITE_P(Locales, UnreachableInLanguageTest,
                         ::testing::Values(PageLanguage{"Simplified", "zh_CN.UTF-8", "zh-CN",
                                                        "QelvoChat 无法连接到服务", "重试"},
                                           PageLanguage{"Traditional", "zh_TW.UTF-8", "zh-TW",
                                                        "QelvoChat 無法連線至服務", "重試"},
                                           PageLanguage{"English", "en_US.UTF-8", "en",
                                                        "QelvoChat cannot reach the service",
                                                        "Try again"}),
                         [](const auto& info) { return std::string(info.param.name); });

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

// The service is a page that the test serves from loopback, and the keys come
// from the keyboard device (XTEST) through the window's own event handling.
class PageKeysTest : public GtkWindowTest {
 protected:
  std::string service_address() const override {
    return "http://127.0.0.1:" + std::to_string(port_) + "/";
  }
  virtual std::string page() const = 0;

  void SetUp() override {
    GtkWindowTest::SetUp();
    if (HasFatalFailure()) return;
    GtkStack* stack = view_stack();
    view_ = WEBKIT_WEB_VIEW(gtk_stack_get_child_by_name(stack, "service"));
    ASSERT_TRUE(view_);
    g_signal_connect(view_, "load-changed",
                     G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer commits) {
                       if (event == WEBKIT_LOAD_COMMITTED) ++*static_cast<int*>(commits);
                     }),
                     &commits_);
    ASSERT_TRUE(pump_until([&] { return title() == "ready"; }, 30s)) << title();
    const auto window = display_.wait_for_window(gtk_window_get_title(gtk_window_), 10s);
    ASSERT_TRUE(window);
    xid_ = window->id;
    commits_ = 0;
    // The window manager's part: the window has the keyboard.
    ASSERT_TRUE(display_.press_keys(xid(), {}));
    ASSERT_TRUE(pump_until([&] { return gtk_widget_has_focus(GTK_WIDGET(view_)); }));
  }

  void TearDown() override {
    if (view_) g_signal_handlers_disconnect_by_data(view_, &commits_);
    GtkWindowTest::TearDown();
  }

  // The window as the X server knows it.
  unsigned long xid() const { return xid_; }
  std::string title() const {
    const gchar* text = webkit_web_view_get_title(view_);
    return text ? text : "";
  }
  // The find bar's entry; none until the bar first opens.
  GtkWidget* entry() const { return descendant(overlay(), GTK_TYPE_SEARCH_ENTRY); }
  bool entry_has_focus() const { return entry() && gtk_widget_has_focus(entry()); }
  std::string count() const {
    if (!entry()) return "";
    return gtk_label_get_text(
        GTK_LABEL(descendant(gtk_widget_get_parent(entry()), GTK_TYPE_LABEL)));
  }
  // What a screen reader says for each of the bar's buttons, in order.
  std::vector<std::string> button_names() const {
    std::vector<std::string> names;
    GList* children = gtk_container_get_children(GTK_CONTAINER(gtk_widget_get_parent(entry())));
    for (GList* child = children; child; child = child->next) {
      if (!GTK_IS_BUTTON(child->data)) continue;
      const gchar* name = atk_object_get_name(gtk_widget_get_accessible(GTK_WIDGET(child->data)));
      names.push_back(name ? name : "");
    }
    g_list_free(children);
    return names;
  }
  bool find_bar_open() const {
    return entry() && gtk_revealer_get_reveal_child(
                          GTK_REVEALER(gtk_widget_get_ancestor(entry(), GTK_TYPE_REVEALER)));
  }

  // One chord; the X server keeps the order of chords, the window handles
  // them when the test next waits.
  bool press(const std::vector<std::string>& keys) { return display_.press_keys(xid(), keys); }
  void type(const std::string& word) {
    for (char c : word) ASSERT_TRUE(press({c == ' ' ? std::string("space") : std::string(1, c)}));
  }

  const uint16_t port_ = testing::closed_loopback_port();
  testing::LoopbackServer server_{
      port_, [this](const testing::HttpRequest& request) {
        if (request.path() != "/") return testing::HttpResponse{404, "text/plain", ""};
        return testing::HttpResponse{200, "text/html; charset=utf-8", page()};
      }};
  WebKitWebView* view_ = nullptr;
  int commits_ = 0;
  unsigned long xid_ = 0;
};

// A word three times, in three paragraphs; the title says which paragraph
// the selection is in, and every key the page has had.
class FindBarTest : public PageKeysTest {
  std::string page() const override {
    return R"(<title>loading</title>
      <p id=a>kiwi one</p><p id=b>two KIWI</p><p id=c>three kiwi</p>
      <script>
        let at = '', keys = [];
        const show = () => { document.title = at + ' / ' + keys.join(' '); };
        document.addEventListener('selectionchange', () => {
          const node = getSelection().anchorNode;
          const element = node && (node.nodeType === 1 ? node : node.parentElement);
          const paragraph = element && element.closest('p');
          if (paragraph) at = 'at ' + paragraph.id;
          show();
        });
        addEventListener('keydown', (e) => { keys.push(e.key); show(); });
        document.title = 'ready';
      </script>)";
  }
};

TEST_F(FindBarTest, FindsAsYouTypeStepsBothWaysAndGivesTheKeyboardBack) {
  ASSERT_TRUE(press({"Control_L", "f"}));
  // Typed the moment the bar has the keyboard, before it is on the screen:
  // the keys come in ahead of the redraw.
  const auto limit = std::chrono::steady_clock::now() + 10s;
  while (!entry_has_focus() && std::chrono::steady_clock::now() < limit) {
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(1000);
  }
  ASSERT_TRUE(entry_has_focus());
  type("kiwi");
  ASSERT_TRUE(pump_until([&] { return count() == "3 matches" && title().starts_with("at a /"); }))
      << count() << " / " << title();

  const struct {
    std::vector<std::string> keys;
    const char* at;
  } steps[] = {
      {{"Return"}, "at b"},
      {{"Return"}, "at c"},
      {{"Return"}, "at a"},
      {{"Shift_L", "Return"}, "at c"},
      {{"F3"}, "at a"},
      {{"Shift_L", "F3"}, "at c"},
      {{"Shift_L", "F3"}, "at b"},
  };
  for (const auto& step : steps) {
    ASSERT_TRUE(press(step.keys));
    ASSERT_TRUE(pump_until([&] { return title().starts_with(step.at); }))
        << step.keys.back() << ": " << title();
  }
  EXPECT_EQ(count(), "3 matches");
  EXPECT_EQ(button_names(),
            (std::vector<std::string>{"Previous match", "Next match", "Close find bar"}));

  ASSERT_TRUE(press({"Escape"}));
  ASSERT_TRUE(pump_until([&] { return gtk_widget_has_focus(GTK_WIDGET(view_)); }));
  EXPECT_FALSE(find_bar_open());
  ASSERT_TRUE(press({"x"}));
  // The page had Ctrl+F first, and left it; nothing typed in the bar reached
  // it, and the next key is its own.
  EXPECT_TRUE(pump_until([&] { return title().ends_with("/ Control f x"); })) << title();
  EXPECT_EQ(commits_, 0);
}

// The same bar for a user whose desktop speaks Simplified Chinese.
class FindBarInChineseTest : public FindBarTest {
  void prepare_display() override {
    speak("zh_CN.UTF-8");
    // The keys typed here are plain letters, not Chinese: no input method.
    setenv("GTK_IM_MODULE", "gtk-im-context-simple", 1);
  }
};

TEST_F(FindBarInChineseTest, CountsAndNamesItsButtonsInTheUsersLanguage) {
  ASSERT_TRUE(press({"Control_L", "f"}));
  ASSERT_TRUE(pump_until([&] { return entry_has_focus(); }));
  type("kiwi");
  ASSERT_TRUE(pump_until([&] { return count() == "3 个匹配项"; })) << count();
  EXPECT_EQ(button_names(),
            (std::vector<std::string>{"上一个匹配项", "下一个匹配项", "关闭查找栏"}));
  type("x");
  EXPECT_TRUE(pump_until([&] { return count() == "无匹配项"; })) << count();
}

// A page that keeps every key it is given, floods its document with made-up
// key events and pulls the keyboard back to itself all the time. It lets
// Ctrl+F through, so that there is a find bar to attack.
class HostileKeysPageTest : public PageKeysTest {
  std::string page() const override {
    return R"(<title>loading</title><p>kiwi kiwi kiwi</p><input id=field>
      <script>
        addEventListener('keydown', (e) => {
          if (e.ctrlKey && e.key === 'f') return;
          e.preventDefault();
          e.stopImmediatePropagation();
          const modifier = ['Control', 'Shift', 'Alt'].includes(e.key);
          if (e.isTrusted && !modifier) document.title = 'kept ' + e.key;
        }, true);
        const keys = ['F5', 'Escape', 'Enter', 'F3', 'r', 'f', 'p'];
        setInterval(() => {
          for (let i = 0; i < 50; i++) {
            for (const key of keys) {
              const init = { key, ctrlKey: key.length === 1, bubbles: true, cancelable: true };
              (document.activeElement || document).dispatchEvent(new KeyboardEvent('keydown', init));
              dispatchEvent(new KeyboardEvent('keyup', init));
            }
          }
          document.getElementById('field').focus();
          window.focus();
        }, 4);
        document.title = 'ready';
      </script>)";
  }
};

TEST_F(HostileKeysPageTest, NeitherFloodsNorCancelledKeysBreakTheFindBar) {
  ASSERT_TRUE(press({"F5"}));
  ASSERT_TRUE(pump_until([&] { return title() == "kept F5"; })) << title();

  ASSERT_TRUE(press({"Control_L", "f"}));
  ASSERT_TRUE(pump_until([&] { return entry_has_focus(); }));
  type("kiwi");
  ASSERT_TRUE(pump_until([&] { return count() == "3 matches"; })) << count();
  // What is typed in the bar never reaches the page, however it grabs.
  EXPECT_TRUE(entry_has_focus());
  EXPECT_EQ(title(), "kept F5");
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(entry())), "kiwi");

  ASSERT_TRUE(press({"Escape"}));
  ASSERT_TRUE(pump_until([&] { return gtk_widget_has_focus(GTK_WIDGET(view_)); }));
  EXPECT_FALSE(find_bar_open());
  ASSERT_TRUE(press({"Control_L", "r"}));
  ASSERT_TRUE(pump_until([&] { return title() == "kept r"; })) << title();
  // Nothing the page made up, and nothing it kept, reloaded it.
  EXPECT_EQ(commits_, 0);
}

// A misspelt word typed into a text area.
class SpellingTest : public PageKeysTest {
  std::string page() const override {
    return R"(<title>loading</title>
      <textarea id=text style="position:fixed; left:0; top:0; width:600px; height:200px;
          margin:0; padding:0; border:0; font:40px sans-serif"></textarea>
      <script>
        const text = document.getElementById('text');
        text.addEventListener('input', () => { document.title = 'typed ' + text.value; });
        addEventListener('load', () => {
          text.focus();
          document.title = 'ready';
        });
      </script>)";
  }
};

TEST_F(SpellingTest, AMisspeltWordGetsSuggestionsInTheContextMenu) {
  type("wrold ");
  ASSERT_TRUE(pump_until([&] { return title() == "typed wrold"; })) << title();
  std::vector<std::string> guesses;
  bool asked = false;
  struct Menu {
    std::vector<std::string>* guesses;
    bool* asked;
  } menu{&guesses, &asked};
  g_signal_connect(view_, "context-menu",
                   G_CALLBACK(+[](WebKitWebView*, WebKitContextMenu* items, GdkEvent*,
                                  WebKitHitTestResult*, gpointer data) -> gboolean {
                     auto* into = static_cast<Menu*>(data);
                     *into->asked = true;
                     for (GList* item = webkit_context_menu_get_items(items); item;
                          item = item->next) {
                       auto* entry = WEBKIT_CONTEXT_MENU_ITEM(item->data);
                       if (webkit_context_menu_item_get_stock_action(entry) !=
                           WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS) {
                         continue;
                       }
                       // The menu item's label is only on its GtkAction.
                       G_GNUC_BEGIN_IGNORE_DEPRECATIONS
                       into->guesses->push_back(
                           gtk_action_get_label(webkit_context_menu_item_get_action(entry)));
                       G_GNUC_END_IGNORE_DEPRECATIONS
                     }
                     return TRUE;  // no menu on the screen
                   }),
                   &menu);
  ASSERT_TRUE(display_.click(xid(), 50, 25, 3));
  ASSERT_TRUE(pump_until([&] { return asked; }));
  g_signal_handlers_disconnect_by_data(view_, &menu);
  EXPECT_NE(std::find(guesses.begin(), guesses.end(), "world"), guesses.end())
      << ::testing::PrintToString(guesses);
}

}  // namespace
}  // namespace qelvo::shell
