// The main window against the dealer simulator: the views fill and follow the quotes, the
// account line, the actions, the exit, the server's end of the login and the links' states.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStackedWidget>
#include <QTabWidget>

#include "ExplorerTestSupport.h"
#include "TestSupport.h"
#include "app/UStaleQuoteGrid.h"
#include "core/UGbk.h"
#include "model/UCustBillItem.h"
#include "net/UTickContainer.h"
#include "views/UMessageBoxes.h"
#include "model/UCustomers.h"
#include "model/UProducts.h"
#include "model/USYSResources.h"
#include "views/UQJAccountInfoGrid.h"
#include "views/UQJHistOrderGrid.h"
#include "views/UQJOrderGridS.h"
#include "views/UQJPendOrderGridS.h"
#include "views/UQJRSSNewsGrid.h"
#include "views/UOrderNewDlgEx.h"
#include "views/UOrderReceipt.h"
#include "views/UOrderSellDlgEx.h"
#include "app/UAccountDlgX.h"
#include "app/UAccountRpt.h"
#include "app/UBroadcastDlg.h"
#include "model/UMails.h"
#include "views/UQJRatePanel.h"
#include "views/UTradePendDlg.h"
#include "core/ToolsUtils.h"

using explorertest::kPractice;
using explorertest::kPracticePassword;
using testsupport::WaitUntil;

namespace {

// Records every question and answers it; the exit question is the only one the window asks.
struct TQuestions {
  // The first hook records information texts. The second records each question, runs whileAsked
  // while the question is pending, then returns the fixed answer. The third slot is left empty.
  explicit TQuestions(bool answer, std::function<void()> whileAsked = {})
      : hooks({[this](QWidget*, const std::string& text) { infos << GbkToQString(text); },
               [this, answer, whileAsked](QWidget*, const std::string& text) {
                 texts << GbkToQString(text);
                 if (whileAsked) whileAsked();
                 return answer;
               }, {}}) {}
  QStringList texts;
  QStringList infos;
  TScopedMessageBoxHooks hooks;
};

// Fixture for the main-window tests. It binds references into the data module's customer, open
// bills, products and ticks, and logs into the practice account before each test.
class ExplorerTest : public ::testing::Test, protected explorertest::TExplorerRig {
 protected:
  TCustomerItem& customer = *dm.Customer;
  TCustBills& openBills = *dm.OpenBills;
  TProducts& products = *dm.Products;
  TTickContainer& ticks = *dm.Ticks;

  void SetUp() override {
    std::string error;
    ASSERT_TRUE(LogIn(kPractice, kPracticePassword, error)) << error;
  }
  // The window shown, with the quotes flowing.
  TfrmExplorer& ShowWindow() {
    TfrmExplorer& window = OpenWindow();
    window.show();
    EXPECT_TRUE(WaitUntil([&] { return ticks.Connected() && !Painted(window.RateGrid(), 2, 0).empty(); }));
    return window;
  }
  // Text from the grid's model, which, unlike Painted, needs no paint.
  QString CellText(TQJColGrid& grid, int col, int row) { return grid.DataCellText(col, row); }
  // A cell as the user sees it: live cells are written when the grid paints.
  static std::string Painted(TQJColGrid& grid, int col, int row) {
    grid.viewport()->grab();
    return grid.GetDataCell(col, row);
  }
};

TEST_F(ExplorerTest, AfterLoginTheViewsFillAndQuotesMoveTheGridAndTheAccountLine) {
  // One open EURUSD position, so the order grid has one row plus the summary.
  ASSERT_TRUE(OpenPosition("EURUSD", 1, 2));
  TfrmExplorer& window = ShowWindow();
  // The title holds the practice-account marker, login 800001 and the customer's first name.
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Vorant Trade System (模拟账户) 800001(") +
                                      GbkToQString(customer.FirstName) + QStringLiteral(")"));
  EXPECT_EQ(window.RateGrid().DataRowCount(), products.Count());
  EXPECT_EQ(window.RatePanel().TileCount(), products.Count());
  EXPECT_EQ(window.OrderGrid().DataRowCount(), 2) << "one position and the summary";
  EXPECT_EQ(CellText(window.OrderGrid(), 0, 0), GbkToQString(openBills.Items(0)->BillId));
  EXPECT_EQ(CellText(window.AccountGrid(), 0, 0), QString::fromLatin1(kPractice));
  EXPECT_TRUE(window.StatusLineMarkup().startsWith(QStringLiteral("账户 800001"))) << window.StatusLineMarkup().toStdString();

  // Quotes keep changing the quote grid and, through the position's result, the account line.
  const int row = window.RateGrid().FindRow("EURUSD");
  ASSERT_GE(row, 0);
  const std::string firstBid = Painted(window.RateGrid(), 2, row);
  const QString firstLine = window.StatusLineMarkup();
  ASSERT_TRUE(Scenario("move", {{"symbol", "EURUSD"}, {"delta", "0.0123"}}));
  ASSERT_TRUE(WaitUntil([&] { return Painted(window.RateGrid(), 2, row) != firstBid; }, 5000));
  ASSERT_TRUE(WaitUntil([&] { return window.StatusLineMarkup() != firstLine; }, 5000));
  EXPECT_TRUE(window.Health().TradingPossible());
  EXPECT_TRUE(window.BannerText().isEmpty());
  // The four tick observers are, in order, the products, the open and the pending orders, and then
  // the window.
  EXPECT_EQ(ticks.ObserverCount(), 4) << "products, open and pending orders, then the window";
}

// A large withdrawal turns the account line red, and depositing it again clears the red.
TEST_F(ExplorerTest, TheLineTurnsRedWhenTheDealerWithdrawsTheMarginAwayAndBackWhenItIsPaid) {
  ASSERT_TRUE(OpenPosition("EURUSD", 1, 1));
  TfrmExplorer& window = ShowWindow();
  ASSERT_TRUE(WaitUntil([&] { return customer.usedMrg > 0; }));
  EXPECT_FALSE(window.StatusLineRed());
  // Leave about 80 % of the margin in use as equity: below Account_ForceSell 70 + 20.
  const double withdraw = customer.Equity - customer.usedMrg * 0.8;
  ASSERT_TRUE(Scenario("withdraw", {{"cust", kPractice}, {"amount", std::to_string(withdraw)}}));
  ASSERT_TRUE(WaitUntil([&] { return window.StatusLineRed(); }));
  EXPECT_TRUE(window.StatusLineMarkup().startsWith(QStringLiteral("<font color=\"#FF0000\">")));
  // The label's pixels are counted as red when red exceeds 180 and green is below 90; more than 20
  // such pixels show the markup really paints red.
  const QImage line = window.findChild<QLabel*>(QStringLiteral("lblCustInfo"))->grab().toImage();
  int red = 0;
  for (int y = 0; y < line.height(); ++y) {
    for (int x = 0; x < line.width(); ++x) red += line.pixelColor(x, y).red() > 180 && line.pixelColor(x, y).green() < 90;
  }
  EXPECT_GT(red, 20) << "the user sees red text";
  // Depositing the withdrawn amount lifts equity back, so the red must clear.
  ASSERT_TRUE(Scenario("deposit", {{"cust", kPractice}, {"amount", std::to_string(withdraw)}}));
  ASSERT_TRUE(WaitUntil([&] { return !window.StatusLineRed(); }));
}

TEST_F(ExplorerTest, TheStatusButtonKeepsClearOfALongAccountLine) {
  ASSERT_TRUE(OpenPosition("EURUSD", 1, 1));
  TfrmExplorer& window = ShowWindow();
  // A deposit of 987654321 makes the line long; the wait for "987," makes sure the widened text is
  // in place before the check.
  ASSERT_TRUE(Scenario("deposit", {{"cust", kPractice}, {"amount", "987654321"}}));
  auto* label = window.findChild<QLabel*>(QStringLiteral("lblCustInfo"));
  auto* button = window.findChild<QWidget*>(QStringLiteral("sButton2"));
  ASSERT_TRUE(WaitUntil([&] { return window.StatusLineMarkup().contains(QStringLiteral("987,")); }));
  // The status button must start at least 5 px right of the label's end.
  EXPECT_GE(button->x(), label->x() + label->width() + 5);
}

// The server's endlogin scenario ends the program: terminated is set, the exit is marked forced
// and the window is hidden. No question is asked.
TEST_F(ExplorerTest, EndOfLoginFromTheServerEndsTheProgramWithoutAQuestion) {
  TfrmExplorer& window = ShowWindow();
  TQuestions questions(false);
  ASSERT_TRUE(Scenario("endlogin", {{"cust", kPractice}}));
  ASSERT_TRUE(WaitUntil([&] { return terminated; }));
  EXPECT_TRUE(window.ForcedExit());
  EXPECT_FALSE(window.isVisible());
  EXPECT_TRUE(questions.texts.isEmpty()) << questions.texts.join('|').toStdString();
}

TEST_F(ExplorerTest, EndOfLoginWhileTheExitQuestionIsOpenStillEndsTheProgram) {
  TfrmExplorer& window = ShowWindow();
  // The question is answered No only after the server ended the login behind it.
  TQuestions questions(false, [&] {
    ASSERT_TRUE(Scenario("endlogin", {{"cust", kPractice}}));
    ASSERT_TRUE(WaitUntil([&] { return terminated; }));
  });
  window.close();
  EXPECT_TRUE(terminated);
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(questions.texts.size(), 1);
}

// Exit asks once with the application's display name. No leaves the window shown; Yes closes it
// without setting terminated.
TEST_F(ExplorerTest, ExitAsksFirstAndNoKeepsTheWindow) {
  TfrmExplorer& window = ShowWindow();
  {
    TQuestions questions(false);
    window.Action("actSysExit")->trigger();
    ASSERT_EQ(questions.texts.size(), 1);
    EXPECT_EQ(questions.texts[0], QStringLiteral("你确定退出 %1 ?").arg(QGuiApplication::applicationDisplayName()));
    EXPECT_TRUE(window.isVisible());
  }
  TQuestions questions(true);
  window.close();
  EXPECT_FALSE(window.isVisible());
  EXPECT_FALSE(terminated) << "a closed main window ends the program the usual way";
}

// Close-all is hidden when BatchCloseAll is false and shown when true, and it stays in the order
// grid's menu either way.
TEST_F(ExplorerTest, CloseAllIsOfferedOnlyWhenTheDealerAllowsItAndClosesEveryPosition) {
  for (bool allowed : {false, true}) {
    dm.Context().BatchCloseAll = allowed;
    TfrmExplorer& window = OpenWindow();
    QAction* closeAll = window.Action("actTrade_CloseALL");
    // Waiting for the idle timer to stop lets the window's first setup finish before visibility is
    // checked.
    ASSERT_TRUE(WaitUntil([&] { return !window.IdleTimer().isActive(); }));
    EXPECT_EQ(closeAll->isVisible(), allowed);
    auto* menu = window.findChild<QMenu*>(QStringLiteral("pmOrderGrid"));
    EXPECT_TRUE(menu->actions().contains(closeAll));
    EXPECT_EQ(closeAll->text(), QStringLiteral("平仓所有"));
    CloseWindow();
  }
  // Two positions, EURUSD and XAUUSD; close-all must empty the open bills, leave only the summary
  // row and move at least two rows into history.
  ASSERT_TRUE(OpenPosition("EURUSD", 1, 1));
  ASSERT_TRUE(OpenPosition("XAUUSD", 0, 1));
  TfrmExplorer& window = ShowWindow();
  window.Action("actTrade_CloseALL")->trigger();
  ASSERT_TRUE(WaitUntil([&] { return openBills.Count() == 0; }));
  EXPECT_TRUE(WaitUntil([&] { return window.OrderGrid().DataRowCount() == 1; })) << "only the summary is left";
  EXPECT_TRUE(WaitUntil([&] { return window.HistGrid().DataRowCount() >= 2; }));
}

// Each action is looked up by object name and must carry its Chinese caption; two trade actions
// share each caption.
TEST_F(ExplorerTest, ActionsMenusAndTabsCarryTheirCaptions) {
  TfrmExplorer& window = OpenWindow(100000);
  const struct {
    const char* name;
    const char* caption;
  } actions[] = {
      {"actAccountInfo", "账户信息"},   {"actTrade_New", "市价订单"},   {"actTrade_New2", "市价订单"},
      {"accTrade_OrderSumm", "产品小结"}, {"actAccountPwd", "设置密码"}, {"actAccountFundInOut", "出入金申请"},
      {"actAccountApply", "其他申请"},  {"actAccountRpt1", "客户报表"}, {"actAccountRpt2", "活动报表"},
      {"actAccountRefresh", "账户刷新"}, {"actSysExit", "退出系统"},    {"actViewStatus", "状态栏"},
      {"actViewMarket", "市场报价"},    {"actViewTerminal", "交易终端"}, {"actTrade_CloseALL", "平仓所有"},
      {"actTrade_Close", "平仓"},       {"actTrade_StopLimitDel", "修改或删除订单"}, {"actSysMessages", "系统信息"},
      {"actSysAbout", "关于平台"},      {"actTradePend_New", "委托订单"}, {"actTradePend_New2", "委托订单"},
  };
  for (const auto& a : actions) {
    QAction* action = window.Action(a.name);
    ASSERT_NE(action, nullptr) << a.name;
    EXPECT_EQ(action->text(), QString::fromUtf8(a.caption)) << a.name;
  }
  QStringList menus;
  for (QAction* entry : window.menuBar()->actions()) menus << entry->text();
  // The menu bar's top-level captions in display order.
  EXPECT_EQ(menus, QStringList({"文件", "在线交易", "资金管理", "账户报表", "交易工具", "关于平台"}));
  auto* rateMenu = window.findChild<QMenu*>(QStringLiteral("pmRate"));
  // The quote grid's menu starts with new market order, new pending order and a separator.
  ASSERT_GE(rateMenu->actions().size(), 3);
  EXPECT_EQ(rateMenu->actions()[0], window.Action("actTrade_New"));
  EXPECT_EQ(rateMenu->actions()[1], window.Action("actTradePend_New"));
  EXPECT_TRUE(rateMenu->actions()[2]->isSeparator());
  // No custody address: its entry is hidden; the bank transfer entry stays.
  EXPECT_FALSE(window.findChild<QAction*>(QStringLiteral("miPay2"))->isVisible());
  EXPECT_TRUE(window.findChild<QAction*>(QStringLiteral("miPay"))->isVisible());
  QStringList tabs;
  auto* pages = window.findChild<QTabWidget*>(QStringLiteral("pgcTrade"));
  for (int i = 0; i < pages->count(); ++i) tabs << pages->widget(i)->objectName();
  // The trade tab widget's pages by object name, in tab order.
  EXPECT_EQ(tabs, QStringList({"tbsTrade", "tbsPendTrade", "tbsHist", "tblsNew", "tblAccount"}));
}

// Index 1 shows the tiles in a 220 px quote panel and index 0 the list at 350 px. The last case
// returns to tiles to show switching back works. QuoteView reports the same index.
TEST_F(ExplorerTest, TheComboSwitchesBetweenListAndTiles) {
  TfrmExplorer& window = OpenWindow(100000);
  window.show();
  auto* combo = window.findChild<QComboBox*>(QStringLiteral("cmbProListType"));
  auto* quote = window.findChild<QWidget*>(QStringLiteral("pnQuote"));
  auto* stack = window.findChild<QStackedWidget*>(QStringLiteral("pnQuoteViews"));
  EXPECT_EQ(combo->itemText(0), QStringLiteral("产品列表"));
  EXPECT_EQ(combo->itemText(1), QStringLiteral("产品格子"));
  const struct {
    int index;
    int width;
    const char* front;
  } cases[] = {{1, 220, "pnRatePanel"}, {0, 350, "pnTickGrid"}, {1, 220, "pnRatePanel"}};
  for (const auto& c : cases) {
    combo->setCurrentIndex(c.index);
    EXPECT_EQ(quote->width(), c.width);
    EXPECT_EQ(stack->currentWidget()->objectName(), QString::fromLatin1(c.front));
    EXPECT_EQ(window.QuoteView(), c.index);
  }
}

// A window given user.cfg and then closed keeps its size, quote view and trade tab. The next
// window given the same file comes back with all three.
TEST_F(ExplorerTest, LayoutViewAndTabComeBackInTheNextRun) {
  const std::string file = FolderPath() + "/user.cfg";
  {
    TfrmExplorer& window = OpenWindow(100000);
    window.LayoutFile = file;
    window.show();
    window.setGeometry(30, 40, 700, 520);
    window.SetQuoteView(1);
    window.findChild<QTabWidget*>(QStringLiteral("pgcTrade"))->setCurrentIndex(2);
    // Answering Yes lets close() go through, which is when the layout gets written.
    TQuestions questions(true);
    window.close();
    CloseWindow();
  }
  TfrmExplorer& window = OpenWindow(100000);
  window.LayoutFile = file;
  window.show();
  EXPECT_EQ(window.QuoteView(), 1);
  EXPECT_EQ(window.findChild<QTabWidget*>(QStringLiteral("pgcTrade"))->currentWidget()->objectName(),
            QStringLiteral("tbsHist"));
  // Only the size is compared; the position is left to the window system.
  EXPECT_EQ(window.size(), QSize(700, 520));
}

// While the dealer is gone, the banner shows and the four trade actions are disabled, but account
// info stays enabled. After the dealer comes back, within 10 s, quotes move and a new position
// reaches the grid.
TEST_F(ExplorerTest, ADealerThatVanishesAndComesBackIsShownAndTradingResumes) {
  TfrmExplorer& window = ShowWindow();
  EXPECT_TRUE(window.Action("actTrade_New")->isEnabled());
  Dealer().Vanish();
  ASSERT_TRUE(WaitUntil([&] { return !window.Health().TradingPossible(); }));
  EXPECT_FALSE(window.BannerText().isEmpty());
  for (const char* name : {"actTrade_New", "actTrade_Close", "actTrade_StopLimitDel", "actTradePend_New"}) {
    EXPECT_FALSE(window.Action(name)->isEnabled()) << name;
  }
  EXPECT_TRUE(window.Action("actAccountInfo")->isEnabled());
  ASSERT_TRUE(Dealer().ComeBack());
  ASSERT_TRUE(WaitUntil([&] { return window.Health().TradingPossible(); }, 10000));
  ASSERT_TRUE(WaitUntil([&] { return window.BannerText().isEmpty(); }, 10000));
  EXPECT_TRUE(window.Action("actTrade_New")->isEnabled());
  EXPECT_EQ(window.Health().State(TLinkKind::Quote), TLinkState::Connected);
  // Quotes flow again and trading reaches the dealer.
  const int row = window.RateGrid().FindRow("EURUSD");
  const std::string bid = Painted(window.RateGrid(), 2, row);
  ASSERT_TRUE(Scenario("move", {{"symbol", "EURUSD"}, {"delta", "-0.0077"}}));
  EXPECT_TRUE(WaitUntil([&] { return Painted(window.RateGrid(), 2, row) != bid; }));
  EXPECT_TRUE(OpenPosition("EURUSD", 1, 1));
  EXPECT_TRUE(WaitUntil([&] { return window.OrderGrid().DataRowCount() == 2; }));
}

// Quotes for an unknown, empty or over-long symbol, with a bid of 1e300 and a negative ask, add no
// row.
TEST_F(ExplorerTest, QuotesForUnknownSymbolsAndAbsurdPricesChangeNothing) {
  TfrmExplorer& window = ShowWindow();
  const int rows = window.RateGrid().DataRowCount();
  for (const char* symbol : {"NOSUCH", "", "EURUSDEURUSDX"}) {
    TQuoteRecord quote;
    quote.SetSymbol(symbol);
    quote.Bid = 1e300;
    quote.Ask = -1;
    window.HandleQuote(quote);
  }
  QCoreApplication::processEvents();
  EXPECT_EQ(window.RateGrid().DataRowCount(), rows);
  EXPECT_EQ(window.RateGrid().FindRow("NOSUCH"), -1);
}

// With a 1000 ms limit, pausing the feed greys row 0 within 5 s, and resuming clears it.
TEST_F(ExplorerTest, ProductsThatStopQuotingTurnGrey) {
  TfrmExplorer& window = ShowWindow();
  window.StaleQuoteMs = 1000;
  ASSERT_TRUE(Scenario("pause", {}));
  ASSERT_TRUE(WaitUntil([&] { return window.RateGrid().RowStale(0); }, 5000));
  ASSERT_TRUE(Scenario("resume", {}));
  EXPECT_TRUE(WaitUntil([&] { return !window.RateGrid().RowStale(0); }, 5000));
}

TEST_F(ExplorerTest, TheNewsTabReadsTheDealersFeed) {
  TfrmExplorer& window = ShowWindow();
  // The feed address depends on the resource language: the CHS path for simplified Chinese, the EN
  // path otherwise.
  ASSERT_FALSE(window.NewsGrid().Url.empty());
  const char* path = dm.Resources->LanguageCode() == kLanguageSimplified ? "/CHS/news/content/xml/rss.xml"
                                                                          : "/EN/news/content/xml/rss.xml";
  EXPECT_NE(window.NewsGrid().Url.find(path), std::string::npos) << window.NewsGrid().Url;
  EXPECT_TRUE(WaitUntil([&] { return window.NewsGrid().ItemCount() > 0; }, 8000));
}

}  // namespace

namespace {

// Runs `step` once on every modal dialog of type Dialog that opens while it lives; with
// `everyTick`, again on every tick while the dialog stays open.
template <class Dialog>
class TModalDriver {
 public:
  // A 10 ms timer polls the active modal widget. Modal dialogs run their own event loop, so the
  // timer still fires while the test is blocked in exec.
  explicit TModalDriver(std::function<void(Dialog&)> step, bool everyTick = false) {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this, step, everyTick] {
      auto* typed = dynamic_cast<Dialog*>(QApplication::activeModalWidget());
      // A dialog that closed may leave its address to the next one.
      if (typed == nullptr) {
        last_ = nullptr;
        return;
      }
      // Without everyTick, step runs once per dialog; with it, the step runs on each tick until
      // the dialog closes.
      if (typed == last_ && !everyTick) return;
      if (typed != last_) {
        ++seen;
        // The next dialog may open at the same address without a tick in between.
        QObject::connect(typed, &QObject::destroyed, &timer_, [this] { last_ = nullptr; });
      }
      last_ = typed;
      step(*typed);
    });
    timer_.start();
  }
  // Number of distinct dialogs of type Dialog that the driver has seen.
  int seen = 0;

 private:
  QTimer timer_;
  Dialog* last_ = nullptr;
};

TEST_F(ExplorerTest, ADoubleClickOnAPendingOrderOpensItsDialogAndACancellationEndsWithTheReceipt) {
  // A pending EURUSD order for one unit of the customer's size and leverage, priced 0.0050 below
  // the current ask.
  TCustBillItem pending;
  pending.CustId = kPractice;
  pending.Symbol = "EURUSD";
  pending.itype = 1;
  pending.stype = "EL";
  pending.Qty = 1;
  pending.UnitSize = customer.UnitSize;
  pending.Amount = customer.UnitSize;
  pending.Leverage = customer.Leverage;
  pending.State = kBillStatePending;
  pending.OpenPrice = RoundTo(products.ProductBySymbol("EURUSD")->Ask - 0.0050, -4);
  std::string error;
  ASSERT_TRUE(dm.Trading->PostNewOrder(pending, error)) << error;
  ASSERT_TRUE(WaitUntil([&] { return dm.PendBills->Count() == 1; }));
  TfrmExplorer& window = ShowWindow();
  // Waits until the pending grid has one row with text, so the double click lands on a real order.
  ASSERT_TRUE(WaitUntil([&] { return window.PendGrid().DataRowCount() == 1 && !window.PendGrid().GetDataCell(0, 0).empty(); }));

  // Answers Yes to any question. The information texts it records are printed if no receipt shows
  // up.
  TQuestions questions(true);
  // The pending dialog is driven by btnSubmit2, and the receipt that follows is accepted; both run
  // inside the double click's modal loops.
  TModalDriver<TfrmTradePendDlg> pendDriver([](TfrmTradePendDlg& dialog) {
    dialog.findChild<QPushButton*>(QStringLiteral("btnSubmit2"))->click();
  });
  TModalDriver<TfrmOrderReceipt> receiptDriver([](TfrmOrderReceipt& dialog) { dialog.accept(); });
  auto* pages = window.findChild<QTabWidget*>(QStringLiteral("pgcTrade"));
  pages->setCurrentIndex(1);
  TQJPendOrderGridS& grid = window.PendGrid();
  ASSERT_TRUE(WaitUntil([&] { return grid.isVisible() && grid.viewport()->height() > 40; }));
  // Row 0, column 1: the first click selects the order and the double click opens its dialog. Both
  // dialogs have closed by the time mouseDClick returns.
  const QPoint cell = grid.visualRect(grid.Model().index(0, 1)).center();
  QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell);
  QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, cell);
  EXPECT_EQ(pendDriver.seen, 1);
  EXPECT_EQ(receiptDriver.seen, 1) << questions.infos.join('|').toStdString();
  EXPECT_TRUE(WaitUntil([&] { return dm.PendBills->Count() == 0; }));
  EXPECT_TRUE(WaitUntil([&] { return window.PendGrid().GetDataCell(0, 0).empty(); }));
}


// Clicks a visible button of the dialog by name; false while it is not shown.
bool ClickVisible(QDialog& dialog, const char* name) {
  auto* button = dialog.findChild<QPushButton*>(QString::fromLatin1(name));
  if (button == nullptr || !button->isVisible()) return false;
  button->click();
  return true;
}

TEST_F(ExplorerTest, AMarketOrderThroughTheActionEndsAsARowAndClosingItFromThePopUpMenuEmptiesTheGrid) {
  TfrmExplorer& window = ShowWindow();
  ASSERT_EQ(window.OrderGrid().DataRowCount(), 1) << "only the summary";
  const QString lineBefore = window.StatusLineMarkup();
  const std::string symbol = window.RateGrid().SelectedSymbol();
  ASSERT_FALSE(symbol.empty());

  bool submitted = false;
  // Every tick, the driver submits one unit until Submit returns true. From then on it presses
  // AdvGlowButton2 each time it is visible, which ends the dialog so trigger() can return.
  TModalDriver<TfrmOrderNewDlgEx> newDriver(
      [&](TfrmOrderNewDlgEx& dialog) {
        if (!submitted) submitted = dialog.Submit(1);
        else ClickVisible(dialog, "AdvGlowButton2");
      },
      true);
  window.Action("actTrade_New")->trigger();
  EXPECT_EQ(newDriver.seen, 1);
  ASSERT_TRUE(WaitUntil([&] { return window.OrderGrid().DataRowCount() == 2; }));
  EXPECT_EQ(CellText(window.OrderGrid(), 0, 0), GbkToQString(openBills.Items(0)->BillId));
  EXPECT_EQ(openBills.Items(0)->Symbol, symbol);
  EXPECT_TRUE(WaitUntil([&] { return window.StatusLineMarkup() != lineBefore; }));

  // The pop-up menu of the open grid closes the selected position.
  auto* menu = window.findChild<QMenu*>(QStringLiteral("pmOrderGrid"));
  TQJOrderGridS& grid = window.OrderGrid();
  window.findChild<QTabWidget*>(QStringLiteral("pgcTrade"))->setCurrentIndex(0);
  ASSERT_TRUE(WaitUntil([&] { return grid.isVisible() && grid.viewport()->height() > 40; }));
  // Clicking row 0 selects the new position; SelectedBillId must match the first open bill.
  QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(grid.Model().index(0, 1)).center());
  EXPECT_EQ(window.SelectedBillId(), openBills.Items(0)->BillId);
  bool closed = false;
  // Closes the position once, then presses AdvGlowButton1 whenever it is visible until the dialog
  // ends.
  TModalDriver<TfrmOrderSellDlgEx> closeDriver(
      [&](TfrmOrderSellDlgEx& dialog) {
        if (!closed) closed = dialog.Close();
        else ClickVisible(dialog, "AdvGlowButton1");
      },
      true);
  // The close action is taken from the pop-up menu's own list, which shows the menu carries it.
  QAction* close = nullptr;
  for (QAction* entry : menu->actions()) {
    if (entry == window.Action("actTrade_Close")) close = entry;
  }
  ASSERT_NE(close, nullptr);
  close->trigger();
  EXPECT_EQ(closeDriver.seen, 1);
  ASSERT_TRUE(WaitUntil([&] { return openBills.Count() == 0 && window.OrderGrid().DataRowCount() == 1; }));
  EXPECT_TRUE(WaitUntil([&] { return window.HistGrid().DataRowCount() >= 1 && !window.HistGrid().GetDataCell(0, 0).empty(); }));
}

// Rejecting any dialog that opens keeps a wrong dialog from blocking the test; seen staying 0
// shows none opened.
TEST_F(ExplorerTest, TradeRequestsForProductsThatCannotBeTradedOpenNoDialog) {
  TfrmExplorer& window = ShowWindow();
  TModalDriver<QDialog> driver([](QDialog& dialog) { dialog.reject(); });
  TProductItem* closedProduct = nullptr;
  for (TProductItem& product : products) {
    // The last product whose State is not 1; if there is none, "NOSUCH" is tried again instead.
    if (product.State != 1) closedProduct = &product;
  }
  for (const std::string& symbol : {std::string("NOSUCH"), std::string(),
                                    closedProduct ? closedProduct->Symbol : std::string("NOSUCH")}) {
    window.ShowNewOrderDialog(symbol, false);
    window.ShowNewOrderDialog(symbol, true);
  }
  window.ShowCloseDialog("NOSUCHBILL");
  window.ShowModifyDialog("");
  window.ShowPendingDialog("NOSUCHBILL");
  // Nothing selected and no position: the actions do nothing.
  window.Action("actTrade_Close")->trigger();
  window.Action("actTrade_StopLimitDel")->trigger();
  window.Action("actTradePend_New2")->trigger();
  EXPECT_EQ(driver.seen, 0);
}

// A dealer broadcast shows the reader. A second one, sent while the account dialog runs modally,
// is still stored and shown.
TEST_F(ExplorerTest, BroadcastsFromTheDealerOpenTheReaderEvenWhileAModalDialogIsOpen) {
  TfrmExplorer& window = ShowWindow();
  EXPECT_FALSE(window.BroadcastDlg().isVisible());
  ASSERT_TRUE(Scenario("broadcast", {{"cust", kPractice}, {"subject", "first"}, {"content", "hello"}}));
  ASSERT_TRUE(WaitUntil([&] { return window.BroadcastDlg().isVisible(); }));
  window.BroadcastDlg().hide();
  // While the account window runs modally, a broadcast and quotes arrive; nothing is lost.
  bool pushed = false;
  // The broadcast is pushed once from inside the account dialog, and the dialog is accepted only
  // once the mail count reaches 2.
  TModalDriver<TfrmAccountDlgX> driver(
      [&](TfrmAccountDlgX& dialog) {
        if (!pushed) pushed = Scenario("broadcast", {{"cust", kPractice}, {"subject", "second"}, {"content", "x"}});
        if (dm.Mails->Count() == 2) dialog.accept();
      },
      true);
  window.Action("actAccountInfo")->trigger();
  EXPECT_EQ(driver.seen, 1);
  EXPECT_EQ(dm.Mails->Count(), 2);
  EXPECT_TRUE(window.BroadcastDlg().isVisible());
  // Index 1 is the second mail, so the reader moved on to the broadcast sent during the modal
  // dialog.
  EXPECT_EQ(window.BroadcastDlg().Index(), 1);
}

// Both statement actions ask for a period first. Button1 accepts each period dialog once it is
// shown, and each statement then goes to OnShowStatement.
TEST_F(ExplorerTest, StatementActionsAskForThePeriodThenShowTheStatement) {
  TfrmExplorer& window = ShowWindow();
  std::vector<bool> shown;
  window.OnShowStatement = [&](TStatementReport&, bool designer) { shown.push_back(designer); };
  TModalDriver<TfrmAccountRpt> accept([](TfrmAccountRpt& dialog) { ClickVisible(dialog, "Button1"); }, true);
  window.Action("actAccountRpt1")->trigger();
  window.Action("actAccountRpt2")->trigger();
  EXPECT_EQ(accept.seen, 2);
  EXPECT_EQ(shown.size(), 2u);
}

}  // namespace
