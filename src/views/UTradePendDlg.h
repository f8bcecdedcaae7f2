#pragma once
// The pending-order dialog: change the stop-loss and take-profit of a pending order within
// their bounds, or cancel the order. The caller shows the order receipt after an OK result.
#include <QPushButton>
#include <string>

#include "views/UBaseDlgEx.h"
#include "views/UPriceSpinEdit.h"

class TCustBillItem;

// What the order receipt shows after a pending order was modified or cancelled.
struct TOrderReceiptValues {
  std::string BillId;
  std::string Title;  // GBK
  std::int32_t Qty = 0;
  double Price = 0.0;
};

class TfrmTradePendDlg : public TfrmTradeBaseDlg {
 public:
  explicit TfrmTradePendDlg(TTerminalContext& context, QWidget* parent = nullptr);

  // Opens the dialog for the pending order and runs it modally; true when the order was
  // modified or cancelled, with the receipt values. A bill number that is not in the pending
  // list gives false and errorText "not Found Bill" without showing anything.
  bool EditPendingOrder(const std::string& billId, TOrderReceiptValues& receipt, std::string& errorText);
  // The same without running: fills the controls for the bill (false when it is missing).
  bool OpenPendingOrder(const std::string& billId);
  const TOrderReceiptValues& Receipt() const { return receipt_; }

  void InitControls() override;
  void ProductChanged() override;

  // Stop checked before limit; the first refused field turns red. A field of 0 means none.
  bool ValidateStopLimit(std::string& message);

 private:
  void FillControls(const TCustBillItem& bill);
  void ModifyClicked();
  void DeleteClicked();
  // The bill as the pending list holds it now, or null once a push removed it.
  TCustBillItem* Bill() const;
  void Finish(const std::string& title, const TCustBillItem& sent);

  QComboBox* cmbBS2;
  QLineEdit* edtOpenPrice;
  TPriceSpinEdit* edtStop2;
  TPriceSpinEdit* edtLimit2;
  QLineEdit* edtStopHint;
  QLineEdit* edtLimitHint;
  QPushButton* btnSubmit2;
  QPushButton* btnSubmit6;
  QPushButton* btnCancel2;

  std::string billId_;
  bool isSell_ = false;
  double stopBound_ = 0.0;
  double limitBound_ = 0.0;
  TOrderReceiptValues receipt_;
};

// The bound hint: "<= " or ">= " and the bound with the product's digits.
QString BoundHint(bool isMinimum, int digit, double bound);
