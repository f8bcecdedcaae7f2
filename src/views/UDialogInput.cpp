/*
 * Parses what the user types into checked numbers and messages for the trading dialogs.
 * ReadDecimal does the strict parsing, ReadLots builds on it to get whole order units, and each
 * error enum has a text function. The other helpers build and fill the quantity boxes, share the
 * red refusal colour and cut prices for the price panels.
 */
#include "views/UDialogInput.h"

#include <QComboBox>
#include <QPalette>
#include <QWidget>
#include <cmath>
#include <vector>

#include "core/URounding.h"
#include "views/UWindowTexts.h"

namespace {

QString Text(const char* key, const char* defaultText) { return WindowText("DialogInput", key, defaultText); }

// Used in place of the company's list when that one is blank.
const std::vector<int> kDefaultQtyList = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 15, 20, 25, 30, 35, 40, 50, 60, 70, 80, 90, 100};
// Lots are shown with at most two decimals.
constexpr int kLotsDecimals = 2;
// FieldMarked recognizes a refusal only by this exact colour, so MarkField must write the same
// one.
const QColor kRefusedText(255, 0, 0);

std::string FormatLots(double lots) { return FormatShortestDecimal(RoundHalfEven(lots, kLotsDecimals)); }

}  // namespace

TNumberError ReadDecimal(const QString& text, int maxDecimals, double& value) {
  const QString trimmed = text.trimmed();
  value = 0.0;
  if (trimmed.isEmpty()) return TNumberError::None;
  // A leading minus is only told apart from garbage: "-3" gives Negative, "-x" gives NotANumber,
  // and value stays 0 in both cases.
  if (trimmed.startsWith(QLatin1Char('-'))) {
    bool ok = false;
    trimmed.mid(1).toDouble(&ok);
    return ok ? TNumberError::Negative : TNumberError::NotANumber;
  }
  int digits = 0;
  int points = 0;
  int decimals = 0;
  // Counts digits, points and digits after the first point; any other character, inner blanks
  // included, refuses the text at once.
  for (const QChar c : trimmed) {
    if (c == QLatin1Char('.')) {
      ++points;
    } else if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
      ++digits;
      if (points > 0) ++decimals;
    } else {
      return TNumberError::NotANumber;
    }
  }
  // "." and "1.2.3" fail here; ".5" and "5." pass.
  if (points > 1 || digits == 0) return TNumberError::NotANumber;
  if (maxDecimals >= 0 && decimals > maxDecimals) return TNumberError::TooManyDecimals;
  bool ok = false;
  const double parsed = trimmed.toDouble(&ok);
  if (!ok || !std::isfinite(parsed)) return TNumberError::NotANumber;
  value = parsed;
  return TNumberError::None;
}

std::string NumberErrorText(TNumberError error, const std::string& fieldName, int maxDecimals) {
  switch (error) {
    case TNumberError::None:
      return {};
    case TNumberError::NotANumber:
      return Text("NotANumber", "%1: 请输入数字.").arg(QString::fromStdString(fieldName)).toStdString();
    case TNumberError::Negative:
      return Text("Negative", "%1: 不能为负数.").arg(QString::fromStdString(fieldName)).toStdString();
    case TNumberError::TooManyDecimals:
      return Text("TooManyDecimals", "%1: 最多 %2 位小数.").arg(QString::fromStdString(fieldName)).arg(maxDecimals).toStdString();
  }
  return {};
}

TLotsError ReadLots(const QString& text, double unitLots, double maxLots, std::int32_t& qty) {
  qty = 0;
  double lots = 0.0;
  // An empty text reads as 0 without error and is then refused below as NotPositive.
  switch (ReadDecimal(text, kLotsDecimals, lots)) {
    case TNumberError::None:
      break;
    case TNumberError::NotANumber:
      return TLotsError::NotANumber;
    case TNumberError::Negative:
      return TLotsError::NotPositive;
    case TNumberError::TooManyDecimals:
      return TLotsError::TooManyDecimals;
  }
  if (lots <= 0.0) return TLotsError::NotPositive;
  // The small slack lets a typed value equal to the list's largest entry pass despite rounding in
  // the scaled list.
  if (maxLots > 0.0 && lots > maxLots + 1e-9) return TLotsError::BeyondList;
  if (unitLots <= 0.0) return TLotsError::NotWholeUnits;
  const double units = lots / unitLots;
  const double whole = RoundHalfEven(units);
  // A quantity between two units would be sent as another quantity than the one typed.
  if (whole < 1.0 || std::fabs(units - whole) > 1e-6 || whole > 2147483647.0) return TLotsError::NotWholeUnits;
  qty = static_cast<std::int32_t>(whole);
  return TLotsError::None;
}

std::string LotsErrorText(TLotsError error, double maxLots) {
  switch (error) {
    case TLotsError::None:
      return {};
    case TLotsError::NotANumber:
      return Text("LotsNotANumber", "手数: 请输入数字.").toStdString();
    case TLotsError::NotPositive:
      return Text("LotsNotPositive", "手数: 必须大于 0.").toStdString();
    case TLotsError::TooManyDecimals:
      return Text("LotsTooManyDecimals", "手数: 最多 2 位小数.").toStdString();
    case TLotsError::BeyondList:
      return Text("LotsBeyondList", "手数: 不能大于 %1.").arg(QString::fromStdString(FormatLots(maxLots))).toStdString();
    case TLotsError::NotWholeUnits:
      return Text("LotsNotWholeUnits", "手数: 必须是交易单位的整数倍.").toStdString();
  }
  return {};
}

TStringList DialogQtyList(const std::string& companyQtyList, double unitLots, int maximum) {
  TStringList list;
  // Trim decides blankness, so a list of only spaces also falls back to the default; maximum goes
  // to either builder.
  if (Trim(companyQtyList).empty()) QtyListFromArray(kDefaultQtyList, list, maximum);
  else QtyListFromText(companyQtyList, ";", list, maximum);
  // Scaling comes after building, so maximum applies to the entries in units before they turn into
  // lots.
  ScaleQtyList(list, unitLots);
  return list;
}

double LargestLots(const TStringList& list) {
  double largest = 0.0;
  for (const std::string& entry : list) {
    double value = 0.0;
    // Entries that do not read as plain non-negative numbers are skipped; starting at 0 makes an
    // empty or unreadable list give 0.
    if (ReadDecimal(QString::fromStdString(entry), -1, value) == TNumberError::None) largest = std::max(largest, value);
  }
  return largest;
}

double PriceStep(int digit) { return std::pow(10.0, -digit); }

void FillQtyBox(QComboBox* box, const TStringList& list, int index) {
  // The blocker keeps clear, addItem and setCurrentIndex from firing the box's change signals
  // until it goes out of scope.
  const QSignalBlocker quiet(box);
  box->clear();
  for (const std::string& entry : list) box->addItem(QString::fromStdString(entry));
  box->setCurrentIndex(index);
}

void MarkField(QWidget* field, bool refused) {
  if (!field) return;
  QPalette palette = field->palette();
  // The normal colour is the parent's text colour, or the default palette's for a field without a
  // parent.
  const QColor normal = field->parentWidget() ? field->parentWidget()->palette().color(QPalette::Text)
                                              : QPalette().color(QPalette::Text);
  // A palette change restyles and repaints the field: only when its colour really changes.
  if (palette.color(QPalette::Text) == (refused ? kRefusedText : normal)) return;
  palette.setColor(QPalette::Text, refused ? kRefusedText : normal);
  palette.setColor(QPalette::WindowText, refused ? kRefusedText : normal);
  field->setPalette(palette);
}

bool FieldMarked(const QWidget* field) { return field && field->palette().color(QPalette::Text) == kRefusedText; }

TSplitPrice SplitPrice(const std::string& priceText, int digit) {
  const QString text = QString::fromStdString(priceText);
  // Example: "1.30205" with digit 5 gives Lead "1.302" and Tail "05"; a text shorter than the tail
  // length becomes all Tail with an empty Lead.
  const int smallLength = std::min<int>(digit == 1 ? 3 : 2, static_cast<int>(text.size()));
  return {text.left(text.size() - smallLength), text.right(smallLength)};
}
