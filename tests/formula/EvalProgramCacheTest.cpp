// A formula object takes its compiled lines apart once and looks names up again only when
// something they depend on changed: every later run must give what a fresh compile gives, and
// whatever the lines or the names depend on must be seen at the next run.
#include <cmath>
#include <cstdlib>
#include <memory>

#include "EvalTestFixture.h"
#include "formula/FuncStr.h"

namespace evaltest {
namespace {

// Every result series of `fresh` (names, counts, values), the drawing list and the constants
// must be the same in `cached`; temporaries that share buffers through the table they export.
void ExpectSameRun(TGS& cached, TGS& fresh, const std::string& what) {
  EXPECT_EQ(cached.DrawList, fresh.DrawList) << what;
  EXPECT_EQ(cached.Constants, fresh.Constants) << what;
  for (int k = 0; k < fresh.Results().Count(); ++k) {
    const Tbian& expected = fresh.Results()[k];
    if (cached.SharesBuffer(expected.Name)) continue;
    const Tbian* actual = cached.FindSeries(expected.Name);
    ASSERT_NE(actual, nullptr) << what << ": " << expected.Name;
    ASSERT_EQ(actual->Count, expected.Count) << what << ": " << expected.Name;
    for (int i = 0; i < expected.Count; ++i) {
      const double a = actual->Values[static_cast<std::size_t>(i)];
      const double b = expected.Values[static_cast<std::size_t>(i)];
      if (!(a == b || (std::isnan(a) && std::isnan(b)))) {
        ADD_FAILURE() << what << ": " << expected.Name << " bar " << i << ": " << a << " != " << b;
        break;
      }
    }
  }
  EXPECT_EQ(cached.ExportText(), fresh.ExportText()) << what;
}

TEST(ProgramCacheTest, LibraryReRunsMatchAFreshCompileAsBarsAndParametersChange) {
  TIndicators library;
  ASSERT_TRUE(library.LoadLibrary(std::string(VORANT_BIN_DIR) + "/Chart.ind")) << library.LastError;
  const TBars bars = SampleBars(400);
  TBars first = bars;
  for (auto* column : {&first.Date, &first.Time, &first.Open, &first.High, &first.Low, &first.Close, &first.Vol})
    column->resize(300);
  TGS price;
  Feed(price, first);
  std::vector<std::unique_ptr<TGS>> panes;
  for (const TIndicator& indicator : library) {
    panes.push_back(std::make_unique<TGS>(&price));
    ASSERT_TRUE(panes.back()->Compile(indicator.ToProgramText())) << indicator.SName;
  }
  auto compareAll = [&](const std::string& step) {
    for (int p = 0; p < library.Count(); ++p) {
      TGS& pane = *panes[static_cast<std::size_t>(p)];
      pane.Run();
      TGS fresh(&price);
      ASSERT_TRUE(fresh.Compile(library.Items(p)->ToProgramText()));
      ExpectSameRun(pane, fresh, library.Items(p)->SName + " after " + step);
    }
  };
  compareAll("the first run");
  // New bars, then ticks that replace the last close.
  const std::pair<const char*, const std::vector<double>*> columns[] = {
      {"date", &bars.Date}, {"time", &bars.Time}, {"open", &bars.Open}, {"high", &bars.High},
      {"low", &bars.Low},   {"close", &bars.Close}, {"vol", &bars.Vol}};
  for (int i = 300; i < 340; ++i)
    for (const auto& [name, values] : columns) price.AddValue(name, true, (*values)[static_cast<std::size_t>(i)]);
  compareAll("new bars");
  price.AddValue("close", false, 1.5);
  compareAll("a tick");
  price.AddValue("close", false, 0.9);
  compareAll("another tick");
  // Every parameter at another value: each pane compiles its changed definition.
  for (TIndicator& indicator : library) {
    for (TIndPara& parameter : indicator.Parameters)
      parameter.Value = std::to_string(std::atoi(parameter.Value.c_str()) + 3);
  }
  for (int p = 0; p < library.Count(); ++p)
    ASSERT_TRUE(panes[static_cast<std::size_t>(p)]->Compile(library.Items(p)->ToProgramText()));
  compareAll("changed parameters");
}

class ProgramCacheChangeTest : public TFormulaTest {};

// Runs the program, changes something it depends on, and expects the next run to see it.
TEST_F(ProgramCacheChangeTest, TheNextRunSeesWhatChanged) {
  Feed(Gs, FlatBars({1, 2, 3}));
  ASSERT_TRUE(RunsToEnd("X:=C+CAPITAL"));
  Gs.HostTables().Finance[7] = 250.0f;
  ASSERT_EQ(Gs.Run(), 1);
  EXPECT_SERIES(Values("x"), {3.5, 4.5, 5.5});

  ASSERT_TRUE(RunsToEnd("K:=CONST(C);X:=C-K"));
  Gs.AddValue("close", false, 7);
  ASSERT_EQ(Gs.Run(), 2);
  EXPECT_SERIES(Values("x"), {-6, -5, 0});

  ASSERT_TRUE(RunsToEnd("D:=DAY+0"));
  Gs.AddValue("date", false, 20240115);
  ASSERT_EQ(Gs.Run(), 1);
  EXPECT_SERIES(Values("d"), {2, 3, 15});

  // A missing high reads the close; once there is one, the high.
  Gs.Clear();
  Feed(Gs, TBars{{20240102}, {930}, {}, {}, {}, {5}, {}});
  ASSERT_TRUE(RunsToEnd("X:=H*2"));
  EXPECT_SERIES(Values("x"), {10});
  const double high = 6;
  Gs.SetSeries("high", &high, 1);
  ASSERT_EQ(Gs.Run(), 1);
  EXPECT_SERIES(Values("x"), {12});
}

TEST_F(ProgramCacheChangeTest, ChangedLinesOrFunctionTableAreTakenApartAgain) {
  Feed(Gs, FlatBars({1, 2, 3, 4}));
  ASSERT_TRUE(RunsToEnd("N:=INPUT(1,100,2,2);X:MA(C,N)"));
  EXPECT_SERIES(Values("x"), {1, 1.5, 2.5, 3.5});
  ASSERT_TRUE(RunsToEnd("N:=INPUT(1,100,2,3);X:MA(C,N)"));
  EXPECT_SERIES(Values("x"), {1, 1.5, 2, 3});
  // The lines themselves, edited in place.
  Gs.CompiledLines.back() = "x:ma(c,1)";
  ASSERT_EQ(Gs.Run(), 2);
  EXPECT_SERIES(Values("x"), {1, 2, 3, 4});
  // Without functions the call can no longer run.
  Gs.FunctionTable.Clear();
  EXPECT_EQ(Gs.Run(), 0);
}

}  // namespace
}  // namespace evaltest
