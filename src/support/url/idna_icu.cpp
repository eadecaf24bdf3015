/*
 * Converts a domain name to ASCII through ICU's UTS #46 service, using one shared converter for
 * all calls and treating any reported error outside the ignored set as failure.
 */
#include <unicode/uidna.h>

#include <memory>

#include "support/url/idna.h"

namespace qelvo::url {

namespace {

// ICU always performs these checks; the web's domain-to-ASCII turns them off,
// so the bits are only informative.
constexpr uint32_t kIgnoredErrors = UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG |
                                    UIDNA_ERROR_DOMAIN_NAME_TOO_LONG | UIDNA_ERROR_LEADING_HYPHEN |
                                    UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;

struct IdnaCloser {
  void operator()(UIDNA* idna) const { uidna_close(idna); }
};

// Opened on the first call and kept until the program ends. A failed open is remembered as null,
// so later calls do not try again.
const UIDNA* converter() {
  static const std::unique_ptr<UIDNA, IdnaCloser> instance = [] {
    UErrorCode status = U_ZERO_ERROR;
    UIDNA* idna =
        uidna_openUTS46(UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII |
                            UIDNA_NONTRANSITIONAL_TO_UNICODE,
                        &status);
    return std::unique_ptr<UIDNA, IdnaCloser>(U_SUCCESS(status) ? idna : nullptr);
  }();
  return instance.get();
}

}  // namespace

std::optional<std::string> domain_to_ascii(std::string_view utf8_domain) {
  const UIDNA* idna = converter();
  if (idna == nullptr) return std::nullopt;

  // The size is only a first guess. On overflow ICU returns the length it needs, and the loop runs
  // again with a buffer of that size and with fresh status and info.
  std::string out(utf8_domain.size() * 2 + 16, '\0');
  for (;;) {
    UErrorCode status = U_ZERO_ERROR;
    UIDNAInfo info = UIDNA_INFO_INITIALIZER;
    const int32_t length =
        uidna_nameToASCII_UTF8(idna, utf8_domain.data(), static_cast<int32_t>(utf8_domain.size()),
                               out.data(), static_cast<int32_t>(out.size()), &info, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      out.assign(static_cast<size_t>(length), '\0');
      continue;
    }
    if (U_FAILURE(status) || (info.errors & ~kIgnoredErrors) != 0) return std::nullopt;
    // Cuts off the unused rest of the buffer, which would otherwise stay in the name as zero
    // characters.
    out.resize(static_cast<size_t>(length));
    return out;
  }
}

}  // namespace qelvo::url
