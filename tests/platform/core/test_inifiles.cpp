/*
 * Runs the ini file classes against real files in a temporary directory and compares the resulting
 * bytes, so line ends, order, comments and code page all count. Tests either put raw bytes on disk
 * and read them through TIniFile, or write through it and look at the disk. TIniFile replaces the
 * file at each write, except between BeginUpdate and EndUpdate, where the outermost EndUpdate does
 * it. TMemIniFile keeps its changes in memory until UpdateFile is called.
 */
#include "platform/core/inifiles.h"
#include "platform/core/streams.h"
#include "platform/core/stringlist.h"
#include "platform/core/sysutils.h"

#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// GoogleTest builds a new fixture for each test, so no ini file carries over. SetUp only picks the
// name; the file does not exist until Put or a first write creates it.
class IniFileTest : public ::testing::Test {
 protected:
  void SetUp() override { name_ = dir_.File("callmere.ini"); }

  std::string HostFile() const { return HostPath(name_); }
  // Binary mode keeps CR LF visible to the comparison. A file that cannot be opened gives an empty
  // string, not an error.
  AnsiString Disk() const {
    std::ifstream f(HostFile(), std::ios::binary);
    return AnsiString(std::istreambuf_iterator<char>(f), {});
  }
  // Replaces the whole content with exactly these bytes. The stream closes on return, so the data
  // is on disk before the test goes on.
  void Put(const AnsiString& bytes) const {
    std::ofstream f(HostFile(), std::ios::binary);
    f << bytes;
  }

  testsupport::TTempDir dir_;
  AnsiString name_;
};

TEST_F(IniFileTest, ChineseTextIsWrittenAsGbkWithCrLfAndReadBack) {
  {
    TIniFile ini(name_);
    ini.WriteString("通讯录", "姓名", "张三");
    ini.WriteInteger("Book", "Width", 550);
    ini.WriteBool("Book", "Q_All", true);
    // Written after the Book section exists, yet it must join the earlier section and not go to
    // the end of the file.
    ini.WriteString("通讯录", "电话", "010-12345678");
  }
  // GBK bytes exactly (the literals are compiled to code page 936), CR LF line ends.
  EXPECT_EQ(Disk(), AnsiString("[通讯录]\r\n姓名=张三\r\n电话=010-12345678\r\n"
                               "[Book]\r\nWidth=550\r\nQ_All=1\r\n"));
  EXPECT_EQ(Disk().substr(0, 3), "[\xCD\xA8");  // 通 = CD A8 in code page 936
  // A second object has to take the values from disk, so nothing the first one held in memory can
  // help it.
  TIniFile again(name_);
  EXPECT_EQ(again.ReadString("通讯录", "姓名", ""), "张三");
  EXPECT_EQ(again.ReadInteger("book", "width", 0), 550);
  EXPECT_TRUE(again.ReadBool("BOOK", "q_all", false));
}

TEST_F(IniFileTest, SectionsAndKeysCompareWithoutCaseButDoubleByteCharactersExactly) {
  TIniFile ini(name_);
  ini.WriteBool("Book", "Q_All", true);
  ini.WriteBool("book", "Q_ALL", false);  // the same key of the same section
  ini.WriteString("BOOK", "DBgrid_FontName", "宋体");
  EXPECT_EQ(Disk(), AnsiString("[Book]\r\nQ_All=0\r\nDBgrid_FontName=宋体\r\n"));

  // Second bytes of double-byte characters are no letters: B0 41 and B0 61 are two
  // different characters, and B0 5D in a section name does not close the bracket.
  const AnsiString upper = "\xB0\x41", lower = "\xB0\x61", bracket = "\xB0\x5D";
  ini.WriteString("S", upper, "1");
  ini.WriteString("s", lower, "2");
  ini.WriteString(bracket, "k", "3");
  EXPECT_EQ(ini.ReadString("S", upper, ""), "1");
  EXPECT_EQ(ini.ReadString("S", lower, ""), "2");
  EXPECT_EQ(ini.ReadString(bracket, "K", ""), "3");
  TStringList sections;
  ini.ReadSections(&sections);
  // Sections come in file order under the spelling that was written first; "book", "BOOK" and "s"
  // add no entries.
  EXPECT_EQ(sections.ToVector(), (std::vector<AnsiString>{"Book", "S", bracket}));
}

TEST_F(IniFileTest, RewriteKeepsOtherLinesCommentsAndOrder) {
  // The input mixes LF with CR LF and its last line has no line end. The first write turns all of
  // them into CR LF, and a changed line such as "  Width = 600" also loses its indent and the
  // spaces around the equals sign.
  Put("; settings of the contact book\n"
      "[Book]\n"
      "  Width = 600\n"
      "; window\n"
      "Height=400\n"
      "\n"
      "[Other]\r\n"
      "x=1");
  TIniFile ini(name_);
  ini.WriteInteger("BOOK", "WIDTH", 700);  // changed in place, the file's spelling kept
  ini.WriteInteger("Book", "Top", 20);     // added at the end of its section
  ini.WriteString("Other", "y", "2");
  ini.WriteString("新", "键", "值");  // a new section goes last
  // Top lands after Height but above the blank line, so the gap before the next section is
  // preserved.
  EXPECT_EQ(Disk(), AnsiString("; settings of the contact book\r\n"
                               "[Book]\r\n"
                               "Width=700\r\n"
                               "; window\r\n"
                               "Height=400\r\n"
                               "Top=20\r\n"
                               "\r\n"
                               "[Other]\r\n"
                               "x=1\r\n"
                               "y=2\r\n"
                               "[新]\r\n"
                               "键=值\r\n"));
  ini.DeleteKey("book", "height");
  // Removes the heading with both keys, x and y. The blank line above it belongs to Book and
  // stays.
  ini.EraseSection("OTHER");
  EXPECT_EQ(Disk(), AnsiString("; settings of the contact book\r\n"
                               "[Book]\r\n"
                               "Width=700\r\n"
                               "; window\r\n"
                               "Top=20\r\n"
                               "\r\n"
                               "[新]\r\n"
                               "键=值\r\n"));
}

TEST_F(IniFileTest, ValuesAreTrimmedUnquotedAndTheFirstOfTwoKeysWins) {
  Put("[S]\r\n"
      "  a  =  two words  \r\n"
      "dq=\"  padded \"\r\n"
      "sq='x'\r\n"
      "mixed=\"x'\r\n"
      "empty=\r\n"
      "novalue\r\n"
      ";c=comment\r\n"
      "dup=first\r\n"
      "DUP=second\r\n"
      "[S]\r\n"
      "late=1\r\n");
  TIniFile ini(name_);
  struct Case {
    const char* key;
    const char* expected;
  } cases[] = {{"a", "two words"},   {"dq", "  padded "}, {"sq", "x"},      {"mixed", "\"x'"}, {"empty", ""},
               {"novalue", "<def>"}, {";c", "<def>"},     {"dup", "first"}, {"late", "<def>"}, {"missing", "<def>"}};
  for (const Case& c : cases) EXPECT_EQ(ini.ReadString("s", c.key, "<def>"), c.expected) << c.key;

  TStringList keys;
  ini.ReadSection("S", &keys);
  EXPECT_EQ(keys.ToVector(), (std::vector<AnsiString>{"a", "dq", "sq", "mixed", "empty", "dup"}));
  // The list still holds the key names from the call above. Finding "a=two words" at index 0 shows
  // that the call replaces the old content and does not append.
  ini.ReadSectionValues("S", &keys);
  EXPECT_EQ(keys.Strings(0), "a=two words");
  EXPECT_EQ(keys.Values("DQ"), "  padded ");
  EXPECT_TRUE(ini.ValueExists("s", "EMPTY"));
  EXPECT_FALSE(ini.ValueExists("s", "novalue"));
  EXPECT_TRUE(ini.SectionExists("s"));
  EXPECT_FALSE(ini.SectionExists("none"));
}

TEST_F(IniFileTest, IntegersAndBooleans) {
  Put("[N]\r\ndec=-42\r\ndollar=$1F\r\nhex=0x1f\r\nHEX2=0X10\r\ntwo=2\r\nzero=0\r\n"
      "abc=abc\r\nblank=\r\nhalf=1.5\r\n");
  TIniFile ini(name_);
  struct Case {
    const char* key;
    int expected;
  } ints[] = {{"dec", -42}, {"dollar", 31}, {"hex", 31}, {"hex2", 16},  {"two", 2},
              {"abc", 7},   {"blank", 7},   {"half", 7}, {"missing", 7}};
  for (const Case& c : ints) EXPECT_EQ(ini.ReadInteger("N", c.key, 7), c.expected) << c.key;
  struct BoolCase {
    const char* key;
    bool def;
    // Any number other than zero is true. The defaults for "two" and "zero" are the opposite of
    // the expected result, so the stored value must decide; "abc" and "blank" take the default.
    bool expected;
  } bools[] = {{"two", false, true},  {"zero", true, false}, {"abc", true, true},
               {"abc", false, false}, {"blank", true, true}, {"missing", false, false}};
  for (const BoolCase& c : bools) EXPECT_EQ(ini.ReadBool("N", c.key, c.def), c.expected) << c.key;
}

TEST_F(IniFileTest, FloatsAndDatesRoundTrip) {
  TIniFile ini(name_);
  ini.WriteFloat("F", "pi", 3.25);
  EXPECT_DOUBLE_EQ(ini.ReadFloat("F", "pi", 0), 3.25);
  EXPECT_DOUBLE_EQ(ini.ReadFloat("F", "missing", 1.5), 1.5);
  ini.WriteString("F", "bad", "x");
  EXPECT_DOUBLE_EQ(ini.ReadFloat("F", "bad", 1.5), 1.5);
  TDateTime d = EncodeDate(2008, 2, 29);
  TDateTime t = EncodeTime(13, 5, 9, 0);
  ini.WriteDate("D", "d", d);
  ini.WriteTime("D", "t", t);
  ini.WriteDateTime("D", "dt", d + t);
  EXPECT_DOUBLE_EQ(ini.ReadDate("D", "d", 0), d);
  // The tolerance is in days: 1e-8 of a day is about 0.9 milliseconds, enough for rounding in the
  // conversion but not for a lost second.
  EXPECT_NEAR(ini.ReadTime("D", "t", 0), t, 1e-8);
  EXPECT_NEAR(ini.ReadDateTime("D", "dt", 0), d + t, 1e-8);
  EXPECT_DOUBLE_EQ(ini.ReadDate("F", "bad", 5), 5);
}

TEST_F(IniFileTest, MissingFileReadsEmptyAndIsCreatedByTheFirstWrite) {
  TIniFile ini(name_);
  EXPECT_EQ(ini.ReadInteger("Book", "Width", 550), 550);
  TStringList list;
  ini.ReadSections(&list);
  EXPECT_EQ(list.Count(), 0);
  // Deleting from a file that does not exist must neither fail nor create it.
  ini.DeleteKey("Book", "Width");
  ini.EraseSection("Book");
  EXPECT_FALSE(std::filesystem::exists(HostFile()));
  ini.WriteInteger("Book", "Group", 0);
  EXPECT_EQ(Disk(), "[Book]\r\nGroup=0\r\n");

  // Constructing on a path whose directory is missing raises nothing; the error comes with the
  // first write and carries the file name and the system's reason.
  TIniFile nowhere(dir_.File("no/such/dir.ini"));
  try {
    nowhere.WriteString("a", "b", "c");
    FAIL() << "no error";
  } catch (const EIniFileException& e) {
    EXPECT_EQ(e.Message(), "Unable to write to " + nowhere.FileName() + ": No such file or directory");
  }
}

TEST_F(IniFileTest, LineBreaksInWrittenTextCannotAddLines) {
  TIniFile ini(name_);
  ini.WriteString("S", "k", "v\r\n[Injected]\r\nx=1");
  // The value is cut at its first line break, so only "v" reaches the file.
  EXPECT_EQ(Disk(), "[S]\r\nk=v\r\n");
  EXPECT_FALSE(ini.SectionExists("Injected"));
}

// Every write replaces the file whole (never truncated in place); writes between
// BeginUpdate and EndUpdate go out in one replacement.
TEST_F(IniFileTest, WritesReplaceTheFileAndAnUpdateWritesOnce) {
  Put("; kept\r\n[Book]\r\nWidth=1\r\n");
  TIniFile ini(name_);
  std::vector<AnsiString> replaced;
  // Records each file whose replacement got as far as the rename, so the size of the list is the
  // number of times the file was replaced.
  SetDurableStepHook([&](TDurableStep step, const AnsiString& file) {
    if (step == dsRenamed) replaced.push_back(file);
  });
  ini.WriteInteger("Book", "Width", 2);
  EXPECT_EQ(replaced, std::vector<AnsiString>{name_});
  replaced.clear();
  ini.BeginUpdate();
  ini.WriteBool("Book", "wsMaximized", true);
  ini.WriteInteger("Book", "Width", 3);
  ini.BeginUpdate();
  ini.WriteInteger("Book", "Group", 2);
  // Updates nest: this inner EndUpdate writes nothing, and the disk still shows Width=2 until the
  // outer one ends.
  ini.EndUpdate();
  EXPECT_EQ(ini.ReadInteger("Book", "Group", 0), 2);  // reads see the writes at once
  EXPECT_EQ(Disk(), "; kept\r\n[Book]\r\nWidth=2\r\n");
  ini.EndUpdate();
  // The hook refers to the local vector, so it must be removed before the vector goes out of
  // scope, or a later write would use a dead object.
  SetDurableStepHook(nullptr);
  EXPECT_EQ(replaced.size(), 1u);
  EXPECT_EQ(Disk(), "; kept\r\n[Book]\r\nWidth=3\r\nwsMaximized=1\r\nGroup=2\r\n");
  // An update that cannot be written raises at its end and leaves nothing behind.
  TIniFile nowhere(dir_.File("no/such/dir.ini"));
  nowhere.BeginUpdate();
  nowhere.WriteString("a", "b", "c");
  EXPECT_THROW(nowhere.EndUpdate(), EIniFileException);
}

TEST_F(IniFileTest, MemIniFileWritesOnlyOnUpdateFile) {
  Put("; kept\r\n[A]\r\nk=1\r\n");
  TMemIniFile mem(name_);
  EXPECT_EQ(mem.ReadInteger("a", "K", 0), 1);
  mem.WriteString("A", "k", "2");
  mem.WriteString("中", "文", "字");
  // Both changes are still in memory only, so the disk holds the original bytes until UpdateFile
  // writes them, with the comment line kept.
  EXPECT_EQ(Disk(), "; kept\r\n[A]\r\nk=1\r\n");
  mem.UpdateFile();
  EXPECT_EQ(Disk(), AnsiString("; kept\r\n[A]\r\nk=2\r\n[中]\r\n文=字\r\n"));
  EXPECT_EQ(TIniFile(name_).ReadString("中", "文", ""), "字");
}

}  // namespace
