#pragma once
// Where the two payment entries of the main window lead: the dealer's fund page inside the
// terminal, an address in the desktop's browser, or nothing for a practice account.
#include <string>

class TCustomerItem;
class TSoftDistribution;

enum class TPaymentKind {
  None,        // no page (practice account, unknown mode)
  FundDialog,  // the fund window on the address
  Browser,     // the desktop's browser on the address as it stands
  UrlOpener,   // the address through OpenURL (a scheme is added when missing)
};

struct TPaymentTarget {
  TPaymentKind Kind = TPaymentKind::None;
  std::string Address;
};

// "银商转账": CustPayType 0 the fund window on CustPayUrl, 1 the URL opener with the account
// number put in, any other type the browser on CustPayUrl unchanged.
TPaymentTarget BankTransferTarget(const TSoftDistribution& distribution, const TCustomerItem& customer);
// "农行托管": the distribution keeps the address in TradeHost5B and the mode in TradeHost5 and
// TradeHost4B.
TPaymentTarget CustodyTarget(const TSoftDistribution& distribution, const TCustomerItem& customer);
// The address with every "%s" replaced by the upper-cased account number, percent-encoded so
// that it stays one value of the address.
std::string WithAccountNumber(const std::string& address, const std::string& custId);
// Only web addresses go to the desktop's browser: anything else could start another program.
bool IsWebAddress(const std::string& address);
