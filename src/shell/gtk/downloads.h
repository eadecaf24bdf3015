// Downloads of one window's web views: saved to the user's download folder
// under the name the server suggested, never over an existing file, and
// never left half-written under that name. A running download shows its
// progress in the notice, with Cancel; one that the page started on its own
// right after another is refused (download_gate.h).
#pragma once

#include <webkit2/webkit2.h>

#include <filesystem>
#include <map>

namespace qelvo::shell::gtk {

class DownloadNotice;

class Downloads {
 public:
  // Takes every download of `context`; tells the user through `notice`.
  Downloads(WebKitWebContext* context, DownloadNotice& notice);
  ~Downloads();
  Downloads(const Downloads&) = delete;
  Downloads& operator=(const Downloads&) = delete;

  // A response `web_view` cannot show, or one marked as an attachment, is
  // downloaded instead of being dropped without a word; the user's clicks on
  // it count for the downloads it starts. A popup's view passes the view that
  // opened it: they share one count of downloads started without the user.
  static void attach(WebKitWebView* web_view, WebKitWebView* opener = nullptr);

 private:
  static void on_started(WebKitWebContext*, WebKitDownload*, gpointer self);
  static gboolean on_decide_destination(WebKitDownload*, gchar* suggested, gpointer self);
  static void on_created_destination(WebKitDownload*, gchar* destination, gpointer self);
  static void on_failed(WebKitDownload*, GError*, gpointer self);
  static void on_finished(WebKitDownload*, gpointer self);
  static void on_progress(WebKitDownload*, GParamSpec*, gpointer self);
  void show_progress(WebKitDownload* download);
  void forget(WebKitDownload* download);

  WebKitWebContext* context_;
  DownloadNotice& notice_;
  struct Running {
    // The name given to it: two downloads at once must not get the same free
    // name before either file exists. Empty until the engine asks.
    std::filesystem::path path;
    bool refused = false;  // started by the page alone, too soon after another
    bool created = false;  // the file exists: the engine made it
    bool failed = false;
  };
  std::map<WebKitDownload*, Running> running_;  // one reference held on each
};

}  // namespace qelvo::shell::gtk
