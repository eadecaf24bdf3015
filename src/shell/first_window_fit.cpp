#include "shell/first_window_fit.h"

#include <algorithm>
#include <cstdint>

#include "shell/pixels.h"

namespace qelvo::shell {

namespace {

// One axis: the client length that fits `room` with `frame` around it, but
// not below `least` (a window smaller than its minimum would be clamped by
// the system anyway), and at least one pixel.
uint32_t fitted_length(uint32_t wanted, uint32_t least, uint32_t frame, uint32_t room) {
  const uint32_t fits = room > frame ? room - frame : 1u;
  return std::max({std::min(wanted, fits), least, 1u});
}

// One axis: the proposed start moved just far enough for `outer` to lie
// inside [start, start + room); a window longer than the room starts at
// the room's start. Without a proposal it is centred.
int32_t placed_start(std::optional<int32_t> proposed, uint64_t outer, int32_t start,
                     uint32_t room) {
  if (outer >= room) return start;
  const int64_t last = int64_t{start} + (room - outer);
  if (!proposed) return static_cast<int32_t>(int64_t{start} + (room - outer) / 2);
  return static_cast<int32_t>(std::clamp<int64_t>(*proposed, start, last));
}

}  // namespace

LogicalSize wanted_client_size(const WindowEntry& entry) {
  LogicalSize size{entry.width, entry.height};
  if (entry.min_width && entry.min_height) {
    size.width = std::max(size.width, *entry.min_width);
    size.height = std::max(size.height, *entry.min_height);
  }
  if (entry.max_width && entry.max_height) {
    size.width = std::min(size.width, *entry.max_width);
    size.height = std::min(size.height, *entry.max_height);
  }
  return size;
}

std::optional<FittedWindow> fit_first_window(const WindowEntry& entry,
                                             const FitMeasures& measures) {
  const WorkArea& area = measures.work_area;
  // A monitor that could not be measured gives no reason to change anything.
  if (entry.maximized || entry.fullscreen || area.width == 0 || area.height == 0) {
    return std::nullopt;
  }
  const LogicalSize wanted = wanted_client_size(entry);
  const PhysicalSize client{to_physical_length(wanted.width, measures.scale),
                            to_physical_length(wanted.height, measures.scale)};
  const PhysicalSize& frame = measures.frame;
  const bool fits = uint64_t{client.width} + frame.width <= area.width &&
                    uint64_t{client.height} + frame.height <= area.height;
  if (fits) return std::nullopt;

  const bool limited = entry.min_width && entry.min_height;
  const PhysicalSize least{limited ? to_physical_length(*entry.min_width, measures.scale) : 0u,
                           limited ? to_physical_length(*entry.min_height, measures.scale) : 0u};
  FittedWindow fitted;
  fitted.client = {fitted_length(client.width, least.width, frame.width, area.width),
                   fitted_length(client.height, least.height, frame.height, area.height)};
  const auto& proposed = measures.position;
  fitted.position = {
      placed_start(proposed ? std::optional(proposed->x) : std::nullopt,
                   uint64_t{fitted.client.width} + frame.width, area.x, area.width),
      placed_start(proposed ? std::optional(proposed->y) : std::nullopt,
                   uint64_t{fitted.client.height} + frame.height, area.y, area.height)};
  return fitted;
}

}  // namespace qelvo::shell
