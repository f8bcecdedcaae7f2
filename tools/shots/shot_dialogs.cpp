// Photographs the trading dialogs on each of their pages with the dealer simulator's live
// prices: the new-order dialog (market, pending, waiting, success, failure), the pending-order
// dialog, the close/modify dialog (close, modify, success) and the order receipt.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <string>

#include "ShotAccount.h"
#include "ShotSupport.h"
#include "core/UGbk.h"
#include "core/URounding.h"
#include "net/UTerminalContext.h"
#include "views/UOrderNewDlgEx.h"
#include "views/UOrderReceipt.h"
#include "views/UOrderSellDlgEx.h"
#include "views/UPriceSpinEdit.h"
#include "views/UTradePendDlg.h"
#include "views/UWindowTexts.h"

namespace {

// Prefix of every failure message this program reports through ShotFail.
constexpr const char* kProgram = "shot_dialogs";

// The waiting page can be shown without an order on its way.
class TShotNewOrderDlg : public TfrmOrderNewDlgEx {
 public:
  using TfrmOrderNewDlgEx::TfrmOrderNewDlgEx;
  using TfrmOrderDlgEx::ShowWaiting;
};

// Pages are identified by the object name of the current page, for example "tbsOK" or "tbsFailed".
bool OnPage(const TfrmOrderDlgEx& dialog, const char* page) {
  return dialog.CurrentPage()->objectName() == QString::fromLatin1(page);
}

// Opens the dialog's quotes at once instead of after its delay.
void Subscribe(TfrmBaseDlgEx& dialog) {
  // An interval of 1 makes the dialog's timer fire almost at once. The WaitFor result is ignored,
  // so the shot is taken even if the subscription has not arrived within 1000.
  dialog.Timer1().setInterval(1);
  WaitFor([&] { return dialog.Subscribed(); }, 1000);
}

// Each dialog lives in its own block and is destroyed before the next one is built.
void ShootNewOrder(TShotSession& session, TTerminalContext& context) {
  {
    TfrmOrderNewDlgEx dialog(context);
    dialog.OpenMarketOrder("EURUSD");
    Subscribe(dialog);
    // findChild is dereferenced directly, so the dialog must contain a checkbox with this object
    // name.
    dialog.findChild<QCheckBox*>(QStringLiteral("chbStop"))->setChecked(true);
    session.Save(dialog, QStringLiteral("dialogs_new_market"), 600);
    // The same dialog is switched to the pending page, so the market shot must be taken before
    // this call.
    dialog.OpenPendingOrder("EURUSD");
    dialog.findChild<QCheckBox*>(QStringLiteral("chbLimit2"))->setChecked(true);
    session.Save(dialog, QStringLiteral("dialogs_new_pending"), 300);
  }
  {
    // The subclass is used only to reach ShowWaiting; no order is submitted for this shot.
    TShotNewOrderDlg dialog(context);
    dialog.OpenMarketOrder("XAUUSD");
    dialog.ShowWaiting();
    session.Save(dialog, QStringLiteral("dialogs_new_waiting"));
  }
  {
    TfrmOrderNewDlgEx dialog(context);
    dialog.OpenMarketOrder("EURUSD");
    dialog.show();
    // Either a refused Submit or no "tbsOK" page within 3000 counts as a failure, and then no shot
    // is saved.
    if (dialog.Submit(kSideBuy) && WaitFor([&] { return OnPage(dialog, "tbsOK"); }, 3000)) {
      session.Save(dialog, QStringLiteral("dialogs_new_success"));
    } else {
      ShotFail(kProgram, "the market buy did not succeed");
    }
  }
  {
    TfrmOrderNewDlgEx dialog(context);
    dialog.OpenMarketOrder("EURUSD");
    dialog.show();
    auto* qty = dialog.findChild<QComboBox*>(QStringLiteral("cmbQty"));
    // Picks the last quantity entry; the sell is expected to be refused, and the failure message
    // calls it oversized.
    qty->setCurrentIndex(qty->count() - 1);
    if (dialog.Submit(kSideSell) && WaitFor([&] { return OnPage(dialog, "tbsFailed"); }, 3000)) {
      session.Save(dialog, QStringLiteral("dialogs_new_failed"));
    } else {
      ShotFail(kProgram, "the oversized sell was not refused");
    }
  }
}

void ShootPendingOrder(TShotSession& session, TDemoAccount& a, TTerminalContext& context) {
  const TProductItem* eurusd = a.products.ProductBySymbol("EURUSD");
  if (!eurusd) return;
  // Starts from a 2-lot market buy and turns it into a pending order of type "EL", priced 0.0050
  // below the current ask and rounded with RoundTo(..., -4).
  TCustBillItem pending = MarketOrderOf(a.customer, "EURUSD", kSideBuy, 2);
  pending.stype = "EL";
  pending.State = kBillStatePending;
  pending.OpenPrice = RoundTo(eurusd->Ask - 0.0050, -4);
  std::string text;
  // The count taken before posting lets the wait detect the new row that the tick observers bring
  // into pendBills.
  const int before = a.pendBills.Count();
  if (!a.trading.PostNewOrder(pending, text) || !WaitFor([&] { return a.pendBills.Count() > before; }, 3000)) {
    ShotFail(kProgram, "no pending order: " + text);
    return;
  }
  TfrmTradePendDlg dialog(context);
  // Assumes the order just posted is the last item in pendBills.
  dialog.OpenPendingOrder(a.pendBills.Items(a.pendBills.Count() - 1)->BillId);
  Subscribe(dialog);
  // Steps the stop field once so that the shot shows an edited value.
  dialog.findChild<TPriceSpinEdit*>(QStringLiteral("edtStop2"))->stepBy(1);
  session.Save(dialog, QStringLiteral("dialogs_pending"), 400);
}

void ShootCloseOrder(TShotSession& session, TDemoAccount& a, TTerminalContext& context) {
  std::string text;
  const int before = a.openBills.Count();
  if (!a.trading.PostNewOrder(MarketOrderOf(a.customer, "EURUSD", kSideBuy, 3), text) ||
      !WaitFor([&] { return a.openBills.Count() > before; }, 3000)) {
    ShotFail(kProgram, "no position: " + text);
    return;
  }
  // The bill id is copied before the dialogs open, because both the modify and the close dialog
  // use it.
  const std::string billId = a.openBills.Items(a.openBills.Count() - 1)->BillId;
  {
    TfrmOrderSellDlgEx dialog(context);
    dialog.OpenModifyOrder(billId);
    Subscribe(dialog);
    dialog.findChild<QCheckBox*>(QStringLiteral("chbStop"))->setChecked(true);
    session.Save(dialog, QStringLiteral("dialogs_modify"), 400);
  }
  TfrmOrderSellDlgEx dialog(context);
  dialog.OpenCloseOrder(billId);
  Subscribe(dialog);
  // Index 1 of the quantity list is chosen, and the close that follows is reported as partial.
  dialog.findChild<QComboBox*>(QStringLiteral("cmbQty"))->setCurrentIndex(1);
  session.Save(dialog, QStringLiteral("dialogs_close"), 400);
  // The same dialog that was just photographed submits the close, and success is judged by its
  // "tbsOK" page.
  if (dialog.Close() && WaitFor([&] { return OnPage(dialog, "tbsOK"); }, 3000)) {
    session.Save(dialog, QStringLiteral("dialogs_close_success"));
  } else {
    ShotFail(kProgram, "the partial close did not succeed");
  }
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  TShotSession session(argc, argv);
  // Without known dealer ports nothing can be photographed, so the program exits with 1.
  if (!session.Dealer().Known()) {
    ShotFail(kProgram, "no dealer simulator: run through ./vorant.sh shots");
    return 1;
  }
  TDemoAccount account;
  session.LoadLanguage(account.resources);
  SetWindowTexts(&account.resources);
  if (!LogIn(account, session.Dealer(), kProgram)) return 1;
  // The observers are registered before the feed starts, so products and both bill lists receive
  // the first quotes.
  account.ticks.AddObserver(&account.products);
  account.ticks.AddObserver(&account.openBills);
  account.ticks.AddObserver(&account.pendBills);
  account.ticks.Host = "127.0.0.1";
  account.ticks.Port = session.Dealer().Quote;
  account.ticks.SetActive(true);
  // The result of this wait is ignored; the shots go ahead even if no quote arrived within 3000.
  WaitFor([&] { return account.products.LastQuoteTime != 0; }, 3000);
  TTerminalContext& context = account.context;

  ShootNewOrder(session, context);
  ShootPendingOrder(session, account, context);
  ShootCloseOrder(session, account, context);
  TfrmOrderReceipt receipt;
  // The receipt is filled only when a pending order exists; otherwise it is saved as constructed.
  if (account.pendBills.Count() > 0) {
    const TCustBillItem& bill = *account.pendBills.Items(0);
    // As the pending-order dialog fills it after a change.
    receipt.Fill(account.resources.GetRes("", "ModifyPendingOrder", Utf8ToGbk("修改委托订单")), bill.BillId, bill.Qty,
                 bill.OpenPrice);
  }
  session.Save(receipt, QStringLiteral("dialogs_receipt"));

  // The feed is stopped before its observers are removed, and the trading link is shut down last.
  account.ticks.SetActive(false);
  for (TCollectionEx* observer : std::initializer_list<TCollectionEx*>{&account.products, &account.openBills, &account.pendBills}) {
    account.ticks.RemoveObserver(observer);
  }
  account.trading.SetActive(false);
  return session.Result();
}
