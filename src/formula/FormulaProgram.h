#pragma once
// A compiled line taken apart once: what the evaluator needs to run it without reading its
// text again (kind, target, attributes, the function and its arguments or the operation and
// its operands). The text format itself stays that of FormulaLine.
#include <cstdint>
#include <string>

#include "formula/FormulaLine.h"
#include "formula/Funclist.h"

class Tbian;

// What a name resolved to as a series (null: none), valid while neither series list of the
// formula object has changed since (the versions it was resolved at; 0: not yet resolved).
struct TNameCache {
  std::uint64_t InputsVersion = 0, ResultsVersion = 0;
  Tbian* Series = nullptr;
};

enum class TLineKind { Skip, TechTitle, DrawK, TechName, Call, Operation, Operand };

struct TProgramLine {
  TLineKind Kind = TLineKind::Skip;
  // Lower-cased and trimmed text; the target (empty when the line has none) and expression.
  std::string Line, Target, Expression;
  // Drawing attributes; whether they name a colour; whether the line is drawn (":").
  std::string Attributes;
  bool HasColor = false;
  bool OutputLine = false;

  // Call: function name, its handler and the object that runs it (both as the function
  // table gave them when the line was taken apart), arguments, and whether it has more than
  // the arguments allow.
  std::string FuncName;
  TFuncHandler Handler = nullptr;
  TGS* HandlerOwner = nullptr;
  TFuncArgs Args;
  int ArgCount = 0;
  bool TooManyArgs = false;
  // Operation: left and right operand texts and the operator.
  std::string Left, Right;
  TBinaryOp Op = TBinaryOp::Add;

  // Name resolutions kept from run to run: target, arguments (or Left, Right as 0 and 1, or
  // the operand of an Operand line as 0).
  TNameCache TargetCache;
  TNameCache ArgCaches[20];
};

// Takes a compiled line apart the way the evaluator reads it.
TProgramLine ParseProgramLine(const std::string& text);

// A text of "-", "." and digits only as a decimal number.
bool ParseDecimalText(std::string_view text, double& value);
