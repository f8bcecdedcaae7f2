#pragma once
// The soak's side of the dealer's database: customers made for the run before the dealer
// starts, and the end check of what the terminals were told against what the store holds.
#include <memory>
#include <string>
#include <utility>
#include <vector>

class TSoakTerminal;

struct TSoakAccount {
  std::string CustId;
  std::string Password;
};

// Adds `count` practice customers (a deposit each) to a fresh database.
bool SeedSoakAccounts(const std::string& database, int count, double deposit, std::vector<TSoakAccount>& accounts,
                      std::string& error);

// Compares every terminal's acknowledged orders, lists, balance and password with the store
// (the dealer must have stopped) and checks each customer's fund movements form an unbroken
// chain ending at the balance. Each disagreement is one line in `problems`.
void CheckAgainstStore(const std::string& database, const std::vector<std::unique_ptr<TSoakTerminal>>& terminals,
                       std::vector<std::string>& problems);
