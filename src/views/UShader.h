#pragma once
// TShader: a panel filled with a linear gradient of 128 bands between two colours, optionally
// mirrored (a second gradient over the second half), with a transparent caption.
#include <QString>
#include <QWidget>
#include <cstdint>

#include "views/UViewColors.h"

inline constexpr int kShaderBands = 128;
// FromColorMirror / ToColorMirror value meaning "no mirror".
inline constexpr TColor kShaderNoMirror = 0x1FFFFFFF;

// The colour of one band: each RGB channel interpolated between the ends and rounded.
QColor ShaderBandColor(TColor from, TColor to, int band, int bands);

class TShader : public QWidget {
 public:
  explicit TShader(QWidget* parent = nullptr);

  TColor FromColor = 0xFF0000;
  TColor ToColor = 0;
  TColor FromColorMirror = kShaderNoMirror;
  TColor ToColorMirror = kShaderNoMirror;
  // Kept for the form files; the painting does not use it.
  std::uint16_t Steps = 20;
  // False: bands run from left to right; true: from top to bottom.
  bool Direction = false;
  static QString Version() { return QStringLiteral("1.3.0.0"); }

  QString Caption;
  Qt::Alignment Alignment = Qt::AlignHCenter;

  // The colour of band `band` (0..127) as painted, mirror included.
  QColor BandColor(int band) const;
  bool Mirrored() const { return FromColorMirror != kShaderNoMirror; }

 protected:
  void paintEvent(QPaintEvent* event) override;
};
