#pragma once
// The quote tiles: a scrolling panel with one custom-painted tile per product showing name,
// quote time, big bid and ask prices, high and low. Clicking a tile's halves asks for a trade,
// its chart box for a chart, its title selects the product.
#include <QScrollArea>
#include <QWidget>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "model/UQuoteRecord.h"
#include "views/UViewColors.h"
#include "views/UViewEvents.h"

class TProductItem;
class TProducts;
class TSYSResources;
class TQJRatePanel;

class TQJTickControl : public QWidget {
 public:
  static constexpr int kWidth = 198;
  static constexpr int kHeight = 112;

  TQJTickControl(TQJRatePanel& panel, QWidget* parent);

  void BindProduct(TProductItem& product);
  void UpdateTick(const TQuoteRecord& quote);

  TProductItem* Product() const { return product_; }
  const std::string& Symbol() const { return symbol_; }
  bool Tradable() const { return tradable_; }
  const TQuoteRecord& Quote() const { return quote_; }
  // Renders the tile as it is painted.
  void PaintTo(QPainter& painter) const;

  // Mouse zones, in tile coordinates.
  QRect SellZone() const;
  QRect BuyZone() const;
  QRect ChartZone() const;
  QRect TitleZone() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void PaintPrice(QPainter& painter, const QRect& box, double price) const;
  void PaintDirectionMark(QPainter& painter, const QRect& box) const;

  TQJRatePanel& panel_;
  TProductItem* product_ = nullptr;
  std::string symbol_;
  QString name_;
  QString bidLabel_, askLabel_, lowLabel_, highLabel_;
  int digits_ = 0;
  TQuoteRecord quote_;
  bool tradable_ = false;
  TColor backColor_ = 0x000000;
  TColor frameColor_ = 0xFF00FF;
  TColor textColor_ = 0xFFFFFF;
  int fontSize_ = 8;
  int smallDigitFontSize_ = 7;
  // Set when a repaint was asked for and not painted yet.
  bool repaintAsked_ = false;
};

class TQJRatePanel : public QScrollArea {
 public:
  explicit TQJRatePanel(QWidget* parent = nullptr);
  ~TQJRatePanel() override;

  TOnSymbolTradeEvent OnSymbolTrade;
  TOnSymbolEvent OnSymbolSelected;
  TOnSymbolEvent OnSymbolNewChart;
  bool FlickerActive = true;
  TColor FlickerUpColor = kColorBlue;
  TColor FlickerDownColor = kColorRed;
  TSYSResources* SYSResources = nullptr;
  bool SplitByTradable = true;

  void LoadProducts(TProducts& products);
  void UpdateTick(const TQuoteRecord& quote);
  int FindTile(std::string_view symbol) const;
  int TileCount() const { return static_cast<int>(tiles_.size()); }
  TQJTickControl& Tile(int index) const { return *tiles_.at(static_cast<std::size_t>(index)); }
  const std::string& SelectedSymbol() const { return selectedSymbol_; }
  void SetSelectedSymbol(const std::string& symbol) { selectedSymbol_ = symbol; }
  // The resource section of the tile labels.
  const std::string& ClassName() const { return className_; }
  // Places the tiles for the current width.
  void LayoutTiles();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void FreeTiles();

  QWidget* canvas_;
  std::vector<TQJTickControl*> tiles_;
  std::string selectedSymbol_;
  TProducts* products_ = nullptr;
  std::string className_ = "TQJRatePanel";
};
