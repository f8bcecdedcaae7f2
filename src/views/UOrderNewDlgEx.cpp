/*
 * New-order dialog with two order pages: a market page whose sell and buy price panels submit at
 * once, and a pending page with side, kind, entry price and a submit button. InitSymbol loads a
 * product's prices, distances and hints, QuoteArrived keeps them current, and the quantity boxes
 * update the contract amount and margin estimate. Submit reads the fields (ReadInputs), fills
 * order_ (Compose), checks its prices against the product's bounds (Validate) and posts it through
 * PostAndWait; OrderDone turns the result into the success text. Each handler looks the product up
 * again by symbol_ and returns or clears when it is gone.
 */
#include "views/UOrderNewDlgEx.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <cmath>

#include "core/UGbk.h"
#include "core/URounding.h"
#include "model/UCompanys.h"
#include "model/UCustomers.h"
#include "model/UProducts.h"
#include "views/UDialogInput.h"
#include "views/UMessageBoxes.h"

namespace {

// Object names of the result-page controls, in TResultPageNames field order: wait title, wait
// note, cancel, success text, OK, failure text, failure button.
const TResultPageNames kPageNames = {"Label25", "Label8", "AdvGlowButton1", "Label26",
                                     "AdvGlowButton2", "Label27", "AdvGlowButton3"};
QString DistanceHint(const QString& text, int digit, double distance) {
  return text + QString::fromStdString(FormatPrice(digit, true, "", distance));
}

TPriceSpinEdit* NewSpin(const char* name, QWidget* parent) {
  auto* edit = new TPriceSpinEdit(parent);
  edit->setObjectName(QString::fromLatin1(name));
  return edit;
}

// The edit starts disabled to match the unchecked box and follows the box's checked state from
// then on.
QCheckBox* NewCheck(const char* name, const QString& text, TPriceSpinEdit* edit, QWidget* parent) {
  auto* box = new QCheckBox(text, parent);
  box->setObjectName(QString::fromLatin1(name));
  edit->setEnabled(false);
  QObject::connect(box, &QCheckBox::toggled, edit, &QWidget::setEnabled);
  return box;
}

QLineEdit* NewHint(const char* name, QWidget* parent) {
  QLineEdit* hint = NewReadOnlyEdit(QString::fromLatin1(name), parent);
  hint->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  hint->setFrame(false);
  return hint;
}

QComboBox* NewQtyBox(const char* name, QWidget* parent) {
  auto* box = new QComboBox(parent);
  box->setObjectName(QString::fromLatin1(name));
  // Editable so that any quantity can be typed; the text is parsed when it is read.
  box->setEditable(true);
  return box;
}

}  // namespace

// Chooses between two methods by FMrgCal. With 0, each side is amount × price × FMrgRate / 10000,
// so amount 100000, Bid 1.1 and FMrgRate 1 give 11 for the sell side. Otherwise both sides are
// lots × FMarginInit × FMrgRate / 100, so amount 200000 with DAmount 100000 is 2 lots, and
// FMarginInit 1000 with FMrgRate 100 gives 2000. A zero DAmount counts as 0 lots.
std::string MarginEstimate(const TProductItem& product, double amount) {
  double sell = 0.0;
  double buy = 0.0;
  if (product.FMrgCal == 0) {
    sell = amount * product.Bid * product.FMrgRate / 100.0 / 100.0;
    buy = amount * product.Ask * product.FMrgRate / 100.0 / 100.0;
  } else {
    const double lots = product.DAmount != 0 ? amount / product.DAmount : 0.0;
    sell = buy = lots * product.FMarginInit * product.FMrgRate / 100.0;
  }
  return FormatAmount(2, false, "", sell) + " / " + FormatAmount(2, false, "", buy) + " CNY";
}

// Builds both pages, sets the texts that come from resources, fills both quantity boxes from the
// same list, and opens on the market page.
TfrmOrderNewDlgEx::TfrmOrderNewDlgEx(TTerminalContext& context, QWidget* parent)
    : TfrmOrderDlgEx(context, QStringLiteral("frmOrderNewDlgEx"), kPageNames, parent) {
  setWindowTitle(QStringLiteral("New Order"));
  BuildMarketPage();
  BuildPendingPage();
  resize(470, 400);
  FormCreate();

  AdvGlowButton4->setDefault(true);
  // The kinds are captions too: the list is fixed, its order is what the code reads.
  cmbPendType->setItemText(0, FormText("PendTypeLimit", "止盈"));
  cmbPendType->setItemText(1, FormText("PendTypeStop", "止损"));
  sPanel3->Heading().setText(ResText("Sell", "卖出"));
  rbSell->setText(ResText("Sell", "卖出"));
  sPanel4->Heading().setText(ResText("Buy", "买入"));
  rbBuy->setText(ResText("Buy", "买入"));
  // Without a customer, the account labels stay empty and order_ keeps its leverage and customer
  // id.
  const QString custId = Customer() ? GbkToQString(Customer()->CustId) : QString();
  Label5->setText(custId);
  Label23->setText(custId);
  StartQuotes();
  if (Customer()) {
    order_.Leverage = Customer()->Leverage;
    order_.CustId = Customer()->CustId;
  }
  qtyList_ = QtyList(0);
  // The preselected quantity is the customer's default count times UnitLots, or 1 times UnitLots
  // when there is no customer.
  const int index = IndexOfValue(qtyList_, (Customer() ? Customer()->DefaultQty : 1) * UnitLots());
  for (QComboBox* box : {cmbQty, cmbQty2}) FillQtyBox(box, qtyList_, index);
  ShowOrderPage(tbsMO);
}

void TfrmOrderNewDlgEx::BuildMarketPage() {
  tbsMO = new QWidget;
  tbsMO->setObjectName(QStringLiteral("tbsMO"));
  cmbQty = NewQtyBox("cmbQty", tbsMO);
  edtAmount = NewReadOnlyEdit(QStringLiteral("edtAmount"), tbsMO);
  edtStop = NewSpin("edtStop", tbsMO);
  edtLimit = NewSpin("edtLimit", tbsMO);
  chbStop = NewCheck("chbStop", QStringLiteral("止损"), edtStop, tbsMO);
  chbLimit = NewCheck("chbLimit", QStringLiteral("止盈"), edtLimit, tbsMO);
  edtStopHint = NewHint("edtStopHint", tbsMO);
  edtLimitHint = NewHint("edtLimitHint", tbsMO);
  sEdit1 = NewReadOnlyEdit(QStringLiteral("sEdit1"), tbsMO);
  sPanel3 = new TPricePanel({QStringLiteral("sPanel3"), QStringLiteral("AdvPanel2"), QStringLiteral("Label10"),
                             QStringLiteral("Label15")},
                            QStringLiteral("卖出"), tbsMO);
  sPanel4 = new TPricePanel({QStringLiteral("sPanel4"), QStringLiteral("AdvPanel3"), QStringLiteral("Label18"),
                             QStringLiteral("Label19")},
                            QStringLiteral("买入"), tbsMO);
  sPanel3->SetShading(kSellShadingTop, kSellShadingBottom);
  sPanel4->SetShading(kBuyShadingTop, kBuyShadingBottom);
  Label17 = NewCaption(QStringLiteral("Label17"), QString(), tbsMO);
  Label21 = NewCaption(QStringLiteral("Label21"), QString(), tbsMO);
  Label5 = NewCaption(QStringLiteral("Label5"), QString(), tbsMO);

  auto* grid = new QGridLayout;
  grid->addWidget(NewCaption(QStringLiteral("Label2"), QStringLiteral("手数："), tbsMO), 0, 0);
  grid->addWidget(cmbQty, 0, 1);
  grid->addWidget(NewCaption(QStringLiteral("Label3"), QStringLiteral("合约数："), tbsMO), 0, 2);
  grid->addWidget(edtAmount, 0, 3);
  grid->addWidget(chbStop, 1, 0);
  grid->addWidget(edtStop, 1, 1);
  grid->addWidget(edtStopHint, 1, 2, 1, 2);
  grid->addWidget(chbLimit, 2, 0);
  grid->addWidget(edtLimit, 2, 1);
  grid->addWidget(edtLimitHint, 2, 2, 1, 2);
  grid->addWidget(NewCaption(QStringLiteral("Label4"), QStringLiteral("要求已付预付款:"), tbsMO), 3, 0);
  grid->addWidget(sEdit1, 3, 1, 1, 3);
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(3, 1);

  auto* panels = new QGridLayout;
  panels->addWidget(sPanel3, 0, 0, 1, 2);
  panels->addWidget(sPanel4, 0, 2, 1, 2);
  panels->addWidget(NewCaption(QStringLiteral("Label16"), QStringLiteral("最高:"), tbsMO), 1, 0, Qt::AlignRight);
  panels->addWidget(Label17, 1, 1);
  panels->addWidget(NewCaption(QStringLiteral("Label20"), QStringLiteral("最低"), tbsMO), 1, 2, Qt::AlignRight);
  panels->addWidget(Label21, 1, 3);

  auto* account = new QHBoxLayout;
  account->addWidget(NewCaption(QStringLiteral("Label6"), QStringLiteral("账号:"), tbsMO));
  account->addWidget(Label5);
  account->addStretch();
  auto* layout = new QVBoxLayout(tbsMO);
  layout->addLayout(grid);
  layout->addLayout(panels, 1);
  layout->addLayout(account);
  AddOrderPage(tbsMO, QStringLiteral("市价开仓"));

  // Clicking a price panel submits at once for that side; the market page has no separate submit
  // button.
  connect(cmbQty, &QComboBox::currentTextChanged, this, [this] { QtyChanged(); });
  sPanel3->OnClick = [this](TPricePanel*) { Submit(kSideSell); };
  sPanel4->OnClick = [this](TPricePanel*) { Submit(kSideBuy); };
}

void TfrmOrderNewDlgEx::BuildPendingPage() {
  tbsPend = new QWidget;
  tbsPend->setObjectName(QStringLiteral("tbsPend"));
  rbSell = new QRadioButton(QStringLiteral("卖出"), tbsPend);
  rbSell->setObjectName(QStringLiteral("rbSell"));
  rbBuy = new QRadioButton(QStringLiteral("买入"), tbsPend);
  rbBuy->setObjectName(QStringLiteral("rbBuy"));
  // Sell starts checked, which matches the sell side that Submit uses whenever rbBuy is unchecked.
  rbSell->setChecked(true);
  cmbPendType = new QComboBox(tbsPend);
  cmbPendType->setObjectName(QStringLiteral("cmbPendType"));
  cmbPendType->addItems({QStringLiteral("止盈"), QStringLiteral("止损")});
  edtStopLimit = NewSpin("edtStopLimit", tbsPend);
  edtStopLimitHint = NewHint("edtStopLimitHint", tbsPend);
  cmbQty2 = NewQtyBox("cmbQty2", tbsPend);
  edtAmount2 = NewReadOnlyEdit(QStringLiteral("edtAmount2"), tbsPend);
  edtStop2 = NewSpin("edtStop2", tbsPend);
  edtLimit2 = NewSpin("edtLimit2", tbsPend);
  chbStop2 = NewCheck("chbStop2", QStringLiteral("止损"), edtStop2, tbsPend);
  chbLimit2 = NewCheck("chbLimit2", QStringLiteral("止盈"), edtLimit2, tbsPend);
  edtStopHint2 = NewHint("edtStopHint2", tbsPend);
  edtLimitHint2 = NewHint("edtLimitHint2", tbsPend);
  AdvGlowButton4 = NewGlowButton("AdvGlowButton4", QStringLiteral("提交"), tbsPend);
  AdvGlowButton6 = NewGlowButton("AdvGlowButton6", QStringLiteral("取消"), tbsPend);
  Label23 = NewCaption(QStringLiteral("Label23"), QString(), tbsPend);

  auto* sides = new QHBoxLayout;
  sides->addWidget(rbSell);
  sides->addWidget(rbBuy);
  sides->addStretch();
  auto* grid = new QGridLayout;
  grid->addWidget(NewCaption(QStringLiteral("Label9"), QStringLiteral("方向："), tbsPend), 0, 0);
  grid->addLayout(sides, 0, 1);
  grid->addWidget(NewCaption(QStringLiteral("Label11"), QStringLiteral("类型："), tbsPend), 0, 2);
  grid->addWidget(cmbPendType, 0, 3);
  grid->addWidget(NewCaption(QStringLiteral("Label12"), QStringLiteral("价格："), tbsPend), 1, 0);
  grid->addWidget(edtStopLimit, 1, 1);
  grid->addWidget(edtStopLimitHint, 1, 2, 1, 2);
  grid->addWidget(NewCaption(QStringLiteral("Label13"), QStringLiteral("手数："), tbsPend), 2, 0);
  grid->addWidget(cmbQty2, 2, 1);
  grid->addWidget(NewCaption(QStringLiteral("Label14"), QStringLiteral("合约数："), tbsPend), 2, 2);
  grid->addWidget(edtAmount2, 2, 3);
  grid->addWidget(chbStop2, 3, 0);
  grid->addWidget(edtStop2, 3, 1);
  grid->addWidget(edtStopHint2, 3, 2, 1, 2);
  grid->addWidget(chbLimit2, 4, 0);
  grid->addWidget(edtLimit2, 4, 1);
  grid->addWidget(edtLimitHint2, 4, 2, 1, 2);
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(3, 1);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(NewCaption(QStringLiteral("Label22"), QStringLiteral("账号:"), tbsPend));
  bottom->addWidget(Label23);
  bottom->addStretch();
  bottom->addWidget(AdvGlowButton4);
  bottom->addWidget(AdvGlowButton6);
  auto* layout = new QVBoxLayout(tbsPend);
  layout->addLayout(grid);
  layout->addStretch();
  layout->addLayout(bottom);
  AddOrderPage(tbsPend, QStringLiteral("委托开仓"));

  connect(cmbQty2, &QComboBox::currentTextChanged, this, [this] { Qty2Changed(); });
  // clicked and activated fire only on user action, so SideChosen's programmatic setCurrentIndex
  // does not also run PendTypeChanged.
  connect(rbSell, &QRadioButton::clicked, this, [this] { SideChosen(true); });
  connect(rbBuy, &QRadioButton::clicked, this, [this] { SideChosen(false); });
  connect(cmbPendType, &QComboBox::activated, this, [this] { PendTypeChanged(); });
  // The side is taken from the radio buttons at the moment of the click.
  connect(AdvGlowButton4, &QPushButton::clicked, this, [this] { Submit(rbBuy->isChecked() ? kSideBuy : kSideSell); });
  // reject is refused while waiting, so this button does nothing then.
  connect(AdvGlowButton6, &QPushButton::clicked, this, [this] { reject(); });
}

bool TfrmOrderNewDlgEx::OpenMarketOrder(const std::string& symbol) {
  // Registers first so that results for orders posted from this dialog reach it; the page opens
  // even for an unknown symbol, and the return value reports whether it was found.
  RegisterActiveDialog();
  const bool found = InitSymbol(symbol);
  ShowOrderPage(tbsMO);
  return found;
}

bool TfrmOrderNewDlgEx::OpenPendingOrder(const std::string& symbol) {
  RegisterActiveDialog();
  const bool found = InitSymbol(symbol);
  ShowOrderPage(tbsPend);
  return found;
}

bool TfrmOrderNewDlgEx::ShowMarketOrder(const std::string& symbol) {
  OpenMarketOrder(symbol);
  // Modal; true only when the user leaves through the success page's OK button, which calls
  // accept.
  return exec() == QDialog::Accepted;
}

bool TfrmOrderNewDlgEx::ShowPendingOrder(const std::string& symbol) {
  OpenPendingOrder(symbol);
  return exec() == QDialog::Accepted;
}

bool TfrmOrderNewDlgEx::InitSymbol(const std::string& symbol) {
  // Stored even when unknown, so every later lookup by symbol_ fails and the handlers clear or
  // skip.
  symbol_ = symbol;
  const TProductItem* product = Products() ? Products()->ProductBySymbol(symbol) : nullptr;
  if (!product) return false;
  const int digit = product->Digit;
  const double u = PriceStep(digit);
  Label1->setText(GbkToQString(product->sName));
  for (TPriceSpinEdit* edit : {edtStop, edtStop2, edtLimit, edtLimit2}) {
    const bool stop = edit == edtStop || edit == edtStop2;
    // The stop and limit edits hold distances from the price, never below the product's pips times
    // the price step u, and start at that minimum.
    const double distance = u * (stop ? product->StopPips : product->LimitPips);
    edit->SetDigits(digit);
    // Distances step by one whole price unit.
    edit->SetIncrement(1.0);
    edit->SetMinimum(distance);
    edit->SetValue(distance);
  }
  edtStopLimit->SetDigits(digit);
  edtStopLimit->SetIncrement(u);
  // The entry price starts HangPips steps above the bid.
  edtStopLimit->SetValue(u * product->HangPips + product->Bid);
  // Both amounts are recomputed for the new product's contract size.
  QtyChanged();
  Qty2Changed();
  ShowPrices(product->Bid, product->Ask);
  Label17->setText(QString::fromStdString(FormatPrice(digit, false, "", product->Bid)));
  Label21->setText(QString::fromStdString(FormatPrice(digit, false, "", product->Ask)));
  const QString fromPrice = ResText("HintFromPrice", "距离当前价格 ");
  const QString fromEntry = ResText("HintFromEntry", "距离委托价 ");
  // The hint distances are pips times dUnit; the market page's hints measure from the current
  // price and the pending page's from the entry price.
  edtStopHint->setText(DistanceHint(fromPrice, digit, product->StopPips * product->dUnit));
  edtLimitHint->setText(DistanceHint(fromPrice, digit, product->LimitPips * product->dUnit));
  edtStopHint2->setText(DistanceHint(fromEntry, digit, product->StopPips * product->dUnit));
  edtLimitHint2->setText(DistanceHint(fromEntry, digit, product->LimitPips * product->dUnit));
  edtStopLimitHint->setText(DistanceHint(fromPrice, digit, product->HangPips * product->dUnit));
  return true;
}

void TfrmOrderNewDlgEx::ShowPrices(double bid, double ask) {
  const TProductItem* product = Products() ? Products()->ProductBySymbol(symbol_) : nullptr;
  if (!product) return;
  // The sell panel shows the bid and the buy panel shows the ask.
  lblTickCaption->setText(TickCaption(product->Digit, bid, ask));
  sPanel3->ShowPrice(FormatPrice(product->Digit, false, "", bid), product->Digit);
  sPanel4->ShowPrice(FormatPrice(product->Digit, false, "", ask), product->Digit);
}

void TfrmOrderNewDlgEx::QuoteArrived(const TQuoteRecord& quote) {
  // Quotes for other symbols, and quotes that arrive before a symbol is set, are ignored.
  if (symbol_.empty() || !SameText(quote.SymbolText(), symbol_)) return;
  const TProductItem* product = Products() ? Products()->ProductBySymbol(symbol_) : nullptr;
  if (!product) return;
  ShowPrices(quote.Bid, quote.Ask);
  Label17->setText(QString::fromStdString(FormatPrice(product->Digit, false, "", quote.High)));
  Label21->setText(QString::fromStdString(FormatPrice(product->Digit, false, "", quote.Low)));
  // Refreshes the market page's amount and margin estimate; the pending page's amount depends only
  // on DAmount.
  QtyChanged();
}

void TfrmOrderNewDlgEx::QtyChanged() {
  const TProductItem* product = Products() ? Products()->ProductBySymbol(symbol_) : nullptr;
  double lots = 0.0;
  // The quantity is read with two decimals; an unreadable, zero or negative quantity, or a missing
  // product, clears the amount and the margin.
  if (!product || ReadDecimal(cmbQty->currentText(), 2, lots) != TNumberError::None || lots <= 0.0) {
    edtAmount->clear();
    sEdit1->clear();
    return;
  }
  // E.g. 0.5 lots with DAmount 100000 gives 50000, rounded half to even to a whole number.
  const double amount = RoundHalfEven(lots * product->DAmount);
  edtAmount->setText(QString::number(amount, 'f', 0));
  sEdit1->setText(QString::fromStdString(MarginEstimate(*product, amount)));
}

void TfrmOrderNewDlgEx::Qty2Changed() {
  const TProductItem* product = Products() ? Products()->ProductBySymbol(symbol_) : nullptr;
  double lots = 0.0;
  if (!product || ReadDecimal(cmbQty2->currentText(), 2, lots) != TNumberError::None || lots <= 0.0) {
    edtAmount2->clear();
    return;
  }
  edtAmount2->setText(QString::number(RoundHalfEven(lots * product->DAmount), 'f', 0));
}

void TfrmOrderNewDlgEx::SideChosen(bool sell) {
  // Either side starts with the first kind, the limit entry, on its own side of the market.
  cmbPendType->setCurrentIndex(0);
  MoveRequestedPrice({sell, true});
}

// Index 0 of cmbPendType is the limit kind and index 1 the stop kind.
void TfrmOrderNewDlgEx::PendTypeChanged() { MoveRequestedPrice({rbSell->isChecked(), cmbPendType->currentIndex() == 0}); }

void TfrmOrderNewDlgEx::MoveRequestedPrice(const TPendingRule& rule) {
  const TProductItem* product = Products() ? Products()->ProductBySymbol(symbol_) : nullptr;
  if (!product) return;
  // The minimum distance from the market: the price step times HangPips.
  const double hang = PriceStep(product->Digit) * product->HangPips;
  const double market = rule.Sell ? product->Bid : product->Ask;
  // A sell limit and a buy stop lie above the market; a sell stop and a buy limit below it.
  const bool above = rule.Sell == rule.FirstKind;
  // E.g. a buy limit with Ask 1.2000 and hang 0.0010 lies below the market, giving bound 1.1990
  // rounded to the product's digits.
  const double bound = RoundTo(above ? market + hang : market - hang, -product->Digit);
  const double price = edtStopLimit->Value();
  const bool beyond = above ? price >= bound : price <= bound;
  // A price already beyond the bound is kept: for that buy limit, 1.1900 stays and 1.2050 moves to
  // 1.1990; a zero price is always replaced.
  if (price == 0.0 || !beyond) edtStopLimit->SetValue(bound);
}

void TfrmOrderNewDlgEx::MarkOnly(QWidget* field) { MarkField(field, true); }

bool TfrmOrderNewDlgEx::ReadInputs(bool market, double& lots, double& stopDistance, double& limitDistance,
                                   double& price) {
  QComboBox* qtyBox = market ? cmbQty : cmbQty2;
  std::int32_t qty = 0;
  // The quantity is checked first; ReadLots gives it as a count of UnitLots, capped by the list's
  // largest value.
  const TLotsError lotsError = ReadLots(qtyBox->currentText(), UnitLots(), LargestLots(qtyList_), qty);
  if (lotsError != TLotsError::None) {
    MarkOnly(qtyBox);
    ShowInfo(this, Utf8ToGbk(LotsErrorText(lotsError, LargestLots(qtyList_))));
    return false;
  }
  lots = qty * UnitLots();
  // The fields in check order: stop, then limit, then the entry price, which is read only on the
  // pending page.
  const struct {
    TPriceSpinEdit* Edit;
    bool Used;
    double* Value;
    const char* Key;
    const char* Name;
  } fields[] = {
      {market ? edtStop : edtStop2, (market ? chbStop : chbStop2)->isChecked(), &stopDistance, "FieldStop", "止损"},
      {market ? edtLimit : edtLimit2, (market ? chbLimit : chbLimit2)->isChecked(), &limitDistance, "FieldLimit", "止盈"},
      {edtStopLimit, !market, &price, "FieldPrice", "价格"},
  };
  for (const auto& field : fields) {
    *field.Value = 0.0;
    if (!field.Used) continue;
    const TNumberError error = field.Edit->Read(*field.Value);
    if (error == TNumberError::None) continue;
    // Stops at the first unreadable field, marks it, and names it with its digits in the message.
    MarkOnly(field.Edit);
    ShowInfo(this, Utf8ToGbk(NumberErrorText(error, ResText(field.Key, field.Name).toStdString(), field.Edit->Digits())));
    return false;
  }
  return true;
}

bool TfrmOrderNewDlgEx::Compose(std::int32_t side, bool market, const TProductItem& product) {
  double lots = 0.0;
  double stopDistance = 0.0;
  double limitDistance = 0.0;
  double price = 0.0;
  if (!ReadInputs(market, lots, stopDistance, limitDistance, price)) return false;
  const bool sell = side == kSideSell;
  order_.Symbol = product.Symbol;
  if (Customer()) {
    order_.CustId = Customer()->CustId;
    order_.Leverage = Customer()->Leverage;
  }
  order_.itype = side;
  order_.dUnit = product.dUnit;
  // E.g. UnitLots 0.1 and DAmount 100000 give UnitSize 10000, and 0.5 lots give Qty 5 and Amount
  // 50000; Amount is always a whole multiple of UnitSize.
  order_.UnitSize = static_cast<std::int32_t>(RoundHalfEven(UnitLots() * product.DAmount));
  order_.Qty = static_cast<std::int32_t>(RoundHalfEven(lots / UnitLots()));
  order_.Amount = order_.Qty * order_.UnitSize;
  if (market) {
    order_.stype = "MO";
    // A market order opens at its own side's price (sell at bid, buy at ask) and closes at the
    // other.
    order_.OpenPrice = sell ? product.Bid : product.Ask;
    order_.ClosePrice = sell ? product.Ask : product.Bid;
    order_.Price = 0.0;
  } else {
    order_.OpenPrice = price;
    // A pending order keeps the side's current price in Price and is classed by where its entry
    // lies: a sell above the market or a buy below it is EL, the others ES.
    order_.Price = sell ? product.Bid : product.Ask;
    order_.ClosePrice = 0.0;
    const bool above = order_.OpenPrice > order_.Price;
    order_.stype = sell ? (above ? "EL" : "ES") : (above ? "ES" : "EL");
  }
  // A sell's stop lies above its price and its limit below; a buy's the other way.
  const double sign = sell ? 1.0 : -1.0;
  // E.g. a sell opening at 1.2000 with stop distance 0.0050 gets stop 1.2050, and with limit
  // distance 0.0030 gets limit 1.1970; a zero distance leaves 0, meaning none.
  order_.Stop = stopDistance != 0.0 ? RoundTo(order_.OpenPrice + sign * stopDistance, -product.Digit) : 0.0;
  order_.Limit = limitDistance != 0.0 ? RoundTo(order_.OpenPrice - sign * limitDistance, -product.Digit) : 0.0;
  // E.g. Amount 50000, Leverage 100 and MRate 1.2 give 600; a zero leverage gives 0.
  order_.usedMrg = order_.Leverage != 0 ? order_.Amount / static_cast<double>(order_.Leverage) * product.MRate : 0.0;
  order_.State = market ? kBillStateOpen : kBillStatePending;
  return true;
}

// A failed check marks only the offending field and returns false without a message box.
bool TfrmOrderNewDlgEx::Validate(bool market, const TProductItem& product) {
  const bool sell = order_.itype == kSideSell;
  // A price of 0 means none; otherwise it must lie on the allowed side of its bound.
  const auto meets = [](double price, double bound, bool isMinimum) {
    return price == 0.0 || PriceMeetsBound(price, bound, isMinimum);
  };
  bool isMinimum = false;
  if (market) {
    // The product supplies each bound and, through isMinimum, the side of it on which the price
    // must lie.
    const double stopBound = product.NewOrderStopLimitBound(sell, true, isMinimum);
    if (!meets(order_.Stop, stopBound, isMinimum)) {
      MarkOnly(edtStop);
      return false;
    }
    const double limitBound = product.NewOrderStopLimitBound(sell, false, isMinimum);
    if (!meets(order_.Limit, limitBound, isMinimum)) {
      MarkOnly(edtLimit);
      return false;
    }
    return true;
  }
  // The entry must be set and must respect the product's bound for its kind, which is passed as
  // whether it is ES.
  const double entryBound = product.PendingEntryBound(sell, order_.stype == "ES", isMinimum);
  if (order_.OpenPrice == 0.0 || !PriceMeetsBound(order_.OpenPrice, entryBound, isMinimum)) {
    MarkOnly(edtStopLimit);
    return false;
  }
  const double u = PriceStep(product.Digit);
  const double sign = sell ? 1.0 : -1.0;
  // Bounds are measured from the entry; sell is passed as isMinimum for the stop and !sell for the
  // limit, so a sell's stop and a buy's limit are the ones held to a minimum.
  const double stopBound = RoundTo(order_.OpenPrice + sign * u * product.StopPips, -product.Digit);
  const double limitBound = RoundTo(order_.OpenPrice - sign * u * product.LimitPips, -product.Digit);
  if (!meets(order_.Stop, stopBound, sell)) {
    MarkOnly(edtStop2);
    return false;
  }
  if (!meets(order_.Limit, limitBound, !sell)) {
    MarkOnly(edtLimit2);
    return false;
  }
  return true;
}

bool TfrmOrderNewDlgEx::Submit(std::int32_t side) {
  // Once posted, the order is never sent again from the waiting page.
  if (Waiting()) return false;
  // The visible page decides the kind; on a result page neither page matches and nothing is sent.
  const bool market = CurrentPage() == tbsMO;
  if (!market && CurrentPage() != tbsPend) return false;
  // Marks from an earlier attempt are cleared on both pages before reading.
  for (QWidget* field : std::initializer_list<QWidget*>{edtStop, edtLimit, edtStopLimit, edtStop2, edtLimit2, cmbQty,
                                                        cmbQty2}) {
    MarkField(field, false);
  }
  const TProductItem* product = Products() ? Products()->ProductBySymbol(symbol_) : nullptr;
  if (!product) return false;
  // The product is looked up again after the message boxes of Compose (pushes may run there).
  const std::string symbol = product->Symbol;
  if (!Compose(side, market, *product)) return false;
  product = Products()->ProductBySymbol(symbol);
  if (!product || !Validate(market, *product)) return false;
  // order_ is posted as composed; from here on the waiting page blocks any further Submit.
  return PostAndWait(&TClientTrading::PostNewOrder, order_);
}

void TfrmOrderNewDlgEx::OrderDone(const TOrderResult& result) {
  const bool sell = order_.itype == kSideSell;
  // The resource key depends on kind and side; Res receives the key itself as the fallback text.
  const char* kind = order_.stype == "MO" ? (sell ? "Sell" : "Buy")
                     : order_.stype == "ES" ? (sell ? "SellES" : "BuyES")
                                            : (sell ? "SellEL" : "BuyEL");
  const std::string title = order_.stype == "MO" ? Res("MarketBill", "市价订单") : Res("PendingOrder", "委托订单");
  // Lots are derived back from the amount; with no product list they show as 0, and the name shows
  // as the symbol.
  const double lots = Products() ? Products()->LotsOf(order_.Symbol, order_.Amount) : 0.0;
  const std::string name = Products() ? Products()->ProductDisplayName(order_.Symbol) : order_.Symbol;
  const std::string text = title + " #" + result.BillId + " \n" + Res(kind, kind) + " " + FormatAmount(2, false, "", lots) +
                           " " + name + " \n" + Res("AtPrice", "于价位: ") + FormatShortestDecimal(result.Price) +
                           Res("Succeeded", " 成功");
  ShowSuccess(GbkToQString(text));
}

// The page follows the kind of the last composed order, so a failed market order goes back to the
// market page and any other to the pending page.
void TfrmOrderNewDlgEx::BackToOrderPage() { ShowOrderPage(order_.stype == "MO" ? tbsMO : tbsPend); }
