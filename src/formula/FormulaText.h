#pragma once
// Small text helpers shared by the indicator library, the compiler and the evaluator.
// Formula text is 8-bit (GBK): only ASCII letters change case, other bytes pass unchanged.
#include <string>

#include "core/ToolsUtils.h"

// ASCII lower case.
std::string AsciiLowerCase(std::string text);
// Lines of a text split at CR LF, LF or CR; a final line break adds no empty line.
TStringList SplitTextLines(const std::string& text);
// Every line followed by CR LF.
std::string JoinTextLines(const TStringList& lines);
// Replaces every occurrence of `from` (matched without regard to ASCII case when ignoreCase)
// scanning left to right; replaced text is not scanned again.
std::string ReplaceAllText(const std::string& text, const std::string& from, const std::string& to,
                           bool ignoreCase);
