#pragma once
// The message slots of the request channel: one per request waiting for its response.
#include <array>
#include <cstdint>
#include <string>

class TNestedWait;

constexpr int kMessagePoolSize = 100;

struct TMessageSlot {
  bool InUse = false;
  bool Done = false;
  // The request id on the wire: unique among pending requests, never 0.
  std::uint32_t Id = 0;
  // The whole response, header included.
  std::string Buffer;
  // The wait of the request using the slot, woken by its response or by the link's end.
  TNestedWait* Wait = nullptr;
  // Set when the link ended before the response came: the socket error it ended with.
  int LinkError = 0;
};

class TMessagePool {
 public:
  // Takes the first free slot after the cursor, then from slot 0 up to the cursor (the slot
  // at the cursor itself is skipped); gives it a fresh id and makes it the cursor. −1 and a
  // log line when none is free. The slot is pending from here until Release.
  int Allocate();
  void Release(int index);
  // The pending slot whose request carries the id, or nullptr; a slot failed by the link's
  // end takes no answer.
  TMessageSlot* FindPending(std::uint32_t id);
  // Fails every slot still waiting for its response with the link's error and wakes its wait.
  void FailPending(int linkError);
  TMessageSlot& operator[](int index) { return slots_[static_cast<std::size_t>(index)]; }
  int Cursor() const { return cursor_; }

 private:
  int Take(int index);

  std::array<TMessageSlot, kMessagePoolSize> slots_;
  int cursor_ = 0;
  std::uint32_t sequence_ = 0;
};
