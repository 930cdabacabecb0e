// The engine host: a printer's driver loaded through the spooler and driven by the printer
// device context calls, checked through a test driver that records what it receives.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/engine_host.h"
#include "platform_fixture.h"
#include "win32/ddi.h"
#include "win32/gdi.h"
#include "win32/kernel.h"
#include "win32/spooler.h"
#include "win32/testing.h"
#include "lumoext.h"

namespace {

namespace fs = std::filesystem;

constexpr char16_t kDriverName[] = u"Lumo Test Driver";
constexpr char16_t kPrinterName[] = u"Test Printer";
constexpr char16_t kPortFile[] = u"C:\\out\\job.prn";

std::string ReadHostFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class EngineHostTest : public lumo::testing::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    WCHAR directory[MAX_PATH];
    DWORD needed = 0;
    ASSERT_TRUE(GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(directory),
                                           sizeof(directory), &needed));
    const fs::path staged = Host(directory);
    fs::copy_file(LUMO_TESTDRIVER, staged / "testdrv.dll");
    fs::copy_file(LUMO_TESTDRIVER_UI, staged / "testdrvui.dll");
    std::ofstream(staged / "testdrv.ddd") << "model";
    fs::create_directories(Host(u"C:\\out"));
    ASSERT_TRUE(InstallDriver(kDriverName, u"testdrvui.dll"));
    ASSERT_TRUE(InstallPrinter(kPrinterName, kDriverName));
  }

  fs::path Host(std::u16string_view windowsPath) {
    const std::u16string path(windowsPath);
    char host[4096];
    const DWORD length = LumoHostPath(path.c_str(), host, sizeof(host));
    EXPECT_GT(length, 0u);
    return fs::path(std::string(host, length < sizeof(host) ? length : 0));
  }

  bool InstallDriver(std::u16string name, std::u16string config) {
    std::u16string environment = u"Windows NT x86", driver = u"testdrv.dll", data = u"testdrv.ddd",
                   datatype = u"RAW";
    std::u16string dependents(u"\0", 1);
    DRIVER_INFO_3W info{3,       name.data(), environment.data(), driver.data(), data.data(), config.data(),
                        nullptr, dependents.data(), nullptr, datatype.data()};
    return AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&info));
  }

  bool InstallPrinter(std::u16string name, std::u16string driver) {
    std::u16string port = kPortFile, empty = u"", processor = u"WinPrint", datatype = u"RAW";
    PRINTER_INFO_2W info{};
    info.pPrinterName = name.data();
    info.pShareName = empty.data();
    info.pPortName = port.data();
    info.pDriverName = driver.data();
    info.pComment = empty.data();
    info.pLocation = empty.data();
    info.pSepFile = empty.data();
    info.pPrintProcessor = processor.data();
    info.pDatatype = datatype.data();
    info.pParameters = empty.data();
    info.Priority = 1;
    HANDLE printer = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
    if (printer == nullptr) return false;
    ClosePrinter(printer);
    return true;
  }

  // The calls the driver and its interface library recorded, one per line.
  std::vector<std::string> Calls() {
    std::istringstream in(ReadHostFile(root() / "testdriver.log"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // The recorded calls from the first one equal to `from`.
  std::vector<std::string> CallsFrom(const std::string& from) {
    std::vector<std::string> lines = Calls();
    auto it = std::find(lines.begin(), lines.end(), from);
    return std::vector<std::string>(it, lines.end());
  }
  void ClearCalls() { fs::remove(root() / "testdriver.log"); }

  std::string PortBytes() { return ReadHostFile(Host(kPortFile)); }

  HDC CreatePrinterDc(const DEVMODEW* devMode = nullptr) {
    return CreateDCW(u"WINSPOOL", kPrinterName, nullptr, devMode);
  }

  static int StartDocument(HDC dc, const char16_t* name) {
    DOCINFOW info{sizeof(DOCINFOW), name, nullptr, nullptr, 0};
    return StartDocW(dc, &info);
  }
};

TEST_F(EngineHostTest, CreateDcEnablesTheDriverAndDeleteDcUnloadsIt) {
  HDC dc = CreatePrinterDc();
  ASSERT_NE(dc, nullptr) << GetLastError();
  EXPECT_EQ(Calls(), (std::vector<std::string>{"EnableDriver", "Event 1", "EnablePDEV Test Printer portrait",
                                                "CompletePDEV", "EnableSurface", "Event 2"}));
  ClearCalls();
  EXPECT_TRUE(DeleteDC(dc));
  EXPECT_EQ(Calls(), (std::vector<std::string>{"Event 10", "DisableSurface", "DisablePDEV", "DisableDriver"}));
  EXPECT_FALSE(DeleteDC(dc));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(EngineHostTest, WholeDocumentRunsTheDdiSequenceAndItsBytesReachThePort) {
  HDC dc = CreatePrinterDc();
  ASSERT_NE(dc, nullptr) << GetLastError();
  const int job = StartDocument(dc, u"Report");
  ASSERT_GT(job, 0) << GetLastError();
  for (int page = 0; page < 2; ++page) {
    ASSERT_GT(StartPage(dc), 0);
    ASSERT_GT(EndPage(dc), 0);
  }
  ASSERT_GT(EndDoc(dc), 0);
  EXPECT_TRUE(DeleteDC(dc));
  const std::string startDoc = "StartDoc Report job=" + std::to_string(job);
  EXPECT_EQ(CallsFrom("Event 5"),
            (std::vector<std::string>{"Event 5", startDoc, "Event 13", "Event 6", "StartPage 1", "Event 7",
                                      "SendPage 1", "Event 6", "StartPage 2", "Event 7", "SendPage 2", "Event 8",
                                      "EndDoc", "Event 12", "Event 10", "DisableSurface", "DisablePDEV",
                                      "DisableDriver"}));
  EXPECT_EQ(PortBytes(), "<page 1></page 1><page 2></page 2><end>");
}

TEST_F(EngineHostTest, EndDocEndsAnOpenPageFirst) {
  HDC dc = CreatePrinterDc();
  ASSERT_NE(dc, nullptr);
  ASSERT_GT(StartDocument(dc, u"Open page"), 0);
  ASSERT_GT(StartPage(dc), 0);
  ASSERT_GT(EndDoc(dc), 0);
  EXPECT_EQ(PortBytes(), "<page 1></page 1><end>");
  DeleteDC(dc);
}

TEST_F(EngineHostTest, AbortDocEndsTheDriverDocumentAsAbortedAndTheJobIsDropped) {
  HDC dc = CreatePrinterDc();
  ASSERT_NE(dc, nullptr);
  ASSERT_GT(StartDocument(dc, u"Dropped"), 0);
  ASSERT_GT(StartPage(dc), 0);
  ClearCalls();
  EXPECT_GT(AbortDoc(dc), 0);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"Event 9", "EndDoc abort"}));
  EXPECT_EQ(PortBytes().find("<end>"), std::string::npos);
  // The document is over: pages and a second end are refused.
  EXPECT_EQ(StartPage(dc), SP_ERROR);
  EXPECT_EQ(EndDoc(dc), SP_ERROR);
  EXPECT_EQ(AbortDoc(dc), SP_ERROR);
  DeleteDC(dc);
}

TEST_F(EngineHostTest, DeleteDcDuringADocumentAbortsIt) {
  HDC dc = CreatePrinterDc();
  ASSERT_NE(dc, nullptr);
  ASSERT_GT(StartDocument(dc, u"Forgotten"), 0);
  ClearCalls();
  EXPECT_TRUE(DeleteDC(dc));
  EXPECT_EQ(Calls(), (std::vector<std::string>{"Event 9", "EndDoc abort", "Event 10", "DisableSurface",
                                                "DisablePDEV", "DisableDriver"}));
}

TEST_F(EngineHostTest, ResetDcBetweenPagesHandsTheJobToANewDevice) {
  HDC dc = CreatePrinterDc();
  ASSERT_NE(dc, nullptr);
  ASSERT_GT(StartDocument(dc, u"Turned"), 0);
  ASSERT_GT(StartPage(dc), 0);
  // No reset while a page is open.
  DEVMODEW landscape{};
  landscape.dmSize = sizeof(DEVMODEW);
  landscape.dmSpecVersion = DM_SPECVERSION;
  landscape.dmFields = DM_ORIENTATION;
  landscape.dmOrientation = DMORIENT_LANDSCAPE;
  EXPECT_EQ(ResetDCW(dc, &landscape), nullptr);
  ASSERT_GT(EndPage(dc), 0);
  ClearCalls();
  EXPECT_EQ(ResetDCW(dc, &landscape), dc);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"Event 3", "EnablePDEV Test Printer landscape", "CompletePDEV",
                                                "EnableSurface", "ResetPDEV pages=1", "DisableSurface",
                                                "DisablePDEV", "Event 4"}));
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 3150);
  ASSERT_GT(StartPage(dc), 0);
  ASSERT_GT(EndPage(dc), 0);
  ASSERT_GT(EndDoc(dc), 0);
  DeleteDC(dc);
  EXPECT_EQ(PortBytes(), "<page 1></page 1><page 2 landscape></page 2><end>");
}

TEST_F(EngineHostTest, ExtEscapeReachesTheDriverEscape) {
  HDC dc = CreatePrinterDc();
  ASSERT_NE(dc, nullptr);
  char out[8] = {};
  EXPECT_EQ(ExtEscape(dc, 4242, 5, "hello", sizeof(out), out), 5);
  EXPECT_STREQ(out, "HELLO");
  EXPECT_EQ(ExtEscape(dc, 7, 0, nullptr, 0, nullptr), 0);
  // The interface library hears of each escape before the driver answers it.
  EXPECT_EQ(CallsFrom("Event 11"), (std::vector<std::string>{"Event 11", "Escape 4242 in=5 out=8", "Event 11",
                                                             "Escape 7 in=0 out=0"}));
  // Buffers that do not match their sizes never reach the driver.
  EXPECT_EQ(ExtEscape(dc, 4242, 5, nullptr, 0, nullptr), -1);
  EXPECT_EQ(ExtEscape(dc, 4242, -1, "x", 0, nullptr), -1);
  EXPECT_EQ(ExtEscape(nullptr, 4242, 0, nullptr, 0, nullptr), -1);
  DeleteDC(dc);
}

// The older call hands on the escapes whose output size it knows, and refuses the others.
TEST_F(EngineHostTest, EscapeMapsTheEscapesWithADataForm) {
  HDC dc = CreatePrinterDc();
  ASSERT_NE(dc, nullptr);
  ClearCalls();
  // The test driver answers neither; the log shows what reached it.
  char out[8] = {};
  EXPECT_EQ(Escape(dc, SETCOPYCOUNT, 4, "abcd", out), 0);
  EXPECT_EQ(Escape(dc, QUERYESCSUPPORT, 2, "ab", nullptr), 0);
  SetLastError(0);
  EXPECT_EQ(Escape(dc, 4242, 5, "hello", out), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
  EXPECT_EQ(CallsFrom("Event 11"), (std::vector<std::string>{"Event 11", "Escape 17 in=4 out=4", "Event 11",
                                                             "Escape 8 in=2 out=0"}));
  DeleteDC(dc);
}

struct CapsCase {
  int index;
  int expected;
};

class DeviceCapsTest : public EngineHostTest, public ::testing::WithParamInterface<CapsCase> {};

TEST_P(DeviceCapsTest, AnswersFromTheDriverGdiInfo) {
  HDC dc = CreatePrinterDc();
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(GetDeviceCaps(dc, GetParam().index), GetParam().expected);
  DeleteDC(dc);
}

// The test driver: Letter at 300 dpi, quarter-inch margins, sizes in micrometres.
INSTANTIATE_TEST_SUITE_P(TestDriver, DeviceCapsTest,
                         ::testing::Values(CapsCase{TECHNOLOGY, DT_RASPRINTER}, CapsCase{HORZRES, 2400},
                                           CapsCase{VERTRES, 3150}, CapsCase{LOGPIXELSX, 300},
                                           CapsCase{LOGPIXELSY, 300}, CapsCase{PHYSICALWIDTH, 2550},
                                           CapsCase{PHYSICALHEIGHT, 3300}, CapsCase{PHYSICALOFFSETX, 75},
                                           CapsCase{PHYSICALOFFSETY, 75}, CapsCase{BITSPIXEL, 24},
                                           CapsCase{PLANES, 1}, CapsCase{NUMCOLORS, 16},
                                           CapsCase{HORZSIZE, 203}, CapsCase{VERTSIZE, 267},
                                           CapsCase{ASPECTXY, 424}, CapsCase{DRIVERVERSION, 0x4000},
                                           CapsCase{CURVECAPS, 0}));

TEST_F(EngineHostTest, CreateDcRefusesOtherDriversAndUnknownPrinters) {
  EXPECT_EQ(CreateDCW(u"DISPLAY", kPrinterName, nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(CreateDCW(u"winspool", u"No Such Printer", nullptr, nullptr), nullptr);
  EXPECT_EQ(CreateDCW(nullptr, kPrinterName, nullptr, nullptr), nullptr);
  DEVMODEW damaged{};
  damaged.dmSize = 8;  // shorter than the fields every DEVMODE has
  EXPECT_EQ(CreatePrinterDc(&damaged), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(StartPage(nullptr), SP_ERROR);
  EXPECT_EQ(GetDeviceCaps(nullptr, HORZRES), 0);
}

TEST_F(EngineHostTest, InterfaceLibraryWithoutDocumentEventsIsSkipped) {
  // The driver file itself stands as an interface library that exports no DrvDocumentEvent.
  ASSERT_TRUE(InstallDriver(u"Quiet Driver", u"testdrv.dll"));
  ASSERT_TRUE(InstallPrinter(u"Quiet Printer", u"Quiet Driver"));
  HDC dc = CreateDCW(u"WINSPOOL", u"Quiet Printer", nullptr, nullptr);
  ASSERT_NE(dc, nullptr) << GetLastError();
  ASSERT_GT(StartDocument(dc, u"Quiet"), 0);
  ASSERT_GT(StartPage(dc), 0);
  ASSERT_GT(EndPage(dc), 0);
  ASSERT_GT(EndDoc(dc), 0);
  DeleteDC(dc);
  for (const std::string& call : Calls()) EXPECT_EQ(call.rfind("Event", 0), std::string::npos) << call;
}

TEST_F(EngineHostTest, ADeviceTheDriverRefusesUnloadsTheDriverAgain) {
  ASSERT_TRUE(InstallPrinter(u"Refused Printer", kDriverName));
  EXPECT_EQ(CreateDCW(u"WINSPOOL", u"Refused Printer", nullptr, nullptr), nullptr);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"EnableDriver", "Event 1", "EnablePDEV refused", "DisableDriver"}));
}

TEST_F(EngineHostTest, ADocumentTheDriverRefusesFailsStartDocAndTheJobIsDropped) {
  HDC dc = CreatePrinterDc();
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(StartDocument(dc, u"Refused"), SP_ERROR);
  EXPECT_EQ(StartPage(dc), SP_ERROR);  // no document is open
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SPL_NO_STARTDOC));
  // The device still takes the next document.
  ASSERT_GT(StartDocument(dc, u"Accepted"), 0);
  ASSERT_GT(EndDoc(dc), 0);
  EXPECT_EQ(PortBytes(), "<end>");
  DeleteDC(dc);
}

TEST_F(EngineHostTest, TwoDevicesOfOneDriverShareOneEnable) {
  HDC first = CreatePrinterDc();
  HDC second = CreatePrinterDc();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  DeleteDC(first);
  std::vector<std::string> calls = Calls();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "EnableDriver"), 1);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "DisableDriver"), 0);
  DeleteDC(second);
  calls = Calls();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "DisableDriver"), 1);
}

TEST_F(EngineHostTest, AFailedWriteMakesEndDocFailAndTheJobIsNotPrinted) {
  HDC dc = CreatePrinterDc();
  ASSERT_NE(dc, nullptr);
  const int job = StartDocument(dc, u"Broken");
  ASSERT_GT(job, 0);
  ASSERT_GT(StartPage(dc), 0);
  ASSERT_GT(EndPage(dc), 0);
  LumoSpoolerFailWriteAfter(0);
  EXPECT_EQ(EndDoc(dc), SP_ERROR);
  LumoSpoolerFailWriteAfter(-1);
  EXPECT_EQ(PortBytes().find("<end>"), std::string::npos);
  DeleteDC(dc);
}

// ---- Engine services ----

using EngineServicesTest = lumo::testing::PlatformTest;

TEST_F(EngineServicesTest, GlyphSetOfTheAnsiCodePageMapsCharactersToTheirCodes) {
  FD_GLYPHSET* set = EngComputeGlyphSet(0, 0, 256);
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->flAccel, static_cast<FLONG>(GS_8BIT_HANDLES));
  ULONG glyphs = 0;
  const WCRUN* runs = set->awcrun;
  std::map<WCHAR, HGLYPH> handles;
  for (ULONG r = 0; r < set->cRuns; ++r) {
    if (r > 0) {
      EXPECT_GT(runs[r].wcLow, runs[r - 1].wcLow + runs[r - 1].cGlyphs - 1);  // sorted, apart
    }
    for (USHORT g = 0; g < runs[r].cGlyphs; ++g) handles[static_cast<WCHAR>(runs[r].wcLow + g)] = runs[r].phg[g];
    glyphs += runs[r].cGlyphs;
  }
  EXPECT_EQ(glyphs, set->cGlyphsSupported);
  EXPECT_EQ(handles.at(u'A'), 0x41u);
  EXPECT_EQ(handles.at(u'\u00E9'), 0xE9u);  // e acute
  EXPECT_EQ(handles.at(u'\u20AC'), 0x80u);  // the euro sign of code page 1252
  EXPECT_LE(set->cjThis, offsetof(FD_GLYPHSET, awcrun) + set->cRuns * sizeof(WCRUN) + glyphs * sizeof(HGLYPH));
  EngFreeMem(set);
  EXPECT_EQ(EngComputeGlyphSet(0, 200, 100), nullptr);
  EXPECT_EQ(EngComputeGlyphSet(0, 0, 0), nullptr);
}

TEST_F(EngineServicesTest, BitmapSurfacesAreErasedWithinTheirBounds) {
  HBITMAP bitmap = EngCreateBitmap(SIZEL{5, 3}, 0, BMF_8BPP, BMF_TOPDOWN, nullptr);
  ASSERT_NE(bitmap, nullptr);
  SURFOBJ* surface = EngLockSurface(reinterpret_cast<HSURF>(bitmap));
  ASSERT_NE(surface, nullptr);
  EXPECT_EQ(surface->lDelta, 8);  // rows padded to four bytes
  EXPECT_EQ(surface->cjBits, 24u);
  EXPECT_EQ(surface->iType, STYPE_BITMAP);
  RECTL rect{3, 1, 99, 99};  // clipped to the bitmap
  ASSERT_TRUE(EngEraseSurface(surface, &rect, 0xAB));
  const auto* bits = static_cast<const BYTE*>(surface->pvScan0);
  for (LONG y = 0; y < 3; ++y) {
    for (LONG x = 0; x < 5; ++x) EXPECT_EQ(bits[y * 8 + x], (y >= 1 && x >= 3) ? 0xAB : 0) << x << "," << y;
  }
  EngUnlockSurface(surface);
  EXPECT_TRUE(EngDeleteSurface(reinterpret_cast<HSURF>(bitmap)));
  EXPECT_FALSE(EngDeleteSurface(reinterpret_cast<HSURF>(bitmap)));
  EXPECT_EQ(EngLockSurface(reinterpret_cast<HSURF>(bitmap)), nullptr);
}

TEST_F(EngineServicesTest, BottomUpBitmapsStartAtTheLastRow) {
  HBITMAP bitmap = EngCreateBitmap(SIZEL{2, 2}, 0, BMF_24BPP, 0, nullptr);
  ASSERT_NE(bitmap, nullptr);
  SURFOBJ* surface = EngLockSurface(reinterpret_cast<HSURF>(bitmap));
  ASSERT_NE(surface, nullptr);
  EXPECT_EQ(surface->lDelta, -8);
  EXPECT_EQ(static_cast<BYTE*>(surface->pvScan0), static_cast<BYTE*>(surface->pvBits) + 8);
  RECTL top{0, 0, 2, 1};
  ASSERT_TRUE(EngEraseSurface(surface, &top, 0x112233));
  const auto* bits = static_cast<const BYTE*>(surface->pvBits);
  EXPECT_EQ(bits[8], 0x33);  // the top row is stored last
  EXPECT_EQ(bits[10], 0x11);
  EXPECT_EQ(bits[0], 0);
  EngDeleteSurface(reinterpret_cast<HSURF>(bitmap));
}

TEST_F(EngineServicesTest, BadSurfaceRequestsFail) {
  EXPECT_EQ(EngCreateBitmap(SIZEL{-1, 2}, 0, BMF_8BPP, 0, nullptr), nullptr);
  EXPECT_EQ(EngCreateBitmap(SIZEL{10, 2}, 4, BMF_8BPP, 0, nullptr), nullptr);  // stride too small
  EXPECT_EQ(EngCreateBitmap(SIZEL{0x10000, 0x10000}, 0, BMF_32BPP, 0, nullptr), nullptr);
  EXPECT_EQ(EngCreateDeviceSurface(nullptr, SIZEL{10, 10}, 99), nullptr);
  HSURF device = EngCreateDeviceSurface(nullptr, SIZEL{10, 10}, BMF_24BPP);
  ASSERT_NE(device, nullptr);
  EXPECT_FALSE(EngAssociateSurface(device, nullptr, HOOK_BITBLT));
  RECTL rect{0, 0, 1, 1};
  EXPECT_FALSE(EngEraseSurface(EngLockSurface(device), &rect, 0));  // a device surface has no bits here
  EXPECT_FALSE(EngBitBlt(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                         nullptr, 0xCCCC));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EngDeleteSurface(device);
}

TEST_F(EngineServicesTest, PalettesAndMemory) {
  ULONG colors[2] = {0, 0xFFFFFF};
  HPALETTE indexed = EngCreatePalette(PAL_INDEXED, 2, colors, 0, 0, 0);
  HPALETTE bgr = EngCreatePalette(PAL_BGR, 0, nullptr, 0, 0, 0);
  ASSERT_NE(indexed, nullptr);
  ASSERT_NE(bgr, nullptr);
  EXPECT_EQ(EngCreatePalette(PAL_INDEXED, 2, nullptr, 0, 0, 0), nullptr);
  EXPECT_EQ(EngCreatePalette(0x400, 0, nullptr, 0, 0, 0), nullptr);
  EXPECT_TRUE(EngDeletePalette(indexed));
  EXPECT_FALSE(EngDeletePalette(indexed));
  EXPECT_TRUE(EngDeletePalette(bgr));
  auto* block = static_cast<BYTE*>(EngAllocMem(FL_ZERO_MEMORY, 64, 0x6F6D756C));
  ASSERT_NE(block, nullptr);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(block[i], 0);
  EngFreeMem(block);
  EngFreeMem(nullptr);
  HSEMAPHORE semaphore = EngCreateSemaphore();
  ASSERT_NE(semaphore, nullptr);
  EngAcquireSemaphore(semaphore);
  EngAcquireSemaphore(semaphore);  // the same thread may enter again
  EngReleaseSemaphore(semaphore);
  EngReleaseSemaphore(semaphore);
  EngDeleteSemaphore(semaphore);
}

TEST_F(EngineServicesTest, CodePageConversionsStayWithinTheirRoom) {
  USHORT oem = 0, ansi = 0;
  EngGetCurrentCodePage(&oem, &ansi);
  EXPECT_EQ(ansi, 1252);
  WCHAR face[] = u"Caf\u00E9 Sans";
  char narrow[6] = {'#', '#', '#', '#', '#', '#'};
  ULONG written = 0;
  EngUnicodeToMultiByteN(narrow, 4, &written, face, sizeof(face) - sizeof(WCHAR));
  EXPECT_EQ(written, 4u);
  EXPECT_EQ(std::string(narrow, 5), std::string("Caf\xE9#"));
  WCHAR wide[3] = {u'#', u'#', u'#'};
  char bytes[] = "ab\xE9";
  EngMultiByteToUnicodeN(wide, 2 * sizeof(WCHAR), &written, bytes, 3);
  EXPECT_EQ(written, 2 * sizeof(WCHAR));
  EXPECT_EQ(std::u16string(wide, 3), u"ab#");
  EngMultiByteToUnicodeN(wide, 3 * sizeof(WCHAR), &written, bytes, 3);
  EXPECT_EQ(std::u16string(wide, 3), u"ab\u00E9");
}

TEST_F(EngineServicesTest, ModulesAreLoadedForTheirResourcesAndFreed) {
  EXPECT_EQ(EngLoadModule(nullptr), nullptr);
  EXPECT_EQ(EngFindResource(nullptr, 1, 6, nullptr), nullptr);
  std::string path = std::string("\\\\?\\host") + LUMO_TESTDRIVER;
  std::u16string wide(path.begin(), path.end());
  HANDLE module = EngLoadModule(wide.data());
  ASSERT_NE(module, nullptr) << GetLastError();
  ULONG size = 99;
  EXPECT_EQ(EngFindResource(module, 1, 260, &size), nullptr);  // the test driver has no resources
  EXPECT_EQ(size, 0u);
  EngFreeModule(module);

  path = std::string("\\\\?\\host") + LUMO_MODTEST_DIR + "/libmodtest_res.so";
  wide.assign(path.begin(), path.end());
  module = EngLoadModule(wide.data());
  ASSERT_NE(module, nullptr) << GetLastError();
  const auto* data = static_cast<const BYTE*>(EngFindResource(module, 300, 10, &size));  // RCDATA 300
  ASSERT_NE(data, nullptr);
  ASSERT_GE(size, 6u);
  EXPECT_EQ(std::vector<BYTE>(data, data + 6), (std::vector<BYTE>{0x34, 0x12, 0x78, 0x56, 0, 0}));
  EngFreeModule(module);
}

// ---- lumoext ----

using LumoExtTest = lumo::testing::PlatformTest;

TEST_F(LumoExtTest, FillsTheSetAddressFirstByteFirstThroughOrdinalOne) {
  HMODULE module = LumoModuleFromAddress(reinterpret_cast<const void*>(&LumoExtGetLocalAddress));
  ASSERT_NE(module, nullptr);
  auto byOrdinal = lumo::platform::detail::FunctionCast<LUMOEXT_GET_LOCAL_ADDRESS_FN>(
      GetProcAddress(module, MAKEINTRESOURCEA(1)));
  ASSERT_NE(byOrdinal, nullptr);
  const BYTE chosen[4] = {10, 0, 0, 1};
  LumoExtSetLocalAddress(chosen);
  BYTE address[4] = {};
  EXPECT_EQ(byOrdinal(address, LUMOEXT_REQUEST_IPV4), 0);
  EXPECT_EQ(std::vector<BYTE>(address, address + 4), (std::vector<BYTE>{10, 0, 0, 1}));
  LumoExtSetLocalAddress(nullptr);
}

TEST_F(LumoExtTest, DefaultIsAHostAddressAndBadRequestsWriteNothing) {
  LumoExtSetLocalAddress(nullptr);
  BYTE address[4] = {};
  EXPECT_EQ(LumoExtGetLocalAddress(address, LUMOEXT_REQUEST_IPV4), 0);
  EXPECT_NE(address[0], 0);  // some interface address, at least 127.0.0.1
  BYTE untouched[4] = {};
  EXPECT_EQ(LumoExtGetLocalAddress(untouched, 0x202), -1);
  EXPECT_EQ(std::vector<BYTE>(untouched, untouched + 4), (std::vector<BYTE>{0, 0, 0, 0}));
  EXPECT_EQ(LumoExtGetLocalAddress(nullptr, LUMOEXT_REQUEST_IPV4), -1);
}

}  // namespace
