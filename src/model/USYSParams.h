#pragma once
// Named parameters sent by the server, and the server's time derived from one of them.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/UCollectionEx.h"
#include "core/UDateTime.h"

// The parameters the client reads, with the defaults used when one is missing or not effective.
inline constexpr const char* kParamServerTimeZone = "ServerTimeZone";
inline constexpr int kDefaultServerTimeZone = -5;
inline constexpr const char* kParamPendBillUseMrg = "PendBillUseMrg";
inline constexpr int kDefaultPendBillUseMrg = 0;
inline constexpr const char* kParamBatchCloseAll = "BatchCloseAll";
inline constexpr bool kDefaultBatchCloseAll = false;
inline constexpr const char* kParamSimulateAllowRegiste = "Simulate_AllowRegiste";
inline constexpr bool kDefaultSimulateAllowRegiste = true;
inline constexpr const char* kParamSysDayEndTime = "SysDayEndTime";
inline constexpr const char* kDefaultSysDayEndTime = "4:00";
inline constexpr const char* kParamSysDayStartTime = "SysDayStartTime";
inline constexpr const char* kDefaultSysDayStartTime = "7:00";
inline constexpr const char* kParamAccountForceSell = "Account_ForceSell";
inline constexpr int kDefaultAccountForceSell = 70;

class TSYSParamItem : public TCollectionDBItem {
 public:
  std::string ParamId;
  std::string ParamValue;
  std::int32_t State = 0;  // only 1 makes the parameter effective

  static const TFieldTable& ClassFields();
  const TFieldTable* FieldTable() const override { return &ClassFields(); }
};

class TSYSParams : public TCollectionOf<TSYSParamItem, TCollectionDBEx> {
 public:
  TSYSParams();

  // Local time zone in whole hours east of UTC, taken at creation.
  int LocalTimeZone = 0;

  // First row of that name (any case), under the lock.
  bool FindParam(std::string_view name, TSYSParamItem*& row);
  // Readers of effective parameters, each with the default for a missing or ineffective one.
  int GetIntParam(std::string_view name, int defaultValue);
  bool GetBoolParam(std::string_view name, bool defaultValue);  // true only for "1"
  std::string GetStrParam(std::string_view name, const std::string& defaultValue);

  // "ServerTimeZone", cached once read as anything but 0; a new parameter list (a push, a
  // login to another server group) is read afresh.
  int ServerTimeZone();
  bool ReadFromBuf(const void* buffer, std::size_t length, bool clearFirst, bool insertAtFront) override;
  TDateTime ToServerTime(TDateTime localTime);
  TDateTime ServerNow();

 private:
  const TSYSParamItem* FindEffective(std::string_view name);

  int serverTimeZone_ = 0;
};
