// Which downloads a web view may start without the user: the first goes
// through, and further ones within a pause after it are refused, as a
// browser refuses "multiple automatic downloads". A click or a key press in
// the web view just before lets one download through.
//
// The engine does not say whether a download came from a user action; the
// user's own input events on the web view do.
#pragma once

#include <webkit2/webkit2.h>

namespace qelvo::shell::gtk {

// Starts counting the user's input on `web_view`, for as long as it lives.
void watch_download_gestures(WebKitWebView* web_view);

// Whether a download that `web_view` starts now may go on; counts it. A web
// view that is not watched (or none) may.
bool may_start_download(WebKitWebView* web_view);

}  // namespace qelvo::shell::gtk
