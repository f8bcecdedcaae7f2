#include "net/UMessagePool.h"

#include "core/USysDebugLog.h"
#include "net/UNestedWait.h"

namespace {

// An id is the slot number + 1 in its low 7 bits and a per-request sequence above them, so
// it is never 0 and a late answer to an earlier request on the same slot does not match.
constexpr int kSlotBits = 7;
constexpr std::uint32_t kSlotMask = (1u << kSlotBits) - 1;
static_assert(kMessagePoolSize < (1 << kSlotBits));

}  // namespace

int TMessagePool::Take(int index) {
  cursor_ = index;
  TMessageSlot& slot = slots_[static_cast<std::size_t>(index)];
  slot.InUse = true;
  slot.Done = false;
  slot.LinkError = 0;
  slot.Id = (++sequence_ << kSlotBits) | static_cast<std::uint32_t>(index + 1);
  return index;
}

int TMessagePool::Allocate() {
  for (int i = cursor_ + 1; i < kMessagePoolSize; ++i)
    if (!slots_[static_cast<std::size_t>(i)].InUse) return Take(i);
  for (int i = 0; i < cursor_; ++i)
    if (!slots_[static_cast<std::size_t>(i)].InUse) return Take(i);
  WriteLog("!!! Error TIPClientTrading Message pool to small");
  return -1;
}

void TMessagePool::Release(int index) {
  TMessageSlot& slot = slots_[static_cast<std::size_t>(index)];
  slot.InUse = false;
  slot.Done = false;
  slot.LinkError = 0;
  slot.Wait = nullptr;
}

void TMessagePool::FailPending(int linkError) {
  for (TMessageSlot& slot : slots_) {
    if (!slot.InUse || slot.Done || slot.LinkError != 0) continue;
    slot.LinkError = linkError;
    if (slot.Wait) slot.Wait->Wake();
  }
}

TMessageSlot* TMessagePool::FindPending(std::uint32_t id) {
  const std::uint32_t number = id & kSlotMask;
  if (number == 0 || number > kMessagePoolSize) return nullptr;
  TMessageSlot& slot = slots_[number - 1];
  return slot.InUse && slot.LinkError == 0 && slot.Id == id ? &slot : nullptr;
}
