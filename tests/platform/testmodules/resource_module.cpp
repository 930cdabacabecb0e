// A test module whose only content is its resources (resource_module.rc).
#include "win32/base.h"

LUMO_API int ResourceModuleMarker(void);
LUMO_API int ResourceModuleMarker(void) { return 42; }
