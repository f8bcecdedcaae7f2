#pragma once
// Console reporter that prints, after the table, the time of each benchmark divided by the
// time of its peer or limit measured in the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  struct TRatio {
    std::string label;
    std::string ours;   // full benchmark name, e.g. "BM_CompressStream/45"
    std::string peer;
    std::string peerName = {};  // when the peer is not the reporter's usual one
  };

  RatioReporter(std::vector<TRatio> ratios, std::string peerName)
      : ratios_(std::move(ratios)), peerName_(std::move(peerName)) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      times_[run.benchmark_name()] = run.GetAdjustedRealTime();
      cpuTimes_[run.benchmark_name()] = run.GetAdjustedCPUTime();
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const TRatio& ratio : ratios_) {
      const auto a = times_.find(ratio.ours);
      const auto b = times_.find(ratio.peer);
      if (a == times_.end() || b == times_.end() || b->second <= 0) continue;
      const std::string& peerName = ratio.peerName.empty() ? peerName_ : ratio.peerName;
      // The CPU-time ratio as well: on a shared machine it is the steadier one, unless the
      // work runs in another thread.
      const double cpuPeer = cpuTimes_[ratio.peer];
      std::printf("ratio %s: ours / %s = %.2f (CPU time %.2f)\n", ratio.label.c_str(),
                  peerName.c_str(), a->second / b->second,
                  cpuPeer > 0 ? cpuTimes_[ratio.ours] / cpuPeer : 0.0);
    }
  }

 private:
  std::vector<TRatio> ratios_;
  std::string peerName_;
  std::map<std::string, double> times_, cpuTimes_;
};
