#include "bench_printer.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <set>

#include <unistd.h>

#include "sample_printer.h"
#include "win32/testing.h"

namespace lumo::bench {

std::string BenchPrinterPort(const std::u16string& printerName, const std::u16string& port) {
  static std::mutex lock;
  static std::set<std::u16string> installed;
  const std::lock_guard<std::mutex> guard(lock);
  static const bool rootMade = [] {
    char pattern[] = "/tmp/lumo-render-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) std::abort();
    LumoSetRoot(pattern);
    return true;
  }();
  (void)rootMade;
  if (installed.insert(printerName).second) {
    lumo::print::SamplePrinterSetup setup;
    setup.printerName = printerName;
    setup.port = port;
    std::string error;
    if (!lumo::print::InstallSamplePrinter(setup, &error)) {
      std::fprintf(stderr, "render_bench: %s\n", error.c_str());
      std::abort();
    }
  }
  if (port.empty()) return {};
  char host[4096];
  const DWORD length = LumoHostPath(port.c_str(), host, sizeof host);
  if (length == 0 || length >= sizeof host) std::abort();
  std::filesystem::create_directories(std::filesystem::path(host).parent_path());
  return std::string(host, length);
}

}  // namespace lumo::bench
