#include "shell/gtk/download_names.h"

#include <gtest/gtest.h>

#include <set>

namespace qelvo::shell::gtk {
namespace {

struct NameCase {
  const char* suggested;
  std::string saved;
};

TEST(DownloadNamesTest, SuggestedNamesBecomePlainFileNames) {
  const NameCase cases[] = {
      {"report.pdf", "report.pdf"},
      {"../../.bashrc", "bashrc"},
      {"/etc/passwd", "passwd"},
      {"C:\\Users\\ann\\photo.jpg", "photo.jpg"},
      {"..", "download"},
      {"", "download"},
      {"  notes.txt  ", "notes.txt"},
      {"line\nbreak\x7F.txt", "line_break_.txt"},
      {"\xE6\x8A\xA5\xE5\x91\x8A.pdf", "\xE6\x8A\xA5\xE5\x91\x8A.pdf"},
  };
  for (const auto& [suggested, saved] : cases) {
    EXPECT_EQ(safe_download_name(suggested), saved) << suggested;
  }
}

TEST(DownloadNamesTest, LongNamesAreCutWithinTheStemOnACharacterBoundary) {
  std::string stem;
  for (int i = 0; i < 100; ++i) stem += "\xE6\x8A\xA5";  // 300 bytes
  const std::string name = safe_download_name(stem + ".tar");
  EXPECT_LE(name.size(), 240u);
  EXPECT_TRUE(name.ends_with(".tar"));
  EXPECT_EQ((name.size() - 4) % 3, 0u) << "a character was split";
}

TEST(DownloadNamesTest, ATakenNameGetsTheFirstFreeNumber) {
  const std::set<std::string> taken{"/d/report.pdf", "/d/report (1).pdf", "/d/.profile",
                                    "/d/archive.tar.gz", "/d/README"};
  const auto is_taken = [&](const std::filesystem::path& path) {
    return taken.contains(path.string());
  };
  const NameCase cases[] = {
      {"report.pdf", "/d/report (2).pdf"}, {"new.pdf", "/d/new.pdf"},
      {".profile", "/d/.profile (1)"},     {"archive.tar.gz", "/d/archive.tar (1).gz"},
      {"README", "/d/README (1)"},
  };
  for (const auto& [name, path] : cases) {
    EXPECT_EQ(free_download_path("/d", name, is_taken).string(), path) << name;
  }
}

TEST(DownloadNamesTest, NoPathWhenEveryNumberIsTaken) {
  EXPECT_TRUE(free_download_path("/d", "x", [](const auto&) { return true; }).empty());
}

}  // namespace
}  // namespace qelvo::shell::gtk
