/*
 * Checks which paths a file scope lets through. A scope starts from allow and deny patterns given
 * at construction and grows as files or folders are dropped on the window. The tests cover an
 * empty scope, dropped paths on a real folder tree, patterns on paths that need not exist, and a
 * deny pattern against a drop.
 */
#include "shell/file_scope.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/utf8_path.h"

namespace qelvo::shell {
namespace {

using testing::utf8_path;

TEST(FileScope, AllowsNothingWhenEmpty) {
  FileScope scope;
  EXPECT_FALSE(scope.is_allowed("/"));
  EXPECT_FALSE(scope.is_allowed("/etc/passwd"));
}

TEST(FileScope, DroppedFileIsAllowedAloneAndDroppedFolderOnlyForItsDirectEntries) {
  const auto root = std::filesystem::temp_directory_path() / "qelvo-scope-test";
  std::filesystem::remove_all(root);
  std::filesystem::create_directories(root / "folder" / "nested");
  std::ofstream(root / "file.txt") << "x";
  std::ofstream(root / "sibling.txt") << "x";

  // The folder dropped with a closing separator, as some file managers hand
  // one over.
  FileScope scope;
  scope.allow_dropped_path(utf8_path(root / "file.txt"));
  scope.allow_dropped_path(utf8_path(root / "folder") + "/");

  // A dropped folder opens one level: `folder/nested` passes as a direct entry, but neither what
  // lies below it nor the folder itself does. `anything.bin` is never created, so the answer does
  // not depend on the file existing. The `..` rows begin with an allowed folder's name and must
  // still be refused.
  const struct {
    const char* path;
    bool allowed;
  } cases[] = {
      {"file.txt", true},
      {"./file.txt", true},
      {"sibling.txt", false},
      {"file.txt/x", false},
      {"folder/anything.bin", true},
      {"folder//anything.bin", true},
      {"folder/nested", true},
      {"folder/nested/deeper", false},
      {"folder/../sibling.txt", false},
      {"folder/nested/../../sibling.txt", false},
      {"folder", false},
      {"folder/", false},
      {"folder/.", false},
  };
  for (const auto& c : cases) {
    // Joined as text so that doubled separators, `.` and `..` reach the check as written.
    EXPECT_EQ(scope.is_allowed(utf8_path(root) + "/" + c.path), c.allowed) << c.path;
  }
  std::filesystem::remove_all(root);
}

TEST(FileScope, PatternsAllowDenyAndKeepHiddenNamesApartWhenAsked) {
  struct Case {
    const char* path;
    bool plain;  // allow {"/data/**", "/logs/*.txt", "/img/?[0-9].png"}
    bool rules;  // the same, deny {"/data/secret/**"}, literal leading dot
  };
  // `**` crosses separators and also matches `/data` itself, while `*` stays within one name, so
  // `/logs/old/today.txt` fails. `?[0-9]` takes exactly two characters: `a1` fits, `a12` does not.
  // With the literal leading dot asked for, wildcards no longer match hidden names such as
  // `.profile`.
  const Case cases[] = {
      {"/data", true, true},
      {"/data/a/b/c.bin", true, true},
      {"/data/.git/config", true, false},
      {"/data/.profile", true, false},
      {"/data/secret/key", true, false},
      {"/data/secret", true, false},
      {"/logs/today.txt", true, true},
      {"/logs/.hidden.txt", true, false},
      {"/logs/old/today.txt", false, false},
      {"/logs/today.txt.bak", false, false},
      {"/img/a1.png", true, true},
      {"/img/ab.png", false, false},
      {"/img/a12.png", false, false},
      {"/data/../etc/passwd", false, false},
      {"/elsewhere", false, false},
  };
  const std::vector<std::string> allow{"/data/**", "/logs/*.txt", "/img/?[0-9].png"};
  const FileScope plain(allow);
  const FileScope rules(allow, {"/data/secret/**"}, true);
  for (const auto& c : cases) {
    EXPECT_EQ(plain.is_allowed(c.path), c.plain) << c.path;
    EXPECT_EQ(rules.is_allowed(c.path), c.rules) << c.path;
  }
}

TEST(FileScope, ADenyPatternWinsOverADroppedPath) {
  const auto root = std::filesystem::temp_directory_path() / "qelvo-scope-deny-test";
  std::filesystem::create_directories(root);
  std::ofstream(root / "key.pem") << "x";
  FileScope scope({}, {root.generic_string() + "/*.pem"});
  // The drop comes after the deny pattern is in place and names the very file it covers, so a
  // later grant must not override it.
  scope.allow_dropped_path(utf8_path(root / "key.pem"));
  EXPECT_FALSE(scope.is_allowed(utf8_path(root / "key.pem")));
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace qelvo::shell
