#pragma once
// Files a terminal needs to reach this dealer: "Distribution.dst" (names, server groups, pages
// and two title images) and "CntConfig.ini" (the fixed server settings of a "DEBUG" start).
#include <cstdint>
#include <string>

#include "model/USoftDistribution.h"

// Where the dealer listens.
struct TDealerEndpoints {
  std::string Host = "127.0.0.1";
  int TradePort = 4791;
  int QuotePort = 4792;
  int HistoryPort = 4793;
  int HttpPort = 4794;

  // "http://host:port" of the HTTP port, without a trailing slash.
  std::string HttpBase() const;
};

// Paths of the pages on the HTTP port.
inline constexpr const char* kRegisterPagePath = "/register";
inline constexpr const char* kPaymentPagePath = "/pay";
inline constexpr const char* kHelpPagePath = "/help";

// The distribution record of this dealer: server group 1 on the given host and ports (the same
// host for lines A and B, so the terminal does not probe), pages on the HTTP port.
TSoftDistribution MakeDistribution(const TDealerEndpoints& endpoints);
bool WriteDistributionFile(const std::string& fileName, const TDealerEndpoints& endpoints, std::string& error);
// Section "SvrConfig" with every connection setting of the client configuration, and "Debug"
// in section "Client": off unless clientDebug (the terminal then opens the statement designer
// and saves its resource table on exit). Other sections of an existing file stay.
bool WriteCntConfigFile(const std::string& fileName, const TDealerEndpoints& endpoints, std::string& error,
                        bool clientDebug = false);

// A 24-bit BMP of a horizontal gradient between two $00BBGGRR colours with a lighter band.
std::string GradientBitmap(int width, int height, std::uint32_t leftColor, std::uint32_t rightColor);
