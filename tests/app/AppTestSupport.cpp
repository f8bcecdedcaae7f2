/*
 * Shared fixtures and helpers for the application tests. TProgramFolderTest points the program
 * folder and log file at a temporary directory, resets the globals before and after each test, and
 * builds data modules through CreateDM. TDealerSession places market orders through TClientTrading
 * and waits for the dealer's answers. TUrlCatcher records the web addresses the program opens, and
 * ShortTimeouts keeps waits short.
 */
#include "AppTestSupport.h"

#include <QDesktopServices>

#include "TestSupport.h"
#include "core/ToolsUtils.h"
#include "core/USysDebugLog.h"
#include "model/UCustBillItem.h"
#include "model/USoftDistribution.h"

namespace apptest {

namespace {

// Collects every order result delivered while it is the active receiver.
class TResults : public TOrderResultReceiver {
 public:
  void OrderResult(const TOrderResult& result) override { Results.push_back(result); }
  std::vector<TOrderResult> Results;
};

// The receiver is active only for the lifetime of the scope. The call returns false if posting
// fails or no result arrives in the wait; otherwise it copies the first result and reports whether
// it was Done.
bool PostAndWait(TClientTrading& trading, const TCustBillItem& bill, bool closing, TOrderResult& result) {
  TResults receiver;
  const TActiveDialogScope scope(trading, receiver);
  std::string error;
  const bool posted = closing ? trading.PostCloseOrder(bill, error) : trading.PostNewOrder(bill, error);
  if (!posted || !testsupport::WaitUntil([&] { return !receiver.Results.empty(); })) return false;
  result = receiver.Results.front();
  return result.Done();
}

}  // namespace

std::string TDealerSession::Open(const std::string& symbol, std::int32_t side, std::int32_t qty) {
  const TCustBillItem order = MarketOrderOf(customer, symbol, side, qty);
  TOrderResult result;
  // The count is taken before posting, so the wait below can see the new bill arrive.
  const int before = openBills.Count();
  if (!PostAndWait(trading, order, false, result)) return {};
  // The outcome of this wait is ignored; the bill id is returned even if the list has not grown
  // yet.
  testsupport::WaitUntil([&] { return openBills.Count() > before; });
  return result.BillId;
}

bool TDealerSession::Close(const std::string& billId, std::int32_t qty) {
  TCustBillItem* bill = nullptr;
  // An unknown bill id fails before anything is sent.
  if (!openBills.FindByBillId(billId, bill)) return false;
  // The open bill serves as the template; RefBillId points the close at it and Qty gives the lots
  // to close.
  TCustBillItem closing = *bill;
  closing.RefBillId = billId;
  closing.stype = "CT";
  closing.Qty = qty;
  const int before = historys.Count();
  TOrderResult result;
  if (!PostAndWait(trading, closing, true, result)) return false;
  // The close counts only once the history list has grown.
  return testsupport::WaitUntil([&] { return historys.Count() > before; });
}

TUrlCatcher::TUrlCatcher() {
  // Both web schemes are routed to the Open slot by name for as long as the catcher lives.
  for (const char* scheme : {"http", "https"}) QDesktopServices::setUrlHandler(scheme, this, "Open");
}

TUrlCatcher::~TUrlCatcher() {
  for (const char* scheme : {"http", "https"}) QDesktopServices::unsetUrlHandler(scheme);
}

void TUrlCatcher::Open(const QUrl& url) { Urls.push_back(url.toString()); }

TAppTimeouts ShortTimeouts() {
  TAppTimeouts timeouts;
  timeouts.Request = 600;
  timeouts.Probe = 400;
  timeouts.Connect = 600;
  // The updater pause is zero so the update check in CreateDM does not wait.
  timeouts.UpdaterPause = 0;
  return timeouts;
}

void TProgramFolderTest::SetUp() {
  ASSERT_TRUE(folder_.isValid());
  SetProgramFolder(folder_.path().toStdString());
  SetLogFileName(Path("vorant.log"));
  // The globals are reset here because earlier tests may have changed them and the data module
  // reads them when built.
  DebugMode = false;
  ClientDebug = false;
  RememberedLine = 0;
}

void TProgramFolderTest::TearDown() {
  // The module is destroyed while the program folder is still set, before the globals are cleared.
  dm_.reset();
  SetProgramFolder("");
  SetLogFileName("");
  DebugMode = false;
  ClientDebug = false;
  RememberedLine = 0;
}

std::string TProgramFolderTest::Path(const std::string& name) const {
  return JoinPath({folder_.path().toStdString(), name});
}

std::string TProgramFolderTest::LogText() const { return testsupport::ReadFileBytes(Path("vorant.log")); }

void TProgramFolderTest::EditDistribution(const std::function<void(TSoftDistribution&)>& edit) {
  TSoftDistribution record;
  std::string error;
  // A load failure is ignored on purpose, so a missing file is edited as an empty record; only the
  // save must succeed.
  record.LoadFromDistributionFile(Path(kDistributionFileName), error);
  edit(record);
  ASSERT_TRUE(record.SaveToDistributionFile(Path(kDistributionFileName), error)) << error;
}

TAppDM& TProgramFolderTest::CreateDM() {
  // The old module is destroyed first, so only one exists at a time and AppDM always points at the
  // newest.
  dm_.reset();
  dm_ = std::make_unique<TAppDM>(ShortTimeouts(), false);
  AppDM = dm_.get();
  return *dm_;
}

}  // namespace apptest
