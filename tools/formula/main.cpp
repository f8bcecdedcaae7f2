// vorant-formula: compiles indicator formulas and inspects indicator libraries from the
// command line. Formula text and output are the engine's 8-bit bytes, passed through.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "RunCommands.h"
#include "formula/FuncStr.h"
#include "formula/gongsi.h"

namespace {

constexpr const char* kUsage =
    "usage: vorant-formula compile [FILE]\n"
    "       vorant-formula library list [--library FILE]\n"
    "       vorant-formula library show NAME [--library FILE]\n"
    "       vorant-formula library check [ARGS...]\n"
    "       vorant-formula run [ARGS...]\n";

int Usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

void WriteLine(std::FILE* stream, const std::string& bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stream);
  std::fputc('\n', stream);
}

// compile [FILE]: the compiled lines on standard output, or the error on standard error.
int CompileCommand(const std::vector<std::string>& args) {
  if (args.size() > 1) return Usage();
  // The chart's formula object, so the same names are callable; without bars nothing runs.
  TGS compiler;
  std::vector<std::string> messages;
  compiler.OnMessage = [&messages](const std::string& message) { messages.push_back(message); };
  bool compiled;
  if (args.empty()) {
    const std::string text((std::istreambuf_iterator<char>(std::cin)),
                           std::istreambuf_iterator<char>());
    compiled = compiler.Compile(text);
  } else {
    compiled = compiler.CompileFile(args[0]);
  }
  if (!compiled) {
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
  std::string path = JoinPath({ProgramFolder(), "Chart.ind"});
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] != "--library") continue;
    if (i + 1 >= args.size()) {
      WriteLine(stderr, "--library needs a file");
      return false;
    }
    path = args[i + 1];
    args.erase(args.begin() + static_cast<std::ptrdiff_t>(i), args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
    break;
  }
  std::error_code error;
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
  std::vector<std::string> rest(args.begin() + 1, args.end());
  if (args[0] == "check") return LibraryCheckCommand(rest);
  const bool list = args[0] == "list";
  if (!list && args[0] != "show") return Usage();
  TIndicators library;
  if (!LoadLibraryArgument(rest, library)) return 1;
  if (rest.size() != (list ? 0u : 1u)) return Usage();
  if (list) {
    for (const TIndicator& indicator : library) {
      WriteLine(stdout, indicator.SName + "\t" + indicator.STitle + "\t" + indicator.GroupName);
    }
    return 0;
  }
  const TIndicator* indicator = library.FindIndicator(rest[0]);
  if (!indicator) {
    WriteLine(stderr, "no indicator " + rest[0] + " in " + library.LibraryFile);
    return 1;
  }
  const std::string text = indicator->ToFullText();
  std::fwrite(text.data(), 1, text.size(), stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return Usage();
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  if (args[0] == "compile") return CompileCommand(rest);
  if (args[0] == "library") return LibraryCommand(rest);
  if (args[0] == "run") return RunCommand(rest);
  return Usage();
}
