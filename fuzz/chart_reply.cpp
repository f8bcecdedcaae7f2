// History replies of the chart data connection. The first byte picks the period of the
// pending request; a reply whose header matches it is mostly what the input is.
#include "FuzzSupport.h"
#include "chart/UChartData.h"
#include "model/UChartWire.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::EnsureApp();
  fuzz::TFuzzInput input(data, size);
  THistoryRecord request;
  request.Symbol = "EURUSD";
  request.Period = kChartPeriods[input.Byte() % kChartPeriods.size()];
  request.Digits = 5;
  const std::string_view reply = input.Rest();

  TChartDataContainer chart;
  chart.Clock = [] { return std::int64_t{1700000000}; };
  chart.SetRequest(request);
  // As sent, and with the matching header in front, so the bars themselves are reached.
  chart.HandleReply(reply.data(), static_cast<std::int32_t>(reply.size()));
  const std::string withHeader = request.Encode() + std::string(reply);
  chart.HandleReply(withHeader.data(), static_cast<std::int32_t>(withHeader.size()));
  for (int i = 0; i < chart.BarCount(); ++i) {
    for (std::size_t series = 0; series < kChartSeriesNames.size(); ++series) ChartSeriesValue(*chart.Bar(i), series);
  }
  std::string error;
  DecodeHistoryRequest(reply, request, error);
  return 0;
}
