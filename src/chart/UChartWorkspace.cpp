/*
 * Saves and restores the chart tabs as a small tab-separated text file. It also keeps each product
 * and period's drawings text, cached in memory and read lazily from its own file. Put only changes
 * memory and notes the file, and Save writes just the entries put during this run. FromText keeps
 * a tab line only when the symbol is short enough, both periods are named, and fewer than five
 * tabs are stored.
 */
#include "chart/UChartWorkspace.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "chart/UfrmStockChart.h"
#include "core/ToolsUtils.h"
#include "core/USafeFile.h"

namespace {

constexpr const char* kWorkspaceMagic = "VorantChartWorkspace 1";
// Files larger than these caps are not loaded.
constexpr std::uintmax_t kMaxWorkspaceSize = 64 * 1024;
constexpr std::uintmax_t kMaxDrawingsSize = 4 * 1024 * 1024;
constexpr std::size_t kMaxTabs = 5;
constexpr std::size_t kMaxSymbolLength = 31;

bool KnownPeriod(int minutes) { return !ChartPeriodName(minutes).empty(); }

}  // namespace

std::string TChartDrawingStore::Key(const std::string& symbol, int period) {
  // The symbol is upper-cased, so symbols differing only in case share one entry.
  return UpperCase(symbol) + "\t" + std::to_string(period);
}

std::string TChartDrawingStore::FileOf(const std::string& symbol, int period) const {
  std::string name;
  for (char c : symbol) {
    // Each byte is upper-cased before the test. For example, "es.z" with period 30 becomes
    // "ES%2EZ_30.drw": "%%%02X" writes '%' and two hex digits, which hex[4] holds with its
    // terminator.
    const auto u = static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(c)));
    if (std::isalnum(u) || u == '-' || u == '_') {
      name += static_cast<char>(u);
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", u);
      name += hex;
    }
  }
  return JoinPath({Folder, name + "_" + std::to_string(period) + ".drw"});
}

bool TChartDrawingStore::Get(const std::string& symbol, int period, std::string& text) {
  const std::string key = Key(symbol, period);
  // Memory is searched first, so text put in this run wins over the file.
  if (auto it = texts_.find(key); it != texts_.end()) {
    text = it->second;
    return true;
  }
  if (Folder.empty()) return false;
  std::string bytes;
  // A missing, unreadable or oversized file leaves nothing cached, so the next Get tries the file
  // again.
  if (ReadFileBounded(FileOf(symbol, period), kMaxDrawingsSize, bytes) != TFileRead::Ok) return false;
  texts_[key] = bytes;
  text = bytes;
  return true;
}

void TChartDrawingStore::Put(const std::string& symbol, int period, const std::string& text) {
  const std::string key = Key(symbol, period);
  texts_[key] = text;
  // Only entries put here are written by Save. Entries that were only read are never rewritten.
  files_[key] = FileOf(symbol, period);
}

bool TChartDrawingStore::Save(std::string& error) const {
  if (Folder.empty()) return true;
  // A directory that cannot be made shows up as a failed write below.
  std::error_code ignored;
  std::filesystem::create_directories(Folder, ignored);
  bool ok = true;
  for (const auto& [key, file] : files_) {
    // A failure does not stop the loop, and error names only the last file that failed.
    if (!WriteFileAtomically(file, texts_.at(key))) {
      error = "cannot write " + file;
      ok = false;
    }
  }
  return ok;
}

std::string TChartWorkspace::ToText() const {
  std::ostringstream out;
  out << kWorkspaceMagic << "\n";
  // One line per tab holds "tab", symbol, period and shown period, the four fields FromText
  // expects.
  for (const TChartTabState& tab : Tabs) out << "tab\t" << tab.Symbol << '\t' << tab.Period << '\t' << tab.ShownPeriod << "\n";
  out << "active\t" << Active << "\n";
  return out.str();
}

bool TChartWorkspace::FromText(const std::string& text, std::string& error) {
  // Reset first, so a rejected text leaves no tabs and Active 0.
  Tabs.clear();
  Active = 0;
  std::istringstream in(text);
  std::string line;
  if (!std::getline(in, line) || Trim(line) != kWorkspaceMagic) {
    error = "not a chart workspace";
    return false;
  }
  while (std::getline(in, line)) {
    TStringList fields;
    SplitText(Trim(line), "\t", fields, false);
    // Fields that are not numbers become -1.
    const int period = fields.size() == 4 ? StrToIntDef(fields[2], -1) : -1;
    const int shown = fields.size() == 4 ? StrToIntDef(fields[3], -1) : -1;
    if (fields.size() == 4 && fields[0] == "tab" && !fields[1].empty() && fields[1].size() <= kMaxSymbolLength &&
        KnownPeriod(period) && KnownPeriod(shown) && Tabs.size() < kMaxTabs) {
      Tabs.push_back({fields[1], period, shown});
    } else if (fields.size() == 2 && fields[0] == "active") {
      Active = StrToIntDef(fields[1], 0);
    } else if (!Trim(line).empty()) {
      // Only the last skipped line stays in error, and the result is still true.
      error = "chart workspace line skipped: " + line.substr(0, 80);
    }
  }
  // For example, Active 3 with two tabs falls back to 0.
  if (Active < 0 || Active >= static_cast<int>(Tabs.size())) Active = 0;
  return true;
}

bool TChartWorkspace::Save(const std::string& file, std::string& error) const {
  if (WriteFileAtomically(file, ToText())) return true;
  error = "cannot write " + file;
  return false;
}

bool TChartWorkspace::Load(const std::string& file, std::string& error) {
  std::string bytes;
  switch (ReadFileBounded(file, kMaxWorkspaceSize, bytes)) {
    case TFileRead::Ok: return FromText(bytes, error);
    case TFileRead::TooLarge: error = "chart workspace too large: " + file; return false;
    // A missing or unreadable file gives false and leaves error unset.
    default: return false;  // none yet
  }
}
