// The close/modify dialog: the position shown, the closing price on its coloured panel, the
// quantity to close, proposals when a box is ticked, the modify rules; against the dealer
// simulator a partial close of a 3-lot position and a stop/limit change.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "DialogTestSupport.h"
#include "TestSupport.h"
#include "core/UGbk.h"
#include "model/UProducts.h"
#include "views/UDialogInput.h"
#include "views/UOrderSellDlgEx.h"
#include "views/UPricePanel.h"
#include "views/UPriceSpinEdit.h"

using namespace dialogtest;
using testsupport::WaitUntil;

namespace {

// Tries a line edit, then a label, then a combo box under the given object name and finally falls
// back to the price spin edit, so one helper reads the visible text of every field these tests
// check.
QString Text(QWidget& form, const char* name) {
  if (auto* edit = Find<QLineEdit>(form, name)) return edit->text();
  if (auto* label = Find<QLabel>(form, name)) return label->text();
  if (auto* box = Find<QComboBox>(form, name)) return box->currentText();
  return Find<TPriceSpinEdit>(form, name)->Text();
}

class OrderSellDlgTest : public ::testing::Test, protected TDialogRig {
 protected:
  // EURUSD gets 20 stop pips and 30 limit pips and is quoted at bid 1.3050 and ask 1.3053; every
  // proposed price in the tests comes from these, e.g. a buy's proposed stop is 1.3050 − 0.0020 =
  // 1.3030.
  OrderSellDlgTest() {
    TProductItem& eurusd = *products.ProductBySymbol("EURUSD");
    eurusd.StopPips = 20;
    eurusd.LimitPips = 30;
    Quote("EURUSD", 1.3050, 1.3053);
  }
  // Adds bill B7 opened at 1.3 for 3 lots with a floating result of 150; the tests expect this
  // shown as "1.3000", "150.00", three quantity choices and an amount of 300000, i.e. 100000 per
  // lot.
  TCustBillItem& Position(int side, double stop = 0.0, double limit = 0.0) {
    TCustBillItem& bill = AddBill(openBills, "B7", "EURUSD", side, "MO", 1.3, 3);
    bill.Stop = stop;
    bill.Limit = limit;
    bill.MTMpl = 150.0;
    return bill;
  }
};

TEST_F(OrderSellDlgTest, ShowsThePositionAndItsClosingPrice) {
  const struct {
    int Side;
    const char* SideText;
    const char* ClosePrice;
    TColor Shading;
  } cases[] = {{kSideBuy, "买入", "1.3050", 0x02B94A}, {kSideSell, "卖出", "1.3053", 0x000BFF}};
  for (const auto& c : cases) {
    // Clearing first keeps exactly one bill named B7, so OpenCloseOrder finds the position of the
    // current case.
    openBills.Clear();
    Position(c.Side, 1.29);
    TfrmOrderSellDlgEx dialog(context);
    ASSERT_TRUE(dialog.OpenCloseOrder("B7"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Order # B7"));
    EXPECT_EQ(dialog.CurrentPage()->objectName(), QStringLiteral("tbsCT"));
    EXPECT_EQ(Text(dialog, "Label1"), QStringLiteral("欧元美元"));
    EXPECT_EQ(Text(dialog, "sEdit2"), QStringLiteral("B7"));
    EXPECT_EQ(Text(dialog, "sEdit3"), QStringLiteral("B7"));
    EXPECT_EQ(Text(dialog, "cmbBS"), QString::fromUtf8(c.SideText));
    EXPECT_EQ(Text(dialog, "sEdit5"), QStringLiteral("1.3000"));
    EXPECT_EQ(Text(dialog, "sEdit1"), QStringLiteral("150.00"));
    EXPECT_EQ(Text(dialog, "Label5"), QStringLiteral("800001"));
    EXPECT_EQ(Text(dialog, "cmbQty"), QStringLiteral("3.0"));
    EXPECT_EQ(Find<QComboBox>(dialog, "cmbQty")->count(), 3);
    EXPECT_EQ(Text(dialog, "edtAmount"), QStringLiteral("300000"));
    EXPECT_EQ(Text(dialog, "lblTickCaption"), QString::fromLatin1(c.ClosePrice));
    // The price is split over two labels, with the last two digits in Label15 ("61" for 1.3061 in
    // the next test), so joined they must give the whole closing price.
    EXPECT_EQ(Text(dialog, "Label10") + Text(dialog, "Label15"), QString::fromLatin1(c.ClosePrice));
    EXPECT_EQ(Find<TPricePanel>(dialog, "AdvPanel2")->ShadingTop(), c.Shading);
    EXPECT_TRUE(Find<QCheckBox>(dialog, "chbStop")->isChecked());
    EXPECT_EQ(Text(dialog, "edtStop"), QStringLiteral("1.2900"));
    EXPECT_FALSE(Find<QCheckBox>(dialog, "chbLimit")->isChecked());
    EXPECT_FALSE(Find<QWidget>(dialog, "edtLimit")->isEnabled());
    // The hint shows 0.0020, which is the fixture's 20 stop pips, not the gap between the bid and
    // the 1.29 stop.
    EXPECT_EQ(Text(dialog, "edtStopHint"), QStringLiteral("距离当前价格 0.0020"));

    // Picking the first quantity (1 lot) recomputes the amount to 100000.
    Find<QComboBox>(dialog, "cmbQty")->setCurrentIndex(0);
    EXPECT_EQ(Text(dialog, "edtAmount"), QStringLiteral("100000"));
  }
  // An unknown bill id makes both open methods return false.
  TfrmOrderSellDlgEx missing(context);
  EXPECT_FALSE(missing.OpenCloseOrder("NOPE"));
  EXPECT_FALSE(missing.ShowModifyOrder("NOPE"));
}

TEST_F(OrderSellDlgTest, QuotesMoveTheClosingPriceAndTheFloatingResult) {
  Position(kSideBuy);
  TfrmOrderSellDlgEx dialog(context);
  ASSERT_TRUE(dialog.OpenCloseOrder("B7"));
  // Subscribe connects the dialog to quote updates; the floating result is changed before the
  // quote so the refresh that the quote triggers shows -20.50.
  ASSERT_TRUE(Subscribe(dialog));
  openBills.Items(0)->MTMpl = -20.5;
  Quote("EURUSD", 1.3061, 1.3064);
  EXPECT_EQ(Text(dialog, "lblTickCaption"), QStringLiteral("1.3061"));
  EXPECT_EQ(Text(dialog, "Label15"), QStringLiteral("61"));
  EXPECT_EQ(Text(dialog, "sEdit1"), QStringLiteral("-20.50"));
}

TEST_F(OrderSellDlgTest, TickingABoxProposesAPriceOnlyWhenEmpty) {
  const struct {
    int Side;
    const char* Box;
    const char* Edit;
    const char* Expected;
  } cases[] = {
      {kSideBuy, "chbStop", "edtStop", "1.3030"},     // bid − 20 pips
      {kSideBuy, "chbLimit", "edtLimit", "1.3080"},   // bid + 30 pips
      {kSideSell, "chbStop", "edtStop", "1.3073"},    // ask + 20 pips
      {kSideSell, "chbLimit", "edtLimit", "1.3023"},  // ask − 30 pips
  };
  for (const auto& c : cases) {
    openBills.Clear();
    Position(c.Side);
    TfrmOrderSellDlgEx dialog(context);
    ASSERT_TRUE(dialog.OpenModifyOrder("B7"));
    // The position was added without stop or limit, so the edit starts empty and a proposal is
    // expected.
    EXPECT_EQ(Text(dialog, c.Edit), QString());
    Find<QCheckBox>(dialog, c.Box)->setChecked(true);
    EXPECT_TRUE(Find<QWidget>(dialog, c.Edit)->isEnabled());
    EXPECT_EQ(Text(dialog, c.Edit), QString::fromLatin1(c.Expected)) << c.Side << " " << c.Box;
    // The box is unticked, a price is typed and the box is ticked again, to show that a proposal
    // only fills an empty field.
    Find<QCheckBox>(dialog, c.Box)->setChecked(false);
    Find<TPriceSpinEdit>(dialog, c.Edit)->SetText(QStringLiteral("1.2000"));
    Find<QCheckBox>(dialog, c.Box)->setChecked(true);
    EXPECT_EQ(Text(dialog, c.Edit), QStringLiteral("1.2000")) << "a price already there stays";
  }
}

TEST_F(OrderSellDlgTest, ModifyRulesAndRefusals) {
  // A buy closes on the bid 1.3050: its stop at most 1.3030, its limit at least 1.3080.
  const struct {
    const char* Stop;   // "" unticks the box
    const char* Limit;
    const char* Marked;
    const char* Message;
  } cases[] = {
      {"1.3031", "", "edtStop", ""},
      {"1.2900", "1.3079", "edtLimit", ""},
      {"1.2900", "x", "edtLimit", "止盈: 请输入数字."},
      {"1.29001", "", "edtStop", "止损: 最多 4 位小数."},
      {"-1.29", "", "edtStop", "止损: 不能为负数."},
  };
  for (const auto& c : cases) {
    // Boxes gathers the text of each message box shown, so it is emptied before every case.
    Boxes.clear();
    openBills.Clear();
    Position(kSideBuy, 1.2900);
    TfrmOrderSellDlgEx dialog(context);
    ASSERT_TRUE(dialog.OpenModifyOrder("B7"));
    // The dialog is shown so that the isVisible check proves a refusal leaves it open.
    dialog.show();
    // Testing the first character ticks a box for any non-empty price and unticks it for "".
    Find<QCheckBox>(dialog, "chbStop")->setChecked(*c.Stop != 0);
    Find<QCheckBox>(dialog, "chbLimit")->setChecked(*c.Limit != 0);
    Find<TPriceSpinEdit>(dialog, "edtStop")->SetText(QString::fromLatin1(c.Stop));
    Find<TPriceSpinEdit>(dialog, "edtLimit")->SetText(QString::fromLatin1(c.Limit));
    EXPECT_FALSE(dialog.Modify());
    for (const char* name : {"edtStop", "edtLimit"}) {
      EXPECT_EQ(FieldMarked(Find<QWidget>(dialog, name)), std::string(c.Marked) == name) << c.Stop << " " << name;
    }
    // Only the first message box is compared; none shown compares as an empty string.
    EXPECT_EQ(Boxes.empty() ? std::string() : Boxes[0], c.Message) << c.Stop;
    EXPECT_TRUE(dialog.isVisible());
  }

  // Nothing changed: the dialog closes with the cancel result, without a request.
  openBills.Clear();
  // The stop stays at the bill's own 1.2900 and no limit is set, so pressing AdvGlowButton4 has
  // nothing to send.
  Position(kSideBuy, 1.2900);
  TfrmOrderSellDlgEx dialog(context);
  ASSERT_TRUE(dialog.OpenModifyOrder("B7"));
  dialog.show();
  Boxes.clear();
  ASSERT_TRUE(Click(dialog, "AdvGlowButton4"));
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  EXPECT_TRUE(Boxes.empty());
}

TEST_F(OrderSellDlgTest, LotsToCloseStayWithinTheOpenQuantity) {
  Position(kSideBuy);
  const struct {
    const char* Text;
    const char* Message;
  } cases[] = {{"4", "手数: 不能大于 3."}, {"abc", "手数: 请输入数字."}, {"0", "手数: 必须大于 0."}, {"1.5", "手数: 必须是交易单位的整数倍."}};
  for (const auto& c : cases) {
    Boxes.clear();
    TfrmOrderSellDlgEx dialog(context);
    ASSERT_TRUE(dialog.OpenCloseOrder("B7"));
    Find<QComboBox>(dialog, "cmbQty")->setEditText(QString::fromLatin1(c.Text));
    EXPECT_FALSE(dialog.Close());
    EXPECT_TRUE(FieldMarked(Find<QWidget>(dialog, "cmbQty"))) << c.Text;
    EXPECT_EQ(Boxes, std::vector<std::string>{c.Message});
    // Staying on the tbsCT page shows the close request was never sent.
    EXPECT_EQ(dialog.CurrentPage()->objectName(), QStringLiteral("tbsCT")) << "nothing was sent";
  }
}

// ---- Against the dealer simulator.

class OrderSellDlgDealerTest : public ::testing::Test, protected TDealerDialogRig {
 protected:
  // Logs into the simulator, posts a market buy of 3 units and waits until the simulator reports
  // it as the only open bill; order is a copy, so clearing openBills after AddBill leaves it
  // intact and the count can only reach 1 from the simulator's reply.
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(LogIn(error)) << error;
    TCustBillItem order = AddBill(openBills, "", "EURUSD", kSideBuy, "MO", 0.0, 3);
    order.Amount = 3 * customer.UnitSize;
    openBills.Clear();
    ASSERT_TRUE(trading.PostNewOrder(order, error)) << error;
    ASSERT_TRUE(WaitUntil([&] { return openBills.Count() == 1; }));
    billId = openBills.Items(0)->BillId;
  }
  // The id the simulator gave the 3-lot position, used by both tests.
  std::string billId;
};

TEST_F(OrderSellDlgDealerTest, ClosingOneLotOfThree) {
  TfrmOrderSellDlgEx dialog(context);
  ASSERT_TRUE(dialog.OpenCloseOrder(billId));
  dialog.show();
  Find<QComboBox>(dialog, "cmbQty")->setEditText(QStringLiteral("1"));
  // Clicking the coloured price panel sends the close for the quantity typed into cmbQty.
  QTest::mouseClick(Find<TPricePanel>(dialog, "AdvPanel2"), Qt::LeftButton);
  // The closing order is a sell of type CT for 1 lot and one unit amount, pointing at the open
  // bill and carrying no id of its own.
  const TCustBillItem& closing = dialog.ClosingOrder();
  EXPECT_EQ(closing.itype, kSideSell);
  EXPECT_EQ(closing.stype, "CT");
  EXPECT_EQ(closing.Qty, 1);
  EXPECT_EQ(closing.Amount, customer.UnitSize);
  EXPECT_EQ(closing.RefBillId, billId);
  EXPECT_TRUE(closing.BillId.empty());
  // The tbsOK page appears once the dealer confirms; on timeout Label26 is reported to show why.
  ASSERT_TRUE(WaitUntil([&] { return dialog.CurrentPage()->objectName() == QStringLiteral("tbsOK"); }))
      << Find<QLabel>(dialog, "Label26")->text().toStdString();
  const QString text = Find<QLabel>(dialog, "Label11")->text();
  EXPECT_TRUE(text.startsWith(QStringLiteral("市价订单 #"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("\n买入 3.00 "))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("\n平仓 1.00 于价位 "))) << text.toStdString();
  // Partial close leaves the same bill open with 2 units.
  ASSERT_TRUE(WaitUntil([&] { return openBills.Count() == 1 && openBills.Items(0)->OpenAmount() == 2 * customer.UnitSize; }));
  ASSERT_TRUE(Click(dialog, "AdvGlowButton1"));
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(OrderSellDlgDealerTest, ModifyStopAndLimitThenRemoveTheStop) {
  {
    TfrmOrderSellDlgEx dialog(context);
    ASSERT_TRUE(dialog.OpenModifyOrder(billId));
    dialog.show();
    Find<QCheckBox>(dialog, "chbStop")->setChecked(true);
    Find<QCheckBox>(dialog, "chbLimit")->setChecked(true);
    // Ticking both empty boxes filled them with proposals, and those values are what the simulator
    // must later report back.
    const double stop = Find<TPriceSpinEdit>(dialog, "edtStop")->Value();
    const double limit = Find<TPriceSpinEdit>(dialog, "edtLimit")->Value();
    ASSERT_GT(stop, 0.0);
    ASSERT_TRUE(Click(dialog, "AdvGlowButton4"));
    EXPECT_TRUE(Boxes.empty()) << (Boxes.empty() ? "" : Boxes[0]);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // SamePrice compares the prices the simulator reports for the bill with the proposals sent.
    ASSERT_TRUE(WaitUntil([&] {
      return SamePrice(openBills.Items(0)->Stop, stop) && SamePrice(openBills.Items(0)->Limit, limit);
    }));
  }
  {
    TfrmOrderSellDlgEx dialog(context);
    ASSERT_TRUE(dialog.OpenModifyOrder(billId));
    dialog.show();
    // Only the stop box is unticked, so the stop is cleared while the limit set in the first block
    // remains.
    Find<QCheckBox>(dialog, "chbStop")->setChecked(false);
    ASSERT_TRUE(Click(dialog, "AdvGlowButton4"));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    ASSERT_TRUE(WaitUntil([&] { return openBills.Items(0)->Stop == 0.0 && openBills.Items(0)->Limit > 0.0; }));
  }
}

}  // namespace
