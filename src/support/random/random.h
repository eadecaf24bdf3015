// Unpredictable numbers and identifiers. Both of our toolchains back
// std::random_device with a cryptographic source (the CPU's or the kernel's
// on Linux, the system RNG on Windows). Every value is drawn from it directly,
// with no seeded software generator in between, because these values go
// where a guessable one would be a weakness.
#pragma once

#include <cstdint>
#include <string>

namespace qelvo {

// Random (version 4) UUID text: lower-case 8-4-4-4-12 hex digits.
std::string new_uuid_v4();

std::uint32_t random_u32();

}  // namespace qelvo
