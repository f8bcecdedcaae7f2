/*
 * The terminal's data module owns every long-lived model and network object and publishes them as
 * raw pointers through a TTerminalContext. The constructor loads the distribution record, replaces
 * the updater, creates the objects, wires them and loads the configuration. Logging in first
 * chooses a network line by timing probes against the A and B hosts. It then walks the five server
 * groups from the distribution record, stopping on refusals that another server would repeat.
 * After login, LoadAccountData fetches the account in nine ordered, retried steps.
 * RegisterTickObservers and StartQuotes then connect the quote feed to the products and order
 * lists.
 */
#include "app/UAppDM.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <array>

#include "app/UDesktopSecretStore.h"
#include "app/UFlagPictures.h"
#include "core/ToolsUtils.h"
#include "core/UClientConfig.h"
#include "core/UIniFile.h"
#include "core/USafeFile.h"
#include "core/USysDebugLog.h"
#include "core/UUserFiles.h"
#include "model/UCompParams.h"
#include "model/UCompanys.h"
#include "model/UCustBillItem.h"
#include "model/UCustomers.h"
#include "model/UMails.h"
#include "model/UProducts.h"
#include "model/USYSParams.h"
#include "model/USYSResources.h"
#include "views/UWindowTexts.h"
#include "model/USoftDistribution.h"
#include "net/UClientTrading.h"
#include "net/UProxyHandshake.h"
#include "net/UTickContainer.h"

bool DebugMode = false;
bool ClientDebug = false;
std::int32_t RememberedLine = 0;
TAppDM* AppDM = nullptr;

namespace {

// Fallback texts given to ErrorText together with an error code.
constexpr std::string_view kTextLogin = "帐号或密码错误，登录失败.";
constexpr std::string_view kTextNetwork = "网络连接无效或操作超时网络连接无效或操作超时";
constexpr int kServerGroups = 5;
// How many times ChooseLine sweeps the server groups before it gives up.
constexpr int kLinePasses = 3;

// Server answers that no other server would change (a wrong password, a disabled account).
bool IsFinalRefusal(std::int32_t code) { return code == 20001 || code == 20002 || code == 20004 || code == 20005; }
// Failures that make the client try the next group.
bool TriesNextGroup(std::int32_t code) { return code == 20003 || code == kErrorNetwork; }

bool FileExists(const std::string& path) { return QFileInfo::exists(QString::fromStdString(path)); }

void Pause(int ms) {
  // Zero or negative pauses return at once.
  if (ms > 0) QThread::msleep(static_cast<unsigned long>(ms));
}

// Copies through a temporary file, so an interrupted copy never leaves half an updater.
bool CopyFileOver(const std::string& from, const std::string& to) {
  QFile source(QString::fromStdString(from));
  if (!source.open(QIODevice::ReadOnly)) return false;
  const QByteArray bytes = source.readAll();
  if (!WriteFileAtomically(to, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())))) {
    return false;
  }
  // Owner read, write and execute bits are added to the source's permissions, so the copied
  // updater can run and can be replaced the next time.
  QFile::setPermissions(QString::fromStdString(to), source.permissions() | QFileDevice::ExeOwner | QFileDevice::ReadOwner |
                                                        QFileDevice::WriteOwner);
  return true;
}

// Text that does not parse is logged and the default is used instead. Every default passed in this
// file parses.
TDateTime TimeParam(TSYSParams& params, const char* name, const char* defaultText) {
  const std::string text = params.GetStrParam(name, defaultText);
  TDateTime value = 0;
  if (ParseTimeOfDay(text, value)) return value;
  WriteLog(std::string("TAppDM: system parameter ") + name + " is not a time of day: " + text);
  ParseTimeOfDay(defaultText, value);
  return value;
}

}  // namespace

// Up to three colon-separated fields of one or two digits each, read after trimming. For example,
// "4:00" gives 4 × 3600 = 14400 seconds, which is 1/6 of a day.
bool ParseTimeOfDay(const std::string& text, TDateTime& value) {
  const std::string trimmed = Trim(text);
  int parts[3] = {0, 0, 0};
  int count = 0;
  std::size_t digits = 0;
  for (const char c : trimmed) {
    if (c == ':') {
      // A colon with no digits before it (":30", "4::00") or a third colon is refused.
      if (digits == 0 || ++count > 2) return false;
      digits = 0;
    } else if (c >= '0' && c <= '9') {
      // A third digit in one field is refused, so "004:00" fails.
      if (++digits > 2) return false;
      parts[count] = parts[count] * 10 + (c - '0');
    } else {
      return false;
    }
  }
  // A bare hour ("4") or a trailing colon ("4:") is refused. Hours may run 0–23; minutes and
  // seconds 0–59.
  if (digits == 0 || count == 0) return false;
  if (parts[0] > 23 || parts[1] > 59 || parts[2] > 59) return false;
  value = (parts[0] * 3600.0 + parts[1] * 60.0 + parts[2]) / kSecondsPerDay;
  return true;
}

TAppDM::TAppDM(const TAppTimeouts& timeouts, bool desktopSecrets) : timeouts_(timeouts) {
  Distribution = std::make_unique<TSoftDistribution>();
  // An installed terminal cannot have its dealer's server list dropped beside it by the user:
  // a copy in the user's data folder is read first.
  const std::string distributionFile = ReadableFilePath(kDistributionFileName);
  if (!Distribution->LoadFromDistributionFile(distributionFile, DistributionError)) {
    WriteLog("TAppDM: " + std::string(kDistributionFileName) + ": " + DistributionError);
    // Half a record names half the servers: start from an empty one.
    *Distribution = TSoftDistribution();
  }
  CheckUpdate();
  // Without desktopSecrets, Secrets stays null and the configuration is built with a null store.
  if (desktopSecrets) Secrets = CreateDesktopSecretStore();
  Config = std::make_unique<TClientConfig>(Secrets.get());
  Resources = std::make_unique<TSYSResources>();
  SetWindowTexts(Resources.get());
  Customer = std::make_unique<TCustomerItem>();
  SysParams = std::make_unique<TSYSParams>();
  TopCompany = std::make_unique<TCompanyItem>();
  Company = std::make_unique<TCompanyItem>();
  CompParams = std::make_unique<TCompParams>();
  Products = std::make_unique<TProducts>();
  OpenBills = std::make_unique<TCustBills>(TCustBillsKind::OpenPositions);
  PendBills = std::make_unique<TCustBills>(TCustBillsKind::PendingOrders);
  Historys = std::make_unique<TCustHistorys>();
  Mails = std::make_unique<TMails>();
  Ticks = std::make_unique<TTickContainer>();
  Trading = std::make_unique<TClientTrading>();
  // The context must hold the new pointers before WireTerminalObjects reads them.
  RefreshContext();
  WireTerminalObjects(context_);
  ApplyTimeouts();
  BuildPictures();
  LoadConfig();
  // Refreshed again because LoadConfig may have changed ClientDebug.
  RefreshContext();
}

TAppDM::~TAppDM() {
  if (ClientDebug && Resources) {
    // The table is saved under the user's save path for its file name, not where it was read from.
    Resources->FileName = CurrentUserFiles().SavePathOf(Resources->FileName);
    if (!Resources->SaveToFile()) WriteLog("TAppDM: the resource table could not be saved");
  }
  // Nothing may call back into the objects while they go.
  Ticks->SetActive(false);
  Trading->SetActive(false);
  // The feed and the trading component go first, then the configuration they read addresses from.
  Ticks.reset();
  Distribution.reset();
  Trading.reset();
  Config.reset();
  // The customer and the order lists point at each other and at the products: unhook first.
  Customer->OpenBills = nullptr;
  Customer->PendingBills = nullptr;
  OpenBills->Products = PendBills->Products = nullptr;
  OpenBills->SYSParams = PendBills->SYSParams = nullptr;
  Customer.reset();
  SysParams.reset();
  TopCompany.reset();
  Company.reset();
  Products.reset();
  CompParams.reset();
  OpenBills.reset();
  PendBills.reset();
  // Window texts are cleared only while they still point at this table.
  if (WindowTexts() == Resources.get()) SetWindowTexts(nullptr);
  Resources.reset();
  Mails.reset();
  if (AppDM == this) AppDM = nullptr;
}

void TAppDM::ApplyTimeouts() {
  // The request time-out goes both to the component and to its link. It is reapplied on every
  // server switch, before the component is activated.
  Trading->TimeOut = timeouts_.Request;
  Trading->Link().TimeOut = timeouts_.Request;
  Trading->Link().ConnectTimeOut = timeouts_.Connect;
}

// The context holds raw pointers and copies of the flags. It must be refreshed after any owned
// object is replaced or any of the copied flags changes, or views keep stale values.
void TAppDM::RefreshContext() {
  context_.Distribution = Distribution.get();
  context_.Config = Config.get();
  context_.Resources = Resources.get();
  context_.Customer = Customer.get();
  context_.SysParams = SysParams.get();
  context_.TopCompany = TopCompany.get();
  context_.Company = Company.get();
  context_.CompParams = CompParams.get();
  context_.Products = Products.get();
  context_.OpenBills = OpenBills.get();
  context_.PendBills = PendBills.get();
  context_.Historys = Historys.get();
  context_.Mails = Mails.get();
  context_.Ticks = Ticks.get();
  context_.Trading = Trading.get();
  context_.PendBillUseMrg = PendBillUseMrg;
  context_.BatchCloseAll = BatchCloseAll;
  context_.DebugMode = DebugMode;
  context_.ClientDebug = ClientDebug;
}

void TAppDM::BuildPictures() {
  // The flag vector follows the order of FlagCurrencies, which is the products' image index. The
  // arrow vector holds ArrowPicture(true) at 0 and ArrowPicture(false) at 1.
  for (const std::string& currency : FlagCurrencies()) imgflag_.push_back(FlagPicture(currency, kFlagSize));
  imgUpdown_ = {ArrowPicture(true, kArrowSize), ArrowPicture(false, kArrowSize)};
  for (const char* currency : {"AUD", "CAD", "CHF", "CNY", "EUR", "GBP", "USD", "JPY"}) {
    pictures_[std::string(currency) + ".bmp"] = FlagPicture(currency, kFlagSize);
  }
}

// A linear search that ignores case, so "usd.BMP" finds "USD.bmp". An unknown name gives a null
// pixmap.
QPixmap TAppDM::PictureContainer1(const std::string& name) const {
  for (const auto& [key, picture] : pictures_) {
    if (SameText(key, name)) return picture;
  }
  return {};
}

// ---- Start-up

void TAppDM::LoadConfig() {
  Config->DebugMode = DebugMode;
  Config->Load();
  // Outside debug mode, the distribution's group-1 addresses replace whatever the saved
  // configuration held. In debug mode the file's addresses stand.
  if (!DebugMode) {
    Config->ZOR_Host = Distribution->TradeHost;
    Config->Trade_Port = Distribution->TradePort;
    Config->Tick_Port = Distribution->TickPort;
    Config->TickCenter_Host = Distribution->DataHost;
    Config->TickCenter_Port = Distribution->DataPort;
  }
  Resources->FileName = ReadableFilePath(Config->SYSResourceFile);
  Resources->Reload();
  const std::string serverConfig = JoinPath({ProgramFolder(), kServerConfigFile});
  // ClientDebug is only assigned when the file exists; otherwise it keeps its current value.
  if (FileExists(serverConfig)) ClientDebug = TIniFile(serverConfig).ReadBool("Client", "Debug", false);
  RefreshContext();
}

void TAppDM::CheckUpdate() {
  const std::string folder = ProgramFolder();
  const std::string fresh = JoinPath({folder, kUpdaterNewFile});
  // Nothing happens unless a new copy has arrived. The new file is not removed afterwards.
  if (!FileExists(fresh)) return;
  // The installed updater: "rovezo.exe" where it exists, else the bare name of this platform.
  std::string installed = JoinPath({folder, kUpdaterFile});
  // The plain-platform name is used only when it exists and the other name does not. When neither
  // exists, the copy is written under kUpdaterFile.
  if (!FileExists(installed) && FileExists(JoinPath({folder, kUpdaterFileBare}))) {
    installed = JoinPath({folder, kUpdaterFileBare});
  }
  if (FileExists(installed)) {
    // A running updater is ended first, and the pauses give it time to exit before its file is
    // removed.
    if (const pid_t running = FindProcessByName(kUpdaterFile); running != 0) EndProcess(running);
    Pause(timeouts_.UpdaterPause);
    QFile::remove(QString::fromStdString(installed));
    Pause(timeouts_.UpdaterPause);
  }
  if (!CopyFileOver(fresh, installed)) WriteLog("TAppDM: the updater could not be replaced");
}

// ---- Servers

TServerGroup TAppDM::ServerGroup(int index) const {
  const TSoftDistribution& d = *Distribution;
  TServerGroup group;
  group.Index = index;
  switch (index) {
    // Each group takes its own A host, B host and trade and quote ports. Unknown indexes return a
    // group with only Index set and Configured false.
    case 1: group = {1, d.TradeHost, d.TradeHostB, d.TradePort, d.TickPort}; break;
    case 2: group = {2, d.TradeHost2, d.TradeHost2B, d.TradePort2, d.TickPort2}; break;
    case 3: group = {3, d.TradeHost3, d.TradeHost3B, d.TradePort3, d.TickPort3}; break;
    case 4: group = {4, d.TradeHost4, d.TradeHost4B, d.TradePort4, d.TickPort4}; break;
    case 5: group = {5, d.TradeHost5, d.TradeHost5B, d.TradePort5, d.TickPort5}; break;
    default: return group;
  }
  // Group 5 needs a first host longer than six characters; any other group needs one that is not
  // empty.
  group.Configured = index == 5 ? group.HostA.size() > 6 : !group.HostA.empty();
  return group;
}

bool TAppDM::ProbeHostTimed(const std::string& host, std::int32_t port, std::int32_t& elapsedMs) {
  // Each probe uses a separate connection with the configured proxy and compression. The
  // connection is taken down before the function returns, so the main trading link is untouched.
  TIPClientTrading probe;
  probe.TimeOut = timeouts_.Probe;
  probe.ConnectTimeOut = timeouts_.Connect;
  probe.Compress = true;
  probe.FirewallType = FirewallTypeOf(Config->ProxyIs);
  probe.FirewallHost = Config->ProxyHost;
  probe.FirewallPort = Config->ProxyPort;
  probe.FirewallUser = Config->ProxyUser;
  probe.FirewallPassword = Config->ProxyPassword;
  elapsedMs = 0;
  const bool answered = probe.ProbeServer(host, port, elapsedMs);
  probe.SetActive(false);
  return answered;
}

bool TAppDM::ProbeHost(const std::string& host, std::int32_t port) {
  std::int32_t elapsed = 0;
  return ProbeHostTimed(host, port, elapsed);
}

bool TAppDM::PickLine(const std::string& hostA, const std::string& hostB, std::int32_t port, std::int32_t& line) {
  if (hostA == hostB) {
    line = 1;
    return true;
  }
  std::int32_t elapsedA = 0;
  std::int32_t elapsedB = 0;
  const bool answeredA = ProbeHostTimed(hostA, port, elapsedA);
  const bool answeredB = ProbeHostTimed(hostB, port, elapsedB);
  if (answeredA && answeredB) {
    line = elapsedA < elapsedB ? 1 : 2;
  } else if (answeredA) {
    line = 1;
  } else if (answeredB) {
    line = 2;
  } else {
    line = 0;
    return false;
  }
  return true;
}

void TAppDM::SwitchServer(const std::string& host, std::int32_t tradePort, std::int32_t quotePort,
                          const std::string& dataHost, std::int32_t dataPort) {
  // The component is taken down before the configuration's address changes and brought back up
  // after the time-outs are reapplied.
  Trading->SetActive(false);
  Config->ZOR_Host = host;
  Config->Trade_Port = tradePort;
  Config->Tick_Port = quotePort;
  Config->TickCenter_Host = dataHost;
  Config->TickCenter_Port = dataPort;
  ApplyTimeouts();
  Trading->SetActive(true);
}

// ---- Login

bool TAppDM::ChooseLine(std::uint8_t accountType, std::int32_t& line, std::string& errorText) {
  const bool live = accountType == 1;
  const TServerGroup group1 = ServerGroup(1);
  const TServerGroup group2 = ServerGroup(2);
  // A live account uses group 2 when it is configured; every other case uses group 1.
  const TServerGroup& ownGroup = live && group2.Configured ? group2 : group1;
  // A line given by the caller is confirmed by a probe and reset to 0 when the probe fails. A line
  // remembered earlier in the run is reused without probing. Otherwise the fastest line is probed
  // for and remembered.
  if (line != 0) {
    // A live account without its own group keeps the chosen line unprobed.
    if ((!live || group2.Configured) && !ProbeHost(ownGroup.Host(line), ownGroup.TradePort)) line = 0;
  } else if (RememberedLine != 0) {
    line = RememberedLine;
  } else if (PickLine(ownGroup.HostA, ownGroup.HostB, ownGroup.TradePort, line)) {
    RememberedLine = line;
  }
  if (line != 0) return true;
  // Each pass walks the groups in order and stops at the first unconfigured group or the first
  // group with an answering line. A pass counts as failed only when all five groups are configured
  // and none answered.
  for (int pass = 0; pass < kLinePasses; ++pass) {
    bool failed = false;
    for (int index = 1; index <= kServerGroups; ++index) {
      const TServerGroup group = ServerGroup(index);
      if (!group.Configured) break;
      if (PickLine(group.HostA, group.HostB, group.TradePort, line)) break;
      failed = index == kServerGroups;
    }
    // A pass that ends at an unconfigured group leaves the line 0: the B hosts are used.
    if (!failed) return true;
  }
  // Reached only after three passes in which all five groups were configured and none answered.
  errorText = Trading->ErrorText(kErrorNetwork, kTextNetwork);
  return false;
}

bool TAppDM::TryGroup(const TServerGroup& group, std::int32_t line, std::int32_t& code) {
  const TSoftDistribution& d = *Distribution;
  SwitchServer(group.Host(line), group.TradePort, group.TickPort, line == 1 ? d.DataHost : d.DataHost2, d.DataPort);
  code = 0;
  return Trading->Login(code);
}

bool TAppDM::LoginUser(const std::string& user, const std::string& password, std::uint8_t accountType,
                       std::int32_t& line, std::int32_t& serverIndex, std::string& errorText) {
  Customer->CustId = user;
  // The customer record receives the account and the password, in its credential form, before any
  // connection is made.
  Customer->password = PasswordCredential(password);
  Customer->itype = accountType;
  std::int32_t code = 0;
  if (DebugMode) {
    ApplyTimeouts();
    Trading->SetActive(true);
    if (!Trading->Login(code)) {
      errorText = Trading->ErrorText(code, kTextLogin);
      return false;
    }
    Customer->bOnline = 1;
    line = 0;
    serverIndex = 1;
    return true;
  }
  if (!ChooseLine(accountType, line, errorText)) return false;

  auto attempt = [&](int index) {
    if (!TryGroup(ServerGroup(index), line, code)) {
      errorText = Trading->ErrorText(code, kTextLogin);
      return false;
    }
    Customer->bOnline = 1;
    serverIndex = index;
    return true;
  };
  // Group 1 is tried first, or group 2 for a live account that has a group 2; in that case group 1
  // is never tried. A final refusal, or no group 3, ends the login there. Group 3 is tried
  // whatever the error code was.
  const bool live = accountType == 1;
  const bool liveGroup = live && ServerGroup(2).Configured;
  const bool backups = ServerGroup(3).Configured;
  if (!liveGroup) {
    if (attempt(1)) return true;
    if (IsFinalRefusal(code) || !backups) return false;
  }
  if (liveGroup) {
    if (attempt(2)) return true;
    if (IsFinalRefusal(code) || !backups) return false;
  }
  if (attempt(3)) return true;
  for (int index = 4; index <= kServerGroups; ++index) {
    // Groups 4 and 5 are tried only while the last code asks for the next group. An unconfigured
    // group 4 is skipped and group 5 is checked against the same code. For example, code 20003
    // from group 3 with group 4 unset goes straight to group 5.
    if (!TriesNextGroup(code) || !ServerGroup(index).Configured) continue;
    if (attempt(index)) return true;
  }
  errorText = Trading->ErrorText(code, kTextLogin);
  return false;
}

bool TAppDM::LoadAccountData(std::string& errorText, const TLoadStartEvent& onStart,
                             const TLoadProgressEvent& onProgress, const TLoadDoneEvent& onDone) {
  // The steps run in this order, and each gets up to kLoadAttempts tries. onProgress receives the
  // 1-based step number before that step's first try. The customer step must come before the two
  // steps that read Customer->CompId.
  if (onStart) onStart(this, kLoadSteps);
  QElapsedTimer clock;
  clock.start();
  TClientTrading& t = *Trading;
  const std::array<std::function<bool(std::string&)>, kLoadSteps> steps = {
      [&](std::string& e) {
        if (!t.GetSysParams(e)) return false;
        // These flags are read in step 1 so that step 3 can copy PendBillUseMrg onto the fetched
        // customer.
        PendBillUseMrg = SysParams->GetIntParam("PendBillUseMrg", kDefaultPendBillUseMrg);
        BatchCloseAll = SysParams->GetBoolParam("BatchCloseAll", kDefaultBatchCloseAll);
        return true;
      },
      [&](std::string& e) { return t.GetCompany(kTopCompanyId, *TopCompany, e); },
      [&](std::string& e) {
        if (!t.GetCustomer(Customer->CustId, e)) return false;
        Customer->PendBillUseMrg = PendBillUseMrg == 1;
        return true;
      },
      [&](std::string& e) { return t.GetCompany(Customer->CompId, *Company, e); },
      [&](std::string& e) { return t.GetProducts(e); },
      [&](std::string& e) { return t.GetCompParams(Customer->CompId, e); },
      [&](std::string& e) { return t.QueryBillsByState(Customer->CustId, 1, e); },
      [&](std::string& e) { return t.QueryBillsByState(Customer->CustId, 2, e); },
      [&](std::string& e) { return t.QueryTodayHistorys(Customer->CustId, e); },
  };
  for (int step = 0; step < kLoadSteps; ++step) {
    if (onProgress) onProgress(this, step + 1);
    bool done = false;
    for (int attempt = 0; attempt < kLoadAttempts && !done; ++attempt) {
      // The text is cleared before each try, so only the last failure's text remains.
      errorText.clear();
      done = steps[static_cast<std::size_t>(step)](errorText);
    }
    if (!done) {
      // Some operations fail without a text (a time-out on the list queries): the user still needs one.
      if (errorText.empty()) errorText = Trading->ErrorText(kErrorNetwork, kTextNetwork);
      // The context is refreshed on failure too, so flags read by the steps that did finish reach
      // the views.
      RefreshContext();
      return false;
    }
  }
  // Untradable products are removed only once every step has succeeded.
  t.RemoveUntradableProducts();
  RefreshContext();
  if (onDone) onDone(this);
  // Logs the whole load's duration in milliseconds.
  WriteLogFmt("0000000   %d", static_cast<int>(clock.elapsed()));
  return true;
}

void TAppDM::RegisterTickObservers() {
  Ticks->AddObserver(Products.get());
  Ticks->AddObserver(OpenBills.get());
  Ticks->AddObserver(PendBills.get());
}

void TAppDM::StartQuotes(bool start) {
  if (start) {
    // The quote feed connects to the trading host on the quote port, through the same proxy
    // settings. Stopping leaves these settings as they were.
    Ticks->Host = Config->ZOR_Host;
    Ticks->Port = Config->Tick_Port;
    Ticks->FirewallType = FirewallTypeOf(Config->ProxyIs);
    Ticks->FirewallHost = Config->ProxyHost;
    Ticks->FirewallPort = Config->ProxyPort;
    Ticks->FirewallUser = Config->ProxyUser;
    Ticks->FirewallPassword = Config->ProxyPassword;
  }
  Ticks->SetActive(start);
}

bool TAppDM::RefreshAccount() {
  // Without a customer id, nothing is sent.
  if (Customer->CustId.empty()) return false;
  return Trading->PostRefreshAccount(Customer->CustId);
}

bool TAppDM::PrepareRegistration(std::string& errorText) {
  if (DebugMode) {
    ApplyTimeouts();
    Trading->SetActive(true);
    return true;
  }
  // Group 1 is always tried; later groups are skipped when unconfigured, and an unconfigured group
  // 5 ends with false. A group where no line answers ends the search with a network error instead
  // of moving on. A failed parameter query also ends the search.
  for (int index = 1; index <= kServerGroups; ++index) {
    const TServerGroup group = ServerGroup(index);
    if (index > 1 && !group.Configured) {
      if (index == kServerGroups) return false;
      continue;
    }
    std::int32_t line = 0;
    if (!PickLine(group.HostA, group.HostB, group.TradePort, line)) {
      errorText = Trading->ErrorText(kErrorNetwork, kTextNetwork);
      return false;
    }
    Trading->SetActive(false);
    Config->ZOR_Host = group.Host(line);
    Config->Trade_Port = group.TradePort;
    Config->Tick_Port = group.TickPort;
    ApplyTimeouts();
    Trading->SetActive(true);
    if (!Trading->GetSysParams(errorText)) return false;
    // The first group whose parameters allow registration is kept. Only then are the data host and
    // port taken for its line.
    if (SysParams->GetBoolParam("Simulate_AllowRegiste", kDefaultSimulateAllowRegiste)) {
      Config->TickCenter_Host = line == 1 ? Distribution->DataHost : Distribution->DataHost2;
      Config->TickCenter_Port = Distribution->DataPort;
      Trading->SetActive(true);
      return true;
    }
  }
  return false;
}

// The default texts shown here stand in when the parameter is unset or does not parse.
TDateTime TAppDM::SysDayEndTime() { return TimeParam(*SysParams, "SysDayEndTime", "4:00"); }

TDateTime TAppDM::SysDayStartTime() { return TimeParam(*SysParams, "SysDayStartTime", "7:00"); }
