// A private virtual X display for one test, and the few questions a test asks
// of the windows on it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>

typedef struct _XDisplay Display;

namespace qelvo::testing {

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

class VirtualDisplay {
 public:
  VirtualDisplay();  // starts Xvfb on a free display number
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
  // Every top-level window that is mapped.
  int mapped_window_count();

 private:
  pid_t server_ = -1;
  std::string name_;
  Display* display_ = nullptr;
};

}  // namespace qelvo::testing
