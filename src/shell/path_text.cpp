#include "shell/path_text.h"

#include <vector>

namespace qelvo::shell {

namespace {

bool is_separator(char c) {
#ifdef _WIN32
  return c == '/' || c == '\\';
#else
  return c == '/';
#endif
}

// The length of the root name that leads `path`: a drive ("C:") or a share's
// server ("//server", "\\?"), on Windows; POSIX has none.
size_t root_name_length(std::string_view path) {
#ifdef _WIN32
  if (path.size() >= 2 && path[1] == ':' &&
      ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'))) {
    return 2;
  }
  if (path.size() >= 3 && is_separator(path[0]) && is_separator(path[1]) &&
      !is_separator(path[2])) {
    size_t end = 2;
    while (end < path.size() && !is_separator(path[end])) ++end;
    return end;
  }
#else
  (void)path;
#endif
  return 0;
}

// The root of a generic path: its root name and, if one follows, the "/".
size_t root_length(std::string_view path) {
  const size_t name = root_name_length(path);
  return name < path.size() && path[name] == '/' ? name + 1 : name;
}

}  // namespace

std::string joined_path(std::string_view folder, std::string_view name) {
  std::string path(folder);
  if (!path.empty() && !is_separator(path.back())) path += kPathSeparator;
  while (!name.empty() && is_separator(name.front())) name.remove_prefix(1);
  path += name;
  return path;
}

std::string normal_path(std::string_view path) {
  if (path.empty()) return {};
  const size_t name_length = root_name_length(path);
  std::string root(path.substr(0, name_length));
  for (char& c : root) {
    if (is_separator(c)) c = '/';
  }
  std::string_view rest = path.substr(name_length);
  const bool rooted = !rest.empty() && is_separator(rest.front());
  if (rooted) root += '/';

  std::vector<std::string_view> names;
  bool closing_separator = false;
  while (!rest.empty()) {
    while (!rest.empty() && is_separator(rest.front())) rest.remove_prefix(1);
    if (rest.empty()) break;
    size_t end = 0;
    while (end < rest.size() && !is_separator(rest[end])) ++end;
    const std::string_view name = rest.substr(0, end);
    rest.remove_prefix(end);
    // What the last name leaves behind: "a/." and "a/b/.." are the folder "a/".
    closing_separator = !rest.empty();
    if (name == ".") {
      closing_separator = true;
    } else if (name == "..") {
      if (!names.empty() && names.back() != "..") {
        names.pop_back();
        closing_separator = true;
      } else if (!rooted) {
        names.push_back(name);
        closing_separator = false;
      }
    } else {
      names.push_back(name);
    }
  }

  std::string normal = root;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) normal += '/';
    normal += names[i];
  }
  if (closing_separator && !names.empty() && names.back() != "..") normal += '/';
  return normal.empty() ? "." : normal;
}

std::string_view parent_path(std::string_view normal) {
  const size_t root = root_length(normal);
  if (normal.size() <= root) return normal;
  const size_t slash = normal.rfind('/');
  // A name right after the root has the root as its parent.
  if (slash == std::string_view::npos || slash < root) return normal.substr(0, root);
  return normal.substr(0, slash);
}

bool ends_in_name(std::string_view normal) {
  return normal.size() > root_length(normal) && normal.back() != '/';
}

std::string_view without_closing_separator(std::string_view normal) {
  if (normal.size() > root_length(normal) && normal.back() == '/') normal.remove_suffix(1);
  return normal;
}

}  // namespace qelvo::shell
