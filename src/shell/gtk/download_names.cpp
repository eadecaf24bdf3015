#include "shell/gtk/download_names.h"

namespace qelvo::shell::gtk {

namespace {

constexpr const char* kFallbackName = "download";
// NAME_MAX is 255 bytes; keep room for " (9999)".
constexpr size_t kLongestName = 240;
constexpr int kMostCopies = 9999;

bool is_continuation_byte(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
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
  for (char c : suggested) {
    const auto byte = static_cast<unsigned char>(c);
    name += byte < 0x20 || byte == 0x7F ? '_' : c;
  }
  // Leading dots would hide the file, or make ".." of it; outer spaces are
  // easy to miss in a file manager.
  const auto first = name.find_first_not_of(". ");
  if (first == std::string::npos) return kFallbackName;
  name.erase(0, first);
  name.erase(name.find_last_not_of(' ') + 1);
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
  auto path = folder / name;
  if (!taken(path)) return path;
  const auto [stem, extension] = split_extension(name);
  for (int copy = 1; copy <= kMostCopies; ++copy) {
    path = folder / (stem + " (" + std::to_string(copy) + ")" + extension);
    if (!taken(path)) return path;
  }
  return {};
}

}  // namespace qelvo::shell::gtk
