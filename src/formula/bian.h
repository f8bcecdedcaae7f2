#pragma once
// One named data series of a formula object, and the ordered list of such series that holds
// a formula object's inputs or results.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Values a series can hold; the data feed keeps every series one below.
constexpr int kSeriesCapacity = 20000;
constexpr int kMaxBarCount = kSeriesCapacity - 1;
// Marks a value that is not there (charts skip it when scaling).
constexpr double kEmptyValue = -10000000.0;

// The fixed storage of a series: kSeriesCapacity values, zero at first. Taken from the system
// as zero pages, so a series costs memory only for the bars it is given. A running program may
// lend a series another buffer of the same capacity for a while (Borrow) and take it back
// (Restore); the series' own values stay untouched meanwhile.
class TSeriesValues {
 public:
  TSeriesValues();
  TSeriesValues(const TSeriesValues&) = delete;
  TSeriesValues& operator=(const TSeriesValues&) = delete;
  double* begin() { return view_; }
  const double* begin() const { return view_; }
  double* end() { return view_ + kSeriesCapacity; }
  const double* end() const { return view_ + kSeriesCapacity; }
  double* data() { return view_; }
  const double* data() const { return view_; }
  double& operator[](std::size_t i) { return view_[i]; }
  double operator[](std::size_t i) const { return view_[i]; }
  static constexpr std::size_t size() { return kSeriesCapacity; }

  // Reads and writes go to `values` (kSeriesCapacity of them) until Restore.
  void Borrow(double* values) { view_ = values; }
  void Restore() { view_ = values_.get(); }
  bool Borrowed() const { return view_ != values_.get(); }

 private:
  struct TFree {
    void operator()(double* values) const;
  };
  std::unique_ptr<double[], TFree> values_;
  double* view_;
};

class Tbian {
 public:
  // Lower-case name; the values start at zero and the capacity never changes.
  Tbian(const std::string& name, int count);

  // Name, count and the first Count values of the other series.
  void Assign(const Tbian& other);
  // Count and values from an array; a count beyond the capacity is cut to it.
  void Fill(const double* values, int count);
  // Sets the count, held to 0 … capacity; values beyond the old count stay as they were.
  void SetCount(int count);
  // Binary search among the first Count values, which must ascend; -1 when absent.
  int IndexOfValue(double value) const;

  double* Data() { return Values.data(); }
  const double* Data() const { return Values.data(); }

  std::string Name;
  int Count = 0;
  TSeriesValues Values;
};

// Series in insertion order, found by their lower-case name; owns them.
class TSeriesList {
 public:
  TSeriesList();
  Tbian* Find(std::string_view name) const;
  Tbian& Add(const std::string& name, int count);
  void Clear();
  int Count() const { return static_cast<int>(items_.size()); }
  Tbian& operator[](int index) const { return *items_[static_cast<std::size_t>(index)]; }
  // Changes with every Add and Clear, never to a number any list had before: while it stays,
  // every name finds what it found, at the same address.
  std::uint64_t Version() const { return version_; }

 private:
  std::vector<std::unique_ptr<Tbian>> items_;
  std::uint64_t version_;
};
