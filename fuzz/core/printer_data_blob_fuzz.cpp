// Fuzz target: stored printer data blobs of arbitrary count and chunks, read as the
// PrinterData and as the font substitution table.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_root.h"
#include "lumo/core/spooler_data.h"
#include "lumo/core/tracked_memory.h"
#include "win32/kernel.h"
#include "win32/spooler.h"
#include "win32/testing.h"

namespace {

using namespace lumo::core;

// Stores input bytes as a printer's data values and reads them back through the blob loaders.
// Start-up registers a driver and a printer in a temporary root and keeps the printer's handle for
// later runs. Each run then overwrites the size value and four chunks of both blobs, so nothing
// from an earlier input remains in them before the loads.
HANDLE g_printer = nullptr;

void WriteRootFile(const char16_t* windowsPath) {
  char host[1024] = {};
  if (LumoHostPath(windowsPath, host, sizeof host) == 0) std::abort();
  std::string command = std::string("mkdir -p \"$(dirname '") + host + "')\" && printf MZ > '" + host + "'";
  if (std::system(command.c_str()) != 0) std::abort();
}

void Put(const std::u16string& name, const BYTE* bytes, DWORD size) {
  // SetPrinterDataW takes a non-const name, so it gets a copy. Type 3 is REG_BINARY.
  std::u16string value = name;
  SetPrinterDataW(g_printer, value.data(), 3, const_cast<BYTE*>(bytes), size);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  lumo::fuzz::UseTemporaryRoot();
  WCHAR directory[MAX_PATH] = {};
  DWORD needed = 0;
  if (!GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(directory), sizeof directory,
                                  &needed)) {
    std::abort();
  }
  const std::u16string staged(directory);
  // The driver's files go into the driver directory first, where AddPrinterDriverW expects to find
  // them.
  for (const char16_t* file : {u"\\LUMORND.DLL", u"\\LUMOUI.DLL", u"\\FUZZ.DDD"}) WriteRootFile((staged + file).c_str());
  // The dependents string holds one zero and its own terminator adds the second, which makes an
  // empty list of strings.
  std::u16string name = u"Fuzz Driver", environment = u"Windows NT x86", driver = u"LUMORND.DLL",
                 dataFile = u"FUZZ.DDD", config = u"LUMOUI.DLL", datatype = u"RAW", dependents(u"\0", 1);
  DRIVER_INFO_3W info{3,       name.data(), environment.data(), driver.data(), dataFile.data(), config.data(),
                      nullptr, dependents.data(), nullptr, datatype.data()};
  // The driver has to exist before AddPrinterW can name it.
  if (!AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&info))) std::abort();
  std::u16string printerName = u"Fuzz Printer", port = u"LPT1:", processor = u"WinPrint", empty = u"";
  PRINTER_INFO_2W printer{};
  printer.pPrinterName = printerName.data();
  printer.pShareName = empty.data();
  printer.pPortName = port.data();
  printer.pDriverName = name.data();
  printer.pComment = empty.data();
  printer.pLocation = empty.data();
  printer.pSepFile = empty.data();
  printer.pPrintProcessor = processor.data();
  printer.pDatatype = datatype.data();
  printer.pParameters = empty.data();
  g_printer = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&printer));
  if (g_printer == nullptr) std::abort();
  return 0;
}

// Input: the stored count (4 bytes), then chunks, each a length byte (x 8) and its bytes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  for (const char16_t* blob : {u"PrinterData", u"FontSubTable"}) {
    // The size value is taken straight from the input, so it need not agree with the chunks that
    // follow.
    Put(std::u16string(blob) + u"Size", data, 4);
    std::size_t at = 4;
    for (int k = 1; k <= 4; ++k) {
      // One byte gives the length in steps of 8, up to 2040. If data[4] is 2, the chunk is bytes 5
      // to 20 and the next length byte is at 21.
      std::size_t length = at < size ? std::size_t{data[at]} * 8 : 0;
      ++at;
      // The position can lie beyond the end once the input runs out, so it is clamped before the
      // subtraction, which would otherwise wrap. The remaining chunks are then stored empty.
      if (length > size - std::min(at, size)) length = size - std::min(at, size);
      std::u16string chunk = std::u16string(blob) + static_cast<char16_t>(u'0' + k);
      Put(chunk, data + std::min(at, size), static_cast<DWORD>(length));
      at += length;
    }
  }
  alignas(8) BYTE printerData[kPrinterDataSize];
  LoadPrinterData(g_printer, reinterpret_cast<PrinterData*>(printerData), nullptr);
  BYTE small[100];
  // Offers the reader a caller's buffer of 100 bytes, with capacity stating that room.
  BYTE* into = small;
  DWORD capacity = sizeof small;
  ReadPrinterDataBlob(g_printer, &capacity, kBlobPrinterData, 0, &into, 1);
  WCHAR* table = LoadFontSubstitutionTable(g_printer, 0);
  if (table != nullptr) {
    FindSubstituteFont(table, u"Arial");
    TrackedFree(table);
  }
  return 0;
}
