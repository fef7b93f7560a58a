// The data-aware grid ended while its record is browsed, edited or inserted, by each way
// a control ends.
#include "tests/support/grid/dbgrid_fixture.h"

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

}  // namespace
}  // namespace dbgridtest
