// The raw-data file: round trip through a formula object, and files that must be refused
// without a crash, a huge allocation or a change to the object.
#include <QTemporaryDir>
#include <cstring>

#include "EvalTestFixture.h"
#include "TestSupport.h"
#include "formula/RawData.h"

namespace evaltest {
namespace {

std::string Le32(std::uint32_t value) {
  std::string bytes(4, '\0');
  std::memcpy(bytes.data(), &value, 4);
  return bytes;
}

class RawDataTest : public TFormulaTest, protected testsupport::TTempFolder {
 protected:
  // A valid file: source "X:C", one series "close" with the values, reference 1.25.
  static std::string ValidFile(const std::string& name = "close") {
    TRawData data;
    data.Source = "X:C\r\n";
    data.Series.emplace_back(name, std::vector<double>{1, 2, 3});
    data.RefValue = 1.25;
    return FormatRawData(data);
  }
  // Loads the bytes into an object that already holds a program and bars.
  bool LoadsInto(const std::string& bytes) {
    testsupport::WriteFileBytes(Path("in.bin"), bytes);
    return Gs.LoadRawData(Path("in.bin"));
  }
  void PrepareObject() {
    Feed(Gs, FlatBars({7, 8}));
    ASSERT_TRUE(Gs.Compile("Y:C*2"));
  }
};

TEST_F(RawDataTest, RoundTripReproducesTheCalculation) {
  Feed(Gs, SampleBars(50));
  Gs.RefValue = 1.2;
  ASSERT_TRUE(Gs.Compile("M:MA(C,5)\nK:EMA(H-L,3)"));
  ASSERT_TRUE(Gs.SaveRawData(Path("a.bin")));

  TGS copy;
  ASSERT_TRUE(copy.LoadRawData(Path("a.bin")));
  EXPECT_EQ(copy.SourceLines, Gs.SourceLines);
  EXPECT_EQ(copy.CompiledLines, Gs.CompiledLines);
  EXPECT_EQ(copy.RefValue, 1.2);
  ASSERT_EQ(copy.Inputs().Count(), Gs.Inputs().Count());
  for (int k = 0; k < Gs.Inputs().Count(); ++k) EXPECT_EQ(copy.Inputs()[k].Name, Gs.Inputs()[k].Name);
  EXPECT_EQ(copy.ExportText(), Gs.ExportText());
}

TEST_F(RawDataTest, SavingWithoutInputsWritesNothing) {
  EXPECT_FALSE(Gs.SaveRawData(Path("none.bin")));
  EXPECT_TRUE(testsupport::ReadFileBytes(Path("none.bin")).empty());
}

TEST_F(RawDataTest, AcceptsLowerCaseMagicAndFilesWithoutReference) {
  std::string bytes = ValidFile();
  std::memcpy(bytes.data(), "morveltak", 9);
  ASSERT_TRUE(LoadsInto(bytes));
  EXPECT_EQ(Gs.RefValue, 1.25);
  ASSERT_TRUE(LoadsInto(bytes.substr(0, bytes.size() - 8)));
  EXPECT_EQ(Gs.RefValue, kEmptyValue);
  EXPECT_EQ(Gs.BarCount(), 3);
  EXPECT_EQ(Gs.DrawList.size(), 1u);  // compiled and run
}

TEST_F(RawDataTest, ReadsASeriesWithoutValues) {
  TRawData data;
  std::string error;
  const std::string bytes = "MORVELTAK" + Le32(0) + Le32(1) + Le32(1) + "c" + Le32(0);
  ASSERT_TRUE(ParseRawData(bytes, data, error)) << error;
  ASSERT_EQ(data.Series.size(), 1u);
  EXPECT_TRUE(data.Series[0].second.empty());
}

TEST_F(RawDataTest, RefusesEveryTruncationWithoutChangingTheObject) {
  PrepareObject();
  const std::string bytes = ValidFile();
  for (std::size_t size = 0; size < bytes.size() - 8; ++size) {
    EXPECT_FALSE(LoadsInto(bytes.substr(0, size))) << size;
    EXPECT_EQ(Gs.BarCount(), 2) << size;
    EXPECT_EQ(Gs.SourceLines.size(), 1u) << size;
  }
}

TEST_F(RawDataTest, RefusesOversizedFields) {
  PrepareObject();
  const std::string name2000(2000, 'n');
  testsupport::WriteFileBytes(Path("ok.bin"), ValidFile(name2000));
  EXPECT_TRUE(TGS().LoadRawData(Path("ok.bin")));
  const std::string head = "MORVELTAK" + Le32(0);
  const std::string cases[] = {
      ValidFile(std::string(2001, 'n')),                   // name over 2000 bytes
      "MORVELTAK" + Le32(0xFFFFFFFF) + "X:C",              // source length beyond the file
      head + Le32(0xFFFFFFFF),                             // series count
      head + Le32(1) + Le32(5) + "close" + Le32(0xFFFFFFFF),  // value count
      head + Le32(1) + Le32(5) + "close" + Le32(kMaxBarCount + 1) +
          std::string(8u * (kMaxBarCount + 1), '\0'),      // more values than a series holds
      head + Le32(kMaxRawSeries + 1) + std::string(8u * (kMaxRawSeries + 1), '\0'),
      "MORVELTAX" + Le32(0) + Le32(0)};                    // wrong magic
  for (const std::string& bytes : cases) {
    EXPECT_FALSE(LoadsInto(bytes));
    EXPECT_EQ(Gs.BarCount(), 2);
    EXPECT_FALSE(Gs.LastError.empty());
  }
  EXPECT_FALSE(Gs.LoadRawData(Path("missing.bin")));
}

}  // namespace
}  // namespace evaltest
