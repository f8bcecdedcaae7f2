#pragma once
// Products, quotes and pixel helpers shared by the view tests.
#include <QAbstractItemView>
#include <QColor>
#include <QImage>
#include <QPoint>
#include <QString>
#include <memory>
#include <string>

#include "model/UProducts.h"
#include "model/UQuoteRecord.h"

class TQJColGrid;

namespace viewtest {

// EURUSD (4 digits), XAUUSD (2), USDCNY (4, no chart), GBPUSD (4, not tradable), USDJPY (2), all
// with their Chinese names and a DAmount of 100000 (XAUUSD 100).
std::unique_ptr<TProducts> DemoProducts();
void AddDemoProducts(TProducts& products);

TQuoteRecord Quote(const std::string& symbol, double bid, double ask, std::int8_t direction,
                   std::uint32_t time = 0);

// The model's roles of a data cell.
QColor Background(const TQJColGrid& grid, int dataCol, int dataRow);
QColor Foreground(const TQJColGrid& grid, int dataCol, int dataRow);
bool IsBold(const TQJColGrid& grid, int dataCol, int dataRow);
// Centre of a data cell in viewport coordinates.
QPoint CellCentre(const TQJColGrid& grid, int dataCol, int dataRow);
// Double click on a data cell, as the user does it.
void DoubleClickCell(TQJColGrid& grid, int dataCol, int dataRow);
void ClickCell(TQJColGrid& grid, int dataCol, int dataRow);
// The grid's viewport as painted now.
QImage GrabViewport(TQJColGrid& grid);
// Counts pixels of the image within the rectangle whose colour is near the given one.
int CountNear(const QImage& image, const QRect& area, const QColor& colour, int tolerance = 40);

}  // namespace viewtest
