// The executable's header and import table, read from the file as the
// Windows loader reads it.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace qelvo::win32_test {
namespace {

// Holds the whole file in memory and reads its structures in place, at their offsets in the file.
// Addresses stored in the image are relative to where it would be loaded, so each goes through
// file_offset before at or text_at can use it. Call headers and imports only after valid has
// returned true.
class PeImage {
 public:
  // A file that cannot be opened leaves the buffer empty, which valid then reports as false.
  explicit PeImage(const char* path) {
    std::ifstream file(path, std::ios::binary);
    bytes_.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }

  // The size check comes first because headers follows the DOS header's e_lfanew without testing
  // for null. Once this returns true, headers gives a non-null pointer.
  bool valid() const {
    if (bytes_.size() < sizeof(IMAGE_DOS_HEADER)) return false;
    const auto* dos = at<IMAGE_DOS_HEADER>(0);
    if (!dos || dos->e_magic != IMAGE_DOS_SIGNATURE) return false;
    const auto* nt = headers();
    return nt && nt->Signature == IMAGE_NT_SIGNATURE;
  }

  size_t size() const { return bytes_.size(); }

  // Null when the headers would reach past the end of the file; a negative e_lfanew turns into a
  // huge offset and ends the same way.
  const IMAGE_NT_HEADERS64* headers() const {
    return at<IMAGE_NT_HEADERS64>(static_cast<size_t>(at<IMAGE_DOS_HEADER>(0)->e_lfanew));
  }

  // DLL name → imported function names (ordinals as "#n").
  std::map<std::string, std::vector<std::string>> imports() const {
    std::map<std::string, std::vector<std::string>> result;
    const auto& directory = headers()->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (size_t offset = file_offset(directory.VirtualAddress);;
         offset += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
      const auto* descriptor = at<IMAGE_IMPORT_DESCRIPTOR>(offset);
      // A zeroed descriptor closes the table; a null one means the table ran off the end of the
      // file.
      if (!descriptor || descriptor->Name == 0) break;
      // Two descriptors that name the same library add to one list.
      auto& names = result[text_at(file_offset(descriptor->Name))];
      // In the file both tables list the imports, but the loader overwrites FirstThunk with
      // addresses, and some linkers leave OriginalFirstThunk zero, hence the fallback.
      const DWORD thunks =
          descriptor->OriginalFirstThunk ? descriptor->OriginalFirstThunk : descriptor->FirstThunk;
      for (size_t entry = file_offset(thunks);; entry += sizeof(ULONGLONG)) {
        const auto* thunk = at<ULONGLONG>(entry);
        if (!thunk || *thunk == 0) break;
        // The top bit marks an import by number, kept in the low 16 bits: 0x8000000000000011
        // becomes "#17".
        if (*thunk & IMAGE_ORDINAL_FLAG64) {
          names.push_back("#" + std::to_string(*thunk & 0xFFFF));
        } else {
          // IMAGE_IMPORT_BY_NAME: a two-byte hint, then the name.
          names.push_back(text_at(file_offset(static_cast<DWORD>(*thunk)) + 2));
        }
      }
    }
    return result;
  }

 private:
  // The subtraction cannot wrap, as offset is known to be within the size by then. With 100 bytes,
  // a 4-byte T at offset 98 has only 2 left and gives null. The pointer is into bytes_ and lives
  // no longer than it.
  template <typename T>
  const T* at(size_t offset) const {
    if (offset > bytes_.size() || bytes_.size() - offset < sizeof(T)) return nullptr;
    return reinterpret_cast<const T*>(bytes_.data() + offset);
  }

  // Stops at the end of the file if no terminator comes, and gives an empty string for an offset
  // at or past the end.
  std::string text_at(size_t offset) const {
    std::string text;
    while (offset < bytes_.size() && bytes_[offset] != '\0') text.push_back(bytes_[offset++]);
    return text;
  }

  // Finds the section that covers the address and moves it by that section's place in the file:
  // with VirtualAddress 0x3000 and PointerToRawData 0x1800, 0x3010 becomes 0x1810.
  size_t file_offset(DWORD rva) const {
    const auto* nt = headers();
    // The section table follows the optional header, whose length is taken from the file header.
    const auto* section = reinterpret_cast<const IMAGE_SECTION_HEADER*>(
        reinterpret_cast<const char*>(&nt->OptionalHeader) + nt->FileHeader.SizeOfOptionalHeader);
    for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i, ++section) {
      // Either size may be the larger: raw data is padded to the file alignment, while a section
      // in memory can extend beyond its raw data.
      const DWORD size = std::max(section->Misc.VirtualSize, section->SizeOfRawData);
      if (rva >= section->VirtualAddress && rva < section->VirtualAddress + size) {
        return rva - section->VirtualAddress + section->PointerToRawData;
      }
    }
    // An address in no section maps to the end of the file, where at gives null and text_at an
    // empty string, so the loops in imports stop.
    return bytes_.size();
  }

  std::vector<char> bytes_;
};

std::string lower(std::string text) {
  // tolower is undefined for negative values other than EOF, which a plain char can hold.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// gtest builds a new fixture for each test, so each reads the file afresh.
class ExecutableImage : public ::testing::Test {
 protected:
  PeImage image_{QELVO_PROGRAM_PATH};
};

TEST_F(ExecutableImage, IsAWindowsSixGuiProgramForX64) {
  // Has to be fatal: the checks below dereference the headers.
  ASSERT_TRUE(image_.valid());
  const auto* nt = image_.headers();
  EXPECT_EQ(nt->FileHeader.Machine, IMAGE_FILE_MACHINE_AMD64);
  // This value confirms the 64-bit layout that IMAGE_NT_HEADERS64 assumes.
  EXPECT_EQ(nt->OptionalHeader.Magic, IMAGE_NT_OPTIONAL_HDR64_MAGIC);
  EXPECT_EQ(nt->OptionalHeader.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI);
  // Windows refuses a program that asks for a later subsystem version than its own; Windows 7 is
  // 6.1, so 6.0 starts there.
  EXPECT_EQ(nt->OptionalHeader.MajorOperatingSystemVersion, 6);
  EXPECT_EQ(nt->OptionalHeader.MinorOperatingSystemVersion, 0);
  EXPECT_EQ(nt->OptionalHeader.MajorSubsystemVersion, 6);
  EXPECT_EQ(nt->OptionalHeader.MinorSubsystemVersion, 0);
}

// Everything comes from libraries every Windows 7 has; nothing of the MinGW
// runtime has to travel with the program.
TEST_F(ExecutableImage, ImportsOnlyFromWindows7SystemLibraries) {
  ASSERT_TRUE(image_.valid());
  const std::set<std::string> windows7_libraries = {
      "advapi32.dll", "comctl32.dll", "comdlg32.dll", "crypt32.dll", "dwmapi.dll",
      "gdi32.dll",    "imm32.dll",    "kernel32.dll", "msvcrt.dll",  "normaliz.dll",
      "ole32.dll",    "oleaut32.dll", "shell32.dll",  "shlwapi.dll", "user32.dll",
      "uxtheme.dll",  "version.dll",  "winmm.dll",    "ws2_32.dll",
  };
  const auto imports = image_.imports();
  // With an empty map the loop below would pass without checking anything.
  ASSERT_FALSE(imports.empty());
  for (const auto& [library, functions] : imports) {
    // Library names are matched without regard to case, so entries in the set must be lower case.
    EXPECT_TRUE(windows7_libraries.count(lower(library))) << library;
  }
}

// Every download carries the whole file: a new dependency that brings in
// hundreds of kilobytes shows up here first.
TEST_F(ExecutableImage, StaysWithinItsSizeBudget) {
#ifdef QELVO_PROGRAM_SIZE_BUDGET
  ASSERT_TRUE(image_.valid());
  EXPECT_LE(image_.size(), size_t{QELVO_PROGRAM_SIZE_BUDGET});
#else
  GTEST_SKIP() << "only release builds are stripped and optimised for size";
#endif
}

// The loader resolves these imports before main runs, so one missing function keeps the whole
// program from starting. Reading the table shows that without an old system to run on.
TEST_F(ExecutableImage, ImportsNoFunctionNewerThanWindows7) {
  ASSERT_TRUE(image_.valid());
  // Functions that appeared after Windows 7 and that this program, its C++
  // runtime or its threads could plausibly reach; each must be looked up at
  // run time instead.
  const std::set<std::string> newer = {
      "AddDllDirectory",
      "AdjustWindowRectExForDpi",
      "AreDpiAwarenessContextsEqual",
      "CopyFile2",
      "CreateFile2",
      "CreateFileMappingFromApp",
      "EnableNonClientDpiScaling",
      "GetAwarenessFromDpiAwarenessContext",
      "GetCurrentApplicationUserModelId",
      "GetCurrentPackageInfo",
      "GetCurrentPackageId",
      "GetCurrentThreadStackLimits",
      "GetDpiForMonitor",
      "GetDpiForSystem",
      "GetDpiForWindow",
      "GetOverlappedResultEx",
      "GetProcessDpiAwareness",
      "GetScaleFactorForMonitor",
      "GetSystemMetricsForDpi",
      "GetSystemTimePreciseAsFileTime",
      "GetThreadDescription",
      "GetThreadDpiAwarenessContext",
      "GetWindowDpiAwarenessContext",
      "InitializeSynchronizationBarrier",
      "MapViewOfFileFromApp",
      "PrefetchVirtualMemory",
      "RemoveDllDirectory",
      "RoInitialize",
      "SetDefaultDllDirectories",
      "SetProcessDpiAwareness",
      "SetProcessDpiAwarenessContext",
      "SetThreadDescription",
      "SetThreadDpiAwarenessContext",
      "SystemParametersInfoForDpi",
      "VirtualAllocFromApp",
      "WaitOnAddress",
      "WakeByAddressAll",
      "WakeByAddressSingle",
      "WindowsCreateString",
  };
  for (const auto& [library, functions] : image_.imports()) {
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_FALSE(lower(library).rfind("api-ms-win-", 0) == 0) << library;
    for (const auto& function : functions) {
      // Function names are compared with their case, unlike library names.
      EXPECT_FALSE(newer.count(function)) << library << "!" << function;
    }
  }
}

}  // namespace
}  // namespace qelvo::win32_test
