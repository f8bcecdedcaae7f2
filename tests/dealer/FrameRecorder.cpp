/*
 * Writes each payload to a file named by its FNV-1a hash, in a folder per stream, only when the
 * environment variable names a non-empty folder.
 */
#include "FrameRecorder.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace dealertest {

void RecordFrame(std::string_view stream, std::string_view payload) {
  // Read once, on the first call; later changes to the variable have no effect.
  static const char* const folder = std::getenv("VORANT_RECORD_FRAMES");
  if (!folder || !*folder) return;
  std::uint64_t hash = 1469598103934665603ull;  // FNV-1a: equal payloads land in one file
  for (char c : payload) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  const std::filesystem::path dir = std::filesystem::path(folder) / std::string(stream);
  std::error_code ignored;
  // Errors are ignored; if the folder cannot be made, the stream fails to open and nothing is
  // written.
  std::filesystem::create_directories(dir, ignored);
  std::ofstream out(dir / std::to_string(hash), std::ios::binary | std::ios::trunc);
  out.write(payload.data(), static_cast<std::streamsize>(payload.size()));
}

}  // namespace dealertest
