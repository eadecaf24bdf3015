#include "shell/gtk/running_copy_bus.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <cctype>
#include <optional>

namespace qelvo::shell::gtk {

namespace {

// Long enough for a copy still making its first window; short enough that a
// name held by something that never answers only delays this start.
constexpr int kAnswerLimitMs = 5000;

constexpr unsigned kQueue = 0, kDoNotQueue = 4;  // RequestName flags
constexpr unsigned kPrimaryOwner = 1, kAlreadyOwner = 4;

// The freedesktop Application interface, as much of it as a later start
// uses: desktops that activate applications over the bus call it the same way.
constexpr const char* kInterfaceXml =
    "<node><interface name='org.freedesktop.Application'>"
    "<method name='Activate'><arg type='a{sv}' name='platform_data' direction='in'/></method>"
    "</interface></node>";

GDBusInterfaceInfo* application_interface() {
  // Parsed once and kept for the life of the process.
  static GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kInterfaceXml, nullptr);
  return node ? node->interfaces[0] : nullptr;
}

// Without an address GLib would try to start a session bus of its own over
// X11, which costs a start seconds or leaves a daemon behind: with no bus
// known, every start runs on its own.
bool session_bus_known() {
  const char* address = g_getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address && *address) return true;
  char* socket = g_build_filename(g_get_user_runtime_dir(), "bus", nullptr);
  const bool there = g_file_test(socket, G_FILE_TEST_EXISTS);
  g_free(socket);
  return there;
}

std::string text_of(const char* value) {
  return value ? value : "";
}

// The bus's answer to RequestName; none when it gave none in time.
std::optional<guint32> request_name(GDBusConnection* bus, const std::string& name, unsigned flags) {
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
      g_variant_new("(su)", name.c_str(), flags), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE,
      kAnswerLimitMs, nullptr, nullptr);
  if (!reply) return std::nullopt;
  guint32 answer = 0;
  g_variant_get(reply, "(u)", &answer);
  g_variant_unref(reply);
  return answer;
}

// What the desktop handed the later start, passed on as the freedesktop
// interface names it.
GVariant* platform_data(const StartTokens& tokens) {
  GVariantBuilder data;
  g_variant_builder_init(&data, G_VARIANT_TYPE("a{sv}"));
  if (!tokens.desktop_startup_id.empty()) {
    g_variant_builder_add(&data, "{sv}", "desktop-startup-id",
                          g_variant_new_string(tokens.desktop_startup_id.c_str()));
  }
  if (!tokens.activation_token.empty()) {
    g_variant_builder_add(&data, "{sv}", "activation-token",
                          g_variant_new_string(tokens.activation_token.c_str()));
  }
  return g_variant_builder_end(&data);
}

}  // namespace

StartTokens StartTokens::from_environment() {
  return {text_of(g_getenv("DESKTOP_STARTUP_ID")), text_of(g_getenv("XDG_ACTIVATION_TOKEN"))};
}

RunningCopyBus::~RunningCopyBus() {
  if (registration_) g_dbus_connection_unregister_object(bus_, registration_);
  if (bus_) g_object_unref(bus_);
}

std::string RunningCopyBus::bus_name(const RunningCopyKey& key) {
  // An element may not begin with a digit; the hash may.
  const std::string name = key.identifier + ".f" + key.folder_hash;
  if (!g_dbus_is_name(name.c_str()) || g_dbus_is_unique_name(name.c_str())) return {};
  return name;
}

std::string RunningCopyBus::object_path(const std::string& bus_name) {
  // As the freedesktop convention derives it: dots become slashes, and
  // anything a path element may not hold an underscore.
  std::string path = "/";
  for (const char c : bus_name) {
    if (c == '.') {
      path += '/';
    } else {
      path += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    }
  }
  return path;
}

Platform::RunningCopy RunningCopyBus::hand_over(const RunningCopyKey& key,
                                                const StartTokens& tokens,
                                                Platform::LaterStart on_later_start) {
  using enum Platform::RunningCopy;
  const std::string name = bus_name(key);
  if (name.empty() || !application_interface() || !session_bus_known()) return kNoneFound;
  bus_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (!bus_) return kNoneFound;
  const std::string path = object_path(name);

  // Answer before the name is ours: a later start may call the moment it is.
  on_later_start_ = std::move(on_later_start);
  static const GDBusInterfaceVTable kVTable{on_method_call, nullptr, nullptr, {}};
  registration_ = g_dbus_connection_register_object(bus_, path.c_str(), application_interface(),
                                                    &kVTable, this, nullptr, nullptr);
  if (!registration_) return kNoneFound;

  const auto answer = request_name(bus_, name, kDoNotQueue);
  if (!answer || *answer == kPrimaryOwner || *answer == kAlreadyOwner) return kNoneFound;

  // Another connection holds the name: it is the running copy only if it
  // answers as one, in time.
  GVariant* done = g_dbus_connection_call_sync(
      bus_, name.c_str(), path.c_str(), "org.freedesktop.Application", "Activate",
      g_variant_new("(@a{sv})", platform_data(tokens)), nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START,
      kAnswerLimitMs, nullptr, nullptr);
  if (done) {
    g_variant_unref(done);
    return kHandedOver;
  }
  // On its own, this copy waits in line for the name, so that later starts
  // find it once the holder has gone rather than start another copy.
  request_name(bus_, name, kQueue);
  return kNoneFound;
}

void RunningCopyBus::on_method_call(GDBusConnection*, const char*, const char*, const char*,
                                    const char*, GVariant* parameters,
                                    GDBusMethodInvocation* invocation, gpointer self) {
  auto* bus = static_cast<RunningCopyBus*>(self);
  // The token that this display's desktop checks.
  const bool x11 = GDK_IS_X11_DISPLAY(gdk_display_get_default());
  GVariant* platform_data = g_variant_get_child_value(parameters, 0);
  const char* token = nullptr;
  g_variant_lookup(platform_data, x11 ? "desktop-startup-id" : "activation-token", "&s", &token);
  const std::string activation_token = text_of(token);
  g_variant_unref(platform_data);
  if (bus->on_later_start_ && bus->on_later_start_(activation_token)) {
    g_dbus_method_invocation_return_value(invocation, nullptr);
  } else {
    g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.Failed",
                                               "the program is ending");
  }
}

}  // namespace qelvo::shell::gtk
