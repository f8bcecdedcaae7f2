#pragma once
// The news list: the items of the dealer's RSS feed with their time and title, read in the
// background and refreshed about every 15 minutes; a double click opens an item's body.
#include <QThread>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "views/UNewsFeed.h"
#include "views/UQJColGrid.h"

class TFormNewsDetail;
class TQJRSSNewsGrid;
class TSoftDistribution;

// Reads the feed on its own thread and hands the items to the grid on the GUI thread.
class TMarketGetThread : public QThread {
 public:
  TMarketGetThread(TQJRSSNewsGrid& grid, std::string url, int passMs, int refreshPasses, int timeOutMs);

 protected:
  void run() override;

 private:
  TQJRSSNewsGrid& grid_;
  const std::string url_;
  const int passMs_;
  const int refreshPasses_;
  const int timeOutMs_;
};

class TQJRSSNewsGrid : public TQJColGrid {
 public:
  explicit TQJRSSNewsGrid(QWidget* parent = nullptr);
  ~TQJRSSNewsGrid() override;

  // The feed's address, set by the main window.
  std::string Url;
  // Worker passes: one a second, a refresh after 900 of them; tests shorten both.
  int PassMs = 1000;
  int RefreshPasses = 900;
  int TimeOutMs = 15000;

  // Starts the worker (once).
  void StartNews();
  // Ends the worker and any transfer in progress.
  void StopNews();
  // GUI side: rebuilds the rows from the items; an unreadable feed keeps the current list.
  void FillNews(std::vector<TNewsFeedItem> items);
  void ShowItem(int dataRow);
  int ItemCount() const { return static_cast<int>(items_.size()); }
  // How many feeds reached the grid (read or not).
  int FeedsReceived() const { return feedsReceived_; }
  TFormNewsDetail* DetailForm() const { return detail_; }

  void DataCellDblClick(int dataRow, int dataCol) override;
  void LoadTitles() override;

 private:
  friend class TMarketGetThread;
  // Worker side: the outcome of one retrieval, handed to the GUI thread.
  void Deliver(bool ok, std::vector<TNewsFeedItem> items, const QString& error);

  std::unique_ptr<TMarketGetThread> worker_;
  std::vector<TNewsFeedItem> items_;
  TFormNewsDetail* detail_ = nullptr;
  int feedsReceived_ = 0;
};

// The feed of a language: the scheme, host and port of the dealer's home page with the news
// path of Simplified Chinese or of any other language. Empty when the home page has no host.
std::string NewsFeedUrl(const std::string& compHomepage, bool simplifiedChinese);
