#include "shell/win32/registry_values.h"

#include "shell/registry_text.h"

namespace qelvo::shell::win32 {

namespace {

// A writer that keeps growing the value faster than we read it is not
// waited for forever.
constexpr int kReadAttempts = 16;

std::optional<std::wstring> expanded(const std::wstring& text) {
  // The size asked for may change too, when a variable changes meanwhile.
  std::wstring out(text.size() + 1, L'\0');
  for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
    const DWORD needed =
        ExpandEnvironmentStringsW(text.c_str(), out.data(), static_cast<DWORD>(out.size()));
    if (needed == 0) return std::nullopt;
    if (needed <= out.size()) {
      out.resize(needed - 1);  // the count includes the terminator
      return out;
    }
    out.assign(needed, L'\0');
  }
  return std::nullopt;
}

}  // namespace

std::optional<RegistryValue> read_registry_value(const RegistryQuery& query) {
  RegistryValue value;
  DWORD bytes = 0;
  LONG result = query(&value.type, nullptr, &bytes);
  for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
    if (result != ERROR_SUCCESS && result != ERROR_MORE_DATA) return std::nullopt;
    value.data.assign(bytes, 0);
    DWORD read = bytes;
    result = query(&value.type, value.data.empty() ? nullptr : value.data.data(), &read);
    if (result == ERROR_SUCCESS && read <= value.data.size()) {
      value.data.resize(read);
      return value;
    }
    // Grown since: `read` is the size it has now.
    bytes = read;
  }
  return std::nullopt;
}

std::optional<std::wstring> registry_text(HKEY root, const std::wstring& key, const wchar_t* name,
                                          REGSAM view) {
  HKEY opened = nullptr;
  if (RegOpenKeyExW(root, key.c_str(), 0, KEY_QUERY_VALUE | view, &opened) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  const auto value = read_registry_value([&](DWORD* type, BYTE* data, DWORD* bytes) {
    return RegQueryValueExW(opened, name, nullptr, type, data, bytes);
  });
  RegCloseKey(opened);
  if (!value) return std::nullopt;
  if (value->type == REG_DWORD && value->data.size() == sizeof(DWORD)) {
    DWORD number = 0;
    CopyMemory(&number, value->data.data(), sizeof(number));
    return std::to_wstring(number);
  }
  if (value->type != REG_SZ && value->type != REG_EXPAND_SZ) return std::nullopt;
  const std::u16string units = text_from_registry_bytes(value->data);
  std::wstring text(units.begin(), units.end());
  if (value->type == REG_EXPAND_SZ) return expanded(text);
  return text;
}

}  // namespace qelvo::shell::win32
