#pragma once
// The raw-data file: a formula's source text with the input series it ran on, so that a
// calculation can be reproduced without a server. Little-endian: "MORVELTAK", the source
// (32-bit length + bytes), the series (32-bit count, then per series a 32-bit name length,
// the name, a 32-bit value count and the 64-bit values), and an optional 64-bit reference.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formula/bian.h"

struct TRawData {
  std::string Source;
  std::vector<std::pair<std::string, std::vector<double>>> Series;
  double RefValue = kEmptyValue;
};

// Limits of what a raw-data file may declare; anything beyond is rejected.
constexpr std::size_t kMaxRawSeriesName = 2000;
constexpr std::size_t kMaxRawSeries = 256;
constexpr std::size_t kMaxRawFileSize = 64u * 1024u * 1024u;

std::string FormatRawData(const TRawData& data);
// False with a reason for a wrong magic (compared without regard to case), a truncated or
// oversized field, a name over kMaxRawSeriesName bytes or a series over kMaxBarCount values.
bool ParseRawData(std::string_view bytes, TRawData& data, std::string& error);
bool ReadRawDataFile(const std::string& path, TRawData& data, std::string& error);
