/*
 * Finds server parameters by name in any case and reads effective ones with defaults. It also
 * shifts local time to the server's zone, using a cached zone parameter that each new parameter
 * list clears.
 */
#include "model/USYSParams.h"

#include "core/ToolsUtils.h"

const TFieldTable& TSYSParamItem::ClassFields() {
  using T = TSYSParamItem;
  static const TFieldTable table{
      Field<&T::ParamId>("ParamId"),
      Field<&T::ParamValue>("ParamValue"),
      Field<&T::State>("State"),
  };
  return table;
}

TSYSParams::TSYSParams() : LocalTimeZone(LocalTimeZoneHours()) {}

bool TSYSParams::FindParam(std::string_view name, TSYSParamItem*& row) {
  TCollectionLock lock(*this);
  row = nullptr;
  for (TSYSParamItem& param : *this) {
    if (SameText(param.ParamId, name)) {
      row = &param;
      break;
    }
  }
  return row != nullptr;
}

const TSYSParamItem* TSYSParams::FindEffective(std::string_view name) {
  TSYSParamItem* row = nullptr;
  // A row whose State is not 1 counts as absent, so each reader falls back to its default.
  return FindParam(name, row) && row->State == 1 ? row : nullptr;
}

int TSYSParams::GetIntParam(std::string_view name, int defaultValue) {
  const TSYSParamItem* row = FindEffective(name);
  return row ? StrToIntDef(row->ParamValue, defaultValue) : defaultValue;
}

bool TSYSParams::GetBoolParam(std::string_view name, bool defaultValue) {
  const TSYSParamItem* row = FindEffective(name);
  return row ? row->ParamValue == "1" : defaultValue;
}

std::string TSYSParams::GetStrParam(std::string_view name, const std::string& defaultValue) {
  const TSYSParamItem* row = FindEffective(name);
  return row ? row->ParamValue : defaultValue;
}

int TSYSParams::ServerTimeZone() {
  // 0 marks the cache as empty, so a zone parameter of 0 is read again on every call.
  if (serverTimeZone_ == 0) serverTimeZone_ = GetIntParam(kParamServerTimeZone, kDefaultServerTimeZone);
  return serverTimeZone_;
}

bool TSYSParams::ReadFromBuf(const void* buffer, std::size_t length, bool clearFirst, bool insertAtFront) {
  TCollectionLock lock(*this);
  // The cache is cleared under the lock, so the next ServerTimeZone call reads the new list.
  serverTimeZone_ = 0;
  return TCollectionDBEx::ReadFromBuf(buffer, length, clearFirst, insertAtFront);
}

TDateTime TSYSParams::ToServerTime(TDateTime localTime) {
  // Hours are shifted within a day fraction: with the server at -5 and local at +8, 0.5 (noon)
  // gives (12 - 13) / 24, 23:00 of the day before.
  return (localTime * 24.0 + (ServerTimeZone() - LocalTimeZone)) / 24.0;
}

TDateTime TSYSParams::ServerNow() { return ToServerTime(Now()); }
