#include "shell/pixels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace qelvo::shell {
namespace {

struct LengthCase {
  double logical;
  double scale;
  uint32_t physical;
};

TEST(Pixels, LengthsRoundHalvesAwayFromZeroAndClamp) {
  const LengthCase cases[] = {
      {1280, 1.0, 1280},
      {800, 1.0, 800},
      {1280, 1.25, 1600},
      {800, 1.25, 1000},  // 120 DPI
      {1280, 1.5, 1920},
      {800, 1.5, 1200},  // 144 DPI
      {0.5, 1.0, 1},
      {2.5, 1.0, 3},
      {2.4999, 1.0, 2},
      {-3, 1.0, 0},
      {1e12, 1.0, std::numeric_limits<uint32_t>::max()},
      {NAN, 2.0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(to_physical_length(c.logical, c.scale), c.physical) << c.logical << " × " << c.scale;
  }
}

TEST(Pixels, CoordinatesKeepTheirSignAndClampToInt32) {
  EXPECT_EQ(to_physical_coordinate(-0.5, 1.0), -1);
  EXPECT_EQ(to_physical_coordinate(-10.2, 2.0), -20);
  EXPECT_EQ(to_physical_coordinate(3e9, 1.0), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(to_physical_coordinate(-3e9, 1.0), std::numeric_limits<int32_t>::min());
}

}  // namespace
}  // namespace qelvo::shell
