// How often a page may open other programs and print dialogs by itself.
#include "shell/page_pacing.h"

#include <gtest/gtest.h>

#include <vector>

namespace qelvo::shell {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

const PacingClock::time_point kStart{};

TEST(ExternalOpenPacer, OneOpenPerPause) {
  ExternalOpenPacer pacer;
  const struct {
    milliseconds at;
    bool taken;
  } steps[] = {
      {milliseconds(0), true},    {milliseconds(200), false},  {milliseconds(2999), false},
      {milliseconds(3000), true}, {milliseconds(3100), false}, {milliseconds(9000), true},
  };
  for (const auto& step : steps) {
    EXPECT_EQ(pacer.take(kStart + step.at), step.taken) << step.at.count();
  }
}

// A page that prints again as soon as it may waits twice as long each time,
// up to the longest pause; one that stays quiet starts over.
TEST(ScriptPrintPacer, ThePauseAfterEachDialogDoublesAndStartsOverAfterQuiet) {
  ScriptPrintPacer pacer;
  PacingClock::time_point now = kStart;
  const auto dialog = [&](seconds after_close_asked) {
    now += after_close_asked;
    if (!pacer.take(now)) return false;
    now += milliseconds(100);  // the user cancels
    pacer.closed(now);
    return true;
  };
  EXPECT_TRUE(dialog(seconds(0)));
  EXPECT_FALSE(dialog(seconds(1)));
  EXPECT_TRUE(dialog(seconds(1)));  // 2 s after the close
  // Each pause, as the first print that passes right after it finds it.
  std::vector<int> pauses;
  for (int i = 0; i < 6; ++i) {
    int waited = 0;
    while (!pacer.take(now)) {
      now += seconds(1);
      ++waited;
    }
    pauses.push_back(waited);
    now += milliseconds(100);
    pacer.closed(now);
  }
  EXPECT_EQ(pauses, (std::vector<int>{4, 8, 16, 32, 32, 32}));
  now += seconds(32 + 32);
  EXPECT_TRUE(dialog(seconds(0)));
  EXPECT_FALSE(dialog(seconds(1)));
  EXPECT_TRUE(dialog(seconds(1)));
}

TEST(ScriptPrintPacer, OneDialogAtATime) {
  ScriptPrintPacer pacer;
  EXPECT_TRUE(pacer.take(kStart));
  EXPECT_FALSE(pacer.take(kStart + seconds(60)));
  pacer.closed(kStart + seconds(60));
  EXPECT_FALSE(pacer.take(kStart + seconds(61)));
  EXPECT_TRUE(pacer.take(kStart + seconds(62)));
}

}  // namespace
}  // namespace qelvo::shell
