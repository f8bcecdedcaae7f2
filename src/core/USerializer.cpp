/*
 * Writes and reads records in a flat little-endian byte format driven by each object's field
 * table. Every field goes in table order, with no names, tags or count, so reader and writer must
 * see the same table. Writes go to the internal stream_. Reads work over a pointer, size and
 * position set by ReadObjectFrom, which reports the position reached even on failure. A collection
 * is its records back to back, read until the input ends. The INI loader maps the same fields to
 * keys of one section instead.
 */
#include "core/USerializer.h"

#include <cstring>

#include "core/UByteOrder.h"
#include "core/UCollectionEx.h"
#include "core/UFloat80.h"
#include "core/UIniFile.h"
#include "core/URounding.h"
#include "core/USafeFile.h"

namespace {

// Currency is stored as an integer count of ten-thousandths: 1.23456 becomes 12345.6, which rounds
// half to even to 12346.
constexpr double kCurrencyScale = 10000.0;
// A saved collection larger than this is refused rather than read into memory.
constexpr std::uintmax_t kMaxCollectionFileSize = 64u * 1024u * 1024u;

std::size_t OrdSize(TOrdType type) {
  switch (type) {
    case TOrdType::S8:
    case TOrdType::U8: return 1;
    case TOrdType::S16:
    case TOrdType::U16: return 2;
    case TOrdType::S32:
    case TOrdType::U32: return 4;
  }
  return 4;
}

}  // namespace

// ---- Primitives

void TSerializer::WriteOrd(std::string_view, TOrdType type, int, std::int64_t value) {
  // The value is cut to 32 bits and only the low bytes the type needs are written, so a U8 field
  // holding 300 writes 44.
  unsigned char bytes[4];
  StoreLittleEndian(bytes, static_cast<std::uint32_t>(value));
  WriteRaw(bytes, OrdSize(type));
}

void TSerializer::WriteInt64(std::string_view, int, std::int64_t value) {
  unsigned char bytes[8];
  StoreLittleEndian(bytes, value);
  WriteRaw(bytes, sizeof bytes);
}

void TSerializer::WriteEnum(std::string_view, int, std::int64_t ordinal) {
  unsigned char bytes[4];
  // Four bytes are written, but only the low byte of the ordinal survives, and ReadEnum reads back
  // only that byte.
  StoreLittleEndian(bytes, static_cast<std::uint32_t>(ordinal & 0xFF));
  WriteRaw(bytes, sizeof bytes);
}

void TSerializer::WriteWideString(std::string_view, int, std::u16string_view value) {
  unsigned char length[4];
  // The length counts UTF-16 code units, not bytes.
  StoreLittleEndian(length, static_cast<std::int32_t>(value.size()));
  WriteRaw(length, sizeof length);
  for (char16_t unit : value) {
    unsigned char bytes[2];
    StoreLittleEndian(bytes, static_cast<std::uint16_t>(unit));
    WriteRaw(bytes, sizeof bytes);
  }
}

void TSerializer::WriteString(std::string_view, int, std::string_view value) {
  unsigned char length[4];
  StoreLittleEndian(length, static_cast<std::int32_t>(value.size()));
  WriteRaw(length, sizeof length);
  WriteRaw(value.data(), value.size());
}

void TSerializer::WriteFloat(std::string_view, TFloatType type, int, double value) {
  unsigned char bytes[kExtended80Size];
  // 8 is the size for Double, Comp and Currency. Comp stores the value rounded to a 64-bit
  // integer.
  std::size_t size = 8;
  switch (type) {
    case TFloatType::Single:
      StoreLittleEndian(bytes, static_cast<float>(value));
      size = 4;
      break;
    case TFloatType::Double: StoreLittleEndian(bytes, value); break;
    case TFloatType::Extended:
      DoubleToExtended80(value, bytes);
      size = kExtended80Size;
      break;
    case TFloatType::Comp: StoreLittleEndian(bytes, RoundHalfEvenToInt64(value)); break;
    case TFloatType::Currency: StoreLittleEndian(bytes, RoundHalfEvenToInt64(value * kCurrencyScale)); break;
  }
  WriteRaw(bytes, size);
}

void TSerializer::ReadRaw(void* data, std::size_t count) {
  // Comparing with the remaining count, rather than adding count to the position, avoids overflow.
  // This relies on the position never passing the size.
  if (count > inputSize_ - inputPosition_) throw EReadError("Stream read error");
  if (count > 0) std::memcpy(data, input_ + inputPosition_, count);
  inputPosition_ += count;
}

std::int64_t TSerializer::ReadOrd(std::string_view, TOrdType type, int) {
  unsigned char bytes[4];
  ReadRaw(bytes, OrdSize(type));
  switch (type) {
    // The signed types are sign-extended to 64 bits.
    case TOrdType::S8: return static_cast<std::int8_t>(bytes[0]);
    case TOrdType::U8: return bytes[0];
    case TOrdType::S16: return LoadLittleEndian<std::int16_t>(bytes);
    case TOrdType::U16: return LoadLittleEndian<std::uint16_t>(bytes);
    case TOrdType::S32: return LoadLittleEndian<std::int32_t>(bytes);
    case TOrdType::U32: return LoadLittleEndian<std::uint32_t>(bytes);
  }
  return 0;
}

std::int64_t TSerializer::ReadInt64(std::string_view, int) {
  unsigned char bytes[8];
  ReadRaw(bytes, sizeof bytes);
  return LoadLittleEndian<std::int64_t>(bytes);
}

std::int64_t TSerializer::ReadEnum(std::string_view, int) {
  unsigned char bytes[4];
  ReadRaw(bytes, sizeof bytes);
  return bytes[0];
}

std::size_t TSerializer::ReadStringLength(int maxLength, std::size_t unitSize) {
  unsigned char bytes[4];
  ReadRaw(bytes, sizeof bytes);
  const std::int32_t length = LoadLittleEndian<std::int32_t>(bytes);
  // A negative maxLength skips this check. A negative length reads as an empty string.
  if (maxLength >= 0 && maxLength < length) throw EReadError("Stream read error");
  // Checked against the whole input, so a hostile length never allocates more than it.
  if (length > 0 && static_cast<std::uint64_t>(length) * unitSize > inputSize_) {
    throw EReadError("Stream read error: Invalid string length \"" + std::to_string(length));
  }
  return length > 0 ? static_cast<std::size_t>(length) : 0;
}

void TSerializer::ReadWideString(std::string_view, int maxLength, std::u16string& value) {
  const std::size_t length = ReadStringLength(maxLength, 2);
  // The remaining bytes are checked before resize, so a failure here leaves value unchanged.
  if (length * 2 > inputSize_ - inputPosition_) throw EReadError("Stream read error");
  value.resize(length);
  for (std::size_t i = 0; i < length; ++i) {
    unsigned char bytes[2];
    ReadRaw(bytes, sizeof bytes);
    value[i] = static_cast<char16_t>(LoadLittleEndian<std::uint16_t>(bytes));
  }
}

void TSerializer::ReadString(std::string_view, int maxLength, std::string& value) {
  const std::size_t length = ReadStringLength(maxLength, 1);
  if (length > inputSize_ - inputPosition_) throw EReadError("Stream read error");
  value.assign(input_ + inputPosition_, length);
  inputPosition_ += length;
}

double TSerializer::ReadFloat(std::string_view, TFloatType type, int) {
  unsigned char bytes[kExtended80Size];
  switch (type) {
    case TFloatType::Single:
      ReadRaw(bytes, 4);
      return LoadLittleEndian<float>(bytes);
    case TFloatType::Double:
      ReadRaw(bytes, 8);
      return LoadLittleEndian<double>(bytes);
    case TFloatType::Extended:
      ReadRaw(bytes, kExtended80Size);
      return Extended80ToDouble(bytes);
    case TFloatType::Comp:
      ReadRaw(bytes, 8);
      return static_cast<double>(LoadLittleEndian<std::int64_t>(bytes));
    case TFloatType::Currency:
      ReadRaw(bytes, 8);
      return static_cast<double>(LoadLittleEndian<std::int64_t>(bytes)) / kCurrencyScale;
  }
  return 0;
}

// ---- Records

void TSerializer::WriteFields(const TPersistent& object) {
  // Fields are written in table order. Other fields are skipped both here and in ReadFields, so
  // the two sides stay aligned. A null table writes nothing.
  const TFieldTable* table = object.FieldTable();
  if (!table) return;
  for (const TFieldInfo& field : *table) {
    switch (field.Kind) {
      case TFieldKind::Integer: WriteOrd(field.Name, field.OrdType, kNoMaxLength, field.GetOrd(object)); break;
      case TFieldKind::Int64: WriteInt64(field.Name, kNoMaxLength, field.GetOrd(object)); break;
      case TFieldKind::Enumeration: WriteEnum(field.Name, kNoMaxLength, field.GetOrd(object)); break;
      case TFieldKind::Float: WriteFloat(field.Name, field.FloatType, kNoMaxLength, field.GetFloat(object)); break;
      case TFieldKind::DateTime: WriteDouble(field.Name, kNoMaxLength, field.GetFloat(object)); break;
      case TFieldKind::String:
        // text_ and wideText_ are reused as scratch buffers across fields and objects.
        field.GetString(object, text_);
        WriteString(field.Name, kNoMaxLength, text_);
        break;
      case TFieldKind::WideString:
        field.GetWide(object, wideText_);
        WriteWideString(field.Name, kNoMaxLength, wideText_);
        break;
      case TFieldKind::Other: break;
    }
  }
}

void TSerializer::ReadFields(TPersistent& object) {
  const TFieldTable* table = object.FieldTable();
  if (!table) return;
  for (const TFieldInfo& field : *table) {
    switch (field.Kind) {
      case TFieldKind::Integer: field.SetOrd(object, ReadOrd(field.Name, field.OrdType, kNoMaxLength)); break;
      case TFieldKind::Int64: field.SetOrd(object, ReadInt64(field.Name, kNoMaxLength)); break;
      case TFieldKind::Enumeration: field.SetOrd(object, ReadEnum(field.Name, kNoMaxLength)); break;
      case TFieldKind::Float: field.SetFloat(object, ReadFloat(field.Name, field.FloatType, kNoMaxLength)); break;
      case TFieldKind::DateTime: field.SetFloat(object, ReadDouble(field.Name, kNoMaxLength)); break;
      case TFieldKind::String:
        ReadString(field.Name, kNoMaxLength, text_);
        field.SetString(object, text_);
        break;
      case TFieldKind::WideString:
        ReadWideString(field.Name, kNoMaxLength, wideText_);
        field.SetWide(object, wideText_);
        break;
      case TFieldKind::Other: break;
    }
  }
}

void TSerializer::WriteObject(const TPersistent* object) {
  if (object) WriteFields(*object);
}

void TSerializer::ReadObjectFrom(TPersistent& object, const char* data, std::size_t size, std::size_t& position) {
  // The input is not copied, so data must stay valid until the read returns.
  input_ = data;
  inputSize_ = size;
  inputPosition_ = position;
  try {
    ReadFields(object);
  } catch (...) {
    // On failure the caller still learns how far the read got before the exception is rethrown.
    position = inputPosition_;
    throw;
  }
  position = inputPosition_;
}

void TSerializer::ReadObject(TPersistent* object) {
  if (!object) return;
  // Reads from stream_'s own bytes at its position, then moves that position past what was
  // consumed, even when a field fails, so a collection load can see the progress.
  std::size_t position = stream_.Position();
  try {
    ReadObjectFrom(*object, stream_.Data(), stream_.Size(), position);
  } catch (...) {
    stream_.Seek(position);
    throw;
  }
  stream_.Seek(position);
}

bool TSerializer::WriteToBuffer(const TPersistent* object, void* buffer, std::size_t maxLength, std::size_t& length) {
  // stream_ is reused, so any earlier content is discarded. When the record is larger than
  // maxLength, buffer and length are left untouched.
  stream_.Clear();
  try {
    WriteObject(object);
  } catch (...) {
    return false;
  }
  if (stream_.Size() > maxLength) return false;
  if (stream_.Size() > 0) std::memcpy(buffer, stream_.Data(), stream_.Size());
  length = stream_.Size();
  return true;
}

bool TSerializer::ReadFromBuffer(TPersistent* object, const void* buffer, std::size_t length, std::size_t& consumed) {
  if (!object) return false;
  // consumed changes only on success. A read error gives false rather than an exception.
  std::size_t position = 0;
  try {
    ReadObjectFrom(*object, static_cast<const char*>(buffer), length, position);
  } catch (...) {
    return false;
  }
  consumed = position;
  return true;
}

bool TSerializer::WriteToStream(const TPersistent* object, TMemoryStream& stream) {
  stream_.Clear();
  try {
    WriteObject(object);
  } catch (...) {
    stream_.Clear();
    return false;
  }
  // The bytes go in at the target stream's position, overwriting whatever lies there.
  stream.Write(stream_.Bytes());
  stream_.Clear();
  return true;
}

// ---- Collections

bool TSerializer::LoadCollectionFromFile(TCollectionEx& collection, const std::string& fileName) {
  std::string bytes;
  // Files over 64 MiB, missing files and non-regular files give false before any item is added.
  if (ReadFileBounded(fileName, kMaxCollectionFileSize, bytes) != TFileRead::Ok) return false;
  TMemoryStream content{std::move(bytes)};
  LoadCollectionFromStream(collection, content);
  return true;
}

bool TSerializer::LoadCollectionFromStream(TCollectionEx& collection, TMemoryStream& stream) {
  // The whole caller stream is copied into stream_, and the caller's position is moved to its end,
  // marking it as consumed.
  stream.Rewind();
  stream_.Assign(stream.Bytes());
  stream.Seek(stream.Size());
  while (stream_.Position() < stream_.Size()) {
    const std::size_t before = stream_.Position();
    // The item is added before it is read. When the read fails, that partial item is removed, and
    // the items read so far stay in the collection.
    TCollectionItemEx* item = collection.Add();
    bool read = true;
    try {
      ReadObject(item);
    } catch (...) {
      read = false;
    }
    // An item that consumes nothing would be appended forever.
    if (!read || stream_.Position() == before) {
      collection.Delete(collection.Count() - 1);
      return false;
    }
  }
  return true;
}

bool TSerializer::SaveCollectionToFile(TCollectionEx& collection, const std::string& fileName) {
  stream_.Clear();
  for (int i = 0; i < collection.Count(); ++i) WriteObject(collection.Items(i));
  return WriteFileAtomically(fileName, stream_.Bytes());
}

// ---- INI

bool TIniSerializer::LoadObject(const std::string& fileName, TPersistent* object, const std::string& section) {
  // Missing keys give 0, false or empty text. Enumerations are read as Booleans, so they load only
  // as 0 or 1: a stored 2 reads as non-zero and loads as 1. A field table with no fields gives
  // false. Empty file or section names and a null object raise.
  if (fileName.empty()) throw std::runtime_error("FileName is null");
  if (section.empty()) throw std::runtime_error("Section is null");
  if (!object || !object->FieldTable()) throw std::runtime_error("obj is null");
  const TFieldTable& table = *object->FieldTable();
  if (table.Empty()) return false;

  const TIniFile ini(fileName);
  const std::string sectionName(section);
  for (const TFieldInfo& field : table) {
    const std::string key(field.Name);
    if (field.Kind == TFieldKind::Integer || field.Kind == TFieldKind::Int64) {
      field.SetOrd(*object, ini.ReadInteger(sectionName, key, 0));
    } else if (field.Kind == TFieldKind::Enumeration) {
      field.SetOrd(*object, ini.ReadBool(sectionName, key, false) ? 1 : 0);
    } else if (field.IsFloat()) {
      field.SetFloat(*object, ini.ReadFloat(sectionName, key, 0.0));
    } else if (field.IsText()) {
      SetFieldText(field, *object, ini.ReadString(sectionName, key, ""));
    }
  }
  return true;
}
