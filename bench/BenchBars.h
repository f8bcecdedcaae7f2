#pragma once
// The bars and indicators the chart benchmarks draw: a random walk of daily-looking bars and
// the usual moving averages, MACD and KDJ.
#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

namespace benchbars {

inline constexpr const char* kMaFormula = "MA5:MA(CLOSE,5);\nMA10:MA(CLOSE,10);\nMA20:MA(CLOSE,20);\nMA60:MA(CLOSE,60);\n";
inline constexpr const char* kMacdFormula =
    "DIF:EMA(CLOSE,12)-EMA(CLOSE,26);\nDEA:EMA(DIF,9);\nMACD:(DIF-DEA)*2;\nCOLORSTICK(MACD,COLORRED,COLORGREEN);\n";
inline constexpr const char* kKdjFormula =
    "RSV:=(CLOSE-LLV(LOW,9))/(HHV(HIGH,9)-LLV(LOW,9))*100;\nK:SMA(RSV,3,1);\nD:SMA(K,3,1);\nJ:3*K-2*D;\n";

// The columns date, time, open, high, low, close, in that order.
struct TBars {
  std::array<std::vector<double>, 6> Columns;
  double LastClose = 0.0;
};

// The same walk from 1.1 in every run.
inline TBars RandomWalk(int count) {
  TBars bars;
  std::mt19937 random(7);
  std::normal_distribution<double> step(0.0, 0.004);
  double price = 1.1;
  for (int i = 0; i < count; ++i) {
    const double open = price, close = open + step(random);
    bars.Columns[0].push_back(20200101 + i % 28);
    bars.Columns[1].push_back(i % 24 * 100);
    bars.Columns[2].push_back(open);
    bars.Columns[3].push_back(std::max(open, close) + std::fabs(step(random)) / 2);
    bars.Columns[4].push_back(std::min(open, close) - std::fabs(step(random)) / 2);
    bars.Columns[5].push_back(close);
    price = close;
  }
  bars.LastClose = price;
  return bars;
}

}  // namespace benchbars
