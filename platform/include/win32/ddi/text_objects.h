// Fonts and text: the engine's font and string objects and their services.
#pragma once

#include "win32/base.h"
#include "win32/ddi/services.h"

// ---- Fonts and text: the engine's font and string objects ----
// FO_HGLYPHS: the handles only; FO_GLYPHBITS: *ppvGlyph gets a GLYPHDATA whose gdf.pgb is the
// glyph's 1-bit image (rows padded to bytes, top down, 1 = ink); FO_PATHOBJ: gdf.ppo is its
// outline in device space (28.4). The data stays valid until the next call on the font. Only
// one glyph is answered per call: the count (1), 0 on failure.
LUMO_API ULONG WINAPI FONTOBJ_cGetGlyphs(FONTOBJ* pfo, ULONG iMode, ULONG cGlyph, HGLYPH* phg, PVOID* ppvGlyph);
// The font's metrics (em units), valid as long as the font; null on failure.
LUMO_API IFIMETRICS* WINAPI FONTOBJ_pifi(FONTOBJ* pfo);
// The transform from the font's notional space (em units) to the device.
LUMO_API XFORMOBJ* WINAPI FONTOBJ_pxoGetXform(FONTOBJ* pfo);
// The whole font file as mapped (a collection's file whole); null for a device font.
LUMO_API PVOID WINAPI FONTOBJ_pvTrueTypeFontFile(FONTOBJ* pfo, ULONG* pcjFile);
// phg null: the count; else the handles of every glyph of the font.
LUMO_API ULONG WINAPI FONTOBJ_cGetAllGlyphHandles(FONTOBJ* pfo, HGLYPH* phg);
LUMO_API void WINAPI FONTOBJ_vGetInfo(FONTOBJ* pfo, ULONG cjSize, FONTINFO* pfi);
// The font's Unicode-to-glyph mapping, valid as long as the font.
LUMO_API FD_GLYPHSET* WINAPI FONTOBJ_pfdg(FONTOBJ* pfo);
LUMO_API void WINAPI STROBJ_vEnumStart(STROBJ* pstro);
// The next batch of positioned glyphs (with their glyph bits when the mode asks for them); TRUE
// while more batches follow.
LUMO_API BOOL WINAPI STROBJ_bEnum(STROBJ* pstro, ULONG* pc, PGLYPHPOS* ppgpos);
// The code page the string's characters came from (the ANSI code page for Unicode text).
LUMO_API DWORD WINAPI STROBJ_dwGetCodePage(STROBJ* pstro);
// Points (POINTL in, POINTL or POINTFIX out by mode) through the transform.
LUMO_API BOOL WINAPI XFORMOBJ_bApplyXform(XFORMOBJ* pxo, ULONG iMode, ULONG cPoints, PVOID pvIn, PVOID pvOut);
// The engine's own text: glyph bitmaps drawn into a bitmap surface in the foreground brush's
// colour, after the opaque rectangle in the opaque brush; prclExtra lists rectangles ended by
// an all-zero one.
LUMO_API BOOL WINAPI EngTextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra,
                                RECTL* prclOpaque, BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL* pptlOrg,
                                MIX mix);

LUMO_API PVOID WINAPI EngAllocMem(ULONG Flags, ULONG cjMemSize, ULONG ulTag);
LUMO_API void WINAPI EngFreeMem(PVOID pv);

LUMO_API HSEMAPHORE WINAPI EngCreateSemaphore(void);
LUMO_API void WINAPI EngAcquireSemaphore(HSEMAPHORE hsem);
LUMO_API void WINAPI EngReleaseSemaphore(HSEMAPHORE hsem);
LUMO_API void WINAPI EngDeleteSemaphore(HSEMAPHORE hsem);

LUMO_API void WINAPI EngGetCurrentCodePage(PUSHORT OemCodePage, PUSHORT AnsiCodePage);
// Conversions in the ANSI code page; the counts are in bytes, the output is cut to its room.
LUMO_API void WINAPI EngMultiByteToUnicodeN(LPWSTR UnicodeString, ULONG MaxBytesInUnicodeString,
                                            PULONG BytesInUnicodeString, PCHAR MultiByteString,
                                            ULONG BytesInMultiByteString);
LUMO_API void WINAPI EngUnicodeToMultiByteN(PCHAR MultiByteString, ULONG MaxBytesInMultiByteString,
                                            PULONG BytesInMultiByteString, PWSTR UnicodeString,
                                            ULONG BytesInUnicodeString);

LUMO_API BOOL WINAPI EngWritePrinter(HANDLE hPrinter, LPVOID pBuf, DWORD cbBuf, LPDWORD pcWritten);
LUMO_API BOOL WINAPI EngGetPrinter(HANDLE hPrinter, DWORD dwLevel, LPBYTE pPrinter, DWORD cbBuf,
                                   LPDWORD pcbNeeded);
LUMO_API BOOL WINAPI EngGetPrinterDriver(HANDLE hPrinter, LPWSTR pEnvironment, DWORD dwLevel, BYTE* lpbDrvInfo,
                                         DWORD cbBuf, DWORD* pcbNeeded);
LUMO_API DWORD WINAPI EngGetPrinterData(HANDLE hPrinter, LPWSTR pValueName, LPDWORD pType, LPBYTE pData,
                                        DWORD nSize, LPDWORD pcbNeeded);
LUMO_API DWORD WINAPI EngSetPrinterData(HANDLE hPrinter, LPWSTR pType, DWORD dwType, LPBYTE lpbPrinterData,
                                        DWORD cjPrinterData);
