/*
 * Turns the three link states into what the user sees: texts from the resource table with Chinese
 * defaults, colours, and the offline banner. SetState and SetLoggedOut are the only writers of the
 * state array and of the refusal reason, and each change runs OnChanged so the views can redraw.
 * The banner considers only the trading and quote links. Chart-only states such as Unreachable or
 * NoAnswer never count as trouble.
 */
#include "app/UConnectionHealth.h"

#include "chart/UfrmStockChart.h"
#include "core/UGbk.h"
#include "model/USYSResources.h"
#include "views/UViewColors.h"

namespace {

// A resource key, and the UTF-8 text used when the table has none.
struct TStateText {
  const char* Key;
  const char* Default;
};

TStateText TextOf(TLinkState state) {
  switch (state) {
    case TLinkState::NotStarted: return {"LinkNotStarted", "未连接"};
    case TLinkState::Connected: return {"LinkConnected", "已连接"};
    case TLinkState::Dropped: return {"LinkDropped", "连接中断"};
    case TLinkState::Reconnecting: return {"LinkReconnecting", "正在重新连接"};
    case TLinkState::ReLoggingIn: return {"LinkReLoggingIn", "正在重新登录"};
    case TLinkState::LoggedOut: return {"LinkLoggedOut", "已登出"};
    case TLinkState::Connecting: return {"LinkConnecting", "正在连接"};
    case TLinkState::Unreachable: return {"LinkUnreachable", "连接失败"};
    case TLinkState::NoAnswer: return {"LinkNoAnswer", "服务器无应答"};
  }
  // Reached only for a value outside the enumeration, which falls back to the not-started text.
  return {"LinkNotStarted", "未连接"};
}

TStateText NameOf(TLinkKind link) {
  switch (link) {
    case TLinkKind::Trade: return {"LinkTrade", "交易"};
    case TLinkKind::Quote: return {"LinkQuote", "行情"};
    case TLinkKind::Chart: return {"LinkChart", "图表"};
  }
  return {"LinkTrade", "交易"};
}

// The states that raise the banner: a link that was up and is now lost, retrying, logging in again
// or refused.
bool IsTrouble(TLinkState state) {
  return state == TLinkState::Dropped || state == TLinkState::Reconnecting || state == TLinkState::ReLoggingIn ||
         state == TLinkState::LoggedOut;
}

}  // namespace

QString ExplorerText(TSYSResources* resources, const char* key, const char* defaultText) {
  if (resources == nullptr) return QString::fromUtf8(defaultText);
  // The default goes to the table as GBK, and the table's GBK answer is converted back to a
  // QString.
  return GbkToQString(resources->GetRes("frmExplorer", key, Utf8ToGbk(defaultText)));
}

void TConnectionHealth::SetState(TLinkKind link, TLinkState state) {
  TLinkState& current = states_[static_cast<int>(link)];
  // An unchanged state sends no notification, so repeated link events cause no redraws.
  if (current == state) return;
  current = state;
  // Any trading state other than LoggedOut clears the refusal reason, so a stale reason never
  // appears with a later logout set through SetState.
  if (state != TLinkState::LoggedOut && link == TLinkKind::Trade) loggedOutReason_.clear();
  if (OnChanged) OnChanged();
}

void TConnectionHealth::SetLoggedOut(const std::string& reason) {
  // Unlike SetState, this notifies even when the link is already logged out, so a new reason
  // reaches the banner.
  loggedOutReason_ = reason;
  states_[static_cast<int>(TLinkKind::Trade)] = TLinkState::LoggedOut;
  if (OnChanged) OnChanged();
}

bool TConnectionHealth::BannerVisible() const {
  return IsTrouble(State(TLinkKind::Trade)) || IsTrouble(State(TLinkKind::Quote));
}

QString TConnectionHealth::BannerText(TSYSResources* resources) const {
  const TLinkState trade = State(TLinkKind::Trade);
  // Priority is logged out, then re-login, then lost trading link, then lost quote link. For
  // example, trade Connected with quote Dropped gives the quote text. A stored reason is appended
  // in brackets.
  if (trade == TLinkState::LoggedOut) {
    QString text = ExplorerText(resources, "BannerLoggedOut", "已登出交易服务器，无法交易。请重新启动程序登录。");
    if (!loggedOutReason_.empty()) text += QStringLiteral(" (") + GbkToQString(loggedOutReason_) + QStringLiteral(")");
    return text;
  }
  if (trade == TLinkState::ReLoggingIn) return ExplorerText(resources, "BannerReLoggingIn", "正在重新登录交易服务器……");
  if (IsTrouble(trade)) return ExplorerText(resources, "BannerTradeOffline", "与交易服务器的连接中断，正在重新连接……暂时不能交易。");
  if (IsTrouble(State(TLinkKind::Quote))) return ExplorerText(resources, "BannerQuoteOffline", "行情连接中断，正在重新连接……报价暂停。");
  return {};
}

QString TConnectionHealth::LinkText(TSYSResources* resources, TLinkKind link) const {
  const TStateText name = NameOf(link);
  const TStateText state = TextOf(State(link));
  // With no table and a connected trading link this reads "交易: 已连接".
  return ExplorerText(resources, name.Key, name.Default) + QStringLiteral(": ") +
         ExplorerText(resources, state.Key, state.Default);
}

QColor TConnectionHealth::StateColor(TLinkState state) {
  switch (state) {
    case TLinkState::Connected: return ColorFromTColor(kColorGreen);
    case TLinkState::NotStarted: return ColorFromTColor(kColorGray);
    case TLinkState::Dropped:
    case TLinkState::LoggedOut:
    case TLinkState::Unreachable:
    case TLinkState::NoAnswer: return ColorFromTColor(kColorRed);
    // The default branch covers Reconnecting, ReLoggingIn and Connecting, the states still trying.
    default: return ColorFromTColor(0x0080FF);  // orange while trying
  }
}

TLinkState TConnectionHealth::FromChartLink(TChartLinkState state) {
  switch (state) {
    case TChartLinkState::NotStarted: return TLinkState::NotStarted;
    case TChartLinkState::Connecting: return TLinkState::Connecting;
    case TChartLinkState::Connected: return TLinkState::Connected;
    case TChartLinkState::Dropped: return TLinkState::Dropped;
    case TChartLinkState::Reconnecting: return TLinkState::Reconnecting;
    case TChartLinkState::Unreachable: return TLinkState::Unreachable;
    // A silent chart server is shown as NoAnswer.
    case TChartLinkState::Silent: return TLinkState::NoAnswer;
  }
  return TLinkState::NotStarted;
}
