/*
 * Checks where a program line's assignment and attribute list are found, and that the two operator
 * tables agree with each other and with the operator-character tests.
 */
#include "formula/FormulaLine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

namespace {

// FindAssignment returns the position of ":=", ":" or "=" along with its length, or npos.
// FindAttributes returns the first comma outside parentheses. In "x:ma(c,5),colorred,linethick2"
// the text after "x:" is "ma(c,5),colorred,...", and its comma lies at 7.
TEST(FormulaLine, AssignmentAndAttributesAreFoundWhereBothSidesExpectThem) {
  struct TCase {
    std::string line;
    std::size_t assignAt;
    std::size_t assignLength;
    std::size_t attributesAt;  // in the text after the assignment
  } const cases[] = {
      {"x:=ma(c,5)", 1, 2, std::string::npos},
      {"x:ma(c,5),colorred,linethick2", 1, 1, 7},
      {"x=c", 1, 1, std::string::npos},
      {"c>=o", std::string::npos, 0, std::string::npos},  // the "=" of ">=" assigns nothing
      {"x:=a<=b", 1, 2, std::string::npos},
      {"c,colorred", std::string::npos, 0, 1},
      {"x:if(a,b,c)", 1, 1, std::string::npos},  // commas inside the call are arguments
  };
  for (const TCase& c : cases) {
    std::size_t length = 0;
    const std::size_t at = FindAssignment(c.line, length);
    EXPECT_EQ(at, c.assignAt) << c.line;
    if (at != std::string::npos) {
      EXPECT_EQ(length, c.assignLength) << c.line;
    }
    // With no assignment the whole line is searched, so "c,colorred" has its attributes at 1.
    const std::string expression = at == std::string::npos ? c.line : c.line.substr(at + length);
    EXPECT_EQ(FindAttributes(expression), c.attributesAt) << c.line;
  }
}

// Each evaluation-order entry must also appear in the reduction order with the same Op. The
// appended "x" checks that OperatorLength stops at the operator's end.
TEST(FormulaLine, BothOperatorOrdersHoldTheSameOperatorsAndEveryOperatorCharacter) {
  for (const auto& [text, op] : kEvaluationOrder) {
    const auto found = std::find_if(std::begin(kReductionOrder), std::end(kReductionOrder),
                                    [&](const TBinaryOperator& entry) { return entry.Text == text; });
    ASSERT_NE(found, std::end(kReductionOrder)) << text;
    EXPECT_EQ(found->Op, op) << text;
  }
  for (const auto& [text, op] : kReductionOrder) {
    for (char c : text) EXPECT_TRUE(IsOperatorChar(c)) << text;
    EXPECT_EQ(OperatorLength(std::string(text) + "x", 0), text.size()) << text;
  }
  // Keeping ':' and ',' out of the operator characters leaves assignments and argument separators
  // outside operators.
  EXPECT_FALSE(IsOperatorChar(':'));
  EXPECT_FALSE(IsOperatorChar(','));
}

}  // namespace
