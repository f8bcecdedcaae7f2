// Chart panes drawn from the dealer simulator's history: the price pane with moving averages
// and stored drawings, MACD and KDJ below it, with the cursor over one bar.
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <cstdio>

#include "ShotSupport.h"
#include "chart/GP.h"
#include "chart/UChartData.h"
#include "chart/UChartPane.h"
#include "core/UGbk.h"

namespace {

// History of EURUSD, hourly, from the simulator; an empty container when it is not reachable.
void LoadHistory(TChartDataContainer& data, const TDealerPorts& ports) {
  // Without a history port the container stays empty, and main then reports the missing history
  // and exits with 1.
  if (!ports.History) return;
  data.Host = "127.0.0.1";
  data.Port = ports.History;
  data.Symbol = "EURUSD";
  THistoryRecord request;
  request.Symbol = "EURUSD";  // the simulator charts products under their own symbol
  request.Period = kPeriodH1;
  request.Digits = 4;
  data.SetRequest(request);
  bool loaded = false;
  // The callback only sets the local flag, captured by reference, and the loop below polls that
  // flag.
  data.OnHistoryLoaded = [&](TChartDataContainer*) { loaded = true; };
  // When the request cannot be sent, the function returns at once and leaves no bars to load.
  if (!data.RequestHistory()) return;
  // Gives the event loop at most 100 settles of 50 each to deliver the history, and returns either
  // way; main decides by BarCount whether anything arrived.
  for (int i = 0; i < 100 && !loaded; ++i) TShotSession::Settle(50);
}

// Builds one stored drawing from a tool code and two anchor points, each a bar index and a price.
// Prices are narrowed to float, the text is converted from UTF-8 to GBK, and the colour is a fixed
// light grey.
XXLine Drawing(int tool, int bar1, double price1, int bar2, double price2, const char* text = "") {
  XXLine line;
  line.ToolType = tool;
  line.Color = 0xC0C0C0;
  line.Text = Utf8ToGbk(text);
  line.Bars[0] = bar1;
  line.Bars[1] = bar2;
  line.Prices[0] = static_cast<float>(price1);
  line.Prices[1] = static_cast<float>(price2);
  return line;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  TShotSession session(argc, argv);
  TChartDataContainer data;
  LoadHistory(data, session.Dealer());
  if (data.BarCount() == 0) {
    std::fprintf(stderr, "shot_chart_pane: no history from the dealer simulator\n");
    return 1;
  }

  TChartPane price, macd(&price), kdj(&price);
  const auto series = ChartHandOverSeries(data);
  // Each series is registered under the name at the same index in kChartSeriesNames, so that table
  // needs at least series.size() entries.
  for (std::size_t k = 0; k < series.size(); ++k)
    price.Formula().SetSeries(kChartSeriesNames[k], series[k].data(), static_cast<int>(series[k].size()));
  price.Settings.MainPane = true;
  price.Settings.ShowHighLow = true;
  price.Formula().Name = "EURUSD";
  price.Compile("MA5:MA(CLOSE,5);\nMA10:MA(CLOSE,10);\nMA20:MA(CLOSE,20);\n");
  price.Formula().Name = "EURUSD";
  price.Formula().PeriodName = WeekStyleName(WeekStyleOfPeriod(60));
  price.Formula().TechName = "MA";
  macd.Compile("DIF:EMA(CLOSE,12)-EMA(CLOSE,26);\nDEA:EMA(DIF,9);\nMACD:(DIF-DEA)*2;\n"
               "COLORSTICK(MACD,COLORRED,COLORGREEN);\n");
  macd.Formula().TechName = "MACD";
  kdj.Compile("RSV:=(CLOSE-LLV(LOW,9))/(HHV(HIGH,9)-LLV(LOW,9))*100;\nK:SMA(RSV,3,1);\n"
              "D:SMA(K,3,1);\nJ:3*K-2*D;\n");
  kdj.Formula().TechName = "KDJ";
  kdj.Settings.ShowDateAxis = true;
  kdj.Settings.PeriodCode = 5;

  const int width = 1200, heights[] = {420, 190, 190}, barWidth = 6;
  // Number of bars that fit across the pane after 55 pixels are kept out of the bar area: (1200 -
  // 55) / 6 = 1145 / 6 = 190 in integer division.
  const int visible = (width - 55) / barWidth;
  const int count = price.Formula().BarCount();
  // First bar of the visible window. With 500 bars and 190 visible it is 310; with fewer bars than
  // fit it is 0.
  const int first = std::max(0, count - visible);
  const Tbian* close = price.Formula().FindSeries("close");
  const double last = close->Values[static_cast<std::size_t>(count - 1)];
  // The close 20 bars into the visible window gives the left-hand price of the drawings below,
  // while the last close gives the right-hand price.
  const double low = close->Values[static_cast<std::size_t>(first + 20)];
  price.AddDrawing(Drawing(2, first + 20, low, first + 120, last));
  price.AddDrawing(Drawing(10, first + 60, low, first + 150, last));
  price.AddDrawing(Drawing(20, first + 130, low, first + 150, last));
  // A text drawing anchored at a single point; its second point is left at zero, and the label
  // follows the session's language.
  price.AddDrawing(Drawing(24, first + 30, last, 0, 0, session.English() ? "Breakout" : "突破"));
  macd.AddDrawing(Drawing(17, 0, 0, first + 40, 0));

  // One composite image stacks the three panes: 420 + 190 + 190 = 800 pixels high.
  QImage chart(width, heights[0] + heights[1] + heights[2], QImage::Format_RGB32);
  QPainter painter(&chart);
  int top = 0;
  TChartPane* panes[] = {&price, &macd, &kdj};
  for (int k = 0; k < 3; ++k) {
    QImage pane(width, heights[k], QImage::Format_RGB32);
    pane.fill(Qt::black);
    // Each pane paints into its own image at 0,0, but its Origin records its offset in the
    // composite: 0, 420 and 610.
    panes[k]->Origin = QPoint(0, top);
    panes[k]->Settings.ShowCursor = true;
    // Every pane starts at the same first bar with the same bar width, so their columns line up.
    // Only the price pane gets 150 as its cursor argument, and the others get -1.
    panes[k]->Paint(pane, first, k == 0 ? 150 : -1, 700, barWidth);
    painter.drawImage(0, top, pane);
    top += heights[k];
  }
  // The painter must be ended before the composite is turned into a pixmap.
  painter.end();
  QLabel label;
  label.setPixmap(QPixmap::fromImage(chart));
  label.setObjectName("chartPanes");
  label.setFixedSize(chart.size());
  session.Save(label, "chart_pane");
  return session.Result();
}
