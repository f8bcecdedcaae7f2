// The dialog base: localization at creation, the delayed quote subscription that ends when
// the dialog closes, the product selector with its live caption and the quantity widgets.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>

#include "DialogTestSupport.h"
#include "TestSupport.h"
#include "core/UGbk.h"
#include "model/USYSResources.h"
#include "views/UBaseDlgEx.h"

using namespace dialogtest;
using testsupport::WaitUntil;

namespace {

// A minimal dialog on the trade base. It sets its title before FormCreate, so localization can
// replace it, and counts InitControls and QuoteArrived calls.
class TfrmProbeDlg : public TfrmTradeBaseDlg {
 public:
  explicit TfrmProbeDlg(TTerminalContext& context) : TfrmTradeBaseDlg(context, QStringLiteral("frmProbeDlg")) {
    setWindowTitle(QStringLiteral("Probe"));
    FormCreate();
  }
  void InitControls() override { ++initCount; }
  // Forwarding to the base keeps the tick caption updating while the count is taken.
  void QuoteArrived(const TQuoteRecord& quote) override {
    ++quoteCount;
    TfrmTradeBaseDlg::QuoteArrived(quote);
  }
  int initCount = 0;
  int quoteCount = 0;
};

class TradeBaseDlgTest : public ::testing::Test, protected TDialogRig {};

TEST_F(TradeBaseDlgTest, SubscribesOneTickAfterOpeningAndStopsWhenClosed) {
  TfrmProbeDlg dialog(context);
  // The short interval lets the delayed subscription fire within the wait.
  dialog.Timer1().setInterval(10);
  EXPECT_EQ(dialog.initCount, 1);
  EXPECT_FALSE(dialog.Subscribed());
  // The baseline observer count lets the test prove that the dialog adds exactly one observer and
  // later removes it.
  const int before = ticks.ObserverCount();
  ASSERT_TRUE(WaitUntil([&] { return dialog.Subscribed(); }));
  EXPECT_FALSE(dialog.Timer1().isActive()) << "the first tick disables the timer";
  EXPECT_EQ(ticks.ObserverCount(), before + 1);

  dialog.SelectSymbol("EURUSD");
  // EURUSD is selected, yet the XAUUSD quote is still counted, because the dialog sees quotes for
  // every product.
  Quote("XAUUSD", 1937.5, 1938.0);
  EXPECT_EQ(dialog.quoteCount, 1) << "every product's quote reaches the dialog";
  Quote("EURUSD", 1.3, 1.3003);
  // The caption uses the product's 4 digits and starts with a space.
  EXPECT_EQ(Find<QLabel>(dialog, "lblTickCaption")->text(), QStringLiteral(" 1.3000 / 1.3003"));

  dialog.show();
  // After reject the observer is gone. The next quote leaves quoteCount at 2.
  dialog.reject();
  EXPECT_FALSE(dialog.Subscribed());
  EXPECT_EQ(ticks.ObserverCount(), before);
  Quote("EURUSD", 1.31, 1.3103);
  EXPECT_EQ(dialog.quoteCount, 2);
}

TEST_F(TradeBaseDlgTest, AClosedDialogNeverSubscribes) {
  const int before = ticks.ObserverCount();
  {
    TfrmProbeDlg dialog(context);
    dialog.Timer1().setInterval(10);
    // The dialog is rejected before its 10 ms timer fires, so within the 100 ms wait it never
    // subscribes.
    dialog.reject();
    EXPECT_FALSE(WaitUntil([&] { return dialog.Subscribed(); }, 100));
  }
  {
    TfrmProbeDlg dialog(context);
    // The second dialog subscribes and is destroyed while subscribed, and the count afterwards
    // must fall back to the baseline.
    dialog.Timer1().setInterval(1);
    ASSERT_TRUE(WaitUntil([&] { return dialog.Subscribed(); }));
  }
  EXPECT_EQ(ticks.ObserverCount(), before) << "destroying a subscribed dialog leaves the store";
}

TEST_F(TradeBaseDlgTest, LocalizesAtCreationAndListsTradableProducts) {
  // Resource texts are stored in GBK, so the test converts them from UTF-8 before storing them.
  resources.SetRes("frmProbeDlg", "Caption", true, Utf8ToGbk("探针"));
  resources.SetRes("frmProbeDlg", "Label2", true, Utf8ToGbk("Lots:"));
  TfrmProbeDlg dialog(context);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("探针"));
  EXPECT_EQ(Find<QLabel>(dialog, "Label2")->text(), QStringLiteral("Lots:"));
  // Res returns the dialog's own text for "Sell" rather than the fallback "x". ResText falls back
  // to the given default only when the key is unknown.
  EXPECT_EQ(dialog.Res("Sell", "x"), Utf8ToGbk("卖出"));
  EXPECT_EQ(dialog.ResText("NoSuchKey", "默认"), QStringLiteral("默认"));

  auto* cmbPro = Find<QComboBox>(dialog, "cmbPro");
  QStringList names;
  for (int i = 0; i < cmbPro->count(); ++i) names << cmbPro->itemText(i);
  EXPECT_EQ(names, (QStringList{QStringLiteral("欧元美元"), QStringLiteral("伦敦金"), QStringLiteral("美元人民币"),
                                QStringLiteral("美元日元")}))
      << "GBPUSD is not tradable";
  // No product is selected at first, and the tab bar stays hidden.
  EXPECT_EQ(cmbPro->currentIndex(), -1);
  EXPECT_FALSE(Find<QTabWidget>(dialog, "PageControl1")->tabBar()->isVisibleTo(&dialog));

  // The quote arrives before the selection. Selecting XAUUSD then shows that quote at once, with
  // the product's 2 digits.
  Quote("XAUUSD", 1937.5, 1938.0);
  // A lower-case symbol selects the product, and SelectedSymbol reports it in upper case.
  dialog.SelectSymbol("xauusd");
  EXPECT_EQ(cmbPro->currentText(), QStringLiteral("伦敦金"));
  EXPECT_EQ(dialog.SelectedSymbol(), "XAUUSD");
  EXPECT_EQ(Find<QLabel>(dialog, "lblTickCaption")->text(), QStringLiteral(" 1937.50 / 1938.00"));
  dialog.SelectSymbol("GBPUSD");
  EXPECT_EQ(dialog.SelectedSymbol(), "XAUUSD") << "an unlisted product changes nothing";
}

TEST_F(TradeBaseDlgTest, WorksWithoutResourcesOrQuoteStore) {
  TTerminalContext bare;
  // Only products are given: there is no resource table and no quote store. ResText then uses its
  // default, and the timer never leads to a subscription.
  bare.Products = &products;
  TfrmProbeDlg dialog(bare);
  dialog.Timer1().setInterval(1);
  EXPECT_EQ(dialog.ResText("Sell", "卖出"), QStringLiteral("卖出"));
  EXPECT_FALSE(WaitUntil([&] { return dialog.Subscribed(); }, 50));
}

}  // namespace
