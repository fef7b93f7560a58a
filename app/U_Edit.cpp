#include "app/U_Edit.h"

#include "app/IMCode.h"
#include "app/main.h"
#include "framed/rzbutton.h"
#include "framed/rzcmbobx.h"
#include "framed/rzedit.h"
#include "platform/core/sysutils.h"

const char* const SNameEmpty = "姓名不能为空！";
const char* const SCannotSave = "无法保存!姓名不能重复。";
const char* const SCannotSaveTooLong = "无法保存!“%s”超过了它能容纳的 %d 个字符。";
const char* const SCannotSaveDisk = "无法保存 (%s)。通讯录没有改动，可以稍后再保存。";
const char* const SSavedDiskFailed = "联系人已保存。";

void Tfrm_edit::Publish(TPublisher<Tfrm_edit>& p) {
  using C = Tfrm_edit;
  p.Field("lbl_name", &C::lbl_name);
  p.Field("lbl_dw", &C::lbl_dw);
  p.Field("lbl_bm", &C::lbl_bm);
  p.Field("lbl_zw", &C::lbl_zw);
  p.Field("lbl_1", &C::lbl_1);
  p.Field("lbl_2", &C::lbl_2);
  p.Field("lbl_3", &C::lbl_3);
  p.Field("lbl_4", &C::lbl_4);
  p.Field("lbl_5", &C::lbl_5);
  p.Field("lbl_6", &C::lbl_6);
  p.Field("lbl_7", &C::lbl_7);
  p.Field("lbl_8", &C::lbl_8);
  p.Field("lbl_Email", &C::lbl_Email);
  p.Field("lbl_note", &C::lbl_note);
  p.Field("Label1", &C::Label1);
  p.Field("Label2", &C::Label2);
  p.Field("DBEdt_name", &C::DBEdt_name);
  p.Field("RzDBEdt_dw", &C::RzDBEdt_dw);
  p.Field("dbedt_bm", &C::dbedt_bm);
  p.Field("RzDBEdt_zw", &C::RzDBEdt_zw);
  p.Field("RzDBEdt_1", &C::RzDBEdt_1);
  p.Field("RzDBEdt_2", &C::RzDBEdt_2);
  p.Field("RzDBEdt_3", &C::RzDBEdt_3);
  p.Field("RzDBEdt_4", &C::RzDBEdt_4);
  p.Field("RzDBEdt_5", &C::RzDBEdt_5);
  p.Field("RzDBEdt_6", &C::RzDBEdt_6);
  p.Field("RzDBEdt_7", &C::RzDBEdt_7);
  p.Field("RzDBEdt_8", &C::RzDBEdt_8);
  p.Field("RzDBEdt_email", &C::RzDBEdt_email);
  p.Field("RzDBEdit_Homepage", &C::RzDBEdit_Homepage);
  p.Field("RzDBMemo1", &C::RzDBMemo1);
  p.Field("DBCBB_group", &C::DBCBB_group);
  p.Field("btn_ok", &C::btn_ok);
  p.Field("btn_cancel", &C::btn_cancel);
  p.Field("qry1", &C::qry1);
  p.Field("ds1", &C::ds1);
  p.Method("FormCreate", &C::FormCreate);
  p.Method("btn_okClick", &C::btn_okClick);
  p.Method("btn_cancelClick", &C::btn_cancelClick);
  p.Method("qry1BeforePost", &C::qry1BeforePost);
  p.Method("DBEdt_nameKeyPress", &C::DBEdt_nameKeyPress);
  p.Method("lbl_nameDblClick", &C::lbl_nameDblClick);
  p.Method("lbl_dwDblClick", &C::lbl_dwDblClick);
  p.Method("lbl_bmDblClick", &C::lbl_bmDblClick);
  p.Method("lbl_zwDblClick", &C::lbl_zwDblClick);
  p.Method("lbl_1DblClick", &C::lbl_1DblClick);
  p.Method("lbl_2DblClick", &C::lbl_2DblClick);
  p.Method("lbl_3DblClick", &C::lbl_3DblClick);
  p.Method("lbl_4DblClick", &C::lbl_4DblClick);
  p.Method("lbl_5DblClick", &C::lbl_5DblClick);
  p.Method("lbl_6DblClick", &C::lbl_6DblClick);
  p.Method("lbl_7DblClick", &C::lbl_7DblClick);
  p.Method("lbl_8DblClick", &C::lbl_8DblClick);
  p.Method("lbl_EmailDblClick", &C::lbl_EmailDblClick);
  p.Method("lbl_noteDblClick", &C::lbl_noteDblClick);
  p.Method("Label1DblClick", &C::Label1DblClick);
}

void Tfrm_edit::FormCreate(TObject*) {
  // The groups that existed at start-up; a new one can be typed.
  TStrings* groups = frm_main->cb_group->Items();
  for (int i = 1; i < groups->Count(); ++i) DBCBB_group->Items()->Add(groups->Strings(i));
  SetupEditLabels();
  qry1->SetConnection(frm_main->con1);
  if (EditTarget != kNewContact) {
    qry1->Close();
    qry1->SQL()->SetText("select * from book where 姓名='" + SqlText(EditTarget) + "'");
    qry1->Open();
    // A name deleted meanwhile finds nothing, and editing nothing starts a new record.
    qry1->Edit();
  } else {
    qry1->Close();
    qry1->SQL()->SetText("select * from book where 1=2;");
    qry1->Open();
    qry1->Append();
  }
  // The group box and the remarks take no length from their fields by themselves, as
  // the edit boxes do: held so, what is typed into them is what the book can keep.
  auto hold = [&](auto* Control) {
    TField* f = qry1->FindField(Control->DataField());
    if (f && (f->DataType() == ftString || f->DataType() == ftWideString) && Control->MaxLength() == 0)
      Control->SetMaxLength(f->Size());
  };
  hold(DBCBB_group);
  hold(RzDBMemo1);
}

void Tfrm_edit::SetupEditLabels() {
  TShortQuery q = OpenShortQuery("select field_name,dispname from fieldSet");
  // A field without a fieldset row keeps its label as designed.
  auto caption = [&](const char* field, AnsiString& text) {
    if (!q->Locate("field_name", Variant(AnsiString(field)), TLocateOptions())) return false;
    text = q->FieldByName("dispname")->AsString();
    return true;
  };
  const std::pair<const char*, TLabel*> always[] = {{"姓名", lbl_name}, {"单位", lbl_dw},     {"部门", lbl_bm},
                                                    {"职务", lbl_zw},   {"Email", lbl_Email}, {"备注", lbl_note}};
  AnsiString text;
  for (const auto& [field, label] : always)
    if (caption(field, text)) label->SetCaption(text);
  TLabel* numbers[] = {lbl_1, lbl_2, lbl_3, lbl_4, lbl_5, lbl_6, lbl_7, lbl_8};
  for (int i = 0; i < 8; ++i)
    if (caption(("号码" + IntToStr(i + 1)).c_str(), text) && !text.empty()) numbers[i]->SetCaption(text);
}

void Tfrm_edit::qry1BeforePost(TDataSet* DataSet) {
  const AnsiString name = DataSet->FieldByName("姓名")->AsString();
  TField* initials = DataSet->FieldByName("py");
  initials->SetAsString(ColumnPinyin(initials, name, 4));
  TField* full = DataSet->FieldByName("Fullpy");
  full->SetAsString(ColumnPinyin(full, name, 1));
}

void Tfrm_edit::btn_okClick(TObject*) {
  if (Trim(DBEdt_name->Text()).empty()) {
    ShowMessage(SNameEmpty);
    return;
  }
  try {
    // What an earlier write left untold is not this save's to tell.
    UnsyncedCommitReason(frm_main->con1);
    if (qry1->State() == dsEdit || qry1->State() == dsInsert) qry1->Post();
    // Saved, though the disk failed after: told as not saved, a second try met the name
    // the first had stored.
    const AnsiString unsynced = UnsyncedCommitReason(frm_main->con1);
    if (!unsynced.empty()) ShowMessage(Format(SStoredDiskFailed, {AnsiString(SSavedDiskFailed), unsynced}));
    SetModalResult(mrOk);
  } catch (EFieldTooLong& e) {
    // Only a text stored before, longer than its column, and changed but still too long:
    // the boxes take no more than the columns keep. Not a duplicate name.
    ShowMessage(Format(SCannotSaveTooLong, {e.FieldName(), e.Size()}));
  } catch (Exception& e) {
    // A full or failing disk is told as such: taken for a duplicate name, the user would
    // rename a contact the book never refused.
    ShowMessage(IsDiskFailure(e) ? Format(SCannotSaveDisk, {DiskErrorReason(e)}) : AnsiString(SCannotSave));
  }
}

void Tfrm_edit::btn_cancelClick(TObject*) { qry1->Cancel(); }

void Tfrm_edit::DBEdt_nameKeyPress(TObject*, char& Key) {
  if (Key != '\r') return;
  Key = 0;
  Perform(WM_NEXTDLGCTL, 0, 0);
}

void Tfrm_edit::lbl_nameDblClick(TObject*) { DBEdt_name->PasteFromClipboard(); }
void Tfrm_edit::lbl_dwDblClick(TObject*) { RzDBEdt_dw->PasteFromClipboard(); }
void Tfrm_edit::lbl_bmDblClick(TObject*) { dbedt_bm->PasteFromClipboard(); }
void Tfrm_edit::lbl_zwDblClick(TObject*) { RzDBEdt_zw->PasteFromClipboard(); }
void Tfrm_edit::lbl_1DblClick(TObject*) { RzDBEdt_1->PasteFromClipboard(); }
void Tfrm_edit::lbl_2DblClick(TObject*) { RzDBEdt_2->PasteFromClipboard(); }
void Tfrm_edit::lbl_3DblClick(TObject*) { RzDBEdt_3->PasteFromClipboard(); }
void Tfrm_edit::lbl_4DblClick(TObject*) { RzDBEdt_4->PasteFromClipboard(); }
void Tfrm_edit::lbl_5DblClick(TObject*) { RzDBEdt_5->PasteFromClipboard(); }
void Tfrm_edit::lbl_6DblClick(TObject*) { RzDBEdt_6->PasteFromClipboard(); }
void Tfrm_edit::lbl_7DblClick(TObject*) { RzDBEdt_7->PasteFromClipboard(); }
void Tfrm_edit::lbl_8DblClick(TObject*) { RzDBEdt_8->PasteFromClipboard(); }
void Tfrm_edit::lbl_EmailDblClick(TObject*) { RzDBEdt_email->PasteFromClipboard(); }
void Tfrm_edit::lbl_noteDblClick(TObject*) { RzDBMemo1->PasteFromClipboard(); }
void Tfrm_edit::Label1DblClick(TObject*) { RzDBEdit_Homepage->PasteFromClipboard(); }
