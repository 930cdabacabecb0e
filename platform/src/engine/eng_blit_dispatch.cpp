// Blits of an application's bitmaps on a printer device context: the source and mask as engine
// bitmap surfaces over the application's own bits, the colour translation to the device's
// format, and the driver's hooked blit call, with the engine's own call behind it.
#include <algorithm>
#include <optional>

#include "engine/eng_dispatch.h"
#include "engine/eng_objects.h"
#include "engine/surfaces.h"
#include "win32/gdi.h"
#include "win32/kernel.h"

namespace lumo::platform::detail {
namespace {

constexpr ULONG kSrcCopy4 = 0xCCCC;

template <typename Fn>
Fn Hooked(const EngineDevice& device, FLONG hook, ULONG index) {
  if ((SurfaceHooks(device.surface) & hook) == 0) return nullptr;
  return device.driver->Get<Fn>(index);
}

bool UsesPattern(ULONG rop4) {
  const auto reads = [](ULONG rop3) { return ((rop3 ^ (rop3 >> 4)) & 0x0F) != 0; };
  return reads(rop4 & 0xFF) || reads((rop4 >> 8) & 0xFF);
}

ULONG FormatOfBits(int bpp) {
  switch (bpp) {
    case 1: return BMF_1BPP;
    case 4: return BMF_4BPP;
    case 8: return BMF_8BPP;
    case 16: return BMF_16BPP;
    case 24: return BMF_24BPP;
    case 32: return BMF_32BPP;
    default: return 0;
  }
}

// An engine bitmap surface over a raster bitmap's bits, in the bitmap's own row order (a
// bottom-up DIB stays bottom-up, as the driver expects of a DIB). The bits are not copied.
class BorrowedSurface {
 public:
  explicit BorrowedSurface(const raster::Bitmap& bits) {
    const ULONG format = FormatOfBits(bits.bpp);
    if (bits.Empty() || format == 0) return;
    const bool topDown = bits.stride > 0;
    const std::ptrdiff_t stride = topDown ? bits.stride : -bits.stride;
    std::uint8_t* base = topDown ? bits.scan0 : bits.scan0 + bits.stride * (bits.height - 1);
    handle_ = reinterpret_cast<HSURF>(EngCreateBitmap(SIZEL{bits.width, bits.height}, static_cast<LONG>(stride),
                                                      format, topDown ? BMF_TOPDOWN : 0, base));
    if (handle_ != nullptr) object_ = EngLockSurface(handle_);
  }
  ~BorrowedSurface() {
    if (object_ != nullptr) EngUnlockSurface(object_);
    if (handle_ != nullptr) EngDeleteSurface(handle_);
  }
  BorrowedSurface(const BorrowedSurface&) = delete;
  BorrowedSurface& operator=(const BorrowedSurface&) = delete;

  SURFOBJ* get() const { return object_; }

 private:
  HSURF handle_ = nullptr;
  SURFOBJ* object_ = nullptr;
};

RECTL Ordered(const RECTL& r) {
  return {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
          std::max(r.top, r.bottom)};
}

bool Reversed(LONG from, LONG to) { return to < from; }

}  // namespace

bool EngineBlitBits(EngineDevice& device, const EngineBlit& blit, const EngineDrawing& drawing) {
  SURFOBJ* surface = device.SurfaceObject();
  if (surface == nullptr) return false;
  std::optional<BorrowedSurface> source, mask;
  if (blit.source != nullptr) {
    source.emplace(*blit.source);
    if (source->get() == nullptr) return false;
  }
  if (blit.mask != nullptr) {
    mask.emplace(*blit.mask);
    if (mask->get() == nullptr) return false;
  }
  const RECTL bounds{0, 0, surface->sizlBitmap.cx, surface->sizlBitmap.cy};
  std::optional<ClipObject> clip;
  if (drawing.clip != nullptr) {
    clip.emplace(*drawing.clip, bounds);
  } else {
    clip.emplace(bounds);
  }
  std::optional<XlateObject> xlate;
  if (blit.source != nullptr) {
    xlate.emplace(*blit.source, FormatOfSurface(surface), drawing.paint.textColor, drawing.paint.backColor,
                  blit.colorTable);
  }
  std::optional<BrushObject> brush;
  if (blit.brush != nullptr && UsesPattern(blit.rop4)) {
    brush.emplace(*blit.brush, drawing.paint, surface, device.driver->Get<PFN_DrvRealizeBrush>(INDEX_DrvRealizeBrush));
  }
  SURFOBJ* src = source ? source->get() : nullptr;
  SURFOBJ* msk = mask ? mask->get() : nullptr;
  XLATEOBJ* xlo = xlate ? &*xlate : nullptr;
  BRUSHOBJ* bo = brush ? &*brush : nullptr;
  POINTL brushOrigin = drawing.brushOrigin;
  POINTL maskOrigin = blit.maskOrigin;

  // A picture mirrored along an axis where exactly one of the rectangles is reversed.
  const bool flipX = Reversed(blit.target.left, blit.target.right) != Reversed(blit.sourceRect.left, blit.sourceRect.right);
  const bool flipY = Reversed(blit.target.top, blit.target.bottom) != Reversed(blit.sourceRect.top, blit.sourceRect.bottom);
  RECTL target = Ordered(blit.target);
  RECTL sourceRect = Ordered(blit.sourceRect);
  const bool sameSize = sourceRect.right - sourceRect.left == target.right - target.left &&
                        sourceRect.bottom - sourceRect.top == target.bottom - target.top;
  if (src == nullptr || (sameSize && !flipX && !flipY)) {
    POINTL sourceOrigin{sourceRect.left, sourceRect.top};
    POINTL* srcPoint = src != nullptr ? &sourceOrigin : nullptr;
    if (blit.rop4 == kSrcCopy4 && src != nullptr && msk == nullptr) {
      auto copyBits = Hooked<PFN_DrvCopyBits>(device, HOOK_COPYBITS, INDEX_DrvCopyBits);
      if (copyBits != nullptr && copyBits(surface, src, &*clip, xlo, &target, srcPoint)) return true;
      return EngCopyBits(surface, src, &*clip, xlo, &target, srcPoint) != FALSE;
    }
    auto bitBlt = Hooked<PFN_DrvBitBlt>(device, HOOK_BITBLT, INDEX_DrvBitBlt);
    if (bitBlt != nullptr &&
        bitBlt(surface, src, msk, &*clip, xlo, &target, srcPoint, msk ? &maskOrigin : nullptr, bo, &brushOrigin,
               blit.rop4)) {
      return true;
    }
    return EngBitBlt(surface, src, msk, &*clip, xlo, &target, srcPoint, msk ? &maskOrigin : nullptr, bo, &brushOrigin,
                     blit.rop4) != FALSE;
  }
  // The destination carries the mirroring; the source rectangle is always in order.
  if (flipX) std::swap(target.left, target.right);
  if (flipY) std::swap(target.top, target.bottom);
  POINTL halftoneOrigin{0, 0};
  POINTL* maskPoint = msk ? &maskOrigin : nullptr;
  if (blit.rop4 == kSrcCopy4 && bo == nullptr) {
    auto stretch = Hooked<PFN_DrvStretchBlt>(device, HOOK_STRETCHBLT, INDEX_DrvStretchBlt);
    if (stretch != nullptr && stretch(surface, src, msk, &*clip, xlo, nullptr, &halftoneOrigin, &target, &sourceRect,
                                      maskPoint, blit.stretchMode)) {
      return true;
    }
  } else {
    auto stretchRop = Hooked<PFN_DrvStretchBltROP>(device, HOOK_STRETCHBLTROP, INDEX_DrvStretchBltROP);
    if (stretchRop != nullptr && stretchRop(surface, src, msk, &*clip, xlo, nullptr, &halftoneOrigin, &target,
                                            &sourceRect, maskPoint, blit.stretchMode, bo, blit.rop4)) {
      return true;
    }
  }
  return EngStretchBltROP(surface, src, msk, &*clip, xlo, nullptr, &halftoneOrigin, &target, &sourceRect, maskPoint,
                          blit.stretchMode, bo, blit.rop4) != FALSE;
}

}  // namespace lumo::platform::detail
