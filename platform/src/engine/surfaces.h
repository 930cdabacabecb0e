// The engine's surface table, shared by the surface services and the printer device host.
#pragma once

#include "win32/ddi.h"

namespace lumo::platform::detail {

// The surface behind a handle (device or bitmap), or null.
SURFOBJ* FindSurface(HSURF hsurf);
// The hooks EngAssociateSurface gave the surface; 0 when unknown.
FLONG SurfaceHooks(HSURF hsurf);

}  // namespace lumo::platform::detail
