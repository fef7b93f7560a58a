// The data-aware grid ended by each way a control ends: while its record is browsed,
// edited or inserted, and while its filter lists, editors and drop-downs are open; the
// values of a title filter's list let go when the list closes.
#include "tests/support/grid/filter_fixture.h"

#include "grid/dbgrid/dbgridinplace.h"
#include "grid/dbgrid/filtereditor.h"
#include "tests/support/dataaware/endings.h"
#include "tests/support/gui/popupendings.h"

#include <algorithm>
#include <functional>
#include <string>

namespace dbgridtest {
namespace {

using GridEndings = DBGridTest;

TEST_F(GridEndings, TheGridEndsInEveryStateOfItsRecord) {
  OpenContacts("select * from book order by id");
  testsupport::SweepEndings(source, "分组",
                            {{"grid", "姓名",
                              [](TForm* Form, TDataSource* Source) {
                                auto* g = new TDBGridEh(Form);
                                g->SetParent(Form);
                                g->SetBounds(0, 0, 380, 250);
                                g->SetOptions(g->Options() + dgEditing);
                                g->SetDataSource(Source);
                                g->SetCurrentColumnIndex(g->FindColumnByFieldName("姓名")->Index());
                                return g;
                              },
                              [](TWinControl* g) {
                                Type(u8"X");
                                Pump();
                                auto* e = dynamic_cast<TDBGridInplaceEdit*>(As<TDBGridEh>(g)->InplaceEditor());
                                return e && e->IsWindowShown() && e->Modified();
                              }}});
}

class GridStateEndings : public TitleFilter {
 protected:
  // The people and the list of their groups, with no grid yet: each case makes its own.
  TDataSource* PeopleAndGroups() {
    OpenPeople();
    TDataSource* groups = ListOf("select distinct 分组 from book");
    form->Free();
    form = nullptr;
    grid = nullptr;
    return groups;
  }
  // The grid with the people's columns, editing, the filter row offering the groups, and
  // the data at its first record.
  void Furnish(TDataSource* Groups) {
    for (const char* f : {"id", "姓名", "号码1", "分组", "年龄"}) {
      TColumnEh* c = grid->Columns()->Add();
      c->SetFieldName(f);
      c->SetWidth(100);
    }
    grid->SetOptions(grid->Options() + dgEditing);
    grid->STFilter()->SetVisible(true);
    Filter("分组")->SetListSource(Groups);
    qry->First();
    grid->SetDataSource(source);
  }
};

// Before: the focus of a going editor went back to the half-freed grid (SIGSEGV in WM_SETFOCUS).
TEST_F(GridStateEndings, TheGridEndsWithItsFilterListsEditorsAndDropDownsOpen) {
  TDataSource* groups = PeopleAndGroups();
  auto filterEditor = [this](const char* Field) {
    TDBGridEhTestAccess::ShowFilterEditor(grid, Col(Field)->Index());
    Pump();
    TInplaceFilterEditEh* e = TDBGridEhTestAccess::InplaceFilterEditor(grid);
    e->SetFocus();
    Pump();
    return e;
  };
  auto cellEditor = [this] { return dynamic_cast<TDBGridInplaceEdit*>(grid->InplaceEditor()); };
  const struct {
    const char* Name;
    std::function<bool()> Open;  // answers whether the state was reached
  } states[] = {
      {"the title filter list open",
       [&] {
         grid->STFilter()->SetLocation(stflInTitleFilterEh);
         Pump();
         ClickFilterButton("分组");
         return TDBGridEhTestAccess::FilterListShown(grid);
       }},
      {"the filter-row editor focused", [&] { return filterEditor("姓名")->Focused(); }},
      {"the filter-row editor's list open",
       [&] {
         TInplaceFilterEditEh* e = filterEditor("分组");
         KeyWith(VK_MENU, VK_DOWN);
         Pump();
         return e->Focused() && e->ListVisible();
       }},
      {"a cell being edited",
       [&] {
         Type(u8"X");
         Pump();
         return cellEditor() && cellEditor()->IsWindowShown() && cellEditor()->Focused();
       }},
      {"a cell's pick list open",
       [&] {
         Col("分组")->PickList()->SetText("同事\r\n朋友");
         grid->SetCurrentColumnIndex(Col("分组")->Index());
         Pump();
         Key(VK_F2);
         KeyWith(VK_MENU, VK_DOWN);
         Pump();
         return cellEditor() && cellEditor()->ListVisible();
       }},
  };
  for (const auto& st : states)
    for (const auto& [ending, endingName] : testsupport::kEndings) {
      SCOPED_TRACE(std::string(st.Name) + ", ended by " + endingName);
      NewGrid(600, 300);
      Furnish(groups);
      SetActiveWindow(form->Handle());
      form->SetActiveControl(grid);
      grid->SetFocus();
      Pump();
      ASSERT_TRUE(st.Open());
      testsupport::EndControl(grid, form, ending);
      grid = nullptr;
      Pump();
      if (form) {
        EXPECT_EQ(form->ActiveControl(), nullptr);
        EXPECT_EQ(GetFocus(), form->Handle()) << "the form keeps the focus the grid had";
        form->Free();
        form = nullptr;
      }
      if (qry->State() != dsBrowse) qry->Cancel();
      EXPECT_EQ(groups->DataSet()->RecordCount(), 4);
    }
}

// Before: with a value checked, the title filter list was the active window; when it went,
// the form was activated and focused the half-freed grid (SIGSEGV in WM_SETFOCUS).
TEST_F(GridStateEndings, TheGridEndsWithAListOpenFocusedOrNotByEveryWay) {
  TDataSource* groups = PeopleAndGroups();
  auto opened = [this](std::function<bool()> Open) {
    return [this, Open](TWinControl* c) {
      grid = As<TDBGridEh>(c);
      return Open();
    };
  };
  auto cellEditor = [this] { return dynamic_cast<TDBGridInplaceEdit*>(grid->InplaceEditor()); };
  const auto make = [this, groups](TComponent* Owner, TWinControl* Parent) {
    grid = new TDBGridEh(Owner);
    grid->SetParent(Parent);
    grid->SetBounds(0, 0, 500, 300);
    Furnish(groups);
    Col("分组")->PickList()->SetText("同事\r\n朋友");
    return grid;
  };
  testsupport::SweepPopupEndings({
      {"the title filter list with a value checked", make, opened([this] {
         grid->STFilter()->SetLocation(stflInTitleFilterEh);
         Pump();
         ClickFilterButton("分组");
         if (!TDBGridEhTestAccess::FilterListShown(grid)) return false;
         const std::vector<AnsiString> texts = ListTexts();
         const auto at = std::find(texts.begin(), texts.end(), AnsiString("同事"));
         Click(ListEntry(static_cast<int>(at - texts.begin()), true));
         Pump();
         return TDBGridEhTestAccess::FilterListShown(grid) && Filter("分组")->FilterText() == "='同事'" &&
                GetActiveWindow() == TDBGridEhTestAccess::FilterPopupList(grid)->Handle();
       })},
      {"the filter-row editor's list", make, opened([this] {
         grid->SetFocus();
         Pump();
         TDBGridEhTestAccess::ShowFilterEditor(grid, Col("分组")->Index());
         Pump();
         TInplaceFilterEditEh* e = TDBGridEhTestAccess::InplaceFilterEditor(grid);
         if (!e) return false;
         e->SetFocus();
         Pump();
         KeyWith(VK_MENU, VK_DOWN);
         Pump();
         return e->Focused() && e->ListVisible();
       })},
      {"a cell's calculator", make, opened([&] {
         Col("年龄")->SetButtonStyle(cbsDropDown);
         grid->SetCurrentColumnIndex(Col("年龄")->Index());
         grid->SetFocus();
         Pump();
         Key(VK_F2);
         KeyWith(VK_MENU, VK_DOWN);
         Pump();
         return cellEditor() && cellEditor()->ListVisible() &&
                cellEditor()->ActiveDropDown() == cellEditor()->CalculatorPopup();
       })},
      {"a cell's pick list", make, opened([&] {
         grid->SetCurrentColumnIndex(Col("分组")->Index());
         grid->SetFocus();
         Pump();
         Key(VK_F2);
         KeyWith(VK_MENU, VK_DOWN);
         Pump();
         return cellEditor() && cellEditor()->ListVisible();
       })},
  });
}

// A cell's drop-down open, then the drop-down or the whole editor freed while the editor
// keeps the focus. Before: the editor kept pointing at its freed drop-down, and its next
// key was routed there.
TEST_F(GridStateEndings, ACellsDropDownGoesOpenWithoutAFocusChange) {
  TDataSource* groups = PeopleAndGroups();
  auto cellEditor = [this] { return dynamic_cast<TDBGridInplaceEdit*>(grid->InplaceEditor()); };
  const struct {
    const char* Name;
    const char* Field;
    std::function<void()> Prepare;
    std::function<TWinControl*(TDBGridInplaceEdit*)> DropDown;
  } kinds[] = {
      {"the pick list", "分组", [&] { Col("分组")->PickList()->SetText("同事\r\n朋友"); },
       [](TDBGridInplaceEdit* e) -> TWinControl* { return e->PickListBox(); }},
      {"the calculator", "年龄", [&] { Col("年龄")->SetButtonStyle(cbsDropDown); },
       [](TDBGridInplaceEdit* e) -> TWinControl* { return e->CalculatorPopup(); }},
  };
  for (const auto& kind : kinds)
    for (bool editorFreed : {false, true}) {
      SCOPED_TRACE(std::string(kind.Name) + (editorFreed ? ", the editor freed" : ", the drop-down freed"));
      NewGrid(600, 300);
      Furnish(groups);
      kind.Prepare();
      grid->SetCurrentColumnIndex(Col(kind.Field)->Index());
      SetActiveWindow(form->Handle());
      grid->SetFocus();
      Pump();
      Key(VK_F2);
      KeyWith(VK_MENU, VK_DOWN);
      Pump();
      TDBGridInplaceEdit* e = cellEditor();
      ASSERT_TRUE(e && e->ListVisible() && e->ActiveDropDown() && e->ActiveDropDown() == kind.DropDown(e));
      ASSERT_TRUE(e->Focused());
      if (editorFreed) {
        e->Free();
        Pump();
        EXPECT_EQ(grid->InplaceEditor(), nullptr) << "the grid let go of its editor";
        grid->SetFocus();
        Key(VK_F2);
        Pump();
        ASSERT_NE(cellEditor(), nullptr) << "a new editor comes";
        EXPECT_TRUE(cellEditor()->Focused());
      } else {
        kind.DropDown(e)->Free();
        EXPECT_TRUE(e->Focused()) << "the focus stayed";
        EXPECT_EQ(e->ActiveDropDown(), nullptr);
        EXPECT_EQ(kind.DropDown(e), nullptr);
        EXPECT_FALSE(e->ListVisible());
        for (int key : {VK_DOWN, VK_NEXT, VK_HOME, VK_RETURN, VK_ESCAPE}) {
          Key(key);
          Pump();
        }
        KeyWith(VK_MENU, VK_DOWN);
        Pump();
        EXPECT_EQ(cellEditor(), e);
      }
      form->Free();
      form = nullptr;
      grid = nullptr;
      if (qry->State() != dsBrowse) qry->Cancel();
    }
}

using FilterListEndings = TitleFilter;

// The value list a title filter list reads is let go when its list's data closes.
// Before: its link went inside the walk over the source's links, which read it after.
TEST_F(FilterListEndings, AFilterListsValuesGoWhenTheirListCloses) {
  OpenPeople();
  grid->STFilter()->SetVisible(true);
  grid->STFilter()->SetLocation(stflInTitleFilterEh);
  Filter("分组")->SetListSource(ListOf("select distinct 分组 from book"));
  Pump();
  for (bool shown : {false, true}) {
    SCOPED_TRACE(shown ? "the list shown" : "the list shown before");
    ClickFilterButton("分组");
    ASSERT_TRUE(TDBGridEhTestAccess::FilterListShown(grid));
    if (!shown) Key(VK_ESCAPE);
    Pump();
    listQuery->Close();
    Pump();
    listQuery->Open();
    if (shown) Key(VK_ESCAPE);
    Pump();
    EXPECT_FALSE(TDBGridEhTestAccess::FilterListShown(grid));
  }
  // Opened again, the list reads the values afresh.
  ClickFilterButton("分组");
  ASSERT_TRUE(TDBGridEhTestAccess::FilterListShown(grid));
  const std::vector<AnsiString> texts = ListTexts();
  EXPECT_EQ(std::set<AnsiString>(texts.begin() + 6, texts.end()), (std::set<AnsiString>{"", "同事", "家人", "朋友"}));
}

}  // namespace
}  // namespace dbgridtest
