// A registry string's bytes as text. The registry stores whatever bytes a
// writer gave it: an odd count (half a UTF-16 unit at the end), no
// terminator, or a terminator followed by more. Nothing here trusts them.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace qelvo::shell {

// Little-endian UTF-16 units up to the first null unit, or all of them when
// there is none; a lone last byte is not a unit and is left out.
std::u16string text_from_registry_bytes(std::span<const uint8_t> bytes);

}  // namespace qelvo::shell
