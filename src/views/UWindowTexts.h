#pragma once
// The resource table of windows that are built without a terminal context (the chart's dialogs,
// the order receipt, message boxes): the data module names its table here while it lives.
// Without a table every text is its built-in (Simplified Chinese) default.
#include <QString>
#include <string_view>

class QWidget;
class TSYSResources;

void SetWindowTexts(TSYSResources* resources);
TSYSResources* WindowTexts();

// The text of (scope, key) in the window table, else defaultUtf8 (the built-in text, UTF-8).
QString WindowText(std::string_view scope, std::string_view key, std::string_view defaultUtf8);
// LocalizeForm through the window table; does nothing without one.
void LocalizeWindow(QWidget* form);

// Names the table for the lifetime of the object and restores the one before.
class TScopedWindowTexts {
 public:
  explicit TScopedWindowTexts(TSYSResources* resources);
  ~TScopedWindowTexts();
  TScopedWindowTexts(const TScopedWindowTexts&) = delete;
  TScopedWindowTexts& operator=(const TScopedWindowTexts&) = delete;

 private:
  TSYSResources* before_;
};
