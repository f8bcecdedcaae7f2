/*
 * Shows the payment page at a given address in a modal dialog when the build has the web engine;
 * otherwise it hands the address to the desktop's browser. With the engine, each finished load
 * passes the page's address to PageLoaded, which enlarges and recentres the window on the last
 * step. Without it, the dialog's widget is a label that only shows the address.
 */
#include "app/UCustFundInOut.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>
#include <unistd.h>

#include "views/UMessageBoxes.h"

#ifdef VORANT_WEBENGINE
#include <QWebEngineView>
#endif

namespace {

constexpr const char* kLastStepPage = "SendData.asp";
constexpr QSize kLastStepSize(990, 650);

}  // namespace

bool PaymentBrowserAvailable() {
#ifdef VORANT_WEBENGINE
  return true;
#else
  return false;
#endif
}

TfrmCustFundInOut::TfrmCustFundInOut(TTerminalContext& context, QWidget* parent)
    : TfrmBaseDlgEx(context, QStringLiteral("frmCustFundInOut"), parent) {
  setWindowTitle(QStringLiteral("客户出入金"));
#ifdef VORANT_WEBENGINE
  // The browser's sandbox cannot start for the root user.
  if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) {
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  }
  auto* view = new QWebEngineView(this);
  // The load's success flag is ignored, so the address check runs after failed loads too.
  connect(view, &QWebEngineView::loadFinished, this, [this, view](bool) { PageLoaded(view->url()); });
  WebBrowser1 = view;
#else
  auto* label = new QLabel(this);
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  WebBrowser1 = label;
#endif
  WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(WebBrowser1);
  resize(800, 600);
  FormCreate();
}

void TfrmCustFundInOut::Navigate(const std::string& address) {
  // fromUserInput adds a scheme when the text has none.
  const QUrl url = QUrl::fromUserInput(QString::fromStdString(NormalizeURL(address)));
#ifdef VORANT_WEBENGINE
  static_cast<QWebEngineView*>(WebBrowser1)->load(url);
#else
  static_cast<QLabel*>(WebBrowser1)->setText(url.toDisplayString());
#endif
}

void TfrmCustFundInOut::PageLoaded(const QUrl& url) {
  // The page name is matched anywhere in the address, query included.
  if (!url.toString().contains(QLatin1String(kLastStepPage))) return;
  resize(kLastStepSize);
  // Falls back to the primary screen; with no screen at all the size changes but the position
  // stays.
  if (const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
}

void ShowPaymentPage(TTerminalContext& context, const std::string& address, QWidget* parent) {
  if (!PaymentBrowserAvailable()) {
    OpenURL(address);
    return;
  }
  TfrmCustFundInOut frm(context, parent);
  frm.Navigate(address);
  // The dialog lives on the stack and is destroyed when exec returns.
  frm.exec();
}
