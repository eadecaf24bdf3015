// Registry values as any other program may leave them, written byte for byte
// into the test's own key and read back the way the runtime search reads
// them.
#include "shell/win32/registry_values.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <optional>
#include <vector>

namespace qelvo::shell::win32 {
namespace {

constexpr const wchar_t* kKey = L"Software\\QelvoChat Tests\\Registry values";

// The text as little-endian UTF-16 units, then `tail` byte for byte.
std::vector<BYTE> units(std::u16string_view text, std::initializer_list<BYTE> tail = {}) {
  std::vector<BYTE> bytes;
  for (char16_t unit : text) {
    bytes.push_back(static_cast<BYTE>(unit & 0xFF));
    bytes.push_back(static_cast<BYTE>(unit >> 8));
  }
  bytes.insert(bytes.end(), tail);
  return bytes;
}

class RegistryValues : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key_,
                              nullptr),
              ERROR_SUCCESS);
  }
  void TearDown() override {
    RegCloseKey(key_);
    RegDeleteTreeW(HKEY_CURRENT_USER, kKey);
  }
  void write(const wchar_t* name, DWORD type, const std::vector<BYTE>& bytes) {
    ASSERT_EQ(RegSetValueExW(key_, name, 0, type, bytes.empty() ? nullptr : bytes.data(),
                             static_cast<DWORD>(bytes.size())),
              ERROR_SUCCESS);
  }
  HKEY key_ = nullptr;
};

TEST_F(RegistryValues, TextIsReadExactlyWhateverTheWriterLeft) {
  SetEnvironmentVariableW(L"QELVO_TEST_ROOT", L"C:\\Runtimes");
  const struct {
    const wchar_t* name;
    DWORD type;
    std::vector<BYTE> bytes;
    std::optional<std::wstring> text;
  } cases[] = {
      {L"terminated", REG_SZ, units(u"C:\\runtime", {0, 0}), L"C:\\runtime"},
      {L"unterminated", REG_SZ, units(u"C:\\runtime"), L"C:\\runtime"},
      // Half a unit at the end, and nothing after it to stop at.
      {L"odd length, unterminated", REG_SZ, units(u"C:\\runtime", {'x'}), L"C:\\runtime"},
      {L"odd length, terminated", REG_SZ, units(u"C:\\r", {0, 0, 'x'}), L"C:\\r"},
      {L"more after the terminator", REG_SZ, units(u"C:\\a", {0, 0, 'b', 0}), L"C:\\a"},
      {L"empty", REG_SZ, {}, L""},
      {L"expandable", REG_EXPAND_SZ, units(u"%QELVO_TEST_ROOT%\\120.0.0.1", {0, 0}),
       L"C:\\Runtimes\\120.0.0.1"},
      {L"expandable, odd length and unterminated", REG_EXPAND_SZ,
       units(u"%QELVO_TEST_ROOT%", {'x'}), L"C:\\Runtimes"},
      {L"a variable nobody set stays as written", REG_EXPAND_SZ, units(u"%QELVO_TEST_NOBODY%\\a"),
       L"%QELVO_TEST_NOBODY%\\a"},
      {L"a number", REG_DWORD, {1, 0, 0, 0}, L"1"},
      {L"a number of the wrong size", REG_DWORD, {1, 0}, std::nullopt},
      {L"bytes", REG_BINARY, units(u"C:\\runtime"), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name, c.name + wcslen(c.name)));
    write(c.name, c.type, c.bytes);
    EXPECT_EQ(registry_text(HKEY_CURRENT_USER, kKey, c.name), c.text);
  }
  EXPECT_EQ(registry_text(HKEY_CURRENT_USER, kKey, L"missing"), std::nullopt);
  EXPECT_EQ(registry_text(HKEY_CURRENT_USER, L"Software\\QelvoChat Tests\\missing", L"x"),
            std::nullopt);
  SetEnvironmentVariableW(L"QELVO_TEST_ROOT", nullptr);
}

// Another program writes the value between our asking its size and reading
// it: the registry then answers ERROR_MORE_DATA with the size it has now.
// Played here by a query that changes the value on cue.
TEST_F(RegistryValues, AValueThatChangesBetweenTheTwoQueriesIsReadAsItIsNow) {
  const struct {
    const char* name;
    std::vector<std::vector<BYTE>> versions;  // the value at each query
    std::optional<std::vector<BYTE>> read;
  } cases[] = {
      {"grows once", {{1, 2}, {1, 2, 3, 4}, {1, 2, 3, 4}}, std::vector<BYTE>{1, 2, 3, 4}},
      {"grows twice", {{1}, {1, 2}, {1, 2, 3}, {1, 2, 3}}, std::vector<BYTE>{1, 2, 3}},
      {"shrinks", {{1, 2, 3, 4}, {1}}, std::vector<BYTE>{1}},
      {"never stops growing", std::vector<std::vector<BYTE>>(64), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    size_t query = 0;
    const auto value = read_registry_value([&](DWORD* type, BYTE* data, DWORD* bytes) -> LONG {
      // Each query finds the value one byte longer than the last, unless
      // the case says what it is.
      std::vector<BYTE> now = query < c.versions.size() && !c.versions[query].empty()
                                  ? c.versions[query]
                                  : std::vector<BYTE>(query + 1, 7);
      ++query;
      *type = REG_BINARY;
      const bool fits = *bytes >= now.size();
      *bytes = static_cast<DWORD>(now.size());
      if (!data) return ERROR_SUCCESS;
      if (!fits) return ERROR_MORE_DATA;
      std::copy(now.begin(), now.end(), data);
      return ERROR_SUCCESS;
    });
    ASSERT_EQ(value.has_value(), c.read.has_value());
    if (value) {
      EXPECT_EQ(value->data, *c.read);
    }
  }
}

TEST_F(RegistryValues, AValueRemovedMeanwhileIsMissing) {
  int query = 0;
  const auto value = read_registry_value([&](DWORD* type, BYTE*, DWORD* bytes) -> LONG {
    *type = REG_SZ;
    if (query++ == 0) {
      *bytes = 8;
      return ERROR_SUCCESS;
    }
    return ERROR_FILE_NOT_FOUND;
  });
  EXPECT_EQ(value.has_value(), false);
}

}  // namespace
}  // namespace qelvo::shell::win32
