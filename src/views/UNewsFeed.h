#pragma once
// Reading an RSS news feed: the items of a document, the publication dates and the titles as
// the news grid shows them. Bounded: a feed larger than kMaxNewsFeedBytes is refused and at
// most kMaxNewsItems items are kept.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr qint64 kMaxNewsFeedBytes = 4 * 1024 * 1024;
inline constexpr std::size_t kMaxNewsItems = 500;

struct TNewsFeedItem {
  QString Title;
  QString PubDate;
  QString Description;  // the HTML body
};

// The items in feed order; false (and why) for a document that is not a whole RSS feed.
bool ParseNewsFeed(const QByteArray& document, std::vector<TNewsFeedItem>& items, QString& error);
// "March 6, 2024 10:15:20" → seconds since 1970, without a time zone. An unknown month is
// January, a day that is no number 1, a year that is no number 2011; a clock time that does not
// read as h:n[:s] counts as midnight. 0 for a date that does not exist.
std::int64_t ParseNewsDate(const std::string& text);
// A title with a "DJ" mark within its first four characters keeps what follows the mark; "DJ"
// inside a word (a symbol such as USDJPY) is no mark.
QString NewsDisplayTitle(const QString& title);
