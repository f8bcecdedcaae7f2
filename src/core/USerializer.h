#pragma once
// The positional record format: an object's published fields in visiting order, each in its
// fixed little-endian encoding, with nothing before, between or after them. A collection is
// the concatenation of its items' records. One serializer instance serves one operation.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/UFieldTable.h"
#include "core/UMemoryStream.h"

class TCollectionEx;

// Malformed or truncated record bytes.
class EReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
// Copying into an object that lacks a field of the source.
class EPropertyError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// No length limit for the string primitives.
constexpr int kNoMaxLength = -1;

class TSerializer {
 public:
  TSerializer() = default;
  TSerializer(const TSerializer&) = delete;
  TSerializer& operator=(const TSerializer&) = delete;
  virtual ~TSerializer() = default;

  // The scratch stream records are written to (and read from, by ReadObject).
  TMemoryStream& Stream() { return stream_; }

  // Appends the object's record to the scratch stream; nothing for null or field-less objects.
  void WriteObject(const TPersistent* object);
  // Reads the object's record from the scratch stream at its position; raises EReadError.
  void ReadObject(TPersistent* object);
  // The record into buffer when it fits in maxLength bytes; the buffer is untouched otherwise.
  bool WriteToBuffer(const TPersistent* object, void* buffer, std::size_t maxLength, std::size_t& length);
  // Reads the object's record from the bytes (without copying them); false on any failure.
  bool ReadFromBuffer(TPersistent* object, const void* buffer, std::size_t length, std::size_t& consumed);
  // Writes the record at the stream's position.
  bool WriteToStream(const TPersistent* object, TMemoryStream& stream);
  // False when the file does not exist; otherwise true whatever the load gave.
  bool LoadCollectionFromFile(TCollectionEx& collection, const std::string& fileName);
  // Appends items read from the whole stream; a failed item is removed and gives false.
  bool LoadCollectionFromStream(TCollectionEx& collection, TMemoryStream& stream);
  bool SaveCollectionToFile(TCollectionEx& collection, const std::string& fileName);

  // Primitives. The name is ignored by the binary form; maxLength is kNoMaxLength from the
  // record operations.
  virtual void WriteOrd(std::string_view name, TOrdType type, int maxLength, std::int64_t value);
  virtual void WriteInt64(std::string_view name, int maxLength, std::int64_t value);
  virtual void WriteEnum(std::string_view name, int maxLength, std::int64_t ordinal);
  virtual void WriteWideString(std::string_view name, int maxLength, std::u16string_view value);
  virtual void WriteString(std::string_view name, int maxLength, std::string_view value);
  void WriteDouble(std::string_view name, int maxLength, double value) {
    WriteFloat(name, TFloatType::Double, maxLength, value);
  }
  virtual void WriteFloat(std::string_view name, TFloatType type, int maxLength, double value);
  virtual std::int64_t ReadOrd(std::string_view name, TOrdType type, int maxLength);
  virtual std::int64_t ReadInt64(std::string_view name, int maxLength);
  virtual std::int64_t ReadEnum(std::string_view name, int maxLength);
  virtual void ReadWideString(std::string_view name, int maxLength, std::u16string& value);
  virtual void ReadString(std::string_view name, int maxLength, std::string& value);
  double ReadDouble(std::string_view name, int maxLength) {
    return ReadFloat(name, TFloatType::Double, maxLength);
  }
  virtual double ReadFloat(std::string_view name, TFloatType type, int maxLength);

 private:
  void WriteFields(const TPersistent& object);
  void ReadFields(TPersistent& object);
  void WriteRaw(const void* data, std::size_t count) { stream_.Write(data, count); }
  void ReadRaw(void* data, std::size_t count);
  // The validated length of a string about to be read, in units of unitSize bytes.
  std::size_t ReadStringLength(int maxLength, std::size_t unitSize);
  // Reads a record from [data, data + size) starting at position; the position moves on.
  void ReadObjectFrom(TPersistent& object, const char* data, std::size_t size, std::size_t& position);

  TMemoryStream stream_;
  // The bytes reads take from: the scratch stream or a caller's buffer.
  const char* input_ = nullptr;
  std::size_t inputSize_ = 0;
  std::size_t inputPosition_ = 0;
  // Reused between string fields so that writing does not allocate per field.
  std::string text_;
  std::u16string wideText_;
};

// Records on the wire.
class TSerializerObj : public TSerializer {};
// Collection files.
class TSerializerCollection : public TSerializer {};

// Fills an object's fields from a section of an INI file, key = field name.
class TIniSerializer {
 public:
  // Raises "FileName is null", "Section is null" or "obj is null"; false when the class
  // declares no fields. A missing file or key stores the reader's default.
  bool LoadObject(const std::string& fileName, TPersistent* object, const std::string& section);
};
