// One running copy per user and data folder: a later start on the same
// profile brings the running copy's window forward and ends. Runs under
// dbus-run-session, on a session bus of its own.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "shell/gtk/running_copy_bus.h"
#include "shell/running_copy.h"
#include "support/program_fixture.h"

namespace qelvo::testing {
namespace {

using namespace std::chrono_literals;

class RunningCopyTest : public ProgramFixture {
 protected:
  void SetUp() override {
    ProgramFixture::SetUp();
    ASSERT_NE(std::getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr) << "run under dbus-run-session";
    serve({{"/", "<!doctype html><title>Page</title><script>fetch('/loaded')</script>"}});
  }

  // A start on the test's bus; `data_home` chooses the data folder.
  std::map<std::string, std::string> on_bus(const char* data_home = "data") const {
    auto env = environment();
    env["DBUS_SESSION_BUS_ADDRESS"] = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    env["XDG_DATA_HOME"] = (home_ / data_home).string();
    // On a bus, GTK would have the bus start the accessibility registry for
    // each start: seconds that test nothing here.
    env["NO_AT_BRIDGE"] = "1";
    return env;
  }

  size_t page_loads() const {
    const auto requests = server_->requests();
    return std::count_if(requests.begin(), requests.end(),
                         [](const auto& request) { return request.target == "/"; });
  }

  bool wait_for_mapped_windows(int count) {
    for (int i = 0; i < 1500; ++i) {
      if (display_.mapped_window_count() == count) return true;
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }
};

TEST_F(RunningCopyTest, ALaterStartRestoresTheMinimisedWindowAndEndsWithZero) {
  start(on_bus());
  const auto window = main_window();
  ASSERT_TRUE(window) << program_->standard_error();
  ASSERT_TRUE(server_->wait_for("/loaded", 30s)) << program_->standard_error();
  ASSERT_TRUE(display_.minimize(window->id, 10s));

  // Arguments change nothing here either.
  ChildProcess later(QELVO_E2E_PROGRAM, {"--new-window", "https://elsewhere.example/"}, on_bus());
  EXPECT_EQ(later.wait(10s), 0) << later.standard_error();
  EXPECT_TRUE(display_.wait_until_viewable(window->id, 10s));
  EXPECT_EQ(display_.mapped_window_count(), 1);
  EXPECT_TRUE(program_->running());
  EXPECT_EQ(page_loads(), 1u);
}

struct SideBySide {
  const char* name;
  bool on_bus;
  const char* later_data_home;
};

void PrintTo(const SideBySide& starts, std::ostream* out) {
  *out << starts.name;
}

class SideBySideTest : public RunningCopyTest, public ::testing::WithParamInterface<SideBySide> {};

TEST_P(SideBySideTest, BothStartsKeepAWindowOfTheirOwn) {
  auto first_env = on_bus();
  auto later_env = on_bus(GetParam().later_data_home);
  if (!GetParam().on_bus) {
    first_env.erase("DBUS_SESSION_BUS_ADDRESS");
    later_env.erase("DBUS_SESSION_BUS_ADDRESS");
  }
  start(first_env);
  ASSERT_TRUE(main_window()) << program_->standard_error();
  ChildProcess later(QELVO_E2E_PROGRAM, {}, later_env);
  EXPECT_TRUE(wait_for_mapped_windows(2)) << later.standard_error();
  EXPECT_TRUE(later.running()) << later.standard_error();
  EXPECT_TRUE(program_->running()) << program_->standard_error();
}

INSTANTIATE_TEST_SUITE_P(Starts, SideBySideTest,
                         ::testing::Values(SideBySide{"TwoDataFolders", true, "other-data"},
                                           // Each start on its own, as before.
                                           SideBySide{"NoSessionBus", false, "data"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Another program of the same user holds the name a running copy would own:
// one that has no such object, or one that never answers. The start must
// not end on its word, nor wait on it for long.
struct Squatter {
  const char* name;
  bool answers_never;
};

void PrintTo(const Squatter& squatter, std::ostream* out) {
  *out << squatter.name;
}

class SquatterTest : public RunningCopyTest, public ::testing::WithParamInterface<Squatter> {
 protected:
  void TearDown() override {
    if (registration_) g_dbus_connection_unregister_object(bus_, registration_);
    if (bus_) g_object_unref(bus_);
    RunningCopyTest::TearDown();
  }

  // Takes the profile's name on this process's own connection. Nothing here
  // runs the main context, so a call to a registered object waits for ever.
  bool hold_the_name() {
    bus_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!bus_) return false;
    const auto key = shell::running_copy_key("com.ai-qelvo-chat.dev",
                                             (home_ / "data" / "com.ai-qelvo-chat.dev").string());
    name_ = shell::gtk::RunningCopyBus::bus_name(key);
    const std::string& name = name_;
    if (GetParam().answers_never) {
      static GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(
          "<node><interface name='org.freedesktop.Application'><method name='Activate'>"
          "<arg type='a{sv}' direction='in'/></method></interface></node>",
          nullptr);
      static const GDBusInterfaceVTable kNeverAnswers{
          [](GDBusConnection*, const char*, const char*, const char*, const char*, GVariant*,
             GDBusMethodInvocation*, gpointer) {},
          nullptr,
          nullptr,
          {}};
      registration_ = g_dbus_connection_register_object(
          bus_, shell::gtk::RunningCopyBus::object_path(name).c_str(), node->interfaces[0],
          &kNeverAnswers, nullptr, nullptr, nullptr);
    }
    GVariant* owned = g_dbus_connection_call_sync(
        bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "RequestName", g_variant_new("(su)", name.c_str(), 4u), G_VARIANT_TYPE("(u)"),
        G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    if (!owned) return false;
    guint32 answer = 0;
    g_variant_get(owned, "(u)", &answer);
    g_variant_unref(owned);
    return answer == 1;
  }

  void let_go_of_the_name() {
    GVariant* released = g_dbus_connection_call_sync(
        bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "ReleaseName", g_variant_new("(s)", name_.c_str()), G_VARIANT_TYPE("(u)"),
        G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    if (released) g_variant_unref(released);
  }

  GDBusConnection* bus_ = nullptr;
  unsigned registration_ = 0;
  std::string name_;
};

TEST_P(SquatterTest, TheStartRunsOnItsOwn) {
  ASSERT_TRUE(hold_the_name());
  start(on_bus());
  // Well past the start's own limit on the holder's answer, well short of
  // the bus's default of 25 seconds.
  ASSERT_TRUE(display_.wait_for_window("QelvoChat", 15s)) << program_->standard_error();
  EXPECT_TRUE(server_->wait_for("/loaded", 30s)) << program_->standard_error();
  EXPECT_TRUE(program_->running());

  // It waits in line for the name: once the holder has gone, a later start
  // finds it.
  let_go_of_the_name();
  ChildProcess later(QELVO_E2E_PROGRAM, {}, on_bus());
  EXPECT_EQ(later.wait(10s), 0) << later.standard_error();
  EXPECT_EQ(display_.mapped_window_count(), 1);
}

INSTANTIATE_TEST_SUITE_P(Holders, SquatterTest,
                         ::testing::Values(Squatter{"WithoutTheObject", false},
                                           Squatter{"ThatNeverAnswers", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qelvo::testing
