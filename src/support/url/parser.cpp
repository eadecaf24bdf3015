// The parser's driver and the states that read the scheme and the authority.
#include "support/url/parser.h"

#include "support/unicode/unicode.h"
#include "support/url/percent_encoding.h"
#include "support/url/scheme.h"

namespace qelvo::url::detail {

namespace {

bool is_ascii_alpha(char32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_ascii_digit(char32_t c) {
  return c >= '0' && c <= '9';
}

char32_t ascii_lower(char32_t c) {
  return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
}

std::u32string preprocess(std::string_view input) {
  // The cast matters where char is signed: bytes from 0x80 up would be negative there and get
  // trimmed as if they were controls.
  const auto is_c0_or_space = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
  while (!input.empty() && is_c0_or_space(input.front())) input.remove_prefix(1);
  while (!input.empty() && is_c0_or_space(input.back())) input.remove_suffix(1);
  std::string cleaned;
  cleaned.reserve(input.size());
  for (const char c : input) {
    // Tabs and line breaks are dropped anywhere in the input, even inside the scheme or host, so
    // no state has to handle them.
    if (c != '\t' && c != '\n' && c != '\r') cleaned += c;
  }
  return unicode::utf8_to_utf32(cleaned);
}

// Counts the bytes that are not UTF-8 continuation bytes. The authority state needs this because
// buffer_ holds UTF-8 while pointer_ moves over code points.
size_t count_code_points(std::string_view utf8) {
  size_t count = 0;
  for (const char c : utf8) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  }
  return count;
}

}  // namespace

// The input is copied, but base is kept as a plain pointer, so the base address must outlive
// run(). It may be null.
Parser::Parser(std::string_view input, const Url* base) : input_(preprocess(input)), base_(base) {}

// Feeds one code point at a time to the current state, then kEof once the input is used up. A
// state that wants its successor to see the same code point decrements pointer_, which the loop's
// increment cancels; done at kEof, this also keeps the loop going for another step. The result is
// moved out and the state is not reset, so a parser serves for one run.
Result<Url, UrlError> Parser::run() {
  const auto size = static_cast<std::ptrdiff_t>(input_.size());
  for (pointer_ = 0;; ++pointer_) {
    const char32_t c = pointer_ < size ? input_[pointer_] : kEof;
    if (auto error = step(c)) return fail(*error);
    if (pointer_ >= size) return std::move(url_);
  }
}

std::optional<UrlError> Parser::step(char32_t c) {
  switch (state_) {
    case State::kSchemeStart:
      return scheme_start(c);
    case State::kScheme:
      return scheme(c);
    case State::kNoScheme:
      return no_scheme(c);
    case State::kSpecialRelativeOrAuthority:
      return special_relative_or_authority(c);
    case State::kPathOrAuthority:
      return path_or_authority(c);
    case State::kRelative:
      return relative(c);
    case State::kRelativeSlash:
      return relative_slash(c);
    case State::kSpecialAuthoritySlashes:
      return special_authority_slashes(c);
    case State::kSpecialAuthorityIgnoreSlashes:
      return special_authority_ignore_slashes(c);
    case State::kAuthority:
      return authority(c);
    case State::kHost:
      return host(c);
    case State::kPort:
      return port(c);
    case State::kFile:
      return file(c);
    case State::kFileSlash:
      return file_slash(c);
    case State::kFileHost:
      return file_host(c);
    case State::kPathStart:
      return path_start(c);
    case State::kPath:
      return path(c);
    case State::kOpaquePath:
      return opaque_path(c);
    case State::kQuery:
      return query(c);
    case State::kFragment:
      return fragment(c);
  }
  return std::nullopt;
}

std::u32string_view Parser::remaining() const {
  const auto next = static_cast<size_t>(pointer_ + 1);
  return next < input_.size() ? std::u32string_view(input_).substr(next) : std::u32string_view();
}

bool Parser::remaining_starts_with(char32_t c) const {
  const std::u32string_view rest = remaining();
  return !rest.empty() && rest.front() == c;
}

bool Parser::special() const {
  return is_special_scheme(url_.scheme_);
}

// std::get throws if the path is held as an opaque string, so call this only while the path is a
// list of segments.
std::vector<std::string>& Parser::segments() {
  return std::get<std::vector<std::string>>(url_.path_);
}

void Parser::copy_authority_from_base() {
  url_.username_ = base_->username_;
  url_.password_ = base_->password_;
  url_.host_ = base_->host_;
  url_.port_ = base_->port_;
}

void Parser::start_query() {
  // An empty string differs from no query at all: an address ending in a bare "?" has a query that
  // is present but empty.
  url_.query_ = std::string();
  state_ = State::kQuery;
}

void Parser::start_fragment() {
  url_.fragment_ = std::string();
  state_ = State::kFragment;
}

std::optional<UrlError> Parser::scheme_start(char32_t c) {
  if (is_ascii_alpha(c)) {
    buffer_ += static_cast<char>(ascii_lower(c));
    state_ = State::kScheme;
  } else {
    state_ = State::kNoScheme;
    --pointer_;
  }
  return std::nullopt;
}

std::optional<UrlError> Parser::scheme(char32_t c) {
  if (is_ascii_alpha(c) || is_ascii_digit(c) || c == '+' || c == '-' || c == '.') {
    buffer_ += static_cast<char>(ascii_lower(c));
    return std::nullopt;
  }
  if (c != ':') {
    // Not a scheme after all: read the whole input again as a relative address.
    buffer_.clear();
    state_ = State::kNoScheme;
    // The loop's increment turns this into 0, the first code point. This is why pointer_ is
    // signed.
    pointer_ = -1;
    return std::nullopt;
  }
  url_.scheme_ = std::move(buffer_);
  // A moved-from string has an unspecified value, and later states append to buffer_, so it is
  // emptied explicitly.
  buffer_.clear();
  if (url_.scheme_ == "file") {
    state_ = State::kFile;
  } else if (special() && base_ != nullptr && base_->scheme_ == url_.scheme_) {
    state_ = State::kSpecialRelativeOrAuthority;
  } else if (special()) {
    state_ = State::kSpecialAuthoritySlashes;
  } else if (remaining_starts_with('/')) {
    state_ = State::kPathOrAuthority;
    // Skips the slash just seen, so the next state looks at what follows "x:/" and a second slash
    // there starts an authority.
    ++pointer_;
  } else {
    url_.path_ = std::string();
    state_ = State::kOpaquePath;
  }
  return std::nullopt;
}

std::optional<UrlError> Parser::no_scheme(char32_t c) {
  // A base with an opaque path has no segments to resolve against, so only a fragment can be
  // applied to it.
  if (base_ == nullptr || (base_->has_opaque_path() && c != '#')) {
    return UrlError{UrlErrorCode::kRelativeWithoutBase};
  }
  if (base_->has_opaque_path()) {
    url_.scheme_ = base_->scheme_;
    url_.path_ = base_->path_;
    url_.query_ = base_->query_;
    start_fragment();
  } else if (base_->scheme_ != "file") {
    state_ = State::kRelative;
    --pointer_;
  } else {
    state_ = State::kFile;
    --pointer_;
  }
  return std::nullopt;
}

std::optional<UrlError> Parser::special_relative_or_authority(char32_t c) {
  if (c == '/' && remaining_starts_with('/')) {
    state_ = State::kSpecialAuthorityIgnoreSlashes;
    ++pointer_;
  } else {
    state_ = State::kRelative;
    // With an http base, "http:a" has a scheme but no "//", so it is read as relative to the base.
    --pointer_;
  }
  return std::nullopt;
}

std::optional<UrlError> Parser::path_or_authority(char32_t c) {
  if (c == '/') {
    state_ = State::kAuthority;
  } else {
    state_ = State::kPath;
    --pointer_;
  }
  return std::nullopt;
}

std::optional<UrlError> Parser::relative(char32_t c) {
  // This must come before the is_slash test, which looks at url_.scheme_ to decide whether "\"
  // counts as a slash.
  url_.scheme_ = base_->scheme_;
  if (is_slash(c)) {
    state_ = State::kRelativeSlash;
    return std::nullopt;
  }
  copy_authority_from_base();
  url_.path_ = base_->path_;
  url_.query_ = base_->query_;
  if (c == '?') {
    start_query();
  } else if (c == '#') {
    start_fragment();
  } else if (c != kEof) {
    // With a base ending in /a/b?q, "?x" replaces just the query, "#x" keeps path and query, and
    // empty input keeps both too. Other text drops the query and shortens the path before its own
    // segments are read.
    url_.query_.reset();
    shorten_path();
    state_ = State::kPath;
    --pointer_;
  }
  return std::nullopt;
}

std::optional<UrlError> Parser::relative_slash(char32_t c) {
  if (is_slash(c)) {
    state_ = special() ? State::kSpecialAuthorityIgnoreSlashes : State::kAuthority;
  } else {
    // The base's path is not copied here: input that starts with one slash keeps the authority and
    // replaces the whole path.
    copy_authority_from_base();
    state_ = State::kPath;
    --pointer_;
  }
  return std::nullopt;
}

std::optional<UrlError> Parser::special_authority_slashes(char32_t c) {
  // Missing slashes are tolerated: the next state skips any number of them, including none, before
  // the authority begins.
  state_ = State::kSpecialAuthorityIgnoreSlashes;
  if (c == '/' && remaining_starts_with('/')) {
    ++pointer_;
  } else {
    --pointer_;
  }
  return std::nullopt;
}

std::optional<UrlError> Parser::special_authority_ignore_slashes(char32_t c) {
  if (c != '/' && c != '\\') {
    state_ = State::kAuthority;
    --pointer_;
  }
  return std::nullopt;
}

std::optional<UrlError> Parser::authority(char32_t c) {
  if (c == '@') {
    // Only the last "@" ends the userinfo; earlier ones belong to it.
    if (at_sign_seen_) buffer_.insert(0, "%40");
    at_sign_seen_ = true;
    for (const char32_t u : unicode::utf8_to_utf32(buffer_)) {
      // Only the first colon separates user name from password. The flag is a member because it
      // must last across several "@": in "a:b@c@h" the text "c" still belongs to the password.
      if (u == ':' && !password_token_seen_) {
        password_token_seen_ = true;
        continue;
      }
      append_percent_encoded(password_token_seen_ ? url_.password_ : url_.username_, u,
                             EncodeSet::kUserinfo);
    }
    buffer_.clear();
  } else if (c == kEof || c == '?' || c == '#' || is_slash(c)) {
    // An "@" with nothing after it is an error for any scheme. Without an "@", an empty authority
    // passes on to the host state, which refuses it for special schemes.
    if (at_sign_seen_ && buffer_.empty()) return UrlError{UrlErrorCode::kEmptyHost};
    // Read what followed the userinfo again, this time as the host.
    pointer_ -= static_cast<std::ptrdiff_t>(count_code_points(buffer_) + 1);
    // In "//u@hé/" the buffer holds two code points when the slash at index 6 is reached, so
    // pointer_ becomes 3 and the loop resumes at "h", index 4.
    buffer_.clear();
    state_ = State::kHost;
  } else {
    unicode::append_utf8(buffer_, c);
  }
  return std::nullopt;
}

std::optional<UrlError> Parser::host(char32_t c) {
  const HostSyntax syntax = special() ? HostSyntax::kSpecial : HostSyntax::kOpaque;
  // Colons between brackets belong to an IPv6 address, so they do not start a port.
  if (c == ':' && !inside_brackets_) {
    if (buffer_.empty()) return UrlError{UrlErrorCode::kEmptyHost};
    auto parsed = parse_host(buffer_, syntax);
    if (!parsed) return parsed.take_error();
    url_.host_ = std::move(*parsed);
    buffer_.clear();
    state_ = State::kPort;
  } else if (c == kEof || c == '?' || c == '#' || is_slash(c)) {
    // Leaves the delimiter for the path state to read, since it decides whether a path, query or
    // fragment follows.
    --pointer_;
    if (special() && buffer_.empty()) return UrlError{UrlErrorCode::kEmptyHost};
    auto parsed = parse_host(buffer_, syntax);
    if (!parsed) return parsed.take_error();
    url_.host_ = std::move(*parsed);
    buffer_.clear();
    state_ = State::kPathStart;
  } else {
    if (c == '[') inside_brackets_ = true;
    if (c == ']') inside_brackets_ = false;
    unicode::append_utf8(buffer_, c);
  }
  return std::nullopt;
}

std::optional<UrlError> Parser::port(char32_t c) {
  if (is_ascii_digit(c)) {
    buffer_ += static_cast<char>(c);
    return std::nullopt;
  }
  if (c != kEof && c != '?' && c != '#' && !is_slash(c)) {
    return UrlError{UrlErrorCode::kInvalidPort};
  }
  // A colon with no digits after it is accepted and leaves the port unset.
  if (!buffer_.empty()) {
    std::uint32_t number = 0;
    for (const char digit : buffer_) {
      number = number * 10 + static_cast<std::uint32_t>(digit - '0');
      // Checking after each digit keeps number from overflowing however long the digit string is;
      // leading zeros do no harm.
      if (number > 0xFFFF) return UrlError{UrlErrorCode::kInvalidPort};
    }
    const auto value = static_cast<std::uint16_t>(number);
    // The scheme's default port is stored as no port, so addresses with and without it come out
    // the same.
    url_.port_ = value == default_port(url_.scheme_) ? std::nullopt : std::optional(value);
    buffer_.clear();
  }
  state_ = State::kPathStart;
  --pointer_;
  return std::nullopt;
}

}  // namespace qelvo::url::detail
