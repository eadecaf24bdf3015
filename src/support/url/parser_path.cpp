// The parser states for file addresses, paths, queries and fragments.
#include "support/unicode/unicode.h"
#include "support/url/parser.h"
#include "support/url/percent_encoding.h"

namespace qelvo::url::detail {

namespace {

// ASCII ranges only, with no locale involved, so an accented letter never counts as a drive.
bool is_ascii_alpha(char32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// "C:" or "C|"; old file addresses wrote the colon as a bar.
bool is_drive_letter(std::string_view text) {
  return text.size() == 2 && is_ascii_alpha(static_cast<unsigned char>(text[0])) &&
         (text[1] == ':' || text[1] == '|');
}

bool is_normalized_drive_letter(std::string_view text) {
  return is_drive_letter(text) && text[1] == ':';
}

// Folds only A to Z by adding 32, so "%2E" equals "%2e" while bytes outside ASCII must match
// exactly.
bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

bool is_single_dot_segment(std::string_view segment) {
  return segment == "." || equals_ignoring_ascii_case(segment, "%2e");
}

// Either dot may be literal or escaped, and the hex digit may be in either case, so ".%2E" climbs
// a level just as ".." does.
bool is_double_dot_segment(std::string_view segment) {
  return segment == ".." || equals_ignoring_ascii_case(segment, ".%2e") ||
         equals_ignoring_ascii_case(segment, "%2e.") ||
         equals_ignoring_ascii_case(segment, "%2e%2e");
}

}  // namespace

// Looks ahead from pointer_ without consuming anything; a pointer at the end of the input gives an
// empty rest and false. The pair must fill a whole segment: "C:/x" and "C|" pass, "C:x" does not.
bool Parser::rest_starts_with_drive_letter() const {
  const std::u32string_view rest =
      std::u32string_view(input_).substr(static_cast<size_t>(pointer_));
  if (rest.size() < 2 || !is_ascii_alpha(rest[0]) || (rest[1] != ':' && rest[1] != '|')) {
    return false;
  }
  return rest.size() == 2 || rest[2] == '/' || rest[2] == '\\' || rest[2] == '?' || rest[2] == '#';
}

// Drops the last segment for "..". An empty path is left alone, so surplus ".." segments cannot
// climb above the root.
void Parser::shorten_path() {
  std::vector<std::string>& path = segments();
  // "file:///C:/.." stays on drive C.
  if (url_.scheme_ == "file" && path.size() == 1 && is_normalized_drive_letter(path[0])) return;
  if (!path.empty()) path.pop_back();
}

std::optional<UrlError> Parser::file(char32_t c) {
  url_.scheme_ = "file";
  url_.host_ = Host::empty();
  if (c == '/' || c == '\\') {
    state_ = State::kFileSlash;
    return std::nullopt;
  }
  if (base_ != nullptr && base_->scheme_ == "file") {
    // With a file base, the end of input or '#' keeps the base's path and query, and '?' keeps its
    // path.
    url_.host_ = base_->host_;
    url_.path_ = base_->path_;
    url_.query_ = base_->query_;
    if (c == '?') {
      start_query();
    } else if (c == '#') {
      start_fragment();
    } else if (c != kEof) {
      // Other text is a relative path, so the base's query goes and its last segment is replaced:
      // "c" against path "/a/b" gives "/a/c". If the text names a drive, the whole base path goes
      // instead, or the drive would land in the middle of it.
      url_.query_.reset();
      if (!rest_starts_with_drive_letter()) {
        shorten_path();
      } else {
        segments().clear();
      }
      state_ = State::kPath;
      // Stepping back lets the path state read this character again as the start of its first
      // segment.
      --pointer_;
    }
    return std::nullopt;
  }
  state_ = State::kPath;
  --pointer_;
  return std::nullopt;
}

std::optional<UrlError> Parser::file_slash(char32_t c) {
  if (c == '/' || c == '\\') {
    state_ = State::kFileHost;
    return std::nullopt;
  }
  if (base_ != nullptr && base_->scheme_ == "file") {
    // After a single slash the path is absolute, so only the base's host and possibly its drive
    // carry over, not its other segments or its query.
    url_.host_ = base_->host_;
    // "file:/x" against "file:///C:/y" stays on drive C.
    const auto base_segments = base_->path_segments();
    if (!rest_starts_with_drive_letter() && !base_segments.empty() &&
        is_normalized_drive_letter(base_segments[0])) {
      segments().push_back(base_segments[0]);
    }
  }
  state_ = State::kPath;
  --pointer_;
  return std::nullopt;
}

// Collects the host text up to a slash, '?', '#' or the end. A colon is collected like any other
// character, since no port is split off here; that is also how "C:" can reach the drive check.
std::optional<UrlError> Parser::file_host(char32_t c) {
  if (c != kEof && c != '/' && c != '\\' && c != '?' && c != '#') {
    unicode::append_utf8(buffer_, c);
    return std::nullopt;
  }
  // The delimiter is not part of the host, so it is left for the next state to read.
  --pointer_;
  if (is_drive_letter(buffer_)) {
    // "file://C:/x" names a drive, not a host: the path state takes the
    // buffer as its first segment.
    state_ = State::kPath;
    return std::nullopt;
  }
  if (buffer_.empty()) {
    url_.host_ = Host::empty();
  } else {
    auto parsed = parse_host(buffer_, HostSyntax::kSpecial);
    if (!parsed) return parsed.take_error();
    // "localhost" is stored as the empty host, so it compares and prints like an address with no
    // host text. host_ stays set, which keeps the "//" in the output.
    url_.host_ = parsed->name() == "localhost" ? Host::empty() : std::move(*parsed);
    // The path state appends to this same buffer, so leftover host text would become part of the
    // first segment.
    buffer_.clear();
  }
  state_ = State::kPathStart;
  return std::nullopt;
}

// A leading slash is consumed here because path() ends a segment at each slash and would otherwise
// store an empty one first. At the end of input a special scheme still goes through path(), which
// adds one empty segment and so gives "/"; other schemes keep an empty path.
std::optional<UrlError> Parser::path_start(char32_t c) {
  if (special()) {
    state_ = State::kPath;
    if (c != '/' && c != '\\') --pointer_;
  } else if (c == '?') {
    start_query();
  } else if (c == '#') {
    start_fragment();
  } else if (c != kEof) {
    state_ = State::kPath;
    if (c != '/') --pointer_;
  }
  return std::nullopt;
}

// Gathers one segment in buffer_, already encoded, and files it when a slash, '?', '#' or the end
// arrives. EncodeSet::kPath leaves '%' alone, so an escaped dot such as "%2e" reaches the dot
// checks unchanged.
std::optional<UrlError> Parser::path(char32_t c) {
  if (c != kEof && c != '?' && c != '#' && !is_slash(c)) {
    append_percent_encoded(buffer_, c, EncodeSet::kPath);
    return std::nullopt;
  }
  std::vector<std::string>& path = segments();
  if (is_double_dot_segment(buffer_)) {
    shorten_path();
    // A dot segment at the very end leaves an empty segment to keep the trailing slash: "/a/b/.."
    // drops "b", adds "" and prints "/a/". When a slash follows, the next segment takes that
    // place.
    if (!is_slash(c)) path.emplace_back();
  } else if (is_single_dot_segment(buffer_)) {
    if (!is_slash(c)) path.emplace_back();
  } else {
    // The bar becomes a colon before storing, because shorten_path() protects only the colon form.
    if (url_.scheme_ == "file" && path.empty() && is_drive_letter(buffer_)) buffer_[1] = ':';
    path.push_back(std::move(buffer_));
  }
  // Also needed after the move above, which leaves the string in an unspecified state.
  buffer_.clear();
  if (c == '?') start_query();
  if (c == '#') start_fragment();
  return std::nullopt;
}

// std::get throws if path_ holds segments, so the opaque string must be in place before this state
// is entered.
std::optional<UrlError> Parser::opaque_path(char32_t c) {
  std::string& path = std::get<std::string>(url_.path_);
  if (c == '?') {
    start_query();
  } else if (c == '#') {
    start_fragment();
  } else if (c == ' ') {
    // A space right before the query or fragment is escaped, so the path
    // keeps it when the query or fragment is later dropped.
    const bool before_suffix = remaining_starts_with('?') || remaining_starts_with('#');
    // Only the last of several spaces is escaped: "x", two spaces and then '?' is stored as "x
    // %20".
    path += before_suffix ? "%20" : " ";
  } else if (c != kEof) {
    append_percent_encoded(path, c, EncodeSet::kC0Control);
  }
  return std::nullopt;
}

std::optional<UrlError> Parser::query(char32_t c) {
  if (c == '#') {
    start_fragment();
  } else if (c != kEof) {
    // Special schemes also escape the apostrophe, as "%27". query_ must already hold a string,
    // since it is dereferenced unchecked.
    const EncodeSet set = special() ? EncodeSet::kSpecialQuery : EncodeSet::kQuery;
    append_percent_encoded(*url_.query_, c, set);
  }
  return std::nullopt;
}

std::optional<UrlError> Parser::fragment(char32_t c) {
  if (c != kEof) append_percent_encoded(*url_.fragment_, c, EncodeSet::kFragment);
  return std::nullopt;
}

}  // namespace qelvo::url::detail
