/*
 * Decides where each of the two payment entries leads, from the distribution's settings and the
 * customer's account type. A practice account (itype 0) always gets the empty target. Otherwise
 * the settings pick the fund window, the browser or the URL opener, and the opener's address gets
 * the account number filled in.
 */
#include "app/UPaymentPages.h"

#include <QByteArray>
#include <QUrl>

#include "model/UCustomers.h"
#include "model/USoftDistribution.h"

namespace {

bool IsPractice(const TCustomerItem& customer) { return customer.itype == 0; }

std::string UpperAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

}  // namespace

// Copies the text between successive "%s" markers and inserts the encoded id at each one. For
// example, "pay?id=%s" with "ab 1" gives "pay?id=AB%201". An address with no marker comes back
// unchanged.
std::string WithAccountNumber(const std::string& address, const std::string& custId) {
  const QByteArray encoded = QUrl::toPercentEncoding(QByteArray::fromStdString(UpperAscii(custId)));
  std::string result;
  std::size_t from = 0;
  for (std::size_t at = address.find("%s"); at != std::string::npos; at = address.find("%s", from)) {
    result.append(address, from, at - from).append(encoded.constData(), static_cast<std::size_t>(encoded.size()));
    from = at + 2;
  }
  return result.append(address, from, std::string::npos);
}

// Needs a strictly parsed URL with an http or https scheme in any case and a non-empty host.
bool IsWebAddress(const std::string& address) {
  const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
         !url.host().isEmpty();
}

TPaymentTarget BankTransferTarget(const TSoftDistribution& distribution, const TCustomerItem& customer) {
  if (IsPractice(customer)) return {};
  const std::string& url = distribution.CustPayUrl;
  switch (distribution.CustPayType) {
    case 0: return {TPaymentKind::FundDialog, url};
    case 1: return {TPaymentKind::UrlOpener, WithAccountNumber(url, customer.CustId)};
    default: return {TPaymentKind::Browser, url};
  }
}

TPaymentTarget CustodyTarget(const TSoftDistribution& distribution, const TCustomerItem& customer) {
  const std::string& address = distribution.TradeHost5B;
  if (IsPractice(customer) || address.empty()) return {};
  const std::string& mode = distribution.TradeHost5;
  const std::string& mode2 = distribution.TradeHost4B;
  // TradeHost5 "2" means the browser. Otherwise a "0" in either field means the fund window,
  // checked before a "1" in either means the opener. So TradeHost4B "1" with TradeHost5 "0" gives
  // the fund window, and other values give nothing.
  if (mode == "2") return {TPaymentKind::Browser, address};
  if (mode2 == "0" || mode == "0") return {TPaymentKind::FundDialog, address};
  if (mode2 == "1" || mode == "1") return {TPaymentKind::UrlOpener, WithAccountNumber(address, customer.CustId)};
  return {};
}
