#include "shell/running_copy.h"

#include <cstdint>
#include <system_error>

namespace qelvo::shell {

std::string stable_hash_hex(std::string_view text) {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (const char c : text) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ull;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out(16, '0');
  for (int i = 15; i >= 0; --i, hash >>= 4) out[i] = kHex[hash & 0xF];
  return out;
}

RunningCopyKey running_copy_key(std::string_view identifier,
                                const std::optional<std::filesystem::path>& data_folder) {
  std::string folder_text;
  if (data_folder) {
    std::error_code error;
    std::filesystem::path folder = std::filesystem::weakly_canonical(*data_folder, error);
    if (error) folder = data_folder->lexically_normal();
    // "/a/b/" and "/a/b" are one folder.
    if (!folder.has_filename() && folder.has_parent_path() && folder != folder.root_path()) {
      folder = folder.parent_path();
    }
    const auto text = folder.generic_u8string();
    folder_text.assign(text.begin(), text.end());
  }
  return RunningCopyKey{std::string(identifier), stable_hash_hex(folder_text)};
}

}  // namespace qelvo::shell
