#pragma once
// The new-order dialog: a market order on its market page (a click on the sell or buy price),
// or a pending limit or stop entry on its pending page, with lots and amount, optional stop
// and limit distances, the margin estimate and the product's distance rules. The posted order
// waits on the waiting page for its result, then shows success or failure.
#include <QCheckBox>
#include <QRadioButton>
#include <string>

#include "model/UCustBillItem.h"
#include "views/UOrderDlgEx.h"
#include "views/UPricePanel.h"
#include "views/UPriceSpinEdit.h"

class TfrmOrderNewDlgEx : public TfrmOrderDlgEx {
 public:
  explicit TfrmOrderNewDlgEx(TTerminalContext& context, QWidget* parent = nullptr);

  // Register with the trading operations, initialise for the symbol, show the market or
  // pending page and run modally; true when the dialog ends with OK (the order was done).
  bool ShowMarketOrder(const std::string& symbol);
  bool ShowPendingOrder(const std::string& symbol);
  // The same without running (tests, screenshots); false when the symbol has no product.
  bool OpenMarketOrder(const std::string& symbol);
  bool OpenPendingOrder(const std::string& symbol);

  // Composes, validates and posts the order of the current order page; side 0 sells, 1 buys.
  // False when it was refused here (fields marked) or sending failed at once.
  bool Submit(std::int32_t side);
  // The order as last composed.
  const TCustBillItem& Order() const { return order_; }

  void QuoteArrived(const TQuoteRecord& quote) override;

 protected:
  void BackToOrderPage() override;
  void OrderDone(const TOrderResult& result) override;

 private:
  struct TPendingRule {
    bool Sell;
    bool FirstKind;  // "止盈" (limit side); else "止损"
  };

  void BuildMarketPage();
  void BuildPendingPage();
  bool InitSymbol(const std::string& symbol);
  void ShowPrices(double bid, double ask);
  void QtyChanged();
  void Qty2Changed();
  void SideChosen(bool sell);
  void PendTypeChanged();
  // Moves the requested price to the nearest allowed one of the side and kind.
  void MoveRequestedPrice(const TPendingRule& rule);
  bool Compose(std::int32_t side, bool market, const TProductItem& product);
  bool ReadInputs(bool market, double& lots, double& stopDistance, double& limitDistance, double& price);
  bool Validate(bool market, const TProductItem& product);
  void MarkOnly(QWidget* field);

  // Market page.
  QWidget* tbsMO;
  QComboBox* cmbQty;
  QLineEdit* edtAmount;
  QCheckBox* chbStop;
  TPriceSpinEdit* edtStop;
  QLineEdit* edtStopHint;
  QCheckBox* chbLimit;
  TPriceSpinEdit* edtLimit;
  QLineEdit* edtLimitHint;
  QLineEdit* sEdit1;
  TPricePanel* sPanel3;
  TPricePanel* sPanel4;
  QLabel* Label17;
  QLabel* Label21;
  QLabel* Label5;
  // Pending page.
  QWidget* tbsPend;
  QRadioButton* rbSell;
  QRadioButton* rbBuy;
  QComboBox* cmbPendType;
  TPriceSpinEdit* edtStopLimit;
  QLineEdit* edtStopLimitHint;
  QComboBox* cmbQty2;
  QLineEdit* edtAmount2;
  QCheckBox* chbStop2;
  TPriceSpinEdit* edtStop2;
  QLineEdit* edtStopHint2;
  QCheckBox* chbLimit2;
  TPriceSpinEdit* edtLimit2;
  QLineEdit* edtLimitHint2;
  QPushButton* AdvGlowButton4;
  QPushButton* AdvGlowButton6;
  QLabel* Label23;

  std::string symbol_;
  TStringList qtyList_;
  TCustBillItem order_;
};

// The margin estimate "sell / buy CNY" of amount units at the product's prices.
std::string MarginEstimate(const TProductItem& product, double amount);
