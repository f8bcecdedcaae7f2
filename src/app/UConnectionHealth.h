#pragma once
// The state of the terminal's three links as the user is shown it: each link's state with its
// text and colour, whether a trade can reach the dealer, and the banner while the terminal is
// offline or logging in again. Fed by the links' notifications.
#include <QColor>
#include <QString>
#include <functional>

class TSYSResources;
enum class TChartLinkState;

enum class TLinkState {
  NotStarted,    // not connected yet (quotes before the first idle tick, a chart link without charts)
  Connected,
  Dropped,       // lost; the link tries again by itself
  Reconnecting,  // an attempt is under way
  ReLoggingIn,   // trading only: connected again, the login follows
  LoggedOut,     // trading only: the login after a reconnect was refused
  Connecting,    // chart data: the first connect of a request
  Unreachable,   // chart data: a request found no server
  NoAnswer,      // chart data: connected, but the server did not answer
};

enum class TLinkKind { Trade = 0, Quote = 1, Chart = 2 };

class TConnectionHealth {
 public:
  // Raised after every change of a state.
  std::function<void()> OnChanged;

  TLinkState State(TLinkKind link) const { return states_[static_cast<int>(link)]; }
  void SetState(TLinkKind link, TLinkState state);
  // The reason of the last refused login, shown in the banner (GBK).
  void SetLoggedOut(const std::string& reason);

  // Orders, closes and changes go out only while the trading link is logged in.
  bool TradingPossible() const { return State(TLinkKind::Trade) == TLinkState::Connected; }
  bool BannerVisible() const;
  // Texts in the table's language (scope "frmExplorer"); the defaults are Chinese.
  QString BannerText(TSYSResources* resources) const;
  QString LinkText(TSYSResources* resources, TLinkKind link) const;
  static QColor StateColor(TLinkState state);
  // The chart area's link state as the status line shows it.
  static TLinkState FromChartLink(TChartLinkState state);

 private:
  TLinkState states_[3] = {TLinkState::Connected, TLinkState::NotStarted, TLinkState::NotStarted};
  std::string loggedOutReason_;
};

// A text of the main window from the resource table, the default (UTF-8 source) without one.
QString ExplorerText(TSYSResources* resources, const char* key, const char* defaultText);
