// The real program on a private display, with its own home folder and pages
// served from loopback.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/child_process.h"
#include "support/loopback_server.h"
#include "support/page_harness.h"
#include "support/x_display.h"

namespace qelvo::testing {

class ProgramFixture : public ::testing::Test {
 protected:
  using Pages = std::map<std::string, std::string>;  // path → HTML

  void SetUp() override {
    ASSERT_TRUE(display_.ready()) << "Xvfb did not start";
    char home_template[] = "/tmp/qelvo-e2e-XXXXXX";
    ASSERT_NE(mkdtemp(home_template), nullptr);
    home_ = home_template;
  }

  void TearDown() override {
    program_.reset();
    server_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(home_, ignored);
  }

  // Serves `pages` on the port the program is built to load; anything else
  // is answered "ok" (reports and beacons).
  void serve(Pages pages) {
    server_.reset();  // frees the port first
    server_ = std::make_unique<LoopbackServer>(QELVO_E2E_PORT, handler(std::move(pages)));
    ASSERT_TRUE(server_->listening()) << "port " << QELVO_E2E_PORT << " is taken";
  }

  static LoopbackServer::Handler handler(Pages pages) {
    return [pages = std::move(pages)](const HttpRequest& request) {
      const auto page = pages.find(request.path());
      if (page != pages.end()) return HttpResponse{200, "text/html; charset=utf-8", page->second};
      if (request.path() == "/favicon.ico") return HttpResponse{404, "text/plain", ""};
      return HttpResponse{200, "text/plain", "ok"};
    };
  }

  std::map<std::string, std::string> environment() const {
    return program_environment(display_.name(), home_);
  }

  ChildProcess& start(const std::map<std::string, std::string>& env,
                      const std::vector<std::string>& arguments = {}) {
    program_ = std::make_unique<ChildProcess>(QELVO_E2E_PROGRAM, arguments, env);
    return *program_;
  }

  std::optional<WindowGeometry> main_window() {
    return display_.wait_for_window("QelvoChat", std::chrono::seconds(30));
  }

  // Starts the program, waits for the page's first report (its listeners are
  // in place by then), drags the window's frame to `width` x `height` and
  // waits for the page to report "resize". None when the page never reported.
  std::optional<WindowGeometry> start_and_resize_once_listening(int width, int height) {
    start(environment());
    const auto window = main_window();
    if (!window || !server_->wait_for("/report", std::chrono::seconds(30))) return std::nullopt;
    display_.resize(window->id, width, height);
    wait_for_report(*server_, "resize", std::chrono::seconds(5));
    return window;
  }

  // Closes the window the way a window manager asks and returns the status.
  std::optional<int> close_window(const WindowGeometry& window) {
    EXPECT_TRUE(display_.request_close(window.id));
    return program_->wait(std::chrono::seconds(20));
  }

  // Runs the program on `pages` until a page fetches "/done"; gives what the
  // pages reported (see page_harness.h).
  std::map<std::string, std::string> run_pages(
      Pages pages, const std::map<std::string, std::string>& extra_env = {});

  // Environment entries that put an `xdg-open` first on PATH which writes
  // down, one per line, what it was asked to open (see opened()).
  std::map<std::string, std::string> recording_opener();
  std::string opened() const;
  // The same once `lines` addresses are written, or after ten seconds: an
  // open is answered when the opener has started, not when it is done.
  std::string opened(size_t lines) const;

  VirtualDisplay display_;
  std::filesystem::path home_;
  std::unique_ptr<LoopbackServer> server_;
  std::unique_ptr<ChildProcess> program_;
};

inline std::map<std::string, std::string> ProgramFixture::run_pages(
    Pages pages, const std::map<std::string, std::string>& extra_env) {
  serve(std::move(pages));
  auto env = environment();
  for (const auto& [name, value] : extra_env) env[name] = value;
  start(env);
  EXPECT_TRUE(server_->wait_for("/done", std::chrono::seconds(60))) << program_->standard_error();
  return page_reports(*server_);
}

inline std::map<std::string, std::string> ProgramFixture::recording_opener() {
  const auto bin = home_ / "bin";
  std::filesystem::create_directories(bin);
  const auto script = bin / "xdg-open";
  std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> \""
                        << (home_ / "opened.txt").string() << "\"\n";
  chmod(script.c_str(), 0755);
  return {{"PATH", bin.string() + ":" + environment()["PATH"]}};
}

inline std::string ProgramFixture::opened() const {
  std::ifstream in(home_ / "opened.txt");
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline std::string ProgramFixture::opened(size_t lines) const {
  std::string text = opened();
  for (int i = 0;
       i < 100 && static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) < lines; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    text = opened();
  }
  return text;
}

}  // namespace qelvo::testing
