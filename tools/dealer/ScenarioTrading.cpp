/*
 * Fills the scenario hooks with lambdas that act on the trade server and the dealer store. Both
 * are captured by reference, so they must outlive the hooks. Broadcast builds a mail record, and
 * the system parameter hook creates or updates a stored row. The product and company hooks change
 * record fields by name through the record's field table before the trade server pushes the
 * result. History and funds pass straight through to the trade server.
 */
#include "ScenarioTrading.h"

#include <charconv>
#include <cmath>

#include "DealerStore.h"
#include "TradeServer.h"
#include "core/ToolsUtils.h"
#include "model/UCompanys.h"
#include "model/UMails.h"
#include "model/UProducts.h"
#include "model/USYSParams.h"

namespace {

constexpr const char* kMailSender = "Dealer";
// How long a scenario broadcast stays valid, in days.
constexpr double kMailValidDays = 1.0;

// Stores a text into a published field of the record, converted to the field's kind.
bool SetFieldFromText(TPersistent& record, const std::string& name, const std::string& text, std::string& error) {
  // A record without a field table rejects every name as unknown.
  const TFieldInfo* field = record.FieldTable() ? record.FieldTable()->Find(name) : nullptr;
  if (!field) {
    error = "unknown field " + name;
    return false;
  }
  const char* first = text.data();
  const char* last = text.data() + text.size();
  // Ordinal fields take a whole number and float fields a finite number, and the entire text must
  // parse, so "12 " or an empty text fail. Text fields take the text as given; fields of any other
  // kind cannot be set.
  if (field->IsOrdinal()) {
    std::int64_t value = 0;
    const auto [end, status] = std::from_chars(first, last, value);
    if (text.empty() || status != std::errc() || end != last) {
      error = name + " needs a whole number";
      return false;
    }
    field->SetOrd(record, value);
  } else if (field->IsFloat()) {
    double value = 0.0;
    const auto [end, status] = std::from_chars(first, last, value);
    if (text.empty() || status != std::errc() || end != last || !std::isfinite(value)) {
      error = name + " needs a number";
      return false;
    }
    field->SetFloat(record, value);
  } else if (field->IsText()) {
    SetFieldText(*field, record, text);
  } else {
    error = name + " cannot be changed";
    return false;
  }
  return true;
}

// Changes the named fields of a live record; all are checked on a copy first, so a bad one
// (or the record's key) changes nothing.
template <class Record>
bool ChangeFields(Record& record, const char* keyName, const char* keyError, const TScenarioParams& fields,
                  std::string& error) {
  Record changed;
  changed.Assign(record);
  for (const auto& [name, value] : fields) {
    // The key field is refused whenever it appears, even with its current value.
    if (SameText(name, keyName)) {
      error = keyError;
      return false;
    }
    if (!SetFieldFromText(changed, name, value, error)) return false;
  }
  record.Assign(changed);
  return true;
}

}  // namespace

void BindScenarioTrading(TScenarioHooks& hooks, TTradeServer& trade, TDealerStore& store) {
  hooks.Broadcast = [&trade, &store](const std::string& custId, const std::string& subject, const std::string& content,
                                     std::string& error) {
    // A named customer must have at least one login; an empty id goes to every customer without
    // this check.
    if (!custId.empty() && trade.LoginCount(custId) == 0) {
      error = custId + " is not logged in";
      return false;
    }
    TMailItem mail;
    // Mail ids come from the store's "mail" counter. Validity starts at the server time and ends
    // kMailValidDays later, counted in TDateTime day units.
    mail.FId = static_cast<std::int32_t>(store.NextNumber("mail"));
    mail.subject = subject;
    mail.content = content;
    mail.mailfrom = kMailSender;
    mail.mailto = custId;
    mail.dt = store.ServerNow();
    mail.dtStart = mail.dt;
    mail.dtEnd = mail.dt + kMailValidDays;
    mail.state = 1;
    trade.BroadcastMail(mail);
    return true;
  };
  hooks.EndLogin = [&trade](const std::string& custId, std::string& error) {
    if (trade.EndLogin(custId)) return true;
    error = custId + " is not logged in";
    return false;
  };
  hooks.SetSysParam = [&trade, &store](const std::string& paramId, const std::string& value, std::string& error) {
    TSYSParamItem* row = nullptr;
    // An unknown id adds a new row instead of failing, so this hook returns true on every call and
    // clears the error.
    if (!store.SysParams.FindParam(paramId, row)) {
      row = store.SysParams.Add();
      row->ParamId = paramId;
    }
    row->ParamValue = value;
    row->State = 1;
    trade.PushSysParams(row);
    error.clear();
    return true;
  };
  hooks.SetProduct = [&trade, &store](const std::string& symbol, const TScenarioParams& fields, std::string& error) {
    TProductItem* product = store.FindProduct(symbol);
    if (!product) {
      error = "unknown product " + symbol;
      return false;
    }
    if (!ChangeFields(*product, "Symbol", "the symbol of a product cannot be changed", fields, error)) return false;
    // Pushed only after a successful change, so a refused change sends nothing to the terminals.
    trade.PushProducts(product);
    return true;
  };
  hooks.SetCompany = [&trade, &store](const std::string& compId, const TScenarioParams& fields, std::string& error) {
    TCompanyItem* company = store.FindCompany(compId);
    if (!company) {
      error = "unknown company " + compId;
      return false;
    }
    if (!ChangeFields(*company, "CompId", "the id of a company cannot be changed", fields, error)) return false;
    trade.PushCompany(*company);
    return true;
  };
  hooks.CorrectHistory = [&trade](const std::string& custId, double days, std::string& error) {
    return trade.PushHistory(custId, days, error);
  };
  hooks.Deposit = [&trade](const std::string& custId, double amount, const std::string& remark, std::string& error) {
    return trade.Deposit(custId, amount, remark, error);
  };
}
