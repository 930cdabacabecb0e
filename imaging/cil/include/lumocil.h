// lumocil: automatic photograph correction. Create, Init, SetQCEMode (optional), Param per
// image, Finish, Correct per image, Delete. Pixels: byte 2 red, byte 1 green, byte 0 blue,
// rows packed (stride width x 3). Results: 0 success, -1 bad argument.
#pragma once

#include "win32/base.h"

struct CilParamBlock;

// A new zero-filled parameter block, null on failure.
LUMO_API CilParamBlock* WINAPI cil_Create_Handle(void);
// Frees the block and its gain table.
LUMO_API SHORT WINAPI cil_Delete_Handle(CilParamBlock* block);
// Starts an analysis: empty histograms, identity tables, mode 0.
LUMO_API SHORT WINAPI cil_Create_QCE_YC_Param_Init(CilParamBlock* block);
// Adds one image (low 16 bits of width and height) to the analysis.
LUMO_API SHORT WINAPI cil_Create_QCE_YC_Param(CilParamBlock* block, const BYTE* pixels, DWORD width, DWORD height);
// Ends the analysis: 0 when correction applies, 1 when it does not.
LUMO_API SHORT WINAPI cil_Create_QCE_YC_Param_Finish(CilParamBlock* block);
// Corrects one image; source and destination may be the same buffer.
LUMO_API SHORT WINAPI cil_QCE_YC_Correct(CilParamBlock* block, const BYTE* source, BYTE* destination, DWORD width,
                                         DWORD height);
// Correction mode 0..3 (low byte); -1 and no change for a larger mode.
LUMO_API SHORT WINAPI cil_SetQCEMode(CilParamBlock* block, DWORD mode);

// Entry point types, for callers that load the engine at run time.
using CilCreateHandleFn = CilParamBlock*(WINAPI*)(void);
using CilBlockFn = SHORT(WINAPI*)(CilParamBlock* block);
using CilParamFn = SHORT(WINAPI*)(CilParamBlock* block, const BYTE* pixels, DWORD width, DWORD height);
using CilCorrectFn = SHORT(WINAPI*)(CilParamBlock* block, const BYTE* source, BYTE* destination, DWORD width,
                                    DWORD height);
using CilSetModeFn = SHORT(WINAPI*)(CilParamBlock* block, DWORD mode);
