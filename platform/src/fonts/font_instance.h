// A font realised at one size and direction on one device: its metrics in device pixels, the
// glyph of each character, advances, 1-bit glyph images and outlines, all from FreeType.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "fonts/font_catalog.h"
#include "fonts/font_files.h"
#include "raster/raster.h"

namespace lumo::platform::fonts {

// Device-pixel metrics of the unrotated font, as TEXTMETRICW reports them.
struct TextMetrics {
  int ascent = 0, descent = 0, internalLeading = 0, externalLeading = 0;
  int aveCharWidth = 0, maxCharWidth = 0;
  int firstChar = 0, lastChar = 0, defaultChar = 0, breakChar = 0x20;
  int unitsPerEm = 0;
};

// A glyph's 1-bit image: rows top down, each (width + 7) / 8 bytes, leftmost pixel in the high
// bit; (left, top) is the top-left pixel's offset from the glyph origin, y growing downward.
struct GlyphImage {
  int left = 0, top = 0, width = 0, height = 0;
  std::vector<std::uint8_t> bits;
  int Stride() const { return (width + 7) / 8; }
};

// How a font is realised: the em in device pixels, the width scale of lfWidth, the baseline's
// angle in tenths of a degree counter-clockwise, and the simulations.
struct Realization {
  int emPixels = 0;
  double widthScale = 1.0;
  int escapement = 0;
  bool simBold = false;
  bool simItalic = false;
  bool operator<(const Realization& other) const;
};

// The advances and images of one face at one realisation, shared by every instance realised the
// same way: a metafile played page after page makes new fonts for each page, and rendering
// their glyphs again cost a text page most of its time.
struct GlyphCache {
  std::map<unsigned, int> advances;
  std::map<unsigned, std::unique_ptr<GlyphImage>> images;
};

class FontInstance {
 public:
  // Null when the face cannot be opened.
  static std::shared_ptr<FontInstance> Create(const FontMatch& match, const Realization& how);

  // A number no other realised font of the process shares.
  ULONG uniq() const { return uniq_; }
  const FontMatch& match() const { return match_; }
  const Realization& realization() const { return how_; }
  const TextMetrics& metrics() const { return metrics_; }
  FT_Face face() const { return face_.get(); }
  const FileBytes& file() const { return face_.bytes(); }
  // The em in device pixels per font unit.
  double Scale() const { return static_cast<double>(how_.emPixels) / metrics_.unitsPerEm; }

  // The glyph of a character (0 when the font lacks it; symbol fonts also take U+0020..U+00FF
  // as their U+F020..U+F0FF).
  unsigned GlyphIndex(char16_t c) const;
  unsigned GlyphCount() const;
  // The advance along the baseline in whole device pixels.
  int Advance(unsigned glyph);
  // The glyph drawn in its direction; an empty image for a blank glyph. Null when FreeType
  // cannot render it.
  const GlyphImage* Image(unsigned glyph);
  // The glyph's outline in 28.4 device pixels around its origin, y growing downward.
  bool Outline(unsigned glyph, raster::Path* path);

 private:
  FontInstance() = default;
  void SetTransform(bool forImage) const;

  ULONG uniq_ = 0;
  FontMatch match_;
  Realization how_;
  TextMetrics metrics_;
  Face face_;
  std::shared_ptr<GlyphCache> glyphs_;
};

}  // namespace lumo::platform::fonts

namespace lumo::platform::fonts {

// The cosine and sine of an escapement in tenths of a degree, exact at the right angles (drivers
// test the transform's entries against zero).
void EscapementVectors(int tenths, double* cosine, double* sine);
// The em in whole device pixels for a LOGFONTW height already in device pixels: a negative
// height is the em, a positive one the cell (ascent plus descent), 0 takes `fallback`.
int EmPixelsFor(const FontMatch& match, double heightPixels, int fallback);
// The glyph's ink placed with its origin at `origin` (device pixels), as pixel rectangles.
raster::Region InkRegion(const GlyphImage& image, POINTL origin);

}  // namespace lumo::platform::fonts
