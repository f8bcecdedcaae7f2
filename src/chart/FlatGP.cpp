/*
 * Paints and drives the flat caption panel. Each paint builds a transparent off-screen image in
 * layers and copies it to the widget in one draw: background, glyph, gradient, edges, focus
 * rectangle, then caption. Entering and leaving set the hover flag, which picks the background
 * colour. A left press released inside the panel, or Space/Return/Enter, ends in Click. When
 * ModalResult is non-zero, Click closes the nearest enclosing dialog with it.
 */
#include "chart/FlatGP.h"

#include <QDialog>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

// Defaults are a 185×41 size, focus by both tab and click, and hover attribute so enter and leave
// are tracked.
TFlatGP::TFlatGP(QWidget* parent) : QWidget(parent) {
  resize(185, 41);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_Hover);
}

// Delegates to the parent-only constructor first, so the size and focus defaults apply before the
// caption and result are set.
TFlatGP::TFlatGP(const QString& caption, int modalResult, QWidget* parent) : TFlatGP(parent) {
  caption_ = caption;
  ModalResult = modalResult;
}

void TFlatGP::setCaption(const QString& caption) {
  caption_ = caption;
  update();
}

QSize TFlatGP::sizeHint() const {
  const QFontMetrics metrics(font());
  // The width is never under 75 pixels; otherwise it is the caption's advance plus 12 on each
  // side. A 40-pixel caption gives 64, raised to 75; a 90-pixel one gives 114.
  return QSize(std::max(75, metrics.horizontalAdvance(caption_) + 24), metrics.height() + 10);
}

void TFlatGP::paintEvent(QPaintEvent*) {
  QImage buffer(size(), QImage::Format_ARGB32_Premultiplied);
  buffer.fill(Qt::transparent);
  QPainter p(&buffer);
  const QRect r = rect();
  // The background is skipped only when Transparent is set and the mouse is away; a hovered
  // transparent panel still fills with ColorShadow.
  if (!(Transparent && !hot_)) {
    const QColor fill = hot_ ? ColorFromTColor(ColorShadow) : palette().color(QPalette::Button);
    if (Round) {
      p.setRenderHint(QPainter::Antialiasing);
      QPainterPath path;
      // The half-pixel inset keeps the antialiased rounded edge inside the widget; antialiasing is
      // switched off again so the later fills are drawn without it.
      path.addRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
      p.fillPath(path, fill);
      p.setRenderHint(QPainter::Antialiasing, false);
    } else {
      p.fillRect(r, fill);
    }
  }
  if (!Glyph.isNull()) {
    // ImageWidth and ImageHeight are refreshed from the glyph at each paint, not when Glyph is
    // assigned.
    ImageWidth = Glyph.width();
    ImageHeight = Glyph.height();
    if (Stretch)
      p.drawImage(r, Glyph);
    else
      p.drawImage(1, 1, Glyph);
  }
  // The gradient covers the background and glyph. It runs from BeginColor at the FlatX edge to
  // OverColor at the opposite edge.
  if (FlatStyle == TFlatStyle::fsColor) {
    QLinearGradient gradient;
    switch (FlatX) {
      case TFlatX::FxTop: gradient = QLinearGradient(0, 0, 0, r.height()); break;
      case TFlatX::FxBottom: gradient = QLinearGradient(0, r.height(), 0, 0); break;
      case TFlatX::FxLeft: gradient = QLinearGradient(0, 0, r.width(), 0); break;
      case TFlatX::FxRight: gradient = QLinearGradient(r.width(), 0, 0, 0); break;
    }
    gradient.setColorAt(0, ColorFromTColor(BeginColor));
    gradient.setColorAt(1, ColorFromTColor(OverColor));
    p.fillRect(r, gradient);
  }
  p.setPen(ColorFromTColor(ColorBorder));
  // A rounded outline is drawn only when all four edges are on; with Round and any edge off, the
  // enabled edges are drawn as straight lines.
  if (Round && EdgeBorders.All()) {
    p.setRenderHint(QPainter::Antialiasing);
    p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    p.setRenderHint(QPainter::Antialiasing, false);
  } else {
    if (EdgeBorders.Left) p.drawLine(r.topLeft(), r.bottomLeft());
    if (EdgeBorders.Top) p.drawLine(r.topLeft(), r.topRight());
    if (EdgeBorders.Right) p.drawLine(r.topRight(), r.bottomRight());
    if (EdgeBorders.Bottom) p.drawLine(r.bottomLeft(), r.bottomRight());
  }
  if (hasFocus()) {
    p.setPen(QPen(ColorFromTColor(ColorBorder), 1, Qt::DotLine));
    // Dotted focus rectangle inset by 2 pixels; the far sides use -3 because QRect's right and
    // bottom coordinates are inclusive.
    p.drawRect(r.adjusted(2, 2, -3, -3));
  }
  p.setFont(font());
  const QRect textRect = r.adjusted(4, 0, -4, 0);
  // Horizontal placement comes from Alignment; vertical centring and single-line layout are always
  // added.
  const int flags = static_cast<int>(Alignment) | Qt::AlignVCenter | Qt::TextSingleLine;
  if (isEnabled()) {
    p.setPen(palette().color(QPalette::ButtonText));
    p.drawText(textRect, flags, caption_);
  } else {
    p.setPen(palette().color(QPalette::Light));
    p.drawText(textRect.translated(1, 1), flags, caption_);
    p.setPen(palette().color(QPalette::Mid));
    p.drawText(textRect, flags, caption_);
  }
  p.end();
  QPainter(this).drawImage(0, 0, buffer);
}

void TFlatGP::enterEvent(QEnterEvent* event) {
  hot_ = true;
  update();
  QWidget::enterEvent(event);
}

void TFlatGP::leaveEvent(QEvent* event) {
  hot_ = false;
  update();
  QWidget::leaveEvent(event);
}

void TFlatGP::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) pressed_ = true;
  QWidget::mousePressEvent(event);
}

void TFlatGP::mouseReleaseEvent(QMouseEvent* event) {
  // A click needs the left press to have started on this panel and the release to land inside it;
  // releasing outside after dragging away cancels it.
  const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  pressed_ = false;
  if (click) Click();
  QWidget::mouseReleaseEvent(event);
}

void TFlatGP::keyPressEvent(QKeyEvent* event) {
  // These keys click at press time and are not passed on to the parent.
  if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    Click();
    return;
  }
  QWidget::keyPressEvent(event);
}

void TFlatGP::Click() {
  if (!isEnabled()) return;
  // The dialog's result is set before the ordinary click runs.
  if (ModalResult != 0) {
    // Walks up the parents to the nearest QDialog. clicked is emitted between setResult and done,
    // so handlers run while the dialog is still open. With no dialog ancestor the loop ends and
    // the plain emit below runs.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
      if (auto* dialog = qobject_cast<QDialog*>(w)) {
        dialog->setResult(ModalResult);
        emit clicked();
        dialog->done(ModalResult);
        return;
      }
  }
  emit clicked();
}
