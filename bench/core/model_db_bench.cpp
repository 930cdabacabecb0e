// Benchmarks of the model database: opening the sample model and asking it questions.
#include <benchmark/benchmark.h>

#include "core_bench_support.h"
#include "lumo/core/model_db.h"

namespace {

using namespace lumo::core;

void BM_OpenSampleModel(benchmark::State& state) {
  const char16_t* path = lumo::bench::SampleModelPath();
  for (auto _ : state) {
    ModelDatabase db{};
    if (OpenModelDatabase(&db, path) != kModelDbOk) state.SkipWithError("cannot open the sample model");
    benchmark::DoNotOptimize(db.main.image);
    CloseModelDatabase(&db);
  }
}
BENCHMARK(BM_OpenSampleModel);

void BM_QueryPaperSizeDefault(benchmark::State& state) {
  ModelDatabase db{};
  OpenModelDatabase(&db, lumo::bench::SampleModelPath());
  for (auto _ : state) {
    ULONG_PTR value = 0;
    WORD type = 0;
    benchmark::DoNotOptimize(QuerySettingDefault(&db, 8, &value, &type, nullptr));
    WORD width = 0, length = 0;
    benchmark::DoNotOptimize(QueryDefaultPaperSize(&db, 8, &width, &length, nullptr));
  }
  CloseModelDatabase(&db);
}
BENCHMARK(BM_QueryPaperSizeDefault);

// A value check near the end of a long list: the linear searches at their worst.
void BM_IsSettingValueListed(benchmark::State& state) {
  ModelDatabase db{};
  OpenModelDatabase(&db, lumo::bench::SampleModelPath());
  DWORD value = 1;
  for (auto _ : state) benchmark::DoNotOptimize(IsSettingValueListed(&db, 1097, &value));
  CloseModelDatabase(&db);
}
BENCHMARK(BM_IsSettingValueListed);

}  // namespace
