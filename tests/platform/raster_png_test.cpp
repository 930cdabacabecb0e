// Raster pictures: a bitmap written as PNG and read back through libpng itself.
#include <png.h>

#include <cstring>
#include <filesystem>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "raster/raster.h"

namespace {

using namespace lumo::platform::raster;
namespace fs = std::filesystem;

class RasterPng : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("raster_png_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

// Reads a PNG as 8-bit RGB rows with libpng's own reader.
bool ReadRgb(const fs::path& path, int* width, int* height, std::vector<std::uint8_t>* rgb) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGB;
  rgb->resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb->data(), 0, nullptr)) return false;
  *width = static_cast<int>(image.width);
  *height = static_cast<int>(image.height);
  return true;
}

TEST_F(RasterPng, WrittenPixelsReadBackThroughLibpng) {
  for (int bpp : {1, 8, 16, 24, 32}) {
    SCOPED_TRACE(bpp);
    Bitmap b = Bitmap::Create(3, 2, bpp);
    if (bpp == 8) {
      b.palette[1] = 0x0000FF;
      b.palette[2] = 0x00FF00;
      b.palette[3] = 0xFF0000;
      b.palette[4] = 0xFFFFFF;
    }
    const Rgb colors[2][3] = {{0x0000FF, 0x00FF00, 0xFF0000}, {0xFFFFFF, 0x000000, 0xFFFFFF}};
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < 3; ++x) b.SetPixel(x, y, b.FromRgb(colors[y][x]));
    }
    const fs::path path = dir_ / ("picture" + std::to_string(bpp) + ".png");
    std::string error;
    ASSERT_TRUE(WritePng(b, path.string(), &error)) << error;
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
    ASSERT_TRUE(ReadRgb(path, &width, &height, &rgb));
    EXPECT_EQ(width, 3);
    EXPECT_EQ(height, 2);
    std::vector<std::uint8_t> expected;
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < 3; ++x) {
        // A mono bitmap holds black and white only: red, green and blue come out black.
        const Rgb c = bpp == 1 ? b.PixelRgb(x, y) : colors[y][x];
        expected.insert(expected.end(), {static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 8),
                                         static_cast<std::uint8_t>(c >> 16)});
      }
    }
    EXPECT_EQ(rgb, expected);
  }
}

TEST_F(RasterPng, FailuresSayWhy) {
  std::string error;
  const Bitmap b = Bitmap::Create(2, 2, 24);
  const fs::path missing = dir_ / "no such folder" / "picture.png";
  EXPECT_FALSE(WritePng(b, missing.string(), &error));
  EXPECT_EQ(error, missing.string() + ": No such file or directory");
  EXPECT_FALSE(WritePng(Bitmap(), (dir_ / "empty.png").string(), &error));
  EXPECT_EQ(error, "cannot write an empty bitmap");
  EXPECT_FALSE(fs::exists(dir_ / "empty.png"));
}

}  // namespace
