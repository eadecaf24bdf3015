#include "support/x_display.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

namespace qelvo::testing {

namespace {

// Xvfb writes the display number it picked to this descriptor.
std::string read_display_number(int fd) {
  std::string number;
  char c = 0;
  while (read(fd, &c, 1) == 1 && c != '\n') number += c;
  return number;
}

}  // namespace

VirtualDisplay::VirtualDisplay() {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return;
  server_ = fork();
  if (server_ == 0) {
    close(pipe_fds[0]);
    setpgid(0, 0);
    const std::string fd = std::to_string(pipe_fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "3200x2000x24", "-nolisten",
           "tcp", "-noreset", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(pipe_fds[1]);
  const std::string number = read_display_number(pipe_fds[0]);
  close(pipe_fds[0]);
  if (number.empty()) return;
  name_ = ":" + number;
  display_ = XOpenDisplay(name_.c_str());
}

VirtualDisplay::~VirtualDisplay() {
  if (display_) XCloseDisplay(display_);
  if (server_ > 0) {
    kill(server_, SIGTERM);
    waitpid(server_, nullptr, 0);
  }
}

std::optional<std::string> VirtualDisplay::title_of(unsigned long window) {
  char* name = nullptr;
  if (!XFetchName(display_, window, &name) || !name) return std::nullopt;
  std::string title(name);
  XFree(name);
  return title;
}

std::optional<WindowClass> VirtualDisplay::class_of(unsigned long window) {
  XClassHint hint{};
  if (!XGetClassHint(display_, window, &hint)) return std::nullopt;
  WindowClass found{hint.res_name ? hint.res_name : "", hint.res_class ? hint.res_class : ""};
  if (hint.res_name) XFree(hint.res_name);
  if (hint.res_class) XFree(hint.res_class);
  return found;
}

std::optional<WindowGeometry> VirtualDisplay::wait_for_window(const std::string& title,
                                                              std::chrono::seconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    Window root_return = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    XQueryTree(display_, DefaultRootWindow(display_), &root_return, &parent, &children, &count);
    std::optional<WindowGeometry> found;
    for (unsigned int i = 0; i < count && !found; ++i) {
      XWindowAttributes attributes;
      if (!XGetWindowAttributes(display_, children[i], &attributes)) continue;
      if (attributes.map_state != IsViewable) continue;
      if (title_of(children[i]) == title) {
        found = WindowGeometry{children[i], attributes.width, attributes.height};
      }
    }
    if (children) XFree(children);
    if (found) return found;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return std::nullopt;
}

int VirtualDisplay::mapped_window_count() {
  Window root_return = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  XQueryTree(display_, DefaultRootWindow(display_), &root_return, &parent, &children, &count);
  int mapped = 0;
  for (unsigned int i = 0; i < count; ++i) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display_, children[i], &attributes) &&
        attributes.map_state == IsViewable) {
      ++mapped;
    }
  }
  if (children) XFree(children);
  return mapped;
}

void VirtualDisplay::resize(unsigned long window, int width, int height) {
  XResizeWindow(display_, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
  XFlush(display_);
}

bool VirtualDisplay::request_close(unsigned long window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  const Status sent = XSendEvent(display_, window, False, NoEventMask, &event);
  XFlush(display_);
  return sent != 0;
}

}  // namespace qelvo::testing
