/*
 * Shows news headlines from a company's RSS feed, one row per item with its publication time and
 * title, and opens a detail form for a row. TMarketGetThread runs its own event loop, fetching the
 * feed on a timer and handing parsed items to Deliver, which queues them onto the grid's thread
 * where FillNews rebuilds the rows. StartNews creates and starts the single worker; StopNews, also
 * run by the destructor, ends its loop and waits for the thread.
 */
#include "UQJRSSNewsGrid.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QUrl>

#include "core/ToolsUtils.h"
#include "core/USysDebugLog.h"
#include "views/UFormNewsDetail.h"

namespace {

constexpr const char* kChineseNewsPath = "/CHS/news/content/xml/rss.xml";
constexpr const char* kOtherNewsPath = "/EN/news/content/xml/rss.xml";
constexpr const char* kNewsTimePattern = "yyyy.mm.dd hh:nn";

}  // namespace

std::string NewsFeedUrl(const std::string& compHomepage, bool simplifiedChinese) {
  QString address = QString::fromStdString(Trim(compHomepage));
  if (!address.contains(QStringLiteral("://"))) address.prepend(QStringLiteral("http://"));
  const QUrl home(address);
  if (!home.isValid() || home.host().isEmpty()) return {};
  QUrl feed;
  feed.setScheme(home.scheme());
  feed.setHost(home.host());
  feed.setPort(home.port());
  feed.setPath(QString::fromLatin1(simplifiedChinese ? kChineseNewsPath : kOtherNewsPath));
  return feed.toString().toStdString();
}

// ---------------------------------------------------------------- worker

TMarketGetThread::TMarketGetThread(TQJRSSNewsGrid& grid, std::string url, int passMs, int refreshPasses, int timeOutMs)
    : grid_(grid), url_(std::move(url)), passMs_(passMs), refreshPasses_(refreshPasses), timeOutMs_(timeOutMs) {}

void TMarketGetThread::run() {
  QNetworkAccessManager manager;
  QNetworkReply* reply = nullptr;
  auto fetchFeed = [&] {
    // At most one request is in flight; a due pass while one runs, or with no URL, fetches
    // nothing.
    if (reply != nullptr || url_.empty()) return;
    QNetworkRequest request(QUrl(QString::fromStdString(url_)));
    request.setTransferTimeout(timeOutMs_);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    reply = manager.get(request);
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [r = reply](qint64 received, qint64) {
      // Aborting once more than kMaxNewsFeedBytes have arrived ends the reply as cancelled.
      if (received > kMaxNewsFeedBytes) r->abort();
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [&, r = reply] {
      // Cleared first so the next due pass can start a new fetch.
      reply = nullptr;
      std::vector<TNewsFeedItem> items;
      QString error;
      bool ok = false;
      if (r->error() == QNetworkReply::NoError) {
        ok = ParseNewsFeed(r->readAll(), items, error);
      } else {
        // A cancelled reply covers both the size abort and the transfer timeout.
        error = r->error() == QNetworkReply::OperationCanceledError ? QStringLiteral("transfer stopped or feed too large")
                                                                      : r->errorString();
      }
      r->deleteLater();
      grid_.Deliver(ok, std::move(items), error);
    });
  };
  QTimer passTimer;
  int passes = 0;
  bool firstRun = true;
  QObject::connect(&passTimer, &QTimer::timeout, [&] {
    ++passes;
    // The first tick fetches; after that a fetch comes when the count exceeds refreshPasses_, so
    // with 3 on every fourth tick. Even the first fetch waits one passMs_.
    if (firstRun || passes > refreshPasses_) {
      firstRun = false;
      passes = 0;
      fetchFeed();
    }
  });
  passTimer.start(passMs_);
  exec();
  passTimer.stop();
  // A request still running when the loop ends is aborted.
  if (reply != nullptr) reply->abort();
}

// ---------------------------------------------------------------- grid

TQJRSSNewsGrid::TQJRSSNewsGrid(QWidget* parent) : TQJColGrid("TQJRSSNewsGrid", parent) {
  SetDataColCount(2);
  Column(0).Width = 100;
  Column(1).Width = 400;
  for (int c = 0; c < 2; ++c) {
    Column(c).Alignment = Qt::AlignLeft;
    Column(c).HeaderAlignment = Qt::AlignHCenter;
  }
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  BandsActive = true;
  ApplyColumnWidths(2);
  // Every cell of a row opens it, the first column too.
  connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
    if (index.column() == 0) ShowItem(index.row());
  });
}

TQJRSSNewsGrid::~TQJRSSNewsGrid() { StopNews(); }

void TQJRSSNewsGrid::StartNews() {
  if (worker_) return;
  // The URL and timings are copied into the worker here, so later changes take effect only at the
  // next start.
  worker_ = std::make_unique<TMarketGetThread>(*this, Url, PassMs, RefreshPasses, TimeOutMs);
  worker_->start();
}

void TQJRSSNewsGrid::StopNews() {
  if (!worker_) return;
  // quit ends the event loop in run; wait blocks until run has returned, before the worker is
  // destroyed.
  worker_->quit();
  worker_->wait();
  worker_.reset();
}

void TQJRSSNewsGrid::Deliver(bool ok, std::vector<TNewsFeedItem> items, const QString& error) {
  // Runs on the worker: only posts to the GUI thread, where the grid may already be gone.
  QMetaObject::invokeMethod(
      this,
      [this, ok, items = std::move(items), error]() mutable {
        // Failed feeds are counted as well as read ones.
        ++feedsReceived_;
        if (ok) {
          FillNews(std::move(items));
        } else {
          WriteLog("News feed not read: " + error.toStdString());
        }
      },
      Qt::QueuedConnection);
}

void TQJRSSNewsGrid::FillNews(std::vector<TNewsFeedItem> items) {
  // items_ is kept in row order so a row's description can be found for the detail form.
  items_ = std::move(items);
  BeginUpdate();
  ClearData();
  SetDataRowCount(static_cast<int>(items_.size()));
  for (int i = 0; i < static_cast<int>(items_.size()); ++i) {
    const TNewsFeedItem& item = items_[static_cast<std::size_t>(i)];
    // Publication dates are parsed to Unix seconds and shown in the grid's own time pattern.
    const std::int64_t seconds = ParseNewsDate(item.PubDate.toStdString());
    SetDataCellText(0, i, QString::fromLatin1(FormatUnixDateTime(seconds, kNewsTimePattern, kSystemDateSeparator)));
    SetDataCellPicture(0, i, QStringLiteral("news"));
    SetDataCellText(1, i, NewsDisplayTitle(item.Title));
  }
  FitColumnsToContents();
  EndUpdate();
}

void TQJRSSNewsGrid::ShowItem(int dataRow) {
  if (dataRow < 0 || dataRow >= static_cast<int>(items_.size())) return;
  // The detail form is made once, with the grid as its parent, and reused for every item.
  if (detail_ == nullptr) detail_ = new TFormNewsDetail(this);
  // The time and title shown are read back from the cells, as the user sees them.
  detail_->ShowNews(DataCellText(0, dataRow), DataCellText(1, dataRow),
                    items_[static_cast<std::size_t>(dataRow)].Description);
}

void TQJRSSNewsGrid::DataCellDblClick(int dataRow, int) { ShowItem(dataRow); }

void TQJRSSNewsGrid::LoadTitles() { LoadColumnTitles({"时间", "标题"}); }
