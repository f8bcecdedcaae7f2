/*
 * Shows a modal, read-only summary of the current customer's account. The constructor builds
 * fourteen captioned read-only edits from a table, two per row in a four-column grid, and adds a
 * single button that accepts the dialog. InitControls fills the edits and starts quotes. After
 * that, each arriving quote refills them only when the customer is flagged Recalculated.
 */
#include "app/UAccountDlgX.h"

#include <QGridLayout>

#include "core/UGbk.h"
#include "model/UCustomers.h"
#include "views/UDialogLayout.h"

TfrmAccountDlgX::TfrmAccountDlgX(TTerminalContext& context, QWidget* parent)
    : TfrmBaseDlgEx(context, QStringLiteral("frmAccountDlgX"), parent) {
  setWindowTitle(QStringLiteral("账户信息"));
  auto* grid = new QGridLayout;
  // Each entry holds the address of a member pointer, so the loop can store the edit it creates
  // into that member.
  const struct {
    QLineEdit** Edit;
    const char* Name;
    const char* Caption;
  } fields[] = {
      {&edtAccount, "edtAccount", "账户："},        {&edtBalance, "edtBalance", "余额："},
      {&edtName, "edtName", "客户名称："},          {&edtEquity, "edtEquity", "净值："},
      {&edtComm, "edtComm", "加工费："},            {&edtusedMrg, "edtusedMrg", "已用保证金："},
      {&edtPrm, "edtPrm", "隔夜费："},              {&edtusedMrgScale, "edtusedMrgScale", "已用保证金%："},
      {&edtMt, "edtMt", "浮动盈/亏："},             {&edtusblMrg, "edtusblMrg", "可用保证金："},
      {&edtNet, "edtNet", "净值盈/亏："},           {&edtusblMrgScale, "edtusblMrgScale", "可用保证金%："},
      {&edtTrades, "edtTrades", "订单数："},        {&edtMC, "edtMC", "冻结："},
  };
  // Field index i goes to row i / 2, with its caption in column 2·(i % 2) and its edit in the
  // column after. For example, index 5 (edtusedMrg) lands on row 2, with the caption in column 2
  // and the edit in column 3.
  int index = 0;
  for (const auto& field : fields) {
    const QString name = QString::fromLatin1(field.Name);
    *field.Edit = NewReadOnlyEdit(name, this);
    (*field.Edit)->setMinimumWidth(130);
    const int row = index / 2;
    const int column = (index % 2) * 2;
    // The caption's object name replaces the three-character "edt" prefix with "lbl"; for example,
    // "edtMC" becomes "lblMC".
    grid->addWidget(NewCaption(QStringLiteral("lbl") + name.mid(3), QString::fromUtf8(field.Caption), this), row,
                    column);
    grid->addWidget(*field.Edit, row, column + 1);
    ++index;
  }
  for (QLineEdit* text : {edtAccount, edtName}) text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // Widens the second caption column.
  grid->setColumnMinimumWidth(2, 110);
  Button1 = NewDialogButton(QStringLiteral("Button1"), QStringLiteral("退出"), this, true);
  connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
  LayOutFieldsAndButtons(this, grid, {Button1});
  FormCreate();
}

void TfrmAccountDlgX::InitControls() {
  ShowAccount();
  StartQuotes();
}

void TfrmAccountDlgX::QuoteArrived(const TQuoteRecord&) {
  // The quote's contents are not used; it only triggers a refresh.
  if (Customer() && Customer()->Recalculated) ShowAccount();
}

void TfrmAccountDlgX::ShowAccount() {
  const TCustomerItem* customer = Customer();
  if (!customer) return;
  // The flags go straight to FormatAmount: fee and profit fields pass blankZero true, balances and
  // margins pass false, and the trade count uses 0 decimals.
  const auto amount = [](int decimals, bool blankZero, double value) {
    return QString::fromStdString(FormatAmount(decimals, blankZero, "", value));
  };
  edtAccount->setText(GbkToQString(customer->CustId));
  edtName->setText(GbkToQString(customer->FirstName));
  edtComm->setText(amount(2, true, customer->Comm));
  edtPrm->setText(amount(2, true, customer->Prms));
  edtMt->setText(amount(2, true, customer->MTMpl));
  edtNet->setText(amount(2, true, customer->Netpl));
  edtTrades->setText(amount(0, false, customer->OpenTrades));
  edtBalance->setText(amount(2, false, customer->Balance));
  edtEquity->setText(amount(2, false, customer->Equity));
  edtusedMrg->setText(amount(2, false, customer->usedMrg));
  edtusedMrgScale->setText(amount(2, false, customer->usedMrgScale));
  edtusblMrg->setText(amount(2, false, customer->usblMrg));
  edtusblMrgScale->setText(amount(2, false, customer->usblMrgScale));
  edtMC->setText(amount(2, false, customer->MC));
}

// Modal; the dialog is destroyed when exec returns.
void ShowAccountInfo(TTerminalContext& context, QWidget* parent) {
  TfrmAccountDlgX frm(context, parent);
  frm.exec();
}
