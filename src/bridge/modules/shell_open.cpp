#include "bridge/modules/shell_open.h"

#include "support/unicode/unicode.h"

namespace qelvo::bridge {
namespace {

std::string open_failure(std::string_view detail) {
  return "shell error: failed to open: " + std::string(detail);
}

std::string io_failure(std::string_view cause) {
  return open_failure("Scoped shell IO error: " + std::string(cause));
}

}  // namespace

std::optional<std::string> program_for(std::string_view with) {
  struct Program {
    std::string_view name;
    std::string_view program;
  };
  static constexpr Program kPrograms[] = {
      {"open", "open"},
      {"start", "start"},
      {"xdg-open", "xdg-open"},
      {"gio", "gio"},
      {"gnome-open", "gnome-open"},
      {"kde-open", "kde-open"},
      {"wslview", "wslview"},
      {"firefox", "firefox"},
      {"chrome", "google-chrome"},
      {"google chrome", "google-chrome"},
      {"chromium", "chromium"},
      {"safari", "safari"},
  };
  const std::string lower = unicode::to_lower(with);
  for (const Program& entry : kPrograms) {
    if (entry.name == lower) return std::string(entry.program);
  }
  return std::nullopt;
}

Result<json::Value, std::string> open_address(BridgeHost& host, const OpenAddress& request) {
  // The program name is checked before the address, so a page learns of a
  // misspelt browser even when its address would be refused as well.
  std::optional<std::string> program;
  if (request.with) {
    program = program_for(*request.with);
    if (!program) return fail("unknown program name: " + *request.with);
  }

  // The address is the one argument the system gets, hence position 0.
  if (const auto& pattern = host.settings().open_scope.open_pattern;
      pattern && !pattern->search(request.path)) {
    return fail(open_failure(
        "Scoped command argument at position 0 was found, but failed regex validation " +
        pattern->pattern()));
  }

  // The system takes the address as a zero-terminated text, which would end
  // it early.
  if (request.path.find('\0') != std::string::npos) {
    return fail(io_failure("path contains NUL byte(s)"));
  }

  if (auto opened = host.open_external(request.path, program); !opened) {
    return fail(io_failure(opened.error()));
  }
  return json::Value(nullptr);
}

}  // namespace qelvo::bridge
