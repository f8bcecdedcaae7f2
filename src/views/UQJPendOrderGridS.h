#pragma once
// Pending stop and limit entry orders; a double click asks for the pending-order view.
#include <mutex>
#include <string>
#include <vector>

#include "views/UQJColGrid.h"
#include "views/UViewEvents.h"

class TCustBills;
class TCustBillItem;
class TProducts;

class TQJPendOrderGridS : public TQJColGrid {
 public:
  explicit TQJPendOrderGridS(QWidget* parent = nullptr);

  TOnBillEvent OnBillPendViewEvent;
  TProducts* Products = nullptr;

  void BindBills(TCustBills& bills);
  void Refresh();

  void ClearData() override;
  void DataCellDblClick(int dataRow, int dataCol) override;
  void LoadTitles() override;

 private:
  void FillRow(int index, const TCustBillItem& bill);

  TCustBills* bills_ = nullptr;
  std::vector<std::string> billIds_;
  std::recursive_mutex lock_;
};

// The pending type of an order ("BuyES", …) as the user reads it; empty for another stype.
QString PendTypeText(const TQJColGrid& grid, int itype, const std::string& stype);
