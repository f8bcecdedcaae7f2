/*
 * Shows open positions from the bound bill collection, one data row per bill plus a last summary
 * row with the account figures in one merged cell. Refresh rebuilds the rows under the grid's
 * recursive lock, recording each row's bill id, stype and symbol and grouping row indexes by
 * symbol. UpdateTick and UpdateSummary only mark rows or the summary dirty and ask for one repaint
 * per paint; PrepareCells, run before painting, then formats close price, margin, profit and the
 * summary text. Double clicks and row selection turn a row back into its recorded bill id for the
 * event handlers.
 */
#include "UQJOrderGridS.h"

#include <algorithm>

#include "core/ToolsUtils.h"
#include "core/UGbk.h"
#include "model/UCustBillItem.h"
#include "model/UCustomers.h"
#include "model/UProducts.h"
#include "model/UQuoteRecord.h"
#include "views/UGridFormats.h"

namespace {

enum TOrderColumn {
  kColBill, kColName, kColSide, kColLots, kColOpenPrice, kColClosePrice, kColStop, kColLimit,
  kColMargin, kColProfit, kColComm, kColPrms, kColTime, kOrderColumns
};
// Column span of the merged summary cell, starting at data column 0.
constexpr int kSummarySpan = 20;
constexpr TColor kSummaryBackground = 0x808080;

}  // namespace

const char* DefaultAccountSummaryFormat() {
  return " 可支配余额 %1  可用预付款 %2  已用预付款 %3  浮动盈亏 %4  加工费 %5  仓息 %6";
}

QString AccountSummaryText(const TCustomerItem& customer, const QString& format) {
  // arg with six strings fills %1 to %6 in order: equity and usable margin as money, the other
  // four as prices with 2 decimals.
  return QString(format).arg(MoneyCell(false, customer.Equity), MoneyCell(false, customer.usblMrg), PriceCell(2, false, customer.usedMrg),
           PriceCell(2, false, customer.MTMpl), PriceCell(2, false, customer.Comm), PriceCell(2, false, customer.Prms));
}

TQJOrderGridS::TQJOrderGridS(QWidget* parent) : TQJColGrid("TQJOrderGridS", parent) {
  SetDataColCount(kOrderColumns);
  const int widths[kOrderColumns] = {80, 60, 40, 50, 55, 55, 55, 55, 50, 50, 55, 55, 130};
  for (int c = 0; c < kOrderColumns; ++c) {
    Column(c).Width = widths[c];
    Column(c).Alignment = c <= kColName ? Qt::AlignLeft : Qt::AlignRight;
    Column(c).HeaderAlignment = Column(c).Alignment;
  }
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  BandsActive = true;
  ApplyColumnWidths(0);
  // Before any bills are bound the grid holds the summary row alone.
  SetDataRowCount(1);
}

void TQJOrderGridS::BindBills(TCustBills& bills) {
  bills_ = &bills;
  Refresh();
}

void TQJOrderGridS::BindCustomer(TCustomerItem& customer) {
  customer_ = &customer;
  Refresh();
}

const QString& TQJOrderGridS::SideTextOf(int itype) {
  // Both texts are looked up once, on first use; itype 0 reads as the sell text and any other
  // value as the buy text.
  if (sellText_.isEmpty()) {
    sellText_ = SideText(*this, 0);
    buyText_ = SideText(*this, 1);
  }
  return itype == 0 ? sellText_ : buyText_;
}

void TQJOrderGridS::Refresh() {
  bool anyBill = false;
  {
    std::lock_guard lock(lock_);
    BeginUpdate();
    ClearData();
    if (bills_ != nullptr) {
      TCollectionLock collectionLock(*bills_);
      rows_.reserve(static_cast<std::size_t>(bills_->Count()));
      // rows_ keeps what each row showed at this refresh; PrepareCells checks bill ids against it.
      for (const TCustBillItem& bill : *bills_) rows_.push_back({bill.BillId, bill.stype, bill.Symbol});
      // One row more than there are bills: the last, at index Count(), is the summary row.
      SetDataRowCount(bills_->Count() + 1);
      for (int i = 0; i < bills_->Count(); ++i) FillRow(i, *bills_->Items(i));
    } else {
      SetDataRowCount(1);
    }
    liveDirty_.assign(rows_.size(), 0);
    // Groups row indexes by symbol, compared with SameText: bills at rows 0 and 2 of one symbol
    // and row 1 of another give two entries, {first, {0, 2}} and {second, {1}}.
    for (std::size_t i = 0; i < rows_.size(); ++i) {
      auto entry = std::find_if(symbolRows_.begin(), symbolRows_.end(),
                                [&](const auto& e) { return SameText(e.first, rows_[i].symbol); });
      if (entry == symbolRows_.end()) entry = symbolRows_.insert(symbolRows_.end(), {rows_[i].symbol, {}});
      entry->second.push_back(static_cast<int>(i));
    }
    UpdateSummary();
    // Formats the summary marked by UpdateSummary now, so its text is in the cell before the
    // columns are fitted.
    PrepareCells();
    FitColumnsToContents();
    EndUpdate();
    anyBill = !rows_.empty();
  }
  // The first row is selected and reported only after the lock is released; with no bills nothing
  // is selected.
  if (anyBill) {
    SelectFirstRowQuietly();
    DataRowSelected(0);
  }
}

void TQJOrderGridS::FillRow(int index, const TCustBillItem& bill) {
  TProductItem* product = Products ? Products->ProductBySymbol(bill.Symbol) : nullptr;
  // Out-of-range indexes and bills whose symbol has no product write nothing, leaving the row
  // blank after the clear.
  if (index < 0 || index >= DataRowCount() || product == nullptr) return;
  const int digits = product->Digit;
  SetDataCell(kColBill, index, bill.BillId);
  SetDataCell(kColName, index, product->sName);
  SetDataCellText(kColSide, index, SideTextOf(bill.itype));
  SetDataCellText(kColLots, index, LotsCell(*Products, bill.Symbol, static_cast<double>(bill.OpenAmount()), false));
  SetDataCellText(kColOpenPrice, index, PriceCell(digits, false, bill.OpenPrice));
  SetDataCellText(kColClosePrice, index, PriceCell(digits, true, bill.ClosePrice));
  SetDataCellText(kColStop, index, PriceCell(digits, true, bill.Stop));
  SetDataCellText(kColLimit, index, PriceCell(digits, true, bill.Limit));
  SetDataCellText(kColMargin, index, MoneyCell(false, bill.usedMrg));
  SetDataCellText(kColProfit, index, MoneyCell(false, bill.MTMpl));
  SetDataCellText(kColComm, index, MoneyCell(false, bill.Comm));
  SetDataCellText(kColPrms, index, MoneyCell(false, bill.Prms));
  SetDataCellText(kColTime, index, DateTimeCell(bill.dtOpen, false));
}

void TQJOrderGridS::UpdateSummary() {
  const int row = SummaryRow();
  // Merges only when not yet merged, so repeated calls keep a single merge; the merge is made even
  // without a customer.
  if (columnSpan(row, 0) == 1) MergeDataCells(0, row, kSummarySpan, 1);
  if (customer_ == nullptr) return;
  summaryDirty_ = true;
  // Only marks the summary; its text is formatted in PrepareCells before the next paint.
  InvalidateOncePerPaint(summaryRepaintAsked_, row, 0, row, 0);
}

void TQJOrderGridS::UpdateTick(const TQuoteRecord& quote) {
  std::lock_guard lock(lock_);
  const std::string_view symbol = quote.SymbolText();
  // symbolRows_ holds one entry per symbol, so the first match marks all its rows and ends the
  // search; a symbol with no open bill changes nothing.
  for (const auto& [rowSymbol, indexes] : symbolRows_) {
    if (!SameText(rowSymbol, symbol)) continue;
    for (int i : indexes) liveDirty_[static_cast<std::size_t>(i)] = 1;
    anyLiveDirty_ = true;
    // The live columns of every bill: by the next frame most symbols have quoted anyway.
    InvalidateOncePerPaint(liveRepaintAsked_, 0, kColClosePrice, SummaryRow() - 1, kColProfit);
    return;
  }
}

void TQJOrderGridS::PrepareCells() {
  // With nothing marked it returns without taking the lock.
  if (!anyLiveDirty_ && !summaryDirty_) return;
  std::lock_guard lock(lock_);
  if (anyLiveDirty_ && bills_ != nullptr && Products != nullptr) {
    TCollectionLock collectionLock(*bills_);
    // Bounded by both the live list and the rows of the last refresh, so neither liveDirty_ nor
    // rows_ is read past its end.
    const int count = std::min(bills_->Count(), static_cast<int>(rows_.size()));
    for (int i = 0; i < count; ++i) {
      if (!liveDirty_[static_cast<std::size_t>(i)]) continue;
      // The mark is cleared before the checks, so a skipped row waits for its symbol's next quote.
      liveDirty_[static_cast<std::size_t>(i)] = 0;
      const TCustBillItem& bill = *bills_->Items(i);
      // A list changed since the last refresh never writes one bill's figures into another's row.
      if (bill.BillId != rows_[static_cast<std::size_t>(i)].billId) continue;
      const TProductItem* product = Products->ProductBySymbol(bill.Symbol);
      if (product == nullptr) continue;
      // Quiet writes: UpdateTick already asked for the repaint, and this runs on the way to
      // painting.
      WriteCellQuietly(kColClosePrice, i, PriceCell(product->Digit, true, bill.ClosePrice));
      WriteCellQuietly(kColMargin, i, MoneyCell(false, bill.usedMrg));
      WriteCellQuietly(kColProfit, i, MoneyCell(false, bill.MTMpl));
    }
  }
  anyLiveDirty_ = false;
  // The pattern comes from the resource table's SummaryLine key, falling back to the built-in
  // default converted to GBK.
  if (summaryDirty_ && customer_ != nullptr) WriteCellQuietly(0, SummaryRow(), AccountSummaryText(*customer_, GbkToQString(ClassResText("SummaryLine", Utf8ToGbk(DefaultAccountSummaryFormat())))));
  summaryDirty_ = false;
}

void TQJOrderGridS::ClearData() {
  std::lock_guard lock(lock_);
  // Undoes the summary merge before the base clears the cells; the per-row state goes too, leaving
  // SummaryRow at 0.
  SplitAllCells();
  TQJColGrid::ClearData();
  rows_.clear();
  symbolRows_.clear();
  liveDirty_.clear();
  anyLiveDirty_ = false;
  summaryDirty_ = false;
}

void TQJOrderGridS::DataCellDblClick(int dataRow, int dataCol) {
  // The summary row and anything past it have no bill and raise nothing.
  if (dataRow < 0 || dataRow >= static_cast<int>(rows_.size())) return;
  const std::string billId = rows_[static_cast<std::size_t>(dataRow)].billId;
  // Stop and limit columns ask to edit that level of the bill; any other column asks to close the
  // bill.
  if (dataCol == kColStop || dataCol == kColLimit) {
    if (OnBillStopLimit) OnBillStopLimit(this, billId, dataCol == kColStop ? TTradePendType::tpStop : TTradePendType::tpLimit);
    return;
  }
  if (OnBillCloseTradeEvent) OnBillCloseTradeEvent(this, billId);
}

void TQJOrderGridS::DataRowSelected(int dataRow) {
  if (dataRow < 0 || dataRow >= static_cast<int>(rows_.size()) || !OnBillSelected) return;
  const TOrderRow row = rows_[static_cast<std::size_t>(dataRow)];
  OnBillSelected(this, row.billId, row.stype);
}

void TQJOrderGridS::ApplyLook() {
  TQJColGrid::ApplyLook();
  // Set after the base look, so these replace any value it gave.
  SelectionColor = 0xF8CF94;
  SetFontSize(9);
}

void TQJOrderGridS::LoadTitles() {
  LoadColumnTitles({"订单", "商品", "类型", "数量", "建仓价", "平仓价", "止损", "止盈", "保证金", "利润", "加工费",
                    "利息", "时间"});
}

void TQJOrderGridS::GetCellColor(int col, int row, bool selected, TCellLook& look) const {
  TQJColGrid::GetCellColor(col, row, selected, look);
  // row is in grid coordinates; subtracting the fixed rows gives the data row compared with the
  // summary row.
  if (row - FixedRows() != SummaryRow()) return;
  look.Background = ColorFromTColor(kSummaryBackground);
  look.Text = palette().color(QPalette::WindowText);
  look.Bold = true;
}
