// INI files: read from a file, queried, and written back. Writing what was read and reading
// it again gives the same text.
#include <cstdlib>

#include "FuzzSupport.h"
#include "core/UIniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::EnsureApp();
  const std::string path = fuzz::ScratchFile(std::string_view(reinterpret_cast<const char*>(data), size), ".ini");
  TIniFile ini(path);
  for (const std::string& section : ini.ReadSections()) {
    for (const std::string& key : ini.ReadSection(section)) {
      ini.ReadInteger(section, key, 0);
      ini.ReadFloat(section, key, 0.0);
      ini.ReadBool(section, key, false);
    }
  }
  const std::string text = ini.Text();
  TIniFile again(fuzz::ScratchFile(text, ".ini"));
  if (again.Text() != text) std::abort();
  ini.WriteString("Client", "Server", "127.0.0.1");
  ini.EraseSection("Client");
  return 0;
}
