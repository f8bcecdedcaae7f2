/*
 * Builds bar data for the formula tests and implements the TFormulaTest helpers. SampleBars draws
 * a seeded random walk, so the same seed always gives the same bars, and FlatBars makes bars whose
 * four prices are equal. Feed hands each non-empty column to SetSeries in chart order. RunProgram
 * and RunsToEnd turn a compile plus a second run into a stop index or a pass flag. Values and
 * Constant read results back out of the fixture's object.
 */
#include "EvalTestFixture.h"

#include <cmath>

namespace evaltest {

TBars SampleBars(int count, unsigned seed) {
  TBars bars;
  unsigned state = seed;
  // The state wraps modulo 2^32 as unsigned arithmetic does; the top 24 bits divided by 2^24 give
  // a value in [0, 1).
  auto next = [&state] {  // uniform in [0, 1)
    state = state * 1664525u + 1013904223u;
    return (state >> 8) / 16777216.0;
  };
  double price = 1.2345;
  int day = 1, minutes = 0;
  for (int i = 0; i < count; ++i) {
    const double open = price;
    // The close moves at most 0.002 either way from the open, and high and low reach up to 0.0015
    // beyond the larger and smaller of the two.
    const double close = open + (next() - 0.5) * 0.004;
    const double high = std::max(open, close) + next() * 0.0015;
    const double low = std::min(open, close) - next() * 0.0015;
    // The calendar has 28-day months, twelve per year, always in 2024: day 1 gives 20240101, day
    // 29 gives 20240201, and day 337 wraps back to 20240101.
    bars.Date.push_back(20240000.0 + (day - 1) / 28 % 12 * 100 + 100 + (day - 1) % 28 + 1);
    // The time is written as HHMM, so 615 minutes gives 1015.
    bars.Time.push_back(minutes / 60 * 100 + minutes % 60);
    bars.Open.push_back(open);
    bars.High.push_back(high);
    bars.Low.push_back(low);
    bars.Close.push_back(close);
    bars.Vol.push_back(std::floor(100 + next() * 900));
    price = close;
    // Bars are 15 minutes apart, so the date moves on after every 96 bars.
    minutes += 15;
    if (minutes >= 24 * 60) {
      minutes = 0;
      ++day;
    }
  }
  return bars;
}

// Dates count up from 20240102 by adding the index, the time is always 930, and vol stays empty.
TBars FlatBars(const std::vector<double>& closes) {
  TBars bars;
  for (std::size_t i = 0; i < closes.size(); ++i) {
    bars.Date.push_back(20240102.0 + static_cast<double>(i));
    bars.Time.push_back(930);
    bars.Open.push_back(closes[i]);
    bars.High.push_back(closes[i]);
    bars.Low.push_back(closes[i]);
    bars.Close.push_back(closes[i]);
  }
  return bars;
}

void Feed(TGS& gs, const TBars& bars) {
  const std::pair<const char*, const std::vector<double>*> series[] = {
      {"date", &bars.Date}, {"time", &bars.Time}, {"open", &bars.Open}, {"high", &bars.High},
      {"low", &bars.Low},   {"close", &bars.Close}, {"vol", &bars.Vol}};
  // Empty columns are skipped, so FlatBars bars create no vol series.
  for (const auto& [name, values] : series)
    if (!values->empty()) gs.SetSeries(name, values->data(), static_cast<int>(values->size()));
}

int TFormulaTest::RunProgram(const std::string& text) {
  // -2 marks a failed compile, apart from Run's own results such as -1 when there are no bars.
  if (!Gs.Compile(text)) return -2;
  return Gs.Run();
}

bool TFormulaTest::RunsToEnd(const std::string& text) {
  const int stop = RunProgram(text);
  // Run returns how many compiled lines it got through, so the test passes only when that equals
  // the line count; the check for zero or more rules out -1 and -2.
  return stop >= 0 && stop == static_cast<int>(Gs.CompiledLines.size());
}

std::vector<double> TFormulaTest::Values(const std::string& name) {
  const Tbian* series = Gs.ResolveSeries(name);
  if (!series) return {};
  // Only the first Count values are copied, not the whole buffer.
  return std::vector<double>(series->Values.begin(), series->Values.begin() + series->Count);
}

std::string TFormulaTest::Constant(const std::string& name) const {
  std::string text;
  return Gs.FindConstant(name, text) ? text : std::string();
}

}  // namespace evaltest
