// Pen style patterns and the walk along them.
#include "raster/dash.h"

#include <cmath>

namespace lumo::platform::raster {

std::vector<double> DashPattern(const Pen& pen) {
  std::vector<double> pattern;
  const double unit = pen.geometric ? std::max(pen.width, 1.0) : 1.0;
  switch (pen.style) {
    case PenStyle::kDash:
      pattern = pen.geometric ? std::vector<double>{3, 1} : std::vector<double>{18, 6};
      break;
    case PenStyle::kDot:
      pattern = pen.geometric ? std::vector<double>{1, 1} : std::vector<double>{3, 3};
      break;
    case PenStyle::kDashDot:
      pattern = pen.geometric ? std::vector<double>{3, 1, 1, 1} : std::vector<double>{9, 6, 3, 6};
      break;
    case PenStyle::kDashDotDot:
      pattern = pen.geometric ? std::vector<double>{3, 1, 1, 1, 1, 1} : std::vector<double>{9, 3, 3, 3, 3, 3};
      break;
    case PenStyle::kAlternate:
      return {1, 1};
    case PenStyle::kUser: {
      double sum = 0;
      for (double d : pen.dashes) {
        // A negative or non-finite length would stall the walk: such a pattern draws solid.
        if (!(d >= 0) || !std::isfinite(d)) return {};
        sum += d;
      }
      if (sum <= 0) return {};
      pattern = pen.dashes;
      if (pattern.size() % 2 == 1) pattern.insert(pattern.end(), pen.dashes.begin(), pen.dashes.end());
      return pattern;
    }
    default:
      return {};
  }
  for (double& d : pattern) d *= unit;
  return pattern;
}

DashWalker::DashWalker(std::vector<double> pattern, double start) : pattern_(std::move(pattern)) {
  for (double d : pattern_) total_ += d;
  if (total_ <= 0) {
    pattern_.clear();
    return;
  }
  if (!std::isfinite(start)) start = 0;
  Advance(std::fmod(std::fmod(start, total_) + total_, total_));
}

double DashWalker::Remaining() const {
  if (Solid()) return INFINITY;
  return pattern_[index_] - into_;
}

void DashWalker::Advance(double length) {
  if (Solid()) return;
  length = std::fmod(length, total_);
  while (length > 0 || pattern_[index_] - into_ <= 0) {
    const double left = pattern_[index_] - into_;
    if (length < left) {
      into_ += length;
      return;
    }
    length -= left;
    into_ = 0;
    index_ = (index_ + 1) % pattern_.size();
  }
}

double DashWalker::Position() const {
  double pos = into_;
  for (std::size_t i = 0; i < index_; ++i) pos += pattern_[i];
  return pos;
}

}  // namespace lumo::platform::raster
