// Drop-down lists: incremental search, height snapping, the MRU list box's scroll bar,
// the most-recently-used list, the field value list and the special row's cells.
#include "grid/base/popuplists.h"
#include "grid_fixture.h"

#include "platform/core/formres.h"

#include <algorithm>
#include <random>
#include <set>

namespace gridtest {
namespace {

// Tests the drop-down list boxes as live windows, and the stores behind them as plain objects.
// Window tests go through Make, which puts one list on a new form, and then use keys, clock ticks,
// bounds and messages. The others build their object on the stack or free it themselves. Two of
// them change the most-recently-used list from inside its own matching callback, first with fixed
// cases and then with random ones, to pin down what a match may offer when the list changes under
// it.
class PopupLists : public GridTest {
 protected:
  // Points the fixture's form at a new, shown form and fills the list before showing it. The form
  // is passed as the list's owner, so tests do not free the list they get back.
  template <class T>
  T* Make(std::initializer_list<const char*> items) {
    form = new TForm(Application);
    form->SetBounds(100, 100, 300, 300);
    form->Show();
    auto* l = new T(form);
    l->SetParent(form);
    for (const char* s : items) l->Items()->Add(s);
    l->Show();
    Pump();
    return l;
  }
  // The message is sent to the list's own window, so the list needs no focus. The cast through
  // unsigned char keeps a character above 127 from being sign-extended into a huge WPARAM.
  static void Press(TWinControl* C, char Ch) {
    SendMessageA(C->Handle(), WM_CHAR, static_cast<WPARAM>(static_cast<unsigned char>(Ch)), 0);
    Pump();
  }
};

TEST_F(PopupLists, TypedLettersSearchTogetherWithinTwoSeconds) {
  auto* l = Make<TPopupListboxEh>({"apple", "abacus", "abc", "banana", "cherry", "cab"});
  Press(l, 'a');
  EXPECT_EQ(l->ItemIndex(), 0);
  Tick(1000);
  Press(l, 'b');
  EXPECT_EQ(l->SearchText(), "ab");
  EXPECT_EQ(l->ItemIndex(), 1) << "the first item starting with ab";
  // 2500 is past the two seconds, so "c" starts a new search instead of making "abc". It finds
  // "cherry" at 4, before "cab" at 5.
  Tick(2500);
  Press(l, 'c');
  EXPECT_EQ(l->SearchText(), "c");
  EXPECT_EQ(l->ItemIndex(), 4);
  Press(l, '\b');
  EXPECT_TRUE(l->SearchText().empty());
  // No time passes between these presses, so all forty belong to one search and only the length
  // limit can stop it at 32.
  for (int i = 0; i < 40; ++i) Press(l, 'x');
  EXPECT_EQ(l->SearchText().size(), 32u) << "a 33rd character is ignored";
  EXPECT_FALSE(l->CanFocus());
}

TEST_F(PopupLists, BoundsSnapToWholeRows) {
  auto* l = Make<TPopupListboxEh>({"a", "b", "c"});
  const int row = l->ItemHeight(), border = l->BorderHeight();
  // Asks for two and a half rows. With rows of 16 that is 40, which is cut down to 32, never
  // rounded up.
  l->SetBounds(0, 0, 100, border + row * 5 / 2);
  EXPECT_EQ(l->Height(), border + 2 * row);
  EXPECT_EQ(l->VisibleRows(), 2);
  // A count of zero still leaves one row, so the list cannot shrink to nothing but its border.
  l->FitHeightToRows(0);
  EXPECT_EQ(l->Height(), border + row);
  EXPECT_EQ(l->SizeGrip()->Left(), l->ClientWidth() - l->SizeGrip()->Width()) << "the grip follows";
  // The side message sends the grip to the corner away from the control.
  SendMessageA(l->Handle(), WM_DROPDOWNSIDE_EH, 0, 0);
  EXPECT_EQ(l->SizeGrip()->GripCorner(), 3);
  SendMessageA(l->Handle(), WM_DROPDOWNSIDE_EH, 2, 0);
  EXPECT_EQ(l->SizeGrip()->GripCorner(), 0);
}

TEST_F(PopupLists, TheMRUScrollBarShowsOnlyWhenRowsAreHidden) {
  auto* l = Make<TMRUListboxEh>({});
  for (int i = 0; i < 10; ++i) l->Items()->Add(AnsiString("item") + IntToStr(i));
  l->FitHeightToRows(4);
  l->LayoutScrollBar();
  EXPECT_TRUE(l->ScrollBar()->Visible());
  // The page is the four visible rows and the maximum is the last item's index, 9, not the last
  // possible top row, 6.
  EXPECT_EQ(l->ScrollBar()->PageSize(), 4);
  EXPECT_EQ(l->ScrollBar()->Max(), 9);
  EXPECT_FALSE(l->SizeGrip()->TriangleShape()) << "square beside the bar";
  EXPECT_EQ(l->ScrollBar()->Left(), l->ClientWidth() - l->ScrollBar()->Width());
  l->FitHeightToRows(12);
  l->LayoutScrollBar();
  EXPECT_FALSE(l->ScrollBar()->Visible());
  EXPECT_TRUE(l->SizeGrip()->TriangleShape());
}

TEST_F(PopupLists, TheMRUListRemembersTrimsAndFilters) {
  TMRUListEh mru(nullptr);
  mru.SetLimit(3);
  // New texts go to the end and the limit of 3 drops the oldest from the front, so "a" is the one
  // lost.
  for (const char* s : {"a", "b", "c", "d"}) mru.RememberText(s);
  EXPECT_EQ(mru.Items()->Text(), "b\r\nc\r\nd\r\n");
  mru.RememberText("  ");
  EXPECT_EQ(mru.Items()->Count(), 3) << "a blank text is ignored";
  mru.Items()->Clear();
  mru.RememberText("X");
  mru.RememberText("y");
  mru.RememberText("x");
  EXPECT_EQ(mru.Items()->Text(), "y\r\nX\r\n") << "the existing item moves, keeping its case";
  // With case now counting, "x" no longer matches "X" and becomes a third item.
  mru.SetCaseSensitive(true);
  mru.RememberText("x");
  EXPECT_EQ(mru.Items()->Count(), 3);
  TStringList found;
  EXPECT_TRUE(mru.CollectMatches(&found, ""));
  EXPECT_EQ(found.Count(), 3) << "an empty text accepts every item";
  mru.SetCaseSensitive(false);
  // The same result list is passed again and ends with only the two new matches, so the three from
  // the call before are gone.
  EXPECT_TRUE(mru.CollectMatches(&found, "X"));
  EXPECT_EQ(found.Text(), "X\r\nx\r\n");
  // Assign copies all but AutoAdd.
  TMRUListEh copy(nullptr);
  copy.SetAutoAdd(false);
  mru.SetActive(true);
  copy.Assign(&mru);
  EXPECT_TRUE(copy.Active());
  EXPECT_FALSE(copy.AutoAdd());
  EXPECT_EQ(copy.Limit(), 3);
  EXPECT_EQ(copy.Items()->Count(), 3);
}

// Before: a match that deleted an item made the walk skip the item after it and offer the
// deleted one; a clear still offered the items matched before it, and items added were
// matched and offered.
TEST_F(PopupLists, TheMRUMatchOffersTheItemsAsTheyStoodLessThoseThatLeft) {
  struct TCase {
    const char* Name;
    std::function<void(TStrings*)> Change;  // made while the item "a2" is matched
    const char* Offered;
  };
  // The list starts as a0, a1, b, a2, a3, a4, and "b" is never accepted. An item accepted earlier
  // is withdrawn if it is deleted later, as with a1. A rename counts as a3 leaving and a9 being
  // added, so neither is offered.
  const TCase cases[] = {
      {"changes nothing", [](TStrings*) {}, "a0,a1,a2,a3,a4"},
      {"deletes the item matched", [](TStrings* s) { s->Delete(s->IndexOf("a2")); }, "a0,a1,a3,a4"},
      {"deletes a later item", [](TStrings* s) { s->Delete(s->IndexOf("a3")); }, "a0,a1,a2,a4"},
      {"deletes an earlier item", [](TStrings* s) { s->Delete(s->IndexOf("a1")); }, "a0,a2,a3,a4"},
      {"adds past the list's capacity",
       [](TStrings* s) {
         // So many additions make the list's storage grow in the middle of the match. Their names
         // also start with "a", so one that was matched by mistake would show up in the result.
         for (int i = 0; i < 100; ++i) s->Add("a-new" + IntToStr(i));
       },
       "a0,a1,a2,a3,a4"},
      {"clears", [](TStrings* s) { s->Clear(); }, ""},
      {"moves the item matched last", [](TStrings* s) { s->Move(s->IndexOf("a2"), s->Count() - 1); }, "a0,a1,a2,a3,a4"},
      {"renames a later item", [](TStrings* s) { s->SetStrings(s->IndexOf("a3"), "a9"); }, "a0,a1,a2,a4"},
  };
  // The two ways a match calls out: an editor's own rule, or the filter event after the
  // list's own comparison.
  for (bool editorRule : {true, false})
    for (const TCase& c : cases) {
      SCOPED_TRACE(std::string(editorRule ? "OnMatchItem " : "OnFilterItem ") + c.Name);
      TMRUListEh mru(nullptr);
      mru.SetStopWhenKeyQueued(false);
      for (const char* s : {"a0", "a1", "b", "a2", "a3", "a4"}) mru.RememberText(s);
      int calls = 0;
      // The item matched, told by the filter event only through the order of the calls.
      auto matched = [&](const AnsiString& AItem) {
        // The count is 0 at a0, 1 at a1, 2 at b and 3 at a2, so the change falls on a2 only if the
        // refused "b" is passed to the callback as well.
        if (calls++ == 3) c.Change(mru.Items());
        return AItem.substr(0, 1) == "a";
      };
      if (editorRule) {
        mru.OnMatchItem = [&](const AnsiString& item, bool& accept) { accept = matched(item); };
      } else {
        // This event gets no item text, but accept arrives holding the list's own verdict. It is
        // saved and put back, because matched is called here only to count and to make the change.
        mru.OnFilterItem = [&](TObject*, bool& accept) {
          const bool a = accept;
          matched("");
          accept = a;
        };
      }
      TStringList found;
      EXPECT_TRUE(mru.CollectMatches(&found, "a"));
      EXPECT_EQ(found.CommaText(), c.Offered);
    }
}

// Seeded random changes at every match, checked against what the walk promises: an item
// offered was listed when the match began and still is, in that order, and accepted; no
// item that stayed listed throughout and was accepted is left out; no item added meanwhile
// is matched.
TEST_F(PopupLists, TheMRUMatchKeepsItsPromisesWhateverTheMatchChanges) {
  for (unsigned seed = 1; seed <= 200; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    // Gives 0 to n - 1. Raising n to at least 1 avoids a division by zero, so below(0) is 0.
    auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(std::max(n, 1))); };
    TMRUListEh mru(nullptr);
    mru.SetStopWhenKeyQueued(false);
    // High enough that the limit trims nothing: a list starts with at most 104 items, and any item
    // lost must have been removed by the callback.
    mru.SetLimit(1000);
    const int count = below(2) ? below(4) : 95 + below(10);  // small, or around the queue's step of 100
    std::vector<AnsiString> start;
    for (int i = 0; i < count; ++i) start.push_back("t" + IntToStr(i));
    mru.Items()->AddStrings(start);
    std::set<AnsiString> everLeft, asked;
    // Judges by the last character's code, which is even for even digits: "t12" is accepted and
    // "t13" refused. Names are never empty here, which back() needs.
    auto accepts = [](const AnsiString& s) { return s.back() % 2 == 0; };
    int added = 0;
    mru.OnMatchItem = [&](const AnsiString& item, bool& accept) {
      asked.insert(item);
      accept = accepts(item);
      TStrings* s = mru.Items();
      // Values 4 to 7 change nothing, so about half the matches leave the list alone. A clear
      // needs a 3 and then a 1 in 20 chance, about 1 in 160, or few lists would last long enough
      // to test the rest.
      switch (below(8)) {
        case 0:
          if (s->Count() > 0) {
            const int i = below(s->Count());
            // The name is noted before the deletion, since afterwards the index belongs to another
            // item or to none.
            everLeft.insert(s->Strings(i));
            s->Delete(i);
          }
          break;
        case 1: s->Add("new" + IntToStr(added++)); break;
        case 2:
          if (s->Count() > 1) s->Move(below(s->Count()), below(s->Count()));
          break;
        case 3:
          if (below(20) == 0) {
            for (int i = 0; i < s->Count(); ++i) everLeft.insert(s->Strings(i));
            s->Clear();
          }
          break;
        default: break;
      }
    };
    TStringList found;
    ASSERT_TRUE(mru.CollectMatches(&found, ""));
    const std::vector<AnsiString> offered = found.ToVector();
    const std::vector<AnsiString> now = mru.Items()->ToVector();
    // This position only moves forward and is not reset between items. If t4 were offered and then
    // t2, the search for t2 would start at t4, run off the end and fail the assertion. A name that
    // was never in the starting list fails the same way.
    size_t at = 0;
    for (const AnsiString& o : offered) {
      while (at < start.size() && start[at] != o) ++at;
      ASSERT_LT(at, start.size()) << o << " offered out of the starting order";
      EXPECT_TRUE(accepts(o));
      EXPECT_NE(std::find(now.begin(), now.end(), o), now.end()) << o << " offered after it left";
    }
    for (const AnsiString& s : start) {
      // An item that left at any time, or that the rule refuses, may be missing. Every other
      // starting item has to be offered, even if it was moved.
      if (everLeft.count(s) || !accepts(s)) continue;
      EXPECT_NE(std::find(offered.begin(), offered.end(), s), offered.end()) << s << " left out";
    }
    // This looks at the items asked about, not those offered, because an added item with an odd
    // last digit would be refused and leave no trace in the result.
    for (const AnsiString& a : asked) EXPECT_NE(a.substr(0, 3), "new") << a << " added meanwhile was matched";
  }
}

TEST_F(PopupLists, TheFieldValueListKeepsTheCurrentRecord) {
  auto* ds = new TClientDataSet(nullptr);
  ds->FieldDefs()->Add("g", ftString, 10);
  ds->CreateDataSet();
  for (const char* g : {"b", "a", "b", "c"}) ds->AppendRecord({Variant(AnsiString(g))});
  auto* src = new TDataSource(nullptr);
  src->SetDataSet(ds);
  // The current record is neither the first nor the last, so a walk that did not restore it would
  // show.
  ds->SetRecNo(2);
  auto* values = new TDatasetFieldValueListEh;
  values->ChangeDataSource(src);
  values->ChangeFieldName("g");
  EXPECT_EQ(values->Values()->Text(), "a\r\nb\r\nc\r\n");
  EXPECT_EQ(ds->RecNo(), 2) << "the walk leaves the user's record where it was";
  EXPECT_FALSE(values->Obsolete());
  ds->AppendRecord({Variant(AnsiString("d"))});
  EXPECT_TRUE(values->Obsolete());
  // Reading Values() rebuilds the obsolete list, so the appended "d" is now counted.
  EXPECT_EQ(values->Values()->Count(), 4);
  values->ChangeFieldName("nosuch");
  EXPECT_EQ(values->Values()->Count(), 0);
  // With a field that does not exist the list reads as empty and stays obsolete, even though
  // Values() has just been called.
  EXPECT_TRUE(values->Obsolete());
  // Freed in the reverse of the order they were linked, so each goes while the object it refers to
  // still exists.
  values->Free();
  src->Free();
  ds->Free();
}

TEST_F(PopupLists, SpecialRowCellsAndStoredValue) {
  TStringList cells;
  // A semicolon inside quotes does not separate cells, and the blank after a separator is kept as
  // part of the cell.
  SplitCellsText("a; b;\"c;d\"", &cells);
  ASSERT_EQ(cells.Count(), 3);
  EXPECT_EQ(cells.Strings(0), "a");
  EXPECT_EQ(cells.Strings(1), " b");
  EXPECT_EQ(cells.Strings(2), "c;d");
  // A doubled quote inside a quoted cell stands for one quote. The list is reused and the new
  // cells replace the old ones.
  SplitCellsText("\"say \"\"hi\"\"\";x", &cells);
  EXPECT_EQ(cells.Strings(0), "say \"hi\"");
  TSpecRowEh row(nullptr);
  row.SetCellsText("one;two");
  EXPECT_EQ(row.CellTextByIndex(1), "two");
  EXPECT_EQ(row.CellTextByIndex(2), "");
  TEventCounter changes;
  row.OnChanged = TNotifyEvent(&changes, &TEventCounter::Hit);
  TSpecRowEh other(nullptr);
  other.SetVisible(true);
  other.SetValue(Variant(5));
  row.Assign(&other);
  EXPECT_EQ(changes.count, 1) << "one report for the whole copy";
  // The copy marks the colour as assigned, although the test sets no colour on either row.
  EXPECT_TRUE(row.ColorAssigned());
  // A Null value is not written; another is.
  TSpecRowEh blank(nullptr);
  bool wrote = false;
  // A filer that stores nothing. It only keeps the HasData flag that the row passes for "Value",
  // which tells whether that value would be written.
  struct TProbe : TFiler {
    bool* wrote;
    void DefineProperty(const std::string& Name, TReaderProc, TWriterProc, bool HasData) override {
      if (Name == "Value") *wrote = HasData;
    }
    void DefineBinaryProperty(const std::string&, TStreamProc, TStreamProc, bool) override {}
  } probe;
  probe.wrote = &wrote;
  blank.DefineProperties(&probe);
  EXPECT_FALSE(wrote);
  other.DefineProperties(&probe);
  EXPECT_TRUE(wrote);
}

}  // namespace
}  // namespace gridtest
