// Speed of the main road: a job of blank pages through the engine host into a file, and the
// output sink alone against memcpy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "lumo/core/setting_table.h"
#include "lumo/core/spooler_data.h"
#include "sink/output_sink.h"
#include "device/render_pdev.h"
#include "sample_printer.h"
#include "win32/gdi.h"
#include "win32/kernel.h"
#include "win32/spooler.h"
#include "bench_printer.h"
#include "win32/testing.h"

namespace {

// Measures whole jobs of blank pages sent through the GDI calls, and the output sink fed directly,
// with a plain memcpy loop over the same pieces as the yardstick. BenchPrinter sets up both
// printers, and PrintBlankJob and SinkDevice call it before they open one. SinkDevice fills a
// RenderPdev by hand and lends it to SpoolWrite; a sink round is StartJob, the writes, then
// EndJob, in that order.
constexpr long kJobPages = 200;
constexpr DWORD kSinkBytes = 1 << 20;
constexpr char16_t kSinkPort[] = u"C:\\bench\\sink.pxl";

// The sample printer at its default port, and a second one whose port is the sink's file (set up once).
const std::u16string& BenchPrinter() {
  static const std::u16string name = [] {
    lumo::bench::BenchPrinterPort(lumo::print::kSamplePrinterName, u"");
    // SinkDevice opens its printer by this same literal, so the two must be changed together.
    lumo::bench::BenchPrinterPort(u"Lumo Sink Bench", kSinkPort);
    return std::u16string(lumo::print::kSamplePrinterName);
  }();
  return name;
}

void PrintBlankJob(benchmark::State& state) {
  const std::u16string& printer = BenchPrinter();
  for (auto _ : state) {
    HDC dc = CreateDCW(u"WINSPOOL", printer.c_str(), nullptr, nullptr);
    if (dc == nullptr) {
      state.SkipWithError("CreateDCW failed");
      return;
    }
    DOCINFOW doc{};
    doc.cbSize = sizeof doc;
    doc.lpszDocName = u"bench";
    bool ok = StartDocW(dc, &doc) > 0;
    // A failed StartPage skips EndPage, and a false ok ends the loop before the next page.
    for (long page = 0; ok && page < kJobPages; ++page) ok = StartPage(dc) > 0 && EndPage(dc) > 0;
    ok = ok && EndDoc(dc) > 0;
    // Deleted before ok is tested, so that a failed job does not leak its device context.
    DeleteDC(dc);
    if (!ok) {
      state.SkipWithError("the job failed");
      return;
    }
  }
  // The library multiplies the 200 by the iterations and divides by the elapsed time: 10 jobs in 4
  // seconds give 500 pages per second.
  state.counters["pages_per_second"] =
      benchmark::Counter(static_cast<double>(kJobPages), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(PrintBlankJob)->Unit(benchmark::kMillisecond)->UseRealTime();

// A device of the sink's own on the file-port printer, built as the device context builds one.
class SinkDevice {
 public:
  SinkDevice() {
    BenchPrinter();
    std::u16string name = u"Lumo Sink Bench";
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_USE};
    if (!OpenPrinterW(name.data(), &printer_, &defaults)) std::abort();
    heap_ = HeapCreate(0, 8192, 0);
    // Zeroed heap memory with no constructor run, so a field that is not set below starts as zero.
    pdev_ = static_cast<lumo::render::RenderPdev*>(
        HeapAlloc(heap_, HEAP_ZERO_MEMORY, sizeof(lumo::render::RenderPdev)));
    pdev_->heap = heap_;
    pdev_->printer = printer_;
    pdev_->signature = pdev_->signatureEnd = lumo::render::kRenderPdevSignature;
    // The added 1 takes the terminating NUL along: 15 characters make 16 units, 32 bytes.
    std::memcpy(pdev_->printerName, name.c_str(), (name.size() + 1) * sizeof(WCHAR));
    std::memcpy(pdev_->portName, kSinkPort, sizeof kSinkPort);
    pdev_->printerData =
        static_cast<lumo::core::PrinterData*>(HeapAlloc(heap_, HEAP_ZERO_MEMORY, sizeof(lumo::core::PrinterData)));
    lumo::core::ModelDatabase* database = lumo::core::OpenModelDatabase(printer_);
    if (database == nullptr ||
        lumo::core::BuildDefaultSettings(database, pdev_->Devmode(), pdev_->printerData, name.c_str()) == 0) {
      std::abort();
    }
    lumo::core::CloseAllocatedModelDatabase(database);
    pdev_->copies = 1;
    pdev_->physicalPage = 1;
    lumo::render::SpoolBufferInit(pdev_);
  }
  ~SinkDevice() {
    // Frees the pdev and its printer data in one step, as both were allocated from this heap.
    HeapDestroy(heap_);
    ClosePrinter(printer_);
  }
  // Each round is a job of its own, so that the port file does not grow without end.
  bool StartJob() {
    std::u16string document = u"sink bench";
    DOC_INFO_1W doc{document.data(), nullptr, nullptr};
    return StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&doc)) != 0;
  }
  // The flush comes first so that bytes still buffered belong to the job; if it fails,
  // EndDocPrinter is not called.
  bool EndJob() { return lumo::render::SpoolBufferFlush(pdev_) != 0 && EndDocPrinter(printer_); }
  lumo::render::RenderPdev* pdev() { return pdev_; }

 private:
  HANDLE printer_ = nullptr;
  HANDLE heap_ = nullptr;
  lumo::render::RenderPdev* pdev_ = nullptr;
};

std::vector<BYTE> SinkBytes() {
  std::vector<BYTE> bytes(kSinkBytes);
  // The values start 7, 138, 13 (269 less 256); as 131 is odd, all 256 values appear before the
  // pattern repeats.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<BYTE>(i * 131 + 7);
  return bytes;
}

void SinkSpoolWrite(benchmark::State& state) {
  const auto piece = static_cast<DWORD>(state.range(0));
  const std::vector<BYTE> bytes = SinkBytes();
  SinkDevice device;
  for (auto _ : state) {
    // Starting the job is kept out of the timing, while EndJob, with its flush, is counted.
    state.PauseTiming();
    if (!device.StartJob()) {
      state.SkipWithError("StartDocPrinterW failed");
      return;
    }
    state.ResumeTiming();
    for (DWORD at = 0; at < kSinkBytes; at += piece) {
      // Neither piece size divides 1,048,576: pieces of 100 leave a last one of 76 bytes, pieces
      // of 5,000 one of 3,576.
      const DWORD length = kSinkBytes - at < piece ? kSinkBytes - at : piece;
      if (lumo::render::SpoolWrite(device.pdev(), bytes.data() + at, length) != static_cast<LONG>(length)) {
        state.SkipWithError("SpoolWrite failed");
        return;
      }
    }
    if (!device.EndJob()) {
      state.SkipWithError("the job could not be ended");
      return;
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSinkBytes);
}
BENCHMARK(SinkSpoolWrite)->Arg(100)->Arg(5000)->Unit(benchmark::kMicrosecond)->UseRealTime();

void SinkMemcpy(benchmark::State& state) {
  const auto piece = static_cast<DWORD>(state.range(0));
  const std::vector<BYTE> bytes = SinkBytes();
  std::vector<BYTE> target(kSinkBytes);
  for (auto _ : state) {
    for (DWORD at = 0; at < kSinkBytes; at += piece) {
      const DWORD length = kSinkBytes - at < piece ? kSinkBytes - at : piece;
      std::memcpy(target.data() + at, bytes.data() + at, length);
    }
    // Nothing reads the target, so without these two calls the compiler could drop the copies.
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSinkBytes);
}
BENCHMARK(SinkMemcpy)->Arg(100)->Arg(5000)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
