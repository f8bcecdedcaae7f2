/*
 * Paints small currency flags and rise/fall arrows into transparent, antialiased images and
 * returns them as pixmaps. DrawFlag chooses a drawing by exact match on the code and scales every
 * shape from the target rectangle, mostly from its height, so any size works. FlagPicture then
 * adds a faint frame. The shapes are simplified to stripes, five-pointed stars, ellipses and the
 * cross pattern of UnionFlag, which GBP and the AUD/NZD canton share.
 */
#include "app/UFlagPictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <cmath>

namespace {

void Stripes(QPainter& p, const QRectF& r, const std::vector<QColor>& colors, bool vertical) {
  const double n = static_cast<double>(colors.size());
  for (std::size_t i = 0; i < colors.size(); ++i) {
    // Band i spans the fractions i/n to (i+1)/n. For example, with 4 colours the second band
    // covers 25% to 50%. An empty list paints nothing.
    const double a = static_cast<double>(i) / n;
    const double b = static_cast<double>(i + 1) / n;
    p.fillRect(vertical ? QRectF(r.left() + r.width() * a, r.top(), r.width() * (b - a), r.height())
                        : QRectF(r.left(), r.top() + r.height() * a, r.width(), r.height() * (b - a)),
               colors[i]);
  }
}

void Star(QPainter& p, QPointF centre, double radius, const QColor& color) {
  QPolygonF star;
  // Ten points alternate between the full radius and 0.45 of it. They start straight up at -pi/2
  // and step 36 degrees, which gives five points.
  for (int i = 0; i < 10; ++i) {
    const double angle = -M_PI / 2 + i * M_PI / 5;
    const double r = i % 2 == 0 ? radius : radius * 0.45;
    star << QPointF(centre.x() + r * std::cos(angle), centre.y() + r * std::sin(angle));
  }
  // Leaves no pen and this brush on the painter for whatever is drawn next.
  p.setPen(Qt::NoPen);
  p.setBrush(color);
  p.drawPolygon(star);
}

// The union flag in a rectangle (GBP, and the canton of AUD and NZD).
void UnionFlag(QPainter& p, const QRectF& r) {
  const QColor blue(1, 33, 105), red(200, 16, 46);
  p.fillRect(r, blue);
  // save/restore keeps the clip and pens to this rectangle, which matters when it is only the
  // canton.
  p.save();
  p.setClipRect(r);
  // Each diagonal is drawn wide in white, then narrow in red on top. The clip cuts the thick line
  // ends at the edges.
  p.setPen(QPen(Qt::white, r.height() / 5));
  p.drawLine(r.topLeft(), r.bottomRight());
  p.drawLine(r.bottomLeft(), r.topRight());
  p.setPen(QPen(red, r.height() / 12));
  p.drawLine(r.topLeft(), r.bottomRight());
  p.drawLine(r.bottomLeft(), r.topRight());
  p.setPen(Qt::NoPen);
  // The upright and cross bars: white bands a third of the height wide, then red bands a fifth of
  // it on top.
  p.fillRect(QRectF(r.center().x() - r.height() / 6, r.top(), r.height() / 3, r.height()), Qt::white);
  p.fillRect(QRectF(r.left(), r.center().y() - r.height() / 6, r.width(), r.height() / 3), Qt::white);
  p.fillRect(QRectF(r.center().x() - r.height() / 10, r.top(), r.height() / 5, r.height()), red);
  p.fillRect(QRectF(r.left(), r.center().y() - r.height() / 10, r.width(), r.height() / 5), red);
  p.restore();
}

void DrawFlag(QPainter& p, const std::string& c, const QRectF& r) {
  const double w = r.width(), h = r.height();
  if (c == "USD") {
    std::vector<QColor> stripes;
    // Seven horizontal bands starting and ending with the first colour. The corner box covers 45%
    // of the width and 4 of the 7 bands.
    for (int i = 0; i < 7; ++i) stripes.push_back(i % 2 == 0 ? QColor(178, 34, 52) : Qt::white);
    Stripes(p, r, stripes, false);
    p.fillRect(QRectF(r.left(), r.top(), w * 0.45, h * 4 / 7), QColor(60, 59, 110));
  } else if (c == "EUR") {
    p.fillRect(r, QColor(0, 51, 153));
    // Twelve stars, 30 degrees apart, on a circle of radius 0.32 of the height around the centre.
    for (int i = 0; i < 12; ++i) {
      const double angle = i * M_PI / 6;
      Star(p, QPointF(r.center().x() + h * 0.32 * std::cos(angle), r.center().y() + h * 0.32 * std::sin(angle)),
           h * 0.07, QColor(255, 204, 0));
    }
  } else if (c == "GBP") {
    UnionFlag(p, r);
  } else if (c == "JPY") {
    p.fillRect(r, Qt::white);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(188, 0, 45));
    p.drawEllipse(r.center(), h * 0.3, h * 0.3);
  } else if (c == "CHF") {
    p.fillRect(r, QColor(218, 41, 28));
    const double arm = h * 0.5, thick = h * 0.17;
    p.fillRect(QRectF(r.center().x() - thick / 2, r.center().y() - arm / 2, thick, arm), Qt::white);
    p.fillRect(QRectF(r.center().x() - arm / 2, r.center().y() - thick / 2, arm, thick), Qt::white);
  } else if (c == "AUD" || c == "NZD") {
    p.fillRect(r, QColor(1, 33, 105));
    // The canton is the top-left quarter; the stars are then placed by fractions of the whole
    // flag.
    UnionFlag(p, QRectF(r.left(), r.top(), w / 2, h / 2));
    // AUD and NZD differ only in the star colour.
    const QColor star = c == "AUD" ? QColor(Qt::white) : QColor(200, 16, 46);
    Star(p, QPointF(r.left() + w * 0.25, r.top() + h * 0.75), h * 0.14, star);
    Star(p, QPointF(r.left() + w * 0.75, r.top() + h * 0.3), h * 0.09, star);
    Star(p, QPointF(r.left() + w * 0.68, r.top() + h * 0.7), h * 0.09, star);
  } else if (c == "CAD") {
    // Four vertical bands with the middle two white, so the outer colour takes a quarter on each
    // side.
    Stripes(p, r, {QColor(216, 6, 33), Qt::white, Qt::white, QColor(216, 6, 33)}, true);
    Star(p, r.center(), h * 0.3, QColor(216, 6, 33));
  } else if (c == "CNY") {
    p.fillRect(r, QColor(222, 41, 16));
    Star(p, QPointF(r.left() + w * 0.17, r.top() + h * 0.3), h * 0.17, QColor(255, 222, 0));
    // Four small stars in a column. Their x alternates between 0.33 and 0.36 of the width, and
    // their y runs from 0.12 to 0.48 of the height.
    for (int i = 0; i < 4; ++i) {
      Star(p, QPointF(r.left() + w * (0.3 + (i % 2 == 0 ? 0.03 : 0.06)), r.top() + h * (0.12 + 0.12 * i)), h * 0.06,
           QColor(255, 222, 0));
    }
  } else if (c == "HKD") {
    p.fillRect(r, QColor(222, 41, 16));
    for (int i = 0; i < 5; ++i) {
      // Five white ellipses 72 degrees apart, the first straight above the centre.
      const double angle = -M_PI / 2 + i * 2 * M_PI / 5;
      p.setPen(Qt::NoPen);
      p.setBrush(Qt::white);
      p.drawEllipse(QPointF(r.center().x() + h * 0.18 * std::cos(angle), r.center().y() + h * 0.18 * std::sin(angle)),
                    h * 0.12, h * 0.08);
    }
  } else if (c == "XAU" || c == "XAG") {
    const QColor metal = c == "XAU" ? QColor(212, 175, 55) : QColor(192, 192, 200);
    QLinearGradient shine(r.topLeft(), r.bottomRight());
    shine.setColorAt(0, metal.lighter(140));
    shine.setColorAt(1, metal.darker(130));
    p.fillRect(r, shine);
    p.setPen(metal.darker(170));
    QFont font = p.font();
    // The letters are 60% of the height and are drawn over a diagonal gradient of the metal
    // colour.
    font.setPixelSize(static_cast<int>(h * 0.6));
    font.setBold(true);
    p.setFont(font);
    p.drawText(r, Qt::AlignCenter, QString::fromStdString(c.substr(0, 2)));
  } else {
    // Any other code, including one in lower case, gets the grey plate.
    p.fillRect(r, QColor(200, 200, 200));
  }
}

}  // namespace

const std::vector<std::string>& FlagCurrencies() {
  static const std::vector<std::string> currencies = {"USD", "EUR", "GBP", "JPY", "CHF", "AUD",
                                                      "CAD", "CNY", "NZD", "HKD", "XAU", "XAG"};
  return currencies;
}

QPixmap FlagPicture(const std::string& currency, QSize size) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r(0, 0, size.width(), size.height());
  DrawFlag(p, currency, r);
  // The translucent frame is inset by half a pixel so that the one-pixel line falls on pixel
  // centres.
  p.setPen(QColor(0, 0, 0, 60));
  p.setBrush(Qt::NoBrush);
  p.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
  p.end();
  return QPixmap::fromImage(image);
}

QPixmap ArrowPicture(bool rise, QSize size) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const double w = size.width(), h = size.height();
  QPolygonF arrow;
  if (rise) {
    // Rise: apex at the top centre and base along the bottom. Fall: the same shape mirrored
    // vertically.
    arrow << QPointF(w / 2, 0) << QPointF(w, h) << QPointF(0, h);
  } else {
    arrow << QPointF(0, 0) << QPointF(w, 0) << QPointF(w / 2, h);
  }
  p.setPen(Qt::NoPen);
  p.setBrush(rise ? QColor(Qt::red) : QColor(0, 128, 0));
  p.drawPolygon(arrow);
  p.end();
  return QPixmap::fromImage(image);
}
