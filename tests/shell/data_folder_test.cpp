/*
 * Checks how the data folder's path is formed and how the folder is made on disk. The path tests
 * work on text alone, while the others create real folders under a temporary root that the fixture
 * removes before and after each test.
 */
#include "shell/data_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "shell/path_text.h"
#include "support/utf8_path.h"

namespace qelvo::shell {
namespace {

using testing::utf8_path;

class DataFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = std::filesystem::temp_directory_path() /
            ("qelvo-data-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an aborted run may have left. The root is not created here, so a test can show
    // that missing parents are made.
    std::filesystem::remove_all(root_);
  }
  void TearDown() override { std::filesystem::remove_all(root_); }
  std::filesystem::path root_;
};

TEST_F(DataFolderTest, IsTheUserDataRootJoinedWithTheIdentifier) {
  const std::string root = "/home/u/.local/share";
  EXPECT_EQ(data_folder_for(root, "com.ai-qelvo-chat.dev"),
            root + kPathSeparator + "com.ai-qelvo-chat.dev");
  // A root with a closing separator gets no second one.
  EXPECT_EQ(data_folder_for(root + "/", "com.ai-qelvo-chat.dev"), root + "/com.ai-qelvo-chat.dev");
}

TEST_F(DataFolderTest, IsNoneWhenTheSystemDoesNotSayWhereUserDataLives) {
  EXPECT_EQ(data_folder_for(std::nullopt, "com.ai-qelvo-chat.dev"), std::nullopt);
  // An empty root counts as no root; joining it would give a path outside any user folder.
  EXPECT_EQ(data_folder_for(std::string(), "com.ai-qelvo-chat.dev"), std::nullopt);
}

TEST_F(DataFolderTest, CreatesMissingParentsAndAcceptsAnExistingFolder) {
  const auto folder = root_ / "a" / "b" / "com.ai-qelvo-chat.dev";
  ASSERT_TRUE(ensure_folder(utf8_path(folder)));
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  EXPECT_TRUE(ensure_folder(utf8_path(folder)));
  // Spelt with a closing separator, or with a name that is not ASCII.
  EXPECT_TRUE(ensure_folder(utf8_path(folder) + "/"));
  const auto named = root_ / u8"d\u00e9j\u00e0 vu";
  ASSERT_TRUE(ensure_folder(utf8_path(named)));
  EXPECT_TRUE(std::filesystem::is_directory(named));
}

TEST_F(DataFolderTest, FailsWithTheSystemsTextWhenAFileIsInTheWay) {
  // The fixture leaves the root missing, and an ofstream does not create folders.
  std::filesystem::create_directories(root_);
  std::ofstream(root_ / "file") << "x";
  // The file stands once in the place of the folder itself and once in the place of its parent.
  for (const auto& folder : {root_ / "file", root_ / "file" / "sub"}) {
    const auto made = ensure_folder(utf8_path(folder));
    ASSERT_FALSE(made) << folder;
    EXPECT_EQ(made.error().kind, ShellErrorKind::kIoError);
    EXPECT_FALSE(made.error().text().empty());
    EXPECT_EQ(made.error().text(), made.error().detail);  // nothing added to the OS text
  }
}

}  // namespace
}  // namespace qelvo::shell
