// The new-order dialog: prices, lots, amount and margin shown; the order composed from the
// market and pending pages; the product's distance rules and bad input refused in red and
// never sent; against the dealer simulator a market buy with its success page and pushes, a
// refusal on the failure page, and the waiting page that only "取消操作" leaves.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTcpServer>
#include <QTest>

#include "DialogTestSupport.h"
#include "TestSupport.h"
#include "core/UGbk.h"
#include "model/UProducts.h"
#include "views/UDialogInput.h"
#include "views/UOrderNewDlgEx.h"
#include "views/UPricePanel.h"
#include "views/UPriceSpinEdit.h"

using namespace dialogtest;
using testsupport::WaitUntil;

namespace {

// Fixture on the plain rig with no connection, EURUSD with known distances and a fixed quote; the
// rig is inherited so tests use its products, context and Boxes directly.
class OrderNewDlgTest : public ::testing::Test, protected TDialogRig {
 protected:
  OrderNewDlgTest() {
    TProductItem& eurusd = *products.ProductBySymbol("EURUSD");
    // At 4 digits, 20, 30 and 10 pips are the distances 0.0020, 0.0030 and 0.0010, which the
    // expected texts below follow.
    eurusd.StopPips = 20;
    eurusd.LimitPips = 30;
    eurusd.HangPips = 10;
    eurusd.FMrgCal = 0;
    eurusd.FMrgRate = 1;
    eurusd.MRate = 1;
    // Bid 1.3000, ask 1.3003: every expected price in this file is computed from these two.
    Quote("EURUSD", 1.3000, 1.3003);
  }

  // Tries a line edit, then a label, then a price spin edit; the name must exist as one of them,
  // because the last lookup is not checked.
  static QString Text(QWidget& form, const char* name) {
    if (auto* edit = Find<QLineEdit>(form, name)) return edit->text();
    if (auto* label = Find<QLabel>(form, name)) return label->text();
    return Find<TPriceSpinEdit>(form, name)->Text();
  }
  static void Type(QWidget& form, const char* name, const char* text) {
    // Combo boxes get edit text; any other name must be a price spin edit.
    if (auto* box = Find<QComboBox>(form, name)) box->setEditText(QString::fromUtf8(text));
    else Find<TPriceSpinEdit>(form, name)->SetText(QString::fromUtf8(text));
  }
  static void Tick(QWidget& form, const char* name, bool on) { Find<QCheckBox>(form, name)->setChecked(on); }
  static bool OnPage(TfrmOrderNewDlgEx& dialog, const char* page) {
    return dialog.CurrentPage()->objectName() == QString::fromLatin1(page);
  }
};

TEST_F(OrderNewDlgTest, ShowsPricesLotsAmountAndMargin) {
  // context comes from the rig, so the dialog reads the rig's products, customer and quotes.
  TfrmOrderNewDlgEx dialog(context);
  ASSERT_TRUE(dialog.OpenMarketOrder("EURUSD"));
  // Subscribing makes the quote labels fill in.
  ASSERT_TRUE(Subscribe(dialog));
  EXPECT_EQ(Text(dialog, "Label1"), QStringLiteral("欧元美元"));
  EXPECT_EQ(Text(dialog, "lblTickCaption"), QStringLiteral(" 1.3000 / 1.3003"));
  // The bid is split into a leading part and its last two digits, which are shown large (1.30 and
  // 00); the ask's last two digits are 03.
  EXPECT_EQ(Text(dialog, "Label10") + Text(dialog, "Label15"), QStringLiteral("1.3000"));
  EXPECT_EQ(Text(dialog, "Label15"), QStringLiteral("00"));
  EXPECT_EQ(Text(dialog, "Label19"), QStringLiteral("03"));
  EXPECT_EQ(Text(dialog, "AdvPanel2"), QStringLiteral("卖出"));
  EXPECT_EQ(Text(dialog, "AdvPanel3"), QStringLiteral("买入"));
  EXPECT_EQ(Text(dialog, "Label5"), QStringLiteral("800001"));
  EXPECT_EQ(Find<QComboBox>(dialog, "cmbQty")->currentText(), QStringLiteral("1.0"));
  // The amount is the quantity times the customer's unit size: 1.0 × 100000.
  EXPECT_EQ(Text(dialog, "edtAmount"), QStringLiteral("100000"));
  EXPECT_EQ(Text(dialog, "sEdit1"), QStringLiteral("13.00 / 13.00 CNY"));
  EXPECT_EQ(Text(dialog, "edtStop"), QStringLiteral("0.0020"));
  EXPECT_EQ(Text(dialog, "edtLimit2"), QStringLiteral("0.0030"));
  EXPECT_EQ(Text(dialog, "edtStopHint"), QStringLiteral("距离当前价格 0.0020"));
  EXPECT_EQ(Text(dialog, "edtLimitHint2"), QStringLiteral("距离委托价 0.0030"));
  EXPECT_EQ(Text(dialog, "edtStopLimitHint"), QStringLiteral("距离当前价格 0.0010"));
  // The requested pending price starts 10 pips above the bid: 1.3000 + 0.0010 = 1.3010.
  EXPECT_EQ(Text(dialog, "edtStopLimit"), QStringLiteral("1.3010"));
  // The stop edit stays disabled until its box is ticked.
  EXPECT_FALSE(Find<QWidget>(dialog, "edtStop")->isEnabled());
  Tick(dialog, "chbStop", true);
  EXPECT_TRUE(Find<QWidget>(dialog, "edtStop")->isEnabled());

  Type(dialog, "cmbQty", "2.0");
  // 2.0 lots gives 2 × 100000 = 200000.
  EXPECT_EQ(Text(dialog, "edtAmount"), QStringLiteral("200000"));
  EXPECT_EQ(Text(dialog, "sEdit1"), QStringLiteral("26.00 / 26.01 CNY"));
  Type(dialog, "cmbQty", "two");
  EXPECT_EQ(Text(dialog, "edtAmount"), QString()) << "no amount for text that is no number";

  // A quote for another symbol leaves the dialog's prices alone.
  Quote("XAUUSD", 1937.5, 1938.0);
  EXPECT_EQ(Text(dialog, "lblTickCaption"), QStringLiteral(" 1.3000 / 1.3003")) << "another product's quote";
  Quote("EURUSD", 1.3011, 1.3014);
  EXPECT_EQ(Text(dialog, "lblTickCaption"), QStringLiteral(" 1.3011 / 1.3014"));
  EXPECT_EQ(Text(dialog, "Label15"), QStringLiteral("11"));
  EXPECT_EQ(Text(dialog, "Label17"), QStringLiteral("1.3014")) << "the quote's high";
  EXPECT_EQ(Text(dialog, "Label21"), QStringLiteral("1.3011")) << "the quote's low";

  TfrmOrderNewDlgEx unknown(context);
  // An unknown symbol is refused, and the dialog then shows no product name.
  EXPECT_FALSE(unknown.OpenMarketOrder("NOSUCH"));
  EXPECT_EQ(Text(unknown, "Label1"), QString());
}

TEST_F(OrderNewDlgTest, MarketStopAndLimitDistancesFollowTheProductsRule) {
  const struct {
    int Side;
    const char* Stop;   // distance, "" for an unticked box
    const char* Limit;
    double ExpectedStop;
    double ExpectedLimit;
    const char* Marked;
  } cases[] = {
      {kSideSell, "0.0020", "", 1.3020, 0.0, ""},
      {kSideSell, "0.0019", "", 1.3019, 0.0, "edtStop"},
      {kSideSell, "", "0.0030", 0.0, 1.2970, ""},
      {kSideSell, "", "0.0029", 0.0, 1.2971, "edtLimit"},
      {kSideBuy, "0.0020", "0.0030", 1.2983, 1.3033, ""},
      {kSideBuy, "0.0019", "0.0030", 1.2984, 1.3033, "edtStop"},
      {kSideBuy, "0.0100", "0.0029", 1.2903, 1.3032, "edtLimit"},
  };
  // Stop and limit are distances from the side's market price. A sell measures from the bid, stop
  // above and limit below: 1.3000 + 0.0020 = 1.3020. A buy measures from the ask, stop below and
  // limit above: 1.3003 − 0.0020 = 1.2983 and 1.3003 + 0.0030 = 1.3033. Distances under the
  // product's 20 and 30 pips are marked.
  for (const auto& c : cases) {
    TfrmOrderNewDlgEx dialog(context);
    ASSERT_TRUE(dialog.OpenMarketOrder("EURUSD"));
    // A box is ticked only when the case gives a distance for it.
    Tick(dialog, "chbStop", *c.Stop != 0);
    Tick(dialog, "chbLimit", *c.Limit != 0);
    if (*c.Stop) Type(dialog, "edtStop", c.Stop);
    if (*c.Limit) Type(dialog, "edtLimit", c.Limit);
    const bool refused = *c.Marked != 0;
    // Submit fails in every case: refused orders by rule, valid ones because the rig has no
    // trading connection.
    EXPECT_FALSE(dialog.Submit(c.Side)) << "offline, a valid order fails to send";
    const std::string where = std::to_string(c.Side) + " " + c.Stop + " / " + c.Limit;
    // The order is composed even when it is refused, so 0.0019 still yields 1.3019.
    EXPECT_DOUBLE_EQ(dialog.Order().Stop, c.ExpectedStop) << where;
    EXPECT_DOUBLE_EQ(dialog.Order().Limit, c.ExpectedLimit) << where;
    EXPECT_EQ(dialog.Order().stype, "MO");
    EXPECT_EQ(dialog.Order().OpenPrice, c.Side == kSideSell ? 1.3 : 1.3003);
    for (const char* name : {"edtStop", "edtLimit"}) {
      EXPECT_EQ(FieldMarked(Find<QWidget>(dialog, name)), std::string(c.Marked) == name) << where << " " << name;
    }
    EXPECT_EQ(OnPage(dialog, "tbsMO"), refused) << where << ": refused orders stay, failed sends show the failure";
    if (!refused) {
      EXPECT_FALSE(Text(dialog, "Label27").isEmpty());
    }
  }
  EXPECT_TRUE(Boxes.empty()) << "rule refusals are marked, not boxed";
}

TEST_F(OrderNewDlgTest, PendingKindFollowsWhereThePriceLies) {
  // With no entry distance, only the side of the market the price lies on decides the kind.
  products.ProductBySymbol("EURUSD")->HangPips = 0;
  const struct {
    int Side;
    const char* Price;
    const char* Kind;
    const char* Marked;
  } cases[] = {
      {kSideBuy, "1.3100", "ES", ""},   {kSideBuy, "1.2900", "EL", ""},  {kSideSell, "1.3100", "EL", ""},
      {kSideSell, "1.2900", "ES", ""},  {kSideBuy, "0", "EL", "edtStopLimit"}, {kSideSell, "", "ES", "edtStopLimit"},
  };
  // A buy above the ask or a sell below the bid is ES, and the opposite side is EL. A price of 0,
  // or no price, is marked and stays on the pending page, though the kind is still chosen.
  for (const auto& c : cases) {
    TfrmOrderNewDlgEx dialog(context);
    ASSERT_TRUE(dialog.OpenPendingOrder("EURUSD"));
    Type(dialog, "edtStopLimit", c.Price);
    // The result is not checked, because offline even valid orders fail to send.
    dialog.Submit(c.Side);
    EXPECT_EQ(dialog.Order().stype, c.Kind) << c.Price;
    EXPECT_EQ(dialog.Order().State, kBillStatePending);
    // Price holds the current market price of the side, not the requested one.
    EXPECT_EQ(dialog.Order().Price, c.Side == kSideSell ? 1.3 : 1.3003);
    EXPECT_EQ(FieldMarked(Find<QWidget>(dialog, "edtStopLimit")), *c.Marked != 0) << c.Price;
    EXPECT_EQ(OnPage(dialog, "tbsPend"), *c.Marked != 0) << c.Price;
  }
}

TEST_F(OrderNewDlgTest, PendingStopAndLimitMeasuredFromTheRequestedPrice) {
  const struct {
    int Side;
    const char* Price;
    const char* Stop;
    const char* Limit;
    double ExpectedStop;
    double ExpectedLimit;
    const char* Marked;
  } cases[] = {
      {kSideBuy, "1.2900", "0.0020", "0.0030", 1.2880, 1.2930, ""},
      {kSideBuy, "1.2900", "0.0019", "", 1.2881, 0.0, "edtStop2"},
      {kSideSell, "1.3100", "0.0020", "0.0029", 1.3120, 1.3071, "edtLimit2"},
      {kSideSell, "1.3005", "", "", 0.0, 0.0, "edtStopLimit"},  // closer than 10 pips to the bid
  };
  // Stop and limit are measured from the requested price: a buy at 1.2900 gets 1.2900 − 0.0020 =
  // 1.2880 and 1.2900 + 0.0030 = 1.2930, and a sell at 1.3100 the reverse. The requested price
  // must itself lie 10 pips from the market.
  for (const auto& c : cases) {
    TfrmOrderNewDlgEx dialog(context);
    ASSERT_TRUE(dialog.OpenPendingOrder("EURUSD"));
    Type(dialog, "edtStopLimit", c.Price);
    Tick(dialog, "chbStop2", *c.Stop != 0);
    Tick(dialog, "chbLimit2", *c.Limit != 0);
    if (*c.Stop) Type(dialog, "edtStop2", c.Stop);
    if (*c.Limit) Type(dialog, "edtLimit2", c.Limit);
    dialog.Submit(c.Side);
    EXPECT_DOUBLE_EQ(dialog.Order().Stop, c.ExpectedStop) << c.Price;
    EXPECT_DOUBLE_EQ(dialog.Order().Limit, c.ExpectedLimit) << c.Price;
    for (const char* name : {"edtStopLimit", "edtStop2", "edtLimit2"}) {
      EXPECT_EQ(FieldMarked(Find<QWidget>(dialog, name)), std::string(c.Marked) == name) << c.Price << " " << name;
    }
  }
}

TEST_F(OrderNewDlgTest, BadInputIsMarkedExplainedAndNeverSent) {
  const struct {
    const char* Field;
    const char* Text;
    const char* Message;
  } cases[] = {
      {"cmbQty", "abc", "手数: 请输入数字."},
      {"cmbQty", "1..2", "手数: 请输入数字."},
      {"cmbQty", "-1", "手数: 必须大于 0."},
      {"cmbQty", "0", "手数: 必须大于 0."},
      {"cmbQty", "101", "手数: 不能大于 100."},
      {"cmbQty", "1.234", "手数: 最多 2 位小数."},
      {"edtStop", "x", "止损: 请输入数字."},
      {"edtStop", "0.00.2", "止损: 请输入数字."},
      {"edtStop", "-0.0020", "止损: 不能为负数."},
      {"edtLimit", "0.00301", "止盈: 最多 4 位小数."},
  };
  // Each case runs in a fresh dialog; both boxes are ticked so the stop and limit edits are
  // enabled and checked.
  for (const auto& c : cases) {
    Boxes.clear();
    TfrmOrderNewDlgEx dialog(context);
    ASSERT_TRUE(dialog.OpenMarketOrder("EURUSD"));
    Tick(dialog, "chbStop", true);
    Tick(dialog, "chbLimit", true);
    Type(dialog, c.Field, c.Text);
    // Exactly one box names the field and the problem, and the order never leaves the market page.
    EXPECT_FALSE(dialog.Submit(kSideBuy));
    EXPECT_TRUE(FieldMarked(Find<QWidget>(dialog, c.Field))) << c.Text;
    ASSERT_EQ(Boxes.size(), 1u) << c.Text;
    EXPECT_EQ(Boxes[0], c.Message);
    EXPECT_TRUE(OnPage(dialog, "tbsMO")) << c.Text << ": nothing was sent";
  }
  // The pending page's requested price.
  Boxes.clear();
  TfrmOrderNewDlgEx dialog(context);
  ASSERT_TRUE(dialog.OpenPendingOrder("EURUSD"));
  // The price has a letter o in place of a zero.
  Type(dialog, "edtStopLimit", "1.3o00");
  EXPECT_FALSE(dialog.Submit(kSideSell));
  EXPECT_TRUE(FieldMarked(Find<QWidget>(dialog, "edtStopLimit")));
  EXPECT_EQ(Boxes, std::vector<std::string>{"价格: 请输入数字."});
}

TEST_F(OrderNewDlgTest, UntickingTheStopAfterARefusalSendsNoStop) {
  TfrmOrderNewDlgEx dialog(context);
  ASSERT_TRUE(dialog.OpenMarketOrder("EURUSD"));
  Tick(dialog, "chbStop", true);
  // 0.0010 is under the 20-pip minimum, so the first submit is refused.
  Type(dialog, "edtStop", "0.0010");
  EXPECT_FALSE(dialog.Submit(kSideSell));
  EXPECT_TRUE(FieldMarked(Find<QWidget>(dialog, "edtStop")));
  // Unticking takes the stop out of the order, so the next submit clears the mark and sends with
  // no stop.
  Tick(dialog, "chbStop", false);
  dialog.Submit(kSideSell);
  EXPECT_FALSE(FieldMarked(Find<QWidget>(dialog, "edtStop")));
  EXPECT_EQ(dialog.Order().Stop, 0.0);
  EXPECT_TRUE(OnPage(dialog, "tbsFailed")) << "composed and sent (offline: the send failed)";
  EXPECT_FALSE(Text(dialog, "Label27").isEmpty());
  // This button leaves the failure page for the page the order came from.
  ASSERT_TRUE(Click(dialog, "AdvGlowButton3"));
  EXPECT_TRUE(OnPage(dialog, "tbsMO")) << "back to the page the order came from";
}

TEST_F(OrderNewDlgTest, PendingSideAndKindMoveTheRequestedPrice) {
  // Bid 1.3000, ask 1.3003, 10 pips of distance for entries.
  TfrmOrderNewDlgEx dialog(context);
  ASSERT_TRUE(dialog.OpenPendingOrder("EURUSD"));
  auto* kind = Find<QComboBox>(dialog, "cmbPendType");
  auto* price = Find<TPriceSpinEdit>(dialog, "edtStopLimit");
  const struct {
    const char* Side;
    int Kind;  // -1: choose the side only
    const char* Start;
    const char* Expected;
  } cases[] = {
      {"rbSell", -1, "", "1.3010"},        {"rbSell", -1, "1.2000", "1.3010"}, {"rbSell", -1, "1.3500", "1.3500"},
      {"rbSell", 1, "1.3500", "1.2990"},   {"rbSell", 1, "1.2000", "1.2000"},  {"rbBuy", -1, "1.3500", "1.2993"},
      {"rbBuy", -1, "1.2000", "1.2000"},   {"rbBuy", 1, "1.2000", "1.3013"},   {"rbBuy", 1, "0", "1.3013"},
      {"rbBuy", 0, "1.3500", "1.2993"},
  };
  // The first kind keeps a sell above the bid and a buy below the ask, and the second kind does
  // the reverse. A price already on its side is kept; any other moves to 10 pips past the market.
  // A sell moves to 1.3000 ± 0.0010, giving 1.3010 or 1.2990, and a buy to 1.3003 ± 0.0010, giving
  // 1.2993 or 1.3013.
  for (const auto& c : cases) {
    if (c.Kind >= 0) {
      Find<QRadioButton>(dialog, c.Side)->click();
      price->SetText(QString::fromLatin1(c.Start));
      kind->setCurrentIndex(c.Kind);
      // setCurrentIndex does not emit activated, since only a user's choice does, so the signal is
      // raised by hand.
      emit kind->activated(c.Kind);
    } else {
      // The price is set first, then the side is clicked; the click resets the kind to the first
      // one and moves the price.
      price->SetText(QString::fromLatin1(c.Start));
      Find<QRadioButton>(dialog, c.Side)->click();
      EXPECT_EQ(kind->currentIndex(), 0) << "choosing a side selects the first kind";
    }
    EXPECT_EQ(price->Text(), QString::fromLatin1(c.Expected)) << c.Side << " " << c.Kind << " " << c.Start;
  }
}

// ---- The waiting page without an answer.

TEST_F(OrderNewDlgTest, WaitingOnlyEndsThroughCancelAndSaysWhenNoResultComes) {
  QTcpServer silent;  // accepts the order and never answers
  ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
  // The trading connection points at the silent server, so the order goes out and no result ever
  // arrives.
  config.Trade_Port = silent.serverPort();
  trading.SetActive(true);
  ASSERT_TRUE(trading.Connected());
  TfrmOrderNewDlgEx dialog(context);
  // Short watch times make the waiting page's notices appear within the test's waits.
  dialog.SetWaitWatch(10, 50);
  ASSERT_TRUE(dialog.OpenMarketOrder("EURUSD"));
  dialog.show();
  // Submit returns true because the order can go out on the live connection; if it fails, the
  // message comes from a box or the failure label.
  ASSERT_TRUE(dialog.Submit(kSideBuy)) << (Boxes.empty() ? Text(dialog, "Label27").toStdString() : Boxes[0]);
  EXPECT_TRUE(OnPage(dialog, "tbsWaiting")) << dialog.CurrentPage()->objectName().toStdString();
  EXPECT_FALSE(Find<QTabWidget>(dialog, "PageControl1")->isVisible()) << "no order page beside the waiting page";
  EXPECT_TRUE(Find<QWidget>(dialog, "tbsWaiting")->isVisible());
  EXPECT_FALSE(dialog.Submit(kSideBuy)) << "nothing is sent twice";

  dialog.close();
  dialog.reject();
  EXPECT_TRUE(dialog.isVisible()) << "the close command is off while waiting";
  // With no answer, the waiting label gains a no-reply notice.
  ASSERT_TRUE(WaitUntil([&] { return Text(dialog, "Label8").contains(QStringLiteral("尚未回应")); }));

  // Dropping the connection changes the notice to a disconnected one.
  trading.SetActive(false);
  ASSERT_TRUE(WaitUntil([&] { return Text(dialog, "Label8").contains(QStringLiteral("连接已断开")); }));
  // Cancelling asks a yes/no box: when declined the dialog stays open, and when accepted it closes
  // as rejected.
  Answer = false;
  ASSERT_TRUE(Click(dialog, "AdvGlowButton1"));
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Boxes[0], "无法取消您的操作,系统已经接受你的请求,\n关闭这个窗口,并不会影响订单的执行");
  EXPECT_TRUE(dialog.isVisible());
  Answer = true;
  ASSERT_TRUE(Click(dialog, "AdvGlowButton1"));
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), QDialog::Rejected);

  // A result arriving after the dialog stopped waiting is ignored.
  TOrderResult late;
  late.Status = kOrderStatusDone;
  dialog.OrderResult(late);
  EXPECT_TRUE(OnPage(dialog, "tbsWaiting"));
}

// ---- Against the dealer simulator.

class OrderNewDlgDealerTest : public ::testing::Test, protected TDealerDialogRig {
 protected:
  // Each test starts logged in to the dealer and counts the open-bill and customer pushes that
  // trading raises.
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(LogIn(error)) << error;
    trading.OnOpenBillsChanged = [this](TClientTrading*) { ++openPushes; };
    trading.OnCustomerChanged = [this](TClientTrading*) { ++customerPushes; };
  }
  int openPushes = 0;
  int customerPushes = 0;
};

TEST_F(OrderNewDlgDealerTest, AMarketBuyShowsSuccessAndTheNewPosition) {
  TfrmOrderNewDlgEx dialog(context);
  ASSERT_TRUE(dialog.OpenMarketOrder("EURUSD"));
  dialog.show();
  // A click on this price panel submits a market buy at once.
  QTest::mouseClick(Find<TPricePanel>(dialog, "sPanel4"), Qt::LeftButton);
  ASSERT_TRUE(WaitUntil([&] { return dialog.CurrentPage()->objectName() == QStringLiteral("tbsOK"); }));
  // The success page can appear before the pushes, so the test waits for both the new position and
  // a customer push.
  ASSERT_TRUE(WaitUntil([&] { return openBills.Count() == 1 && customerPushes > 0; }));
  const TCustBillItem& position = *openBills.Items(0);
  // The expected text is built from the position the dealer opened: its id, the product name
  // converted from GBK, and the open price in shortest decimal form.
  const QString expected = QStringLiteral("市价订单 #%1 \n买入 1.00 %2 \n于价位: %3 成功")
                               .arg(QString::fromStdString(position.BillId), GbkToQString(products.ProductBySymbol("EURUSD")->sName),
                                    QString::fromStdString(FormatShortestDecimal(position.OpenPrice)));
  EXPECT_EQ(Find<QLabel>(dialog, "Label26")->text(), expected);
  EXPECT_EQ(position.itype, kSideBuy);
  EXPECT_GE(openPushes, 1);
  // After the customer push the account shows margin in use.
  EXPECT_GT(customer.usedMrg, 0.0);
  // The success page's button closes the dialog as accepted.
  ASSERT_TRUE(Click(dialog, "AdvGlowButton2"));
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(OrderNewDlgDealerTest, AMarginRefusalShowsTheFailurePage) {
  TfrmOrderNewDlgEx dialog(context);
  ASSERT_TRUE(dialog.OpenMarketOrder("EURUSD"));
  dialog.show();
  auto* qty = Find<QComboBox>(dialog, "cmbQty");
  qty->setCurrentIndex(qty->count() - 1);  // the largest quantity offered is beyond the account
  ASSERT_TRUE(dialog.Submit(kSideSell));
  ASSERT_TRUE(WaitUntil([&] { return dialog.CurrentPage()->objectName() == QStringLiteral("tbsFailed"); }));
  // The failure text is the resource entry for the dealer's refusal code 30008 in the unnamed
  // section; the next line checks that the entry exists rather than falling back to "?".
  EXPECT_EQ(Find<QLabel>(dialog, "Label27")->text(), GbkToQString(resources.GetRes("", "30008", "?")));
  EXPECT_NE(Find<QLabel>(dialog, "Label27")->text(), QStringLiteral("?"));
  // The refused order opened nothing.
  EXPECT_EQ(openBills.Count(), 0);
  ASSERT_TRUE(Click(dialog, "AdvGlowButton3"));
  EXPECT_EQ(dialog.CurrentPage()->objectName(), QStringLiteral("tbsMO"));
}

TEST_F(OrderNewDlgDealerTest, APendingOrderIsPlaced) {
  const TProductItem& eurusd = *products.ProductBySymbol("EURUSD");
  TfrmOrderNewDlgEx dialog(context);
  ASSERT_TRUE(dialog.OpenPendingOrder("EURUSD"));
  dialog.show();
  Find<QRadioButton>(dialog, "rbBuy")->click();
  // The price is the ask minus 0.0100, rounded to the product's digits; that is below the ask, so
  // a buy there is an EL entry well beyond the entry distance.
  const double price = RoundTo(eurusd.Ask - 0.0100, -eurusd.Digit);
  Find<TPriceSpinEdit>(dialog, "edtStopLimit")->SetValue(price);
  // This button submits the pending page.
  ASSERT_TRUE(Click(dialog, "AdvGlowButton4"));
  ASSERT_TRUE(WaitUntil([&] { return dialog.CurrentPage()->objectName() == QStringLiteral("tbsOK"); }))
      << Find<QLabel>(dialog, "Label27")->text().toStdString();
  ASSERT_TRUE(WaitUntil([&] { return pendBills.Count() == 1; }));
  EXPECT_EQ(pendBills.Items(0)->stype, "EL");
  // The pending bill's open price is the requested price.
  EXPECT_DOUBLE_EQ(pendBills.Items(0)->OpenPrice, price);
  EXPECT_TRUE(Find<QLabel>(dialog, "Label26")->text().startsWith(QStringLiteral("委托订单 #")));
  EXPECT_TRUE(Find<QLabel>(dialog, "Label26")->text().contains(QStringLiteral("买入限价")));
}

}  // namespace
