#include "shell/gtk/page_keys.h"

#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <utility>

#include "shell/gtk/find_bar.h"

namespace qelvo::shell::gtk {
namespace {

struct KeyCase {
  const char* name;
  guint keyval;
  guint state;
  std::optional<PageCommand> command;
  KeyTurn turn = KeyTurn::kAfterPage;  // when the window hears it
};

constexpr guint kCtrl = GDK_CONTROL_MASK, kShift = GDK_SHIFT_MASK, kAlt = GDK_MOD1_MASK;
constexpr guint kCapsLock = GDK_LOCK_MASK, kNumLock = GDK_MOD2_MASK, kSuper = GDK_MOD4_MASK;

TEST(PageKeysTest, KeysGiveTheirCommandsAtTheirTurnWhateverLockIsOn) {
  using enum PageCommand;
  const KeyCase cases[] = {
      {"F5", GDK_KEY_F5, 0, kReload},
      {"Ctrl+R", GDK_KEY_r, kCtrl, kReload},
      {"Ctrl+R with Caps Lock", GDK_KEY_R, kCtrl | kCapsLock, kReload},
      {"Ctrl+R with Num Lock", GDK_KEY_r, kCtrl | kNumLock, kReload},
      {"F5 with the pointer's button down", GDK_KEY_F5, GDK_BUTTON1_MASK, kReload},
      // Shift makes the key an R.
      {"Ctrl+Shift+R", GDK_KEY_R, kCtrl | kShift, kReloadBypassingCache},
      // The engine never gives arrow keys back.
      {"Alt+Left", GDK_KEY_Left, kAlt, kBack, KeyTurn::kBeforePage},
      {"Alt+Right", GDK_KEY_Right, kAlt, kForward, KeyTurn::kBeforePage},
      {"Ctrl+P", GDK_KEY_p, kCtrl, kPrint},
      {"Ctrl+F", GDK_KEY_f, kCtrl, kFind},
      {"F3", GDK_KEY_F3, 0, kFindNext},
      {"Shift+F3", GDK_KEY_F3, kShift, kFindPrevious},
      // A modifier more is another key, which the page may have for itself.
      {"Super+F5", GDK_KEY_F5, kSuper, std::nullopt},
      {"Ctrl+Alt+R", GDK_KEY_r, kCtrl | kAlt, std::nullopt},
      {"Ctrl+Alt+Left", GDK_KEY_Left, kCtrl | kAlt, std::nullopt},
      {"Shift+P", GDK_KEY_P, kShift, std::nullopt},
      {"R alone", GDK_KEY_r, 0, std::nullopt},
      {"Left alone", GDK_KEY_Left, 0, std::nullopt},
      {"Escape", GDK_KEY_Escape, 0, std::nullopt},
      // Zoom and the developer tools are off, as in the Windows edition.
      {"Ctrl+plus", GDK_KEY_plus, kCtrl, std::nullopt},
      {"Ctrl+equal", GDK_KEY_equal, kCtrl, std::nullopt},
      {"Ctrl+minus", GDK_KEY_minus, kCtrl, std::nullopt},
      {"Ctrl+0", GDK_KEY_0, kCtrl, std::nullopt},
      {"F12", GDK_KEY_F12, 0, std::nullopt},
      {"Ctrl+Shift+I", GDK_KEY_I, kCtrl | kShift, std::nullopt},
      {"Ctrl+Shift+J", GDK_KEY_J, kCtrl | kShift, std::nullopt},
      {"Ctrl+U", GDK_KEY_u, kCtrl, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto state = static_cast<GdkModifierType>(c.state);
    const auto other = c.turn == KeyTurn::kAfterPage ? KeyTurn::kBeforePage : KeyTurn::kAfterPage;
    EXPECT_EQ(page_command_for(c.keyval, state, c.turn), c.command) << c.name;
    EXPECT_EQ(page_command_for(c.keyval, state, other), std::nullopt) << c.name << ", other turn";
  }
}

TEST(PageKeysTest, NoKeyHasTwoCommands) {
  std::set<std::pair<guint, guint>> seen;
  for (const PageKey& key : page_keys()) {
    EXPECT_TRUE(seen.emplace(key.keyval, key.modifiers).second) << gdk_keyval_name(key.keyval);
    // Stored as the lookup finds them: lower case.
    EXPECT_EQ(key.keyval, gdk_keyval_to_lower(key.keyval)) << gdk_keyval_name(key.keyval);
  }
}

TEST(MatchCountText, CountsInWords) {
  EXPECT_EQ(match_count_text(0, 1000), "No matches");
  EXPECT_EQ(match_count_text(1, 1000), "1 match");
  EXPECT_EQ(match_count_text(3, 1000), "3 matches");
  EXPECT_EQ(match_count_text(1000, 1000), "1000 matches");
  EXPECT_EQ(match_count_text(1001, 1000), "More than 1000 matches");
}

}  // namespace
}  // namespace qelvo::shell::gtk
