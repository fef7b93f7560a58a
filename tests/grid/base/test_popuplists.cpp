// Drop-down lists: incremental search, height snapping, the MRU list box's scroll bar,
// the most-recently-used list, the field value list and the special row's cells.
#include "grid/base/popuplists.h"
#include "grid_fixture.h"

#include "platform/core/formres.h"

namespace gridtest {
namespace {

class PopupLists : public GridTest {
 protected:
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
  Tick(2500);
  Press(l, 'c');
  EXPECT_EQ(l->SearchText(), "c");
  EXPECT_EQ(l->ItemIndex(), 4);
  Press(l, '\b');
  EXPECT_TRUE(l->SearchText().empty());
  for (int i = 0; i < 40; ++i) Press(l, 'x');
  EXPECT_EQ(l->SearchText().size(), 32u) << "a 33rd character is ignored";
  EXPECT_FALSE(l->CanFocus());
}

TEST_F(PopupLists, BoundsSnapToWholeRows) {
  auto* l = Make<TPopupListboxEh>({"a", "b", "c"});
  const int row = l->ItemHeight(), border = l->BorderHeight();
  l->SetBounds(0, 0, 100, border + row * 5 / 2);
  EXPECT_EQ(l->Height(), border + 2 * row);
  EXPECT_EQ(l->VisibleRows(), 2);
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
  for (const char* s : {"a", "b", "c", "d"}) mru.RememberText(s);
  EXPECT_EQ(mru.Items()->Text(), "b\r\nc\r\nd\r\n");
  mru.RememberText("  ");
  EXPECT_EQ(mru.Items()->Count(), 3) << "a blank text is ignored";
  mru.Items()->Clear();
  mru.RememberText("X");
  mru.RememberText("y");
  mru.RememberText("x");
  EXPECT_EQ(mru.Items()->Text(), "y\r\nX\r\n") << "the existing item moves, keeping its case";
  mru.SetCaseSensitive(true);
  mru.RememberText("x");
  EXPECT_EQ(mru.Items()->Count(), 3);
  TStringList found;
  EXPECT_TRUE(mru.CollectMatches(&found, ""));
  EXPECT_EQ(found.Count(), 3) << "an empty text accepts every item";
  mru.SetCaseSensitive(false);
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

TEST_F(PopupLists, TheFieldValueListKeepsTheCurrentRecord) {
  auto* ds = new TClientDataSet(nullptr);
  ds->FieldDefs()->Add("g", ftString, 10);
  ds->CreateDataSet();
  for (const char* g : {"b", "a", "b", "c"}) ds->AppendRecord({Variant(AnsiString(g))});
  auto* src = new TDataSource(nullptr);
  src->SetDataSet(ds);
  ds->SetRecNo(2);
  auto* values = new TDatasetFieldValueListEh;
  values->ChangeDataSource(src);
  values->ChangeFieldName("g");
  EXPECT_EQ(values->Values()->Text(), "a\r\nb\r\nc\r\n");
  EXPECT_EQ(ds->RecNo(), 2) << "the walk leaves the user's record where it was";
  EXPECT_FALSE(values->Obsolete());
  ds->AppendRecord({Variant(AnsiString("d"))});
  EXPECT_TRUE(values->Obsolete());
  EXPECT_EQ(values->Values()->Count(), 4);
  values->ChangeFieldName("nosuch");
  EXPECT_EQ(values->Values()->Count(), 0);
  EXPECT_TRUE(values->Obsolete());
  values->Free();
  src->Free();
  ds->Free();
}

TEST_F(PopupLists, SpecialRowCellsAndStoredValue) {
  TStringList cells;
  SplitCellsText("a; b;\"c;d\"", &cells);
  ASSERT_EQ(cells.Count(), 3);
  EXPECT_EQ(cells.Strings(0), "a");
  EXPECT_EQ(cells.Strings(1), " b");
  EXPECT_EQ(cells.Strings(2), "c;d");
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
  EXPECT_TRUE(row.ColorAssigned());
  // A Null value is not written; another is.
  TSpecRowEh blank(nullptr);
  bool wrote = false;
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
