#pragma once
// Key comparison on the quote path (symbols, bill and account numbers): ASCII letters without
// regard to case, every other byte exactly, as SameText does, but inline, so that scanning a few
// hundred bills per quote costs no calls.
#include <cstddef>
#include <string_view>

inline bool SameKey(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const char x = a[i];
    const char y = b[i];
    if (x == y) continue;
    // Two bytes differing only in bit 0x20 are the same letter in two cases.
    const char lower = static_cast<char>(x | 0x20);
    if ((x ^ y) != 0x20 || lower < 'a' || lower > 'z') return false;
  }
  return true;
}
