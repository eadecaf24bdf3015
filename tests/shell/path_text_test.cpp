// The window layer's path arithmetic: what the file scope compares and what a
// profile is keyed by, so a path spelt another way must land on the same text.
#include "shell/path_text.h"

#include <gtest/gtest.h>

namespace qelvo::shell {
namespace {

TEST(PathText, NormalFormIsTheTextsOwnReading) {
  const struct {
    const char* path;
    const char* normal;
  } cases[] = {
      {"", ""},
      {".", "."},
      {"./", "."},
      {"a/..", "."},
      {"/", "/"},
      {"//", "/"},
      {"/a//b///c", "/a/b/c"},
      {"/a/./b/.", "/a/b/"},
      {"/a/b/", "/a/b/"},
      {"/a/b/..", "/a/"},
      {"/a/b/../..", "/"},
      {"/../a", "/a"},
      {"/a/../../b", "/b"},
      {"a/../../b", "../b"},
      {"../..", "../.."},
      {"../../", "../.."},
      {"a/b/../../..", ".."},
      {"/a/.../b", "/a/.../b"},
      {"/a/..b/c", "/a/..b/c"},
#ifdef _WIN32
      {"C:\\Users\\me\\file.txt", "C:/Users/me/file.txt"},
      {"c:/Users\\\\me/./x\\..\\y", "c:/Users/me/y"},
      {"C:\\..\\x", "C:/x"},
      {"C:x\\..\\..\\y", "C:../y"},
      {"\\\\server\\share\\a\\..\\b", "//server/share/b"},
      {"\\\\?\\C:\\a", "//?/C:/a"},
      // Windows never climbs over a share or a device path, nor over a drive's root.
      {"\\\\server\\share\\..\\other", "//server/share/other"},
      {"\\\\server\\share\\a\\..\\..\\..\\b", "//server/share/b"},
      {"//server/share/..", "//server/share/"},
      {"\\\\server\\\\share\\a", "//server/share/a"},
      {"\\\\?\\C:\\..\\x", "//?/C:/x"},
      {"\\\\?\\C:\\a\\..\\..", "//?/C:/"},
      {"\\\\?\\UNC\\server\\share\\..\\x", "//?/UNC/server/share/x"},
      {"C:\\a\\..\\..\\..", "C:/"},
      {"c:..\\x", "c:../x"},
      {"\\a\\b", "/a/b"},
#else
      {"a\\b/../c", "c"},
      {"/a\\..", "/a\\.."},
#endif
  };
  for (const auto& c : cases) EXPECT_EQ(normal_path(c.path), c.normal) << c.path;
}

TEST(PathText, ParentAndLastNameOfANormalPath) {
  const struct {
    const char* normal;
    const char* parent;
    bool ends_in_name;
    const char* without_closing_separator;
  } cases[] = {
      {"/a/b", "/a", true, "/a/b"},
      {"/a", "/", true, "/a"},
      {"/", "/", false, "/"},
      {"/a/b/", "/a/b", false, "/a/b"},
      {"a/b", "a", true, "a/b"},
      {"a", "", true, "a"},
#ifdef _WIN32
      {"C:/", "C:/", false, "C:/"},
      {"C:/a", "C:/", true, "C:/a"},
      {"C:", "C:", false, "C:"},
      {"C:a", "C:", true, "C:a"},
      {"//server/share", "//server/share", false, "//server/share"},
      {"//server/share/a", "//server/share/", true, "//server/share/a"},
      {"//?/C:/", "//?/C:/", false, "//?/C:/"},
      {"//?/C:/a/b", "//?/C:/a", true, "//?/C:/a/b"},
#endif
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.normal);
    EXPECT_EQ(parent_path(c.normal), c.parent);
    EXPECT_EQ(ends_in_name(c.normal), c.ends_in_name);
    EXPECT_EQ(without_closing_separator(c.normal), c.without_closing_separator);
  }
}

TEST(PathText, JoiningPutsOneSeparatorBetween) {
  const std::string sep(1, kPathSeparator);
  EXPECT_EQ(joined_path("/a", "b"), "/a" + sep + "b");
  EXPECT_EQ(joined_path("/a/", "b"), "/a/b");
  EXPECT_EQ(joined_path("/a" + sep, sep + "b"), "/a" + sep + "b");
  EXPECT_EQ(joined_path("", "b"), "b");
  EXPECT_EQ(joined_path("/a", ""), "/a" + sep);
}

}  // namespace
}  // namespace qelvo::shell
