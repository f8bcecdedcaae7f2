/*
 * Keeps texts by scope and key, both matched in any case. Asking for a missing text stores the
 * caller's default, so later lookups return that same text. Built-in texts, converted from UTF-8
 * to GBK, go into the empty scope on creation and after each file load, but they never replace
 * entries that are already there. A file load ends by sorting the entries by scope, then by key.
 * The table's language is judged from its file name.
 */
#include "model/USYSResources.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "core/ToolsUtils.h"
#include "core/UGbk.h"

namespace {

struct TBuiltInText {
  const char* Key;
  const char* Text;  // UTF-8 here; stored as GBK
};

// Simplified Chinese texts that every table starts from; language files override them.
constexpr TBuiltInText kBuiltInTexts[] = {
    {"PRACTICE", "模拟账户"},
    {"LIVE", "真实账户"},
    {"Bid", "卖价"},
    {"Ask", "买价"},
    {"Sell", "卖出"},
    {"Buy", "买入"},
    {"SellES", "卖出止损"},
    {"SellEL", "卖出限价"},
    {"BuyES", "买入止损"},
    {"BuyEL", "买入限价"},
    {"MarketBill", "市价订单"},
    {"PendingBill", "委托交易"},
    {"MarketClose", "市价平仓"},
    {"StopLimit", "止损止盈"},
    {"Low", "最低"},
    {"High", "最高"},
    {"Open", "开"},
    {"Close", "收"},
    {"Date", "时间"},
    {"SymbolCloseAll", "平仓所有开仓"},
    {"ConfirmSymbolCloseAll2", "平仓所有开仓%s%s仓位?"},
    {"ChangePasswordSucc", "修改密码成功。"},
    {"ResSigoffSysConfirmMessage", "你确定退出 %s ?"},
    {"AccountSimpleInfoShow", "账户 <B>%s</B>  余额 <B>%s</B> 净值 <B>%s</B> 浮动盈亏 <B>%s</B> 可用保证金 <B>%s</B> 风险率 <B>%s</B>"},
    {"Pricepanel", "交易面板-报价交易"},
    {"MarketCharting", "行情图表"},
    {"AccInfo", "账户信息"},
    {"RegistCustFailed", "注册账户失败,请稍后再试."},
    {"RegistCustSuccess", "注册账户成功, 登录名: %s  密码: %s"},
    {"10001", "未知的错误."},
    {"10002", "网络连接无效或操作超时网络连接无效或操作超时"},
    {"10003", "对象序列化错误"},
    {"20002", "帐号为空，操作失败."},
    {"20003", "帐号不存在,操作失败"},
    {"20004", "帐号被禁用或过期,登录失败"},
    {"20005", "密码错误,登录失败"},
    {"20006", "修改密码失败"},
    {"20007", "设置账户规则失败。"},
    {"20100", "新建账户未知错误."},
    {"20101", "客户名称不能为空."},
    {"20102", "归属代理不能为空."},
    {"20103", "不允许注册模拟账户."},
    {"20104", "新建账户重复."},
    {"30000", "交易发生未知错误."},
    {"30001", "停止交易，操作不能完成."},
    {"30002", "未知的交易类型，操作失败."},
    {"30003", "未知的错误，交易无法进行."},
    {"30004", "订单号为空，操作失败."},
    {"30005", "无效的商品品种."},
    {"30006", "无效的交易帐号."},
    {"30007", "无效的交易数量."},
    {"30008", "交易保证金不足，交易失败."},
    {"30009", "无效的订单，操作失败."},
    {"30010", "无效的订单号，订单已经被平仓."},
    {"30011", "无效的订单号，订单已经被取消或生效."},
    {"30012", "该订单不能被取消."},
    {"30013", "操作被拒绝."},
    {"30014", "该订单不能被删除."},
    {"30030", "超过交易限制"},
    {"30051", "Account Register failed, please check AccountId."},
    {"40000", "Stop Trading"},
    {"40001", "System error."},
    {"30015", "价格已发生改变,操作失败."},
    {"50001", "拒绝操作"},
    {"50002", "系统拒绝登录"},
    {"60001", "价格发生变化,操作失败."},
    {"60002", "60002"},
    {"60003", "60003"},
    {"60004", "60004"},
    {"60005", "60005"},
    {"60006", "60006"},
    {"60007", "60007"},
    {"60008", "60008"},
    {"60009", "60009"},
};

}  // namespace

// ---------------------------------------------------------------- TResItem

const TFieldTable& TResItem::ClassFields() {
  using T = TResItem;
  // Built once, on the first call, and shared by every item through FieldTable.
  static const TFieldTable table{
      Field<&T::ClassId>("ClassId"),
      Field<&T::ResID>("ResID"),
      Field<&T::Resource>("Resource"),
  };
  return table;
}

// ---------------------------------------------------------------- TSYSResources

TSYSResources::TSYSResources() { LoadBuiltInTexts(); }

// Linear scan for the first entry whose scope and key both match in any case; both callers hold
// the collection lock.
TResItem* TSYSResources::FindUnlocked(std::string_view scope, std::string_view key) const {
  for (TResItem& item : *this) {
    if (SameText(item.ClassId, scope) && SameText(item.ResID, key)) return &item;
  }
  return nullptr;
}

std::string TSYSResources::GetRes(std::string_view scope, std::string_view key,
                                  std::string_view defaultText) {
  TCollectionLock lock(*this);
  // On a miss the default is stored without overwriting, so a later call with another default
  // still gets this first text.
  if (const TResItem* item = FindUnlocked(scope, key)) return item->Resource;
  SetRes(scope, key, true, defaultText);
  return std::string(defaultText);
}

std::string TSYSResources::GetResByNumber(std::string_view scope, std::int64_t code,
                                          std::string_view defaultText) {
  // The code becomes its decimal text, e.g. 30008 gives "30008", matching the built-in error keys.
  return GetRes(scope, std::to_string(code), defaultText);
}

void TSYSResources::SetRes(std::string_view scope, std::string_view key, bool overwrite,
                           std::string_view text) {
  TCollectionLock lock(*this);
  TResItem* item = FindUnlocked(scope, key);
  if (item) {
    // With overwrite false an existing text wins, which keeps a language file's texts over the
    // built-in ones.
    if (overwrite) item->Resource = text;
    return;
  }
  // New entries are added unsorted; only LoadFromFile sorts the table.
  item = Add();
  item->ClassId = scope;
  item->ResID = key;
  item->Resource = text;
}

void TSYSResources::SetResByNumber(std::string_view scope, std::int64_t code, bool overwrite,
                                   std::string_view text) {
  SetRes(scope, std::to_string(code), overwrite, text);
}

void TSYSResources::LoadBuiltInTexts() {
  // Every built-in text goes into the empty scope in GBK and fills only keys still missing.
  for (const TBuiltInText& entry : kBuiltInTexts) SetRes("", entry.Key, false, Utf8ToGbk(entry.Text));
}

void TSYSResources::LoadFromFile() {
  TCollectionLock lock(*this);
  // The order matters: clearing drops the previous language, the file is read next, built-in texts
  // then fill only the keys the file lacks, and sorting comes last so that those additions are
  // placed too.
  Clear();
  TCollectionEx::LoadFromFile();
  LoadBuiltInTexts();
  SortEntries();
}

void TSYSResources::Reload() { LoadFromFile(); }

void TSYSResources::SortEntries() {
  // Ordinal order of the 8-bit texts: scope first, then key.
  std::vector<TResItem> entries;
  // The items are copied out, sorted, then assigned back position by position, so only their
  // contents move. The stable sort keeps equal scope and key pairs in their loaded order.
  entries.reserve(static_cast<std::size_t>(Count()));
  for (const TResItem& item : *this) entries.push_back(item);
  std::stable_sort(entries.begin(), entries.end(), [](const TResItem& a, const TResItem& b) {
    // std::string::compare orders bytes as unsigned values and with case, so "Zeta" sorts before
    // "alpha" and GBK bytes sort after ASCII.
    const int byScope = a.ClassId.compare(b.ClassId);
    return byScope != 0 ? byScope < 0 : a.ResID.compare(b.ResID) < 0;
  });
  for (int i = 0; i < Count(); ++i) Items(i)->Assign(entries[static_cast<std::size_t>(i)]);
}

int TSYSResources::LanguageCode() const {
  // Only the part after the last slash or backslash is searched, with case. For example,
  // "lang/English.lng" gives kLanguageEnglish, while a name with neither word gives
  // kLanguageTraditional.
  const std::string_view name = FileName;
  const std::size_t slash = name.find_last_of("/\\");
  const std::string_view baseName = slash == std::string_view::npos ? name : name.substr(slash + 1);
  // "Simplified" is tested first, so a name holding both words counts as Simplified.
  if (baseName.find("Simplified") != std::string_view::npos) return kLanguageSimplified;
  if (baseName.find("English") != std::string_view::npos) return kLanguageEnglish;
  return kLanguageTraditional;
}

std::string LanguageFileName(const std::string& folder, const std::string& language) {
  // Appends ".lng" to the language name and joins it to the folder, e.g. "lang" and "English" give
  // the path of English.lng in lang.
  return JoinPath({folder, language + ".lng"});
}
