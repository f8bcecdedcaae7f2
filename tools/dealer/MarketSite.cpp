/*
 * Builds the dealer's web content: HTML pages, news items drawn from the market's last quotes, and
 * an RSS 2.0 feed of those items. Page wraps every page and escapes only the title, so any caller
 * text in a body must go through HtmlEscape first, as PaymentPage does. MarketNews turns each
 * product's last quote into one item, and RssFeed writes the items with NewsDate as the
 * publication date.
 */
#include "MarketSite.h"

#include <QXmlStreamWriter>
#include <array>

#include "DistributionWriter.h"
#include "MarketPrices.h"
#include "core/ToolsUtils.h"

namespace {

constexpr std::array<const char*, 12> kMonthNames = {"January", "February", "March",     "April",   "May",      "June",
                                                     "July",    "August",   "September", "October", "November", "December"};
// Gap between the time stamps of successive news items, in seconds.
constexpr std::int64_t kNewsSpacing = 15 * 60;

QString Utf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// The title is escaped for both the title element and the heading. The body is inserted as given
// and must already be HTML.
std::string Page(std::string_view title, std::string_view body) {
  std::string html = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>";
  html += HtmlEscape(title);
  html += "</title></head>\n<body>\n<h1>";
  html += HtmlEscape(title);
  html += "</h1>\n";
  html += body;
  html += "\n</body></html>\n";
  return html;
}

}  // namespace

// Formats a time as "Month D, YYYY hh:nn:ss" by turning Unix seconds into days since the TDateTime
// epoch. Returns an empty string when the value cannot be decoded.
std::string NewsDate(std::int64_t seconds) {
  const TDateTime value = static_cast<double>(seconds) / kSecondsPerDay + kUnixEpochDays;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
  if (!DecodeDateTime(value, year, month, day, hour, minute, second, millisecond)) return {};
  return std::string(kMonthNames[static_cast<std::size_t>(month - 1)]) + " " + std::to_string(day) + ", " +
         std::to_string(year) + " " + FormatDateTime("hh:nn:ss", value);
}

// One item per product with a last quote, in Symbols order. Each item is stamped 15 minutes before
// the previous one: with now = 1000000 and three products, the times are 1000000, 999100 and
// 998200.
std::vector<TNewsItem> MarketNews(const TMarketPrices& prices, bool chinese, std::int64_t now) {
  std::vector<TNewsItem> items;
  std::int64_t time = now;
  for (const std::string& symbol : prices.Symbols()) {
    TQuoteRecord quote;
    if (!prices.LastQuote(symbol, quote)) continue;
    const int digits = prices.Digits(symbol);
    // Formats every price of the item with the product's own decimals.
    auto price = [&](double value) { return FormatPrice(digits, false, "", value); };
    TNewsItem item;
    item.Time = time;
    time -= kNewsSpacing;
    if (chinese) {
      item.Title = symbol + " 最新报价 " + price(quote.Bid);
      item.Html = "<p><b>" + symbol + "</b> 买价 " + price(quote.Bid) + "，卖价 " + price(quote.Ask) + "。</p><p>今日最高 " +
                  price(quote.High) + "，最低 " + price(quote.Low) + "。</p><p>以上为模拟行情，仅供演示。</p>";
    } else {
      item.Title = symbol + " trades at " + price(quote.Bid);
      item.Html = "<p><b>" + symbol + "</b> bid " + price(quote.Bid) + ", ask " + price(quote.Ask) +
                  ".</p><p>Today's high " + price(quote.High) + ", low " + price(quote.Low) +
                  ".</p><p>Simulated prices for demonstration only.</p>";
    }
    items.push_back(std::move(item));
  }
  return items;
}

// QXmlStreamWriter escapes every text it writes. Each item links to the channel link, and the
// channel description repeats the title.
std::string RssFeed(std::string_view channelTitle, std::string_view link, const std::vector<TNewsItem>& items) {
  QByteArray bytes;
  QXmlStreamWriter xml(&bytes);
  xml.setAutoFormatting(true);
  xml.writeStartDocument();
  xml.writeStartElement("rss");
  xml.writeAttribute("version", "2.0");
  xml.writeStartElement("channel");
  xml.writeTextElement("title", Utf8(channelTitle));
  xml.writeTextElement("link", Utf8(link));
  xml.writeTextElement("description", Utf8(channelTitle));
  for (const TNewsItem& item : items) {
    xml.writeStartElement("item");
    xml.writeTextElement("title", Utf8(item.Title));
    xml.writeTextElement("link", Utf8(link));
    // The body travels as escaped text; readers hand it on as HTML.
    xml.writeTextElement("description", Utf8(item.Html));
    xml.writeTextElement("pubDate", Utf8(NewsDate(item.Time)));
    xml.writeEndElement();
  }
  xml.writeEndElement();
  xml.writeEndElement();
  xml.writeEndDocument();
  return bytes.toStdString();
}

// Escapes the five characters that matter in HTML text and attributes. Every other byte, including
// UTF-8, passes through unchanged.
std::string HtmlEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string HomePage() {
  return Page("Vorant Demo Dealer",
              "<p>A dealer simulator on this computer: simulated quotes, chart data and news.</p>\n"
              "<ul><li><a href=\"" + std::string(kHelpPagePath) + "\">Help</a></li>\n"
              "<li><a href=\"" + std::string(kRegisterPagePath) + "\">Open a practice account</a></li>\n"
              "<li><a href=\"" + std::string(kEnglishNewsPath) + "\">News</a></li></ul>");
}

std::string HelpPage() {
  return Page("Vorant Trade System help",
              "<p>Log in with a practice account, watch the quotes, open orders from the quote tiles and follow "
              "the account in the grids. Prices on this dealer are simulated.</p>");
}

std::string RegisterPage() {
  return Page("Open a practice account",
              "<p>Practice accounts are opened in the terminal: click the registration link of the login "
              "window and fill in the form. The new account's first password is its account number.</p>");
}

std::string PaymentPage(std::string_view custId) {
  // An empty customer id gives a generic phrase; any other id is escaped before it enters the
  // page.
  const std::string who = custId.empty() ? std::string("your account") : "account " + HtmlEscape(custId);
  return Page("Deposits and withdrawals",
              "<p>Payments for " + who + " are not taken by this demo dealer. Funds of practice accounts "
              "are changed by the dealer's operator.</p>");
}
