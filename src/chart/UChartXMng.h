#pragma once
// The chart area's tabs: at most five charts, one per product and period, sharing one
// indicator library; every quote reaches every chart.
#include <QDateTime>
#include <QTabWidget>
#include <functional>
#include <memory>
#include <string>

#include "chart/UChartWorkspace.h"
#include "chart/UfrmStockChart.h"
#include "formula/FuncStr.h"

struct TTerminalContext;

class TQJChartTabSheet : public QWidget {
 public:
  explicit TQJChartTabSheet(QWidget* parent = nullptr);

  TfrmStockChart* Frame = nullptr;  // owned through the widget tree
  std::string Symbol;               // as requested; "" for an empty tab
  int Period = 30;                  // as opened; a later period change keeps it
};

class TQJChartXMng : public QTabWidget {
 public:
  static constexpr int kMaxCharts = 5;

  using TOnSymbolTradeEvent = std::function<void(QObject* sender, const std::string& symbol)>;
  using TOnChartActiveEvent = std::function<void(const std::string& symbol, int period)>;
  using TOnSymbolShowKLineEvent = std::function<void(QObject* sender, const std::string& symbol, double open,
                                                     double high, double low, double close, const QDateTime& dt)>;

  // Loads the indicator library from "Chart.ind" in the program folder.
  explicit TQJChartXMng(const TTerminalContext* context, QWidget* parent = nullptr);
  ~TQJChartXMng() override;

  TOnSymbolTradeEvent OnSymbolTrade;
  TOnChartActiveEvent OnChartActiveEvent;
  TOnSymbolShowKLineEvent OnSymbolShowKLineEvent;
  // A chart that cannot show its bars or drawings, with the reason in its Problem().
  std::function<void(TfrmStockChart* frame)> OnChartProblem;
  // A chart's link to the chart-data server changed its state.
  std::function<void(TfrmStockChart* frame)> OnChartLinkState;

  // Set by the main window before the first chart.
  int ServerTimeZone = 8;
  double DayStart = 7.0 / 24.0;  // times of day as fractions of a day
  double DayEnd = 4.0 / 24.0;
  // Where "chartind.dat" is read; empty: the program folder.
  std::string TemplateFile;
  int HistoryTimeoutMs = 15000;

  void NewEmptyChart();
  // False when five charts are open already (nothing changes then).
  bool OpenSymbolChart(const std::string& name, const std::string& symbol, const std::string& dataSymbol,
                       int digits, int period);
  TfrmStockChart* ActiveChart() const;
  // The chart-data link as the status line shows it: the active chart's.
  TChartLinkState LinkState() const;
  TQJChartTabSheet* Sheet(int index) const;
  void ChangeActivePeriod(int period);
  void ConfigureIndicators();
  void RebuildAllIndicators();
  void BroadcastTick(const TQuoteRecord& quote);
  TIndicators& Library() { return *library_; }
  TChartDrawingStore& DrawingStore() { return drawings_; }
  // The open charts (an empty tab is none) and the active one.
  TChartWorkspace Workspace() const;
  // Stores the tabs and every drawing of this run; the drawings go to DrawingStore().Folder.
  bool SaveWorkspace(const std::string& file, std::string& error);

 private:
  TQJChartTabSheet* AddSheet(const std::string& symbol, int period);
  void SetUpFrame(TfrmStockChart& frame, bool barInfo);
  void UpdateCloseButtons();
  void ActiveChanged();
  void CloseRequested(int index);

  const TTerminalContext* context_;
  std::unique_ptr<TIndicators> library_;
  TChartDrawingStore drawings_;
};
