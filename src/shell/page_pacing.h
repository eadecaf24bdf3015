// How often a page may make the program act for it without being asked
// each time: open another program, or show the print dialog. A page that
// repeats such a request without end would otherwise bury the user in mail
// windows or modal dialogs.
#pragma once

#include <chrono>
#include <optional>

namespace qelvo::shell {

using PacingClock = std::chrono::steady_clock;

// Addresses of other programs (mailto:, tel:) that the page follows: at most
// one handed over per pause, however often the user clicks.
class ExternalOpenPacer {
 public:
  static constexpr PacingClock::duration kPause = std::chrono::seconds(3);

  // Whether an open may go now; counts it when it may.
  bool take(PacingClock::time_point now);

 private:
  std::optional<PacingClock::time_point> last_;
};

// print() from the page's script. After each dialog, such prints are refused
// for a pause that doubles when the page prints again soon after, from
// kFirstPause up to kLongestPause, and starts over once it has been quiet a
// while, as browsers throttle them. The user's own Ctrl+P is not counted.
class ScriptPrintPacer {
 public:
  static constexpr PacingClock::duration kFirstPause = std::chrono::seconds(2);
  static constexpr PacingClock::duration kLongestPause = std::chrono::seconds(32);

  // Whether a dialog may open now; counts it when it may.
  bool take(PacingClock::time_point now);
  // The dialog opened by the last take() has closed.
  void closed(PacingClock::time_point now);

 private:
  PacingClock::duration pause_{};
  // While a dialog is up: unset. Else the end of the pause after the last.
  std::optional<PacingClock::time_point> allowed_from_;
  bool open_ = false;
};

}  // namespace qelvo::shell
