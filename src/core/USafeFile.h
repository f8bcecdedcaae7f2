#pragma once
// Whole files in and out. Reads are bounded by the caller's limit, so a huge or growing file
// never costs more memory than the limit. Writes go to a temporary file beside the target that
// is renamed over it once complete, so a crash or a full disk never leaves a half-written file.
#include <cstdint>
#include <string>
#include <string_view>

enum class TFileRead { Ok, CannotOpen, TooLarge, CannotRead };

// Reads a whole regular file of at most maxSize bytes. CannotOpen also for a missing file and
// for anything that is not a regular file; bytes is left alone unless the result is Ok.
TFileRead ReadFileBounded(const std::string& fileName, std::uintmax_t maxSize, std::string& bytes);

// False when the file could not be written; the old file is then unchanged.
bool WriteFileAtomically(const std::string& fileName, std::string_view bytes);
