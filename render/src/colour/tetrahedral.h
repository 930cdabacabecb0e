// Tetrahedral interpolation in one cell of a 3-D table: the four corners of the tetrahedron that
// holds a point and their weights, from the point's fractions along red, green and blue.
#pragma once

#include <utility>

namespace lumo::render::colour {

// Corners as bit masks: bit 0 one step along red, bit 1 along green, bit 2 along blue.
template <typename Weight>
struct TetrahedronOf {
  int corner[4];
  Weight weight[4];
};
using Tetrahedron = TetrahedronOf<int>;

// Fractions in units of `one` (4096 for the 12-bit fractions of the index tables, 1.0 for doubles).
template <typename Weight>
TetrahedronOf<Weight> SplitCellOf(Weight red, Weight green, Weight blue, Weight one) {
  const Weight f[3] = {red, green, blue};
  // Largest fraction first; equal fractions keep the order red, green, blue (an insertion sort of
  // three, without the temporary buffer a library sort would ask for on every pixel).
  int order[3] = {0, 1, 2};
  if (f[order[1]] > f[order[0]]) std::swap(order[0], order[1]);
  if (f[order[2]] > f[order[1]]) {
    std::swap(order[1], order[2]);
    if (f[order[1]] > f[order[0]]) std::swap(order[0], order[1]);
  }
  TetrahedronOf<Weight> t{};
  t.corner[0] = 0;
  t.corner[1] = 1 << order[0];
  t.corner[2] = t.corner[1] | (1 << order[1]);
  t.corner[3] = 7;
  t.weight[0] = one - f[order[0]];
  t.weight[1] = f[order[0]] - f[order[1]];
  t.weight[2] = f[order[1]] - f[order[2]];
  t.weight[3] = f[order[2]];
  return t;
}

inline Tetrahedron SplitCell(int red, int green, int blue) { return SplitCellOf<int>(red, green, blue, 4096); }

}  // namespace lumo::render::colour
