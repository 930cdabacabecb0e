// Pen styles as on-off patterns along a line, and the walk through a pattern from a style state.
#pragma once

#include <vector>

#include "raster/raster.h"

namespace lumo::platform::raster {

// The pen's pattern in device pixels, on first (empty for a solid line). Standard cosmetic
// styles have fixed pixel lengths; geometric ones scale with the width; an odd user pattern
// repeats with on and off swapped, so it is doubled.
std::vector<double> DashPattern(const Pen& pen);

class DashWalker {
 public:
  DashWalker(std::vector<double> pattern, double start);
  bool Solid() const { return pattern_.empty(); }
  bool On() const { return Solid() || index_ % 2 == 0; }
  // Length left in the current dash or gap.
  double Remaining() const;
  void Advance(double length);
  // How far into the pattern the walk stands, for the next call's style state.
  double Position() const;

 private:
  std::vector<double> pattern_;
  double total_ = 0;
  std::size_t index_ = 0;
  double into_ = 0;  // distance into pattern_[index_]
};

}  // namespace lumo::platform::raster
