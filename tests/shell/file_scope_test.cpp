#include "shell/file_scope.h"

#include <gtest/gtest.h>

#include <fstream>

namespace qelvo::shell {
namespace {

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

  FileScope scope;
  scope.allow_dropped_path(root / "file.txt");
  scope.allow_dropped_path(root / "folder");

  EXPECT_TRUE(scope.is_allowed(root / "file.txt"));
  EXPECT_FALSE(scope.is_allowed(root / "sibling.txt"));
  EXPECT_FALSE(scope.is_allowed(root / "file.txt" / "x"));
  EXPECT_TRUE(scope.is_allowed(root / "folder" / "anything.bin"));
  EXPECT_TRUE(scope.is_allowed(root / "folder" / "nested"));
  EXPECT_FALSE(scope.is_allowed(root / "folder" / "nested" / "deeper"));
  EXPECT_FALSE(scope.is_allowed(root / "folder" / ".." / "sibling.txt"));
  EXPECT_FALSE(scope.is_allowed(root / "folder"));
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace qelvo::shell
