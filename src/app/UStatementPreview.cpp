/*
 * Two dialogs work over one TStatementReport. The preview renders the report's current layout
 * once, into its own QTextDocument, and repaints that document page by page whenever Qt's print
 * preview asks; it also adds a toolbar action that writes a PDF through the report. The designer
 * edits the layout text in a plain-text editor. Each edit restarts a single-shot timer, and when
 * it fires the text is rendered into the side browser, with any error shown below it. Preview
 * copies the editor text into the report's Layout before opening a preview, while Save adopts the
 * text only after it has been written to the layout file.
 */
#include "app/UStatementPreview.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QSplitter>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include "app/UStatementReport.h"
#include "core/UGbk.h"
#include "core/USafeFile.h"
#include "views/UMessageBoxes.h"
#include "views/UWindowTexts.h"

namespace {

// Each textChanged restarts the timer, so a burst of typing leads to one render, made this long
// after the last keystroke.
constexpr int kRefreshDelayMs = 300;

}  // namespace

TfrmStatementPreview::TfrmStatementPreview(const TStatementReport& report, QWidget* parent)
    : QPrintPreviewDialog(parent), report_(report) {
  setObjectName(QStringLiteral("frmStatementPreview"));
  setWindowTitle(QString::fromStdString(report.Title));
  std::string error;
  // The returned flag is ignored here: on failure BuildDocument fills document_ with an error
  // page, so the preview shows the reason instead of a blank page.
  report_.BuildDocument(document_, error);
  // Paints the document built once above, so a later change to report_.Layout shows only in a
  // newly opened preview.
  connect(this, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* printer) { PaintPages(document_, *printer); });
  // The action is added to the first toolbar found among the dialog's children; without one there
  // is no PDF action.
  if (auto* toolBar = findChild<QToolBar*>()) {
    toolBar->addSeparator();
    QAction* pdf = toolBar->addAction(WindowText("frmStatementPreview", "SavePdf", "另存为 PDF"));
    pdf->setObjectName(QStringLiteral("actSavePdf"));
    connect(pdf, &QAction::triggered, this, &TfrmStatementPreview::SaveAsPdf);
  }
  resize(900, 700);
}

void TfrmStatementPreview::SaveAsPdf() {
  const QString fileName =
      QFileDialog::getSaveFileName(this, WindowText("frmStatementPreview", "SavePdf", "另存为 PDF"), QStringLiteral("statement.pdf"),
                                   QStringLiteral("PDF (*.pdf)"));
  // An empty name means the user cancelled the file dialog.
  if (fileName.isEmpty()) return;
  std::string error;
  if (!SavePdfTo(fileName, error)) ShowInfo(this, Utf8ToGbk(error));
}

// The PDF is rendered anew from report_.Layout through SavePdf; the document_ shown in the preview
// is not reused.
bool TfrmStatementPreview::SavePdfTo(const QString& fileName, std::string& error) const {
  return report_.SavePdf(fileName, error);
}

TfrmReportDesigner::TfrmReportDesigner(TStatementReport& report, QWidget* parent)
    : QDialog(parent),
      report_(report),
      memLayout_(new QPlainTextEdit(this)),
      brwPreview_(new QTextBrowser(this)),
      lblError_(new QLabel(this)),
      refreshTimer_(new QTimer(this)) {
  setObjectName(QStringLiteral("frmReportDesigner"));
  setWindowTitle(QStringLiteral("报表设计"));
  memLayout_->setObjectName(QStringLiteral("memLayout"));
  brwPreview_->setObjectName(QStringLiteral("brwPreview"));
  lblError_->setObjectName(QStringLiteral("lblError"));
  lblError_->setStyleSheet(QStringLiteral("color: #c00000;"));
  lblError_->setWordWrap(true);
  memLayout_->setLineWrapMode(QPlainTextEdit::NoWrap);
  memLayout_->setFont(QFont(QStringLiteral("DejaVu Sans Mono"), 9));
  // Layout holds UTF-8, so it is decoded as UTF-8 for the editor and written back with
  // toStdString.
  memLayout_->setPlainText(QString::fromUtf8(report_.Layout));
  brwPreview_->setOpenLinks(false);

  auto* splitter = new QSplitter(this);
  splitter->addWidget(memLayout_);
  splitter->addWidget(brwPreview_);
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* preview = buttons->addButton(QStringLiteral("预览"), QDialogButtonBox::ActionRole);
  preview->setObjectName(QStringLiteral("btnPreview"));
  QPushButton* save = buttons->addButton(QStringLiteral("保存"), QDialogButtonBox::AcceptRole);
  save->setObjectName(QStringLiteral("btnSave"));
  QPushButton* close = buttons->addButton(QStringLiteral("关闭"), QDialogButtonBox::RejectRole);
  close->setObjectName(QStringLiteral("btnClose"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(splitter, 1);
  layout->addWidget(lblError_);
  layout->addWidget(buttons);

  LocalizeWindow(this);
  // The report title is appended after LocalizeWindow, so it is added to whatever title localizing
  // leaves.
  setWindowTitle(windowTitle() + QStringLiteral(" - ") + QString::fromStdString(report.Title));

  refreshTimer_->setSingleShot(true);
  refreshTimer_->setInterval(kRefreshDelayMs);
  connect(refreshTimer_, &QTimer::timeout, this, &TfrmReportDesigner::RefreshPreview);
  // qOverload<> picks the argument-less start, which uses the interval set above and restarts a
  // timer that is already running.
  connect(memLayout_, &QPlainTextEdit::textChanged, refreshTimer_, qOverload<>(&QTimer::start));
  connect(preview, &QPushButton::clicked, this, [this] {
    // The preview renders report_.Layout, not the editor text, so the text is copied in first;
    // this changes the report's layout in memory even when it is never saved.
    report_.Layout = memLayout_->toPlainText().toStdString();
    TfrmStatementPreview frm(report_, this);
    frm.exec();
  });
  connect(save, &QPushButton::clicked, this, [this] {
    std::string error;
    if (!SaveLayout(error)) ShowInfo(this, Utf8ToGbk(error));
  });
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  // Renders once at once, so the browser shows the starting layout without waiting for an edit.
  RefreshPreview();
  resize(1100, 700);
}

void TfrmReportDesigner::RefreshPreview() {
  // Stopping a pending timeout keeps a direct call from being followed by a second render of the
  // same text.
  refreshTimer_->stop();
  std::string error;
  // Renders into the browser's own document; on failure that document gets the error page while
  // the label gets the reason.
  const bool ok = report_.BuildDocument(memLayout_->toPlainText().toStdString(), *brwPreview_->document(), error);
  lblError_->setText(ok ? QString() : QString::fromStdString(error));
}

bool TfrmReportDesigner::SaveLayout(std::string& error) {
  const std::string text = memLayout_->toPlainText().toStdString();
  // The built-in layout has no file name, so there is nowhere to save it.
  if (report_.LayoutFileName.empty()) {
    error = "The layout has no file to be saved to";
    return false;
  }
  if (!WriteFileAtomically(report_.LayoutFileName, text)) {
    error = "Cannot write " + report_.LayoutFileName;
    return false;
  }
  // The text is adopted only after the write succeeds, so a failed save leaves report_.Layout as
  // it was.
  report_.Layout = text;
  return true;
}

// Empty after a successful render, otherwise the last render's error.
QString TfrmReportDesigner::ErrorText() const { return lblError_->text(); }
