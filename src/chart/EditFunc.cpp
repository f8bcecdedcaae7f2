/*
 * A formula editor: the memo holds the formula text, and the name, title and draw-K controls
 * mirror its TECHNAME:, TECHTITLE: and DRAWK: header lines both ways. Editing a control rewrites
 * its header line through SetMemoLines; the memo's text change then runs SyncFromMemo, which sets
 * the controls back without emitting textEdited or clicked, so the edits do not loop. The function
 * list comes from a formula object's function table, and clicking a name shows its entry from a
 * help file read once at construction. OK drops blank lines, then lets OnAccept refuse the text
 * before the dialog closes.
 */
#include "chart/EditFunc.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStatusBar>
#include <QTextBlock>
#include <QVBoxLayout>
#include <algorithm>

#include "chart/AddString.h"
#include "chart/FlatGP.h"
#include "chart/FormulaTestCompile.h"
#include "core/UGbk.h"
#include "core/USafeFile.h"
#include "core/UUserFiles.h"
#include "formula/FormulaText.h"
#include "formula/gongsi.h"
#include "views/UBaseDlgEx.h"
#include "views/UWindowTexts.h"

namespace {

QString Text(const char* key, const char* defaultText) { return WindowText("EditFunc1", key, defaultText); }

// Help files above 1 MiB are not loaded.
constexpr std::uintmax_t kMaxHelpFileSize = 1024 * 1024;
constexpr int kMaxHelpLines = 101;

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// The name part of a "name=value" line, as TStrings reads it.
std::string LineName(const std::string& line) {
  // A line without '=' has an empty name; with several, the name ends at the first: "A=B=C" gives
  // "A".
  const std::size_t equals = line.find('=');
  return equals == std::string::npos ? std::string() : line.substr(0, equals);
}

}  // namespace

TStringList LoadFunctionHelp(const std::string& path) {
  // An empty path means FuncHelp.txt as ReadableFilePath finds it.
  const std::string file = path.empty() ? ReadableFilePath("FuncHelp.txt") : path;
  std::string bytes;
  // A failed or oversized read yields an empty list, so every lookup then finds nothing.
  if (ReadFileBounded(file, kMaxHelpFileSize, bytes) != TFileRead::Ok) return {};
  return SplitTextLines(bytes);
}

TStringList FunctionHelp(const TStringList& help, const std::string& name) {
  TStringList entry;
  if (name.empty()) return entry;
  // The trailing space keeps "MA" from matching a line that starts "MAX "; the compare is
  // case-sensitive, on trimmed lines.
  const std::string prefix = name + " ";
  std::size_t i = 0;
  while (i < help.size() && !StartsWith(Trim(help[i]), prefix)) ++i;
  // The entry runs from the matching line to the first blank one, at most kMaxHelpLines lines;
  // with no match i already equals the size and the entry stays empty.
  for (; i < help.size() && static_cast<int>(entry.size()) < kMaxHelpLines; ++i) {
    const std::string line = Trim(help[i]);
    if (line.empty()) break;
    entry.push_back(line);
  }
  return entry;
}

std::string HeaderLineValue(const TStringList& lines, const std::string& name) {
  for (const std::string& line : lines)
    if (SameText(LineName(line), name)) return line.substr(line.find('=') + 1);
  return {};
}

void SetHeaderLineValue(TStringList& lines, const std::string& name, const std::string& value) {
  for (std::string& line : lines)
    if (SameText(LineName(line), name)) {
      // The matching line is replaced whole in name's spelling: "drawk:=false;" becomes
      // "DRAWK:=TRUE;". Later duplicates stay; with no match the line is appended at the end.
      line = name + "=" + value;
      return;
    }
  lines.push_back(name + "=" + value);
}

TEditFunc1::TEditFunc1(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("EditFunc1"));
  setWindowTitle(QStringLiteral("公式编辑器"));
  Name = new QLineEdit(this);
  Name->setObjectName(QStringLiteral("Name"));
  Title = new QLineEdit(this);
  Title->setObjectName(QStringLiteral("Title"));
  btnUpper = new TFlatGP(QStringLiteral("大写"), 0, this);
  btnUpper->setObjectName(QStringLiteral("btnUpper"));
  drawk = new QCheckBox(QStringLiteral("显示K线"), this);
  drawk->setObjectName(QStringLiteral("drawk"));
  btnCompile = new TFlatGP(QStringLiteral("编译"), 0, this);
  btnCompile->setObjectName(QStringLiteral("btnCompile"));
  // Given 0 rather than a result, unlike Cancel; Accept closes the dialog itself through done.
  btnOK = new TFlatGP(QStringLiteral("确定"), 0, this);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnCancel = new TFlatGP(QStringLiteral("取消"), kResultCancel, this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
  Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo1->setFont(QFont(QStringLiteral("Courier New"), 10));
  Memo2 = new QPlainTextEdit(this);
  Memo2->setObjectName(QStringLiteral("Memo2"));
  Memo2->setReadOnly(true);
  Funclist = new QListWidget(this);
  Funclist->setObjectName(QStringLiteral("Funclist"));
  Funclist->setFixedWidth(130);
  StatusBar1 = new QStatusBar(this);
  StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
  StatusBar1->setSizeGripEnabled(false);
  lblLine = new QLabel(this);
  lblColumn = new QLabel(this);
  lblLine->setMinimumWidth(90);
  StatusBar1->addWidget(lblLine);
  StatusBar1->addWidget(lblColumn);

  auto* header = new QHBoxLayout;
  header->addWidget(NewCaption(QStringLiteral("Label1"), QStringLiteral("公式名称:"), this));
  header->addWidget(Name);
  header->addWidget(NewCaption(QStringLiteral("Label2"), QStringLiteral("公式描述:"), this));
  header->addWidget(Title, 1);
  header->addWidget(btnUpper);
  header->addWidget(drawk);
  header->addWidget(btnCompile);
  header->addWidget(btnOK);
  header->addWidget(btnCancel);
  auto* splitter = new QSplitter(Qt::Vertical, this);
  splitter->addWidget(Memo1);
  splitter->addWidget(Memo2);
  splitter->setStretchFactor(0, 3);
  splitter->setStretchFactor(1, 1);
  auto* body = new QHBoxLayout;
  body->addWidget(splitter, 1);
  body->addWidget(Funclist);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(header);
  layout->addLayout(body, 1);
  layout->addWidget(StatusBar1);
  resize(760, 520);
  LocalizeWindow(this);

  // The names come from a formula object's function table, sorted and upper case.
  TGS table;
  TStringList names;
  table.FunctionTable.GetNames(names);
  // Upper casing before the sort makes the order independent of the table's spelling; std::sort
  // then orders by bytes.
  for (std::string& n : names) n = UpperCase(n);
  std::sort(names.begin(), names.end());
  for (const std::string& n : names) Funclist->addItem(GbkToQString(n));
  Notes = LoadFunctionHelp();

  connect(Name, &QLineEdit::textEdited, this, &TEditFunc1::NameEdited);
  connect(Title, &QLineEdit::textEdited, this, &TEditFunc1::TitleEdited);
  connect(drawk, &QCheckBox::clicked, this, &TEditFunc1::DrawkClicked);
  // Every memo change, typed or from SetMemoLines, refreshes the header controls and the caret
  // labels.
  connect(Memo1, &QPlainTextEdit::textChanged, this, [this] {
    SyncFromMemo();
    ShowCaret();
  });
  connect(Memo1, &QPlainTextEdit::cursorPositionChanged, this, &TEditFunc1::ShowCaret);
  connect(btnUpper, &TFlatGP::clicked, this, &TEditFunc1::Upper);
  connect(btnCompile, &TFlatGP::clicked, this, &TEditFunc1::TestCompile);
  connect(btnOK, &TFlatGP::clicked, this, &TEditFunc1::Accept);
  connect(Funclist, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { ShowHelp(item->text()); });
}

void TEditFunc1::SetFormula(const std::string& text, const std::string& formulaFile) {
  setWindowTitle(Text("Caption", "公式编辑器") + QStringLiteral(" - ") + GbkToQString(formulaFile));
  Memo1->setPlainText(GbkToQString(text));
  // Clears any compile or help text left from a previous formula.
  Memo2->clear();
  SyncFromMemo();
}

std::string TEditFunc1::FormulaText() const { return QStringToGbk(Memo1->toPlainText()); }

TStringList TEditFunc1::MemoLines() const { return SplitTextLines(FormulaText()); }

void TEditFunc1::SetMemoLines(const TStringList& lines) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) text += (i ? "\n" : "") + lines[i];
  // Through the cursor, so that the change can be undone.
  QTextCursor cursor(Memo1->document());
  cursor.select(QTextCursor::Document);
  cursor.insertText(GbkToQString(text));
}

void TEditFunc1::NameEdited(const QString& text) {
  TStringList lines = MemoLines();
  // The value is upper cased and gets a ";", which SyncFromMemo strips: typing "ma5" writes
  // "TECHNAME:=MA5;", and since the compare ignores case the field keeps "ma5".
  SetHeaderLineValue(lines, "TECHNAME:", UpperCase(QStringToGbk(text)) + ";");
  SetMemoLines(lines);
}

void TEditFunc1::TitleEdited(const QString& text) {
  TStringList lines = MemoLines();
  SetHeaderLineValue(lines, "TECHTITLE:", UpperCase(QStringToGbk(text)) + ";");
  SetMemoLines(lines);
}

void TEditFunc1::DrawkClicked(bool checked) {
  TStringList lines = MemoLines();
  // Any value containing TRUE in any case counts as checked, a missing line as unchecked; when the
  // memo already agrees nothing is rewritten, so no empty undo step appears.
  const bool memoTrue = UpperCase(HeaderLineValue(lines, "DRAWK:")).find("TRUE") != std::string::npos;
  if (memoTrue == checked) return;
  SetHeaderLineValue(lines, "DRAWK:", checked ? "TRUE;" : "FALSE;");
  SetMemoLines(lines);
}

void TEditFunc1::SyncFromMemo() {
  const TStringList lines = MemoLines();
  drawk->setChecked(UpperCase(HeaderLineValue(lines, "DRAWK:")).find("TRUE") != std::string::npos);
  auto withoutLast = [](std::string value) {
    if (!value.empty()) value.pop_back();  // the ";"
    return value;
  };
  const std::string name = withoutLast(HeaderLineValue(lines, "TECHNAME:"));
  const std::string title = withoutLast(HeaderLineValue(lines, "TECHTITLE:"));
  // Compared ignoring case, so a field differing from the memo only in case keeps what the user
  // typed.
  if (UpperCase(name) != UpperCase(QStringToGbk(Name->text()))) Name->setText(GbkToQString(name));
  if (UpperCase(title) != UpperCase(QStringToGbk(Title->text()))) Title->setText(GbkToQString(title));
}

void TEditFunc1::ShowCaret() {
  const QTextCursor cursor = Memo1->textCursor();
  // Both numbers are shown 1-based.
  lblLine->setText(Text("CaretLine", "行: %1").arg(cursor.blockNumber() + 1));
  lblColumn->setText(Text("CaretColumn", "列: %1").arg(cursor.positionInBlock() + 1));
}

void TEditFunc1::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Refreshes the controls on each show, since the memo may have been filled before.
  SyncFromMemo();
  ShowCaret();
}

void TEditFunc1::Upper() {
  TStringList lines = MemoLines();
  // Every line is upper cased, whatever it holds, as one edit through SetMemoLines.
  for (std::string& line : lines) line = UpperCase(line);
  SetMemoLines(lines);
}

bool TEditFunc1::TestCompile() {
  const TTestCompileResult result = TestCompileFormula(FormulaText(), true);
  QString text = result.Compiled ? Text("CompileOk", "测试通过") : Text("CompileError", "代码错误");
  // Compiler messages follow the verdict on new lines.
  if (!result.Messages.empty()) text += QStringLiteral("\n") + GbkToQString(result.Messages);
  Memo2->setPlainText(text);
  return result.Compiled;
}

void TEditFunc1::ShowHelp(const QString& name) {
  Memo2->clear();
  // The name is the upper-cased list entry and FunctionHelp compares bytes, so a help line must
  // spell the name in upper case to be found.
  const TStringList entry = FunctionHelp(Notes, QStringToGbk(name));
  QStringList lines;
  for (const std::string& line : entry) lines << GbkToQString(line);
  Memo2->setPlainText(lines.join(QLatin1Char('\n')));
}

void TEditFunc1::Accept() {
  // Blank lines go, except the last line.
  TStringList lines = MemoLines();
  TStringList kept;
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (i + 1 == lines.size() || !Trim(lines[i]).empty()) kept.push_back(lines[i]);
  // The memo is rewritten only when a line was dropped, so an unchanged formula adds no undo step.
  if (kept != lines) SetMemoLines(kept);
  std::string error;
  // Without OnAccept any text is accepted; a false return keeps the dialog open and shows the
  // error below the verdict text.
  if (OnAccept && !OnAccept(FormulaText(), error)) {
    Memo2->setPlainText(Text("CompileError", "代码错误") + QStringLiteral("\n") + GbkToQString(error));
    return;
  }
  done(kResultOk);
}
