#pragma once
// The test compile of the formula dialogs: a formula object of its own fed with six sample
// bars, the text compiled (and so run once) over them.
#include <string>

struct TTestCompileResult {
  // Translated and ran over the sample bars to the end.
  bool Compiled = false;
  // Translated, but the run stopped at a line.
  bool Stopped = false;
  // What the compiler and the run reported, one message a line (8-bit).
  std::string Messages;
};

// withVolume feeds the VOL series as well (the formula editor does, the text dialog does not).
TTestCompileResult TestCompileFormula(const std::string& text, bool withVolume);
