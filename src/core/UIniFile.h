#pragma once
// INI files of our own: "[section]" headers and "key=value" lines, sections and keys kept in
// file order and matched without regard to ASCII case, values kept as raw 8-bit bytes.
// Changes stay in memory until UpdateFile, which replaces the file atomically. Lines that
// are neither a header, a key nor a comment (";" or "#") are skipped.
#include <string>
#include <vector>

#include "core/UTextHelpers.h"

class TIniFile {
 public:
  // Reads the file; a missing or unreadable file reads as empty.
  explicit TIniFile(std::string fileName);

  const std::string& FileName() const { return fileName_; }

  bool SectionExists(const std::string& section) const;
  bool ValueExists(const std::string& section, const std::string& key) const;
  // The value text, trimmed of blanks; the default when the key is missing.
  std::string ReadString(const std::string& section, const std::string& key, const std::string& defaultValue) const;
  // Whole decimal integers; anything else gives the default.
  int ReadInteger(const std::string& section, const std::string& key, int defaultValue) const;
  // Decimal numbers with "." as the separator; anything else gives the default.
  double ReadFloat(const std::string& section, const std::string& key, double defaultValue) const;
  // An integer read: non-zero is true; a missing or non-integer value gives the default.
  bool ReadBool(const std::string& section, const std::string& key, bool defaultValue) const;
  // The keys of a section in file order.
  TStringList ReadSection(const std::string& section) const;
  TStringList ReadSections() const;

  // Writing replaces the first key of that name or appends it (and the section) at the end.
  void WriteString(const std::string& section, const std::string& key, const std::string& value);
  void WriteInteger(const std::string& section, const std::string& key, int value);
  void WriteFloat(const std::string& section, const std::string& key, double value);
  void WriteBool(const std::string& section, const std::string& key, bool value);
  void DeleteKey(const std::string& section, const std::string& key);
  void EraseSection(const std::string& section);

  // The whole content as file text (CR LF line ends).
  std::string Text() const;
  // Writes the content to the file through a temporary file; false on failure.
  bool UpdateFile() const;

 private:
  struct TLine {
    std::string Key;  // empty for a comment line
    std::string Value;  // the value, or the whole comment line
  };
  struct TSection {
    std::string Name;
    std::vector<TLine> Lines;
  };

  void Parse(const std::string& text);
  const TSection* FindSection(const std::string& name) const;
  TSection* FindSection(const std::string& name);
  const TLine* FindKey(const std::string& section, const std::string& key) const;

  std::string fileName_;
  std::vector<TSection> sections_;
};

// One Boolean from an INI file (an integer, non-zero is true).
bool ReadIniBool(const std::string& fileName, const std::string& section, const std::string& key, bool defaultValue);
