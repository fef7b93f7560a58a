// The grid, its columns and its data link on real data: columns built from the fields,
// assigned values against defaults across a re-open, the field map, the layout locks
// and the deferred layout.
#include "tests/support/grid/dbgrid_fixture.h"

#include "platform/core/formres.h"
#include "platform/vcl/dialogs.h"
#include "tests/support/grid/grid_access.h"

namespace dbgridtest {
namespace {

// Runs the grid against real data: most tests open a contacts query, make a grid and attach the
// source, then compare columns, fields and the data link with what the data set reports. Columns
// are either built from the fields, where settings pass through to the field, or added by hand,
// where they belong to the column; several tests turn on that difference. Layout is checked by
// counting how often it runs around nested brackets and queued messages. The mapping limit and the
// message dialog handler outlive a single grid, so tests that replace them must put them back
// themselves.
class GridOnQuery : public DBGridTest {};

TEST_F(GridOnQuery, OneColumnPerFieldInSelectListOrderWithCaptionsAndWidthsFromTheFields) {
  OpenContacts("select 号码1, 姓名, id from book order by 姓名");
  NewGrid();
  qry->FieldByName("id")->SetDisplayLabel("编号");
  grid->SetDataSource(source);
  TDBGridColumnsEh* cols = grid->Columns();
  ASSERT_EQ(cols->Count(), 3);
  EXPECT_FALSE(cols->IsCustomized());
  const char* names[] = {"号码1", "姓名", "id"};
  for (int i = 0; i < 3; ++i) {
    TColumnEh* c = cols->GetColumn(i);
    TField* f = qry->Fields()->Fields(i);
    EXPECT_EQ(c->FieldName(), names[i]);
    EXPECT_EQ(c->Field(), f);
    EXPECT_EQ(grid->GetFields(i), f);
    EXPECT_EQ(c->Title()->Caption(), f->DisplayLabel());
    // Nothing has been assigned yet, so the width is worked out from the field's display width.
    EXPECT_EQ(c->Width(), DefaultWidthFor(f->DisplayWidth())) << names[i];
    EXPECT_TRUE(c->AssignedValues().Empty());
    // The base grid shows the column widths behind the indicator.
    EXPECT_EQ(grid->ColWidths(i + 1), c->Width());
  }
  EXPECT_EQ(cols->GetColumn(2)->Title()->Caption(), "编号");
  EXPECT_EQ(grid->GetFieldCount(), 3);
  // Three field columns plus the indicator, which is the one fixed column.
  EXPECT_EQ(grid->ColCount(), 4);
  EXPECT_EQ(grid->FixedCols(), 1);
  // Three records: title row plus three data rows.
  EXPECT_EQ(grid->RowCount(), 4);

  // A new statement rebuilds the columns in its field order and keeps none twice.
  qry->Close();
  // The text changes while the query is closed, so the columns can only follow the new field list
  // at Open.
  qry->SQL()->SetText("select id, 姓名 from book");
  qry->Open();
  ASSERT_EQ(cols->Count(), 2);
  EXPECT_EQ(cols->GetColumn(0)->FieldName(), "id");
  EXPECT_EQ(cols->GetColumn(1)->FieldName(), "姓名");

  // Closed with default fields: one empty column.
  qry->Close();
  ASSERT_EQ(cols->Count(), 1);
  EXPECT_EQ(cols->GetColumn(0)->Field(), nullptr);
}

TEST_F(GridOnQuery, ColumnsBuiltFromFieldsWriteTheirSettingsIntoTheFields) {
  OpenContacts("select 姓名, 号码1 from book");
  NewGrid();
  grid->SetDataSource(source);
  TColumnEh* c = grid->Columns()->GetColumn(0);
  TField* f = qry->FieldByName("姓名");
  c->Title()->SetCaption("名字");
  c->SetAlignment(taCenter);
  c->SetReadOnly(true);
  EXPECT_EQ(f->DisplayLabel(), "名字");
  EXPECT_EQ(f->Alignment(), taCenter);
  EXPECT_TRUE(f->ReadOnly());
  EXPECT_EQ(c->Title()->Caption(), "名字");
  // Nothing became the column's own.
  EXPECT_TRUE(c->AssignedValues().Empty());
  // The width is in pixels and the field's in characters. Taking exactly the default for 30
  // characters lets the column convert it back to 30 without rounding.
  const int wide = DefaultWidthFor(30);
  c->SetWidth(wide);
  EXPECT_EQ(f->DisplayWidth(), 30);
  EXPECT_EQ(c->Width(), wide);
  EXPECT_FALSE(c->AssignedValues().Contains(cvWidth));

  // While the link is closed a column without field takes no caption at all.
  grid->SetDataSource(nullptr);
  // Fetched again, because c was taken while the source was still attached.
  TColumnEh* empty = grid->Columns()->GetColumn(0);
  empty->Title()->SetCaption("x");
  EXPECT_EQ(empty->Title()->Caption(), "");
}

TEST_F(GridOnQuery, AssignedCaptionAndWidthSurviveAReopenWhileDefaultsFollowTheField) {
  OpenContacts("select 姓名, 号码1 from book");
  NewGrid();
  grid->SetDataSource(source);
  TDBGridColumnsEh* cols = grid->Columns();
  // Clear followed by Add turns the columns into the grid's own. From here a caption or width is
  // stored in the column and no longer written to the field, the reverse of the test before.
  cols->Clear();
  TColumnEh* name = cols->Add();
  name->SetFieldName("姓名");
  TColumnEh* phone = cols->Add();
  phone->SetFieldName("号码1");
  ASSERT_TRUE(cols->IsCustomized());
  name->Title()->SetCaption("名字");
  name->SetWidth(123);
  EXPECT_TRUE(name->AssignedValues().Contains(cvTitleCaption));
  EXPECT_TRUE(name->AssignedValues().Contains(cvWidth));
  // Writing the default keeps a width unassigned; -1 never stores.
  phone->SetWidth(phone->Width());
  phone->SetWidth(-1);
  EXPECT_FALSE(phone->AssignedValues().Contains(cvWidth));

  qry->Close();
  qry->Open();
  ASSERT_EQ(cols->Count(), 2);
  // Looked up after the reopen, because a data set with default fields creates new field objects
  // each time it opens. The new label and width must reach phone, which has nothing assigned, and
  // leave name alone.
  TField* f = qry->FieldByName("号码1");
  f->SetDisplayLabel("手机");
  f->SetDisplayWidth(20);
  EXPECT_EQ(name->Title()->Caption(), "名字");
  EXPECT_EQ(name->Width(), 123);
  EXPECT_EQ(phone->Field(), f);
  EXPECT_EQ(phone->Title()->Caption(), "手机");
  EXPECT_EQ(phone->Width(), DefaultWidthFor(20));
  EXPECT_EQ(grid->ColWidths(1), 123);

  // Only assigned values that differ from the defaults are written to a form.
  const std::string text = WriteComponentToText(form);
  EXPECT_NE(text.find("Columns = <"), std::string::npos);
  EXPECT_NE(text.find("Width = 123"), std::string::npos);
  // The phone caption comes from the field, so the form text must not contain it. The text is
  // UTF-8, hence the conversion before searching.
  EXPECT_EQ(text.find("Caption = '" + AnsiToUtf8("手机") + "'"), std::string::npos);
}

TEST_F(GridOnQuery, ThePicturesAndCursorsOfTheUnitAreThere) {
  ASSERT_NE(GridRowStateImages, nullptr);
  EXPECT_EQ(GridRowStateImages->Count(), 7);
  EXPECT_EQ(GridRowStateImages->Width(), 6);
  EXPECT_EQ(GridRowStateImages->Height(), 11);
  EXPECT_EQ(GridSortImages->Count(), 5);
  EXPECT_EQ(GridSortImages->Width(), 10);
  EXPECT_EQ(SortNumberFont->Height(), -8);
  EXPECT_NE(ColumnSelectCursor, nullptr);
  EXPECT_NE(RowSelectCursor, nullptr);
  EXPECT_NE(MirroredRowSelectCursor, nullptr);
  EXPECT_EQ(IncSearchStartShortCut, FindDialogShortCut);
  EXPECT_EQ(FilterListShortCut, 0x4000 + 'T');
  EXPECT_NE(GlobalGridStyle, nullptr);
  EXPECT_NE(GlobalGridCenter, nullptr);

  // The search-row image carries the search colour in its arrow; a teal colour, which
  // the list's transparency would erase, becomes RGB(0, 127, 127).
  auto arrowPixel = [] {
    // The bitmap has the size of one image, 6 by 11, and starts black, so a pixel the image leaves
    // undrawn reads as black. Row 5 is the middle one, where the arrow is sampled.
    TBitmap b;
    b.SetSize(6, 11);
    b.Canvas()->Brush()->SetColor(clBlack);
    b.Canvas()->FillRect(TRect(0, 0, 6, 11));
    GridRowStateImages->Draw(b.Canvas(), 0, 0, 6, true);
    return ColorToRGB(b.Canvas()->Pixels(1, 5));
  };
  EXPECT_EQ(arrowPixel(), ColorToRGB(clYellow));
  IncSearchBackColor = clTeal;
  BuildIncSearchArrowImage();
  // Rebuilding replaces the last image. An appended one would give 8 and leave index 6 with the
  // old colour.
  EXPECT_EQ(GridRowStateImages->Count(), 7);
  // A TColor holds blue in the high byte and red in the low one, so this is red 0, green 127, blue
  // 127.
  EXPECT_EQ(arrowPixel(), 0x7F7F00);
  IncSearchBackColor = clYellow;
}

TEST_F(GridOnQuery, TheFieldMapGrowsByDoublingAndSaysWhatItCannotFind) {
  OpenContacts("select 姓名, 号码1 from book");
  TGridDataLinkEh* link = NewGrid()->DataLink();
  grid->SetDataSource(source);
  // Attaching the source may already have mapped fields, so the map is emptied for the capacities
  // below to start from nothing.
  link->ResetFieldMap();
  link->SetColumnMapping(true);
  // Each pair is a number of mapped names and the capacity expected then. The first name gives 8
  // slots, the ninth no longer fits and gives 16, the seventeenth gives 32.
  const std::pair<int, int> growth[] = {{1, 8}, {9, 16}, {17, 32}};
  int mapped = 0;
  // Mapping continues from one step to the next. The fourth name, index 3, matches no field.
  for (auto [count, capacity] : growth) {
    while (mapped < count) link->MapFieldByName(mapped++ == 3 ? "nothing" : "号码1");
    EXPECT_EQ(link->MapCapacity(), capacity) << count;
  }
  EXPECT_EQ(link->MappedCount(), 17);
  EXPECT_EQ(link->MappedField(0), qry->FieldByName("号码1"));
  // The unmatched name keeps its slot with a null field, so later indexes still line up with their
  // columns. Indexes past the end or below zero also give null instead of failing.
  EXPECT_EQ(link->MappedField(3), nullptr);
  EXPECT_EQ(link->MappedField(17), nullptr);
  EXPECT_EQ(link->MappedField(-1), nullptr);
  // A name that matches no field under column mapping: not the data set's own fields.
  EXPECT_TRUE(qry->DefaultFields());
  EXPECT_FALSE(link->UsesDefaultFields());
  // Without column mapping a missing name is the data set's error.
  link->ResetFieldMap();
  link->SetColumnMapping(false);
  EXPECT_THROW(link->MapFieldByName("nothing"), EDatabaseError);
  // The failed call must not leave a half-added entry behind.
  EXPECT_EQ(link->MappedCount(), 0);
}

TEST_F(GridOnQuery, AMapFullerThanItsLimitRaisesTheGridError) {
  OpenContacts("select 姓名 from book");
  NewGrid();
  grid->SetDataSource(source);
  const int saved = TGridDataLinkEh::MaxMappedCount;
  // The limit is static and so shared by all grids. It is lowered to keep the test small and
  // restored below, after the catch, so both outcomes reach that line.
  TGridDataLinkEh::MaxMappedCount = 256;
  // The bracket holds back mapping while the columns are added, so the error comes from EndLayout
  // and not from one of the Add calls.
  grid->BeginLayout();
  for (int i = 0; i < 257; ++i) grid->Columns()->Add()->SetFieldName("姓名");
  try {
    grid->EndLayout();
    ADD_FAILURE() << "the 257th column was mapped";
  } catch (const EInvalidGridOperationEh& e) {
    EXPECT_EQ(e.Message(), "Grid requested to display more than 256 columns");
  }
  TGridDataLinkEh::MaxMappedCount = saved;
  // The error leaves EndLayout halfway, yet both locks must be back at zero, or the grid would
  // never lay out again. The 256 columns that did fit stay mapped.
  EXPECT_EQ(TDBGridEhTestAccess::LayoutLock(grid), 0);
  EXPECT_EQ(grid->UpdateLock(), 0);
  EXPECT_EQ(grid->DataLink()->MappedCount(), 256);
}

TEST_F(GridOnQuery, ALayoutBracketNestedThreeDeepLaysOutOnce) {
  OpenContacts("select 姓名, 号码1 from book");
  NewGrid();
  grid->SetDataSource(source);
  const int before = TDBGridEhTestAccess::LayoutCount(grid);
  grid->BeginLayout();
  grid->BeginLayout();
  // Hidden here and shown again one level deeper: each change asks for a layout, but none may run
  // before the outermost EndLayout.
  grid->Columns()->GetColumn(0)->SetVisible(false);
  grid->BeginLayout();
  grid->SetFrozenCols(1);
  grid->Columns()->GetColumn(0)->SetVisible(true);
  grid->EndLayout();
  grid->EndLayout();
  EXPECT_EQ(TDBGridEhTestAccess::LayoutCount(grid), before);
  grid->EndLayout();
  EXPECT_EQ(TDBGridEhTestAccess::LayoutCount(grid), before + 1);
  // The indicator plus one frozen column, so the change made in the innermost bracket was applied.
  EXPECT_EQ(grid->FixedCols(), 2);
  // Unbalanced and refused brackets change nothing.
  grid->EndLayout();
  grid->BeginUpdate();
  EXPECT_FALSE(grid->AcquireLayoutLock());
  grid->EndUpdate();
  grid->BeginLayout();
  // UnlockLayout gives the lock back without laying out, unlike EndLayout, so the count below
  // stays where it was.
  grid->UnlockLayout();
  EXPECT_EQ(TDBGridEhTestAccess::LayoutCount(grid), before + 1);
  EXPECT_EQ(TDBGridEhTestAccess::LayoutLock(grid), 0);
  EXPECT_EQ(grid->UpdateLock(), 0);
}

TEST_F(GridOnQuery, ADeferredLayoutQueuesOneMessageHoweverOftenItIsAsked) {
  OpenContacts("select 姓名 from book");
  NewGrid();
  grid->SetDataSource(source);
  // Counts the waiting layout messages and removes them unhandled, so each call starts the next
  // count from zero.
  auto queued = [this] {
    int n = 0;
    MSG m{};
    while (PeekMessage(&m, grid->Handle(), WM_USER + 100, WM_USER + 100, PM_REMOVE)) ++n;
    return n;
  };
  EXPECT_EQ(queued(), 0);
  for (int i = 0; i < 3; ++i) grid->EndLayoutDeferred();
  EXPECT_EQ(queued(), 1);

  const int before = TDBGridEhTestAccess::LayoutCount(grid);
  // The earlier message was removed without being handled. These calls must therefore queue a new
  // one, which Pump delivers for exactly one layout.
  grid->EndLayoutDeferred();
  grid->EndLayoutDeferred();
  Pump();
  EXPECT_EQ(TDBGridEhTestAccess::LayoutCount(grid), before + 1);
  EXPECT_EQ(queued(), 0);
}

TEST_F(GridOnQuery, ConfirmDeleteAsksForOneOrAllSelectedRecords) {
  NewGrid();
  AnsiString asked;
  TModalResult answer = mrOk;
  // The handler holds answer and asked by reference, so changing answer later is enough to change
  // the reply.
  SetMessageDlgHandler([&](const AnsiString& Msg, TMsgDlgType, TMsgDlgButtons, int) {
    asked = Msg;
    return answer;
  });
  EXPECT_TRUE(grid->ConfirmDelete());
  EXPECT_EQ(asked, "Delete record?");
  grid->SelectedRows()->AppendBookmark("a");
  grid->SelectedRows()->AppendBookmark("b");
  answer = mrCancel;
  EXPECT_FALSE(grid->ConfirmDelete());
  EXPECT_EQ(asked, "Delete all selected records?");
  asked.clear();
  // With the option off the grid must not ask. The answer is still mrCancel, so a true result
  // cannot have come from the dialog, and asked stays empty.
  grid->SetOptions(grid->Options() - dgConfirmDelete);
  EXPECT_TRUE(grid->ConfirmDelete());
  EXPECT_EQ(asked, "");
  // The handler refers to locals of this test and must not outlive them.
  SetMessageDlgHandler(nullptr);
}

TEST_F(GridOnQuery, FormResourcesReuseTheGridsOwnDetailContainer) {
  NewGrid();
  // The copy is found by this name after reading.
  grid->SetName("DBgrid");
  const std::string text = WriteComponentToText(form);
  EXPECT_NE(text.find("object RowDetailData: TRowDetailPanelControlEh"), std::string::npos);
  EXPECT_EQ(text.find("Columns = <"), std::string::npos);
  // The reader creates components from the class names in the text, so the classes have to be
  // registered first.
  RegisterDBGridEhClasses();
  TForm* copy = new TForm(Application);
  ReadComponentFromText(copy, text, "copy");
  auto* g = dynamic_cast<TDBGridEh*>(copy->FindComponent("DBgrid"));
  ASSERT_NE(g, nullptr);
  // The grid makes its own detail container, so reading must fill that one. A second one would
  // turn up among the form's components, which the loop below counts.
  EXPECT_EQ(g->FindComponent("RowDetailData"), TDBGridEhTestAccess::RowDetailData(g));
  int details = 0;
  for (int i = 0; i < copy->ComponentCount(); ++i) details += Is<TRowDetailPanelControlEh>(copy->Components(i));
  EXPECT_EQ(details, 0);
  copy->Free();
}

}  // namespace
}  // namespace dbgridtest
