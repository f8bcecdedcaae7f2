#pragma once
// One chart tab's content: a chart control and the bars behind it, loaded from the chart-data
// server for one product and period and continued from that product's live quotes.
#include <QWidget>
#include <QDateTime>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "chart/GP.h"
#include "chart/UChartData.h"

class TChartDrawingStore;
class TTickContainer;

// "M1", "H1", ... for a period in minutes; "" for a period without a name.
std::string ChartPeriodName(int minutes);

// Where a chart's link to the chart-data server stands.
enum class TChartLinkState {
  NotStarted,    // no request yet (an empty tab)
  Connecting,    // the first connect of a request is under way
  Connected,     // connected (the answer may still be on its way)
  Dropped,       // lost after it was connected; it tries again by itself
  Reconnecting,  // such a retry is under way
  Unreachable,   // a request found no server
  Silent,        // connected, but the request went unanswered
};

class TfrmStockChart : public QWidget {
 public:
  using TSymbolTradeEvent = std::function<void(QObject* sender, const std::string& symbol)>;
  using TBarInfoEvent = std::function<void(TfrmStockChart* sender, const std::string& symbol, double open,
                                           double high, double low, double close, const QDateTime& dt)>;

  explicit TfrmStockChart(QWidget* parent = nullptr);
  ~TfrmStockChart() override;

  TGP* Chart = nullptr;
  TChartDataContainer& Container() { return *container_; }

  // Requests the history of a product at a period; the chart fills once it arrives.
  void OpenChart(const std::string& name, const std::string& symbol, const std::string& dataSymbol, int digits,
                 int period);
  void ChangePeriod(int period);
  void AddTick(const TQuoteRecord& quote);
  // "name,period name".
  std::string ChartCaption() const;

  // Thin commands on the chart.
  void ZoomIn();
  void ZoomOut();
  void CrossHairOn();
  void EditIndicators();
  void SetBarStyle(int tag);  // 0 candles, 1 open-high-low-close bars
  void BeginDrawing(int tool);
  void AddTemplateIndicator(const std::string& name);
  void RebuildIndicators();
  void BindLibrary(TIndicators* library);

  bool Loaded() const { return loaded_; }
  const std::string& Name() const { return name_; }
  const std::string& Symbol() const { return symbol_; }
  const std::string& DataSymbol() const { return dataSymbol_; }
  int Digits() const { return digits_; }
  int Period() const { return period_; }
  // Why the chart lacks bars, drawings or indicators (8-bit), or "": the chart-data server
  // not reached or silent, drawings not restored, indicators that fail, each with its reason.
  std::string Problem() const;
  TChartLinkState LinkState() const { return linkState_; }

  int TimeZone = 8;
  TTickContainer* Ticks = nullptr;  // not owned
  // Where the drawings of each product and period are kept while another one is shown; not
  // owned. Without one a new history load clears the drawings.
  TChartDrawingStore* Drawings = nullptr;
  // Hands the drawings of the shown product and period to the store.
  void StashDrawings();
  TSymbolTradeEvent OnSymbolTrade;
  TBarInfoEvent OnBarInfo;
  // Raised when Problem() changes (also when it clears).
  std::function<void(TfrmStockChart* sender)> OnProblem;
  // Raised when LinkState() changes.
  std::function<void(TfrmStockChart* sender)> OnLinkState;
  // A history request without an answer for this long is reported as a problem.
  int HistoryTimeoutMs = 15000;

 private:
  void HistoryLoaded();
  void HistoryMerged();
  // The history again after the link came back.
  void RequestAgain();
  // The newest `count` of the held bar times.
  static std::vector<std::uint32_t> ChartBarTimes(const std::vector<std::uint32_t>& held, int count);
  void SetLinkProblem(const std::string& problem);
  void SetLinkState(TChartLinkState state);
  // Raises OnProblem when Problem() is no longer what was last raised.
  void UpdateProblem();

  std::unique_ptr<TChartDataContainer> container_;
  bool loaded_ = false;
  bool requesting_ = false;
  std::string name_, symbol_, dataSymbol_;
  std::string linkProblem_, drawingsProblem_, raisedProblem_;
  TChartLinkState linkState_ = TChartLinkState::NotStarted;
  int digits_ = 0;
  int period_ = 30;
  QTimer answerTimer_;
};
