// Reading registry values exactly: any other program may write them, at any
// moment and with any bytes.
#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qelvo::shell::win32 {

struct RegistryValue {
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
};

// One RegQueryValueExW call for one value, its key and name bound.
using RegistryQuery = std::function<LONG(DWORD* type, BYTE* data, DWORD* bytes)>;

// The value's type and all its bytes. The value may grow between asking its
// size and reading it; it is then asked again with the size it has now.
// None when it is missing or cannot be read.
std::optional<RegistryValue> read_registry_value(const RegistryQuery& query);

// A registry value as text: a string (REG_EXPAND_SZ with its variables
// expanded), or a number written in decimal. None when the key or value is
// missing or of another type. `view` may add KEY_WOW64_32KEY.
std::optional<std::wstring> registry_text(HKEY root, const std::wstring& key, const wchar_t* name,
                                          REGSAM view = 0);

}  // namespace qelvo::shell::win32
