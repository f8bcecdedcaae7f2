#pragma once
// The one place where 8-bit text (GBK bytes) meets Unicode: at the widget edge and for
// the built-in Chinese texts, which live in the sources as UTF-8.
#include <QString>
#include <string>
#include <string_view>

QString GbkToQString(std::string_view gbk);
std::string QStringToGbk(const QString& text);
// UTF-8 source text to GBK bytes (for built-in tables).
std::string Utf8ToGbk(std::string_view utf8);
// GBK bytes to UTF-8 (for printing on a terminal or logging).
std::string GbkToUtf8(std::string_view gbk);
