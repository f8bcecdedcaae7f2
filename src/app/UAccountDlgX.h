#pragma once
// The account summary: the customer's figures, kept current while quotes move the account.
#include <QLineEdit>
#include <QPushButton>

#include "views/UBaseDlgEx.h"

class TfrmAccountDlgX : public TfrmBaseDlgEx {
 public:
  explicit TfrmAccountDlgX(TTerminalContext& context, QWidget* parent = nullptr);

  void InitControls() override;
  void QuoteArrived(const TQuoteRecord& quote) override;
  // Fills the edits from the customer's account.
  void ShowAccount();

 private:
  QLineEdit* edtAccount;
  QLineEdit* edtName;
  QLineEdit* edtComm;
  QLineEdit* edtPrm;
  QLineEdit* edtMt;
  QLineEdit* edtNet;
  QLineEdit* edtTrades;
  QLineEdit* edtBalance;
  QLineEdit* edtEquity;
  QLineEdit* edtusedMrg;
  QLineEdit* edtusedMrgScale;
  QLineEdit* edtusblMrg;
  QLineEdit* edtusblMrgScale;
  QLineEdit* edtMC;
  QPushButton* Button1;
};

// Runs the account summary modally.
void ShowAccountInfo(TTerminalContext& context, QWidget* parent = nullptr);
