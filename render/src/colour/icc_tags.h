// The tags of an RGB colour profile that colour matching uses, decoded from their bytes with every
// count and size checked against the tag: tone curves, XYZ numbers and the A2B0 lookup tables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "colour/color_math.h"
#include "win32/base.h"

namespace lumo::render::colour {

enum class TagStatus {
  kOk,
  kOtherType,  // a type colour matching does not read: the tag is left aside
  kTruncated,  // its contents run past the tag
  kUnusable,   // channel counts, grid or table sizes the transform cannot take
};

// An A2B0 table of three input and three output channels. Values stay as stored: 8-bit tables
// hold bytes.
struct IccLut {
  bool wide = false;  // 16-bit tables ("mft2") rather than 8-bit ("mft1")
  int gridPoints = 0;
  std::vector<WORD> input[3];
  std::vector<WORD> clut;  // gridPoints^3 nodes of three values, first input channel outermost
  std::vector<WORD> output[3];
};

// A tone curve ("curv") into a 256-entry table of linear values.
TagStatus ParseCurveTag(const std::uint8_t* data, std::size_t size, WORD (&table)[256]);
// An "XYZ " tag's first number.
TagStatus ParseXyzTag(const std::uint8_t* data, std::size_t size, Vec3* xyz);
// An "mft2" or "mft1" table. Allocation failures throw std::bad_alloc.
TagStatus ParseLutTag(const std::uint8_t* data, std::size_t size, IccLut* lut);

// A curve of n stored values to 256 entries (the table of an "n = 0" curve is the identity, of
// "n = 1" a gamma in u8Fixed8).
void CurveToTable(const WORD* values, std::size_t count, WORD (&table)[256]);

}  // namespace lumo::render::colour
