#pragma once
// Frame time statistics for --bench-frames: the app times each whole frame
// (events, Engine::Frame, Present) and prints the summary at the end.
//
//   FrameStats stats(n);
//   for (...) { auto t0 = clock::now(); ...; stats.Add(seconds since t0); }
//   std::puts(stats.Report().c_str());

#include <cstddef>
#include <string>
#include <vector>

namespace cd {

class FrameStats {
 public:
  /// Reserves room for `expected` frames so that adding them allocates nothing.
  explicit FrameStats(std::size_t expected = 0);

  void Add(double seconds);
  std::size_t count() const { return samples_.size(); }
  void Clear() { samples_.clear(); }

  struct Summary {
    std::size_t frames = 0;
    // Milliseconds; all 0 without frames. Percentiles are nearest-rank.
    double median = 0, p99 = 0, mean = 0, min = 0, max = 0;
  };
  Summary Summarize() const;
  /// "frames 600  median 2.41 ms  p99 3.90 ms  mean 2.50 ms  min 2.10 ms  max 4.20 ms"
  std::string Report() const;

 private:
  std::vector<double> samples_;  // seconds
};

}  // namespace cd
