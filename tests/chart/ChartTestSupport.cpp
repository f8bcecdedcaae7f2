/*
 * Builds a test harness of one window holding a chart that is fed generated bars and painted once,
 * and adds helpers that act on the next modal window and share one loaded indicator library. The
 * mouse and key helpers send events straight to the chart, and Shot returns its painted back
 * buffer. OnNextModal must be armed before the call that opens a modal, because that call blocks
 * in the modal's own event loop.
 */
#include "ChartTestSupport.h"

#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cmath>

#include "chart/UIndicatorsCfg.h"

namespace charttest {

// Polls every 10 ms from a timer with no parent. Ticks that find no active modal do nothing. The
// first tick that finds one stops the timer and schedules its deletion before running act, so act
// runs only once, inside the modal's event loop.
void OnNextModal(const std::function<void(QWidget* modal)>& act) {
  auto* timer = new QTimer;
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, act] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return;
    timer->stop();
    timer->deleteLater();
    act(modal);
  });
  timer->start();
}

void SetFirstParameterInNextLibraryDialog(int row, const QString& value) {
  OnNextModal([row, value](QWidget* modal) {
    auto* dialog = qobject_cast<TfrmIndicatorsCfg*>(modal);
    ASSERT_NE(dialog, nullptr);
    dialog->grdInds->setCurrentCell(row, 0);
    dialog->ShowRow(row);
    dialog->grdParms->item(0, 1)->setText(value);
    QTest::mouseClick(dialog->Button5, Qt::LeftButton);
  });
}

TIndicators& ShippedLibrary() {
  // Built on the first call and shared by every later call, so callers that change the library
  // should work on a copy.
  static TIndicators* library = [] {
    auto* indicators = new TIndicators;
    indicators->LoadLibrary(std::string(VORANT_BIN_DIR) + "/Chart.ind");
    return indicators;
  }();
  return *library;
}

ChartFixture::ChartFixture(int bars, QSize size) : window(std::make_unique<QWidget>()) {
  auto* layout = new QVBoxLayout(window.get());
  layout->setContentsMargins(0, 0, 0, 0);
  chart = new TGP(window.get());
  layout->addWidget(chart);
  chart->OnMessage = [this](TGP*, const std::string& message) { messages.push_back(message); };
  chart->SetShowHint(true);
  window->resize(size);
  window->show();
  window->activateWindow();
  (void)QTest::qWaitForWindowActive(window.get());
  chart->setFocus();
  Feed(*chart, bars);
  Shot();
}

ChartFixture::~ChartFixture() = default;

void ChartFixture::Feed(TGP& target, int bars) {
  std::vector<double> columns[6];
  for (int i = 0; i < bars; ++i) {
    // Bar 0 gives close 100, open 99.4, high 100.4 and low 99.0. Odd bars open 0.6 above the close
    // instead of below it.
    const double close = 100 + 10 * std::sin(i / 15.0) + i * 0.05;
    const double open = i % 2 == 0 ? close - 0.6 : close + 0.6;
    columns[0].push_back(20240101 + i % 28);
    columns[1].push_back(i % 24 * 100);
    columns[2].push_back(open);
    columns[3].push_back(std::max(open, close) + 0.4);
    columns[4].push_back(std::min(open, close) - 0.4);
    columns[5].push_back(close);
  }
  const char* names[] = {"date", "time", "open", "high", "low", "close"};
  for (int k = 0; k < 6; ++k) target.SetSeries(names[k], columns[k].data(), bars, k == 5);
}

QImage ChartFixture::Shot() {
  chart->repaint();
  return chart->BackBuffer();
}

void ChartFixture::Press(QPoint at, Qt::MouseButton button) {
  QTest::mousePress(chart, button, Qt::NoModifier, at);
}

void ChartFixture::Move(QPoint to, Qt::MouseButtons buttons) {
  // QTest's move carries no buttons; a drag needs the event itself.
  QMouseEvent move(QEvent::MouseMove, QPointF(to), chart->mapToGlobal(QPointF(to)), Qt::NoButton, buttons,
                   Qt::NoModifier);
  QApplication::sendEvent(chart, &move);
}

void ChartFixture::Release(QPoint at, Qt::MouseButton button) {
  QTest::mouseRelease(chart, button, Qt::NoModifier, at);
}

void ChartFixture::Key(int key, Qt::KeyboardModifiers modifiers) {
  QTest::keyClick(chart, static_cast<Qt::Key>(key), modifiers);
}

}  // namespace charttest
