// The title filter on a real SQLite table: column filters applied locally and through
// statement rewriting select the same rows, whatever the user types; the drop-down
// under an in-title filter button lists commands and the column's values with check
// boxes; the column filter model (value kinds, pick and lookup lists, failed texts); and
// the indicator-title menu with its column and edit-action items.
#include "tests/support/grid/filter_fixture.h"

#include "grid/base/popuplists.h"
#include "grid/dbgrid/filtereditor.h"
#include "grid/services/filteritems.h"
#include "grid/services/gridlibado.h"
#include "grid/services/indicatormenu.h"
#include "platform/core/owned.h"
#include "platform/vcl/menus.h"
#include "platform/win/clock.h"
#include "tests/support/grid/grid_access.h"

#include <set>
#include <vector>

namespace dbgridtest {
namespace {

TEST_F(TitleFilter, LocalAndStatementFiltersSelectTheSameRows) {
  OpenPeople();
  const struct {
    const char* field;
    const char* text;
    Names expected;
  } cases[] = {
      {"分组", "= 同事", {"张三", "王五"}},
      {"分组", "同事", {"张三", "王五"}},
      {"姓名", "~ '张%'", {"张三", "张伟"}},
      {"年龄", "> 26 AND < 40", {"张三", "王五", "张伟"}},
      {"年龄", "< 26 OR > 40", {"李四", "Tom"}},
      {"年龄", "=Null", {"O'Brien"}},
      {"年龄", "<>Null", {"张三", "李四", "Tom", "王五", "张伟"}},
      {"年龄", "In (25,41)", {"李四", "Tom"}},
      {"姓名", "In ('O''Brien','Tom')", {"Tom", "O'Brien"}},
      {"姓名", "O'Brien", {"O'Brien"}},
      {"分组", "!In (同事,朋友)", {"Tom", "张伟"}},
      // a list after OR, joined into one statement
      {"分组", "同事 OR 朋友,家人", {"张三", "李四", "O'Brien", "王五", "张伟"}},
      {"号码1", "~ '%0000'", {"李四", "O'Brien"}},
      {"号码1", "!~ '13%'", {"李四", "Tom", "O'Brien"}},
      {"姓名", "= '''; drop table book; --'", {}},
      {"姓名", "= 'x'') OR (''1''=''1'", {}},
      {"姓名", "", {"张三", "李四", "Tom", "O'Brien", "王五", "张伟"}},
  };
  for (bool local : {false, true}) {
    grid->STFilter()->SetLocal(local);
    for (const auto& c : cases) {
      grid->ClearFilter();
      Filter(c.field)->SetFilterText(c.text);
      grid->ApplyFilter();
      EXPECT_EQ(Shown(), c.expected) << (local ? "local " : "statement ") << c.field << " " << c.text;
    }
    qry->SetFiltered(false);
  }
  EXPECT_EQ(TableRows(), 6) << "the table is whole";
  // Two columns filter together.
  grid->ClearFilter();
  grid->STFilter()->SetLocal(false);
  Filter("分组")->SetFilterText("朋友");
  Filter("年龄")->SetFilterText("> 20");
  grid->ApplyFilter();
  EXPECT_EQ(Shown(), (Names{"李四"}));
  EXPECT_EQ(qry->SQL()->Strings(1), "/*FILTER*/ ( 分组 LIKE '朋友' AND  年龄 > 20 )");
}

TEST_F(TitleFilter, ATextTheLanguageRejectsChangesNothing) {
  OpenPeople();
  TSTColumnFilterEh* f = Filter("年龄");
  f->SetFilterText("> 30");
  for (const char* bad : {"> 30 OR (", "In (1,2", "> abc", "'open"}) {
    EXPECT_THROW(f->SetFilterText(bad), Exception) << bad;
    EXPECT_EQ(f->FilterText(), "> 30") << bad;
    EXPECT_EQ(f->Expression.FirstOperator, 3) << bad;
    EXPECT_EQ(f->Expression.FirstOperand.AsDouble(), 30.0) << bad;
  }
  grid->ApplyFilter();
  EXPECT_EQ(Shown(), (Names{"王五", "Tom"}));
  EXPECT_EQ(f->GetExpressionAsText(), "> 30");
  // A conjunction left standing at the end filters by the one condition before it.
  f->SetFilterText("> 30 OR");
  grid->ApplyFilter();
  EXPECT_EQ(Shown(), (Names{"王五", "Tom"}));
  EXPECT_EQ(qry->SQL()->Strings(1), "/*FILTER*/ ( 年龄 > 30 )");
}

TEST_F(TitleFilter, TheColumnFilterModel) {
  OpenPeople();
  // Value kinds follow the field; a text column filters by like, a number by equality.
  Filter("姓名")->SetFilterText("Tom");
  EXPECT_EQ(Filter("姓名")->Expression.ValueKind, 1);
  EXPECT_EQ(Filter("姓名")->Expression.FirstOperator, 7);
  Filter("年龄")->SetFilterText("30");
  EXPECT_EQ(Filter("年龄")->Expression.ValueKind, 2);
  EXPECT_EQ(Filter("年龄")->Expression.FirstOperator, 1);

  // The centre's default operators give bare operands their meaning.
  grid->ClearFilter();
  GlobalGridCenter->DefaultSTFilterOperators[3] = 15;
  Filter("姓名")->SetFilterText("张");
  EXPECT_EQ(VarToStr(Filter("姓名")->Expression.FirstOperand), "%张%");
  grid->ApplyFilter();
  EXPECT_EQ(Shown(), (Names{"张三", "张伟"}));
  GlobalGridCenter->DefaultSTFilterOperators[3] = 0;

  // A column with a key list and a pick list filters by the keys of the picked texts.
  TColumnEh* group = Col("分组");
  group->KeyList()->SetText("同事\r\n朋友");
  group->PickList()->SetText("Colleague\r\nFriend");
  Filter("分组")->SetFilterText("=Friend");
  EXPECT_EQ(Filter("分组")->Expression.ValueKind, 1);
  EXPECT_EQ(VarToStr(Filter("分组")->Expression.FirstOperand), "朋友");
  grid->ClearFilter();
  Filter("分组")->SetFilterText("In (Colleague,Friend)");
  grid->ApplyFilter();
  EXPECT_EQ(Shown(), (Names{"张三", "李四", "O'Brien", "王五"}));

  // The grid's options: InstantApply follows Local until set; copying grid filters
  // leaves Location and InstantApply alone.
  TSTDBGridEhFilter* g = grid->STFilter();
  EXPECT_FALSE(g->InstantApply());
  g->SetLocal(true);
  EXPECT_TRUE(g->InstantApply());
  g->SetInstantApply(false);
  g->SetLocal(false);
  g->SetLocal(true);
  EXPECT_FALSE(g->InstantApply());
  TSTDBGridEhFilter other(nullptr);
  other.SetVisible(true);
  other.SetLocation(stflInTitleFilterEh);
  other.SetInstantApply(true);
  g->Assign(&other);
  EXPECT_TRUE(g->Visible());
  EXPECT_FALSE(g->Local());
  EXPECT_EQ(g->Location(), stflUnderTitleFilterEh);
  EXPECT_FALSE(g->InstantApply());
}

TEST_F(TitleFilter, ALookupColumnFiltersByTheKeyOfWhatItShows) {
  OpenPeople();
  // 分组 here holds group names; the column shows and filters by them through ids.
  TSTColumnFilterEh* f = Filter("id");
  f->SetListSource(ListOf("select gid, gname from groups"));
  f->SetKeyField("gid");
  f->SetListField("gname");
  f->SetFilterText("='朋友'");
  EXPECT_EQ(f->Expression.FirstOperand.AsInteger(), 2);
  f->SetFilterText("In (同事,家人)");
  EXPECT_EQ(VarArrayHighBound(f->Expression.FirstOperand, 1), 1);
  EXPECT_EQ(f->Expression.FirstOperand[0].AsInteger(), 1);
  EXPECT_EQ(f->Expression.FirstOperand[1].AsInteger(), 3);
  grid->ApplyFilter();
  EXPECT_EQ(Shown(), (Names{"张三", "Tom"}));
  // A shown value without a key selects nothing rather than the empty keys.
  f->SetFilterText("='无此组'");
  EXPECT_TRUE(VarIsNull(f->Expression.FirstOperand));
  grid->ApplyFilter();
  EXPECT_EQ(Shown(), Names{});
  // The drop-down marks the entries of the keys the expression holds.
  f->SetFilterText("In (同事,朋友)");
  auto items = MakeOwned<TStringList>();
  for (const char* t : {"(All)", "同事", "家人", "朋友"}) items->AddObject(t, FilterDataItem);
  items->SetObjects(0, FilterSpecialItems[1]);
  f->CheckedStates.assign(4, false);
  f->MarkCheckedValues(items.get());
  EXPECT_EQ(f->CheckedStates, (std::vector<bool>{false, true, false, true}));
}

TEST_F(TitleFilter, TheInTitleDropDownListsCommandsAndCheckedValues) {
  OpenPeople();
  grid->STFilter()->SetVisible(true);
  grid->STFilter()->SetLocation(stflInTitleFilterEh);
  Filter("分组")->SetListSource(ListOf("select distinct 分组 from book"));
  Pump();
  ClickFilterButton("分组");
  ASSERT_TRUE(TDBGridEhTestAccess::FilterListShown(grid));
  EXPECT_EQ(TDBGridEhTestAccess::FilterListColumn(grid), Col("分组"));
  EXPECT_TRUE(IsWindowVisible(TDBGridEhTestAccess::FilterPopupList(grid)->Handle()));
  // Sorted distinct values, the empty one included, after the commands.
  const std::vector<AnsiString> expected = {
      "(Clear filter)", "(Apply filter)", "(Custom...)", "(All)", "(Not empty)", "(Empty)", "", "同事", "家人", "朋友"};
  std::vector<AnsiString> texts = ListTexts();
  ASSERT_EQ(texts.size(), expected.size());
  std::set<AnsiString> values(texts.begin() + 6, texts.end());
  EXPECT_EQ(values, (std::set<AnsiString>(expected.begin() + 6, expected.end())));
  auto indexOf = [&](const char* t) {
    for (size_t i = 0; i < texts.size(); ++i)
      if (texts[i] == t) return static_cast<int>(i);
    return -1;
  };

  // Clicking two values checks both and keeps the list open; the filter is not applied
  // until asked to.
  Click(ListEntry(indexOf("同事"), true));
  Pump();
  EXPECT_TRUE(TDBGridEhTestAccess::FilterListShown(grid));
  EXPECT_EQ(Filter("分组")->FilterText(), "='同事'");
  Click(ListEntry(indexOf("朋友"), true));
  Pump();
  EXPECT_TRUE(TDBGridEhTestAccess::FilterListShown(grid));
  EXPECT_EQ(Filter("分组")->FilterText(), "in ('朋友','同事')");
  EXPECT_EQ(Shown().size(), 6u);
  // Unchecking one leaves the other.
  Click(ListEntry(indexOf("同事"), true));
  Pump();
  EXPECT_EQ(Filter("分组")->FilterText(), "='朋友'");
  Click(ListEntry(indexOf("同事"), true));
  Pump();
  // "(Apply filter)" closes the list and applies.
  Click(ListEntry(indexOf("(Apply filter)")));
  Pump();
  EXPECT_FALSE(TDBGridEhTestAccess::FilterListShown(grid));
  EXPECT_EQ(Shown(), (Names{"张三", "李四", "O'Brien", "王五"}));

  // Opened again, the checked values are marked.
  ClickFilterButton("分组");
  ASSERT_TRUE(TDBGridEhTestAccess::FilterListShown(grid));
  const std::vector<bool>& checks = Filter("分组")->CheckedStates;
  EXPECT_TRUE(checks[static_cast<size_t>(indexOf("同事"))]);
  EXPECT_TRUE(checks[static_cast<size_t>(indexOf("朋友"))]);
  EXPECT_FALSE(checks[static_cast<size_t>(indexOf("家人"))]);
  // Esc closes without running anything.
  Key(VK_ESCAPE);
  Pump();
  EXPECT_FALSE(TDBGridEhTestAccess::FilterListShown(grid));
  EXPECT_EQ(Filter("分组")->FilterText(), "in ('朋友','同事')");

  // "(Empty)" only changes the text while filters are not applied instantly; "(Clear
  // filter)" always applies.
  ClickFilterButton("分组");
  Click(ListEntry(indexOf("(Empty)")));
  Pump();
  EXPECT_EQ(Filter("分组")->FilterText(), "=Null");
  EXPECT_EQ(Shown().size(), 4u);
  ClickFilterButton("分组");
  Click(ListEntry(indexOf("(Clear filter)")));
  Pump();
  EXPECT_EQ(Filter("分组")->FilterText(), "");
  EXPECT_EQ(Shown().size(), 6u);
}

// The filter row under the titles: a click in a filter cell shows the editor there, the
// typed text takes effect with Enter, the same rows locally and by statement.
TEST_F(TitleFilter, TypingUnderAColumnTitleAndPressingEnterFilters) {
  OpenPeople();
  grid->STFilter()->SetVisible(true);
  Pump();
  ASSERT_EQ(TDBGridEhTestAccess::FilterRowCount(grid), 1);
  std::vector<AnsiString> errors;
  Application->OnException = [&](TObject*, Exception* e) { errors.push_back(e->Message()); };
  auto done = Finally([] { Application->OnException = nullptr; });
  // The screen centre of a column's filter cell, clear of its drop-down button.
  auto filterCell = [&](const char* field) {
    const TRect r = ScreenCell(grid->DataToRawColumn(Col(field)->Index()), grid->GetTopDataOffset() - 1);
    return TPoint(r.Left + 10, (r.Top + r.Bottom) / 2);
  };
  auto typeFilter = [&](const char* field, const char8_t* text) {
    AdvanceClock(1000);
    Click(filterCell(field));
    Pump();
    ASSERT_TRUE(TDBGridEhTestAccess::InplaceFilterEditor(grid) &&
                TDBGridEhTestAccess::InplaceFilterEditor(grid)->Visible())
        << field;
    EXPECT_EQ(TDBGridEhTestAccess::FilterColumn(grid), Col(field)->Index());
    EXPECT_TRUE(TDBGridEhTestAccess::InplaceFilterEditor(grid)->Focused());
    Type(text);
    Key(VK_RETURN);
    Pump();
  };
  for (bool local : {false, true}) {
    SCOPED_TRACE(local ? "local" : "statement");
    grid->STFilter()->SetLocal(local);
    grid->ClearFilter();
    grid->ApplyFilter();
    typeFilter("分组", u8"同事");
    EXPECT_EQ(Filter("分组")->FilterText(), "同事");
    EXPECT_EQ(Shown(), (Names{"张三", "王五"}));
    // The editor stays over its cell, all its text selected, ready for the next text.
    TInplaceFilterEditEh* e = TDBGridEhTestAccess::InplaceFilterEditor(grid);
    EXPECT_TRUE(e->Visible());
    EXPECT_EQ(e->Text(), "同事");
    const TRect cell = grid->CellRect(grid->DataToRawColumn(Col("分组")->Index()), grid->GetTopDataOffset() - 1);
    EXPECT_EQ(e->Left(), cell.Left + 1);
    EXPECT_EQ(e->Top(), cell.Top);
    // A second column filters with the first; a quote in the text is only text.
    typeFilter("年龄", u8"> 26");
    EXPECT_EQ(Shown(), (Names{"张三", "王五"}));
    typeFilter("姓名", u8"O'Brien");
    EXPECT_EQ(Shown(), (Names{}));
    grid->ClearFilter();
    grid->ApplyFilter();
    EXPECT_EQ(Shown().size(), 6u);
    qry->SetFiltered(false);
  }
  EXPECT_EQ(TableRows(), 6);
  EXPECT_TRUE(errors.empty());

  // A text the language rejects is reported; the filter keeps what it had.
  typeFilter("年龄", u8"> 20");
  EXPECT_EQ(Shown(), (Names{"张三", "李四", "Tom", "王五", "张伟"}));
  TDBGridEhTestAccess::InplaceFilterEditor(grid)->SelectAll();
  Type(u8"> 5 AND (");
  Key(VK_RETURN);
  Pump();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "Incorrect expression: > 5 AND (");
  EXPECT_EQ(Filter("年龄")->FilterText(), "> 20");

  // A press in the data gives the input back to the grid.
  TDBGridEhTestAccess::InplaceFilterEditor(grid)->SetText("> 20");
  const TRect data = ScreenCell(grid->DataToRawColumn(0), grid->GetTopDataOffset() + 1);
  AdvanceClock(1000);
  Click(TPoint(data.Left + 5, (data.Top + data.Bottom) / 2));
  Pump();
  EXPECT_FALSE(TDBGridEhTestAccess::FilterEditorActive(grid));
  EXPECT_FALSE(TDBGridEhTestAccess::InplaceFilterEditor(grid)->Visible());
  EXPECT_TRUE(grid->Focused());
  // Up on the first record enters the filter row at the current column.
  qry->First();
  Key(VK_UP);
  Pump();
  EXPECT_TRUE(TDBGridEhTestAccess::FilterEditorActive(grid));
  EXPECT_TRUE(TDBGridEhTestAccess::InplaceFilterEditor(grid)->Visible());
  EXPECT_EQ(TDBGridEhTestAccess::FilterColumn(grid), grid->GetCurrentColumnIndex());

  // A column whose filter is hidden has no filter cell; the in-title location has no row.
  Col("号码1")->STFilter()->SetVisible(false);
  EXPECT_FALSE(TDBGridEhTestAccess::ColumnHasFilterCell(grid, Col("号码1")->Index()));
  grid->STFilter()->SetLocation(stflInTitleFilterEh);
  TDBGridEhTestAccess::HideFilterEditor(grid);
  TDBGridEhTestAccess::ShowFilterEditor(grid, Col("姓名")->Index());
  EXPECT_FALSE(TDBGridEhTestAccess::FilterEditorActive(grid));
  EXPECT_TRUE(errors.size() == 1u);
}

// The editor's drop-down lists the commands and the column's values with check boxes;
// a checked value filters.
TEST_F(TitleFilter, TheFilterRowsDropDownChecksValues) {
  OpenPeople();
  grid->STFilter()->SetVisible(true);
  grid->STFilter()->SetLocal(true);
  Filter("分组")->SetListSource(ListOf("select distinct 分组 from book"));
  Pump();
  TDBGridEhTestAccess::ShowFilterEditor(grid, Col("分组")->Index());
  Pump();
  TInplaceFilterEditEh* e = TDBGridEhTestAccess::InplaceFilterEditor(grid);
  ASSERT_TRUE(e && e->Visible());
  // The drop-down button at the editor's right edge opens the list.
  const TPoint o = e->ClientToScreen(TPoint(0, 0));
  AdvanceClock(1000);
  Click(TPoint(o.X + e->ClientWidth() - 4, o.Y + e->ClientHeight() / 2));
  Pump();
  ASSERT_TRUE(e->ListVisible());
  TPopupListboxEh* list = e->PopupList();
  TStrings* items = list->SecondaryItems() ? list->SecondaryItems() : list->Items();
  int value = -1, clear = -1;
  for (int i = 0; i < items->Count(); ++i) {
    if (items->Strings(i) == "同事") value = i;
    if (items->Strings(i) == "(Clear filter)") clear = i;
  }
  ASSERT_GE(value, 0);
  ASSERT_GE(clear, 0);
  EXPECT_EQ(items->Objects(value), FilterDataItem);
  auto entry = [&](int i, bool checkBox) {
    const TRect r = list->ItemRect(i);
    const TPoint lo = list->ClientToScreen(TPoint(0, 0));
    return TPoint(lo.X + (checkBox ? r.Left + 5 : (r.Left + r.Right) / 2), lo.Y + (r.Top + r.Bottom) / 2);
  };
  // A check keeps the list open and, the filter being local, applies at once.
  AdvanceClock(1000);
  Click(entry(value, true));
  Pump();
  EXPECT_TRUE(e->ListVisible());
  EXPECT_EQ(Filter("分组")->FilterText(), "='同事'");
  EXPECT_EQ(Shown(), (Names{"张三", "王五"}));
  EXPECT_EQ(e->Text(), "='同事'") << "the editor shows the filter that applies";
  // A command closes it and runs.
  AdvanceClock(1000);
  Click(entry(clear, false));
  Pump();
  EXPECT_FALSE(e->ListVisible());
  EXPECT_EQ(Shown().size(), 6u);
  EXPECT_EQ(e->Text(), "");
}

TEST_F(TitleFilter, InstantFiltersApplyOnEveryCheckAndSortCommandsSort) {
  OpenPeople();
  grid->STFilter()->SetVisible(true);
  grid->STFilter()->SetLocation(stflInTitleFilterEh);
  grid->STFilter()->SetInstantApply(true);
  grid->SetOptionsEh(grid->OptionsEh() + dghAutoSortMarking);
  Col("年龄")->Title()->SetTitleButton(true);
  Filter("年龄")->SetListSource(ListOf("select 年龄 from book"));
  Pump();
  // Ctrl+T opens the current column's list.
  grid->SetFocus();
  grid->SetCurrentColumnIndex(Col("年龄")->Index());
  KeyWith(VK_CONTROL, 'T');
  Pump();
  ASSERT_TRUE(TDBGridEhTestAccess::FilterListShown(grid));
  EXPECT_EQ(TDBGridEhTestAccess::FilterListColumn(grid), Col("年龄"));
  std::vector<AnsiString> texts = ListTexts();
  ASSERT_GE(texts.size(), 8u);
  EXPECT_EQ(texts[0], "(Order by descending)");
  EXPECT_EQ(texts[1], "(Order by ascending)");
  EXPECT_EQ(texts[2], "-");
  EXPECT_EQ(texts[3], "(Clear filter)");
  EXPECT_EQ(texts[4], "(Custom...)") << "no apply command while filters apply at once";
  // The separator keeps the list open.
  Click(ListEntry(2));
  Pump();
  EXPECT_TRUE(TDBGridEhTestAccess::FilterListShown(grid));
  // A check applies at once.
  int at30 = -1;
  for (size_t i = 0; i < texts.size(); ++i)
    if (texts[i] == "30") at30 = static_cast<int>(i);
  ASSERT_GE(at30, 0);
  Click(ListEntry(at30, true));
  Pump();
  EXPECT_EQ(Shown(), (Names{"张三"}));
  Key(VK_ESCAPE);
  Pump();
  // Descending by the column: the statement gets its ORDER BY line.
  grid->ClearFilter();
  grid->ApplyFilter();
  ClickFilterButton("年龄");
  Click(ListEntry(0));
  Pump();
  EXPECT_FALSE(TDBGridEhTestAccess::FilterListShown(grid));
  EXPECT_EQ(Col("年龄")->Title()->SortMarker(), smUpEh);
  qry->First();
  EXPECT_EQ(qry->FieldByName("姓名")->AsString(), "Tom");
}

// ---------------------------------------------------------------------------------
// The indicator-title menu

class IndicatorMenu : public TitleFilter {
 protected:
  // The captions of the menu's top-level items.
  std::vector<AnsiString> Built() {
    TPopupMenu* menu = nullptr;
    TDBGridEhTestAccess::BuildIndicatorTitleMenu(grid, menu);
    std::vector<AnsiString> captions;
    for (int i = 0; menu && i < menu->Items()->Count(); ++i) captions.push_back(menu->Items()->Items(i)->Caption());
    built = menu;
    return captions;
  }
  TMenuItem* Top(const char* Caption) {
    for (int i = 0; i < built->Items()->Count(); ++i)
      if (built->Items()->Items(i)->Caption() == Caption) return built->Items()->Items(i);
    return nullptr;
  }
  TPopupMenu* built = nullptr;
};

TEST_F(IndicatorMenu, OffersColumnsEditActionsAndTheGridsOwnItems) {
  OpenPeople();
  grid->SetOptions(grid->Options() + dgMultiSelect);
  grid->SetEditActions({geaSelectAllEh});
  EXPECT_EQ(Built(), (std::vector<AnsiString>{"Visible columns", "Cut", "Copy", "Paste", "Delete", "Select All"}));
  TMenuItem* columns = Top("Visible columns");
  ASSERT_EQ(columns->Count(), 5);
  EXPECT_EQ(columns->Items(1)->Caption(), "姓名");
  EXPECT_TRUE(columns->Items(1)->Checked());
  EXPECT_TRUE(Top("Select All")->Enabled());
  // Select All selects every record.
  Top("Select All")->Click();
  EXPECT_EQ(grid->Selection()->SelectionType(), gstAll);

  // Hiding a column from the menu; a column without a caption has no entry.
  columns->Items(1)->Click();
  EXPECT_FALSE(Col("姓名")->Visible());
  Col("号码1")->Title()->SetCaption("");
  Built();
  columns = Top("Visible columns");
  EXPECT_EQ(columns->Count(), 4);
  EXPECT_FALSE(columns->Items(1)->Checked());
  columns->Items(1)->Click();
  EXPECT_TRUE(Col("姓名")->Visible());

  // The last visible column stays.
  for (const char* f : {"id", "号码1", "分组", "年龄"}) Col(f)->SetVisible(false);
  Built();
  Top("Visible columns")->Items(1)->Click();
  EXPECT_TRUE(Col("姓名")->Visible());

  // Only some global items; none; the grid's own menu after a separator, or alone.
  GlobalGridCenter->IndicatorTitleMenuItems = {itmCopyEh};
  EXPECT_EQ(Built(), (std::vector<AnsiString>{"Copy"}));
  grid->IndicatorTitle()->SetUseGlobalMenu(false);
  EXPECT_EQ(Built(), std::vector<AnsiString>{});
  auto own = MakeOwned<TPopupMenu>(nullptr);
  int clicks = 0;
  for (const char* c : {"刷新", "打印"}) {
    auto* item = new TMenuItem(own.get());
    item->SetCaption(c);
    item->OnClick = TNotifyEvent([&clicks](TObject*) { ++clicks; });
    own->Items()->Add(item);
  }
  own->Items()->Items(1)->SetEnabled(false);
  grid->IndicatorTitle()->SetDropdownMenu(own.get());
  EXPECT_EQ(Built(), (std::vector<AnsiString>{"刷新", "打印"}));
  EXPECT_FALSE(Top("打印")->Enabled());
  Top("刷新")->Click();
  EXPECT_EQ(clicks, 1);
  grid->IndicatorTitle()->SetUseGlobalMenu(true);
  EXPECT_EQ(Built(), (std::vector<AnsiString>{"Copy", "-", "刷新", "打印"}));
  // The grid forgets its menu when the menu goes.
  own.reset();
  EXPECT_EQ(grid->IndicatorTitle()->DropdownMenu(), nullptr);
  EXPECT_EQ(Built(), (std::vector<AnsiString>{"Copy"}));
}

// The shared menu kept the grid and column pointers of its last build: a click after the
// column or the grid had ended read them freed.
TEST_F(IndicatorMenu, ItsItemsForgetTheColumnAndTheGridThatEnd) {
  OpenPeople();
  grid->SetEditActions({geaSelectAllEh});
  auto own = MakeOwned<TPopupMenu>(nullptr);
  int clicks = 0;
  auto* refresh = new TMenuItem(own.get());
  refresh->SetCaption("刷新");
  refresh->OnClick = TNotifyEvent([&clicks](TObject*) { ++clicks; });
  own->Items()->Add(refresh);
  grid->IndicatorTitle()->SetDropdownMenu(own.get());
  EXPECT_EQ(Built(),
            (std::vector<AnsiString>{"Visible columns", "Cut", "Copy", "Paste", "Delete", "Select All", "-", "刷新"}));
  TMenuItem* columns = Top("Visible columns");
  ASSERT_EQ(columns->Count(), 5);
  Col("姓名")->Free();
  columns->Items(1)->Click();
  EXPECT_TRUE(Col("号码1")->Visible()) << "the other columns' items are untouched";
  columns->Items(2)->Click();
  EXPECT_FALSE(Col("号码1")->Visible());

  grid->Free();
  grid = nullptr;
  for (TMenuItem* item : {Top("Select All"), Top("Copy"), Top("刷新"), columns->Items(3)}) item->Click();
  EXPECT_EQ(clicks, 0) << "the grid's own items went with it";
  // Another grid's build takes the menu over whole.
  grid = new TDBGridEh(form);
  grid->SetParent(form);
  grid->SetDataSource(source);
  GlobalGridCenter->IndicatorTitleMenuItems = {itmCopyEh};
  EXPECT_EQ(Built(), (std::vector<AnsiString>{"Copy"}));
}

TEST_F(IndicatorMenu, APressOnTheIndicatorTitlePopsTheMenuUp) {
  OpenPeople();
  grid->SetEditActions({geaSelectAllEh});
  grid->IndicatorTitle()->SetTitleButton(true);
  bool shown = false;
  Script({[&] {
    shown = IndicatorTitlePopupMenu && IndicatorTitlePopupMenu->Items()->Count() == 6;
    Key(VK_ESCAPE);
  }});
  const TRect r = ScreenCell(0, 0);
  Click(TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
  Pump();
  EXPECT_TRUE(shown);
}

}  // namespace
}  // namespace dbgridtest
