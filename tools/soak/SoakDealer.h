#pragma once
// The dealer of a soak as a child process: started on fixed loopback ports with its database,
// killed with SIGKILL and started again on the same ports and database.
#include <QProcess>
#include <cstdint>
#include <string>

#include "SoakTerminal.h"

class TSoakDealer {
 public:
  TSoakDealer(std::string program, std::string database, double quoteRate, std::uint32_t seed);
  ~TSoakDealer();

  // Starts the dealer and waits for its start-up line; the first start picks free ports.
  bool Start(std::string& error);
  // SIGKILL, and waits until the process is gone.
  void Kill();
  // SIGTERM, then SIGKILL when it does not end.
  void Stop();
  const TSoakEndpoints& Endpoints() const { return endpoints_; }
  // Resident memory of the running dealer in KiB; 0 when it does not run.
  std::int64_t ResidentKb() const;

 private:
  bool PickPorts(std::string& error);

  std::string program_;
  std::string database_;
  double quoteRate_;
  std::uint32_t seed_;
  TSoakEndpoints endpoints_;
  std::uint16_t httpPort_ = 0;
  QProcess process_;
};

// Resident memory of a process (0: this one) in KiB, from /proc.
std::int64_t ResidentKbOf(std::int64_t pid = 0);
