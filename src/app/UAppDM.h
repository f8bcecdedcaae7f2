#pragma once
// The application data module: creates, wires and owns every long-lived object of the
// terminal, chooses a server group and network line, logs the customer in, loads the
// account's data in nine steps and starts the quote feed. Windows reach it through the one
// global AppDM, and its objects through Context().
#include <QImage>
#include <QPixmap>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/UDateTime.h"
#include "net/UTerminalContext.h"

// The owned objects' classes are declared with the context.
class TSecretStore;

// Process-wide flags.
// Started with "DEBUG": server addresses come from "CntConfig.ini", login skips server choice.
extern bool DebugMode;
// [Client] Debug of "CntConfig.ini": statements open the designer, resources saved on exit.
extern bool ClientDebug;
// Network line (1 or 2) found by probing earlier in this run; 0 when none.
extern std::int32_t RememberedLine;

// Every time-out and pause the data module waits for, in milliseconds; tests shorten them.
struct TAppTimeouts {
  std::uint32_t Request = 25000;   // the trading component's TimeOut
  std::uint32_t Probe = 1000;      // a server probe's request
  int Connect = 5000;              // a connect on the trading link and on probes
  int UpdaterPause = 500;          // around deleting the old updater
};

// One of the dealer's five server groups as the distribution record names it.
struct TServerGroup {
  int Index = 0;            // 1 to 5
  std::string HostA;        // line 1
  std::string HostB;        // line 2
  std::int32_t TradePort = 0;
  std::int32_t TickPort = 0;
  bool Configured = false;  // its first host is set (group 5: longer than 6 characters)
  const std::string& Host(int line) const { return line == 1 ? HostA : HostB; }
};

// The updater the data module replaces when a new copy has arrived.
inline constexpr const char* kUpdaterNewFile = "rovezo.new";
inline constexpr const char* kUpdaterFile = "rovezo.exe";
inline constexpr const char* kUpdaterFileBare = "rovezo";
inline constexpr const char* kServerConfigFile = "CntConfig.ini";
inline constexpr int kLoadSteps = 9;
inline constexpr int kLoadAttempts = 3;

class TAppDM {
 public:
  using TLoadStartEvent = std::function<void(TAppDM* sender, int stepCount)>;
  using TLoadProgressEvent = std::function<void(TAppDM* sender, int step)>;
  using TLoadDoneEvent = std::function<void(TAppDM* sender)>;

  // DataModuleCreate: loads "Distribution.dst", swaps the updater, creates and wires the
  // objects in their order and loads the configuration. desktopSecrets: the configuration
  // keeps its passwords in the desktop keyring, else for the session only (tests).
  explicit TAppDM(const TAppTimeouts& timeouts = {}, bool desktopSecrets = true);
  // Saves the resource table when ClientDebug is set, then frees the objects in their order.
  ~TAppDM();
  TAppDM(const TAppDM&) = delete;
  TAppDM& operator=(const TAppDM&) = delete;

  // ---- Owned objects, in creation order.
  std::unique_ptr<TSoftDistribution> Distribution;
  // The desktop keyring the configuration keeps passwords in; null without desktopSecrets.
  std::unique_ptr<TSecretStore> Secrets;
  std::unique_ptr<TClientConfig> Config;
  std::unique_ptr<TSYSResources> Resources;
  std::unique_ptr<TCustomerItem> Customer;
  std::unique_ptr<TSYSParams> SysParams;
  std::unique_ptr<TCompanyItem> TopCompany;
  std::unique_ptr<TCompanyItem> Company;  // the customer's company
  std::unique_ptr<TCompParams> CompParams;
  std::unique_ptr<TProducts> Products;
  std::unique_ptr<TCustBills> OpenBills;
  std::unique_ptr<TCustBills> PendBills;
  std::unique_ptr<TCustHistorys> Historys;
  std::unique_ptr<TMails> Mails;
  std::unique_ptr<TTickContainer> Ticks;
  std::unique_ptr<TClientTrading> Trading;
  // System parameters read after login.
  std::int32_t PendBillUseMrg = 0;
  bool BatchCloseAll = false;
  // Why "Distribution.dst" could not be read; empty when it was.
  std::string DistributionError;
  // The server list's name of the server logged in to (the main window shows it).
  std::string CurrentServerName;

  // The objects as views and dialogs take them; kept current by the data module.
  TTerminalContext& Context() { return context_; }
  TAppTimeouts& Timeouts() { return timeouts_; }

  // ---- Pictures: currency flags (28 x 15) by the products' image index, rise/fall arrows.
  const std::vector<QPixmap>& Imgflag() const { return imgflag_; }
  const std::vector<QPixmap>& ImgUpdown() const { return imgUpdown_; }
  // "AUD.bmp", "CAD.bmp", "CHF.bmp", "CNY.bmp", "EUR.bmp", "GBP.bmp", "USD.bmp", "JPY.bmp".
  QPixmap PictureContainer1(const std::string& name) const;

  // ---- Start-up.
  void LoadConfig();
  void CheckUpdate();

  // ---- Login and loading.
  // accountType 0 practice, 1 live; line in-out (0 choose by probing, 1 A hosts, 2 B hosts);
  // serverIndex: the group (1 to 5) that accepted the login.
  bool LoginUser(const std::string& user, const std::string& password, std::uint8_t accountType,
                 std::int32_t& line, std::int32_t& serverIndex, std::string& errorText);
  bool LoadAccountData(std::string& errorText, const TLoadStartEvent& onStart = {},
                       const TLoadProgressEvent& onProgress = {}, const TLoadDoneEvent& onDone = {});
  void RegisterTickObservers();
  void StartQuotes(bool start);
  bool RefreshAccount();
  bool PrepareRegistration(std::string& errorText);

  // ---- Servers.
  TServerGroup ServerGroup(int index) const;
  bool PickLine(const std::string& hostA, const std::string& hostB, std::int32_t port, std::int32_t& line);
  bool ProbeHost(const std::string& host, std::int32_t port);
  void SwitchServer(const std::string& host, std::int32_t tradePort, std::int32_t quotePort,
                    const std::string& dataHost, std::int32_t dataPort);

  // Times of day of the system parameters "SysDayEndTime" ("4:00") and "SysDayStartTime"
  // ("7:00"), as a fraction of a day.
  TDateTime SysDayEndTime();
  TDateTime SysDayStartTime();

 private:
  bool ProbeHostTimed(const std::string& host, std::int32_t port, std::int32_t& elapsedMs);
  // SwitchServer to the group on the line, then Login; code: the failure's error code.
  bool TryGroup(const TServerGroup& group, std::int32_t line, std::int32_t& code);
  bool ChooseLine(std::uint8_t accountType, std::int32_t& line, std::string& errorText);
  void ApplyTimeouts();
  void BuildPictures();
  void RefreshContext();

  TAppTimeouts timeouts_;
  TTerminalContext context_;
  std::vector<QPixmap> imgflag_;
  std::vector<QPixmap> imgUpdown_;
  std::map<std::string, QPixmap> pictures_;
};

// The one data module of the running terminal; null before it is created and after it is freed.
extern TAppDM* AppDM;

// Parses a time of day "h:mm" or "h:mm:ss"; false for anything else.
bool ParseTimeOfDay(const std::string& text, TDateTime& value);
