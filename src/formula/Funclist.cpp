/*
 * Builds and queries the table of callable names. Register lower-cases each name and appends to
 * three parallel vectors (names, data, slots), plus a hash index from name to position, all kept
 * in step. Lookup goes through the index to the slot at that position. The built-in list puts
 * reserved names first and names with handlers after them, and RegisterBuiltinNames registers them
 * in that order.
 */
#include "formula/Funclist.h"

#include "core/UGbk.h"

void TFunclist::Register(const std::string& name, void* data, TFuncHandler handler, TGS* owner) {
  const std::string key = AsciiLowerCase(name);
  // A duplicate is only reported, through OnMessage when it is set; it neither replaces the
  // handler nor changes the version.
  if (IndexOf(key) >= 0) {
    if (OnMessage) OnMessage(Utf8ToGbk("函数表已存在:") + key);
    return;
  }
  // Once kMaxNames is reached, further names are dropped without any message.
  if (Count() >= kMaxNames) return;
  // The index stores Count() before the push_backs, which is the position the new entry takes in
  // every vector.
  ++version_;
  indexOf_.emplace(key, Count());
  Names.push_back(key);
  Data.push_back(data);
  Slots.push_back({handler, owner});
}

int TFunclist::IndexOf(const std::string& name) const {
  if (name.empty()) return -1;
  const auto found = indexOf_.find(AsciiLowerCase(name));
  return found == indexOf_.end() ? -1 : found->second;
}

std::pair<TFuncHandler, TGS*> TFunclist::Lookup(const std::string& name) const {
  const int index = IndexOf(name);
  if (index < 0) return {nullptr, nullptr};
  const TSlot& slot = Slots[static_cast<std::size_t>(index)];
  return {slot.Handler, slot.Owner};
}

void TFunclist::GetNames(TStringList& names) const { names = Names; }

void TFunclist::Clear() {
  Names.clear();
  Data.clear();
  Slots.clear();
  indexOf_.clear();
  ++version_;
}

const std::vector<TBuiltinName>& BuiltinRegistrationList() {
  static const std::vector<TBuiltinName> kList = [] {
    static const char* const kReserved[] = {
        "drawk", "techname", "techtitle", "IndexA", "IndexADV", "IndexDEC", "IndexC",
        "IndexH", "IndexL", "IndexO", "IndexV", "capital", "totalcapital", "advance",
        "decline", "h", "l", "o", "c", "v", "high", "low", "open", "close", "vol", "amount",
        "year", "month", "day", "week", "hour", "minute", "fromopen"};
    // Exactly the names of the handler tables in Builtins*.cpp; a test ties the two lists.
    static const char* const kWithHandler[] = {
        "barslastcount", "rgb", "exist", "downnday", "upnday", "nday", "every", "const",
        "refdate", "finance", "dynainfo", "ema", "wma", "xma", "expma", "hhv", "llv", "ma",
        "sma", "dma", "ref", "if", "var", "varp", "std", "stdp", "devsq", "avedev", "max",
        "min", "sum", "pow", "mod", "cross", "sin", "abs", "cos", "sqrt", "log", "tan", "exp",
        "reverse", "acos", "sgn", "ln", "not", "atan", "asin", "ployline", "stickline",
        "drawkline", "drawicon", "drawtext", "partline", "colorstick", "volstick", "twr", "btx",
        "backset", "barscount", "barslast", "barssince", "count", "hhvbars", "llvbars",
        "filter", "sumbars", "range", "ceiling", "floor", "intpart", "between", "last",
        "input", "forecast", "slope", "winner", "cost", "peak", "trough"};
    std::vector<TBuiltinName> list;
    for (const char* name : kReserved) list.push_back({name, false});
    for (const char* name : kWithHandler) list.push_back({name, true});
    return list;
  }();
  return kList;
}

void RegisterBuiltinNames(TFunclist& table,
                          const std::function<TFuncHandler(const std::string& name)>& handlerOf,
                          TGS* owner) {
  for (const TBuiltinName& entry : BuiltinRegistrationList()) {
    const std::string name = AsciiLowerCase(entry.Name);
    // Reserved names get a null handler whatever handlerOf would return, so Lookup reports them as
    // not callable.
    table.Register(name, nullptr, entry.HasHandler ? handlerOf(name) : nullptr, owner);
  }
}

namespace {
// Ignores its arguments and reports failure, yet it is non-null, which is all the compiler checks
// for.
bool RefuseToRun(TGS&, std::string&, const std::string&, const TFuncArgs&) { return false; }
}  // namespace

void RegisterCompileOnlyBuiltins(TFunclist& table) {
  // Every slot registered here has a null owner.
  RegisterBuiltinNames(table, [](const std::string&) { return &RefuseToRun; }, nullptr);
}
