/*
 * Shows one bound customer in seven label/value rows with no header row. Row 0 pairs the customer
 * id with the first name, and rows 1 to 6 pair resource labels with money values. Refresh writes
 * everything at once and fits the columns. UpdateValues only marks the values dirty and asks for
 * one repaint of column 1 per paint; PrepareCells formats them when the grid is painted or read.
 */
#include "UQJAccountInfoGrid.h"

#include "core/UGbk.h"
#include "model/UCustomers.h"
#include "views/UGridFormats.h"

namespace {

constexpr int kAccountRows = 7;

}  // namespace

TQJAccountInfoGrid::TQJAccountInfoGrid(QWidget* parent) : TQJColGrid("TQJAccountInfoGrid", parent) {
  SetFixedRows(0);
  SetDataColCount(2);
  SetDataRowCount(kAccountRows);
  Column(0).Width = 105;
  Column(0).Alignment = Qt::AlignLeft;
  Column(1).Width = 110;
  Column(1).Alignment = Qt::AlignRight;
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Two columns of 105 and 110 plus the extra 2 make the widget 217 pixels wide.
  ApplyColumnWidths(2);
}

void TQJAccountInfoGrid::BindCustomer(TCustomerItem& customer) {
  customer_ = &customer;
  Refresh();
}

void TQJAccountInfoGrid::Refresh() {
  // The recursive mutex guards customer_ and the dirty flag across Refresh, UpdateValues and
  // PrepareCells.
  std::lock_guard lock(lock_);
  if (customer_ == nullptr) return;
  BeginUpdate();
  SetDataCell(0, 0, customer_->CustId);
  WriteValues();
  FitColumnsToContents();
  EndUpdate();
}

void TQJAccountInfoGrid::UpdateValues() {
  std::lock_guard lock(lock_);
  if (customer_ == nullptr) return;
  valuesDirty_ = true;
  InvalidateOncePerPaint(repaintAsked_, 0, 1, DataRowCount() - 1, 1);
}

void TQJAccountInfoGrid::PrepareCells() {
  if (!valuesDirty_) return;
  std::lock_guard lock(lock_);
  valuesDirty_ = false;
  if (customer_ != nullptr) WriteValues();
}

void TQJAccountInfoGrid::WriteValues() {
  const TCustomerItem& c = *customer_;
  WriteCellQuietly(1, 0, GbkToQString(c.FirstName));
  WriteCellQuietly(1, 1, MoneyCell(false, c.Balance));
  WriteCellQuietly(1, 2, MoneyCell(false, c.Equity));
  WriteCellQuietly(1, 3, MoneyCell(false, c.MTMpl));
  WriteCellQuietly(1, 4, MoneyCell(false, c.usedMrg));
  WriteCellQuietly(1, 5, MoneyCell(false, c.usblMrg));
  WriteCellQuietly(1, 6, MoneyCell(false, c.MarginLevel()) + QLatin1Char('%'));
}

void TQJAccountInfoGrid::LoadTitles() {
  static const char* const kLabels[] = {"余额", "净值", "盈亏", "已用保证金", "可用保证金", "风险率"};
  // The labels go to rows 1 to 6 under keys TitleKey(1) to TitleKey(6). The built-in defaults are
  // converted with Utf8ToGbk before being passed as the resource default.
  for (int n = 1; n <= 6; ++n) SetDataCell(0, n, ClassResText(TitleKey(n), Utf8ToGbk(kLabels[n - 1])));
}

void TQJAccountInfoGrid::GetCellColor(int col, int row, bool selected, TCellLook& look) const {
  TQJColGrid::GetCellColor(col, row, selected, look);
  if (row == 0 || col == 0) look.Bold = true;
}
