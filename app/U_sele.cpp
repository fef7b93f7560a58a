/*
 * Lists the book's names in pinyin order and puts the chosen one into EditTarget, which the
 * contact edit dialog reads when it is created. The names are read once, in FormCreate, and the
 * query is closed again.
 */
#include "app/U_sele.h"

#include "app/main.h"
#include "framed/rzbutton.h"
#include "framed/rzlstbox.h"

const char* const SChooseFirst = "请先选择！";

void Tfrm_sele::Publish(TPublisher<Tfrm_sele>& p) {
  using C = Tfrm_sele;
  p.Field("ListBox", &C::ListBox);
  p.Field("btn_ok1", &C::btn_ok1);
  p.Field("btn_cancel1", &C::btn_cancel1);
  p.Field("qry1", &C::qry1);
  p.Method("FormCreate", &C::FormCreate);
  p.Method("FormShow", &C::FormShow);
  p.Method("btn_ok1Click", &C::btn_ok1Click);
}

void Tfrm_sele::FormCreate(TObject*) {
  qry1->SetConnection(frm_main->con1);
  // Names that read the same follow each other as the grid lists them, not as stored.
  qry1->SQL()->SetText("select 姓名 from book order by Fullpy,姓名");
  qry1->Open();
  for (; !qry1->Eof(); qry1->Next()) ListBox->Items()->Add(qry1->FieldByName("姓名")->AsString());
  qry1->Close();
}

void Tfrm_sele::FormShow(TObject*) {
  ListBox->SetItemIndex(0);
  if (ListBox->CanFocus()) ListBox->SetFocus();
}

void Tfrm_sele::btn_ok1Click(TObject*) {
  const int i = ListBox->ItemIndex();
  if (i < 0) {
    // Keeps the dialog open and selects the first item, so that pressing OK again takes that one.
    SetModalResult(mrNone);
    ShowMessage(SChooseFirst);
    ListBox->SetItemIndex(0);
    return;
  }
  EditTarget = ListBox->Items()->Strings(i);
}
