#include "shell/win32/runtime_search.h"

#include <windows.h>

#include <array>
#include <cwchar>
#include <cwctype>
#include <optional>
#include <string_view>
#include <vector>

#include "shell/win32/registry_values.h"
#include "shell/win32/system_functions.h"
#include "shell/windows_path.h"

namespace qelvo::shell::win32 {

namespace {

// Where Microsoft's updater records each channel's install: the value
// `EBWebView` holds the version folder, whose name is the version.
constexpr const wchar_t* kClientStateKey = L"Software\\Microsoft\\EdgeUpdate\\ClientState\\";
constexpr const wchar_t* kInstallValue = L"EBWebView";

struct Channel {
  const char* name;
  const wchar_t* client_id;
};

// Most stable first. Edge's own stable browser is not among them: WebView2
// may not use it.
constexpr std::array<Channel, 4> kChannels{{
    {"Stable", L"{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}"},
    {"Beta", L"{2CD8A007-E189-409D-A2C8-9AF4EF3C72AA}"},
    {"Dev", L"{0D50BFEC-CD6A-4F9A-964C-C7416E3ACB10}"},
    {"Canary", L"{65C35B14-6C1D-4122-AC46-7148CC9D6497}"},
}};

// Machine-wide before the current user's, as Microsoft's reference for the
// loader has said since 0.9.579 (its earliest pages said the reverse, and
// one public reimplementation still does). Channels stay the outer loop, so
// a user's preview install never beats a machine-wide stable one.
struct Root {
  HKEY key;
  REGSAM view;
  const char* name;
};
const std::array<Root, 2> kRoots{{
    {HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY, "machine-wide"},
    {HKEY_CURRENT_USER, 0, "for the current user"},
}};

// The runtime ships one library per process architecture; ours decides.
#if defined(__aarch64__) || defined(_M_ARM64)
constexpr const wchar_t* kLibraryInFolder = L"EBWebView\\arm64\\EmbeddedBrowserWebView.dll";
#elif defined(__x86_64__) || defined(_M_X64)
constexpr const wchar_t* kLibraryInFolder = L"EBWebView\\x64\\EmbeddedBrowserWebView.dll";
#else
constexpr const wchar_t* kLibraryInFolder = L"EBWebView\\x86\\EmbeddedBrowserWebView.dll";
#endif

using Version = std::array<unsigned long, 4>;

// "a.b.c.d", four runs of digits.
std::optional<Version> parse_version(std::wstring_view text) {
  Version version{};
  size_t part = 0;
  size_t digits = 0;
  for (wchar_t c : text) {
    if (c == L'.') {
      if (digits == 0 || ++part == version.size()) return std::nullopt;
      digits = 0;
    } else if (c >= L'0' && c <= L'9' && digits < 9) {
      version[part] = version[part] * 10 + static_cast<unsigned long>(c - L'0');
      ++digits;
    } else {
      return std::nullopt;
    }
  }
  if (digits == 0 || part != version.size() - 1) return std::nullopt;
  return version;
}

std::wstring without_trailing_slashes(std::wstring path) {
  while (path.size() > 3 && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
  return path;
}

std::wstring library_in(const std::wstring& folder) {
  return without_trailing_slashes(folder) + L"\\" + kLibraryInFolder;
}

std::optional<std::wstring> install_folder(const Root& root, const Channel& channel) {
  auto folder = registry_text(root.key, std::wstring(kClientStateKey) + channel.client_id,
                              kInstallValue, root.view);
  if (folder && folder->empty()) return std::nullopt;
  return folder;
}

std::wstring hex4(unsigned value) {
  static constexpr wchar_t kDigits[] = L"0123456789ABCDEF";
  std::wstring text(4, L'0');
  for (int at = 3; at >= 0; --at, value >>= 4) text[static_cast<size_t>(at)] = kDigits[value & 15];
  return text;
}

// The product version in the string table of each language the record
// lists, in its order: runtimes are not built in US English only.
std::optional<Version> string_version(const std::vector<BYTE>& record) {
  struct Translation {
    WORD language;
    WORD code_page;
  };
  void* found = nullptr;
  UINT bytes = 0;
  if (!VerQueryValueW(record.data(), L"\\VarFileInfo\\Translation", &found, &bytes)) {
    return std::nullopt;
  }
  const auto* translations = static_cast<const Translation*>(found);
  for (UINT i = 0; i < bytes / sizeof(Translation); ++i) {
    const std::wstring path = L"\\StringFileInfo\\" + hex4(translations[i].language) +
                              hex4(translations[i].code_page) + L"\\ProductVersion";
    void* text = nullptr;
    UINT length = 0;  // characters, with the terminator when there is one
    if (!VerQueryValueW(record.data(), path.c_str(), &text, &length) || length == 0) continue;
    std::wstring version(static_cast<const wchar_t*>(text), length);
    version.resize(std::wcslen(version.c_str()));
    if (const auto parsed = parse_version(version)) return parsed;
  }
  return std::nullopt;
}

// The version a library's resources give, as the loader reads it for a
// fixed folder; else the record's fixed part, which every record has.
std::optional<Version> product_version(const std::wstring& library) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(library.c_str(), &ignored);
  if (size == 0) return std::nullopt;
  std::vector<BYTE> record(size);
  if (!GetFileVersionInfoW(library.c_str(), 0, size, record.data())) return std::nullopt;
  if (const auto version = string_version(record)) return version;
  void* found = nullptr;
  UINT bytes = 0;
  if (!VerQueryValueW(record.data(), L"\\", &found, &bytes) || bytes < sizeof(VS_FIXEDFILEINFO)) {
    return std::nullopt;
  }
  const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(found);
  if (fixed->dwSignature != 0xFEEF04BD) return std::nullopt;
  return Version{HIWORD(fixed->dwProductVersionMS), LOWORD(fixed->dwProductVersionMS),
                 HIWORD(fixed->dwProductVersionLS), LOWORD(fixed->dwProductVersionLS)};
}

std::string version_text(const Version& version) {
  return std::to_string(version[0]) + "." + std::to_string(version[1]) + "." +
         std::to_string(version[2]) + "." + std::to_string(version[3]);
}

std::wstring trimmed(const std::wstring& value) {
  const size_t start = value.find_first_not_of(L" \t");
  if (start == std::wstring::npos) return {};
  return value.substr(start, value.find_last_not_of(L" \t") - start + 1);
}

// An entry of the release-channel set: the channel's index, 0 (Stable) to 3
// (Canary); anything else counts as Stable.
size_t channel_index(const std::wstring& entry) {
  const std::wstring index = trimmed(entry);
  if (index.size() == 1 && index[0] >= L'0' && index[0] < L'0' + kChannels.size()) {
    return static_cast<size_t>(index[0] - L'0');
  }
  return 0;
}

// Which channels to look in, in order, and the setting that asked for it.
struct ChannelPlan {
  std::vector<Channel> channels;
  std::string asked_by;
};

ChannelPlan plan_channels(const LoaderOverrides& overrides) {
  ChannelPlan plan;
  std::array<bool, kChannels.size()> wanted{};
  const auto& set = overrides.release_channels;
  if (set && !trimmed(set->value).empty()) {
    // Indices separated by commas; an entry that names no channel counts
    // as Stable.
    size_t start = 0;
    while (start <= set->value.size()) {
      size_t comma = set->value.find(L',', start);
      if (comma == std::wstring::npos) comma = set->value.size();
      wanted[channel_index(set->value.substr(start, comma - start))] = true;
      start = comma + 1;
    }
    plan.asked_by = set->source;
  } else {
    wanted.fill(true);
  }
  // The current setting, else the older one it replaced.
  const auto& order = overrides.channel_search_kind ? overrides.channel_search_kind
                                                    : overrides.release_channel_preference;
  const bool least_stable_first = order && trimmed(order->value) == L"1";
  if (least_stable_first) plan.asked_by += (plan.asked_by.empty() ? "" : " and ") + order->source;
  for (size_t i = 0; i < kChannels.size(); ++i) {
    const size_t at = least_stable_first ? kChannels.size() - 1 - i : i;
    if (wanted[at]) plan.channels.push_back(kChannels[at]);
  }
  return plan;
}

// A relative folder is taken from the program's folder.
std::wstring absolute_folder(const std::wstring& folder) {
  const bool drive =
      folder.size() >= 3 && folder[1] == L':' && (folder[2] == L'\\' || folder[2] == L'/');
  const bool share = folder.size() >= 2 && (folder[0] == L'\\' || folder[0] == L'/') &&
                     (folder[1] == L'\\' || folder[1] == L'/');
  if (drive || share) return folder;
  return executable_folder() + L"\\" + folder;
}

bool is_edge_browser_folder(std::wstring folder) {
  for (auto& c : folder) c = c == L'/' ? L'\\' : static_cast<wchar_t>(std::towlower(c));
  return (folder + L"\\").find(L"\\edge\\application\\") != std::wstring::npos;
}

std::string text(const std::wstring& wide) {
  return to_utf8(wide);
}

Result<RuntimeInstall, std::string> fixed_runtime(const LoaderOverride& named) {
  const std::wstring folder = without_trailing_slashes(absolute_folder(named.value));
  const std::string where =
      "the WebView2 runtime folder " + text(folder) + " (named by " + named.source + ")";
  if (is_edge_browser_folder(folder)) {
    return fail(where + " is Microsoft Edge's own, which WebView2 cannot use: " +
                hresult_text(HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED)));
  }
  // The library loader would resolve the rest against the current folder.
  if (!is_full_windows_path(std::u16string(folder.begin(), folder.end()))) {
    return fail(where + " is not a full path");
  }
  const std::wstring library = library_in(folder);
  if (!is_file(library)) return fail(where + " has no " + text(kLibraryInFolder));
  const auto version = product_version(library);
  if (version && *version < *parse_version(kOldestUsableRuntime)) {
    return fail(where + " holds runtime " + version_text(*version) + ", older than " +
                text(kOldestUsableRuntime));
  }
  return RuntimeInstall{library, 1, where};
}

Result<RuntimeInstall, std::string> installed_runtime(const LoaderOverrides& overrides) {
  const ChannelPlan plan = plan_channels(overrides);
  const Version floor = *parse_version(kOldestUsableRuntime);
  std::string searched;
  std::string passed_over;
  for (const Channel& channel : plan.channels) {
    searched += (searched.empty() ? "" : ", ") + std::string(channel.name);
    for (const Root& root : kRoots) {
      const auto folder = install_folder(root, channel);
      if (!folder) continue;
      const std::wstring version_folder = without_trailing_slashes(*folder);
      const std::wstring name = version_folder.substr(version_folder.find_last_of(L"\\/") + 1);
      const auto version = parse_version(name);
      const std::string install = std::string(channel.name) + " " + root.name;
      const std::wstring library = library_in(version_folder);
      std::string skipped;
      // The library loader would resolve it against the current folder,
      // wherever that is.
      if (!is_full_windows_path(std::u16string(version_folder.begin(), version_folder.end()))) {
        skipped = install + " at " + text(version_folder) + " is not a full path";
      } else if (!version) {
        skipped = install + " at " + text(version_folder) + " has no version in its name";
      } else if (*version < floor) {
        skipped = install + " " + text(name) + " is older than " + text(kOldestUsableRuntime);
      } else if (!is_file(library)) {
        skipped = install + " " + text(name) + " has no " + text(library);
      } else {
        return RuntimeInstall{library, 0,
                              "the WebView2 runtime " + text(name) + " (" + install + ")"};
      }
      passed_over += "; " + skipped;
    }
  }
  std::string report =
      "no WebView2 runtime was found: WebView2Loader.dll is not in the "
      "program's folder, and no usable runtime is installed (looked in " +
      (searched.empty() ? std::string("no channel") : searched);
  if (!plan.asked_by.empty()) report += ", as " + plan.asked_by + " asks";
  report += ", machine-wide, then for the current user" + passed_over +
            "). Install the WebView2 runtime; Windows 7 needs runtime 109.";
  return fail(report);
}

}  // namespace

Result<RuntimeInstall, std::string> find_runtime(const LoaderOverrides& overrides) {
  // A named folder wins over every channel, whatever the channel settings.
  // Empty means "the installed runtime", as for the loader.
  if (overrides.browser_folder && !overrides.browser_folder->value.empty()) {
    return fixed_runtime(*overrides.browser_folder);
  }
  return installed_runtime(overrides);
}

}  // namespace qelvo::shell::win32
