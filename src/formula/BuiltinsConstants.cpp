// Functions that make named constants (INPUT, CONST, REFDATE, RGB, DYNAINFO, FINANCE), the
// drawing functions, which only add an entry to the drawing list, RANGE, and the names that
// are not supported.
#include <cmath>
#include <cstdio>

#include "core/UGbk.h"
#include "formula/Builtins.h"
#include "formula/BuiltinsSupport.h"
#include "formula/gongsi.h"

namespace builtins {
namespace {

// The fixed-point text of any double: the largest has 309 digits before the point.
std::string FormatFixed(const char* format, double value) {
  char text[400];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// INPUT(min,max,default,current): the current value as written; the rest documents it.
bool Input(TGS& owner, std::string& target, const std::string&, const TFuncArgs& args) {
  owner.AddConstant(target, args[3]);
  return true;
}

// CONST(X): X at the last bar.
bool Const(TGS& owner, std::string& target, const std::string&, const TFuncArgs& args) {
  TCall call(owner, target, args);
  if (!call.Series(0)) return false;
  owner.AddConstant(target, FormatFixed("%.3f", call.In(0)[std::max(0, owner.BarCount() - 1)]));
  return true;
}

// REFDATE(X,D): X at the first bar dated D + 19000000 (D counts years from 1900).
bool RefDate(TGS& owner, std::string& target, const std::string&, const TFuncArgs& args) {
  const Tbian* dates = owner.FindSeries("date");
  if (!dates) {
    owner.LastError = Utf8ToGbk("没有Date原始数据,不能使用:REFDATE!");
    return false;
  }
  TCall call(owner, target, args);
  double day = 0.0;
  if (!call.Series(0) || !call.Scalar(1, day)) return false;
  const double wanted = std::trunc(day) + 19000000.0;
  for (int i = 0; i < dates->Count; ++i)
    if (dates->Values[static_cast<std::size_t>(i)] == wanted) {
      owner.AddConstant(target, FormatFixed("%.3f", call.In(0)[i]));
      break;
    }
  return true;
}

// RGB(R,G,B): a colour name "COLOR" + BBGGRR.
bool Rgb(TGS& owner, std::string& target, const std::string&, const TFuncArgs& args) {
  TCall call(owner, target, args);
  int red = 0, green = 0, blue = 0;
  if (!call.Int(0, red) || !call.Int(1, green) || !call.Int(2, blue)) return false;
  char text[48];
  std::snprintf(text, sizeof text, "COLOR%.02X%.02X%.02X", static_cast<unsigned>(blue),
                static_cast<unsigned>(green), static_cast<unsigned>(red));
  owner.AddConstant(target, text);
  return true;
}

// DYNAINFO(N), FINANCE(N): an entry 1 … 64 of a host table.
template <bool kFinance>
bool HostEntry(TGS& owner, std::string& target, const std::string&, const TFuncArgs& args) {
  TCall call(owner, target, args);
  int index = 0;
  if (!call.Int(0, index, false) || index < 1 || index > 64) return false;
  const THostTables& tables = owner.HostTables();
  const float value = kFinance ? tables.Finance[static_cast<std::size_t>(index)]
                               : tables.DynaInfo[static_cast<std::size_t>(index)];
  owner.AddConstant(target, FormatFixed("%7.3f", value));
  return true;
}

// A drawing function: name "=" arguments, for the painter.
bool Draw(TGS& owner, std::string&, const std::string& funcName, const TFuncArgs& args) {
  std::size_t used = args.size();
  while (used > 0 && args[used - 1].empty()) --used;
  std::string entry = funcName + "=";
  for (std::size_t k = 0; k < used; ++k) entry += (k > 0 ? "," : "") + args[k];
  owner.DrawList.push_back(entry);
  return true;
}

bool Range(TGS&, std::string&, const std::string&, const TFuncArgs&) { return true; }

bool Unsupported(TGS& owner, std::string&, const std::string& funcName, const TFuncArgs&) {
  owner.LastError = Utf8ToGbk("尚不支持: ") + funcName + Utf8ToGbk("函数 !");
  return false;
}

}  // namespace

const THandlerTable& ConstantHandlers() {
  static const THandlerTable kTable = {
      {"input", Input},           {"const", Const},
      {"refdate", RefDate},       {"rgb", Rgb},
      {"dynainfo", HostEntry<false>}, {"finance", HostEntry<true>},
      {"ployline", Draw},         {"stickline", Draw},
      {"drawkline", Draw},        {"drawicon", Draw},
      {"drawtext", Draw},         {"partline", Draw},
      {"colorstick", Draw},       {"volstick", Draw},
      {"twr", Draw},              {"btx", Draw},
      {"range", Range},           {"winner", Unsupported},
      {"cost", Unsupported},      {"peak", Unsupported},
      {"trough", Unsupported}};
  return kTable;
}

}  // namespace builtins

bool DrawsForThePainter(TFuncHandler handler) { return handler == &builtins::Draw; }
