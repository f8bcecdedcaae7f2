/*
 * Implements the fixed-capacity series and the list that owns series. Every count passes through
 * HeldCount, so copying Count values stays inside the kSeriesCapacity buffer. Series are held by
 * unique_ptr, so their addresses survive later Adds. List versions come from one process-wide
 * atomic counter, so no two lists share one.
 */
#include "formula/bian.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

#include "formula/FormulaText.h"

namespace {
// For example, -3 gives 0 and 25000 gives 20000.
int HeldCount(int count) { return std::clamp(count, 0, kSeriesCapacity); }

std::uint64_t NextListVersion() {
  static std::atomic<std::uint64_t> last{0};
  return ++last;
}
}  // namespace

TSeriesValues::TSeriesValues()
    : values_(static_cast<double*>(std::calloc(kSeriesCapacity, sizeof(double)))), view_(values_.get()) {
  // calloc reports failure with null rather than throwing, so this turns it into the usual
  // allocation exception.
  if (!values_) throw std::bad_alloc();
}

void TSeriesValues::TFree::operator()(double* values) const { std::free(values); }

Tbian::Tbian(const std::string& name, int count) : Name(AsciiLowerCase(name)), Count(HeldCount(count)) {}

void Tbian::Assign(const Tbian& other) {
  if (&other == this) return;
  Name = other.Name;
  Count = other.Count;
  // Copies through Values, so a borrowed buffer on either side is what gets read or written.
  std::copy_n(other.Values.begin(), Count, Values.begin());
}

void Tbian::Fill(const double* values, int count) {
  Count = HeldCount(count);
  std::copy_n(values, Count, Values.begin());
}

void Tbian::SetCount(int count) { Count = HeldCount(count); }

int Tbian::IndexOfValue(double value) const {
  const auto end = Values.begin() + Count;
  const auto found = std::lower_bound(Values.begin(), end, value);
  return found != end && *found == value ? static_cast<int>(found - Values.begin()) : -1;
}

Tbian* TSeriesList::Find(std::string_view name) const {
  for (const auto& item : items_)
    if (item->Name == name) return item.get();
  return nullptr;
}

TSeriesList::TSeriesList() : version_(NextListVersion()) {}

Tbian& TSeriesList::Add(const std::string& name, int count) {
  items_.push_back(std::make_unique<Tbian>(name, count));
  version_ = NextListVersion();
  return *items_.back();
}

void TSeriesList::Clear() {
  items_.clear();
  version_ = NextListVersion();
}
