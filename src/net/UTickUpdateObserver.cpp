/*
 * Forwards each quote to OnTickUpdate, if set, under the observer's lock.
 */
#include "net/UTickUpdateObserver.h"

void TTickUpdateObserver::TickUpdate(const TQuoteRecord& quote) {
  if (!OnTickUpdate) return;
  TCollectionLock lock(*this);
  OnTickUpdate(this, quote);
}
