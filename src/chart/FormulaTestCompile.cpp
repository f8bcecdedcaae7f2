/*
 * Test-compiles a formula text in a fresh TGS fed with six fixed sample bars of Close, Date, Time
 * and optionally VOL. Compiler messages arrive through OnMessage and are collected without
 * repeats. After a successful compile the program runs once, and a stop at a compiled line turns
 * the result into a failure naming that line. Last, LastError is appended unless already reported.
 */
#include "chart/FormulaTestCompile.h"

#include "core/UGbk.h"
#include "formula/gongsi.h"
#include "views/UWindowTexts.h"

TTestCompileResult TestCompileFormula(const std::string& text, bool withVolume) {
  static const double kClose[] = {0.191, 0.382, 0.5, 0.618, 0.809, 1.0};
  static const double kVol[] = {100, 101, 102, 103, 104, 105};
  static const double kDate[] = {20120101, 20120101, 20120102, 20120103, 20120104, 20120105};
  static const double kTime[] = {1010, 1011, 1012, 1013, 1014, 1015};
  TTestCompileResult result;
  TGS gs;
  // A message already found inside Messages, even as part of a longer one, is dropped; the others
  // are joined by newlines.
  gs.OnMessage = [&result](const std::string& message) {
    if (result.Messages.find(message) != std::string::npos) return;
    if (!result.Messages.empty()) result.Messages += "\n";
    result.Messages += message;
  };
  gs.SetSeries("Close", kClose, 6);
  if (withVolume) gs.SetSeries("VOL", kVol, 6);
  gs.SetSeries("Date", kDate, 6);
  gs.SetSeries("Time", kTime, 6);
  result.Compiled = gs.Compile(text);
  // A program that translates but stops on the sample bars is as broken as one that does not
  // translate: say where it stopped.
  if (result.Compiled && !gs.CompiledLines.empty()) {
    const int stop = gs.Run();
    // Run gives the index of the stopping line; only an index inside CompiledLines counts as a
    // stop, so a negative or larger value leaves the result unchanged.
    if (stop >= 0 && stop < static_cast<int>(gs.CompiledLines.size())) {
      result.Compiled = false;
      result.Stopped = true;
      const std::string line = QStringToGbk(WindowText("EditFunc1", "RunStopped", "运行停止于: ")) + gs.CompiledLines[static_cast<std::size_t>(stop)];
      result.Messages += (result.Messages.empty() ? "" : "\n") + line;
    }
  }
  if (!gs.LastError.empty() && result.Messages.find(gs.LastError) == std::string::npos) {
    if (!result.Messages.empty()) result.Messages += "\n";
    result.Messages += gs.LastError;
  }
  return result;
}
