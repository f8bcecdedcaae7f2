#pragma once
// Stream compression of the link and the record files: a 4-byte little-endian length, then an
// RFC 1950 zlib stream.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/UMemoryStream.h"

// Largest uncompressed payload accepted; a larger declared length is refused before
// anything is reserved.
constexpr std::uint32_t kMaxDecompressedSize = 64u * 1024u * 1024u;
// Compression levels: none, fastest, default, best.
constexpr int kCompressionDefault = 2;

// Replaces the stream's content by its compressed form and returns compressed ÷ plain
// size; an empty stream is left unchanged and the result is −1.
double CompressStream(TMemoryStream& stream, int level = kCompressionDefault);
// Replaces the stream's content by the inflated bytes and rewinds. Data that is not in the
// format, declares more than kMaxDecompressedSize or inflates to another length leaves the
// stream unchanged and gives false.
bool DecompressStream(TMemoryStream& stream);
// The same on plain byte strings.
std::string CompressBytes(std::string_view plain, int level = kCompressionDefault);
bool DecompressBytes(std::string_view packed, std::string& plain);
