#pragma once
// Cell texts shared by the order, history and account grids: prices, money, lots, dates and
// the side of a bill, all as the user reads them.
#include <QString>
#include <string_view>

#include "core/UDateTime.h"

class TProducts;
class TQJColGrid;

// The product's digits; a price shows exactly them.
QString PriceCell(int digits, bool blankZero, double value);
// Two decimals with thousands separators.
QString MoneyCell(bool blankZero, double value);
// Two decimals with thousands separators and as many decimals as the product has.
QString GroupedPriceCell(int digits, bool blankZero, double value);
// Amount in lots of the product: 2 decimals below 0.1, else 1.
QString LotsCell(TProducts& products, std::string_view symbol, double amount, bool grouped);
// "yyyy.mm.dd hh:nn"; empty for 0; a time without date as "hh:nn:ss", or "hh:nn" when short.
QString DateTimeCell(TDateTime value, bool shortTime);
// "Sell" / "Buy" from the grid's resources (no section).
QString SideText(const TQJColGrid& grid, int itype);
