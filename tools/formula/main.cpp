// vorant-formula: compiles, runs and draws indicator formulas and inspects indicator
// libraries from the command line. Output is in the locale's encoding unless --gbk asks for
// the engine's own bytes; formula files may be UTF-8 or GBK.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "RunCommands.h"
#include "ToolText.h"
#include "core/UUserFiles.h"
#include "formula/FuncStr.h"
#include "formula/gongsi.h"

namespace {

// Printed to standard error by Usage on any misuse, and to standard output together with kHelp for
// --help, -h and the help command.
constexpr const char* kUsage =
    "usage: vorant-formula [--gbk] [--source-encoding auto|utf8|gbk] COMMAND ...\n"
    "       vorant-formula compile [FILE]\n"
    "       vorant-formula run [FILE] (--bars CSV | --raw FILE.bin) [--save-raw FILE.bin]\n"
    "       vorant-formula render FILE --bars CSV --out PANE.png [--size WxH] [--bar-width N] [--price]\n"
    "       vorant-formula library list [--library FILE]\n"
    "       vorant-formula library show NAME [--library FILE]\n"
    "       vorant-formula library check [--library FILE] --bars CSV\n"
    "       vorant-formula --help\n";

constexpr const char* kHelp =
    "\n"
    "Commands:\n"
    "  compile [FILE]        compile a formula (standard input without FILE) and print the\n"
    "                        compiled lines\n"
    "  run [FILE]            compile the formula, run it once over the bars and print every\n"
    "                        series bar by bar (exit 0 done, 2 stopped at a line, 1 error)\n"
    "      --bars CSV        bars file: header \"date,time,open,high,low,close\", date\n"
    "                        YYYYMMDD, time hhmm\n"
    "      --raw FILE.bin    program and series from a raw-data file instead\n"
    "      --save-raw FILE   write the program and series as a raw-data file\n"
    "  render FILE           draw one chart pane of the formula over the newest bars as PNG\n"
    "      --bars CSV        bars file as for run\n"
    "      --out PANE.png    image to write\n"
    "      --size WxH        image size in pixels (default 800x300)\n"
    "      --bar-width N     pixels per bar (default 6)\n"
    "      --price           draw as the price pane: candles behind the formula's lines\n"
    "  library list          name, title and group of every definition\n"
    "  library show NAME     the definition's full text\n"
    "  library check         compile and run every definition over --bars CSV\n"
    "      --library FILE    indicator library (default Chart.ind beside the program)\n"
    "\n"
    "Options:\n"
    "  --gbk                 write Chinese text as raw GBK bytes instead of the locale's\n"
    "                        encoding\n"
    "  --source-encoding E   formula files are auto (default: UTF-8 when valid, else GBK),\n"
    "                        utf8 or gbk\n"
    "  -h, --help            this text\n";

// Exit code 2 marks bad arguments. Callers return this value directly, so every misuse path writes
// the usage text to standard error and stops.
int Usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

// compile [FILE]: the compiled lines on standard output, or the error on standard error.
int CompileCommand(const std::vector<std::string>& args) {
  // At most one argument is taken. With none, CompileSource gets an empty path, which the help
  // text describes as reading standard input.
  if (args.size() > 1) return Usage();
  // The chart's formula object, so the same names are callable; without bars nothing runs.
  TGS compiler;
  // Messages are collected while compiling but printed only when compilation fails. On success
  // they are dropped.
  std::vector<std::string> messages;
  compiler.OnMessage = [&messages](const std::string& message) { messages.push_back(message); };
  const bool compiled = CompileSource(compiler, args.empty() ? std::string() : args[0]);
  if (!compiled) {
    // LastError is printed only when it is non-empty. Each collected message follows it, prefixed
    // "message: ".
    if (!compiler.LastError.empty()) WriteLine(stderr, compiler.LastError);
    for (const std::string& message : messages) WriteLine(stderr, "message: " + message);
    return 1;
  }
  for (const std::string& line : compiler.CompiledLines) WriteLine(stdout, line);
  return 0;
}

// Loads the library named by "--library FILE" (default: Chart.ind in the program folder) and
// takes that option out of the arguments; false with a message when it cannot be read.
bool LoadLibraryArgument(std::vector<std::string>& args, TIndicators& library) {
  // The default is computed before the scan, so it stays in force when no --library appears.
  std::string path = ReadableFilePath("Chart.ind");
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] != "--library") continue;
    // A trailing "--library" with no file is an error, not silently ignored.
    if (i + 1 >= args.size()) {
      WriteLine(stderr, "--library needs a file");
      return false;
    }
    path = args[i + 1];
    // The option and its value are both removed, leaving only positional arguments for the
    // caller's count check. Only the first --library is consumed; a second pair stays in the list
    // and makes that count check fail.
    args.erase(args.begin() + static_cast<std::ptrdiff_t>(i), args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
    break;
  }
  std::error_code error;
  // The error_code overload keeps filesystem errors from throwing. A missing path and a path that
  // is a directory both end here.
  if (!std::filesystem::is_regular_file(path, error)) {
    WriteLine(stderr, "library not found: " + path);
    return false;
  }
  if (!library.LoadLibrary(path)) {
    WriteLine(stderr, library.LastError);
    return false;
  }
  return true;
}

// library list: one line per definition, "name<TAB>title<TAB>group".
// library show NAME: the definition's full text form.
int LibraryCommand(const std::vector<std::string>& args) {
  if (args.empty()) return Usage();
  // The remaining arguments, without the subcommand word.
  std::vector<std::string> rest(args.begin() + 1, args.end());
  // check is dispatched before any library is loaded, so it handles --library and --bars itself.
  if (args[0] == "check") return LibraryCheckCommand(rest);
  const bool list = args[0] == "list";
  if (!list && args[0] != "show") return Usage();
  TIndicators library;
  // The library is loaded before the argument count is checked. For example, "library list extra"
  // first loads Chart.ind, then finds one argument where none is allowed and returns Usage.
  if (!LoadLibraryArgument(rest, library)) return 1;
  // list expects nothing left, and show expects exactly NAME.
  if (rest.size() != (list ? 0u : 1u)) return Usage();
  if (list) {
    for (const TIndicator& indicator : library) {
      WriteLine(stdout, indicator.SName + "\t" + indicator.STitle + "\t" + indicator.GroupName);
    }
    return 0;
  }
  // Null when no definition has that name.
  const TIndicator* indicator = library.FindIndicator(rest[0]);
  if (!indicator) {
    WriteLine(stderr, "no indicator " + rest[0] + " in " + library.LibraryFile);
    return 1;
  }
  WriteText(stdout, indicator->ToFullText());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Skips the program name.
  std::vector<std::string> args(argv + 1, argv + argc);
  // Options before the command word.
  while (!args.empty() && args[0].rfind("-", 0) == 0) {
    if (args[0] == "--help" || args[0] == "-h") {
      std::fputs(kUsage, stdout);
      std::fputs(kHelp, stdout);
      return 0;
    }
    if (args[0] == "--gbk") {
      SetRawGbkOutput(true);
      args.erase(args.begin());
      continue;
    }
    // A --source-encoding with no value fails this test and falls through to Usage. "utf-8" is
    // accepted as another spelling of "utf8".
    if (args[0] == "--source-encoding" && args.size() > 1) {
      const std::string& value = args[1];
      if (value == "auto") SetSourceEncoding(TSourceEncoding::Auto);
      else if (value == "utf8" || value == "utf-8") SetSourceEncoding(TSourceEncoding::Utf8);
      else if (value == "gbk") SetSourceEncoding(TSourceEncoding::Gbk);
      else return Usage();
      // Removes both the option and its value before looking at the next word.
      args.erase(args.begin(), args.begin() + 2);
      continue;
    }
    return Usage();
  }
  // Options alone, with no command word, are a usage error.
  if (args.empty()) return Usage();
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  if (args[0] == "compile") return CompileCommand(rest);
  if (args[0] == "library") return LibraryCommand(rest);
  if (args[0] == "run") return RunCommand(rest);
  if (args[0] == "render") return RenderCommand(rest);
  // The help word gives the same text as --help on standard output with exit 0, unlike Usage,
  // which writes to standard error with exit 2.
  if (args[0] == "help") {
    std::fputs(kUsage, stdout);
    std::fputs(kHelp, stdout);
    return 0;
  }
  return Usage();
}
