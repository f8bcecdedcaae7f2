/*
 * Builds the pending-order dialog on the trade base dialog, fills it from the bill that the
 * pending list holds under billId_, and sends either a stop/limit change or a cancellation through
 * Trading(). OpenPendingOrder looks the bill up, and FillControls derives a stop bound and a limit
 * bound from the open price, the product's digits and its stop and limit pip distances. Those
 * bounds set the spin edits' ranges, the hint texts and the checks in ValidateStopLimit. Each
 * button looks the bill up again before sending, so a bill removed in the meantime is reported
 * instead of sent. A successful send stores the receipt values and accepts the dialog, and
 * EditPendingOrder hands them to its caller.
 */
#include "views/UTradePendDlg.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <cmath>

#include "core/UGbk.h"
#include "core/URounding.h"
#include "model/UCompanys.h"
#include "model/UCustBillItem.h"
#include "model/UCustomers.h"
#include "model/UProducts.h"
#include "views/UDialogInput.h"
#include "views/UMessageBoxes.h"

namespace {

// cmbBS2's items: sell limit, sell stop, buy limit, buy stop.
int KindIndex(int itype, const std::string& stype) { return (itype == kSideSell ? 0 : 2) + (SameText(stype, "EL") ? 0 : 1); }

}  // namespace

QString BoundHint(bool isMinimum, int digit, double bound) {
  return QString::fromStdString((isMinimum ? ">= " : "<= ") + FormatAmount(digit, false, "", bound));
}

// Only the stop and limit edits are left editable; the side, product, type and quantity boxes are
// disabled, so the dialog can change nothing else of the bill. FormCreate is called last, after
// every child widget and the button row exist.
TfrmTradePendDlg::TfrmTradePendDlg(TTerminalContext& context, QWidget* parent)
    : TfrmTradeBaseDlg(context, QStringLiteral("frmTradePendDlg"), parent),
      cmbBS2(new QComboBox(GroupBox1)),
      edtOpenPrice(NewReadOnlyEdit(QStringLiteral("edtOpenPrice"), GroupBox1)),
      edtStop2(new TPriceSpinEdit(GroupBox1)),
      edtLimit2(new TPriceSpinEdit(GroupBox1)),
      edtStopHint(NewReadOnlyEdit(QStringLiteral("edtStopHint"), GroupBox1)),
      edtLimitHint(NewReadOnlyEdit(QStringLiteral("edtLimitHint"), GroupBox1)),
      btnSubmit2(new QPushButton(QStringLiteral("删除订单"), this)),
      btnSubmit6(new QPushButton(QStringLiteral("修改订单"), this)),
      btnCancel2(new QPushButton(QStringLiteral("取消"), this)) {
  setWindowTitle(QStringLiteral("Pending Order"));
  GroupBox1->setTitle(QStringLiteral("未决订单"));
  cmbBS2->setObjectName(QStringLiteral("cmbBS2"));
  cmbBS2->setEnabled(false);
  edtStop2->setObjectName(QStringLiteral("edtStop2"));
  edtLimit2->setObjectName(QStringLiteral("edtLimit2"));
  btnSubmit2->setObjectName(QStringLiteral("btnSubmit2"));
  btnSubmit6->setObjectName(QStringLiteral("btnSubmit6"));
  btnCancel2->setObjectName(QStringLiteral("btnCancel2"));
  btnSubmit6->setDefault(true);
  cmbPro->setEnabled(false);
  cmbType->setEnabled(false);
  cmbQty->setEnabled(false);
  // InitControls clears cmbType and adds its own item, so this entry stands only until that runs.
  cmbType->addItem(QStringLiteral("挂单"));

  group1Layout->addWidget(NewCaption(QStringLiteral("Label4"), QStringLiteral("类型："), GroupBox1), 1, 0);
  group1Layout->addWidget(cmbBS2, 1, 1);
  group1Layout->addWidget(NewCaption(QStringLiteral("Label5"), QStringLiteral("价格："), GroupBox1), 1, 2);
  group1Layout->addWidget(edtOpenPrice, 1, 3);
  group1Layout->addWidget(NewCaption(QStringLiteral("Label6"), QStringLiteral("止损："), GroupBox1), 2, 0);
  group1Layout->addWidget(edtStop2, 2, 1);
  group1Layout->addWidget(edtStopHint, 2, 2, 1, 2);
  group1Layout->addWidget(NewCaption(QStringLiteral("Label7"), QStringLiteral("止盈："), GroupBox1), 3, 0);
  group1Layout->addWidget(edtLimit2, 3, 1);
  group1Layout->addWidget(edtLimitHint, 3, 2, 1, 2);
  group1Layout->setColumnStretch(1, 1);
  group1Layout->setColumnStretch(3, 1);
  edtStopHint->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  edtLimitHint->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnSubmit2);
  buttons->addWidget(btnSubmit6);
  buttons->addWidget(btnCancel2);
  // The button row goes below the group box in the base dialog's vertical layout.
  static_cast<QVBoxLayout*>(layout())->addLayout(buttons);

  // The modify button is the default one, so Enter submits the change and never the deletion.
  connect(btnSubmit6, &QPushButton::clicked, this, [this] { ModifyClicked(); });
  connect(btnSubmit2, &QPushButton::clicked, this, [this] { DeleteClicked(); });
  connect(btnCancel2, &QPushButton::clicked, this, [this] { reject(); });
  resize(430, 250);
  FormCreate();
}

void TfrmTradePendDlg::InitControls() {
  cmbBS2->clear();
  // The order of these four items must match KindIndex. Each item shows its resource text, with
  // the key itself as the fallback.
  for (const char* key : {"SellEL", "SellES", "BuyEL", "BuyES"}) cmbBS2->addItem(ResText(key, key));
  cmbType->clear();
  cmbType->addItem(ResText("PendingBill", "委托交易"));
}

// After the base handling, both edits take the selected product's decimal places and one price
// step as their increment, and they are reset to 0, which means no stop or limit. Without a
// selected product, the edits keep their earlier settings.
void TfrmTradePendDlg::ProductChanged() {
  TfrmTradeBaseDlg::ProductChanged();
  const TProductItem* product = SelectedProduct();
  if (!product) return;
  for (TPriceSpinEdit* edit : {edtStop2, edtLimit2}) {
    edit->SetDigits(product->Digit);
    edit->SetIncrement(PriceStep(product->Digit));
    edit->SetValue(0.0);
  }
}

// The bill is looked up afresh on each call instead of being held as a pointer. The result is null
// when there is no pending list or the id is not in it.
TCustBillItem* TfrmTradePendDlg::Bill() const {
  TCustBillItem* bill = nullptr;
  return Context().PendBills && Context().PendBills->FindByBillId(billId_, bill) ? bill : nullptr;
}

// The title and billId_ are set even when the bill is missing, so any later Bill() call searches
// for this id.
bool TfrmTradePendDlg::OpenPendingOrder(const std::string& billId) {
  setWindowTitle(QString::fromStdString("Pending Order # " + billId));
  billId_ = billId;
  const TCustBillItem* bill = Bill();
  if (!bill) return false;
  FillControls(*bill);
  PageControl1->setCurrentIndex(0);
  return true;
}

// receipt is written only on acceptance, which happens only through Finish. Cancel or closing the
// window returns false and leaves both receipt and errorText untouched.
bool TfrmTradePendDlg::EditPendingOrder(const std::string& billId, TOrderReceiptValues& receipt,
                                        std::string& errorText) {
  if (!OpenPendingOrder(billId)) {
    errorText = "not Found Bill";
    return false;
  }
  if (exec() != QDialog::Accepted) return false;
  receipt = receipt_;
  return true;
}

void TfrmTradePendDlg::FillControls(const TCustBillItem& bill) {
  SelectSymbol(bill.Symbol);
  cmbBS2->setCurrentIndex(KindIndex(bill.itype, bill.stype));
  // Only the part still open is shown. For example, Qty 10 with CloseQty 4 gives 6; the box is
  // filled from QtyList(6) and selects the entry equal to UnitLots()*6.
  const std::int32_t openQty = bill.Qty - bill.CloseQty;
  const TStringList qtyList = QtyList(openQty);
  FillQtyBox(cmbQty, qtyList, IndexOfValue(qtyList, UnitLots() * openQty));
  edtAmount->setText(QString::number(bill.OpenAmount()));

  const TProductItem* product = SelectedProduct();
  // Without a product, prices are shown with 4 decimals and both pip distances count as 0, so each
  // bound equals the open price.
  const int digit = product ? product->Digit : 4;
  edtOpenPrice->setText(QString::fromStdString(FormatAmount(digit, true, "", bill.OpenPrice)));
  const double u = PriceStep(digit);
  const int stopPips = product ? product->StopPips : 0;
  const int limitPips = product ? product->LimitPips : 0;
  isSell_ = bill.itype == kSideSell;
  const double sign = isSell_ ? 1.0 : -1.0;
  // Say u is one price step. A sell opened at P gets its stop bound at P + stopPips·u and its
  // limit bound at P − limitPips·u; a buy swaps the signs. RoundTo with −digit keeps the product's
  // number of decimals.
  stopBound_ = RoundTo(bill.OpenPrice + sign * u * stopPips, -digit);
  limitBound_ = RoundTo(bill.OpenPrice - sign * u * limitPips, -digit);
  // A buy's stop lies at most at its bound and its limit at least; a sell's the other way.
  edtStop2->SetMinimum(isSell_ ? stopBound_ : 0.0);
  edtStop2->SetMaximum(isSell_ ? 0.0 : stopBound_);
  edtLimit2->SetMinimum(isSell_ ? 0.0 : limitBound_);
  edtLimit2->SetMaximum(isSell_ ? limitBound_ : 0.0);
  edtStop2->SetSnapBound(stopBound_);
  edtLimit2->SetSnapBound(limitBound_);
  // The hint texts follow the same sides as the ranges: a sell shows ">=" at its stop and "<=" at
  // its limit, and a buy shows the reverse.
  edtStopHint->setText(BoundHint(isSell_, digit, stopBound_));
  edtLimitHint->setText(BoundHint(!isSell_, digit, limitBound_));
  edtStop2->SetValue(bill.Stop);
  edtLimit2->SetValue(bill.Limit);
}

// Both marks are cleared first, so a mark left by an earlier attempt does not stay. A value of 0
// skips the bound check. The loop returns at the first refused field, so a later field is neither
// checked nor marked.
bool TfrmTradePendDlg::ValidateStopLimit(std::string& message) {
  MarkField(edtStop2, false);
  MarkField(edtLimit2, false);
  const struct {
    TPriceSpinEdit* Edit;
    double Bound;
    bool IsMinimum;
    std::string Name;
  } fields[] = {{edtStop2, stopBound_, isSell_, ResText("FieldStop", "止损").toStdString()},
                {edtLimit2, limitBound_, !isSell_, ResText("FieldLimit", "止盈").toStdString()}};
  for (const auto& field : fields) {
    double value = 0.0;
    const TNumberError error = field.Edit->Read(value);
    if (error != TNumberError::None) {
      message = NumberErrorText(error, field.Name, field.Edit->Digits());
    } else if (value != 0.0 && !PriceMeetsBound(value, field.Bound, field.IsMinimum)) {
      // A bound refusal leaves message empty, so ModifyClicked shows no box; the red mark and the
      // hint beside the field are all the user sees.
      message.clear();
    } else {
      continue;
    }
    MarkField(field.Edit, true);
    return false;
  }
  return true;
}

// Validation runs before the bill lookup, so a bad field is reported even if the bill has already
// gone. Validation text is converted with Utf8ToGbk before it is shown, while errorText from
// ModifyOrder is passed on unconverted.
void TfrmTradePendDlg::ModifyClicked() {
  std::string message;
  if (!ValidateStopLimit(message)) {
    if (!message.empty()) ShowInfo(this, Utf8ToGbk(message));
    return;
  }
  const TCustBillItem* bill = Bill();
  if (!bill || !Trading()) {
    ShowInfo(this, Res("PendingBillGone", "该委托订单已不存在."));
    return;
  }
  // The list keeps the server's values: its push brings the change once it is done.
  TCustBillItem sent = *bill;
  sent.Stop = edtStop2->Value();
  sent.Limit = edtLimit2->Value();
  std::string errorText;
  if (!Trading()->ModifyOrder(sent, errorText)) {
    ShowInfo(this, errorText);
    return;
  }
  // The receipt title names the modification; the copy that was sent supplies the other receipt
  // values.
  Finish(Res("ModifyPendingOrder", "修改委托订单"), sent);
}

// No field is checked here. The bill is sent as the list holds it, and the stop and limit edits
// are ignored.
void TfrmTradePendDlg::DeleteClicked() {
  const TCustBillItem* bill = Bill();
  if (!bill || !Trading()) {
    ShowInfo(this, Res("PendingBillGone", "该委托订单已不存在."));
    return;
  }
  const TCustBillItem sent = *bill;
  std::string errorText;
  if (!Trading()->DeletePendOrder(sent, errorText)) {
    ShowInfo(this, errorText);
    return;
  }
  Finish(Res("CancelPendingOrder", "取消委托订单"), sent);
}

void TfrmTradePendDlg::Finish(const std::string& title, const TCustBillItem& sent) {
  // The receipt carries the bill's whole Qty, not the open quantity shown in the box, together
  // with the open price. accept() ends exec() with Accepted, so EditPendingOrder copies these
  // values out.
  receipt_ = {sent.BillId, title, sent.Qty, sent.OpenPrice};
  accept();
}
