/*
 * Write appends when the position is at the end and otherwise overwrites in place, growing only by
 * what passes the end: 10 bytes, position 8, 4 written gives size 12. Read copies only when enough
 * bytes remain.
 */
#include "core/UMemoryStream.h"

#include <cstring>

void TMemoryStream::Write(const void* data, std::size_t count) {
  if (count == 0) return;
  if (position_ == bytes_.size()) {
    bytes_.append(static_cast<const char*>(data), count);
  } else {
    if (position_ + count > bytes_.size()) bytes_.resize(position_ + count);
    std::memcpy(bytes_.data() + position_, data, count);
  }
  position_ += count;
}

bool TMemoryStream::Read(void* data, std::size_t count) {
  if (count > Remaining()) return false;
  if (count > 0) std::memcpy(data, bytes_.data() + position_, count);
  position_ += count;
  return true;
}
