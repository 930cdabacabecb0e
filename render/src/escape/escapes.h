// The escapes DrvEscape answers: numbers, results and the handlers of the private escapes.
#pragma once

#include "device/render_pdev.h"

namespace lumo::render {

// The driver's private escapes.
inline constexpr ULONG kEscPrivateControl = 4209;
inline constexpr ULONG kEscJpegPassThrough = 4210;
inline constexpr ULONG kEscColorModeOverride = 4211;
inline constexpr ULONG kEscPrivateQuery = 4212;
inline constexpr ULONG kEscGetJobDevmode = 24577;
inline constexpr ULONG kEscGetPageNumber = 24578;
inline constexpr ULONG kEscOverlayMode = 24579;

// Results of the private escapes.
inline constexpr LONG kEscOk = 1;
inline constexpr LONG kEscNotApplicable = 0;
inline constexpr LONG kEscMissing = -1;       // missing pointer or failed write
inline constexpr LONG kEscUnknown = -3;       // unknown sub-code or key
inline constexpr LONG kEscBadSize = -4;       // bad size or transfer sequence
inline constexpr LONG kEscRefused = -6;       // refused in the current state

// What sub-code 0x6585 of the private control answers; the maker's utilities compare it.
inline constexpr DWORD kDriverIdentification = 0x4C554D4F;

bool EscIsSupported(ULONG escape);
LONG EscPrivateControl(RenderPdev* pdev, ULONG cjIn, const void* pvIn, ULONG cjOut, void* pvOut);
LONG EscColorOverride(RenderPdev* pdev, ULONG cjIn, const void* pvIn);
LONG EscImagePass(RenderPdev* pdev, ULONG cjIn, const void* pvIn);
// Ends a pass-through image whose transfer will not be finished (dropped, or its page ends):
// the missing JPEG bytes are filled so that the image's data block is whole, then EndImage.
// 1, or 0 when a write failed.
int EscCloseTransfer(RenderPdev* pdev);

}  // namespace lumo::render
