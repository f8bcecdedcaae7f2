#pragma once
// "公式编辑器": the program of a chart pane with its header lines kept in step with the name,
// title and price-bar fields, the built-in names with their help, and a test compile.
#include <QDialog>
#include <functional>
#include <string>

#include "core/ToolsUtils.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QStatusBar;
class TFlatGP;

// The help text shipped beside the program ("FuncHelp.txt", 8-bit); empty when missing.
TStringList LoadFunctionHelp(const std::string& path = {});
// The help of a name: from the first line (trimmed) that begins with the name and a space up
// to the next empty line, at most 101 lines; empty when no line begins so.
TStringList FunctionHelp(const TStringList& help, const std::string& name);
// The value of a "NAME:=value" header line of the memo lines ("" when there is none), and the
// lines with that value set (replacing the line, or appending one).
std::string HeaderLineValue(const TStringList& lines, const std::string& name);
void SetHeaderLineValue(TStringList& lines, const std::string& name, const std::string& value);

class TEditFunc1 : public QDialog {
  Q_OBJECT

 public:
  explicit TEditFunc1(QWidget* parent = nullptr);

  // The formula text (8-bit) and the file it came from (for the caption).
  void SetFormula(const std::string& text, const std::string& formulaFile);
  std::string FormulaText() const;

  // Asked on OK with the cleaned text: false keeps the editor open with the reason in Memo2.
  std::function<bool(const std::string& text, std::string& error)> OnAccept;

  // The test compile ("编译"): "测试通过" or "代码错误" with the compiler's message in Memo2.
  bool TestCompile();
  // Shows the help of a name in Memo2 (a click in Funclist).
  void ShowHelp(const QString& name);

  QLineEdit* Name;
  QLineEdit* Title;
  TFlatGP* btnUpper;
  QCheckBox* drawk;
  TFlatGP* btnCompile;
  TFlatGP* btnOK;
  TFlatGP* btnCancel;
  QPlainTextEdit* Memo1;
  QPlainTextEdit* Memo2;
  QListWidget* Funclist;
  QStatusBar* StatusBar1;
  QLabel* lblLine;
  QLabel* lblColumn;
  TStringList Notes;  // the help text

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  TStringList MemoLines() const;
  void SetMemoLines(const TStringList& lines);
  void NameEdited(const QString& text);
  void TitleEdited(const QString& text);
  void DrawkClicked(bool checked);
  void SyncFromMemo();
  void ShowCaret();
  void Upper();
  void Accept();
  bool syncing_ = false;
};
