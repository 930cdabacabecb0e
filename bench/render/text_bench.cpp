// Speed of text: a page of 3,000 characters of body text in one face printed through the engine
// host, as pages per second and job bytes per page: the first page, which downloads the soft
// font, and the later pages of a 50-page job that keeps its fonts between pages (setting 459).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "lumo/core/settings.h"
#include "sample_printer.h"
#include "win32/gdi.h"
#include "win32/kernel.h"
#include "win32/spooler.h"
#include "bench_printer.h"
#include "win32/testing.h"

namespace {

constexpr long kJobPages = 50;
constexpr int kLines = 30;
constexpr int kLineChars = 100;  // 30 lines of 100: 3,000 characters a page
constexpr WORD kKeepSoftFonts = 459;
constexpr char16_t kTextPort[] = u"C:\\bench\\text.pxl";
constexpr char16_t kTextPrinter[] = u"Lumo Text Bench";

const std::string& TextPort() {
  static const std::string port = lumo::bench::BenchPrinterPort(kTextPrinter, kTextPort);
  return port;
}

// The printer's default DEVMODE with the soft fonts kept from page to page.
std::vector<BYTE> KeepFontsDevmode() {
  std::u16string name = kTextPrinter;
  HANDLE printer = nullptr;
  if (!OpenPrinterW(name.data(), &printer, nullptr)) std::abort();
  const LONG size = DocumentPropertiesW(nullptr, printer, name.data(), nullptr, nullptr, 0);
  std::vector<BYTE> devmode(size > 0 ? size : 0);
  auto* dm = reinterpret_cast<DEVMODEW*>(devmode.data());
  if (size <= 0 || DocumentPropertiesW(nullptr, printer, name.data(), dm, nullptr, DM_OUT_BUFFER) < 0) std::abort();
  ClosePrinter(printer);
  WORD type = 0;
  LONG length = 0;
  DWORD value = 0;
  if (lumo::core::GetSetting(kKeepSoftFonts, dm, nullptr, &type, &length, &value) != 0) std::abort();
  value = 1;
  if (lumo::core::SetSetting(kKeepSoftFonts, dm, nullptr, type, length, &value) != 0) std::abort();
  return devmode;
}

std::u16string BodyLine(int line) {
  static const char16_t kWords[] = u"printing text through soft fonts keeps every glyph once per job ";
  std::u16string text;
  for (int i = 0; static_cast<int>(text.size()) < kLineChars; ++i)
    text += kWords[(i + line * 7) % (std::size(kWords) - 1)];
  return text;
}

// A job of `pages` pages of body text; its bytes, or 0 when it failed.
std::uintmax_t PrintTextJob(long pages, const std::vector<BYTE>& devmode) {
  HDC dc = CreateDCW(u"WINSPOOL", kTextPrinter, nullptr, reinterpret_cast<const DEVMODEW*>(devmode.data()));
  if (dc == nullptr) return 0;
  DOCINFOW doc{};
  doc.cbSize = sizeof doc;
  doc.lpszDocName = u"text bench";
  bool ok = StartDocW(dc, &doc) > 0;
  const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
  HFONT font = CreateFontW(-10 * dpi / 72, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, u"Times New Roman");
  std::vector<std::u16string> lines;
  for (int line = 0; line < kLines; ++line) lines.push_back(BodyLine(line));
  for (long page = 0; ok && page < pages; ++page) {
    ok = StartPage(dc) > 0;
    HGDIOBJ previous = SelectObject(dc, font);
    for (int line = 0; ok && line < kLines; ++line)
      ok = TextOutW(dc, dpi / 2, dpi / 2 + line * dpi / 5, lines[line].c_str(), kLineChars) != FALSE;
    SelectObject(dc, previous);
    ok = EndPage(dc) > 0 && ok;
  }
  ok = EndDoc(dc) > 0 && ok;
  DeleteObject(font);
  DeleteDC(dc);
  std::error_code code;
  return ok ? std::filesystem::file_size(TextPort(), code) : 0;
}

void TextFirstPage(benchmark::State& state) {
  TextPort();
  const std::vector<BYTE> devmode = KeepFontsDevmode();
  std::uintmax_t bytes = 0;
  for (auto _ : state) {
    bytes = PrintTextJob(1, devmode);
    if (bytes == 0) {
      state.SkipWithError("the job failed");
      return;
    }
  }
  state.counters["pages_per_second"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["bytes_per_page"] = static_cast<double>(bytes);
}
BENCHMARK(TextFirstPage)->Unit(benchmark::kMillisecond)->UseRealTime();

// The later pages' share: the 50-page job less its first page, by the 1-page job's figures.
void TextLaterPages(benchmark::State& state) {
  TextPort();
  const std::vector<BYTE> devmode = KeepFontsDevmode();
  const std::uintmax_t firstBytes = PrintTextJob(1, devmode);
  std::uintmax_t bytes = 0;
  for (auto _ : state) {
    bytes = PrintTextJob(kJobPages, devmode);
    if (bytes == 0 || firstBytes == 0) {
      state.SkipWithError("the job failed");
      return;
    }
  }
  state.counters["pages_per_second"] =
      benchmark::Counter(static_cast<double>(kJobPages), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["later_bytes_per_page"] = static_cast<double>(bytes - firstBytes) / (kJobPages - 1);
}
BENCHMARK(TextLaterPages)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
