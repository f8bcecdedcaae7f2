/*
 * Answers quantiles of the recorded latencies by selecting from a copy, so the stored samples stay
 * untouched.
 */
#include "SoakStats.h"

#include <algorithm>
#include <cmath>

double TSoakStats::Percentile(double q) const {
  if (latencies_.empty()) return 0.0;
  std::vector<double> sorted = latencies_;
  // Index is q times (count - 1), truncated: with 11 latencies q = 0.9 picks index 9, and q = 1
  // picks the largest.
  const auto at = static_cast<std::size_t>(std::clamp(q, 0.0, 1.0) * static_cast<double>(sorted.size() - 1));
  std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(at), sorted.end());
  return sorted[at];
}
