/*
 * Edits the fieldset rows through the query AQ and the program's two options through check boxes.
 * FormCreate opens AQ on the main form's connection and copies the options into the boxes;
 * btn_OKClick posts a pending row, then copies them back and saves them. The name row, the
 * measured widths and the grid font are stored by their own buttons at once, without waiting for
 * OK.
 */
#include "app/U_Set.h"

#include "app/lib_kvt.h"
#include "app/main.h"
#include "framed/rzbutton.h"
#include "framed/rzradchk.h"
#include "framed/rztabs.h"

void Tfrm_set::Publish(TPublisher<Tfrm_set>& p) {
  using C = Tfrm_set;
  p.Field("PageControl", &C::PageControl);
  p.Field("TabSheet1", &C::TabSheet1);
  p.Field("TabSheet2", &C::TabSheet2);
  p.Field("DBGrid", &C::DBGrid);
  p.Field("btnsave", &C::btnsave);
  p.Field("btncancel", &C::btncancel);
  p.Field("btn_GetWidth", &C::btn_GetWidth);
  p.Field("cb_All", &C::cb_All);
  p.Field("CB_OptimizeWidth", &C::CB_OptimizeWidth);
  p.Field("btn_grid_font", &C::btn_grid_font);
  p.Field("btn_OK", &C::btn_OK);
  p.Field("btn_cancel", &C::btn_cancel);
  p.Field("AQ", &C::AQ);
  p.Field("ds", &C::ds);
  p.Field("FontDialog1", &C::FontDialog1);
  p.Method("FormCreate", &C::FormCreate);
  p.Method("btnsaveClick", &C::btnsaveClick);
  p.Method("btncancelClick", &C::btncancelClick);
  p.Method("btn_GetWidthClick", &C::btn_GetWidthClick);
  p.Method("btn_grid_fontClick", &C::btn_grid_fontClick);
  p.Method("CB_OptimizeWidthClick", &C::CB_OptimizeWidthClick);
  p.Method("btn_OKClick", &C::btn_OKClick);
}

void Tfrm_set::FormCreate(TObject*) {
  PageControl->SetActivePageIndex(0);
  AQ->SetConnection(frm_main->con1);
  AQ->Open();
  cb_All->SetChecked(ShowAllWhenEmpty);
  CB_OptimizeWidth->SetChecked(AutoFitColumns);
  // With the option off, the column keeps its designed look until the box is clicked.
  if (CB_OptimizeWidth->Checked()) LockWidthColumn(true);
}

void Tfrm_set::LockWidthColumn(bool Locked) {
  // Found by position, counted from 0, so the fourth column: rearranging the grid's columns needs
  // this number changed too.
  TColumnEh* width = DBGrid->Columns()->GetColumn(3);
  width->SetReadOnly(Locked);
  width->SetColor(Locked ? clMoneyGreen : clWhite);
}

void Tfrm_set::CB_OptimizeWidthClick(TObject*) { LockWidthColumn(CB_OptimizeWidth->Checked()); }

void Tfrm_set::btnsaveClick(TObject*) {
  // Without a 姓名 row nothing is written. Locate also moves the grid's current row there.
  if (!AQ->Locate("Field_name", Variant(AnsiString("姓名")), TLocateOptions())) return;
  AQ->Edit();
  AQ->FieldByName("ifDisp")->SetAsBoolean(true);
  AQ->FieldByName("Show_Order")->SetAsInteger(1);
  AQ->Post();
}

void Tfrm_set::btncancelClick(TObject*) { AQ->Cancel(); }

void Tfrm_set::btn_GetWidthClick(TObject*) {
  TDBGridColumnsEh* columns = frm_main->DBgrid->Columns();
  for (int i = 0; i < columns->Count(); ++i) {
    TColumnEh* c = columns->GetColumn(i);
    // A main grid column without a fieldset row is skipped; Edit must follow a successful Locate,
    // or the width would go to whichever row was current.
    if (!AQ->Locate("field_name", Variant(c->FieldName()), TLocateOptions())) continue;
    AQ->Edit();
    AQ->FieldByName("width")->SetAsInteger(c->Width());
    AQ->Post();
  }
}

void Tfrm_set::btn_grid_fontClick(TObject*) {
  FontDialog1->Font()->Assign(frm_main->DBgrid->Font());
  // A cancelled dialog leaves both the grid's font and the settings file as they were.
  if (!FontDialog1->Execute()) return;
  frm_main->DBgrid->Font()->Assign(FontDialog1->Font());
  WriteFontToIni(SettingsIni, FontDialog1, "BOOK", "DBgrid");
}

void Tfrm_set::btn_OKClick(TObject*) {
  // The grid posts a row when it is left; a value typed into the row still being edited
  // would go with the dialog. One the database refuses keeps the dialog open.
  if (AQ->State() == dsEdit || AQ->State() == dsInsert) {
    try {
      AQ->Post();
    } catch (Exception&) {
      // Clears the result that would close the dialog; the rethrow lets the error be reported and
      // skips the options below, so they stay unchanged.
      SetModalResult(mrNone);
      throw;
    }
  }
  ShowAllWhenEmpty = cb_All->Checked();
  AutoFitColumns = CB_OptimizeWidth->Checked();
  SettingsIni->WriteBool("book", "Q_All", ShowAllWhenEmpty);
  SettingsIni->WriteBool("book", "OptimizeWidth", AutoFitColumns);
}
