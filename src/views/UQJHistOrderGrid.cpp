/*
 * Lists closed trades from the bound history collection, one row per trade in thirteen columns.
 * BindHistory stores the collection and refills at once; Refresh rebuilds every row under the
 * collection's lock inside one bulk update, and FillRow formats each field through the shared grid
 * formatters. An arrow picture in the bill column marks profit or loss, drawn at the size
 * PictureSize gives.
 */
#include "UQJHistOrderGrid.h"

#include "model/UCustBillItem.h"
#include "model/UProducts.h"
#include "views/UGridFormats.h"

namespace {

// Data column order; kHistColumns is the count, 13, and sizes both the width table and the list of
// default titles.
enum THistColumn {
  kColBill, kColName, kColSide, kColLots, kColOpenTime, kColOpenPrice, kColStop, kColLimit, kColCloseTime,
  kColClosePrice, kColProfit, kColComm, kColPrms, kHistColumns
};

}  // namespace

TQJHistOrderGrid::TQJHistOrderGrid(QWidget* parent) : TQJColGrid("TQJHistOrderGrid", parent) {
  SetDataColCount(kHistColumns);
  const int widths[kHistColumns] = {80, 60, 40, 50, 100, 55, 55, 55, 100, 50, 83, 50, 50};
  for (int c = 0; c < kHistColumns; ++c) {
    Column(c).Width = widths[c];
    // Bill and name, columns 0 and 1, align left; every figure from the side column on aligns
    // right, and each title follows its column.
    Column(c).Alignment = c <= kColName ? Qt::AlignLeft : Qt::AlignRight;
    Column(c).HeaderAlignment = Column(c).Alignment;
  }
  BandsActive = true;
  // The grid width recorded is the sum of the column widths plus 5 pixels.
  ApplyColumnWidths(5);
}

void TQJHistOrderGrid::BindHistory(TCustHistorys& historys) {
  historys_ = &historys;
  Refresh();
}

void TQJHistOrderGrid::Refresh() {
  BeginUpdate();
  ClearData();
  if (historys_ != nullptr) {
    TCollectionLock lock(*historys_);
    // The row count is set from the collection before any row is filled, so every index FillRow
    // writes exists.
    SetDataRowCount(historys_->Count());
    for (int i = 0; i < historys_->Count(); ++i) FillRow(i, *historys_->Items(i));
    FitColumnsToContents();
  }
  EndUpdate();
}

void TQJHistOrderGrid::FillRow(int index, const TCustHistoryItem& item) {
  TProductItem* product = Products ? Products->ProductBySymbol(item.SYMBOL) : nullptr;
  // With no products set, or a symbol not among them, nothing is written and the row stays blank.
  if (product == nullptr) return;
  const int digits = product->Digit;
  SetDataCell(kColBill, index, item.OPENBILLID);
  // Exactly zero counts as profit.
  SetDataCellPicture(kColBill, index, item.MTMPL >= 0 ? QStringLiteral("arrow_up") : QStringLiteral("arrow_down"));
  SetDataCell(kColName, index, product->sName);
  SetDataCellText(kColSide, index, SideText(*this, item.ITYPE));
  SetDataCellText(kColLots, index, LotsCell(*Products, item.SYMBOL, item.AMOUNT, true));
  SetDataCellText(kColOpenTime, index, DateTimeCell(item.OPENDT, true));
  SetDataCellText(kColOpenPrice, index, GroupedPriceCell(digits, false, item.OPENPRICE));
  SetDataCellText(kColStop, index, GroupedPriceCell(digits, true, item.Stop));
  SetDataCellText(kColLimit, index, GroupedPriceCell(digits, true, item.Limit));
  SetDataCellText(kColCloseTime, index, DateTimeCell(item.CLOSEDT, true));
  SetDataCellText(kColClosePrice, index, GroupedPriceCell(digits, true, item.CLOSEPRICE));
  SetDataCellText(kColProfit, index, MoneyCell(false, item.MTMPL));
  SetDataCellText(kColComm, index, MoneyCell(true, item.Comm));
  SetDataCellText(kColPrms, index, MoneyCell(true, item.Prms));
}

void TQJHistOrderGrid::LoadTitles() {
  // Defaults are in THistColumn order, one per column.
  LoadColumnTitles({"订单", "商品", "类型", "数量", "开仓时间", "建仓价", "止损", "止盈", "平仓时间", "平仓价",
                    "利润", "加工费", "利息"});
}

// Every picture of this grid, both arrows included, is drawn 12 by 12 pixels.
QSize TQJHistOrderGrid::PictureSize(const QString&) const { return {12, 12}; }
