// vorant-formula end to end: the built executable with files and standard input.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>
#include <string>

#include "TestSupport.h"
#include "core/UGbk.h"
#include "formula/FuncStr.h"

namespace {

// ExitCode stays -1 when the tool never starts or does not exit normally.
struct TToolResult {
  int ExitCode = -1;
  std::string Out;
  std::string Err;
};

// The tool is started through QProcess with --gbk in front of the arguments, so the expected texts
// are GBK bytes.
TToolResult RunFormulaTool(const QStringList& args, const std::string& input = {}) {
  QProcess process;
  // The engine's own bytes, whatever the locale.
  process.start(QString(VORANT_BIN_DIR) + "/vorant-formula", QStringList{"--gbk"} + args);
  TToolResult result;
  // The tool gets 10 seconds to start; otherwise the result holds -1 and empty output.
  if (!process.waitForStarted(10000)) return result;
  // The whole input is written first, then the channel is closed so the tool reading standard
  // input meets end of file. Left open, compile from standard input would wait until the 30-second
  // limit.
  process.write(input.data(), static_cast<qint64>(input.size()));
  process.closeWriteChannel();
  process.waitForFinished(30000);
  // A crash or kill maps to -1, so exit code checks fail on it instead of reading a stale code.
  result.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  result.Out = process.readAllStandardOutput().toStdString();
  result.Err = process.readAllStandardError().toStdString();
  return result;
}

}  // namespace

// Compilation upper-cases the names, drops spaces, lifts 2*C into the generated @_1_1 and ends
// every line with LF, without the trailing semicolon.
TEST(FormulaToolTest, CompilesStandardInputAndFiles) {
  const TToolResult fromInput =
      RunFormulaTool({"compile"}, "x := ma( close , 5 )\r\nY:X+2*C,COLORRED;\r\n");
  EXPECT_EQ(fromInput.ExitCode, 0) << fromInput.Err;
  EXPECT_EQ(fromInput.Out, "X:=MA(CLOSE,5)\n@_1_1:=2*C\nY:X+@_1_1,COLORRED\n");
  EXPECT_EQ(fromInput.Err, "");

  // 8-bit bytes pass through unchanged.
  QTemporaryDir dir;
  // The source is written as raw bytes, and the same bytes must reach the output inside the
  // DRAWTEXT string.
  const std::string path = dir.filePath("gbk.WFC").toStdString();
  testsupport::WriteFileBytes(path, "T:=drawtext(c>o,l,'\xc9\xcf\xd5\xc7')\r\n");
  const TToolResult fromFile = RunFormulaTool({"compile", QString::fromStdString(path)});
  EXPECT_EQ(fromFile.ExitCode, 0) << fromFile.Err;
  EXPECT_EQ(fromFile.Out, "@_0_0:=C>O\nT:=DRAWTEXT(@_0_0,L,'\xc9\xcf\xd5\xc7')\n");
}

TEST(FormulaToolTest, CompileReportsErrorsAndMessages) {
  // An unknown function gives exit 1 and an empty standard output, and the message appears twice:
  // bare, then after "message: ".
  const TToolResult unknown = RunFormulaTool({"compile"}, "A:=1\nX:=FOO(C)+1\n");
  EXPECT_EQ(unknown.ExitCode, 1);
  EXPECT_EQ(unknown.Out, "");
  const std::string text = Utf8ToGbk("第2行 函数:FOO 尚不支持!");
  EXPECT_EQ(unknown.Err, text + "\nmessage: " + text + "\n");

  const TToolResult parentheses = RunFormulaTool({"compile"}, "X:=(C\n");
  EXPECT_EQ(parentheses.ExitCode, 1);
  EXPECT_EQ(parentheses.Err, Utf8ToGbk("第 1 行:括号不配匹") + "\n");

  // An empty program fails with the same two-line pattern.
  const TToolResult empty = RunFormulaTool({"compile"}, "");
  EXPECT_EQ(empty.ExitCode, 1);
  const std::string emptyText = Utf8ToGbk("程序长度不能为空!");
  EXPECT_EQ(empty.Err, emptyText + "\nmessage: " + emptyText + "\n");

  // A missing file gives only the "message: " line, with the path placed between the two GBK
  // parts.
  const TToolResult missing = RunFormulaTool({"compile", "/nonexistent/x.WFC"});
  EXPECT_EQ(missing.ExitCode, 1);
  EXPECT_EQ(missing.Err,
            "message: " + Utf8ToGbk("公式文件: ") + "/nonexistent/x.WFC" + Utf8ToGbk(" 不存在!") + "\n");

  // An unknown command and an empty command line both exit 2.
  EXPECT_EQ(RunFormulaTool({"frobnicate"}).ExitCode, 2);
  EXPECT_EQ(RunFormulaTool({}).ExitCode, 2);
}

TEST(FormulaToolTest, ListsAndShowsLibraryDefinitions) {
  QTemporaryDir dir;
  const std::string path = dir.filePath("Chart.ind").toStdString();
  // MACD's title and group come from its TECHTITLE and TECHGROUP lines. The MA entry sets only a
  // title.
  TIndicators library;
  TIndicator* macd = library.AddIndicator(
      "MACD", "TECHTITLE:=" + Utf8ToGbk("平滑异同平均线") + ";\r\nTECHGROUP:=" +
                  Utf8ToGbk("趋向类指标") + ";\r\nTECHWIN:=1;\r\nSHORT:=INPUT(2,200,12,12);\r\n"
                  "DIFF:EMA(CLOSE,SHORT)-EMA(CLOSE,26);\r\n* remark\r\n");
  library.AddIndicator("MA", "TECHTITLE:=Moving average;\r\nMA1:MA(CLOSE,5);");
  ASSERT_TRUE(library.SaveLibrary(path));
  const QString libraryArg = QString::fromStdString(path);

  const TToolResult list = RunFormulaTool({"library", "list", "--library", libraryArg});
  EXPECT_EQ(list.ExitCode, 0) << list.Err;
  // Each line is the name, title and group separated by tabs. MA has no group, so its last field
  // is empty.
  EXPECT_EQ(list.Out, "MACD\t" + macd->STitle + "\t" + macd->GroupName + "\nMA\tMoving average\t\n");

  // The name matches regardless of case ("macd" finds MACD), and the output is the definition's
  // ToFullText.
  const TToolResult show = RunFormulaTool({"library", "show", "macd", "--library", libraryArg});
  EXPECT_EQ(show.ExitCode, 0) << show.Err;
  EXPECT_EQ(show.Out, macd->ToFullText());

  // An unknown name exits 1 and is named on standard error.
  const TToolResult unknown = RunFormulaTool({"library", "show", "KDJ", "--library", libraryArg});
  EXPECT_EQ(unknown.ExitCode, 1);
  EXPECT_NE(unknown.Err.find("KDJ"), std::string::npos);

  const TToolResult missing =
      RunFormulaTool({"library", "list", "--library", dir.filePath("none.ind")});
  EXPECT_EQ(missing.ExitCode, 1);
  EXPECT_NE(missing.Err.find("none.ind"), std::string::npos);

  // show without a name, and an unknown library command, are both command-line errors with exit 2.
  EXPECT_EQ(RunFormulaTool({"library", "show", "--library", libraryArg}).ExitCode, 2);
  EXPECT_EQ(RunFormulaTool({"library", "frob"}).ExitCode, 2);

  // The library file is overwritten with truncated XML; listing it must exit 1 and name the file.
  testsupport::WriteFileBytes(path, "<StyleSheets><ChartIndicators>");
  const TToolResult broken = RunFormulaTool({"library", "list", "--library", libraryArg});
  EXPECT_EQ(broken.ExitCode, 1);
  EXPECT_NE(broken.Err.find("Chart.ind"), std::string::npos);

}
