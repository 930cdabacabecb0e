// Tetrahedral interpolation in one cell of a 3-D table: the four corners of the tetrahedron that
// holds a point and their weights, from the point's fractions along red, green and blue.
#pragma once

#include <algorithm>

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
  int order[3] = {0, 1, 2};
  std::stable_sort(order, order + 3, [&](int a, int b) { return f[a] > f[b]; });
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
