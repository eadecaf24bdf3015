#include "shell/win32/runtime_loader.h"

#include <objbase.h>

#include <optional>

#include "shell/win32/loader_overrides.h"
#include "shell/win32/runtime_search.h"
#include "shell/win32/system_functions.h"

namespace qelvo::shell::win32 {

namespace {

// A library named by its full path, its own folder searched for what it
// needs. Neither library is ever freed: the runtime keeps calling into it.
Result<FARPROC, std::string> load_entry(const std::wstring& library, const char* entry,
                                        const std::string& named) {
  const HMODULE module = LoadLibraryExW(library.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!module) return fail(named + " could not be loaded: " + system_error_text(GetLastError()));
  const FARPROC found = GetProcAddress(module, entry);
  if (!found) return fail(named + " has no " + entry);
  return found;
}

Result<std::string, std::string> start_with_loader(
    const std::wstring& loader, LPCWSTR user_data_folder,
    wv2::ICoreWebView2EnvironmentOptions* options,
    wv2::ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
  const std::string named = "WebView2Loader.dll";
  auto entry = load_entry(loader, wv2::kCreateEnvironmentExport, named);
  if (!entry) return fail(entry.error());
  auto* create = reinterpret_cast<wv2::CreateEnvironmentWithOptionsFn*>(
      reinterpret_cast<void*>(entry.value()));
  // The loader reads its own variables and policies.
  const HRESULT started = create(nullptr, user_data_folder, options, handler);
  if (FAILED(started)) return fail(named + ": " + hresult_text(started));
  return named;
}

// The loader's overrides, applied as the loader applies them: a named data
// folder replaces the program's, extra switches follow the program's own.
std::optional<std::wstring> apply_overrides(const LoaderOverrides& overrides,
                                            LPCWSTR user_data_folder,
                                            wv2::ICoreWebView2EnvironmentOptions* options) {
  if (options && overrides.additional_arguments && !overrides.additional_arguments->value.empty()) {
    LPWSTR own = nullptr;
    std::wstring arguments;
    if (SUCCEEDED(options->get_AdditionalBrowserArguments(&own)) && own) arguments = own;
    CoTaskMemFree(own);
    if (!arguments.empty()) arguments += L' ';
    arguments += overrides.additional_arguments->value;
    options->put_AdditionalBrowserArguments(arguments.c_str());
  }
  if (overrides.user_data_folder && !overrides.user_data_folder->value.empty()) {
    return overrides.user_data_folder->value;
  }
  if (user_data_folder) return std::wstring(user_data_folder);
  return std::nullopt;
}

Result<std::string, std::string> start_built_in(
    LPCWSTR user_data_folder, wv2::ICoreWebView2EnvironmentOptions* options,
    wv2::ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
  const LoaderOverrides overrides = read_loader_overrides();
  auto found = find_runtime(overrides);
  if (!found) return fail(found.error());
  const RuntimeInstall& runtime = found.value();
  auto entry = load_entry(runtime.library, wv2::kCreateEnvironmentInternalExport,
                          runtime.description + " (" + to_utf8(runtime.library) + ")");
  if (!entry) return fail(entry.error());
  auto* create =
      reinterpret_cast<wv2::CreateEnvironmentInternalFn*>(reinterpret_cast<void*>(entry.value()));
  const auto data_folder = apply_overrides(overrides, user_data_folder, options);
  // As the loader does: a runtime already running for this data folder
  // takes the request over instead of failing it.
  const HRESULT started = create(true, runtime.runtime_type,
                                 data_folder ? data_folder->c_str() : nullptr, options, handler);
  if (FAILED(started)) return fail(runtime.description + ": " + hresult_text(started));
  return runtime.description;
}

}  // namespace

Result<std::string, std::string> start_environment(
    LPCWSTR user_data_folder, wv2::ICoreWebView2EnvironmentOptions* options,
    wv2::ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
  // The loader only ever from the program's own folder, never from the
  // working directory or the search path.
  const std::wstring folder = executable_folder();
  if (!folder.empty()) {
    const std::wstring loader = folder + L"\\" + wv2::kLoaderFileName;
    if (is_file(loader)) return start_with_loader(loader, user_data_folder, options, handler);
  }
  return start_built_in(user_data_folder, options, handler);
}

}  // namespace qelvo::shell::win32
