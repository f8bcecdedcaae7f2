#pragma once
// Files the program writes go to a temporary file beside the target that is renamed over it
// once complete, so a crash or a full disk never leaves a half-written file.
#include <string>
#include <string_view>

// False when the file could not be written; the old file is then unchanged.
bool WriteFileAtomically(const std::string& fileName, std::string_view bytes);
