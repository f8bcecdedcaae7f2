/*
 * Byte-by-byte helpers on std::string: splitting into a list, trimming, ASCII case, parsing a
 * decimal int with a fallback, and three Take functions that cut a leading piece off a text in
 * place. The Take functions pass both the piece and the remainder through Trim, so neither keeps
 * blanks at its ends.
 */
#include "core/UTextHelpers.h"

#include <climits>

void SplitText(const std::string& text, const std::string& separator, TStringList& list,
               bool keepEmpty) {
  list.clear();
  // An empty separator cannot be searched for, so the whole text becomes the only piece, or the
  // list stays empty for an empty text.
  if (separator.empty()) {
    if (!text.empty()) list.push_back(text);
    return;
  }
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = text.find(separator, start);
    if (at == std::string::npos) break;
    std::string piece = text.substr(start, at - start);
    if (keepEmpty || !piece.empty()) list.push_back(std::move(piece));
    start = at + separator.size();
  }
  // The piece after the last separator is added only when non-empty, even with keepEmpty: "a,,b,"
  // with "," gives a, "", b with keepEmpty and a, b without.
  if (start < text.size()) list.push_back(text.substr(start));
}

std::string Trim(const std::string& text) {
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && static_cast<unsigned char>(text[first]) <= ' ') ++first;
  while (last > first && static_cast<unsigned char>(text[last - 1]) <= ' ') --last;
  return text.substr(first, last - first);
}

std::string UpperCase(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

int StrToIntDef(const std::string& text, int defaultValue) {
  if (text.empty()) return defaultValue;
  std::size_t i = 0;
  bool negative = false;
  if (text[0] == '-' || text[0] == '+') {
    negative = text[0] == '-';
    i = 1;
  }
  // A lone sign has no digits and gives the default.
  if (i == text.size()) return defaultValue;
  long long value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return defaultValue;
    value = value * 10 + (text[i] - '0');
    // Checked per digit so long inputs cannot overflow long long; the bound lets through
    // 2147483648 so that "-2147483648" reaches INT_MIN, while "2147483648" is rejected below.
    if (value > 2147483648LL) return defaultValue;
  }
  if (negative) value = -value;
  if (value > INT_MAX || value < INT_MIN) return defaultValue;
  return static_cast<int>(value);
}

void TakeToken(std::string& text, char separator, std::string& token) {
  const std::size_t at = text.find(separator);
  // With no separator the whole trimmed text is the token and nothing remains: " a ; b " with ';'
  // gives "a" and leaves "b", then "b" and leaves "".
  if (at == std::string::npos) {
    token = Trim(text);
    text.clear();
    return;
  }
  token = Trim(text.substr(0, at));
  text = Trim(text.substr(at + 1));
}

void TakeBetween(std::string& text, const std::string& startMarker, const std::string& endMarker,
                 std::string& piece) {
  const std::size_t start = text.find(startMarker);
  // Without a start marker the end marker is looked for from the start of the text as it is.
  if (start != std::string::npos) text.erase(0, start + startMarker.size());
  const std::size_t end = text.find(endMarker);
  if (end == std::string::npos) {
    piece = Trim(text);
    text.clear();
    return;
  }
  piece = Trim(text.substr(0, end));
  text = Trim(text.substr(end + endMarker.size()));
}

void TakeBefore(std::string& text, const std::string& marker, std::string& piece) {
  const std::size_t at = text.find(marker);
  if (at == std::string::npos) {
    piece.clear();
  } else {
    piece = Trim(text.substr(0, at));
    text = Trim(text.substr(at + marker.size()));
  }
  // A piece that came out empty, because the marker is missing or nothing precedes it, takes the
  // whole rest: "=x" with "=" gives "x" and leaves "".
  if (piece.empty()) {
    piece = Trim(text);
    text.clear();
  }
}
