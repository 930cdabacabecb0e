// The clip the printer holds as the path stage last set it, kept in the RenderPdev directly
// before the writer's state cache and reset with it.
#pragma once

#include "win32/ddi.h"

namespace lumo::render {

// One subpath of a flat path copy: its PATHDATA flags and points.
struct FlatSubpath {
  FLONG flags;
  DWORD pointCount;
  POINTFIX* points;
};

struct ClipPathCache {
  // The XlClipState codes of the writer's cache: page, rectangle, replaced by a path, and stale
  // for "reset": after a page reset the printer's clip is the page, but nothing was written yet.
  DWORD state;
  LONG rectangle[4];  // the last clip rectangle written (left, top, right, bottom)
  BYTE* pathCopy;     // FlatSubpath records, then every point; in the private heap, or null
  DWORD copySize;     // bytes of the copy
  DWORD subpathCount;
};

}  // namespace lumo::render
