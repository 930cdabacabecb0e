// Speed of image output: a full-page 600-dpi photograph (4,960 x 7,016 pixels, 24-bit) through
// StretchDIBits into the job, as PackBits and as JPEG, against the JPEG entry alone
// on the same pixels and against a plain copy of them (the floor).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "lumo/core/setting_table.h"
#include "lumo/core/settings.h"
#include "lumo/core/spooler_data.h"
#include "lumojpeg.h"
#include "sample_printer.h"
#include "win32/gdi.h"
#include "win32/kernel.h"
#include "win32/spooler.h"
#include "bench_printer.h"
#include "win32/testing.h"

namespace {

constexpr LONG kWidth = 4960;
constexpr LONG kHeight = 7016;
constexpr char16_t kImagePort[] = u"C:\\bench\\image.pxl";
constexpr char16_t kImagePrinter[] = u"Lumo Image Bench";
constexpr std::size_t kJpegBlock = 350000;

double Megapixels() { return static_cast<double>(kWidth) * kHeight / 1e6; }

// The photograph, blue first as an engine bitmap holds it: smooth gradients with texture.
const std::vector<BYTE>& Photograph() {
  static const std::vector<BYTE> pixels = [] {
    std::vector<BYTE> p(static_cast<std::size_t>(kWidth) * kHeight * 3);
    for (LONG y = 0; y < kHeight; ++y) {
      for (LONG x = 0; x < kWidth; ++x) {
        BYTE* q = p.data() + (static_cast<std::size_t>(y) * kWidth + x) * 3;
        q[2] = static_cast<BYTE>(128 + 100 * std::sin(x / 150.0) + 20 * std::cos(y / 41.0));
        q[1] = static_cast<BYTE>(128 + 90 * std::cos(y / 117.0 + x / 211.0));
        q[0] = static_cast<BYTE>((x / 20 + y / 28) % 256);
      }
    }
    return p;
  }();
  return pixels;
}

const std::u16string& BenchPrinter() {
  static const std::u16string name = [] {
    lumo::bench::BenchPrinterPort(kImagePrinter, kImagePort);
    return std::u16string(kImagePrinter);
  }();
  return name;
}

// One page holding the photograph stretched over the printable page through StretchDIBits
// on a printer device context; the job's bytes.
std::uintmax_t PrintPhotograph(DWORD jpeg, DWORD matching, bool* ok) {
  std::u16string name = BenchPrinter();
  HANDLE printer = nullptr;
  *ok = OpenPrinterW(name.data(), &printer, nullptr) != FALSE;
  if (!*ok) return 0;
  std::vector<BYTE> block(lumo::core::kDriverDevmodeSize);
  auto* devmode = reinterpret_cast<DEVMODEW*>(block.data());
  lumo::core::PrinterData printerData{};
  lumo::core::ModelDatabase* database = lumo::core::OpenModelDatabase(printer);
  lumo::core::BuildDefaultSettings(database, devmode, &printerData, name.c_str());
  lumo::core::CloseAllocatedModelDatabase(database);
  ClosePrinter(printer);
  // Colour printing, PackBits on, no held-back groups, no reduction; JPEG and the colour
  // matching (the model's default preset, or none) as asked.
  std::vector<std::pair<WORD, DWORD>> settings = {{275, 0}, {478, 0}, {322, 0}, {437, 0}, {462, 0}, {460, 1}, {544, jpeg}};
  if (matching == 0) settings.emplace_back(308, 0);
  for (const auto& [id, value] : settings) {
    WORD type = 0;
    LONG size = 0;
    ULONG_PTR current = 0;
    lumo::core::GetSetting(id, devmode, &printerData, &type, &size, &current);
    lumo::core::SetSetting(id, devmode, &printerData, type, size, &value);
  }
  HDC dc = CreateDCW(u"WINSPOOL", name.c_str(), nullptr, devmode);
  *ok = dc != nullptr;
  if (!*ok) return 0;
  BITMAPINFO info{};
  info.bmiHeader = {sizeof(BITMAPINFOHEADER), kWidth, -kHeight, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  DOCINFOW doc{};
  doc.cbSize = sizeof doc;
  doc.lpszDocName = u"image bench";
  *ok = StartDocW(dc, &doc) > 0 && StartPage(dc) > 0 &&
        StretchDIBits(dc, 0, 0, 4800, 6400, 0, 0, kWidth, kHeight, Photograph().data(), &info, DIB_RGB_COLORS,
                      SRCCOPY) != 0 &&
        EndPage(dc) > 0;
  *ok = EndDoc(dc) > 0 && *ok;
  DeleteDC(dc);
  char host[4096] = {};
  const DWORD length = LumoHostPath(kImagePort, host, sizeof host);
  std::error_code error;
  return std::filesystem::file_size(std::filesystem::path(std::string(host, length)), error);
}

void PhotographIntoJob(benchmark::State& state) {
  const auto jpeg = static_cast<DWORD>(state.range(0));
  const auto matching = static_cast<DWORD>(state.range(1));
  Photograph();
  std::uintmax_t bytes = 0;
  for (auto _ : state) {
    bool ok = false;
    bytes = PrintPhotograph(jpeg, matching, &ok);
    if (!ok) {
      state.SkipWithError("the page failed");
      return;
    }
  }
  state.counters["megapixels_per_second"] =
      benchmark::Counter(Megapixels(), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["job_bytes_per_page"] = static_cast<double>(bytes);
}
// {JPEG selector (0: PackBits only, 2: JPEG of normal quality), colour matching (1: the
// model's default, 0: off)}.
BENCHMARK(PhotographIntoJob)
    ->Args({0, 1})
    ->Args({2, 1})
    ->Args({0, 0})
    ->Args({2, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// The JPEG entry alone over the same pixels, red first, in the blocks the driver cuts.
void JpegEntryAlone(benchmark::State& state) {
  std::vector<BYTE> rgb = Photograph();
  for (std::size_t i = 0; i < rgb.size(); i += 3) std::swap(rgb[i], rgb[i + 2]);
  const std::size_t row = static_cast<std::size_t>(kWidth) * 3;
  const std::size_t rows = kJpegBlock / row;
  std::vector<BYTE> output(kJpegBlock * 15 / 10);
  std::size_t bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    for (std::size_t first = 0; first < static_cast<std::size_t>(kHeight); first += rows) {
      const std::size_t count = std::min(rows, static_cast<std::size_t>(kHeight) - first);
      bytes += TKJPGC(output.data(), rgb.data() + first * row, static_cast<DWORD>(count), kWidth, 2,
                      static_cast<DWORD>(output.size()));
    }
    benchmark::DoNotOptimize(output.data());
  }
  state.counters["megapixels_per_second"] =
      benchmark::Counter(Megapixels(), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["jpeg_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(JpegEntryAlone)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// A plain copy of the pixels: no path through the driver can be faster.
void PlainCopy(benchmark::State& state) {
  const std::vector<BYTE>& pixels = Photograph();
  std::vector<BYTE> target(pixels.size());
  for (auto _ : state) {
    std::memcpy(target.data(), pixels.data(), pixels.size());
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
  state.counters["megapixels_per_second"] =
      benchmark::Counter(Megapixels(), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(PlainCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
