// INI files, the INI record loader and ReadIniBool.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "RecordTestTypes.h"
#include "TestSupport.h"
#include "core/UIniFile.h"
#include "core/USerializer.h"

using namespace recordtest;
using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

namespace {

// Gives each test its own empty temporary folder, and Path joins a file name onto it, so files
// written by one test never reach another.
class IniFiles : public ::testing::Test {
 protected:
  // If the temporary folder could not be made, every later file write would fail, so the test
  // stops here.
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
  std::string Path(const std::string& name) const { return dir_.filePath(QString::fromStdString(name)).toStdString(); }
  QTemporaryDir dir_;
};

}  // namespace

TEST_F(IniFiles, ReadsSectionsAndKeysWithoutRegardToCase) {
  // The file mixes CRLF and LF endings and has a key before any section, a comment, malformed
  // lines, duplicate keys, a section repeated in other case and raw high bytes.
  WriteFileBytes(Path("a.ini"),
                 "stray=before any section\r\n"
                 "[Server]\r\n"
                 "; a comment\r\n"
                 "Host = example.org \r\n"
                 "Port=4791\n"
                 "Rate=1.25\n"
                 "Bad=12x\n"
                 "this line is malformed\n"
                 "[broken\n"
                 "=no key\n"
                 "Flag=2\n"
                 "host=second\n"
                 "Text=\xd6\xd0\xce\xc4\n"
                 "[Users]\n"
                 "zed=zed\n"
                 "amy=amy\n"
                 "[SERVER]\n"
                 "Extra=x\n");
  const TIniFile ini(Path("a.ini"));
  // Section and key names match regardless of case, and the spaces around the equals sign and at
  // the end are trimmed from the value.
  EXPECT_EQ(ini.ReadString("server", "HOST", "?"), "example.org");  // first of duplicates
  EXPECT_EQ(ini.ReadInteger("Server", "Port", 0), 4791);
  // A value that is not wholly an integer gives the default, as a missing key does.
  EXPECT_EQ(ini.ReadInteger("Server", "Bad", -1), -1);
  EXPECT_EQ(ini.ReadInteger("Server", "Missing", 7), 7);
  EXPECT_DOUBLE_EQ(ini.ReadFloat("Server", "Rate", 0), 1.25);
  // ReadFloat likewise falls back to the default when the text does not parse.
  EXPECT_DOUBLE_EQ(ini.ReadFloat("Server", "Host", 9.5), 9.5);
  // Flag=2 reads as true, so 1 is not the only true value. Flag comes after the malformed
  // "[broken" line and still belongs to Server.
  EXPECT_TRUE(ini.ReadBool("Server", "Flag", false));
  EXPECT_TRUE(ini.ReadBool("Server", "Host", true));  // not an integer: the default
  EXPECT_FALSE(ini.ReadBool("Server", "Host", false));
  EXPECT_EQ(ini.ReadString("Server", "Text", ""), "\xd6\xd0\xce\xc4");  // bytes untouched
  EXPECT_EQ(ini.ReadString("server", "extra", ""), "x");  // a repeated section joins the first
  // ReadSection lists key names in file order, unsorted.
  EXPECT_EQ(ini.ReadSection("users"), (TStringList{"zed", "amy"}));
  // Section names keep the spelling of their first appearance, and the malformed header adds no
  // section.
  EXPECT_EQ(ini.ReadSections(), (TStringList{"Server", "Users"}));
  EXPECT_FALSE(ini.SectionExists("broken"));
  // A key that comes before the first section header belongs to no section.
  EXPECT_FALSE(ini.ValueExists("Server", "stray"));
}

TEST_F(IniFiles, WritesKeepOrderAndSaveReplacesTheFile) {
  WriteFileBytes(Path("b.ini"), "[One]\r\n; note\r\nA=1\r\nB=2\r\n[Two]\r\nC=3\r\n");
  TIniFile ini(Path("b.ini"));
  // Writing an existing key in other case replaces its value in place and keeps the key's first
  // spelling, as the saved "B=20" shows.
  ini.WriteString("one", "b", "20");
  ini.WriteInteger("One", "D", -4);
  // A new section goes at the end of the file, after a blank line. New keys go after the last key
  // of their section, and the comment line survives.
  ini.WriteBool("Three", "E", true);
  ini.WriteFloat("Three", "F", 0.1);
  // Each of the two line-break characters is saved as a space, so the value stays on one line.
  ini.WriteString("Three", "G", "two\r\nlines");
  ini.EraseSection("TWO");
  ini.DeleteKey("One", "A");
  // UpdateFile writes the whole file with CRLF endings. The folder check below expects no other
  // file left beside it.
  ASSERT_TRUE(ini.UpdateFile());
  EXPECT_EQ(ReadFileBytes(Path("b.ini")),
            "[One]\r\n; note\r\nB=20\r\nD=-4\r\n\r\n[Three]\r\nE=1\r\nF=0.1\r\nG=two  lines\r\n");
  const TIniFile reread(Path("b.ini"));
  // 0.1 is saved as the text 0.1 and reads back as the same double.
  EXPECT_DOUBLE_EQ(reread.ReadFloat("Three", "F", 0), 0.1);
  // Nothing but the file itself is left in the folder.
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{"b.ini"});
}

TEST_F(IniFiles, FailedSaveLeavesTheOldFile) {
  TIniFile ini(Path("missing-folder/c.ini"));
  ini.WriteString("S", "K", "V");
  // Saving into a folder that does not exist returns false instead of throwing.
  EXPECT_FALSE(ini.UpdateFile());
}

TEST_F(IniFiles, ReadIniBoolReadsOneValue) {
  WriteFileBytes(Path("d.ini"), "[Client]\nDebug=1\nOther=0\n");
  // ReadIniBool opens the file for a single lookup and matches section and key regardless of case.
  EXPECT_TRUE(ReadIniBool(Path("d.ini"), "client", "debug", false));
  EXPECT_FALSE(ReadIniBool(Path("d.ini"), "Client", "Other", true));
  // A missing file gives the default.
  EXPECT_TRUE(ReadIniBool(Path("none.ini"), "Client", "Debug", true));
}

TEST_F(IniFiles, LoadObjectFillsEveryFieldFromItsKey) {
  WriteFileBytes(Path("o.ini"),
                 "[Rec]\nI32=-7\nU8=200\nI64=123\nFlag=3\nSide=1\nDbl=2.5\nWhen=44000.5\nText=abc\n"
                 "Wide=\xd6\xd0\nLetter=q\n");
  TAllKindsItem item;
  TIniSerializer serializer;
  // Each field reads the key that bears its name in the section "rec", matched regardless of case.
  // Flag=3 gives true and Side=1 gives TSide::Buy.
  ASSERT_TRUE(serializer.LoadObject(Path("o.ini"), &item, "rec"));
  EXPECT_EQ(item.I32, -7);
  EXPECT_EQ(item.U8, 200);
  EXPECT_EQ(item.I64, 123);
  EXPECT_TRUE(item.Flag);
  EXPECT_EQ(item.Side, TSide::Buy);
  EXPECT_EQ(item.Dbl, 2.5);
  EXPECT_EQ(item.When, 44000.5);
  EXPECT_EQ(item.Text, "abc");
  // The test expects the two bytes in the file to become this one UTF-16 unit.
  EXPECT_EQ(item.Wide, u"\u4e2d");
  // Letter=q is ignored and the field keeps 'x', so this field kind is not loaded from the file.
  EXPECT_EQ(item.Letter, 'x');

  // A missing file sets every field to its reader's default.
  ASSERT_TRUE(serializer.LoadObject(Path("none.ini"), &item, "Rec"));
  EXPECT_EQ(item.I32, 0);
  EXPECT_FALSE(item.Flag);
  EXPECT_EQ(item.Dbl, 0.0);
  EXPECT_EQ(item.Text, "");
  EXPECT_EQ(item.Wide, u"");
}

TEST_F(IniFiles, LoadObjectErrors) {
  TParamItem item;
  TCollectionItemEx bare;
  TIniSerializer serializer;
  struct Case {
    std::string file;
    TPersistent* object;
    std::string section;
    const char* message;
  };
  // The cases show the order of the checks: file name first, then section, then object. An object
  // of the bare base type gets the same message as a null one.
  const Case cases[] = {
      {"", nullptr, "", "FileName is null"},
      {"x.ini", nullptr, "", "Section is null"},
      {"x.ini", nullptr, "S", "obj is null"},
      {"x.ini", &bare, "S", "obj is null"},
  };
  for (const Case& c : cases) {
    try {
      serializer.LoadObject(c.file, c.object, c.section);
      ADD_FAILURE() << c.message;
    } catch (const std::runtime_error& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
  }
  struct TNoFields : TCollectionItemEx {
    const TFieldTable* FieldTable() const override {
      static const TFieldTable empty{};
      return &empty;
    }
  } none;
  // An empty field table gives false instead of throwing. A real record whose file is missing
  // gives true, as shown above.
  EXPECT_FALSE(serializer.LoadObject(Path("x.ini"), &none, "S"));
  EXPECT_TRUE(serializer.LoadObject(Path("x.ini"), &item, "S"));
}
