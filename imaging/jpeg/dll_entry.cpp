// The library's entry point: nothing to set up or tear down.
#include "win32/base.h"

LUMO_API BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
