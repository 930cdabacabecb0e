// JPEG images for the pass-through escape's tests, made and read back by libjpeg: the test's
// independent check that the bytes the job carries are the image that was sent.
#pragma once

#include <cstdint>
#include <vector>

namespace lumo::render::testing {

// A baseline JPEG of width x height pixels, `components` 1 (gray) or 3 (RGB), a gradient.
std::vector<std::uint8_t> MakeJpeg(int width, int height, int components);

struct DecodedJpeg {
  bool ok = false;
  int width = 0;
  int height = 0;
  int components = 0;
};
// Decodes a whole JPEG; ok false when libjpeg finds it unreadable.
DecodedJpeg DecodeJpeg(const std::vector<std::uint8_t>& bytes);

}  // namespace lumo::render::testing
