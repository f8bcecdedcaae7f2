#pragma once
// The client's connection settings and the user's remembered choices, read from
// "CntConfig.ini" (administrator's server settings, only in debug mode) and "user.cfg"
// (remembered choices and proxy settings) in the program folder; "user.cfg" is written back.
// The two passwords never go into "user.cfg": they are kept in the secret store, and not at
// all when it is unavailable.
#include <cstdint>
#include <memory>
#include <string>

#include "core/UTextHelpers.h"
#include "core/UFieldTable.h"
#include "core/USecretStore.h"

class TIniFile;

class TClientConfig : public TPersistent {
 public:
  // Secrets go to the given store (not owned; the terminal hands in the desktop keyring);
  // null keeps them for the session only.
  explicit TClientConfig(TSecretStore* secrets);
  ~TClientConfig() override;

  // Published: also the keys of section "SvrConfig" of "CntConfig.ini".
  std::string ZOR_Host;
  std::int32_t Trade_Port = 0;
  std::int32_t Tick_Port = 0;
  std::int32_t Tick_Interval = 0;
  std::string TickCenter_Host;
  std::int32_t TickCenter_Port = 0;
  std::int32_t ProxyIs = 0;  // 0 none, 1 HTTP tunnel, 2 SOCKS 4, 3 SOCKS 5
  std::string ProxyHost;
  std::int32_t ProxyPort = 0;
  std::string ProxyUser;
  std::string ProxyPassword;

  // Only in "user.cfg".
  std::string SYSResourceFile;
  std::string lastuser;
  std::int32_t LastUserType = 0;
  std::int32_t LastServer = 0;
  std::int32_t LastNet = 0;
  TStringList UserList;
  bool savepassword = false;
  std::string userpassword;

  // Set by the start-up when the program runs with the debug switch.
  bool DebugMode = false;

  static const TFieldTable& ClassFields();
  const TFieldTable* FieldTable() const override { return &ClassFields(); }

  void Load();
  // False when "user.cfg" could not be written.
  bool Save();

 private:
  void ApplyDefaults();
  std::string SecretKey(const char* name) const;
  // The value of a secret: a clear-text value left in an old file wins, then the store.
  std::string LoadSecret(const TIniFile& file, const char* section, const char* key);
  void SaveSecret(TIniFile& file, const char* section, const char* key, const std::string& value);

  TSecretStore* secrets_ = nullptr;
};
