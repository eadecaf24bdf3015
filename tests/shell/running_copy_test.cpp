// The key a running copy is found by: one per identifier and data folder,
// however the folder is spelt, and the same in every build.
#include "shell/running_copy.h"

#include <gtest/gtest.h>

namespace qelvo::shell {
namespace {

TEST(RunningCopyKey, TheHashIsFnv1aSoEveryBuildAgrees) {
  EXPECT_EQ(stable_hash_hex(""), "cbf29ce484222325");
  EXPECT_EQ(stable_hash_hex("a"), "af63dc4c8601ec8c");
  EXPECT_EQ(stable_hash_hex("foobar"), "85944171f73967e8");
}

TEST(RunningCopyKey, OneFolderHoweverSpeltIsOneProfile) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "qelvo" / "profile";
  const auto key = running_copy_key("com.example.app", folder);
  EXPECT_EQ(key.identifier, "com.example.app");
  ASSERT_EQ(key.folder_hash.size(), 16u);
  for (const auto& spelling : {folder / "", folder.parent_path() / "." / "profile",
                               folder.parent_path() / "elsewhere" / ".." / "profile"}) {
    SCOPED_TRACE(spelling.string());
    EXPECT_EQ(running_copy_key("com.example.app", spelling).folder_hash, key.folder_hash);
  }
}

TEST(RunningCopyKey, AnotherFolderOrNoneIsAnotherProfile) {
  const std::filesystem::path root = std::filesystem::temp_directory_path() / "qelvo";
  const auto key = running_copy_key("com.example.app", root / "profile");
  EXPECT_NE(running_copy_key("com.example.app", root / "profile-2").folder_hash, key.folder_hash);
  EXPECT_NE(running_copy_key("com.example.app", std::nullopt).folder_hash, key.folder_hash);
}

}  // namespace
}  // namespace qelvo::shell
