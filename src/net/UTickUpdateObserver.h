#pragma once
// Lets a form receive the quote fan-out as a notification: register one of these with the
// quote store instead of a collection.
#include <functional>

#include "core/UCollectionEx.h"
#include "model/UQuoteRecord.h"

class TTickUpdateObserver : public TCollectionEx {
 public:
  using TTickUpdateEvent = std::function<void(TTickUpdateObserver* sender, const TQuoteRecord& quote)>;

  // Clear it (outside its own call) before removing the observer from the store.
  TTickUpdateEvent OnTickUpdate;

  // Raises OnTickUpdate under the observer's lock.
  void TickUpdate(const TQuoteRecord& quote) override;
};
