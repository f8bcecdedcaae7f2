#pragma once
// The events the views raise towards the main window. Each is a single owner callback with the
// sender first, called only when set.
#include <QObject>
#include <functional>
#include <string>

#include "core/UDateTime.h"

enum class TTradeType { ttSell = 0, ttBuy = 1, ttAll = 2 };
enum class TTradePendType { tpStop = 0, tpLimit = 1 };

using TOnSymbolEvent = std::function<void(QObject* sender, const std::string& symbol)>;
using TOnSymbolTradeEvent =
    std::function<void(QObject* sender, const std::string& symbol, TTradeType tradeType)>;
using TOnSymbolShowKLineEvent =
    std::function<void(QObject* sender, const std::string& symbol, double iOpen, double iHigh,
                       double iLow, double iClose, TDateTime dt)>;
using TOnBillEvent = std::function<void(QObject* sender, const std::string& billId)>;
using TOnBillStopLimit =
    std::function<void(QObject* sender, const std::string& billId, TTradePendType atptype)>;
using TOnBillSelectedEvent =
    std::function<void(QObject* sender, const std::string& billId, const std::string& sType)>;
