#pragma once
// The compiled-line format: what the compiler (FormulaCompiler) writes and the formula object's
// evaluator (gongsi) reads, one statement per line:
//     [target assign] expression [,attributes]
// assign is ":=" (a value), ":" (an output line the pane draws) or "=" (not the "=" of "<=" or
// ">="); the expression is a call NAME(a,b,...), one binary operation "a op b" or a single
// operand; drawing attributes (colour, line style) start at the first "," after the last ")".
// Both sides take the grammar and the operator vocabulary from here only.
#include <cstddef>
#include <string_view>
#include <utility>

enum class TBinaryOp { Multiply, Divide, Add, Subtract, Power, Less, LessEqual, GreaterEqual, Greater, Equal, Or, And };

struct TBinaryOperator {
  std::string_view Text;
  TBinaryOp Op;
};

// Every binary operator, in the order the compiler breaks up what is left of an operator chain
// after its "* /" and "+ -" passes.
inline constexpr TBinaryOperator kReductionOrder[] = {
    {"*", TBinaryOp::Multiply}, {"/", TBinaryOp::Divide},     {"+", TBinaryOp::Add},
    {"-", TBinaryOp::Subtract}, {"^", TBinaryOp::Power},      {"<", TBinaryOp::Less},
    {"<=", TBinaryOp::LessEqual}, {">=", TBinaryOp::GreaterEqual}, {">", TBinaryOp::Greater},
    {"=", TBinaryOp::Equal},    {"|", TBinaryOp::Or},         {"&", TBinaryOp::And}};

// The order in which the evaluator looks for the operator of an operation line: the two
// two-character operators before their heads, "-" last as it may only sign a number. "^" is
// compiled but has no evaluation.
inline constexpr TBinaryOperator kEvaluationOrder[] = {
    {">=", TBinaryOp::GreaterEqual}, {"<=", TBinaryOp::LessEqual}, {"+", TBinaryOp::Add},
    {"*", TBinaryOp::Multiply},      {"/", TBinaryOp::Divide},     {"<", TBinaryOp::Less},
    {">", TBinaryOp::Greater},       {"=", TBinaryOp::Equal},      {"|", TBinaryOp::Or},
    {"&", TBinaryOp::And},           {"-", TBinaryOp::Subtract}};

// Word operators of the source and the operators they become, replaced (without regard to
// case) before a line is compiled.
inline constexpr std::pair<std::string_view, std::string_view> kWordOperators[] = {
    {")and ", ")&"}, {")and( ", ")&("}, {" and ", "&"}, {")or ", ")|"}, {")or(", ")|("}, {" or ", "|"}};

// True for the ten operator characters & * + - / < = > ^ |.
bool IsOperatorChar(char c);
// Length of the operator token at text[at]: 2 for "<=" and ">=", else 1.
std::size_t OperatorLength(std::string_view text, std::size_t at);

// Position and length of the assignment: the first ":=", else ":", else "="; a "=" that ends
// "<=" or ">=" is none. npos when there is none.
std::size_t FindAssignment(std::string_view line, std::size_t& length);
// Position of the "," that starts the attributes of an expression, npos when it has none.
std::size_t FindAttributes(std::string_view expression);
