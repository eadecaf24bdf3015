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
      // Shown as "reportsh.pdf" if the override stayed.
      {"report\xE2\x80\xAE"
       "fdp.sh",
       "reportfdp.sh"},
      {"\xE2\x80\xAA\xE2\x80\xAB\xE2\x80\xAC\xE2\x80\xAD"
       "a\xE2\x81\xA6\xE2\x81\xA7"
       "\xE2\x81\xA8\xE2\x81\xA9\xE2\x80\x8E\xE2\x80\x8F.txt",
       "a.txt"},
      {"\xEF\xBB\xBFnotes\xC2\x80\xC2\x9F.txt", "notes.txt"},
      // Characters that show as nothing, or as a blank that is no space:
      // U+200B, U+2060-U+2064, U+061C, and the Hangul fillers.
      {"in\xE2\x80\x8Bvoice\xE2\x81\xA0\xE2\x81\xA4\xD8\x9C"
       "\xE1\x85\x9F\xE1\x85\xA0\xE3\x85\xA4.pdf",
       "invoice.pdf"},
      // Neighbours of the removed ranges stay.
      {"\xC2\xA0x\xE2\x80\x8C\xE2\x80\x8D\xE2\x81\x9F.txt",
       "\xC2\xA0x\xE2\x80\x8C\xE2\x80\x8D\xE2\x81\x9F.txt"},
      // The engine's own suffix for a running download is never a name's.
      {"report.pdf.wkdownload", "report.pdf"},
      {"a.wkdownload.wkdownload", "a"},
      {"x.wkdownload ", "x"},
      {".wkdownload", "wkdownload"},
      // A byte that starts no character is left to the file system.
      {"bad\x85\xE2\x80.txt", "bad\x85\xE2\x80.txt"},
  };
  for (const auto& [suggested, saved] : cases) {
    EXPECT_EQ(safe_download_name(suggested), saved) << suggested;
  }
}

TEST(DownloadNamesTest, LongNamesAreCutWithinTheStemOnACharacterBoundary) {
  const auto repeat = [](const char* character, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += character;
    return text;
  };
  struct LongCase {
    std::string suggested;
    const char* extension;
    size_t character_bytes;
  };
  const LongCase cases[] = {
      {repeat("\xE6\x8A\xA5", 100) + ".tar", ".tar", 3},
      {repeat("\xC3\xA9", 300) + ".pdf", ".pdf", 2},
      {repeat("a", 300) + ".pdf", ".pdf", 1},
  };
  for (const auto& [suggested, extension, character_bytes] : cases) {
    const std::string name = safe_download_name(suggested);
    // The engine's ".wkdownload" beside a free name " (9999)" stays within
    // NAME_MAX.
    EXPECT_LE(name.size() + std::string(" (9999).wkdownload").size(), 255u) << name;
    EXPECT_GT(name.size(), 200u);
    EXPECT_TRUE(name.ends_with(extension)) << name;
    EXPECT_EQ((name.size() - 4) % character_bytes, 0u) << "a character was split: " << name;
  }
}

TEST(DownloadNamesTest, ATakenNameGetsTheFirstFreeNumber) {
  // The engine's part file of a running download, and the one it moves
  // aside, hold a name as much as the file itself does.
  const std::set<std::string> taken{
      "/d/report.pdf", "/d/report (1).pdf",   "/d/.profile",         "/d/archive.tar.gz",
      "/d/README",     "/d/a.bin.wkdownload", "/d/b.bin.wkdownload~"};
  const auto is_taken = [&](const std::filesystem::path& path) {
    return taken.contains(path.string());
  };
  const NameCase cases[] = {
      {"report.pdf", "/d/report (2).pdf"}, {"new.pdf", "/d/new.pdf"},
      {".profile", "/d/.profile (1)"},     {"archive.tar.gz", "/d/archive.tar (1).gz"},
      {"README", "/d/README (1)"},         {"a.bin", "/d/a (1).bin"},
      {"b.bin", "/d/b (1).bin"},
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
