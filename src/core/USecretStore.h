#pragma once
// Secrets (passwords the user asked the program to remember) are kept out of the clear-text
// settings files: in the desktop keyring when the session offers one, otherwise nowhere.
#include <memory>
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

// The desktop keyring (Secret Service or KWallet on the session bus) under the given service
// name; a store that keeps nothing when no keyring runs.
std::unique_ptr<TSecretStore> CreateDesktopSecretStore(const std::string& service);
