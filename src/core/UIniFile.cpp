/*
 * Holds an INI file in memory as an ordered list of sections, each an ordered list of lines. The
 * constructor reads it once, and UpdateFile writes it back whole through Text. Section and key
 * names are compared with SameText, and the first match wins. Comment lines are stored with an
 * empty key so they are written back, while every key lookup skips them. All Write, Delete and
 * Erase calls change only the in-memory copy.
 */
#include "core/UIniFile.h"

#include <charconv>
#include <cmath>

#include "core/USafeFile.h"
#include "core/USysDebugLog.h"

namespace {

// Settings files hold kilobytes; anything past this is not one.
constexpr std::uintmax_t kMaxIniFileSize = 16u * 1024u * 1024u;

}  // namespace

TIniFile::TIniFile(std::string fileName) : fileName_(std::move(fileName)) {
  std::string text;
  // Any result other than Ok leaves the object with no sections; only TooLarge is logged.
  const TFileRead read = ReadFileBounded(fileName_, kMaxIniFileSize, text);
  if (read == TFileRead::TooLarge) WriteLog("IniFile too large: " + fileName_);
  if (read == TFileRead::Ok) Parse(text);
}

void TIniFile::Parse(const std::string& text) {
  TSection* current = nullptr;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = Trim(text.substr(start, end - start));
    start = end + 1;
    if (line.empty()) continue;
    if (line.front() == '[') {
      const std::size_t close = line.find(']');
      if (close == std::string::npos) continue;
      const std::string name = Trim(line.substr(1, close - 1));
      // A repeated header reopens the earlier section and appends to it. A key repeated this way
      // is shadowed by its first occurrence.
      current = FindSection(name);
      if (!current) current = &sections_.emplace_back(TSection{name, {}});
      continue;
    }
    if (!current) continue;  // keys before the first section belong nowhere
    if (line.front() == ';' || line.front() == '#') {
      // The whole line goes into Value under an empty key, so Text writes it back verbatim.
      current->Lines.push_back(TLine{"", line});
      continue;
    }
    const std::size_t equals = line.find('=');
    // Lines with no "=", or with an empty key, are dropped and vanish on the next UpdateFile.
    if (equals == std::string::npos) continue;
    std::string key = Trim(line.substr(0, equals));
    if (key.empty()) continue;
    current->Lines.push_back(TLine{std::move(key), Trim(line.substr(equals + 1))});
  }
}

const TIniFile::TSection* TIniFile::FindSection(const std::string& name) const {
  for (const TSection& section : sections_) {
    if (SameText(section.Name, name)) return &section;
  }
  return nullptr;
}

TIniFile::TSection* TIniFile::FindSection(const std::string& name) {
  // The non-const overload reuses the const search. Casting away const is sound here because this
  // object is itself non-const.
  return const_cast<TSection*>(static_cast<const TIniFile*>(this)->FindSection(name));
}

const TIniFile::TLine* TIniFile::FindKey(const std::string& section, const std::string& key) const {
  const TSection* found = FindSection(section);
  if (!found) return nullptr;
  for (const TLine& line : found->Lines) {
    // The empty-key test skips the stored comment lines.
    if (!line.Key.empty() && SameText(line.Key, key)) return &line;
  }
  return nullptr;
}

bool TIniFile::SectionExists(const std::string& section) const { return FindSection(section) != nullptr; }

bool TIniFile::ValueExists(const std::string& section, const std::string& key) const {
  return FindKey(section, key) != nullptr;
}

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& defaultValue) const {
  const TLine* line = FindKey(section, key);
  return line ? line->Value : defaultValue;
}

int TIniFile::ReadInteger(const std::string& section, const std::string& key, int defaultValue) const {
  const TLine* line = FindKey(section, key);
  return line ? StrToIntDef(line->Value, defaultValue) : defaultValue;
}

double TIniFile::ReadFloat(const std::string& section, const std::string& key, double defaultValue) const {
  const TLine* line = FindKey(section, key);
  if (!line || line->Value.empty()) return defaultValue;
  const char* first = line->Value.data();
  const char* last = first + line->Value.size();
  // from_chars rejects a leading '+', so one is skipped here: "+2.5" reads as 2.5.
  if (*first == '+') ++first;
  double value = 0;
  const auto [end, error] = std::from_chars(first, last, value);
  // The whole value must parse, so "1.5x" gives the default. "inf" and "nan" parse but are refused
  // by isfinite.
  if (error != std::errc() || end != last || !std::isfinite(value)) return defaultValue;
  return value;
}

bool TIniFile::ReadBool(const std::string& section, const std::string& key, bool defaultValue) const {
  // Any nonzero integer reads as true.
  return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

TStringList TIniFile::ReadSection(const std::string& section) const {
  TStringList keys;
  if (const TSection* found = FindSection(section)) {
    for (const TLine& line : found->Lines) {
      // Keys come back in file order, with comments left out.
      if (!line.Key.empty()) keys.push_back(line.Key);
    }
  }
  return keys;
}

TStringList TIniFile::ReadSections() const {
  TStringList names;
  for (const TSection& section : sections_) names.push_back(section.Name);
  return names;
}

void TIniFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
  // Line breaks would split the entry; they cannot be stored in a value.
  std::string clean = value;
  for (char& c : clean) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  TSection* found = FindSection(section);
  // A new section is appended after all existing ones.
  if (!found) found = &sections_.emplace_back(TSection{section, {}});
  for (TLine& line : found->Lines) {
    if (!line.Key.empty() && SameText(line.Key, key)) {
      // Only the first matching line changes; it keeps its key's original spelling.
      line.Value = Trim(clean);
      return;
    }
  }
  found->Lines.push_back(TLine{key, Trim(clean)});
}

void TIniFile::WriteInteger(const std::string& section, const std::string& key, int value) {
  WriteString(section, key, std::to_string(value));
}

void TIniFile::WriteFloat(const std::string& section, const std::string& key, double value) {
  char text[64];
  // to_chars writes the shortest text that parses back to the same double. Infinity gives "inf",
  // which ReadFloat then refuses.
  const auto [end, error] = std::to_chars(text, text + sizeof text, value);
  WriteString(section, key, error == std::errc() ? std::string(text, end) : "0");
}

void TIniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

void TIniFile::DeleteKey(const std::string& section, const std::string& key) {
  TSection* found = FindSection(section);
  if (!found) return;
  // Every line with that key is removed, not just the first one.
  std::erase_if(found->Lines, [&](const TLine& line) { return !line.Key.empty() && SameText(line.Key, key); });
}

void TIniFile::EraseSection(const std::string& section) {
  // Every section of that name is removed.
  std::erase_if(sections_, [&](const TSection& s) { return SameText(s.Name, section); });
}

// Lines end in CRLF and sections are separated by an empty line; an object with no sections gives
// "".
std::string TIniFile::Text() const {
  std::string text;
  for (std::size_t i = 0; i < sections_.size(); ++i) {
    if (i > 0) text += "\r\n";
    text += "[" + sections_[i].Name + "]\r\n";
    for (const TLine& line : sections_[i].Lines) {
      text += line.Key.empty() ? line.Value : line.Key + "=" + line.Value;
      text += "\r\n";
    }
  }
  return text;
}

bool TIniFile::UpdateFile() const { return WriteFileAtomically(fileName_, Text()); }

bool ReadIniBool(const std::string& fileName, const std::string& section, const std::string& key, bool defaultValue) {
  // Loads and parses the whole file on each call.
  return TIniFile(fileName).ReadBool(section, key, defaultValue);
}
