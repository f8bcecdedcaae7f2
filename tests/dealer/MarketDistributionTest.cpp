/*
 * Checks the two start-up files that point a terminal at the dealer: the distribution record and
 * CntConfig.ini. Each file is written from a host and four ports, then read back through the
 * terminal's own loaders (TSoftDistribution, TIniFile, TClientConfig) to compare hosts, ports,
 * URLs, flags and title bitmaps. The last test runs the built dealer binary with every port set to
 * 0. It parses the ports the dealer reports on its first stdout line and checks that both files
 * carry exactly those ports.
 */
#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>

#include "DistributionWriter.h"
#include "TestSupport.h"
#include "core/ToolsUtils.h"
#include "core/UClientConfig.h"
#include "core/UIniFile.h"

namespace {

TEST(MarketDistribution, WrittenFileReadsBackWithPortsPagesAndImages) {
  QTemporaryDir dir;
  const std::string path = JoinPath({dir.path().toStdString(), kDistributionFileName});
  // A host followed by four ports. The checks below show how they are used: the first becomes the
  // trade port, the second the tick port, the third the data port, and the fourth goes into the
  // registration and payment URLs.
  const TDealerEndpoints endpoints{"127.0.0.1", 5001, 5002, 5003, 5004};
  std::string error;
  ASSERT_TRUE(WriteDistributionFile(path, endpoints, error)) << error;
  TSoftDistribution record;
  ASSERT_TRUE(record.LoadFromDistributionFile(path, error)) << error;
  EXPECT_EQ(record.SoftName, "Vorant Trade System");
  EXPECT_EQ(record.TradeHost, "127.0.0.1");
  EXPECT_EQ(record.TradeHostB, "127.0.0.1");
  EXPECT_EQ(record.TradePort, 5001);
  EXPECT_EQ(record.TickPort, 5002);
  EXPECT_EQ(record.DataHost, "127.0.0.1");
  EXPECT_EQ(record.DataPort, 5003);
  EXPECT_EQ(record.UserRegUrl, "http://127.0.0.1:5004/register");
  EXPECT_EQ(record.CustPayUrl, "http://127.0.0.1:5004/pay?cust=%s");
  EXPECT_EQ(record.CustPayType, 1);
  EXPECT_TRUE(record.TradeHost2.empty());  // one server group only
  // Both title images must be bitmaps that are larger than the 54-byte header and start with the
  // "BM" signature.
  for (const TTitleImage* image : {&record.SoftTitleImage, &record.CompTitleImage}) {
    EXPECT_EQ(image->Kind, TTitleImage::TKind::Bitmap);
    ASSERT_GT(image->Bytes.size(), 54u);
    EXPECT_EQ(image->Bytes.substr(0, 2), "BM");
  }
}

TEST(MarketDistribution, TitleBitmapIsAWellFormedBmp) {
  const std::string bmp = GradientBitmap(5, 3, 0x000000FF, 0x00FF0000);
  // Rows of 5 pixels take 15 bytes, padded to 16.
  ASSERT_EQ(bmp.size(), 54u + 16u * 3u);
  // The four bytes at offset 2 hold the BMP file size, which for a 5×3 image must be 54 + 16 × 3 =
  // 102.
  std::uint32_t fileSize = 0;
  std::memcpy(&fileSize, bmp.data() + 2, 4);
  EXPECT_EQ(fileSize, bmp.size());
  // First pixel: pure red from $000000FF, stored blue, green, red; last: pure blue.
  EXPECT_EQ(testsupport::ToHex(bmp.substr(54, 3)), "00 00 ff");
  // Offset 54 + 12 is the fifth and last pixel of the first stored row, 4 pixels × 3 bytes past
  // the row start.
  EXPECT_EQ(testsupport::ToHex(bmp.substr(54 + 12, 3)), "ff 00 00");
}

TEST(MarketDistribution, CntConfigDrivesADebugStart) {
  QTemporaryDir dir;
  const std::string folder = dir.path().toStdString();
  const std::string path = JoinPath({folder, "CntConfig.ini"});
  std::string error;
  // The trailing true asks for Debug under [Client]. The file is then rewritten without it to show
  // that the flag defaults to off.
  ASSERT_TRUE(WriteCntConfigFile(path, {"127.0.0.1", 6001, 6002, 6003, 6004}, error, true)) << error;
  EXPECT_TRUE(TIniFile(path).ReadBool("Client", "Debug", false)) << "asked for";
  ASSERT_TRUE(WriteCntConfigFile(path, {"127.0.0.1", 6001, 6002, 6003, 6004}, error)) << error;
  TIniFile file(path);
  EXPECT_FALSE(file.ReadBool("Client", "Debug", true)) << "a plain terminal by default";
  // The file holds one SvrConfig key per TClientConfig field, so a field that is added but not
  // written fails here.
  EXPECT_EQ(file.ReadSection("SvrConfig").size(), TClientConfig::ClassFields().Count());

  // Load is pointed at the temporary folder only for this call. The folder is reset right after so
  // that later tests do not read this file.
  SetProgramFolder(folder);
  TClientConfig config(nullptr);
  config.DebugMode = true;
  config.Load();
  SetProgramFolder("");
  EXPECT_EQ(config.ZOR_Host, "127.0.0.1");
  EXPECT_EQ(config.Trade_Port, 6001);
  EXPECT_EQ(config.Tick_Port, 6002);
  EXPECT_EQ(config.TickCenter_Host, "127.0.0.1");
  EXPECT_EQ(config.TickCenter_Port, 6003);
  EXPECT_EQ(config.ProxyIs, 0);
}

}  // namespace

namespace {

// The built server writes both files with the ports it chose and names them in its first line.
TEST(MarketDistribution, TheDealerWritesTheFilesForItsChosenPorts) {
  QTemporaryDir dir;
  const std::string dst = JoinPath({dir.path().toStdString(), kDistributionFileName});
  const std::string ini = JoinPath({dir.path().toStdString(), "CntConfig.ini"});
  QProcess dealer;
  // Port 0 for every listener lets the system pick free ports, so the dealer reports the ones it
  // actually got.
  dealer.start(QString::fromStdString(JoinPath({VORANT_BIN_DIR, "vorant-dealer"})),
               {"--trade-port", "0", "--quote-port", "0", "--history-port", "0", "--http-port", "0", "--quote-rate",
                "0", "--write-distribution", QString::fromStdString(dst), "--write-cntconfig", QString::fromStdString(ini)});
  ASSERT_TRUE(dealer.waitForStarted(5000));
  std::string line;
  // Collects stdout until the first full line arrives. If it never arrives within 10 seconds,
  // stderr is shown.
  ASSERT_TRUE(testsupport::WaitUntil([&] {
    line += dealer.readAllStandardOutput().toStdString();
    return line.find('\n') != std::string::npos;
  }, 10000)) << dealer.readAllStandardError().toStdString();
  // The dealer is killed as soon as its line is read, so both files must already be on disk by the
  // time it prints that line.
  dealer.kill();
  dealer.waitForFinished(5000);
  int trade = 0, quote = 0, history = 0, http = 0;
  // sscanf returns the number of fields it matched, which is 4 only when all four ports were
  // parsed.
  ASSERT_EQ(std::sscanf(line.c_str(), "vorant-dealer listening trade=%d quote=%d history=%d http=%d", &trade, &quote,
                        &history, &http),
            4)
      << line;
  TSoftDistribution record;
  std::string error;
  ASSERT_TRUE(record.LoadFromDistributionFile(dst, error)) << error;
  EXPECT_EQ(record.TradePort, trade);
  EXPECT_EQ(record.TickPort, quote);
  EXPECT_EQ(record.DataPort, history);
  EXPECT_EQ(record.UserRegUrl, "http://127.0.0.1:" + std::to_string(http) + "/register");
  TIniFile file(ini);
  EXPECT_EQ(file.ReadInteger("SvrConfig", "Tick_Port", 0), quote);
  EXPECT_EQ(file.ReadInteger("SvrConfig", "TickCenter_Port", 0), history);
  EXPECT_FALSE(file.ReadBool("Client", "Debug", true));
}

}  // namespace
