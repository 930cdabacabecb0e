// A tiny printer graphics driver for the engine host's tests. Every DDI call it receives is
// appended as one line to ROOT/testdriver.log; its pages reach the spooler through WritePrinter
// as "<page N>" ... "</page N>" and its document end as "<end>". It refuses the device of
// a printer named "Refused Printer" and a document named "Refused".
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>

#include "test_driver_log.h"
#include "win32/ddi.h"
#include "win32/kernel.h"
#include "win32/testing.h"

namespace {

using testdriver::Log;

constexpr DWORD kSignature = 0x54445256;  // "TDRV"
constexpr ULONG kDpi = 300;

struct TestPdev {
  DWORD signature = kSignature;
  HANDLE printer = nullptr;
  HDEV hdev = nullptr;
  HSURF surface = nullptr;
  HPALETTE palette = nullptr;
  int pages = 0;
  bool landscape = false;
};

std::string Narrow(const WCHAR* text) {
  std::string result;
  for (; text != nullptr && *text != 0; ++text) result += *text < 0x80 ? static_cast<char>(*text) : '?';
  return result;
}

TestPdev* Pdev(DHPDEV dhpdev) {
  auto* pdev = reinterpret_cast<TestPdev*>(dhpdev);
  return pdev != nullptr && pdev->signature == kSignature ? pdev : nullptr;
}

TestPdev* Pdev(SURFOBJ* pso) { return pso == nullptr ? nullptr : Pdev(pso->dhpdev); }

bool Write(TestPdev* pdev, const std::string& text) {
  DWORD written = 0;
  return WritePrinter(pdev->printer, const_cast<char*>(text.data()), static_cast<DWORD>(text.size()), &written) &&
         written == text.size();
}

// Letter paper at 300 dpi with quarter-inch margins; turned for landscape.
void FillGdiInfo(const TestPdev& pdev, GDIINFO& gdi) {
  std::memset(&gdi, 0, sizeof(gdi));
  LONG width = 2550, length = 3300;
  if (pdev.landscape) std::swap(width, length);
  gdi.ulVersion = GDI_DRIVER_VERSION;
  gdi.ulTechnology = DT_RASPRINTER;
  gdi.ulHorzRes = static_cast<ULONG>(width - 150);
  gdi.ulVertRes = static_cast<ULONG>(length - 150);
  gdi.ulHorzSize = static_cast<ULONG>(-static_cast<LONG>(gdi.ulHorzRes * 25400 / kDpi));  // micrometres
  gdi.ulVertSize = static_cast<ULONG>(-static_cast<LONG>(gdi.ulVertRes * 25400 / kDpi));
  gdi.cBitsPixel = 24;
  gdi.cPlanes = 1;
  gdi.ulNumColors = 16;
  gdi.ulLogPixelsX = kDpi;
  gdi.ulLogPixelsY = kDpi;
  gdi.ulAspectX = kDpi;
  gdi.ulAspectY = kDpi;
  gdi.ulAspectXY = kDpi * 1414 / 1000;
  gdi.ptlPhysOffset = {75, 75};
  gdi.szlPhysSize = {width, length};
  gdi.ulHTOutputFormat = HT_FORMAT_1BPP;
}

}  // namespace

LUMO_API DHPDEV WINAPI DrvEnablePDEV(DEVMODEW* pdm, LPWSTR, ULONG, HSURF*, ULONG cjCaps, ULONG* pdevcaps,
                                     ULONG cjDevInfo, DEVINFO* pdi, HDEV hdev, LPWSTR pwszDeviceName,
                                     HANDLE hDriver) {
  if (pdevcaps == nullptr || pdi == nullptr || hdev == nullptr || hDriver == nullptr) return nullptr;
  // A printer of this name plays a device the driver cannot make.
  if (Narrow(pwszDeviceName) == "Refused Printer") {
    Log("EnablePDEV refused");
    return nullptr;
  }
  auto* pdev = new TestPdev;
  pdev->printer = hDriver;
  pdev->hdev = hdev;
  pdev->landscape = pdm != nullptr && (pdm->dmFields & DM_ORIENTATION) && pdm->dmOrientation == DMORIENT_LANDSCAPE;
  GDIINFO gdi;
  FillGdiInfo(*pdev, gdi);
  std::memcpy(pdevcaps, &gdi, std::min<ULONG>(cjCaps, sizeof(gdi)));
  DEVINFO info{};
  info.flGraphicsCaps = GCAPS_BEZIERS | GCAPS_HALFTONE;
  info.iDitherFormat = BMF_24BPP;
  pdev->palette = EngCreatePalette(PAL_BGR, 0, nullptr, 0, 0, 0);
  info.hpalDefault = pdev->palette;
  std::memcpy(pdi, &info, std::min<ULONG>(cjDevInfo, sizeof(info)));
  Log("EnablePDEV " + Narrow(pwszDeviceName) + (pdev->landscape ? " landscape" : " portrait"));
  return reinterpret_cast<DHPDEV>(pdev);
}

LUMO_API void WINAPI DrvCompletePDEV(DHPDEV dhpdev, HDEV hdev) {
  if (TestPdev* pdev = Pdev(dhpdev)) pdev->hdev = hdev;
  Log("CompletePDEV");
}

LUMO_API HSURF WINAPI DrvEnableSurface(DHPDEV dhpdev) {
  TestPdev* pdev = Pdev(dhpdev);
  if (pdev == nullptr) return nullptr;
  SIZEL size{pdev->landscape ? 3150 : 2400, pdev->landscape ? 2400 : 3150};
  pdev->surface = EngCreateDeviceSurface(reinterpret_cast<DHSURF>(pdev), size, BMF_24BPP);
  if (pdev->surface == nullptr ||
      !EngAssociateSurface(pdev->surface, pdev->hdev,
                           HOOK_BITBLT | HOOK_STRETCHBLT | HOOK_TEXTOUT | HOOK_STROKEPATH | HOOK_FILLPATH |
                               HOOK_STROKEANDFILLPATH | HOOK_COPYBITS)) {
    return nullptr;
  }
  Log("EnableSurface");
  return pdev->surface;
}

LUMO_API void WINAPI DrvDisableSurface(DHPDEV dhpdev) {
  TestPdev* pdev = Pdev(dhpdev);
  if (pdev == nullptr) return;
  if (pdev->surface != nullptr) EngDeleteSurface(pdev->surface);
  pdev->surface = nullptr;
  Log("DisableSurface");
}

LUMO_API void WINAPI DrvDisablePDEV(DHPDEV dhpdev) {
  TestPdev* pdev = Pdev(dhpdev);
  if (pdev == nullptr) return;
  if (pdev->palette != nullptr) EngDeletePalette(pdev->palette);
  pdev->signature = 0;
  delete pdev;
  Log("DisablePDEV");
}

LUMO_API BOOL WINAPI DrvResetPDEV(DHPDEV dhpdevOld, DHPDEV dhpdevNew) {
  TestPdev* older = Pdev(dhpdevOld);
  TestPdev* newer = Pdev(dhpdevNew);
  if (older == nullptr || newer == nullptr) return FALSE;
  newer->pages = older->pages;
  Log("ResetPDEV pages=" + std::to_string(older->pages));
  return TRUE;
}

LUMO_API BOOL WINAPI DrvStartDoc(SURFOBJ* pso, LPWSTR pwszDocName, DWORD dwJobId) {
  TestPdev* pdev = Pdev(pso);
  if (pdev == nullptr) return FALSE;
  Log("StartDoc " + Narrow(pwszDocName) + " job=" + std::to_string(dwJobId));
  return Narrow(pwszDocName) != "Refused";  // a document the driver turns down
}

LUMO_API BOOL WINAPI DrvStartPage(SURFOBJ* pso) {
  TestPdev* pdev = Pdev(pso);
  if (pdev == nullptr) return FALSE;
  ++pdev->pages;
  Log("StartPage " + std::to_string(pdev->pages));
  return Write(pdev, "<page " + std::to_string(pdev->pages) + (pdev->landscape ? " landscape>" : ">"));
}

LUMO_API BOOL WINAPI DrvSendPage(SURFOBJ* pso) {
  TestPdev* pdev = Pdev(pso);
  if (pdev == nullptr) return FALSE;
  Log("SendPage " + std::to_string(pdev->pages));
  return Write(pdev, "</page " + std::to_string(pdev->pages) + ">");
}

LUMO_API BOOL WINAPI DrvEndDoc(SURFOBJ* pso, FLONG fl) {
  TestPdev* pdev = Pdev(pso);
  if (pdev == nullptr) return FALSE;
  Log(std::string("EndDoc") + ((fl & ED_ABORTDOC) ? " abort" : ""));
  if (fl & ED_ABORTDOC) return TRUE;
  return Write(pdev, "<end>");
}

// Escape 4242 answers its input in capitals; every other escape is unknown (0).
LUMO_API ULONG WINAPI DrvEscape(SURFOBJ* pso, ULONG iEsc, ULONG cjIn, PVOID pvIn, ULONG cjOut, PVOID pvOut) {
  if (Pdev(pso) == nullptr) return 0;
  Log("Escape " + std::to_string(iEsc) + " in=" + std::to_string(cjIn) + " out=" + std::to_string(cjOut));
  if (iEsc != 4242 || cjOut < cjIn || pvIn == nullptr || pvOut == nullptr) return 0;
  const auto* in = static_cast<const char*>(pvIn);
  auto* out = static_cast<char*>(pvOut);
  for (ULONG i = 0; i < cjIn; ++i) out[i] = (in[i] >= 'a' && in[i] <= 'z') ? static_cast<char>(in[i] - 32) : in[i];
  return cjIn;
}

namespace {

DRVFN g_functions[] = {
    {INDEX_DrvEnablePDEV, reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(&DrvEnablePDEV))},
    {INDEX_DrvResetPDEV, reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(&DrvResetPDEV))},
    {INDEX_DrvCompletePDEV, reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(&DrvCompletePDEV))},
    {INDEX_DrvDisablePDEV, reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(&DrvDisablePDEV))},
    {INDEX_DrvEnableSurface, reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(&DrvEnableSurface))},
    {INDEX_DrvDisableSurface, reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(&DrvDisableSurface))},
    {INDEX_DrvStartDoc, reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(&DrvStartDoc))},
    {INDEX_DrvEndDoc, reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(&DrvEndDoc))},
    {INDEX_DrvStartPage, reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(&DrvStartPage))},
    {INDEX_DrvSendPage, reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(&DrvSendPage))},
    {INDEX_DrvEscape, reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(&DrvEscape))},
    {INDEX_DrvStrokePath, reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(&DrvStrokePath))},
    {INDEX_DrvFillPath, reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(&DrvFillPath))},
    {INDEX_DrvStrokeAndFillPath, reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(&DrvStrokeAndFillPath))},
    {INDEX_DrvBitBlt, reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(&DrvBitBlt))},
    {INDEX_DrvRealizeBrush, reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(&DrvRealizeBrush))},
    {INDEX_DrvCopyBits, reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(&DrvCopyBits))},
    {INDEX_DrvTextOut, reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(&DrvTextOut))},
};

}  // namespace

LUMO_API BOOL WINAPI DrvEnableDriver(ULONG iEngineVersion, ULONG cj, DRVENABLEDATA* pded) {
  if (iEngineVersion < DDI_DRIVER_VERSION_NT4 || cj < sizeof(DRVENABLEDATA) || pded == nullptr) {
    SetLastError(ERROR_BAD_DRIVER_LEVEL);
    return FALSE;
  }
  pded->iDriverVersion = DDI_DRIVER_VERSION_NT4;
  pded->c = sizeof(g_functions) / sizeof(g_functions[0]);
  pded->pdrvfn = g_functions;
  Log("EnableDriver");
  return TRUE;
}

LUMO_API void WINAPI DrvDisableDriver(void) { Log("DisableDriver"); }
