// FONTOBJ and STROBJ: the realised font's metrics, transform, glyph set and glyphs as the
// driver sees them, and the positioned glyphs of one string.
#include "engine/eng_font_objects.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstring>

namespace lumo::platform::detail {
namespace {

// The kind a FontObject is registered under and that From asks for again. The two kinds must
// differ, or a STROBJ would pass the check as a font and be cast to the wrong class.
constexpr ULONG kFontMagic = 0x544E4F46;    // "FONT"
constexpr ULONG kStringMagic = 0x4F525453;  // "STRO"

// An aligned block of at least `bytes` zero bytes.
void* AlignedBlock(std::vector<ULONG_PTR>& storage, std::size_t bytes) {
  // Rounds up to whole pointer-sized words: with 8-byte words, 20 bytes become 3 words. Callers
  // rely on the zeros for name terminators and for fields they leave unset. Another call on the
  // same storage invalidates the pointer returned before.
  storage.assign((bytes + sizeof(ULONG_PTR) - 1) / sizeof(ULONG_PTR), 0);
  return storage.data();
}

// Saturates instead of wrapping: an unsigned ascent of 40000 becomes 32767 rather than a negative
// number.
FWORD Word(long value) { return static_cast<FWORD>(std::clamp<long>(value, -32768, 32767)); }

}  // namespace

// The first row scales the font's x axis and the second its y axis, so widthScale enters only the
// first. With s = 0.5, widthScale = 2, c = 0 and n = 1 the rows are (0, -1) and (0.5, 0).
XFORML FontTransform(const fonts::FontInstance& font) {
  const fonts::Realization& how = font.realization();
  const double s = font.Scale();
  double c = 1, n = 0;
  fonts::EscapementVectors(how.escapement, &c, &n);
  XFORML xform{};
  xform.eM11 = static_cast<float>(s * how.widthScale * c);
  // Without the test an unrotated font would get -0.0 here, the product of a negative factor and
  // zero.
  xform.eM12 = n == 0 ? 0.0f : static_cast<float>(-s * how.widthScale * n);
  xform.eM21 = static_cast<float>(s * n);
  xform.eM22 = static_cast<float>(s * c);
  return xform;
}

FontObject::FontObject(std::shared_ptr<fonts::FontInstance> font, SIZE dpi, ULONG deviceFace)
    : FONTOBJ{}, font_(std::move(font)), xform_(FontTransform(*font_)), magic_(kFontMagic) {
  // The body reads font_, since the parameter has been moved from. The same holds for xform_, so
  // font_ must stay declared before it.
  iUniq = font_->uniq();
  iFace = deviceFace;
  // The field is unsigned, so a negative width is raised to 0 before the cast.
  cxMax = static_cast<ULONG>(std::max(0, font_->metrics().maxCharWidth));
  flFontType = deviceFace != 0 ? FO_TYPE_DEVICE : FO_TYPE_TRUETYPE;
  if (font_->match().simBold) flFontType |= FO_SIM_BOLD;
  if (font_->match().simItalic) flFontType |= FO_SIM_ITALIC;
  // The address of the file's data serves as the identifier, so font objects that share one loaded
  // file report the same value.
  iTTUniq = reinterpret_cast<ULONG_PTR>(font_->file()->data());
  iFile = reinterpret_cast<ULONG_PTR>(font_->face());
  sizLogResPpi = dpi;
  // Pixels to points: an em of 16 pixels at 96 dpi gives 12. A resolution of zero or less gives
  // size 0 instead of a division by zero.
  ulStyleSize = dpi.cy > 0 ? static_cast<ULONG>(std::lround(font_->realization().emPixels * 72.0 / dpi.cy)) : 0;
  // Registered as a FONTOBJ pointer because the registry compares addresses and From looks up that
  // same base pointer. The destructor must unregister the same one.
  RegisterEngineObject(static_cast<FONTOBJ*>(this), magic_);
}

FontObject::~FontObject() { UnregisterEngineObject(static_cast<FONTOBJ*>(this)); }

// The registry is asked before the downcast, so a null pointer, a structure the driver built
// itself or an object of another kind gives null without being read.
FontObject* FontObject::From(FONTOBJ* pfo) {
  return IsEngineObject(pfo, kFontMagic) ? static_cast<FontObject*>(pfo) : nullptr;
}

// Built on the first call and kept in ifi_, so later calls return the same pointer, which lives as
// long as the font object. The record is one block: the fixed structure, then four strings reached
// through byte offsets from its start.
IFIMETRICS* FontObject::Metrics() {
  if (!ifi_.empty()) return reinterpret_cast<IFIMETRICS*>(ifi_.data());
  std::lock_guard<std::recursive_mutex> guard(fonts::FreeTypeLock());
  FT_Face face = font_->face();
  const fonts::FontMatch& match = font_->match();
  const fonts::CatalogFace& catalog = *match.face;
  std::u16string family = match.faceName;
  // The family name drops the leading @ of a vertical face, while the face name keeps it.
  if (!family.empty() && family.front() == u'@') family.erase(0, 1);
  const std::u16string style = catalog.style, unique = catalog.fullName;
  const std::u16string* names[] = {&family, &style, &match.faceName, &unique};
  std::size_t size = sizeof(IFIMETRICS);
  // Counts one terminator per name: lengths of 5, 7, 5 and 13 add (6 + 8 + 6 + 14) * 2 = 68 bytes
  // with two-byte characters.
  for (const std::u16string* name : names) size += (name->size() + 1) * sizeof(WCHAR);
  auto* ifi = static_cast<IFIMETRICS*>(AlignedBlock(ifi_, size));
  ifi->cjThis = static_cast<ULONG>(size);
  // Each name follows the record, NUL-terminated, in the order of the offsets.
  LONG* offsets[] = {&ifi->dpwszFamilyName, &ifi->dpwszStyleName, &ifi->dpwszFaceName, &ifi->dpwszUniqueName};
  std::size_t at = sizeof(IFIMETRICS);
  for (int i = 0; i < 4; ++i) {
    *offsets[i] = static_cast<LONG>(at);
    std::memcpy(reinterpret_cast<BYTE*>(ifi) + at, names[i]->data(), names[i]->size() * sizeof(WCHAR));
    // Steps over the terminator as well, which is never written because the block is already zero.
    at += (names[i]->size() + 1) * sizeof(WCHAR);
  }
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
  const auto* post = static_cast<const TT_Postscript*>(FT_Get_Sfnt_Table(face, FT_SFNT_POST));
  // FreeType marks an absent OS/2 table with version 0xFFFF, so a non-null pointer alone does not
  // prove the table was there.
  const bool haveOs2 = os2 != nullptr && os2->version != 0xFFFF;
  ifi->jWinCharSet = match.charSet;
  ifi->jWinPitchAndFamily = catalog.pitchAndFamily;
  ifi->usWinWeight = static_cast<USHORT>(catalog.weight);
  ifi->flInfo = FM_INFO_TECH_TRUETYPE | FM_INFO_ARB_XFORMS | FM_INFO_1BPP | FM_INFO_RETURNS_OUTLINES |
                FM_INFO_RETURNS_BITMAPS | FM_INFO_RIGHT_HANDED;
  if (catalog.fixedPitch) ifi->flInfo |= FM_INFO_OPTICALLY_FIXED_PITCH | FM_INFO_CONSTANT_WIDTH;
  ifi->fsSelection = haveOs2 ? static_cast<USHORT>(os2->fsSelection & 0x7F) : 0;
  ifi->fsType = haveOs2 ? os2->fsType : 0;
  ifi->fwdUnitsPerEm = Word(face->units_per_EM);
  ifi->fwdLowestPPEm = 9;
  ifi->fwdWinAscender = Word(haveOs2 ? os2->usWinAscent : face->ascender);
  // FreeType's descender is negative below the baseline, while usWinDescent is a positive
  // distance; the negation brings the fallback to the same sign.
  ifi->fwdWinDescender = Word(haveOs2 ? os2->usWinDescent : -face->descender);
  if (hhea != nullptr) {
    ifi->fwdMacAscender = Word(hhea->Ascender);
    ifi->fwdMacDescender = Word(hhea->Descender);
    ifi->fwdMacLineGap = Word(hhea->Line_Gap);
    ifi->fwdMaxCharInc = Word(hhea->advance_Width_Max);
  }
  if (haveOs2) {
    ifi->fwdTypoAscender = Word(os2->sTypoAscender);
    ifi->fwdTypoDescender = Word(os2->sTypoDescender);
    ifi->fwdTypoLineGap = Word(os2->sTypoLineGap);
    ifi->fwdAveCharWidth = Word(os2->xAvgCharWidth);
    // The cap height and x-height fields exist only from version 2 of the OS/2 table on; older
    // tables report 0.
    ifi->fwdCapHeight = Word(os2->version >= 2 ? os2->sCapHeight : 0);
    ifi->fwdXHeight = Word(os2->version >= 2 ? os2->sxHeight : 0);
    ifi->fwdSubscriptXSize = Word(os2->ySubscriptXSize);
    ifi->fwdSubscriptYSize = Word(os2->ySubscriptYSize);
    ifi->fwdSubscriptXOffset = Word(os2->ySubscriptXOffset);
    ifi->fwdSubscriptYOffset = Word(os2->ySubscriptYOffset);
    ifi->fwdSuperscriptXSize = Word(os2->ySuperscriptXSize);
    ifi->fwdSuperscriptYSize = Word(os2->ySuperscriptYSize);
    ifi->fwdSuperscriptXOffset = Word(os2->ySuperscriptXOffset);
    ifi->fwdSuperscriptYOffset = Word(os2->ySuperscriptYOffset);
    ifi->fwdStrikeoutSize = Word(os2->yStrikeoutSize);
    ifi->fwdStrikeoutPosition = Word(os2->yStrikeoutPosition);
    std::memcpy(ifi->achVendId, os2->achVendID, 4);
    std::memcpy(&ifi->panose, os2->panose, sizeof(PANOSE));
  }
  if (post != nullptr) {
    ifi->fwdUnderscoreSize = Word(post->underlineThickness);
    ifi->fwdUnderscorePosition = Word(post->underlinePosition);
    // The angle is 16.16 fixed-point degrees and the field holds tenths: -12.0 degrees becomes
    // -120.
    ifi->lItalicAngle = static_cast<LONG>(post->italicAngle >> 16) * 10;
  }
  const fonts::TextMetrics& m = font_->metrics();
  ifi->wcFirstChar = static_cast<WCHAR>(m.firstChar);
  ifi->wcLastChar = static_cast<WCHAR>(m.lastChar);
  ifi->wcDefaultChar = static_cast<WCHAR>(m.defaultChar);
  ifi->wcBreakChar = static_cast<WCHAR>(m.breakChar);
  // The ch fields are single bytes, so a character above 0xFF is reported as 0xFF; the wc fields
  // above carry the full value.
  ifi->chFirstChar = static_cast<BYTE>(std::min(m.firstChar, 0xFF));
  ifi->chLastChar = static_cast<BYTE>(std::min(m.lastChar, 0xFF));
  ifi->chDefaultChar = static_cast<BYTE>(std::min(m.defaultChar, 0xFF));
  ifi->chBreakChar = static_cast<BYTE>(std::min(m.breakChar, 0xFF));
  ifi->ptlBaseline = {1, 0};
  ifi->ptlAspect = {sizLogResPpi.cx, sizLogResPpi.cy};
  ifi->ptlCaret = {0, 1};
  // In font units with y growing upward, so the top edge is yMax and the bottom edge yMin.
  ifi->rclFontBox = {static_cast<LONG>(face->bbox.xMin), static_cast<LONG>(face->bbox.yMax),
                     static_cast<LONG>(face->bbox.xMax), static_cast<LONG>(face->bbox.yMin)};
  return ifi;
}

// Built once into glyphSet_ from the face's character map. The block holds the header, then the
// runs, then one glyph handle per character, and each run points at its own stretch of the
// handles.
FD_GLYPHSET* FontObject::GlyphSet() {
  if (!glyphSet_.empty()) return reinterpret_cast<FD_GLYPHSET*>(glyphSet_.data());
  std::vector<std::pair<WCHAR, HGLYPH>> map;
  {
    std::lock_guard<std::recursive_mutex> guard(fonts::FreeTypeLock());
    FT_Face face = font_->face();
    FT_UInt glyph = 0;
    // FreeType walks the characters in ascending order and sets glyph to 0 at the end. The run
    // building below depends on that order.
    for (FT_ULong code = FT_Get_First_Char(face, &glyph); glyph != 0; code = FT_Get_Next_Char(face, code, &glyph)) {
      // WCHAR holds 16 bits; as the codes ascend, nothing after the first larger one can fit
      // either.
      if (code > 0xFFFF) break;
      map.emplace_back(static_cast<WCHAR>(code), glyph);
    }
  }
  std::vector<std::pair<std::size_t, std::size_t>> runs;
  for (std::size_t i = 0; i < map.size(); ++i) {
    // A run grows while the characters are consecutive and its length still fits the 16-bit
    // cGlyphs. Characters A, B, C, a give the runs {0, 3} and {3, 1}, each a first index and a
    // length. A non-empty runs means i is at least 1, so map[i - 1] exists.
    if (!runs.empty() && map[i].first == map[i - 1].first + 1 && runs.back().second < 0xFFFF) {
      ++runs.back().second;
    } else {
      runs.push_back({i, 1});
    }
  }
  // Room for one run is kept even when the face maps no characters, so the block covers the whole
  // declared structure.
  const std::size_t head = offsetof(FD_GLYPHSET, awcrun) + std::max<std::size_t>(runs.size(), 1) * sizeof(WCRUN);
  auto* set = static_cast<FD_GLYPHSET*>(AlignedBlock(glyphSet_, head + map.size() * sizeof(HGLYPH)));
  set->cjThis = static_cast<ULONG>(head + map.size() * sizeof(HGLYPH));
  set->flAccel = 0;
  set->cGlyphsSupported = static_cast<ULONG>(map.size());
  set->cRuns = static_cast<ULONG>(runs.size());
  auto* handles = reinterpret_cast<HGLYPH*>(reinterpret_cast<BYTE*>(set) + head);
  WCRUN* const out = set->awcrun;  // the record carries cRuns runs
  for (std::size_t r = 0; r < runs.size(); ++r) {
    out[r].wcLow = map[runs[r].first].first;
    out[r].cGlyphs = static_cast<USHORT>(runs[r].second);
    // An absolute pointer into this same block, so a byte copy of the set would still point at the
    // original's handles.
    out[r].phg = handles + runs[r].first;
    for (std::size_t g = 0; g < runs[r].second; ++g) out[r].phg[g] = map[runs[r].first + g].second;
  }
  return set;
}

// Results are cached by glyph and mode, so the bitmap and the outline of one glyph are separate
// entries. Entries are held by pointer and stay at their address as the map grows, which lets
// StrObject keep pointers into them.
GLYPHDATA* FontObject::Glyph(HGLYPH glyph, ULONG mode) {
  // The mode must be exactly one of the two values; both flags combined are refused.
  if (glyph >= font_->GlyphCount() || (mode != FO_GLYPHBITS && mode != FO_PATHOBJ)) return nullptr;
  auto key = std::make_pair(glyph, mode);
  auto found = glyphs_.find(key);
  if (found != glyphs_.end()) return &found->second->data;
  auto entry = std::make_unique<GlyphEntry>();
  GLYPHDATA& data = entry->data;
  data.hg = glyph;
  const LONG advance = font_->Advance(glyph);
  // 28.4 fixed point, so an advance of 7 pixels is stored as 112. ptqD holds the same advance as
  // 32.32 fixed point.
  data.fxD = advance * 16;
  data.fxAB = advance * 16;
  data.ptqD.x = static_cast<LONGLONG>(advance) << 32;
  const fonts::GlyphImage* image = font_->Image(glyph);
  // A failure leaves before the entry is stored, so the next request for this glyph tries again.
  if (image == nullptr) return nullptr;
  data.rclInk = {image->left, image->top, image->left + image->width, image->top + image->height};
  data.fxInkTop = -image->top * 16;
  data.fxInkBottom = (image->top + image->height) * 16;
  if (mode == FO_GLYPHBITS) {
    // A blank glyph is one clear pixel, so that every glyph has an image.
    const int width = std::max(1, image->width), height = std::max(1, image->height);
    // One bit per pixel with rows padded to whole bytes: a width of 9 takes 2 bytes.
    const std::size_t stride = static_cast<std::size_t>((width + 7) / 8);
    auto* bits = static_cast<GLYPHBITS*>(
        AlignedBlock(entry->bits, offsetof(GLYPHBITS, aj) + std::max<std::size_t>(stride * height, 1)));
    bits->ptlOrigin = {image->left, image->top};
    bits->sizlBitmap = {width, height};
    // The whole image is copied at once, which needs its rows packed at the stride computed above.
    // A blank glyph skips this and keeps the zero bits.
    if (image->width > 0 && image->height > 0) std::memcpy(bits->aj, image->bits.data(), image->bits.size());
    data.gdf.pgb = bits;
  } else {
    raster::Path outline;
    if (!font_->Outline(glyph, &outline)) return nullptr;
    entry->outline = std::make_unique<PathObject>(std::move(outline));
    data.gdf.ppo = entry->outline.get();
  }
  // Taken before the entry is moved into the map; the move hands over ownership but leaves the
  // entry where it is.
  GLYPHDATA* result = &entry->data;
  glyphs_.emplace(key, std::move(entry));
  return result;
}

StrObject::StrObject(const TextRun& run, FontObject& font, ULONG mode)
    : STROBJ{}, text_(run.text), magic_(kStringMagic) {
  // The glyph data belongs to the font object's cache, so the font must outlive this string.
  // run.positions is read in step with run.glyphs and needs at least as many elements.
  cGlyphs = static_cast<ULONG>(run.glyphs.size());
  flAccel = run.accel;
  ulCharInc = run.charInc;
  rclBkGround = run.background;
  positions_.resize(run.glyphs.size());
  for (std::size_t i = 0; i < run.glyphs.size(); ++i) {
    positions_[i].hg = run.glyphs[i];
    positions_[i].ptl = run.positions[i];
    GLYPHDATA* data = font.Glyph(run.glyphs[i], mode);
    positions_[i].pgdf = data != nullptr ? &data->gdf : nullptr;
  }
  // Short strings come whole; longer ones only through the enumeration, batch by batch.
  pgp = positions_.size() <= kBatch && !positions_.empty() ? positions_.data() : nullptr;
  // Points into the object's own copy of the text, so it holds as long as the string object does.
  pwszOrg = text_.empty() ? nullptr : text_.data();
  RegisterEngineObject(static_cast<STROBJ*>(this), magic_);
}

StrObject::~StrObject() { UnregisterEngineObject(static_cast<STROBJ*>(this)); }

StrObject* StrObject::From(STROBJ* pstro) {
  return IsEngineObject(pstro, kStringMagic) ? static_cast<StrObject*>(pstro) : nullptr;
}

// A string of 150 glyphs comes as 64, 64 and 22, returning true, true and false. The last batch
// carries glyphs although the result is false, so a caller must use the count before it tests the
// result. An empty string, or a call past the end, gives count 0 and a null batch.
bool StrObject::Next(ULONG* count, GLYPHPOS** batch) {
  const std::size_t n = std::min(kBatch, positions_.size() - std::min(next_, positions_.size()));
  *count = static_cast<ULONG>(n);
  *batch = n != 0 ? positions_.data() + next_ : nullptr;
  next_ += n;
  return next_ < positions_.size();
}

}  // namespace lumo::platform::detail
