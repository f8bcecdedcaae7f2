/*
 * Shows broadcast mails from the context's mail list one at a time in a read-only dialog.
 * ShowBroadcasts opens the dialog on the last item of the list, and the "<<" and ">>" buttons step
 * through it by calling ShowIndex with the stored index minus or plus one. ShowIndex is the only
 * place that fills the widgets. It shows either the plain-text box or the HTML viewer, depending
 * on the mail's cType. The HTML viewer follows no link by itself and answers every resource
 * request with nothing.
 */
#include "app/UBroadcastDlg.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/UGbk.h"
#include "model/UMails.h"
#include "views/UMessageBoxes.h"

// Internal navigation is off, so a click only emits anchorClicked; any other scheme, such as file
// or a relative link, does nothing.
TSafeHtmlViewer::TSafeHtmlViewer(QWidget* parent) : QTextBrowser(parent) {
  setOpenLinks(false);
  setOpenExternalLinks(false);
  // A link opens in the desktop's browser only when the user clicks a web address.
  connect(this, &QTextBrowser::anchorClicked, this, [](const QUrl& url) {
    if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) {
      OpenURL(url.toString(QUrl::FullyEncoded).toStdString());
    }
  });
}

// Every resource the HTML refers to, of any type, gets an empty answer, so rendering never reads a
// file or the network.
QVariant TSafeHtmlViewer::loadResource(int, const QUrl&) { return {}; }

TfrmBroadcastDlg::TfrmBroadcastDlg(TTerminalContext& context, QWidget* parent)
    : TfrmBaseDlgEx(context, QStringLiteral("frmBroadcastDlg"), parent),
      Edit1(NewReadOnlyEdit(QStringLiteral("Edit1"), this)),
      Edit2(NewReadOnlyEdit(QStringLiteral("Edit2"), this)),
      Memo2(new QPlainTextEdit(this)),
      HTMLViewer1(new TSafeHtmlViewer(this)),
      Button1(new QPushButton(QStringLiteral("<<"), this)),
      Button2(new QPushButton(QStringLiteral(">>"), this)),
      Button3(new QPushButton(QStringLiteral("关闭"), this)) {
  setWindowTitle(QStringLiteral("系统广播"));
  for (QLineEdit* text : {Edit1, Edit2}) text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  Memo2->setObjectName(QStringLiteral("Memo2"));
  Memo2->setReadOnly(true);
  HTMLViewer1->setObjectName(QStringLiteral("HTMLViewer1"));
  Button1->setObjectName(QStringLiteral("Button1"));
  Button2->setObjectName(QStringLiteral("Button2"));
  Button3->setObjectName(QStringLiteral("Button3"));
  connect(Button1, &QPushButton::clicked, this, [this] { ShowIndex(index_ - 1); });
  connect(Button2, &QPushButton::clicked, this, [this] { ShowIndex(index_ + 1); });
  connect(Button3, &QPushButton::clicked, this, &QDialog::close);

  auto* grid = new QGridLayout;
  grid->addWidget(NewCaption(QStringLiteral("Label1"), QStringLiteral("主题"), this), 0, 0);
  grid->addWidget(Edit1, 0, 1);
  grid->addWidget(NewCaption(QStringLiteral("Label2"), QStringLiteral("发送人"), this), 1, 0);
  grid->addWidget(Edit2, 1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(Button1);
  buttons->addWidget(Button2);
  buttons->addStretch(1);
  buttons->addWidget(Button3);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(Memo2, 1);
  layout->addWidget(HTMLViewer1, 1);
  layout->addLayout(buttons);
  resize(520, 400);
  FormCreate();
}

void TfrmBroadcastDlg::ShowBroadcasts() {
  // With no mail list the index becomes -1, and the dialog opens empty with both arrows disabled.
  ShowIndex(Context().Mails ? Context().Mails->Count() - 1 : -1);
  show();
  raise();
  activateWindow();
}

void TfrmBroadcastDlg::ShowIndex(int index) {
  // The list is read afresh each time: pushes replace it while the reader is open.
  const int count = Context().Mails ? Context().Mails->Count() : 0;
  // Example: with 3 mails, index 5 becomes 2 and -1 becomes 0; with none the range is -1..-1, so
  // the result is -1 and no item is read.
  index_ = std::clamp(index, count > 0 ? 0 : -1, count - 1);
  const TMailItem* mail = index_ >= 0 ? Context().Mails->Items(index_) : nullptr;
  Edit1->setText(mail ? GbkToQString(mail->subject) : QString());
  Edit2->setText(mail ? GbkToQString(mail->mailfrom) : QString());
  // cType 0 means HTML; with no mail the empty HTML viewer stays visible.
  const bool plain = mail && mail->cType != 0;
  Memo2->setVisible(plain);
  HTMLViewer1->setVisible(!plain);
  Memo2->setPlainText(plain ? GbkToQString(mail->content) : QString());
  HTMLViewer1->setHtml(mail && !plain ? GbkToQString(mail->content) : QString());
  // At index 2 of 3 only "<<" is enabled; at -1 neither button is.
  Button1->setEnabled(index_ > 0);
  Button2->setEnabled(index_ >= 0 && index_ < count - 1);
}
