// The address parser's state machine, shared by the files that implement its
// states.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/url/url.h"

namespace qelvo::url::detail {

class Parser {
 public:
  Parser(std::string_view input, const Url* base);

  Result<Url, UrlError> run();

 private:
  enum class State {
    kSchemeStart,
    kScheme,
    kNoScheme,
    kSpecialRelativeOrAuthority,
    kPathOrAuthority,
    kRelative,
    kRelativeSlash,
    kSpecialAuthoritySlashes,
    kSpecialAuthorityIgnoreSlashes,
    kAuthority,
    kHost,
    kPort,
    kFile,
    kFileSlash,
    kFileHost,
    kPathStart,
    kPath,
    kOpaquePath,
    kQuery,
    kFragment,
  };

  // One past every code point, so it never equals an input character.
  static constexpr char32_t kEof = 0x110000;

  // Each state consumes `c` (kEof at the end); a returned error ends parsing.
  std::optional<UrlError> step(char32_t c);

  std::optional<UrlError> scheme_start(char32_t c);
  std::optional<UrlError> scheme(char32_t c);
  std::optional<UrlError> no_scheme(char32_t c);
  std::optional<UrlError> special_relative_or_authority(char32_t c);
  std::optional<UrlError> path_or_authority(char32_t c);
  std::optional<UrlError> relative(char32_t c);
  std::optional<UrlError> relative_slash(char32_t c);
  std::optional<UrlError> special_authority_slashes(char32_t c);
  std::optional<UrlError> special_authority_ignore_slashes(char32_t c);
  std::optional<UrlError> authority(char32_t c);
  std::optional<UrlError> host(char32_t c);
  std::optional<UrlError> port(char32_t c);
  std::optional<UrlError> file(char32_t c);
  std::optional<UrlError> file_slash(char32_t c);
  std::optional<UrlError> file_host(char32_t c);
  std::optional<UrlError> path_start(char32_t c);
  std::optional<UrlError> path(char32_t c);
  std::optional<UrlError> opaque_path(char32_t c);
  std::optional<UrlError> query(char32_t c);
  std::optional<UrlError> fragment(char32_t c);

  // The code points after the current one.
  std::u32string_view remaining() const;
  bool remaining_starts_with(char32_t c) const;
  // Whether the input from the current code point on begins with a drive
  // letter ("C:", "c|") that ends there or is followed by / \ ? #.
  bool rest_starts_with_drive_letter() const;

  bool special() const;
  // "\" counts as "/" in special addresses.
  bool is_slash(char32_t c) const { return c == '/' || (c == '\\' && special()); }
  std::vector<std::string>& segments();
  void shorten_path();
  void copy_authority_from_base();
  void start_query();
  void start_fragment();

  std::u32string input_;
  std::ptrdiff_t pointer_ = 0;
  State state_ = State::kSchemeStart;
  const Url* base_;
  Url url_;
  // UTF-8 text of the component being read.
  std::string buffer_;
  bool at_sign_seen_ = false;
  bool inside_brackets_ = false;
  bool password_token_seen_ = false;
};

}  // namespace qelvo::url::detail
