/*
 * Multiplies a logical value by the scale factor in double, then brings the product into a 32-bit
 * integer range.
 */
#include "shell/pixels.h"

#include <cmath>
#include <limits>

namespace qelvo::shell {

namespace {

template <class Int>
Int round_clamped(double value) {
  if (std::isnan(value)) return 0;
  const double rounded = std::round(value);  // halves away from zero
  constexpr double lo = static_cast<double>(std::numeric_limits<Int>::min());
  constexpr double hi = static_cast<double>(std::numeric_limits<Int>::max());
  // Casting an out-of-range double to an integer is undefined, so both ends, infinities included,
  // are settled before the cast: for uint32_t, -3.0 gives 0.
  if (rounded <= lo) return std::numeric_limits<Int>::min();
  if (rounded >= hi) return std::numeric_limits<Int>::max();
  return static_cast<Int>(rounded);
}

}  // namespace

uint32_t to_physical_length(double logical, double scale_factor) {
  return round_clamped<uint32_t>(logical * scale_factor);
}

int32_t to_physical_coordinate(double logical, double scale_factor) {
  return round_clamped<int32_t>(logical * scale_factor);
}

}  // namespace qelvo::shell
