// What a window does when a process of its web engine ends under it.
//
// The backend says which kind of process ended; the window decides, and the
// backend carries it out. A page that brings its process down every time it
// loads would otherwise be loaded, and lost, for ever: after a few losses in
// a short time the window stops trying and shows a page of its own, whose
// button is the user's own try.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>

#include "shell/words.h"

namespace qelvo::shell {

enum class EngineProcess {
  kContent,      // ran the window's page: the document is gone with it
  kContentHung,  // runs the window's page but no longer answers
  kEngine,       // the engine itself (WebView2's browser process): the web view is gone too
  kHelper,       // anything else (graphics, utilities, a frame's): the engine starts it again
};

struct ProcessEnded {
  EngineProcess process = EngineProcess::kContent;
  // The program itself asked for it: whoever asked deals with what follows.
  bool requested = false;
};

enum class Recovery {
  kNone,
  kReload,           // load the page again in the same web view
  kRecreate,         // a new web view (and engine) for the same window, then the service
  kShowStoppedPage,  // no more tries of our own: the program's own page with its button
};

// Counts the losses of one window's page and decides what follows each.
class RecoveryPacer {
 public:
  using Clock = std::chrono::steady_clock;
  // This many losses within kPeriod, the last one included, and the window
  // stops trying.
  static constexpr std::size_t kLimit = 3;
  static constexpr Clock::duration kPeriod = std::chrono::minutes(1);

  Recovery decide(const ProcessEnded& ended, Clock::time_point now);

  // The user pressed the stopped page's Reload: the window tries again, and
  // the losses count afresh from here.
  void user_reloaded();

 private:
  std::deque<Clock::time_point> losses_;
  // The stopped page is up. Whatever dies under it (renderers that die
  // whatever they show, a browser that cannot start) changes nothing the
  // user sees, so it is neither counted nor answered: showing the page again
  // on each loss would loop for as long as they die.
  bool stopped_ = false;
};

// The words of the page a window shows once it stops trying, the same in
// every edition (in English: words::tr() gives them in the user's language).
// Its button loads the service.
namespace stopped_page {
inline constexpr const char* kHeading = words::mark("The page stopped working");
inline constexpr const char* kReason = words::mark(
    "The page stopped working several times within a minute, so QelvoChat no longer loads it "
    "again by itself.");
inline constexpr const char* kButton = words::mark("Reload");
inline constexpr const char* kNote = words::mark(
    "Reload loads the service again. If the page keeps stopping, the computer may be short of "
    "memory.");
}  // namespace stopped_page

}  // namespace qelvo::shell
