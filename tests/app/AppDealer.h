#pragma once
// The whole dealer in-process for the main window's tests: trading, quotes, news and the
// scenario commands, on loopback ports of its own. Kept apart from the terminal's headers (the
// two sides name the protocol's constants each in their own way).
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace explorertest {

struct TAppDealerParts;

class TAppDealer {
 public:
  // quoteRate: quotes per second per product (0: prices move only by scenario commands).
  explicit TAppDealer(double quoteRate = 20.0);
  ~TAppDealer();
  std::uint16_t TradePort() const { return tradePort_; }
  std::uint16_t QuotePort() const { return quotePort_; }
  std::uint16_t HttpPort() const { return httpPort_; }
  bool RunScenario(const std::string& command, const std::vector<std::pair<std::string, std::string>>& params,
                   std::string& answer);
  // Writes "CntConfig.ini" and "Distribution.dst" naming this dealer into the folder.
  bool WriteTerminalFiles(const std::string& folder, std::string& error) const;
  // The servers go away (every connection drops) and listen again on the same ports.
  void Vanish();
  bool ComeBack();

 private:
  bool Listen();
  std::unique_ptr<TAppDealerParts> parts_;
  std::uint16_t tradePort_ = 0;
  std::uint16_t quotePort_ = 0;
  std::uint16_t httpPort_ = 0;
};

}  // namespace explorertest
