// Bitmaps as 8-bit RGB PNG files, through libpng's simplified writer.
#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "raster/raster.h"

namespace lumo::platform::raster {

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

bool WritePng(const Bitmap& bitmap, const std::string& path, std::string* error) {
  const auto fail = [error](std::string message) {
    if (error != nullptr) *error = std::move(message);
    return false;
  };
  if (bitmap.Empty()) return fail("cannot write an empty bitmap");
  std::vector<std::uint8_t> rgb;
  rgb.reserve(static_cast<std::size_t>(bitmap.width) * static_cast<std::size_t>(bitmap.height) * 3);
  for (int y = 0; y < bitmap.height; ++y) {
    for (int x = 0; x < bitmap.width; ++x) {
      const Rgb c = bitmap.PixelRgb(x, y);
      rgb.insert(rgb.end(), {static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 8),
                             static_cast<std::uint8_t>(c >> 16)});
    }
  }
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
  if (!file) return fail(path + ": " + std::strerror(errno));
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(bitmap.width);
  image.height = static_cast<png_uint_32>(bitmap.height);
  image.format = PNG_FORMAT_RGB;
  // A half-written picture is removed rather than left looking like a finished one.
  if (!png_image_write_to_stdio(&image, file.get(), 0, rgb.data(), 0, nullptr)) {
    const std::string message = path + ": " + image.message;
    png_image_free(&image);
    file.reset();
    std::remove(path.c_str());
    return fail(message);
  }
  // A full disk shows only when the buffered bytes are flushed.
  if (std::fclose(file.release()) != 0) {
    const std::string message = path + ": " + std::strerror(errno);
    std::remove(path.c_str());
    return fail(message);
  }
  return true;
}

}  // namespace lumo::platform::raster
