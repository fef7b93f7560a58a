/*
 * Pins down the observable behaviour of a string list: ordering, lookup, text formats, change
 * events, object ownership and file or stream loading. Each test builds its own lists, so the
 * tests share no state and need no order among themselves. A test drives a list through its public
 * calls, then reads it back with ToVector, Count or a lookup. Refused calls run inside ErrorOf,
 * whose result is compared with the exact message, so rewording an error in the list breaks tests
 * here.
 */
#include "platform/core/streams.h"
#include "platform/core/stringlist.h"
#include "platform/core/sysutils.h"

#include "tests/support/errors.h"

#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

using Lines = std::vector<AnsiString>;

// The caller owns the returned list; the tests wrap it in a unique_ptr at once. Lines keep the
// order given, since the list is not yet sorted.
TStringList* Make(std::initializer_list<const char*> items) {
  auto* l = new TStringList;
  for (const char* s : items) l->Add(s);
  return l;
}

using testsupport::ErrorOf;

TEST(StringList, SortedAddAndFindGiveInsertionPoints) {
  TStringList l;
  l.SetSorted(true);
  for (const char* s : {"f", "b", "D"}) l.Add(s);
  EXPECT_EQ(l.ToVector(), (Lines{"b", "D", "f"}));
  // On a miss, index is where the line would go: "c" falls between "b" and "D", so 1, and "g" lies
  // past the end, so 3. "F" finds "f" because case is ignored.
  struct Case {
    const char* s;
    bool found;
    int index;
  } cases[] = {{"a", false, 0}, {"b", true, 0}, {"c", false, 1}, {"d", true, 1},
               {"e", false, 2}, {"F", true, 2}, {"g", false, 3}};
  for (const Case& c : cases) {
    // No case expects -1, so a Find that leaves index unset fails.
    int index = -1;
    EXPECT_EQ(l.Find(c.s, index), c.found) << c.s;
    EXPECT_EQ(index, c.index) << c.s;
  }
  EXPECT_EQ(l.Add("c"), 1);
  EXPECT_EQ(l.IndexOf("C"), 1);
  EXPECT_EQ(l.IndexOf("x"), -1);

  // Sorting an existing list when Sorted is set.
  TStringList u;
  for (const char* s : {"张", "b", "a"}) u.Add(s);
  u.SetSorted(true);
  EXPECT_EQ(u.ToVector(), (Lines{"a", "b", "张"}));
}

TEST(StringList, DuplicatesModes) {
  // "X" equals "x" here. Both modes return 0, for the existing line or for the new one placed
  // before it, so only the count tells them apart.
  struct Case {
    TDuplicates mode;
    int count;
    int result;
  } cases[] = {{dupIgnore, 2, 0}, {dupAccept, 3, 0}};
  for (const Case& c : cases) {
    TStringList l;
    l.SetSorted(true);
    l.SetDuplicates(c.mode);
    l.Add("x");
    l.Add("y");
    EXPECT_EQ(l.Add("X"), c.result);
    EXPECT_EQ(l.Count(), c.count);
  }
  TStringList l;
  l.SetSorted(true);
  l.SetDuplicates(dupError);
  l.Add("x");
  EXPECT_EQ(ErrorOf([&] { l.Add("X"); }), "String list does not allow duplicates");
  EXPECT_EQ(l.Count(), 1);
  // Duplicates only matter on a sorted list.
  TStringList plain;
  plain.SetDuplicates(dupError);
  plain.Add("x");
  plain.Add("x");
  EXPECT_EQ(plain.Count(), 2);
}

TEST(StringList, SortedListRefusesPositionalChangesWithoutLosingLines) {
  std::unique_ptr<TStringList> l(Make({"a", "b", "c"}));
  l->SetSorted(true);
  const AnsiString msg = "Operation not allowed on sorted list";
  EXPECT_EQ(ErrorOf([&] { l->Insert(0, "z"); }), msg);
  EXPECT_EQ(ErrorOf([&] { l->Move(0, 2); }), msg);
  EXPECT_EQ(ErrorOf([&] { l->SetStrings(0, "z"); }), msg);
  EXPECT_EQ(l->ToVector(), (Lines{"a", "b", "c"}));
  // Unsorted: a move to a bad index fails before the line is taken out.
  l->SetSorted(false);
  EXPECT_EQ(ErrorOf([&] { l->Move(0, 3); }), "List index out of bounds (3)");
  EXPECT_EQ(l->ToVector(), (Lines{"a", "b", "c"}));
  // The target index counts after the removal: taking out "a" leaves b, c, and index 2 is then the
  // end.
  l->Move(0, 2);
  EXPECT_EQ(l->ToVector(), (Lines{"b", "c", "a"}));
}

TEST(StringList, IndexErrors) {
  std::unique_ptr<TStringList> l(Make({"a"}));
  EXPECT_EQ(ErrorOf([&] { l->Strings(1); }), "List index out of bounds (1)");
  EXPECT_EQ(ErrorOf([&] { l->Delete(-1); }), "List index out of bounds (-1)");
  EXPECT_EQ(ErrorOf([&] { l->Objects(5); }), "List index out of bounds (5)");
  EXPECT_EQ(ErrorOf([&] { l->Insert(2, "x"); }), "List index out of bounds (2)");
  // The message names the index that is out of range, 1, and not the valid 0.
  EXPECT_EQ(ErrorOf([&] { l->Exchange(0, 1); }), "List index out of bounds (1)");
  l->Insert(1, "b");  // at the end is allowed
  EXPECT_EQ(l->Count(), 2);
}

TEST(StringList, CaseSensitivity) {
  std::unique_ptr<TStringList> l(Make({"abc", "中文"}));
  EXPECT_EQ(l->IndexOf("ABC"), 0);
  l->SetCaseSensitive(true);
  EXPECT_EQ(l->IndexOf("ABC"), -1);
  EXPECT_EQ(l->IndexOf("中文"), 1);

  // A sorted list follows the new comparison, so that Find still works.
  TStringList s;
  s.SetSorted(true);
  s.SetDuplicates(dupAccept);
  s.Add("a");
  s.Add("A");  // equal without case: goes before "a"
  EXPECT_EQ(s.ToVector(), (Lines{"A", "a"}));
  // Changing the comparison re-sorts the lines already held. The two spellings now differ, so each
  // lookup has exactly one match.
  s.SetCaseSensitive(true);  // lower case first
  EXPECT_EQ(s.ToVector(), (Lines{"a", "A"}));
  EXPECT_EQ(s.IndexOf("a"), 0);
  EXPECT_EQ(s.IndexOf("A"), 1);
}

TEST(StringList, CommaTextRoundTrips) {
  const Lines items = {"a b", "c,d", "say \"hi\"", "", "plain", "中文", "x\ty"};
  TStringList l;
  for (const AnsiString& s : items) l.Add(s);
  // A space, comma, quote or tab forces quotes, and an inner quote is doubled. The empty line
  // between others is written as nothing between two commas.
  const AnsiString text = "\"a b\",\"c,d\",\"say \"\"hi\"\"\",,plain,中文,\"x\ty\"";
  EXPECT_EQ(l.CommaText(), text);
  TStringList back;
  back.SetCommaText(text);
  EXPECT_EQ(back.ToVector(), items);

  // Outside quotes a space separates like a comma, so "a b,c" gives three items. A trailing comma
  // adds an empty item, an unclosed quote runs to the end of the text, and text straight after a
  // closing quote starts a new item.
  struct Case {
    const char* text;
    Lines items;
  } cases[] = {{"", {}},          {"\"\"", {""}},       {"a b,c", {"a", "b", "c"}},  {"  \"a\" ,  b ,", {"a", "b", ""}},
               {",a", {"", "a"}}, {"\"open", {"open"}}, {"\"q\"tail", {"q", "tail"}}};
  for (const Case& c : cases) {
    back.SetCommaText(c.text);
    EXPECT_EQ(back.ToVector(), c.items) << c.text;
  }
  // A single empty line needs explicit quotes, because empty text reads back as no lines at all.
  back.Clear();
  back.Add("");
  EXPECT_EQ(back.CommaText(), "\"\"");
}

TEST(StringList, DelimitedTextSkipsSecondBytesOfDoubleByteCharacters) {
  // 0x7C ('|') and 0x27 (') never split a character: B0 7C is one character.
  const AnsiString twoByte = "\xB0\x7C";
  TStringList l;
  l.SetDelimiter('|');
  l.SetQuoteChar('\'');
  // Stays unquoted although its second byte equals the delimiter; a bytewise scan would cut it in
  // two on reading.
  l.Add(twoByte);
  l.Add("it's");
  l.Add("a|b");
  EXPECT_EQ(l.DelimitedText(), twoByte + "|'it''s'|'a|b'");
  TStringList back;
  // The reader needs the same delimiter and quote character as the writer, set before the text is
  // given.
  back.SetDelimiter('|');
  back.SetQuoteChar('\'');
  back.SetDelimitedText(l.DelimitedText());
  EXPECT_EQ(back.ToVector(), (Lines{twoByte, "it's", "a|b"}));
}

TEST(StringList, TextSplitsOnEveryLineEndAndJoinsWithCrLf) {
  // CR LF, LF and CR each end one line, so "x\n\r" holds two line ends and gives "x" and an empty
  // line. A line end at the very end adds no further line.
  struct Case {
    const char* text;
    Lines items;
  } cases[] = {{"", {}},
               {"a", {"a"}},
               {"a\r\n", {"a"}},
               {"a\r\nb\nc\rd\r\n\r\ne", {"a", "b", "c", "d", "", "e"}},
               {"x\n\r", {"x", ""}},
               {"\r\n", {""}}};
  TStringList l;
  for (const Case& c : cases) {
    l.SetText(c.text);
    EXPECT_EQ(l.ToVector(), c.items) << c.text;
  }
  l.SetText("一\n二");
  EXPECT_EQ(l.Text(), AnsiString("一\r\n二\r\n"));
}

TEST(StringList, ChangeEventsWaitForTheOutermostEndUpdate) {
  // Records the count seen inside the handler, which shows that the list is already up to date
  // when the event fires. It is declared before the list and so outlives it.
  struct Counter : TObject {
    int changes = 0, changings = 0, countAtChange = -1;
    void Change(TObject* Sender) {
      ++changes;
      countAtChange = static_cast<TStringList*>(Sender)->Count();
    }
    void Changing(TObject*) { ++changings; }
  } c;
  TStringList l;
  l.OnChange = TNotifyEvent(&c, &Counter::Change);
  l.OnChanging = TNotifyEvent(&c, &Counter::Changing);
  l.Add("a");
  EXPECT_EQ(c.changes, 1);
  EXPECT_EQ(c.changings, 1);

  l.BeginUpdate();
  l.BeginUpdate();
  l.Add("b");
  l.SetText("x\ny\nz");
  // Only the inner level closes here, so the change event is still held back.
  l.EndUpdate();
  EXPECT_EQ(c.changes, 1);
  l.Delete(0);
  l.EndUpdate();
  EXPECT_EQ(c.changes, 2);
  // One event came from the first Add and one from the whole nested block. The count at the change
  // is 2: three lines set, one deleted.
  EXPECT_EQ(c.changings, 2);
  EXPECT_EQ(c.countAtChange, 2);
  l.EndUpdate();  // unbalanced: ignored
  EXPECT_EQ(l.UpdateCount(), 0);

  l.SetCommaText("p,q");  // one change for the whole text
  EXPECT_EQ(c.changes, 3);
  // The lines are already in order, yet sorting still reports a change.
  l.Sort();
  EXPECT_EQ(c.changes, 4);
}

TEST(StringList, NamesAndValues) {
  TStringList l;
  l.SetText("Width=550\nnoseparator\n姓名=张三\nempty=");
  EXPECT_EQ(l.Names(0), "Width");
  // A line without a separator has an empty name and, below, an empty value.
  EXPECT_EQ(l.Names(1), "");
  EXPECT_EQ(l.Values("width"), "550");
  EXPECT_EQ(l.Values("姓名"), "张三");
  EXPECT_EQ(l.IndexOfName("EMPTY"), 3);
  EXPECT_EQ(l.ValueFromIndex(1), "");
  l.SetValues("WIDTH", "600");  // replaced with the name as given
  EXPECT_EQ(l.Strings(0), "WIDTH=600");
  // An unknown name is appended as a new line, here the fifth.
  l.SetValues("new", "1");
  EXPECT_EQ(l.Strings(4), "new=1");
  l.SetValues("Width", "");  // deletes the line
  EXPECT_EQ(l.IndexOfName("width"), -1);
  EXPECT_EQ(l.Count(), 4);
}

// Adds one to the caller's counter when destroyed, so the counter must outlive the object.
struct Tracked : TObject {
  explicit Tracked(int* freed) : freed_(freed) {}
  ~Tracked() override { ++*freed_; }
  int* freed_;
};

TEST(StringList, ObjectsAssignAndOwnership) {
  int freed = 0;
  // These live on the stack, so a list that freed them would corrupt memory; src and dst must only
  // refer to them.
  Tracked a(&freed), b(&freed);
  TStringList src;
  src.AddObject("a", &a);
  src.AddObject("b", &b);
  TStringList dst;
  dst.Add("old");
  dst.Assign(&src);
  EXPECT_TRUE(dst.Equals(&src));
  EXPECT_EQ(dst.Objects(1), &b);
  EXPECT_EQ(dst.IndexOfObject(&a), 0);
  // Objects travel with their lines. The same pairs in another order no longer count as equal.
  dst.Exchange(0, 1);
  EXPECT_EQ(dst.Objects(0), &b);
  EXPECT_FALSE(dst.Equals(&src));
  dst.Clear();
  EXPECT_EQ(freed, 0);  // not owned by default

  {
    TStringList owner(true);
    owner.AddObject("1", new Tracked(&freed));
    owner.AddObject("2", new Tracked(&freed));
    owner.AddObject("3", new Tracked(&freed));
    owner.Move(0, 2);  // moving keeps the object
    EXPECT_EQ(freed, 0);
    // After the move the order is 2, 3, 1, so this frees the object of "2"; the other two go with
    // the list at the end of the block.
    owner.Delete(0);
    EXPECT_EQ(freed, 1);
  }
  EXPECT_EQ(freed, 3);
}

TEST(StringList, CustomSortIsStableAndSortedListsIgnoreIt) {
  std::unique_ptr<TStringList> l(Make({"ccc", "a", "bb", "d", "ee"}));
  // The casts keep the subtraction signed: "a" against "ccc" gives 1 - 3 = -2.
  auto byLength = [](TStringList* list, int i, int j) {
    return static_cast<int>(list->Strings(i).size()) - static_cast<int>(list->Strings(j).size());
  };
  l->CustomSort(byLength);
  EXPECT_EQ(l->ToVector(), (Lines{"a", "d", "bb", "ee", "ccc"}));
  // A comparison that is no order must not break the list.
  l->CustomSort([](TStringList*, int, int) { return -1; });
  // With every line claimed to come before every other, no order can be expected, so only the
  // count is checked.
  EXPECT_EQ(l->Count(), 5);
  l->SetSorted(true);
  l->CustomSort(byLength);
  EXPECT_EQ(l->ToVector(), (Lines{"a", "bb", "ccc", "d", "ee"}));
}

TEST(StringList, CapacityCannotDropBelowCount) {
  std::unique_ptr<TStringList> l(Make({"a", "b"}));
  EXPECT_GE(l->Capacity(), 2);
  l->SetCapacity(10);
  EXPECT_EQ(l->Capacity(), 10);
  // 1 is less than the two lines held, so the call is refused instead of cutting the list short.
  EXPECT_EQ(ErrorOf([&] { l->SetCapacity(1); }), "List capacity out of bounds (1)");
  EXPECT_EQ(l->Count(), 2);
}

TEST(StringList, FilesAndStreamsKeepTheBytes) {
  testsupport::TTempDir dir;
  const AnsiString name = dir.File("联系人.txt");
  TStringList l;
  l.SetText("张三,13800000000\n李四");
  l.SaveToFile(name);
  // Binary mode keeps the stream from translating line ends, so the comparison sees the bytes as
  // saved, including the CR LF added after the last line.
  std::ifstream f(HostPath(name), std::ios::binary);
  EXPECT_EQ(AnsiString(std::istreambuf_iterator<char>(f), {}), AnsiString("张三,13800000000\r\n李四\r\n"));
  TStringList back;
  back.LoadFromFile(name);
  EXPECT_TRUE(back.Equals(&l));

  // From the stream's position to its end.
  TStringStream s("skip|one\r\ntwo");
  // Position 5 is just past "skip|". The last line has no line end and is still read.
  s.SetPosition(5);
  back.LoadFromStream(&s);
  EXPECT_EQ(back.ToVector(), (Lines{"one", "two"}));
  EXPECT_THROW(back.LoadFromFile(dir.File("missing.txt")), EFOpenError);
}

}  // namespace
