#pragma once
// Secrets (passwords the user asked the program to remember) are kept out of the clear-text
// settings files, in a store the program hands to the configuration: the terminal's is the
// desktop keyring (app/UDesktopSecretStore); tools and tests keep them nowhere or in memory.
#include <string>

class TSecretStore {
 public:
  virtual ~TSecretStore() = default;
  // False when secrets cannot be kept; they then live only as long as the program runs.
  virtual bool Available() = 0;
  // False when the secret is missing or cannot be read.
  virtual bool ReadSecret(const std::string& key, std::string& value) = 0;
  virtual bool WriteSecret(const std::string& key, const std::string& value) = 0;
  virtual bool DeleteSecret(const std::string& key) = 0;
};
