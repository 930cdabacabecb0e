// The engine's FONTOBJ and STROBJ for one text call: a realised font with its IFIMETRICS, its
// transform, its glyph set and the glyph images and outlines handed to the driver; a string of
// positioned glyphs enumerated in batches.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "engine/eng_objects.h"
#include "engine/eng_text.h"

namespace lumo::platform::detail {

class FontObject : public FONTOBJ {
 public:
  // dpi: the device's resolution; device: a font the driver supplied (DEVICE_FONTTYPE) with its
  // face number, or 0 for a font of the catalogue.
  FontObject(std::shared_ptr<fonts::FontInstance> font, SIZE dpi, ULONG deviceFace = 0);
  ~FontObject();
  FontObject(const FontObject&) = delete;
  FontObject& operator=(const FontObject&) = delete;

  static FontObject* From(FONTOBJ* pfo);
  fonts::FontInstance& font() const { return *font_; }

  IFIMETRICS* Metrics();
  XformObject* Transform() { return &xform_; }
  FD_GLYPHSET* GlyphSet();
  // The glyph's data with its image (FO_GLYPHBITS) or outline (FO_PATHOBJ); null when the
  // glyph does not exist or cannot be drawn. Kept as long as the font object.
  GLYPHDATA* Glyph(HGLYPH glyph, ULONG mode);

 private:
  struct GlyphEntry {
    GLYPHDATA data{};
    std::vector<ULONG_PTR> bits;  // GLYPHBITS, aligned
    std::unique_ptr<PathObject> outline;
  };
  std::shared_ptr<fonts::FontInstance> font_;
  XformObject xform_;
  std::vector<ULONG_PTR> ifi_;       // IFIMETRICS and its names, aligned
  std::vector<ULONG_PTR> glyphSet_;  // FD_GLYPHSET, aligned
  std::map<std::pair<HGLYPH, ULONG>, std::unique_ptr<GlyphEntry>> glyphs_;
  ULONG magic_;
};

class StrObject : public STROBJ {
 public:
  // mode: what each GLYPHPOS's pgdf carries (FO_GLYPHBITS or FO_PATHOBJ), as the driver's
  // DrvGetGlyphMode asks; glyphs the font cannot draw get a null pgdf.
  StrObject(const TextRun& run, FontObject& font, ULONG mode);
  ~StrObject();
  StrObject(const StrObject&) = delete;
  StrObject& operator=(const StrObject&) = delete;

  static StrObject* From(STROBJ* pstro);
  void Start() { next_ = 0; }
  // The next batch; false when it is the last.
  bool Next(ULONG* count, GLYPHPOS** batch);
  // The engine batches strings longer than this.
  static constexpr std::size_t kBatch = 64;

 private:
  std::vector<GLYPHPOS> positions_;
  std::u16string text_;
  std::size_t next_ = 0;
  ULONG magic_;
};

// The transform from a font's em units (y growing downward) to the device.
XFORML FontTransform(const fonts::FontInstance& font);

}  // namespace lumo::platform::detail
