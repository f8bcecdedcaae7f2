// vorant-formula: compiles indicator formulas and inspects indicator libraries from the
// command line. Formula text and output are the engine's 8-bit bytes, passed through.
#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "RunCommands.h"
#include "formula/FormulaCompiler.h"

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
  TFormulaCompiler compiler;
  RegisterCompileOnlyBuiltins(compiler.FunctionTable);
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

int LibraryCommand(const std::vector<std::string>& args) {
  if (args.empty()) return Usage();
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  if (args[0] == "check") return LibraryCheckCommand(rest);
  std::fputs("not available yet\n", stderr);
  return 1;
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
