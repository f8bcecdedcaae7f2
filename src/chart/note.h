#pragma once
// "指标用法": the comment lines ("*" lines) of a chart pane's formula.
#include <QDialog>
#include <string>

#include "core/ToolsUtils.h"

class QPlainTextEdit;
class TFlatGP;
class TGS;
class TChartPane;

// The comment lines of a program's source: trimmed lines that begin with "*" and are longer
// than one character, without the "*".
TStringList FormulaComments(const TStringList& sourceLines);
// The source with its comment lines replaced by the memo's non-empty lines.
TStringList ReplaceFormulaComments(const TStringList& sourceLines, const TStringList& memoLines);

class TNotes : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kSave = 6;  // the result of "保存"

  explicit TNotes(QWidget* parent = nullptr);

  // Caption and memo from the pane's formula object.
  void Prepare(const TGS& gs);
  // After "保存": the new source is written to the program folder under the file name of the
  // formula's file and compiled from there; a formula without a file is compiled into the pane
  // directly. False with the reason when it could not be stored.
  bool Store(TChartPane& pane, std::string* error = nullptr);

  QPlainTextEdit* Memo1;
  TFlatGP* btnClose;
  TFlatGP* btnSave;
  TFlatGP* btnClear;

 private:
  TStringList MemoLines() const;
};
