#pragma once
// Frame time statistics for --bench-frames.

#include <algorithm>
#include <cstddef>
#include <vector>

namespace cd::app {

struct FrameStats {
  std::vector<double> millis;

  void Add(double ms) { millis.push_back(ms); }
  /// The q-quantile (0..1) by nearest rank; 0 without samples.
  double Quantile(double q) const {
    if (millis.empty()) return 0.0;
    std::vector<double> sorted = millis;
    std::sort(sorted.begin(), sorted.end());
    std::size_t rank = static_cast<std::size_t>(q * static_cast<double>(sorted.size() - 1) + 0.5);
    return sorted[std::min(rank, sorted.size() - 1)];
  }
};

}  // namespace cd::app
