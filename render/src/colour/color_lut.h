// Colour matching transforms: from a colour-temperature and gamma preset or an RGB colour
// profile to sRGB, applied per pixel through index tables and a matrix or a 17-point grid.
#pragma once

#include <array>
#include <cstddef>

#include "win32/base.h"

namespace lumo::render {

inline constexpr int kGridPoints = 17;
inline constexpr std::size_t kGridNodes = kGridPoints * kGridPoints * kGridPoints;
inline constexpr std::size_t kGridBytes = kGridNodes * 3 * sizeof(WORD);

// Transform modes.
inline constexpr LONG kLutMatrix = 0;
inline constexpr LONG kLutGrid = 1;
inline constexpr LONG kLutNone = -1;

struct ColorLutTransform {
  // Per input channel (red, green, blue): the linear value of the byte (matrix mode) or its grid
  // position, cell x 4096 + 12-bit fraction (grid mode).
  WORD index[3][256];
  LONG matrix[9];  // 16.16, row-major, rows give red, green, blue
  // 17 x 17 x 17 nodes of red, green, blue linear output, red outermost; locked global memory.
  WORD* grid;
  LONG mode;
  // Corners of the top cell in matrix mode, corner k = red F when bit 0, green when bit 1, blue
  // when bit 2 (E = 0xEFFF, F = 0xFFFF); kept in 16-bit units.
  LONG topCell[8][3];
  DWORD topCellFlag;
};

// 12-bit linear light to the sRGB-encoded byte.
const std::array<BYTE, 4096>& SrgbEncodeTable();

// Source to destination through the transform; a copy without a transform or mode; nothing
// without a buffer. Pixels are blue-green-red.
void ApplyLut17(const ColorLutTransform* transform, const BYTE* source, BYTE* destination, DWORD pixelCount);

// 0, or -1 for a null transform or a preset that does not exist (mode -1, flag 0).
int BuildColorTransform(ColorLutTransform* transform, LONG temperature, LONG gammaTimes10);
// 0 (-1 for null): frees the grid; mode -1, flag 0.
int FreeColorTransformLut(ColorLutTransform* transform);

// LoadIccProfile results.
enum IccLoadResult : int {
  kIccLoaded = 0,
  kIccNoTransform = -1,
  kIccCannotOpen = -2,
  kIccCannotRead = -3,
  kIccCannotClose = -4,
  kIccNoSignature = -5,
  kIccWrongClass = -6,
  kIccUnusable = -7,
  kIccNoMemory = -8,
};
// Loads an RGB profile (ANSI path) into the transform; a failure leaves mode -1 and flag 0.
int LoadIccProfile(ColorLutTransform* transform, const char* path);

}  // namespace lumo::render
