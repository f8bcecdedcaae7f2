/*
 * Holds one chart's bars. RequestHistory connects the owned link and sends request_. HandleReply
 * turns the server's answer into bars that either replace bars_ or, after RefreshHistory, merge
 * into them. AddTick then extends the newest bar from live quotes or opens a new one. mergeNext_
 * is set by RefreshHistory and consumed by the next reply that matches the request; that reply
 * records lastMerged_ and the bar times held before it, so callers can remap indices with
 * MapBarIndex. The free functions turn bars into the six input series.
 */
#include "chart/UChartData.h"

#include <algorithm>
#include <cmath>

#include "core/ToolsUtils.h"
#include "core/UDateTime.h"

namespace {

constexpr std::int64_t kSecondsPerDayInt = 86400;

// Zero, NaN and infinities all count as missing prices.
bool IsUsablePrice(double price) { return price != 0.0 && std::isfinite(price); }

}  // namespace

TChartDataContainer::TChartDataContainer() : link_(std::make_unique<TIPClientBase>()) {
  link_->Compress = true;
  link_->AutoReconnect = true;
  // Replies arrive through this callback, which captures this; that is why the destructor clears
  // it first.
  link_->OnRecvData = [this](TIPClientBase*, const std::string&, int, const char* data,
                             std::int32_t length) { HandleReply(data, length); };
}

TChartDataContainer::~TChartDataContainer() {
  // The link goes first, so no reply arrives into half-destroyed bars.
  link_->OnRecvData = nullptr;
  link_.reset();
}

void TChartDataContainer::SetRequest(const char* record) {
  THistoryRecord decoded;
  if (record && decoded.Decode(std::string_view(record, kHistoryRecordSize))) SetRequest(decoded);
}

void TChartDataContainer::SetRequest(const THistoryRecord& record) {
  request_ = record;
  mergeNext_ = false;
}

bool TChartDataContainer::RefreshHistory() {
  // A merge is asked for only when bars are held, and the flag is reset if the send fails, so a
  // later reply is not merged by mistake.
  mergeNext_ = !bars_.empty();
  const bool sent = RequestHistory();
  if (!sent) mergeNext_ = false;
  return sent;
}

bool TChartDataContainer::RequestHistory() {
  // There are up to ConnectAttempts activations, stopping as soon as the link reports it is
  // connected. The settings are copied again on each attempt.
  for (int attempt = 0; attempt < ConnectAttempts && !link_->Connected(); ++attempt) {
    link_->RemoteHost = Host;
    link_->RemotePort = Port;
    link_->FirewallType = FirewallType;
    link_->FirewallHost = FirewallHost;
    link_->FirewallPort = FirewallPort;
    link_->FirewallUser = FirewallUser;
    link_->FirewallPassword = FirewallPassword;
    link_->SetActive(true);
  }
  if (!link_->Connected()) return false;
  // The encoder writes the two always-zero fields as zero.
  const std::string payload = EncodeHistoryRequest(request_);
  return link_->SendData(payload.data(), static_cast<std::int32_t>(payload.size()));
}

TChartData* TChartDataContainer::Bar(int index) {
  if (index < 0 || index >= BarCount()) return nullptr;
  return &bars_[static_cast<std::size_t>(index)];
}

std::int64_t TChartDataContainer::OldestAcceptedTime() const {
  // Clock, when set, overrides the local wall clock.
  const std::int64_t now = Clock ? Clock() : static_cast<std::int64_t>(std::llround(
                                                  (Now() - kUnixEpochDays) * kSecondsPerDay));
  // The same calendar day five years earlier (29 February falls back to the 28th).
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, ms = 0;
  if (!DecodeDateTime(now / kSecondsPerDay + kUnixEpochDays, year, month, day, hour, minute,
                      second, ms))
    return now - 5 * 365 * kSecondsPerDayInt;
  if (month == 2 && day == 29) day = 28;
  const TDateTime then = EncodeDateTime(year - 5, month, day) - kUnixEpochDays;
  // The midnight of that earlier day is shifted by the current time of day, so the cutoff keeps
  // the same time of day as now.
  return static_cast<std::int64_t>(std::llround(then * kSecondsPerDay)) + now % kSecondsPerDayInt;
}

void TChartDataContainer::HandleReply(const char* data, std::int32_t length) {
  // Replies shorter than a header are dropped unread.
  if (!data || length < static_cast<std::int32_t>(kHistoryRecordSize)) return;
  const std::string_view reply(data, static_cast<std::size_t>(length));
  THistoryRecord header;
  if (!header.Decode(reply)) return;
  // A late reply for an earlier request.
  if (!SameText(header.Symbol, request_.Symbol) || header.Period != request_.Period) return;

  std::vector<TChartData> history;
  const std::int64_t oldest = OldestAcceptedTime();
  TChartBarRecord record;
  // The loop condition stops before a trailing partial bar, which is ignored.
  for (std::size_t at = kHistoryRecordSize; at + kChartBarSize <= reply.size(); at += kChartBarSize) {
    record.Decode(reply.substr(at, kChartBarSize));
    if (static_cast<std::int64_t>(record.Time) < oldest) continue;
    // Zero prices are skipped; so are values that are no numbers at all.
    if (!IsUsablePrice(record.Open) || !IsUsablePrice(record.High) ||
        !IsUsablePrice(record.Low) || !IsUsablePrice(record.Close))
      continue;
    TChartData bar;
    bar.Time = record.Time;
    bar.Open = record.Open;
    bar.Low = record.Low;
    bar.High = record.High;
    bar.Close = record.Close;
    bar.Extra = record.Extra;
    history.push_back(bar);
  }
  // The stable sort keeps arrival order among equal times; duplicate times both stay.
  std::stable_sort(history.begin(), history.end(),
                   [](const TChartData& a, const TChartData& b) { return a.Time < b.Time; });
  lastMerged_ = mergeNext_;
  mergeNext_ = false;
  // The old times are cleared here, so a replacing reply leaves TimesBeforeMerge empty.
  timesBeforeMerge_.clear();
  if (lastMerged_)
    Merge(std::move(history));
  else
    bars_ = std::move(history);
  // The chart takes no more than the hand-over size from a load: the newest bars stay.
  if (bars_.size() > static_cast<std::size_t>(kChartHandOverSize))
    bars_.erase(bars_.begin(), bars_.end() - kChartHandOverSize);
  if (OnHistoryLoaded) OnHistoryLoaded(this);
}

void TChartDataContainer::Merge(std::vector<TChartData> history) {
  timesBeforeMerge_.reserve(bars_.size());
  for (const TChartData& bar : bars_) timesBeforeMerge_.push_back(bar.Time);
  // An empty answer takes nothing away from the bars on screen.
  if (history.empty()) return;
  // The server's bars win where both have one; older bars and those the quotes built after the
  // server's newest one stay.
  const std::uint32_t first = history.front().Time, last = history.back().Time;
  std::vector<TChartData> merged;
  merged.reserve(bars_.size() + history.size());
  for (const TChartData& bar : bars_)
    if (bar.Time < first) merged.push_back(bar);
  merged.insert(merged.end(), history.begin(), history.end());
  for (const TChartData& bar : bars_)
    if (bar.Time > last) merged.push_back(bar);
  bars_ = std::move(merged);
}

std::uint32_t TChartDataContainer::BarStart(std::uint32_t t) const {
  return ChartBarStart(request_.Period, t);
}

bool TChartDataContainer::SameBar(std::uint32_t barTime, std::uint32_t t) const {
  const std::int32_t period = request_.Period;
  if (!IsChartPeriod(period)) return false;
  if (period == kPeriodD1) {
    // A daily bar runs until the next midnight plus DayStart. With the default 7/24, a bar at time
    // 0 ends at 86400 + 25200 = 111600.
    const std::int64_t nextDay = (barTime / kSecondsPerDayInt + 1) * kSecondsPerDayInt;
    const std::int64_t end = nextDay + std::llround(DayStart * kSecondsPerDay);
    return t >= barTime && static_cast<std::int64_t>(t) < end;
  }
  // For a period that IsChartPeriod rejects, this always returns false, so every tick opens a new
  // bar.
  return ChartBarStart(period, barTime) == ChartBarStart(period, t);
}

void TChartDataContainer::AddTick(const TQuoteRecord& quote) {
  // Ticks that arrive before any history are dropped.
  if (bars_.empty() || !SameText(quote.SymbolText(), Symbol)) return;
  if (!IsUsablePrice(quote.Bid)) return;
  const double bid = quote.Bid;
  TChartData& last = bars_.back();
  if (SameBar(last.Time, quote.Time)) {
    last.LastBid = bid;
    last.LastAsk = quote.Ask;
    if (bid > last.High) last.High = bid;
    // A Low of 0 counts as unset.
    if (last.Low == 0.0 || bid < last.Low) last.Low = bid;
    last.Close = bid;
    if (OnBarTick) OnBarTick(this, quote, false, &bars_.back());
    return;
  }
  TChartData bar;
  bar.LastBid = bid;
  bar.LastAsk = quote.Ask;
  bar.Open = bar.Low = bar.High = bar.Close = bid;
  // A new bar starts at the period boundary, not at the quote's own time.
  bar.Time = BarStart(quote.Time);
  bars_.push_back(bar);
  if (OnBarTick) OnBarTick(this, quote, true, &bars_.back());
}

double ChartSeriesValue(const TChartData& bar, std::size_t series) {
  const std::int64_t days = bar.Time / kSecondsPerDayInt;
  const std::int64_t secondsOfDay = bar.Time % kSecondsPerDayInt;
  switch (series) {
    case 0: {
      int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, ms = 0;
      DecodeDateTime(static_cast<double>(days) + kUnixEpochDays, year, month, day, hour, minute,
                     second, ms);
      // The date is returned as one number: year × 10000 + month × 100 + day.
      return year * 10000.0 + month * 100.0 + day;
    }
    // The time of day is returned as hhmm; 49500 seconds gives 13 × 100 + 45 = 1345.
    case 1: return static_cast<double>(secondsOfDay / 3600 * 100 + secondsOfDay / 60 % 60);
    case 2: return bar.Open;
    case 3: return bar.High;
    case 4: return bar.Low;
    default: return bar.Close;
  }
}

std::array<std::vector<double>, kChartSeriesNames.size()> ChartHandOverSeries(
    TChartDataContainer& data) {
  std::array<std::vector<double>, kChartSeriesNames.size()> series;
  const int count = std::min(data.BarCount(), kChartHandOverSize);
  // All six series take the same newest count bars, oldest first.
  const int first = data.BarCount() - count;
  for (std::size_t k = 0; k < series.size(); ++k) {
    series[k].reserve(static_cast<std::size_t>(count));
    for (int i = first; i < data.BarCount(); ++i) series[k].push_back(ChartSeriesValue(*data.Bar(i), k));
  }
  return series;
}

// lower_bound needs `to` sorted ascending. at(k) is the first position in `to` whose time is not
// before from[k], clamped to the last position. For example, with from 100, 200, 300 and to 200,
// 300, 400, index 0 maps to 0, index 2 to 1, index 4 to 1 + 2 = 3 and index -1 to -1.
int MapBarIndex(const std::vector<std::uint32_t>& from, const std::vector<std::uint32_t>& to, int index) {
  if (from.empty() || to.empty()) return index;
  const int last = static_cast<int>(from.size()) - 1;
  const auto at = [&](int k) {
    const auto found = std::lower_bound(to.begin(), to.end(), from[static_cast<std::size_t>(k)]);
    return static_cast<int>(std::min(found - to.begin(), static_cast<std::ptrdiff_t>(to.size()) - 1));
  };
  if (index < 0) return at(0) + index;
  if (index > last) return at(last) + (index - last);
  return at(index);
}
