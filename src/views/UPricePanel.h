#pragma once
// A clickable price panel of the order dialogs: a heading over a price whose last digits are
// shown large, on a vertical colour shading. The child labels carry the given object
// names so that localization, tests and screenshots find them.
#include <QFrame>
#include <QLabel>
#include <functional>

#include "views/UViewColors.h"

// The shadings of the sell (red) and buy (green) sides.
inline constexpr TColor kSellShadingTop = 0x000BFF;
inline constexpr TColor kSellShadingBottom = 0x4E21CB;
inline constexpr TColor kBuyShadingTop = 0x02B94A;
inline constexpr TColor kBuyShadingBottom = 0x03953D;

struct TPricePanelNames {
  QString Panel;    // the clickable panel
  QString Heading;  // its heading label
  QString Lead;    // leading part of the price
  QString Tail;    // its last digits, shown large
};

class TPricePanel : public QFrame {
 public:
  TPricePanel(const TPricePanelNames& names, const QString& heading, QWidget* parent = nullptr);

  // Colours of the shading, top to bottom, as $00BBGGRR values.
  void SetShading(TColor top, TColor bottom);
  TColor ShadingTop() const { return top_; }
  // Shows the price text split into its lead and its last digits (SplitPrice).
  void ShowPrice(const std::string& priceText, int digit);

  QLabel& Heading() const { return *heading_; }
  QLabel& Lead() const { return *lead_; }
  QLabel& Tail() const { return *tail_; }

  std::function<void(TPricePanel* sender)> OnClick;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QLabel* heading_;
  QLabel* lead_;
  QLabel* tail_;
  TColor top_ = 0x02B94A;
  TColor bottom_ = 0x03953D;
};
