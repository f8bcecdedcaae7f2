/*
 * Formats grid cells by clamping digits and handing values to the core price, amount and date
 * formatters, then turning their Latin-1 results into QString.
 */
#include "UGridFormats.h"

#include <algorithm>
#include <cmath>

#include "core/ToolsUtils.h"
#include "core/UGbk.h"
#include "model/UProducts.h"
#include "views/UQJColGrid.h"

namespace {

constexpr const char* kDateTimePattern = "yyyy.mm.dd hh:nn";

}  // namespace

QString PriceCell(int digits, bool blankZero, double value) {
  // Digits are clamped to 0..7 before formatting.
  return QString::fromLatin1(FormatPrice(std::clamp(digits, 0, 7), blankZero, "", value));
}

QString MoneyCell(bool blankZero, double value) { return QString::fromLatin1(FormatAmount(2, blankZero, "", value)); }

QString GroupedPriceCell(int digits, bool blankZero, double value) {
  return QString::fromLatin1(FormatAmount(std::clamp(digits, 0, 7), blankZero, "", value));
}

QString LotsCell(TProducts& products, std::string_view symbol, double amount, bool grouped) {
  const double lots = products.LotsOf(symbol, amount);
  // Example: 0.05 lots shows with two decimals as "0.05", 0.5 lots with one as "0.5".
  const int decimals = std::fabs(lots) < 0.1 ? 2 : 1;
  return grouped ? GroupedPriceCell(decimals, false, lots) : PriceCell(decimals, false, lots);
}

QString DateTimeCell(TDateTime value, bool shortTime) {
  // A NaN or infinite time gives an empty cell instead of reaching the formatter.
  if (!std::isfinite(value)) return {};
  const std::string text = shortTime ? FormatDateTimeShort(kDateTimePattern, kSystemDateSeparator, value)
                                     : FormatDateTimeSep(kDateTimePattern, kSystemDateSeparator, value);
  return QString::fromLatin1(text);
}

QString SideText(const TQJColGrid& grid, int itype) {
  // itype 0 is a sell and every other value a buy; the defaults go through GBK because the
  // resource table works in it.
  return itype == 0 ? GbkToQString(grid.ResText("Sell", Utf8ToGbk("卖出")))
                    : GbkToQString(grid.ResText("Buy", Utf8ToGbk("买入")));
}
