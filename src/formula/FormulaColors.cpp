/*
 * Turns the color names and attribute lists of formula output into a packed color value and a line
 * style, and picks default color names in rotation. ColorOfText accepts an exact named color or
 * COLOR followed by six hex digits, and gives white for anything else. LineStyleOfText splits the
 * lowercased attributes on commas and passes each color item back to ColorOfText.
 */
#include "formula/FormulaColors.h"

#include <charconv>
#include <iterator>
#include <string_view>

#include "core/UTextHelpers.h"
#include "formula/FormulaCompiler.h"
#include "formula/FormulaText.h"

namespace {

struct TNamedColor {
  const char* Name;
  std::uint32_t Value;
};
// Names are matched whole against the uppercased text; COLORBROWN and COLORLIGHTRED share one
// value.
constexpr TNamedColor kColors[] = {
    {"COLORBLACK", 0x000000},        {"COLORBLUE", 0xFF0000},        {"COLORGREEN", 0x00FF00},
    {"COLORCYAN", 0xFFFF00},         {"COLORRED", 0x0000FF},         {"COLORMAGENTA", 0xFF00FF},
    {"COLORBROWN", 0x000080},        {"COLORLIGHTGRAY", 0xC0C0C0},   {"COLORGRAY", 0x808080},
    {"COLORLIGHTBLUE", 0x800000},    {"COLORLIGHTGREEN", 0x008000},  {"COLORLIGHTCYAN", 0x808000},
    {"COLORLIGHTRED", 0x000080},     {"COLORLIGHTMAGENTA", 0x800080}, {"COLORYELLOW", 0x00FFFF},
    {"COLORWHITE", 0xFFFFFF}};
constexpr std::uint32_t kWhite = 0xFFFFFF;

const char* const kAutoColors[] = {"colorwhite", "coloryellow", "colormagenta",
                                   "colorgreen", "colorgray",   "colorblue"};

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

std::uint32_t ColorOfText(const std::string& text, const std::string* constantValue) {
  std::string name = UpperCase(text);
  // Text without COLOR is replaced by the given constant's value, so a constant bound to a color
  // name still resolves.
  if (name.find("COLOR") == std::string::npos) name = constantValue ? UpperCase(*constantValue) : std::string();
  if (name.empty()) return kWhite;
  for (const TNamedColor& color : kColors)
    if (name == color.Name) return color.Value;
  // Example: "COLOR00FF80" has 11 characters, and the six after COLOR parse as hex 0x00FF80; a
  // non-hex character falls through to white.
  if (name.size() == 11 && StartsWith(name, "COLOR")) {
    std::uint32_t value = 0;
    const char* digits = name.data() + 5;
    const auto result = std::from_chars(digits, digits + 6, value, 16);
    if (result.ec == std::errc() && result.ptr == digits + 6) return value;
  }
  return kWhite;
}

TLineStyle LineStyleOfText(const std::string& attributes) {
  TLineStyle style;
  const std::string lower = AsciiLowerCase(attributes);
  // The trailing comma is required, so a final "stick" item is not matched.
  style.Stick = lower.find("stick,") != std::string::npos;
  for (const std::string& item : TFormulaCompiler::SplitFields(lower, ',')) {
    // The checks run in this order so the longest prefix wins: "linedashdot" first sets Dash, then
    // DashDot.
    if (StartsWith(item, "linedash")) style.Pen = TPenStyle::Dash;
    if (StartsWith(item, "linedot")) style.Pen = TPenStyle::Dot;
    if (StartsWith(item, "linedashdot")) style.Pen = TPenStyle::DashDot;
    if (StartsWith(item, "linedashdotdot")) style.Pen = TPenStyle::DashDotDot;
    if (StartsWith(item, "color")) style.Color = ColorOfText(item, nullptr);
    // Only a single digit 1–9 right after "linethick" is read, so "linethick10" gives width 1.
    if (StartsWith(item, "linethick") && item.size() > 9 && item[9] >= '1' && item[9] <= '9')
      style.Width = item[9] - '0';
  }
  return style;
}

std::string AutoColor(int n) {
  const int count = static_cast<int>(std::size(kAutoColors));
  // Keeps the index in 0…5 for negative n too: n = −1 gives 5, which is "colorblue".
  return kAutoColors[(n % count + count) % count];
}
