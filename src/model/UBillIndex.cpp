/*
 * Builds the symbol-and-customer groups in one pass over the list and answers lookups from them.
 * Refresh maps each bill's CustId to a customer index by linear search. It then finds or appends
 * the group for the pair of packed symbol and customer by following the NextOfSymbol chain that
 * starts at firstGroup_. FloatingOf sums the stored group totals of one customer without visiting
 * the bills.
 */
#include "model/UBillIndex.h"

#include "core/UCollectionEx.h"
#include "model/UCustBillItem.h"
#include "model/UKeyCompare.h"

namespace {
// The key of the bills no quote can name: packed symbols hold letters in lower case only.
constexpr std::uint64_t kUnquotable = 0x4141414141414141;  // "AAAAAAAA"
}  // namespace

int TBillIndex::CustomerIndex(std::string_view custId) const {
  for (std::size_t k = 0; k < customers_.size(); ++k)
    if (SameKey(customers_[k], custId)) return static_cast<int>(k);
  return -1;
}

void TBillIndex::Refresh(const TCollectionEx& bills) {
  // Skips the rebuild while the list's generation matches the one the last build saw; Invalidate
  // clears built_ to force a rebuild even then.
  if (built_ && generation_ == bills.Generation()) return;
  groups_.clear();
  firstGroup_.Clear();
  customers_.clear();
  for (int i = 0; i < bills.Count(); ++i) {
    auto* bill = static_cast<TCustBillItem*>(bills.Items(i));
    std::uint64_t key = 0;
    if (!PackQuoteSymbol(bill->Symbol, key)) key = kUnquotable;  // still counted in FloatingOf
    int customer = CustomerIndex(bill->CustId);
    if (customer < 0) {
      customer = static_cast<int>(customers_.size());
      customers_.push_back(bill->CustId);
    }
    int index = firstGroup_.Find(key);
    int last = -1;
    // Walks the symbol's chain until it reaches the customer's group; last ends on the chain's
    // tail, so a new group can be linked after it.
    while (index >= 0 && Group(index).Customer != customer) {
      last = index;
      index = Group(index).NextOfSymbol;
    }
    if (index < 0) {
      index = static_cast<int>(groups_.size());
      groups_.push_back(TGroup{customer, {}, 0.0, -1});
      if (last >= 0)
        Group(last).NextOfSymbol = index;
      else
        firstGroup_.TryAdd(key, index);
    }
    Group(index).Bills.push_back(bill);
    Group(index).Floating += bill->MTMpl;
  }
  built_ = true;
  generation_ = bills.Generation();
}

int TBillIndex::FirstGroupOf(std::string_view symbol) const {
  std::uint64_t key = 0;
  if (!PackQuoteSymbol(symbol, key)) return -1;
  return firstGroup_.Find(key);
}

double TBillIndex::FloatingOf(std::string_view custId) const {
  const int customer = CustomerIndex(custId);
  double floating = 0.0;
  for (const TGroup& group : groups_)
    if (group.Customer == customer) floating += group.Floating;
  return floating;
}
