/*
 * Joins byte pairs, low byte first, into UTF-16 units, whatever the buffer's alignment.
 */
#include "shell/registry_text.h"

namespace qelvo::shell {

std::u16string text_from_registry_bytes(std::span<const uint8_t> bytes) {
  std::u16string text;
  text.reserve(bytes.size() / 2);
  // Five bytes give units at 0 and 2; an empty span gives none.
  for (size_t at = 0; at + 1 < bytes.size(); at += 2) {
    const auto unit = static_cast<char16_t>(bytes[at] | (bytes[at + 1] << 8));
    if (unit == u'\0') break;
    text.push_back(unit);
  }
  return text;
}

}  // namespace qelvo::shell
