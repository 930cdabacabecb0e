// Shared set-up of the core benchmarks: a machine root of their own holding the sample
// model at C:\DRIVERS\SAMPLE.DDD.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "lumo/core/model_db.h"
#include "lumo/sample_model.h"
#include "win32/testing.h"

namespace lumo::bench {

inline void CopyIntoRoot(const char* hostSource, const char16_t* windowsPath) {
  char host[1024] = {};
  if (LumoHostPath(windowsPath, host, sizeof(host)) == 0) std::abort();
  std::filesystem::create_directories(std::filesystem::path(host).parent_path());
  std::filesystem::copy_file(hostSource, host, std::filesystem::copy_options::overwrite_existing);
}

// The Windows path of the sample model in the benchmarks' machine root (set up once).
inline const char16_t* SampleModelPath() {
  static const bool ready = [] {
    char pattern[] = "/tmp/lumo-bench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) std::abort();
    LumoSetRoot(pattern);
    CopyIntoRoot(LUMO_SAMPLE_MODEL_MAIN, u"C:\\DRIVERS\\SAMPLE.DDD");
    CopyIntoRoot(LUMO_SAMPLE_MODEL_LINKED, u"C:\\DRIVERS\\SAMPLE_F.DDD");
    return true;
  }();
  (void)ready;
  return u"C:\\DRIVERS\\SAMPLE.DDD";
}

}  // namespace lumo::bench
