#pragma once
// Colours of the views are written as $00BBGGRR values; this is the one place they become
// QColor.
#include <QColor>
#include <cstdint>

using TColor = std::uint32_t;

inline QColor ColorFromTColor(TColor value) {
  return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                static_cast<int>((value >> 16) & 0xFF));
}

// The fixed colours the views share.
inline constexpr TColor kColorRed = 0x0000FF;
inline constexpr TColor kColorBlue = 0xFF0000;
inline constexpr TColor kColorGreen = 0x008000;
inline constexpr TColor kColorOlive = 0x008080;
inline constexpr TColor kColorGray = 0x808080;
inline constexpr TColor kColorSilver = 0xC0C0C0;
// Text of products that cannot be traded and of inactive captions.
inline constexpr TColor kColorInactiveText = 0x808080;
