// The dispatch of a printer device context's drawing: engine objects for one call, the hooked
// driver function first, the engine's own function when the driver did not hook it or failed.
#include "engine/eng_dispatch.h"

#include "engine/eng_objects.h"
#include "engine/surfaces.h"
#include "win32/gdi.h"

namespace lumo::platform::detail {
namespace {

// The DDI function when the surface hooks it, else null.
template <typename Fn>
Fn Hooked(const EngineDevice& device, FLONG hook, ULONG index) {
  if ((SurfaceHooks(device.surface) & hook) == 0) return nullptr;
  return device.driver->Get<Fn>(index);
}

RECTL SurfaceBounds(const SURFOBJ& surface) { return {0, 0, surface.sizlBitmap.cx, surface.sizlBitmap.cy}; }

// Built in place: engine objects are handed out by address and never copied.
void MakeClip(std::optional<ClipObject>& object, const SURFOBJ& surface, const raster::Region* clip) {
  if (clip != nullptr) {
    object.emplace(*clip, SurfaceBounds(surface));
  } else {
    object.emplace(SurfaceBounds(surface));
  }
}

}  // namespace

MIX MixOf(const raster::Paint& paint) {
  const MIX foreground = static_cast<MIX>(paint.rop2) & 0xFF;
  const MIX background = paint.opaque ? foreground : static_cast<MIX>(R2_NOP);
  return foreground | (background << 8);
}

bool EngineDrawPath(EngineDevice& device, const raster::Path& path, bool ellipse, const raster::Pen* pen,
                    const XFORML& transform, const raster::Brush* fill, bool winding, const EngineDrawing& drawing) {
  SURFOBJ* surface = device.SurfaceObject();
  if (surface == nullptr || (pen == nullptr && fill == nullptr)) return pen == nullptr && fill == nullptr;
  auto realize = device.driver->Get<PFN_DrvRealizeBrush>(INDEX_DrvRealizeBrush);
  std::optional<ClipObject> clip;
  MakeClip(clip, *surface, drawing.clip);
  PathObject pathObject(path, ellipse);
  POINTL origin = drawing.brushOrigin;
  const MIX mix = MixOf(drawing.paint);
  const FLONG options = winding ? FP_WINDINGMODE : FP_ALTERNATEMODE;
  std::optional<BrushObject> fillBrush, penBrush;
  if (fill != nullptr) fillBrush.emplace(*fill, drawing.paint, surface, realize);
  std::optional<LineAttributes> lines;
  XformObject xform(transform);
  if (pen != nullptr) {
    raster::Brush penColor;
    penColor.color = pen->color;
    penBrush.emplace(penColor, drawing.paint, surface, realize);
    lines.emplace(*pen);
  }
  if (pen != nullptr && fill != nullptr) {
    auto strokeAndFill =
        Hooked<PFN_DrvStrokeAndFillPath>(device, HOOK_STROKEANDFILLPATH, INDEX_DrvStrokeAndFillPath);
    if (strokeAndFill != nullptr && strokeAndFill(surface, &pathObject, &*clip, &xform, &*penBrush, lines->get(),
                                                  &*fillBrush, &origin, mix, options)) {
      return true;
    }
    return EngStrokeAndFillPath(surface, &pathObject, &*clip, &xform, &*penBrush, lines->get(), &*fillBrush, &origin,
                                mix, options) != FALSE;
  }
  if (pen != nullptr) {
    auto stroke = Hooked<PFN_DrvStrokePath>(device, HOOK_STROKEPATH, INDEX_DrvStrokePath);
    if (stroke != nullptr && stroke(surface, &pathObject, &*clip, &xform, &*penBrush, &origin, lines->get(), mix)) {
      return true;
    }
    return EngStrokePath(surface, &pathObject, &*clip, &xform, &*penBrush, &origin, lines->get(), mix) != FALSE;
  }
  auto fillPath = Hooked<PFN_DrvFillPath>(device, HOOK_FILLPATH, INDEX_DrvFillPath);
  if (fillPath != nullptr && fillPath(surface, &pathObject, &*clip, &*fillBrush, &origin, mix, options)) return true;
  return EngFillPath(surface, &pathObject, &*clip, &*fillBrush, &origin, mix, options) != FALSE;
}

bool EnginePatBlt(EngineDevice& device, const RECTL& rect, const raster::Brush* brush, BYTE rop3,
                  const EngineDrawing& drawing) {
  SURFOBJ* surface = device.SurfaceObject();
  if (surface == nullptr) return false;
  auto realize = device.driver->Get<PFN_DrvRealizeBrush>(INDEX_DrvRealizeBrush);
  std::optional<ClipObject> clip;
  MakeClip(clip, *surface, drawing.clip);
  std::optional<BrushObject> brushObject;
  if (brush != nullptr) brushObject.emplace(*brush, drawing.paint, surface, realize);
  RECTL target = rect;
  POINTL origin = drawing.brushOrigin;
  const ROP4 rop4 = static_cast<ROP4>(rop3) | (static_cast<ROP4>(rop3) << 8);
  BRUSHOBJ* brushArg = brushObject ? &*brushObject : nullptr;
  auto bitBlt = Hooked<PFN_DrvBitBlt>(device, HOOK_BITBLT, INDEX_DrvBitBlt);
  if (bitBlt != nullptr &&
      bitBlt(surface, nullptr, nullptr, &*clip, nullptr, &target, nullptr, nullptr, brushArg, &origin, rop4)) {
    return true;
  }
  return EngBitBlt(surface, nullptr, nullptr, &*clip, nullptr, &target, nullptr, nullptr, brushArg, &origin, rop4) !=
         FALSE;
}

}  // namespace lumo::platform::detail
