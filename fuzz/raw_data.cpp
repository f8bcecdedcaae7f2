// Raw-data files: parsed directly, and loaded into a formula object, which compiles the source
// they carry and runs it on their series. Whatever parses formats back to the same bytes.
#include <cstdlib>

#include "FuzzSupport.h"
#include "formula/RawData.h"
#include "formula/gongsi.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::EnsureApp();
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  TRawData parsed;
  std::string error;
  if (ParseRawData(bytes, parsed, error)) {
    const std::string again = FormatRawData(parsed);
    TRawData reparsed;
    if (!ParseRawData(again, reparsed, error) || FormatRawData(reparsed) != again) std::abort();
    // Compiling and running is the formula harness's job; only small programs run here.
    if (parsed.Source.size() < 512) {
      TGS gs;
      gs.LoadRawData(fuzz::ScratchFile(bytes, ".raw"));
    }
  }
  return 0;
}
