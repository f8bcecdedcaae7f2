/*
 * Greys the quote rows of products that stopped quoting. MarkStaleRows rebuilds one flag per data
 * row, and GetCellColor reads those flags when painting.
 */
#include "app/UStaleQuoteGrid.h"

#include "model/UProducts.h"
#include "net/UTickContainer.h"

void TStaleQuoteGrid::MarkStaleRows(TProducts& products, TTickContainer& ticks, std::int64_t nowMs,
                                    std::int64_t feedStartMs, std::int64_t staleAfterMs) {
  std::vector<char> stale(static_cast<std::size_t>(DataRowCount()), 0);
  const TCollectionLock lock(products);
  for (const TProductItem& product : products) {
    const int row = FindRow(product.Symbol);
    TSymbolTicks* item = nullptr;
    if (row < 0 || row >= DataRowCount() || !ticks.FindSymbol(product.Symbol, item)) continue;
    const std::int64_t last = item->LastTickTime();
    // A symbol with no tick yet is timed from the feed start, and a zero start leaves the row
    // fresh. For example, now 70000, since 5000 and staleAfter 60000 give 65000 > 60000, so the
    // row is stale.
    const std::int64_t since = last != 0 ? last : feedStartMs;
    stale[static_cast<std::size_t>(row)] = since != 0 && nowMs - since > staleAfterMs;
  }
  // Comparing the whole vector skips the repaint when no row changed.
  if (stale == stale_) return;
  stale_ = std::move(stale);
  viewport()->update();
}

bool TStaleQuoteGrid::RowStale(int dataRow) const {
  return dataRow >= 0 && static_cast<std::size_t>(dataRow) < stale_.size() && stale_[static_cast<std::size_t>(dataRow)];
}

void TStaleQuoteGrid::ClearData() {
  stale_.clear();
  TQJRateGrid::ClearData();
}

void TStaleQuoteGrid::GetCellColor(int col, int row, bool selected, TCellLook& look) const {
  TQJRateGrid::GetCellColor(col, row, selected, look);
  // Grid rows count the fixed header rows, so they are shifted to data rows first.
  if (RowStale(row - FixedRows())) look.Text = ColorFromTColor(kColorInactiveText);
}
