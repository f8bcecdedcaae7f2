/*
 * Reads and writes the distribution file: the whole file is read up to 64 MiB, the record is
 * parsed from a zero-padded window over its first 8192 bytes, and two length-prefixed title images
 * follow the record, the product's first, then the company's. Each image's kind comes from a
 * class-name field of the record, so the record must be read before its images. Saving writes the
 * same layout: the record, then both images.
 */
#include "model/USoftDistribution.h"

#include <algorithm>
#include <cstring>

#include "core/UByteOrder.h"
#include "core/USafeFile.h"

namespace {

// The record is read from a zero-filled window of this size at the start of the file.
constexpr std::size_t kRecordWindow = 8192;
// A distribution file beyond this size is refused rather than read into memory.
constexpr std::uintmax_t kMaxFileSize = 64u << 20;

// Maps each outcome of the bounded read to its own error text; only Ok gives true, and `bytes`
// holds the whole file then.
bool ReadWholeFile(const std::string& fileName, std::string& bytes, std::string& error) {
  switch (ReadFileBounded(fileName, kMaxFileSize, bytes)) {
    case TFileRead::Ok: return true;
    case TFileRead::CannotOpen: error = "Cannot open " + fileName; break;
    case TFileRead::TooLarge: error = "Distribution file too large: " + fileName; break;
    case TFileRead::CannotRead: error = "Cannot read " + fileName; break;
  }
  return false;
}

// A signed 32-bit length and that many bytes; a length of 0 or less is an absent image.
bool ReadImage(const std::string& bytes, std::size_t& position, const std::string& className,
               TTitleImage& image, std::string& error) {
  // The image is reset before any check, so a failed read leaves it with the kind named by the
  // record and no bytes. The class-name fields must already hold the record's values.
  image = TTitleImage{TTitleImage::KindOfClassName(className), {}};
  // The caller keeps position at most bytes.size(), so this subtraction cannot wrap.
  if (bytes.size() - position < sizeof(std::int32_t)) {
    error = "Distribution file ends before an image length";
    return false;
  }
  // The length is stored little-endian. Its 4 bytes are consumed even when it marks an absent
  // image.
  const auto length = LoadLittleEndian<std::int32_t>(bytes.data() + position);
  position += sizeof length;
  if (length <= 0) return true;
  // The length is known to be positive here, so the cast is exact. Example: 100 bytes, position 60
  // after the length, length 50: 50 > 40, so the image is cut short and the read fails.
  if (static_cast<std::size_t>(length) > bytes.size() - position) {
    error = "Distribution file ends inside an image";
    return false;
  }
  // Without a known kind the bytes are skipped.
  if (image.Kind != TTitleImage::TKind::None) image.Bytes.assign(bytes, position, static_cast<std::size_t>(length));
  position += static_cast<std::size_t>(length);
  return true;
}

// Mirrors ReadImage. An empty image still writes its length of 0, which the reader takes as
// absent.
void AppendImage(std::string& bytes, const TTitleImage& image) {
  const auto length = static_cast<std::int32_t>(image.Bytes.size());
  AppendLittleEndian(bytes, length);
  if (length > 0) bytes += image.Bytes;
}

}  // namespace

TTitleImage::TKind TTitleImage::KindOfClassName(const std::string& className) {
  if (className == "TGIFImage") return TKind::Gif;
  if (className == "TJPEGImage") return TKind::Jpeg;
  if (className == "TBitmap") return TKind::Bitmap;
  return TKind::None;
}

const char* TTitleImage::FormatName() const {
  switch (Kind) {
    case TKind::Gif: return "GIF";
    case TKind::Jpeg: return "JPEG";
    case TKind::Bitmap: return "BMP";
    case TKind::None: break;
  }
  return nullptr;
}

// Binds each member to the name it carries in the serialized record. ReadObjectFromBuf and
// WriteToStream go through this table, so a member missing from it is neither read nor written.
const TFieldTable& TSoftDistribution::ClassFields() {
  using T = TSoftDistribution;
  static const TFieldTable table{
      Field<&T::AdminUpdateFile>("AdminUpdateFile"),
      Field<&T::ClientUpdateFile>("ClientUpdateFile"),
      Field<&T::CompanyName>("CompanyName"),
      Field<&T::CompHomepage>("CompHomepage"),
      Field<&T::CompShortName>("CompShortName"),
      Field<&T::CustPayType>("CustPayType"),
      Field<&T::CustPayUrl>("CustPayUrl"),
      Field<&T::DataHost>("DataHost"),
      Field<&T::DataHost2>("DataHost2"),
      Field<&T::DataPort>("DataPort"),
      Field<&T::DataPort2>("DataPort2"),
      Field<&T::ImgCompTitleClassName>("ImgCompTitleClassName"),
      Field<&T::ImgSoftTitleClassName>("ImgSoftTitleClassName"),
      Field<&T::ManageUpdateFile>("ManageUpdateFile"),
      Field<&T::SoftHelpUrl>("SoftHelpUrl"),
      Field<&T::SoftName>("SoftName"),
      Field<&T::SoftStatement>("SoftStatement"),
      Field<&T::TickHPort>("TickHPort"),
      Field<&T::TickHPort2>("TickHPort2"),
      Field<&T::TickHPort3>("TickHPort3"),
      Field<&T::TickHPort4>("TickHPort4"),
      Field<&T::TickHPort5>("TickHPort5"),
      Field<&T::TickPort>("TickPort"),
      Field<&T::TickPort2>("TickPort2"),
      Field<&T::TickPort3>("TickPort3"),
      Field<&T::TickPort4>("TickPort4"),
      Field<&T::TickPort5>("TickPort5"),
      Field<&T::TradeHost>("TradeHost"),
      Field<&T::TradeHost2>("TradeHost2"),
      Field<&T::TradeHost2B>("TradeHost2B"),
      Field<&T::TradeHost3>("TradeHost3"),
      Field<&T::TradeHost3B>("TradeHost3B"),
      Field<&T::TradeHost4>("TradeHost4"),
      Field<&T::TradeHost4B>("TradeHost4B"),
      Field<&T::TradeHost5>("TradeHost5"),
      Field<&T::TradeHost5B>("TradeHost5B"),
      Field<&T::TradeHostB>("TradeHostB"),
      Field<&T::TradeHostName>("TradeHostName"),
      Field<&T::TradeHostName2>("TradeHostName2"),
      Field<&T::TradeHostName3>("TradeHostName3"),
      Field<&T::TradeHostName4>("TradeHostName4"),
      Field<&T::TradeHostName5>("TradeHostName5"),
      Field<&T::TradePort>("TradePort"),
      Field<&T::TradePort2>("TradePort2"),
      Field<&T::TradePort3>("TradePort3"),
      Field<&T::TradePort4>("TradePort4"),
      Field<&T::TradePort5>("TradePort5"),
      Field<&T::UpdateHost>("UpdateHost"),
      Field<&T::UpdatePort>("UpdatePort"),
      Field<&T::UserRegType>("UserRegType"),
      Field<&T::UserRegUrl>("UserRegUrl"),
  };
  return table;
}

bool TSoftDistribution::LoadFromDistributionFile(const std::string& fileName, std::string& error) {
  std::string bytes;
  if (!ReadWholeFile(fileName, bytes, error)) return false;
  // The record is read from a zero-filled window, so a short file reads as empty fields.
  std::string window(kRecordWindow, '\0');
  // At most the window's size is copied; a longer file keeps its tail for the images.
  std::copy_n(bytes.begin(), std::min(bytes.size(), kRecordWindow), window.begin());
  std::size_t consumed = 0;
  // consumed is how many window bytes the record took, which is where the images begin.
  if (!ReadObjectFromBuf(window.data(), window.size(), consumed)) {
    error = "Malformed distribution record in " + fileName;
    return false;
  }
  // The record may reach into the zero padding of a short file. Example: a 300-byte file whose
  // record consumes 420 bytes gives position 300, and the first image read then fails at its
  // length.
  std::size_t position = std::min(consumed, bytes.size());
  // The soft image is read first because it comes first in the file; && stops at the first
  // failure, and that failure's error text is the one returned.
  return ReadImage(bytes, position, ImgSoftTitleClassName, SoftTitleImage, error) &&
         ReadImage(bytes, position, ImgCompTitleClassName, CompTitleImage, error);
}

bool TSoftDistribution::SaveToDistributionFile(const std::string& fileName, std::string& error) const {
  TMemoryStream record;
  if (!WriteToStream(record)) {
    error = "Cannot write the distribution record";
    return false;
  }
  // The images are appended right after the record's bytes, matching the offset the loader finds
  // through consumed.
  std::string bytes = record.Bytes();
  AppendImage(bytes, SoftTitleImage);
  AppendImage(bytes, CompTitleImage);
  if (!WriteFileAtomically(fileName, bytes)) {
    error = "Cannot write " + fileName;
    return false;
  }
  return true;
}
