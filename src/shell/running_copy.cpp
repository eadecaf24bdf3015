/*
 * Reduces the data folder's path to one normal spelling and hashes it, so that a later start
 * computes the same key as the running copy.
 */
#include "shell/running_copy.h"

#include <cstdint>

#include "shell/local_disk.h"
#include "shell/path_text.h"

namespace qelvo::shell {

std::string stable_hash_hex(std::string_view text) {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (const char c : text) {
    // Without the cast, a signed char from 0x80 up would sign-extend and disturb the upper bits.
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ull;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out(16, '0');
  // Filled from the last digit back, so a small hash keeps its leading zeros.
  for (int i = 15; i >= 0; --i, hash >>= 4) out[i] = kHex[hash & 0xF];
  return out;
}

RunningCopyKey running_copy_key(std::string_view identifier,
                                const std::optional<std::string>& data_folder) {
  std::string folder;
  if (data_folder) {
    folder = without_closing_separator(normal_path(resolved_path(*data_folder)));
  }
  return RunningCopyKey{std::string(identifier), stable_hash_hex(folder)};
}

}  // namespace qelvo::shell
