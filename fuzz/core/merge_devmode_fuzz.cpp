// Fuzz target: an application's DEVMODE of arbitrary bytes merged into the sample model's
// default DEVMODE, with validation.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "fuzz_root.h"
#include "lumo/core/devmode_merge.h"
#include "lumo/core/setting_table.h"
#include "win32/testing.h"

namespace {

using namespace lumo::core;

// Merges a DEVMODE built from the input bytes into the sample model's defaults and reads several
// settings back. Start-up copies the model files into a temporary root, opens the database and
// builds the defaults once. Runs share the database but work on their own copies of the defaults.
ModelDatabase g_database{};
alignas(8) BYTE g_defaults[kDriverDevmodeSize];
alignas(8) BYTE g_printerData[kPrinterDataSize];

// The sample model is built beside this program: <build>/models/sample.
std::filesystem::path SampleModelFile(const char* name) {
  // Two parent steps lead from the program file through its directory to the build directory.
  return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "models" / "sample" / name;
}

void CopyIntoRoot(const std::filesystem::path& hostSource, const char16_t* windowsPath) {
  char host[1024] = {};
  if (LumoHostPath(windowsPath, host, sizeof host) == 0) std::abort();
  std::filesystem::create_directories(std::filesystem::path(host).parent_path());
  std::filesystem::copy_file(hostSource, host, std::filesystem::copy_options::overwrite_existing);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  lumo::fuzz::UseTemporaryRoot();
  CopyIntoRoot(SampleModelFile("SAMPLE.DDD"), u"C:\\DRIVERS\\SAMPLE.DDD");
  CopyIntoRoot(SampleModelFile("SAMPLE_F.DDD"), u"C:\\DRIVERS\\SAMPLE_F.DDD");
  if (OpenModelDatabase(&g_database, u"C:\\DRIVERS\\SAMPLE.DDD") != kModelDbOk) std::abort();
  if (!BuildDefaultSettings(&g_database, reinterpret_cast<DEVMODEW*>(g_defaults),
                            reinterpret_cast<PrinterData*>(g_printerData), u"Fuzz Printer")) {
    std::abort();
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The two size fields end at byte 72, so shorter input cannot state its own length.
  if (size < 72) return 0;
  // An application's buffer holds dmSize + dmDriverExtra bytes; give exactly that much.
  WORD dmSize = 0;
  WORD dmDriverExtra = 0;
  std::memcpy(&dmSize, data + 68, 2);
  std::memcpy(&dmDriverExtra, data + 70, 2);
  const std::size_t stated = std::size_t{dmSize} + dmDriverExtra;
  std::vector<BYTE> input(std::max<std::size_t>(stated, 72), 0);
  // Input shorter than the stated size leaves zeros at the end, and longer input is cut. With 220
  // stated and 100 given, 120 bytes stay zero.
  std::memcpy(input.data(), data, std::min(size, input.size()));

  alignas(8) BYTE target[kDriverDevmodeSize];
  alignas(8) BYTE printerData[kPrinterDataSize];
  // Fresh copies keep one run's merge from affecting the next, so a failing input can be replayed
  // alone.
  std::memcpy(target, g_defaults, sizeof target);
  std::memcpy(printerData, g_printerData, sizeof printerData);
  MergeDevmode(&g_database, reinterpret_cast<DEVMODEW*>(target), reinterpret_cast<const DEVMODEW*>(input.data()),
               reinterpret_cast<PrinterData*>(printerData), nullptr, 15);
  // Whatever came in, the result must read back through get by id.
  WORD type = 0;
  LONG got = 0;
  alignas(8) BYTE value[8];
  for (SettingId id : {1, 19, 258, 358, 360, 428, 431, 357}) {
    GetSetting(id, reinterpret_cast<DEVMODEW*>(target), nullptr, &type, &got, value);
  }
  return 0;
}
