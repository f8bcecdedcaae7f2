// Formula source compiled and run on a fixed set of bars, then run once more after a new bar
// and a tick, the way a chart pane drives it.
#include <cmath>
#include <vector>

#include "FuzzSupport.h"
#include "formula/gongsi.h"

namespace {

constexpr int kBars = 64;

void FeedBars(TGS& gs) {
  std::vector<double> date, time, open, high, low, close;
  double price = 1.1000;
  for (int i = 0; i < kBars; ++i) {
    date.push_back(20240102 + i / 24);
    time.push_back((i % 24) * 100);
    open.push_back(price);
    price += 0.0007 * std::sin(i * 0.7) + 0.0003 * std::cos(i * 1.3);
    close.push_back(price);
    high.push_back(std::max(open.back(), price) + 0.0004);
    low.push_back(std::min(open.back(), price) - 0.0004);
  }
  gs.SetSeries("date", date.data(), kBars);
  gs.SetSeries("time", time.data(), kBars);
  gs.SetSeries("open", open.data(), kBars);
  gs.SetSeries("high", high.data(), kBars);
  gs.SetSeries("low", low.data(), kBars);
  gs.SetSeries("close", close.data(), kBars);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;  // longer programs only repeat what short ones reach
  const std::string text(reinterpret_cast<const char*>(data), size);
  TGS gs;
  FeedBars(gs);
  if (!gs.Compile(text)) return 0;
  for (const char* name : {"date", "time", "open", "high", "low"}) gs.AddValue(name, true, 1.1);
  gs.AddValue("close", true, 1.1);
  gs.Run();
  gs.AddValue("close", false, 1.2);
  gs.Run();
  gs.ExportText();
  return 0;
}
