// Driver files opened by the engine for their resources.
#include "win32/ddi.h"
#include "win32/kernel.h"
#include "win32/user.h"

// The returned handle is the library's module handle, so EngFindResource and EngFreeModule can
// cast it straight back.
LUMO_API HANDLE WINAPI EngLoadModule(LPWSTR pwsz) {
  if (pwsz == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return reinterpret_cast<HANDLE>(LoadLibraryW(pwsz));
}

LUMO_API PVOID WINAPI EngFindResource(HANDLE h, int iName, int iType, PULONG pulSize) {
  // Cleared first, so each failure below leaves a size of 0.
  if (pulSize != nullptr) *pulSize = 0;
  if (h == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  auto module = reinterpret_cast<HMODULE>(h);
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(iName), MAKEINTRESOURCEW(iType));
  if (found == nullptr) return nullptr;
  HGLOBAL loaded = LoadResource(module, found);
  if (loaded == nullptr) return nullptr;
  if (pulSize != nullptr) *pulSize = SizeofResource(module, found);
  // The data belongs to the module: it is not freed separately and must not be used after
  // EngFreeModule unloads it.
  return LockResource(loaded);
}

LUMO_API void WINAPI EngFreeModule(HANDLE h) {
  if (h != nullptr) FreeLibrary(reinterpret_cast<HMODULE>(h));
}
