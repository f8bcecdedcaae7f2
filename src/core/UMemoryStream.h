#pragma once
// A growable in-memory byte stream with a position, as used by the record
// serializer, the compressed payloads of the framed link and the file loaders.
#include <cstddef>
#include <string>
#include <string_view>

class TMemoryStream {
 public:
  TMemoryStream() = default;
  explicit TMemoryStream(std::string bytes) : bytes_(std::move(bytes)) {}

  const std::string& Bytes() const { return bytes_; }
  const char* Data() const { return bytes_.data(); }
  std::size_t Size() const { return bytes_.size(); }
  std::size_t Position() const { return position_; }
  std::size_t Remaining() const { return position_ < bytes_.size() ? bytes_.size() - position_ : 0; }

  // Moves the position; a position past the end is clamped to the end.
  void Seek(std::size_t position) { position_ = position < bytes_.size() ? position : bytes_.size(); }
  void Rewind() { position_ = 0; }
  void Clear() { bytes_.clear(); position_ = 0; }
  // Replaces the whole content and rewinds.
  void Assign(std::string bytes) { bytes_ = std::move(bytes); position_ = 0; }
  std::string Take() { std::string out = std::move(bytes_); Clear(); return out; }

  // Writes at the position, overwriting and growing as needed; the position moves past the bytes.
  void Write(const void* data, std::size_t count);
  void Write(std::string_view bytes) { Write(bytes.data(), bytes.size()); }
  // Reads exactly count bytes; false (and nothing consumed) when fewer remain.
  bool Read(void* data, std::size_t count);

 private:
  std::string bytes_;
  std::size_t position_ = 0;
};
