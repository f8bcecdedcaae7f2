#pragma once
// The distribution record: product and dealer names, server addresses, update and payment
// pages, and the two title images. Read from "Distribution.dst" in the program folder.
#include <cstdint>
#include <string>

#include "core/UCollectionEx.h"

inline constexpr const char* kDistributionFileName = "Distribution.dst";

// A title image as stored: its bytes and the kind the record names for it. Decoding is left
// to the user interface.
struct TTitleImage {
  enum class TKind { None, Gif, Jpeg, Bitmap };
  TKind Kind = TKind::None;
  std::string Bytes;

  // "TGIFImage", "TJPEGImage" and "TBitmap"; any other name gives None.
  static TKind KindOfClassName(const std::string& className);
  // The image format name for a decoder ("GIF", "JPEG", "BMP"), or null for None.
  const char* FormatName() const;
};

class TSoftDistribution : public TCollectionItemEx {
 public:
  std::string AdminUpdateFile;
  std::string ClientUpdateFile;
  std::string CompanyName;
  std::string CompHomepage;
  std::string CompShortName;
  std::int32_t CustPayType = 0;
  std::string CustPayUrl;
  std::string DataHost;
  std::string DataHost2;
  std::int32_t DataPort = 0;
  std::int32_t DataPort2 = 0;
  std::string ImgCompTitleClassName;
  std::string ImgSoftTitleClassName;
  std::string ManageUpdateFile;
  std::string SoftHelpUrl;
  std::string SoftName;
  std::string SoftStatement;
  std::int32_t TickHPort = 0;
  std::int32_t TickHPort2 = 0;
  std::int32_t TickHPort3 = 0;
  std::int32_t TickHPort4 = 0;
  std::int32_t TickHPort5 = 0;
  std::int32_t TickPort = 0;
  std::int32_t TickPort2 = 0;
  std::int32_t TickPort3 = 0;
  std::int32_t TickPort4 = 0;
  std::int32_t TickPort5 = 0;
  std::string TradeHost;
  std::string TradeHost2;
  std::string TradeHost2B;
  std::string TradeHost3;
  std::string TradeHost3B;
  std::string TradeHost4;
  std::string TradeHost4B;
  std::string TradeHost5;
  std::string TradeHost5B;
  std::string TradeHostB;
  std::string TradeHostName;
  std::string TradeHostName2;
  std::string TradeHostName3;
  std::string TradeHostName4;
  std::string TradeHostName5;
  std::int32_t TradePort = 0;
  std::int32_t TradePort2 = 0;
  std::int32_t TradePort3 = 0;
  std::int32_t TradePort4 = 0;
  std::int32_t TradePort5 = 0;
  std::string UpdateHost;
  std::int32_t UpdatePort = 0;
  std::int32_t UserRegType = 0;
  std::string UserRegUrl;

  // Outside the record.
  TTitleImage SoftTitleImage;
  TTitleImage CompTitleImage;

  static const TFieldTable& ClassFields();
  const TFieldTable* FieldTable() const override { return &ClassFields(); }

  // Reads the record and both images. False, with `error` set, when the file cannot be read,
  // the record is malformed or an image is cut short; fields read before the fault stay.
  bool LoadFromDistributionFile(const std::string& fileName, std::string& error);
  // Writes the record, then the bytes of both images.
  bool SaveToDistributionFile(const std::string& fileName, std::string& error) const;
};
