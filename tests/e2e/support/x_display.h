// A private virtual X display for one test, and the few questions a test asks
// of the windows on it.
#pragma once

#include <sys/types.h>

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

typedef struct _XDisplay Display;

namespace qelvo::testing {

// A window's pixels, 8-bit red, green and blue, row by row.
struct Screenshot {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgb;

  // The bounding box of the pixels of exactly this colour, if at least
  // `at_least` of them are there.
  struct Box {
    int left, top, right, bottom;  // inclusive
    int count;
  };
  std::optional<Box> find(unsigned char red, unsigned char green, unsigned char blue,
                          int at_least = 1) const;
  // As a PNG file (for a person to look at).
  bool write_png(const std::string& path) const;
  // Into the folder named by QELVO_E2E_SCREENSHOTS as <name>.png, when that
  // variable is set (docs/ pictures are taken this way).
  void keep(const std::string& name) const;
};

struct WindowGeometry {
  unsigned long id = 0;
  int width = 0;
  int height = 0;
};

// WM_CLASS: what a desktop matches against a desktop entry's StartupWMClass.
struct WindowClass {
  std::string name;
  std::string class_name;
};

struct ScreenSize {
  int width = 3200;
  int height = 2000;
};

class VirtualDisplay {
 public:
  // Starts Xvfb on a free display number, with one screen of `screen`.
  explicit VirtualDisplay(ScreenSize screen = {});
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  bool ready() const { return display_ != nullptr; }
  const std::string& name() const { return name_; }  // ":N"

  // A mapped top-level window whose title is `title`.
  std::optional<WindowGeometry> wait_for_window(const std::string& title,
                                                std::chrono::seconds timeout);
  std::optional<std::string> title_of(unsigned long window);
  std::optional<WindowClass> class_of(unsigned long window);
  // What a window manager sends when the user clicks the close box.
  bool request_close(unsigned long window);
  // What a window manager does when the user drags the frame's corner.
  void resize(unsigned long window, int width, int height);
  // Waits until no mapped top-level window has the title `title`.
  bool wait_until_gone(const std::string& title, std::chrono::seconds timeout);
  // Gives `window` the keyboard focus, as a window manager would, and types
  // the keys (X keysym names) as one chord: pressed in order, released in
  // reverse, through the XTEST extension.
  bool press_keys(unsigned long window, const std::vector<std::string>& keys);
  // What a window manager with panels says: only this part of the screen
  // is for windows (EWMH's work area, announced with a supporting window).
  bool announce_work_area(int x, int y, int width, int height);
  // Every top-level window that is mapped.
  int mapped_window_count();
  // What a window manager without the "hidden" state does when the user
  // minimises a window: unmaps it and marks it iconic. True once the window
  // is out of sight.
  bool minimize(unsigned long window, std::chrono::seconds timeout);
  // Waits until the window is mapped and viewable again.
  bool wait_until_viewable(unsigned long window, std::chrono::seconds timeout);
  // What the window shows now.
  std::optional<Screenshot> capture(unsigned long window);
  // One pixel of it, red, green and blue: cheap enough to ask every
  // millisecond.
  std::optional<std::array<unsigned char, 3>> pixel(unsigned long window, int x, int y);
  // A click at a point of the window, through the XTEST extension, as if
  // from the pointer device: `button` 1 is the left one, 3 the right one.
  bool click(unsigned long window, int x, int y, unsigned button = 1);

 private:
  std::optional<WindowGeometry> find_window(const std::string& title);

  pid_t server_ = -1;
  std::string name_;
  Display* display_ = nullptr;
};

}  // namespace qelvo::testing
