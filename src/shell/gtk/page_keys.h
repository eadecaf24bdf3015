// Which keys do what to the page, as the Windows edition's engine has them by
// default: the table alone, so that it can be read (and tested) without a
// window. PageKeys (page_key_handler.h) carries the commands out.
#pragma once

#include <gdk/gdk.h>

#include <optional>
#include <span>

namespace qelvo::shell::gtk {

enum class PageCommand {
  kReload,
  kReloadBypassingCache,
  kBack,
  kForward,
  kPrint,
  kFind,
  kFindNext,
  kFindPrevious,
};

// When the window hears a key: after the page, which may cancel it, or
// before. The engine consumes every arrow key itself, as a scroll, even where
// nothing scrolls, so a command on an arrow key never comes back from the
// page and has to be taken before it.
enum class KeyTurn { kAfterPage, kBeforePage };

struct PageKey {
  guint keyval;               // lower case for letters
  GdkModifierType modifiers;  // exactly these of Ctrl, Shift, Alt and Super
  PageCommand command;
  KeyTurn turn = KeyTurn::kAfterPage;
};

// Every binding. Zoom and the developer tools have none on purpose: both are
// off in the Windows edition's settings.
std::span<const PageKey> page_keys();

// The command for a key press heard at `turn`; `state` may carry modifiers
// that do not make a different key (Caps Lock, Num Lock, pointer buttons).
std::optional<PageCommand> page_command_for(guint keyval, GdkModifierType state, KeyTurn turn);

}  // namespace qelvo::shell::gtk
