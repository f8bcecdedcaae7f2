#pragma once
// Waiting while the user interface stays alive: a nested event loop that ends as soon as
// Wake() is called or the time-out passes. Waits nest; an outer wait woken while an inner
// one runs returns right after the inner one does.
#include <QEventLoop>

class TNestedWait {
 public:
  TNestedWait() = default;
  TNestedWait(const TNestedWait&) = delete;
  TNestedWait& operator=(const TNestedWait&) = delete;

  // Runs the event loop until woken or until timeoutMs passed (no limit when negative);
  // true when woken. Returns at once when already woken.
  bool Run(int timeoutMs);
  void Wake();
  bool Woken() const { return woken_; }

 private:
  QEventLoop loop_;
  bool woken_ = false;
};
