/*
 * Paints a widget as 128 solid bands forming one colour gradient, or two when a mirror colour is
 * set, with an optional caption on top.
 */
#include "views/UShader.h"

#include <QPainter>
#include <cmath>

QColor ShaderBandColor(TColor from, TColor to, int band, int bands) {
  const QColor a = ColorFromTColor(from);
  const QColor b = ColorFromTColor(to);
  // t runs from 0 to 1, so band 0 is exactly `from` and the last band exactly `to`. With red going
  // 255→0 over 128 bands, band 64 gets 126. With one band or fewer, the result is `from`.
  const double t = bands > 1 ? static_cast<double>(band) / (bands - 1) : 0.0;
  auto mix = [t](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * t)); };
  return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()));
}

TShader::TShader(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

QColor TShader::BandColor(int band) const {
  if (!Mirrored()) return ShaderBandColor(FromColor, ToColor, band, kShaderBands);
  constexpr int kHalf = kShaderBands / 2;
  // Mirrored: bands 0..63 run from FromColor to ToColor, and 64..127 run across the mirror pair,
  // each over 64 steps.
  if (band < kHalf) return ShaderBandColor(FromColor, ToColor, band, kHalf);
  return ShaderBandColor(FromColorMirror, ToColorMirror, band - kHalf, kHalf);
}

void TShader::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRectF area = rect();
  const double length = Direction ? area.height() : area.width();
  for (int band = 0; band < kShaderBands; ++band) {
    // Band edges are fractional, so the bands share the whole length even when it is not a
    // multiple of 128.
    const double start = length * band / kShaderBands;
    const double end = length * (band + 1) / kShaderBands;
    const QRectF piece = Direction ? QRectF(0, start, area.width(), end - start)
                                   : QRectF(start, 0, end - start, area.height());
    painter.fillRect(piece, BandColor(band));
  }
  if (Caption.isEmpty()) return;
  painter.setFont(font());
  painter.setPen(palette().color(QPalette::WindowText));
  painter.drawText(rect(), static_cast<int>(Alignment | Qt::AlignVCenter | Qt::TextSingleLine), Caption);
}
