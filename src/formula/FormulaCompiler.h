#pragma once
// The formula compiler: turns the text of an indicator program into a flat list of compiled
// lines, each performing at most one call or one binary operation, by rewriting text.
// Innermost parentheses and calls become hidden temporaries ("@_%d_%d", "L_%d_%d": source
// line index, compiled lines so far), operator chains are broken up pass by pass in a fixed
// precedence order. The formula object (TGS) derives from this class and adds the evaluator.
#include <functional>
#include <string>

#include "core/ToolsUtils.h"
#include "formula/Funclist.h"

class TFormulaCompiler {
 public:
  // Source of the program last compiled successfully, and its compiled lines.
  TStringList SourceLines;
  TStringList CompiledLines;
  // Path of the formula file last compiled; emptied when text is compiled.
  std::string FormulaFile;
  // Text of the last error (8-bit); emptied at the start of every translation.
  std::string LastError;
  // Callable names; filled by the formula object's constructor.
  TFunclist FunctionTable;
  // Texts that are shown to the user in a message box (8-bit). Also receives the function
  // table's messages.
  std::function<void(const std::string& message)> OnMessage;

  TFormulaCompiler();
  TFormulaCompiler(const TFormulaCompiler&) = delete;
  TFormulaCompiler& operator=(const TFormulaCompiler&) = delete;
  virtual ~TFormulaCompiler();

  // Translates the text; on success with at least one compiled line the previous program is
  // discarded (Reset), the new one installed and run once (Run). A failed translation keeps
  // the previous program and leaves the message in LastError.
  bool Compile(const std::string& text);
  // The same with the content of a file, which is remembered in FormulaFile.
  bool CompileFile(const std::string& path);
  // SourceLines as one text, each line followed by CR LF.
  std::string SourceText() const;

  // Translates source lines into compiled lines (out is emptied first).
  bool TranslateLines(const TStringList& lines, TStringList& out);
  // Translates one compacted statement of source line lineIndex (0-based), appending to out.
  bool TranslateStatement(const std::string& statement, TStringList& out, int lineIndex);
  // Appends the lines that compute statement (target part + expression) with its attribute
  // part, breaking operator chains into temporaries.
  bool ReduceExpression(const std::string& statement, const std::string& attributes,
                        TStringList& out, int lineIndex);

  // The k-th field (1-based) of text cut at separator; the first single-quoted literal is
  // kept whole. Empty when k is beyond the last field.
  static std::string SplitField(const std::string& text, char separator, int k);
  // All fields of text cut at separator, with the same literal protection.
  static TStringList SplitFields(const std::string& text, char separator);
  // Operators outside quotes: "<=" and ">=" count once; a "-" right after "(" or "," is a
  // sign and does not count.
  static int CountOperators(const std::string& text);

 protected:
  // Discards the program: the base empties the source, the compiled lines and FormulaFile.
  // The formula object extends it (results, drawing list, constants, names) and calls this.
  virtual void Reset();
  // Runs the compiled program once; the base has no evaluator and returns -1.
  virtual int Run();
  // Hands a text to OnMessage when it is set.
  void ShowMessage(const std::string& text) const;

 private:
  bool CompileText(const std::string& text, const std::string& fileName);
  // Target of the earliest compiled line whose text after ":=" is exactly `text`, or "".
  static std::string FindReusableTemporary(const TStringList& out, const std::string& text);
  bool FailAtLine(int lineIndex, const std::string& what);
};
