// RSS news feeds: the document, the publication dates and the display titles of its items.
#include "FuzzSupport.h"
#include "views/UNewsFeed.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray document(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  std::vector<TNewsFeedItem> items;
  QString error;
  ParseNewsFeed(document, items, error);
  for (const TNewsFeedItem& item : items) {
    ParseNewsDate(item.PubDate.toStdString());
    NewsDisplayTitle(item.Title);
  }
  ParseNewsDate(std::string(document.constData(), static_cast<std::size_t>(document.size())));
  return 0;
}
