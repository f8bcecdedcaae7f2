/*
 * Builds everything a terminal needs to reach this dealer from one set of endpoints.
 * MakeDistribution fills the distribution record with names, hosts, ports, page addresses and two
 * generated title images, and WriteDistributionFile saves that record. WriteCntConfigFile copies a
 * client configuration into an INI file by walking the configuration's field table. GradientBitmap
 * draws the title images as complete in-memory BMP files, so no image file has to ship with the
 * dealer.
 */
#include "DistributionWriter.h"

#include <algorithm>
#include <cstring>

#include "core/UByteOrder.h"
#include "core/UClientConfig.h"
#include "core/UIniFile.h"

namespace {

constexpr int kTickInterval = 500;

// Extracts the byte at the given bit shift, 0 to 255; shift 0 is the low byte.
int Channel(std::uint32_t color, int shift) { return static_cast<int>((color >> shift) & 0xFF); }

}  // namespace

std::string TDealerEndpoints::HttpBase() const { return "http://" + Host + ":" + std::to_string(HttpPort); }

TSoftDistribution MakeDistribution(const TDealerEndpoints& endpoints) {
  TSoftDistribution record;
  const std::string web = endpoints.HttpBase();
  record.SoftName = "Vorant Trade System";
  record.CompanyName = "Vorant Demo Dealer";
  record.CompShortName = "Vorant";
  record.CompHomepage = web + "/";
  record.SoftHelpUrl = web + kHelpPagePath;
  record.SoftStatement = "<CompShortName> demo dealer on this computer. Prices are simulated.";
  // Kind 1: the browser opens the page with the customer id in place of "%s".
  record.CustPayType = 1;
  record.CustPayUrl = web + kPaymentPagePath + "?cust=%s";
  // Kind 0: practice accounts are opened in the terminal's own dialog over the trading port.
  record.UserRegType = 0;
  record.UserRegUrl = web + kRegisterPagePath;
  record.TradeHostName = "Vorant Demo";
  record.TradeHost = endpoints.Host;
  record.TradeHostB = endpoints.Host;
  record.TradePort = endpoints.TradePort;
  record.TickPort = endpoints.QuotePort;
  record.TickHPort = endpoints.QuotePort;
  record.DataHost = endpoints.Host;
  record.DataHost2 = endpoints.Host;
  record.DataPort = endpoints.HistoryPort;
  record.DataPort2 = endpoints.HistoryPort;
  record.ImgSoftTitleClassName = "TBitmap";
  record.ImgCompTitleClassName = "TBitmap";
  // Both images are built in memory by GradientBitmap, at 320x48 and 160x32 pixels.
  record.SoftTitleImage = {TTitleImage::TKind::Bitmap, GradientBitmap(320, 48, 0x00602010, 0x00C08040)};
  record.CompTitleImage = {TTitleImage::TKind::Bitmap, GradientBitmap(160, 32, 0x00204060, 0x004080C0)};
  return record;
}

bool WriteDistributionFile(const std::string& fileName, const TDealerEndpoints& endpoints, std::string& error) {
  return MakeDistribution(endpoints).SaveToDistributionFile(fileName, error);
}

bool WriteCntConfigFile(const std::string& fileName, const TDealerEndpoints& endpoints, std::string& error,
                        bool clientDebug) {
  // Only the connection settings set below differ from a default configuration. The loop further
  // down writes every field, so untouched fields keep their default values in the file.
  TClientConfig config(nullptr);
  config.ZOR_Host = endpoints.Host;
  config.Trade_Port = endpoints.TradePort;
  config.Tick_Port = endpoints.QuotePort;
  config.Tick_Interval = kTickInterval;
  config.TickCenter_Host = endpoints.Host;
  config.TickCenter_Port = endpoints.HistoryPort;

  TIniFile file(fileName);
  // Clearing the section first keeps keys from an earlier file out of the result. Other sections
  // stay as they were.
  file.EraseSection("SvrConfig");
  // Ordinal fields are written as integers and string fields as strings. Fields of any other kind
  // are skipped.
  for (const TFieldInfo& field : TClientConfig::ClassFields()) {
    const std::string key(field.Name);
    if (field.IsOrdinal()) {
      file.WriteInteger("SvrConfig", key, static_cast<int>(field.GetOrd(config)));
    } else if (field.Kind == TFieldKind::String) {
      std::string value;
      field.GetString(config, value);
      file.WriteString("SvrConfig", key, value);
    }
  }
  file.WriteBool("Client", "Debug", clientDebug);
  // Nothing reaches the disk before UpdateFile, so a failure here is the only write error
  // reported.
  if (!file.UpdateFile()) {
    error = "Cannot write " + fileName;
    return false;
  }
  return true;
}

std::string GradientBitmap(int width, int height, std::uint32_t leftColor, std::uint32_t rightColor) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  // Each BMP row is padded to a multiple of 4 bytes, e.g. width 5 gives 15 bytes of pixels,
  // rounded up to 16.
  const int rowSize = (width * 3 + 3) / 4 * 4;
  const auto imageSize = static_cast<std::uint32_t>(rowSize * height);
  std::string bmp;
  const auto u16 = [&bmp](std::uint16_t value) { AppendLittleEndian(bmp, value); };
  const auto u32 = [&bmp](std::uint32_t value) { AppendLittleEndian(bmp, value); };
  bmp += "BM";
  // A 14-byte file header and a 40-byte info header come first, so the pixels start at offset 54.
  // The fields that follow are the standard BMP header fields: size, reserved, offset, header
  // size, width, height, planes, bit depth, no compression, image size, resolution, and palette
  // counts.
  u32(54 + imageSize);
  u32(0);
  u32(54);
  u32(40);
  u32(static_cast<std::uint32_t>(width));
  // A positive height means the rows are stored bottom-up. The band is centred, so the stored
  // order does not change the picture.
  u32(static_cast<std::uint32_t>(height));
  u16(1);
  u16(24);
  u32(0);
  u32(imageSize);
  u32(2835);
  u32(2835);
  u32(0);
  u32(0);
  for (int y = 0; y < height; ++y) {
    // A lighter band across the middle third.
    const bool band = y >= height / 3 && y < 2 * height / 3;
    std::string row(static_cast<std::size_t>(rowSize), '\0');
    for (int x = 0; x < width; ++x) {
      for (int c = 0; c < 3; ++c) {
        // Rows store blue, green, red; $00BBGGRR keeps red in the low byte.
        const int shift = 8 * (2 - c);
        // The channel is interpolated linearly from the left colour to the right one. For example,
        // with channels 0 and 255 and width 320, x = 160 gives 255 * 160 / 319 = 127, and x = 319
        // gives 255. Dividing by max(width - 1, 1) avoids a division by zero when the width is 1.
        int value = Channel(leftColor, shift) + (Channel(rightColor, shift) - Channel(leftColor, shift)) * x / std::max(width - 1, 1);
        // Inside the band each channel is raised by 40 and capped at 255, so it cannot wrap
        // around.
        if (band) value = std::min(255, value + 40);
        row[static_cast<std::size_t>(x * 3 + c)] = static_cast<char>(value);
      }
    }
    bmp += row;
  }
  return bmp;
}
