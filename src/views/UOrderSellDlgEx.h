#pragma once
// The close/modify dialog of one open position: on its market-close page all or part of the
// position is closed at the current price (a "CT" order posted, its result awaited as the
// new-order dialog awaits one); on its modify page the position's stop-loss and take-profit
// prices are changed and confirmed at once.
#include <QCheckBox>
#include <string>

#include "model/UCustBillItem.h"
#include "views/UOrderDlgEx.h"
#include "views/UPricePanel.h"
#include "views/UPriceSpinEdit.h"

class TfrmOrderSellDlgEx : public TfrmOrderDlgEx {
 public:
  explicit TfrmOrderSellDlgEx(TTerminalContext& context, QWidget* parent = nullptr);

  // Finds the position in the open list (false, nothing shown, when it is missing), fills the
  // controls, shows the market-close or modify page and runs modally; true on OK.
  bool ShowCloseOrder(const std::string& billId);
  bool ShowModifyOrder(const std::string& billId);
  // The same without running (tests, screenshots).
  bool OpenCloseOrder(const std::string& billId);
  bool OpenModifyOrder(const std::string& billId);

  // Posts the closing order for the lots in cmbQty; false when refused here or not sent.
  bool Close();
  // Sends the changed stop and limit; false when nothing was sent or the server refused.
  bool Modify();
  const TCustBillItem& ClosingOrder() const { return closing_; }

  void QuoteArrived(const TQuoteRecord& quote) override;

 protected:
  void BackToOrderPage() override;
  void OrderDone(const TOrderResult& result) override;

 private:
  void BuildClosePage();
  void BuildModifyPage();
  bool Open(const std::string& billId);
  // The position as the open list holds it now, or null once a push removed it.
  TCustBillItem* Position() const;
  void Fill(const TCustBillItem& position);
  void ShowClosingPrice();
  void QtyChanged();
  void BoxTicked(bool stop, bool ticked);
  // The box's price when ticked, else 0; false (field marked, user told) for bad text.
  bool ReadPrice(QCheckBox* box, TPriceSpinEdit* edit, const std::string& name, double& price);

  // Market-close page.
  QWidget* tbsCT;
  QLineEdit* sEdit2;
  QComboBox* cmbBS;
  QLineEdit* sEdit5;
  QLineEdit* sEdit1;
  QComboBox* cmbQty;
  QLineEdit* edtAmount;
  TPricePanel* AdvPanel2;
  QLabel* Label5;
  // Modify page.
  QWidget* tbsUpdate;
  QLineEdit* sEdit3;
  QComboBox* cmbBS2;
  QLineEdit* sEdit4;
  QComboBox* cmbQty2;
  QCheckBox* chbStop;
  TPriceSpinEdit* edtStop;
  QLineEdit* edtStopHint;
  QCheckBox* chbLimit;
  TPriceSpinEdit* edtLimit;
  QLineEdit* edtLimitHint;
  QPushButton* AdvGlowButton4;
  QPushButton* AdvGlowButton6;
  QLabel* Label23;

  std::string billId_;
  // The position as it was when the close was posted (a full close removes it from the list).
  TCustBillItem position_;
  TCustBillItem closing_;
  double maxLots_ = 0.0;
};
