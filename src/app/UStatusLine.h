#pragma once
// The account line below the grids: the figures of the logged-in account, drawn in red while
// the margin level nears the dealer's forced-sell level.
#include <QString>

class TCustomerItem;

// How far above "Account_ForceSell" the line already turns red.
inline constexpr double kStatusLineWarnMargin = 20.0;

// True when the margin level is known (not 0) and below forceSell + 20.
bool StatusLineIsRed(double marginLevel, double forceSell);
// The line's pattern: account, balance, equity, floating P/L, usable and used margin, margin
// level as %1 to %7.
QString DefaultStatusLineFormat();
// The line as plain text, values formatted with two decimals and thousands separators.
QString StatusLineText(const TCustomerItem& customer, const QString& format = DefaultStatusLineFormat());
// The rich-text markup the label renders: the escaped line, wrapped in a red font when due.
QString StatusLineMarkup(const TCustomerItem& customer, double forceSell,
                         const QString& format = DefaultStatusLineFormat());
