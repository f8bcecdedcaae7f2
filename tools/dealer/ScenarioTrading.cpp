#include "ScenarioTrading.h"

#include <charconv>
#include <cmath>

#include "DealerStore.h"
#include "TradeServer.h"
#include "core/ToolsUtils.h"
#include "model/UMails.h"
#include "model/UProducts.h"
#include "model/USYSParams.h"

namespace {

constexpr const char* kMailSender = "Dealer";
// How long a scenario broadcast stays valid, in days.
constexpr double kMailValidDays = 1.0;

// Stores a text into a published field of the record, converted to the field's kind.
bool SetFieldFromText(TPersistent& record, const std::string& name, const std::string& text, std::string& error) {
  const TFieldInfo* field = record.FieldTable() ? record.FieldTable()->Find(name) : nullptr;
  if (!field) {
    error = "unknown field " + name;
    return false;
  }
  const char* first = text.data();
  const char* last = text.data() + text.size();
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

}  // namespace

void BindScenarioTrading(TScenarioHooks& hooks, TTradeServer& trade, TDealerStore& store) {
  hooks.Broadcast = [&trade, &store](const std::string& custId, const std::string& subject, const std::string& content,
                                     std::string& error) {
    if (!custId.empty() && trade.LoginCount(custId) == 0) {
      error = custId + " is not logged in";
      return false;
    }
    TMailItem mail;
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
    // All fields are checked on a copy first, so a bad one changes nothing.
    TProductItem changed;
    changed.Assign(*product);
    for (const auto& [name, value] : fields) {
      if (SameText(name, "Symbol")) {
        error = "the symbol of a product cannot be changed";
        return false;
      }
      if (!SetFieldFromText(changed, name, value, error)) return false;
    }
    product->Assign(changed);
    trade.PushProducts(product);
    return true;
  };
  hooks.Deposit = [&trade](const std::string& custId, double amount, const std::string& remark, std::string& error) {
    return trade.Deposit(custId, amount, remark, error);
  };
}
