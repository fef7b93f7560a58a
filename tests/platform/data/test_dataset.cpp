// Data sets in memory: the buffer window a data link sees, field texts, searching and
// filtering.
#include "platform/core/encoding.h"
#include "platform/data/db.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records what a grid's link is told, with the window at that moment.
class TRecordingLink : public TDataLink {
 public:
  // Entries accumulate in the order the notifications arrive. A test clears the log just before
  // the step it examines, so that an exact comparison covers that step alone.
  std::vector<std::string> Log;
  void Clear() { Log.clear(); }

 protected:
  void ActiveChanged() override { Log.push_back(Active() ? "active" : "inactive"); }
  void DataSetChanged() override { Log.push_back("changed"); }
  // Distance is how far the window itself moved: 0 when only the active row changed, positive
  // towards later records, negative towards earlier ones.
  void DataSetScrolled(int Distance) override { Log.push_back("scrolled " + std::to_string(Distance)); }
  void EditingChanged() override { Log.push_back(Editing() ? "editing" : "browsing"); }
  void LayoutChanged() override { Log.push_back("layout"); }
  void RecordChanged(TField* Field) override {
    // A null Field means the notice concerns the record as a whole and is logged as "record -".
    Log.push_back("record " + (Field ? Field->FieldName() : std::string("-")));
  }
  void DataEvent(TDataEvent Event, NativeInt Info) override {
    // Logged here because none of the other overrides records this event. The base call below has
    // to stay, since this override would otherwise swallow the events it receives.
    if (Event == deDisabledStateChange) Log.push_back("disabled-state " + std::to_string(Info));
    TDataLink::DataEvent(Event, Info);
  }
};

// The values 1 to 20 equal the record positions, so until a test changes the data an expected
// window reads directly as a range of record numbers.
struct Numbers : ::testing::Test {
  TClientDataSet* ds = new TClientDataSet(nullptr);
  TDataSource* src = new TDataSource(nullptr);
  // A member by value, so it outlives TearDown and is destroyed with the fixture. TearDown must
  // therefore detach it before the source is freed.
  TRecordingLink link;

  void SetUp() override {
    ds->SetName("ds");
    ds->FieldDefs()->Add("n", ftInteger);
    ds->CreateDataSet();
    for (int i = 1; i <= 20; ++i) ds->AppendRecord({Variant(i)});
    // Appending leaves the last record current. Going back first makes the window start at 1 with
    // row 0 active.
    ds->First();
    src->SetDataSet(ds);
    link.SetBufferCount(5);
    link.SetDataSource(src);
    // Drops whatever attaching the link reported, so each test starts with an empty log.
    link.Clear();
  }
  void TearDown() override {
    // Taken down in the reverse of the set-up: link from source, then source, then data set. Both
    // objects were created without an owner, so nothing else frees them.
    link.SetDataSource(nullptr);
    src->Free();
    ds->Free();
  }
  // The values of the link's window, read as a grid paints its rows.
  std::vector<int> Window() {
    std::vector<int> r;
    // SetActiveRecord decides which buffered record the fields read. The row must be put back
    // afterwards, or Current() would give the value of the window's last row instead of the
    // current record.
    const int saved = link.ActiveRecord();
    for (int i = 0; i < link.RecordCount(); ++i) {
      link.SetActiveRecord(i);
      r.push_back(ds->FieldByName("n")->AsInteger());
    }
    link.SetActiveRecord(saved);
    return r;
  }
  int Current() { return ds->FieldByName("n")->AsInteger(); }
};

TEST_F(Numbers, ScrollingMovesTheWindowOnlyPastItsEdges) {
  EXPECT_EQ(Window(), (std::vector<int>{1, 2, 3, 4, 5}));
  // Four steps take the active row from 0 to 4. The window still holds 1 to 5, so each step
  // reports distance 0.
  for (int i = 1; i <= 4; ++i) ds->Next();
  EXPECT_EQ(link.Log, (std::vector<std::string>(4, "scrolled 0")));
  EXPECT_EQ(link.ActiveRecord(), 4);
  link.Clear();

  ds->Next();  // past the bottom edge
  EXPECT_EQ(link.Log, (std::vector<std::string>{"scrolled 1"}));
  EXPECT_EQ(link.ActiveRecord(), 4);
  EXPECT_EQ(Window(), (std::vector<int>{2, 3, 4, 5, 6}));
  EXPECT_EQ(Current(), 6);

  // From 6 on the bottom row, four steps back reach 2 on the top row with the window still 2 to 6.
  // Only the next Prior has to shift it.
  for (int i = 0; i < 4; ++i) ds->Prior();
  link.Clear();
  ds->Prior();  // past the top edge
  EXPECT_EQ(link.Log, (std::vector<std::string>{"scrolled -1"}));
  EXPECT_EQ(Window(), (std::vector<int>{1, 2, 3, 4, 5}));

  link.Clear();
  // The result counts the records actually moved, here 0. The attempt still sets Bof and sends one
  // notice, while a repeat with Bof already set sends none.
  EXPECT_EQ(ds->MoveBy(-1), 0);  // finds the start
  EXPECT_TRUE(ds->Bof());
  EXPECT_EQ(link.Log, (std::vector<std::string>{"scrolled 0"}));
  link.Clear();
  ds->MoveBy(-1);  // already known to be at the start: nothing happens
  EXPECT_TRUE(link.Log.empty());

  // From record 1 on row 0, seven steps lead to record 8. The window ended at 5, so it shifts by 8
  // - 5 = 3 and record 8 lands on the bottom row.
  ds->MoveBy(7);
  EXPECT_EQ(Current(), 8);
  EXPECT_EQ(link.Log.back(), "scrolled 3");
  EXPECT_EQ(Window(), (std::vector<int>{4, 5, 6, 7, 8}));
}

// A jump to either end is reported as a change and not as a scroll, so a link must reread every
// row. Last fills the window backwards from the end and makes the bottom row active; First makes
// the top row active.
TEST_F(Numbers, LastAndFirstRefillTheWindow) {
  ds->Last();
  EXPECT_EQ(link.Log, (std::vector<std::string>{"changed"}));
  EXPECT_TRUE(ds->Eof());
  EXPECT_EQ(link.ActiveRecord(), 4);
  EXPECT_EQ(Window(), (std::vector<int>{16, 17, 18, 19, 20}));
  // With Eof already set, Next leaves the current record at 20.
  ds->Next();
  EXPECT_EQ(Current(), 20);

  link.Clear();
  ds->First();
  EXPECT_EQ(link.Log, (std::vector<std::string>{"changed"}));
  EXPECT_TRUE(ds->Bof());
  EXPECT_EQ(link.ActiveRecord(), 0);
  EXPECT_EQ(Window(), (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(ds->RecNo(), 1);
  EXPECT_EQ(ds->RecordCount(), 20);
}

TEST_F(Numbers, EditingAndPostingNotifyInOrder) {
  ds->MoveBy(2);
  link.Clear();
  ds->Edit();
  ds->FieldByName("n")->SetAsInteger(300);
  EXPECT_EQ(ds->State(), dsEdit);
  EXPECT_TRUE(ds->Modified());
  ds->Post();
  // The notice for the whole record precedes the one for the field that was set. Leaving the edit
  // state is told before the data change, so a link hearing "changed" is already browsing.
  EXPECT_EQ(link.Log, (std::vector<std::string>{"editing", "record -", "record n", "browsing", "changed"}));
  EXPECT_EQ(Window(), (std::vector<int>{1, 2, 300, 4, 5}));

  link.Clear();
  ds->Edit();
  ds->FieldByName("n")->SetAsInteger(7);
  ds->Cancel();
  EXPECT_EQ(Current(), 300);
  // Cancel gives the same sequence as Post. A link can't tell from the notices whether the values
  // were kept and has to read them again.
  EXPECT_EQ(link.Log, (std::vector<std::string>{"editing", "record -", "record n", "browsing", "changed"}));
}

TEST_F(Numbers, DeletingMovesToTheNextRecordOrThePriorAtTheEnd) {
  ds->MoveBy(2);  // record 3, third row of the window
  link.Clear();
  ds->Delete();
  EXPECT_EQ(link.Log, (std::vector<std::string>{"changed"}));
  EXPECT_EQ(Current(), 4);
  EXPECT_EQ(link.ActiveRecord(), 2);
  EXPECT_EQ(Window(), (std::vector<int>{1, 2, 4, 5, 6}));
  EXPECT_EQ(ds->RecordCount(), 19);

  // Record 20 has no successor, so 19 becomes current. The window is refilled from the front, 15
  // to 19, to keep all five rows in use.
  ds->Last();
  ds->Delete();
  EXPECT_EQ(Current(), 19);
  EXPECT_EQ(Window(), (std::vector<int>{15, 16, 17, 18, 19}));
  EXPECT_EQ(link.RecordCount(), 5);
}

TEST_F(Numbers, InsertShowsTheNewRecordInPlaceUntilPostedOrCancelled) {
  ds->MoveBy(2);
  link.Clear();
  // The blank record takes row 2, where record 3 stood, and pushes the later ones down. The link's
  // count stays 5 because the window was already full.
  ds->Insert();
  EXPECT_EQ(ds->State(), dsInsert);
  EXPECT_EQ(link.Log, (std::vector<std::string>{"editing", "changed"}));
  EXPECT_EQ(link.ActiveRecord(), 2);
  EXPECT_TRUE(ds->FieldByName("n")->IsNull());
  EXPECT_EQ(link.RecordCount(), 5);

  ds->Cancel();
  EXPECT_EQ(Current(), 3);
  EXPECT_EQ(Window(), (std::vector<int>{1, 2, 3, 4, 5}));

  // Cancel went back to record 3, so this insertion goes in front of it: 99 becomes the third
  // record, 3 moves to fourth place and 5 drops out of the window.
  ds->Insert();
  ds->FieldByName("n")->SetAsInteger(99);
  ds->Post();
  EXPECT_EQ(Window(), (std::vector<int>{1, 2, 99, 3, 4}));
  EXPECT_EQ(ds->RecNo(), 3);
  EXPECT_EQ(ds->RecordCount(), 21);

  // An insertion without a change is dropped when the user moves on.
  ds->Insert();
  // Moving on ends the insert state without posting the untouched record, so the count stays at
  // 21.
  ds->Next();
  EXPECT_EQ(ds->State(), dsBrowse);
  EXPECT_EQ(ds->RecordCount(), 21);
}

TEST_F(Numbers, DisabledControlsHearOneChangeAtTheEnd) {
  ds->DisableControls();
  EXPECT_TRUE(ds->ControlsDisabled());
  ds->Next();
  ds->Last();
  ds->EnableControls();
  // Next and Last leave no entries of their own. The single change comes after the last
  // disabled-state event, and by then the window can be read around record 20.
  EXPECT_EQ(link.Log, (std::vector<std::string>{"disabled-state 0", "disabled-state 1", "changed"}));
  EXPECT_EQ(Window(), (std::vector<int>{16, 17, 18, 19, 20}));
}

TEST_F(Numbers, BookmarksAndRecNo) {
  ds->MoveBy(9);
  const TBookmark b = ds->Bookmark();
  ds->First();
  const TBookmark first = ds->Bookmark();
  // The sign gives the order of the records: record 1 lies before record 10, so the result is
  // negative.
  EXPECT_LT(ds->CompareBookmarks(first, b), 0);
  EXPECT_EQ(ds->CompareBookmarks(b, b), 0);
  ds->GotoBookmark(b);
  EXPECT_EQ(Current(), 10);
  EXPECT_TRUE(ds->BookmarkValid(b));
  // Deleting the record invalidates its bookmark. Going to it then throws instead of settling on a
  // neighbouring record.
  ds->Delete();
  EXPECT_FALSE(ds->BookmarkValid(b));
  EXPECT_THROW(ds->GotoBookmark(b), EDatabaseError);

  // Record numbers count the records still present, from 1. With 10 deleted, number 10 holds the
  // value 11 and number 15 holds 16.
  ds->SetRecNo(15);
  EXPECT_EQ(Current(), 16);  // record 10 is gone
  ds->SetRecNo(2);
  EXPECT_EQ(ds->RecNo(), 2);
}

TEST_F(Numbers, ClosingTellsTheLinkAndFieldsGo) {
  // Closing gives one "inactive" and no "changed". The link stays attached to its source but
  // reports an empty window.
  ds->Close();
  EXPECT_EQ(link.Log, (std::vector<std::string>{"inactive"}));
  EXPECT_FALSE(link.Active());
  EXPECT_EQ(link.RecordCount(), 0);
}

// --- Fields

struct Typed : ::testing::Test {
  TClientDataSet* ds = new TClientDataSet(nullptr);
  void SetUp() override {
    ds->SetName("typed");
    ds->FieldDefs()->Add("i", ftInteger);
    ds->FieldDefs()->Add("f", ftFloat);
    ds->FieldDefs()->Add("c", ftCurrency);
    ds->FieldDefs()->Add("b", ftBoolean);
    ds->FieldDefs()->Add("d", ftDateTime);
    ds->FieldDefs()->Add("m", ftMemo);
    ds->FieldDefs()->Add("g", ftGraphic);
    ds->FieldDefs()->Add("s", ftString, 10);
    ds->CreateDataSet();
  }
  void TearDown() override { ds->Free(); }
};

TEST_F(Typed, DisplayTextOfEachKind) {
  ds->Append();
  ds->FieldByName("i")->SetAsInteger(12345);
  ds->FieldByName("f")->SetAsFloat(1.0 / 3);
  ds->FieldByName("c")->SetAsFloat(12.5);
  ds->FieldByName("b")->SetAsBoolean(true);
  ds->FieldByName("d")->SetAsDateTime(EncodeDate(2024, 3, 5));
  ds->FieldByName("m")->SetAsString("long text");
  ds->FieldByName("g")->SetAsString(AnsiString("\x89PNG", 4));
  ds->Post();
  // The first record holds a value in each field under test and the last holds nulls, so First and
  // Last in the loop below choose between the two expected texts.
  ds->Append();  // a record of nulls
  ds->Post();
  ds->First();

  // For a memo or graphic the display text tells only whether there is content: capitals when
  // there is, mixed case when null. The content itself comes from AsString.
  struct Case {
    const char* field;
    const char* text;
    const char* nullText;
  };
  const Case cases[] = {
      {"i", "12345", ""},
      {"f", "0.333333333333333", ""},
      {"c", "￥12.50", ""},
      {"b", "True", ""},
      {"d", "2024-3-5", ""},
      {"m", "(MEMO)", "(Memo)"},
      {"g", "(GRAPHIC)", "(Graphic)"},
  };
  for (const Case& c : cases) {
    ds->First();
    EXPECT_EQ(ds->FieldByName(c.field)->DisplayText(), c.text) << c.field;
    ds->Last();
    EXPECT_EQ(ds->FieldByName(c.field)->DisplayText(), c.nullText) << c.field;
  }
  ds->First();
  EXPECT_EQ(ds->FieldByName("m")->AsString(), "long text");
  EXPECT_EQ(ds->FieldByName("c")->Text(), "12.50");  // edit text has no currency sign

  static_cast<TNumericField*>(ds->FieldByName("i"))->SetDisplayFormat("#,##0");
  EXPECT_EQ(ds->FieldByName("i")->DisplayText(), "12,345");
  EXPECT_EQ(ds->FieldByName("i")->Text(), "12,345");  // editing uses DisplayFormat without an EditFormat
  // Once set, the edit format governs Text alone, so 12345 loses its separator there while the
  // display format remains in place.
  static_cast<TNumericField*>(ds->FieldByName("i"))->SetEditFormat("0");
  EXPECT_EQ(ds->FieldByName("i")->Text(), "12345");
  // The part before the semicolon stands for true and the part after it for false. SetText accepts
  // the same words, so what is displayed can also be typed back.
  static_cast<TBooleanField*>(ds->FieldByName("b"))->SetDisplayValues("是;否");
  EXPECT_EQ(ds->FieldByName("b")->DisplayText(), "是");
  ds->Edit();
  ds->FieldByName("b")->SetText("否");
  EXPECT_FALSE(ds->FieldByName("b")->AsBoolean());
  ds->Cancel();

  // OnGetText takes over the display text.
  ds->FieldByName("i")->OnGetText = [](TField* f, AnsiString& t, bool display) {
    // The flag separates the two uses: DisplayText passes true and gets "#12345". The handler
    // reads AsString because DisplayText would call the handler again.
    t = display ? "#" + f->AsString() : f->AsString();
  };
  EXPECT_EQ(ds->FieldByName("i")->DisplayText(), "#12345");
}

TEST_F(Typed, ConversionsAndRefusals) {
  ds->Append();
  TField* i = ds->FieldByName("i");
  // Surrounding blanks are ignored, but "4x" below is refused rather than read as 4. An empty text
  // makes the field null, not 0.
  i->SetAsString(" 42 ");
  EXPECT_EQ(i->AsInteger(), 42);
  EXPECT_DOUBLE_EQ(i->AsFloat(), 42);
  i->SetAsString("");
  EXPECT_TRUE(i->IsNull());
  EXPECT_THROW(i->SetAsString("4x"), EDatabaseError);
  EXPECT_THROW(ds->FieldByName("b")->SetAsString("maybe"), EDatabaseError);
  ds->FieldByName("b")->SetAsString("f");
  EXPECT_FALSE(ds->FieldByName("b")->AsBoolean());
  // Shows that "f" stored a real false and did not merely leave the field null.
  EXPECT_FALSE(ds->FieldByName("b")->IsNull());
  ds->Cancel();

  // Cancel ended the append, so no record is open for changes. The field pointer itself remains
  // usable as long as the data set keeps its fields.
  EXPECT_THROW(i->SetAsInteger(1), EDatabaseError);  // not editing
  try {
    ds->FieldByName("nope");
    FAIL();
  } catch (EDatabaseError& e) {
    EXPECT_EQ(e.Message(), "typed: Field 'nope' not found");
  }
  // FindField answers null for an unknown name, where FieldByName throws with the data set's name
  // in front of the message.
  EXPECT_EQ(ds->FindField("NOPE"), nullptr);
  EXPECT_EQ(ds->FindField("I"), i);  // names compare without case

  EXPECT_EQ(i->Alignment(), taRightJustify);
  EXPECT_EQ(ds->FieldByName("s")->Alignment(), taLeftJustify);
  EXPECT_EQ(ds->FieldByName("s")->DisplayWidth(), 10);
  EXPECT_TRUE(i->IsValidChar('7'));
  EXPECT_FALSE(i->IsValidChar('a'));
  EXPECT_TRUE(ds->FieldByName("m")->IsBlob());
}

TEST(DataSetFields, RequiredFieldStopsThePost) {
  TClientDataSet* ds = new TClientDataSet(nullptr);
  // The final true marks the field as required.
  ds->FieldDefs()->Add("name", ftString, 20, true);
  ds->CreateDataSet();
  ds->Append();
  EXPECT_THROW(ds->Post(), EDatabaseError);
  // The refused Post leaves the insertion open, so the same record can be completed and posted
  // again.
  EXPECT_EQ(ds->State(), dsInsert);
  ds->FieldByName("name")->SetAsString("x");
  ds->Post();
  EXPECT_EQ(ds->RecordCount(), 1);
  ds->Free();
}

TEST(DataSetFields, CalculatedAndLookupFields) {
  TClientDataSet* groups = new TClientDataSet(nullptr);
  groups->FieldDefs()->Add("gid", ftInteger);
  groups->FieldDefs()->Add("gname", ftString, 20);
  groups->CreateDataSet();
  groups->AppendRecord({Variant(1), Variant("同事")});
  groups->AppendRecord({Variant(2), Variant("朋友")});

  TClientDataSet* people = new TClientDataSet(nullptr);
  // std::pair deduces its first type as const char* for both names. The two pairs therefore share
  // one type although the literals differ in length, as the list requires.
  for (auto [name, type] : {std::pair{"name", ftString}, std::pair{"gid", ftInteger}}) {
    TFieldDef* d = people->FieldDefs()->AddFieldDef();
    d->SetName(name);
    d->SetDataType(type);
  }
  // Persistent fields: the two data fields, a calculated one and a lookup one.
  for (int i = 0; i < people->FieldDefs()->Count(); ++i)
    people->FieldDefs()->Items(i)->CreateField(people)->SetDataSet(people);
  TStringField* calc = new TStringField(people);
  calc->SetFieldName("label");
  calc->SetFieldKind(fkCalculated);
  calc->SetDataSet(people);
  // Takes the person's gid, finds the record in groups with the same gid and shows its gname: 2
  // gives "朋友".
  TStringField* look = new TStringField(people);
  look->SetFieldName("group");
  look->SetFieldKind(fkLookup);
  look->SetKeyFields("gid");
  look->SetLookupDataSet(groups);
  look->SetLookupKeyFields("gid");
  look->SetLookupResultField("gname");
  look->SetDataSet(people);
  // The label is built from the lookup field, so the lookup has to be resolved before this handler
  // runs.
  people->OnCalcFields = [](TDataSet* d) {
    d->FieldByName("label")->SetAsString(d->FieldByName("name")->AsString() + "/" +
                                         d->FieldByName("group")->AsString());
  };
  people->CreateDataSet();
  EXPECT_FALSE(people->DefaultFields());
  people->AppendRecord({Variant("张三"), Variant(2)});
  EXPECT_EQ(people->FieldByName("group")->AsString(), "朋友");
  EXPECT_EQ(people->FieldByName("label")->AsString(), "张三/朋友");
  people->Edit();
  // Setting the key during the edit refreshes the dependent fields at once: gid 1 gives "同事" and
  // the label follows, without a Post.
  people->FieldByName("gid")->SetAsInteger(1);
  EXPECT_EQ(people->FieldByName("label")->AsString(), "张三/同事");
  people->Cancel();
  EXPECT_FALSE(people->FieldByName("label")->CanModify());
  // Freed before groups, because its lookup field refers to that data set.
  people->Free();
  groups->Free();
}

// --- Searching and filtering

struct People : ::testing::Test {
  TClientDataSet* ds = new TClientDataSet(nullptr);
  void SetUp() override {
    ds->FieldDefs()->Add("name", ftString, 20);
    ds->FieldDefs()->Add("grp", ftString, 20);
    ds->FieldDefs()->Add("age", ftInteger);
    ds->CreateDataSet();
    ds->AppendRecord({Variant("Tom"), Variant("同事"), Variant(30)});
    ds->AppendRecord({Variant("tommy"), Variant("朋友"), Variant(12)});
    ds->AppendRecord({Variant("张三"), Variant("同事"), Null()});
    ds->AppendRecord({Variant("张三丰"), Variant("朋友"), Variant(90)});
    ds->First();
  }
  void TearDown() override { ds->Free(); }
  std::vector<AnsiString> Names() {
    std::vector<AnsiString> r;
    // Visits just the records the current filter lets through and leaves the data set at its end,
    // so the caller's position is lost. No match gives an empty list.
    for (ds->First(); !ds->Eof(); ds->Next()) r.push_back(ds->FieldByName("name")->AsString());
    return r;
  }
};

TEST_F(People, LocateWithAndWithoutOptions) {
  // Starting from the last record shows that Locate also finds records lying before the current
  // one.
  ds->Last();
  EXPECT_TRUE(ds->Locate("name", Variant("TOMM"), {loCaseInsensitive, loPartialKey}));
  EXPECT_EQ(ds->FieldByName("name")->AsString(), "tommy");
  EXPECT_FALSE(ds->Locate("name", Variant("TOMM"), {loPartialKey}));
  EXPECT_EQ(ds->FieldByName("name")->AsString(), "tommy");  // a failed search stays put
  // Fails only if the search succeeds on a record other than "Tom". Without loPartialKey the key
  // "tom" must not stop at "tommy".
  EXPECT_FALSE(ds->Locate("name", Variant("tom"), {loCaseInsensitive}) && ds->FieldByName("name")->AsString() != "Tom");
  // "张三" begins both the third and the fourth name; the first in record order is taken.
  EXPECT_TRUE(ds->Locate("name", Variant("张三"), {loPartialKey}));
  EXPECT_EQ(ds->RecNo(), 3);
  // Several key fields need an array with one value for each, and all must agree: "tommy" has the
  // same group but age 12.
  EXPECT_TRUE(ds->Locate("grp;age", VarArrayOf({Variant("朋友"), Variant(90)}), {}));
  EXPECT_EQ(ds->FieldByName("name")->AsString(), "张三丰");
  EXPECT_TRUE(ds->Locate("age", Null(), {}));
  EXPECT_EQ(ds->FieldByName("name")->AsString(), "张三");
  EXPECT_TRUE(ds->Locate("age", Variant("12"), {}));
  EXPECT_EQ(ds->FieldByName("name")->AsString(), "tommy");

  EXPECT_EQ(VarToStr(ds->Lookup("age", Variant(30), "name")), "Tom");
  EXPECT_TRUE(ds->Lookup("age", Variant(31), "name").IsNull());
  Variant both = ds->FieldValues("name;age");
  // Bounds differing by 1 mean two elements, one for each field named.
  EXPECT_EQ(VarArrayHighBound(both, 1) - VarArrayLowBound(both, 1), 1);
}

TEST_F(People, FilterExpressions) {
  struct Case {
    const char* filter;
    std::vector<AnsiString> names;
  };
  // A star at the end of an "=" text matches any ending, so 'tom*' finds both names once case is
  // ignored. The null age of "张三" satisfies neither "age >= 50" nor "age < 20"; only IS NULL finds
  // it.
  const std::vector<Case> cases = {
      {"[grp] = '同事'", {"Tom", "张三"}},
      {"name = 'tom*'", {"Tom", "tommy"}},
      {"[name] Like '%三%' AND age >= 50", {"张三丰"}},
      {"age IS NULL OR age < 20", {"tommy", "张三"}},
      {"NOT (grp = '朋友')", {"Tom", "张三"}},
      {"( [grp] = '朋友' OR [grp] = '亲戚')", {"tommy", "张三丰"}},
      {"name Not Like 't%'", {"张三", "张三丰"}},
  };
  ds->SetFilterOptions({foCaseInsensitive});
  ds->SetFiltered(true);
  for (const Case& c : cases) {
    ds->SetFilter(c.filter);
    EXPECT_EQ(Names(), c.names) << c.filter;
  }
  // A malformed expression is refused as soon as it is set, not when records are read.
  EXPECT_THROW(ds->SetFilter("name = "), EDatabaseError);
  ds->SetFilter("");
  // With the text emptied, the handler alone decides. Ages 30 and 90 pass; 12 and the null age do
  // not.
  ds->SetOnFilterRecord([](TDataSet* d, bool& accept) { accept = d->FieldByName("age")->AsInteger() > 20; });
  EXPECT_EQ(Names(), (std::vector<AnsiString>{"Tom", "张三丰"}));
  // Switches off the handler's filtering as well, so all four records are seen again.
  ds->SetFiltered(false);
  EXPECT_EQ(Names().size(), 4u);
}

// The words the system's filter texts write for the operators read as the symbols do.
TEST_F(People, FilterTextsOfOperatorWords) {
  struct Case {
    const char* filter;
    std::vector<AnsiString> names;
  };
  // LIKE ignores case even without the option: 'tom%' also excludes "Tom". The two negations treat
  // the null age differently, since "不在...之间" lets "张三" through and "不包含" does not. "并且" both
  // joins conditions and separates the bounds of a range, and a doubled quote stands for one quote
  // inside a text.
  const std::vector<Case> cases = {
      {"([grp] 等于 '同事') AND ([age] 大于 10)", {"Tom"}},
      {"(age 小于等于 30) 并且 (name 不等于 'Tom')", {"tommy"}},
      {"(age 大于等于 90) 或者 (age 小于 13)", {"tommy", "张三丰"}},
      {"非 ((name 相似 '张%'))", {"Tom", "tommy"}},
      {"name 不相似 'tom%'", {"张三", "张三丰"}},
      {"age 在...之间 12 并且 30", {"Tom", "tommy"}},
      {"age 不在...之间 12 并且 30", {"张三", "张三丰"}},  // the negation of no answer
      {"age 包含 (12, 90)", {"tommy", "张三丰"}},
      {"age 不包含 (12, 90)", {"Tom"}},
      {"age 为 NULL", {"张三"}},
      {"age 不是 NULL", {"Tom", "tommy", "张三丰"}},
      {"age 等于 NULL", {"张三"}},
      {"age <> NULL", {"Tom", "tommy", "张三丰"}},
      {"age BETWEEN 20 AND 95", {"Tom", "张三丰"}},
      {"(name 等于 'O''Neil') OR (name 等于 'Tom')", {"Tom"}},
  };
  ds->SetFiltered(true);
  for (const Case& c : cases) {
    ds->SetFilter(c.filter);
    EXPECT_EQ(Names(), c.names) << c.filter;
  }
  // The bounds of a range must be joined by the word for "and"; the word for "or" is refused.
  EXPECT_THROW(ds->SetFilter("age 在...之间 1 或者 2"), EDatabaseError);
}

// Numbers as FloatToStr writes them: the exponent's sign was read as a token of its own,
// and a filter on 3E-10 was refused.
TEST_F(People, NumbersWithASignedExponent) {
  // The ages are 30, 12 and 90, so 3E+1 and 3000E-2 both mean 30 and 1.2E+1 means 12. A limit of
  // 9e+1 with "<" leaves out 90 itself, and the null age never passes a comparison.
  const struct Case {
    const char* filter;
    std::vector<AnsiString> names;
  } cases[] = {
      {"age > 1E-10", {"Tom", "tommy", "张三丰"}},
      {"age = 3E+1", {"Tom"}},
      {"age=3e1", {"Tom"}},
      {"age < 1.25e+1", {"tommy"}},
      {"age > -1E-10 AND age < 9e+1", {"Tom", "tommy"}},
      {"age 包含 (1.2E+1, 9.0E1)", {"tommy", "张三丰"}},
      {"age BETWEEN 1.2E+1 AND 3000E-2", {"Tom", "tommy"}},
  };
  ds->SetFiltered(true);
  for (const Case& c : cases) {
    ds->SetFilter(c.filter);
    EXPECT_EQ(Names(), c.names) << c.filter;
  }
  // An exponent needs at least one digit after at most one sign. Anything else must throw rather
  // than fall back to 3.
  for (const char* bad : {"age = 3E-", "age = 3E+", "age = 3E", "age = 3E+-1", "age = 3E--1"})
    EXPECT_THROW(ds->SetFilter(bad), EDatabaseError) << bad;
}

// A lead byte of the code page with no second byte after it took the quote, bracket or
// parenthesis that followed as its second byte: the filter was refused or read wrongly.
TEST_F(People, ALoneLeadByteIsOneCharacter) {
  // The fixture starts on the first record, so "Tom" is replaced by a name that ends in a single
  // lead byte.
  ds->Edit();
  ds->FieldByName("name")->SetAsString("x\xd3");
  ds->Post();
  // In each filter the byte stands right before a quote or a wildcard. The quote must still end
  // the text, and the last "%" must still match an empty rest.
  struct Case {
    const char* filter;
    std::vector<AnsiString> names;
  } cases[] = {
      {"name = 'x\xd3'", {"x\xd3"}},
      {"[name] = 'x\xd3' OR [name] = 'tommy'", {"x\xd3", "tommy"}},
      {"NOT (name <> 'x\xd3')", {"x\xd3"}},
      {"(name 相似 'x\xd3' OR name 相似 'x\xd3%')", {"x\xd3"}},
  };
  ds->SetFiltered(true);
  for (const Case& c : cases) {
    ds->SetFilter(c.filter);
    EXPECT_EQ(Names(), c.names) << c.filter;
  }
}

TEST(DataSources, FieldDataLinkFollowsItsField) {
  TClientDataSet* ds = new TClientDataSet(nullptr);
  ds->FieldDefs()->Add("name", ftString, 20);
  ds->CreateDataSet();
  ds->AppendRecord({Variant("a")});
  ds->AppendRecord({Variant("b")});
  TDataSource* src = new TDataSource(nullptr);
  src->SetDataSet(ds);
  TFieldDataLink link;
  AnsiString shown;
  int changes = 0;
  // Field() can be null while the link has no field to show, so the text is emptied in that case
  // instead of being read.
  link.OnDataChange = [&](TObject*) {
    ++changes;
    shown = link.Field() ? link.Field()->AsString() : AnsiString();
  };
  AnsiString typed;
  // Runs while a record is being posted and carries the pending text from the control into the
  // field.
  link.OnUpdateData = [&](TObject*) { link.Field()->SetAsString(typed); };
  link.SetFieldName("name");
  link.SetDataSource(src);
  EXPECT_EQ(shown, "b");
  ds->First();
  EXPECT_EQ(shown, "a");

  // A control that typed text writes it when the record is posted.
  EXPECT_TRUE(link.Edit());
  typed = "changed";
  // Marks the link as holding unsaved text, so that Post asks OnUpdateData for it. The flag is
  // cleared again once the text has been written.
  link.Modified();
  ds->Post();
  EXPECT_EQ(ds->FieldByName("name")->AsString(), "changed");
  EXPECT_FALSE(link.IsModified());

  // Disabling the source makes its link inactive although the data set stays open; enabling it
  // brings the link back.
  src->SetEnabled(false);
  EXPECT_FALSE(link.Active());
  src->SetEnabled(true);
  EXPECT_TRUE(link.Active());
  link.SetDataSource(nullptr);
  src->Free();
  ds->Free();
  EXPECT_GT(changes, 0);
}

// Every way of matching, tried: the answer the LIKE filter must keep giving.
bool LikeByTrial(const AnsiString& t, size_t ti, const AnsiString& p, size_t pi) {
  // An exhausted pattern matches only an exhausted text, so the whole text has to be covered.
  if (pi == p.size()) return ti == t.size();
  auto len = [](const AnsiString& s, size_t i) -> size_t {
    // A lead byte counts as two bytes only when another byte follows; at the very end it is a
    // character of one byte.
    return IsDBCSLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size() ? 2 : 1;
  };
  if (p[pi] == '%' || p[pi] == '*') {
    // Lets the wildcard swallow nothing, then one more character at a time, never stopping inside
    // a double-byte character. For "ab" and "%b" the rest "b" fails at 0 and matches at 1. The end
    // of the text is tried too before giving up, since the remaining pattern may match nothing.
    for (size_t k = ti;; k += len(t, k)) {
      if (LikeByTrial(t, k, p, pi + 1)) return true;
      if (k >= t.size()) return false;
    }
  }
  if (ti == t.size()) return false;
  const size_t tn = len(t, ti), pn = len(p, pi);
  // A single wildcard takes one character of either width, so the widths are compared only for
  // literal characters.
  if (p[pi] != '_' && p[pi] != '?') {
    if (tn != pn) return false;
    // Single bytes are compared without case, passed as unsigned because toupper is undefined for
    // negative values other than EOF. Double-byte characters must be identical, since their second
    // byte may look like a letter.
    if (pn == 1 ? toupper(static_cast<unsigned char>(p[pi])) != toupper(static_cast<unsigned char>(t[ti]))
                : p.compare(pi, 2, t, ti, 2) != 0)
      return false;
  }
  return LikeByTrial(t, ti + tn, p, pi + pn);
}

TEST(LikePattern, GivesTheAnswerOfTryingEveryWay) {
  // Short texts and patterns over letters of both cases, a double-byte character and
  // the wildcards, drawn the same way on every run.
  const char* const pieces[] = {"a", "A", "b", "张", "%", "_", "*", "?"};
  uint32_t seed = 12345;
  // The product wraps at 32 bits, and the upper half is used because the low bits of such a
  // generator repeat after short cycles.
  auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  for (int n = 0; n < 20000; ++n) {
    AnsiString t, p;
    // Draws 0 to 6 pieces, so empty texts occur as well. The text uses only the first four pieces,
    // which hold no wildcards; the pattern uses all eight.
    for (unsigned k = next() % 7; k > 0; --k) t += pieces[next() % 4];
    for (unsigned k = next() % 7; k > 0; --k) p += pieces[next() % 8];
    ASSERT_EQ(MatchLikePattern(t, p), LikeByTrial(t, 0, p, 0)) << "text " << t << " pattern " << p;
  }
  EXPECT_TRUE(MatchLikePattern("张三丰", "%三%"));
  // The text is three characters long. "张_" covers only two of them, while "张__" covers all three.
  EXPECT_FALSE(MatchLikePattern("张三丰", "张_"));
  EXPECT_TRUE(MatchLikePattern("张三丰", "张__"));
}

TEST(LikePattern, ManyWildcardsOverALongTextStayQuick) {
  // Trying every length of every % took 17 s for seven of them over 60 letters, and
  // far beyond the test's time for these.
  const AnsiString text(60, 'a');
  // The text has no "b", so the answer is no, which is the costly case for a matcher that tries
  // each split among the wildcards. Adding a "b" below turns the answer into yes.
  EXPECT_FALSE(MatchLikePattern(text, "%a%a%a%a%a%a%a%a%a%a%a%a%b"));
  EXPECT_TRUE(MatchLikePattern(text + "b", "%a%a%a%a%a%a%a%a%a%a%a%a%b"));
}

}  // namespace

namespace {

// A record read by position gives its stored values and texts through the fields, beside
// a current record in any state, which stays as it was: not moved, its edit open with the
// values set.
TEST(ReadRecordAt, ReadsTheStoredRecordAndLeavesTheCurrentOneAsItWas) {
  enum TOpen { kBrowse, kEdit, kInsert, kAppend };
  for (int n : {0, 1, 2, 3})
    for (TOpen open : {kBrowse, kEdit, kInsert, kAppend}) {
      // Without records there is none whose edit could be opened.
      if (open == kEdit && n == 0) continue;
      SCOPED_TRACE(std::to_string(n) + " records, open " + std::to_string(open));
      TClientDataSet* ds = new TClientDataSet(nullptr);
      ds->FieldDefs()->Add("n", ftInteger);
      ds->FieldDefs()->Add("c", ftCurrency);
      ds->CreateDataSet();
      // Each record gets its own amount, so a text taken from the wrong record would not compare
      // equal.
      for (int i = 1; i <= n; ++i) ds->AppendRecord({Variant(i), Variant(i + 0.25)});
      TField* number = ds->FieldByName("n");
      TField* money = ds->FieldByName("c");
      // The texts as the fields give them on each record in turn.
      std::vector<AnsiString> texts;
      for (ds->First(); !ds->Eof(); ds->Next()) texts.push_back(money->DisplayText());
      // Picks a middle record, for instance number 2 of 3, so that positions before, at and after
      // the current one are read.
      if (n > 0) ds->SetRecNo((n + 1) / 2);
      if (open == kEdit) ds->Edit();
      if (open == kInsert) ds->Insert();
      if (open == kAppend) ds->Append();
      // 100 lies outside the stored values 1 to 3. A read that picked up the pending value instead
      // of the stored one would show at once.
      if (open != kBrowse) number->SetAsInteger(100);
      const TDataSetState state = ds->State();
      const int recNo = ds->RecNo();
      // Positions count from 0, unlike RecNo, so -1 and n are the nearest ones outside the range.
      for (int i = -1; i <= n; ++i) {
        std::vector<Variant> read;
        // The same field objects give the requested record while the callback runs. With record 2
        // of 3 being edited, position 1 must read 2 here although the field gives 100 outside. For
        // a position out of range the callback must not run, so the list stays empty.
        const bool found = ds->ReadRecordAt(i, [&] {
          read = {number->Value(), Variant(money->DisplayText()), Variant(number->IsNull())};
        });
        EXPECT_EQ(found, i >= 0 && i < n) << "record " << i;
        if (!found) {
          EXPECT_TRUE(read.empty()) << "record " << i;
          continue;
        }
        EXPECT_EQ(read[0].AsInteger(), i + 1) << "record " << i;
        EXPECT_EQ(VarToStr(read[1]), texts[static_cast<size_t>(i)]) << "record " << i;
        EXPECT_FALSE(read[2].AsBoolean()) << "record " << i;
      }
      EXPECT_EQ(ds->State(), state);
      EXPECT_EQ(ds->RecNo(), recNo);
      // After the reads the fields are back on the current record: null in an empty data set when
      // browsing, otherwise the pending 100 in an open edit.
      if (open == kBrowse) EXPECT_EQ(number->IsNull(), n == 0);
      else EXPECT_EQ(number->AsInteger(), 100);
      EXPECT_EQ(ds->Modified(), open != kBrowse);
      ds->Free();
    }
}

}  // namespace
