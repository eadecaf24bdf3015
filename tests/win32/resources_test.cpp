// The version record, the icon and the manifest, read back out of the
// executable with the system's own resource functions.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "icons/window_icon.h"

namespace qelvo::win32_test {
namespace {

// Opens the built program as a data file and compares its resources with the values they must
// hold. The fixture loads the module before each test and frees it afterwards; resource() copies
// one resource out as bytes, while names_of() and languages_of() list what exists through
// enumeration callbacks. The version bytes pass through parse_version_node(), which turns them
// into a tree that the test walks by key. One test leaves the fixture's module aside and asks the
// system's version functions about the same path.
constexpr WORD kEnglishUs = 1033;
constexpr const wchar_t* kDescription =
    L"QELVO\u4EBA\u5DE5\u667A\u80FD\u804A\u5929\u7ED8\u753B\u673A\u5668\u4EBA - "
    L"\u7EC8\u8EAB\u5B66\u4E60\u8005\u7684\u8D85\u7EA7\u751F\u4EA7\u529B\u5DE5\u5177\uFF01";

std::wstring program_path() {
  // The path is widened byte by byte, so it has to be plain ASCII.
  const std::string narrow = QELVO_PROGRAM_PATH;
  return std::wstring(narrow.begin(), narrow.end());
}

// One node of a version record: a key, a value and children, each aligned
// to four bytes.
struct VersionNode {
  std::wstring key;
  // Raw bytes as stored, terminators included; text_value() turns them into a string.
  std::vector<uint8_t> value;
  bool text = false;
  std::vector<VersionNode> children;

  // Returns the first child with that key, or null. The pointer leads into `children`, so it lasts
  // only as long as this node stays alive and unchanged.
  const VersionNode* child(const std::wstring& name) const {
    for (const auto& c : children) {
      if (c.key == name) return &c;
    }
    return nullptr;
  }
  std::wstring text_value() const {
    std::wstring s(reinterpret_cast<const wchar_t*>(value.data()), value.size() / 2);
    while (!s.empty() && s.back() == L'\0') s.pop_back();
    return s;
  }
};

// Rounds up to the next multiple of four: 38 becomes 40, and 40 stays 40.
size_t align4(size_t offset) {
  return (offset + 3) & ~size_t{3};
}

// Reads a node and, by recursion, its children. The header is three 16-bit words: total length,
// value length and type. For the root, the 15-letter key and its terminator end at 6 + 32 = 38,
// the value starts at 40 and, being 52 bytes long, ends at 92, where the first child begins.
// Offsets count from the node's own start, which works because each child itself starts on a
// multiple of four.
VersionNode parse_version_node(const uint8_t* data, size_t size) {
  VersionNode node;
  if (size < 6) return node;
  WORD length = 0, value_length = 0, type = 0;
  std::memcpy(&length, data, 2);
  std::memcpy(&value_length, data + 2, 2);
  std::memcpy(&type, data + 4, 2);
  // The stated length is capped at the bytes at hand; the checks below all measure against it, so
  // a wrong length cannot lead a read past the buffer.
  length = static_cast<WORD>(std::min<size_t>(length, size));
  size_t offset = 6;
  while (offset + 1 < length) {
    wchar_t c = 0;
    std::memcpy(&c, data + offset, 2);
    offset += 2;
    if (c == L'\0') break;
    node.key.push_back(c);
  }
  offset = align4(offset);
  node.text = type == 1;
  // Text values give their length in UTF-16 units, others in bytes: "1.0.1" with its terminator
  // counts 6 and takes 12 bytes.
  const size_t value_bytes = node.text ? value_length * 2u : value_length;
  // A value that would run past the node is left empty; the offset then lies beyond the end too,
  // so no children are read.
  if (offset + value_bytes <= length) {
    node.value.assign(data + offset, data + offset + value_bytes);
  }
  offset = align4(offset + value_bytes);
  while (offset + 6 <= length) {
    WORD child_length = 0;
    std::memcpy(&child_length, data + offset, 2);
    // A length of zero would leave the offset where it is and the loop would never end.
    if (child_length == 0) break;
    node.children.push_back(parse_version_node(data + offset, length - offset));
    // A child's length leaves out the padding after it, hence the rounding before the next one.
    offset = align4(offset + child_length);
  }
  return node;
}

class ExecutableResources : public ::testing::Test {
 protected:
  void SetUp() override {
    // Mapped as data only: none of the program's code runs and its imports are not loaded.
    module_ = LoadLibraryExW(program_path().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module_, nullptr) << GetLastError();
  }
  void TearDown() override {
    // gtest calls TearDown even when SetUp failed, so the module may be null here.
    if (module_) FreeLibrary(module_);
  }

  // Gives back a copy, which stays valid after the module is freed. A resource that is not found
  // yields an empty vector, so callers check for that or compare the whole content.
  std::vector<uint8_t> resource(const wchar_t* type, const wchar_t* name) const {
    HRSRC found = FindResourceExW(module_, type, name, kEnglishUs);
    if (!found) return {};
    HGLOBAL loaded = LoadResource(module_, found);
    const auto* bytes = static_cast<const uint8_t*>(LockResource(loaded));
    if (!bytes) return {};
    return std::vector<uint8_t>(bytes, bytes + SizeofResource(module_, found));
  }

  static BOOL CALLBACK collect_name(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR list) {
    auto* names = reinterpret_cast<std::vector<std::wstring>*>(list);
    // A numeric name arrives as a small integer in the pointer itself and must not be read as a
    // string; 32512 is listed as "#32512".
    names->push_back(IS_INTRESOURCE(name)
                         ? L"#" + std::to_wstring(reinterpret_cast<uintptr_t>(name))
                         : std::wstring(name));
    return TRUE;
  }
  static BOOL CALLBACK collect_language(HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR list) {
    reinterpret_cast<std::vector<WORD>*>(list)->push_back(language);
    return TRUE;
  }

  std::vector<std::wstring> names_of(const wchar_t* type) const {
    std::vector<std::wstring> names;
    EnumResourceNamesW(module_, type, collect_name, reinterpret_cast<LONG_PTR>(&names));
    return names;
  }
  std::vector<WORD> languages_of(const wchar_t* type, const wchar_t* name) const {
    std::vector<WORD> languages;
    EnumResourceLanguagesW(module_, type, name, collect_language,
                           reinterpret_cast<LONG_PTR>(&languages));
    return languages;
  }

  HMODULE module_ = nullptr;
};

TEST_F(ExecutableResources, EachResourceExistsOnceInEnglishUs) {
  const struct {
    const wchar_t* type;
    const wchar_t* name;
    const wchar_t* expected_name;
  } cases[] = {
      {RT_VERSION, MAKEINTRESOURCEW(1), L"#1"},
      {RT_GROUP_ICON, MAKEINTRESOURCEW(32512), L"#32512"},
      {RT_ICON, MAKEINTRESOURCEW(1), L"#1"},
      {MAKEINTRESOURCEW(24), MAKEINTRESOURCEW(1), L"#1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << reinterpret_cast<uintptr_t>(c.type));
    // Whole lists are compared, so a second name or a further language fails as surely as a
    // missing one.
    EXPECT_EQ(names_of(c.type), std::vector<std::wstring>{c.expected_name});
    EXPECT_EQ(languages_of(c.type, c.name), std::vector<WORD>{kEnglishUs});
  }
}

TEST_F(ExecutableResources, VersionRecordHoldsTheProductIdentity) {
  const auto bytes = resource(RT_VERSION, MAKEINTRESOURCEW(1));
  ASSERT_FALSE(bytes.empty());
  const VersionNode root = parse_version_node(bytes.data(), bytes.size());
  EXPECT_EQ(root.key, L"VS_VERSION_INFO");

  // Must hold before the copy below, which reads that many bytes.
  ASSERT_EQ(root.value.size(), sizeof(VS_FIXEDFILEINFO));
  VS_FIXEDFILEINFO fixed{};
  std::memcpy(&fixed, root.value.data(), sizeof(fixed));
  EXPECT_EQ(fixed.dwSignature, 0xFEEF04BDu);
  // Four parts (1.0.1.0) where the strings have three.
  EXPECT_EQ(fixed.dwFileVersionMS, 0x00010000u);
  // Each half packs two 16-bit parts, high word first: 0x00010000 here is the 1.0 that ends
  // 1.0.1.0.
  EXPECT_EQ(fixed.dwFileVersionLS, 0x00010000u);
  EXPECT_EQ(fixed.dwProductVersionMS, 0x00010000u);
  EXPECT_EQ(fixed.dwProductVersionLS, 0x00010000u);
  EXPECT_EQ(fixed.dwFileFlagsMask, 0x3Fu);
  EXPECT_EQ(fixed.dwFileFlags, 0u);
  EXPECT_EQ(fixed.dwFileOS, 0x40004u);
  EXPECT_EQ(fixed.dwFileType, 1u);
  EXPECT_EQ(fixed.dwFileSubtype, 0u);

  const VersionNode* strings = root.child(L"StringFileInfo");
  ASSERT_NE(strings, nullptr);
  ASSERT_EQ(strings->children.size(), 1u);
  const VersionNode& table = strings->children.front();
  // The key is language and code page in hexadecimal: language 0, code page 0x04B0, which is 1200,
  // UTF-16.
  EXPECT_EQ(table.key, L"000004b0");
  std::vector<std::pair<std::wstring, std::wstring>> entries;
  for (const auto& entry : table.children) entries.emplace_back(entry.key, entry.text_value());
  const std::vector<std::pair<std::wstring, std::wstring>> expected = {
      {L"ProductName", L"QelvoChat Win7"},
      {L"FileDescription", kDescription},
      {L"FileVersion", L"1.0.1"},
      {L"ProductVersion", L"1.0.1"},
  };
  // Comparing vectors also fixes the order of the entries and rules out extra ones.
  EXPECT_EQ(entries, expected);

  const VersionNode* variables = root.child(L"VarFileInfo");
  ASSERT_NE(variables, nullptr);
  const VersionNode* translation = variables->child(L"Translation");
  ASSERT_NE(translation, nullptr);
  // The same pair as the table's key, as two little-endian words: 0x0000, then 0x04B0.
  EXPECT_EQ(translation->value, (std::vector<uint8_t>{0x00, 0x00, 0xB0, 0x04}));
}

TEST_F(ExecutableResources, SystemVersionQueriesReadTheSameRecord) {
  const std::wstring path = program_path();
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
  ASSERT_GT(size, 0u);
  std::vector<uint8_t> block(size);
  ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, block.data()));
  wchar_t* text = nullptr;
  UINT length = 0;
  // `text` is set to point into `block`, which therefore has to outlive it.
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\StringFileInfo\\000004b0\\FileDescription",
                             reinterpret_cast<void**>(&text), &length));
  EXPECT_EQ(std::wstring(text), kDescription);
}

TEST_F(ExecutableResources, IconIsTheWindowIconAsABottomUpBitmap) {
  const auto group = resource(RT_GROUP_ICON, MAKEINTRESOURCEW(32512));
  // Directory header (reserved, type 1, one entry), then one 14-byte entry:
  // 0 × 0 (above 255), no palette, 1 plane, 32 bits, size, image id 1.
  const std::vector<uint8_t> expected_group = {0,  0, 1,    0,    1,    0,  //
                                               0,  0, 0,    0,    1,    0,
                                               32, 0, 0x68, 0xBF, 0x0F, 0x00,  // 1,032,040
                                               1,  0};
  EXPECT_EQ(group, expected_group);

  const auto image = resource(RT_ICON, MAKEINTRESOURCEW(1));
  // 40 bytes of header, 500 × 500 × 4 = 1,000,000 of colour, and a mask of 500 rows, each 500 bits
  // padded to 64 bytes, 32,000 in all.
  ASSERT_EQ(image.size(), 1032040u);
  BITMAPINFOHEADER header{};
  std::memcpy(&header, image.data(), sizeof(header));
  EXPECT_EQ(header.biSize, 40u);
  EXPECT_EQ(header.biWidth, 500);
  EXPECT_EQ(header.biHeight, 1000);  // colours and mask together
  EXPECT_EQ(header.biPlanes, 1);
  EXPECT_EQ(header.biBitCount, 32);

  // Pixel (x, y) of the window icon is pixel (x, 499 - y) of the bitmap,
  // with blue and red exchanged.
  const auto rgba = icon::default_window_icon_rgba();
  ASSERT_EQ(rgba.size(), 1000000u);
  const uint8_t* bgra = image.data() + 40;
  size_t mismatches = 0;
  for (size_t y = 0; y < 500; ++y) {
    for (size_t x = 0; x < 500; ++x) {
      // Row 0 of the window icon is the bitmap's last stored row, 499 × 500 × 4 = 998,000 bytes
      // in.
      const uint8_t* from = bgra + ((499 - y) * 500 + x) * 4;
      const uint8_t* to = rgba.data() + (y * 500 + x) * 4;
      if (from[0] != to[2] || from[1] != to[1] || from[2] != to[0] || from[3] != to[3]) {
        // Counted rather than expected one by one, so a wrong icon gives one failure and not up to
        // 250,000.
        ++mismatches;
      }
    }
  }
  EXPECT_EQ(mismatches, 0u);
}

TEST_F(ExecutableResources, ManifestOnlyAsksForCommonControlsSix) {
  const auto bytes = resource(MAKEINTRESOURCEW(24), MAKEINTRESOURCEW(1));
  const std::string manifest(bytes.begin(), bytes.end());
  EXPECT_NE(manifest.find("manifestVersion=\"1.0\""), std::string::npos);
  for (const char* wanted :
       {"name=\"Microsoft.Windows.Common-Controls\"", "version=\"6.0.0.0\"", "type=\"win32\"",
        "processorArchitecture=\"*\"", "publicKeyToken=\"6595b64144ccf1df\"", "language=\"*\""}) {
    EXPECT_NE(manifest.find(wanted), std::string::npos) << wanted;
  }
  // The search covers the whole text, so even a mention inside an XML comment would fail.
  for (const char* absent : {"dpiAware", "requestedExecutionLevel", "supportedOS", "trustInfo"}) {
    EXPECT_EQ(manifest.find(absent), std::string::npos) << absent;
  }
  // One dependency and nothing else that names an assembly.
  size_t identities = 0;
  // Only opening tags match, since a closing one has a slash after the bracket.
  for (size_t at = manifest.find("<assemblyIdentity"); at != std::string::npos;
       at = manifest.find("<assemblyIdentity", at + 1)) {
    ++identities;
  }
  EXPECT_EQ(identities, 1u);
}

}  // namespace
}  // namespace qelvo::win32_test
