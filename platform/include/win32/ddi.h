// The graphics engine side of a printer graphics driver: the driver's function table, the device
// description it fills (GDIINFO, DEVINFO), the engine objects it receives and the Eng* services.
// Each area keeps its declarations in its own header, included here in order.
#pragma once

#include "win32/base.h"
#include "win32/gdi.h"
#include "win32/spooler.h"

#include "win32/ddi/driver.h"
#include "win32/ddi/objects.h"
#include "win32/ddi/font_metrics.h"
#include "win32/ddi/services.h"
#include "win32/ddi/text_objects.h"
