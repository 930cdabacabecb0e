// Independent libjpeg helpers for the TKJPGC tests: direct compression and decoding.
#pragma once

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

#include <jpeglib.h>

#include "win32/base.h"

namespace lumo::imaging::testing {

// Rows are packed without padding, so channel c of pixel (x, y) is at (y * width + x) * 3 + c.
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<BYTE> pixels;  // red, green, blue; top-down
};

// A smooth photograph-like image: gradients, soft shapes and a little noise.
inline RgbImage PhotoLikeImage(int width, int height, unsigned seed) {
  // Widening the width first keeps the product out of int arithmetic.
  RgbImage img{width, height, std::vector<BYTE>(static_cast<size_t>(width) * height * 3)};
  // A fixed seed makes the image repeatable, so two calls with the same arguments in one build
  // give the same pixels.
  std::mt19937 rng(seed);
  std::normal_distribution<float> noise(0.0f, 3.0f);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Features at least 256 pixels across, whatever the block's size, as in a scanned photograph.
      const float fx = static_cast<float>(x) / static_cast<float>(std::max(width, 256));
      const float fy = static_cast<float>(y) / static_cast<float>(std::max(height, 256));
      const float dx = fx - 0.6f, dy = fy - 0.4f;
      // Peaks at 90 where fx is 0.6 and fy 0.4, and falls to 45 where the squared distance is
      // 1/30.
      const float blob = 90.0f / (1.0f + 30.0f * (dx * dx + dy * dy));
      const float v[3] = {40.0f + 150.0f * fx + blob, 60.0f + 120.0f * fy + 0.5f * blob, 170.0f - 100.0f * fx * fy};
      for (int c = 0; c < 3; ++c) {
        const float s = v[c] + noise(rng);
        // Clamped before the cast, since converting an out-of-range float to BYTE is undefined.
        img.pixels[(static_cast<size_t>(y) * width + x) * 3 + c] =
            static_cast<BYTE>(s < 0.0f ? 0.0f : (s > 255.0f ? 255.0f : s));
      }
    }
  }
  return img;
}

// The stream libjpeg itself writes for the same rows and settings.
inline std::vector<BYTE> CompressDirect(const RgbImage& img, int quality) {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr err{};
  // The standard handler exits the process on a fatal error, so callers get no failure result. It
  // must be set before the create call, which can itself report errors.
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  // Starting from null and 0 makes libjpeg allocate the buffer, which the caller must then free.
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &out, &size);
  cinfo.image_width = static_cast<JDIMENSION>(img.width);
  cinfo.image_height = static_cast<JDIMENSION>(img.height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  // Needs the input colour space set above, and would overwrite the quality if called after it.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(img.pixels.data() + static_cast<size_t>(cinfo.next_scanline) * img.width * 3);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  // Pointer and size are final only once compression has finished, and the copy must come before
  // the free.
  std::vector<BYTE> stream(out, out + size);
  jpeg_destroy_compress(&cinfo);
  std::free(out);
  return stream;
}

// A decoded image with the quantisation tables its stream carried, so a test can check the
// settings as well as the pixels.
struct Decoded {
  RgbImage image;
  unsigned short luminanceQuant[64];    // natural order
  unsigned short chrominanceQuant[64];  // natural order
};

inline Decoded Decode(const std::vector<BYTE>& stream) {
  jpeg_decompress_struct cinfo{};
  jpeg_error_mgr err{};
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, stream.data(), static_cast<unsigned long>(stream.size()));
  jpeg_read_header(&cinfo, TRUE);
  Decoded d{};
  for (int i = 0; i < 64; ++i) {
    // The tables are there once the header is read. The stream must define both slots, so a
    // greyscale one with a single table will not do.
    d.luminanceQuant[i] = cinfo.quant_tbl_ptrs[0]->quantval[i];
    d.chrominanceQuant[i] = cinfo.quant_tbl_ptrs[1]->quantval[i];
  }
  // Reading the header resets the output colour space, so it is set after that and before
  // decompression starts.
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  // The output size is filled in by the start call.
  d.image.width = static_cast<int>(cinfo.output_width);
  d.image.height = static_cast<int>(cinfo.output_height);
  d.image.pixels.resize(static_cast<size_t>(d.image.width) * d.image.height * 3);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = d.image.pixels.data() + static_cast<size_t>(cinfo.output_scanline) * d.image.width * 3;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return d;
}

}  // namespace lumo::imaging::testing
