// A stand-in correction engine that records every call, for the colour engine loader tests.
// Built twice: with every entry point, and (RECORDER_YC_ONLY) without the CB names and
// cil_SetQCEMode.
#include <cstring>
#include <map>
#include <string>

#include "lumocil.h"

namespace {

struct FakeBlock {
  int id;
};

std::string g_log;
std::map<std::string, SHORT> g_results;
int g_nextId = 1;
int g_live = 0;

int Id(CilParamBlock* block) { return block == nullptr ? 0 : reinterpret_cast<FakeBlock*>(block)->id; }

SHORT Record(const std::string& entry) {
  if (!g_log.empty()) g_log += ' ';
  g_log += entry;
  const std::string name = entry.substr(0, entry.find('('));
  const auto it = g_results.find(name);
  return it == g_results.end() ? 0 : it->second;
}

std::string Call(const char* name, CilParamBlock* block) { return std::string(name) + "(" + std::to_string(Id(block)); }

}  // namespace

LUMO_API CilParamBlock* WINAPI cil_Create_Handle(void) {
  auto* block = new FakeBlock{g_nextId++};
  ++g_live;
  Record("Create(" + std::to_string(block->id) + ")");
  return reinterpret_cast<CilParamBlock*>(block);
}

LUMO_API SHORT WINAPI cil_Delete_Handle(CilParamBlock* block) {
  const SHORT result = Record(Call("Delete", block) + ")");
  if (block == nullptr) return -1;
  delete reinterpret_cast<FakeBlock*>(block);
  --g_live;
  return result;
}

#define LUMO_RECORD_ENGINE(KIND)                                                                                    \
  LUMO_API SHORT WINAPI cil_Create_QCE_##KIND##_Param_Init(CilParamBlock* block) {                                  \
    return Record(Call(#KIND "Init", block) + ")");                                                                 \
  }                                                                                                                 \
  LUMO_API SHORT WINAPI cil_Create_QCE_##KIND##_Param(CilParamBlock* block, const BYTE* pixels, DWORD width,        \
                                                       DWORD height) {                                              \
    return Record(Call(#KIND "Param", block) + "," + std::to_string(pixels[0]) + "," + std::to_string(width) + "," + \
                  std::to_string(height) + ")");                                                                    \
  }                                                                                                                 \
  LUMO_API SHORT WINAPI cil_Create_QCE_##KIND##_Param_Finish(CilParamBlock* block) {                                \
    return Record(Call(#KIND "Finish", block) + ")");                                                               \
  }                                                                                                                 \
  LUMO_API SHORT WINAPI cil_QCE_##KIND##_Correct(CilParamBlock* block, const BYTE* source, BYTE* destination,       \
                                                  DWORD width, DWORD height) {                                      \
    destination[0] = source[0];                                                                                     \
    return Record(Call(#KIND "Correct", block) + "," + std::to_string(width) + "," + std::to_string(height) + ")"); \
  }

LUMO_RECORD_ENGINE(YC)
#ifndef RECORDER_YC_ONLY
LUMO_RECORD_ENGINE(CB)

LUMO_API SHORT WINAPI cil_SetQCEMode(CilParamBlock* block, DWORD mode) {
  return Record(Call("SetMode", block) + "," + std::to_string(mode) + ")");
}
#endif

// Controls for the tests, reached through GetProcAddress.
LUMO_API const char* RecorderLog(void) { return g_log.c_str(); }
LUMO_API void RecorderClear(void) { g_log.clear(); }
// The result an entry ("YCFinish", "SetMode" ...) answers from now on.
LUMO_API void RecorderSetResult(const char* name, SHORT result) { g_results[name] = result; }
LUMO_API int RecorderLiveBlocks(void) { return g_live; }
