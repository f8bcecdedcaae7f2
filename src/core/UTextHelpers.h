#pragma once
// Text helpers on 8-bit strings: string lists, trimming, ASCII case, tokens. Bytes above
// ASCII (GBK) pass through unchanged.
#include <string>
#include <string_view>
#include <vector>

using TStringList = std::vector<std::string>;

// Splits at each separator; empty pieces are dropped unless keepEmpty.
void SplitText(const std::string& text, const std::string& separator, TStringList& list,
               bool keepEmpty = false);

// Tokens of the indicator store.
void TakeToken(std::string& text, char separator, std::string& token);
void TakeBetween(std::string& text, const std::string& startMarker, const std::string& endMarker,
                 std::string& piece);
void TakeBefore(std::string& text, const std::string& marker, std::string& piece);
// Text without blanks and control characters at both ends.
std::string Trim(const std::string& text);
// ASCII upper case; other bytes (GBK) pass unchanged.
std::string UpperCase(std::string text);
// ASCII comparison without regard to case; no allocation.
bool SameText(std::string_view a, std::string_view b);
// Integer value of a text, or the default when it is not a whole decimal integer.
int StrToIntDef(const std::string& text, int defaultValue);
