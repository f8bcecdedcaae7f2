// What the trading dialogs accept as typed numbers and lots, the quantity lists they offer
// and the split price display.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QWidget>

#include "views/UDialogInput.h"
#include "views/UPriceSpinEdit.h"

namespace {

// Surrounding spaces are trimmed, and blank text reads as 0 with no error. Signs, commas,
// exponents and a lone point are refused, and a leading minus gives Negative. A MaxDecimals of -1
// sets no limit. On every error the value comes back 0: it starts at -1 and each error case
// expects 0.0.
TEST(DialogInput, ReadsOnlyPlainDecimalsWithinTheDigits) {
  const struct {
    const char* Text;
    int MaxDecimals;
    TNumberError Error;
    double Value;
  } cases[] = {
      {"1.3020", 4, TNumberError::None, 1.302},   {" 15 ", 4, TNumberError::None, 15.0},
      {".5", 4, TNumberError::None, 0.5},         {"7.", 4, TNumberError::None, 7.0},
      {"", 4, TNumberError::None, 0.0},           {"   ", 4, TNumberError::None, 0.0},
      {"abc", 4, TNumberError::NotANumber, 0.0},  {"1.2.3", 4, TNumberError::NotANumber, 0.0},
      {"1,302", 4, TNumberError::NotANumber, 0.0}, {"1e3", 4, TNumberError::NotANumber, 0.0},
      {".", 4, TNumberError::NotANumber, 0.0},    {"+1", 4, TNumberError::NotANumber, 0.0},
      {"-0.0020", 4, TNumberError::Negative, 0.0}, {"-x", 4, TNumberError::NotANumber, 0.0},
      {"1.30201", 4, TNumberError::TooManyDecimals, 0.0}, {"1937.5", 2, TNumberError::None, 1937.5},
      {"1937.555", 2, TNumberError::TooManyDecimals, 0.0}, {"1.123456789", -1, TNumberError::None, 1.123456789},
  };
  for (const auto& c : cases) {
    double value = -1.0;
    // Trailing zeros count as decimals: "1.3020" uses all 4 allowed places, while "1.30201" has 5.
    EXPECT_EQ(ReadDecimal(QString::fromUtf8(c.Text), c.MaxDecimals, value), c.Error) << c.Text;
    EXPECT_DOUBLE_EQ(value, c.Value) << c.Text;
  }
  // The error text joins the field name, the rule and the digit count; None gives an empty text.
  EXPECT_EQ(NumberErrorText(TNumberError::TooManyDecimals, "止损", 4), "止损: 最多 4 位小数.");
  EXPECT_EQ(NumberErrorText(TNumberError::None, "止损", 4), "");
}

// Quantity is lots divided by the unit: 0.3 / 0.1 = 3 and 2 / 0.1 = 20. 0.15 / 0.1 = 1.5 is not
// whole. A MaxLots of 0 sets no ceiling, so 101 passes. 0.125 fails on its decimals even though it
// is 125 whole units of 0.001.
TEST(DialogInput, LotsBecomeWholeUnitsWithinTheList) {
  const struct {
    const char* Text;
    double UnitLots;
    double MaxLots;
    TLotsError Error;
    int Qty;
  } cases[] = {
      {"1", 1.0, 100.0, TLotsError::None, 1},          {"3", 1.0, 3.0, TLotsError::None, 3},
      {"0.3", 0.1, 10.0, TLotsError::None, 3},         {"2", 0.1, 10.0, TLotsError::None, 20},
      {"0.15", 0.1, 10.0, TLotsError::NotWholeUnits, 0}, {"0.5", 1.0, 10.0, TLotsError::NotWholeUnits, 0},
      {"4", 1.0, 3.0, TLotsError::BeyondList, 0},      {"101", 1.0, 0.0, TLotsError::None, 101},
      {"0", 1.0, 10.0, TLotsError::NotPositive, 0},    {"", 1.0, 10.0, TLotsError::NotPositive, 0},
      {"-1", 1.0, 10.0, TLotsError::NotPositive, 0},   {"two", 1.0, 10.0, TLotsError::NotANumber, 0},
      {"1..2", 1.0, 10.0, TLotsError::NotANumber, 0},  {"0.125", 0.001, 10.0, TLotsError::TooManyDecimals, 0},
  };
  for (const auto& c : cases) {
    std::int32_t qty = -1;
    EXPECT_EQ(ReadLots(QString::fromUtf8(c.Text), c.UnitLots, c.MaxLots, qty), c.Error) << c.Text;
    EXPECT_EQ(qty, c.Qty) << c.Text;
  }
  // The limit is printed without decimals.
  EXPECT_EQ(LotsErrorText(TLotsError::BeyondList, 3.0), "手数: 不能大于 3.");
}

// List entries count in units, so 1;2;5;10 with unit 0.1 becomes 0.1 to 1.0. A maximum trims the
// list. When the maximum is not itself in the list, it is put first: 3 with 1;2;5;10 gives 3.0,
// 1.0, 2.0. A maximum of 0 keeps the whole list. An empty company list falls back to the defaults,
// and without a maximum those run from 1 to 100.
TEST(DialogInput, QuantityListsFromTheCompanyOrTheDefault) {
  const struct {
    const char* CompanyList;
    double UnitLots;
    int Maximum;
    TStringList Expected;
  } cases[] = {
      // Shown with 2 decimals below 0.1 lots, none above 9, else 1.
      {"1;2;5;10", 1.0, 3, {"3.0", "1.0", "2.0"}},
      {"", 1.0, 3, {"1.0", "2.0", "3.0"}},
      {"1;2;5;10", 1.0, 5, {"1.0", "2.0", "5.0"}},
      {"1;2;5;10", 1.0, 0, {"1.0", "2.0", "5.0", "10"}},
      {"1;2;5;10", 0.1, 0, {"0.1", "0.2", "0.5", "1.0"}},
      {"", 0.01, 2, {"0.01", "0.02"}},
      {"", 1.0, 0, {"1.0", "2.0", "3.0", "4.0", "5.0", "6.0", "7.0", "8.0", "9.0", "10", "15", "20", "25", "30", "35",
                    "40", "50", "60", "70", "80", "90", "100"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DialogQtyList(c.CompanyList, c.UnitLots, c.Maximum), c.Expected) << c.CompanyList << " max " << c.Maximum;
  }
  // The largest entry is found whatever its position, and an empty list gives 0.
  EXPECT_DOUBLE_EQ(LargestLots({"3.0", "1.0", "2.0"}), 3.0);
  EXPECT_DOUBLE_EQ(LargestLots({}), 0.0);
}

// The tail takes the last two digits, with a decimal point between them when there is one:
// "1937.5" splits into "193" and "7.5". A single digit fills only the tail, and empty text splits
// into two empty parts.
TEST(DialogInput, PriceSplitsBeforeItsLastDigits) {
  const struct {
    const char* Text;
    int Digit;
    const char* Lead;
    const char* Tail;
  } cases[] = {{"1.3003", 4, "1.30", "03"}, {"1937.5", 1, "193", "7.5"}, {"7", 2, "", "7"}, {"", 4, "", ""}};
  for (const auto& c : cases) {
    const TSplitPrice split = SplitPrice(c.Text, c.Digit);
    EXPECT_EQ(split.Lead.toStdString(), c.Lead) << c.Text;
    EXPECT_EQ(split.Tail.toStdString(), c.Tail) << c.Text;
  }
}

// Marking turns the text red, and unmarking restores the palette's original text colour.
TEST(DialogInput, MarkingTurnsTheFontRedAndBack) {
  QWidget form;
  QLineEdit edit(&form);
  const QColor normal = edit.palette().color(QPalette::Text);
  MarkField(&edit, true);
  EXPECT_TRUE(FieldMarked(&edit));
  EXPECT_EQ(edit.palette().color(QPalette::Text), QColor(255, 0, 0));
  MarkField(&edit, false);
  EXPECT_FALSE(FieldMarked(&edit));
  EXPECT_EQ(edit.palette().color(QPalette::Text), normal);
}

TEST(PriceSpinEdit, StepsWithinItsLimitsAndSnapsToTheBound) {
  // A buy's stop below the bound 1.2980; a sell's stop at least 1.3020.
  const struct {
    const char* Start;
    double Minimum;
    double Maximum;
    double Snap;
    int Steps;
    const char* Expected;
  } cases[] = {
      {"", 0.0, 1.298, 1.298, 1, "1.2980"},            // up on an empty field fills in the bound
      {"", 0.0, 1.298, 1.298, -1, "1.2980"},           // down from empty reaches 0: the bound too
      {"0.0001", 0.0, 1.298, 1.298, -1, "1.2980"},     // down to 0
      {"1.2980", 0.0, 1.298, 1.298, 1, "1.2980"},      // held at the maximum
      {"1.2980", 0.0, 1.298, 1.298, -1, "1.2979"},     // normal step
      {"", 1.302, 0.0, 1.302, -1, "1.3020"},           // held at the minimum
      {"1.3020", 1.302, 0.0, 1.302, 3, "1.3023"},
      {"abc", 0.0, 0.0, 0.0, 1, "0.0001"},             // text that is no number steps from 0
      {"0.0001", 0.0, 0.0, 0.0, -1, ""},               // never below 0; 0 shows empty
  };
  // Each case starts a fresh edit with 4 digits and a step of 0.0001, so the limits and snap bound
  // of one case never carry into the next.
  for (const auto& c : cases) {
    TPriceSpinEdit edit;
    edit.SetDigits(4);
    edit.SetIncrement(0.0001);
    edit.SetMinimum(c.Minimum);
    edit.SetMaximum(c.Maximum);
    edit.SetSnapBound(c.Snap);
    edit.SetText(QString::fromUtf8(c.Start));
    edit.stepBy(c.Steps);
    EXPECT_EQ(edit.Text().toStdString(), c.Expected) << c.Start << " by " << c.Steps;
  }
  // SetValue rounds to the set digits: 1937.456 shows as 1937.46.
  TPriceSpinEdit edit;
  edit.SetDigits(2);
  edit.SetValue(1937.456);
  EXPECT_EQ(edit.Text().toStdString(), "1937.46");
  edit.SetText(QStringLiteral("12.345"));
  double value = 0.0;
  // Read refuses three decimals when two are set, and Value then reads 0.
  EXPECT_EQ(edit.Read(value), TNumberError::TooManyDecimals);
  EXPECT_EQ(edit.Value(), 0.0);
}

}  // namespace
