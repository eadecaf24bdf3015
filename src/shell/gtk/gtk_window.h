// One GTK top-level window whose whole client area is a WebKitGTK web view.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "shell/gtk/external_navigation.h"
#include "shell/gtk/origin_strip_bar.h"
#include "shell/gtk/program_page.h"
#include "shell/gtk/unreachable_page.h"
#include "shell/page_channel.h"
#include "shell/window_layer.h"

namespace qelvo::shell::gtk {

class BrowsingDefaults;
class FileDropTarget;
class PageShortcuts;

class GtkNativeWindow : public NativeWindow {
 public:
  // `secret` starts every text that the top frame's window.ipc posts; the
  // window accepts nothing else.
  static Result<std::unique_ptr<NativeWindow>, ShellError> create(const WindowSpec& plan,
                                                                  UiTaskQueue& ui_queue,
                                                                  const std::string& secret);
  ~GtkNativeWindow() override;

  double scale_factor() const override;
  PhysicalPosition inner_position() const override;
  PhysicalPosition outer_position() const override;
  PhysicalSize inner_size() const override;
  PhysicalSize outer_size() const override;
  bool is_fullscreen() const override;
  bool is_minimized() const override;
  bool is_maximized() const override;
  bool is_focused() const override;
  bool is_decorated() const override;
  bool is_resizable() const override;
  bool is_maximizable() const override;
  bool is_minimizable() const override;
  bool is_closable() const override;
  bool is_visible() const override;
  std::string title() const override;
  std::optional<MonitorInfo> current_monitor() const override;
  std::optional<MonitorInfo> primary_monitor() const override;
  std::vector<MonitorInfo> available_monitors() const override;
  Theme theme() const override { return theme_; }

  void bring_to_front(const std::string& activation_token) override;
  void evaluate_script(const std::string& script) override;
  void destroy() override;

 private:
  GtkNativeWindow(const WindowSpec& plan, UiTaskQueue& ui_queue, std::string secret);

  // One class across gtk_window*.cpp, a file for each job: every job reads
  // the same widgets and state and reports through the same events, so as
  // objects of their own they would only hand each other the window.

  // The window itself (gtk_window.cpp).
  void connect_signals();
  void apply_entry_flags();
  // GDK's own state flags, for the queries (gtk_window_queries.cpp).
  GdkWindowState window_state() const;
  void raise(const WindowChange& change);
  // Focus as it is now, reported when it differs from the last report: focus
  // that moves between the service's web view and the unreachable page
  // stays inside the window.
  void report_focus();
  bool has_focus() const;
  // Unbinds the keys; the find bar stays among the window's widgets.
  void forget_shortcuts();
  // The web view's own mouse reports: resize handles for undecorated windows.
  void on_mouse_report(bool pressed);
  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
  static void on_destroy(GtkWidget*, gpointer self);
  static gboolean on_configure(GtkWidget*, GdkEventConfigure*, gpointer self);
  static void on_scale_factor(GObject*, GParamSpec*, gpointer self);
  // Focus moving into or out of `widget` is reported as the window's.
  void watch_focus(GtkWidget* widget);
  static gboolean on_focus_in(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean on_focus_out(GtkWidget*, GdkEvent*, gpointer self);
  static void on_page_close(WebKitWebView*, gpointer self);
  static void on_theme_setting(GObject*, GParamSpec*, gpointer self);

  // Page loads, the window's own pages and recovery (gtk_window_loads.cpp).
  // The web views of the pages of the window's own that are shown (or none).
  std::array<WebKitWebView*, 2> own_page_views() const;
  // Stops the unreachable page's retries and lets the window's own pages go;
  // the window keeps its widgets.
  void forget_own_pages();
  // A main-frame load of `address` failed, before its document was shown
  // (`before_commit`) or after: the unreachable page when it was the
  // service's, else the way back to the service.
  void load_failed(bool before_commit, Unreachable reason, const std::string& address,
                   const std::string& detail);
  // The unreachable page over the service's web view.
  void show_unreachable(Unreachable reason, const std::string& address, const std::string& detail);
  // The page that says the service's page stopped working, over its web view.
  void show_stopped_page();
  // A page of the window's own has just appeared in `page`: focus moves
  // into it and stays inside the window.
  void own_page_appeared(WebKitWebView* page);
  // Whether `address` is one of the service's own (its origin).
  bool at_service(const std::string& address) const;
  void load_service();
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  static gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* failing_uri, GError* error,
                                 gpointer self);
  static gboolean on_load_failed_with_tls_errors(WebKitWebView*, gchar* failing_uri,
                                                 GTlsCertificate*, GTlsCertificateFlags errors,
                                                 gpointer self);
  static void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                        gpointer self);

  // The channel (gtk_window_channel.cpp).
  // What a frame from the page's channel turned out to be.
  void receive(DocumentGate::Outcome outcome);
  // A batch of texts from the page: [head, text, text, ...].
  void receive_batch(JSCValue* batch);
  static void on_script_message(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer self);

  const WindowEntry entry_;
  // The service: what the window opens, and what it goes back to.
  const url::Url service_address_;
  WindowEvents* events_;
  UiTaskQueue& ui_queue_;
  const std::string secret_;
  GtkWidget* window_ = nullptr;
  // Holds the service's web view and, while a load has failed, the
  // unreachable page.
  GtkWidget* stack_ = nullptr;
  WebKitWebView* web_view_ = nullptr;
  std::unique_ptr<FileDropTarget> file_drop_;
  std::unique_ptr<UnreachablePage> unreachable_;
  std::unique_ptr<ProgramPage> stopped_;
  std::optional<bool> focus_reported_;
  // Permission prompts and downloads of this window's page.
  std::unique_ptr<BrowsingDefaults> browsing_;
  // Reload, back and forward, print and find from the keyboard.
  std::unique_ptr<PageShortcuts> shortcuts_;
  // Mail and telephone links, and other programs' addresses.
  std::unique_ptr<ExternalNavigations> external_;
  // Above the page while the window shows another site than the service.
  std::unique_ptr<OriginStripBar> strip_;
  DocumentGate documents_;
  // The last commit was a document of the service's.
  bool showing_service_ = false;
  // The load under way is ours, to the service, and nothing has been shown
  // of it yet: where it fails, the service cannot be reached, whatever
  // address (a redirect's) failed.
  bool loading_service_ = false;
  std::optional<PhysicalSize> last_size_;
  std::optional<PhysicalPosition> last_position_;
  double last_scale_ = 1.0;
  bool destroyed_ = false;
  Theme theme_ = Theme::kLight;
  // Posted tasks outlive us; they check this before touching the window.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace qelvo::shell::gtk
