#pragma once
// The payment page of the dealer in an embedded browser (builds with Qt WebEngine); without
// one the page opens in the desktop's browser.
#include <QUrl>
#include <string>

#include "views/UBaseDlgEx.h"

class TfrmCustFundInOut : public TfrmBaseDlgEx {
 public:
  explicit TfrmCustFundInOut(TTerminalContext& context, QWidget* parent = nullptr);

  void Navigate(const std::string& address);
  // A page finished loading: the form of the payment's last step needs 990 x 650, centred.
  void PageLoaded(const QUrl& url);
  // The browser widget, WebBrowser1.
  QWidget* Browser() const { return WebBrowser1; }

 private:
  QWidget* WebBrowser1;
};

// Whether this build embeds a browser.
bool PaymentBrowserAvailable();
// Runs the payment window modally on the address, or opens it in the desktop's browser.
void ShowPaymentPage(TTerminalContext& context, const std::string& address, QWidget* parent = nullptr);
