#pragma once
// Open positions, one row per bill, and a summary row with the account figures. The live
// columns follow the quotes; double clicks ask to close a bill or to edit its stop or limit.
#include <mutex>
#include <string>
#include <vector>

#include "views/UQJColGrid.h"
#include "views/UViewEvents.h"

class TCustBills;
class TCustBillItem;
class TCustomerItem;
class TProducts;
struct TQuoteRecord;

class TQJOrderGridS : public TQJColGrid {
 public:
  explicit TQJOrderGridS(QWidget* parent = nullptr);

  TOnBillEvent OnBillCloseTradeEvent;
  TOnBillStopLimit OnBillStopLimit;
  TOnBillSelectedEvent OnBillSelected;
  // The data module's products (not owned), assigned before the titles are loaded.
  TProducts* Products = nullptr;

  void BindBills(TCustBills& bills);
  void BindCustomer(TCustomerItem& customer);
  void Refresh();
  void UpdateSummary();
  void UpdateTick(const TQuoteRecord& quote);
  // The data row of the summary.
  int SummaryRow() const { return static_cast<int>(rows_.size()); }

  void ClearData() override;
  void DataCellDblClick(int dataRow, int dataCol) override;
  void DataRowSelected(int dataRow) override;
  void ApplyLook() override;
  void LoadTitles() override;
  void GetCellColor(int col, int row, bool selected, TCellLook& look) const override;

 protected:
  void PrepareCells() override;

 private:
  // What a row shows of its bill, fixed at the last refresh.
  struct TOrderRow {
    std::string billId;
    std::string stype;
    std::string symbol;
  };
  void FillRow(int index, const TCustBillItem& bill);
  const QString& SideTextOf(int itype);

  TCustBills* bills_ = nullptr;
  TCustomerItem* customer_ = nullptr;
  std::vector<TOrderRow> rows_;
  // Rows of each symbol, for the quotes; the live figures of marked rows and the summary are
  // formatted once per paint, not once per quote.
  std::vector<std::pair<std::string, std::vector<int>>> symbolRows_;
  std::vector<char> liveDirty_;
  bool anyLiveDirty_ = false;
  bool summaryDirty_ = false;
  unsigned liveRepaintAsked_ = 0;
  unsigned summaryRepaintAsked_ = 0;
  QString sellText_, buyText_;
  std::recursive_mutex lock_;
};

// The summary line of an account, as the open-order grid shows it.
// The summary row's pattern: %1 to %6 are disposable balance, usable and used margin, floating
// profit, commission and swap.
const char* DefaultAccountSummaryFormat();
QString AccountSummaryText(const TCustomerItem& customer, const QString& format);
