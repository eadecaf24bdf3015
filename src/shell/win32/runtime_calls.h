// What every call into the runtime needs on our side: the texts it hands
// out, and its results as the steps of making the web view.
#pragma once

#include <objbase.h>
#include <windows.h>

#include <cwchar>
#include <string>

#include "shell/win32/system_functions.h"
#include "support/result.h"
#include "support/unicode/unicode.h"

namespace qelvo::shell::win32 {

// A text the runtime allocated: copied, then freed.
inline std::string take_text(LPWSTR text) {
  if (!text) return {};
  // Up to the first NUL; unpaired surrogates become U+FFFD.
  std::u16string units(reinterpret_cast<const char16_t*>(text), std::wcslen(text));
  CoTaskMemFree(text);
  return unicode::utf16_to_utf8(units);
}

// One step of making the web view: a failure ends the start, naming the step.
inline Result<void, std::string> step(HRESULT result, const char* what) {
  if (SUCCEEDED(result)) return {};
  return fail(std::string(what) + ": " + hresult_text(result));
}

}  // namespace qelvo::shell::win32
