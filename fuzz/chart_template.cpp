// The chart template "chartind.dat", read from a file.
#include <cstdlib>

#include "FuzzSupport.h"
#include "formula/FuncStr.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::EnsureApp();
  const std::string path = fuzz::ScratchFile(std::string_view(reinterpret_cast<const char*>(data), size), ".dat");
  const TStringList names = LoadChartTemplate(path);
  if (names.empty()) std::abort();  // at least "MA"
  return 0;
}
