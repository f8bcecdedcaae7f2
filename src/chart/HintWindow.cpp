/*
 * Provides a frameless, always-on-top tool window whose flat title strip holds a close button at
 * the right, above a list box. shown_ tracks visibility: ShowHint sets it, while both the close
 * button and a close from the window system clear it and hide the window instead of closing it.
 * Dragging the title strip moves the window through the event filter.
 */
#include "chart/HintWindow.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "chart/FlatGP.h"
#include "chart/GListBox.h"
#include "chart/GPSpeedButton.h"
#include "views/UViewColors.h"

THintWin::THintWin(QWidget* parent) : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("HintWin"));
  setAutoFillBackground(true);
  QPalette colours = palette();
  colours.setColor(QPalette::Window, ColorFromTColor(8882055));
  setPalette(colours);
  setFont(QFont(QStringLiteral("宋体"), 9));
  Title = new TFlatGP(this);
  Title->setObjectName(QStringLiteral("Title"));
  Title->setFixedHeight(22);
  Title->EdgeBorders = {false, false, false, true};
  SPB21 = new TGPSpeedButton(Title);
  SPB21->setObjectName(QStringLiteral("SPB21"));
  SPB21->setText(QStringLiteral("×"));
  SPB21->setFixedSize(20, 20);
  auto* titleLayout = new QHBoxLayout(Title);
  titleLayout->setContentsMargins(0, 0, 1, 1);
  titleLayout->addStretch(1);
  titleLayout->addWidget(SPB21);
  Memo1 = new TGListBox(this);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(Title);
  layout->addWidget(Memo1, 1);
  resize(135, 215);
  Title->installEventFilter(this);
  connect(SPB21, &QToolButton::clicked, this, [this] {
    hide();
    shown_ = false;
    // The callback runs after the window is already hidden and shown_ is cleared.
    if (OnCloseButton) OnCloseButton(this);
  });
}

void THintWin::ShowHint() {
  show();
  raise();
  shown_ = true;
}

void THintWin::closeEvent(QCloseEvent* event) {
  shown_ = false;
  hide();
  // Ignoring the event keeps the widget from closing; the window only hides.
  event->ignore();
}

bool THintWin::eventFilter(QObject* watched, QEvent* event) {
  // The title bar moves the window.
  if (watched == Title) {
    if (event->type() == QEvent::MouseButtonPress) {
      // The press stores the cursor's offset from the window's top-left corner. A negative x means
      // no drag is in progress.
      dragFrom_ = static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - frameGeometry().topLeft();
      return true;
    }
    if (event->type() == QEvent::MouseMove && dragFrom_.x() >= 0) {
      move(static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - dragFrom_);
      return true;
    }
    // The release is not consumed, so the title strip still receives it.
    if (event->type() == QEvent::MouseButtonRelease) dragFrom_ = QPoint(-1, -1);
  }
  return QWidget::eventFilter(watched, event);
}
