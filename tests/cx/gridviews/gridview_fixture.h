// A small concrete view for the framework's tests: one text column of records, a header
// cell that can be pressed and dragged, one row cell per record with a hint over cut-off
// text, and the detail of an expanded record shown in its own site below the record's row.
// A grid with that view as the master of a detail level, on a shown form of a started
// library, with the mouse as a user moves it.
#pragma once

#include "cx/data/cxData.h"
#include "cx/gridviews/cxGrid.h"
#include "platform/core/units.h"
#include "tests/support/gui/headless.h"
#include "tests/support/gui/screen.h"

#include <functional>
#include <string>
#include <vector>

namespace gridtest {

// Builds a minimal grid view out of the framework's own parts. TTestView names the classes of its
// data controller, controller, painter and view info, and its typed accessors rely on those
// choices. A data change reaches UpdateControl, which reports a size change; Calculate then lays
// out the header and a fresh cell for each data row, and the painter draws those cells. An
// expanded record leaves a gap below its row, where the view cloned for that record is calculated
// in turn. TGridTest puts such a view above a detail level on a form, and counters and logs let
// tests see which steps ran.
class TTestView;

// Hit tests of the view's own elements.
class THeaderHitTest : public TcxCustomGridViewHitTest {
  CX_GRID_HIT_TEST(THeaderHitTest, TcxCustomGridViewHitTest, 500)
 public:
  THeaderHitTest() = default;
  // Static, so a class set by one test stays set for later tests in the same process until it is
  // reset. Null means that the header cannot be dragged.
  static inline TClass DragClass = nullptr;
  TCursor Cursor() override { return crHandPoint; }
  TClass DragAndDropObjectClass() override { return DragClass; }
};

class TRowHitTest : public TcxCustomGridViewHitTest {
  CX_GRID_HIT_TEST(TRowHitTest, TcxCustomGridViewHitTest, 501)
 public:
  TRowHitTest() = default;
};

// Has no data of its own: it is the object that identifies the single column to the data
// controller.
class TColumn : public TObject {
  BRI_CLASS(TColumn, TObject)
 public:
  TColumn() = default;
};

// Records of one text column; a record's detail is the clone its level makes.
class TTestDataController : public TcxDataController, public IcxGridDataControllerOwner {
  BRI_CLASS(TTestDataController, TcxDataController)
 public:
  explicit TTestDataController(TcxCustomGridView* AView) : TcxDataController(AView) {}
  // The column belongs to this controller and is not freed by a component owner.
  ~TTestDataController() override { column_->Free(); }
  // The item has to be added first, because the value type is then set by its index, 0.
  void AfterConstruction() override {
    TcxDataController::AfterConstruction();
    AddItem(column_);
    ChangeValueTypeClass(0, TcxStringValueType::Class());
  }
  // There is one column, so the index does not matter.
  TObject* GetItem(int) override { return column_; }

  void GetFakeComponentLinks(TList*) override {}
  TcxCustomGridView* GetGridView() override { return dynamic_cast<TcxCustomGridView*>(Owner()); }

  // The link object of a master record is a view cloned from the level's pattern. A relation whose
  // item is not a grid level gets none.
  TObject* GetDetailLinkObject(TcxCustomDataRelation* ARelation, int ARecordIndex) override {
    auto* level = dynamic_cast<TcxGridLevel*>(ARelation->Item());
    return level ? level->CreateClone(ARelation, ARecordIndex) : nullptr;
  }
  // The way back from a link object to its records: the clone's own data controller.
  TcxCustomDataController* GetDetailDataController(TObject* ALinkObject) override {
    auto* view = dynamic_cast<TcxCustomGridView*>(ALinkObject);
    return view ? view->DataController() : nullptr;
  }
  // A detail fills its records from its master record's text.
  void ChangeMasterRelation(TcxCustomDataRelation* ARelation, int AMasterRecordIndex) override {
    TcxDataController::ChangeMasterRelation(ARelation, AMasterRecordIndex);
    // Without a master record there is no text to build from, so the records stay as they are.
    if (AMasterRecordIndex < 0 || !ARelation) return;
    // For the master record "Alpha" the detail gets the two records "Alpha 1" and "Alpha 2".
    const AnsiString master = ARelation->GetDataController()->GetDisplayText(AMasterRecordIndex, 0);
    Load({master + " 1", master + " 2"});
  }

  // Replaces the records. The count is set before the values, since a value needs an existing
  // record, and the update pair groups the changes into one.
  void Load(const std::vector<AnsiString>& ATexts) {
    BeginUpdate();
    SetRecordCount(static_cast<int>(ATexts.size()));
    for (size_t i = 0; i < ATexts.size(); ++i) SetValue(static_cast<int>(i), 0, Variant(ATexts[i]));
    EndUpdate();
  }

 private:
  TColumn* column_ = new TColumn;
};

// What the fixture's cells share: a line below, the grid's font, the full width.
class TLinedCell : public TcxCustomGridViewCellViewInfo {
  BRI_CLASS(TLinedCell, TcxCustomGridViewCellViewInfo)
 public:
  using TcxCustomGridViewCellViewInfo::TcxCustomGridViewCellViewInfo;
  bool GetHotTrack() override { return true; }
  TcxBorders GetBorders() override { return {bBottom}; }
  TColor GetBorderColor(TcxBorder) override { return clBtnShadow; }
  int GetBorderWidth(TcxBorder) override { return 1; }
  // The extra pixel is the bottom border, so it has to agree with GetBorderWidth.
  int CalculateHeight() override { return GetTextCellHeight() + 1; }
  int CalculateWidth() override { return GridViewInfo()->Bounds().Width(); }

 protected:
  // The colours differ from cell to cell, while the font comes from the grid control.
  void SetParams(TcxGridCellViewParams& AParams, TColor AColor, TColor ATextColor) {
    AParams.Color = AColor;
    AParams.TextColor = ATextColor;
    AParams.Font = GetGridView()->GetControl()->Font();
  }
};

// The header: pressed and clicked like a button, dragged when the test gives it a class.
class THeaderViewInfo : public TLinedCell {
  BRI_CLASS(THeaderViewInfo, TLinedCell)
 public:
  using TLinedCell::TLinedCell;
  // Counts completed clicks, so a test can tell a click from a press that was released elsewhere.
  int Clicks = 0;
  // Set by a test that wants the header to capture the mouse while it is pressed.
  bool Capture = false;
  TClass GetHitTestClass() override { return THeaderHitTest::StaticClass(); }
  AnsiString GetText() override { return "Name"; }
  void GetViewParams(TcxGridCellViewParams& AParams) override {
    // Pressed wins over hot, and hot over the plain button face.
    SetParams(AParams, State() == gcsPressed ? clBtnShadow : State() == gcsHot ? clBtnHighlight : clBtnFace, clBtnText);
  }

 protected:
  bool CaptureMouseOnPress() override { return Capture; }
  void Click() override { ++Clicks; }
  // The colours depend on the state but are kept as calculated values. They are dropped and worked
  // out again within the same bounds before the base class reacts to the new state.
  void StateChanged() override {
    // A cell that is being destroyed is not calculated again; the base class just gets the notice.
    if (Destroying()) {
      TLinedCell::StateChanged();
      return;
    }
    ResetCalculatedValues();
    CalculateParamsIfNeeded();
    CalculateByRect(Bounds());
    TLinedCell::StateChanged();
  }
};

// One record's row: its text, a line below, and a hint when the text is cut off.
class TRowViewInfo : public TLinedCell {
  BRI_CLASS(TRowViewInfo, TLinedCell)
 public:
  TRowViewInfo(TcxCustomGridViewInfo* AViewInfo, int ARecordIndex) : TLinedCell(AViewInfo), RecordIndex(ARecordIndex) {}
  // A record index, not a row position: the two differ once the data is sorted or filtered.
  int RecordIndex;
  TClass GetHitTestClass() override { return TRowHitTest::StaticClass(); }
  bool HasHint() override { return true; }
  AnsiString GetText() override { return GetGridView()->DataController()->GetDisplayText(RecordIndex, 0); }
  void GetViewParams(TcxGridCellViewParams& AParams) override { SetParams(AParams, clWindow, clWindowText); }
};

// Owns the header and the row cells. The header lives from CreateViewInfos to DestroyViewInfos,
// while the rows are replaced by each calculation.
class TTestViewInfo : public TcxCustomGridViewInfo {
  BRI_CLASS(TTestViewInfo, TcxCustomGridViewInfo)
 public:
  explicit TTestViewInfo(TcxCustomGridView* AView) : TcxCustomGridViewInfo(AView) {}
  static constexpr int DetailIndent = 16;
  // Below the detail's rows its background shows.
  static constexpr int DetailPadding = 8;

  // Null outside that lifetime, which GetHitTest allows for but Calculate does not.
  THeaderViewInfo* Header = nullptr;
  // Pointers taken from here dangle after the next calculation, so a test should fetch the row
  // again after a change.
  std::vector<TRowViewInfo*> Rows;
  int Calculations = 0;
  // Runs inside each calculation.
  std::function<void()> OnCalculate;

  void CreateViewInfos() override { Header = new THeaderViewInfo(this); }
  void DestroyViewInfos(bool) override {
    FreeAndNil(Header);
    ClearRows();
  }
  void Calculate() override;
  // Asks the header, then the rows, and falls back to the view's own hit test when no cell
  // contains the point. Details are not searched here, because they have their own sites.
  TcxCustomGridHitTest* GetHitTest(TPoint P) override {
    if (Header)
      if (TcxCustomGridHitTest* h = Header->GetHitTest(P)) return h;
    for (TRowViewInfo* row : Rows)
      if (TcxCustomGridHitTest* h = row->GetHitTest(P)) return h;
    return TcxCustomGridViewInfo::GetHitTest(P);
  }
  // The list is emptied as well as freed, so that hit tests and painting cannot reach dead cells.
  void ClearRows() {
    for (TRowViewInfo* row : Rows) row->Free();
    Rows.clear();
  }
};

class TTestPainter : public TcxCustomGridPainter {
  BRI_CLASS(TTestPainter, TcxCustomGridPainter)
 public:
  explicit TTestPainter(TcxCustomGridView* AView) : TcxCustomGridPainter(AView) {}
  // Shared by master and detail views and not reset by the fixture, so compare it with a value
  // read beforehand.
  static inline int Paints = 0;

 protected:
  void PaintContent() override {
    ++Paints;
    auto* info = static_cast<TTestViewInfo*>(GetViewInfo());
    // Paints a cell and then takes its bounds out of the background region, so that the background
    // is not drawn over it.
    auto take = [this](TcxCustomGridCellViewInfo* cell) {
      cell->Paint();
      BackgroundRegion()->CombineWith(new TcxRegion(cell->Bounds()), roSubtract);
    };
    if (info->Header) take(info->Header);
    for (TRowViewInfo* row : info->Rows) take(row);
  }
};

class TTestController : public TcxCustomGridController {
  BRI_CLASS(TTestController, TcxCustomGridController)
 public:
  explicit TTestController(TcxCustomGridView* AView) : TcxCustomGridController(AView) {}
  void PaintDragImage(TcxCanvas*, const TRect&) override {}
  TSize GetDragImagesSize() override { return TSize(); }
  // Events in the order they arrive, for tests that check a sequence.
  std::vector<std::string> Log;
  // Activation and deactivation are logged and passed on, unlike the drag and key events below,
  // which are logged and go no further.
  void ViewActivated() override {
    Log.push_back("activated");
    TcxCustomGridController::ViewActivated();
  }
  void ViewDeactivated() override {
    Log.push_back("deactivated");
    TcxCustomGridController::ViewDeactivated();
  }
  void BeginDragAndDrop() override { Log.push_back("drag begin"); }
  void BeforeDeactivate() override { Log.push_back("before deactivate"); }
  void DragAndDropEnd(bool Accepted) override { Log.push_back(Accepted ? "drag end accepted" : "drag end"); }
  // Logs the key code, so Return, which is 13, becomes "key 13".
  void KeyDown(Word& Key, TShiftState) override { Log.push_back("key " + std::to_string(Key)); }
};

// The view: data shown as rows; the records whose details are expanded show them.
class TTestView : public TcxCustomGridView {
  BRI_CLASS(TTestView, TcxCustomGridView)
 public:
  explicit TTestView(TComponent* AOwner) : TcxCustomGridView(AOwner) {}

  TTestDataController* Data() { return static_cast<TTestDataController*>(DataController()); }
  TTestViewInfo* Info() { return static_cast<TTestViewInfo*>(ViewInfo()); }
  TTestController* Ctrl() { return static_cast<TTestController*>(Controller()); }
  // A detail shows while its master record exists and is expanded. The range check comes first,
  // because a negative or outdated index must not reach GetDetailExpanding.
  bool IsDetailVisible(TcxCustomGridView* ADetailView) override {
    const int record = ADetailView->GetMasterRecordIndex();
    return record >= 0 && record < DataController()->GetRecordCount() && DataController()->GetDetailExpanding(record);
  }
  // What the data controller tells the view.
  std::vector<std::string> Updates;
  int AfterAssigns = 0;

 protected:
  TcxCustomGridControllerClass GetControllerClass() override {
    return cxClassRef<TcxCustomGridControllerClass, TTestController>;
  }
  TcxCustomDataControllerClass GetDataControllerClass() override {
    return cxClassRef<TcxCustomDataControllerClass, TTestDataController>;
  }
  TcxCustomGridPainterClass GetPainterClass() override { return cxClassRef<TcxCustomGridPainterClass, TTestPainter>; }
  TcxCustomGridViewDataClass GetViewDataClass() override {
    return cxClassRef<TcxCustomGridViewDataClass, TcxCustomGridViewData>;
  }
  TcxCustomGridViewInfoClass GetViewInfoClass() override {
    return cxClassRef<TcxCustomGridViewInfoClass, TTestViewInfo>;
  }
  // Logs the class name of the change and treats any change as one of size, which is coarse but
  // needs no code per kind of change.
  void UpdateControl(TcxUpdateControlInfo* AInfo) override {
    Updates.push_back(AInfo->ClassName());
    SizeChanged();
  }
  void AfterAssign() override { ++AfterAssigns; }
};

// Works from top to bottom, with top holding the first free line below what has been placed so
// far.
inline void TTestViewInfo::Calculate() {
  ++Calculations;
  // Runs before the rows are cleared, so the hook still sees the cells of the previous
  // calculation.
  if (OnCalculate) OnCalculate();
  ClearRows();
  const TRect r = Bounds();
  int top = r.Top;
  // The header is reused between calculations, so its old values must be dropped; the row cells
  // are new and have none.
  Header->ResetCalculatedValues();
  Header->Calculate(r.Left, top, r.Width());
  top = Header->Bounds().Bottom;
  TcxCustomDataController* data = GetGridView()->DataController();
  for (int row = 0; row < data->GetRowCount(); ++row) {
    // Rows come in display order, and each is translated to the record whose text and detail it
    // shows.
    const int record = data->GetRowInfo(row).RecordIndex;
    auto* cell = new TRowViewInfo(this, record);
    Rows.push_back(cell);
    cell->Calculate(r.Left, top, r.Width());
    top = cell->Bounds().Bottom;
    if (!data->GetDetailExpanding(record)) {
      // A collapsed record's detail, if it has one, goes out of sight.
      if (data->HasDetailLinkObject(record, 0))
        if (TcxCustomDataController* hidden = data->GetDetailDataControllerOf(record, 0))
          if (auto* view = dynamic_cast<TTestView*>(hidden->Owner())) view->ViewInfo()->DoUpdateSiteVisibility(false);
      continue;
    }
    TcxCustomDataController* detail = data->GetDetailDataControllerOf(record, 0);
    auto* detailView = detail ? dynamic_cast<TTestView*>(detail->Owner()) : nullptr;
    // An expanded record without a detail view of this kind takes no extra space.
    if (!detailView) continue;
    // Header and rows of the detail.
    const int height = (detail->GetRowCount() + 1) * (cell->Bounds().Height()) + DetailPadding;
    // Indented by 16 on the left and as wide as the master on the right. With two detail records
    // and rows 20 high, the height is (2 + 1) * 20 + 8 = 68.
    detailView->ViewInfo()->MainCalculate(TRect(r.Left + DetailIndent, top, r.Right, top + height));
    // Moves past the detail and its padding, so the next master row starts below them.
    top += height;
  }
}

// A grid holding a master view on its top level and a detail view on the level below.
class TGridTest : public testsupport::THeadlessTest {
 protected:
  // The library is started before any component is created. The form owns the grid, the levels and
  // both views, and the records are loaded last, when the levels are linked to their views.
  void SetUp() override {
    THeadlessTest::SetUp();
    StartRegisteredUnits();
    form = NewForm(100, 100, 500, 400);
    grid = new TcxGrid(form);
    grid->SetParent(form);
    grid->SetBounds(10, 10, 300, 250);
    topLevel = new TcxGridLevel(form);
    grid->Levels()->AddLevel(topLevel);
    master = new TTestView(form);
    master->SetName("Master");
    topLevel->SetGridView(master);
    detailLevel = new TcxGridLevel(form);
    topLevel->AddLevel(detailLevel);
    // The detail level's pattern: records show clones of it, so what a test sets here has to be
    // set before the clone is made.
    pattern = new TTestView(form);
    pattern->SetName("Detail");
    detailLevel->SetGridView(pattern);
    master->Data()->Load({"Alpha", "Beta", "Gamma"});
  }
  void TearDown() override {
    // Freeing the form takes the grid, levels and views with it. Messages still waiting are
    // handled before the library is shut down, which reverses the order of SetUp.
    FreeAndNil(form);
    Pump();
    FinishRegisteredUnits();
    THeadlessTest::TearDown();
  }

  // Kept apart from SetUp so that a test can still change the grid before it appears.
  void Show() {
    ShowActive(form);
    Pump();
  }
  void Expand(int ARecord, bool AExpanded = true) {
    master->DataController()->ChangeDetailExpanding(ARecord, AExpanded);
    Pump();
  }
  // The clone that belongs to this record, not the pattern. Null when the record has no detail, or
  // when its detail is not a TTestView.
  TTestView* DetailOf(int ARecord) {
    TcxCustomDataController* detail = master->DataController()->GetDetailDataControllerOf(ARecord, 0);
    return detail ? dynamic_cast<TTestView*>(detail->Owner()) : nullptr;
  }
  // X and Y count from the corner of the view's own site, so the same call works for the master
  // and for a detail.
  TPoint ScreenOf(TcxCustomGridView* AView, int X, int Y) { return AView->GetSite()->ClientToScreen(TPoint(X, Y)); }

  using Shot = testsupport::TScreenShot;
  static Shot ShotWhen(const std::function<bool(const Shot&)>& Ready) { return testsupport::ShotWhen(Ready); }

  TForm* form = nullptr;
  TcxGrid* grid = nullptr;
  TcxGridLevel* topLevel = nullptr;
  TcxGridLevel* detailLevel = nullptr;
  TTestView* master = nullptr;
  TTestView* pattern = nullptr;
};

}  // namespace gridtest
