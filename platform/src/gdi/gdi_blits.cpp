// Application blits: BitBlt, StretchBlt and MaskBlt from a memory device context's bitmap, in
// logical units on both sides, with the stretch mode a shrink uses.
#include <algorithm>

#include "gdi/gdi_blit.h"
#include "gdi/gdi_kinds.h"
#include "gdi/gdi_paint.h"
#include "win32/kernel.h"

namespace lumo::platform::detail {
namespace {

BOOL Refuse(DWORD error) {
  SetLastError(error);
  return FALSE;
}

// The ROP4 of a call: a ROP3 in bits 16-23, and for MaskBlt the background's in bits 24-31.
DWORD Rop4Of(DWORD rop, bool masked) {
  const DWORD fore = (rop >> 16) & 0xFF;
  const DWORD back = masked ? (rop >> 24) & 0xFF : fore;
  return fore | (back << 8);
}

// The bitmap a source device context reads from: only a memory device context has bits to read.
std::shared_ptr<GdiBitmap> SourceBitmap(HDC hdcSrc, std::shared_ptr<Dc>* dc) {
  *dc = FindDc(hdcSrc);
  if (*dc == nullptr) return nullptr;
  if (!(*dc)->memory) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
  }
  auto bitmap = Find<GdiBitmap>((*dc)->state.bitmap.handle(), {OBJ_BITMAP});
  if (bitmap == nullptr || bitmap->bits.Empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return bitmap;
}

struct BlitCall {
  HDC hdc;
  int x, y, w, h;
  HDC hdcSrc;
  int xSrc, ySrc, wSrc, hSrc;
  HBITMAP mask = nullptr;
  int xMask = 0, yMask = 0;
  DWORD rop4;
};

BOOL Blit(const BlitCall& call) {
  auto dc = FindDc(call.hdc);
  if (dc == nullptr) return FALSE;
  BlitRequest request;
  request.rop4 = call.rop4;
  request.target = DeviceRect(dc->state, call.x, call.y, call.w, call.h);
  if (request.target.left == request.target.right || request.target.top == request.target.bottom) return TRUE;
  std::shared_ptr<GdiBitmap> maskBitmap;
  if (call.mask != nullptr) {
    maskBitmap = Find<GdiBitmap>(call.mask, {OBJ_BITMAP});
    if (maskBitmap == nullptr) return FALSE;
    if (maskBitmap->bits.bpp != 1) return Refuse(ERROR_INVALID_PARAMETER);  // a mask is monochrome
    request.mask = &maskBitmap->bits;
    request.maskOrigin = {call.xMask, call.yMask};
  } else {
    request.rop4 = (call.rop4 & 0xFF) | ((call.rop4 & 0xFF) << 8);
  }
  const BYTE fore = static_cast<BYTE>(request.rop4 & 0xFF), back = static_cast<BYTE>((request.rop4 >> 8) & 0xFF);
  std::shared_ptr<Dc> sourceDc;
  std::shared_ptr<GdiBitmap> source;
  if (RopUsesSource(fore) || (request.mask != nullptr && RopUsesSource(back))) {
    source = SourceBitmap(call.hdcSrc, &sourceDc);
    if (source == nullptr) return FALSE;
    if (call.wSrc == 0 || call.hSrc == 0) return Refuse(ERROR_INVALID_PARAMETER);
    request.source = &source->bits;
    request.sourceRect = DeviceRect(sourceDc->state, call.xSrc, call.ySrc, call.wSrc, call.hSrc);
    if (request.sourceRect.left == request.sourceRect.right || request.sourceRect.top == request.sourceRect.bottom) {
      return Refuse(ERROR_INVALID_PARAMETER);
    }
    // A DIB section's one-bit pixels keep their colour table; a monochrome device-dependent
    // bitmap's take the text and background colours.
    request.colorTable = source->dibSection;
    request.sourceBackColor = sourceDc->state.bkColor;
  }
  return PaintBlit(*dc, request) ? TRUE : FALSE;
}

}  // namespace
}  // namespace lumo::platform::detail

using namespace lumo::platform::detail;

LUMO_API BOOL WINAPI BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop) {
  return Blit({hdc, x, y, cx, cy, hdcSrc, x1, y1, cx, cy, nullptr, 0, 0, Rop4Of(rop, false)});
}

LUMO_API BOOL WINAPI StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc,
                                int ySrc, int wSrc, int hSrc, DWORD rop) {
  return Blit({hdcDest, xDest, yDest, wDest, hDest, hdcSrc, xSrc, ySrc, wSrc, hSrc, nullptr, 0, 0, Rop4Of(rop, false)});
}

LUMO_API BOOL WINAPI MaskBlt(HDC hdcDest, int xDest, int yDest, int width, int height, HDC hdcSrc, int xSrc,
                             int ySrc, HBITMAP hbmMask, int xMask, int yMask, DWORD rop) {
  return Blit({hdcDest, xDest, yDest, width, height, hdcSrc, xSrc, ySrc, width, height, hbmMask, xMask, yMask,
               Rop4Of(rop, hbmMask != nullptr)});
}

LUMO_API int WINAPI SetStretchBltMode(HDC hdc, int mode) {
  auto dc = FindDc(hdc);
  if (dc == nullptr) return 0;
  if (mode < BLACKONWHITE || mode > MAXSTRETCHBLTMODE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const int previous = dc->state.stretchMode;
  dc->state.stretchMode = mode;
  return previous;
}

LUMO_API int WINAPI GetStretchBltMode(HDC hdc) {
  auto dc = FindDc(hdc);
  return dc == nullptr ? 0 : dc->state.stretchMode;
}
