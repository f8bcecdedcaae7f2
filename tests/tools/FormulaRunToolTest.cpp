// vorant-formula run and library check end to end: the built executable with bar files,
// raw-data files and libraries.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "TestSupport.h"
#include "core/UGbk.h"
#include "formula/FuncStr.h"
#include "formula/gongsi.h"

namespace {

const std::string kTool = std::string(VORANT_BIN_DIR) + "/vorant-formula";
// The lines end in CRLF and a blank line sits between the second and third bars, so the reader
// must skip it and still find three bars.
const std::string kBars =
    "date,time,open,high,low,close\r\n"
    "20240102,930,1.10,1.30,1.00,1.20\r\n"
    "20240102,945,1.20,1.25,1.05,1.10\r\n"
    "\r\n"
    "20240102,1000,1.10,1.40,1.10,1.35\r\n";

// The tool with the engine's own bytes on output, whatever the locale.
testsupport::TProcessResult RunTool(std::vector<std::string> args, const std::string& input = {}) {
  // --gbk goes in front of the command, so output and errors are the engine's GBK bytes; the
  // expected texts below are converted with Utf8ToGbk to match.
  args.insert(args.begin(), "--gbk");
  return testsupport::RunExecutable(kTool, args, input);
}

class FormulaRunToolTest : public ::testing::Test, protected testsupport::TTempFolder {
 protected:
  // The table the evaluator itself gives for the program on the bars above.
  static std::string ExpectedTable(const std::string& program) {
    // These are the same three bars as kBars, given to TGS column by column with SetSeries(name,
    // values, 3). The tool's output must equal what the engine exports with "\n" line ends, byte
    // for byte.
    TGS gs;
    const double columns[6][3] = {{20240102, 20240102, 20240102}, {930, 945, 1000},
                                  {1.10, 1.20, 1.10}, {1.30, 1.25, 1.40},
                                  {1.00, 1.05, 1.10}, {1.20, 1.10, 1.35}};
    const char* names[6] = {"date", "time", "open", "high", "low", "close"};
    for (int k = 0; k < 6; ++k) gs.SetSeries(names[k], columns[k], 3);
    gs.Compile(program);
    return gs.ExportText("\n");
  }
};

TEST_F(FormulaRunToolTest, RunsAFileOrStandardInputOverTheBars) {
  const std::string program = "M:MA(C,2);\r\nR:H-L,COLORRED;\r\n";
  const std::string bars = Write("bars.csv", kBars);
  const auto fromFile = RunTool({"run", Write("f.wfc", program), "--bars", bars});
  EXPECT_EQ(fromFile.ExitCode, 0) << fromFile.Err;
  EXPECT_EQ(fromFile.Out, ExpectedTable(program));
  // Worked number: the first two closes average (1.20 + 1.10) / 2 = 1.15.
  EXPECT_NE(fromFile.Out.find("   1.150000|"), std::string::npos);  // MA of the first two closes
  EXPECT_EQ(fromFile.Err, "");

  // The same program on standard input must give output identical to the file run.
  const auto fromInput = RunTool({"run", "--bars", bars}, program);
  EXPECT_EQ(fromInput.ExitCode, 0) << fromInput.Err;
  EXPECT_EQ(fromInput.Out, fromFile.Out);
}

TEST_F(FormulaRunToolTest, SavesAndRunsRawData) {
  const std::string program = "X:EMA(C,2)\r\n";
  const auto saved = RunTool(
      {"run", "--bars", Write("bars.csv", kBars), "--save-raw", Path("x.bin")}, program);
  ASSERT_EQ(saved.ExitCode, 0) << saved.Err;
  // With no program given, the replay uses the source saved in x.bin and must print the same
  // table.
  const auto replayed = RunTool({"run", "--raw", Path("x.bin")});
  EXPECT_EQ(replayed.ExitCode, 0) << replayed.Err;
  EXPECT_EQ(replayed.Out, saved.Out);
  // A program file given with the raw data replaces the saved source.
  const auto other = RunTool(
      {"run", Write("y.wfc", "Y:C*2"), "--raw", Path("x.bin")});
  EXPECT_EQ(other.ExitCode, 0) << other.Err;
  EXPECT_EQ(other.Out, ExpectedTable("Y:C*2"));
}

TEST_F(FormulaRunToolTest, ExitCodesTellWhereItEnded) {
  const std::string bars = Write("bars.csv", kBars);
  const auto stopped = RunTool({"run", "--bars", bars}, "A:=C\nX:=MA(C,Q)");
  EXPECT_EQ(stopped.ExitCode, 2);
  EXPECT_EQ(stopped.Out, "");
  EXPECT_EQ(stopped.Err, "stopped at compiled line 2: X:=MA(C,Q)\nq" + Utf8ToGbk("未定义!") + "\n");

  // A compile error ends with exit 1 instead, and standard error carries only the message.
  const auto notCompiled = RunTool({"run", "--bars", bars}, "X:=(C");
  EXPECT_EQ(notCompiled.ExitCode, 1);
  EXPECT_EQ(notCompiled.Err, Utf8ToGbk("第 1 行:括号不配匹") + "\n");

  const auto missing = RunTool({"run", Path("none.wfc"), "--bars", bars});
  EXPECT_EQ(missing.ExitCode, 1);
}

TEST_F(FormulaRunToolTest, RefusesBadInput) {
  // The four cases cover a missing column in the header, a short row, a field that is not a
  // number, and 1e999, which overflows a double. Each must exit 1 and say something on standard
  // error.
  const std::string cases[] = {
      "date,time,close\n20240102,930,1\n",                        // header
      "date,time,open,high,low,close\n20240102,930,1,1,1\n",      // field count
      "date,time,open,high,low,close\n20240102,930,1,1,1,x\n",    // number
      "date,time,open,high,low,close\n20240102,930,1,1,1,1e999\n"};  // out of range
  for (const std::string& csv : cases) {
    const auto result = RunTool({"run", "--bars", Write("bad.csv", csv)}, "X:C");
    EXPECT_EQ(result.ExitCode, 1) << csv;
    EXPECT_NE(result.Err, "") << csv;
  }
  // Each of these exits 1: a missing source or path, both --bars and --raw given, an unknown
  // option, a malformed raw file, or library check without --bars.
  const std::vector<std::vector<std::string>> usages = {
      {"run"}, {"run", "--bars"}, {"run", "--bars", "a", "--raw", "b"}, {"run", "--frobnicate", "1"},
      {"run", "--raw", Write("bad.bin", "MORVELTAK\xff\xff\xff\xff")}, {"library", "check"}};
  for (const auto& args : usages) EXPECT_EQ(testsupport::RunExecutable(kTool, args).ExitCode, 1);
}

TEST_F(FormulaRunToolTest, LibraryCheckReportsEachFailure) {
  const std::string bars = Write("bars.csv", kBars);
  // The built-in library must check over the three bars with none failing.
  const auto shipped = RunTool({"library", "check", "--bars", bars});
  EXPECT_EQ(shipped.ExitCode, 0) << shipped.Err;
  EXPECT_NE(shipped.Out.find(", 0 failed\n"), std::string::npos);

  // There are three definitions: one that stops at run time, one that passes, and one that does
  // not compile. The line reported for each of these one-line sources is 3.
  TIndicators library;
  library.AddIndicator("BAD", "X:=MA(C,Q)");
  library.AddIndicator("GOOD", "X:C");
  library.AddIndicator("BROKEN", "X:=(C");
  ASSERT_TRUE(library.SaveLibrary(Path("lib.ind")));
  const auto checked =
      RunTool({"library", "check", "--library", Path("lib.ind"), "--bars", bars});
  // Any failure makes the exit code 1. Passing definitions and the total go to standard output,
  // and the failures go to standard error in library order.
  EXPECT_EQ(checked.ExitCode, 1);
  EXPECT_EQ(checked.Out, "GOOD: ok\n3 definitions, 2 failed\n");
  EXPECT_EQ(checked.Err, "BAD: stopped at compiled line 3 (X:=MA(C,Q)): q" + Utf8ToGbk("未定义!") +
                             "\nBROKEN: does not compile: " + Utf8ToGbk("第 3 行:括号不配匹") + "\n");
}

}  // namespace
