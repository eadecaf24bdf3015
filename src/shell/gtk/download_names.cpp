#include "shell/gtk/download_names.h"

#include <utility>

namespace qelvo::shell::gtk {

namespace {

constexpr const char* kFallbackName = "download";
constexpr int kMostCopies = 9999;
// NAME_MAX is 255 bytes, and the engine writes a running download beside the
// final file under the same name with ".wkdownload" added; a free name may
// also get " (9999)".
constexpr size_t kNameMax = 255;
constexpr size_t kLongestName =
    kNameMax - std::string_view(" (9999)").size() - kEnginesPartName.size();

bool is_continuation_byte(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Characters that change how the rest of a name is shown (U+202E turns
// "report\u202Efdp.sh" into what looks like "reportsh.pdf"), or that show as
// nothing at all (U+200B, the Hangul fillers that fonts draw as blanks): the
// user must see the name the file really has. U+200C and U+200D stay: words
// and emoji are spelt with them.
bool is_hidden_or_reordering(char32_t c) {
  return (c >= 0x80 && c <= 0x9F) || c == 0x061C || c == 0x200B || c == 0x200E || c == 0x200F ||
         (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x2064) ||
         (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF || c == 0x115F || c == 0x1160 || c == 0x3164;
}

constexpr char32_t kNotASequence = 0xFFFD;

// The code point that starts at `text[at]` and its length in bytes; a byte
// that does not start a well-formed sequence is kept as it is.
std::pair<char32_t, size_t> code_point_at(std::string_view text, size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  const size_t length = lead < 0x80           ? 1
                        : (lead >> 5) == 0x6  ? 2
                        : (lead >> 4) == 0xE  ? 3
                        : (lead >> 3) == 0x1E ? 4
                                              : 0;
  if (length == 1) return {lead, 1};
  if (length == 0 || at + length > text.size()) return {kNotASequence, 1};
  char32_t c = lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    if (!is_continuation_byte(text[at + i])) return {kNotASequence, 1};
    c = (c << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
  }
  return {c, length};
}

// Cuts `text` to at most `bytes` bytes without splitting a UTF-8 sequence.
std::string cut_utf8(std::string text, size_t bytes) {
  if (text.size() <= bytes) return text;
  size_t end = bytes;
  while (end > 0 && is_continuation_byte(text[end])) --end;
  text.resize(end);
  return text;
}

// "report.tar.gz" → {"report.tar", ".gz"}; a leading dot is not an extension.
std::pair<std::string, std::string> split_extension(const std::string& name) {
  const auto dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return {name, ""};
  return {name.substr(0, dot), name.substr(dot)};
}

}  // namespace

std::string safe_download_name(std::string_view suggested) {
  // Servers send paths as names now and then; only the last part is a name.
  const auto slash = suggested.find_last_of("/\\");
  if (slash != std::string_view::npos) suggested.remove_prefix(slash + 1);
  std::string name;
  for (size_t at = 0; at < suggested.size();) {
    const auto [c, length] = code_point_at(suggested, at);
    if (c < 0x20 || c == 0x7F) {
      name += '_';
    } else if (!is_hidden_or_reordering(c)) {
      name.append(suggested.substr(at, length));
    }
    at += length;
  }
  // Leading dots would hide the file, or make ".." of it; outer spaces are
  // easy to miss in a file manager. The engine writes a running download to
  // "<name>.wkdownload": a name of that form would pass for the part file of
  // another download.
  const auto first = name.find_first_not_of(". ");
  if (first == std::string::npos) return kFallbackName;
  name.erase(0, first);
  for (;;) {
    name.erase(name.find_last_not_of(' ') + 1);
    if (!name.ends_with(kEnginesPartName)) break;
    name.resize(name.size() - kEnginesPartName.size());
  }
  if (name.empty()) return kFallbackName;
  if (name.size() > kLongestName) {
    auto [stem, extension] = split_extension(name);
    if (extension.size() > kLongestName / 2) extension.clear();
    name = cut_utf8(stem, kLongestName - extension.size()) + extension;
  }
  return name;
}

std::filesystem::path free_download_path(
    const std::filesystem::path& folder, const std::string& name,
    const std::function<bool(const std::filesystem::path&)>& taken) {
  // The engine writes the download to "<name>.wkdownload", and moves a file
  // it finds there aside to "<name>.wkdownload~", over whatever was there: a
  // name is free only while all three are.
  const auto is_free = [&taken](const std::filesystem::path& path) {
    const std::string part = path.string() + std::string(kEnginesPartName);
    return !taken(path) && !taken(part) && !taken(part + "~");
  };
  auto path = folder / name;
  if (is_free(path)) return path;
  const auto [stem, extension] = split_extension(name);
  for (int copy = 1; copy <= kMostCopies; ++copy) {
    path = folder / (stem + " (" + std::to_string(copy) + ")" + extension);
    if (is_free(path)) return path;
  }
  return {};
}

}  // namespace qelvo::shell::gtk
