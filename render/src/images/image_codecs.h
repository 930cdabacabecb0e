// The row codecs of image output: PackBits, planar YCbCr, and the byte-order and gray helpers
// that turn the renderer's blue-first pixels into the rows the printer reads.
#pragma once

#include <cstddef>

#include "win32/base.h"

namespace lumo::render {

// TIFF PackBits with runs of at most 127 bytes. A null destination only measures. The length is
// 32-bit: a row of a wide photograph encodes to more than 65,535 bytes.
DWORD PackBitsEncode(BYTE* destination, const BYTE* source, DWORD count);
// The most bytes PackBitsEncode can write for `count` source bytes: a literal byte between two
// pairs costs 4 bytes for 3, the worst case.
constexpr std::size_t PackBitsBound(std::size_t count) { return count + count / 3 + 2; }

// One row of red-first pixels as three planes of `width` bytes: Y, then Cb, then Cr. Cb and Cr
// are quantised to multiples of 4.
void RgbToPlanarYcc(BYTE* destination, const BYTE* sourceRow, DWORD width);
// The Y, Cb and Cr of one red-first pixel, as the planes hold them.
void YccOfPixel(BYTE red, BYTE green, BYTE blue, BYTE* y, BYTE* cb, BYTE* cr);

// Bytes 0 and 2 of every 3-byte pixel exchanged in place.
void SwapRedBlue(BYTE* pixels, std::size_t count);
// Byte 0 of every 3-byte pixel, packed; the destination may be the source.
void ExtractChannel(const BYTE* source, BYTE* destination, std::size_t count);
// True when every 3-byte pixel has three equal bytes.
bool IsGrayRgb(const BYTE* pixels, std::size_t count);

}  // namespace lumo::render
