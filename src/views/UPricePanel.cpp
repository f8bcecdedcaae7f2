/*
 * Builds a clickable frame that shows a heading above a price split into a smaller lead and a
 * larger tail, painted over a rounded vertical gradient. SetShading stores the two colours and
 * repaints, and ShowPrice runs SplitPrice and puts its two parts into the labels. A mouse release,
 * Space or Return all end in the OnClick callback, which does nothing until the owner assigns it.
 */
#include "views/UPricePanel.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "views/UDialogInput.h"

// The labels ignore the mouse, so every click reaches the frame itself. StrongFocus lets Tab and
// clicks give the panel focus, which the dotted ring in paintEvent then shows.
TPricePanel::TPricePanel(const TPricePanelNames& names, const QString& heading, QWidget* parent)
    : QFrame(parent), heading_(new QLabel(heading, this)), lead_(new QLabel(this)), tail_(new QLabel(this)) {
  setObjectName(names.Panel);
  heading_->setObjectName(names.Heading);
  lead_->setObjectName(names.Lead);
  tail_->setObjectName(names.Tail);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  setMinimumSize(120, 76);

  QPalette white = palette();
  white.setColor(QPalette::WindowText, Qt::white);
  for (QLabel* label : {heading_, lead_, tail_}) {
    label->setPalette(white);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  QFont headingFont(QStringLiteral("宋体"), 10, QFont::Bold);
  heading_->setFont(headingFont);
  heading_->setAlignment(Qt::AlignCenter);
  lead_->setFont(QFont(QStringLiteral("Arial"), 16, QFont::Bold));
  tail_->setFont(QFont(QStringLiteral("Arial"), 26, QFont::Bold));
  lead_->setAlignment(Qt::AlignRight | Qt::AlignBottom);
  tail_->setAlignment(Qt::AlignLeft | Qt::AlignBottom);

  // Stretches on both sides keep lead and tail together and centred. The lead is right-aligned and
  // the tail left-aligned, so they meet along their bottoms.
  auto* price = new QHBoxLayout;
  price->setSpacing(1);
  price->addStretch();
  price->addWidget(lead_);
  price->addWidget(tail_);
  price->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 4, 6, 4);
  layout->addStretch();
  layout->addWidget(heading_);
  layout->addLayout(price);
  layout->addStretch();
}

void TPricePanel::SetShading(TColor top, TColor bottom) {
  top_ = top;
  bottom_ = bottom;
  update();
}

void TPricePanel::ShowPrice(const std::string& priceText, int digit) {
  const TSplitPrice split = SplitPrice(priceText, digit);
  lead_->setText(split.Lead);
  tail_->setText(split.Tail);
}

void TPricePanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QLinearGradient shading(0, 0, 0, height());
  shading.setColorAt(0, ColorFromTColor(top_));
  shading.setColorAt(1, ColorFromTColor(bottom_));
  painter.setPen(ColorFromTColor(bottom_).darker(120));
  painter.setBrush(shading);
  // The half-pixel inset puts the 1-pixel border on pixel centres inside the widget. The border is
  // the bottom colour darkened by a factor of 120.
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
  if (hasFocus()) {
    painter.setPen(QPen(Qt::white, 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect()).adjusted(2.5, 2.5, -2.5, -2.5), 4, 4);
  }
}

void TPricePanel::mouseReleaseEvent(QMouseEvent* event) {
  // Fires only for a left release that is still inside the frame, so pressing and then dragging
  // out cancels the click.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && isEnabled() && OnClick) {
    OnClick(this);
  }
}

void TPricePanel::keyPressEvent(QKeyEvent* event) {
  if ((event->key() == Qt::Key_Space || event->key() == Qt::Key_Return) && OnClick) {
    OnClick(this);
    return;
  }
  QFrame::keyPressEvent(event);
}
