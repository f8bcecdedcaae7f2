#pragma once
// The demo dealer a fresh store starts with: a "root" company, the customer company "DEMO",
// practice and live accounts, the system parameters the terminal reads and a product list that
// covers every conversion type. The accounts and their passwords are listed in the README.
#include <string>

class TDealerStore;

// Fills and saves the demo data into an empty store.
void SeedDemoDealer(TDealerStore& store);

// The description of the first deposit of an account.
std::string OpeningDepositText();

// Initial balance of a practice account opened by registration.
inline constexpr double kPracticeOpeningBalance = 10000.0;
