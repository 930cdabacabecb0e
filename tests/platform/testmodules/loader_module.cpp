// A test module that, like a printer interface library, loads its resource module from its
// own directory while it attaches and frees it when it detaches.
#include "event_log.h"
#include "win32/kernel.h"

namespace {
HMODULE g_resources = nullptr;
}  // namespace

LUMO_API BOOL DllInitialize(HINSTANCE instance, DWORD reason, LPVOID reserved);
LUMO_API BOOL DllInitialize(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    WCHAR path[MAX_PATH + 32];
    DWORD length = GetModuleFileNameW(instance, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return TRUE;
    while (length > 0 && path[length - 1] != u'\\') --length;
    path[length] = 0;
    lstrcatW(path, u"modres.dll");
    g_resources = LoadLibraryW(path);
    ModTestRecord(g_resources != nullptr ? "loader attach loaded" : "loader attach failed");
  } else if (reason == DLL_PROCESS_DETACH && g_resources != nullptr) {
    FreeLibrary(g_resources);
    g_resources = nullptr;
    ModTestRecord("loader detach freed");
  }
  return TRUE;
}

LUMO_API HMODULE LoaderResourceModule(void);
LUMO_API HMODULE LoaderResourceModule(void) { return g_resources; }
