#pragma once
// Key comparison on the quote path (symbols, bill and account numbers): ASCII letters without
// regard to case, every other byte exactly, as SameText does, but inline and word-wise, so
// that scanning a few hundred bills per quote stays cheap.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace keycompare_detail {

template <class Word>
bool SameWord(const char* a, const char* b) {
  Word x;
  Word y;
  std::memcpy(&x, a, sizeof x);
  std::memcpy(&y, b, sizeof y);
  return x == y;
}

}  // namespace keycompare_detail

inline bool SameKey(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  const std::size_t size = a.size();
  if (size == 0) return true;
  // Most keys that differ differ in their first byte; bytes equal without regard to case
  // differ at most in bit 0x20.
  if (((a[0] ^ b[0]) & ~0x20) != 0) return false;
  std::size_t i = 0;
  // Identical stretches pass a word at a time; where the bytes differ, they are looked at one
  // by one.
  while (i + 8 <= size && keycompare_detail::SameWord<std::uint64_t>(a.data() + i, b.data() + i)) i += 8;
  if (i + 4 <= size && keycompare_detail::SameWord<std::uint32_t>(a.data() + i, b.data() + i)) i += 4;
  for (; i < size; ++i) {
    const char x = a[i];
    const char y = b[i];
    if (x == y) continue;
    // Two bytes differing only in bit 0x20 are the same letter in two cases.
    const char lower = static_cast<char>(x | 0x20);
    if ((x ^ y) != 0x20 || lower < 'a' || lower > 'z') return false;
  }
  return true;
}

// A symbol a quote can name (at most 8 bytes, no zero byte) as one number with ASCII letters
// in lower case, so that equal numbers are equal keys for SameKey; false for a symbol no
// quote can name.
inline bool PackQuoteSymbol(std::string_view symbol, std::uint64_t& key) {
  if (symbol.size() > sizeof key) return false;
  unsigned char bytes[sizeof key] = {};
  for (std::size_t i = 0; i < symbol.size(); ++i) {
    const auto c = static_cast<unsigned char>(symbol[i]);
    if (c == 0) return false;
    bytes[i] = c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c | 0x20) : c;
  }
  std::memcpy(&key, bytes, sizeof key);
  return true;
}

// Packed quote symbols to small non-negative numbers (list positions): open addressing in a
// power-of-two table, so that a lookup costs a multiplication and a probe or two.
class TPackedSymbolMap {
 public:
  void Clear() {
    slots_.assign(kInitialSlots, TSlot{});
    used_ = 0;
  }
  // Keeps the first value given for a key.
  void TryAdd(std::uint64_t key, int value) {
    if (slots_.empty()) Clear();
    if (2 * (used_ + 1) > slots_.size()) Grow();
    TSlot& slot = slots_[Probe(key)];
    if (slot.Value >= 0) return;
    slot = TSlot{key, value};
    ++used_;
  }
  // The value of the key, -1 when absent.
  int Find(std::uint64_t key) const { return slots_.empty() ? -1 : slots_[Probe(key)].Value; }

 private:
  struct TSlot {
    std::uint64_t Key = 0;
    int Value = -1;  // -1: empty
  };
  static constexpr std::size_t kInitialSlots = 64;
  // The key's slot, or the empty slot where it would go.
  std::size_t Probe(std::uint64_t key) const {
    const std::size_t mask = slots_.size() - 1;
    std::size_t at = static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ULL) >> 32) & mask;
    while (slots_[at].Value >= 0 && slots_[at].Key != key) at = (at + 1) & mask;
    return at;
  }
  void Grow() {
    std::vector<TSlot> old(slots_.size() * 2);
    old.swap(slots_);
    used_ = 0;
    for (const TSlot& slot : old)
      if (slot.Value >= 0) TryAdd(slot.Key, slot.Value);
  }
  std::vector<TSlot> slots_;
  std::size_t used_ = 0;
};
