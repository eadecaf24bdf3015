// Any text as an address, alone and against the service's address. A parsed
// address serialises to ASCII that parses back to the same address.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "support/url/url.h"

using namespace qelvo;

namespace {

void check_round_trip(const url::Url& address) {
  const std::string href = address.href();
  for (const char c : href) FUZZ_CHECK(static_cast<unsigned char>(c) < 0x80, "href is not ASCII");
  const auto again = url::parse(href);
  FUZZ_CHECK(again, "href does not parse: " + href);
  FUZZ_CHECK(again->href() == href, "href changes on a second parse: " + href);
  FUZZ_CHECK(url::same_origin(address, *again) == url::same_origin(*again, address),
             "same origin is not symmetric");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  static const url::Url base = *url::parse("https://chat.qelvo.com/app/index.html?x=1#top");
  if (auto alone = url::parse(text)) check_round_trip(*alone);
  if (auto relative = url::parse(text, &base)) check_round_trip(*relative);
  return 0;
}
