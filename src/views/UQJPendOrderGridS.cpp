/*
 * Lists pending entry orders from the bound bill collection, one row per bill, filling bill, name,
 * type, lots, price, stop, limit and time in a thirteen-column layout whose titles match the
 * open-order grid. Refresh rebuilds the rows under a recursive lock inside one bulk update and
 * records each row's bill id in billIds_, in row order. A double click turns a row back into that
 * bill id for the pending-order view.
 */
#include "UQJPendOrderGridS.h"

#include "core/UGbk.h"
#include "model/UCustBillItem.h"
#include "model/UProducts.h"
#include "views/UGridFormats.h"

namespace {

// Only these columns are written; columns 5 and 8 to 11 keep their titles but stay blank.
enum TPendColumn { kColBill = 0, kColName = 1, kColType = 2, kColLots = 3, kColPrice = 4, kColStop = 6, kColLimit = 7,
                   kColTime = 12, kPendColumns = 13 };

}  // namespace

QString PendTypeText(const TQJColGrid& grid, int itype, const std::string& stype) {
  struct TPendType {
    bool buy;
    const char* stype;
    const char* key;
    const char* defaultText;
  };
  // A type is found by side and stype; itype 1 with stype "EL" matches the second entry and reads
  // resource key BuyEL.
  static const TPendType kTypes[] = {
      {true, "ES", "BuyES", "买入止损"},
      {true, "EL", "BuyEL", "买入止盈"},
      {false, "ES", "SellES", "卖出止损"},
      {false, "EL", "SellEL", "卖出止盈"},
  };
  for (const TPendType& type : kTypes) {
    if (type.buy == (itype != 0) && stype == type.stype) {
      // The built-in default is UTF-8, converted to GBK for the resource lookup, and the result
      // converted back to QString.
      return GbkToQString(grid.ResText(type.key, Utf8ToGbk(type.defaultText)));
    }
  }
  // Any stype other than the two listed shows an empty type cell.
  return {};
}

TQJPendOrderGridS::TQJPendOrderGridS(QWidget* parent) : TQJColGrid("TQJPendOrderGridS", parent) {
  SetDataColCount(kPendColumns);
  const int widths[kPendColumns] = {80, 60, 50, 50, 55, 55, 55, 55, 50, 50, 55, 55, 120};
  for (int c = 0; c < kPendColumns; ++c) {
    Column(c).Width = widths[c];
    Column(c).Alignment = c <= kColName ? Qt::AlignLeft : Qt::AlignRight;
    Column(c).HeaderAlignment = Column(c).Alignment;
  }
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  BandsActive = true;
  ApplyColumnWidths(2);
}

void TQJPendOrderGridS::BindBills(TCustBills& bills) {
  bills_ = &bills;
  Refresh();
}

void TQJPendOrderGridS::Refresh() {
  std::lock_guard lock(lock_);
  BeginUpdate();
  ClearData();
  if (bills_ != nullptr) {
    TCollectionLock collectionLock(*bills_);
    SetDataRowCount(bills_->Count());
    for (int i = 0; i < bills_->Count(); ++i) {
      // The id is recorded even when FillRow writes nothing, so billIds_ stays aligned with the
      // rows.
      billIds_.push_back(bills_->Items(i)->BillId);
      FillRow(i, *bills_->Items(i));
    }
    FitColumnsToContents();
  }
  EndUpdate();
}

void TQJPendOrderGridS::FillRow(int index, const TCustBillItem& bill) {
  TProductItem* product = Products ? Products->ProductBySymbol(bill.Symbol) : nullptr;
  if (product == nullptr) return;
  SetDataCell(kColBill, index, bill.BillId);
  SetDataCell(kColName, index, product->sName);
  SetDataCellText(kColType, index, PendTypeText(*this, bill.itype, bill.stype));
  SetDataCellText(kColLots, index, LotsCell(*Products, bill.Symbol, static_cast<double>(bill.OpenAmount()), false));
  SetDataCellText(kColPrice, index, PriceCell(product->Digit, false, bill.OpenPrice));
  SetDataCellText(kColStop, index, PriceCell(product->Digit, true, bill.Stop));
  SetDataCellText(kColLimit, index, PriceCell(product->Digit, true, bill.Limit));
  SetDataCellText(kColTime, index, DateTimeCell(bill.dtOpen, false));
}

void TQJPendOrderGridS::ClearData() {
  std::lock_guard lock(lock_);
  TQJColGrid::ClearData();
  // Emptying billIds_ with the cells keeps double clicks from reaching bills of an earlier
  // refresh.
  billIds_.clear();
}

void TQJPendOrderGridS::DataCellDblClick(int dataRow, int) {
  // The column is ignored; a row outside billIds_ or no handler raises nothing.
  if (dataRow < 0 || dataRow >= static_cast<int>(billIds_.size()) || !OnBillPendViewEvent) return;
  const std::string billId = billIds_[static_cast<std::size_t>(dataRow)];
  OnBillPendViewEvent(this, billId);
}

void TQJPendOrderGridS::LoadTitles() {
  LoadColumnTitles({"订单", "商品", "类型", "数量", "建仓价", "平仓价", "止损", "止盈", "保证金", "利润", "加工费",
                    "利息", "时间"});
}
