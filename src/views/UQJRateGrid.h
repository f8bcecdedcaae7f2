#pragma once
// The quote grid: one row per product with a trend triangle, name, bid, ask and a chart icon.
// A quote flashes its price cells for a short while; double clicks ask for a trade or a chart.
#include <QTimer>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "views/UQJColGrid.h"
#include "views/UViewEvents.h"

class TProducts;
struct TQuoteRecord;

class TQJRateGrid : public TQJColGrid {
 public:
  explicit TQJRateGrid(QWidget* parent = nullptr);
  ~TQJRateGrid() override;

  TOnSymbolTradeEvent OnSymbolTrade;
  TOnSymbolEvent OnSymbolSelected;
  TOnSymbolEvent OnSymbolNewChart;

  void LoadProducts(TProducts& products);
  void UpdateTick(const TQuoteRecord& quote);
  int FindRow(std::string_view symbol) const;
  const std::string& SelectedSymbol() const { return selectedSymbol_; }
  // The flash timer's period; tests shorten it.
  void SetFlashInterval(int ms) { timer_.setInterval(ms); }

  void ClearData() override;
  std::int16_t GetRowTrend(int dataRow) const override;
  void DataCellDblClick(int dataRow, int dataCol) override;
  void DataRowSelected(int dataRow) override;
  void ApplyLook() override;
  void LoadTitles() override;
  void GetCellColor(int col, int row, bool selected, TCellLook& look) const override;
  void PaintCell(QPainter& painter, const QRect& rect, int row, int col) const override;

 protected:
  void PrepareCells() override;

 private:
  struct TQuoteRow {
    std::string symbol;
    std::string name;
    std::int16_t direction = 0;
    std::uint8_t enabled = 0;
    std::uint8_t digits = 0;
    std::int32_t countdown = 0;
    // The last quote's prices, formatted at the next paint.
    double bid = 0.0;
    double ask = 0.0;
    bool pricesDirty = false;
    unsigned repaintAsked = 0;
  };
  void TimerTick();
  const TQuoteRow* Row(int dataRow) const;

  TProducts* products_ = nullptr;
  std::vector<TQuoteRow> rows_;
  std::string selectedSymbol_;
  QTimer timer_;
  bool anyPricesDirty_ = false;
  mutable std::recursive_mutex rowLock_;
};

// No chart exists for these symbols.
bool HasNoChart(std::string_view symbol);
