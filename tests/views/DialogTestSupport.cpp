/*
 * Builds the dialog test rigs. TDialogRig registers the demo products with the quote store and
 * points the store at a dead loopback port. It sets up a practice customer and company, then
 * delivers quotes through the store's own receive handler as the network would. TDealerDialogRig
 * points trading at the in-process dealer, forwards the dealer's quotes the same way, and lets
 * login reload the products before it replays the dealer's latest prices. Subscribe and Click are
 * the helpers tests use to drive a dialog.
 */
#include "DialogTestSupport.h"

#include <QTcpServer>
#include <QTest>

#include "TestSupport.h"
#include "ViewsTestSupport.h"
#include "core/ToolsUtils.h"
#include "core/UGbk.h"

namespace dialogtest {

namespace {
constexpr const char* kPractice = "800001";
constexpr const char* kPracticePassword = "demo123";

// A loopback port nobody listens on: the quote store accepts quotes without a feed.
quint16 UnusedPort() {
  QTcpServer server;
  server.listen(QHostAddress::LocalHost, 0);
  // Port 0 lets the system pick a free port; the server is destroyed when the function returns, so
  // nothing is listening on the port it hands back.
  return server.serverPort();
}
}  // namespace

TDialogRig::TDialogRig() {
  viewtest::AddDemoProducts(products);
  // Each demo product is registered with the quote store under its symbol, so delivered quotes for
  // it are accepted.
  for (int i = 0; i < products.Count(); ++i) {
    const TProductItem& product = *products.Items(i);
    ticks.AddSymbol(product.Symbol, product.Symbol, product.dUnit, 0);
  }
  // Products observe the store, so each delivered quote also updates that product's prices.
  ticks.AddObserver(&products);
  ticks.Host = "127.0.0.1";
  ticks.Port = UnusedPort();
  ticks.SetActive(true);
  // A practice customer with a unit size of 100000: AddBill and the dialogs derive amounts from
  // it, so 1 lot is 100000.
  customer.CustId = kPractice;
  customer.CompId = "C1";
  customer.UnitSize = 100000;
  customer.Leverage = 100;
  customer.DefaultQty = 1;
  company.CompId = "C1";
}

std::string TDialogRig::GbkText(const std::string& gbk) { return GbkToUtf8(gbk); }

void TDialogRig::Quote(const std::string& symbol, double bid, double ask) { Deliver(viewtest::Quote(symbol, bid, ask, 1)); }

void TDialogRig::Deliver(const TQuoteRecord& quote) {
  const std::string body = quote.Encode();
  // The encoded record goes through the client's receive handler on its own link, so the quote
  // takes the same decode, store and notify path as one from the network.
  ticks.OnIPClientRecvDataX(&ticks.Link(), "", 0, kQuoteMessageCode, body.data(), static_cast<std::int32_t>(body.size()));
}

TCustBillItem& TDialogRig::AddBill(TCustBills& list, const std::string& billId, const std::string& symbol, int side,
                                   const std::string& stype, double openPrice, int qty) {
  TCustBillItem& bill = *list.Add();
  bill.BillId = billId;
  bill.CustId = customer.CustId;
  bill.Symbol = symbol;
  bill.itype = side;
  bill.stype = stype;
  bill.OpenPrice = openPrice;
  bill.Qty = qty;
  bill.UnitSize = customer.UnitSize;
  // Amount follows the customer's unit size: qty 2 gives 2 × 100000 = 200000.
  bill.Amount = qty * customer.UnitSize;
  // The pending state is used only when the list given is the rig's own pendBills; any other list
  // gets the open state.
  bill.State = &list == &pendBills ? kBillStatePending : kBillStateOpen;
  return bill;
}

TDealerDialogRig::TDealerDialogRig() {
  config.Trade_Port = dealer.TradePort();
  // Trading connects to the in-process dealer, and each quote the dealer publishes is delivered to
  // the store as the feed would deliver it.
  dealer.OnQuote([this](const TQuoteRecord& quote) { Deliver(quote); });
}

bool TDealerDialogRig::LogIn(std::string& error) {
  // Products and store are detached and emptied first, so the login's load fills them from the
  // dealer instead of keeping the demo set; the observer is attached again only after a successful
  // login.
  ticks.RemoveObserver(&products);
  products.Clear();
  ticks.Clear();
  if (!TTradingRig::LogIn(kPractice, kPracticePassword, error)) return false;
  ticks.AddObserver(&products);
  // The dealer's current prices, as the feed would bring them.
  for (int i = 0; i < products.Count(); ++i) {
    TQuoteRecord quote;
    if (dealer.LastQuote(products.Items(i)->Symbol, quote)) Deliver(quote);
  }
  return true;
}

bool TDealerDialogRig::SetPrice(const std::string& symbol, double bid) {
  std::string answer;
  // The bid is sent as its shortest decimal text; the scenario's answer is dropped and only its
  // success is returned.
  return dealer.RunScenario("price", {{"symbol", symbol}, {"bid", FormatShortestDecimal(bid)}}, answer);
}

bool Subscribe(TfrmBaseDlgEx& dialog) {
  // A 1 ms interval makes the dialog's delayed start of quotes happen almost at once; StartQuotes
  // is called only when the dialog is not yet subscribed.
  dialog.Timer1().setInterval(1);
  if (!dialog.Subscribed()) dialog.StartQuotes();
  return testsupport::WaitUntil([&] { return dialog.Subscribed(); });
}

bool Click(QWidget& form, const char* name) {
  auto* button = Find<QAbstractButton>(form, name);
  // isVisibleTo checks visibility within the form, so a button counts as visible even before the
  // form itself is shown.
  if (!button || !button->isVisibleTo(&form) || !button->isEnabled()) return false;
  button->click();
  return true;
}

}  // namespace dialogtest
