#include "icons/window_icon.h"

#include <cstddef>

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

// Defined in window_icon_data.S, which includes the converted .ico verbatim.
extern "C" const uint8_t qelvo_window_icon_rgba[];

namespace qelvo::icon {

std::span<const uint8_t> default_window_icon_rgba() {
  return {qelvo_window_icon_rgba, std::size_t{kWindowIconWidth} * kWindowIconHeight * 4};
}

void give_back_default_window_icon_pages() {
#ifdef __linux__
  // Whole pages only: those at the ends may hold other read-only data. The
  // pixels are a private mapping of the file that nobody writes, so the
  // system drops the pages rather than any copy of ours.
  const auto pixels = default_window_icon_rgba();
  const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto start = reinterpret_cast<uintptr_t>(pixels.data());
  const uintptr_t first = (start + page - 1) / page * page;
  const uintptr_t end = (start + pixels.size()) / page * page;
  if (first < end) madvise(reinterpret_cast<void*>(first), end - first, MADV_DONTNEED);
#endif
}

}  // namespace qelvo::icon
