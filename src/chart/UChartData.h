#pragma once
// The bars of one chart: the history from the chart-data server over a framed link of its own,
// continued from the live quotes of the chart's symbol.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/UChartWire.h"
#include "model/UQuoteRecord.h"
#include "net/UIPServer.h"

// One bar.
struct TChartData {
  double LastBid = 0.0;  // of the last quote merged into the bar; 0 for history bars
  double LastAsk = 0.0;
  std::uint32_t Time = 0;  // bar start, seconds since 1970
  double Open = 0.0;
  double Low = 0.0;
  double High = 0.0;
  double Close = 0.0;
  std::array<char, 8> Extra = {};  // kept from the history record, never read
};

// The chart control takes at most this many values per input series from a history load.
constexpr int kChartHandOverSize = 1501;
// Names of the input series a chart hands to its formula objects, in hand-over order.
inline constexpr std::array<const char*, 6> kChartSeriesNames = {"date", "time", "open",
                                                                 "high", "low",  "close"};

class TChartDataContainer {
 public:
  using TNotifyEvent = std::function<void(TChartDataContainer* sender)>;
  using TBarTickEvent = std::function<void(TChartDataContainer* sender, const TQuoteRecord& quote,
                                           bool newBar, TChartData* bar)>;

  TChartDataContainer();
  ~TChartDataContainer();
  TChartDataContainer(const TChartDataContainer&) = delete;
  TChartDataContainer& operator=(const TChartDataContainer&) = delete;

  std::string Symbol;            // trading symbol whose quotes extend the bars
  double DayStart = 7.0 / 24.0;  // time of day (fraction) at which a daily bar ends
  double DayEnd = 4.0 / 24.0;    // stored only

  // Link settings, copied into the link before each connect.
  std::string Host;
  std::int32_t Port = 0;
  TFirewallType FirewallType = TFirewallType::None;
  std::string FirewallHost;
  std::int32_t FirewallPort = 0;
  std::string FirewallUser;
  std::string FirewallPassword;
  int ConnectAttempts = 4;

  // Seconds since 1970 of the local wall clock (history older than five years is skipped);
  // tests replace it.
  std::function<std::int64_t()> Clock;

  TNotifyEvent OnHistoryLoaded;
  TBarTickEvent OnBarTick;

  // The last history request; its period is the container's period.
  void SetRequest(const char* record);  // kHistoryRecordSize bytes
  void SetRequest(const THistoryRecord& record);
  const THistoryRecord& Request() const { return request_; }
  std::int32_t Period() const { return request_.Period; }

  // Connects the link when needed and sends the request; false (silently: the chart stays
  // empty) when no connection could be made or the send failed.
  bool RequestHistory();
  // The same request again for bars already held (after the link came back): the reply is
  // merged into them instead of replacing them. False as for RequestHistory().
  bool RefreshHistory();
  // Whether the last reply was merged, and the bar times held before it was.
  bool LastReplyMerged() const { return lastMerged_; }
  const std::vector<std::uint32_t>& TimesBeforeMerge() const { return timesBeforeMerge_; }

  void ClearBars() { bars_.clear(); }
  int BarCount() const { return static_cast<int>(bars_.size()); }
  TChartData* Bar(int index);
  TChartData* LastBar() { return bars_.empty() ? nullptr : &bars_.back(); }

  // Merges one quote of the chart's symbol into the newest bar or starts a new bar.
  void AddTick(const TQuoteRecord& quote);

  std::uint32_t BarStart(std::uint32_t t) const;
  bool SameBar(std::uint32_t barTime, std::uint32_t t) const;

  // The reply handler; public so that a reply can also be fed without a server.
  void HandleReply(const char* data, std::int32_t length);

  TIPClientBase& Link() { return *link_; }

 private:
  std::int64_t OldestAcceptedTime() const;
  void Merge(std::vector<TChartData> history);

  bool mergeNext_ = false;
  bool lastMerged_ = false;
  std::vector<std::uint32_t> timesBeforeMerge_;

  THistoryRecord request_;
  std::vector<TChartData> bars_;
  std::unique_ptr<TIPClientBase> link_;
};

// The value of one input series for a bar: "date" as yyyymmdd, "time" as hhmm, then the
// prices. `series` indexes kChartSeriesNames.
double ChartSeriesValue(const TChartData& bar, std::size_t series);
// The hand-over of a history load: per input series the values of the newest bars, at most
// kChartHandOverSize of them, oldest first.
std::array<std::vector<double>, kChartSeriesNames.size()> ChartHandOverSeries(
    TChartDataContainer& data);
// Where a bar index of a series with the bar times `from` lands in the series `to`: at the same
// bar, or at the next one when that bar is gone; indices before the first or after the last
// bar keep their distance from it.
int MapBarIndex(const std::vector<std::uint32_t>& from, const std::vector<std::uint32_t>& to, int index);
