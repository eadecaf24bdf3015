/*
 * Table-driven checks of two helpers for text that comes from Windows: one turns a registry
 * value's raw bytes into UTF-16, the other tells whether a path is full. Every row is checked with
 * EXPECT, so a failing row does not hide the ones after it.
 */
#include "shell/registry_text.h"

#include <gtest/gtest.h>

#include <vector>

#include "shell/windows_path.h"

namespace qelvo::shell {
namespace {

TEST(RegistryText, BytesBecomeTextUpToTheFirstNullUnit) {
  const struct {
    const char* name;
    // Two bytes make a unit, the low one first: 0xAC, 0x20 is the unit 0x20AC.
    std::vector<uint8_t> bytes;
    std::u16string text;
  } cases[] = {
      {"terminated", {'1', 0, '2', 0, 0, 0}, u"12"},
      {"no terminator", {'1', 0, '2', 0}, u"12"},
      {"odd length, no terminator: the lone byte is not a unit", {'1', 0, '2', 0, '3'}, u"12"},
      {"odd length after the terminator", {'1', 0, 0, 0, 0}, u"1"},
      {"more after the terminator", {'1', 0, 0, 0, '2', 0}, u"1"},
      {"empty", {}, u""},
      {"a single byte", {'1'}, u""},
      {"a terminator only", {0, 0}, u""},
      // Units are little-endian whatever the host: "Ä" then "€".
      {"beyond ASCII", {0xC4, 0x00, 0xAC, 0x20}, u"\u00C4\u20AC"},
      {"a surrogate pair kept whole", {0x3D, 0xD8, 0x00, 0xDE}, u"\U0001F600"},
      // A null byte in a unit is not a null unit.
      {"a unit with a zero low byte", {0x00, 0x4E, 'a', 0}, u"\u4E00a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(text_from_registry_bytes(c.bytes), c.text);
  }
}

// A drive counts only as a letter, a colon and a separator, so C:\runtime is full while C:,
// C:runtime and 1:\runtime are not.
TEST(WindowsPath, OnlyPathsThatNameOnePlaceAreFull) {
  const struct {
    std::u16string_view path;
    bool full;
  } cases[] = {
      {u"C:\\Program Files (x86)\\Microsoft\\EdgeWebView\\Application\\120.0.0.1", true},
      {u"c:/runtime", true},
      {u"\\\\server\\share\\runtime", true},
      {u"\\\\?\\C:\\runtime", true},
      {u"Microsoft\\EdgeWebView\\Application\\120.0.0.1", false},
      {u"\\Program Files\\runtime", false},  // the current drive
      {u"C:runtime", false},                 // that drive's current folder
      {u"1:\\runtime", false},
      {u"\\\\\\runtime", false},
      {u"..\\runtime", false},
      {u"C:", false},
      {u"", false},
  };
  for (const auto& c : cases) {
    // Copying each unit into a char keeps the message readable only because every path here is
    // ASCII.
    EXPECT_EQ(is_full_windows_path(c.path), c.full) << std::string(c.path.begin(), c.path.end());
  }
}

}  // namespace
}  // namespace qelvo::shell
