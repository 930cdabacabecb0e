// Speed of the drawing road: the test page printed 100 times through the engine host into a
// file, reported as pages per second and bytes per page.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "sample_printer.h"
#include "test_page.h"
#include "win32/gdi.h"
#include "win32/kernel.h"
#include "win32/spooler.h"
#include "bench_printer.h"
#include "win32/testing.h"

namespace {

constexpr long kTestPages = 100;
constexpr char16_t kPagePort[] = u"C:\\bench\\testpage.pxl";
constexpr char16_t kPagePrinter[] = u"Lumo Test Page Bench";

// A sample printer whose port is a file (set up once).
const std::string& TestPagePort() {
  static const std::string port = lumo::bench::BenchPrinterPort(kPagePrinter, kPagePort);
  return port;
}

void PrintTestPages(benchmark::State& state) {
  const std::string& port = TestPagePort();
  std::uintmax_t bytes = 0;
  for (auto _ : state) {
    HDC dc = CreateDCW(u"WINSPOOL", kPagePrinter, nullptr, nullptr);
    if (dc == nullptr) {
      state.SkipWithError("CreateDCW failed");
      return;
    }
    DOCINFOW doc{};
    doc.cbSize = sizeof doc;
    doc.lpszDocName = u"test page bench";
    bool ok = StartDocW(dc, &doc) > 0;
    const lumo::print::PageFrame frame = lumo::print::PrinterPageFrame(dc);
    for (long page = 1; ok && page <= kTestPages; ++page) {
      ok = StartPage(dc) > 0 && lumo::print::DrawTestPage(dc, frame, page) && EndPage(dc) > 0;
    }
    ok = EndDoc(dc) > 0 && ok;
    DeleteDC(dc);
    if (!ok) {
      state.SkipWithError("the job failed");
      return;
    }
    std::error_code code;
    bytes = std::filesystem::file_size(port, code);
  }
  state.counters["pages_per_second"] =
      benchmark::Counter(static_cast<double>(kTestPages), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["bytes_per_page"] = static_cast<double>(bytes) / kTestPages;
}
BENCHMARK(PrintTestPages)->Unit(benchmark::kMillisecond);

}  // namespace
