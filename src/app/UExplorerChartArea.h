#pragma once
// The main window's chart area: the chart tabs, the chart actions and their keys (active while
// the focus is inside the chart area), the bar hint line and the quick-trade buttons that
// follow the active chart's product.
#include <QDateTime>
#include <functional>
#include <string>

#include "chart/UfrmStockChart.h"

class QAction;
class QActionGroup;
class TAppDM;
class QLabel;
class QMainWindow;
class QPushButton;
class QWidget;
class TProductItem;
class TQJChartXMng;
struct TQuoteRecord;
struct TTerminalContext;

struct TExplorerChartParts {
  QWidget* pnChart = nullptr;
  QWidget* pnSell = nullptr;
  QWidget* pnBuy = nullptr;
  QPushButton* btnSell = nullptr;
  QPushButton* btnBuy = nullptr;
  QLabel* lblChartKHint = nullptr;
};

class TExplorerChartArea {
 public:
  // Creates the chart manager in pnChart with one empty tab, and the chart actions as
  // children of the window (found by name like the window's own).
  TExplorerChartArea(TAppDM& dm, TTerminalContext& context, QMainWindow& window, const TExplorerChartParts& parts);

  ~TExplorerChartArea();

  TQJChartXMng& Manager() { return *manager_; }
  QAction* ChartAction() const { return actChart_; }

  // The new-order dialog (market page) for a symbol; bound by the window.
  std::function<void(const std::string& symbol)> OnNewOrder;
  // The symbol "图表" opens a chart for (the quote list's selection).
  std::function<std::string()> SelectedSymbol;
  // The chart-data link's state for the status line: the active chart's, on every change.
  std::function<void(TChartLinkState state)> OnLinkState;
  // Texts of the quick-trade panels (GBK), known from the window's first idle tick.
  std::string SellText, BuyText;

  // A chart at period 30 for a product, except the indexes without charts.
  void OpenSymbolChart(const std::string& symbol);
  // At the first idle tick: the charts of the last run, or else the first product's chart,
  // when there are products and no chart yet.
  void OpenFirstChart();
  // The chart workspace and drawings are kept beside this file (the window's layout file);
  // empty: not kept.
  void SetWorkspaceBeside(const std::string& file);
  // Stores the open charts and drawings (also done when the area goes).
  void SaveWorkspace();
  // Every quote: to the charts, then to the quick-trade buttons when it is the active chart's.
  void TakeQuote(const TQuoteRecord& quote);
  void FollowQuote(const TQuoteRecord& quote);
  // The bar under the mouse in the hint line, unless the line shows why the chart is short
  // of something: that reason stays while it stands.
  void ShowBarInfo(double open, double high, double low, double close, const QDateTime& dt);

 private:
  void CreateActions(QMainWindow& window);
  void ShowPrices(double bid, double ask, int digits);
  int ActiveDigits() const;
  // The reason the active chart lacks bars, drawings or indicators, or the library's, or "".
  QString ProblemText() const;
  // That reason in the hint line (cleared without one).
  void ShowProblem();
  void ShowLinkState();
  void ActiveChanged();
  bool RestoreWorkspace();
  TProductItem* ChartProduct(const std::string& symbol) const;
  std::string ActiveSymbol() const;

  TTerminalContext& context_;
  TExplorerChartParts parts_;
  TQJChartXMng* manager_ = nullptr;
  QAction* actChart_ = nullptr;
  QLabel* lblSell_ = nullptr;
  QLabel* lblBuy_ = nullptr;
  QActionGroup* periods_ = nullptr;
  std::string workspaceFile_;
};
