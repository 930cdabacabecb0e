// A printer graphics driver for the overlay's tests: the real renderer, loaded from the driver
// folder, except that the job's DEVMODE is answered as a failing device would. ROOT/escape_shim
// holds the failure: "fail" answers 0 and writes nothing; "refused" writes the job's DEVMODE whole
// but answers 0; "damaged" answers 1 with the header of the DEVMODE it writes broken.
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "win32/ddi.h"
#include "win32/kernel.h"
#include "win32/testing.h"

namespace {

constexpr ULONG kGetJobDevmode = 24577;
constexpr char16_t kRenderer[] = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\3\\LUMORND.DLL";

struct Shim {
  HMODULE renderer = nullptr;
  PFN_DrvEscape escape = nullptr;
  std::vector<DRVFN> functions;
};

// Between function pointer types through void (*)(), the form the compiler takes as deliberate.
template <typename To, typename From>
To FunctionCast(From function) {
  return reinterpret_cast<To>(reinterpret_cast<void (*)()>(function));
}

Shim& State() {
  static Shim shim;
  return shim;
}

std::string Failure() {
  std::ifstream in(std::string(LumoGetRoot()) + "/escape_shim");
  std::string word;
  in >> word;
  return word;
}

ULONG ShimEscape(SURFOBJ* pso, ULONG iEsc, ULONG cjIn, PVOID pvIn, ULONG cjOut, PVOID pvOut) {
  if (iEsc == kGetJobDevmode) {
    const std::string failure = Failure();
    if (failure == "fail") return 0;
    if (failure == "refused") {
      State().escape(pso, iEsc, cjIn, pvIn, cjOut, pvOut);
      return 0;
    }
    if (failure == "damaged") {
      const ULONG answer = State().escape(pso, iEsc, cjIn, pvIn, cjOut, pvOut);
      // dmSpecVersion, at 64, no longer names this driver's DEVMODE.
      if (pvOut != nullptr && cjOut >= 66) std::memset(static_cast<BYTE*>(pvOut) + 64, 0xEE, 2);
      return answer;
    }
  }
  return State().escape(pso, iEsc, cjIn, pvIn, cjOut, pvOut);
}

}  // namespace

extern "C" {

LUMO_API BOOL WINAPI DrvEnableDriver(ULONG iEngineVersion, ULONG cj, DRVENABLEDATA* pded);
LUMO_API void WINAPI DrvDisableDriver();

LUMO_API BOOL WINAPI DrvEnableDriver(ULONG iEngineVersion, ULONG cj, DRVENABLEDATA* pded) {
  Shim& shim = State();
  if (shim.renderer == nullptr) shim.renderer = LoadLibraryW(kRenderer);
  if (shim.renderer == nullptr) return FALSE;
  auto enable = FunctionCast<PFN_DrvEnableDriver>(GetProcAddress(shim.renderer, "DrvEnableDriver"));
  if (enable == nullptr || !enable(iEngineVersion, cj, pded)) return FALSE;
  shim.functions.assign(pded->pdrvfn, pded->pdrvfn + pded->c);
  for (DRVFN& entry : shim.functions) {
    if (entry.iFunc != INDEX_DrvEscape) continue;
    shim.escape = FunctionCast<PFN_DrvEscape>(entry.pfn);
    entry.pfn = FunctionCast<PFN>(&ShimEscape);
  }
  pded->pdrvfn = shim.functions.data();
  return shim.escape != nullptr;
}

LUMO_API void WINAPI DrvDisableDriver() {
  Shim& shim = State();
  if (shim.renderer == nullptr) return;
  if (auto disable = FunctionCast<PFN_DrvDisableDriver>(GetProcAddress(shim.renderer, "DrvDisableDriver"))) {
    disable();
  }
  FreeLibrary(shim.renderer);
  shim.renderer = nullptr;
}

}  // extern "C"
