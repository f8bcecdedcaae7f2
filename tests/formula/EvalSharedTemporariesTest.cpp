// Hidden temporaries share pooled buffers while a run needs them. Whatever is read after the
// run (output lines, what the drawing list names, the exported table) must stay as a run in
// which every series keeps its own storage leaves it.
#include <cmath>
#include <memory>

#include "EvalTestFixture.h"
#include "formula/Builtins.h"
#include "formula/FormulaTemporaries.h"

namespace evaltest {
namespace {

TEST(SharedTemporariesPlan, OnlyTemporariesNoOneReadsAfterTheRunShare) {
  const char* const texts[] = {
      "@_0_0:=c+o",                  // 0
      "x:ma(@_0_0,5)",               // 1: last read of @_0_0
      "l_1_2:=h+1",                  // 2
      "stickline(c>o,l_1_2,l,2,0)",  // 3: the painter reads l_1_2
      "y:=l_9_9+1",                  // 4: read before it is computed (last run's values)
      "l_9_9:=c*2",                  // 5
      "@_6_6:=c*3",                  // 6
      "@_6_6:=@_6_6+1",              // 7: computed again from itself
      "z:@_6_6/2",                   // 8
      "@_9_9:=c-o",                  // 9: never read
      "@_10_10:c+1",                 // 10: an output line
      "@_11_11:=c+1",                // 11
      "@_11_11",                     // 12: drawn as a level line
      "mine:=c+1",                   // 13: a name of the program's own
      "v:=mine+1"};                  // 14
  std::vector<TProgramLine> lines;
  for (const char* text : texts) {
    lines.push_back(ParseProgramLine(text));
    if (lines.back().Kind == TLineKind::Call) lines.back().Handler = BuiltinHandler(lines.back().FuncName);
  }
  const TTemporaryPlan plan = PlanSharedTemporaries(lines, nullptr);
  struct TExpected {
    const char* Name;
    int From, To;
  };
  const TExpected expected[] = {{"@_0_0", 0, 1}, {"@_6_6", 6, 8}, {"@_9_9", 9, 9}};
  ASSERT_EQ(plan.Temporaries.size(), std::size(expected));
  for (std::size_t t = 0; t < std::size(expected); ++t) {
    const TSharedTemporary& temporary = plan.Temporaries[t];
    EXPECT_EQ(temporary.Name, expected[t].Name);
    EXPECT_EQ(temporary.DefinedAt, expected[t].From) << temporary.Name;
    EXPECT_EQ(temporary.LastUsedAt, expected[t].To) << temporary.Name;
    EXPECT_EQ(plan.Computes[static_cast<std::size_t>(expected[t].From)], static_cast<int>(t));
    EXPECT_EQ(plan.FreedAfter[static_cast<std::size_t>(expected[t].To)], std::vector<int>{static_cast<int>(t)});
  }
  for (std::size_t i : {2u, 5u, 7u, 10u, 11u, 13u}) EXPECT_EQ(plan.Computes[i], -1) << texts[i];
}

// Values of every series the run leaves for the painter: output lines and each name of the
// drawing list that resolves to a series.
std::vector<std::pair<std::string, std::vector<double>>> PainterView(TGS& gs) {
  std::vector<std::pair<std::string, std::vector<double>>> view;
  for (const std::string& entry : gs.DrawList) {
    std::string arguments = entry.substr(entry.find('=') + 1);
    arguments = arguments.substr(0, arguments.find("::"));
    for (const std::string& name : TFormulaCompiler::SplitFields(arguments, ','))
      if (const Tbian* series = gs.ResolveSeries(name))
        view.emplace_back(name, std::vector<double>(series->Values.begin(), series->Values.begin() + series->Count));
  }
  return view;
}

TEST(SharedTemporaries, RunsAfterTheFirstLeaveWhatAFreshObjectLeaves) {
  const std::string program =
      "N:=INPUT(1,50,5,5);\n"
      "A:MA((C-O)*100,N)+EMA(H-L,3)*10;\n"
      "B:(HHV(H,N)-C)/(HHV(H,N)-LLV(L,N))*100;\n"
      "D:=SUM(IF(C>REF(C,1),C-REF(C,1),0),N);\n"
      "E:D/MAX(SUM(ABS(C-REF(C,1)),N),0.0001)*100;\n"
      "STICKLINE(C>O,H+0.01,L-0.01,2,0);\n"
      "DRAWTEXT(CROSS(A,B),L*0.99,'X');\n";
  const TBars bars = SampleBars(260);
  auto feedFirst = [&](TGS& gs, int count) {
    TBars part = bars;
    for (auto* column : {&part.Date, &part.Time, &part.Open, &part.High, &part.Low, &part.Close, &part.Vol})
      column->resize(static_cast<std::size_t>(count));
    Feed(gs, part);
  };
  // Two objects take turns on the one pool of this thread.
  TGS first, second;
  feedFirst(first, 200);
  feedFirst(second, 150);
  ASSERT_TRUE(first.Compile(program)) << first.LastError;
  ASSERT_TRUE(second.Compile("X:(C-O)*(H-L)+REF(C+O,2);Y:=SUM(X*2,3)-X;Z:Y+MA(C*2,4)")) << second.LastError;
  for (int bar = 200; bar < 240; ++bar) {
    for (auto [name, column] : {std::pair{"date", &bars.Date}, std::pair{"time", &bars.Time},
                                std::pair{"open", &bars.Open}, std::pair{"high", &bars.High},
                                std::pair{"low", &bars.Low}, std::pair{"close", &bars.Close}}) {
      const double value = (*column)[static_cast<std::size_t>(bar)];
      first.AddValue(name, bar % 3 != 0, value);  // new bars and ticks
      second.AddValue(name, true, value);
    }
    for (TGS* gs : {&first, &second}) {
      ASSERT_EQ(gs->Run(), static_cast<int>(gs->CompiledLines.size()));
      TGS fresh;
      for (int k = 0; k < gs->Inputs().Count(); ++k)
        fresh.SetSeries(gs->Inputs()[k].Name, gs->Inputs()[k].Data(), gs->Inputs()[k].Count);
      ASSERT_TRUE(fresh.Compile(gs->SourceText()));
      const auto expected = PainterView(fresh), actual = PainterView(*gs);
      ASSERT_EQ(actual.size(), expected.size()) << "bar " << bar;
      for (std::size_t k = 0; k < expected.size(); ++k) {
        ASSERT_EQ(actual[k].first, expected[k].first);
        EXPECT_SERIES(actual[k].second, expected[k].second);
      }
      // The table shows every series, temporaries included, as a run without sharing does.
      EXPECT_EQ(gs->ExportText(), fresh.ExportText()) << "bar " << bar;
    }
  }
}

}  // namespace
}  // namespace evaltest
