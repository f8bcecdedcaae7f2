/*
 * Draws each product as a fixed-size tile on a canvas inside a scroll area and turns clicks on a
 * tile into the panel's trade, chart and select events. LoadProducts frees the old tiles, makes
 * one tile per distinct symbol and binds it to its product item while the collection is locked.
 * LayoutTiles then places the tiles for the viewport width, and every resize lays them out again.
 * UpdateTick finds a tile by symbol and hands it the quote; the tile repaints from its stored
 * quote using shared cached fonts.
 */
#include "UQJRatePanel.h"

#include <QHash>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <algorithm>

#include "core/ToolsUtils.h"
#include "core/UGbk.h"
#include "model/UProducts.h"
#include "model/USYSResources.h"
#include "views/UQJRateGrid.h"
#include "views/UViewPictures.h"

namespace {

// A tile is 198 pixels wide and 112 high, so these pitches leave one pixel between tiles.
constexpr int kColumnPitch = 199;
constexpr int kRowPitch = 113;
constexpr int kMargin = 3;
constexpr TColor kPanelColor = 0xE0E0E0;
const QString kPaintFont = QStringLiteral("Microsoft Sans Serif");

// A rectangle given by its edges, right and bottom excluded.
QRect Edges(int left, int top, int right, int bottom) { return QRect(left, top, right - left, bottom - top); }

// Fonts are made once: every tile paints with the same few.
const QFont& PaintFont(int pointSize, bool bold) {
  static QHash<int, QFont> fonts;
  // The key packs size and weight into one int: size 22 bold gives 45 and size 10 plain gives 20,
  // so no two pairs collide. The static cache fills on the first use of each pair.
  const int key = pointSize * 2 + (bold ? 1 : 0);
  auto found = fonts.find(key);
  if (found == fonts.end()) {
    QFont font(kPaintFont, pointSize);
    font.setBold(bold);
    found = fonts.insert(key, font);
  }
  return *found;
}

}  // namespace

// ---------------------------------------------------------------- tile

TQJTickControl::TQJTickControl(TQJRatePanel& panel, QWidget* parent) : QWidget(parent), panel_(panel) {
  // Mouse tracking lets mouseMoveEvent change the cursor with no button held. The opaque attribute
  // holds because PaintTo fills the whole tile.
  setFixedSize(kWidth, kHeight);
  setMouseTracking(true);
  setFont(QFont(QStringLiteral("Times New Roman"), fontSize_));
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TQJTickControl::BindProduct(TProductItem& product) {
  product_ = &product;
  symbol_ = product.Symbol;
  name_ = GbkToQString(product.sName);
  // Labels come from the panel's resources under its class-name section. The built-in UTF-8
  // default is converted to GBK first, because both paths end in GbkToQString.
  auto label = [this](const char* key, const char* defaultUtf8) {
    const std::string defaultText = Utf8ToGbk(defaultUtf8);
    if (panel_.SYSResources == nullptr) return GbkToQString(defaultText);
    return GbkToQString(panel_.SYSResources->GetRes(panel_.ClassName(), key, defaultText));
  };
  bidLabel_ = label("Bid", "卖");
  askLabel_ = label("Ask", "买");
  lowLabel_ = label("Low", "最低");
  highLabel_ = label("High", "最高");
  digits_ = std::clamp(product.Digit, 0, 7);
  quote_ = TQuoteRecord{};
  quote_.SetSymbol(product.Symbol);
  quote_.Bid = product.Bid;
  quote_.Ask = product.Ask;
  // High and low both start at the bid until a quote arrives.
  quote_.High = product.Bid;
  quote_.Low = product.Bid;
  // A negative last-quote time becomes 0, which PaintTo shows as an empty time.
  quote_.Time = static_cast<std::uint32_t>(std::max<std::int64_t>(product.LastQuoteTime, 0));
  // Only a product state of 1 is tradable; other states draw the title in olive and disable the
  // sell and buy zones.
  tradable_ = product.State == 1;
  setToolTip(name_);
  update();
}

void TQJTickControl::UpdateTick(const TQuoteRecord& quote) {
  // The quote is always replaced, but only the first call after a paint asks for a repaint, since
  // the paint shows whatever quote is stored by then.
  quote_ = quote;
  if (repaintAsked_) return;
  repaintAsked_ = true;
  update();
}

// At the 198-pixel width, sell covers x 1..98 and buy covers x 99..196, both at y 20..69. The
// chart box is the top-right 19-pixel square, and the title is the rest of the top strip.
QRect TQJTickControl::SellZone() const { return Edges(1, 20, width() / 2, 70); }
QRect TQJTickControl::BuyZone() const { return Edges(width() / 2, 20, width() - 1, 70); }
QRect TQJTickControl::ChartZone() const { return Edges(width() - 20, 1, width() - 1, 20); }
QRect TQJTickControl::TitleZone() const { return Edges(1, 1, width() - 21, 20); }

void TQJTickControl::paintEvent(QPaintEvent*) {
  repaintAsked_ = false;
  QPainter painter(this);
  PaintTo(painter);
}

void TQJTickControl::PaintTo(QPainter& painter) const {
  const int w = width();
  const int h = height();
  const int half = w / 2;
  const QColor text = ColorFromTColor(textColor_);
  painter.fillRect(rect(), ColorFromTColor(backColor_));
  painter.setPen(ColorFromTColor(frameColor_));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(Edges(1, 1, w - 2, h - 2));
  const QRect pictureBox = Edges(2, 2, w - 2, h - 2);
  painter.drawPixmap(pictureBox, ViewPicture(quote_.Direction == 1 ? QStringLiteral("tick_up") : QStringLiteral("tick_down"),
                                             pictureBox.size(), painter.device()->devicePixelRatioF()));
  // Title line: name and quote time; olive when the product cannot be traded.
  painter.setFont(PaintFont(fontSize_, false));
  painter.setPen(tradable_ ? text : ColorFromTColor(kColorOlive));
  painter.drawText(Edges(1, 7, (w - 2) / 2, 20), Qt::AlignCenter, name_);
  const QString time = quote_.Time == 0 ? QString() : QString::fromLatin1(FormatUnixTime(quote_.Time));
  painter.drawText(Edges((w - 2) / 2, 7, w - 1, 20), Qt::AlignCenter, time);
  if (!HasNoChart(symbol_)) {
    const QRect chartBox = ChartZone().adjusted(2, 2, -2, -2);
    painter.drawPixmap(chartBox, ViewPicture(QStringLiteral("chart"), chartBox.size(), painter.device()->devicePixelRatioF()));
  }
  painter.setPen(text);
  painter.setFont(PaintFont(10, true));
  painter.drawText(Edges(11, 25, half, 50), Qt::AlignLeft | Qt::AlignTop, bidLabel_);
  painter.drawText(Edges(half + 16, 25, w, 50), Qt::AlignLeft | Qt::AlignTop, askLabel_);
  painter.setFont(PaintFont(fontSize_, false));
  const QString separator = QStringLiteral(":  ");
  painter.drawText(Edges(1, 70, half, 110), Qt::AlignCenter,
                   lowLabel_ + separator + QString::fromLatin1(FormatPrice(digits_, false, "", quote_.Low)));
  painter.drawText(Edges(half, 70, w - 1, 110), Qt::AlignCenter,
                   highLabel_ + separator + QString::fromLatin1(FormatPrice(digits_, false, "", quote_.High)));
  PaintPrice(painter, Edges(1, 38, half, 75), quote_.Bid);
  PaintPrice(painter, Edges(half, 38, w - 1, 75), quote_.Ask);
  PaintDirectionMark(painter, Edges(half - 20, 35, half, 40));
  PaintDirectionMark(painter, Edges(w - 20, 35, w - 1, 40));
}

void TQJTickControl::PaintPrice(QPainter& painter, const QRect& box, double price) const {
  const QString s = QString::fromLatin1(FormatPrice(digits_, false, "", price));
  // The last two digits stand out; with more than one decimal the last one is small.
  const int k = digits_ > 1 ? 3 : 2;
  const qsizetype split = std::max<qsizetype>(s.size() - k, 0);
  const QString head = s.left(split);
  QString big = s.mid(split);
  QString small;
  if (k == 3 && big.size() == 3) {
    small = big.right(1);
    big = big.left(2);
  }
  const int middle = box.left() + box.width() / 2 - 8;
  painter.setPen(ColorFromTColor(textColor_));
  painter.setFont(PaintFont(10, false));
  painter.drawText(Edges(box.left(), box.top(), middle, box.bottom()), Qt::AlignRight | Qt::AlignVCenter, head);
  const QFont& bigFont = PaintFont(22, true);
  painter.setFont(bigFont);
  const QRect bigBox = Edges(middle, box.top() - 3, box.right(), box.bottom());
  painter.drawText(bigBox, Qt::AlignLeft | Qt::AlignTop, big);
  if (small.isEmpty()) return;
  const int bigWidth = QFontMetrics(bigFont).horizontalAdvance(big);
  painter.setFont(PaintFont(smallDigitFontSize_, true));
  // The small digit follows the big ones by their measured width, in a box shortened by half that
  // width so it sits higher.
  painter.drawText(Edges(bigBox.left() + bigWidth, bigBox.top(), bigBox.right(), bigBox.bottom() - bigWidth / 2),
                   Qt::AlignLeft | Qt::AlignVCenter, small);
}

void TQJTickControl::PaintDirectionMark(QPainter& painter, const QRect& box) const {
  // The mark sits near the box's left quarter; a direction of 1 points the apex up, and anything
  // else points it down.
  const QPoint p(box.left() + box.width() / 4 - 8, box.top() + box.height() / 2 - 6);
  QPolygon triangle;
  if (quote_.Direction == 1) {
    triangle << QPoint(p.x() + 5, p.y()) << QPoint(p.x(), p.y() + 6) << QPoint(p.x() + 10, p.y() + 6);
  } else {
    triangle << p << QPoint(p.x() + 10, p.y()) << QPoint(p.x() + 5, p.y() + 6);
  }
  const QColor colour = ColorFromTColor(textColor_);
  painter.setPen(colour);
  painter.setBrush(colour);
  painter.drawPolygon(triangle);
  painter.setBrush(Qt::NoBrush);
}

void TQJTickControl::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  const bool hand = ChartZone().contains(at) || (tradable_ && (SellZone().contains(at) || BuyZone().contains(at)));
  setCursor(hand ? Qt::PointingHandCursor : Qt::ArrowCursor);
  QWidget::mouseMoveEvent(event);
}

void TQJTickControl::mouseReleaseEvent(QMouseEvent* event) {
  QWidget::mouseReleaseEvent(event);
  if (product_ == nullptr) return;
  const QPoint at = event->position().toPoint();
  const std::string symbol = symbol_;
  if (tradable_ && SellZone().contains(at)) {
    if (panel_.OnSymbolTrade) panel_.OnSymbolTrade(&panel_, symbol, TTradeType::ttSell);
  } else if (tradable_ && BuyZone().contains(at)) {
    if (panel_.OnSymbolTrade) panel_.OnSymbolTrade(&panel_, symbol, TTradeType::ttBuy);
  } else if (ChartZone().contains(at)) {
    // These are the HasNoChart symbols, matched by exact string here; for them, a chart-box click
    // neither selects nor asks for a chart.
    if (symbol != "USDCNY" && symbol != "USDX") {
      panel_.SetSelectedSymbol(symbol);
      if (panel_.OnSymbolNewChart) panel_.OnSymbolNewChart(&panel_, symbol);
    }
  } else if (TitleZone().contains(at)) {
    panel_.SetSelectedSymbol(symbol);
    if (panel_.OnSymbolSelected) panel_.OnSymbolSelected(&panel_, symbol);
  }
}

// ---------------------------------------------------------------- panel

TQJRatePanel::TQJRatePanel(QWidget* parent) : QScrollArea(parent), canvas_(new QWidget) {
  QPalette colours = palette();
  colours.setColor(QPalette::Window, ColorFromTColor(kPanelColor));
  setPalette(colours);
  setBackgroundRole(QPalette::Window);
  setFont(QFont(kPaintFont, 8));
  canvas_->setAutoFillBackground(true);
  canvas_->setPalette(colours);
  setWidget(canvas_);
  // The canvas keeps the size LayoutTiles gives it instead of following the viewport, so scroll
  // bars appear when tiles reach past it.
  setWidgetResizable(false);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  resize(300, 300);
}

TQJRatePanel::~TQJRatePanel() = default;

void TQJRatePanel::FreeTiles() {
  // Later: a tile's own click may have asked for the rebuild.
  for (TQJTickControl* tile : tiles_) {
    tile->hide();
    tile->deleteLater();
  }
  tiles_.clear();
}

void TQJRatePanel::LoadProducts(TProducts& products) {
  products_ = &products;
  FreeTiles();
  {
    TCollectionLock lock(products);
    for (TProductItem& product : products) {
      // A product repeating a symbol already on the panel gets no second tile.
      if (FindTile(product.Symbol) >= 0) continue;
      auto* tile = new TQJTickControl(*this, canvas_);
      tile->BindProduct(product);
      tile->show();
      tiles_.push_back(tile);
    }
  }
  LayoutTiles();
  selectedSymbol_ = tiles_.empty() ? std::string() : tiles_.front()->Symbol();
}

int TQJRatePanel::FindTile(std::string_view symbol) const {
  for (std::size_t i = 0; i < tiles_.size(); ++i) {
    if (SameText(tiles_[i]->Symbol(), symbol)) return static_cast<int>(i);
  }
  return -1;
}

void TQJRatePanel::UpdateTick(const TQuoteRecord& quote) {
  const int index = FindTile(quote.SymbolText());
  if (index >= 0) tiles_[static_cast<std::size_t>(index)]->UpdateTick(quote);
}

void TQJRatePanel::LayoutTiles() {
  // Counts whole columns that fit: a 400-pixel viewport gives 2, and 150 gives 0, which the last
  // branch treats as 1.
  const int cols = viewport()->width() / TQJTickControl::kWidth;
  int right = 0;
  int bottom = 0;
  auto place = [&](TQJTickControl* tile, int x, int y) {
    tile->move(x, y);
    right = std::max(right, x + TQJTickControl::kWidth + kMargin);
    bottom = std::max(bottom, y + TQJTickControl::kHeight + kMargin);
  };
  // With exactly two columns and the split on, tradable tiles stack in the left column and the
  // rest in the right, each from the top.
  if (cols == 2 && SplitByTradable) {
    int left = kMargin;
    int other = kMargin;
    for (TQJTickControl* tile : tiles_) {
      int& y = tile->Tradable() ? left : other;
      place(tile, tile->Tradable() ? kMargin : kMargin + kColumnPitch, y);
      y += kRowPitch;
    }
  } else if (cols == 1) {
    // One column: tradable tiles first, then the others, each group in product order.
    int y = kMargin;
    for (int pass = 0; pass < 2; ++pass) {
      for (TQJTickControl* tile : tiles_) {
        if (tile->Tradable() != (pass == 0)) continue;
        place(tile, kMargin, y);
        y += kRowPitch;
      }
    }
  } else {
    // Row-major grid: with 3 columns, tile 4 lands at column 1, row 1, which is x 202, y 116.
    const int perRow = std::max(cols, 1);
    for (std::size_t i = 0; i < tiles_.size(); ++i) {
      const int col = static_cast<int>(i) % perRow;
      const int row = static_cast<int>(i) / perRow;
      place(tiles_[i], col * kColumnPitch + kMargin, row * kRowPitch + kMargin);
    }
  }
  // The canvas covers at least the viewport and grows to the farthest tile edge plus the margin.
  canvas_->resize(std::max(right, viewport()->width()), std::max(bottom, viewport()->height()));
}

void TQJRatePanel::resizeEvent(QResizeEvent* event) {
  QScrollArea::resizeEvent(event);
  LayoutTiles();
}
