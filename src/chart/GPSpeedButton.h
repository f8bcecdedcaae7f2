#pragma once
// The flat tool button of the chart's small windows.
#include <QToolButton>

class TGPSpeedButton : public QToolButton {
  Q_OBJECT

 public:
  explicit TGPSpeedButton(QWidget* parent = nullptr) : QToolButton(parent) {
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
  }
};
