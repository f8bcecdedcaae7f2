#pragma once
// The views' pictures: SVG files of ours compiled into the program, rendered sharp at the
// screen's scale and kept once rendered.
#include <QPixmap>
#include <QSize>
#include <QString>

// name: "arrow_up", "arrow_down", "chart", "news", "tick_up", "tick_down".
// An unknown name gives a null pixmap.
QPixmap ViewPicture(const QString& name, QSize size, qreal devicePixelRatio = 1.0);
