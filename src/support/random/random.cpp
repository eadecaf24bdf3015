#include "support/random/random.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <random>

namespace qelvo {

namespace {

static_assert(sizeof(std::random_device::result_type) >= sizeof(std::uint32_t));

// One device per thread: the standard does not promise that a shared device
// may be called concurrently. If the system has no random source at all
// there is no safe value to return, so the process stops rather than handing
// out guessable ids.
std::uint32_t draw() {
  try {
    thread_local std::random_device device;
    return static_cast<std::uint32_t>(device());
  } catch (...) {
    std::fputs("fatal: the operating system's random source is unavailable\n", stderr);
    std::abort();
  }
}

}  // namespace

std::uint32_t random_u32() {
  return draw();
}

std::string new_uuid_v4() {
  std::array<unsigned char, 16> bytes{};
  for (std::size_t i = 0; i < bytes.size(); i += 4) {
    const std::uint32_t word = draw();
    for (std::size_t k = 0; k < 4; ++k) bytes[i + k] = static_cast<unsigned char>(word >> (8 * k));
  }
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);  // version 4
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);  // variant 10

  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  text.reserve(36);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
    text += kHex[bytes[i] >> 4];
    text += kHex[bytes[i] & 0x0F];
  }
  return text;
}

}  // namespace qelvo
