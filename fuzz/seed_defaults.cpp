// Writes the seeds that only the driver itself can make: the sample model's default DEVMODE and
// PrinterData (for make_seeds.py, which builds the DEVMODE and blob seeds from them), and values
// protected under the corpus machine key (straight into the unprotect corpus).
// Usage: fuzz_seed_defaults <defaults folder> <unprotect corpus folder>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz_root.h"
#include "lumo/core/model_db.h"
#include "lumo/core/setting_table.h"
#include "lumo/sample_model.h"
#include "win32/kernel.h"
#include "win32/security.h"
#include "win32/testing.h"

namespace {

using namespace lumo::core;
namespace fs = std::filesystem;

bool Write(const fs::path& path, const void* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  return static_cast<bool>(out);
}

bool CopyIntoRoot(const char* hostSource, const char16_t* windowsPath) {
  char host[1024] = {};
  if (LumoHostPath(windowsPath, host, sizeof host) == 0) return false;
  std::error_code error;
  fs::create_directories(fs::path(host).parent_path(), error);
  return fs::copy_file(hostSource, host, fs::copy_options::overwrite_existing, error);
}

bool WriteDefaults(const fs::path& folder) {
  if (!CopyIntoRoot(LUMO_SAMPLE_MODEL_MAIN, u"C:\\DRIVERS\\SAMPLE.DDD") ||
      !CopyIntoRoot(LUMO_SAMPLE_MODEL_LINKED, u"C:\\DRIVERS\\SAMPLE_F.DDD")) {
    return false;
  }
  ModelDatabase database{};
  if (OpenModelDatabase(&database, u"C:\\DRIVERS\\SAMPLE.DDD") != kModelDbOk) return false;
  alignas(8) BYTE devmode[kDriverDevmodeSize];
  alignas(8) BYTE printerData[kPrinterDataSize];
  const bool built = BuildDefaultSettings(&database, reinterpret_cast<DEVMODEW*>(devmode),
                                          reinterpret_cast<PrinterData*>(printerData), u"Fuzz Printer");
  CloseModelDatabase(&database);
  return built && Write(folder / "devmode-default", devmode, sizeof devmode) &&
         Write(folder / "printerdata-default", printerData, sizeof printerData);
}

bool WriteProtectedValues(const fs::path& folder) {
  char16_t secret[] = u"secret";
  DATA_BLOB in{sizeof secret - sizeof(char16_t), reinterpret_cast<BYTE*>(secret)};
  DATA_BLOB out{};
  if (!CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_LOCAL_MACHINE, &out)) return false;
  const bool blob = Write(folder / "protected-blob", out.pbData, out.cbData);
  LocalFree(out.pbData);
  // The protected text form of a password, as the PrinterData's password field holds it.
  WCHAR text[64] = {};
  DWORD written = 0;
  if (!LumoProtectText(u"pass1234", CRYPTPROTECT_LOCAL_MACHINE, text, 64, &written)) return false;
  return blob && Write(folder / "protected-text", text, (written + 1) * sizeof(WCHAR));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <defaults folder> <unprotect corpus folder>\n", argv[0]);
    return 2;
  }
  lumo::fuzz::UseCorpusMachineKey(lumo::fuzz::UseTemporaryRoot());
  std::error_code error;
  fs::create_directories(argv[1], error);
  fs::create_directories(argv[2], error);
  if (!WriteDefaults(argv[1]) || !WriteProtectedValues(argv[2])) {
    std::fprintf(stderr, "fuzz_seed_defaults: failed\n");
    return 1;
  }
  return 0;
}
