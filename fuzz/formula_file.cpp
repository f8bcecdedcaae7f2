// Formula files "*.WFC": read from a file and compiled by a formula object without bars.
#include "FuzzSupport.h"
#include "formula/FuncStr.h"
#include "formula/gongsi.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::EnsureApp();
  const std::string path = fuzz::ScratchFile(std::string_view(reinterpret_cast<const char*>(data), size), ".WFC");
  std::string text;
  LoadFormulaFile(path, text);
  TGS gs;
  gs.CompileFile(path);
  return 0;
}
