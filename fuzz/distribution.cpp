// "Distribution.dst": the record and both title images, read from a file.
#include "FuzzSupport.h"
#include "model/USoftDistribution.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::EnsureApp();
  const std::string path = fuzz::ScratchFile(std::string_view(reinterpret_cast<const char*>(data), size), ".dst");
  TSoftDistribution distribution;
  std::string error;
  if (distribution.LoadFromDistributionFile(path, error)) {
    const std::string copy = path + ".out";
    distribution.SaveToDistributionFile(copy, error);
  }
  return 0;
}
