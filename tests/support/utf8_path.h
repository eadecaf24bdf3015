// A test's std::filesystem path as the UTF-8 text the window layer takes.
#pragma once

#include <filesystem>
#include <string>

namespace qelvo::testing {

inline std::string utf8_path(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace qelvo::testing
