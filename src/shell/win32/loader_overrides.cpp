#include "shell/win32/loader_overrides.h"

#include <objbase.h>

#include <vector>

#include "shell/win32/registry_values.h"
#include "shell/win32/system_functions.h"

namespace qelvo::shell::win32 {

namespace {

constexpr const wchar_t* kPolicyKey = L"Software\\Policies\\Microsoft\\Edge\\WebView2\\";
constexpr LONG kAppModelErrorNoApplication = 15703;  // APPMODEL_ERROR_NO_APPLICATION

struct Root {
  HKEY key;
  const char* name;
};

std::optional<std::wstring> variable(const wchar_t* name) {
  SetLastError(ERROR_SUCCESS);
  DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
  if (size == 0) {
    if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
    return std::wstring();
  }
  std::wstring value(size, L'\0');
  size = GetEnvironmentVariableW(name, value.data(), size);
  value.resize(size);
  return value;
}

// The process's AppUserModelID, when it has one: from the package on
// Windows 8 and later, else the one the process set for itself.
std::optional<std::wstring> app_user_model_id() {
  using PackagedId = LONG WINAPI(UINT32*, PWSTR);
  if (auto* packaged =
          system_function<PackagedId>(L"kernel32.dll", "GetCurrentApplicationUserModelId")) {
    wchar_t id[256] = {};
    UINT32 length = 256;
    const LONG result = packaged(&length, id);
    if (result == ERROR_SUCCESS && id[0]) return std::wstring(id);
    if (result != kAppModelErrorNoApplication) return std::nullopt;
  }
  using ExplicitId = HRESULT WINAPI(PWSTR*);
  auto* explicit_id =
      system_function<ExplicitId>(L"shell32.dll", "GetCurrentProcessExplicitAppUserModelID");
  PWSTR id = nullptr;
  if (!explicit_id || FAILED(explicit_id(&id)) || !id) return std::nullopt;
  std::wstring copy(id);
  CoTaskMemFree(id);
  if (copy.empty()) return std::nullopt;
  return copy;
}

std::wstring executable_name() {
  const std::wstring path = executable_path();
  const size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

class Lookup {
 public:
  Lookup() {
    if (auto id = app_user_model_id()) app_ids_.push_back(*id);
    app_ids_.push_back(executable_name());
  }

  // The variable, else the policy: machine-wide before the user's, and
  // within one root the program's own entries (AppUserModelID, then file
  // name) before the one for every program ("*"), where allowed.
  std::optional<LoaderOverride> find(const wchar_t* variable_name, const wchar_t* setting,
                                     bool any_program_allowed) const {
    if (auto value = variable(variable_name)) return LoaderOverride{*value, to_utf8(variable_name)};
    const std::wstring key = std::wstring(kPolicyKey) + setting;
    for (const Root& root : {Root{HKEY_LOCAL_MACHINE, "HKLM"}, Root{HKEY_CURRENT_USER, "HKCU"}}) {
      std::vector<std::wstring> names = app_ids_;
      if (any_program_allowed) names.push_back(L"*");
      for (const auto& name : names) {
        if (auto value = registry_text(root.key, key, name.c_str())) {
          return LoaderOverride{
              *value, "policy " + to_utf8(setting) + " (" + root.name + ", " + to_utf8(name) + ")"};
        }
      }
    }
    return std::nullopt;
  }

 private:
  std::vector<std::wstring> app_ids_;
};

}  // namespace

LoaderOverrides read_loader_overrides() {
  const Lookup lookup;
  LoaderOverrides found;
  found.browser_folder =
      lookup.find(L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", L"BrowserExecutableFolder", true);
  // A data folder shared by every program would mix their profiles; the
  // loader takes it only for a named program.
  found.user_data_folder = lookup.find(L"WEBVIEW2_USER_DATA_FOLDER", L"UserDataFolder", false);
  found.additional_arguments =
      lookup.find(L"WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS", L"AdditionalBrowserArguments", true);
  found.channel_search_kind =
      lookup.find(L"WEBVIEW2_CHANNEL_SEARCH_KIND", L"ChannelSearchKind", true);
  found.release_channels = lookup.find(L"WEBVIEW2_RELEASE_CHANNELS", L"ReleaseChannels", true);
  found.release_channel_preference =
      lookup.find(L"WEBVIEW2_RELEASE_CHANNEL_PREFERENCE", L"ReleaseChannelPreference", true);
  return found;
}

}  // namespace qelvo::shell::win32
