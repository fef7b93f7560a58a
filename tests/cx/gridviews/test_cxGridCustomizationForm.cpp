// The customization form over the contact book: columns dragged to the form and back as
// a user drags them, the form following the application and the grid, and the list's
// press, release and Esc.
#include "cx/gridviews/cxGridCustomizationForm.h"
#include "tests/cx/gridviews/tableview_fixture.h"
#include "tests/support/pixels.h"

#include <gtest/gtest.h>

using namespace tabletest;

namespace {

// A column header as a concrete view offers it: the hit test that drags an item.
class TItemHeaderHitTest : public TcxCustomGridViewHitTest {
  CX_GRID_HIT_TEST(TItemHeaderHitTest, TcxCustomGridViewHitTest, 250)
 public:
  TItemHeaderHitTest() = default;
  // Only declared here, because the class it returns is defined further down and needs this one
  // for its Init.
  TClass DragAndDropObjectClass() override;
  // Whoever makes the hit test has to fill this, together with GridView, before the drag object's
  // Init reads it. The controller does so for a header and the list box for a hidden item.
  TcxCustomGridTableItem* Item = nullptr;
};

// Moves an item: dropped on the customization form it hides, dropped on the view it
// shows again.
class TItemMovingObject : public TcxCustomGridDragAndDropObject {
  BRI_CLASS(TItemMovingObject, TcxCustomGridDragAndDropObject)
 public:
  explicit TItemMovingObject(TComponent* AControl) : TcxCustomGridDragAndDropObject(AControl) {}
  // The cast is unchecked, so a drag of this class may only be started with a TItemHeaderHitTest.
  // The item is taken over here, so later moves do not need the hit test that began the drag.
  void Init(TPoint P, TcxCustomGridHitTest* AParams) override {
    TcxCustomGridDragAndDropObject::Init(P, AParams);
    item_ = static_cast<TItemHeaderHitTest*>(AParams)->Item;
  }

 protected:
  // Decides anew on every move what a drop at P would do. A drop is accepted only when it changes
  // something: a visible item over the form is, a hidden one over the form is not, and over the
  // view it is the other way round.
  void DragAndDrop(TPoint P, bool& Accepted) override {
    TcxCustomGridHitTest* hit = GetGridView()->ViewInfo()->GetHitTest(P);
    const bool overForm = hit && hit->GetHitTestCode() == TcxGridCustomizationFormHitTest::HitTestCode();
    TRect client = static_cast<TcxGridSite*>(Control())->GetClientBounds();
    // The form can lie over the site, so P may be in the client area and over the form at once.
    // The form wins, and show_ and hide_ are never both true.
    show_ = !overForm && PtInRect(client, P);
    hide_ = overForm;
    Accepted = (show_ && !item_->Visible()) || (hide_ && item_->Visible());
    // Called last, so the base gets the decision made above and not the value passed in.
    TcxCustomGridDragAndDropObject::DragAndDrop(P, Accepted);
  }
  // Acts on the flags left by the last move. A cancelled drag arrives with Accepted false and
  // returns before it touches the item, whatever the flags say.
  void EndDragAndDrop(bool Accepted) override {
    TcxCustomGridDragAndDropObject::EndDragAndDrop(Accepted);
    if (!Accepted) return;
    if (hide_) item_->SetVisible(false);
    else if (show_) item_->SetVisible(true);
  }

 private:
  TcxCustomGridTableItem* item_ = nullptr;
  bool show_ = false;
  bool hide_ = false;
};

TClass TItemHeaderHitTest::DragAndDropObjectClass() { return TItemMovingObject::StaticClass(); }

// The hidden items, by caption.
class THiddenItemsListBox : public TcxCustomGridTableItemsListBox {
  BRI_CLASS(THiddenItemsListBox, TcxCustomGridTableItemsListBox)
 public:
  explicit THiddenItemsListBox(TComponent* AOwner) : TcxCustomGridTableItemsListBox(AOwner) {}
  // Builds the list anew each time, in the view's item order. Each caption carries its item as the
  // attached object, which GetDragHitTest reads back. Without a view the loop does not run and the
  // list stays empty.
  void RefreshItems() override {
    TcxCustomGridTableItemsListBox::RefreshItems();
    Items()->Clear();
    TcxCustomGridTableView* view = GetGridView();
    for (int i = 0; view && i < view->GetItemCount(); ++i)
      if (!view->GetItem(i)->Visible()) Items()->AddObject(view->GetItem(i)->Caption(), view->GetItem(i));
  }
  // Passes a list entry off as a column header, so the same drag object serves both directions.
  // The item comes from the selected entry and not from a point, hence the empty TPoint. An entry
  // must be selected when this is called.
  TcxCustomGridHitTest* GetDragHitTest() override {
    auto* hit = static_cast<TItemHeaderHitTest*>(GetGridHitTest(TItemHeaderHitTest::StaticClass(), TPoint()));
    hit->GridView = GetGridView();
    hit->Item = static_cast<TcxCustomGridTableItem*>(Items()->Objects(ItemIndex()));
    return hit;
  }
};

class TColumnsForm : public TcxCustomGridTableCustomizationForm {
  BRI_CLASS(TColumnsForm, TcxCustomGridTableCustomizationForm)
 public:
  explicit TColumnsForm(TcxCustomGridTableController* AController) : TcxCustomGridTableCustomizationForm(AController) {}
  TClass GetItemsListBoxClass() override { return THiddenItemsListBox::StaticClass(); }
  void GetItemsPageCaption(AnsiString& AText) override { AText = "列"; }
};

// The first shown row stands for the column headers of a concrete view.
class THeaderController : public TTestTableController {
  BRI_CLASS(THeaderController, TTestTableController)
 public:
  explicit THeaderController(TcxCustomGridView* AView) : TTestTableController(AView) {}
  TcxCustomGridTableCustomizationFormClass GetCustomizationFormClass() override {
    return cxClassRef<TcxCustomGridTableCustomizationFormClass, TColumnsForm>;
  }
  bool CanStartDragAndDrop(TPoint P) override {
    auto* cell = dynamic_cast<TcxGridRecordCellHitTest*>(GetViewInfo()->GetHitTest(P));
    // Only cells of the top shown record act as headers. A point on another row, or on no cell at
    // all, is left to the base class.
    if (!cell || !cell->GetGridRecord() || cell->GetGridRecord()->Index != TopRecordIndex())
      return TTestTableController::CanStartDragAndDrop(P);
    auto* header = static_cast<TItemHeaderHitTest*>(GetGridHitTest(TItemHeaderHitTest::StaticClass(), P));
    header->GridView = GetGridView();
    header->Item = cell->Item;
    // The class must be set before the object is asked for, as the object is made from it. Init
    // then finds the hit test already filled.
    SetDragAndDropObjectClass(header->DragAndDropObjectClass());
    GetDragAndDropObject()->Init(P, header);
    return true;
  }
};

class THeaderView : public TTestTableView {
  BRI_CLASS(THeaderView, TTestTableView)
 public:
  explicit THeaderView(TComponent* AOwner) : TTestTableView(AOwner) {}

 protected:
  // The view differs from its base only in the controller it makes, and through that in the form
  // and the drag.
  TcxCustomGridControllerClass GetControllerClass() override {
    return cxClassRef<TcxCustomGridControllerClass, THeaderController>;
  }
};

class CustomizationForm : public TTableViewTest {
 protected:
  void SetUp() override {
    TTableViewTest::SetUp();
    // The base SetUp has already made a plain view. It is replaced before the contacts are loaded,
    // so that the items the tests use belong to the new view, and the controller is fetched last
    // for the same reason.
    view->Free();
    view = new THeaderView(owner);
    LoadContacts(view);
    Host(view);
    controller = view->GetTableController();
  }
  TcxCustomGridTableCustomizationForm* Form() { return controller->CustomizationForm(); }
  // Reads the form without a check, so it may be called only while customization is on. The
  // pointer should not be kept across turning it off, as the form goes then.
  TcxCustomGridTableItemsInnerListBox* List() {
    return static_cast<TcxCustomGridTableItemsInnerListBox*>(Form()->ItemsListBox()->GetInnerListBox());
  }
  TPoint ListItemCentre(int AIndex) {
    const TRect r = List()->ItemRect(AIndex);
    return List()->ClientToScreen(TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
  }
  // The result is in screen coordinates, as the mouse helpers expect. The cell is used without a
  // check, so the row must be in view and the item visible.
  TPoint CellCentre(int ARow, TcxCustomGridTableItem* AItem) {
    TcxGridTableDataCellViewInfo* cell =
        controller->GetViewInfo()->RecordsViewInfo()->FindCell(view->GetTableViewData()->GetRecord(ARow), AItem);
    const TRect r = cell->Bounds();
    return view->GetSite()->ClientToScreen(TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
  }
  // Asks for the handle only after HandleAllocated, because reading Handle of a control without a
  // window would create one and change what is being tested.
  bool FormShown() { return Form() && Form()->HandleAllocated() && IsWindowVisible(Form()->Handle()); }
  // The visibility check runs every 100 ms of the manual clock.
  template <class F>
  bool Within100ms(F AExpected) {
    // Advances the clock in 10 steps of 10 ms and stops early once the condition holds. The
    // condition can be evaluated 11 times, so it should have no side effects.
    for (int i = 0; i < 10 && !AExpected(); ++i) Wait(10);
    Pump();
    return AExpected();
  }

  TcxCustomGridTableController* controller = nullptr;
};

TEST_F(CustomizationForm, AColumnDraggedToTheFormLeavesTheViewAndComesBackWhenDraggedBack) {
  controller->SetCustomization(true);
  Pump();
  ASSERT_TRUE(FormShown());
  EXPECT_EQ(Form()->Caption(), "定制");
  EXPECT_EQ(Form()->ItemsPage()->Caption(), "列");
  EXPECT_TRUE(Form()->ItemsPage()->TabVisible());
  // 180 x 300 at the lower right corner of the site.
  RECT r;
  GetWindowRect(Form()->Handle(), &r);
  const TPoint corner = view->GetSite()->ClientToScreen(
      TPoint(view->GetSite()->ClientRect().Right, view->GetSite()->ClientRect().Bottom));
  EXPECT_EQ(TRect(r.Left, r.Top, r.Right, r.Bottom), TRect(corner.X - 180, corner.Y - 300, corner.X, corner.Y));
  EXPECT_EQ(List()->Items()->Count(), 0);
  // A point of the view under the form hits the form.
  TcxCustomGridHitTest* hit = controller->GetViewInfo()->GetHitTest(view->GetSite()->ScreenToClient(CentreOf(Form())));
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(hit->GetHitTestCode(), 109);

  // From the header row to the form: the drop hides the item, and the list takes it up without a
  // call from the test. The view goes from 3 visible items to 2.
  Drag(CellCentre(0, city), CentreOf(Form()));
  EXPECT_FALSE(city->Visible());
  EXPECT_EQ(view->GetVisibleItemCount(), 2);
  ASSERT_EQ(List()->Items()->Count(), 1);
  EXPECT_EQ(List()->Items()->Strings(0), "城市");

  // Dropped on a cell of row 1, which is not a header row: any point of the site's client area
  // that is not over the form brings the item back.
  Drag(ListItemCentre(0), CellCentre(1, name), 6);
  EXPECT_TRUE(city->Visible());
  EXPECT_EQ(view->GetVisibleItemCount(), 3);
  EXPECT_EQ(List()->Items()->Count(), 0);
  EXPECT_EQ(view->GetSite()->DragAndDropState(), ddpNone);

  controller->SetCustomization(false);
  EXPECT_EQ(Form(), nullptr);
}

TEST_F(CustomizationForm, APressAndReleaseOnAnItemNeverStartsADragAndEscCancelsOne) {
  city->SetVisible(false);
  controller->SetCustomization(true);
  Pump();
  ASSERT_EQ(List()->Items()->Count(), 1);
  // The mouse does not move between press and release. The drag index must be back at -1
  // afterwards, or a later move would still find an item to drag.
  Click(ListItemCentre(0));
  Pump();
  EXPECT_EQ(view->GetSite()->DragAndDropState(), ddpNone);
  EXPECT_EQ(List()->DragItemIndex(), -1);
  EXPECT_FALSE(city->Visible());

  // Out of the list and over the view: the drag runs until Esc.
  MoveTo(ListItemCentre(0));
  Press();
  const TPoint target = CellCentre(1, name);
  MoveTo(TPoint(target.X + 40, target.Y));
  // The button is still down here, so the state is that of a running drag over a place where a
  // drop would show the item.
  MoveTo(target);
  ASSERT_EQ(view->GetSite()->DragAndDropState(), ddpInProcess);
  Key(VK_ESCAPE);
  Pump();
  EXPECT_EQ(view->GetSite()->DragAndDropState(), ddpNone);
  // The button goes up only after Esc has ended the drag, and over a spot that would have accepted
  // the drop. The item staying hidden proves that the late release drops nothing.
  Release();
  EXPECT_FALSE(city->Visible());
}

TEST_F(CustomizationForm, TheFormHidesWithTheApplicationAndEndsWithTheGrid) {
  Application->SetMainForm(form);
  // Application is shared by all tests, so the main form is reset even when an assertion leaves
  // this test early.
  auto restoreMain = Finally([] { Application->SetMainForm(nullptr); });
  controller->SetCustomization(true);
  Pump();
  ASSERT_TRUE(FormShown());
  view->GetSite()->SetFocus();
  Pump();
  Application->Minimize();
  EXPECT_TRUE(Within100ms([&] { return !FormShown(); }));
  // Minimizing only hides the form; customization stays on, which is why the form can return after
  // Restore.
  EXPECT_TRUE(controller->Customization());
  Application->Restore();
  form->SetFocus();
  // The focus is put on the site before the form comes back. Otherwise the GetFocus check below
  // could not tell whether the form took it.
  view->GetSite()->SetFocus();
  Pump();
  EXPECT_TRUE(Within100ms([&] { return FormShown(); }));
  // Shown again without taking the focus.
  EXPECT_EQ(GetFocus(), view->GetSite()->Handle());

  int notices = 0;
  // The event is bound to an object and a method, so a small TObject with a counter receives it.
  struct TCounter : TObject {
    int* Count;
    void Changed(TObject*) { ++*Count; }
  } counter;
  counter.Count = &notices;
  view->SetOnCustomizationVisibleChanged(TNotifyEvent(&counter, &TCounter::Changed));
  // Unlike minimizing, hiding the grid ends customization: the form is gone and the notice comes
  // exactly once.
  grid->SetVisible(false);
  EXPECT_TRUE(Within100ms([&] { return !controller->Customization(); }));
  EXPECT_EQ(Form(), nullptr);
  EXPECT_EQ(notices, 1);
  // The form released from its own check goes once that check has returned.
  Pump();
  // The receiver is a local object, so the event is detached before it goes out of scope.
  view->SetOnCustomizationVisibleChanged(TNotifyEvent());
}

TEST_F(CustomizationForm, ClosingTheFormEndsCustomization) {
  controller->SetCustomization(true);
  Pump();
  Form()->Close();
  // Lets the messages that follow the close run before the state is read.
  Pump();
  EXPECT_FALSE(controller->Customization());
  EXPECT_EQ(Form(), nullptr);
  // On again makes a new form.
  controller->SetCustomization(true);
  Pump();
  EXPECT_TRUE(FormShown());
}

TEST_F(CustomizationForm, WithAThinHeaderFrameTheListHasNoBorderButASunkenEdge) {
  // Without item moving the items page loses its tab, but the list on it still exists and can be
  // measured.
  view->OptionsCustomize()->SetAllowItemMoving(false);
  controller->SetCustomization(true);
  Pump();
  EXPECT_FALSE(Form()->ItemsPage()->TabVisible());
  // A condition of the test and not its subject: the borderless style is expected only for a
  // header frame of at most 1 pixel.
  ASSERT_LE(Form()->ItemsListBox()->GetStyle()->LookAndFeel()->GetPainter()->GetHeaderFrameWidth(), 1);
  EXPECT_EQ(List()->BorderStyle(), bsNone);
  RECT w;
  GetWindowRect(List()->Handle(), &w);
  // The edge takes one pixel on each side, so a list window 100 wide has a client width of 98.
  EXPECT_EQ(List()->ClientWidth(), w.Right - w.Left - 2);
  EXPECT_EQ(List()->ClientHeight(), w.Bottom - w.Top - 2);
  // The sunken outer edge: shadow on the top and left, highlight on the bottom and right.
  RedrawWindow(List()->Handle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
  Pump();
  // Column 0 is the left edge and column width - 1 the right one. Row 5 keeps both samples away
  // from the corners, where the two colours meet.
  EXPECT_EQ(testsupport::WindowPixel(List()->Handle(), 0, 5, true), ColorToRGB(clBtnShadow));
  EXPECT_EQ(testsupport::WindowPixel(List()->Handle(), w.Right - w.Left - 1, 5, true), ColorToRGB(clBtnHighlight));
}

TEST_F(CustomizationForm, RememberedBoundsReplaceTheDefaultOnes) {
  // Must be set before customization is turned on, as the form is placed when it appears. The
  // values are screen coordinates, and their width of 200 differs from the default 180, so the
  // default bounds could not pass.
  controller->CustomizationFormBounds = TRect(20, 30, 220, 330);
  controller->SetCustomization(true);
  Pump();
  RECT r;
  GetWindowRect(Form()->Handle(), &r);
  EXPECT_EQ(TRect(r.Left, r.Top, r.Right, r.Bottom), TRect(20, 30, 220, 330));
}

TEST_F(CustomizationForm, TurningCustomizationOnTwiceMakesOneFormAndRefreshesItsList) {
  controller->SetCustomization(true);
  TcxCustomGridTableCustomizationForm* first = Form();
  controller->SetCustomization(true);
  EXPECT_EQ(Form(), first);
  // No Pump and no refresh call follows, so the list has to be up to date by the time SetVisible
  // returns.
  age->SetVisible(false);
  // Hiding an item refreshes the form's list.
  EXPECT_EQ(List()->Items()->Count(), 1);
}

}  // namespace
