// render: one chart pane of a formula over bars, drawn without a display.
#include <QGuiApplication>
#include <QImage>
#include <charconv>
#include <cstdlib>
#include <filesystem>

#include "RunCommands.h"
#include "ToolText.h"
#include "chart/UChartPane.h"
#include "core/ToolsUtils.h"

namespace {

constexpr int kMaxSide = 8000;

// Every character must be consumed, so "12px" or "" is rejected, as is a number that overflows
// int.
bool ParseInt(const std::string& text, int& value) {
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

// Splits at the first x or X: "800x300" gives width 800 and height 300; "800" or "30x300" fails.
bool ParseSize(const std::string& text, int& width, int& height) {
  const std::size_t x = text.find_first_of("xX");
  return x != std::string::npos && ParseInt(text.substr(0, x), width) &&
         ParseInt(text.substr(x + 1), height) && width >= 40 && height >= 20 && width <= kMaxSide &&
         height <= kMaxSide;
}

// Day bars carry no time of day; anything else is labelled with day, month and time.
int PeriodCodeOf(const TBarColumns& bars) {
  // Column 1 holds the time; an empty file also counts as all zero and gets 7.
  const auto& times = bars.Columns[1];
  return std::all_of(times.begin(), times.end(), [](double t) { return t == 0.0; }) ? 7 : 5;
}

}  // namespace

int RenderCommand(const std::vector<std::string>& args) {
  std::map<std::string, std::string> options;
  std::vector<std::string> words;
  constexpr const char* kUsageText =
      "usage: vorant-formula render FILE --bars CSV --out PANE.png [--size WxH] "
      "[--bar-width N] [--price]";
  // --price takes no value; ParseOptions stores it as "1".
  if (!ParseOptions(args, {"--bars", "--out", "--size", "--bar-width"}, options, words, {"--price"}))
    return 1;
  // Exactly one word, the formula file, plus --bars and --out are required.
  if (words.size() != 1 || !options.count("--bars") || !options.count("--out")) return Fail(kUsageText);
  int width = 800, height = 300, barWidth = 6;
  if (options.count("--size") && !ParseSize(options["--size"], width, height))
    return Fail("--size wants WIDTHxHEIGHT, each 40 … 8000 (width) or 20 … 8000 (height)");
  if (options.count("--bar-width") &&
      (!ParseInt(options["--bar-width"], barWidth) || barWidth < 1 || barWidth > 200))
    return Fail("--bar-width wants a whole number of pixels from 1 to 200");

  TBarColumns bars;
  std::string error;
  if (!ReadBars(options["--bars"], bars, error)) return Fail(error);

  // Drawing text needs a GUI application; without a display the offscreen platform serves.
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  int argc = 1;
  char name[] = "vorant-formula";
  char* argv[] = {name, nullptr};
  // Qt keeps argc by reference, so argc and argv stay alive in this scope for as long as the
  // application does.
  QGuiApplication application(argc, argv);

  TChartPane pane;
  TGS& gs = pane.Formula();
  const bool price = options.count("--price") > 0;
  pane.Settings.MainPane = price;
  pane.Settings.ShowDateAxis = true;
  pane.Settings.PeriodCode = PeriodCodeOf(bars);
  pane.Settings.HighQuality = true;
  // Messages are collected by the pane and printed after a failed compile or after painting.
  gs.OnMessage = [&pane](const std::string& message) { pane.Report(message); };
  if (!CompileSource(gs, words[0])) {
    for (const std::string& message : pane.TakeMessages()) WriteLine(stderr, "message: " + message);
    return Fail(gs.LastError.empty() ? "compile failed" : gs.LastError);
  }
  FeedBars(gs, bars);
  // The PNG is still written when the run stops early; the stop is reported afterwards.
  const int stop = pane.Run();
  // Without a name from the formula the file stem is used: "macd.txt" gives "macd".
  if (gs.TechName.empty()) gs.TechName = std::filesystem::path(words[0]).stem().string();

  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::black);
  pane.Paint(image, bars.Count(), kNoCursorRow, -1, barWidth);
  for (const std::string& message : pane.TakeMessages()) WriteLine(stderr, "message: " + message);
  if (!image.save(QString::fromStdString(options["--out"]), "PNG"))
    return Fail("cannot write " + options["--out"]);
  // A stop index equal to the number of compiled lines means the run reached the end.
  if (stop >= 0 && stop < static_cast<int>(gs.CompiledLines.size())) {
    WriteLine(stderr, "stopped at compiled line " + std::to_string(stop + 1) + ": " +
                          gs.CompiledLines[static_cast<std::size_t>(stop)]);
    // Status 2 is returned even though the image was saved.
    return 2;
  }
  return 0;
}
