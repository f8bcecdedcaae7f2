// Photographs the account windows and a statement of the dealer simulator's demo account after a
// few trades: account summary, password, statement period, About box, payment page,
// registration, broadcasts, the statement preview with its first page, and the layout designer.
#include <QApplication>
#include <QBuffer>
#include <QDateTimeEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTextDocument>
#include <cstdio>
#include <string>

#include "ShotAccount.h"
#include "app/UAbout.h"
#include "app/UAccountDlgX.h"
#include "app/UAccountPwd.h"
#include "app/UAccountRpt.h"
#include "app/UBroadcastDlg.h"
#include "app/UCustFundInOut.h"
#include "app/UCustRegister.h"
#include "app/UStatementPreview.h"
#include "app/UStatements.h"
#include "core/ToolsUtils.h"
#include "core/UClientConfig.h"
#include "core/UGbk.h"
#include "model/UCompParams.h"
#include "model/UCompanys.h"
#include "model/UCustBillItem.h"
#include "model/UCustomers.h"
#include "model/UMails.h"
#include "model/UProducts.h"
#include "model/USYSParams.h"
#include "model/USYSResources.h"
#include "model/USoftDistribution.h"
#include "net/UClientTrading.h"
#include "net/UTerminalContext.h"
#include "net/UTickContainer.h"
#include "views/UDialogInput.h"
#include "views/UWindowTexts.h"

namespace {

// Prefix for every ShotFail message from this program.
constexpr const char* kProgram = "shot_account";

// The demo account with the distribution record in the context the windows take.
struct TDemoTerminal : TDemoAccount {
  // The context points at this object's own distribution member, so that pointer is only good
  // while this object lives.
  TDemoTerminal() { context.Distribution = &distribution; }
  TSoftDistribution distribution;
};

// Opens positions and closes some, so that the statement has closed trades and open positions.
void Trade(TDemoTerminal& t) {
  // Of the four trades, the two marked Close are closed again right after they open. That leaves a
  // USDJPY buy and a EURUSD sell open for the statement.
  const struct {
    const char* Symbol;
    int Side;
    int Lots;
    bool Close;
  } trades[] = {{"EURUSD", kSideBuy, 2, true}, {"XAUUSD", kSideSell, 1, true}, {"USDJPY", kSideBuy, 1, false},
                {"EURUSD", kSideSell, 3, false}};
  std::string text;
  for (const auto& trade : trades) {
    // Symbols the dealer does not offer are skipped without a message.
    if (!t.products.ProductBySymbol(trade.Symbol)) continue;
    // The count is taken before posting, so the wait below can tell when the new bill has arrived.
    const int before = t.openBills.Count();
    const TCustBillItem order = MarketOrderOf(t.customer, trade.Symbol, trade.Side, trade.Lots);
    // A refused order is reported but the loop goes on. The wait then simply runs its full 3000
    // ms.
    if (!t.trading.PostNewOrder(order, text)) ShotFail(kProgram, text);
    WaitFor([&] { return t.openBills.Count() > before; }, 3000);
    // When no new bill arrived in time, there is nothing to close.
    if (!trade.Close || t.openBills.Count() == before) continue;
    // The newest open bill is taken as the one just opened. The copy becomes the closing order by
    // referring to its own BillId and carrying stype "CT".
    TCustBillItem closing = *t.openBills.Items(t.openBills.Count() - 1);
    closing.RefBillId = closing.BillId;
    closing.stype = "CT";
    // History count before closing, so the wait can see the closed trade appear.
    const int closed = t.historys.Count();
    if (!t.trading.PostCloseOrder(closing, text)) ShotFail(kProgram, text);
    WaitFor([&] { return t.historys.Count() > closed; }, 3000);
  }
}

// A company title image of ours, stored as the distribution stores it (JPEG).
std::string TitleImage() {
  // A 360 by 56 banner; both texts keep a 16 pixel margin from their edge.
  QImage image(360, 56, QImage::Format_RGB32);
  image.fill(QColor(0x1f, 0x3a, 0x66));
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::white);
  painter.setFont(QFont(QStringLiteral("Arial"), 20, QFont::Bold));
  painter.drawText(image.rect().adjusted(16, 0, 0, 0), Qt::AlignVCenter, QStringLiteral("VORANT"));
  painter.setFont(QFont(QStringLiteral("Arial"), 9));
  painter.drawText(image.rect().adjusted(0, 0, -16, 0), Qt::AlignVCenter | Qt::AlignRight,
                   QStringLiteral("currencies · metals"));
  painter.end();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // Saved as JPEG at quality 92. The bytes go into a std::string because that is what
  // TTitleImage::Bytes holds.
  image.save(&buffer, "JPEG", 92);
  return bytes.toStdString();
}

void FillDistribution(TSoftDistribution& d, const TShotSession& shots, const std::string& custId) {
  const TDealerPorts& ports = shots.Dealer();
  d.SoftName = "Vorant Trade System";
  d.CompShortName = "Vorant";
  d.CompHomepage = "www.vorant.test";
  // The statement is picked in the session's language and stored as GBK. The <CompShortName>
  // placeholder is left in the text as written.
  d.SoftStatement = QStringToGbk(shots.Pick(
      "本软件由<CompShortName>提供给其客户使用。外汇及贵金属交易风险较高，请在交易前充分了解相关风险。",
      "本軟件由<CompShortName>提供給其客戶使用。外匯及貴金屬交易風險較高，請在交易前充分了解相關風險。",
      "<CompShortName> provides this software to its customers. Trading currencies and precious metals "
      "carries a high risk; make sure you understand it before you trade."));
  d.CompTitleImage.Kind = TTitleImage::TKind::Jpeg;
  d.CompTitleImage.Bytes = TitleImage();
  // The pay URL is set only when the simulator's HTTP port is known. The payment window below
  // navigates to whatever is in CustPayUrl.
  if (ports.Http) d.CustPayUrl = "http://127.0.0.1:" + std::to_string(ports.Http) + "/pay?cust=" + custId;
}

// The dealer writes its broadcasts in its customers' language.
void FillBroadcasts(TMails& mails, const TShotSession& shots) {
  // Each row holds a subject and its HTML content, both picked in the session's language.
  const QString items[][2] = {
      {shots.Pick("周末休市通知", "週末休市通知", "Markets closed at the weekend"),
       shots.Pick("<p>本周六、周日休市，周一早上七点开市。</p>", "<p>本週六、週日休市，週一早上七點開市。</p>",
                  "<p>The markets close on Saturday and Sunday and open again at 7:00 on Monday.</p>")},
      {shots.Pick("XAUUSD 保证金调整", "XAUUSD 保證金調整", "Margin change for XAUUSD"),
       shots.Pick("<h3>保证金调整</h3><p>自<b>周一</b>起 <b>XAUUSD</b> 的保证金升至 <b>2%</b>。</p>"
                  "<ul><li>已开仓位平仓前保证金不变。</li><li>新订单按新保证金计算。</li></ul>",
                  "<h3>保證金調整</h3><p>自<b>週一</b>起 <b>XAUUSD</b> 的保證金升至 <b>2%</b>。</p>"
                  "<ul><li>已開倉位平倉前保證金不變。</li><li>新訂單按新保證金計算。</li></ul>",
                  "<h3>Margin change</h3><p>From <b>Monday</b> the margin of <b>XAUUSD</b> rises to <b>2%</b>.</p>"
                  "<ul><li>Open positions keep their margin until closed.</li><li>New orders use the new margin.</li></ul>")},
  };
  for (const auto& item : items) {
    // Each broadcast is a new item added to the account's mails, with GBK text and "Dealer" as
    // sender.
    TMailItem* mail = mails.Add();
    mail->subject = QStringToGbk(item[0]);
    mail->content = QStringToGbk(item[1]);
    mail->mailfrom = "Dealer";
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Defaults to the offscreen platform so the program runs without a display. A QT_QPA_PLATFORM
  // that is already set is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Qt requires this attribute to be set before the QApplication is constructed.
  QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  TShotSession shots(argc, argv);
  // Known only checks the trade port. Without it there is nothing to log in to.
  if (!shots.Dealer().Known()) {
    std::fprintf(stderr, "shot_account: no dealer simulator (run scripts/shots.sh)\n");
    return 1;
  }
  TDemoTerminal t;
  // The account's own table replaces the session's as the window texts. The session's destructor
  // then leaves it installed, because the installed table is no longer its own.
  shots.LoadLanguage(t.resources);
  SetWindowTexts(&t.resources);
  if (!LogIn(t, shots.Dealer(), kProgram)) return 1;
  // Runs after the login because the pay URL needs the logged-in customer's CustId.
  FillDistribution(t.distribution, shots, t.customer.CustId);
  Trade(t);
  // Gives the last replies to the trades time to arrive before any window reads the account.
  TShotSession::Settle(300);

  {
    // Each window lives in its own block, so it is destroyed before the next one is built.
    TfrmAccountDlgX frm(t.context);
    shots.Save(frm, QStringLiteral("account_summary"));
  }
  {
    TfrmAccountPwd frm(t.context);
    // A wrong current password is entered and submitted, so the saved shot shows the refusal.
    frm.findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral("wrong"));
    frm.Button1Click();
    shots.Save(frm, QStringLiteral("account_password_refused"));
  }
  {
    TfrmAccountRpt frm(t.context);
    shots.Save(frm, QStringLiteral("account_statement_period"));
  }
  {
    TfrmAbout frm(t.context);
    shots.Save(frm, QStringLiteral("account_about"));
  }
  {
    TfrmCustRegister frm(t.context, t.trading, nullptr);
    // Object name and text pairs for the registration form's four line edits.
    const QString values[][2] = {{QStringLiteral("Edit1"), shots.Pick("李雷", "李雷", "Li Lei")},
                                 {QStringLiteral("Edit2"), QStringLiteral("11010519491231002Y")},
                                 {QStringLiteral("Edit3"), shots.Pick("北京", "北京", "Beijing")},
                                 {QStringLiteral("Edit4"), QStringLiteral("010-12345678")}};
    for (const auto& value : values) frm.findChild<QLineEdit*>(value[0])->setText(value[1]);
    frm.SubmitClick();  // the identity number is refused: its label turns red
    shots.Save(frm, QStringLiteral("account_register"));
  }
  {
    // The broadcasts are added before the dialog is built, so ShowBroadcasts finds them.
    FillBroadcasts(t.mails, shots);
    TfrmBroadcastDlg frm(t.context);
    frm.ShowBroadcasts();
    shots.Save(frm, QStringLiteral("account_broadcast"));
  }
  {
    TfrmCustFundInOut frm(t.context);
    frm.Navigate(t.distribution.CustPayUrl);
    // When a payment browser is available, the page gets 3000 ms to load; otherwise the default
    // 150 ms is enough for the window alone.
    shots.Save(frm, QStringLiteral("account_payment"), PaymentBrowserAvailable() ? 3000 : 150);
  }

  // All statement shots are taken inside OnShow, which PrintAccountStatement calls with the
  // finished report. The report is only reachable while that callback runs.
  TStatements statements(t.context);
  const TDateTime now = t.sysParams.ServerNow();
  // The callback's bool argument is not used.
  statements.OnShow = [&](TStatementReport& report, bool) {
    TfrmStatementPreview preview(report);
    shots.Save(preview, QStringLiteral("account_statement_preview"), 1000);
    // The first page alone, as it prints.
    QTextDocument document;
    std::string error;
    report.BuildDocument(document, error);
    document.setPageSize(QSizeF(794, 1123));  // A4 at 96 dpi
    // The page image matches the document's page size and is filled white, so areas the document
    // does not draw stay white.
    QImage page(794, 1123, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.setRenderHint(QPainter::Antialiasing);
    document.drawContents(&painter, QRectF(0, 0, 794, 1123));
    painter.end();
    QLabel label;
    label.setPixmap(QPixmap::fromImage(page));
    // The label is fixed to the image's size, so its grab is exactly one page.
    label.setFixedSize(page.size());
    shots.Save(label, QStringLiteral("account_statement_page"));
    // And as saved from the preview.
    const QString pdf = QDir(shots.OutDir()).filePath(QStringLiteral("account_statement.pdf"));
    // A failed PDF is reported, but only failed Save calls count toward the exit code.
    if (!report.SavePdf(pdf, error)) ShotFail(kProgram, "the statement as PDF: " + error);
    TfrmReportDesigner designer(report);
    shots.Save(designer, QStringLiteral("account_statement_designer"), 500);
  };
  // Asks for the period from 1.0 before to 1.0 after the server's current time.
  statements.PrintAccountStatement(now - 1.0, now + 1.0);
  // 1 when any of the Save calls above failed.
  return shots.Result();
}
