/*
 * Collects frame times in seconds and reports them in milliseconds. The summary sorts a copy, so
 * the samples keep their order and more can be added afterwards.
 */
#include "platform/render/FrameStats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

namespace cd {

FrameStats::FrameStats(std::size_t expected) { samples_.reserve(expected); }

void FrameStats::Add(double seconds) {
  // A clock that stepped backwards gives no negative frame.
  samples_.push_back(std::max(0.0, seconds));
}

FrameStats::Summary FrameStats::Summarize() const {
  Summary s;
  s.frames = samples_.size();
  if (samples_.empty()) return s;
  std::vector<double> sorted(samples_);
  std::sort(sorted.begin(), sorted.end());
  auto rank = [&](double p) {
    // The rank counts from 1: with 10 samples the median is the 5th and p99 the 10th, as 9.9
    // rounds up. The clamp keeps it within the samples, which are not empty here.
    auto index = static_cast<std::size_t>(std::ceil(p * static_cast<double>(sorted.size())));
    return sorted[std::clamp<std::size_t>(index, 1, sorted.size()) - 1] * 1000.0;
  };
  s.median = rank(0.5);
  s.p99 = rank(0.99);
  s.mean = std::accumulate(sorted.begin(), sorted.end(), 0.0) / static_cast<double>(sorted.size()) * 1000.0;
  s.min = sorted.front() * 1000.0;
  s.max = sorted.back() * 1000.0;
  return s;
}

std::string FrameStats::Report() const {
  Summary s = Summarize();
  char line[200];
  std::snprintf(line, sizeof line, "frames %zu  median %.2f ms  p99 %.2f ms  mean %.2f ms  min %.2f ms  max %.2f ms",
                s.frames, s.median, s.p99, s.mean, s.min, s.max);
  return line;
}

}  // namespace cd
