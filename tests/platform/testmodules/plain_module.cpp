// A test module without resources or entry point that depends on the resource module: neither
// the dependency's resources nor its exports may be taken for its own.
#include "win32/base.h"

LUMO_API int ResourceModuleMarker(void);
LUMO_API int PlainModuleValue(void);
LUMO_API int PlainModuleValue(void) { return ResourceModuleMarker() + 1; }
