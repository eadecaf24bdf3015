// The key a running copy is found by: one per identifier and data folder,
// however the folder is spelt, and the same in every build.
#include "shell/running_copy.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/utf8_path.h"

namespace qelvo::shell {
namespace {

using testing::utf8_path;

TEST(RunningCopyKey, TheHashIsFnv1aSoEveryBuildAgrees) {
  EXPECT_EQ(stable_hash_hex(""), "cbf29ce484222325");
  EXPECT_EQ(stable_hash_hex("a"), "af63dc4c8601ec8c");
  EXPECT_EQ(stable_hash_hex("foobar"), "85944171f73967e8");
}

TEST(RunningCopyKey, OneFolderHoweverSpeltIsOneProfile) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "qelvo" / "profile";
  const auto key = running_copy_key("com.example.app", utf8_path(folder));
  EXPECT_EQ(key.identifier, "com.example.app");
  ASSERT_EQ(key.folder_hash.size(), 16u);
  std::vector<std::string> spellings{
      utf8_path(folder / ""), utf8_path(folder.parent_path() / "." / "profile"),
      utf8_path(folder.parent_path() / "elsewhere" / ".." / "profile")};
#ifndef _WIN32
  // Through a symbolic link to the folder's parent, whether the folder
  // exists yet or not.
  const auto link = std::filesystem::temp_directory_path() / "qelvo-profile-link";
  std::filesystem::remove(link);
  std::filesystem::create_directories(folder.parent_path());
  std::filesystem::create_directory_symlink(folder.parent_path(), link);
  spellings.push_back(utf8_path(link / "profile"));
  spellings.push_back(utf8_path(link / "profile" / "sub" / ".."));
#endif
  for (const auto& spelling : spellings) {
    SCOPED_TRACE(spelling);
    EXPECT_EQ(running_copy_key("com.example.app", spelling).folder_hash, key.folder_hash);
  }
#ifndef _WIN32
  std::filesystem::remove(link);
#endif
}

TEST(RunningCopyKey, AnotherFolderOrNoneIsAnotherProfile) {
  const std::filesystem::path root = std::filesystem::temp_directory_path() / "qelvo";
  const auto key = running_copy_key("com.example.app", utf8_path(root / "profile"));
  EXPECT_NE(running_copy_key("com.example.app", utf8_path(root / "profile-2")).folder_hash,
            key.folder_hash);
  EXPECT_NE(running_copy_key("com.example.app", std::nullopt).folder_hash, key.folder_hash);
}

}  // namespace
}  // namespace qelvo::shell
