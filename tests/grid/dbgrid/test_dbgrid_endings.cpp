// The data-aware grid ended while its record is browsed, edited or inserted, by each way
// a control ends; the values of a title filter's list let go when the list closes.
#include "tests/support/grid/filter_fixture.h"

#include "grid/dbgrid/dbgridinplace.h"
#include "tests/support/dataaware/endings.h"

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
