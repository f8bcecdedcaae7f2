// The client configuration: defaults, the two files, and passwords kept out of "user.cfg".
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <map>

#include "TestSupport.h"
#include "core/ToolsUtils.h"
#include "core/UClientConfig.h"
#include "core/UIniFile.h"

using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

namespace {

// An in-memory secret store: every key is kept in the map, and DeleteSecret reports true only when
// a key was there to remove.
class TMemorySecrets : public TSecretStore {
 public:
  bool Available() override { return true; }
  bool ReadSecret(const std::string& key, std::string& value) override {
    auto it = secrets.find(key);
    if (it == secrets.end()) return false;
    value = it->second;
    return true;
  }
  bool WriteSecret(const std::string& key, const std::string& value) override {
    secrets[key] = value;
    return true;
  }
  bool DeleteSecret(const std::string& key) override { return secrets.erase(key) > 0; }
  std::map<std::string, std::string> secrets;
};

class ClientConfig : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    // Configuration files are looked up in the program folder, so pointing it at the temporary
    // folder keeps each test's files apart.
    SetProgramFolder(dir_.path().toStdString());
  }
  void TearDown() override { SetProgramFolder(""); }
  std::string Path(const std::string& name) const { return dir_.filePath(QString::fromStdString(name)).toStdString(); }

  QTemporaryDir dir_;
  TMemorySecrets secrets_;
};

}  // namespace

TEST_F(ClientConfig, DefaultsWithoutFiles) {
  TClientConfig config(nullptr);
  config.DebugMode = true;
  // Without any file, even debug mode yields the built-in defaults.
  config.Load();
  EXPECT_EQ(config.ZOR_Host, "127.0.0.1");
  EXPECT_EQ(config.Trade_Port, 4791);
  EXPECT_EQ(config.Tick_Port, 4792);
  EXPECT_EQ(config.Tick_Interval, 500);
  EXPECT_EQ(config.TickCenter_Host, "127.0.0.1");
  EXPECT_EQ(config.TickCenter_Port, 4792);
  EXPECT_EQ(config.ProxyPort, 1080);
  EXPECT_EQ(config.ProxyIs, 0);
  EXPECT_EQ(config.SYSResourceFile, "Simplified");
  EXPECT_TRUE(config.UserList.empty());
  EXPECT_FALSE(config.savepassword);
}

TEST_F(ClientConfig, ServerFileOnlyInDebugModeAndUserFileOverridesProxy) {
  WriteFileBytes(Path("CntConfig.ini"),
                 "[SvrConfig]\nZOR_Host=10.0.0.1\nTrade_Port=9000\nTick_Port=0\nProxyHost=admin-proxy\n"
                 "ProxyIs=2\n");
  WriteFileBytes(Path("user.cfg"),
                 "[userConfig]\nSYSResourceFile=English\nlastuser=amy\nLastUserType=1\nLastServer=2\nLastNet=3\n"
                 "savepassword=1\n[userlisg]\nzed=zed\namy=amy\n[NetSetting]\nFirewallTypes=3\n"
                 "FirewallHost=proxy.local\nFirewallUser=me\n");
  TClientConfig plain(nullptr);
  // Without DebugMode the server file is ignored, so the defaults stay.
  plain.Load();
  EXPECT_EQ(plain.ZOR_Host, "127.0.0.1");
  EXPECT_EQ(plain.Trade_Port, 4791);

  TClientConfig debug(nullptr);
  debug.DebugMode = true;
  debug.Load();
  EXPECT_EQ(debug.ZOR_Host, "10.0.0.1");
  EXPECT_EQ(debug.Trade_Port, 9000);
  EXPECT_EQ(debug.Tick_Port, 4792);  // written as 0: the default
  // The user file's NetSetting section overrides the server file's ProxyIs 2 with 3, and its proxy
  // host with its own.
  EXPECT_EQ(debug.ProxyIs, 3);
  EXPECT_EQ(debug.ProxyHost, "proxy.local");
  EXPECT_EQ(debug.ProxyPort, 1080);
  EXPECT_EQ(debug.ProxyUser, "me");
  EXPECT_EQ(debug.SYSResourceFile, "English");
  EXPECT_EQ(debug.lastuser, "amy");
  EXPECT_EQ(debug.LastUserType, 1);
  EXPECT_EQ(debug.LastServer, 2);
  EXPECT_EQ(debug.LastNet, 3);
  EXPECT_TRUE(debug.savepassword);
  // The user list keeps the order of the file's section.
  EXPECT_EQ(debug.UserList, (TStringList{"zed", "amy"}));
}

TEST_F(ClientConfig, SaveAddsTheLastUserOnceAndKeepsTheFormat) {
  TClientConfig config(&secrets_);
  config.Load();
  config.lastuser = "bob";
  config.LastServer = 1;
  config.ProxyIs = 1;
  config.ProxyHost = "h";
  config.ProxyPort = 3128;
  ASSERT_TRUE(config.Save());
  // The expected file uses CRLF line ends and a blank line between sections, writes savepassword
  // as empty when false, and adds lastuser to the user list.
  EXPECT_EQ(ReadFileBytes(Path("user.cfg")),
            "[userConfig]\r\nSYSResourceFile=Simplified\r\nlastuser=bob\r\nLastUserType=0\r\nLastServer=1\r\n"
            "LastNet=0\r\nsavepassword=\r\n\r\n[userlisg]\r\nbob=bob\r\n\r\n[NetSetting]\r\nFirewallTypes=1\r\n"
            "FirewallHost=h\r\nFirewallPort=3128\r\nFirewallUser=\r\n");
  ASSERT_TRUE(config.Save());
  const std::string again = ReadFileBytes(Path("user.cfg"));
  // Finding the same position from the front and from the back proves the entry appears once after
  // a second save.
  EXPECT_EQ(again.find("bob=bob"), again.rfind("bob=bob"));

  // An empty last user is saved without dropping the users already listed.
  config.lastuser = "";
  ASSERT_TRUE(config.Save());
  TClientConfig reread(&secrets_);
  reread.Load();
  EXPECT_EQ(reread.UserList, TStringList{"bob"});
  EXPECT_EQ(reread.lastuser, "");
  EXPECT_EQ(reread.ProxyPort, 3128);
}

TEST_F(ClientConfig, PasswordsGoToTheSecretStoreNeverToTheFile) {
  // An old file with clear-text passwords is read once, then cleaned.
  WriteFileBytes(Path("user.cfg"),
                 "[userConfig]\nsavepassword=1\nuserpassword=s3cret\n[NetSetting]\nFirewallPassword=pr0xy\n");
  TClientConfig config(&secrets_);
  config.Load();
  EXPECT_EQ(config.userpassword, "s3cret");
  EXPECT_EQ(config.ProxyPassword, "pr0xy");
  ASSERT_TRUE(config.Save());
  const std::string text = ReadFileBytes(Path("user.cfg"));
  EXPECT_EQ(text.find("s3cret"), std::string::npos);
  EXPECT_EQ(text.find("pr0xy"), std::string::npos);
  EXPECT_EQ(text.find("userpassword"), std::string::npos);
  // The two secrets are the user password and the proxy password.
  EXPECT_EQ(secrets_.secrets.size(), 2u);

  TClientConfig reread(&secrets_);
  reread.Load();
  EXPECT_EQ(reread.userpassword, "s3cret");
  EXPECT_EQ(reread.ProxyPassword, "pr0xy");
  EXPECT_TRUE(reread.savepassword);

  // Clearing a password removes it from the store.
  reread.userpassword = "";
  ASSERT_TRUE(reread.Save());
  // Only the proxy password is left in the store.
  EXPECT_EQ(secrets_.secrets.size(), 1u);

  // Without a store the passwords are not kept anywhere.
  TClientConfig forgetful(nullptr);
  forgetful.Load();
  forgetful.userpassword = "again";
  ASSERT_TRUE(forgetful.Save());
  EXPECT_EQ(ReadFileBytes(Path("user.cfg")).find("again"), std::string::npos);
  // A fresh load without a store finds no password, because the file never held one.
  TClientConfig after(nullptr);
  after.Load();
  EXPECT_EQ(after.userpassword, "");
}
