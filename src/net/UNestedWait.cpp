/*
 * Runs a QEventLoop bounded by an optional single-shot timer; woken_ is set before quitting, so an
 * earlier Wake makes Run return at once.
 */
#include "net/UNestedWait.h"

#include <QTimer>

bool TNestedWait::Run(int timeoutMs) {
  if (woken_) return true;
  QTimer timer;
  if (timeoutMs >= 0) {
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &loop_, &QEventLoop::quit);
    timer.start(timeoutMs);
  }
  loop_.exec(QEventLoop::AllEvents);
  return woken_;
}

void TNestedWait::Wake() {
  woken_ = true;
  loop_.quit();
}
