/*
 * Keeps one file-wide pointer to the window resource table, shared by the setter, the lookups and
 * the scoped guard. WindowText converts the UTF-8 default to GBK for the lookup and turns the GBK
 * result into a QString. Each guard puts the earlier pointer back, so nested guards must end in
 * reverse order.
 */
#include "views/UWindowTexts.h"

#include <string>

#include "core/UGbk.h"
#include "model/USYSResources.h"
#include "views/ULocalizeForm.h"

namespace {
TSYSResources* windowTexts = nullptr;
}  // namespace

void SetWindowTexts(TSYSResources* resources) { windowTexts = resources; }

TSYSResources* WindowTexts() { return windowTexts; }

QString WindowText(std::string_view scope, std::string_view key, std::string_view defaultUtf8) {
  if (!windowTexts) return QString::fromUtf8(defaultUtf8.data(), static_cast<qsizetype>(defaultUtf8.size()));
  return GbkToQString(windowTexts->GetRes(scope, key, Utf8ToGbk(std::string(defaultUtf8))));
}

void LocalizeWindow(QWidget* form) {
  if (windowTexts) LocalizeForm(*windowTexts, form);
}

TScopedWindowTexts::TScopedWindowTexts(TSYSResources* resources) : before_(windowTexts) { windowTexts = resources; }

TScopedWindowTexts::~TScopedWindowTexts() { windowTexts = before_; }
