// vorant-formula as a user meets it: help, text encodings, one run per program, and render.
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

#include "TestSupport.h"
#include "core/UGbk.h"

namespace {

// Every test launches the executable from the build directory that VORANT_BIN_DIR names at compile
// time.
const std::string kTool = std::string(VORANT_BIN_DIR) + "/vorant-formula";

// TTempFolder supplies Write and Path. Write returns the path of the file it creates in the test's
// own temporary folder, so the arguments built below are real paths.
class FormulaUserToolTest : public ::testing::Test, protected testsupport::TTempFolder {
 protected:
  // Forty day bars rising and falling in waves.
  std::string Bars() {
    // The header names the six columns the --bars reader wants; FormulaRunToolTest shows that a
    // header without them is refused.
    std::string csv = "date,time,open,high,low,close\n";
    for (int i = 0; i < 40; ++i) {
      // Worked numbers: open climbs 0.5 per bar through each ten-bar cycle (bar 0 opens at 10, bar
      // 9 at 14.5). The term (i / 5) % 2 flips the close between +0.8 and -0.8 every five bars, so
      // bars 0 to 4 rise and bars 5 to 9 fall. Bar 0 closes at 10.8.
      const double open = 10 + (i % 10) * 0.5, close = open + ((i / 5) % 2 ? -0.8 : 0.8);
      // Dates are plain numbers counted up from 20240101, and time is always 0. High and low sit
      // 0.3 beyond the body, and std::to_string prints six decimals.
      csv += std::to_string(20240101 + i) + ",0," + std::to_string(open) + "," +
             std::to_string(std::max(open, close) + 0.3) + "," + std::to_string(std::min(open, close) - 0.3) +
             "," + std::to_string(close) + "\n";
    }
    return Write("bars.csv", csv);
  }
};

// Both spellings of help must exit 0 and print every command and option on standard output. A
// missing piece is named in the failure through << text.
TEST_F(FormulaUserToolTest, HelpListsEveryCommandWithItsOptions) {
  for (const char* word : {"--help", "-h"}) {
    const auto help = testsupport::RunExecutable(kTool, {word});
    EXPECT_EQ(help.ExitCode, 0);
    for (const char* text : {"compile [FILE]", "run [FILE] (--bars CSV | --raw FILE.bin)", "--save-raw",
                             "render FILE --bars CSV --out PANE.png", "--size WxH", "library list",
                             "library show NAME", "library check", "--library FILE", "--gbk",
                             "--source-encoding"})
      EXPECT_NE(help.Out.find(text), std::string::npos) << text;
  }
  // With no arguments the tool exits 2 and writes a usage text to standard error.
  const auto usage = testsupport::RunExecutable(kTool, {});
  EXPECT_EQ(usage.ExitCode, 2);
  EXPECT_NE(usage.Err.find("render FILE"), std::string::npos);
}

// Output is UTF-8 unless --gbk is given, and then it is GBK; a source is read correctly in either
// encoding.
TEST_F(FormulaUserToolTest, OutputFollowsTheLocaleOrGivesGbkAndSourcesComeInEitherEncoding) {
  // The compiled form upper-cases the names, lifts c>o into the generated @_0_0 and leaves the
  // quoted text as it is.
  const std::string utf8 = "T:=drawtext(c>o,l,'上涨')\n";
  const std::string gbk = Utf8ToGbk(utf8);
  const std::string compiledUtf8 = "@_0_0:=C>O\nT:=DRAWTEXT(@_0_0,L,'上涨')\n";
  const struct {
    std::vector<std::string> Options;
    std::string Source;
    std::string Out;
  } cases[] = {
      {{}, utf8, compiledUtf8},
      {{}, gbk, compiledUtf8},
      {{"--gbk"}, utf8, Utf8ToGbk(compiledUtf8)},
      {{"--gbk", "--source-encoding", "gbk"}, gbk, Utf8ToGbk(compiledUtf8)},
      // Said to be GBK, UTF-8 bytes pass through as they are.
      {{"--gbk", "--source-encoding", "gbk"}, utf8, compiledUtf8},
  };
  // Each case rewrites f.wfc and compiles it. The option count printed on failure tells the cases
  // apart.
  for (const auto& c : cases) {
    std::vector<std::string> args = c.Options;
    args.push_back("compile");
    args.push_back(Write("f.wfc", c.Source));
    const auto result = testsupport::RunExecutable(kTool, args);
    EXPECT_EQ(result.ExitCode, 0) << result.Err;
    EXPECT_EQ(result.Out, c.Out) << c.Options.size();
  }
  // Without --gbk the compile error reaches standard error in UTF-8.
  const auto error = testsupport::RunExecutable(kTool, {"compile"}, "X:=(C\n");
  EXPECT_EQ(error.Err, "第 1 行:括号不配匹\n");
  // An unknown source encoding is a command-line error, exit 2, like an unknown command.
  EXPECT_EQ(testsupport::RunExecutable(kTool, {"--source-encoding", "latin1", "compile"}).ExitCode, 2);
}

// The three runs go in order: the second saves p.bin and the third replays it, so reordering them
// breaks the last run. The program goes to standard input every time, while the first run also
// names it as a file.
TEST_F(FormulaUserToolTest, RunAppliesAnAssignmentToAnInputOnce) {
  const std::string bars = Bars();
  const std::string program = "CLOSE:=CLOSE*1000;\nX:CLOSE;\n";
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"run", Write("p.wfc", program), "--bars", bars},
        std::vector<std::string>{"run", "--bars", bars, "--save-raw", Path("p.bin")},
        std::vector<std::string>{"run", "--raw", Path("p.bin")}}) {
    const auto result = testsupport::RunExecutable(kTool, args, program);
    ASSERT_EQ(result.ExitCode, 0) << result.Err;
    // The first bar closes at 10.8: the table shows 10800, not 10800000.
    EXPECT_NE(result.Out.find(" 10800.000000|"), std::string::npos) << args[1];
    // Checked for every run, so a double scaling in the direct run, the save or the replay fails
    // here. args[1] tells which run failed.
    EXPECT_EQ(result.Out.find("10800000.000000"), std::string::npos) << args[1];
  }
}

// MACD's sticks go into a 400x200 PNG; pure red and pure green pixels are then counted.
TEST_F(FormulaUserToolTest, RenderDrawsAPaneIntoAPng) {
  const std::string bars = Bars();
  const std::string macd = Write("macd.wfc",
                                 "DIF:EMA(CLOSE,3)-EMA(CLOSE,8);\nDEA:EMA(DIF,3);\nMACD:(DIF-DEA)*2;\n"
                                 "COLORSTICK(MACD,COLORRED,COLORGREEN);\n");
  const auto drawn = testsupport::RunExecutable(
      kTool, {"render", macd, "--bars", bars, "--out", Path("macd.png"), "--size", "400x200"});
  ASSERT_EQ(drawn.ExitCode, 0) << drawn.Err;
  QImage image(QString::fromStdString(Path("macd.png")));
  ASSERT_EQ(image.size(), QSize(400, 200));
  int red = 0, green = 0;
  // Only columns 0 to 344 of the 400 are counted.
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < 345; ++x) {
      red += image.pixelColor(x, y) == QColor(255, 0, 0);
      green += image.pixelColor(x, y) == QColor(0, 255, 0);
    }
  // Both counts must pass 20, so the waves must give MACD sticks of both colours.
  EXPECT_GT(red, 20);
  EXPECT_GT(green, 20);

  // The price pane draws candles: rising bars outlined red, falling ones filled green.
  const auto price = testsupport::RunExecutable(
      kTool, {"render", Write("ma.wfc", "MA3:MA(C,3);\n"), "--bars", bars, "--out", Path("ma.png"), "--price"});
  ASSERT_EQ(price.ExitCode, 0) << price.Err;
  QImage candles(QString::fromStdString(Path("ma.png")));
  // Without --size the image is 800x300.
  EXPECT_EQ(candles.size(), QSize(800, 300));
  int falling = 0;
  for (int y = 0; y < candles.height(); ++y)
    for (int x = 0; x < 745; ++x) falling += candles.pixelColor(x, y) == QColor(0, 201, 0);
  EXPECT_GT(falling, 50);

  // Each of these exits 1: no --out, no program file, a zero or oversized size, a negative bar
  // width, a missing source, or an output directory that does not exist. args.back() names the
  // case on failure.
  const std::vector<std::vector<std::string>> refused = {
      {"render", macd, "--bars", bars},
      {"render", "--bars", bars, "--out", Path("x.png")},
      {"render", macd, "--bars", bars, "--out", Path("x.png"), "--size", "0x10"},
      {"render", macd, "--bars", bars, "--out", Path("x.png"), "--size", "99999x100"},
      {"render", macd, "--bars", bars, "--out", Path("x.png"), "--bar-width", "-3"},
      {"render", Path("none.wfc"), "--bars", bars, "--out", Path("x.png")},
      {"render", macd, "--bars", bars, "--out", "/nonexistent/dir/x.png"}};
  for (const auto& args : refused) EXPECT_EQ(testsupport::RunExecutable(kTool, args).ExitCode, 1) << args.back();
}

}  // namespace
