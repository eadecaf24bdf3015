// Logical pixels (settings) to physical pixels (everything the page is told).
#pragma once

#include <cstdint>

namespace qelvo::shell {

// length × scale, to the nearest integer with halves away from zero, clamped
// to the target's range. NaN counts as zero.
uint32_t to_physical_length(double logical, double scale_factor);
int32_t to_physical_coordinate(double logical, double scale_factor);

}  // namespace qelvo::shell
