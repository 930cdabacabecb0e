// The arithmetic kernels of colour conversion: adjustment matrices and gains, gray conversions,
// the neutral-colour tests, and the byte-order helpers of colour profiles. Shared with the image
// path and with the interface library's colour preview.
#pragma once

#include <cstddef>

#include "win32/base.h"
#include "win32/spooler.h"

namespace lumo::render {

// Brightness, saturation and contrast of one object class: nine 16.16 coefficients, row-major
// (rows give red, green, blue from columns red, green, blue), then the red, green and blue offsets.
struct ColorAdjustMatrix {
  LONG coefficient[9];
  LONG offset[3];
};

// Brightness and contrast of gray data: a 16.16 gain and a 16.16 offset.
struct ColorGainOffset {
  LONG gain;
  LONG offset;
};

// Results of the neutral-colour tests.
inline constexpr int kNeutral = 3;
inline constexpr int kNotNeutral = 4;
// Pixel byte orders the neutral tests accept.
inline constexpr int kOrderRedFirst = 0;
inline constexpr int kOrderBlueFirst = 1;
// Runs of the neutral test keep their counts within 16 bits.
inline constexpr DWORD kNeutralChunk = 32768;

// 0, or -1 without a matrix (object). Values are clamped to -100..100, the offsets are not.
int BuildColorAdjustment(ColorAdjustMatrix* matrix, SHORT brightness, SHORT saturation, SHORT contrast,
                         SHORT redOffset, SHORT greenOffset, SHORT blueOffset);
int BuildGainOffset(ColorGainOffset* gainOffset, SHORT brightness, SHORT contrast);

// Blue-green-red pixels from source to a separate destination; nothing without a buffer, a plain
// copy without a matrix (gain).
void ApplyColorAdjustment(const ColorAdjustMatrix* matrix, const BYTE* source, BYTE* destination,
                          DWORD pixelCount);
void ApplyGainOffset(const ColorGainOffset* gainOffset, const BYTE* source, BYTE* destination, DWORD byteCount);

// Blue-green-red pixels to one gray byte each. The destination may be the source.
void GrayConvertRows(const BYTE* source, BYTE* destination, DWORD width, DWORD height);
void RgbToGrayAverage(const BYTE* source, BYTE* destination, DWORD width, DWORD height);
// Pure white stays white, everything else becomes black (three bytes a pixel).
void KeepWhiteElseBlack(const BYTE* source, BYTE* destination, DWORD width, DWORD height);

// 3 neutral, 4 colour, -1 without a DEVMODE (or pixels, or with an unknown order).
int IsNeutralRgb(DEVMODEW* devmode, BYTE red, BYTE green, BYTE blue);
int IsNeutralRun(DEVMODEW* devmode, const BYTE* pixels, WORD count, int order);
int IsNeutralPixels(DEVMODEW* devmode, const BYTE* pixels, DWORD count, int order);

// Colour profiles store their numbers most significant byte first.
constexpr WORD SwapBytes16(WORD value) { return static_cast<WORD>((value >> 8) | (value << 8)); }
constexpr DWORD SwapBytes32(DWORD value) {
  return (value >> 24) | ((value >> 8) & 0xFF00u) | ((value << 8) & 0xFF0000u) | (value << 24);
}

// Frees a global memory block; 1.
int FreeGlobalBlock(HGLOBAL block);

}  // namespace lumo::render
