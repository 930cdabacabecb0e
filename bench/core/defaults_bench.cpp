// Benchmarks of the settings: building the sample model's default DEVMODE and PrinterData,
// and merging an application's DEVMODE into it.
#include <cstring>

#include <benchmark/benchmark.h>

#include "core_bench_support.h"
#include "lumo/core/devmode_merge.h"
#include "lumo/core/setting_table.h"

namespace {

using namespace lumo::core;

void BM_BuildDefaultSettings(benchmark::State& state) {
  ModelDatabase db{};
  if (OpenModelDatabase(&db, lumo::bench::SampleModelPath()) != kModelDbOk) {
    state.SkipWithError("cannot open the sample model");
    return;
  }
  alignas(8) BYTE devmode[kDriverDevmodeSize];
  alignas(8) BYTE printerData[kPrinterDataSize];
  for (auto _ : state) {
    const int built = BuildDefaultSettings(&db, reinterpret_cast<DEVMODEW*>(devmode),
                                           reinterpret_cast<PrinterData*>(printerData), u"Bench Printer");
    if (!built) state.SkipWithError("the default build failed");
    benchmark::DoNotOptimize(devmode);
  }
  CloseModelDatabase(&db);
}
BENCHMARK(BM_BuildDefaultSettings);

// One merge of an application's DEVMODE (this driver's own, with copies and orientation
// changed) with validation; without a printer, so the paper is matched to no form.
void BM_MergeDevmode(benchmark::State& state) {
  ModelDatabase db{};
  if (OpenModelDatabase(&db, lumo::bench::SampleModelPath()) != kModelDbOk) {
    state.SkipWithError("cannot open the sample model");
    return;
  }
  alignas(8) BYTE defaults[kDriverDevmodeSize];
  alignas(8) BYTE printerData[kPrinterDataSize];
  BuildDefaultSettings(&db, reinterpret_cast<DEVMODEW*>(defaults), reinterpret_cast<PrinterData*>(printerData),
                       u"Bench Printer");
  alignas(8) BYTE input[kDriverDevmodeSize];
  std::memcpy(input, defaults, sizeof input);
  reinterpret_cast<DEVMODEW*>(input)->dmCopies = 3;
  reinterpret_cast<DEVMODEW*>(input)->dmOrientation = 2;
  alignas(8) BYTE target[kDriverDevmodeSize];
  for (auto _ : state) {
    std::memcpy(target, defaults, sizeof target);
    const int merged = MergeDevmode(&db, reinterpret_cast<DEVMODEW*>(target),
                                    reinterpret_cast<const DEVMODEW*>(input),
                                    reinterpret_cast<PrinterData*>(printerData), nullptr, 15);
    if (!merged) state.SkipWithError("the merge failed");
    benchmark::DoNotOptimize(target);
  }
  CloseModelDatabase(&db);
}
BENCHMARK(BM_MergeDevmode);

}  // namespace
