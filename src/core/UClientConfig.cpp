/*
 * Loads and saves the client's settings. In debug mode the published fields first come from
 * section "SvrConfig" of "CntConfig.ini" through the field table. Then "user.cfg" supplies the
 * remembered choices and proxy settings, and ApplyDefaults fills whatever is still empty or zero.
 * Save writes only the "user.cfg" keys on top of the file as read and stores the result in one
 * step, while both passwords go through LoadSecret and SaveSecret rather than plain file keys.
 */
#include "core/UClientConfig.h"

#include <algorithm>

#include "core/ToolsUtils.h"
#include "core/UIniFile.h"
#include "core/USafeFile.h"
#include "core/USerializer.h"
#include "core/UUserFiles.h"

namespace {

const char kServerFile[] = "CntConfig.ini";
const char kUserFile[] = "user.cfg";
const char kUserSection[] = "userConfig";
const char kUserListSection[] = "userlisg";
const char kNetSection[] = "NetSetting";
const char kUserPasswordKey[] = "userpassword";
const char kProxyPasswordKey[] = "FirewallPassword";

}  // namespace

TClientConfig::TClientConfig(TSecretStore* secrets) : secrets_(secrets) {}

TClientConfig::~TClientConfig() = default;

// Built once, on the first call; the names are the keys read from "SvrConfig". Load overwrites the
// proxy entries from "user.cfg" right afterwards, so only the host, port and interval entries keep
// what "CntConfig.ini" held.
const TFieldTable& TClientConfig::ClassFields() {
  static const TFieldTable table{
      Field<&TClientConfig::ZOR_Host>("ZOR_Host"),
      Field<&TClientConfig::Trade_Port>("Trade_Port"),
      Field<&TClientConfig::Tick_Port>("Tick_Port"),
      Field<&TClientConfig::Tick_Interval>("Tick_Interval"),
      Field<&TClientConfig::TickCenter_Host>("TickCenter_Host"),
      Field<&TClientConfig::TickCenter_Port>("TickCenter_Port"),
      Field<&TClientConfig::ProxyIs>("ProxyIs"),
      Field<&TClientConfig::ProxyHost>("ProxyHost"),
      Field<&TClientConfig::ProxyPort>("ProxyPort"),
      Field<&TClientConfig::ProxyUser>("ProxyUser"),
      Field<&TClientConfig::ProxyPassword>("ProxyPassword"),
  };
  return table;
}

std::string TClientConfig::SecretKey(const char* name) const {
  // One installation's secrets apart from another's.
  return JoinPath({ProgramFolder(), kUserFile}) + ":" + name;
}

std::string TClientConfig::LoadSecret(const TIniFile& file, const char* section, const char* key) {
  // A key still present in the file wins over the store, even with an empty value; with no store
  // and no stored value the result is "".
  if (file.ValueExists(section, key)) return file.ReadString(section, key, "");
  std::string value;
  if (secrets_ && secrets_->ReadSecret(SecretKey(key), value)) return value;
  return "";
}

void TClientConfig::SaveSecret(TIniFile& file, const char* section, const char* key, const std::string& value) {
  // The key is always dropped from the file, so a clear-text password that Load read leaves the
  // file on the next Save. If no store is available, it is then kept nowhere. An empty value
  // removes the stored secret.
  file.DeleteKey(section, key);
  if (!secrets_ || !secrets_->Available()) return;
  if (value.empty()) {
    secrets_->DeleteSecret(SecretKey(key));
  } else {
    secrets_->WriteSecret(SecretKey(key), value);
  }
}

void TClientConfig::Load() {
  if (DebugMode) {
    TIniSerializer serializer;
    serializer.LoadObject(JoinPath({ProgramFolder(), kServerFile}), this, "SvrConfig");
  }

  const TIniFile file(ReadableFilePath(kUserFile));
  SYSResourceFile = file.ReadString(kUserSection, "SYSResourceFile", "");
  lastuser = file.ReadString(kUserSection, "lastuser", "");
  LastUserType = file.ReadInteger(kUserSection, "LastUserType", 0);
  LastServer = file.ReadInteger(kUserSection, "LastServer", 0);
  LastNet = file.ReadInteger(kUserSection, "LastNet", 0);
  UserList = file.ReadSection(kUserListSection);
  ProxyIs = file.ReadInteger(kNetSection, "FirewallTypes", 0);
  ProxyHost = file.ReadString(kNetSection, "FirewallHost", "");
  ProxyPort = file.ReadInteger(kNetSection, "FirewallPort", 1080);
  ProxyUser = file.ReadString(kNetSection, "FirewallUser", "");
  ProxyPassword = LoadSecret(file, kNetSection, kProxyPasswordKey);
  // Only the exact text "1", as Save writes it, counts as true.
  savepassword = file.ReadString(kUserSection, "savepassword", "") == "1";
  userpassword = LoadSecret(file, kUserSection, kUserPasswordKey);

  // Runs last, so a zero or empty value from either file still gets its default; a missing
  // Trade_Port, for example, ends as 4791.
  ApplyDefaults();
}

void TClientConfig::ApplyDefaults() {
  if (TickCenter_Host.empty()) TickCenter_Host = "127.0.0.1";
  if (TickCenter_Port == 0) TickCenter_Port = 4792;
  if (Tick_Interval == 0) Tick_Interval = 500;
  if (ZOR_Host.empty()) ZOR_Host = "127.0.0.1";
  if (Trade_Port == 0) Trade_Port = 4791;
  if (Tick_Port == 0) Tick_Port = 4792;
  if (SYSResourceFile.empty()) SYSResourceFile = "Simplified";
}

bool TClientConfig::Save() {
  // Starts from the copy read, so sections of others (the window layout) survive a move.
  TIniFile file(ReadableFilePath(kUserFile));
  file.WriteString(kUserSection, "SYSResourceFile", SYSResourceFile);
  file.WriteString(kUserSection, "lastuser", lastuser);
  file.WriteInteger(kUserSection, "LastUserType", LastUserType);
  file.WriteInteger(kUserSection, "LastServer", LastServer);
  file.WriteInteger(kUserSection, "LastNet", LastNet);
  file.WriteString(kUserSection, "savepassword", savepassword ? "1" : "");
  SaveSecret(file, kUserSection, kUserPasswordKey, userpassword);

  // The last user joins the list only once: lastuser "u2" with UserList {"u1"} rewrites the
  // section as u1=u1 and u2=u2. Erasing the section first drops any names removed from UserList.
  if (!lastuser.empty() && std::find(UserList.begin(), UserList.end(), lastuser) == UserList.end()) {
    UserList.push_back(lastuser);
  }
  file.EraseSection(kUserListSection);
  for (const std::string& user : UserList) file.WriteString(kUserListSection, user, user);

  file.WriteInteger(kNetSection, "FirewallTypes", ProxyIs);
  file.WriteString(kNetSection, "FirewallHost", ProxyHost);
  file.WriteInteger(kNetSection, "FirewallPort", ProxyPort);
  file.WriteString(kNetSection, "FirewallUser", ProxyUser);
  SaveSecret(file, kNetSection, kProxyPasswordKey, ProxyPassword);
  // False when the write fails; sections this method does not touch are written back as they were
  // read.
  return WriteFileAtomically(UserFilePath(kUserFile), file.Text());
}
