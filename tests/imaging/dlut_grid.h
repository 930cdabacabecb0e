// Grids for the 3-D lookup-table tests.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "lumolut.h"

namespace lumo::imaging::testing {

// The node value of grid index `i` for an identity grid: byte x 16 at the node's byte 16 i.
inline WORD IdentityNode(int i) { return static_cast<WORD>(i == 16 ? 4080 : 256 * i); }

// Node (i, j, k) for (byte 2, byte 1, byte 0) holds (256 i, 256 j, 256 k).
inline std::vector<WORD> IdentityGrid() {
  std::vector<WORD> grid(kDlutGridWords);
  for (int i = 0; i < 17; ++i)
    for (int j = 0; j < 17; ++j)
      for (int k = 0; k < 17; ++k) {
        WORD* node = &grid[((i * 17 + j) * 17 + k) * 3];
        node[0] = IdentityNode(i);
        node[1] = IdentityNode(j);
        node[2] = IdentityNode(k);
      }
  return grid;
}

inline std::vector<WORD> RandomGrid(std::mt19937& rng, int maxValue) {
  std::uniform_int_distribution<int> value(0, maxValue);
  std::vector<WORD> grid(kDlutGridWords);
  for (WORD& v : grid) v = static_cast<WORD>(value(rng));
  return grid;
}

}  // namespace lumo::imaging::testing
