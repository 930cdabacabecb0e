// TKJPGC on an A4 page at 300 dpi against libjpeg called directly on the same rows.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include <jpeglib.h>

#include "lumojpeg.h"

namespace {

constexpr int kWidth = 2480;
constexpr int kHeight = 3508;

// Photograph-like: smooth light and colour, soft edges, texture and sensor noise.
const std::vector<BYTE>& Page() {
  static const std::vector<BYTE> page = [] {
    std::vector<BYTE> px(static_cast<size_t>(kWidth) * kHeight * 3);
    std::mt19937 rng(42);
    std::normal_distribution<float> noise(0.0f, 4.0f);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const float fx = static_cast<float>(x) / kWidth, fy = static_cast<float>(y) / kHeight;
        const float texture = 12.0f * std::sin(0.09f * x + 0.05f * y) * std::cos(0.07f * y);
        const float edge = (fx - 0.5f) * (fx - 0.5f) + (fy - 0.4f) * (fy - 0.4f) < 0.05f ? 50.0f : 0.0f;
        const float v[3] = {60.0f + 140.0f * fx + edge + texture, 50.0f + 150.0f * fy + texture,
                            200.0f - 120.0f * fx * fy + 0.5f * edge};
        for (int c = 0; c < 3; ++c) {
          const float s = v[c] + noise(rng);
          px[(static_cast<size_t>(y) * kWidth + x) * 3 + c] = static_cast<BYTE>(s < 0 ? 0 : (s > 255 ? 255 : s));
        }
      }
    }
    return px;
  }();
  return page;
}

constexpr int kQuality[] = {0, 95, 80, 60};

void BM_TKJPGC(benchmark::State& state) {
  const auto selector = static_cast<DWORD>(state.range(0));
  const std::vector<BYTE>& page = Page();
  std::vector<BYTE> out(page.size() * 3 / 2);  // the renderer's sizing
  DWORD n = 0;
  for (auto _ : state) {
    n = TKJPGC(out.data(), page.data(), kHeight, kWidth, selector, static_cast<DWORD>(out.size()));
    benchmark::DoNotOptimize(n);
  }
  if (n == 0) state.SkipWithError("TKJPGC failed");
  state.counters["bytes"] = n;
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

// libjpeg on the same rows with the same settings, straight into a buffer large enough.
unsigned long CompressDirect(const std::vector<BYTE>& page, int quality, std::vector<BYTE>& out) {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr err{};
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = out.data();
  unsigned long size = out.size();
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = kWidth;
  cinfo.image_height = kHeight;
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(page.data() + static_cast<size_t>(cinfo.next_scanline) * kWidth * 3);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  if (buffer != out.data()) std::free(buffer);
  return size;
}

void BM_LibjpegDirect(benchmark::State& state) {
  const int quality = kQuality[state.range(0)];
  const std::vector<BYTE>& page = Page();
  std::vector<BYTE> out(page.size() * 3 / 2);
  unsigned long size = 0;
  for (auto _ : state) {
    size = CompressDirect(page, quality, out);
    benchmark::DoNotOptimize(size);
  }
  state.counters["bytes"] = static_cast<double>(size);
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

// Both in every iteration, alternating, so that a busy machine slows both alike:
// the counter "ratio" is TKJPGC's time over libjpeg's.
void BM_TKJPGCOverLibjpeg(benchmark::State& state) {
  const auto selector = static_cast<DWORD>(state.range(0));
  const std::vector<BYTE>& page = Page();
  std::vector<BYTE> out(page.size() * 3 / 2);
  std::chrono::duration<double> ours{}, direct{};
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(TKJPGC(out.data(), page.data(), kHeight, kWidth, selector, static_cast<DWORD>(out.size())));
    const auto t1 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(CompressDirect(page, kQuality[selector], out));
    const auto t2 = std::chrono::steady_clock::now();
    ours += t1 - t0;
    direct += t2 - t1;
  }
  state.counters["ratio"] = ours.count() / direct.count();
}

BENCHMARK(BM_TKJPGC)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LibjpegDirect)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_TKJPGCOverLibjpeg)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->MinTime(4.0);

}  // namespace

BENCHMARK_MAIN();
