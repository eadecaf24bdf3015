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
//
// Page code can only ever send kind 'm', under its own document's id. Where
// an engine's post costs more than its size (WebKitGTK), the script may carry
// several kind 'm' texts in one post: a frame's head (the id and the kind)
// followed by the texts, each of which the backend hands on as one frame.
#pragma once

#include <deque>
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
class DocumentGate {
 public:
  // Dropped: from a document that is not the one shown, or not a frame.
  struct Dropped {};
  using Outcome = std::variant<Dropped, DocumentShown, std::string>;

  // A new top-level document has been committed at `address` (an engine
  // that reports commits: WebKitGTK). Nothing passes until the new document
  // says who it is: what still arrives comes from the one it replaced. The
  // answer is what the window shows meanwhile: no document of anyone's, so
  // that a listener record of the old one is no longer in force.
  DocumentShown committed(std::string address);

  // The shown document has been put out of sight without a commit (the
  // backend shows a page of its own after a failed load, the document that
  // was shown stays alive behind it): nothing passes, and the window shows no
  // document of anyone's, as after a commit. A document that says who it is
  // again is shown again, at the address of the last commit.
  DocumentShown set_aside();

  // One frame from the page. `sender_address` is the sending document's own
  // address where the engine gives it with every message (WebView2): a
  // document elsewhere than the last commit's address never says who it is.
  // Otherwise the address of the last commit stands for it.
  //
  // A document says who it is only when nothing is shown (after a commit or
  // a set-aside), or when it is one this window has shown before and the
  // engine brings it back. Whatever else claims the window while a document
  // is shown, a popup that reached our channel among them, is dropped.
  Outcome receive(std::string_view frame,
                  const std::optional<std::string>& sender_address = std::nullopt);

 private:
  bool known(DocumentId id) const;

  std::optional<DocumentId> shown_;
  std::string committed_address_;
  // The documents shown most recently, more than an engine keeps in its
  // back-forward cache.
  std::deque<DocumentId> known_;
};

}  // namespace qelvo::shell
