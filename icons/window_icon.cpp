#include "icons/window_icon.h"

#include <cstddef>

// Defined in window_icon_data.S, which includes the converted .ico verbatim.
extern "C" const uint8_t qelvo_window_icon_rgba[];

namespace qelvo::icon {

std::span<const uint8_t> default_window_icon_rgba() {
  return {qelvo_window_icon_rgba, std::size_t{kWindowIconWidth} * kWindowIconHeight * 4};
}

}  // namespace qelvo::icon
