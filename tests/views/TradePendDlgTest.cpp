// The pending-order dialog: bounds and their hints, the kind and quantity shown, refusals in
// red, the up button filling in the bound; modify and cancel against the dealer simulator with
// the receipt the caller shows afterwards.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QTableWidget>

#include "DialogTestSupport.h"
#include "TestSupport.h"
#include "core/UGbk.h"
#include "model/UProducts.h"
#include "model/USYSResources.h"
#include "views/UDialogInput.h"
#include "views/UOrderReceipt.h"
#include "views/UPriceSpinEdit.h"
#include "views/UTradePendDlg.h"
#include "views/UWindowTexts.h"

using namespace dialogtest;
using testsupport::WaitUntil;

namespace {

class TradePendDlgTest : public ::testing::Test, protected TDialogRig {
 protected:
  // EURUSD gets a 20 pip stop distance and a 30 pip limit distance, with a quote near 1.2950. The
  // bounds below come from the order's open price 1.3, not from this quote.
  TradePendDlgTest() {
    TProductItem& eurusd = *products.ProductBySymbol("EURUSD");
    eurusd.StopPips = 20;
    eurusd.LimitPips = 30;
    Quote("EURUSD", 1.2950, 1.2953);
  }
  QString Text(QWidget& form, const char* name) { return Find<QLineEdit>(form, name)->text(); }
};

TEST_F(TradePendDlgTest, BoundsAndHintsFollowTheSide) {
  const struct {
    int Side;
    const char* Kind;
    int KindIndex;
    const char* StopHint;
    const char* LimitHint;
  } cases[] = {{kSideBuy, "EL", 2, "<= 1.2980", ">= 1.3030"},
               {kSideBuy, "ES", 3, "<= 1.2980", ">= 1.3030"},
               {kSideSell, "EL", 0, ">= 1.3020", "<= 1.2970"},
               {kSideSell, "ES", 1, ">= 1.3020", "<= 1.2970"}};
  for (const auto& c : cases) {
    pendBills.Clear();
    AddBill(pendBills, "P1", "EURUSD", c.Side, c.Kind, 1.3, 1);
    TfrmTradePendDlg dialog(context);
    ASSERT_TRUE(dialog.OpenPendingOrder("P1"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Pending Order # P1"));
    EXPECT_EQ(Find<QComboBox>(dialog, "cmbBS2")->currentIndex(), c.KindIndex) << c.Kind;
    EXPECT_EQ(Text(dialog, "edtStopHint"), QString::fromLatin1(c.StopHint));
    EXPECT_EQ(Text(dialog, "edtLimitHint"), QString::fromLatin1(c.LimitHint));
    EXPECT_EQ(Text(dialog, "edtOpenPrice"), QStringLiteral("1.3000"));
    EXPECT_EQ(Find<QComboBox>(dialog, "cmbPro")->currentText(), QStringLiteral("欧元美元"));
    // The product of an existing order is fixed, so its selector is disabled.
    EXPECT_FALSE(Find<QComboBox>(dialog, "cmbPro")->isEnabled());
  }
  // A dialog with no order opened still fills its combos, as the texts checked here show.
  TfrmTradePendDlg dialog(context);
  EXPECT_EQ(Find<QComboBox>(dialog, "cmbBS2")->itemText(3), QStringLiteral("买入止损"));
  EXPECT_EQ(Find<QComboBox>(dialog, "cmbType")->currentText(), QStringLiteral("委托交易"));
}

TEST_F(TradePendDlgTest, StopAndLimitRefusedInRedBeyondTheirBounds) {
  const struct {
    int Side;
    const char* Stop;
    const char* Limit;
    const char* Marked;  // "" when valid
    const char* Message;
  } cases[] = {
      {kSideBuy, "1.2990", "", "edtStop2", ""},
      {kSideBuy, "0", "", "", ""},
      {kSideBuy, "", "", "", ""},
      {kSideBuy, "1.2980", "1.3030", "", ""},
      {kSideBuy, "1.2000", "1.3029", "edtLimit2", ""},
      {kSideBuy, "1.2990", "1.3000", "edtStop2", ""},  // stop checked first
      {kSideSell, "1.3020", "1.2970", "", ""},
      {kSideSell, "1.3019", "", "edtStop2", ""},
      {kSideSell, "", "1.2971", "edtLimit2", ""},
      {kSideBuy, "abc", "", "edtStop2", "止损: 请输入数字."},
      {kSideBuy, "1.29.80", "", "edtStop2", "止损: 请输入数字."},
      {kSideBuy, "-1.2980", "", "edtStop2", "止损: 不能为负数."},
      {kSideBuy, "", "1.30301", "edtLimit2", "止盈: 最多 4 位小数."},
  };
  for (const auto& c : cases) {
    pendBills.Clear();
    AddBill(pendBills, "P1", "EURUSD", c.Side, "EL", 1.3, 1);
    TfrmTradePendDlg dialog(context);
    ASSERT_TRUE(dialog.OpenPendingOrder("P1"));
    Find<TPriceSpinEdit>(dialog, "edtStop2")->SetText(QString::fromLatin1(c.Stop));
    Find<TPriceSpinEdit>(dialog, "edtLimit2")->SetText(QString::fromLatin1(c.Limit));
    std::string message;
    const bool valid = dialog.ValidateStopLimit(message);
    const std::string where = std::string(c.Stop) + " / " + c.Limit;
    // The input is valid exactly when no field is marked.
    EXPECT_EQ(valid, std::string(c.Marked).empty()) << where;
    // Both fields are checked in every case, so exactly the named one, or none, is shown in red.
    for (const char* name : {"edtStop2", "edtLimit2"}) {
      EXPECT_EQ(FieldMarked(Find<QWidget>(dialog, name)), std::string(c.Marked) == name) << where << " " << name;
    }
    EXPECT_EQ(message, c.Message) << where;
  }
}

TEST_F(TradePendDlgTest, RefusedInputIsNeverSent) {
  AddBill(pendBills, "P1", "EURUSD", kSideBuy, "EL", 1.3, 1);
  TfrmTradePendDlg dialog(context);
  ASSERT_TRUE(dialog.OpenPendingOrder("P1"));
  dialog.show();
  Find<TPriceSpinEdit>(dialog, "edtStop2")->SetText(QStringLiteral("1.2990"));
  ASSERT_TRUE(Click(dialog, "btnSubmit6"));
  // A value out of bounds only turns the field red. No message box appears and the dialog stays
  // open.
  EXPECT_TRUE(Boxes.empty()) << "a bound refusal is shown in red only";
  EXPECT_TRUE(FieldMarked(Find<QWidget>(dialog, "edtStop2")));
  EXPECT_TRUE(dialog.isVisible());
  Find<TPriceSpinEdit>(dialog, "edtStop2")->SetText(QStringLiteral("x"));
  ASSERT_TRUE(Click(dialog, "btnSubmit6"));
  // Text that is not a number is refused with a message box.
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Boxes[0], "止损: 请输入数字.");

  // A valid change without a connection: the operation's error is shown and the dialog stays.
  Find<TPriceSpinEdit>(dialog, "edtStop2")->SetText(QStringLiteral("1.2980"));
  ASSERT_TRUE(Click(dialog, "btnSubmit6"));
  EXPECT_EQ(Boxes.size(), 2u);
  EXPECT_FALSE(FieldMarked(Find<QWidget>(dialog, "edtStop2")));
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_DOUBLE_EQ(pendBills.Items(0)->Stop, 0.0) << "the list keeps the server's value";
}

TEST_F(TradePendDlgTest, UpOnAnEmptyFieldFillsInTheBound) {
  AddBill(pendBills, "P1", "EURUSD", kSideBuy, "EL", 1.3, 1);
  TfrmTradePendDlg dialog(context);
  ASSERT_TRUE(dialog.OpenPendingOrder("P1"));
  auto* stop = Find<TPriceSpinEdit>(dialog, "edtStop2");
  auto* limit = Find<TPriceSpinEdit>(dialog, "edtLimit2");
  // The stop field starts empty because the bill has no stop.
  EXPECT_EQ(stop->Text(), QString());
  // Stepping up from empty fills in the bound 1.2980. Further steps up stop there, and steps down
  // move by the product's unit of 0.0001.
  stop->stepBy(1);
  EXPECT_EQ(stop->Text(), QStringLiteral("1.2980"));
  stop->stepBy(1);
  EXPECT_EQ(stop->Text(), QStringLiteral("1.2980")) << "no further than the bound";
  stop->stepBy(-2);
  EXPECT_EQ(stop->Text(), QStringLiteral("1.2978"));
  // For the limit a step down from empty also fills in the bound 1.3030. From there a step up goes
  // to 1.3031.
  limit->stepBy(-1);
  EXPECT_EQ(limit->Text(), QStringLiteral("1.3030"));
  limit->stepBy(1);
  EXPECT_EQ(limit->Text(), QStringLiteral("1.3031"));
}

TEST_F(TradePendDlgTest, QuantityOfTheOpenPartFromTheCompanyList) {
  company.QtyList = "1;2;5;10";
  TCustBillItem& bill = AddBill(pendBills, "P1", "EURUSD", kSideBuy, "EL", 1.3, 3);
  bill.Stop = 1.2900;
  TfrmTradePendDlg dialog(context);
  ASSERT_TRUE(dialog.OpenPendingOrder("P1"));
  auto* qty = Find<QComboBox>(dialog, "cmbQty");
  QStringList items;
  for (int i = 0; i < qty->count(); ++i) items << qty->itemText(i);
  // The company list is 1;2;5;10 and the bill holds 3. The combo shows the bill's 3 first and then
  // the list's 1 and 2; 5 and 10 are left out. It is disabled.
  EXPECT_EQ(items, (QStringList{"3.0", "1.0", "2.0"}));
  EXPECT_EQ(qty->currentText(), QStringLiteral("3.0"));
  EXPECT_FALSE(qty->isEnabled());
  // The amount is 3 lots * EURUSD's DAmount of 100000.
  EXPECT_EQ(Text(dialog, "edtAmount"), QStringLiteral("300000"));
  EXPECT_EQ(Find<TPriceSpinEdit>(dialog, "edtStop2")->Text(), QStringLiteral("1.2900"));
  // A limit of 0 is shown as an empty field.
  EXPECT_EQ(Find<TPriceSpinEdit>(dialog, "edtLimit2")->Text(), QString());

  std::string error;
  TOrderReceiptValues receipt;
  TfrmTradePendDlg missing(context);
  // An unknown bill id fails with the error text and the dialog is never shown.
  EXPECT_FALSE(missing.EditPendingOrder("NOPE", receipt, error));
  EXPECT_EQ(error, "not Found Bill");
  EXPECT_FALSE(missing.isVisible());
}

TEST(OrderReceipt, ShowsTheSubmissionAndClosesAfterTwoTicks) {
  TfrmOrderReceipt receipt;
  // The title is passed in GBK. The grid shows it, the id, the quantity and the price with a note
  // in rows 0 to 3. Row 4 is not checked, and the message row 5 spans both columns.
  receipt.Fill(Utf8ToGbk("修改委托订单"), "P17", 3, 1.302);
  auto* grid = Find<QTableWidget>(receipt, "grdInfo");
  const QString expected[4][2] = {{"操作类型", "修改委托订单"}, {"单号", "P17"}, {"数量", "3"}, {"提交价格", "1.302(以确认为准)"}};
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 2; ++col) EXPECT_EQ(grid->item(row, col)->text(), expected[row][col]) << row;
  }
  EXPECT_EQ(grid->columnSpan(5, 0), 2);
  EXPECT_EQ(grid->item(5, 0)->text(), QStringLiteral("已成功提交,请等待系统反馈刷新"));
  EXPECT_EQ(grid->item(6, 0)->text(), QStringLiteral("如系统未能自动刷新,请手工刷新."));
  EXPECT_EQ(receipt.windowTitle(), QStringLiteral("操作提交信息"));

  // With a 20 ms tick the countdown reaches 1, shown in the button text. On the next tick the
  // dialog accepts and hides, and its timer stops.
  receipt.Timer1().setInterval(20);
  receipt.show();
  receipt.StartCountdown();
  auto* button = Find<QPushButton>(receipt, "btnSubmit");
  ASSERT_TRUE(WaitUntil([&] { return receipt.Countdown() == 1; }));
  EXPECT_EQ(button->text(), QStringLiteral("关闭(1)"));
  EXPECT_TRUE(receipt.isVisible());
  ASSERT_TRUE(WaitUntil([&] { return !receipt.isVisible(); }));
  EXPECT_EQ(receipt.result(), QDialog::Accepted);
  EXPECT_FALSE(receipt.Timer1().isActive());
}

TEST(OrderReceipt, EveryRowReadsWholeWithLongerTexts) {
  // An English table, and a title and order number longer than any built-in text.
  TSYSResources english;
  english.SetRes("frmOrderReceipt", "Submitted", true, "Submitted; the lists refresh when the server confirms.");
  english.SetRes("frmOrderReceipt", "RowKind", true, "Operation");
  english.SetRes("frmOrderReceipt", "PriceNote", true, " (until confirmed)");
  // The scoped texts install the English table only while this object lives, so the receipt is
  // built with the longer texts.
  const TScopedWindowTexts texts(&english);
  TfrmOrderReceipt receipt;
  receipt.Fill("Modify Pending Order", "D1000000000008", 2, 1.0803);
  receipt.show();
  QApplication::processEvents();
  auto* grid = Find<QTableWidget>(receipt, "grdInfo");
  const QFontMetrics metrics(grid->font());
  for (int row = 0; row < grid->rowCount(); ++row) {
    // A row spanning both columns has one item, in column 0, so only that item is measured.
    const int columns = grid->columnSpan(row, 0) > 1 ? 1 : 2;
    for (int col = 0; col < columns; ++col) {
      const QTableWidgetItem* item = grid->item(row, col);
      // The cell is clipped to the viewport, so a cell cut off at the edge counts only its visible
      // width against the width of its text.
      const QRect cell = grid->visualItemRect(item) & grid->viewport()->rect();
      EXPECT_GE(cell.width(), metrics.horizontalAdvance(item->text())) << row << "," << col << ": " << item->text().toStdString();
    }
  }
}

// ---- Against the dealer simulator.

class TradePendDlgDealerTest : public ::testing::Test, protected TDealerDialogRig {
 protected:
  void SetUp() override {
    std::string error;
    // Each test starts logged in to the dealer simulator. A failed login stops the test and prints
    // the error.
    ASSERT_TRUE(LogIn(error)) << error;
  }
};

TEST_F(TradePendDlgDealerTest, ModifyThenCancelAPendingOrder) {
  const TProductItem& eurusd = *products.ProductBySymbol("EURUSD");
  const double u = 0.0001;
  // AddBill only builds a buy-limit order 100 pips below the ask. The list is cleared again, so
  // the one bill that appears later is the server's own.
  TCustBillItem order = AddBill(pendBills, "", "EURUSD", kSideBuy, "EL", eurusd.Ask - 0.0100, 2);
  pendBills.Clear();
  std::string text;
  ASSERT_TRUE(trading.PostNewOrder(order, text)) << text;
  ASSERT_TRUE(WaitUntil([&] { return pendBills.Count() == 1; }));
  const std::string billId = pendBills.Items(0)->BillId;
  const double openPrice = pendBills.Items(0)->OpenPrice;

  {
    TfrmTradePendDlg dialog(context);
    ASSERT_TRUE(dialog.OpenPendingOrder(billId));
    dialog.show();
    // Stepping up from an empty stop fills in the bound. That bound is the open price less 20
    // pips, rounded to 4 digits.
    Find<TPriceSpinEdit>(dialog, "edtStop2")->stepBy(1);
    const double stop = RoundTo(openPrice - u * eurusd.StopPips, -4);
    EXPECT_EQ(Find<TPriceSpinEdit>(dialog, "edtStop2")->Value(), stop);
    // btnSubmit6 sends the change. Success shows no box, accepts the dialog, and leaves the
    // receipt values for the caller.
    ASSERT_TRUE(Click(dialog, "btnSubmit6"));
    EXPECT_TRUE(Boxes.empty()) << (Boxes.empty() ? "" : Boxes[0]);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Receipt().BillId, billId);
    EXPECT_EQ(GbkToUtf8(dialog.Receipt().Title), "修改委托订单");
    EXPECT_EQ(dialog.Receipt().Qty, 2);
    EXPECT_DOUBLE_EQ(dialog.Receipt().Price, openPrice);
    // The change counts only once the server's refreshed list carries the new stop.
    ASSERT_TRUE(WaitUntil([&] { return pendBills.Count() == 1 && SamePrice(pendBills.Items(0)->Stop, stop); }));
  }
  {
    TfrmTradePendDlg dialog(context);
    ASSERT_TRUE(dialog.OpenPendingOrder(billId));
    dialog.show();
    // btnSubmit2 cancels the order, and the bill leaves the server's list.
    ASSERT_TRUE(Click(dialog, "btnSubmit2"));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(GbkToUtf8(dialog.Receipt().Title), "取消委托订单");
    ASSERT_TRUE(WaitUntil([&] { return pendBills.Count() == 0; }));
  }
  {
    // Cancelling it again: the dealer's refusal is shown and the dialog stays open.
    AddBill(pendBills, billId, "EURUSD", kSideBuy, "EL", openPrice, 2);
    // The bill is put back only in the local list, so the dialog can open it. The dealer has
    // already cancelled it and refuses.
    TfrmTradePendDlg dialog(context);
    ASSERT_TRUE(dialog.OpenPendingOrder(billId));
    dialog.show();
    ASSERT_TRUE(Click(dialog, "btnSubmit2"));
    EXPECT_EQ(Boxes.size(), 1u);
    EXPECT_TRUE(dialog.isVisible());
  }
}

}  // namespace
