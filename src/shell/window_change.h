// What the window layer reports about a window.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "shell/window_entry.h"

namespace qelvo::shell {

// A one-shot flag a close listener sets to keep its window open. Shared so a
// listener may keep a copy; once set it stays set.
class CancelHandle {
 public:
  CancelHandle() : flag_(std::make_shared<std::atomic<bool>>(false)) {}
  void cancel() const { flag_->store(true); }
  bool cancelled() const { return flag_->load(); }

 private:
  std::shared_ptr<std::atomic<bool>> flag_;
};

struct PhysicalSize {
  uint32_t width = 0;
  uint32_t height = 0;
  bool operator==(const PhysicalSize&) const = default;
};

struct PhysicalPosition {
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(const PhysicalPosition&) const = default;
};

struct SizeChanged {
  PhysicalSize size;
};
struct PositionChanged {
  PhysicalPosition position;
};
struct CloseAsked {
  CancelHandle cancel;
};
struct WindowGone {};
struct FocusChanged {
  bool focused = false;
};
struct ScaleChanged {
  double scale_factor = 1.0;
  PhysicalSize size;
};

struct FilesOver {
  std::vector<std::string> paths;
};
struct FilesDropped {
  std::vector<std::string> paths;
};
struct DragCancelled {};
struct FileDrag {
  std::variant<FilesOver, FilesDropped, DragCancelled> event;
};

struct ThemeSwitched {
  Theme theme = Theme::kLight;
};

// Names one top-level document of a window. A document that the engine
// brings back from its back-forward cache keeps the id it had; a fresh load,
// a reload and an engine error page each get a new one.
using DocumentId = uint64_t;
// What a window shows before its first document, and between a commit and the
// moment the new document says who it is: nothing a page listens through.
inline constexpr DocumentId kNoDocumentYet = 0;

struct PageDocument {
  DocumentId id = kNoDocumentYet;
  // Where the document was committed: what its messages are judged by.
  std::string address;
  bool operator==(const PageDocument&) const = default;
};

// The window now shows `document`; whatever its page sends from here on
// comes from it, until the next DocumentShown.
struct DocumentShown {
  PageDocument document;
};

using WindowChange =
    std::variant<SizeChanged, PositionChanged, CloseAsked, WindowGone, FocusChanged, ScaleChanged,
                 FileDrag, ThemeSwitched, DocumentShown>;

}  // namespace qelvo::shell
