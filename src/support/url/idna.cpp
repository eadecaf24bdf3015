// UTS #46 processing: map, normalize, split into labels, decode the
// Punycode ones, check every label, then spell the non-ASCII ones in
// Punycode. The web turns any error into a failure, so the first one ends it.
#include "support/url/idna.h"

#include <algorithm>
#include <vector>

#include "support/unicode/unicode.h"
#include "support/url/idna_label_rules.h"
#include "support/url/idna_tables.h"
#include "support/url/nfc.h"
#include "support/url/punycode.h"

namespace qelvo::url {

namespace {

namespace tables = idna_tables;
using tables::Status;

constexpr std::u32string_view kAcePrefix = U"xn--";

// Only called for mapped code points, which the table always covers.
void append_mapping(char32_t c, std::u32string& out) {
  const auto runs = tables::mapping_runs();
  const auto first_of = [](const tables::MappingRun& run) { return run.key & 0x1FFFFF; };
  auto run = std::upper_bound(runs.begin(), runs.end(), c, [&](char32_t key, const auto& entry) {
    return key < first_of(entry);
  });
  if (run == runs.begin()) return;
  --run;
  const uint32_t stride = (run->key & tables::kRunStrideTwo) ? 2 : 1;
  const uint32_t count = ((run->key >> tables::kRunCountShift) & 0x7F) + 1;
  const uint32_t offset = c - first_of(*run);
  if (offset % stride != 0 || offset / stride >= count) return;
  if (run->key & tables::kRunPooled) {
    const auto value = static_cast<uint32_t>(run->value);
    const auto pooled =
        tables::mapping_pool().subspan(value & 0xFFFF, value >> tables::kPoolLengthShift);
    out.append(pooled.begin(), pooled.end());
  } else {
    out.push_back(static_cast<char32_t>(static_cast<int32_t>(c) + run->value));
  }
}

// Disallowed code points fail the name; ignored ones are dropped;
// deviations stay as they are (nontransitional).
std::optional<std::u32string> map_domain(std::u32string_view domain) {
  std::u32string out;
  out.reserve(domain.size());
  for (const char32_t c : domain) {
    switch (tables::status_of(tables::record_of(c))) {
      case Status::kValid:
      case Status::kDeviation:
        out.push_back(c);
        break;
      case Status::kIgnored:
        break;
      case Status::kMapped:
        append_mapping(c, out);
        break;
      case Status::kDisallowed:
        return std::nullopt;
    }
  }
  return out;
}

bool is_ascii(std::u32string_view text) {
  return std::all_of(text.begin(), text.end(), [](char32_t c) { return c < 0x80; });
}

// Labels that were mapped are in NFC and free of "xn--" already; a decoded
// label has to show that it is, or two spellings would name one host.
bool is_valid_label(std::u32string_view label, bool decoded) {
  if (decoded && (label.starts_with(kAcePrefix) || !detail::is_nfc(label))) return false;
  if (!label.empty() && (tables::record_of(label[0]) & tables::kMark)) return false;
  for (const char32_t c : label) {
    const Status status = tables::status_of(tables::record_of(c));
    if (c == U'.' || (status != Status::kValid && status != Status::kDeviation)) return false;
  }
  return detail::joiners_in_context(label);
}

// An ACE label stands for the label it decodes to, which must be one that
// would have been encoded that way: not empty, not plain ASCII.
std::optional<std::u32string> decode_ace_label(std::u32string_view label) {
  if (!is_ascii(label)) return std::nullopt;
  const std::string ascii = unicode::utf32_to_utf8(label.substr(kAcePrefix.size()));
  auto decoded = detail::punycode_decode(ascii);
  if (!decoded || decoded->empty() || is_ascii(*decoded)) return std::nullopt;
  if (!is_valid_label(*decoded, /*decoded=*/true)) return std::nullopt;
  return decoded;
}

std::vector<std::u32string> split_labels(const std::u32string& domain) {
  std::vector<std::u32string> labels;
  size_t start = 0;
  for (;;) {
    const size_t dot = domain.find(U'.', start);
    labels.push_back(domain.substr(start, dot - start));
    if (dot == std::u32string::npos) break;
    start = dot + 1;
  }
  return labels;
}

}  // namespace

std::optional<std::string> domain_to_ascii(std::string_view utf8_domain) {
  const auto mapped = map_domain(unicode::utf8_to_utf32(utf8_domain));
  if (!mapped) return std::nullopt;
  std::vector<std::u32string> labels = split_labels(detail::to_nfc(*mapped));

  bool right_to_left = false;
  for (std::u32string& label : labels) {
    if (label.starts_with(kAcePrefix)) {
      auto decoded = decode_ace_label(label);
      if (!decoded) return std::nullopt;
      label = std::move(*decoded);
    } else if (!is_valid_label(label, /*decoded=*/false)) {
      return std::nullopt;
    }
    right_to_left = right_to_left || detail::has_right_to_left(label);
  }
  // One right-to-left label puts every label of the name under the rule.
  if (right_to_left && !std::all_of(labels.begin(), labels.end(), [](const std::u32string& label) {
        return detail::meets_bidi_rule(label);
      })) {
    return std::nullopt;
  }

  std::string ascii;
  ascii.reserve(utf8_domain.size() + 8);
  for (size_t i = 0; i < labels.size(); ++i) {
    if (i > 0) ascii.push_back('.');
    if (is_ascii(labels[i])) {
      for (const char32_t c : labels[i]) ascii.push_back(static_cast<char>(c));
      continue;
    }
    const auto encoded = detail::punycode_encode(labels[i]);
    if (!encoded) return std::nullopt;
    ascii += "xn--";
    ascii += *encoded;
  }
  return ascii;
}

}  // namespace qelvo::url
