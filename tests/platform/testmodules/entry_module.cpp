// A test module with a process-attach entry (DllMain, or DllInitialize when built with
// MODTEST_USE_DLLINITIALIZE) that records each call, its own file name and whether the handle
// it was given is its own; it refuses to attach when built with MODTEST_REFUSE.
#include <string>

#include "event_log.h"
#include "win32/kernel.h"
#include "win32/testing/modules.h"

#ifndef MODTEST_NAME
#define MODTEST_NAME "entry"
#endif

namespace {

std::string Narrow(const WCHAR* text) {
  std::string out;
  for (; *text != 0; ++text) out += *text < 0x80 ? static_cast<char>(*text) : '?';
  return out;
}

}  // namespace

#ifdef MODTEST_USE_DLLINITIALIZE
LUMO_API BOOL DllInitialize(HINSTANCE instance, DWORD reason, LPVOID reserved);
LUMO_API BOOL DllInitialize(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  const HMODULE self = LumoModuleFromAddress(reinterpret_cast<const void*>(&DllInitialize));
#else
LUMO_API BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved);
LUMO_API BOOL DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  const HMODULE self = LumoModuleFromAddress(reinterpret_cast<const void*>(&DllMain));
#endif
  std::string line = MODTEST_NAME;
  line += reason == DLL_PROCESS_ATTACH ? " attach" : reason == DLL_PROCESS_DETACH ? " detach" : " other";
  line += instance == self ? " self" : " stranger";
  if (reserved != nullptr) line += " reserved";
  if (reason == DLL_PROCESS_ATTACH) {
    WCHAR path[MAX_PATH];
    if (GetModuleFileNameW(instance, path, MAX_PATH) > 0) line += " " + Narrow(path);
  }
  ModTestRecord(line.c_str());
#ifdef MODTEST_REFUSE
  return reason == DLL_PROCESS_ATTACH ? FALSE : TRUE;
#else
  return TRUE;
#endif
}

LUMO_API int AddNumbers(int a, int b);
LUMO_API int AddNumbers(int a, int b) { return a + b; }
LUMO_API int MultiplyNumbers(int a, int b);
LUMO_API int MultiplyNumbers(int a, int b) { return a * b; }

// GetProcAddress answers ordinals 1 and 7 through this function.
LUMO_API const char* lumo_ordinal_name(WORD ordinal);
LUMO_API const char* lumo_ordinal_name(WORD ordinal) {
  switch (ordinal) {
    case 1:
      return "AddNumbers";
    case 7:
      return "MultiplyNumbers";
    default:
      return nullptr;
  }
}
