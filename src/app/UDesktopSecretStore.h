#pragma once
// The terminal's secret store: the desktop keyring (Secret Service or KWallet on the session
// bus). Only the program that runs the terminal links the keyring; it creates the store and
// hands it to the configuration (TClientConfig).
#include <memory>
#include <string>

#include "core/USecretStore.h"

// The service name the terminal's secrets are kept under.
inline constexpr const char* kKeyringService = "Vorant Trade System";

// The keyring under the given service name; a store that keeps nothing when no keyring runs.
std::unique_ptr<TSecretStore> CreateDesktopSecretStore(const std::string& service = kKeyringService);
