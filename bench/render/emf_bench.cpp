// Speed of documents from enhanced metafiles: the LibreOffice fixtures printed through the
// engine host into a file (pages per second, job bytes per page), and drawn as the 100-dpi
// preview draws them.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "sample_printer.h"
#include "win32/gdi.h"
#include "win32/kernel.h"
#include "win32/spooler.h"
#include "bench_printer.h"
#include "win32/testing.h"

namespace {

constexpr char16_t kEmfPort[] = u"C:\\bench\\emf.pxl";
constexpr char16_t kEmfPrinter[] = u"Lumo EMF Bench";
constexpr int kPreviewDpi = 100;
const char* const kFixtures[] = {"text-page.emf", "drawing.emf", "table.emf", "chart.emf"};

struct Page {
  HENHMETAFILE metafile = nullptr;
  RECTL frame{};
};

// The fixtures (tests/data/emf), read once.
const std::vector<Page>& Fixtures() {
  static const std::vector<Page> pages = [] {
    std::vector<Page> loaded;
    const auto folder = std::filesystem::path(LUMO_EMF_FIXTURES);
    for (const char* name : kFixtures) {
      std::ifstream in(folder / name, std::ios::binary);
      const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      Page page;
      page.metafile = SetEnhMetaFileBits(static_cast<UINT>(bytes.size()), reinterpret_cast<const BYTE*>(bytes.data()));
      if (page.metafile == nullptr) {
        std::fprintf(stderr, "emf bench: cannot read %s\n", name);
        std::abort();
      }
      ENHMETAHEADER header{};
      GetEnhMetaFileHeader(page.metafile, sizeof header, &header);
      page.frame = header.rclFrame;
      loaded.push_back(page);
    }
    return loaded;
  }();
  return pages;
}

// The frame at its size and place on the paper, in pixels of `dpi` from `origin`.
RECT FrameRect(const RECTL& frame, int dpiX, int dpiY, POINT origin) {
  const auto px = [](LONG hundredths, int dpi) { return static_cast<LONG>((static_cast<long long>(hundredths) * dpi) / 2540); };
  return {origin.x + px(frame.left, dpiX), origin.y + px(frame.top, dpiY), origin.x + px(frame.right, dpiX),
          origin.y + px(frame.bottom, dpiY)};
}

const std::string& EmfPort() {
  static const std::string port = lumo::bench::BenchPrinterPort(kEmfPrinter, kEmfPort);
  return port;
}

void PrintEmfFixtures(benchmark::State& state) {
  const std::string& port = EmfPort();
  const std::vector<Page>& pages = Fixtures();
  std::uintmax_t bytes = 0;
  for (auto _ : state) {
    HDC dc = CreateDCW(u"WINSPOOL", kEmfPrinter, nullptr, nullptr);
    if (dc == nullptr) {
      state.SkipWithError("CreateDCW failed");
      return;
    }
    DOCINFOW doc{};
    doc.cbSize = sizeof doc;
    doc.lpszDocName = u"emf bench";
    bool ok = StartDocW(dc, &doc) > 0;
    const POINT origin{-GetDeviceCaps(dc, PHYSICALOFFSETX), -GetDeviceCaps(dc, PHYSICALOFFSETY)};
    for (const Page& page : pages) {
      const RECT rect = FrameRect(page.frame, GetDeviceCaps(dc, LOGPIXELSX), GetDeviceCaps(dc, LOGPIXELSY), origin);
      ok = ok && StartPage(dc) > 0;
      PlayEnhMetaFile(dc, page.metafile, &rect);  // records the platform cannot draw are skipped
      ok = ok && EndPage(dc) > 0;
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
  const double count = static_cast<double>(pages.size());
  state.counters["pages_per_second"] = benchmark::Counter(count, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["bytes_per_page"] = static_cast<double>(bytes) / count;
}
BENCHMARK(PrintEmfFixtures)->Unit(benchmark::kMillisecond);

void PreviewEmfFixtures(benchmark::State& state) {
  const std::vector<Page>& pages = Fixtures();
  HDC dc = CreateCompatibleDC(nullptr);
  for (auto _ : state) {
    for (const Page& page : pages) {
      const RECT rect = FrameRect(page.frame, kPreviewDpi, kPreviewDpi, POINT{0, 0});
      BITMAPINFO info{};
      info.bmiHeader = {sizeof(BITMAPINFOHEADER), rect.right, -rect.bottom, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
      void* bits = nullptr;
      HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
      HGDIOBJ previous = SelectObject(dc, bitmap);
      PatBlt(dc, 0, 0, rect.right, rect.bottom, WHITENESS);
      PlayEnhMetaFile(dc, page.metafile, &rect);
      SelectObject(dc, previous);
      DeleteObject(bitmap);
    }
  }
  DeleteDC(dc);
  state.counters["pages_per_second"] =
      benchmark::Counter(static_cast<double>(pages.size()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(PreviewEmfFixtures)->Unit(benchmark::kMillisecond);

}  // namespace
