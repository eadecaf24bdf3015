#include "shell/first_window_fit.h"

#include <gtest/gtest.h>

namespace qelvo::shell {
namespace {

WindowEntry main_entry() {
  WindowEntry entry;
  entry.width = 1280;
  entry.height = 800;
  return entry;
}

// A frame like Windows 10's at 96 DPI: 16 across, 39 down.
constexpr PhysicalSize kFrame{16, 39};

TEST(FirstWindowFit, ShrinksAndPlacesOnlyWhatDoesNotFit) {
  const struct {
    const char* name;
    FitMeasures measures;
    std::optional<FittedWindow> fitted;
  } cases[] = {
      {"fits with room to spare", {{0, 0, 1920, 1040}, kFrame, 1.0, PhysicalPosition{26, 26}}, {}},
      {"fits exactly", {{0, 0, 1296, 839}, kFrame, 1.0, PhysicalPosition{0, 0}}, {}},
      {"one pixel too tall",
       {{0, 0, 1296, 838}, kFrame, 1.0, PhysicalPosition{0, 0}},
       FittedWindow{{1280, 799}, {0, 0}}},
      // Only the height is short: the width and the system's x stay.
      {"1366 × 768 laptop with a taskbar",
       {{0, 0, 1366, 728}, kFrame, 1.0, PhysicalPosition{26, 26}},
       FittedWindow{{1280, 689}, {26, 0}}},
      // 1920 × 1200 physical at 150 %.
      {"1920 × 1080 at 150 %",
       {{0, 0, 1920, 1032}, PhysicalSize{24, 58}, 1.5, PhysicalPosition{39, 39}},
       FittedWindow{{1896, 974}, {0, 0}}},
      // The frame would hang over the right edge: moved back in.
      {"placed too far right",
       {{0, 0, 1366, 728}, kFrame, 1.0, PhysicalPosition{300, 100}},
       FittedWindow{{1280, 689}, {70, 0}}},
      {"a secondary monitor left of the primary, taskbar on top",
       {{-1366, 40, 1366, 728}, kFrame, 1.0, PhysicalPosition{-2000, 0}},
       FittedWindow{{1280, 689}, {-1366, 40}}},
      {"no proposed place: centred",
       {{0, 0, 1366, 728}, {}, 1.0, std::nullopt},
       FittedWindow{{1280, 728}, {43, 0}}},
      {"no frame (no window manager)",
       {{0, 0, 1024, 700}, {}, 1.0, std::nullopt},
       FittedWindow{{1024, 700}, {0, 0}}},
      {"a monitor that could not be measured", {{0, 0, 0, 0}, kFrame, 1.0, std::nullopt}, {}},
      {"a frame larger than the work area",
       {{0, 0, 10, 10}, kFrame, 1.0, PhysicalPosition{5, 5}},
       FittedWindow{{1, 1}, {0, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto fitted = fit_first_window(main_entry(), c.measures);
    ASSERT_EQ(fitted.has_value(), c.fitted.has_value());
    if (fitted) {
      EXPECT_EQ(fitted->client, c.fitted->client);
      EXPECT_EQ(fitted->position, c.fitted->position);
    }
  }
}

TEST(FirstWindowFit, TheEntrysLimitsAndStatesHold) {
  const FitMeasures small{{0, 0, 1024, 700}, {}, 1.0, PhysicalPosition{0, 0}};
  WindowEntry limited = main_entry();
  limited.min_width = 1100;
  limited.min_height = 600;
  // Never below the minimum, even when that does not fit; placed at the
  // work area's start, the best it can do.
  EXPECT_EQ(fit_first_window(limited, small), (FittedWindow{{1100, 700}, {0, 0}}));

  // A maximum that fits leaves nothing to do.
  WindowEntry capped = main_entry();
  capped.max_width = 1000;
  capped.max_height = 650;
  EXPECT_EQ(fit_first_window(capped, small), std::nullopt);

  // Only half a pair is no limit.
  WindowEntry half = main_entry();
  half.max_width = 1000;
  EXPECT_EQ(fit_first_window(half, small), (FittedWindow{{1024, 700}, {0, 0}}));

  // The system sizes these to the monitor itself.
  WindowEntry maximized = main_entry();
  maximized.maximized = true;
  EXPECT_EQ(fit_first_window(maximized, small), std::nullopt);
  WindowEntry fullscreen = main_entry();
  fullscreen.fullscreen = true;
  EXPECT_EQ(fit_first_window(fullscreen, small), std::nullopt);
}

}  // namespace
}  // namespace qelvo::shell
