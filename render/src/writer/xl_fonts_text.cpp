// Soft font and character downloads, font and character attribute selection, and text. The
// character attribute writers record the new state before writing, and every one of them writes
// while the text state is invalid (until a Text operator has gone out).
#include <cstring>
#include <limits>

#include "writer/xl_codes.h"
#include "writer/xl_writer.h"

namespace lumo::render {
namespace {

using namespace detail;

constexpr DWORD kFontNameCacheChars = sizeof(XlStateCache::fontName) - 1;

bool TextStateValid(const RenderPdev* pdev) { return pdev->xlState.textStateInvalid == 0; }

// The cached name is NUL-terminated, so a name with a NUL in it or too long for the field is
// never taken as held.
bool SameFontName(const XlStateCache& cache, WORD nameLength, const BYTE* name) {
  if (nameLength > kFontNameCacheChars || cache.fontName[nameLength] != '\0') return false;
  if (nameLength != 0 && std::memchr(name, 0, nameLength) != nullptr) return false;
  return std::memcmp(cache.fontName, name, nameLength) == 0;
}

// False when the name cannot be held (too long, or with a NUL in it).
bool RememberFontName(XlStateCache* cache, WORD nameLength, const BYTE* name) {
  std::memset(cache->fontName, 0, sizeof cache->fontName);
  if (nameLength > kFontNameCacheChars || (nameLength != 0 && std::memchr(name, 0, nameLength) != nullptr))
    return false;
  std::memcpy(cache->fontName, name, nameLength);
  return true;
}

int FontNameOperator(RenderPdev* pdev, WORD nameLength, const BYTE* name, XlOp op) {
  if (AttrUByteArray(pdev, nameLength, name, kAttrFontName) != 0) return -1;
  return Op(pdev, op);
}

// CharScale and CharShear are followed by the held angle again.
int RepeatCharAngle(RenderPdev* pdev) {
  if (!TextStateValid(pdev)) return 0;
  if (AttrUInt16(pdev, static_cast<WORD>(pdev->xlState.charAngle), kAttrCharAngle) != 0) return -1;
  return Op(pdev, kOpSetCharAngle);
}

}  // namespace

// ---- Soft fonts ----

int XlBeginFontHeader(RenderPdev* pdev, WORD nameLength, const BYTE* name) {
  if (AttrUByteArray(pdev, nameLength, name, kAttrFontName) != 0 || AttrUByte(pdev, 0, kAttrFontFormat) != 0) return -1;
  return Op(pdev, kOpBeginFontHeader);
}

int XlReadFontHeader(RenderPdev* pdev, WORD length, const BYTE* data) {
  if (AttrUInt16(pdev, length, kAttrFontHeaderLength) != 0 || Op(pdev, kOpReadFontHeader) != 0) return -1;
  return XlPutData(pdev, data, length);
}

int XlEndFontHeader(RenderPdev* pdev) { return Op(pdev, kOpEndFontHeader); }

int XlBeginChar(RenderPdev* pdev, WORD nameLength, const BYTE* name) {
  return FontNameOperator(pdev, nameLength, name, kOpBeginChar);
}

int XlReadChar(RenderPdev* pdev, WORD charCode, DWORD dataSize, const BYTE* data) {
  if (AttrUInt16(pdev, charCode, kAttrCharCode) != 0 || AttrUInt32(pdev, dataSize, kAttrCharDataSize) != 0 ||
      Op(pdev, kOpReadChar) != 0)
    return -1;
  return XlPutData(pdev, data, dataSize);
}

int XlEndChar(RenderPdev* pdev) { return Op(pdev, kOpEndChar); }

int XlRemoveFont(RenderPdev* pdev, WORD nameLength, const BYTE* name) {
  return FontNameOperator(pdev, nameLength, name, kOpRemoveFont);
}

// ---- Font and character attributes ----

int XlSetFont(RenderPdev* pdev, WORD nameLength, const BYTE* name, float size, WORD symbolSet) {
  XlStateCache& cache = pdev->xlState;
  if (TextStateValid(pdev) && cache.charSize == size && cache.symbolSet == symbolSet &&
      SameFontName(cache, nameLength, name))
    return 0;
  cache.symbolSet = symbolSet;
  // A size that equals nothing keeps a name the cache cannot hold from ever matching.
  cache.charSize = RememberFontName(&cache, nameLength, name) ? size : std::numeric_limits<float>::quiet_NaN();
  if (AttrUByteArray(pdev, nameLength, name, kAttrFontName) != 0 || AttrReal32(pdev, size, kAttrCharSize) != 0 ||
      AttrUInt16(pdev, symbolSet, kAttrSymbolSet) != 0)
    return -1;
  return Op(pdev, kOpSetFont);
}

int XlSetCharAngle(RenderPdev* pdev, SHORT angle) {
  XlStateCache& cache = pdev->xlState;
  if (TextStateValid(pdev) && cache.charAngle == angle) return 0;
  cache.charAngle = angle;
  if (AttrUInt16(pdev, static_cast<WORD>(angle), kAttrCharAngle) != 0) return -1;
  return Op(pdev, kOpSetCharAngle);
}

int XlSetCharScale(RenderPdev* pdev, float x, float y) {
  XlStateCache& cache = pdev->xlState;
  if (TextStateValid(pdev) && cache.charScaleX == x && cache.charScaleY == y) return 0;
  cache.charScaleX = x;
  cache.charScaleY = y;
  if (AttrReal32XY(pdev, x, y, kAttrCharScale) != 0 || Op(pdev, kOpSetCharScale) != 0) return -1;
  return RepeatCharAngle(pdev);
}

int XlSetCharShear(RenderPdev* pdev, float x, float y) {
  XlStateCache& cache = pdev->xlState;
  if (TextStateValid(pdev) && cache.charShearX == x && cache.charShearY == y) return 0;
  cache.charShearX = x;
  cache.charShearY = y;
  if (AttrReal32XY(pdev, x, y, kAttrCharShear) != 0 || Op(pdev, kOpSetCharShear) != 0) return -1;
  return RepeatCharAngle(pdev);
}

int XlSetCharBoldValue(RenderPdev* pdev, float value) {
  XlStateCache& cache = pdev->xlState;
  if (TextStateValid(pdev) && cache.charBoldValue == value) return 0;
  cache.charBoldValue = value;
  if (AttrReal32(pdev, value, kAttrCharBoldValue) != 0) return -1;
  return Op(pdev, kOpSetCharBoldValue);
}

int XlSetCharSubMode(RenderPdev* pdev, WORD count, const BYTE* modes) {
  XlStateCache& cache = pdev->xlState;
  // Only the first mode is held; an empty array has none to compare.
  if (count != 0 && TextStateValid(pdev) && cache.charSubMode == modes[0]) return 0;
  cache.charSubMode = count != 0 ? modes[0] : 0;
  if (AttrUByteArray(pdev, count, modes, kAttrCharSubModeArray) != 0) return -1;
  return Op(pdev, kOpSetCharSubMode);
}

int XlSetCharAttributes(RenderPdev* pdev, BYTE writingMode) {
  XlStateCache& cache = pdev->xlState;
  if (TextStateValid(pdev) && cache.writingMode == writingMode) return 0;
  cache.writingMode = writingMode;
  if (AttrUByte(pdev, writingMode, kAttrWritingMode) != 0) return -1;
  return Op(pdev, kOpSetCharAttributes);
}

// ---- Text ----

int XlText(RenderPdev* pdev, WORD count, const WORD* codes, bool hasXSpacing, bool hasYSpacing, const SHORT* xSpacing,
           const SHORT* ySpacing) {
  if (XlPutUInt16Array(pdev, count, codes) != 0 || XlPutAttr(pdev, kAttrTextData) != 0) return -1;
  if (hasXSpacing && (XlPutSInt16Array(pdev, count, xSpacing) != 0 || XlPutAttr(pdev, kAttrXSpacingData) != 0))
    return -1;
  if (hasYSpacing && (XlPutSInt16Array(pdev, count, ySpacing) != 0 || XlPutAttr(pdev, kAttrYSpacingData) != 0))
    return -1;
  if (Op(pdev, kOpText) != 0) return -1;
  pdev->xlState.textStateInvalid = 0;
  return 0;
}

}  // namespace lumo::render
