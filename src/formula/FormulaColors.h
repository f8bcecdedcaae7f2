#pragma once
// Colours and line styles of a formula's output lines: colour names (COLORRED, COLORbbggrr),
// the attribute text of a line ("colorred,linethick2,linedot") and the colours handed out to
// lines that name none.
#include <cstdint>
#include <string>

enum class TPenStyle { Solid, Dash, Dot, DashDot, DashDotDot };

// How an output line is drawn, parsed from its attribute text.
struct TLineStyle {
  std::uint32_t Color = 0xFFFFFF;  // $00BBGGRR
  TPenStyle Pen = TPenStyle::Solid;
  int Width = 1;
  bool Stick = false;  // "stick," only changes the pane's vertical scale
};

// $00BBGGRR of a colour name or a COLORbbggrr text (any case). A text without "COLOR" is a
// constant's name: its value (constantValue, null when there is no such constant) is read
// instead. White otherwise.
std::uint32_t ColorOfText(const std::string& text, const std::string* constantValue);
// Pen style, width, colour and stick flag of an attribute text.
TLineStyle LineStyleOfText(const std::string& attributes);
// The attribute colour of the n-th output line that names none; the colours repeat.
std::string AutoColor(int n);
