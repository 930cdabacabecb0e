// A printer interface library for the engine host's tests: it records each document event
// in ROOT/testdriver.log.
#include <fstream>
#include <string>

#include "win32/gdi.h"
#include "win32/testing.h"

LUMO_API int WINAPI DrvDocumentEvent(HANDLE, HDC, int iEsc, ULONG, PVOID, ULONG, PVOID) {
  std::ofstream out(std::string(LumoGetRoot()) + "/testdriver.log", std::ios::app);
  out << "Event " << iEsc << '\n';
  return DOCUMENTEVENT_SUCCESS;
}
