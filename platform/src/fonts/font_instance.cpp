// Realised fonts: FreeType sized to the em in device pixels, turned by the escapement, widened
// by lfWidth, slanted and emboldened for simulated italic and bold.
#include "fonts/font_instance.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <tuple>

namespace lumo::platform::fonts {

namespace {

// The slant of simulated italic: x moves by this much per unit of height.
constexpr double kItalicSlant = 0.2;

int RoundScaled(long units, double scale) { return static_cast<int>(std::lround(units * scale)); }

// The realisations whose glyphs are kept beyond their fonts' lives; past this many, those no
// font uses any more are dropped.
constexpr std::size_t kKeptGlyphCaches = 64;

// The glyph cache of a face at a realisation; the caller holds FreeTypeLock.
std::shared_ptr<GlyphCache> SharedGlyphCache(const CatalogFace& face, const Realization& how) {
  using Key = std::tuple<std::string, long, Realization>;
  static auto* caches = new std::map<Key, std::shared_ptr<GlyphCache>>;
  Key key{face.path, face.index, how};
  auto found = caches->find(key);
  if (found != caches->end()) return found->second;
  if (caches->size() >= kKeptGlyphCaches) {
    std::erase_if(*caches, [](const auto& entry) { return entry.second.use_count() == 1; });
  }
  auto cache = std::make_shared<GlyphCache>();
  caches->emplace(std::move(key), cache);
  return cache;
}

struct OutlineSink {
  raster::Path* path;
  raster::PointFix last{};
};

raster::PointFix ToFix(const FT_Vector* v) {
  // 26.6 with y up to 28.4 with y down.
  return {static_cast<std::int32_t>(v->x / 4), static_cast<std::int32_t>(-v->y / 4)};
}

int MoveTo(const FT_Vector* to, void* user) {
  auto* sink = static_cast<OutlineSink*>(user);
  if (!sink->path->figures.empty()) sink->path->figures.back().closed = true;
  sink->path->figures.push_back({});
  sink->last = ToFix(to);
  sink->path->figures.back().start = sink->last;
  return 0;
}

int LineTo(const FT_Vector* to, void* user) {
  auto* sink = static_cast<OutlineSink*>(user);
  raster::Segment segment;
  segment.p[0] = ToFix(to);
  sink->path->figures.back().segments.push_back(segment);
  sink->last = segment.p[0];
  return 0;
}

int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
  auto* sink = static_cast<OutlineSink*>(user);
  raster::Segment segment;
  segment.bezier = true;
  segment.p[0] = ToFix(c1);
  segment.p[1] = ToFix(c2);
  segment.p[2] = ToFix(to);
  sink->path->figures.back().segments.push_back(segment);
  sink->last = segment.p[2];
  return 0;
}

// A quadratic curve is the cubic whose control points lie two thirds of the way to its one.
int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
  auto* sink = static_cast<OutlineSink*>(user);
  const raster::PointFix p0 = sink->last, c = ToFix(control), p1 = ToFix(to);
  raster::Segment segment;
  segment.bezier = true;
  segment.p[0] = {p0.x + (c.x - p0.x) * 2 / 3, p0.y + (c.y - p0.y) * 2 / 3};
  segment.p[1] = {p1.x + (c.x - p1.x) * 2 / 3, p1.y + (c.y - p1.y) * 2 / 3};
  segment.p[2] = p1;
  sink->path->figures.back().segments.push_back(segment);
  sink->last = p1;
  return 0;
}

}  // namespace

bool Realization::operator<(const Realization& other) const {
  return std::tie(emPixels, widthScale, escapement, simBold, simItalic) <
         std::tie(other.emPixels, other.widthScale, other.escapement, other.simBold, other.simItalic);
}

std::shared_ptr<FontInstance> FontInstance::Create(const FontMatch& match, const Realization& how) {
  if (match.face == nullptr || how.emPixels <= 0) return nullptr;
  FileBytes bytes = ReadFontFile(match.face->path);
  std::shared_ptr<FontInstance> font(new FontInstance());
  std::lock_guard<std::recursive_mutex> guard(FreeTypeLock());
  if (!font->face_.Open(bytes, match.face->index)) return nullptr;
  FT_Face face = font->face_.get();
  if (face->units_per_EM == 0 || FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(how.emPixels) * 64, 72, 72) != 0) {
    return nullptr;
  }
  FT_Select_Charmap(face, match.face->symbol ? FT_ENCODING_MS_SYMBOL : FT_ENCODING_UNICODE);
  static std::atomic<ULONG> next{0};
  font->uniq_ = ++next;
  font->match_ = match;
  font->how_ = how;
  font->glyphs_ = SharedGlyphCache(*match.face, how);
  TextMetrics& m = font->metrics_;
  m.unitsPerEm = face->units_per_EM;
  const double scale = font->Scale();
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
  const bool haveOs2 = os2 != nullptr && os2->version != 0xFFFF;
  const long winAscent = haveOs2 ? os2->usWinAscent : face->ascender;
  const long winDescent = haveOs2 ? os2->usWinDescent : -face->descender;
  m.ascent = RoundScaled(winAscent, scale);
  m.descent = RoundScaled(winDescent, scale);
  m.internalLeading = m.ascent + m.descent - how.emPixels;
  if (hhea != nullptr) {
    const long gap = hhea->Line_Gap - ((winAscent + winDescent) - (hhea->Ascender - hhea->Descender));
    m.externalLeading = gap > 0 ? RoundScaled(gap, scale) : 0;
    m.maxCharWidth = static_cast<int>(std::lround(hhea->advance_Width_Max * scale * how.widthScale));
  }
  m.aveCharWidth = haveOs2 ? static_cast<int>(std::lround(os2->xAvgCharWidth * scale * how.widthScale)) : 0;
  if (haveOs2) {
    m.firstChar = os2->usFirstCharIndex;
    m.lastChar = os2->usLastCharIndex;
    m.defaultChar = os2->version >= 2 ? os2->usDefaultChar : 0;
    m.breakChar = os2->version >= 2 ? os2->usBreakChar : 0x20;
  } else {
    m.firstChar = 0x20;
    m.lastChar = 0xFFFF;
  }
  if (m.aveCharWidth == 0) m.aveCharWidth = font->Advance(font->GlyphIndex(u'x'));
  return font;
}

void FontInstance::SetTransform(bool forImage) const {
  FT_Face face = face_.get();
  if (!forImage) {
    FT_Set_Transform(face, nullptr, nullptr);
    return;
  }
  // Widen, slant, then turn (FreeType's y grows upward, so the turn is counter-clockwise).
  double c = 1, s = 0;
  EscapementVectors(how_.escapement, &c, &s);
  const double sx = how_.widthScale, shear = how_.simItalic ? kItalicSlant : 0.0;
  const double xx = c * sx, xy = c * shear - s, yx = s * sx, yy = s * shear + c;
  FT_Matrix matrix{static_cast<FT_Fixed>(std::lround(xx * 65536.0)), static_cast<FT_Fixed>(std::lround(xy * 65536.0)),
                   static_cast<FT_Fixed>(std::lround(yx * 65536.0)), static_cast<FT_Fixed>(std::lround(yy * 65536.0))};
  FT_Set_Transform(face, &matrix, nullptr);
}

unsigned FontInstance::GlyphIndex(char16_t c) const {
  std::lock_guard<std::recursive_mutex> guard(FreeTypeLock());
  FT_Face face = face_.get();
  unsigned glyph = FT_Get_Char_Index(face, c);
  if (glyph == 0 && match_.face->symbol && c >= 0x20 && c <= 0xFF) glyph = FT_Get_Char_Index(face, 0xF000 + c);
  return glyph;
}

unsigned FontInstance::GlyphCount() const { return static_cast<unsigned>(face_.get()->num_glyphs); }

int FontInstance::Advance(unsigned glyph) {
  // The caches are shared by every device context that draws with the font.
  std::lock_guard<std::recursive_mutex> guard(FreeTypeLock());
  auto found = glyphs_->advances.find(glyph);
  if (found != glyphs_->advances.end()) return found->second;
  FT_Face face = face_.get();
  SetTransform(false);
  int advance = 0;
  if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0) {
    advance = static_cast<int>(std::lround(face->glyph->linearHoriAdvance / 65536.0 * how_.widthScale));
    // Simulated bold widens every glyph by a pixel, as the emboldened image does.
    if (how_.simBold) ++advance;
  }
  glyphs_->advances.emplace(glyph, advance);
  return advance;
}

const GlyphImage* FontInstance::Image(unsigned glyph) {
  std::lock_guard<std::recursive_mutex> guard(FreeTypeLock());
  auto found = glyphs_->images.find(glyph);
  if (found != glyphs_->images.end()) return found->second.get();
  FT_Face face = face_.get();
  SetTransform(true);
  const FT_Error loaded = FT_Load_Glyph(face, glyph, FT_LOAD_TARGET_MONO | FT_LOAD_NO_BITMAP);
  SetTransform(false);
  if (loaded != 0) return nullptr;
  FT_GlyphSlot slot = face->glyph;
  if (how_.simBold && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
    FT_Outline_Embolden(&slot->outline, std::max<FT_Pos>(32, static_cast<FT_Pos>(how_.emPixels) * 64 / 24));
  }
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) return nullptr;
  auto image = std::make_unique<GlyphImage>();
  const FT_Bitmap& bitmap = slot->bitmap;
  image->left = slot->bitmap_left;
  image->top = -slot->bitmap_top;
  image->width = static_cast<int>(bitmap.width);
  image->height = static_cast<int>(bitmap.rows);
  image->bits.assign(static_cast<std::size_t>(image->Stride()) * image->height, 0);
  for (int row = 0; row < image->height; ++row) {
    const unsigned char* from = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
    std::memcpy(image->bits.data() + static_cast<std::size_t>(row) * image->Stride(), from,
                static_cast<std::size_t>(image->Stride()));
  }
  const GlyphImage* result = image.get();
  glyphs_->images.emplace(glyph, std::move(image));
  return result;
}

bool FontInstance::Outline(unsigned glyph, raster::Path* path) {
  std::lock_guard<std::recursive_mutex> guard(FreeTypeLock());
  FT_Face face = face_.get();
  SetTransform(true);
  const FT_Error loaded = FT_Load_Glyph(face, glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP);
  SetTransform(false);
  if (loaded != 0 || face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return false;
  FT_Outline& outline = face->glyph->outline;
  if (how_.simBold) FT_Outline_Embolden(&outline, std::max<FT_Pos>(32, static_cast<FT_Pos>(how_.emPixels) * 64 / 24));
  path->figures.clear();
  OutlineSink sink{path};
  const FT_Outline_Funcs funcs{MoveTo, LineTo, ConicTo, CubicTo, 0, 0};
  if (FT_Outline_Decompose(&outline, &funcs, &sink) != 0) return false;
  if (!path->figures.empty()) path->figures.back().closed = true;
  return true;
}

}  // namespace lumo::platform::fonts

namespace lumo::platform::fonts {

void EscapementVectors(int tenths, double* cosine, double* sine) {
  const int angle = ((tenths % 3600) + 3600) % 3600;
  switch (angle) {
    case 0: *cosine = 1; *sine = 0; return;
    case 900: *cosine = 0; *sine = 1; return;
    case 1800: *cosine = -1; *sine = 0; return;
    case 2700: *cosine = 0; *sine = -1; return;
    default: break;
  }
  *cosine = std::cos(angle * M_PI / 1800.0);
  *sine = std::sin(angle * M_PI / 1800.0);
}

int EmPixelsFor(const FontMatch& match, double heightPixels, int fallback) {
  if (match.face == nullptr) return 0;
  const double size = std::fabs(heightPixels);
  if (size < 0.5) return fallback;
  if (heightPixels < 0) return std::max(1, static_cast<int>(std::lround(size)));
  Face face;
  std::lock_guard<std::recursive_mutex> guard(FreeTypeLock());
  if (!face.Open(ReadFontFile(match.face->path), match.face->index) || face.get()->units_per_EM == 0) return 0;
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face.get(), FT_SFNT_OS2));
  long cell = os2 != nullptr && os2->version != 0xFFFF ? os2->usWinAscent + os2->usWinDescent
                                                       : face.get()->ascender - face.get()->descender;
  if (cell <= 0) cell = face.get()->units_per_EM;
  return std::max(1, static_cast<int>(std::lround(size * face.get()->units_per_EM / cell)));
}

raster::Region InkRegion(const GlyphImage& image, POINTL origin) {
  std::vector<raster::PointFix> points;
  std::vector<int> counts;
  for (int row = 0; row < image.height; ++row) {
    const std::uint8_t* bits = image.bits.data() + static_cast<std::size_t>(row) * image.Stride();
    int col = 0;
    while (col < image.width) {
      if ((bits[col / 8] & (0x80 >> (col % 8))) == 0) {
        ++col;
        continue;
      }
      const int start = col;
      while (col < image.width && (bits[col / 8] & (0x80 >> (col % 8))) != 0) ++col;
      // In 64 bits: a glyph placed at the far end of the 32-bit range.
      const std::int64_t left = std::int64_t{origin.x} + image.left, top = std::int64_t{origin.y} + image.top;
      const std::int32_t x0 = raster::ToFix(left + start);
      const std::int32_t x1 = raster::ToFix(left + col);
      const std::int32_t y0 = raster::ToFix(top + row), y1 = raster::ToFix(top + row + 1);
      points.insert(points.end(), {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
      counts.push_back(4);
    }
  }
  if (counts.empty()) return raster::Region();
  return raster::Region::FromPolygons(points, counts, true);
}

}  // namespace lumo::platform::fonts
