#pragma once
// What the trading dialogs share about the user's input: reading typed numbers strictly,
// marking a refused field, the company's quantity list and the split price display.
#include <QString>
#include <string>

#include "core/ToolsUtils.h"

class QComboBox;
class QWidget;

// Why a typed number was refused.
enum class TNumberError { None, NotANumber, Negative, TooManyDecimals };

// Reads a plain decimal number ("1.3020", "15", ".5"): digits with at most one point and blanks
// around it; no sign, exponent or separators. An empty text reads as 0. maxDecimals < 0 allows
// any number of decimals.
TNumberError ReadDecimal(const QString& text, int maxDecimals, double& value);
// The user's message for a refusal of the named field (UTF-8 texts), "" for None.
std::string NumberErrorText(TNumberError error, const std::string& fieldName, int maxDecimals);

// Lots typed or chosen in a quantity box, turned into whole order units of unitLots lots.
enum class TLotsError { None, NotANumber, NotPositive, TooManyDecimals, BeyondList, NotWholeUnits };
// maxLots 0 leaves the size open. Lots carry at most two decimals (as the lists show them).
TLotsError ReadLots(const QString& text, double unitLots, double maxLots, std::int32_t& qty);
std::string LotsErrorText(TLotsError error, double maxLots);

// The quantity list of the order dialogs: the company's list (";"-separated) or the default
// one, cut at maximum (0: no cut; the company's list then gets the maximum in front when it
// lacks it), shown in lots (entry × unitLots).
TStringList DialogQtyList(const std::string& companyQtyList, double unitLots, int maximum);
// The largest lots value of a list; 0 for an empty one.
double LargestLots(const TStringList& list);

// One unit of the last price decimal: 10 to the power −digit.
double PriceStep(int digit);
// Replaces the box's items by the list and selects the index, without change signals.
void FillQtyBox(QComboBox* box, const TStringList& list, int index);

// Font colour of a refused field: red, or back to normal.
void MarkField(QWidget* field, bool refused);
bool FieldMarked(const QWidget* field);

// A price split for the price panels: the text formatted with digit decimals, and its tail (the
// pips, shown large): the last 3 characters when digit is 1, else the last 2.
struct TSplitPrice {
  QString Lead;
  QString Tail;
};
TSplitPrice SplitPrice(const std::string& priceText, int digit);
