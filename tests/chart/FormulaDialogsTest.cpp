// The formula dialogs: the editor's header lines, help lookup and test compile, the library
// dialog's editable and read-only modes, the comment editor and the content editor.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

#include "ChartTestSupport.h"
#include "TestSupport.h"
#include "chart/EditFunc.h"
#include "chart/FlatGP.h"
#include "chart/FormulaTestCompile.h"
#include "chart/UIndContent.h"
#include "chart/UIndicatorsCfg.h"
#include "chart/note.h"
#include "core/UGbk.h"
#include "formula/FormulaText.h"

using charttest::ChartFixture;

namespace {

// Converts UTF-8 test text to the GBK bytes that stored files hold.
std::string U(const char* utf8) { return Utf8ToGbk(utf8); }

QString Memo(const QPlainTextEdit* memo) { return memo->toPlainText(); }

}  // namespace

TEST(FormulaHelp, LookupTakesTheFirstLineBeginningWithTheNameAndASpace) {
  const TStringList help = LoadFunctionHelp(std::string(VORANT_BIN_DIR) + "/FuncHelp.txt");
  ASSERT_FALSE(help.empty());
  // 144 entries separated by empty lines.
  int entries = 1;
  for (const std::string& line : help) entries += Trim(line).empty();
  EXPECT_EQ(entries, 144);
  const struct {
    const char* Name;
    const char* FirstLine;  // empty: no help
  } cases[] = {
      {"EMA", "EMA  返回指数移动平均"},       // not the earlier "EMA(或EXPMA) ..." block
      {"RANGE", "RANGE 介于某个范围之间"},    // found inside the block of a note
      {"INPUT", "INPUT 参数定义"},
      {"MA", "MA 简单移动平均"},
      {"C", "C 取得该周期收盘价"},
      {"NOSUCH", ""},
      {"", ""},
  };
  for (const auto& c : cases) {
    const TStringList entry = FunctionHelp(help, c.Name);
    if (!*c.FirstLine) {
      EXPECT_TRUE(entry.empty()) << c.Name;
      continue;
    }
    ASSERT_FALSE(entry.empty()) << c.Name;
    EXPECT_EQ(GbkToUtf8(entry.front()), c.FirstLine);
  }
  // The INPUT entry carries an example program that compiles.
  const TStringList input = FunctionHelp(help, "INPUT");
  std::string program;
  // The example program starts at the entry's fourth line, index 3, and is test-compiled with the
  // second argument true.
  for (std::size_t i = 3; i < input.size(); ++i) program += input[i] + "\n";
  EXPECT_TRUE(TestCompileFormula(program, true).Compiled) << program;
  // An entry runs to its empty line and never beyond 101 lines.
  TStringList longHelp{"X first"};
  for (int i = 0; i < 300; ++i) longHelp.push_back("line");
  EXPECT_EQ(FunctionHelp(longHelp, "X").size(), 101u);
  EXPECT_TRUE(FunctionHelp(help, "RANGE").size() < 10);
  EXPECT_TRUE(LoadFunctionHelp("/nonexistent/FuncHelp.txt").empty());
}

TEST(FormulaEditor, HeaderLinesFollowNameTitleAndPriceBarBox) {
  TEditFunc1 editor;
  // The \r\n ending comes back as \n in the memo.
  editor.SetFormula("MA5:MA(CLOSE,5);\r\n", "");
  EXPECT_EQ(editor.windowTitle(), QStringLiteral("公式编辑器 - "));
  // A name typed where the text has no TECHNAME line appends one.
  QTest::keyClicks(editor.Name, QStringLiteral("ma"));
  EXPECT_EQ(Memo(editor.Memo1), QStringLiteral("MA5:MA(CLOSE,5);\nTECHNAME:=MA;"));
  QTest::keyClicks(editor.Name, QStringLiteral("x"));
  EXPECT_EQ(Memo(editor.Memo1), QStringLiteral("MA5:MA(CLOSE,5);\nTECHNAME:=MAX;"));
  QTest::keyClicks(editor.Title, QStringLiteral("avg"));
  EXPECT_TRUE(Memo(editor.Memo1).endsWith(QStringLiteral("TECHTITLE:=AVG;")));
  // The box writes the DRAWK line; the memo's DRAWK line sets the box.
  editor.drawk->click();
  EXPECT_TRUE(Memo(editor.Memo1).endsWith(QStringLiteral("DRAWK:=TRUE;")));
  editor.drawk->click();
  EXPECT_TRUE(Memo(editor.Memo1).endsWith(QStringLiteral("DRAWK:=FALSE;")));
  // Setting the memo updates the controls in reverse. The lower-case "techtitle" and "true" are
  // still recognised, and the title keeps its case in the box.
  editor.Memo1->setPlainText(QStringLiteral("TECHNAME:=KDJ;\ntechtitle:=Stoch;\nDRAWK:=true;\nK:C;"));
  EXPECT_TRUE(editor.drawk->isChecked());
  EXPECT_EQ(editor.Name->text(), QStringLiteral("KDJ"));
  EXPECT_EQ(editor.Title->text(), QStringLiteral("Stoch"));
  // "大写" upper-cases every line; the status bar follows the caret.
  QTest::mouseClick(editor.btnUpper, Qt::LeftButton);
  EXPECT_EQ(Memo(editor.Memo1), QStringLiteral("TECHNAME:=KDJ;\nTECHTITLE:=STOCH;\nDRAWK:=TRUE;\nK:C;"));
  QTextCursor cursor = editor.Memo1->textCursor();
  cursor.setPosition(17);
  editor.Memo1->setTextCursor(cursor);
  EXPECT_EQ(editor.lblLine->text(), QStringLiteral("行: 2"));
  EXPECT_EQ(editor.lblColumn->text(), QStringLiteral("列: 3"));
  // The name list is the function table's, upper case and sorted; a click shows the help.
  ASSERT_GT(editor.Funclist->count(), 100);
  QStringList names;
  for (int i = 0; i < editor.Funclist->count(); ++i) names << editor.Funclist->item(i)->text();
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  // Among the sorted names that contain "MA", DMA comes first.
  EXPECT_EQ(names.filter(QStringLiteral("MA")).front(), QStringLiteral("DMA"));
  const auto ema = editor.Funclist->findItems(QStringLiteral("EMA"), Qt::MatchExactly);
  ASSERT_EQ(ema.size(), 1);
  // Emits the click signal directly instead of clicking the list widget.
  editor.Funclist->itemClicked(ema.front());
  EXPECT_TRUE(Memo(editor.Memo2).startsWith(QStringLiteral("EMA  返回指数移动平均")));
}

TEST(FormulaEditor, TestCompileShowsPassOrTheCompilersReason) {
  const struct {
    const char* Text;
    bool Passes;
    const char* Shows;  // in the messages under the verdict
  } cases[] = {
      {"* only a comment\n*another\n", true, ""},
      {"X:MA(C,3);\nY:X+VOL;\n", true, ""},
      {"X:NOSUCH(C,3);", false, "nosuch"},  // translates, stops when run
      {"X:MA(C,3;", false, ""},
      {"", false, ""},
  };
  for (const auto& c : cases) {
    TEditFunc1 editor;
    editor.SetFormula(c.Text, "");
    EXPECT_EQ(editor.TestCompile(), c.Passes) << c.Text;
    const QString shown = Memo(editor.Memo2);
    // Every case shows a verdict first, and a failure adds a reason after it, hence the length
    // check of more than 4.
    EXPECT_TRUE(shown.startsWith(c.Passes ? QStringLiteral("测试通过") : QStringLiteral("代码错误"))) << c.Text;
    if (!c.Passes) {
      EXPECT_GT(shown.size(), 4) << c.Text;  // with the reason
    }
    if (*c.Shows) {
      // The reason may differ in case from the typed name, so the comparison ignores case.
      EXPECT_TRUE(shown.contains(QString::fromUtf8(c.Shows), Qt::CaseInsensitive)) << c.Text;
    }
  }
}

TEST(FormulaEditor, OkKeepsWhatWasTypedWhenItDoesNotCompile) {
  ChartFixture f(100);
  f.chart->SetTechWindows(2);
  ASSERT_TRUE(f.chart->Pane(1).Compile("X:MA(C,5);"));
  f.Shot();
  f.Press(f.chart->Pane(1).PlotRect().center(), Qt::RightButton);
  f.Release(f.chart->Pane(1).PlotRect().center(), Qt::RightButton);
  bool sawError = false;
  // Armed before EditPaneFormula because that call opens the editor modally and blocks until OK or
  // Cancel.
  charttest::OnNextModal([&](QWidget* modal) {
    auto* editor = qobject_cast<TEditFunc1*>(modal);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(Memo(editor->Memo1), QStringLiteral("X:MA(C,5);\n"));
    // Leading blank lines and all but one trailing newline are dropped when OK is pressed, even
    // though the text fails to compile.
    editor->Memo1->setPlainText(QStringLiteral("\n  \nY:MA(C,;\n\n"));
    QTest::mouseClick(editor->btnOK, Qt::LeftButton);
    // Still open, the text kept (blank lines gone but the last), the reason shown.
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(Memo(editor->Memo1), QStringLiteral("Y:MA(C,;\n"));
    sawError = Memo(editor->Memo2).startsWith(QStringLiteral("代码错误"));
    editor->Memo1->setPlainText(QStringLiteral("Y:MA(C,8);\nZ:Y*2;"));
    QTest::mouseClick(editor->btnOK, Qt::LeftButton);
  });
  // Returns true only because the second OK compiles, after the failing one kept the dialog open.
  EXPECT_TRUE(f.chart->EditPaneFormula(1));
  EXPECT_TRUE(sawError);
  EXPECT_NE(f.chart->Pane(1).Formula().FindSeries("z"), nullptr);
  // Cancel changes nothing.
  charttest::OnNextModal([](QWidget* modal) {
    auto* editor = qobject_cast<TEditFunc1*>(modal);
    editor->Memo1->setPlainText(QStringLiteral("Q:C;"));
    QTest::mouseClick(editor->btnCancel, Qt::LeftButton);
  });
  EXPECT_FALSE(f.chart->EditPaneFormula(1));
  EXPECT_EQ(f.chart->Pane(1).Formula().FindSeries("q"), nullptr);
  // No modal is armed here, so pane 7 must be refused without opening the editor; otherwise the
  // test would block.
  EXPECT_FALSE(f.chart->EditPaneFormula(7));  // a pane not shown
}

TEST(FormulaNotes, CommentLinesAreEditedAndStored) {
  const TStringList source{"X:MA(C,5);", " *  first note ", "*", "Y:X*2;", "*second"};
  // A comment line starts with '*' after optional spaces. Its text keeps inner leading spaces but
  // loses trailing ones, and a bare '*' gives no entry.
  EXPECT_EQ(FormulaComments(source), (TStringList{"  first note", "second"}));
  // Comment lines with text are removed, the bare '*' stays, and the new notes are appended
  // trimmed with '*' added. The empty note is dropped.
  EXPECT_EQ(ReplaceFormulaComments(source, {" new ", "", "two"}),
            (TStringList{"X:MA(C,5);", "*", "Y:X*2;", "*new", "*two"}));

  QTemporaryDir dir;
  // The temporary folder becomes the program folder, so notes taken from a formula file are
  // written there.
  SetProgramFolder(dir.path().toStdString());
  ChartFixture f(100);
  f.chart->SetTechWindows(2);
  // A pane whose formula came from a file: stored under the file's name in the program folder
  // (never elsewhere, whatever path the formula file had).
  const std::string outside = dir.filePath(QStringLiteral("sub")).toStdString();
  QDir().mkpath(QString::fromStdString(outside));
  // The path goes through ".." on purpose; the store must still use only the file name in the
  // program folder.
  const std::string file = outside + "/../sub/MYIND.WFC";
  testsupport::WriteFileBytes(file, "X:MA(C,5);\r\n*old\r\n");
  ASSERT_TRUE(f.chart->Pane(1).Formula().CompileFile(file));
  TNotes notes;
  notes.Prepare(f.chart->Pane(1).Formula());
  EXPECT_TRUE(notes.windowTitle().endsWith(QStringLiteral("MYIND.WFC指标用法")));
  EXPECT_EQ(Memo(notes.Memo1), QStringLiteral("old"));
  notes.Memo1->setPlainText(QStringLiteral("用法一\n\n用法二"));
  std::string error;
  ASSERT_TRUE(notes.Store(f.chart->Pane(1), &error)) << error;
  // The stored file uses CRLF endings and GBK text, and the blank note line is dropped.
  EXPECT_EQ(testsupport::ReadFileBytes(dir.filePath(QStringLiteral("MYIND.WFC")).toStdString()),
            "X:MA(C,5);\r\n" + U("*用法一") + "\r\n" + U("*用法二") + "\r\n");
  // The formula file itself is left byte for byte unchanged.
  EXPECT_EQ(testsupport::ReadFileBytes(file), "X:MA(C,5);\r\n*old\r\n");
  // "清除" empties the memo; a formula without a file compiles into the pane directly.
  ASSERT_TRUE(f.chart->Pane(1).Compile("X:MA(C,5);\n*a"));
  notes.Prepare(f.chart->Pane(1).Formula());
  QTest::mouseClick(notes.btnClear, Qt::LeftButton);
  EXPECT_TRUE(Memo(notes.Memo1).isEmpty());
  notes.Memo1->setPlainText(QStringLiteral("b"));
  ASSERT_TRUE(notes.Store(f.chart->Pane(1), &error)) << error;
  // With no file behind the formula, Store rewrites the pane's source lines in place.
  EXPECT_EQ(f.chart->Pane(1).Formula().SourceLines, (TStringList{"X:MA(C,5);", "*b"}));
  // Resets the program folder so later tests do not write into this temporary folder.
  SetProgramFolder({});
}

TEST(IndicatorLibraryDialog, OnlyParametersChangeUnlessEditable) {
  TIndicators library;
  library.Assign(charttest::ShippedLibrary());
  const int count = library.Count();
  TfrmIndicatorsCfg dialog;
  // false loads read-only mode: the add and delete buttons are hidden, and only parameter values
  // can be changed.
  dialog.Load(library, false);
  EXPECT_FALSE(dialog.Button3->isVisibleTo(&dialog));
  EXPECT_FALSE(dialog.Button1->isVisibleTo(&dialog));
  ASSERT_EQ(dialog.grdInds->rowCount(), count);
  const TIndicator& first = *library.Items(0);
  EXPECT_EQ(dialog.windowTitle(), GbkToQString(first.SName + " - " + first.STitle));
  EXPECT_EQ(dialog.grdParms->rowCount(), first.Parameters.Count());
  // The parameter value is editable and stored in the copy; the title is not.
  dialog.grdParms->item(0, 1)->setText(QStringLiteral("17"));
  // Edits go into the dialog's copy, and the library passed to Load is left alone.
  EXPECT_EQ(dialog.Copy().Items(0)->Parameters.Items(0)->Value, "17");
  EXPECT_FALSE(dialog.grdInds->item(0, 1)->flags() & Qt::ItemIsEditable);
  dialog.grdInds->item(0, 1)->setText(QStringLiteral("changed"));
  EXPECT_EQ(dialog.Copy().Items(0)->STitle, first.STitle);
  // The double-click text editor, adding and deleting are all ignored in this mode, so the copy
  // keeps its count.
  dialog.EditRowText(0);  // a double click does nothing
  dialog.AddDefinition("NEW");
  dialog.DeleteCurrent();
  EXPECT_EQ(dialog.Copy().Count(), count);
  // Showing a row whose name the library lacks shows nothing.
  dialog.grdInds->item(1, 0)->setText(QStringLiteral("GONE"));
  // After the name cell is renamed, the library no longer matches the row, so the title and remark
  // are cleared.
  dialog.ShowRow(1);
  EXPECT_TRUE(dialog.windowTitle().isEmpty());
  EXPECT_TRUE(Memo(dialog.mmRemark).isEmpty());
}

TEST(IndicatorLibraryDialog, EditableModeAddsDeletesAndEditsWholeTexts) {
  TIndicators library;
  library.AddIndicator("ONE", "TECHTITLE:=First;\nX:MA(C,N);\n");
  TfrmIndicatorsCfg dialog;
  // true loads editable mode, where the title and group cells write into the copy as GBK.
  dialog.Load(library, true);
  EXPECT_TRUE(dialog.Button3->isVisibleTo(&dialog));
  dialog.grdInds->item(0, 1)->setText(QStringLiteral("标题"));
  dialog.grdInds->item(0, 2)->setText(QStringLiteral("其他指标"));
  EXPECT_EQ(GbkToUtf8(dialog.Copy().Items(0)->STitle), "标题");
  EXPECT_EQ(GbkToUtf8(dialog.Copy().Items(0)->GroupName), "其他指标");
  // A name of only spaces counts as no name.
  dialog.AddDefinition("  ");  // no name: nothing added
  dialog.AddDefinition("TWO");
  ASSERT_EQ(dialog.Copy().Count(), 2);
  EXPECT_EQ(dialog.grdInds->rowCount(), 2);
  // The whole text through the content dialog.
  charttest::OnNextModal([](QWidget* modal) {
    auto* content = qobject_cast<TfrmIndContent*>(modal);
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->windowTitle(), QStringLiteral("TWO"));
    content->mmConent->setPlainText(QStringLiteral("TECHNAME:=TWO;\nTECHTITLE:=Second;\nY:C*2;"));
    QTest::mouseClick(content->btnOK, Qt::LeftButton);
  });
  // Opens the content dialog modally, so the handler armed above must already be waiting. The new
  // TECHTITLE line becomes both the stored title and the grid cell.
  dialog.EditRowText(1);
  EXPECT_EQ(dialog.Copy().Items(1)->STitle, "Second");
  EXPECT_EQ(dialog.grdInds->item(1, 1)->text(), QStringLiteral("Second"));
  // Deleting asks first; No keeps the definition, Yes removes it down to one empty row.
  for (QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes, QMessageBox::Yes}) {
    charttest::OnNextModal([answer](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(box->text(), QStringLiteral("是否确定要删除该指标？"));
      box->button(answer)->click();
    });
    dialog.grdInds->setCurrentCell(0, 0);
    dialog.DeleteCurrent();
  }
  EXPECT_EQ(dialog.Copy().Count(), 0);
  EXPECT_EQ(dialog.grdInds->rowCount(), 1);
  EXPECT_EQ(dialog.grdInds->item(0, 0)->text(), QString());
  // Execute copies back on OK only.
  for (bool accept : {false, true}) {
    charttest::OnNextModal([accept](QWidget* modal) {
      auto* d = qobject_cast<TfrmIndicatorsCfg*>(modal);
      d->grdParms->setRowCount(1);
      d->AddDefinition("THREE");
      QTest::mouseClick(accept ? d->Button5 : d->Button6, Qt::LeftButton);
    });
    TfrmIndicatorsCfg modal;
    // The library still has its one definition, ONE, because earlier edits touched only the copy.
    // Cancel leaves it at 1, and OK copies back ONE plus THREE.
    EXPECT_EQ(modal.Execute(library, true), accept);
    EXPECT_EQ(library.Count(), accept ? 2 : 1);
  }
}

TEST(IndicatorContent, TestCompileTellsPassOrFailInABox) {
  const struct {
    const char* Text;
    const char* Verdict;
  } cases[] = {{"X:MA(C,3);", "编译通过"}, {"X:MA(C,3;", "代码错误"}};
  for (const auto& c : cases) {
    TfrmIndContent content;
    content.mmConent->setPlainText(QString::fromUtf8(c.Text));
    QString shown;
    // The verdict appears in a message box, so its text is captured and the box is accepted to let
    // TestCompile return.
    charttest::OnNextModal([&shown](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      ASSERT_NE(box, nullptr);
      shown = box->text();
      box->accept();
    });
    content.TestCompile();
    EXPECT_TRUE(shown.startsWith(QString::fromUtf8(c.Verdict))) << c.Text << " " << shown.toStdString();
  }
}

TEST(FlatPanel, ClickClosesItsDialogWithItsResult) {
  QDialog dialog;
  auto* yes = new TFlatGP(QStringLiteral("保存"), 6, &dialog);
  auto* plain = new TFlatGP(QStringLiteral("清除"), 0, &dialog);
  int clicks = 0;
  QObject::connect(plain, &TFlatGP::clicked, [&] { ++clicks; });
  // The clicks are queued to run inside exec's event loop, which they end.
  QTimer::singleShot(0, [&] {
    // A panel with result 0 emits clicked but leaves the dialog open, and a disabled panel ignores
    // the click. Only the enabled panel with result 6 closes the dialog, making exec return 6.
    QTest::mouseClick(plain, Qt::LeftButton);
    EXPECT_TRUE(dialog.isVisible());
    yes->setEnabled(false);
    QTest::mouseClick(yes, Qt::LeftButton);
    EXPECT_TRUE(dialog.isVisible());
    yes->setEnabled(true);
    QTest::mouseClick(yes, Qt::LeftButton);
  });
  EXPECT_EQ(dialog.exec(), 6);
  EXPECT_EQ(clicks, 1);
}
