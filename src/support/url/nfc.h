// Unicode Normalization Form C, which domain names are compared in.
#pragma once

#include <string>
#include <string_view>

namespace qelvo::url::detail {

// Canonical decomposition, canonical ordering and canonical composition.
std::u32string to_nfc(std::u32string_view text);

bool is_nfc(std::u32string_view text);

}  // namespace qelvo::url::detail
