// Indicator definitions: text forms, INPUT lines, the XML library, template and formula files.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <regex>

#include "TestSupport.h"
#include "TestText.h"
#include "core/UGbk.h"
#include "formula/FuncStr.h"

namespace {

using testsupport::Gbk;

// A definition with every kind of content, GBK text and a multi-line program.
void FillSample(TIndicator& indicator) {
  // FillSample gives every text field, both parameters and the one series a distinct value, so a
  // round trip that drops or swaps any of them fails a comparison.
  indicator.GroupName = Gbk("趋向类指标");
  indicator.SName = "MACD";
  indicator.STitle = Gbk("平滑异同平均线");
  indicator.MainWin = false;
  // The program uses CR LF line ends. The XML test expects them written as bare LF and read back
  // as CR LF.
  indicator.SProgram = "DIFF:EMA(CLOSE,SHORT)-EMA(CLOSE,LONG);\r\nDEA:EMA(DIFF,M);\r\n";
  // The remark holds the three characters the library writer must escape; the XML test expects
  // them as &lt;&amp;&gt;.
  indicator.Remark = "* " + Gbk("说明") + " <&>\r\n";
  // The lambda gives each parameter its name as both SName and STitle. Only the text-form test
  // changes a title, to show that the text forms lose it.
  const auto addParameter = [&indicator](const char* name, const char* low, const char* high,
                                         const char* value, const char* defaultValue) {
    TIndPara* parameter = indicator.Parameters.Add();
    parameter->SName = parameter->STitle = name;
    parameter->VRangeS = low;
    parameter->VRangeE = high;
    parameter->Value = value;
    parameter->VDefault = defaultValue;
  };
  addParameter("SHORT", "2", "200", "12", "12");
  // LONG's value 30 differs from its default 26, so the expected INPUT line shows the argument
  // order: low, high, default, then value.
  addParameter("LONG", "2", "200", "30", "26");
  // The series has no place in either text form. A definition read back from text therefore has
  // none.
  indicator.Serieses.Add()->SName = "DIFF";
}

// The document without the layout whitespace between elements.
std::string WithoutLayout(const std::string& xml) {
  // The pattern only matches runs of spaces and LF between a '>' and a '<'. Text such as the LF
  // that ends the SProgram content, which follows ';', is kept.
  return std::regex_replace(xml, std::regex(">[ \n]+<"), "><");
}

// The full text covers the name, title, group, window flag, INPUT lines, program and remark. The
// loops then compare what it does not carry: parameter titles, parameter remarks and series names.
void ExpectSameDefinition(const TIndicator& a, const TIndicator& b) {
  EXPECT_EQ(a.ToFullText(), b.ToFullText());
  ASSERT_EQ(a.Parameters.Count(), b.Parameters.Count());
  for (int i = 0; i < a.Parameters.Count(); ++i) {
    EXPECT_EQ(a.Parameters.Items(i)->STitle, b.Parameters.Items(i)->STitle);
    EXPECT_EQ(a.Parameters.Items(i)->Remark, b.Parameters.Items(i)->Remark);
  }
  ASSERT_EQ(a.Serieses.Count(), b.Serieses.Count());
  for (int i = 0; i < a.Serieses.Count(); ++i) {
    EXPECT_EQ(a.Serieses.Items(i)->SName, b.Serieses.Items(i)->SName);
  }
}

}  // namespace

TEST(FuncStrTest, InputLines) {
  struct TCase {
    const char* Line;
    const char* Name;
    // Values are listed in field order. An INPUT line gives them as low, high, default, value.
    const char* Values[4];  // VRangeS, VRangeE, VDefault, Value
  };
  // These cases show that spaces around tokens are trimmed and a fifth argument is ignored.
  // Missing arguments, or a missing argument list, leave fields empty, and a line with no name
  // before INPUT gives an empty name.
  const TCase cases[] = {
      {"N:=INPUT(1,100,20,12);", "N", {"1", "100", "20", "12"}},
      {"  M := INPUT( 2 , 50 ) ;", "M", {"2", "50", "", ""}},
      {"P:=INPUT(1,2,3,4,5)", "P", {"1", "2", "3", "4"}},
      {"Q:=INPUT(1,2,3", "Q", {"1", "2", "3", ""}},
      {"R:=INPUT", "R", {"", "", "", ""}},
      {"INPUT(1,2,3,4)", "", {"1", "2", "3", "4"}},
  };
  for (const TCase& test : cases) {
    TIndPara parameter;
    parameter.Remark = "kept";
    parameter.FromInputLine(test.Line);
    EXPECT_EQ(parameter.SName, test.Name) << test.Line;
    // Parsing sets the title to the name as well.
    EXPECT_EQ(parameter.STitle, test.Name) << test.Line;
    EXPECT_EQ(parameter.VRangeS, test.Values[0]) << test.Line;
    EXPECT_EQ(parameter.VRangeE, test.Values[1]) << test.Line;
    EXPECT_EQ(parameter.VDefault, test.Values[2]) << test.Line;
    EXPECT_EQ(parameter.Value, test.Values[3]) << test.Line;
  }
  TIndPara parameter;
  parameter.FromInputLine("N:=INPUT(1,100,20,12);");
  // ToInputLine writes the fields back in the order FromInputLine read them, so a well-formed line
  // round-trips unchanged.
  EXPECT_EQ(parameter.ToInputLine(), "N:=INPUT(1,100,20,12);");
}

TEST(FuncStrTest, TextFormsOfADefinition) {
  TIndicator indicator;
  FillSample(indicator);
  // The program text holds the name, title, INPUT lines and program, then one extra CR LF. It has
  // no group, window or remark lines.
  const std::string programText =
      "TECHNAME:=MACD;\r\nTECHTITLE:=" + indicator.STitle + ";\r\n" +
      "SHORT:=INPUT(2,200,12,12);\r\nLONG:=INPUT(2,200,26,30);\r\n" +
      "DIFF:EMA(CLOSE,SHORT)-EMA(CLOSE,LONG);\r\nDEA:EMA(DIFF,M);\r\n\r\n";
  EXPECT_EQ(indicator.ToProgramText(), programText);
  // The full text adds TECHGROUP and TECHWIN. TECHWIN is 1 here because MainWin is false. The
  // remark follows the blank line, with one more CR LF after it.
  const std::string fullText =
      "TECHNAME:=MACD;\r\nTECHTITLE:=" + indicator.STitle + ";\r\nTECHGROUP:=" +
      indicator.GroupName + ";\r\nTECHWIN:=1;\r\n" +
      "SHORT:=INPUT(2,200,12,12);\r\nLONG:=INPUT(2,200,26,30);\r\n" +
      "DIFF:EMA(CLOSE,SHORT)-EMA(CLOSE,LONG);\r\nDEA:EMA(DIFF,M);\r\n\r\n" + indicator.Remark +
      "\r\n";
  EXPECT_EQ(indicator.ToFullText(), fullText);

  // The full text reproduces the definition, except parameter titles and remarks.
  indicator.Parameters.Items(0)->STitle = "Short period";
  // Both changes are made only to show that the full text drops them.
  indicator.Parameters.Items(0)->Remark = "lost";
  TIndicator copy;
  copy.FromText(indicator.ToFullText());
  EXPECT_EQ(copy.ToFullText(), fullText);
  EXPECT_EQ(copy.GroupName, indicator.GroupName);
  EXPECT_FALSE(copy.MainWin);
  // The title falls back to the parameter's name, as in FromInputLine.
  EXPECT_EQ(copy.Parameters.Items(0)->STitle, "SHORT");
  EXPECT_EQ(copy.Parameters.Items(0)->Remark, "");
  EXPECT_EQ(copy.Serieses.Count(), 0);
}

TEST(FuncStrTest, FromTextLineRules) {
  struct TCase {
    const char* Text;
    const char* Name;
    bool MainWin;
    const char* Program;
    int Parameters;
  };
  // Each indicator starts with a name, a program and one parameter, so every case also shows what
  // FromText resets. The program and parameters always start fresh, but the name is kept unless a
  // TECHNAME line appears. A TECHNAME line without ":=" and ";" sets an empty name and does not go
  // into the program. Only TECHWIN:=1 gives MainWin false. Keys match case-sensitively, so the
  // lowercase line stays program text. A line merely containing TECHTITLE leaves the program.
  // Program lines are trimmed and blank ones dropped.
  const TCase cases[] = {
      {"TECHNAME:=KDJ;\nTECHWIN:=1;", "KDJ", false, "", 0},
      {"TECHNAME:=KDJ\nTECHWIN:=0;", "", true, "", 0},
      {"TECHNAME=KDJ;\nTECHWIN:=x;", "", true, "", 0},
      {"TECHNAME:= KDJ ;", "KDJ", true, "", 0},
      {"INPUTX:=C;\n  A:=1;  \n\n", "old", true, "A:=1;\r\n", 1},
      {"techname:=kdj;\nX:=TECHTITLE;", "old", true, "techname:=kdj;\r\n", 0},
      {"* remark\nB:C;", "old", true, "B:C;\r\n", 0},
  };
  for (const TCase& test : cases) {
    TIndicator indicator;
    indicator.SName = "old";
    indicator.SProgram = "gone";
    indicator.Parameters.Add();
    indicator.FromText(test.Text);
    EXPECT_EQ(indicator.SName, test.Name) << test.Text;
    EXPECT_EQ(indicator.MainWin, test.MainWin) << test.Text;
    EXPECT_EQ(indicator.SProgram, test.Program) << test.Text;
    EXPECT_EQ(indicator.Parameters.Count(), test.Parameters) << test.Text;
  }
  TIndicator indicator;
  indicator.FromText("* one\r\n  * two\r\nTECHTITLE:=T;");
  // Remark lines lose their leading spaces, and each gets its own CR LF.
  EXPECT_EQ(indicator.Remark, "* one\r\n* two\r\n");
  EXPECT_EQ(indicator.STitle, "T");
}

TEST(FuncStrTest, LibraryLookupAndCopy) {
  TIndicators library;
  // This text has no TECHNAME, so the given name "ma" is kept. Lookups ignore case, so "MA" finds
  // it.
  library.AddIndicator("ma", "N:=INPUT(1,100,5,5);\r\nMA1:MA(CLOSE,N);");
  // A TECHNAME line in the text overrides the name passed in. The indicator can then no longer be
  // found as "X".
  TIndicator* renamed = library.AddIndicator("X", "TECHNAME:=W&R;\r\nWR:C;");
  EXPECT_EQ(renamed->SName, "W&R");
  EXPECT_EQ(library.IndexOf("MA"), 0);
  EXPECT_EQ(library.IndexOf("w&r"), 1);
  EXPECT_EQ(library.IndexOf("X"), -1);
  EXPECT_EQ(library.FindIndicator("Ma"), library.Items(0));
  EXPECT_EQ(library.FindIndicator("nosuch"), nullptr);
  EXPECT_EQ(library.Items(0)->Parameters.FindParam("n"), library.Items(0)->Parameters.Items(0));
  EXPECT_EQ(library.Items(0)->Parameters.FindParam("M"), nullptr);

  TIndicator sample;
  FillSample(sample);
  TIndicator copy;
  copy.Assign(sample);
  ExpectSameDefinition(copy, sample);
  // Assign copies the parameters into new objects rather than sharing the source's pointers.
  EXPECT_NE(copy.Parameters.Items(0), sample.Parameters.Items(0));
}

TEST(FuncStrTest, LibraryWrittenAndReadBack) {
  QTemporaryDir dir;
  const std::string path = dir.filePath("Chart.ind").toStdString();
  TIndicators library;
  FillSample(*library.Add());
  library.AddIndicator("MA", "TECHWIN:=0;\r\nMA1:MA(CLOSE,5);");
  // Saving records the path in LibraryFile. A later call with no path uses that stored path.
  ASSERT_TRUE(library.SaveLibrary(path));
  EXPECT_EQ(library.LibraryFile, path);

  const std::string xml = testsupport::ReadFileBytes(path);
  const std::string sample = Gbk("趋向类指标");
  // An rfind at position 0 is a starts-with test: the declaration must open the file.
  EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>", 0), 0u);
  // GBK bytes are written as they are under the utf-8 declaration. CR LF in text becomes LF, and
  // booleans are written as False/True. The second indicator's empty group, title and remark have
  // no elements. Its Parameters and Serieses still appear, each holding only its class marker.
  EXPECT_EQ(
      WithoutLayout(xml.substr(xml.find("<StyleSheets>"))),
      "<StyleSheets><ChartIndicators><TIndicator><GroupName>" + sample +
          "</GroupName><SName>MACD</SName><STitle>" + Gbk("平滑异同平均线") +
          "</STitle><MainWin>False</MainWin><SProgram>DIFF:EMA(CLOSE,SHORT)-EMA(CLOSE,LONG);\n"
          "DEA:EMA(DIFF,M);\n</SProgram><Remark>* " + Gbk("说明") + " &lt;&amp;&gt;\n</Remark>"
          "<Parameters>(TIndParas)<TIndPara><SName>SHORT</SName><STitle>SHORT</STitle>"
          "<VRangeS>2</VRangeS><VRangeE>200</VRangeE><Value>12</Value><VDefault>12</VDefault>"
          "</TIndPara><TIndPara><SName>LONG</SName><STitle>LONG</STitle><VRangeS>2</VRangeS>"
          "<VRangeE>200</VRangeE><Value>30</Value><VDefault>26</VDefault></TIndPara>"
          "</Parameters><Serieses>(TIndSeries)<TIndSerie><SName>DIFF</SName></TIndSerie>"
          "</Serieses></TIndicator><TIndicator><SName>MA</SName><MainWin>True</MainWin>"
          "<SProgram>MA1:MA(CLOSE,5);\n</SProgram><Parameters>(TIndParas)</Parameters>"
          "<Serieses>(TIndSeries)</Serieses></TIndicator></ChartIndicators></StyleSheets>\n");

  TIndicators loaded;
  // Loading replaces the previous contents rather than appending to them.
  loaded.Add()->SName = "replaced";
  ASSERT_TRUE(loaded.LoadLibrary(path)) << loaded.LastError;
  ASSERT_EQ(loaded.Count(), 2);
  // The full texts match only because LF in the file's program is read back as CR LF.
  ExpectSameDefinition(*loaded.Items(0), *library.Items(0));
  ExpectSameDefinition(*loaded.Items(1), *library.Items(1));
  EXPECT_TRUE(loaded.Items(1)->MainWin);

  // An empty path means the stored one.
  loaded.Items(1)->STitle = "changed";
  ASSERT_TRUE(loaded.SaveLibrary());
  // LoadLibrary with no path reads the file this library saved to, which the other library just
  // rewrote.
  ASSERT_TRUE(library.LoadLibrary());
  EXPECT_EQ(library.Items(1)->STitle, "changed");
}

TEST(FuncStrTest, ReadsAnExistingLibraryByteForByte) {
  // GBK bytes under a utf-8 declaration, CR LF layout, properties in another order, unknown
  // elements, character references, and entries without a name.
  const std::string group = Gbk("常用指标");
  const std::string title = Gbk("随机指标");
  // Besides the layout, the document names one indicator element Item and nests an SName inside an
  // unknown element. It also contains a parameter and a series that have no SName.
  const std::string document =
      "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<StyleSheets>\r\n"
      " <ChartIndicators>\r\n  <Item>\r\n   <SName>KDJ</SName>\r\n   <GroupName>" + group +
      "</GroupName>\r\n   <Unknown><SName>ignored</SName></Unknown>\r\n   <STitle>" + title +
      "&#x4E2D;</STitle>\r\n   <MainWin>False</MainWin>\r\n   <SProgram>RSV:=(C-LLV(L,N));\n"
      "K:SMA(RSV,M1,1);</SProgram>\r\n   <Parameters>(TIndParas)\r\n    <TIndPara><SName>N"
      "</SName><Value>9</Value></TIndPara>\r\n    <TIndPara><STitle>nameless</STitle>"
      "</TIndPara>\r\n   </Parameters>\r\n   <Serieses>(TIndSeries)<TIndSerie><STitle>x"
      "</STitle></TIndSerie></Serieses>\r\n  </Item>\r\n  <TIndicator><SName>W&amp;R</SName>"
      "<MainWin>True</MainWin></TIndicator>\r\n </ChartIndicators>\r\n</StyleSheets>\r\n";
  TIndicators library;
  // FromXml parses from memory. Its failure text goes to LastError, like the file loader's.
  ASSERT_TRUE(library.FromXml(document)) << library.LastError;
  ASSERT_EQ(library.Count(), 2);
  const TIndicator& kdj = *library.Items(0);
  EXPECT_EQ(kdj.SName, "KDJ");
  EXPECT_EQ(kdj.GroupName, group);
  // The character reference comes back as the GBK bytes of its character.
  EXPECT_EQ(kdj.STitle, title + Gbk("中"));
  EXPECT_FALSE(kdj.MainWin);
  // LF becomes CR LF, but no line end is added after the last line.
  EXPECT_EQ(kdj.SProgram, "RSV:=(C-LLV(L,N));\r\nK:SMA(RSV,M1,1);");
  // The parameter with only a title is dropped, as is the series below.
  ASSERT_EQ(kdj.Parameters.Count(), 1);
  EXPECT_EQ(kdj.Parameters.Items(0)->SName, "N");
  EXPECT_EQ(kdj.Parameters.Items(0)->Value, "9");
  EXPECT_EQ(kdj.Serieses.Count(), 0);
  EXPECT_EQ(library.Items(1)->SName, "W&R");
  EXPECT_TRUE(library.Items(1)->MainWin);
}

TEST(FuncStrTest, BadOrMissingLibraryFilesChangeNothing) {
  QTemporaryDir dir;
  TIndicators library;
  library.AddIndicator("MA", "MA1:MA(C,5);");

  const std::string missing = dir.filePath("none.ind").toStdString();
  // A missing file counts as success. It stores the path and leaves the current entries alone.
  EXPECT_TRUE(library.LoadLibrary(missing));
  EXPECT_EQ(library.LibraryFile, missing);
  EXPECT_EQ(library.Count(), 1);

  // The cases are an empty file, a non-XML file, an unclosed element, a missing ChartIndicators, a
  // second root element, and a control character in text.
  const char* const bad[] = {
      "",
      "not xml at all",
      "<StyleSheets><ChartIndicators><TIndicator><SName>X</SName></ChartIndicators>",
      "<StyleSheets><Other/></StyleSheets>",
      "<StyleSheets><ChartIndicators/></StyleSheets><second/>",
      "<StyleSheets><ChartIndicators><TIndicator><SName>\x01</SName></TIndicator>"
      "</ChartIndicators></StyleSheets>",
  };
  const std::string path = dir.filePath("bad.ind").toStdString();
  for (const char* document : bad) {
    testsupport::WriteFileBytes(path, document);
    EXPECT_FALSE(library.LoadLibrary(path)) << document;
    EXPECT_FALSE(library.LastError.empty()) << document;
    // A failed load keeps the library exactly as it was, and leaves a message in LastError.
    ASSERT_EQ(library.Count(), 1) << document;
    EXPECT_EQ(library.Items(0)->SName, "MA");
  }

  // An empty library is a library.
  testsupport::WriteFileBytes(path, "<StyleSheets><ChartIndicators/></StyleSheets>");
  EXPECT_TRUE(library.LoadLibrary(path));
  // A well-formed document with no indicators loads and empties the library.
  EXPECT_EQ(library.Count(), 0);
}

TEST(FuncStrTest, ChartTemplateAndFormulaFiles) {
  QTemporaryDir dir;
  const std::string templatePath = dir.filePath("chartind.dat").toStdString();
  // Both a missing file and a file of blank lines give the one-entry default list.
  EXPECT_EQ(LoadChartTemplate(templatePath), TStringList{"MA"});
  testsupport::WriteFileBytes(templatePath, "\r\n \r\n");
  EXPECT_EQ(LoadChartTemplate(templatePath), TStringList{"MA"});
  ASSERT_TRUE(SaveChartTemplate(templatePath, {"MACD", "KDJ", "W&R"}));
  // Names are written one per line, each ending in CR LF.
  EXPECT_EQ(testsupport::ReadFileBytes(templatePath), "MACD\r\nKDJ\r\nW&R\r\n");
  EXPECT_EQ(LoadChartTemplate(templatePath), (TStringList{"MACD", "KDJ", "W&R"}));

  const std::string formulaPath = dir.filePath("test.WFC").toStdString();
  std::string text;
  // Unlike the library, a missing formula file is a failure.
  EXPECT_FALSE(LoadFormulaFile(formulaPath, text));
  const std::string formula = "X:=MA(C,5);\r\n* " + Gbk("注释") + "\r\n";
  ASSERT_TRUE(SaveFormulaFile(formulaPath, formula));
  ASSERT_TRUE(LoadFormulaFile(formulaPath, text));
  // The text, including its GBK bytes and CR LF, comes back byte for byte.
  EXPECT_EQ(text, formula);
}
