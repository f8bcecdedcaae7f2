// Photographs the quote and account views filled from the dealer simulator's demo account:
// quote grid, tiles, open and pending orders, history, account, news list and a news item.
#include <QApplication>
#include <cstdio>
#include <string>

#include "ShotAccount.h"
#include "ShotSupport.h"
#include "core/ToolsUtils.h"
#include "core/UClientConfig.h"
#include "model/UCompParams.h"
#include "model/UCompanys.h"
#include "model/UCustBillItem.h"
#include "model/UCustomers.h"
#include "model/UMails.h"
#include "model/UProducts.h"
#include "model/USYSParams.h"
#include "model/USYSResources.h"
#include "net/UClientTrading.h"
#include "net/UTickContainer.h"
#include "net/UTickUpdateObserver.h"
#include "views/UFormNewsDetail.h"
#include "views/UQJAccountInfoGrid.h"
#include "views/UQJHistOrderGrid.h"
#include "views/UQJOrderGridS.h"
#include "views/UQJPendOrderGridS.h"
#include "views/UQJRSSNewsGrid.h"
#include "views/UQJRatePanel.h"
#include "views/UQJRateGrid.h"
#include "views/UWindowTexts.h"

namespace {

// Reports through ShotFail under this program's name and returns its result.
bool Fail(const std::string& what) { return ShotFail("shot_views", what); }

// A few positions, two pending orders and one closed trade, so that every grid has rows.
void Trade(TDemoAccount& a) {
  std::string text;
  const struct {
    const char* Symbol;
    int Side;
    int Lots;
  } positions[] = {{"EURUSD", kSideBuy, 2}, {"XAUUSD", kSideSell, 1}, {"USDJPY", kSideBuy, 1}, {"GBPUSD", kSideSell, 3}};
  for (const auto& p : positions) {
    const int before = a.openBills.Count();
    // The count is taken first, and any symbol the simulator's product list lacks is skipped
    // without a failure.
    if (a.products.ProductBySymbol(p.Symbol) == nullptr) continue;
    if (!a.trading.PostNewOrder(MarketOrderOf(a.customer, p.Symbol, p.Side, p.Lots), text)) Fail(text);
    // The wait result is ignored; a position that does not arrive within 3000 just leaves the grid
    // with fewer rows.
    WaitFor([&] { return a.openBills.Count() > before; }, 3000);
  }
  // Order types are told apart by their second letter: "EL" is priced 0.0050 below the ask, and
  // "ES" 0.0050 above it.
  for (const char* stype : {"EL", "ES"}) {
    TProductItem* product = a.products.ProductBySymbol("EURUSD");
    // Without EURUSD no pending orders are placed at all.
    if (product == nullptr) break;
    TCustBillItem pending = MarketOrderOf(a.customer, "EURUSD", kSideBuy, 1);
    pending.stype = stype;
    pending.State = kBillStatePending;
    pending.OpenPrice = RoundTo(product->Ask + (stype[1] == 'L' ? -0.0050 : 0.0050), -4);
    const int before = a.pendBills.Count();
    if (!a.trading.PostNewOrder(pending, text)) Fail(text);
    WaitFor([&] { return a.pendBills.Count() > before; }, 3000);
  }
  // Closes the newest open position by posting a "CT" order whose RefBillId is its own bill id, so
  // that the history grid gains a row.
  if (a.openBills.Count() > 0) {
    TCustBillItem closing = *a.openBills.Items(a.openBills.Count() - 1);
    closing.RefBillId = closing.BillId;
    closing.stype = "CT";
    const int before = a.historys.Count();
    if (!a.trading.PostCloseOrder(closing, text)) Fail(text);
    WaitFor([&] { return a.historys.Count() > before; }, 3000);
  }
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  TShotSession session(argc, argv);
  if (!session.Dealer().Known()) {
    Fail("no dealer simulator: run through ./vorant.sh shots");
    return 1;
  }
  TDemoAccount account;
  session.LoadLanguage(account.resources);
  SetWindowTexts(&account.resources);
  if (!LogIn(account, session.Dealer(), "shot_views")) return 1;
  Trade(account);

  TQJRateGrid rateGrid;
  TQJRatePanel ratePanel;
  TQJOrderGridS orderGrid;
  TQJPendOrderGridS pendGrid;
  TQJHistOrderGrid histGrid;
  TQJAccountInfoGrid accountGrid;
  TQJRSSNewsGrid newsGrid;
  // Looks and resources are set on every grid before any titles are loaded in the second loop. The
  // tile panel is not a grid here and takes its resources separately.
  for (TQJColGrid* grid : std::initializer_list<TQJColGrid*>{&rateGrid, &orderGrid, &pendGrid, &histGrid, &accountGrid, &newsGrid}) {
    grid->ApplyLook();
    grid->Resources = &account.resources;
  }
  orderGrid.Products = &account.products;
  pendGrid.Products = &account.products;
  histGrid.Products = &account.products;
  for (TQJColGrid* grid : std::initializer_list<TQJColGrid*>{&rateGrid, &orderGrid, &pendGrid, &histGrid, &accountGrid, &newsGrid}) {
    grid->LoadTitles();
  }
  rateGrid.LoadProducts(account.products);
  ratePanel.SYSResources = &account.resources;
  ratePanel.SplitByTradable = false;
  ratePanel.LoadProducts(account.products);
  orderGrid.BindCustomer(account.customer);
  orderGrid.BindBills(account.openBills);
  pendGrid.BindBills(account.pendBills);
  histGrid.BindHistory(account.historys);
  accountGrid.BindCustomer(account.customer);

  // Quotes reach the collections first, then the account and the views, as in the main window.
  TTickUpdateObserver viewFeed;
  // Runs once per quote: the customer is recalculated first, so that the order summary and the
  // account values read fresh figures.
  viewFeed.OnTickUpdate = [&](TTickUpdateObserver*, const TQuoteRecord& quote) {
    account.customer.RecalcIfChanged(false);
    rateGrid.UpdateTick(quote);
    ratePanel.UpdateTick(quote);
    orderGrid.UpdateTick(quote);
    orderGrid.UpdateSummary();
    accountGrid.UpdateValues();
  };
  account.ticks.AddObserver(&account.products);
  account.ticks.AddObserver(&account.openBills);
  account.ticks.AddObserver(&account.pendBills);
  // The view feed is registered last, after the three collections.
  account.ticks.AddObserver(&viewFeed);
  account.ticks.Host = "127.0.0.1";
  account.ticks.Port = session.Dealer().Quote;
  account.ticks.SetActive(true);

  // The main window's choice: the Chinese feed for Simplified, the English one otherwise.
  newsGrid.Url = NewsFeedUrl("http://127.0.0.1:" + std::to_string(session.Dealer().Http) + "/",
                             account.resources.LanguageCode() == kLanguageSimplified);
  // PassMs is set to 50 before the news starts.
  newsGrid.PassMs = 50;
  newsGrid.StartNews();

  // Until the tiles show both a rising and a falling product.
  WaitFor(
      [&] {
        // A tile quote's Direction of 1 counts as rising and -1 as falling. The wait ends when
        // both appear and the news list has an item, or after 8000, and its result is ignored.
        bool rising = false, falling = false;
        for (int i = 0; i < ratePanel.TileCount(); ++i) {
          rising |= ratePanel.Tile(i).Quote().Direction == 1;
          falling |= ratePanel.Tile(i).Quote().Direction == -1;
        }
        return rising && falling && newsGrid.ItemCount() > 0;
      },
      8000);

  rateGrid.resize(rateGrid.GridWidth() + 16, 340);
  session.Save(rateGrid, QStringLiteral("views_rate_grid"), 50);
  // Width 3 * 199 + 24 = 621 pixels.
  ratePanel.resize(3 * 199 + 24, 470);
  session.Save(ratePanel, QStringLiteral("views_tiles"));
  orderGrid.resize(orderGrid.GridWidth() + 16, 180);
  session.Save(orderGrid, QStringLiteral("views_open_orders"));
  pendGrid.resize(pendGrid.GridWidth() + 16, 120);
  session.Save(pendGrid, QStringLiteral("views_pending_orders"));
  histGrid.resize(histGrid.GridWidth() + 16, 120);
  session.Save(histGrid, QStringLiteral("views_history"));
  // Height 7 * 21 + 2 = 149 pixels, with no scroll-bar allowance added to the width as the other
  // grids get.
  accountGrid.resize(accountGrid.GridWidth(), 7 * 21 + 2);
  session.Save(accountGrid, QStringLiteral("views_account"));
  newsGrid.resize(newsGrid.GridWidth() + 16, 200);
  session.Save(newsGrid, QStringLiteral("views_news"));
  newsGrid.ShowItem(0);
  // ShowItem may leave no detail form, and then that shot is skipped.
  if (newsGrid.DetailForm() != nullptr) session.Save(*newsGrid.DetailForm(), QStringLiteral("views_news_detail"));
  newsGrid.StopNews();

  // The callback is cleared before the feed stops and the observers are removed.
  viewFeed.OnTickUpdate = nullptr;
  account.ticks.SetActive(false);
  for (TCollectionEx* observer : std::initializer_list<TCollectionEx*>{&account.products, &account.openBills, &account.pendBills, &viewFeed}) {
    account.ticks.RemoveObserver(observer);
  }
  account.trading.SetActive(false);
  return session.Result();
}
