// Exported entry points of the correction engine: argument checks around the analysis.
#include "param_block.h"
#include "win32/kernel.h"

using namespace lumo::imaging::detail;

LUMO_API CilParamBlock* WINAPI cil_Create_Handle(void) {
  const HGLOBAL memory = GlobalAlloc(GHND, sizeof(CilParamBlock));
  if (memory == nullptr) return nullptr;
  auto* block = static_cast<CilParamBlock*>(GlobalLock(memory));
  if (block == nullptr) {
    GlobalFree(memory);
    return nullptr;
  }
  block->memory = memory;
  return block;
}

LUMO_API SHORT WINAPI cil_Delete_Handle(CilParamBlock* block) {
  if (block == nullptr) return -1;
  CilFreeGainTable(*block);
  const HGLOBAL memory = block->memory;
  GlobalUnlock(memory);
  GlobalFree(memory);
  return 0;
}

LUMO_API SHORT WINAPI cil_Create_QCE_YC_Param_Init(CilParamBlock* block) {
  if (block == nullptr) return -1;
  CilInit(*block);
  return 0;
}

LUMO_API SHORT WINAPI cil_Create_QCE_YC_Param(CilParamBlock* block, const BYTE* pixels, DWORD width, DWORD height) {
  const int w = static_cast<int>(width & 0xFFFF);
  const int h = static_cast<int>(height & 0xFFFF);
  if (block == nullptr || pixels == nullptr || w == 0 || h == 0) return -1;
  CilSampleImage(*block, pixels, w, h);
  CilCountColors(*block, pixels, w, h);
  return 0;
}

LUMO_API SHORT WINAPI cil_Create_QCE_YC_Param_Finish(CilParamBlock* block) {
  if (block == nullptr) return -1;
  return CilFinish(*block);
}

LUMO_API SHORT WINAPI cil_QCE_YC_Correct(CilParamBlock* block, const BYTE* source, BYTE* destination, DWORD width,
                                         DWORD height) {
  const int w = static_cast<int>(width & 0xFFFF);
  const int h = static_cast<int>(height & 0xFFFF);
  if (block == nullptr || source == nullptr || destination == nullptr || w == 0 || h == 0) return -1;
  CilCorrectImage(*block, source, destination, w, h);
  return 0;
}

LUMO_API SHORT WINAPI cil_SetQCEMode(CilParamBlock* block, DWORD mode) {
  const DWORD m = mode & 0xFF;
  if (block == nullptr || m > 3) return -1;
  block->mode = static_cast<BYTE>(m);
  return 0;
}
