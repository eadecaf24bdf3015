// The window's sizes, positions and monitors as the page receives them:
// PixelSize {"width","height"}, PixelPosition {"x","y"} and MonitorInfo
// {"name","size","position","scaleFactor"}, members in this order.
#pragma once

#include "shell/window_change.h"
#include "shell/window_layer.h"
#include "support/json/json.h"

namespace qelvo::bridge {

json::Value size_value(const shell::PhysicalSize& size);
json::Value position_value(const shell::PhysicalPosition& position);
json::Value monitor_value(const shell::MonitorInfo& monitor);

}  // namespace qelvo::bridge
