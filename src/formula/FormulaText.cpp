/*
 * Byte-level text helpers: case folding touches only the bytes 'A' to 'Z', every line break
 * written is CR LF, and replacement scans once from left to right and never looks at text it has
 * already produced.
 */
#include "formula/FormulaText.h"

std::string AsciiLowerCase(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

TStringList SplitTextLines(const std::string& text) {
  TStringList lines;
  std::size_t start = 0;
  const std::size_t size = text.size();
  while (start < size) {
    std::size_t end = start;
    while (end < size && text[end] != '\r' && text[end] != '\n') ++end;
    lines.push_back(text.substr(start, end - start));
    // A CR directly followed by LF counts as one break, so "a\r\nb" gives "a" and "b" with no
    // empty line between; end moves onto the LF so that start skips past it.
    if (end < size && text[end] == '\r' && end + 1 < size && text[end + 1] == '\n') ++end;
    start = end + 1;
  }
  return lines;
}

std::string JoinTextLines(const TStringList& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

std::string ReplaceAllText(const std::string& text, const std::string& from, const std::string& to,
                           bool ignoreCase) {
  // An empty pattern would match at every position without advancing, so the text comes back
  // unchanged.
  if (from.empty()) return text;
  std::string result;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::string_view rest(text.data() + pos, text.size() - pos);
    if (rest.size() >= from.size() &&
        (ignoreCase ? SameText(rest.substr(0, from.size()), from)
                    : rest.substr(0, from.size()) == from)) {
      result += to;
      pos += from.size();
    } else {
      result += text[pos++];
    }
  }
  return result;
}
