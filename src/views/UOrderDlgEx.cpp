/*
 * Base dialog for posting an order and showing its outcome: order pages sit in a tab widget, and
 * the waiting, success and failure pages sit on a separate stack, with resultShown_ choosing which
 * of the two is visible. A subclass adds its order pages with AddOrderPage, posts through
 * PostAndWait, and receives the result in OrderResult, which passes a done order to the subclass's
 * OrderDone and anything else to the failure page. waiting_ runs from ShowWaiting until a result
 * page replaces the waiting page or the user cancels. While it is set, a timer rewrites the note
 * when the connection drops or the timeout passes, and reject and close are refused.
 */
#include "views/UOrderDlgEx.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/UGbk.h"
#include "views/UMessageBoxes.h"

namespace {

QLabel* NewPageLabel(const char* name, const QString& text, QWidget* parent) {
  auto* label = NewCaption(QString::fromLatin1(name), text, parent);
  label->setAlignment(Qt::AlignCenter);
  return label;
}

// Reparents the given widgets into a new page and stacks them vertically centred: the optional
// label above, then the text, then the button, centred horizontally.
QWidget* NewResultPage(const char* name, QLabel* text, QPushButton* button, QLabel* above = nullptr) {
  auto* page = new QWidget;
  page->setObjectName(QString::fromLatin1(name));
  text->setParent(page);
  button->setParent(page);
  auto* layout = new QVBoxLayout(page);
  layout->addStretch();
  if (above) {
    above->setParent(page);
    layout->addWidget(above);
  }
  layout->addWidget(text);
  layout->addStretch();
  layout->addWidget(button, 0, Qt::AlignHCenter);
  return page;
}

}  // namespace

QPushButton* NewGlowButton(const char* name, const QString& text, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setMinimumSize(88, 28);
  return button;
}

// The result labels and buttons are made without a parent and are given the page as parent in
// NewResultPage; both stacks share the layout with stretch 1, and the result stack stays hidden
// until ShowResultPage.
TfrmOrderDlgEx::TfrmOrderDlgEx(TTerminalContext& context, const QString& formName, const TResultPageNames& names,
                               QWidget* parent)
    : TfrmBaseDlgEx(context, formName, parent),
      Label1(NewCaption(QStringLiteral("Label1"), QString(), this)),
      lblTickCaption(NewCaption(QStringLiteral("lblTickCaption"), QString(), this)),
      PageControl1(new QTabWidget(this)),
      resultPages_(new QStackedWidget(this)),
      waitWatch_(new QTimer(this)) {
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  Label1->setFont(QFont(QStringLiteral("宋体"), 12, QFont::Bold));
  lblTickCaption->setFont(QFont(QStringLiteral("Arial"), 12, QFont::Bold));
  lblTickCaption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  auto* top = new QHBoxLayout;
  top->addWidget(Label1);
  top->addStretch();
  top->addWidget(lblTickCaption);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(PageControl1, 1);
  layout->addWidget(resultPages_, 1);
  resultPages_->setObjectName(QStringLiteral("resultPages"));
  resultPages_->setFrameShape(QFrame::StyledPanel);
  resultPages_->hide();
  waitTitle_ = NewPageLabel(names.WaitTitle, QStringLiteral("请等待,订单正在处理..."), nullptr);
  waitNote_ = NewPageLabel(names.WaitNote, QStringLiteral("请等待系统回应,可能需要等一会"), nullptr);
  okText_ = NewPageLabel(names.OkText, QString(), nullptr);
  failedText_ = NewPageLabel(names.FailedText, QString(), nullptr);
  waitTitle_->setFont(QFont(QStringLiteral("宋体"), 11, QFont::Bold));
  // The system's texts break their lines themselves; a refusal from the server may be long.
  failedText_->setWordWrap(true);
  QPalette red = failedText_->palette();
  red.setColor(QPalette::WindowText, QColor(255, 0, 0));
  failedText_->setPalette(red);
  auto* cancelWait = NewGlowButton(names.CancelWait, QStringLiteral("取消操作"), nullptr);
  auto* okButton = NewGlowButton(names.OkButton, QStringLiteral("确定"), nullptr);
  auto* failedButton = NewGlowButton(names.FailedButton, QStringLiteral("确定"), nullptr);
  tbsWaiting = NewResultPage("tbsWaiting", waitNote_, cancelWait, waitTitle_);
  tbsOK = NewResultPage("tbsOK", okText_, okButton);
  tbsFailed = NewResultPage("tbsFailed", failedText_, failedButton);
  for (QWidget* page : {tbsWaiting, tbsOK, tbsFailed}) resultPages_->addWidget(page);

  connect(cancelWait, &QPushButton::clicked, this, [this] { CancelWaiting(); });
  connect(okButton, &QPushButton::clicked, this, [this] { accept(); });
  connect(failedButton, &QPushButton::clicked, this, [this] { BackToOrderPage(); });
  // By default the wait is checked every 500 ms; SetWaitWatch can change this.
  waitWatch_->setInterval(500);
  connect(waitWatch_, &QTimer::timeout, this, [this] { CheckWaiting(); });
}

// The timeout is reached by counting ticks: with 500 ms checks and 30000 ms, the timeout note
// appears on the 60th tick.
void TfrmOrderDlgEx::SetWaitWatch(int checkMs, int resultTimeoutMs) {
  waitWatch_->setInterval(checkMs);
  resultTimeoutMs_ = resultTimeoutMs;
}

void TfrmOrderDlgEx::AddOrderPage(QWidget* page, const QString& caption) {
  // The tab text is looked up with the page's object name as key, with the caption as the other
  // argument.
  PageControl1->addTab(page, FormText(QStringToGbk(page->objectName()), caption.toStdString()));
}

QWidget* TfrmOrderDlgEx::CurrentPage() const {
  return resultShown_ ? resultPages_->currentWidget() : PageControl1->currentWidget();
}

void TfrmOrderDlgEx::ShowOrderPage(QWidget* page) {
  // Going back to an order page ends any wait, so OrderResult ignores a late result.
  waiting_ = false;
  waitWatch_->stop();
  PageControl1->setCurrentWidget(page);
  if (resultShown_) {
    resultShown_ = false;
    resultPages_->hide();
    PageControl1->show();
  }
}

void TfrmOrderDlgEx::ShowResultPage(QWidget* page) {
  resultPages_->setCurrentWidget(page);
  // The two stacks are hidden and shown only when the state changes, so moving between result
  // pages leaves the tab widget alone.
  if (!resultShown_) {
    resultShown_ = true;
    PageControl1->hide();
    resultPages_->show();
  }
}

bool TfrmOrderDlgEx::Waiting() const { return waiting_; }

void TfrmOrderDlgEx::RegisterActiveDialog() {
  // Registered at most once and only when trading is available; the scope lives in the optional
  // until the dialog is destroyed.
  if (Trading() && !activeScope_) activeScope_.emplace(*Trading(), *this);
}

void TfrmOrderDlgEx::ShowWaiting() {
  // The note may still hold a disconnect or timeout text from an earlier wait, so it is reset
  // here, with setText called only when the text differs.
  const QString note = FormText(QStringToGbk(waitNote_->objectName()), "请等待系统回应,可能需要等一会");
  if (waitNote_->text() != note) waitNote_->setText(note);
  // Restarted so that each posted order gets the whole timeout.
  waitedMs_ = 0;
  waiting_ = true;
  ShowResultPage(tbsWaiting);
  waitWatch_->start();
}

void TfrmOrderDlgEx::ShowSuccess(const QString& text) {
  // Cleared before the page changes, so OrderResult ignores any later result for this order.
  waiting_ = false;
  waitWatch_->stop();
  okText_->setText(text);
  ShowResultPage(tbsOK);
}

void TfrmOrderDlgEx::ShowFailure(const QString& text) {
  waiting_ = false;
  waitWatch_->stop();
  failedText_->setText(text);
  ShowResultPage(tbsFailed);
}

bool TfrmOrderDlgEx::PostAndWait(TPostOrder post, const TCustBillItem& bill) {
  std::string errorText;
  // Calls the given member on the trading object; with no trading object, errorText stays empty
  // and the failure page shows no text.
  if (!Trading() || !(Trading()->*post)(bill, errorText)) {
    ShowFailure(GbkToQString(errorText));
    return false;
  }
  ShowWaiting();
  return true;
}

void TfrmOrderDlgEx::OrderResult(const TOrderResult& result) {
  // Only the order this dialog waits for; a result after it stopped waiting is ignored.
  if (!Waiting()) return;
  if (result.Done()) {
    OrderDone(result);
  } else {
    ShowFailure(ErrorCodeText(result.ErrorCode));
  }
}

QString TfrmOrderDlgEx::ErrorCodeText(std::uint16_t code) const {
  // The key is the code in decimal, so 12 looks up "12"; a code without its own text gives the
  // unknown-error text.
  return ResText(std::to_string(code), "交易发生未知错误.");
}

void TfrmOrderDlgEx::CheckWaiting() {
  if (!Waiting()) {
    waitWatch_->stop();
    return;
  }
  // Adds the current interval on every tick, so it tracks the time since ShowWaiting as long as
  // the interval does not change during the wait.
  waitedMs_ += waitWatch_->interval();
  // A lost connection is checked first and takes precedence over the timeout note; the timer keeps
  // running either way, and nothing is posted again.
  if (!Trading() || !Trading()->Connected()) {
    waitNote_->setText(ResText("OrderWaitDisconnected", "与交易服务器的连接已断开,订单结果未知." "\n"
                                                        "请关闭此窗口,稍后在订单列表中查看."));
  } else if (waitedMs_ >= resultTimeoutMs_) {
    waitNote_->setText(ResText("OrderWaitTimeout", "服务器尚未回应,订单结果以订单列表为准." "\n"
                                                   "可以关闭此窗口,订单不会重复提交."));
  }
}

void TfrmOrderDlgEx::CancelWaiting() {
  // Leaves only after the user agrees; the qualified QDialog::reject means no reject override
  // above QDialog runs.
  if (AskYesNo(this, Res("OrderCannotCancel", "无法取消您的操作,系统已经接受你的请求,\n关闭这个窗口,并不会影响订单的执行"))) {
    waiting_ = false;
    waitWatch_->stop();
    QDialog::reject();
  }
}

void TfrmOrderDlgEx::reject() {
  // Escape and any other reject call do nothing while waiting.
  if (Waiting()) return;
  TfrmBaseDlgEx::reject();
}

void TfrmOrderDlgEx::closeEvent(QCloseEvent* event) {
  // The window's close command is ignored while waiting.
  if (Waiting()) {
    event->ignore();
    return;
  }
  TfrmBaseDlgEx::closeEvent(event);
}
