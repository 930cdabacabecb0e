// The graphics state the printer holds at the start of a page, as the writer's cache records it.
#include <cstring>

#include "drawing/drawing.h"
#include "writer/xl_writer.h"

namespace lumo::render {
namespace {

constexpr BYTE kColorSpaceRgb = 2;
constexpr char kNoFont[] = "No Font";
static_assert(sizeof kNoFont <= sizeof(XlStateCache::fontName));

void ResetSource(XlSourceCache* source) {
  source->kind = kXlSourceRgb;
  source->rgb[0] = source->rgb[1] = source->rgb[2] = 0;
  source->patternColorSpace = kColorSpaceRgb;
  source->patternPaletteLength = 0;
  source->patternDataLength = 0;
}

}  // namespace

void ResetXlTextState(RenderPdev* pdev) {
  XlStateCache& cache = pdev->xlState;
  cache.textStateInvalid = 1;
  cache.charAngle = 0;
  cache.charScaleX = 1.0f;
  cache.charScaleY = 1.0f;
  cache.charShearX = 0.0f;
  cache.charShearY = 0.0f;
  cache.charBoldValue = 0.0f;
  cache.charSubMode = 0;
  cache.writingMode = 0;
  std::memset(cache.fontName, 0, sizeof cache.fontName);
  std::memcpy(cache.fontName, kNoFont, sizeof kNoFont);
  cache.charSize = 0.0f;
  cache.symbolSet = 0;
}

void ResetXlStateCache(RenderPdev* pdev) {
  // The clip path cache of the path stage describes the same printer state and goes with it.
  ResetClipCache(pdev);
  XlStateCache& cache = pdev->xlState;
  std::memset(&cache, 0, sizeof cache);
  ResetXlTextState(pdev);
  cache.colorSpace = kColorSpaceRgb;
  cache.paletteLength = 0;
  ResetSource(&cache.brush);
  ResetSource(&cache.pen);
  cache.clipState = kXlClipPage;
  cache.clipMode = 0;
  cache.clipRegion = 0;
  cache.defaultTransform = 1;
  cache.fillMode = 0;
  cache.miterLimit = 10;
  cache.miterLimitReal = -1.0f;
  cache.lineCap = 0;
  cache.lineJoin = 0;
  cache.dashCount = 0;
  cache.penWidth = 1;
  cache.paintTxMode = 0;
  cache.sourceTxMode = 0;
  cache.rop3 = 252;
}

}  // namespace lumo::render
