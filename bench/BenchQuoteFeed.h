#pragma once
// The quote store hands quotes on only while its feed is on. The benchmarks feed it themselves,
// so they start it against a loopback port that nobody listens on: the feed is on, and the
// link's connect attempts fail quietly in the background.
#include <QHostAddress>
#include <QTcpServer>

#include "net/UTickContainer.h"

namespace benchfeed {

inline void StartOfflineFeed(TTickContainer& ticks) {
  QTcpServer closed;
  closed.listen(QHostAddress::LocalHost, 0);
  ticks.Host = "127.0.0.1";
  ticks.Port = closed.serverPort();
  closed.close();
  ticks.SetActive(true);
}

}  // namespace benchfeed
