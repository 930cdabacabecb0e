// Printer device contexts: a spooler printer's driver hosted through the engine, with the
// document and page calls of an application turned into the driver's DDI calls.
#include <memory>
#include <string>
#include <vector>

#include "engine/engine_host.h"
#include "gdi/gdi_dc.h"
#include "win32/ddi.h"
#include "win32/gdi.h"
#include "win32/kernel.h"

namespace lumo::platform::detail {
namespace {

// Folds just the ASCII letters a to z, so "winspool" matches "WINSPOOL" ('w' is 119, and 119 - 32
// = 87 is 'W'), while any other character must match exactly.
bool EqualsNoCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i], y = b[i];
    if (x >= u'a' && x <= u'z') x = static_cast<char16_t>(x - 32);
    if (y >= u'a' && y <= u'z') y = static_cast<char16_t>(y - 32);
    if (x != y) return false;
  }
  return true;
}

// The driver info of level 2 as owned strings.
struct DriverFiles {
  // Not empty once ReadDriverFiles has returned true.
  std::u16string driverPath;
  // Empty when the driver names no interface library; CreateDCW then goes on without document
  // events.
  std::u16string configFile;
};

// Asks twice: the first call has no buffer and just yields the size, the second fills a buffer of
// that size. `files` is written after the last check, so a failure leaves it as it was.
bool ReadDriverFiles(HANDLE printer, DriverFiles& files) {
  DWORD needed = 0;
  GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &needed);
  // A size below the fixed structure means there is no driver record to read, so the second call
  // is not tried.
  if (needed < sizeof(DRIVER_INFO_2W)) {
    if (GetLastError() == 0) SetLastError(ERROR_UNKNOWN_PRINTER_DRIVER);
    return false;
  }
  std::vector<BYTE> buffer(needed);
  if (!GetPrinterDriverW(printer, nullptr, 2, buffer.data(), needed, &needed)) return false;
  const auto* info = reinterpret_cast<const DRIVER_INFO_2W*>(buffer.data());
  if (info->pDriverPath == nullptr || info->pDriverPath[0] == 0) {
    SetLastError(ERROR_UNKNOWN_PRINTER_DRIVER);
    return false;
  }
  // The structure's strings lie in `buffer`, which ends with this function, so they are copied
  // into owned strings here.
  files.driverPath = info->pDriverPath;
  files.configFile = info->pConfigFile != nullptr ? info->pConfigFile : u"";
  return true;
}

// The printer's own default DEVMODE, for a CreateDCW without one.
std::vector<BYTE> PrinterDefaultDevMode(HANDLE printer) {
  // An empty result is not an error to the caller: CreateDCW then keeps its null DEVMODE and
  // passes that on to EnableDevice.
  DWORD needed = 0;
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  if (needed < sizeof(PRINTER_INFO_2W)) return {};
  std::vector<BYTE> buffer(needed);
  if (!GetPrinterW(printer, 2, buffer.data(), needed, &needed)) return {};
  const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
  const DEVMODEW* devMode = info->pDevMode;
  // The structure must at least reach dmFields, the same lower limit CreateDCW and ResetDCW set
  // for a caller's DEVMODE.
  if (devMode == nullptr || devMode->dmSize < offsetof(DEVMODEW, dmFields)) return {};
  // The driver's private bytes follow the public part, and both belong to the settings. With a
  // dmSize of 220 and a dmDriverExtra of 1000, 1220 bytes are copied.
  const std::size_t size = static_cast<std::size_t>(devMode->dmSize) + devMode->dmDriverExtra;
  const auto* begin = reinterpret_cast<const BYTE*>(devMode);
  // Both sizes come from the data itself, so the whole range has to lie inside the returned buffer
  // before it is copied.
  if (begin < buffer.data() || begin + size > buffer.data() + buffer.size()) return {};
  return std::vector<BYTE>(begin, begin + size);
}

// Without an event function the answer is DOCUMENTEVENT_UNSUPPORTED. Callers that allow a veto
// compare with DOCUMENTEVENT_FAILURE alone, so a printer without an interface library passes
// through the same code unhindered. No output buffer is offered to the library.
int SendEvent(const Dc& dc, int event, ULONG inSize = 0, PVOID in = nullptr) {
  const PrinterDevice& printer = *dc.printer;
  if (printer.documentEvent == nullptr) return DOCUMENTEVENT_UNSUPPORTED;
  return printer.documentEvent(printer.printer, dc.handle, event, inSize, in, 0, nullptr);
}

// Looks up a driver function by its DDI index. `Fn` and `index` must belong to the same function,
// and the device must already be set. Callers test the result for null and treat a missing
// function as one the driver does not need.
template <typename Fn>
Fn DriverCall(const PrinterDevice& dc, ULONG index) {
  return dc.device->driver->Get<Fn>(index);
}

// Ends the spooler job after the driver ended (or failed) its document.
int FinishDocument(PrinterDevice& dc, FLONG flags) {
  SURFOBJ* surface = dc.device->SurfaceObject();
  BOOL ended = TRUE;
  // A driver without DrvEndDoc leaves `ended` TRUE, so its absence counts as success.
  if (auto endDoc = DriverCall<PFN_DrvEndDoc>(dc, INDEX_DrvEndDoc)) ended = endDoc(surface, flags);
  // The state is cleared whatever the driver answered, so a failed document does not block the
  // next StartDocW.
  dc.state = DocState::kNone;
  dc.jobId = 0;
  // A job the driver could not finish never counts as printed.
  if ((flags & ED_ABORTDOC) || !ended) {
    AbortPrinter(dc.printer);
    // An abort the driver accepted is a success and gives 1. With flags 0 and a DrvEndDoc that
    // returns FALSE, the job is aborted as well, but the result is SP_ERROR.
    return ended ? 1 : SP_ERROR;
  }
  return EndDocPrinter(dc.printer) ? 1 : SP_ERROR;
}

}  // namespace

// Releases in the reverse order of use: the device was enabled with the printer handle, so it goes
// before the handle is closed. Each member is tested because CreateDCW may give up at a point
// where just some of them are set.
PrinterDevice::~PrinterDevice() {
  if (device) DisableDevice(*device);
  device.reset();
  // `documentEvent` points into this module, so no event can be sent from here on; EndPrinterDc
  // has to send its last ones earlier.
  if (uiModule != nullptr) FreeLibrary(uiModule);
  if (printer != nullptr) ClosePrinter(printer);
}

// Must run while the device and the interface library are still there. A document left open is
// aborted, not printed, and the delete event comes last, when no document is open any more.
void EndPrinterDc(Dc& dc) {
  PrinterDevice& printer = *dc.printer;
  if (printer.state != DocState::kNone) {
    SendEvent(dc, DOCUMENTEVENT_ABORTDOC);
    FinishDocument(printer, ED_ABORTDOC);
  }
  SendEvent(dc, DOCUMENTEVENT_DELETEDC);
}

// Answers from the GDIINFO the driver filled in. The handle exists before the device is attached,
// so a query made during the creation event finds no device and gets 0.
int PrinterDeviceCaps(const PrinterDevice& printer, int index) {
  if (printer.device == nullptr) return 0;
  const GDIINFO& gdi = printer.device->gdiInfo;
  // Sizes: positive values are millimetres, negative ones micrometres.
  const auto millimetres = [](ULONG value) {
    // The field is unsigned but carries a signed value. For -215900 the result is (215900 + 500) /
    // 1000 = 216 millimetres, rounded to nearest. Widening before the negation keeps the smallest
    // LONG from overflowing.
    const LONG size = static_cast<LONG>(value);
    return size < 0 ? static_cast<int>((-static_cast<LONGLONG>(size) + 500) / 1000) : static_cast<int>(size);
  };
  switch (index) {
    case DRIVERVERSION: return static_cast<int>(gdi.ulVersion);
    case TECHNOLOGY: return static_cast<int>(gdi.ulTechnology);
    case HORZSIZE: return millimetres(gdi.ulHorzSize);
    case VERTSIZE: return millimetres(gdi.ulVertSize);
    case HORZRES: return static_cast<int>(gdi.ulHorzRes);
    case VERTRES: return static_cast<int>(gdi.ulVertRes);
    case BITSPIXEL: return static_cast<int>(gdi.cBitsPixel);
    case PLANES: return static_cast<int>(gdi.cPlanes);
    case NUMCOLORS: return static_cast<int>(gdi.ulNumColors);
    case ASPECTX: return static_cast<int>(gdi.ulAspectX);
    case ASPECTY: return static_cast<int>(gdi.ulAspectY);
    case ASPECTXY: return static_cast<int>(gdi.ulAspectXY);
    case LOGPIXELSX: return static_cast<int>(gdi.ulLogPixelsX);
    case LOGPIXELSY: return static_cast<int>(gdi.ulLogPixelsY);
    case TEXTCAPS: return static_cast<int>(gdi.flTextCaps);
    case RASTERCAPS: return static_cast<int>(gdi.flRaster);
    case SIZEPALETTE: return static_cast<int>(gdi.ulNumPalReg);
    case PHYSICALWIDTH: return static_cast<int>(gdi.szlPhysSize.cx);
    case PHYSICALHEIGHT: return static_cast<int>(gdi.szlPhysSize.cy);
    case PHYSICALOFFSETX: return static_cast<int>(gdi.ptlPhysOffset.x);
    case PHYSICALOFFSETY: return static_cast<int>(gdi.ptlPhysOffset.y);
    case VREFRESH: return static_cast<int>(gdi.ulVRefresh);
    case BLTALIGNMENT: return static_cast<int>(gdi.ulBltAlignment);
    case SHADEBLENDCAPS: return static_cast<int>(gdi.flShadeBlend);
    // An index not listed gives 0 and leaves the last error alone.
    default: return 0;
  }
}

}  // namespace lumo::platform::detail

using namespace lumo::platform::detail;

// Opens the printer, loads the interface library and the driver, publishes the handle and then
// enables the device. Until the handle is inserted, a plain return is enough to clean up: `dc`
// owns the PrinterDevice, whose destructor releases what was opened so far. After that point
// failures go through `fail`.
LUMO_API HDC WINAPI CreateDCW(LPCWSTR pwszDriver, LPCWSTR pwszDevice, LPCWSTR, const DEVMODEW* pdm) {
  if (pwszDriver == nullptr || pwszDevice == nullptr || !EqualsNoCase(pwszDriver, u"WINSPOOL")) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto dc = std::make_shared<Dc>();
  SetDcDefaults(dc->state);
  dc->printer = std::make_unique<PrinterDevice>();
  PrinterDevice& printer = *dc->printer;
  printer.printerName = pwszDevice;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_USE};
  if (!OpenPrinterW(printer.printerName.data(), &printer.printer, &defaults)) return nullptr;
  DriverFiles files;
  if (!ReadDriverFiles(printer.printer, files)) return nullptr;
  // The printer's interface library hears of the device context's events when it asks to.
  if (!files.configFile.empty()) {
    // A library that does not load is no reason to fail; the device context then works without
    // events.
    printer.uiModule = LoadLibraryW(files.configFile.c_str());
    if (printer.uiModule != nullptr) {
      printer.documentEvent =
          FunctionCast<PFN_DrvDocumentEvent>(GetProcAddress(printer.uiModule, "DrvDocumentEvent"));
      // A library without the event function is of no use and is unloaded at once, so a kept
      // module goes together with a set `documentEvent`.
      if (printer.documentEvent == nullptr) {
        FreeLibrary(printer.uiModule);
        printer.uiModule = nullptr;
      }
    }
  }
  auto driver = DriverLibrary::Load(files.driverPath);
  if (driver == nullptr) return nullptr;
  // Declared at this level because `pdm` may point into it until EnableDevice has run.
  std::vector<BYTE> defaultDevMode;
  if (pdm == nullptr) {
    defaultDevMode = PrinterDefaultDevMode(printer.printer);
    if (!defaultDevMode.empty()) pdm = reinterpret_cast<const DEVMODEW*>(defaultDevMode.data());
  } else if (pdm->dmSize < offsetof(DEVMODEW, dmFields)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // The handle exists from here, so the interface library's events can name it.
  dc->handle = static_cast<HDC>(InsertObject(OBJ_DC, dc));
  if (dc->handle == nullptr) return nullptr;
  // Takes the published handle back out of the table. An error of 0 leaves the last error as the
  // failed step set it.
  const auto fail = [&dc](DWORD error) -> HDC {
    if (error != 0) SetLastError(error);
    RemoveObject(dc->handle, {OBJ_DC});
    return nullptr;
  };
  DEVMODEW* eventDevMode = const_cast<DEVMODEW*>(pdm);
  // The library may veto the device context. It is asked before EnableDevice, so a refusal leaves
  // no enabled device to undo.
  if (SendEvent(*dc, DOCUMENTEVENT_CREATEDCPRE, sizeof(eventDevMode), &eventDevMode) == DOCUMENTEVENT_FAILURE) {
    return fail(ERROR_CANCELLED);
  }
  auto device = std::make_unique<EngineDevice>();
  device->driver = std::move(driver);
  // The device is attached to the printer only after it was enabled, so the destructor does not
  // disable one that never started.
  if (!EnableDevice(*device, pdm, printer.printerName, printer.printer)) return fail(0);
  printer.device = std::move(device);
  SendEvent(*dc, DOCUMENTEVENT_CREATEDCPOST);
  return dc->handle;
}

// The library is asked first, then the spooler opens the job, then the driver starts its document.
// The state changes after all of them agreed, and the job number is the result.
LUMO_API int WINAPI StartDocW(HDC hdc, const DOCINFOW* lpdi) {
  auto dc = FindPrinterDc(hdc);
  if (dc == nullptr) return SP_ERROR;
  PrinterDevice& printer = *dc->printer;
  // The size must cover the fields up to fwType, so a shorter structure that ends before fwType is
  // accepted. A second document on the same device context is refused until the first has ended.
  if (lpdi == nullptr || lpdi->cbSize < static_cast<int>(offsetof(DOCINFOW, fwType)) ||
      printer.state != DocState::kNone) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return SP_ERROR;
  }
  std::u16string name = lpdi->lpszDocName != nullptr ? lpdi->lpszDocName : u"";
  std::u16string output = lpdi->lpszOutput != nullptr ? lpdi->lpszOutput : u"";
  // The hosted driver produces the printer's own data, so the spooler is told to pass the job on
  // unconverted.
  std::u16string datatype = u"RAW";
  const DOCINFOW* eventInfo = lpdi;
  if (SendEvent(*dc, DOCUMENTEVENT_STARTDOC, sizeof(eventInfo), &eventInfo) == DOCUMENTEVENT_FAILURE) {
    SetLastError(ERROR_CANCELLED);
    return SP_ERROR;
  }
  // An empty output name becomes null, which sends the job to the printer instead of a file.
  DOC_INFO_1W docInfo{name.data(), output.empty() ? nullptr : output.data(), datatype.data()};
  const DWORD job = StartDocPrinterW(printer.printer, 1, reinterpret_cast<LPBYTE>(&docInfo));
  if (job == 0) return SP_ERROR;
  // Comes after StartDocPrinterW because the driver is given the job number.
  auto startDoc = DriverCall<PFN_DrvStartDoc>(printer, INDEX_DrvStartDoc);
  if (startDoc != nullptr && !startDoc(printer.device->SurfaceObject(), name.data(), job)) {
    // The spooler job is already open here and would stay so without the abort. The state is still
    // kNone, so StartDocW may be called again.
    AbortPrinter(printer.printer);
    if (GetLastError() == 0) SetLastError(ERROR_PRINT_CANCELLED);
    return SP_ERROR;
  }
  printer.state = DocState::kStarted;
  printer.jobId = job;
  SendEvent(*dc, DOCUMENTEVENT_STARTDOCPOST, sizeof(job), const_cast<DWORD*>(&job));
  return static_cast<int>(job);
}

LUMO_API int WINAPI StartPage(HDC hdc) {
  auto dc = FindPrinterDc(hdc);
  if (dc == nullptr) return SP_ERROR;
  PrinterDevice& printer = *dc->printer;
  // A page can be opened only between pages of a started document; the two wrong states give
  // different errors.
  if (printer.state != DocState::kStarted) {
    SetLastError(printer.state == DocState::kNone ? ERROR_SPL_NO_STARTDOC : ERROR_INVALID_PARAMETER);
    return SP_ERROR;
  }
  if (SendEvent(*dc, DOCUMENTEVENT_STARTPAGE) == DOCUMENTEVENT_FAILURE) {
    SetLastError(ERROR_CANCELLED);
    return SP_ERROR;
  }
  if (!StartPagePrinter(printer.printer)) return SP_ERROR;
  auto startPage = DriverCall<PFN_DrvStartPage>(printer, INDEX_DrvStartPage);
  if (startPage != nullptr && !startPage(printer.device->SurfaceObject())) {
    // Closes the spooler page opened just above. The state remains kStarted, which matches: the
    // document is open, the page is not.
    EndPagePrinter(printer.printer);
    if (GetLastError() == 0) SetLastError(ERROR_PRINT_CANCELLED);
    return SP_ERROR;
  }
  printer.state = DocState::kPageOpen;
  return 1;
}

LUMO_API int WINAPI EndPage(HDC hdc) {
  auto dc = FindPrinterDc(hdc);
  if (dc == nullptr) return SP_ERROR;
  PrinterDevice& printer = *dc->printer;
  // Without an open page there is nothing to send, whether or not a document was started.
  if (printer.state != DocState::kPageOpen) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return SP_ERROR;
  }
  // The interface library may still draw on the page (the print-time overlay).
  SendEvent(*dc, DOCUMENTEVENT_ENDPAGE);
  // Follows the event, so that anything the library drew is on the surface when the driver sends
  // it.
  auto sendPage = DriverCall<PFN_DrvSendPage>(printer, INDEX_DrvSendPage);
  const BOOL sent = sendPage == nullptr || sendPage(printer.device->SurfaceObject());
  // The page counts as closed even if sending failed, so EndDoc does not end it a second time.
  printer.state = DocState::kStarted;
  // Runs after a failed send too, to keep the spooler's page calls paired; success needs both
  // steps.
  const BOOL ended = EndPagePrinter(printer.printer);
  return sent && ended ? 1 : SP_ERROR;
}

LUMO_API int WINAPI EndDoc(HDC hdc) {
  auto dc = FindPrinterDc(hdc);
  if (dc == nullptr) return SP_ERROR;
  PrinterDevice& printer = *dc->printer;
  if (printer.state == DocState::kNone) {
    SetLastError(ERROR_SPL_NO_STARTDOC);
    return SP_ERROR;
  }
  // Remembers a failure while the remaining steps still run, so the job is closed in any case.
  int result = 1;
  // A page left open is ended first, which sends it to the driver.
  if (printer.state == DocState::kPageOpen && EndPage(hdc) == SP_ERROR) result = SP_ERROR;
  SendEvent(*dc, DOCUMENTEVENT_ENDDOC);
  if (FinishDocument(printer, 0) == SP_ERROR) result = SP_ERROR;
  SendEvent(*dc, DOCUMENTEVENT_ENDDOCPOST);
  return result;
}

// An open page is not sent: the state goes from kPageOpen straight to kNone in FinishDocument.
LUMO_API int WINAPI AbortDoc(HDC hdc) {
  auto dc = FindPrinterDc(hdc);
  if (dc == nullptr) return SP_ERROR;
  if (dc->printer->state == DocState::kNone) {
    SetLastError(ERROR_SPL_NO_STARTDOC);
    return SP_ERROR;
  }
  SendEvent(*dc, DOCUMENTEVENT_ABORTDOC);
  return FinishDocument(*dc->printer, ED_ABORTDOC);
}

// Builds a second device with the new settings beside the old one and swaps them at the end. Until
// then a failure returns null and leaves the old device in use. The handle stays the same.
LUMO_API HDC WINAPI ResetDCW(HDC hdc, const DEVMODEW* lpdm) {
  auto dc = FindPrinterDc(hdc);
  if (dc == nullptr) return nullptr;
  PrinterDevice& printer = *dc->printer;
  // Settings may change between pages or outside a document, but not while a page is open on the
  // surface about to be replaced.
  if (printer.state == DocState::kPageOpen || (lpdm != nullptr && lpdm->dmSize < offsetof(DEVMODEW, dmFields))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  DEVMODEW* eventDevMode = const_cast<DEVMODEW*>(lpdm);
  if (SendEvent(*dc, DOCUMENTEVENT_RESETDCPRE, sizeof(eventDevMode), &eventDevMode) == DOCUMENTEVENT_FAILURE) {
    SetLastError(ERROR_CANCELLED);
    return nullptr;
  }
  auto fresh = std::make_unique<EngineDevice>();
  // Both devices run on the same loaded driver, so it is not loaded again.
  fresh->driver = printer.device->driver;
  if (!EnableDevice(*fresh, lpdm, printer.printerName, printer.printer)) return nullptr;
  auto resetPdev = DriverCall<PFN_DrvResetPDEV>(printer, INDEX_DrvResetPDEV);
  // Lets the driver carry its state from the old device to the new one, so both must be enabled at
  // this moment. A driver without the function has nothing to carry over.
  if (resetPdev != nullptr && !resetPdev(printer.device->pdev, fresh->pdev)) {
    DisableDevice(*fresh);
    if (GetLastError() == 0) SetLastError(ERROR_INVALID_FUNCTION);
    return nullptr;
  }
  // Only now is the old device given up, after the last step that can fail.
  DisableDevice(*printer.device);
  printer.device = std::move(fresh);
  SendEvent(*dc, DOCUMENTEVENT_RESETDCPOST);
  return hdc;
}

