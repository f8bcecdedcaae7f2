#pragma once
// What the chart area keeps between runs: the open tabs with their products and periods, and
// the user's drawings per product and period.
#include <map>
#include <string>
#include <vector>

// Drawings (the chart control's drawings text) per product and period; entries not in memory
// are read from the folder on first use.
class TChartDrawingStore {
 public:
  std::string Folder;  // empty: kept for this run only

  bool Get(const std::string& symbol, int period, std::string& text);
  void Put(const std::string& symbol, int period, const std::string& text);
  // Writes every entry of this run to its own file, each replaced atomically.
  bool Save(std::string& error) const;
  // The file of one product and period: only letters, digits, '.', '-' and '_' of the symbol
  // reach the name, anything else is hex-escaped, so a symbol never leaves the folder.
  std::string FileOf(const std::string& symbol, int period) const;

 private:
  static std::string Key(const std::string& symbol, int period);
  std::map<std::string, std::string> texts_;
  std::map<std::string, std::string> files_;  // key -> file name
};

struct TChartTabState {
  std::string Symbol;
  int Period = 30;      // the period the tab was opened with
  int ShownPeriod = 30;  // the period it shows
  bool operator==(const TChartTabState&) const = default;
};

struct TChartWorkspace {
  std::vector<TChartTabState> Tabs;
  int Active = 0;

  std::string ToText() const;
  // Reads what it can: lines that are not a valid tab are skipped and named in `error`; false
  // only when the file is missing, unreadable or not a workspace.
  bool FromText(const std::string& text, std::string& error);
  bool Save(const std::string& file, std::string& error) const;
  bool Load(const std::string& file, std::string& error);
};
