#pragma once
// What the dealer's web site serves: the news feeds, written from the simulated market in
// Simplified Chinese and English, and the home, help, registration and payment pages.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TMarketPrices;

inline constexpr const char* kChineseNewsPath = "/CHS/news/content/xml/rss.xml";
inline constexpr const char* kEnglishNewsPath = "/EN/news/content/xml/rss.xml";

struct TNewsItem {
  std::string Title;  // UTF-8
  std::string Html;   // UTF-8 HTML body
  std::int64_t Time = 0;  // seconds since 1970 of the local wall clock
};

// The publication date the terminal reads: English month name, day, comma, year, clock time,
// as in "March 6, 2024 10:15:20".
std::string NewsDate(std::int64_t seconds);

// One item per product on its current quote, newest first, a quarter of an hour apart.
std::vector<TNewsItem> MarketNews(const TMarketPrices& prices, bool chinese, std::int64_t now);
// An RSS 2.0 document in UTF-8 with a title, link, description and date per item.
std::string RssFeed(std::string_view channelTitle, std::string_view link, const std::vector<TNewsItem>& items);

// HTML pages (UTF-8). The payment page names the customer it was opened for.
std::string HomePage();
std::string HelpPage();
std::string RegisterPage();
std::string PaymentPage(std::string_view custId);
// Text made safe inside HTML.
std::string HtmlEscape(std::string_view text);
