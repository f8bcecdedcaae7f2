#pragma once
// Key comparison on the quote path (symbols, bill and account numbers): ASCII letters without
// regard to case, every other byte exactly, as SameText does, but inline and word-wise, so
// that scanning a few hundred bills per quote stays cheap.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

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
