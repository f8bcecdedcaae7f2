/*
 * Shows one row per product and flashes its price cells for a short while after each quote.
 * LoadProducts builds the rows from the product collection and starts a 500 ms timer. UpdateTick
 * stores each quote's prices and direction under the recursive row lock and asks for a repaint.
 * PrepareCells turns the stored prices into cell text before a paint, and TimerTick counts each
 * flash down. GetCellColor and PaintCell read the same rows to draw the flash colours and trend
 * triangles, and double clicks and selection go out through the symbol events.
 */
#include "UQJRateGrid.h"

#include <QHeaderView>
#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <cmath>

#include "core/ToolsUtils.h"
#include "model/UProducts.h"
#include "model/UQuoteRecord.h"

namespace {

enum TRateColumn { kColTrend = 0, kColName = 1, kColBid = 2, kColAsk = 3, kColChart = 4, kRateColumns = 5 };
// Flash timing: a quote sets the countdown to 1200, and each 500 ms tick takes 500 off, never
// going below 200. The trace is 1200 → 700 → 200, so the flash shows for two ticks.
constexpr int kFlashMs = 1200;
constexpr int kTimerMs = 500;
// Below this a flash has ended; the countdown rests there while the direction is set.
constexpr int kFlashVisibleMs = 501;
constexpr int kFlashRestMs = 200;
constexpr TColor kBidBackground = 0xFBE6C8;
constexpr TColor kAskBackground = 0xE8E8FF;

QString PriceText(int digits, bool blankZero, double value) {
  return QString::fromLatin1(FormatPrice(digits, blankZero, "", value));
}

// The widest text a price of this size takes: every digit an 8.
QString PriceSample(int digits, double price) {
  // Non-finite prices are sized as 0 so the sample still formats; a price formatted as "1.2345"
  // becomes the sample "8.8888".
  QString sample = PriceText(digits, false, std::isfinite(price) ? std::fabs(price) : 0.0);
  for (QChar& c : sample) {
    if (c.isDigit()) c = QLatin1Char('8');
  }
  return sample;
}

}  // namespace

bool HasNoChart(std::string_view symbol) { return SameText(symbol, "USDCNY") || SameText(symbol, "USDX"); }

TQJRateGrid::TQJRateGrid(QWidget* parent) : TQJColGrid("TQJRateGrid", parent) {
  SetDataColCount(kRateColumns);
  const int widths[kRateColumns] = {16, 90, 50, 50, 25};
  const Qt::Alignment alignments[kRateColumns] = {Qt::AlignHCenter, Qt::AlignLeft, Qt::AlignRight, Qt::AlignRight,
                                                  Qt::AlignHCenter};
  for (int c = 0; c < kRateColumns; ++c) {
    Column(c).Width = widths[c];
    Column(c).Alignment = alignments[c];
    Column(c).HeaderAlignment = Qt::AlignHCenter;
  }
  SetColumnFlicker(kColBid, true);
  SetColumnFlicker(kColAsk, true);
  BandsActive = true;
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  ApplyColumnWidths(2);
  timer_.setInterval(kTimerMs);
  connect(&timer_, &QTimer::timeout, this, [this] { TimerTick(); });
}

TQJRateGrid::~TQJRateGrid() { timer_.stop(); }

const TQJRateGrid::TQuoteRow* TQJRateGrid::Row(int dataRow) const {
  return dataRow >= 0 && dataRow < static_cast<int>(rows_.size()) ? &rows_[static_cast<std::size_t>(dataRow)] : nullptr;
}

void TQJRateGrid::LoadProducts(TProducts& products) {
  products_ = &products;
  {
    // The collection lock is taken before the row lock, and both are held until every cell is
    // filled, so UpdateTick waits instead of finding half-built rows.
    TCollectionLock collectionLock(products);
    std::lock_guard rowLock(rowLock_);
    BeginUpdate();
    ClearData();
    rows_.reserve(static_cast<std::size_t>(products.Count()));
    SetDataRowCount(products.Count());
    for (const TProductItem& product : products) {
      TQuoteRow row;
      row.symbol = product.Symbol;
      row.name = product.sName;
      row.enabled = static_cast<std::uint8_t>(product.State);
      // Clamped to 0..7: a Digit of 9 formats with 7 decimals, and -1 with none.
      row.digits = static_cast<std::uint8_t>(std::clamp(product.Digit, 0, 7));
      rows_.push_back(row);
      const int index = static_cast<int>(rows_.size()) - 1;
      SetDataCell(kColName, index, row.name);
      if (!HasNoChart(row.symbol)) SetDataCellPicture(kColChart, index, QStringLiteral("chart"));
      // Bid and ask columns widen to the widest sample of any product, each sized from the larger
      // of its two prices.
      const QString sample = PriceSample(row.digits, std::max(product.Bid, product.Ask));
      FitColumnTo(kColBid, sample);
      FitColumnTo(kColAsk, sample);
    }
    FitColumnsToContents();
    EndUpdate();
  }
  FlickerActive = true;
  timer_.start();
  // SelectFirstRowQuietly marks the first row; DataRowSelected(0) then records its symbol and
  // raises OnSymbolSelected.
  if (!rows_.empty()) {
    SelectFirstRowQuietly();
    DataRowSelected(0);
  }
}

int TQJRateGrid::FindRow(std::string_view symbol) const {
  std::lock_guard lock(rowLock_);
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (SameText(rows_[i].symbol, symbol)) return static_cast<int>(i);
  }
  return -1;
}

void TQJRateGrid::UpdateTick(const TQuoteRecord& quote) {
  // The mutex is recursive, so FindRow can lock it again inside this lock.
  std::lock_guard lock(rowLock_);
  const int index = FindRow(quote.SymbolText());
  if (index < 0) return;
  TQuoteRow& row = rows_[static_cast<std::size_t>(index)];
  row.direction = quote.Direction;
  row.countdown = kFlashMs;
  // Prices are stored raw and formatted later by PrepareCells, so several quotes between two
  // paints cost one formatting.
  row.bid = quote.Bid;
  row.ask = quote.Ask;
  row.pricesDirty = true;
  anyPricesDirty_ = true;
  // One repaint for the arrow, the prices and their colours.
  InvalidateOncePerPaint(row.repaintAsked, index, kColTrend, index, kColAsk);
}

void TQJRateGrid::PrepareCells() {
  // Returns at once when no quote has come since the last pass; the dirty flags are cleared before
  // the cells are written.
  if (!anyPricesDirty_) return;
  std::lock_guard lock(rowLock_);
  anyPricesDirty_ = false;
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    TQuoteRow& row = rows_[i];
    if (!row.pricesDirty) continue;
    row.pricesDirty = false;
    // A bid of 0 shows as a zero price, an ask of 0 as an empty cell.
    WriteCellQuietly(kColBid, static_cast<int>(i), PriceText(row.digits, false, row.bid));
    WriteCellQuietly(kColAsk, static_cast<int>(i), PriceText(row.digits, true, row.ask));
  }
}

void TQJRateGrid::TimerTick() {
  std::lock_guard lock(rowLock_);
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    TQuoteRow& row = rows_[i];
    // With a direction set, cells are repainted while the countdown was still 501 or more. That
    // includes the tick that drops it to 200, so the flash colour is removed. Rows with direction
    // 0 drop straight to 0 and are repainted once if they were flashing.
    if (row.direction != 0) {
      const bool wasFlashing = row.countdown >= kFlashVisibleMs;
      row.countdown = std::max(row.countdown - kTimerMs, kFlashRestMs);
      if (wasFlashing) InvalidateDataCells(static_cast<int>(i), kColBid, kColAsk);
    } else {
      if (row.countdown >= kFlashVisibleMs) InvalidateDataCells(static_cast<int>(i), kColBid, kColAsk);
      row.countdown = 0;
    }
  }
}

void TQJRateGrid::ClearData() {
  std::lock_guard lock(rowLock_);
  TQJColGrid::ClearData();
  rows_.clear();
  selectedSymbol_.clear();
}

std::int16_t TQJRateGrid::GetRowTrend(int dataRow) const {
  const TQuoteRow* row = Row(dataRow);
  if (row == nullptr) return 0;
  // Out-of-range rows report 0; rows whose enabled value is not 1 report 100 whatever their
  // direction.
  return row->enabled == 1 ? row->direction : 100;
}

void TQJRateGrid::DataCellDblClick(int dataRow, int dataCol) {
  const TQuoteRow* row = Row(dataRow);
  if (row == nullptr || dataRow >= DataRowCount()) return;
  const std::string symbol = row->symbol;
  // With a chart handler set, the chart column only asks for a chart, and not for symbols
  // HasNoChart names. Without a handler, a click there falls through to the trade below with
  // ttAll.
  if (dataCol == kColChart && OnSymbolNewChart) {
    if (!HasNoChart(symbol)) OnSymbolNewChart(this, symbol);
    return;
  }
  if (row->enabled != 0 && OnSymbolTrade) {
    // The bid column sells, the ask column buys, and any other column asks for ttAll.
    const TTradeType type = dataCol == kColBid ? TTradeType::ttSell : dataCol == kColAsk ? TTradeType::ttBuy : TTradeType::ttAll;
    OnSymbolTrade(this, symbol, type);
  }
}

void TQJRateGrid::DataRowSelected(int dataRow) {
  const TQuoteRow* row = Row(dataRow);
  if (row == nullptr) return;
  selectedSymbol_ = row->symbol;
  if (OnSymbolSelected) OnSymbolSelected(this, selectedSymbol_);
}

void TQJRateGrid::ApplyLook() {
  TQJColGrid::ApplyLook();
  SetDefaultRowHeight(30);
  SetFixedRowHeight(18);
  for (int c = 0; c < ColCount(); ++c) {
    Column(c).Font = QFont(QStringLiteral("Arial"), 12, QFont::Bold);
  }
  SelectionColor = 0xF8CF94;
}

void TQJRateGrid::LoadTitles() { LoadColumnTitles({"", "商品", "卖价", "买价", "图表"}); }

void TQJRateGrid::GetCellColor(int col, int row, bool selected, TCellLook& look) const {
  TQJColGrid::GetCellColor(col, row, selected, look);
  // The row argument counts the fixed header rows; subtracting them gives the data row, and header
  // cells find no row.
  const TQuoteRow* quoteRow = Row(row - FixedRows());
  if (quoteRow == nullptr) return;
  if (col == kColBid || col == kColAsk) {
    look.Background = ColorFromTColor(col == kColBid ? kBidBackground : kAskBackground);
    // Flashing means a countdown of 501 or more; a direction below 1, 0 included, takes the down
    // colour.
    if (quoteRow->countdown >= kFlashVisibleMs) {
      // An inverted flash: the trend colour behind the grid's own background colour.
      look.Background = ColorFromTColor(quoteRow->direction < 1 ? FlickerDownColor : FlickerUpColor);
      look.Text = palette().color(QPalette::Base);
    }
  } else if (quoteRow->enabled == 0) {
    look.Text = ColorFromTColor(kColorInactiveText);
  }
}

void TQJRateGrid::PaintCell(QPainter& painter, const QRect& rect, int row, int col) const {
  const TQuoteRow* quoteRow = Row(row - FixedRows());
  // Only the trend column is painted here: a 10-pixel triangle around the cell centre, coloured
  // like the flash of the same direction.
  if (col != kColTrend || quoteRow == nullptr) return;
  const QPoint c = rect.center();
  QPolygon triangle;
  // Before the first quote the row shows a falling triangle.
  if (quoteRow->direction > 0) {
    triangle << QPoint(c.x(), c.y() - 5) << QPoint(c.x() - 5, c.y() + 5) << QPoint(c.x() + 5, c.y() + 5);
  } else {
    triangle << QPoint(c.x() - 5, c.y() - 5) << QPoint(c.x() + 5, c.y() - 5) << QPoint(c.x(), c.y() + 5);
  }
  const QColor colour = ColorFromTColor(quoteRow->direction > 0 ? FlickerUpColor : FlickerDownColor);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(colour);
  painter.setBrush(colour);
  painter.drawPolygon(triangle);
  painter.restore();
}
