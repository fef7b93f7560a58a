// The grid, its levels and a table view as automatic and member objects: a scope's end
// frees them as Free does, and so does the end of every registered class's object.
#include "tests/cx/gridviews/tableview_fixture.h"
#include "tests/support/gui/lifetimes.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace tabletest;

namespace {

using GridLifetimes = TTableViewTest;

// A view with three columns and rows, in a level of the grid, on a shown form, painted.
void Fill(TTestTableView* AView) {
  AView->Add("A");
  AView->Add("B");
  AView->Add("C", TcxIntegerValueType::Class());
  TcxCustomDataController* data = AView->DataController();
  data->SetRecordCount(3);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) data->SetValue(r, c, Variant(c == 2 ? Variant(r) : Variant("v" + IntToStr(r))));
}

void Place(TcxGrid* AGrid, TForm* AForm, TTestTableView* AView, TComponent* ALevelOwner) {
  AGrid->SetParent(AForm);
  AGrid->SetBounds(10, 10, 300, 200);
  auto* level = new TcxGridLevel(ALevelOwner);
  AGrid->Levels()->AddLevel(level);
  level->SetGridView(AView);
}

// The grid at the end of its scope tore its parts down before its levels and views left
// it. It frees the view it shows, as its Free does, and the view's owner is told; a view
// at the end of its own scope must leave the grid whole.
TEST_F(GridLifetimes, AGridOrItsViewEndsWithItsScope) {
  form = NewForm(100, 100, 400, 300);
  ShowActive(form);
  Fill(view);
  const TComponent* shown = view;
  {
    TcxGrid grid(nullptr);
    Place(&grid, form, view, &grid);
    Pump();
    view->GetSite()->SetFocus();
    form->Repaint();
    Pump();
    EXPECT_EQ(form->ControlCount(), 1);
  }
  EXPECT_EQ(form->ControlCount(), 0);
  for (int i = 0; i < owner->ComponentCount(); ++i) EXPECT_NE(owner->Components(i), shown);
  view = nullptr;
  form->Repaint();
  Pump();

  auto* grid = new TcxGrid(form);
  {
    TTestTableView automatic(nullptr);
    Fill(&automatic);
    Place(grid, form, &automatic, form);
    Pump();
    automatic.GetSite()->SetFocus();
    form->Repaint();
    Pump();
  }
  EXPECT_EQ(grid->Levels()->Items(0)->GridView(), nullptr);
  form->Repaint();
  Pump();
}

// A grid and its view as members of one object. The grid frees the views it shows, as
// its Free would: the view is declared after the grid, so that it ends first.
TEST_F(GridLifetimes, AGridAndItsViewAsMembersEnd) {
  struct TGridAndView {
    TcxGrid Grid{nullptr};
    TTestTableView View{nullptr};
  };
  form = NewForm(100, 100, 400, 300);
  ShowActive(form);
  for (bool focused : {false, true}) {
    SCOPED_TRACE(focused ? "focused" : "not focused");
    {
      TGridAndView h;
      Fill(&h.View);
      Place(&h.Grid, form, &h.View, &h.Grid);
      Pump();
      if (focused) h.View.GetSite()->SetFocus();
      form->Repaint();
      Pump();
    }
    EXPECT_EQ(form->ControlCount(), 0);
    form->Repaint();
    Pump();
  }
}

TEST_F(GridLifetimes, EveryRegisteredClassEndsAsAScopeEndsIt) {
  const std::vector<std::string> ended = testsupport::EndEveryRegisteredClassAsAScopeWould(
      // A column makes its data binding for itself.
      {"TcxGridItemDataBinding"});
  for (const char* expected : {"TcxGrid", "TcxGridLevel", "TcxGridViewRepository", "TcxStyle"})
    EXPECT_NE(std::find(ended.begin(), ended.end(), expected), ended.end()) << expected;
}

}  // namespace
