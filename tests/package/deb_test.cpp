// The Debian package as the fixture made and unpacked it (make_deb.sh): the
// files a desktop reads, checked by the desktop's own validators, and the
// packaged program started from the scratch root against a loopback page.
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

#include "support/child_process.h"
#include "support/loopback_server.h"
#include "support/x_display.h"

namespace qelvo::testing {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

const fs::path kWork = QELVO_DEB_WORK;
const fs::path kRoot = kWork / "root";
constexpr const char* kAppId = "com.ai-qelvo-chat.dev";

std::string contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct CommandResult {
  int status;
  std::string output;
};

CommandResult run(const std::string& command) {
  CommandResult result{-1, {}};
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return result;
  std::array<char, 4096> buffer;
  while (size_t got = fread(buffer.data(), 1, buffer.size(), pipe)) {
    result.output.append(buffer.data(), got);
  }
  const int status = pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// "Key=value" lines of the desktop entry's main group.
std::map<std::string, std::string> desktop_entry() {
  std::map<std::string, std::string> keys;
  std::ifstream in(kRoot / "usr/share/applications" / (std::string(kAppId) + ".desktop"));
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("[") && line != "[Desktop Entry]") break;
    const auto equals = line.find('=');
    if (equals != std::string::npos) keys[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return keys;
}

std::string control_field(const std::string& name) {
  std::ifstream in(kWork / "control");
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with(name + ": ")) return line.substr(name.size() + 2);
  }
  return {};
}

TEST(DebPackage, IsNamedWithTheProjectVersion) {
  EXPECT_EQ(contents(kWork / "package-name"),
            std::string("qelvochat_") + QELVO_VERSION + "_amd64.deb\n");
  EXPECT_EQ(control_field("Version"), QELVO_VERSION);
}

TEST(DebPackage, DesktopEntryAndMetadataPassTheValidators) {
  const auto entry = kRoot / "usr/share/applications" / (std::string(kAppId) + ".desktop");
  const auto metadata = kRoot / "usr/share/metainfo" / (std::string(kAppId) + ".metainfo.xml");
  const CommandResult desktop = run("desktop-file-validate '" + entry.string() + "'");
  // Debian's validator predates the entry format's SingleMainWindow key and
  // calls it an error; any other error fails the test.
  std::istringstream said(desktop.output);
  std::string errors;
  for (std::string line; std::getline(said, line);) {
    if (line.find("error:") != std::string::npos &&
        line.find("\"SingleMainWindow\"") == std::string::npos) {
      errors += line + "\n";
    }
  }
  EXPECT_EQ(errors, "");
  EXPECT_TRUE(desktop.status == 0 ||
              desktop.output.find("\"SingleMainWindow\"") != std::string::npos)
      << desktop.output;
  // Not --strict: that fails on the one remark it has, the hyphen in the
  // application id, which is the program's identity and stays.
  const CommandResult appstream = run("appstreamcli validate --no-net '" + metadata.string() + "'");
  EXPECT_EQ(appstream.status, 0) << appstream.output;
}

TEST(DebPackage, EntryNamesTheProgramOnThePathAndAnIconOfEveryThemeSize) {
  auto entry = desktop_entry();
  ASSERT_FALSE(entry.empty());
  const fs::path program = kRoot / "usr/bin" / entry["Exec"];
  EXPECT_EQ(entry["Exec"], "qelvochat");
  EXPECT_TRUE(fs::is_regular_file(program));
  EXPECT_NE(fs::status(program).permissions() & fs::perms::others_exec, fs::perms::none);
  EXPECT_EQ(entry["Icon"], kAppId);
  EXPECT_EQ(entry["StartupWMClass"], kAppId);
  // A later start brings the running window forward: the desktop offers no
  // "new window" for the program.
  EXPECT_EQ(entry["SingleMainWindow"], "true");
  EXPECT_EQ(entry["X-GNOME-SingleWindow"], "true");

  for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    const auto dimensions = std::to_string(size) + "x" + std::to_string(size);
    const auto icon =
        kRoot / "usr/share/icons/hicolor" / dimensions / "apps" / (entry["Icon"] + ".png");
    const std::string png = contents(icon);
    ASSERT_GE(png.size(), 24u) << icon;
    // The IHDR chunk's width and height, big-endian, at bytes 16 and 20.
    const auto be32 = [&](size_t at) {
      return uint32_t(uint8_t(png[at])) << 24 | uint32_t(uint8_t(png[at + 1])) << 16 |
             uint32_t(uint8_t(png[at + 2])) << 8 | uint32_t(uint8_t(png[at + 3]));
    };
    EXPECT_EQ(png.substr(1, 3), "PNG") << icon;
    EXPECT_EQ(be32(16), uint32_t(size)) << icon;
    EXPECT_EQ(be32(20), uint32_t(size)) << icon;
  }
}

TEST(DebPackage, DependsOnTheLibrariesTheProgramLinksAtTheVersionsItNeeds) {
  const std::string depends = control_field("Depends");
  // Versioned as only the libraries' own symbol files say: not written by hand.
  for (const char* library : {"libc6 (>= ", "libgtk-3-0 (>= ", "libwebkit2gtk-4.1-0 (>= "}) {
    EXPECT_NE(depends.find(library), std::string::npos) << library << " in: " << depends;
  }
  // Run rather than linked, so no library names them: the web content sandbox.
  for (const char* program : {"bubblewrap", "xdg-dbus-proxy"}) {
    EXPECT_NE(depends.find(program), std::string::npos) << program << " in: " << depends;
  }
  // Spell checking needs a dictionary; any will do, English is the fallback.
  // The program's Chinese words need a font that has them.
  EXPECT_EQ(control_field("Recommends"),
            "hunspell-en-us | hunspell-dictionary, "
            "fonts-noto-cjk | fonts-wqy-microhei | fonts-wqy-zenhei");
  const CommandResult file = run("file -b '" + (kRoot / "usr/bin/qelvochat").string() + "'");
  EXPECT_NE(file.output.find(", stripped"), std::string::npos) << file.output;
}

// The catalogues where gettext looks for the program's text domain, each
// with the words of its own language; the entry speaks both, too.
TEST(DebPackage, CarriesTheProgramsWordsInBothChineseLanguages) {
  const struct {
    const char* language;
    const char* heading;
    const char* comment;
  } cases[] = {
      {"zh_CN", "QelvoChat 无法连接到服务", "QELVO人工智能聊天绘画机器人"},
      {"zh_TW", "QelvoChat 無法連線至服務", "QELVO人工智慧聊天繪圖機器人"},
  };
  auto entry = desktop_entry();
  for (const auto& c : cases) {
    const fs::path catalogue = kRoot / "usr/share/locale" / c.language / "LC_MESSAGES/qelvochat.mo";
    const CommandResult words = run("msgunfmt '" + catalogue.string() + "'");
    EXPECT_EQ(words.status, 0) << words.output;
    EXPECT_NE(words.output.find(c.heading), std::string::npos) << catalogue;
    EXPECT_TRUE(entry["Comment[" + std::string(c.language) + "]"].starts_with(c.comment))
        << c.language;
  }
}

TEST(DebPackage, UnpackedProgramShowsItsPageInAWindowOfTheEntrysClass) {
  VirtualDisplay display;
  ASSERT_TRUE(display.ready()) << "Xvfb did not start";
  LoopbackServer server(QELVO_PACKAGE_TEST_PORT, [](const HttpRequest& request) {
    if (request.path() == "/") {
      return HttpResponse{200, "text/html; charset=utf-8",
                          "<title>Packaged</title><script>fetch('/loaded')</script>"};
    }
    return HttpResponse{200, "text/plain", "ok"};
  });
  ASSERT_TRUE(server.listening()) << "port " << QELVO_PACKAGE_TEST_PORT << " is taken";

  char home_template[] = "/tmp/qelvo-deb-XXXXXX";
  ASSERT_NE(mkdtemp(home_template), nullptr);
  const fs::path home = home_template;
  {
    ChildProcess program((kRoot / "usr/bin/qelvochat").string(), {},
                         program_environment(display.name(), home));
    const auto window = display.wait_for_window("QelvoChat", 30s);
    ASSERT_TRUE(window) << program.standard_error();
    EXPECT_TRUE(server.wait_for("/loaded", 30s)) << program.standard_error();

    const auto window_class = display.class_of(window->id);
    ASSERT_TRUE(window_class);
    EXPECT_EQ(window_class->name, desktop_entry()["StartupWMClass"]);

    EXPECT_TRUE(display.request_close(window->id));
    EXPECT_EQ(program.wait(20s), 0) << program.standard_error();
  }
  fs::remove_all(home);
}

}  // namespace
}  // namespace qelvo::testing
