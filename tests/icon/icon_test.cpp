/*
 * Checks a 500 by 500 icon file byte by byte, the RGBA pixels embedded in the program against that
 * file, and the converter script that accepts or rejects such files. The first fixture loads the
 * real file once per suite and maps top-down pixel coordinates onto its colour and mask data. The
 * converter fixture builds on it: it writes a copy to a scratch folder, runs the script through
 * the shell and reports status, output and error text. Pixel tests assert the file size before
 * they index, because the accessors do no bounds checks.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "icons/window_icon.h"

namespace qelvo::icon {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kSide = 500;
// 22 bytes of directory, then 1,032,040 of image: a 40-byte header, 1,000,000 of colour and 32,000
// of mask.
constexpr std::size_t kIcoBytes = 1'032'062;
constexpr std::size_t kBitmapOffset = 22;
constexpr std::size_t kColourOffset = kBitmapOffset + 40;
constexpr std::size_t kMaskOffset = kColourOffset + kSide * kSide * 4;
// 500 one-bit pixels need 63 bytes, and bitmap rows are padded to a multiple of four.
constexpr std::size_t kMaskRowBytes = 64;

// A file that can't be opened gives an empty vector, which the size assertions then catch.
std::vector<uint8_t> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Starts at the highest byte and shifts down to the lowest: bytes 0xe8 0x03 give 3, then 3 * 256 +
// 232 = 1000. The size may be at most 4, or high bytes fall out of the result.
uint32_t read_le(const std::vector<uint8_t>& data, std::size_t offset, std::size_t size) {
  uint32_t value = 0;
  for (std::size_t i = size; i-- > 0;) value = value << 8 | data[offset + i];
  return value;
}

class IcoFile : public ::testing::Test {
 protected:
  // Runs once for each suite, so the converter suite, which inherits it, loads its own copy after
  // this one is freed.
  static void SetUpTestSuite() { ico_ = new std::vector<uint8_t>(read_file(QELVO_ICON_PATH)); }
  static void TearDownTestSuite() {
    delete ico_;
    ico_ = nullptr;
  }

  // Pixel (x, y) counted from the top, as blue, green, red, alpha.
  static const uint8_t* bitmap_pixel(std::size_t x, std::size_t y) {
    // Rows are stored bottom-up, so y is mirrored: (0, 0) lies in stored row 499, at byte 62 + 499
    // * 500 * 4 = 998,062.
    return ico_->data() + kColourOffset + ((kSide - 1 - y) * kSide + x) * 4;
  }
  static bool mask_bit(std::size_t x, std::size_t y) {
    // Bottom-up like the colours, with the leftmost pixel in the high bit: x = 250 is in byte 31
    // of its row, shifted right by 5.
    uint8_t byte = (*ico_)[kMaskOffset + (kSide - 1 - y) * kMaskRowBytes + x / 8];
    return (byte >> (7 - x % 8)) & 1;
  }

  // Shared by the tests of a suite, so a test that wants to change bytes must work on a copy.
  static std::vector<uint8_t>* ico_;
};

std::vector<uint8_t>* IcoFile::ico_ = nullptr;

TEST_F(IcoFile, HasTheSingleUncompressedBitmapLayout) {
  ASSERT_EQ(ico_->size(), kIcoBytes);
  struct Field {
    const char* name;
    std::size_t offset, size;
    uint32_t expected;
  };
  // A width or height byte of 0 stands for 256 or more, as 500 doesn't fit. biHeight is 1000
  // because it counts the colour rows and the mask rows together.
  const Field fields[] = {
      {"ICONDIR reserved", 0, 2, 0},
      {"ICONDIR type", 2, 2, 1},
      {"ICONDIR count", 4, 2, 1},
      {"entry width", 6, 1, 0},
      {"entry height", 7, 1, 0},
      {"entry colour count", 8, 1, 0},
      {"entry reserved", 9, 1, 0},
      {"entry planes", 10, 2, 1},
      {"entry bit count", 12, 2, 32},
      {"entry bytes in resource", 14, 4, 1'032'040},
      {"entry image offset", 18, 4, kBitmapOffset},
      {"biSize", 22, 4, 40},
      {"biWidth", 26, 4, 500},
      {"biHeight", 30, 4, 1000},
      {"biPlanes", 34, 2, 1},
      {"biBitCount", 36, 2, 32},
      {"biCompression", 38, 4, 0},
      {"biSizeImage", 42, 4, 1'032'000},
      {"biXPelsPerMeter", 46, 4, 0},
      {"biYPelsPerMeter", 50, 4, 0},
      {"biClrUsed", 54, 4, 0},
      {"biClrImportant", 58, 4, 0},
  };
  for (const Field& field : fields) {
    EXPECT_EQ(read_le(*ico_, field.offset, field.size), field.expected) << field.name;
  }
}

TEST_F(IcoFile, EmbeddedIconIsTheBitmapFlippedWithRedAndBlueExchanged) {
  ASSERT_EQ(ico_->size(), kIcoBytes);
  std::span<const uint8_t> rgba = default_window_icon_rgba();
  // The braces widen to size_t before multiplying. The loops below step by kSide, so both
  // constants must describe that same square.
  ASSERT_EQ(rgba.size(), std::size_t{kWindowIconWidth} * kWindowIconHeight * 4);
  std::size_t mismatches = 0;
  for (std::size_t y = 0; y < kSide; ++y) {
    for (std::size_t x = 0; x < kSide; ++x) {
      const uint8_t* bgra = bitmap_pixel(x, y);
      const uint8_t* got = rgba.data() + (y * kSide + x) * 4;
      if (got[0] != bgra[2] || got[1] != bgra[1] || got[2] != bgra[0] || got[3] != bgra[3]) {
        // Counts every mismatch but prints five at most, since a wrong flip could otherwise report
        // up to 250,000 pixels.
        if (++mismatches <= 5) ADD_FAILURE() << "pixel (" << x << ", " << y << ") differs";
      }
    }
  }
  EXPECT_EQ(mismatches, 0u);
}

TEST(EmbeddedIcon, ReadsTheSameOnceItsPagesAreGivenBack) {
  const std::span<const uint8_t> rgba = default_window_icon_rgba();
  // A real copy is needed: the span only points at the memory, and comparing that with itself
  // would prove nothing.
  const std::vector<uint8_t> before(rgba.begin(), rgba.end());
  give_back_default_window_icon_pages();
  EXPECT_TRUE(std::equal(before.begin(), before.end(), rgba.begin(), rgba.end()));
}

// Where Windows draws through the mask instead of alpha, a set bit keeps the
// screen and XORs the colour onto it: transparent pixels must be black too.
TEST_F(IcoFile, MaskIsSetExactlyWhereAlphaIsZeroAndThosePixelsAreBlack) {
  ASSERT_EQ(ico_->size(), kIcoBytes);
  std::size_t mismatches = 0, partial = 0;
  for (std::size_t y = 0; y < kSide; ++y) {
    for (std::size_t x = 0; x < kSide; ++x) {
      const uint8_t* bgra = bitmap_pixel(x, y);
      const bool transparent = bgra[3] == 0;
      if (bgra[3] != 0 && bgra[3] != 255) ++partial;
      const bool black = bgra[0] == 0 && bgra[1] == 0 && bgra[2] == 0;
      // Alpha 128 with its mask bit set fails, and so does alpha 0 with any colour left in it.
      if (mask_bit(x, y) != transparent || (transparent && !black)) {
        if (++mismatches <= 5) ADD_FAILURE() << "pixel (" << x << ", " << y << ")";
      }
    }
  }
  EXPECT_EQ(mismatches, 0u);
  // Anti-aliased edges: partly transparent pixels exist and count as opaque in the mask.
  EXPECT_GT(partial, 1000u);
}

TEST_F(IcoFile, LogoSitsOnATransparentBackground) {
  ASSERT_EQ(ico_->size(), kIcoBytes);
  for (auto [x, y] : {std::pair<std::size_t, std::size_t>{0, 0}, {499, 0}, {499, 499}}) {
    EXPECT_EQ(bitmap_pixel(x, y)[3], 0) << "corner (" << x << ", " << y << ")";
  }
  // The damage cases for the mask rely on this centre pixel being opaque.
  EXPECT_EQ(bitmap_pixel(250, 250)[3], 255);
}

// The build must stop on an .ico with any other layout rather than embed
// garbage: each case damages one thing in a copy of the real file.
class IcoConverter : public IcoFile {
 protected:
  void SetUp() override {
    // Test processes may run side by side: each gets a folder of its own.
    dir_ =
        fs::temp_directory_path() / ("qelvo_icon_test_" + std::to_string(std::random_device{}()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  struct Outcome {
    int status;
    bool wrote_output;
    std::string errors;
  };
  Outcome convert(const std::vector<uint8_t>& ico) {
    const fs::path input = dir_ / "in.ico", output = dir_ / "out.rgba", errors = dir_ / "err";
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // the script starts.
    std::ofstream(input, std::ios::binary)
        .write(reinterpret_cast<const char*>(ico.data()), static_cast<std::streamsize>(ico.size()));
    const std::string command = std::string("'") + QELVO_PYTHON + "' '" + QELVO_ICON_CONVERTER +
                                "' '" + input.string() + "' '" + output.string() + "' 2>'" +
                                errors.string() + "'";
    const int status = std::system(command.c_str());
    const std::vector<uint8_t> text = read_file(errors);
    // The folder lasts for the whole test, so an output left by an earlier conversion would count
    // here too.
    return {status, fs::exists(output), std::string(text.begin(), text.end())};
  }

  fs::path dir_;
};

TEST_F(IcoConverter, AcceptsTheRealFile) {
  const Outcome outcome = convert(*ico_);
  EXPECT_EQ(outcome.status, 0) << outcome.errors;
  EXPECT_TRUE(outcome.wrote_output);
}

TEST_F(IcoConverter, RejectsEveryOtherLayoutWithAMessageNamingTheField) {
  const std::size_t opaque_centre = kColourOffset + ((kSide - 1 - 250) * kSide + 250) * 4;
  // This byte covers x = 248 to 255 in the centre row, so 0xff masks the opaque centre pixel.
  const std::size_t centre_mask_byte = kMaskOffset + (kSide - 1 - 250) * kMaskRowBytes + 250 / 8;
  struct Damage {
    const char* what;
    std::size_t offset;  // kIcoBytes: cut the file short by one byte instead
    uint8_t value;
    const char* message;
  };
  // One byte changes per case, so wider fields get mixed values: height 0x03e8 becomes 0x01e8, or
  // 488. Width 244 is what remains of 500 in a single byte.
  const Damage cases[] = {
      {"truncated", kIcoBytes, 0, "file size"},
      {"two images", 4, 2, "image count"},
      {"entry width 244", 6, 244, "ICONDIRENTRY width"},
      {"24-bit entry", 12, 24, "ICONDIRENTRY bit count"},
      {"image elsewhere", 18, 23, "image offset"},
      {"PNG image", 22, 0x89, "BITMAPINFOHEADER size"},
      {"other bitmap height", 31, 0x01, "bitmap height"},
      {"bitfields", 38, 3, "compression"},
      {"other image size", 43, 0, "image size"},
      {"opaque pixel masked", centre_mask_byte, 0xff, "AND mask"},
      {"transparent pixel unmasked", opaque_centre + 3, 0, "AND mask"},
  };
  for (const Damage& damage : cases) {
    SCOPED_TRACE(damage.what);
    std::vector<uint8_t> ico = *ico_;
    if (damage.offset == kIcoBytes) {
      ico.pop_back();
    } else {
      // Damage that equals the existing byte would leave a valid file and test nothing.
      ASSERT_NE(ico[damage.offset], damage.value);
      ico[damage.offset] = damage.value;
    }
    const Outcome outcome = convert(ico);
    EXPECT_NE(outcome.status, 0);
    EXPECT_FALSE(outcome.wrote_output);
    EXPECT_NE(outcome.errors.find(damage.message), std::string::npos) << outcome.errors;
  }
}

}  // namespace
}  // namespace qelvo::icon
