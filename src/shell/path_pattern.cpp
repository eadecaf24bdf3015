/*
 * Matches a path against a wildcard pattern by splitting both at "/" and walking the two lists of
 * names together, with a second recursive matcher for the characters inside one name. Both
 * recursions let a star take nothing first, then one more item on each failure. The pieces are
 * views into the caller's texts, so nothing is copied.
 */
#include "shell/path_pattern.h"

#include <vector>

namespace qelvo::shell {

namespace {

std::vector<std::string_view> components(std::string_view path) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (size_t i = 0; i <= path.size(); ++i) {
    // The end of the text closes a name too, and empty names are kept: "/a" gives "" and "a", "a/"
    // gives "a" and "".
    if (i == path.size() || path[i] == '/') {
      parts.push_back(path.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

// `[...]` at the start of `pattern` against `c`; the class's length in
// `length`. An unclosed "[" is a literal character.
bool class_matches(std::string_view pattern, char c, size_t& length) {
  size_t i = 1;
  const bool negated = i < pattern.size() && (pattern[i] == '!' || pattern[i] == '^');
  if (negated) ++i;
  bool found = false;
  const size_t first = i;
  // A "]" in first place is a member, not the end: "[]a]" takes "]" or "a".
  for (; i < pattern.size() && (pattern[i] != ']' || i == first); ++i) {
    if (i + 2 < pattern.size() && pattern[i + 1] == '-' && pattern[i + 2] != ']') {
      if (pattern[i] <= c && c <= pattern[i + 2]) found = true;
      i += 2;
    } else if (pattern[i] == c) {
      found = true;
    }
  }
  if (i >= pattern.size()) {
    length = 1;
    return c == '[';
  }
  length = i + 1;
  return found != negated;
}

bool name_matches(std::string_view pattern, std::string_view name) {
  if (pattern.empty()) return name.empty();
  if (pattern.front() == '*') {
    for (size_t skip = 0; skip <= name.size(); ++skip) {
      if (name_matches(pattern.substr(1), name.substr(skip))) return true;
    }
    return false;
  }
  if (name.empty()) return false;
  size_t length = 1;
  if (pattern.front() == '?') {
    // one character, whatever it is
  } else if (pattern.front() == '[') {
    if (!class_matches(pattern, name.front(), length)) return false;
  } else if (pattern.front() != name.front()) {
    return false;
  }
  return name_matches(pattern.substr(length), name.substr(1));
}

// "." and ".." are steps in a path, not hidden names.
bool hidden(std::string_view name) {
  return !name.empty() && name.front() == '.' && name != "." && name != "..";
}

bool components_match(const std::vector<std::string_view>& pattern, size_t p,
                      const std::vector<std::string_view>& path, size_t n, bool literal_dot) {
  if (p == pattern.size()) return n == path.size();
  if (pattern[p] == "**") {
    for (size_t skip = n; skip <= path.size(); ++skip) {
      if (components_match(pattern, p + 1, path, skip, literal_dot)) return true;
      if (skip < path.size() && literal_dot && hidden(path[skip])) return false;
    }
    return false;
  }
  if (n == path.size()) return false;
  if (literal_dot && hidden(path[n]) && !pattern[p].starts_with('.')) return false;
  return name_matches(pattern[p], path[n]) &&
         components_match(pattern, p + 1, path, n + 1, literal_dot);
}

}  // namespace

bool path_matches(std::string_view pattern, std::string_view path, bool literal_leading_dot) {
  return components_match(components(pattern), 0, components(path), 0, literal_leading_dot);
}

}  // namespace qelvo::shell
