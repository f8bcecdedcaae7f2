/*
 * Drives the close/modify dialog of one open position. Open looks the bill up by id in the
 * context's open list, keeps a copy in position_ and fills both pages from it. Later handlers read
 * the live entry through Position() for current figures and use the copy for symbol and side. A
 * click on the close page's price panel calls Close, which builds closing_ as an opposite-side
 * "CT" order referencing the position and hands it to PostAndWait; OrderDone later writes the
 * success text from position_ and closing_. Modify checks the changed stop and limit against the
 * product's bound and sends them synchronously, accepting on success.
 */
#include "views/UOrderSellDlgEx.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <cmath>

#include "core/UGbk.h"
#include "core/URounding.h"
#include "model/UCompanys.h"
#include "model/UCustomers.h"
#include "model/UProducts.h"
#include "views/UBusyCursor.h"
#include "views/UDialogInput.h"
#include "views/UMessageBoxes.h"

namespace {

const TResultPageNames kPageNames = {"Label25", "Label19", "AdvGlowButton3", "Label11",
                                     "AdvGlowButton1", "Label26", "AdvGlowButton2"};
QComboBox* NewSideBox(const char* name, QWidget* parent) {
  auto* box = new QComboBox(parent);
  box->setObjectName(QString::fromLatin1(name));
  // The side boxes are display only; Fill sets their index from the position.
  box->setEnabled(false);
  return box;
}

QLineEdit* NewField(const char* name, QWidget* parent) { return NewReadOnlyEdit(QString::fromLatin1(name), parent); }

}  // namespace

TfrmOrderSellDlgEx::TfrmOrderSellDlgEx(TTerminalContext& context, QWidget* parent)
    : TfrmOrderDlgEx(context, QStringLiteral("frmOrderSellDlgEx"), kPageNames, parent) {
  setWindowTitle(QStringLiteral("Order"));
  BuildClosePage();
  BuildModifyPage();
  resize(440, 360);
  FormCreate();
  // Index 0 is sell and 1 is buy, the order Fill relies on when it sets the index from the
  // position's type.
  for (QComboBox* side : {cmbBS, cmbBS2}) side->addItems({ResText("Sell", "卖出"), ResText("Buy", "买入")});
  StartQuotes();
  ShowOrderPage(tbsCT);
}

void TfrmOrderSellDlgEx::BuildClosePage() {
  tbsCT = new QWidget;
  tbsCT->setObjectName(QStringLiteral("tbsCT"));
  sEdit2 = NewField("sEdit2", tbsCT);
  cmbBS = NewSideBox("cmbBS", tbsCT);
  sEdit5 = NewField("sEdit5", tbsCT);
  sEdit1 = NewField("sEdit1", tbsCT);
  cmbQty = new QComboBox(tbsCT);
  cmbQty->setObjectName(QStringLiteral("cmbQty"));
  // Editable, so any lots can be typed; QtyChanged recomputes the amount on each text change.
  cmbQty->setEditable(true);
  edtAmount = NewField("edtAmount", tbsCT);
  AdvPanel2 = new TPricePanel(
      {QStringLiteral("AdvPanel2"), QStringLiteral("Label9"), QStringLiteral("Label10"), QStringLiteral("Label15")},
      QStringLiteral("平仓价"), tbsCT);
  Label5 = NewCaption(QStringLiteral("Label5"), QString(), tbsCT);

  auto* grid = new QGridLayout;
  grid->addWidget(NewCaption(QStringLiteral("Label2"), QStringLiteral("单号："), tbsCT), 0, 0);
  grid->addWidget(sEdit2, 0, 1);
  grid->addWidget(NewCaption(QStringLiteral("Label3"), QStringLiteral("方向："), tbsCT), 0, 2);
  grid->addWidget(cmbBS, 0, 3);
  grid->addWidget(NewCaption(QStringLiteral("Label4"), QStringLiteral("开仓价："), tbsCT), 1, 0);
  grid->addWidget(sEdit5, 1, 1);
  grid->addWidget(NewCaption(QStringLiteral("Label6"), QStringLiteral("浮动盈亏："), tbsCT), 1, 2);
  grid->addWidget(sEdit1, 1, 3);
  grid->addWidget(NewCaption(QStringLiteral("Label7"), QStringLiteral("平仓手数："), tbsCT), 2, 0);
  grid->addWidget(cmbQty, 2, 1);
  grid->addWidget(NewCaption(QStringLiteral("Label8"), QStringLiteral("合约数："), tbsCT), 2, 2);
  grid->addWidget(edtAmount, 2, 3);
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(3, 1);
  auto* account = new QHBoxLayout;
  account->addWidget(NewCaption(QStringLiteral("Label12"), QStringLiteral("账号:"), tbsCT));
  account->addWidget(Label5);
  account->addStretch();
  auto* layout = new QVBoxLayout(tbsCT);
  layout->addLayout(grid);
  layout->addWidget(AdvPanel2, 1);
  layout->addLayout(account);
  AddOrderPage(tbsCT, QStringLiteral("市价平仓"));

  connect(cmbQty, &QComboBox::currentTextChanged, this, [this] { QtyChanged(); });
  // A click on the closing price posts the close.
  AdvPanel2->OnClick = [this](TPricePanel*) { Close(); };
}

void TfrmOrderSellDlgEx::BuildModifyPage() {
  tbsUpdate = new QWidget;
  tbsUpdate->setObjectName(QStringLiteral("tbsUpdate"));
  sEdit3 = NewField("sEdit3", tbsUpdate);
  cmbBS2 = NewSideBox("cmbBS2", tbsUpdate);
  sEdit4 = NewField("sEdit4", tbsUpdate);
  cmbQty2 = new QComboBox(tbsUpdate);
  cmbQty2->setObjectName(QStringLiteral("cmbQty2"));
  // The modify page shows the lots but cannot change them.
  cmbQty2->setEnabled(false);
  edtStop = new TPriceSpinEdit(tbsUpdate);
  edtStop->setObjectName(QStringLiteral("edtStop"));
  edtLimit = new TPriceSpinEdit(tbsUpdate);
  edtLimit->setObjectName(QStringLiteral("edtLimit"));
  chbStop = new QCheckBox(QStringLiteral("止损"), tbsUpdate);
  chbStop->setObjectName(QStringLiteral("chbStop"));
  chbLimit = new QCheckBox(QStringLiteral("止盈"), tbsUpdate);
  chbLimit->setObjectName(QStringLiteral("chbLimit"));
  edtStopHint = NewField("edtStopHint", tbsUpdate);
  edtLimitHint = NewField("edtLimitHint", tbsUpdate);
  for (QLineEdit* hint : {edtStopHint, edtLimitHint}) {
    hint->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    hint->setFrame(false);
  }
  AdvGlowButton4 = NewGlowButton("AdvGlowButton4", QStringLiteral("提交"), tbsUpdate);
  AdvGlowButton6 = NewGlowButton("AdvGlowButton6", QStringLiteral("取消"), tbsUpdate);
  Label23 = NewCaption(QStringLiteral("Label23"), QString(), tbsUpdate);

  auto* grid = new QGridLayout;
  grid->addWidget(NewCaption(QStringLiteral("Label13"), QStringLiteral("单号："), tbsUpdate), 0, 0);
  grid->addWidget(sEdit3, 0, 1);
  grid->addWidget(NewCaption(QStringLiteral("Label14"), QStringLiteral("方向："), tbsUpdate), 0, 2);
  grid->addWidget(cmbBS2, 0, 3);
  grid->addWidget(NewCaption(QStringLiteral("Label16"), QStringLiteral("开仓价："), tbsUpdate), 1, 0);
  grid->addWidget(sEdit4, 1, 1);
  grid->addWidget(NewCaption(QStringLiteral("Label17"), QStringLiteral("手数："), tbsUpdate), 1, 2);
  grid->addWidget(cmbQty2, 1, 3);
  grid->addWidget(chbStop, 2, 0);
  grid->addWidget(edtStop, 2, 1);
  grid->addWidget(edtStopHint, 2, 2, 1, 2);
  grid->addWidget(chbLimit, 3, 0);
  grid->addWidget(edtLimit, 3, 1);
  grid->addWidget(edtLimitHint, 3, 2, 1, 2);
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(3, 1);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(NewCaption(QStringLiteral("Label18"), QStringLiteral("账号:"), tbsUpdate));
  bottom->addWidget(Label23);
  bottom->addStretch();
  bottom->addWidget(AdvGlowButton4);
  bottom->addWidget(AdvGlowButton6);
  auto* layout = new QVBoxLayout(tbsUpdate);
  layout->addLayout(grid);
  layout->addStretch();
  layout->addLayout(bottom);
  AddOrderPage(tbsUpdate, QStringLiteral("委托平仓"));

  connect(chbStop, &QCheckBox::toggled, this, [this](bool on) { BoxTicked(true, on); });
  connect(chbLimit, &QCheckBox::toggled, this, [this](bool on) { BoxTicked(false, on); });
  connect(AdvGlowButton4, &QPushButton::clicked, this, [this] { Modify(); });
  connect(AdvGlowButton6, &QPushButton::clicked, this, [this] { reject(); });
}

TCustBillItem* TfrmOrderSellDlgEx::Position() const {
  TCustBillItem* bill = nullptr;
  // Looked up anew on each call rather than kept as a pointer, since the entry can disappear; null
  // when there is no open list or the id is not in it.
  return Context().OpenBills && Context().OpenBills->FindByBillId(billId_, bill) ? bill : nullptr;
}

bool TfrmOrderSellDlgEx::Open(const std::string& billId) {
  setWindowTitle(QString::fromStdString("Order # " + billId));
  billId_ = billId;
  const TCustBillItem* position = Position();
  if (!position) return false;
  // The copy keeps symbol, side and figures available after a full close removes the entry from
  // the list.
  position_ = *position;
  Fill(*position);
  return true;
}

bool TfrmOrderSellDlgEx::OpenCloseOrder(const std::string& billId) {
  // Registered before the lookup, so the dialog is registered even when Open fails.
  RegisterActiveDialog();
  if (!Open(billId)) return false;
  ShowOrderPage(tbsCT);
  return true;
}

bool TfrmOrderSellDlgEx::OpenModifyOrder(const std::string& billId) {
  if (!Open(billId)) return false;
  ShowOrderPage(tbsUpdate);
  return true;
}

bool TfrmOrderSellDlgEx::ShowCloseOrder(const std::string& billId) {
  return OpenCloseOrder(billId) && exec() == QDialog::Accepted;
}

bool TfrmOrderSellDlgEx::ShowModifyOrder(const std::string& billId) {
  return OpenModifyOrder(billId) && exec() == QDialog::Accepted;
}

void TfrmOrderSellDlgEx::Fill(const TCustBillItem& position) {
  const TProductItem* product = Products() ? Products()->ProductBySymbol(position.Symbol) : nullptr;
  // Without a product, prices use 4 digits and the distance hints keep their previous text.
  const int digit = product ? product->Digit : 4;
  if (product) {
    Label1->setText(GbkToQString(product->sName));
    const QString stopHint = ResText("HintFromPrice", "距离当前价格 ") +
                             QString::fromStdString(FormatPrice(digit, true, "", product->StopPips * product->dUnit));
    const QString limitHint = ResText("HintFromPrice", "距离当前价格 ") +
                              QString::fromStdString(FormatPrice(digit, true, "", product->LimitPips * product->dUnit));
    edtStopHint->setText(stopHint);
    edtLimitHint->setText(limitHint);
  }
  for (TPriceSpinEdit* edit : {edtStop, edtLimit}) {
    edit->SetDigits(digit);
    edit->SetIncrement(PriceStep(digit));
  }
  const QString custId = GbkToQString(position.CustId);
  Label5->setText(custId);
  Label23->setText(custId);
  sEdit2->setText(GbkToQString(position.BillId));
  sEdit3->setText(GbkToQString(position.BillId));
  sEdit1->setText(QString::fromStdString(FormatPrice(2, false, "", position.MTMpl)));
  const int side = position.itype == kSideSell ? 0 : 1;
  cmbBS->setCurrentIndex(side);
  cmbBS2->setCurrentIndex(side);

  // Only the part still open can be closed: Qty 5 with 2 closed leaves 3. maxLots_ is then 3 *
  // UnitLots, and that value is preselected in both boxes, so the default closes everything.
  const std::int32_t openQty = position.Qty - position.CloseQty;
  const TStringList qtyList = QtyList(openQty);
  maxLots_ = openQty * UnitLots();
  const int index = IndexOfValue(qtyList, maxLots_);
  for (QComboBox* box : {cmbQty, cmbQty2}) FillQtyBox(box, qtyList, index);
  edtAmount->setText(QString::number(position.OpenAmount()));
  sEdit4->setText(QString::fromStdString(FormatPrice(digit, false, "", position.OpenPrice)));
  sEdit5->setText(sEdit4->text());
  {
    // Filling is no ticking: no price is proposed here.
    QSignalBlocker quietStop(chbStop);
    QSignalBlocker quietLimit(chbLimit);
    chbStop->setChecked(position.Stop != 0.0);
    chbLimit->setChecked(position.Limit != 0.0);
  }
  // Set by hand because the toggled signals were blocked above.
  edtStop->setEnabled(chbStop->isChecked());
  edtLimit->setEnabled(chbLimit->isChecked());
  // Values are set even for unticked boxes, so ticking a box over a stored price keeps that price
  // instead of proposing one.
  edtStop->SetValue(position.Stop);
  edtLimit->SetValue(position.Limit);
  // A buy position closes on the bid (green), a sell position on the ask (red).
  const bool sell = position.itype == kSideSell;
  AdvPanel2->SetShading(sell ? kSellShadingTop : kBuyShadingTop, sell ? kSellShadingBottom : kBuyShadingBottom);
  ShowClosingPrice();
}

void TfrmOrderSellDlgEx::ShowClosingPrice() {
  const TCustBillItem* position = Position();
  // The product is found through the copy's symbol, so the price still shows after the entry is
  // gone; the floating P/L is only refreshed while the entry exists.
  const TProductItem* product = Products() ? Products()->ProductBySymbol(position_.Symbol) : nullptr;
  if (!product) return;
  // Passes true for a buy position; the same price feeds the tick caption and the panel.
  const double price = product->MarketPrice(position_.itype != kSideSell);
  lblTickCaption->setText(QString::fromStdString(FormatAmount(product->Digit, false, "", price)));
  AdvPanel2->ShowPrice(FormatPrice(product->Digit, false, "", price), product->Digit);
  if (position) sEdit1->setText(QString::fromStdString(FormatPrice(2, false, "", position->MTMpl)));
}

void TfrmOrderSellDlgEx::QuoteArrived(const TQuoteRecord& quote) {
  // billId_ stays empty until Open, so quotes arriving before a position is loaded are ignored.
  if (!billId_.empty() && SameText(quote.SymbolText(), position_.Symbol)) ShowClosingPrice();
}

void TfrmOrderSellDlgEx::QtyChanged() {
  const TProductItem* product = Products() ? Products()->ProductBySymbol(position_.Symbol) : nullptr;
  double lots = 0.0;
  // The amount is cleared for an unknown product, text that does not read as a number with up to
  // two decimals, or lots of zero or less.
  if (!product || ReadDecimal(cmbQty->currentText(), 2, lots) != TNumberError::None || lots <= 0.0) {
    edtAmount->clear();
    return;
  }
  // The amount is lots times DAmount, rounded half to even: 1.25 lots at 10 gives 12.5, shown as
  // 12.
  edtAmount->setText(QString::number(RoundHalfEven(lots * product->DAmount), 'f', 0));
}

void TfrmOrderSellDlgEx::BoxTicked(bool stop, bool ticked) {
  TPriceSpinEdit* edit = stop ? edtStop : edtLimit;
  edit->setEnabled(ticked);
  const TProductItem* product = Products() ? Products()->ProductBySymbol(position_.Symbol) : nullptr;
  // A price is proposed only when ticking, with a known product, into an empty (zero) field; an
  // existing price stays.
  if (!ticked || !product || edit->Value() != 0.0) return;
  const double u = PriceStep(product->Digit);
  const bool sell = position_.itype == kSideSell;
  const double market = sell ? product->Ask : product->Bid;
  // A buy's stop lies below the market and its limit above; a sell's the other way.
  const double distance = u * (stop ? product->StopPips : product->LimitPips);
  // above is true for a sell stop and a buy limit. For a sell stop with Ask 100.50, a step of 0.01
  // and 30 stop pips: 100.50 + 0.30 = 100.80, rounded to the product's digits.
  const bool above = stop == sell;
  edit->SetValue(RoundTo(above ? market + distance : market - distance, -product->Digit));
}

bool TfrmOrderSellDlgEx::Close() {
  // Ignored while a result is awaited or another page shows, so a second click cannot post twice.
  if (Waiting() || CurrentPage() != tbsCT) return false;
  MarkField(cmbQty, false);
  const TCustBillItem* position = Position();
  if (!position) {
    ShowFailure(ResText("OpenBillGone", "该持仓订单已不存在."));
    return false;
  }
  // Refreshes the copy so closing_ and OrderDone use current figures.
  position_ = *position;
  std::int32_t qty = 0;
  // qty comes back as a whole count, checked against the unit and maxLots_; any error marks the
  // box and tells the user.
  const TLotsError error = ReadLots(cmbQty->currentText(), UnitLots(), maxLots_, qty);
  if (error != TLotsError::None) {
    MarkField(cmbQty, true);
    ShowInfo(this, Utf8ToGbk(LotsErrorText(error, maxLots_)));
    return false;
  }
  closing_ = position_;
  // The closing order is new: no id or bill id, closed counters zeroed, and the opposite side.
  // RefBillId ties it to the position.
  closing_.FId = 0;
  closing_.BillId.clear();
  closing_.stype = "CT";
  closing_.itype = position_.itype == kSideSell ? kSideBuy : kSideSell;
  closing_.Qty = qty;
  closing_.CloseQty = 0;
  // For example, 3 units of a UnitSize of 1000 give an Amount of 3000.
  closing_.Amount = qty * position_.UnitSize;
  closing_.CloseAmount = 0;
  closing_.RefBillId = position_.BillId;
  // Also when the dialog was opened on its modify page: the result must find its way here.
  RegisterActiveDialog();
  return PostAndWait(&TClientTrading::PostCloseOrder, closing_);
}

void TfrmOrderSellDlgEx::OrderDone(const TOrderResult& result) {
  // Uses the side of the position, not of the closing order.
  const std::string side = position_.itype == kSideSell ? Res("Sell", "卖出") : Res("Buy", "买入");
  const auto lots = [this](std::int32_t amount) {
    return FormatAmount(2, false, "", Products() ? Products()->LotsOf(position_.Symbol, amount) : 0.0);
  };
  const std::string name = Products() ? Products()->ProductDisplayName(position_.Symbol) : position_.Symbol;
  // The first lots figure is the position's whole amount and the second the part just closed; the
  // close price comes from the result.
  const std::string text = Res("MarketBill", "市价订单") + " #" + result.BillId + " \n" + side + " " + lots(position_.Amount) +
                           " " + name + " " + Res("AtPrice", "于价位: ") + FormatShortestDecimal(position_.OpenPrice) +
                           Res("Succeeded", " 成功") + "\n" + Res("ClosedLots", "平仓 ") + lots(closing_.Amount) +
                           Res("ClosedAtPrice", " 于价位 ") + FormatShortestDecimal(result.Price);
  ShowSuccess(GbkToQString(text));
}

bool TfrmOrderSellDlgEx::ReadPrice(QCheckBox* box, TPriceSpinEdit* edit, const std::string& name, double& price) {
  price = 0.0;
  // An unticked box yields 0, meaning no price, and counts as a successful read.
  if (!box->isChecked()) return true;
  const TNumberError error = edit->Read(price);
  if (error == TNumberError::None) return true;
  MarkField(edit, true);
  ShowInfo(this, Utf8ToGbk(NumberErrorText(error, name, edit->Digits())));
  return false;
}

bool TfrmOrderSellDlgEx::Modify() {
  MarkField(edtStop, false);
  MarkField(edtLimit, false);
  double stop = 0.0;
  double limit = 0.0;
  if (!ReadPrice(chbStop, edtStop, ResText("FieldStop", "止损").toStdString(), stop) ||
      !ReadPrice(chbLimit, edtLimit, ResText("FieldLimit", "止盈").toStdString(), limit))
    return false;
  const TCustBillItem* position = Position();
  if (!position) {
    ShowInfo(this, Res("OpenBillGone", "该持仓订单已不存在."));
    return false;
  }
  // When nothing changed, nothing is sent: the dialog is rejected and false returned.
  if (SamePrice(stop, position->Stop) && SamePrice(limit, position->Limit)) {
    reject();
    return false;
  }
  const TProductItem* product = Products() ? Products()->ProductBySymbol(position->Symbol) : nullptr;
  const bool sell = position->itype == kSideSell;
  const struct {
    double Value;
    double Current;
    bool IsStop;
    TPriceSpinEdit* Edit;
  } fields[] = {{stop, position->Stop, true, edtStop}, {limit, position->Limit, false, edtLimit}};
  for (const auto& field : fields) {
    // Only prices that are set and changed are checked against the bound, and none are checked
    // without a product.
    if (field.Value == 0.0 || SamePrice(field.Value, field.Current) || !product) continue;
    bool isMinimum = false;
    const double bound = product->OpenOrderStopLimitBound(sell, field.IsStop, isMinimum);
    // A failing price only marks its field and stops, with no message.
    if (PriceMeetsBound(field.Value, bound, isMinimum)) continue;
    MarkField(field.Edit, true);
    return false;
  }
  // Sends the live entry with only the stop and limit replaced.
  TCustBillItem sent = *position;
  sent.Stop = stop;
  sent.Limit = limit;
  std::string errorText;
  bool done = false;
  {
    // The busy cursor lasts only for the synchronous call, ending with this block.
    const TBusyCursor busy;
    done = Trading() && Trading()->ModifyOrder(sent, errorText);
  }
  if (!done) {
    ShowInfo(this, errorText);
    return false;
  }
  accept();
  return true;
}

// The way back from the result page leads to the close page, even when the dialog opened on the
// modify page.
void TfrmOrderSellDlgEx::BackToOrderPage() { ShowOrderPage(tbsCT); }
