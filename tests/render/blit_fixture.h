// Blits and images on an enabled device: source surfaces made with EngCreateBitmap, the four
// bitmap-transfer entry points called as the engine calls them, and the page's images read
// back and decoded by the job-stream reader (raw, PackBits and planar rows) or by libjpeg.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "drawing_fixture.h"
#include "xl_image_decode.h"

namespace lumo::render::testing {

using lumo::platform::detail::XlateObject;

// An engine bitmap the test fills; the surface is locked for the bitmap's life.
class SourceBitmap {
 public:
  SourceBitmap(LONG width, LONG height, ULONG format) {
    handle_ = EngCreateBitmap(SIZEL{width, height}, 0, format, BMF_TOPDOWN, nullptr);
    surface_ = handle_ != nullptr ? EngLockSurface(reinterpret_cast<HSURF>(handle_)) : nullptr;
  }
  ~SourceBitmap() {
    if (surface_ != nullptr) EngUnlockSurface(surface_);
    if (handle_ != nullptr) EngDeleteSurface(reinterpret_cast<HSURF>(handle_));
  }
  SourceBitmap(const SourceBitmap&) = delete;
  SourceBitmap& operator=(const SourceBitmap&) = delete;

  SURFOBJ* get() const { return surface_; }
  BYTE* Row(LONG y) const { return static_cast<BYTE*>(surface_->pvScan0) + static_cast<std::ptrdiff_t>(y) * surface_->lDelta; }
  LONG width() const { return surface_->sizlBitmap.cx; }
  LONG height() const { return surface_->sizlBitmap.cy; }

  // 24-bit: every pixel from a function of (x, y) answering 0xRRGGBB.
  void Fill24(const std::function<DWORD(LONG, LONG)>& color) {
    for (LONG y = 0; y < height(); ++y) {
      for (LONG x = 0; x < width(); ++x) {
        const DWORD c = color(x, y);
        BYTE* p = Row(y) + 3 * x;
        p[0] = static_cast<BYTE>(c), p[1] = static_cast<BYTE>(c >> 8), p[2] = static_cast<BYTE>(c >> 16);
      }
    }
  }
  // Indexed: every pixel's palette index from a function of (x, y).
  void FillIndexed(DWORD bits, const std::function<DWORD(LONG, LONG)>& index) {
    for (LONG y = 0; y < height(); ++y) {
      for (LONG x = 0; x < width(); ++x) {
        const std::size_t bit = static_cast<std::size_t>(x) * bits;
        BYTE* byte = Row(y) + bit / 8;
        const unsigned shift = static_cast<unsigned>(8 - bits - bit % 8);
        const BYTE mask = static_cast<BYTE>(((1u << bits) - 1) << shift);
        *byte = static_cast<BYTE>((*byte & ~mask) | ((index(x, y) << shift) & mask));
      }
    }
  }

 private:
  HBITMAP handle_ = nullptr;
  SURFOBJ* surface_ = nullptr;
};

// A translation table for an indexed source: its entries as 0xRRGGBB.
inline std::unique_ptr<XlateObject> Table(std::vector<ULONG> entries) {
  static const raster::Bitmap target = raster::Bitmap::Create(1, 1, 24);
  return std::make_unique<XlateObject>(std::move(entries), target);
}

// A deterministic photograph: smooth gradients with a little texture, 0xRRGGBB.
inline DWORD Photo(LONG x, LONG y) {
  const auto channel = [](double v) { return static_cast<DWORD>(std::lround(std::fmod(std::fabs(v), 256.0))); };
  const DWORD r = channel(128 + 100 * std::sin(x / 37.0) + 20 * std::cos(y / 11.0));
  const DWORD g = channel(128 + 90 * std::cos(y / 29.0 + x / 53.0));
  const DWORD b = channel(60 + x * 0.4 + y * 0.3);
  return (r << 16) | (g << 8) | b;
}

// One image of a page: its BeginImage and its blocks, with the colour space in force.
struct PageImage {
  const xl::Operation* begin = nullptr;
  std::vector<const xl::Operation*> blocks;
  int components = 0;
  std::vector<double> palette;

  double Attr(std::uint16_t id) const {
    const xl::Attribute* a = begin->find(id);
    return a != nullptr ? a->value.at(0) : -1;
  }
  std::vector<int> Modes() const {
    std::vector<int> modes;
    for (const auto* block : blocks) modes.push_back(static_cast<int>(block->find(xl::CompressMode)->value.at(0)));
    return modes;
  }
};

// A page starts in RGB as far as the driver's writer is concerned.
inline std::vector<PageImage> ImagesOf(const std::vector<xl::Operation>& ops) {
  std::vector<PageImage> images;
  int components = 3;
  std::vector<double> palette;
  for (const auto& op : ops) {
    switch (static_cast<xl::Op>(op.tag)) {
      case xl::Op::SetColorSpace: {
        const xl::Attribute* space = op.find(xl::ColorSpace);
        components = space != nullptr && space->value.at(0) == 1 ? 1 : 3;
        const xl::Attribute* data = op.find(xl::PaletteData);
        palette = data != nullptr ? data->value.numbers : std::vector<double>{};
        break;
      }
      case xl::Op::BeginImage: images.push_back(PageImage{&op, {}, components, palette}); break;
      case xl::Op::ReadImage: images.back().blocks.push_back(&op); break;
      default: break;
    }
  }
  return images;
}

// The rows of an image decoded by the job-stream reader (raw, PackBits, planar); JPEG blocks
// fail the test.
inline std::vector<std::uint8_t> DecodedRows(const PageImage& image) {
  std::vector<std::uint8_t> rows;
  for (const auto* block : image.blocks) {
    xl::ImageBlock decoded;
    const auto fault = xl::DecodeImageBlock(*image.begin, *block, image.components, &decoded);
    EXPECT_FALSE(fault) << fault->reason;
    if (fault) return {};
    EXPECT_NE(decoded.compress, xl::kCompressJpeg) << "a JPEG block where rows were expected";
    rows.insert(rows.end(), decoded.pixels.begin(), decoded.pixels.end());
  }
  return rows;
}

// The red-first rows of a source region as the printer should receive them.
inline std::vector<std::uint8_t> RedFirst(const SourceBitmap& source, LONG x0, LONG y0, LONG width, LONG height) {
  std::vector<std::uint8_t> rows;
  for (LONG y = y0; y < y0 + height; ++y) {
    for (LONG x = x0; x < x0 + width; ++x) {
      const BYTE* p = source.Row(y) + 3 * x;
      rows.insert(rows.end(), {p[2], p[1], p[0]});
    }
  }
  return rows;
}

class BlitTest : public DrawingTest {
 protected:
  // Colour printing without the per-sheet colour decision, colour matching, adjustments,
  // correction engine, JPEG or reduction: images go out as given unless a test says otherwise.
  static std::vector<std::pair<WORD, DWORD>> Plain(std::vector<std::pair<WORD, DWORD>> more = {}) {
    std::vector<std::pair<WORD, DWORD>> settings{{275, 0}, {478, 0}, {308, 0}, {279, 0}, {322, 0},
                                                 {544, 0}, {437, 0}, {462, 0}};
    settings.insert(settings.end(), more.begin(), more.end());
    return settings;
  }

  void SetUp() override {
    DrawingTest::SetUp();
    if (HasFatalFailure()) return;
    OpenPage(Plain());
  }

  BOOL Copy(SURFOBJ* source, XLATEOBJ* xlate, RECTL target, POINTL origin = {0, 0}, CLIPOBJ* clip = nullptr) {
    return DrvBitBlt(&surface, source, nullptr, clip, xlate, &target, &origin, nullptr, nullptr, nullptr, 0xCCCC);
  }

  BOOL Stretch(SURFOBJ* source, XLATEOBJ* xlate, RECTL target, RECTL from, CLIPOBJ* clip = nullptr) {
    return DrvStretchBlt(&surface, source, nullptr, clip, xlate, nullptr, nullptr, &target, &from, nullptr,
                         3 /* delete scans */);
  }
};

}  // namespace lumo::render::testing
