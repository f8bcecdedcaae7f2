/*
 * Edits the "*" comment lines of a chart pane's formula. Prepare copies them into the memo; Store
 * rebuilds the source with the memo's lines as the new comments, then writes it under the user
 * files and compiles it from there, or compiles it straight into the pane when the formula has no
 * usable file name. The free functions do the line work and keep the dialog to display and
 * storage.
 */
#include "chart/note.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "chart/AddString.h"
#include "chart/FlatGP.h"
#include "chart/UChartPane.h"
#include "core/UGbk.h"
#include "core/UUserFiles.h"
#include "formula/FormulaText.h"
#include "formula/FuncStr.h"
#include "views/UWindowTexts.h"

namespace {

bool IsCommentLine(const std::string& line) {
  const std::string trimmed = Trim(line);
  // A lone "*" is kept as source, not treated as a comment; "  *abc" counts as one.
  return trimmed.size() > 1 && trimmed[0] == '*';
}

// The last part of a path written with either separator; "" for "." and "..".
std::string FileNamePart(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  // "dir\a.txt" and "dir/a.txt" both give "a.txt", and a path ending in a separator gives "".
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return name == "." || name == ".." ? std::string() : name;
}

}  // namespace

TStringList FormulaComments(const TStringList& sourceLines) {
  TStringList comments;
  for (const std::string& line : sourceLines)
    if (IsCommentLine(line)) comments.push_back(Trim(line).substr(1));
  return comments;
}

// The new comment lines go after all other lines, wherever the old ones stood. Memo lines are
// trimmed, so "  note " becomes "*note", and blank lines are dropped.
TStringList ReplaceFormulaComments(const TStringList& sourceLines, const TStringList& memoLines) {
  TStringList lines;
  for (const std::string& line : sourceLines)
    if (!IsCommentLine(line)) lines.push_back(line);
  for (const std::string& line : memoLines)
    if (!Trim(line).empty()) lines.push_back("*" + Trim(line));
  return lines;
}

TNotes::TNotes(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("Notes"));
  setWindowTitle(QStringLiteral("指标用法"));
  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  btnClose = new TFlatGP(QStringLiteral("关闭"), kResultOk, this);
  btnClose->setObjectName(QStringLiteral("btnClose"));
  btnSave = new TFlatGP(QStringLiteral("保存"), kSave, this);
  btnSave->setObjectName(QStringLiteral("btnSave"));
  btnClear = new TFlatGP(QStringLiteral("清除"), 0, this);
  btnClear->setObjectName(QStringLiteral("btnClear"));
  connect(btnClear, &TFlatGP::clicked, Memo1, &QPlainTextEdit::clear);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(btnClear);
  buttons->addWidget(btnSave);
  buttons->addWidget(btnClose);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Memo1, 1);
  layout->addLayout(buttons);
  resize(420, 300);
  LocalizeWindow(this);
}

void TNotes::Prepare(const TGS& gs) {
  setWindowTitle(GbkToQString(gs.FormulaFile) + WindowText("Notes", "Caption", "指标用法"));
  QStringList lines;
  for (const std::string& line : FormulaComments(gs.SourceLines)) lines << GbkToQString(line);
  Memo1->setPlainText(lines.join(QLatin1Char('\n')));
}

// The memo is converted back to 8-bit text before splitting, matching the encoding of SourceLines.
TStringList TNotes::MemoLines() const { return SplitTextLines(QStringToGbk(Memo1->toPlainText())); }

bool TNotes::Store(TChartPane& pane, std::string* error) {
  TGS& gs = pane.Formula();
  const std::string text = JoinTextLines(ReplaceFormulaComments(gs.SourceLines, MemoLines()));
  // Only the last part of the formula's path is used, so the file is always written under
  // UserFilePath, whatever folder it came from.
  const std::string name = FileNamePart(gs.FormulaFile);
  if (name.empty()) {
    const bool compiled = pane.Compile(text);
    // The error is filled only when a pointer was given; the result alone tells success.
    if (!compiled && error) *error = gs.LastError;
    return compiled;
  }
  const std::string path = UserFilePath(name);
  if (!SaveFormulaFile(path, text)) {
    if (error) *error = "cannot write " + path;
    return false;
  }
  const bool compiled = gs.CompileFile(path);
  if (!compiled && error) *error = gs.LastError;
  return compiled;
}
