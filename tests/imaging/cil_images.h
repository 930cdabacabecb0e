// Small synthetic images for the correction engine tests (byte 2 red, byte 1 green, byte 0 blue).
#pragma once

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "win32/base.h"

namespace lumo::imaging::testing {

struct BgrImage {
  int width = 0;
  int height = 0;
  std::vector<BYTE> pixels;
  BYTE* At(int x, int y) { return &pixels[(static_cast<size_t>(y) * width + x) * 3]; }
};

inline BgrImage FlatImage(int width, int height, BYTE r, BYTE g, BYTE b) {
  BgrImage img{width, height, std::vector<BYTE>(static_cast<size_t>(width) * height * 3)};
  for (int i = 0; i < width * height; ++i) {
    img.pixels[i * 3 + 0] = b;
    img.pixels[i * 3 + 1] = g;
    img.pixels[i * 3 + 2] = r;
  }
  return img;
}

// A dull, low-contrast photograph: values between `low` and `high`, smooth shapes, some noise.
inline BgrImage LowContrastPhoto(int width, int height, int low, int high, unsigned seed) {
  BgrImage img{width, height, std::vector<BYTE>(static_cast<size_t>(width) * height * 3)};
  std::mt19937 rng(seed);
  std::normal_distribution<float> noise(0.0f, 4.0f);
  const float span = static_cast<float>(high - low);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const float fx = static_cast<float>(x) / static_cast<float>(width);
      const float fy = static_cast<float>(y) / static_cast<float>(height);
      const float base[3] = {fx, fy, 0.5f + 0.5f * std::sin(6.0f * fx + 3.0f * fy)};
      for (int c = 0; c < 3; ++c) {
        const float v = static_cast<float>(low) + span * std::clamp(base[c], 0.0f, 1.0f) + noise(rng);
        img.At(x, y)[2 - c] = static_cast<BYTE>(std::clamp(v, static_cast<float>(low), static_cast<float>(high)));
      }
    }
  }
  return img;
}

// An image whose 6 x 6 sampling grid sees `colors` distinct colours (none black), laid out
// `perRow` to a grid row; every other pixel repeats colour 1.
inline BgrImage CountedColours(int colors, int perRow) {
  const int rows = (colors + perRow - 1) / perRow;
  BgrImage img{perRow * 6, rows * 6, {}};
  img.pixels.assign(static_cast<size_t>(img.width) * img.height * 3, 0);
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) img.At(x, y)[0] = 1;
  for (int k = 0; k < rows * perRow; ++k) {
    const int c = std::min(k, colors - 1) + 1;  // colours 1..colors; the last repeats to fill the row
    BYTE* p = img.At((k % perRow) * 6, (k / perRow) * 6);
    p[0] = static_cast<BYTE>(c & 0xFF);
    p[1] = static_cast<BYTE>(c >> 8);
    p[2] = 7;
  }
  return img;
}

}  // namespace lumo::imaging::testing

namespace lumo::imaging::testing {

// A photograph over the whole range with moderate colour: lightness across the diagonal,
// colour in soft waves, a little noise.
inline BgrImage FullRangePhoto(int width, int height, unsigned seed) {
  BgrImage img{width, height, std::vector<BYTE>(static_cast<size_t>(width) * height * 3)};
  std::mt19937 rng(seed);
  std::normal_distribution<float> noise(0.0f, 3.0f);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const float fx = static_cast<float>(x) / static_cast<float>(width - 1);
      const float fy = static_cast<float>(y) / static_cast<float>(height - 1);
      const float lum = 255.0f * (0.5f * fx + 0.5f * fy);
      const float v[3] = {lum - 30.0f * std::sin(6.0f * fx), lum - 30.0f * std::sin(5.0f * fy),
                          lum - 30.0f * std::sin(7.0f * (fx + fy))};
      for (int c = 0; c < 3; ++c) img.At(x, y)[2 - c] = static_cast<BYTE>(std::clamp(v[c] + noise(rng), 0.0f, 255.0f));
    }
  }
  return img;
}

}  // namespace lumo::imaging::testing
