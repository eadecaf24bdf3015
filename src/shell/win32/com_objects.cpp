/*
 * Holds the environment options and exchanges them with the web view runtime across the COM
 * boundary. A text that is put is copied into the object, and a text that is read goes out as a
 * fresh allocation, so neither side keeps a pointer into the other's memory.
 */
#include "shell/win32/com_objects.h"

#include <cwchar>

namespace qelvo::shell::win32 {

namespace {

// The runtime frees what it is handed with CoTaskMemFree; a text never set
// is answered as null, like Microsoft's own options object does.
HRESULT hand_out(const std::optional<std::wstring>& text, LPWSTR* value) {
  if (!value) return E_POINTER;
  *value = nullptr;
  if (!text) return S_OK;
  // The count includes the terminator: "en" needs three units, six bytes with Windows' two-byte
  // wchar_t. A text set to empty still gets an allocation, which keeps it distinct from one never
  // set.
  const size_t bytes = (text->size() + 1) * sizeof(wchar_t);
  auto* copy = static_cast<wchar_t*>(CoTaskMemAlloc(bytes));
  if (!copy) return E_OUTOFMEMORY;
  std::wmemcpy(copy, text->c_str(), text->size() + 1);
  *value = copy;
  return S_OK;
}

// Null puts an option back to unset; it must be caught here because building a wstring from null
// is undefined.
std::optional<std::wstring> keep(LPCWSTR value) {
  if (!value) return std::nullopt;
  return std::wstring(value);
}

}  // namespace

HRESULT EnvironmentOptions::get_AdditionalBrowserArguments(LPWSTR* value) {
  return hand_out(browser_arguments_, value);
}
HRESULT EnvironmentOptions::put_AdditionalBrowserArguments(LPCWSTR value) {
  browser_arguments_ = keep(value);
  return S_OK;
}
HRESULT EnvironmentOptions::get_Language(LPWSTR* value) {
  return hand_out(language_, value);
}
HRESULT EnvironmentOptions::put_Language(LPCWSTR value) {
  language_ = keep(value);
  return S_OK;
}
HRESULT EnvironmentOptions::get_TargetCompatibleBrowserVersion(LPWSTR* value) {
  return hand_out(target_version_, value);
}
HRESULT EnvironmentOptions::put_TargetCompatibleBrowserVersion(LPCWSTR value) {
  target_version_ = keep(value);
  return S_OK;
}
HRESULT EnvironmentOptions::get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) {
  if (!allow) return E_POINTER;
  *allow = single_sign_on_;
  return S_OK;
}
HRESULT EnvironmentOptions::put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL allow) {
  single_sign_on_ = allow;
  return S_OK;
}

}  // namespace qelvo::shell::win32
