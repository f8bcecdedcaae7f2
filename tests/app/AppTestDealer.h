#pragma once
// The dealer simulator for the terminal's tests, behind an interface that needs none of the
// dealer's headers (they name the protocol constants their own way): an in-process dealer, a
// relay in front of it that can swallow requests, and a port that only counts connections.
#include <cstdint>
#include <memory>
#include <string>

namespace apptest {

class TAppTestDealer {
 public:
  TAppTestDealer();
  ~TAppTestDealer();
  std::uint16_t TradePort() const;
  // The customer's company may no longer trade the symbol.
  void ForbidSymbol(const std::string& symbol);
  // Writes a Distribution.dst naming this dealer as server group 1 (lines A and B alike).
  bool WriteDistribution(const std::string& fileName) const;

 private:
  struct TImpl;
  std::unique_ptr<TImpl> impl_;
};

// Sits between the terminal and a dealer and passes every message on, except that it
// swallows the next `count` requests of a code (they then time out at the terminal).
class TDroppingRelay {
 public:
  explicit TDroppingRelay(std::uint16_t dealerPort);
  ~TDroppingRelay();
  std::uint16_t Port() const;
  void Drop(std::uint16_t code, int count);
  int Dropped() const;

 private:
  struct TImpl;
  std::unique_ptr<TImpl> impl_;
};

// A loopback port that accepts and counts connections and never answers.
class TCountingPort {
 public:
  TCountingPort();
  ~TCountingPort();
  std::uint16_t Port() const;
  int Connections() const;

 private:
  struct TImpl;
  std::unique_ptr<TImpl> impl_;
};

// A loopback port nothing listens on.
std::uint16_t ClosedPort();

}  // namespace apptest
