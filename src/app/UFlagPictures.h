#pragma once
// The data module's pictures, drawn by the program: simplified currency flags and the rise
// and fall arrows.
#include <QPixmap>
#include <QSize>
#include <string>
#include <vector>

inline constexpr QSize kFlagSize(28, 15);
inline constexpr QSize kArrowSize(9, 9);

// The currencies in the order of the products' image indexes.
const std::vector<std::string>& FlagCurrencies();
// The flag of a currency ("USD", "EUR", ...); an unknown currency gives a plain grey plate.
QPixmap FlagPicture(const std::string& currency, QSize size);
// Red up-pointing arrow for a rise, green down-pointing arrow for a fall.
QPixmap ArrowPicture(bool rise, QSize size);
