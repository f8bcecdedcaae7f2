/*
 * Round-trips TSoftDistribution through its distribution file: the record is written first, then
 * each title image as a four-byte length and its bytes, and the load reads them back. The image
 * kind comes from a stored class name, so unknown names load as no image while the load still
 * completes. Damaged files must make the load fail with an error while keeping every field read
 * before the damage.
 */
#include "model/USoftDistribution.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "TestSupport.h"

namespace {

using testsupport::FromHex;
using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

// A filled-in distribution with a GIF SoftTitleImage and a four-byte bitmap CompTitleImage that
// contains a zero byte.
TSoftDistribution SampleDistribution() {
  TSoftDistribution dst;
  dst.SoftName = "Vorant Trade System";
  dst.CompanyName = "Dealer Ltd";
  dst.TradeHost = "127.0.0.1";
  dst.TradePort = 4791;
  dst.TickPort = 4792;
  dst.TradeHostName5 = "Backup";
  dst.UserRegUrl = "http://127.0.0.1/register";
  dst.ImgSoftTitleClassName = "TGIFImage";
  dst.ImgCompTitleClassName = "TBitmap";
  dst.SoftTitleImage = {TTitleImage::TKind::Gif, "GIF89a-bytes"};
  dst.CompTitleImage = {TTitleImage::TKind::Bitmap, std::string("BM\0\x01", 4)};
  return dst;
}

TEST(Distribution, SavedFileLoadsBackWithBothImages) {
  QTemporaryDir dir;
  const std::string fileName = dir.filePath(kDistributionFileName).toStdString();
  const TSoftDistribution original = SampleDistribution();
  std::string error;
  ASSERT_TRUE(original.SaveToDistributionFile(fileName, error)) << error;

  TSoftDistribution loaded;
  ASSERT_TRUE(loaded.LoadFromDistributionFile(fileName, error)) << error;
  EXPECT_EQ(loaded.SoftName, "Vorant Trade System");
  EXPECT_EQ(loaded.TradeHost, "127.0.0.1");
  EXPECT_EQ(loaded.TradePort, 4791);
  EXPECT_EQ(loaded.TickPort, 4792);
  EXPECT_EQ(loaded.TradeHostName5, "Backup");
  EXPECT_EQ(loaded.UserRegUrl, "http://127.0.0.1/register");
  EXPECT_EQ(loaded.SoftTitleImage.Kind, TTitleImage::TKind::Gif);
  EXPECT_EQ(loaded.SoftTitleImage.Bytes, "GIF89a-bytes");
  EXPECT_EQ(loaded.CompTitleImage.Kind, TTitleImage::TKind::Bitmap);
  EXPECT_EQ(loaded.CompTitleImage.Bytes, std::string("BM\0\x01", 4));

  // The file is the record, then a length and the bytes of each image.
  const std::string bytes = ReadFileBytes(fileName);
  // Each image is a little-endian length, 12 for the GIF text and 4 for the bitmap, followed by
  // its bytes; the embedded zero byte survives.
  const std::string tail = FromHex("0c 00 00 00") + "GIF89a-bytes" + FromHex("04 00 00 00 42 4d 00 01");
  ASSERT_GT(bytes.size(), tail.size());
  EXPECT_EQ(bytes.substr(bytes.size() - tail.size()), tail);
}

TEST(Distribution, UnknownImageKindsSkipTheImageBytes) {
  QTemporaryDir dir;
  const std::string fileName = dir.filePath(kDistributionFileName).toStdString();
  TSoftDistribution original = SampleDistribution();
  // Neither an unknown class name nor an empty one maps to a kind, yet the load succeeds and the
  // images come back empty.
  original.ImgSoftTitleClassName = "TPngImage";
  original.ImgCompTitleClassName = "";
  std::string error;
  ASSERT_TRUE(original.SaveToDistributionFile(fileName, error));

  TSoftDistribution loaded;
  ASSERT_TRUE(loaded.LoadFromDistributionFile(fileName, error)) << error;
  EXPECT_EQ(loaded.SoftName, "Vorant Trade System");
  EXPECT_EQ(loaded.SoftTitleImage.Kind, TTitleImage::TKind::None);
  EXPECT_TRUE(loaded.SoftTitleImage.Bytes.empty());
  EXPECT_EQ(loaded.CompTitleImage.Kind, TTitleImage::TKind::None);
  EXPECT_TRUE(loaded.CompTitleImage.Bytes.empty());
  EXPECT_EQ(TTitleImage::KindOfClassName("TJPEGImage"), TTitleImage::TKind::Jpeg);
  const TTitleImage jpeg{TTitleImage::TKind::Jpeg, {}};
  EXPECT_STREQ(jpeg.FormatName(), "JPEG");
  // A kind of None has no format name, and FormatName returns a null pointer.
  EXPECT_EQ(loaded.SoftTitleImage.FormatName(), nullptr);
}

TEST(Distribution, BadFilesFailClearlyAndKeepWhatWasRead) {
  QTemporaryDir dir;
  const std::string fileName = dir.filePath(kDistributionFileName).toStdString();
  std::string error;
  TSoftDistribution missing;
  EXPECT_FALSE(missing.LoadFromDistributionFile(fileName, error));
  EXPECT_NE(error.find("Cannot open"), std::string::npos);

  ASSERT_TRUE(SampleDistribution().SaveToDistributionFile(fileName, error));
  const std::string whole = ReadFileBytes(fileName);

  // An image cut short: the record stays, the load reports the damage.
  WriteFileBytes(fileName, whole.substr(0, whole.size() - 2));
  TSoftDistribution cut;
  EXPECT_FALSE(cut.LoadFromDistributionFile(fileName, error));
  EXPECT_EQ(cut.SoftName, "Vorant Trade System");
  EXPECT_EQ(cut.SoftTitleImage.Bytes, "GIF89a-bytes");

  // A huge image length never allocates beyond the file.
  const std::size_t recordSize = whole.size() - (4 + 12 + 4 + 4);
  WriteFileBytes(fileName, whole.substr(0, recordSize) + FromHex("ff ff ff 7f") + "GIF");
  TSoftDistribution huge;
  EXPECT_FALSE(huge.LoadFromDistributionFile(fileName, error));
  EXPECT_TRUE(huge.SoftTitleImage.Bytes.empty());

  // A record whose first string claims more bytes than there are.
  WriteFileBytes(fileName, FromHex("00 40 00 00") + "short");
  TSoftDistribution malformed;
  EXPECT_FALSE(malformed.LoadFromDistributionFile(fileName, error));
  EXPECT_TRUE(malformed.AdminUpdateFile.empty());

  // A file holding only the beginning of a record reads the rest as empty fields and
  // then misses the image lengths.
  WriteFileBytes(fileName, FromHex("03 00 00 00") + "upd");
  TSoftDistribution partial;
  EXPECT_FALSE(partial.LoadFromDistributionFile(fileName, error));
  EXPECT_EQ(partial.AdminUpdateFile, "upd");
  // TradePort reads as zero because the file ended before it.
  EXPECT_EQ(partial.TradePort, 0);
}

}  // namespace
