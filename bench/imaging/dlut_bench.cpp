// DLUTFunc and DLUTFuncMMX in pixels per second, beside LittleCMS 2 running the same
// 17-point grid as a device link.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include <lcms2.h>

#include "lumolut.h"

namespace {

constexpr int kPixels = 1 << 20;

// A smooth, non-trivial colour transform sampled at 17 points per axis (byte 2 outermost).
const std::vector<WORD>& Grid() {
  static const std::vector<WORD> grid = [] {
    std::vector<WORD> g(kDlutGridWords);
    for (int i = 0; i < 17; ++i)
      for (int j = 0; j < 17; ++j)
        for (int k = 0; k < 17; ++k) {
          const double a = std::min(1.0, i / 16.0), b = std::min(1.0, j / 16.0), c = std::min(1.0, k / 16.0);
          const double out[3] = {std::pow(0.9 * a + 0.1 * b, 1.1), std::pow(0.85 * b + 0.15 * c, 0.95),
                                 std::sqrt(0.8 * c + 0.2 * a * b)};
          WORD* node = &g[((i * 17 + j) * 17 + k) * 3];
          for (int v = 0; v < 3; ++v) node[v] = static_cast<WORD>(std::lround(std::min(1.0, out[v]) * 4080.0));
        }
    return g;
  }();
  return grid;
}

const std::vector<BYTE>& Source() {
  static const std::vector<BYTE> px = [] {
    std::vector<BYTE> p(static_cast<size_t>(kPixels) * 3);
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> byte(1, 254);  // no white or black shortcuts
    for (BYTE& b : p) b = static_cast<BYTE>(byte(rng));
    return p;
  }();
  return px;
}

using DlutFn = DWORD(WINAPI*)(BYTE*, DWORD, const WORD*, WORD, const DlutSpecialColor*, const BYTE*, WORD);

void RunDlut(benchmark::State& state, DlutFn fn) {
  const std::vector<WORD>& grid = Grid();
  const std::vector<BYTE>& src = Source();
  std::vector<BYTE> work(src.size());
  for (auto _ : state) {
    std::memcpy(work.data(), src.data(), src.size());  // converted in place: start from the source each time
    benchmark::DoNotOptimize(fn(work.data(), kPixels, grid.data(), 0, nullptr, nullptr, 0));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kPixels);
}

void BM_DLUTFunc(benchmark::State& state) { RunDlut(state, DLUTFunc); }
void BM_DLUTFuncMMX(benchmark::State& state) { RunDlut(state, DLUTFuncMMX); }

// The same grid as a LittleCMS device link; BGR byte order so that byte 2 drives its first
// (outermost) grid axis and receives its first output, as in the grid above.
cmsHTRANSFORM MakeLcmsTransform(cmsUInt32Number flags) {
  cmsHPROFILE link = cmsCreateProfilePlaceholder(nullptr);
  cmsSetDeviceClass(link, cmsSigLinkClass);
  cmsSetColorSpace(link, cmsSigRgbData);
  cmsSetPCS(link, cmsSigRgbData);
  cmsSetProfileVersion(link, 4.3);
  std::vector<cmsUInt16Number> table(kDlutGridWords);
  const std::vector<WORD>& grid = Grid();
  for (int n = 0; n < kDlutGridWords; ++n) table[n] = static_cast<cmsUInt16Number>((grid[n] * 65535 + 2040) / 4080);
  cmsPipeline* pipeline = cmsPipelineAlloc(nullptr, 3, 3);
  cmsStage* clut = cmsStageAllocCLut16bit(nullptr, 17, 3, 3, table.data());
  cmsPipelineInsertStage(pipeline, cmsAT_END, clut);
  cmsWriteTag(link, cmsSigAToB0Tag, pipeline);
  cmsPipelineFree(pipeline);
  cmsHTRANSFORM transform = cmsCreateTransform(link, TYPE_BGR_8, nullptr, TYPE_BGR_8, INTENT_PERCEPTUAL, flags);
  cmsCloseProfile(link);
  return transform;
}

void RunLcms(benchmark::State& state, cmsUInt32Number flags) {
  cmsHTRANSFORM transform = MakeLcmsTransform(flags);
  if (transform == nullptr) {
    state.SkipWithError("cmsCreateTransform failed");
    return;
  }
  const std::vector<BYTE>& src = Source();
  std::vector<BYTE> work(src.size());
  std::vector<BYTE> out(src.size());
  for (auto _ : state) {
    std::memcpy(work.data(), src.data(), src.size());  // the same copy as the DLUT runs
    cmsDoTransform(transform, work.data(), out.data(), kPixels);
    benchmark::ClobberMemory();
  }
  // How far LittleCMS's 16-bit interpolation lands from DLUTFunc's: a check that both run the same grid.
  std::vector<BYTE> ours(src);
  DLUTFunc(ours.data(), kPixels, Grid().data(), 0, nullptr, nullptr, 0);
  int maxDiff = 0;
  for (size_t i = 0; i < ours.size(); ++i) maxDiff = std::max(maxDiff, std::abs(ours[i] - out[i]));
  state.counters["max_diff_vs_DLUTFunc"] = maxDiff;
  state.SetItemsProcessed(state.iterations() * kPixels);
  cmsDeleteTransform(transform);
}

void BM_Lcms2Optimised(benchmark::State& state) { RunLcms(state, cmsFLAGS_NOCACHE); }
void BM_Lcms2Unoptimised(benchmark::State& state) { RunLcms(state, cmsFLAGS_NOCACHE | cmsFLAGS_NOOPTIMIZE); }

BENCHMARK(BM_DLUTFunc)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DLUTFuncMMX)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lcms2Optimised)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lcms2Unoptimised)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
