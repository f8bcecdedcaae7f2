#pragma once
// The quote grid of the main window: rows whose product has not quoted for a while show their
// texts in grey, so an old price is not taken for a live one.
#include <cstdint>
#include <vector>

#include "views/UQJRateGrid.h"

class TProducts;
class TTickContainer;

class TStaleQuoteGrid : public TQJRateGrid {
 public:
  explicit TStaleQuoteGrid(QWidget* parent = nullptr) : TQJRateGrid(parent) {}

  // Marks the rows whose symbol's last quote is older than staleAfterMs at nowMs (monotonic
  // milliseconds) or that never quoted since feedStartMs; repaints only when that changed.
  void MarkStaleRows(TProducts& products, TTickContainer& ticks, std::int64_t nowMs, std::int64_t feedStartMs, std::int64_t staleAfterMs);
  bool RowStale(int dataRow) const;

  void ClearData() override;
  void GetCellColor(int col, int row, bool selected, TCellLook& look) const override;

 private:
  std::vector<char> stale_;
};
