// Which downloads a window may start without the user: the first goes
// through, and further ones within a pause after it are refused, as a
// browser refuses "multiple automatic downloads". The count is the main
// window's, across every popup its pages open: a page that opens one popup
// per file gets no more than one that downloads them itself.
//
// What lets a download through is the user's click on the web view it
// starts in, or a navigation that the engine says came from a user gesture
// (a link followed with the keyboard, say) and that became the download. A
// key press is no such action: the user types into the page all the time,
// and a frame of any origin could download on the back of it.
#pragma once

#include <webkit2/webkit2.h>

namespace qelvo::shell::gtk {

// Starts counting the user's clicks and gestures on `web_view`, for as long
// as it lives. A popup passes the view that opened it, and shares its count.
void watch_download_gestures(WebKitWebView* web_view, WebKitWebView* opener = nullptr);

// Whether `download`, just started, may go on; counts it. A download in a
// web view that is not watched (or none) may.
bool may_start_download(WebKitDownload* download);

}  // namespace qelvo::shell::gtk
