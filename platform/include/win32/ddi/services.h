// The driver's entry points and the engine services it calls (Eng*), with their flags.
#pragma once

#include "win32/base.h"
#include "win32/ddi/font_metrics.h"

// ---- Palettes ----
#define PAL_INDEXED 0x00000001
// Colours are described by the three masks given to EngCreatePalette. For 5-6-5 pixels these are
// 0xF800, 0x07E0 and 0x001F, so full red is 0xF800.
#define PAL_BITFIELDS 0x00000002
// Red is in the lowest byte with PAL_RGB and blue is with PAL_BGR. The value 0x0000FF is therefore
// red in one and blue in the other, and a mix-up swaps the two channels.
#define PAL_RGB 0x00000004
#define PAL_BGR 0x00000008
#define PAL_CMYK 0x00000010

// ---- Documents ----
#define ED_ABORTDOC 0x00000001

// ---- Memory ----
#define FL_ZERO_MEMORY 0x00000001
// May be combined with FL_ZERO_MEMORY in the Flags of EngAllocMem. Without the zeroing bit the
// block's contents are undefined and must be written before they are read.
#define FL_NONPAGED_MEMORY 0x00000002

// ---- Raster operations ----
#define ROP4_NOP 0xAAAA

// ---- The driver's entry points (implemented by a printer graphics driver) ----
using PFN_DrvEnableDriver = BOOL (*)(ULONG iEngineVersion, ULONG cj, DRVENABLEDATA* pded);
using PFN_DrvDisableDriver = void (*)();
using PFN_DrvQueryDriverInfo = BOOL (*)(DWORD dwMode, PVOID pBuffer, DWORD cbBuf, PDWORD pcbNeeded);
using PFN_DrvEnablePDEV = DHPDEV (*)(DEVMODEW* pdm, LPWSTR pwszLogAddress, ULONG cPat, HSURF* phsurfPatterns,
                                     ULONG cjCaps, ULONG* pdevcaps, ULONG cjDevInfo, DEVINFO* pdi, HDEV hdev,
                                     LPWSTR pwszDeviceName, HANDLE hDriver);
using PFN_DrvCompletePDEV = void (*)(DHPDEV dhpdev, HDEV hdev);
using PFN_DrvDisablePDEV = void (*)(DHPDEV dhpdev);
using PFN_DrvEnableSurface = HSURF (*)(DHPDEV dhpdev);
using PFN_DrvDisableSurface = void (*)(DHPDEV dhpdev);
using PFN_DrvResetPDEV = BOOL (*)(DHPDEV dhpdevOld, DHPDEV dhpdevNew);
using PFN_DrvStartDoc = BOOL (*)(SURFOBJ* pso, LPWSTR pwszDocName, DWORD dwJobId);
using PFN_DrvEndDoc = BOOL (*)(SURFOBJ* pso, FLONG fl);
using PFN_DrvStartPage = BOOL (*)(SURFOBJ* pso);
using PFN_DrvSendPage = BOOL (*)(SURFOBJ* pso);
using PFN_DrvEscape = ULONG (*)(SURFOBJ* pso, ULONG iEsc, ULONG cjIn, PVOID pvIn, ULONG cjOut, PVOID pvOut);
using PFN_DrvRealizeBrush = BOOL (*)(BRUSHOBJ* pbo, SURFOBJ* psoTarget, SURFOBJ* psoPattern, SURFOBJ* psoMask,
                                      XLATEOBJ* pxlo, ULONG iHatch);
using PFN_DrvStrokePath = BOOL (*)(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pbo,
                                   POINTL* pptlBrushOrg, LINEATTRS* plineattrs, MIX mix);
using PFN_DrvFillPath = BOOL (*)(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg,
                                 MIX mix, FLONG flOptions);
using PFN_DrvStrokeAndFillPath = BOOL (*)(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo,
                                          BRUSHOBJ* pboStroke, LINEATTRS* plineattrs, BRUSHOBJ* pboFill,
                                          POINTL* pptlBrushOrg, MIX mixFill, FLONG flOptions);
using PFN_DrvBitBlt = BOOL (*)(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                               RECTL* prclTrg, POINTL* pptlSrc, POINTL* pptlMask, BRUSHOBJ* pbo,
                               POINTL* pptlBrush, ROP4 rop4);
using PFN_DrvCopyBits = BOOL (*)(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest,
                                 POINTL* pptlSrc);
using PFN_DrvStretchBlt = BOOL (*)(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco,
                                   XLATEOBJ* pxlo, COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest,
                                   RECTL* prclSrc, POINTL* pptlMask, ULONG iMode);
using PFN_DrvStretchBltROP = BOOL (*)(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco,
                                      XLATEOBJ* pxlo, COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest,
                                      RECTL* prclSrc, POINTL* pptlMask, ULONG iMode, BRUSHOBJ* pbo, ROP4 rop4);

using PFN_DrvTextOut = BOOL (*)(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra,
                                RECTL* prclOpaque, BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL* pptlOrg,
                                MIX mix);
using PFN_DrvQueryFont = PIFIMETRICS (*)(DHPDEV dhpdev, ULONG_PTR iFile, ULONG iFace, ULONG_PTR* pid);
using PFN_DrvQueryFontTree = PVOID (*)(DHPDEV dhpdev, ULONG_PTR iFile, ULONG iFace, ULONG iMode, ULONG_PTR* pid);
using PFN_DrvQueryFontData = LONG (*)(DHPDEV dhpdev, FONTOBJ* pfo, ULONG iMode, HGLYPH hg, GLYPHDATA* pgd,
                                      PVOID pv, ULONG cjSize);
using PFN_DrvQueryAdvanceWidths = BOOL (*)(DHPDEV dhpdev, FONTOBJ* pfo, ULONG iMode, HGLYPH* phg,
                                           PVOID pvWidths, ULONG cGlyphs);
using PFN_DrvGetGlyphMode = ULONG (*)(DHPDEV dhpdev, FONTOBJ* pfo);
using PFN_DrvDestroyFont = void (*)(FONTOBJ* pfo);

// ---- Engine services ----
LUMO_API HSURF WINAPI EngCreateDeviceSurface(DHSURF dhsurf, SIZEL sizl, ULONG iFormatCompat);
// Creates a bitmap surface; lWidth is the row stride in bytes (0: the minimum, 4-byte aligned).
LUMO_API HBITMAP WINAPI EngCreateBitmap(SIZEL sizl, LONG lWidth, ULONG iFormat, FLONG fl, PVOID pvBits);
// Ties a newly created surface to its device and chooses the drawing calls the driver receives. It
// comes after the surface is created and before DrvEnableSurface returns the handle. On FALSE the
// driver still owns the surface and has to delete it.
LUMO_API BOOL WINAPI EngAssociateSurface(HSURF hsurf, HDEV hdev, FLONG flHooks);
// Ends the life of a surface from EngCreateDeviceSurface or EngCreateBitmap. Release a lock taken
// with EngLockSurface first, as the SURFOBJ pointer is of no use afterwards. Memory the driver
// supplied as pvBits remains the driver's to free.
LUMO_API BOOL WINAPI EngDeleteSurface(HSURF hsurf);
// Turns a handle into the SURFOBJ that the drawing services take. Test for null, and pair each
// successful lock with one EngUnlockSurface, on error paths as well.
LUMO_API SURFOBJ* WINAPI EngLockSurface(HSURF hsurf);
// Takes the pointer EngLockSurface returned, not the handle. Do not use the pointer, or pvScan0
// read through it, after this call.
LUMO_API void WINAPI EngUnlockSurface(SURFOBJ* pso);
// iColor is a value in the surface's own format, not a COLORREF: on a one-bit surface it is 0 or
// 1, and on an indexed one a palette index.
LUMO_API BOOL WINAPI EngEraseSurface(SURFOBJ* pso, RECTL* prcl, ULONG iColor);
// The low byte of rop4 is the ROP3 used where the mask is 1 and the next byte the one used where
// it is 0. 0xCCCC copies the source everywhere, while 0xAACC copies under the 1 bits and leaves
// the destination alone elsewhere, 0xAA being the no-change code that also makes up ROP4_NOP.
LUMO_API BOOL WINAPI EngBitBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                               RECTL* prclTrg, POINTL* pptlSrc, POINTL* pptlMask, BRUSHOBJ* pbo,
                               POINTL* pptlBrush, ULONG rop4);
// A plain copy, as EngBitBlt does with rop4 0xCCCC and no mask or brush. prclDest sets the size
// for both sides and pptlSrc just the source's top left, so nothing is scaled.
LUMO_API BOOL WINAPI EngCopyBits(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo,
                                 RECTL* prclDest, POINTL* pptlSrc);
// EngStretchBltROP with SRCCOPY and no brush.
LUMO_API BOOL WINAPI EngStretchBlt(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                                   COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest, RECTL* prclSrc,
                                   POINTL* pptlMask, ULONG iMode);
// Scales prclSrc onto prclDest. A destination whose left exceeds its right, or top its bottom,
// asks for a mirrored picture, so order the edges before computing a width or clipping. pca and
// pptlHTOrg matter for halftoning. rop4 is built as for EngBitBlt.
LUMO_API BOOL WINAPI EngStretchBltROP(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco,
                                      XLATEOBJ* pxlo, COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest,
                                      RECTL* prclSrc, POINTL* pptlMask, ULONG iMode, BRUSHOBJ* pbo, DWORD rop4);
// For paths the driver obtained itself, such as from CLIPOBJ_ppoGetPath. A PATHOBJ received as an
// argument of a drawing call belongs to the engine and must not be deleted.
LUMO_API BOOL WINAPI EngDeletePath(PATHOBJ* ppo);
// A geometric line has its width in world units, so pxo is needed to turn the pen into device
// space; a cosmetic line is measured in device units. The low byte of mix is the foreground R2
// code and the next byte the background one: R2_COPYPEN for both is 0x0D0D.
LUMO_API BOOL WINAPI EngStrokePath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pbo,
                                   POINTL* pptlBrushOrg, LINEATTRS* plineattrs, MIX mix);
// flOptions is FP_ALTERNATEMODE or FP_WINDINGMODE. For two nested squares drawn in the same
// direction, alternate leaves the inner one empty and winding fills it. Open subpaths are filled
// as if closed.
LUMO_API BOOL WINAPI EngFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg,
                                 MIX mix, FLONG flOptions);
// Fills and outlines in a single call. mixFill applies to the interior, and pptlBrushOrg aligns
// the patterns of both brushes.
LUMO_API BOOL WINAPI EngStrokeAndFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo,
                                          BRUSHOBJ* pboStroke, LINEATTRS* plineattrs, BRUSHOBJ* pboFill,
                                          POINTL* pptlBrushOrg, MIX mixFill, FLONG flOptions);


// iMode decides which arguments count: PAL_INDEXED uses cColors entries of pulColors, and
// PAL_BITFIELDS uses the three masks. The caller owns the returned palette and frees it with
// EngDeletePalette.
LUMO_API HPALETTE WINAPI EngCreatePalette(ULONG iMode, ULONG cColors, ULONG* pulColors, FLONG flRed,
                                          FLONG flGreen, FLONG flBlue);
// Delete the palette only once no device or surface still refers to it; for a device's default
// palette that means when the device is disabled.
LUMO_API BOOL WINAPI EngDeletePalette(HPALETTE hpal);

// The module stays loaded until EngFreeModule; resources are found by integer name and type.
LUMO_API HANDLE WINAPI EngLoadModule(LPWSTR pwsz);
// The result points into the loaded module, with its length in pulSize. It is not a separate
// allocation: do not free it, and copy whatever must outlive EngFreeModule.
LUMO_API PVOID WINAPI EngFindResource(HANDLE h, int iName, int iType, PULONG pulSize);
// Pointers from EngFindResource on this module become invalid here, so finish with them first.
LUMO_API void WINAPI EngFreeModule(HANDLE h);

// A glyph set of cChars characters from nFirstChar in code page nCodePage (0: the ANSI code
// page); glyph handles are the character codes. In a double-byte code page the codes above
// 255 are lead byte * 256 + trail byte (nFirstChar + cChars up to 65536). One block, freed
// with EngFreeMem.
LUMO_API FD_GLYPHSET* WINAPI EngComputeGlyphSet(INT nCodePage, INT nFirstChar, INT cChars);
