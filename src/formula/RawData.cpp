/*
 * Writes and reads the little-endian raw-data format. FormatRawData appends each field in order
 * after the magic, and ParseRawData walks the same order through a TReader that refuses any read
 * past the end. ParseRawData builds into a local TRawData and moves it into the caller's only on
 * success, so a failed parse leaves data untouched. ReadRawDataFile reads a size-capped file and
 * hands its bytes to ParseRawData, turning each read failure into a message.
 */
#include "formula/RawData.h"

#include <cstdint>

#include "core/ToolsUtils.h"
#include "core/UByteOrder.h"
#include "core/USafeFile.h"

namespace {

constexpr std::string_view kMagic = "MORVELTAK";

// Reads fields off the front of the bytes; every read checks what is left first.
class TReader {
 public:
  explicit TReader(std::string_view bytes) : rest_(bytes) {}
  template <typename T>
  bool Take(T& value) {
    // Fails before consuming anything, so the position stays where it was on a short read.
    if (rest_.size() < sizeof(T)) return false;
    value = LoadLittleEndian<T>(rest_.data());
    rest_.remove_prefix(sizeof(T));
    return true;
  }
  bool TakeBytes(std::size_t size, std::string_view& bytes) {
    if (rest_.size() < size) return false;
    bytes = rest_.substr(0, size);
    rest_.remove_prefix(size);
    return true;
  }
  std::size_t Left() const { return rest_.size(); }

 private:
  std::string_view rest_;
};

}  // namespace

std::string FormatRawData(const TRawData& data) {
  std::string out(kMagic);
  AppendLittleEndian(out, static_cast<std::uint32_t>(data.Source.size()));
  out += data.Source;
  AppendLittleEndian(out, static_cast<std::uint32_t>(data.Series.size()));
  for (const auto& [name, values] : data.Series) {
    AppendLittleEndian(out, static_cast<std::uint32_t>(name.size()));
    out += name;
    AppendLittleEndian(out, static_cast<std::uint32_t>(values.size()));
    for (double value : values) AppendLittleEndian(out, value);
  }
  // The reference value goes last, so a file that stops before it still parses; ParseRawData then
  // substitutes kEmptyValue.
  AppendLittleEndian(out, data.RefValue);
  return out;
}

bool ParseRawData(std::string_view bytes, TRawData& data, std::string& error) {
  TReader reader(bytes);
  std::string_view magic, source;
  if (!reader.TakeBytes(kMagic.size(), magic) || !SameText(magic, kMagic)) {
    error = "not a raw-data file";
    return false;
  }
  std::uint32_t sourceLength = 0, seriesCount = 0;
  if (!reader.Take(sourceLength) || !reader.TakeBytes(sourceLength, source) ||
      !reader.Take(seriesCount)) {
    error = "truncated source text";
    return false;
  }
  // Every series takes at least its two 32-bit fields.
  if (seriesCount > kMaxRawSeries || seriesCount > reader.Left() / 8) {
    error = "too many series: " + std::to_string(seriesCount);
    return false;
  }
  TRawData parsed;
  parsed.Source = std::string(source);
  for (std::uint32_t s = 0; s < seriesCount; ++s) {
    std::uint32_t nameLength = 0, valueCount = 0;
    std::string_view name, values;
    if (!reader.Take(nameLength)) {
      error = "truncated series " + std::to_string(s);
      return false;
    }
    if (nameLength > kMaxRawSeriesName) {
      error = "series name longer than " + std::to_string(kMaxRawSeriesName) + " bytes";
      return false;
    }
    if (!reader.TakeBytes(nameLength, name) || !reader.Take(valueCount)) {
      error = "truncated series " + std::to_string(s);
      return false;
    }
    if (valueCount > static_cast<std::uint32_t>(kMaxBarCount)) {
      error = "series with more than " + std::to_string(kMaxBarCount) + " values";
      return false;
    }
    // valueCount is at most kMaxBarCount here, so the product is at most 19999 * 8 = 159992 bytes
    // and cannot overflow.
    if (!reader.TakeBytes(std::size_t{valueCount} * 8, values)) {
      error = "truncated values of series " + std::to_string(s);
      return false;
    }
    std::vector<double> numbers(valueCount);
    // Value i is decoded from its own 8-byte slice of the block taken above; value 2 starts at
    // byte 16.
    for (std::size_t i = 0; i < numbers.size(); ++i) numbers[i] = LoadLittleEndian<double>(values.data() + 8 * i);
    parsed.Series.emplace_back(std::string(name), std::move(numbers));
  }
  if (!reader.Take(parsed.RefValue)) parsed.RefValue = kEmptyValue;  // older files end here
  data = std::move(parsed);
  return true;
}

bool ReadRawDataFile(const std::string& path, TRawData& data, std::string& error) {
  std::string bytes;
  // A file over kMaxRawFileSize is refused before any parsing, so the parser only ever sees a
  // bounded buffer.
  switch (ReadFileBounded(path, kMaxRawFileSize, bytes)) {
    case TFileRead::Ok: return ParseRawData(bytes, data, error);
    case TFileRead::CannotOpen: error = "cannot open " + path; break;
    case TFileRead::TooLarge: error = "file larger than " + std::to_string(kMaxRawFileSize) + " bytes"; break;
    case TFileRead::CannotRead: error = "cannot read " + path; break;
  }
  return false;
}
