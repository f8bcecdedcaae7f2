/*
 * Recognises the parts of a compiled line in its text: operator characters and their token length,
 * the assignment and where the attribute part begins, which compiler and evaluator both rely on.
 */
#include "formula/FormulaLine.h"

bool IsOperatorChar(char c) {
  switch (c) {
    case '&': case '*': case '+': case '-': case '/':
    case '<': case '=': case '>': case '^': case '|':
      return true;
    default:
      return false;
  }
}

std::size_t OperatorLength(std::string_view text, std::size_t at) {
  const bool twoCharacters =
      (text[at] == '<' || text[at] == '>') && at + 1 < text.size() && text[at + 1] == '=';
  return twoCharacters ? 2 : 1;
}

std::size_t FindAssignment(std::string_view line, std::size_t& length) {
  std::size_t pos = line.find(":=");
  length = 2;
  if (pos == std::string_view::npos) {
    pos = line.find(':');
    length = 1;
  }
  // "A<=B" has no ":" and its "=" ends "<=", so it has no assignment; for a "=" the length stays
  // 1.
  if (pos == std::string_view::npos) pos = line.find('=');
  if (pos != std::string_view::npos && line[pos] == '=' && pos > 0 &&
      (line[pos - 1] == '<' || line[pos - 1] == '>')) {
    return std::string_view::npos;
  }
  return pos;
}

std::size_t FindAttributes(std::string_view expression) {
  // Searching after the last ")" keeps argument commas out: "MA(C,5),COLORRED" gives 7; without
  // ")" the first comma counts.
  const std::size_t lastClose = expression.rfind(')');
  return expression.find(',', lastClose == std::string_view::npos ? 0 : lastClose + 1);
}
