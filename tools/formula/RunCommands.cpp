/*
 * Holds the run and library check commands and the helpers that render shares. Each command parses
 * options with ParseOptions and reads a bars CSV with ReadBars into six columns. The program is
 * compiled before FeedBars or SetSeries hands it the series, then Run is called once. Run returns
 * the index of the compiled line where it stopped, and the commands map that index to exit codes
 * 0, 1 or 2. All text goes out through WriteLine and WriteText, so the output encoding setting
 * applies to it.
 */
#include "RunCommands.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <iterator>

#include "ToolText.h"
#include "core/ToolsUtils.h"
#include "core/USafeFile.h"
#include "core/UUserFiles.h"
#include "formula/FormulaText.h"
#include "formula/FuncStr.h"
#include "formula/RawData.h"
#include "formula/gongsi.h"

namespace {

constexpr const char* kBarsHeader = "date,time,open,high,low,close";
constexpr const char* kSeriesNames[] = {"date", "time", "open", "high", "low", "close"};
// Bars files are refused above 64 MiB before they are parsed.
constexpr std::uintmax_t kMaxBarsFileSize = 64u * 1024u * 1024u;

// Surrounding spaces are trimmed and the whole rest must be one number, so "1.5 " passes and
// "1.5x" fails.
bool ParseNumber(const std::string& text, double& value) {
  const std::string trimmed = Trim(text);
  const char* end = trimmed.data() + trimmed.size();
  const auto result = std::from_chars(trimmed.data(), end, value);
  return !trimmed.empty() && result.ec == std::errc() && result.ptr == end;
}

// Messages that a chart would show in a message box go to standard error.
void ReportMessages(TGS& gs) {
  // Installed before compiling, so messages raised while compiling also reach standard error.
  gs.OnMessage = [](const std::string& message) { WriteLine(stderr, "message: " + message); };
}

}  // namespace

int Fail(const std::string& message) {
  WriteLine(stderr, message);
  return 1;
}

bool ParseOptions(const std::vector<std::string>& args, const std::vector<std::string>& known,
                  std::map<std::string, std::string>& options, std::vector<std::string>& words,
                  const std::vector<std::string>& flags) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    // Only a "--" prefix marks an option; "-x" or "-" is taken as a word.
    if (args[i].rfind("--", 0) != 0) {
      words.push_back(args[i]);
      continue;
    }
    // Flags are checked before known options and take no value.
    if (std::find(flags.begin(), flags.end(), args[i]) != flags.end()) {
      options[args[i]] = "1";
      continue;
    }
    // An unknown option that is also the last argument is reported as needing a value.
    if (std::find(known.begin(), known.end(), args[i]) == known.end() || i + 1 >= args.size()) {
      WriteLine(stderr, args[i] + (i + 1 >= args.size() ? " needs a value" : ": unknown option"));
      return false;
    }
    // The next argument is taken as the value even if it starts with "--"; a repeated option keeps
    // its last value.
    options[args[i]] = args[i + 1];
    ++i;
  }
  return true;
}

bool ReadBars(const std::string& path, TBarColumns& bars, std::string& error) {
  std::string text;
  const TFileRead read = ReadFileBounded(path, kMaxBarsFileSize, text);
  if (read != TFileRead::Ok) {
    error = read == TFileRead::TooLarge ? path + ": file too large" : "cannot read " + path;
    return false;
  }
  const TStringList lines = SplitTextLines(text);
  if (lines.empty() || !SameText(Trim(lines[0]), kBarsHeader)) {
    error = path + ": the first line must be \"" + kBarsHeader + "\"";
    return false;
  }
  for (std::size_t n = 1; n < lines.size(); ++n) {
    if (Trim(lines[n]).empty()) continue;
    const std::string where = path + ":" + std::to_string(n + 1) + ": ";
    // Checked before a row is added, so at most kMaxBarCount bars are read.
    if (bars.Count() >= kMaxBarCount) {
      error = where + "more than " + std::to_string(kMaxBarCount) + " bars";
      return false;
    }
    const TStringList fields = TFormulaCompiler::SplitFields(lines[n], ',');
    if (fields.size() != 6) {
      error = where + "expected 6 fields";
      return false;
    }
    for (std::size_t k = 0; k < 6; ++k) {
      double value = 0.0;
      if (!ParseNumber(fields[k], value)) {
        error = where + "not a number: " + fields[k];
        return false;
      }
      // Fields go to the columns in header order: date, time, open, high, low, close.
      bars.Columns[k].push_back(value);
    }
  }
  return true;
}

void FeedBars(TGS& gs, const TBarColumns& bars) {
  // The engine gets pointers into the columns, so bars must outlive any use of the series.
  for (std::size_t k = 0; k < 6; ++k)
    gs.SetSeries(kSeriesNames[k], bars.Columns[k].data(), bars.Count());
}

bool CompileSource(TGS& gs, const std::string& path) {
  if (path.empty()) {
    // With no path all of standard input is read, then converted by SourceToGbk like a file.
    const std::string text((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
    return gs.Compile(SourceToGbk(text));
  }
  std::string text;
  // A file that cannot be read gets the compiler's own message.
  if (!ReadFormulaFile(path, text)) return gs.CompileFile(path);
  const bool compiled = gs.Compile(text);
  // FormulaFile is set only when the text compiled.
  if (compiled) gs.FormulaFile = path;
  return compiled;
}

int RunCommand(const std::vector<std::string>& args) {
  std::map<std::string, std::string> options;
  std::vector<std::string> words;
  if (!ParseOptions(args, {"--bars", "--raw", "--save-raw"}, options, words)) return 1;
  // Equal counts mean both or neither of --bars and --raw, which is a usage error.
  if (words.size() > 1 || options.count("--bars") == options.count("--raw"))
    return Fail("usage: vorant-formula run [FILE] (--bars CSV | --raw FILE.bin) "
                "[--save-raw FILE.bin]");

  // The inputs are read first, the program is compiled without them (so compiling runs
  // nothing) and then runs exactly once over them.
  TRawData inputs;
  if (options.count("--raw")) {
    std::string error;
    if (!ReadRawDataFile(options["--raw"], inputs, error)) return Fail(options["--raw"] + ": " + error);
  } else {
    TBarColumns bars;
    std::string error;
    if (!ReadBars(options["--bars"], bars, error)) return Fail(error);
    for (std::size_t k = 0; k < 6; ++k) inputs.Series.emplace_back(kSeriesNames[k], bars.Columns[k]);
  }

  TGS gs;
  ReportMessages(gs);
  bool compiled = true;
  // FILE or --bars compiles the file or standard input; --raw alone compiles the source stored in
  // the raw file. If that source is empty, nothing is compiled and Run reports it.
  if (!words.empty() || !options.count("--raw"))
    compiled = CompileSource(gs, words.empty() ? std::string() : words[0]);
  else if (!inputs.Source.empty())
    compiled = gs.Compile(inputs.Source);
  if (!compiled) return Fail(gs.LastError.empty() ? "compile failed" : gs.LastError);
  // Series are set only after compiling, so compiling runs nothing over the data.
  for (const auto& [name, values] : inputs.Series)
    gs.SetSeries(name, values.data(), static_cast<int>(values.size()));
  gs.RefValue = inputs.RefValue;

  // The raw data holds the inputs as the program found them, so a replay gives the same table.
  if (options.count("--save-raw") && !gs.SaveRawData(options["--save-raw"]))
    return Fail("cannot write " + options["--save-raw"]);
  const int stop = gs.Run();
  // A negative stop means there was nothing to run; the bar count tells which cause applies.
  if (stop < 0) return Fail(gs.BarCount() == 0 ? "no bars" : "no compiled lines");
  if (stop < static_cast<int>(gs.CompiledLines.size())) {
    WriteLine(stderr, "stopped at compiled line " + std::to_string(stop + 1) + ": " +
                          gs.CompiledLines[static_cast<std::size_t>(stop)]);
    if (!gs.LastError.empty()) WriteLine(stderr, gs.LastError);
    return 2;
  }
  WriteText(stdout, gs.ExportText("\n"));
  return 0;
}

int LibraryCheckCommand(const std::vector<std::string>& args) {
  std::map<std::string, std::string> options;
  std::vector<std::string> words;
  if (!ParseOptions(args, {"--library", "--bars"}, options, words)) return 1;
  if (!words.empty() || !options.count("--bars"))
    return Fail("usage: vorant-formula library check [--library Chart.ind] --bars CSV");
  const std::string libraryPath =
      options.count("--library") ? options["--library"] : ReadableFilePath("Chart.ind");
  if (!std::filesystem::exists(libraryPath)) return Fail("library not found: " + libraryPath);
  TIndicators library;
  if (!library.LoadLibrary(libraryPath)) return Fail(library.LastError);
  TBarColumns bars;
  std::string error;
  if (!ReadBars(options["--bars"], bars, error)) return Fail(error);

  // As in a chart: the price pane holds the bars, every indicator runs in a child pane,
  // compiled before the bars arrive so that it runs once.
  int failures = 0;
  for (const TIndicator& indicator : library) {
    // Each definition gets a fresh price pane and child pane, so no state passes between
    // definitions.
    TGS pricePane;
    TGS pane(&pricePane);
    ReportMessages(pane);
    std::string failure;
    if (!pane.Compile(indicator.ToProgramText())) {
      failure = "does not compile: " + pane.LastError;
    } else {
      // Bars go to the price pane only after the child compiled, as in a chart.
      FeedBars(pricePane, bars);
      const int stop = pane.Run();
      const int lines = static_cast<int>(pane.CompiledLines.size());
      if (stop < 0)
        failure = "nothing to run";
      else if (stop < lines)
        failure = "stopped at compiled line " + std::to_string(stop + 1) + " (" +
                  pane.CompiledLines[static_cast<std::size_t>(stop)] + "): " + pane.LastError;
    }
    if (!failure.empty()) ++failures;
    WriteLine(failure.empty() ? stdout : stderr,
              indicator.SName + (failure.empty() ? ": ok" : ": " + failure));
  }
  WriteLine(stdout, std::to_string(library.Count()) + " definitions, " +
                        std::to_string(failures) + " failed");
  // An empty library also fails, with status 1.
  return failures == 0 && library.Count() > 0 ? 0 : 1;
}
