// The find-text dialog: a small form that searches a grid for a text, forward, backward
// or all round, in one column or all of them, in the whole cell or a part, through the
// grid's own text search.
#pragma once

#include "platform/vcl/forms.h"
#include "platform/vcl/stdctrls.h"

class TCustomDBGridEh;
class TDBCheckBoxEh;
class TDBComboBoxEh;

extern const char* const SFindAllColumns;  // "<All>"

class TDBGridEhFindDlg : public TForm {
  BRI_CLASS(TDBGridEhFindDlg, TForm)
 public:
  explicit TDBGridEhFindDlg(TComponent* AOwner) : TForm(AOwner) {}
  ~TDBGridEhFindDlg() override;

  TLabel* Label1 = nullptr;
  TDBComboBoxEh* cbText = nullptr;
  TLabel* Label2 = nullptr;
  TDBComboBoxEh* cbFindIn = nullptr;
  TLabel* cbMatchType = nullptr;
  TDBComboBoxEh* cbMatchinType = nullptr;
  TLabel* Label3 = nullptr;
  TDBComboBoxEh* cbFindDirection = nullptr;
  TDBCheckBoxEh* cbCharCase = nullptr;
  TDBCheckBoxEh* cbUseFormat = nullptr;
  TLabel* Label4 = nullptr;
  TDBComboBoxEh* dbcTreeFindRange = nullptr;
  TButton* bFind = nullptr;
  TButton* bCancel = nullptr;

  int DesignHeight = 0;
  TCustomDBGridEh* Grid = nullptr;
  bool FirstTry = true;

  void Execute(TCustomDBGridEh* AGrid, const AnsiString& Text, bool Modal);
  void FillFindInList();

  void FormCreate(TObject* Sender);
  void FormDestroy(TObject*) {}
  void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
  void bFindClick(TObject* Sender);
  void bCancelClick(TObject*) { Close(); }
  void cbFindInChange(TObject* Sender);
  void cbTextChange(TObject*) { FirstTry = true; }

  static void Publish(TPublisher<TDBGridEhFindDlg>& p);
  void Notification(TComponent* AComponent, TOperation Operation) override;
};

extern TDBGridEhFindDlg* FindDialogForm;
// Shows the dialog for a grid; FieldName and ColumnFields are not used.
void ShowGridFindDialog(TCustomDBGridEh* Grid, const AnsiString& Text, const AnsiString& FieldName,
                        TStrings* ColumnFields, bool Modal);
