#pragma once
// The table of localized texts: built-in Simplified Chinese texts overlaid by a language file.
// Texts are 8-bit (GBK for Chinese). Lookups never fail: a missing key returns the caller's
// default and is added with it, so a saved table lists every text in use.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/UCollectionEx.h"

// Language codes derived from the language file's name.
inline constexpr int kLanguageEnglish = 0;
inline constexpr int kLanguageSimplified = 1;
inline constexpr int kLanguageTraditional = 2;

class TResItem : public TCollectionItemEx {
 public:
  std::string ClassId;   // scope: empty for global texts, else a form or grid name
  std::string ResID;     // key
  std::string Resource;  // text

  static const TFieldTable& ClassFields();
  const TFieldTable* FieldTable() const override { return &ClassFields(); }
};

class TSYSResources : public TCollectionOf<TResItem, TCollectionEx> {
 public:
  // Holds the built-in texts at once.
  TSYSResources();

  // The text of (scope, key), both compared without regard to case; else the default text,
  // which is added to the table.
  std::string GetRes(std::string_view scope, std::string_view key, std::string_view defaultText);
  std::string GetResByNumber(std::string_view scope, std::int64_t code, std::string_view defaultText);
  // Adds the entry, or replaces an existing one's text when overwrite is set.
  void SetRes(std::string_view scope, std::string_view key, bool overwrite, std::string_view text);
  void SetResByNumber(std::string_view scope, std::int64_t code, bool overwrite, std::string_view text);
  // Adds the built-in texts that the table lacks.
  void LoadBuiltInTexts();

  // Reload: clears, reads FileName when it exists, fills in the built-in texts and sorts.
  void LoadFromFile() override;
  void Reload();

  // 1 when the file name contains "Simplified", else 0 for "English", else 2 (Traditional).
  int LanguageCode() const;

 private:
  TResItem* FindUnlocked(std::string_view scope, std::string_view key) const;
  void SortEntries();
};

// "<folder>/<language>.lng": "Simplified", "Traditional" or "English".
std::string LanguageFileName(const std::string& folder, const std::string& language);
