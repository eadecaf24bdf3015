/*
 * Runs a private Xvfb server as a child process and acts on its windows through one Xlib
 * connection. The constructor forks the server, learns its display number through a pipe and
 * connects; the other members use that connection unchecked, so ready() must hold before they are
 * called. Windows are found by polling the root's children, and their ids are then passed to the
 * calls that resize, click, close or capture. Those calls stand in for a window manager, writing
 * the properties and sending the messages one would. Captured pixels become a Screenshot, which
 * can be searched for a colour or written as a PNG through zlib.
 */
#include "support/x_display.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace qelvo::testing {

namespace {

// Windows come and go between listing them and asking about them; a question
// about a window that has just gone is answered "no" rather than ending the
// test program, which is what Xlib's own handler does.
int ignore_x_errors(Display*, XErrorEvent*) {
  // Xlib ignores this value; the failed call itself reports the failure, for example as a zero
  // status or a null image.
  return 0;
}

// Xvfb writes the display number it picked to this descriptor.
std::string read_display_number(int fd) {
  // Reading stops at the newline or at end of file, so a server that exits without writing gives
  // an empty string, which the constructor takes as a failed start.
  std::string number;
  char c = 0;
  while (read(fd, &c, 1) == 1 && c != '\n') number += c;
  return number;
}

}  // namespace

VirtualDisplay::VirtualDisplay(ScreenSize screen) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return;
  server_ = fork();
  if (server_ == 0) {
    close(pipe_fds[0]);
    // In a process group of its own, the server is not hit by signals meant for the test's group,
    // such as Ctrl-C in a terminal.
    setpgid(0, 0);
    // The write end stays open across exec because pipe() does not set close-on-exec, so its
    // number is still valid in Xvfb.
    const std::string fd = std::to_string(pipe_fds[1]);
    const std::string size =
        std::to_string(screen.width) + "x" + std::to_string(screen.height) + "x24";
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", size.c_str(), "-nolisten",
           "tcp", "-noreset", static_cast<char*>(nullptr));
    // Reached only when exec fails. _exit skips the exit handlers and stdio buffers copied from
    // the test program, and ending the child closes its write end, which unblocks the parent's
    // read.
    _exit(127);
  }
  // The parent must drop its own copy of the write end before reading; with it open, a server that
  // died would never produce end of file and the read would hang.
  close(pipe_fds[1]);
  const std::string number = read_display_number(pipe_fds[0]);
  close(pipe_fds[0]);
  if (number.empty()) return;
  name_ = ":" + number;
  display_ = XOpenDisplay(name_.c_str());
  // The handler applies to the whole process, not just to this connection, and stays installed
  // after the display is destroyed.
  XSetErrorHandler(ignore_x_errors);
}

VirtualDisplay::~VirtualDisplay() {
  // The connection is closed while the server still runs, since Xlib ends the whole process when
  // it finds a connection broken. The waitpid afterwards reaps the child so that no zombie stays
  // behind.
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
  // Either string may be null, so each is replaced by an empty one; both are copied here because
  // Xlib's buffers are freed just below.
  WindowClass found{hint.res_name ? hint.res_name : "", hint.res_class ? hint.res_class : ""};
  if (hint.res_name) XFree(hint.res_name);
  if (hint.res_class) XFree(hint.res_class);
  return found;
}

std::optional<WindowGeometry> VirtualDisplay::find_window(const std::string& title) {
  Window root_return = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  // Only direct children of the root are listed, from the bottom of the stack to the top, so of
  // two windows with the same title the lower one is found.
  XQueryTree(display_, DefaultRootWindow(display_), &root_return, &parent, &children, &count);
  std::optional<WindowGeometry> found;
  for (unsigned int i = 0; i < count && !found; ++i) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display_, children[i], &attributes)) continue;
    if (attributes.map_state != IsViewable) continue;
    // A window without a title gives nullopt, which compares unequal to every string, even an
    // empty title.
    if (title_of(children[i]) == title) {
      found = WindowGeometry{children[i], attributes.width, attributes.height};
    }
  }
  if (children) XFree(children);
  return found;
}

std::optional<WindowGeometry> VirtualDisplay::wait_for_window(const std::string& title,
                                                              std::chrono::seconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // The clock is checked before the first look, so a timeout of zero returns nullopt without
  // searching.
  while (std::chrono::steady_clock::now() < deadline) {
    if (auto found = find_window(title)) return found;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return std::nullopt;
}

bool VirtualDisplay::wait_until_gone(const std::string& title, std::chrono::seconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    if (!find_window(title)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

bool VirtualDisplay::press_keys(unsigned long window, const std::vector<std::string>& keys) {
  // Every name is resolved before any key goes down, so an unknown one returns false without
  // leaving earlier keys held. Only the key itself is looked up: a symbol that needs Shift must
  // have Shift named in the chord.
  std::vector<KeyCode> codes;
  for (const auto& name : keys) {
    const KeySym symbol = XStringToKeysym(name.c_str());
    const KeyCode code = symbol == NoSymbol ? 0 : XKeysymToKeycode(display_, symbol);
    if (code == 0) return false;
    codes.push_back(code);
  }
  XSetInputFocus(display_, window, RevertToParent, CurrentTime);
  // For {"Control_L", "q"} the order is Control_L down, q down, q up, Control_L up, so the
  // modifier is held for the whole of q.
  for (const KeyCode code : codes) XTestFakeKeyEvent(display_, code, True, CurrentTime);
  for (auto code = codes.rbegin(); code != codes.rend(); ++code) {
    XTestFakeKeyEvent(display_, *code, False, CurrentTime);
  }
  XSync(display_, False);
  return true;
}

bool VirtualDisplay::announce_work_area(int x, int y, int width, int height) {
  const Window root = DefaultRootWindow(display_);
  // Clients believe a hint only from a window manager that is there: its
  // check window names itself, and the root lists what it supports.
  const Window check = XCreateSimpleWindow(display_, root, 0, 0, 1, 1, 0, 0, 0);
  const Atom check_atom = XInternAtom(display_, "_NET_SUPPORTING_WM_CHECK", False);
  // The root and the check window both carry the check window's id; a client follows it from the
  // root and confirms that the window names itself. The window is never mapped, so
  // mapped_window_count() does not count it.
  for (const Window on : {root, check}) {
    XChangeProperty(display_, on, check_atom, XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&check), 1);
  }
  const Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
  XChangeProperty(display_, check, XInternAtom(display_, "_NET_WM_NAME", False), utf8, 8,
                  PropModeReplace, reinterpret_cast<const unsigned char*>("test"), 4);
  const Atom work_area = XInternAtom(display_, "_NET_WORKAREA", False);
  // Xlib takes format 32 properties as arrays of long, even where long has 64 bits; an array of
  // int would be misread there.
  const long supported[] = {static_cast<long>(work_area), static_cast<long>(check_atom)};
  XChangeProperty(display_, root, XInternAtom(display_, "_NET_SUPPORTED", False), XA_ATOM, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(supported), 2);
  const long area[] = {x, y, width, height};
  XChangeProperty(display_, root, work_area, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(area), 4);
  XSync(display_, False);
  return true;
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

namespace {

bool viewable(Display* display, unsigned long window) {
  XWindowAttributes attributes;
  // A window that no longer exists counts as not viewable, so waiting for it to disappear succeeds
  // as well.
  return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

bool wait_for_view(Display* display, unsigned long window, bool wanted,
                   std::chrono::seconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // The state is checked before the deadline, so even a zero timeout looks once.
  while (viewable(display, window) != wanted) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

}  // namespace

bool VirtualDisplay::minimize(unsigned long window, std::chrono::seconds timeout) {
  const Atom wm_state = XInternAtom(display_, "WM_STATE", False);
  // The property holds two values, the state and the icon window, here none. It is written before
  // the unmap so that a client reacting to the unmap already finds the window iconic.
  const long iconic[2] = {IconicState, None};
  XChangeProperty(display_, window, wm_state, wm_state, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(iconic), 2);
  XUnmapWindow(display_, window);
  XFlush(display_);
  return wait_for_view(display_, window, false, timeout);
}

bool VirtualDisplay::wait_until_viewable(unsigned long window, std::chrono::seconds timeout) {
  return wait_for_view(display_, window, true, timeout);
}

void VirtualDisplay::resize(unsigned long window, int width, int height) {
  XResizeWindow(display_, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
  // Sends the buffered request without waiting for the client to take up the new size; callers
  // have to wait for that themselves.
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
  // With an empty event mask the message goes to the client that created the window. The status
  // says only that the event could be sent, not that the window will close.
  const Status sent = XSendEvent(display_, window, False, NoEventMask, &event);
  XFlush(display_);
  return sent != 0;
}

std::optional<Screenshot::Box> Screenshot::find(unsigned char red, unsigned char green,
                                                unsigned char blue, int at_least) const {
  // The box starts inside out so that the first match sets all four edges. Matches at (3, 5) and
  // (7, 2) give left 3, top 2, right 7, bottom 5 and count 2.
  Box box{width, height, -1, -1, 0};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // With a width of 100, the point (3, 2) is pixel 203 and starts at byte 609.
      const unsigned char* pixel = &rgb[(static_cast<size_t>(y) * width + x) * 3];
      if (pixel[0] != red || pixel[1] != green || pixel[2] != blue) continue;
      box.left = std::min(box.left, x);
      box.top = std::min(box.top, y);
      box.right = std::max(box.right, x);
      box.bottom = std::max(box.bottom, y);
      ++box.count;
    }
  }
  // The separate test for zero keeps an at_least of 0 from returning the inside-out starting box.
  if (box.count < at_least || box.count == 0) return std::nullopt;
  return box;
}

namespace {

void put_u32(std::string& out, uint32_t value) {
  // Most significant byte first, as PNG requires: 800 is written as 00 00 03 20.
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
}

void put_chunk(std::string& out, const char* type, const std::string& data) {
  // The length counts the data alone, while the checksum below covers the four type letters and
  // the data. An empty chunk such as IEND therefore has length 0 but still a checksum.
  put_u32(out, static_cast<uint32_t>(data.size()));
  const std::string typed = std::string(type, 4) + data;
  out += typed;
  put_u32(out, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(typed.data()),
                                           static_cast<uInt>(typed.size()))));
}

}  // namespace

bool Screenshot::write_png(const std::string& path) const {
  std::string raw;  // each row: filter type 0, then the row's bytes
  for (int y = 0; y < height; ++y) {
    raw += '\0';
    raw.append(reinterpret_cast<const char*>(&rgb[static_cast<size_t>(y) * width * 3]),
               static_cast<size_t>(width) * 3);
  }
  // This is the worst-case size; compress2 replaces it with the size really used, and the buffer
  // is cut to that before it becomes a chunk.
  uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(packed_size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packed_size,
                reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()),
                9) != Z_OK) {
    return false;
  }
  packed.resize(packed_size);
  std::string header;
  put_u32(header, static_cast<uint32_t>(width));
  put_u32(header, static_cast<uint32_t>(height));
  // The explicit length is needed because the literal contains zero bytes, at which a plain string
  // conversion would stop.
  header += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB, no interlace
  std::string png("\x89PNG\r\n\x1a\n", 8);
  put_chunk(png, "IHDR", header);
  put_chunk(png, "IDAT", packed);
  put_chunk(png, "IEND", "");
  std::ofstream out(path, std::ios::binary);
  out << png;
  return static_cast<bool>(out);
}

void Screenshot::keep(const std::string& name) const {
  const char* folder = std::getenv("QELVO_E2E_SCREENSHOTS");
  // An unset or empty variable means nothing is written. The folder must already exist, as opening
  // the file does not create it, and a failed write is not reported.
  if (folder && *folder) write_png(std::string(folder) + "/" + name + ".png");
}

namespace {

std::array<unsigned char, 3> rgb_at(XImage* image, int x, int y) {
  // A pixel of 0x3366CC gives 0x33, 0x66 and 0xCC. The shifts are fixed, so a visual with another
  // channel layout would give wrong colours.
  const unsigned long pixel = XGetPixel(image, x, y);
  // Xvfb's 24-bit TrueColor visual: 8 bits each, red highest.
  return {static_cast<unsigned char>((pixel & image->red_mask) >> 16),
          static_cast<unsigned char>((pixel & image->green_mask) >> 8),
          static_cast<unsigned char>(pixel & image->blue_mask)};
}

}  // namespace

std::optional<Screenshot> VirtualDisplay::capture(unsigned long window) {
  XWindowAttributes attributes;
  // The server refuses to read the image of a window that is not viewable. One lying partly off
  // the screen is refused too, which shows up as the null image below.
  if (!XGetWindowAttributes(display_, window, &attributes) || attributes.map_state != IsViewable) {
    return std::nullopt;
  }
  XImage* image = XGetImage(display_, window, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (!image) return std::nullopt;
  Screenshot shot;
  shot.width = attributes.width;
  shot.height = attributes.height;
  shot.rgb.reserve(static_cast<size_t>(shot.width) * shot.height * 3);
  for (int y = 0; y < shot.height; ++y) {
    for (int x = 0; x < shot.width; ++x) {
      const auto rgb = rgb_at(image, x, y);
      shot.rgb.insert(shot.rgb.end(), rgb.begin(), rgb.end());
    }
  }
  XDestroyImage(image);
  return shot;
}

std::optional<std::array<unsigned char, 3>> VirtualDisplay::pixel(unsigned long window, int x,
                                                                  int y) {
  XWindowAttributes attributes;
  // The bounds are checked against the current size, because a request reaching outside the window
  // would be an X error.
  if (!XGetWindowAttributes(display_, window, &attributes) || attributes.map_state != IsViewable ||
      x < 0 || y < 0 || x >= attributes.width || y >= attributes.height) {
    return std::nullopt;
  }
  XImage* image = XGetImage(display_, window, x, y, 1, 1, AllPlanes, ZPixmap);
  if (!image) return std::nullopt;
  // The fetched image is a single pixel, so its coordinates start again at 0, 0 whatever x and y
  // were.
  const auto rgb = rgb_at(image, 0, 0);
  XDestroyImage(image);
  return rgb;
}

bool VirtualDisplay::click(unsigned long window, int x, int y, unsigned button) {
  int event_base = 0, error_base = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(display_, &event_base, &error_base, &major, &minor)) return false;
  int root_x = 0, root_y = 0;
  Window child = 0;
  // Fake motion takes screen coordinates: for a window at (40, 60), its point (150, 75) becomes
  // (190, 135).
  XTranslateCoordinates(display_, window, DefaultRootWindow(display_), x, y, &root_x, &root_y,
                        &child);
  XTestFakeMotionEvent(display_, DefaultScreen(display_), root_x, root_y, CurrentTime);
  // The server must have moved the pointer before the button goes down, because the press goes to
  // whatever window lies under it; one covering the target would receive the click. The pauses
  // give the client time to handle the motion and the press separately.
  XSync(display_, False);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  XTestFakeButtonEvent(display_, button, True, CurrentTime);
  XSync(display_, False);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  XTestFakeButtonEvent(display_, button, False, CurrentTime);
  XSync(display_, False);
  return true;
}

}  // namespace qelvo::testing
