// The window layer's own channel from the page: how the web view's first
// script frames what it posts, and which document each frame comes from.
//
// That script (one per backend, kept beside it) gives every top-level
// document a random id of its own and puts it in front of everything the
// document sends, followed by a one-letter kind:
//
//   <document id: 16 lower-case hex digits><kind><text>
//
//   kind 'd'  the document is now shown: sent first thing in a new document,
//             and again when the engine restores it from its back-forward
//             cache (a trusted "pageshow" that persisted)
//   kind 'm'  what the page posted through window.ipc, or a mouse report
//   kind 'g'  the user pressed or clicked in the document itself (a trusted
//             event in its own top frame, not in a frame inside it)
//   kind 'p'  the document, or a frame of its own origin, is about to call
//             print()
//
// Page code can only ever send kind 'm', under its own document's id (where
// the script runs in a world of its own: WebKitGTK). Where
// an engine's post costs more than its size (WebKitGTK), the script may carry
// several kind 'm' texts in one post: a frame's head (the id and the kind)
// followed by the texts, each of which the backend hands on as one frame.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "shell/window_change.h"

namespace qelvo::shell {

inline constexpr char kDocumentShownFrame = 'd';
inline constexpr char kPageMessageFrame = 'm';
inline constexpr char kUserGestureFrame = 'g';
inline constexpr char kPrintAskedFrame = 'p';

// What the shown document's own script reports besides its texts.
enum class PageSignal { kUserGesture, kPrintAsked };

// What the web view's own script posts on mouse presses and moves, for the
// resize handles of undecorated windows. Consumed by the backend.
inline constexpr const char* kLeftMouseDownMessage = "__WEBVIEW_LEFT_MOUSE_DOWN__";
inline constexpr const char* kMouseMoveMessage = "__WEBVIEW_MOUSE_MOVE__";

// A window-layer script with each __QELVO_CONST_<name>__ replaced by the
// named text as a string literal. Also fills in the frame kinds and the
// mouse reports.
std::string fill_channel_script(std::string_view source,
                                std::vector<std::pair<std::string, std::string>> texts = {});

// Keeps track of which document a window shows, from the frames its page
// script sends and, where the engine tells it, from its commits.
//
// Which document can ever be the shown one:
//   - after a commit, the first to say who it is: the committed document,
//     or one the engine brings back from its back-forward cache (which
//     commits too). Where the engine gives each message its sender's
//     address, only a sender at the committed address. Nothing else claims
//     the window until the next commit;
//   - after a set-aside, only the document that was set aside.
// Whatever else claims the window (a document being left, a popup that
// reached our channel) is dropped.
class DocumentGate {
 public:
  // Dropped: from a document that is not the one shown, or not a frame.
  struct Dropped {};
  using Outcome = std::variant<Dropped, DocumentShown, std::string, PageSignal>;

  // A new top-level document has been committed at `address`. Nothing
  // passes until the new document says who it is: what still arrives comes
  // from the one it replaced. The answer is what the window shows meanwhile:
  // no document of anyone's, so that a listener record of the old one is no
  // longer in force.
  DocumentShown committed(std::string address);

  // The shown document has been put out of sight without a commit (the
  // backend shows a page of its own after a failed load, the document that
  // was shown stays alive behind it): nothing passes, and the window shows no
  // document of anyone's, as after a commit. Only that document may say who
  // it is again; it is shown again at the address of the last commit.
  DocumentShown set_aside();

  // One frame from the page. `sender_address` is the sending document's own
  // address where the engine gives it with every message (WebView2);
  // otherwise the address of the last commit stands for it.
  Outcome receive(std::string_view frame,
                  const std::optional<std::string>& sender_address = std::nullopt);

 private:
  bool may_claim(DocumentId id, const std::optional<std::string>& sender_address) const;

  std::optional<DocumentId> shown_;
  // While nothing is shown after a set-aside: the one document that may
  // come back. Unset after a commit, when the first to speak is taken.
  std::optional<DocumentId> set_aside_;
  bool after_set_aside_ = false;
  std::string committed_address_;
};

}  // namespace qelvo::shell
