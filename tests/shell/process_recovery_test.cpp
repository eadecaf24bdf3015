#include "shell/process_recovery.h"

#include <gtest/gtest.h>

#include <vector>

namespace qelvo::shell {
namespace {

using namespace std::chrono_literals;
using Clock = RecoveryPacer::Clock;

struct Loss {
  std::chrono::seconds at;
  ProcessEnded ended;
  Recovery expected;
  // The user pressed the stopped page's Reload just before this loss.
  bool after_reload = false;
};

constexpr ProcessEnded kCrash{EngineProcess::kContent, false};
constexpr ProcessEnded kHang{EngineProcess::kContentHung, false};
constexpr ProcessEnded kEngineGone{EngineProcess::kEngine, false};
constexpr ProcessEnded kHelperGone{EngineProcess::kHelper, false};
constexpr ProcessEnded kAskedFor{EngineProcess::kContent, true};

TEST(RecoveryPacer, BringsThePageBackTwiceAMinuteThenStops) {
  const struct {
    const char* name;
    std::vector<Loss> losses;
  } cases[] = {
      {"a lost page is loaded again, a lost engine made again",
       {{0s, kCrash, Recovery::kReload},
        {1s, kHang, Recovery::kReload},
        {120s, kEngineGone, Recovery::kRecreate}}},
      {"the third loss within a minute stops, whatever its kind",
       {{0s, kCrash, Recovery::kReload},
        {10s, kEngineGone, Recovery::kRecreate},
        {59s, kHang, Recovery::kShowStoppedPage}}},
      {"a loss a minute old no longer counts",
       {{0s, kCrash, Recovery::kReload},
        {30s, kCrash, Recovery::kReload},
        {60s, kCrash, Recovery::kReload},
        {89s, kCrash, Recovery::kShowStoppedPage}}},
      {"while the stopped page is up, no loss of any kind does anything, however late",
       {{0s, kCrash, Recovery::kReload},
        {1s, kCrash, Recovery::kReload},
        {2s, kCrash, Recovery::kShowStoppedPage},
        {3s, kCrash, Recovery::kNone},
        {4s, kHang, Recovery::kNone},
        {5s, kEngineGone, Recovery::kNone},
        {6s, kCrash, Recovery::kNone},
        {7s, kCrash, Recovery::kNone},
        {300s, kCrash, Recovery::kNone}}},
      {"the user's Reload starts the count afresh, and the stop comes again at the limit",
       {{0s, kEngineGone, Recovery::kRecreate},
        {1s, kHang, Recovery::kReload},
        {2s, kEngineGone, Recovery::kShowStoppedPage},
        {3s, kCrash, Recovery::kReload, true},
        {4s, kEngineGone, Recovery::kRecreate},
        {5s, kHang, Recovery::kShowStoppedPage},
        {6s, kCrash, Recovery::kNone}}},

      {"helpers and the program's own requests change nothing and are not counted",
       {{0s, kCrash, Recovery::kReload},
        {1s, kHelperGone, Recovery::kNone},
        {2s, kAskedFor, Recovery::kNone},
        {3s, ProcessEnded{EngineProcess::kEngine, true}, Recovery::kNone},
        {4s, kCrash, Recovery::kReload}}},
  };
  const Clock::time_point start = Clock::now();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RecoveryPacer pacer;
    for (const auto& loss : c.losses) {
      SCOPED_TRACE(loss.at.count());
      if (loss.after_reload) pacer.user_reloaded();
      EXPECT_EQ(pacer.decide(loss.ended, start + loss.at), loss.expected);
    }
  }
}

}  // namespace
}  // namespace qelvo::shell
