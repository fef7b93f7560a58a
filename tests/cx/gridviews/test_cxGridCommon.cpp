// The grid views' shared vocabulary: cursors, the hit-test registry, measuring helpers,
// the renaming of sub-components, the texts and the units' start-up.
#include "cx/base/cxClasses.h"
#include "cx/gridviews/cxGridCustomView.h"
#include "cx/gridviews/cxGridStrs.h"
#include "gridview_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Works without a grid or a form: the units' start-up alone gives the tests cursors, texts and the
// hit-test registry. Start-up follows the base's SetUp and is undone before the base's TearDown,
// so the units live entirely within the headless platform.
class CxGridCommon : public testsupport::THeadlessTest {
 protected:
  void SetUp() override {
    THeadlessTest::SetUp();
    StartRegisteredUnits();
  }
  void TearDown() override {
    FinishRegisteredUnits();
    THeadlessTest::TearDown();
  }
};

TEST_F(CxGridCommon, StartUpGivesTheGridCursorsTheLibrarysAndLoadsTheRowSelectionCursor) {
  EXPECT_EQ(crcxGridHorzSize, 2110);
  EXPECT_EQ(crcxGridVertSize, 2109);
  EXPECT_EQ(crcxGridRemove, 2108);
  EXPECT_EQ(crcxGridNoDrop, 2112);
  EXPECT_EQ(crcxGridDrag, 2113);
  EXPECT_EQ(crcxGridMultiDrag, 2111);
  EXPECT_EQ(crcxGridSelectRow, 4007);
  // In the VCL an unknown cursor index yields the default cursor, so differing from that one, and
  // not being null, shows that the row selection cursor was really loaded.
  EXPECT_NE(Screen->Cursors(crcxGridSelectRow), Screen->Cursors(crDefault));
  EXPECT_NE(Screen->Cursors(crcxGridSelectRow), nullptr);
}

TEST_F(CxGridCommon, TheGridUnitsStartAfterTheLibraryBaseInTheirOwnOrder) {
  const std::vector<std::string> names = RegisteredUnitNames();
  // A name that is not registered gets the position names.size(). Checking cxGrid against the size
  // first therefore proves the whole chain: what sorts before a registered unit is registered too.
  auto at = [&](const char* n) { return std::find(names.begin(), names.end(), n) - names.begin(); };
  ASSERT_LT(at("cxGrid"), static_cast<long>(names.size()));
  EXPECT_LT(at("cxStyles"), at("cxGridCommon"));
  EXPECT_LT(at("cxGridCommon"), at("cxGridStrs"));
  EXPECT_LT(at("cxGridStrs"), at("cxGridCustomView"));
  EXPECT_LT(at("cxGridCustomView"), at("cxGrid"));
  EXPECT_NE(GridViewClasses(), nullptr);
  EXPECT_NE(GetClass("TcxGridLevel"), nullptr);
  EXPECT_NE(GetClass("TcxGrid"), nullptr);
}

TEST_F(CxGridCommon, TheRegistryKeepsOneHitTestPerClass) {
  TcxCustomGridHitTest* none = GetGridHitTest(TcxGridViewNoneHitTest::StaticClass(), TPoint(3, 4));
  // The same object comes back with its point overwritten, so a caller that keeps a hit test
  // across another request of that class sees the newer values.
  TcxCustomGridHitTest* again = GetGridHitTest(TcxGridViewNoneHitTest::StaticClass(), TPoint(5, 6));
  EXPECT_EQ(none, again);
  EXPECT_EQ(none->Pos, TPoint(5, 6)) << "the point of the last request";
  TcxCustomGridHitTest* navigator = GetGridHitTest(TcxGridNavigatorHitTest::StaticClass(), TPoint(1, 1));
  EXPECT_NE(navigator, none);
  // A subclass has its own instance.
  TcxCustomGridHitTest* base = GetGridHitTest(TcxCustomGridViewHitTest::StaticClass(), TPoint());
  EXPECT_NE(base, none);
  EXPECT_EQ(base->ClassType(), TcxCustomGridViewHitTest::StaticClass());
  EXPECT_EQ(GridHitTests()->FindHitTest(TcxGridNavigatorHitTest::StaticClass()), navigator);
  // FindHitTest looks up without creating, so a class not requested before gives null.
  EXPECT_EQ(GridHitTests()->FindHitTest(gridtest::TRowHitTest::StaticClass()), nullptr);
}

TEST_F(CxGridCommon, HitTestCodesAnswerThroughTheClass) {
  struct Case {
    TClass Class;
    int Code;
  } cases[] = {{TcxCustomGridHitTest::StaticClass(), -1},
               {TcxCustomGridViewHitTest::StaticClass(), -1},
               {TcxGridViewNoneHitTest::StaticClass(), 0},
               {TcxGridNavigatorHitTest::StaticClass(), 1},
               {gridtest::THeaderHitTest::StaticClass(), 500}};
  for (const Case& c : cases) {
    TcxCustomGridHitTest* hitTest = GetGridHitTest(c.Class, TPoint());
    EXPECT_EQ(hitTest->GetHitTestCode(), c.Code) << c.Class->Name;
    // Of the five classes the header's, code 500, is the one with a cursor of its own.
    EXPECT_EQ(hitTest->Cursor(), c.Code == 500 ? crHandPoint : crDefault);
  }
  EXPECT_EQ(TcxGridNavigatorHitTest::HitTestCode(), 1);
  EXPECT_EQ(GetGridHitTest(TcxGridViewNoneHitTest::StaticClass(), TPoint())->DragAndDropObjectClass(), nullptr);
}

TEST_F(CxGridCommon, ARenewedHitTestNamesNoCellOrViewOfAnEarlierRequest) {
  auto* first = static_cast<TcxCustomGridViewHitTest*>(GetGridHitTest(TcxGridViewNoneHitTest::StaticClass(), TPoint()));
  // Any non-null pointer will do as the leftover of an earlier user, so the object's own address
  // is cast; the test does not dereference it.
  first->ViewInfo = reinterpret_cast<TcxCustomGridCellViewInfo*>(first);
  first->GridView = reinterpret_cast<TcxCustomGridView*>(first);
  auto* second =
      static_cast<TcxCustomGridViewHitTest*>(GetGridHitTest(TcxGridViewNoneHitTest::StaticClass(), TPoint()));
  // Before, the shared object kept the cell of the last user, which may be gone.
  EXPECT_EQ(second->ViewInfo, nullptr);
  EXPECT_EQ(second->GridView, nullptr);
}

TEST_F(CxGridCommon, MeasuringHelpers) {
  TSize size{10, 20};
  // Both sides grow by 4: 10 by 20 becomes 14 by 24.
  GetCellTextAreaSize(size);
  EXPECT_EQ(size, (TSize{14, 24}));
  EXPECT_EQ(ButtonStateOfCellState(gcsNormal), cxbsNormal);
  EXPECT_EQ(ButtonStateOfCellState(gcsHot), cxbsHot);
  EXPECT_EQ(ButtonStateOfCellState(gcsPressed), cxbsPressed);
}

TEST_F(CxGridCommon, RenamingTheSubComponentsOfARenamedView) {
  TComponent* owner = new TComponent(nullptr);
  TComponent* other = new TComponent(nullptr);
  // Names starting with View1 get Orders in its place and keep the rest: View1Column2 becomes
  // OrdersColumn2. Case is ignored in the match. Left alone are a name that is nothing but the
  // prefix, one with the prefix further in, and one whose owner is not the given owner.
  struct Item {
    const char* Name;
    bool OtherOwner;
    const char* Expected;
  } items[] = {{"View1Column2", false, "OrdersColumn2"}, {"View1", false, "View1"},
               {"view1Col", false, "OrdersCol"},         {"View1Column3", true, "View1Column3"},
               {"ColumnView1", false, "ColumnView1"},    {"View1Taken", false, "View1Taken"}};
  std::vector<TComponent*> components;
  for (const Item& item : items) {
    auto* c = new TComponent(item.OtherOwner ? other : owner);
    c->SetName(item.Name);
    components.push_back(c);
  }
  // The new name of the last one is taken: the framework refuses it and it stays.
  (new TComponent(owner))->SetName("OrdersTaken");
  // The components are handed over by index and count, and OrdersTaken is not among them; it just
  // occupies the name in the same owner. The refusal has to be absorbed inside the call, or the
  // exception would end the test here.
  RenameComponentsWithPrefix(
      owner, "Orders", [&](int i) { return components[static_cast<size_t>(i)]; }, static_cast<int>(components.size()),
      "View1");
  for (size_t i = 0; i < components.size(); ++i) EXPECT_EQ(components[i]->Name(), items[i].Expected) << items[i].Name;
  // Frees the components as well, each through its owner.
  owner->Free();
  other->Free();
}

TEST_F(CxGridCommon, TheGridTextsAreReadThroughTheTranslation) {
  EXPECT_EQ(GetTranslatedResString(&scxGridDeletingFocusedConfirmationText), "删除记录?");
  EXPECT_EQ(GetTranslatedResString(&scxGridDeletingSelectedConfirmationText), "删除全部选定记录?");
  EXPECT_EQ(GetTranslatedResString(&scxGridNoDataInfoText), "<没有任何记录可以显示>");
  EXPECT_EQ(GetTranslatedResString(&scxGridFilterIsEmpty), "<过滤条件为空>");
  EXPECT_EQ(GetTranslatedResString(&scxGridCustomizationFormCaption), "定制");
  EXPECT_EQ(GetTranslatedResString(&scxGridFilterCustomizeButtonCaption), "定制...");
  AddResStringReplacement("定制", "Customize");
  EXPECT_EQ(GetTranslatedResString(&scxGridCustomizationFormCaption), "Customize");
  // Maps the text to itself, which undoes the replacement for tests that read it later.
  AddResStringReplacement("定制", "定制");
}

}  // namespace
