#pragma once
// The account as label/value rows: balance, equity, P/L, margins and the risk ratio.
#include <mutex>

#include "views/UQJColGrid.h"

class TCustomerItem;

class TQJAccountInfoGrid : public TQJColGrid {
 public:
  explicit TQJAccountInfoGrid(QWidget* parent = nullptr);

  void BindCustomer(TCustomerItem& customer);
  void Refresh();
  // Called on every quote.
  void UpdateValues();
  void LoadTitles() override;
  void GetCellColor(int col, int row, bool selected, TCellLook& look) const override;

 protected:
  // The values are formatted once per paint, not once per quote.
  void PrepareCells() override;

 private:
  void WriteValues();
  bool valuesDirty_ = false;
  unsigned repaintAsked_ = 0;

  TCustomerItem* customer_ = nullptr;
  std::recursive_mutex lock_;
};
