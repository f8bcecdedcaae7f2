/*
 * Edits an indicator's formula text in a modal dialog, with a button that test-compiles the text
 * without closing the dialog. Texts go in and come out as 8-bit GBK and are converted to QString
 * only for the editor. On cancel, the caller's text is left as it was.
 */
#include "chart/UIndContent.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "chart/FormulaTestCompile.h"
#include "core/UGbk.h"
#include "views/UMessageBoxes.h"
#include "views/UWindowTexts.h"

TfrmIndContent::TfrmIndContent(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmIndContent"));
  mmConent = new QPlainTextEdit(this);
  mmConent->setObjectName(QStringLiteral("mmConent"));
  mmConent->setLineWrapMode(QPlainTextEdit::NoWrap);
  mmConent->setFont(QFont(QStringLiteral("Courier New"), 10));
  btnOK = new QPushButton(QStringLiteral("确定"), this);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnOK->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("取消"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  Button1 = new QPushButton(QStringLiteral("编译"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  // Only btnOK stays the default button; the others do not become default when they take focus.
  btnOK->setAutoDefault(false);
  Button1->setAutoDefault(false);
  btnCancel->setAutoDefault(false);
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  // The bool returned by TestCompile is dropped when it runs from the button.
  connect(Button1, &QPushButton::clicked, this, &TfrmIndContent::TestCompile);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(Button1);
  buttons->addStretch(1);
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(mmConent, 1);
  layout->addLayout(buttons);
  resize(560, 420);
  LocalizeWindow(this);
}

bool TfrmIndContent::Execute(const std::string& caption, std::string& text) {
  setWindowTitle(GbkToQString(caption));
  mmConent->setPlainText(GbkToQString(text));
  if (exec() != QDialog::Accepted) return false;
  // The edited text is converted back to GBK before it replaces the caller's text.
  text = QStringToGbk(mmConent->toPlainText());
  return true;
}

bool TfrmIndContent::TestCompile() {
  // Compiles what the editor holds now, not the text given to Execute.
  const TTestCompileResult result = TestCompileFormula(QStringToGbk(mmConent->toPlainText()), false);
  std::string text = QStringToGbk(result.Compiled ? WindowText("frmIndContent", "CompileOk", "编译通过")
                                                  : WindowText("frmIndContent", "CompileError", "代码错误"));
  // The compiler's messages follow the verdict on their own line.
  if (!result.Messages.empty()) text += "\n" + result.Messages;
  ShowInfo(this, text);
  return result.Compiled;
}
