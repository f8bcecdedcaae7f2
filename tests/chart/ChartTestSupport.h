#pragma once
// A chart control on the offscreen platform with synthetic bars, and the mouse and keys that
// drive it.
#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "chart/GP.h"
#include "formula/FuncStr.h"

namespace charttest {

// Closes the next modal window that opens (a dialog or message box) after `act` ran on it.
void OnNextModal(const std::function<void(QWidget* modal)>& act);
// In the indicator library dialog that opens next: sets the first parameter of the library's
// row to `value` and confirms.
void SetFirstParameterInNextLibraryDialog(int row, const QString& value);

// The indicator library shipped with the program.
TIndicators& ShippedLibrary();

class ChartFixture {
 public:
  explicit ChartFixture(int bars = 300, QSize size = QSize(800, 500));
  ~ChartFixture();

  // Bars rising and falling in waves, "date"/"time" included.
  static void Feed(TGP& chart, int bars);
  // Paints now and returns what the user sees.
  QImage Shot();
  void Press(QPoint at, Qt::MouseButton button = Qt::LeftButton);
  void Move(QPoint to, Qt::MouseButtons buttons = Qt::LeftButton);
  void Release(QPoint at, Qt::MouseButton button = Qt::LeftButton);
  void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
  // The newest bar drawn at the right of the visible area.
  int RightBar() const { return chart->LeftBar() + chart->VisibleBars() - 1; }

  std::unique_ptr<QWidget> window;
  TGP* chart = nullptr;
  std::vector<std::string> messages;
};

}  // namespace charttest
