/*
 * Provides the data and helpers that the view tests share. DemoProducts and AddDemoProducts fill a
 * product collection with five fixed products. Quote builds a tick record. The grid helpers turn a
 * data cell, counted without the grid's fixed columns, into a model index, a cell centre or
 * simulated mouse clicks. CountNear measures how much of a painted area is close to a colour.
 */
#include "ViewsTestSupport.h"

#include <QTest>

#include "core/UGbk.h"
#include "views/UQJColGrid.h"

namespace viewtest {

std::unique_ptr<TProducts> DemoProducts() {
  auto products = std::make_unique<TProducts>();
  AddDemoProducts(*products);
  return products;
}

void AddDemoProducts(TProducts& products) {
  // Names are stored in GBK, as the product model keeps them. GBPUSD alone has State 0, which the
  // tests treat as not tradable.
  const struct {
    const char* Symbol;
    const char* Name;
    int Digit;
    int State;
    int DAmount;
  } rows[] = {{"EURUSD", "欧元美元", 4, 1, 100000}, {"XAUUSD", "伦敦金", 2, 1, 100}, {"USDCNY", "美元人民币", 4, 1, 100000},
              {"GBPUSD", "英镑美元", 4, 0, 100000}, {"USDJPY", "美元日元", 2, 1, 100000}};
  for (const auto& row : rows) {
    TProductItem* product = products.Add();
    product->Symbol = row.Symbol;
    product->sName = Utf8ToGbk(row.Name);
    product->Digit = row.Digit;
    product->State = row.State;
    product->DAmount = row.DAmount;
    // The unit follows the digits: 4 digits step by 0.0001 and 2 digits step by 0.01.
    product->dUnit = row.Digit == 4 ? 0.0001 : 0.01;
  }
}

TQuoteRecord Quote(const std::string& symbol, double bid, double ask, std::int8_t direction, std::uint32_t time) {
  TQuoteRecord quote;
  quote.SetSymbol(symbol);
  quote.Bid = bid;
  quote.Ask = ask;
  // High and Low are set from the same tick, ask and bid, so a single quote forms a consistent
  // range.
  quote.High = ask;
  quote.Low = bid;
  quote.Direction = direction;
  quote.Time = time;
  return quote;
}

namespace {
QModelIndex DataIndex(const TQJColGrid& grid, int dataCol, int dataRow) {
  // Only columns are shifted by the fixed columns, so data column 0 is model column FixedCols().
  // Rows are used as given.
  return grid.Model().index(dataRow, dataCol + grid.FixedCols());
}
}  // namespace

QColor Background(const TQJColGrid& grid, int dataCol, int dataRow) {
  return DataIndex(grid, dataCol, dataRow).data(Qt::BackgroundRole).value<QColor>();
}

QColor Foreground(const TQJColGrid& grid, int dataCol, int dataRow) {
  return DataIndex(grid, dataCol, dataRow).data(Qt::ForegroundRole).value<QColor>();
}

bool IsBold(const TQJColGrid& grid, int dataCol, int dataRow) {
  return DataIndex(grid, dataCol, dataRow).data(Qt::FontRole).value<QFont>().bold();
}

QPoint CellCentre(const TQJColGrid& grid, int dataCol, int dataRow) {
  return grid.visualRect(DataIndex(grid, dataCol, dataRow)).center();
}

void DoubleClickCell(TQJColGrid& grid, int dataCol, int dataRow) {
  const QPoint at = CellCentre(grid, dataCol, dataRow);
  // A double click arrives after a press and release, as from a real mouse.
  QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, at);
}

void ClickCell(TQJColGrid& grid, int dataCol, int dataRow) {
  QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, CellCentre(grid, dataCol, dataRow));
}

QImage GrabViewport(TQJColGrid& grid) { return grid.viewport()->grab().toImage(); }

int CountNear(const QImage& image, const QRect& area, const QColor& colour, int tolerance) {
  int count = 0;
  // Clipping to the image lets callers pass rectangles that reach past the edges.
  const QRect clipped = area.intersected(image.rect());
  for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
    for (int x = clipped.left(); x <= clipped.right(); ++x) {
      const QColor c = image.pixelColor(x, y);
      // Each channel must be within the tolerance, inclusive. With tolerance 40, (230, 240, 255)
      // counts as near white, and (210, 255, 255) does not.
      if (std::abs(c.red() - colour.red()) <= tolerance && std::abs(c.green() - colour.green()) <= tolerance &&
          std::abs(c.blue() - colour.blue()) <= tolerance) {
        ++count;
      }
    }
  }
  return count;
}

}  // namespace viewtest
