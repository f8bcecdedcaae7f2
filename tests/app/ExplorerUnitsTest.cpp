// The main window's small units: the account line, the payment targets, the remembered layout
// and the link states.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTextDocument>

#include "TestSupport.h"
#include "app/UConnectionHealth.h"
#include "app/UExplorerLayout.h"
#include "app/UPaymentPages.h"
#include "app/UStatusLine.h"
#include "core/UGbk.h"
#include "model/UCustomers.h"
#include "model/USoftDistribution.h"

namespace {

// An account whose margin level is whatever the test says.
class TLevelCustomer : public TCustomerItem {
 public:
  // Overriding MarginLevel lets each case set the level directly, with no other account figures
  // needed.
  double Level = 0.0;
  double MarginLevel() const override { return Level; }
};

// Red means a level under the forced-sell level plus twenty: against 70, 89.99 is red and 90.0 is
// not; against 99.99, 120.0 is past 119.99 and stays plain. A level of 0 is not red while -5 is.
TEST(StatusLine, RedBelowTwentyAboveTheForcedSellLevel) {
  const struct {
    double level, forceSell;
    bool red;
  } cases[] = {
      {89.99, 70, true}, {90.0, 70, false}, {0.0, 70, false},    {-5.0, 70, true},
      {119.99, 100, true}, {120.0, 100.0 - 0.01, false}, {1e9, 70, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StatusLineIsRed(c.level, c.forceSell), c.red) << c.level << " against " << c.forceSell;
    TLevelCustomer customer;
    customer.Level = c.level;
    // The markup must wrap the whole line in the red font element exactly when the line is red,
    // checked at both ends.
    const QString markup = StatusLineMarkup(customer, c.forceSell);
    EXPECT_EQ(markup.startsWith(QStringLiteral("<font color=\"#FF0000\">")), c.red) << c.level;
    EXPECT_EQ(markup.endsWith(QStringLiteral("</font>")), c.red) << c.level;
  }
}

TEST(StatusLine, ShowsTheAccountFiguresWithTwoDecimalsAndEscapesTheAccountNumber) {
  TLevelCustomer customer;
  // Markup characters in the account number test the escaping of the markup form below.
  customer.CustId = "80<b>01";
  customer.Balance = 1234567.891;
  customer.Equity = 10000;
  customer.MTMpl = -12.5;
  customer.usblMrg = 9000;
  customer.usedMrg = 1000;
  customer.Level = 1000;
  // Money figures get thousands separators and two decimals, so 1234567.891 reads 1,234,567.89,
  // and the level ends with a percent sign.
  EXPECT_EQ(StatusLineText(customer),
            QStringLiteral("账户 80<b>01    余额 1,234,567.89    净值 10,000.00    浮动盈亏 -12.50    "
                           "可用预付款 9,000.00    已用预付款 1,000.00    风险率 1,000.00%"));
  const QString markup = StatusLineMarkup(customer, 70);
  EXPECT_TRUE(markup.contains(QStringLiteral("80&lt;b&gt;01"))) << markup.toStdString();
  EXPECT_FALSE(markup.contains(QStringLiteral("<b>")));
  // The gaps of a translated pattern, however wide, survive the markup.
  QTextDocument page;
  // setHtml collapses runs of ordinary spaces, so the two-, three- and four-space gaps can only
  // survive as non-breaking spaces, which are turned back into plain ones before the comparison.
  page.setHtml(StatusLineMarkup(customer, 70, QStringLiteral("A %1  B %2   C %3    D %4")));
  EXPECT_EQ(page.toPlainText().replace(QChar::Nbsp, u' '),
            QStringLiteral("A 80<b>01  B 1,234,567.89   C 10,000.00    D -12.50"));
}

// Traced cases: with itype 0 the target is None for either pay type; otherwise pay type 0 opens
// the fund dialog on the URL as given, 1 a URL opener with every %s replaced by the upper-cased
// account number (ab12 gives AB12 in both places), and 2 a browser on the URL untouched.
TEST(PaymentPages, EachModeLeadsWhereTheDealerSaysAndPracticeAccountsNowhere) {
  const struct {
    int itype;
    int payType;
    std::string payUrl;
    TPaymentKind kind;
    std::string address;
  } bank[] = {
      {1, 0, "http://pay.example/fund", TPaymentKind::FundDialog, "http://pay.example/fund"},
      {1, 1, "http://pay.example/?id=%s&again=%s", TPaymentKind::UrlOpener, "http://pay.example/?id=AB12&again=AB12"},
      {1, 2, "http://pay.example/?id=%s", TPaymentKind::Browser, "http://pay.example/?id=%s"},
      {0, 0, "http://pay.example/fund", TPaymentKind::None, ""},
      {0, 1, "http://pay.example/?id=%s", TPaymentKind::None, ""},
  };
  for (const auto& c : bank) {
    TSoftDistribution distribution;
    distribution.CustPayType = c.payType;
    distribution.CustPayUrl = c.payUrl;
    TCustomerItem customer;
    customer.itype = c.itype;
    customer.CustId = "ab12";
    const TPaymentTarget target = BankTransferTarget(distribution, customer);
    EXPECT_EQ(target.Kind, c.kind) << c.itype << "/" << c.payType;
    EXPECT_EQ(target.Address, c.address) << c.itype << "/" << c.payType;
  }

  // Traced cases: host5 "2" opens a browser on host5b untouched, even when host4b is "1"; "0" in
  // host5 or host4b opens the fund dialog; "1" in either gives a URL opener with AB12 filled in;
  // other values, an empty host5b with "2", or itype 0 give None.
  const struct {
    int itype;
    std::string host5, host4b, host5b;
    TPaymentKind kind;
    std::string address;
  } custody[] = {
      {1, "2", "1", "http://bank.example/%s", TPaymentKind::Browser, "http://bank.example/%s"},
      {1, "0", "", "http://bank.example/", TPaymentKind::FundDialog, "http://bank.example/"},
      {1, "9", "0", "http://bank.example/", TPaymentKind::FundDialog, "http://bank.example/"},
      {1, "1", "", "bank.example/%s", TPaymentKind::UrlOpener, "bank.example/AB12"},
      {1, "", "1", "bank.example/%s", TPaymentKind::UrlOpener, "bank.example/AB12"},
      {1, "7", "8", "http://bank.example/", TPaymentKind::None, ""},
      {1, "2", "", "", TPaymentKind::None, ""},
      {0, "2", "", "http://bank.example/", TPaymentKind::None, ""},
  };
  for (const auto& c : custody) {
    TSoftDistribution distribution;
    distribution.TradeHost5 = c.host5;
    distribution.TradeHost4B = c.host4b;
    distribution.TradeHost5B = c.host5b;
    TCustomerItem customer;
    customer.itype = c.itype;
    customer.CustId = "ab12";
    const TPaymentTarget target = CustodyTarget(distribution, customer);
    EXPECT_EQ(target.Kind, c.kind) << c.host5 << "/" << c.host4b;
    EXPECT_EQ(target.Address, c.address) << c.host5 << "/" << c.host4b;
  }
}

TEST(PaymentPages, AccountNumbersStayOneValueAndOnlyWebAddressesOpen) {
  // The upper-cased number is percent-encoded, so "a&b=c d" stays one query value; a URL without
  // %s is unchanged and each %s is filled, so "%s%s" with q gives QQ.
  EXPECT_EQ(WithAccountNumber("http://p/?id=%s", "a&b=c d"), "http://p/?id=A%26B%3DC%20D");
  EXPECT_EQ(WithAccountNumber("http://p/", "x"), "http://p/");
  EXPECT_EQ(WithAccountNumber("%s%s", "q"), "QQ");
  for (const char* good : {"http://pay.example/x?y=1", "https://pay.example"}) EXPECT_TRUE(IsWebAddress(good)) << good;
  // Local files, script links, empty text, an http address with no host, a bare path and ftp are
  // all refused.
  for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "", "http://", "/usr/bin/xterm", "ftp://x/"}) {
    EXPECT_FALSE(IsWebAddress(bad)) << bad;
  }
}

TEST(ExplorerLayout, RoundTripKeepsOtherSectionsAndRefusesDamagedValues) {
  QTemporaryDir folder;
  const std::string file = folder.filePath(QStringLiteral("user.cfg")).toStdString();
  // A foreign section written first shows that saving keeps the rest of the file.
  testsupport::WriteFileBytes(file, "[userConfig]\nlastuser=800001\n");
  TExplorerLayout layout;
  layout.Geometry = QRect(40, 50, 900, 600);
  layout.Maximized = true;
  layout.QuoteView = 1;
  layout.Tab = "tbsHist";
  ASSERT_TRUE(layout.Save(file));
  const TExplorerLayout read = TExplorerLayout::Load(file);
  EXPECT_EQ(read.Geometry, layout.Geometry);
  EXPECT_TRUE(read.Maximized);
  EXPECT_EQ(read.QuoteView, 1);
  EXPECT_EQ(read.Tab, "tbsHist");
  EXPECT_NE(testsupport::ReadFileBytes(file).find("lastuser=800001"), std::string::npos);

  // Left=x still loads a geometry at 0 while the out-of-range QuoteView 7 falls back to 0; a width
  // of 10 or 99999999 discards the whole geometry, QuoteView -1 also falls back to 0, and
  // unreadable bytes give the defaults.
  const struct {
    const char* text;
    QRect geometry;
    int view;
  } damaged[] = {
      {"[frmExplorer]\nLeft=x\nTop=0\nWidth=800\nHeight=600\nQuoteView=7\n", QRect(0, 0, 800, 600), 0},
      {"[frmExplorer]\nLeft=0\nTop=0\nWidth=10\nHeight=600\n", QRect(), 0},
      {"[frmExplorer]\nLeft=0\nTop=0\nWidth=99999999\nHeight=600\nQuoteView=-1\n", QRect(), 0},
      {"garbage\x01\xff\n", QRect(), 0},
  };
  for (const auto& c : damaged) {
    testsupport::WriteFileBytes(file, c.text);
    const TExplorerLayout loaded = TExplorerLayout::Load(file);
    EXPECT_EQ(loaded.Geometry, c.geometry) << c.text;
    EXPECT_EQ(loaded.QuoteView, c.view) << c.text;
  }
}

// On a 1280x800 screen a window inside stays put, one past the corner is pulled back so its right
// and bottom edges meet the screen's (1280-800=480, 800-600=200), one larger than the screen is
// cut to it, and an empty rectangle stays empty.
TEST(ExplorerLayout, AWindowOffTheScreenComesBackOntoIt) {
  const QRect screen(0, 0, 1280, 800);
  const struct {
    QRect saved, placed;
  } cases[] = {
      {QRect(100, 100, 800, 600), QRect(100, 100, 800, 600)},
      {QRect(3000, 2000, 800, 600), QRect(480, 200, 800, 600)},
      {QRect(-500, -40, 2000, 1000), QRect(0, 0, 1280, 800)},
      {QRect(), QRect()},
  };
  for (const auto& c : cases) EXPECT_EQ(TExplorerLayout::FitInto(c.saved, screen), c.placed) << c.saved.x();
}

// Trading needs the trade link Connected; the banner shows while the trade link is not Connected
// or the quote link has dropped or is reconnecting, but not when the quote link has not started.
TEST(ConnectionHealth, TradingOnlyWhileLoggedInAndABannerWhileAnyLinkIsInTrouble) {
  const struct {
    TLinkState trade, quote;
    bool trading, banner;
    const char* bannerStart;
  } cases[] = {
      {TLinkState::Connected, TLinkState::NotStarted, true, false, ""},
      {TLinkState::Connected, TLinkState::Connected, true, false, ""},
      {TLinkState::Dropped, TLinkState::Connected, false, true, "与交易服务器的连接中断"},
      {TLinkState::Reconnecting, TLinkState::Connected, false, true, "与交易服务器的连接中断"},
      {TLinkState::ReLoggingIn, TLinkState::Connected, false, true, "正在重新登录"},
      {TLinkState::Connected, TLinkState::Reconnecting, true, true, "行情连接中断"},
      {TLinkState::LoggedOut, TLinkState::Dropped, false, true, "已登出交易服务器"},
  };
  for (const auto& c : cases) {
    TConnectionHealth health;
    int changes = 0;
    // OnChanged counts only real changes: a fresh object starts with trade Connected and quote
    // NotStarted, so setting those values adds nothing.
    health.OnChanged = [&] { ++changes; };
    health.SetState(TLinkKind::Trade, c.trade);
    health.SetState(TLinkKind::Quote, c.quote);
    EXPECT_EQ(health.TradingPossible(), c.trading);
    EXPECT_EQ(health.BannerVisible(), c.banner);
    const QString banner = health.BannerText(nullptr);
    EXPECT_TRUE(*c.bannerStart == 0 ? banner.isEmpty() : banner.startsWith(QString::fromUtf8(c.bannerStart)))
        << banner.toStdString();
    EXPECT_EQ(changes, (c.trade != TLinkState::Connected) + (c.quote != TLinkState::NotStarted));
  }
  TConnectionHealth health;
  // The reason is passed GBK-encoded and must reach the banner decoded; returning the trade link
  // to Connected hides the banner again.
  health.SetLoggedOut(Utf8ToGbk("密码错误"));
  EXPECT_TRUE(health.BannerText(nullptr).contains(QStringLiteral("密码错误")));
  EXPECT_EQ(health.LinkText(nullptr, TLinkKind::Trade), QStringLiteral("交易: 已登出"));
  health.SetState(TLinkKind::Trade, TLinkState::Connected);
  EXPECT_FALSE(health.BannerVisible());
}

}  // namespace
