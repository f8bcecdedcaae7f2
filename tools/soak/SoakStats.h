#pragma once
// Figures of a soak run: latencies kept in full (a run holds at most a few million) and
// counters of what was done.
#include <cstdint>
#include <vector>

class TSoakStats {
 public:
  void AddLatency(double ms) { latencies_.push_back(ms); }
  // The q-th quantile (0..1) of the latencies in milliseconds; 0 without any.
  double Percentile(double q) const;
  std::size_t LatencyCount() const { return latencies_.size(); }

  std::int64_t Requests = 0;       // waited requests and posts sent
  std::int64_t Orders = 0;         // orders (new, close) the dealer acknowledged
  std::int64_t Refused = 0;        // orders and requests the dealer answered with a refusal
  std::int64_t Unanswered = 0;     // posts whose result never came (the dealer died first)
  std::int64_t Failures = 0;       // requests that failed on the network
  std::int64_t ReLogins = 0;

 private:
  std::vector<double> latencies_;
};
