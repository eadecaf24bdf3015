/*
 * Turns window sizes, positions and monitors into JSON objects, with monitor_value nesting the
 * other two records inside its own.
 */
#include "bridge/pixel_records.h"

namespace qelvo::bridge {

json::Value size_value(const shell::PhysicalSize& size) {
  json::Value value = json::Value::object();
  value["width"] = size.width;
  value["height"] = size.height;
  return value;
}

json::Value position_value(const shell::PhysicalPosition& position) {
  json::Value value = json::Value::object();
  value["x"] = position.x;
  value["y"] = position.y;
  return value;
}

json::Value monitor_value(const shell::MonitorInfo& monitor) {
  json::Value value = json::Value::object();
  // A monitor without a name keeps the "name" member, set to null, so the record's shape stays the
  // same.
  value["name"] = monitor.name ? json::Value(*monitor.name) : json::Value(nullptr);
  value["size"] = size_value(monitor.size);
  value["position"] = position_value(monitor.position);
  value["scaleFactor"] = monitor.scale_factor;
  return value;
}

}  // namespace qelvo::bridge
