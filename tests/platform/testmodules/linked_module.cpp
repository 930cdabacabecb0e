// A test module linked into the test program by the host linker, with resources of its own.
#include "win32/base.h"

LUMO_API int LinkedModuleAnchor(void);
LUMO_API int LinkedModuleAnchor(void) { return 7; }
