#pragma once
// Records the traffic of the dealer tests as seeds for the fuzz corpora: with
// VORANT_RECORD_FRAMES=DIR set, every payload a test client sends or receives is written to
// DIR/<stream>/<hash of the bytes>. scripts/fuzz-seeds.py turns the folders into corpora.
#include <string_view>

namespace dealertest {

void RecordFrame(std::string_view stream, std::string_view payload);

}  // namespace dealertest
