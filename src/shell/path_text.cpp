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

#ifdef _WIN32
bool is_drive(std::string_view text) {
  return text.size() >= 2 && text[1] == ':' &&
         ((text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z'));
}

// The end of the name that starts at `from`, past any separators before it.
size_t end_of_name(std::string_view path, size_t from) {
  while (from < path.size() && is_separator(path[from])) ++from;
  while (from < path.size() && !is_separator(path[from])) ++from;
  return from;
}
#endif

// The length of the root name that leads `path`: on Windows a drive ("C:"),
// a share ("//server/share") or a device path with what it names
// ("//?/C:", "//?/UNC/server/share", "//?/Volume{...}"); POSIX has none.
// Windows never lets ".." climb out of a share or a device path, so the
// whole of it is the root, not only the server.
size_t root_name_length(std::string_view path) {
#ifdef _WIN32
  if (is_drive(path)) return 2;
  if (path.size() >= 3 && is_separator(path[0]) && is_separator(path[1]) &&
      !is_separator(path[2])) {
    const size_t server = end_of_name(path, 2);
    const std::string_view first = path.substr(2, server - 2);
    if (first != "?" && first != ".") return end_of_name(path, server);
    const size_t device = end_of_name(path, server);
    size_t start = server;
    while (start < device && is_separator(path[start])) ++start;
    const std::string_view named = path.substr(start, device - start);
    if (named.size() == 3 && (named[0] == 'U' || named[0] == 'u') &&
        (named[1] == 'N' || named[1] == 'n') && (named[2] == 'C' || named[2] == 'c')) {
      return end_of_name(path, end_of_name(path, device));
    }
    return device;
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
  // The root name with "/" for its separators, a run of them one, except the
  // two that open a share or a device path.
  std::string root;
  for (size_t i = 0; i < name_length; ++i) {
    if (!is_separator(path[i])) {
      root += path[i];
    } else if (i < 2 || root.back() != '/') {
      root += '/';
    }
  }
  std::string_view rest = path.substr(name_length);
  const bool rooted = !rest.empty() && is_separator(rest.front());
  if (rooted) root += '/';
  // A share or a device path is always a full path: nothing climbs over it.
  const bool full = rooted || (root.size() > 2 && root[0] == '/' && root[1] == '/');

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
      } else if (!full) {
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
