/*
 * Works out the address a window opens. The content source gives a base, the window's entry is
 * resolved against it, and the result is refused if its scheme is data. Parse failures and the
 * refusal both come back as kBadWindowUrl with a text.
 */
#include "shell/address.h"

namespace qelvo::shell {

std::string local_content_origin(bool local_content_over_http) {
  return std::string(local_content_over_http ? "http" : "https") + "://" + kLocalContentHost;
}

url::Url reference_address(const ContentSource& source, bool local_content_over_http) {
  if (const auto* absolute = std::get_if<url::Url>(&source)) return *absolute;
  // The origin text is built from constants and always parses.
  return url::parse(local_content_origin(local_content_over_http)).value();
}

namespace {

ShellError bad_url(std::string cause) {
  return ShellError{ShellErrorKind::kBadWindowUrl, std::move(cause), {}, {}};
}

Result<url::Url, ShellError> resolve(const WindowUrl& entry_url, const url::Url& base) {
  if (const auto* absolute = std::get_if<AbsoluteUrl>(&entry_url)) {
    auto parsed = url::parse(absolute->text);
    if (!parsed) return fail(bad_url(std::string(parsed.error().text())));
    return std::move(parsed).value();
  }
  const auto& path = std::get<RelativePath>(entry_url).path;
  // The match is exact: "index.html" yields the base untouched, while "index.html?a=1" goes
  // through the parser as a relative address.
  if (path == "index.html") return base;
  auto joined = url::parse(path, &base);
  if (!joined) return fail(bad_url(std::string(joined.error().text())));
  return std::move(joined).value();
}

}  // namespace

Result<url::Url, ShellError> window_address(const WindowUrl& entry_url, const ContentSource& source,
                                            bool local_content_over_http) {
  auto address = resolve(entry_url, reference_address(source, local_content_over_http));
  // Tested after resolving, so it covers the base and joined paths as well as absolute entries. A
  // failed resolve skips the test and is returned as it is.
  if (address && address->scheme() == "data") {
    return fail(bad_url("data URLs are not supported without the `window-data-url` feature."));
  }
  return address;
}

}  // namespace qelvo::shell
