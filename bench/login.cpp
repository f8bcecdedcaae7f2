// The login dialog's path against a dealer on loopback: from the click on "登录" to the end of
// the ninth loading step (choose the server, connect, log in, remembered choices saved to
// user.cfg, nine requests with their parsing, product filtering). The same without the dialog
// and its file (the data module's login and loading alone). The limit: a bare request channel
// that connects, logs in and sends the same nine requests back to back, parsing nothing.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QHostAddress>
#include <QLineEdit>
#include <QComboBox>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "BenchDealer.h"
#include "RatioReporter.h"
#include "app/UAppDM.h"
#include "app/ULoginX.h"
#include "core/ToolsUtils.h"
#include "core/UDateTime.h"
#include "core/USysDebugLog.h"
#include "model/UCustBillItem.h"
#include "model/UCustomers.h"
#include "net/UClientTrading.h"
#include "net/UIPTrading.h"
#include "views/UMessageBoxes.h"

namespace {

constexpr const char* kUser = "800001";
constexpr const char* kPassword = "demo123";

// One dealer for the whole run; its folder is the program folder.
struct TRunDealer : TBenchDealer {
  // Points the program folder and the log file at the dealer's Folder, so files written during the
  // runs land there; this runs once, on the first call to Dealer().
  TRunDealer() {
    SetProgramFolder(Folder.path().toStdString());
    SetLogFileName(JoinPath({Folder.path().toStdString(), "bench.log"}));
  }
};

// The function-local static is built on first use and shared by all three benchmarks; each
// benchmark calls Dealer() before its loop, so starting the dealer is never timed.
TBenchDealer& Dealer() {
  static TRunDealer dealer;
  return dealer;
}

// Encodes the record into a zeroed buffer of kRequestBufferSize bytes, then trims the string to
// the length WriteObjectToBuf reports.
std::string Record(const TCollectionItemEx& record) {
  std::string body(kRequestBufferSize, '\0');
  std::size_t length = 0;
  record.WriteObjectToBuf(body.data(), body.size(), length);
  body.resize(length);
  return body;
}

// With today set, the state passed in is replaced by kBillStateOpen and the window runs from Now()
// minus 1.0 to Now(). Otherwise no dates are set and only the state varies:
// BillQuery(kBillStatePending, false) asks for pending bills.
std::string BillQuery(std::int32_t state, bool today) {
  TCustBill_Query query;
  query.BillState = today ? kBillStateOpen : state;
  query.CustId = kUser;
  query.CustiType = -1;
  query.subCust = 1;
  if (today) {
    query.dtStart = Now() - 1.0;
    query.dtEnd = Now();
  }
  return Record(query);
}

// Only BitBtn4Click is timed. Building the data module and the dialog, filling user, password and
// server choice, and the teardown all run paused.
void BM_LoginClickToStepNine(benchmark::State& state) {
  Dealer();
  // Any message shown with text turns into a skip carrying that text; the other hooks swallow
  // their calls.
  TScopedMessageBoxHooks quiet({[&](QWidget*, const std::string& text) { state.SkipWithError(text.c_str()); },
                                nullptr, [](const std::string&) {}});
  for (auto _ : state) {
    state.PauseTiming();
    auto dm = std::make_unique<TAppDM>(TAppTimeouts{}, false);
    // The global AppDM is pointed at this iteration's module before the dialog is built over it.
    AppDM = dm.get();
    auto form = std::make_unique<TfrmLoginX>(*dm);
    form->cmbUser->setEditText(QString::fromLatin1(kUser));
    form->edtPwd->setText(QString::fromLatin1(kPassword));
    form->cmbtype->setCurrentIndex(0);
    state.ResumeTiming();
    form->BitBtn4Click();
    state.PauseTiming();
    // The dialog is checked right after the click returns, so the whole login path must finish
    // inside BitBtn4Click.
    if (form->result() != QDialog::Accepted) state.SkipWithError("login failed");
    // The form goes first because it was built over *dm.
    form.reset();
    dm.reset();
    state.ResumeTiming();
  }
}
// MinTime and UseRealTime add "/min_time:2.000/real_time" to the benchmark's name, which main uses
// to find its result.
BENCHMARK(BM_LoginClickToStepNine)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_DataModuleLoginAndNineSteps(benchmark::State& state) {
  Dealer();
  for (auto _ : state) {
    state.PauseTiming();
    auto dm = std::make_unique<TAppDM>(TAppTimeouts{}, false);
    state.ResumeTiming();
    std::int32_t line = 0;
    std::int32_t server = 0;
    std::string error;
    // The || short-circuits, so LoadAccountData runs only after a successful login. Whichever step
    // fails leaves its text in error for the skip.
    if (!dm->LoginUser(kUser, kPassword, 0, line, server, error) || !dm->LoadAccountData(error)) {
      state.SkipWithError(error.c_str());
    }
    state.PauseTiming();
    dm.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_DataModuleLoginAndNineSteps)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_BareChannelLoginAndNineRequests(benchmark::State& state) {
  Dealer();
  TCustomerItem customer;
  customer.CustId = kUser;
  customer.password = PasswordCredential(kPassword);
  // Built once, outside timing. The login record comes first, followed by the nine requests in the
  // order the loading steps send them.
  const std::vector<std::pair<std::uint16_t, std::string>> requests = {
      {tradingcode::kLogin, Record(customer)},
      {tradingcode::kSysParams, {}},
      {tradingcode::kCompany, kTopCompanyId},
      {tradingcode::kCustomer, kUser},
      {tradingcode::kCompany, "DEMO"},
      {tradingcode::kProducts, {}},
      {tradingcode::kCompParams, "DEMO"},
      {tradingcode::kQueryBills, BillQuery(kBillStateOpen, false)},
      {tradingcode::kQueryBills, BillQuery(kBillStatePending, false)},
      {tradingcode::kQueryHistorys, BillQuery(0, true)},
  };
  for (auto _ : state) {
    // A new channel is made for every pass, so each pass pays its own connect and login. Only
    // SetActive(false) is paused.
    TIPClientTrading channel;
    channel.Compress = true;
    channel.RemoteHost = "127.0.0.1";
    channel.RemotePort = Dealer().Server->Port();
    for (const auto& [code, body] : requests) {
      std::int16_t result = 0;
      const char* reply = nullptr;
      std::int32_t length = 0;
      // Replies and result codes are dropped, because the limit measures transport only. The first
      // request that fails ends the pass.
      if (!channel.SendData(code, body.data(), static_cast<std::int32_t>(body.size()), result, reply, length)) {
        state.SkipWithError("request failed");
        break;
      }
    }
    state.PauseTiming();
    channel.SetActive(false);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BareChannelLoginAndNineRequests)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  // An existing QT_QPA_PLATFORM is kept. Otherwise offscreen lets the dialog run without a
  // display.
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  // Both ratios divide by the bare channel run. Each name must match a registered benchmark's full
  // name, suffixes included.
  const std::string limit = "BM_BareChannelLoginAndNineRequests/min_time:2.000/real_time";
  RatioReporter reporter({{"login click to step 9", "BM_LoginClickToStepNine/min_time:2.000/real_time", limit},
                          {"data module login and nine steps", "BM_DataModuleLoginAndNineSteps/min_time:2.000/real_time",
                           limit}},
                         "bare channel");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
