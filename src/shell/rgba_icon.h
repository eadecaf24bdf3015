#pragma once

#include <cstdint>
#include <vector>

namespace qelvo::shell {

// Decoded pixels: four bytes per pixel (red, green, blue, alpha), rows from
// top to bottom.
struct RgbaIcon {
  std::vector<uint8_t> rgba;
  uint32_t width = 0;
  uint32_t height = 0;
};

}  // namespace qelvo::shell
