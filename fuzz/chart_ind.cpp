// The indicator library "Chart.ind" as XML. A document that loads writes back to XML that
// loads to the same library.
#include <cstdlib>

#include "FuzzSupport.h"
#include "formula/FuncStr.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::EnsureApp();
  const std::string document(reinterpret_cast<const char*>(data), size);
  TIndicators library;
  if (!library.FromXml(document)) return 0;
  const std::string written = library.ToXml();
  TIndicators again;
  if (!again.FromXml(written) || again.Count() != library.Count() || again.ToXml() != written) std::abort();
  for (int i = 0; i < library.Count(); ++i) library.Items(i)->ToProgramText();
  return 0;
}
