#pragma once
// A list box that reports when it scrolls.
#include <QListWidget>
#include <QScrollBar>
#include <functional>

class TGListBox : public QListWidget {
  Q_OBJECT

 public:
  explicit TGListBox(QWidget* parent = nullptr) : QListWidget(parent) {
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int) {
      if (OnScroll) OnScroll(this);
    });
  }
  std::function<void(TGListBox* sender)> OnScroll;
};
