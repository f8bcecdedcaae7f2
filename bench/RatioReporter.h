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
  };

  RatioReporter(std::vector<TRatio> ratios, std::string peerName)
      : ratios_(std::move(ratios)), peerName_(std::move(peerName)) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) times_[run.benchmark_name()] = run.GetAdjustedRealTime();
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    for (const TRatio& ratio : ratios_) {
      const auto a = times_.find(ratio.ours);
      const auto b = times_.find(ratio.peer);
      if (a == times_.end() || b == times_.end() || b->second <= 0) continue;
      std::printf("ratio %s: ours / %s = %.2f\n", ratio.label.c_str(), peerName_.c_str(),
                  a->second / b->second);
    }
  }

 private:
  std::vector<TRatio> ratios_;
  std::string peerName_;
  std::map<std::string, double> times_;
};
