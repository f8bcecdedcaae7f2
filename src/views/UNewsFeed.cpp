/*
 * Parses an RSS document into items of title, date and description with a streaming XML reader,
 * turns a feed's "Month day, year h:n[:s]" dates into seconds since 1970, and strips a leading
 * "DJ" mark from titles. ParseNewsDate takes its text apart one field at a time with TakeUpTo and
 * passes the leftover clock part to ClockSeconds.
 */
#include "UNewsFeed.h"

#include <QDate>
#include <QXmlStreamReader>
#include <array>
#include <cstdio>

#include "core/ToolsUtils.h"

namespace {

// Matched in order; the index plus 1 is the month number.
constexpr std::array<const char*, 12> kMonthNames = {"January", "February", "March",     "April",   "May",      "June",
                                                     "July",    "August",   "September", "October", "November", "December"};

// The text before the separator (all when none) and the trimmed rest after it.
std::string TakeUpTo(std::string& text, char separator) {
  // With no separator, substr up to npos keeps the whole text and the rest becomes empty; e.g.
  // "March 6, 2024 10:15:20" split at ' ' gives "March" and leaves "6, 2024 10:15:20".
  const std::size_t at = text.find(separator);
  std::string piece = text.substr(0, at);
  text = at == std::string::npos ? std::string() : Trim(text.substr(at + 1));
  return piece;
}

// Seconds of an "h:n[:s]" clock time; 0 when it does not read.
int ClockSeconds(const std::string& clock) {
  int hour = 0, minute = 0, second = 0;
  char extra = 0;
  // The %c catches anything after the seconds: "10:15:20" reads 3 fields (36920 s), "10:15" reads
  // 2 with seconds 0 (36900 s), and "10:15:20Z" reads 4, so it counts as 0.
  const int read = std::sscanf(clock.c_str(), "%d:%d:%d%c", &hour, &minute, &second, &extra);
  if (read < 2 || read > 3) return 0;
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) return 0;
  return hour * 3600 + minute * 60 + second;
}

}  // namespace

bool ParseNewsFeed(const QByteArray& document, std::vector<TNewsFeedItem>& items, QString& error) {
  items.clear();
  // Checked before any parsing, so an oversized document costs no XML work.
  if (document.size() > kMaxNewsFeedBytes) {
    error = QStringLiteral("the feed is larger than %1 bytes").arg(kMaxNewsFeedBytes);
    return false;
  }
  QXmlStreamReader xml(document);
  bool sawRss = false;
  // Points at the item being filled, or is null outside an item, so the channel's own title and
  // description are not stored; it is reassigned right after each emplace_back, so a reallocation
  // never leaves it dangling.
  TNewsFeedItem* item = nullptr;
  while (!xml.atEnd()) {
    xml.readNext();
    if (xml.isStartElement()) {
      const auto name = xml.name();
      if (name == u"rss" || name == u"channel") {
        sawRss = true;
      } else if (name == u"item") {
        // Past the limit the whole element is skipped, children included, and the pointer is
        // cleared so its fields land nowhere.
        if (items.size() >= kMaxNewsItems) {
          item = nullptr;
          xml.skipCurrentElement();
          continue;
        }
        items.emplace_back();
        item = &items.back();
      } else if (item != nullptr && name == u"title") {
        // readElementText consumes up to the element's end tag, so the loop resumes after it.
        item->Title = xml.readElementText(QXmlStreamReader::IncludeChildElements);
      } else if (item != nullptr && name == u"pubDate") {
        item->PubDate = xml.readElementText(QXmlStreamReader::IncludeChildElements);
      } else if (item != nullptr && name == u"description") {
        item->Description = xml.readElementText(QXmlStreamReader::IncludeChildElements);
      }
    } else if (xml.isEndElement() && xml.name() == u"item") {
      item = nullptr;
    }
  }
  // Covers malformed and truncated input; the items read so far are discarded.
  if (xml.hasError()) {
    error = QStringLiteral("the feed is not well-formed XML: %1").arg(xml.errorString());
    items.clear();
    return false;
  }
  if (!sawRss) {
    error = QStringLiteral("the document is not an RSS feed");
    return false;
  }
  return true;
}

std::int64_t ParseNewsDate(const std::string& text) {
  std::string rest = Trim(text);
  const std::string monthName = TakeUpTo(rest, ' ');
  int month = 1;
  // A name that matches none leaves month 1.
  for (std::size_t i = 0; i < kMonthNames.size(); ++i) {
    if (SameText(monthName, kMonthNames[i])) month = static_cast<int>(i) + 1;
  }
  const int day = StrToIntDef(Trim(TakeUpTo(rest, ',')), 1);
  const int year = StrToIntDef(Trim(TakeUpTo(rest, ' ')), 2011);
  if (!QDate::isValid(year, month, day) || year < 1 || year > 9999) return 0;
  // E.g. "January 2, 1970 0:00:01" is one day after the epoch, so 86400 + 1 = 86401.
  const std::int64_t days = QDate(1970, 1, 1).daysTo(QDate(year, month, day));
  return days * 86400 + ClockSeconds(rest);
}

QString NewsDisplayTitle(const QString& title) {
  // Only the first four characters are searched, so the mark starts at index 0, 1 or 2.
  const qsizetype at = title.left(4).indexOf(QLatin1String("DJ"));
  if (at < 0) return title;
  // Only the mark itself: "DJ" inside a word ("USDJPY") is part of the title.
  auto isLetter = [&](qsizetype i) { return i >= 0 && i < title.size() && title[i].isLetter() && title[i].unicode() < 128; };
  // Only ASCII letters count as part of a word; e.g. "DJ Oil rises" becomes " Oil rises", with the
  // space kept.
  if (isLetter(at - 1) || isLetter(at + 2)) return title;
  return title.mid(at + 2);
}
