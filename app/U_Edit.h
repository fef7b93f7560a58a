// The contact edit dialog: one contact of the book in data-aware edits, saved with its
// pinyin.
#pragma once

#include "platform/data/adodb.h"
#include "platform/dbctrls/dbctrls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/stdctrls.h"

class TRzButton;

extern const char* const SNameEmpty;   // "姓名不能为空！"
extern const char* const SCannotSave;  // "无法保存!姓名不能重复。"
// A text stored before, longer than its column, changed but still too long (%s the
// column, %d its size).
extern const char* const SCannotSaveTooLong;
extern const char* const SCannotSaveDisk;   // the disk refused the save (%s: its reason)
extern const char* const SSavedDiskFailed;  // "联系人已保存。", before SStoredDiskFailed's words

class Tfrm_edit : public TForm {
  BRI_CLASS(Tfrm_edit, TForm)
 public:
  explicit Tfrm_edit(TComponent* AOwner) : TForm(AOwner) {}

  TLabel *lbl_name = nullptr, *lbl_dw = nullptr, *lbl_bm = nullptr, *lbl_zw = nullptr;
  TLabel *lbl_1 = nullptr, *lbl_2 = nullptr, *lbl_3 = nullptr, *lbl_4 = nullptr;
  TLabel *lbl_5 = nullptr, *lbl_6 = nullptr, *lbl_7 = nullptr, *lbl_8 = nullptr;
  TLabel *lbl_Email = nullptr, *lbl_note = nullptr, *Label1 = nullptr, *Label2 = nullptr;
  TDBEdit *DBEdt_name = nullptr, *RzDBEdt_dw = nullptr, *dbedt_bm = nullptr, *RzDBEdt_zw = nullptr;
  TDBEdit *RzDBEdt_1 = nullptr, *RzDBEdt_2 = nullptr, *RzDBEdt_3 = nullptr, *RzDBEdt_4 = nullptr;
  TDBEdit *RzDBEdt_5 = nullptr, *RzDBEdt_6 = nullptr, *RzDBEdt_7 = nullptr, *RzDBEdt_8 = nullptr;
  TDBEdit *RzDBEdt_email = nullptr, *RzDBEdit_Homepage = nullptr;
  TDBMemo* RzDBMemo1 = nullptr;
  TDBComboBox* DBCBB_group = nullptr;
  TRzButton* btn_ok = nullptr;
  TRzButton* btn_cancel = nullptr;
  TADOQuery* qry1 = nullptr;
  TDataSource* ds1 = nullptr;

  void FormCreate(TObject* Sender);
  void SetupEditLabels();
  void btn_okClick(TObject* Sender);
  void btn_cancelClick(TObject* Sender);
  void qry1BeforePost(TDataSet* DataSet);
  // Enter moves on to the next field.
  void DBEdt_nameKeyPress(TObject* Sender, char& Key);
  // A double-click on a label pastes the clipboard's text into its field.
  void lbl_nameDblClick(TObject* Sender);
  void lbl_dwDblClick(TObject* Sender);
  void lbl_bmDblClick(TObject* Sender);
  void lbl_zwDblClick(TObject* Sender);
  void lbl_1DblClick(TObject* Sender);
  void lbl_2DblClick(TObject* Sender);
  void lbl_3DblClick(TObject* Sender);
  void lbl_4DblClick(TObject* Sender);
  void lbl_5DblClick(TObject* Sender);
  void lbl_6DblClick(TObject* Sender);
  void lbl_7DblClick(TObject* Sender);
  void lbl_8DblClick(TObject* Sender);
  void lbl_EmailDblClick(TObject* Sender);
  void lbl_noteDblClick(TObject* Sender);
  void Label1DblClick(TObject* Sender);

  static void Publish(TPublisher<Tfrm_edit>& p);
};
