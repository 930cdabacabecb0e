// The application side of the graphics services: fonts, the printer device context, graphics
// objects, drawing and enhanced metafiles. Each area keeps its declarations in its own header,
// included here in order.
#pragma once

#include "win32/base.h"
#include "win32/spooler.h"  // DEVMODEW

#include "win32/gdi/fonts.h"
#include "win32/gdi/printer_dc.h"
#include "win32/gdi/objects.h"
#include "win32/gdi/drawing.h"
#include "win32/gdi/metafiles.h"
#include "win32/icm.h"
