// lumocolor: the colour engine loader (one analysis cycle of the correction engine loaded
// at run time) and a store of image blocks. Results: 0 success, -1 failure, -3 mode out of range.
#pragma once

#include "win32/base.h"

struct QceContext;
struct QceImageBlock;

// Engine modes: 2 uses the CB entry points, 1 and 3..6 the YC ones; 3..6 also set the
// engine's correction mode to mode - 3.
inline constexpr BYTE kQceModeFirst = 1;
inline constexpr BYTE kQceModeLast = 6;

// Types of stored data.
inline constexpr DWORD kQceItem1 = 1;
inline constexpr DWORD kQceItem2 = 2;
inline constexpr DWORD kQceImage = 3;

// Loads the engine library; null when it cannot be loaded.
LUMO_API QceContext* WINAPI QCE_LoadQCE32(LPCWSTR enginePath);
LUMO_API QceContext* WINAPI QCE_LoadQCE32A(LPCSTR enginePath);
// Deletes a parameter block still held, frees the image blocks, unloads the engine.
LUMO_API SHORT WINAPI QCE_FreeQCE32(QceContext* context);

LUMO_API SHORT WINAPI QCE_CreateParam_Begin32(QceContext* context, DWORD mode);
LUMO_API SHORT WINAPI QCE_CreateParam32(QceContext* context, const BYTE* pixels, DWORD width, DWORD height);
// The engine's Finish result: 0 correction applies, 1 it does not.
LUMO_API SHORT WINAPI QCE_CreateParam_End32(QceContext* context);
LUMO_API SHORT WINAPI QCE_DeleteParam32(QceContext* context);
LUMO_API SHORT WINAPI QCE_ColorConvert32(QceContext* context, const BYTE* source, BYTE* destination, DWORD width,
                                         DWORD height);

// Image block store.
LUMO_API QceImageBlock* WINAPI QCE_CreateImgBlock32(QceContext* context, DWORD width, DWORD height);
LUMO_API QceImageBlock* WINAPI QCE_GetHeadImgBlock32(QceContext* context);
LUMO_API QceImageBlock* WINAPI QCE_GetNextImgBlock32(QceImageBlock* block);
LUMO_API SHORT WINAPI QCE_StoreData32(QceImageBlock* block, DWORD type, const BYTE* source, DWORD length);
// Types 1 and 2: 0 or -1. Type 3 reads the image in chunks: `position` is 0 for the first
// chunk, then the value the previous call returned; the result is the next position, 0 when
// the image is exhausted, -1 on error. `*outLength` receives the bytes copied.
LUMO_API LONG_PTR WINAPI QCE_GetStoredData32(QceImageBlock* block, DWORD type, BYTE* destination, DWORD length,
                                             DWORD* outLength, ULONG_PTR position);
LUMO_API SHORT WINAPI QCE_ClearStoredData32(QceContext* context);
