#include "shell/gtk/page_keys.h"

#include <gdk/gdkkeysyms.h>

namespace qelvo::shell::gtk {

namespace {

constexpr auto kNone = static_cast<GdkModifierType>(0);
constexpr auto kCtrl = GDK_CONTROL_MASK;
constexpr auto kShift = GDK_SHIFT_MASK;
constexpr auto kAlt = GDK_MOD1_MASK;
constexpr auto kCtrlShift = static_cast<GdkModifierType>(GDK_CONTROL_MASK | GDK_SHIFT_MASK);

constexpr PageKey kPageKeys[] = {
    {GDK_KEY_F5, kNone, PageCommand::kReload},
    {GDK_KEY_r, kCtrl, PageCommand::kReload},
    {GDK_KEY_r, kCtrlShift, PageCommand::kReloadBypassingCache},
    {GDK_KEY_Left, kAlt, PageCommand::kBack, KeyTurn::kBeforePage},
    {GDK_KEY_Right, kAlt, PageCommand::kForward, KeyTurn::kBeforePage},
    {GDK_KEY_p, kCtrl, PageCommand::kPrint},
    {GDK_KEY_f, kCtrl, PageCommand::kFind},
    {GDK_KEY_F3, kNone, PageCommand::kFindNext},
    {GDK_KEY_F3, kShift, PageCommand::kFindPrevious},
};

// The modifiers that make a different key: Super+F5 is not F5. Mod2 (Num
// Lock on most layouts), Mod5 (AltGr's level) and Lock are left out, so a key
// works whatever lock is on.
constexpr auto kBindingModifiers =
    static_cast<GdkModifierType>(GDK_CONTROL_MASK | GDK_SHIFT_MASK | GDK_MOD1_MASK | GDK_MOD4_MASK |
                                 GDK_SUPER_MASK | GDK_HYPER_MASK | GDK_META_MASK);

}  // namespace

std::span<const PageKey> page_keys() {
  return kPageKeys;
}

std::optional<PageCommand> page_command_for(guint keyval, GdkModifierType state, KeyTurn turn) {
  // Shift turns r into R, and so does Caps Lock without Shift.
  const guint key = gdk_keyval_to_lower(keyval);
  const auto modifiers = static_cast<GdkModifierType>(state & kBindingModifiers);
  for (const PageKey& binding : kPageKeys) {
    if (binding.keyval == key && binding.modifiers == modifiers) {
      if (binding.turn != turn) return std::nullopt;
      return binding.command;
    }
  }
  return std::nullopt;
}

}  // namespace qelvo::shell::gtk
