#pragma once
// The trading dialogs' test rigs: the data module's objects with the demo products and no
// connection (for the dialogs' rules), or logged in to the dealer simulator in-process with
// its quotes feeding the quote store (for trading).
#include <QAbstractButton>
#include <QWidget>
#include <string>
#include <vector>

#include "DealerHost.h"
#include "TradingRig.h"
#include "views/UBaseDlgEx.h"
#include "views/UMessageBoxes.h"

namespace dialogtest {

struct TDialogRig : TTradingRig {
  TDialogRig();
  // Puts the product's prices and hands the quote to the store's observers.
  void Quote(const std::string& symbol, double bid, double ask);
  // A quote as the feed delivers it: stored, then handed to the observers.
  void Deliver(const TQuoteRecord& quote);
  // A pending or open bill of the customer, added to its list.
  TCustBillItem& AddBill(TCustBills& list, const std::string& billId, const std::string& symbol, int side,
                         const std::string& stype, double openPrice, int qty);

  // Every message box, answered by Answer.
  std::vector<std::string> Boxes;  // UTF-8
  bool Answer = true;
  TMessageBoxScope boxes{[this](TMessageKind, const std::string& text) {
    Boxes.push_back(GbkText(text));
    return Answer;
  }};

  static std::string GbkText(const std::string& gbk);
};

struct TDealerDialogRig : dealertest::TDealerSide, TDialogRig {
  TDealerDialogRig();
  // Logs the demo account in and loads it as the start-up does; false with the reason.
  bool LogIn(std::string& error);
  // Moves the dealer's market (the quote reaches the terminal's store).
  bool SetPrice(const std::string& symbol, double bid);
};

template <class T>
T* Find(QWidget& form, const char* name) {
  return form.findChild<T*>(QString::fromLatin1(name));
}
// Shortens the dialog's quote delay and waits until it receives quotes.
bool Subscribe(TfrmBaseDlgEx& dialog);
// Clicks the named button; false when it is missing, hidden or disabled.
bool Click(QWidget& form, const char* name);

}  // namespace dialogtest
