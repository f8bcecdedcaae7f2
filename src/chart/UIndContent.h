#pragma once
// The full text form of one indicator definition, with a test compile.
#include <QDialog>
#include <string>

class QPlainTextEdit;
class QPushButton;

class TfrmIndContent : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmIndContent(QWidget* parent = nullptr);

  // Caption and text (8-bit); on OK the text is the memo's and the result true.
  bool Execute(const std::string& caption, std::string& text);
  // "编译": "编译通过" or "代码错误" with the compiler's message, in a message box.
  bool TestCompile();

  QPlainTextEdit* mmConent;
  QPushButton* Button1;
  QPushButton* btnOK;
  QPushButton* btnCancel;
};
