#pragma once
// The bills of an order list grouped by symbol and customer, for the quote path: a quote
// visits only its own symbol's bills, and each group keeps the sum of its bills' floating
// results as the last visit left it, so the account can add up a few groups instead of
// every bill.
//
// The groups are built from the list's items and rebuilt when the list's items change
// (TCollectionEx::Generation) or after Invalidate. A bill's Symbol and CustId are read when
// the groups are built: change them only through a merge (which recomputes the bill and
// invalidates the groups) or by adding the bill anew.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/UKeyCompare.h"

class TCollectionEx;
class TCustBillItem;

class TBillIndex {
 public:
  struct TGroup {
    int Customer = 0;                   // index into the customers seen
    std::vector<TCustBillItem*> Bills;  // in list order
    double Floating = 0.0;              // sum of the bills' MTMpl, in list order
    int NextOfSymbol = -1;              // the next group of the same symbol
  };

  void Invalidate() { built_ = false; }
  // Rebuilds the groups when they are out of date with the list.
  void Refresh(const TCollectionEx& bills);
  // The first group of the symbol (any case), -1 when no bill has it; follow NextOfSymbol.
  int FirstGroupOf(std::string_view symbol) const;
  TGroup& Group(int index) { return groups_[static_cast<std::size_t>(index)]; }
  // Sum of the Floating of the customer's groups (CustId in any case).
  double FloatingOf(std::string_view custId) const;

 private:
  // The customer's index among those seen (CustId in any case), -1 when none.
  int CustomerIndex(std::string_view custId) const;

  bool built_ = false;
  std::vector<std::string> customers_;
  std::uint64_t generation_ = 0;
  std::vector<TGroup> groups_;
  TPackedSymbolMap firstGroup_;
};
