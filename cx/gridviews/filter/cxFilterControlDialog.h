// The filter builder in a resizable modal window with buttons to open and save the filter
// as a .flt file, to apply it, and to close with or without applying. The window keeps its
// last place and size for the rest of the process.
#pragma once

#include "cx/base/cxLookAndFeels.h"
#include "cx/editors/popup/cxButtons.h"
#include "cx/gridviews/filter/cxFilterControl.h"

#include "platform/vcl/dialogs.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"

// The window a filter dialog stands on: the active form's, unless another form stays on
// top (then none is forced).
HWND FilterDialogParentWindow();

class TfmFilterControlDialog : public TForm {
  BRI_CLASS(TfmFilterControlDialog, TForm)
 public:
  explicit TfmFilterControlDialog(TComponent* AOwner) : TForm(AOwner), parentWindow_(FilterDialogParentWindow()) {}

  TPanel* pnlBottom = nullptr;
  TcxButton* btOpen = nullptr;
  TcxButton* btSave = nullptr;
  TPanel* pnlBottomRight = nullptr;
  TcxButton* btOk = nullptr;
  TcxButton* btCancel = nullptr;
  TcxButton* btApply = nullptr;
  TOpenDialog* OpenDialog = nullptr;
  TSaveDialog* SaveDialog = nullptr;

  void SetupDialog(const AnsiString& AInitialDir);
  void AssignLookAndFeel(TcxLookAndFeel* ALookAndFeel);
  void SetFileName(const AnsiString& AName);
  // The file dialogs' work once a name was chosen: load (not applied) or save.
  void OpenFile(const AnsiString& AFileName);
  void SaveFile(const AnsiString& AFileName);

  void acApplyExecute(TObject* Sender);
  void acOkExecute(TObject* Sender);
  void acOpenExecute(TObject* Sender);
  void acSaveExecute(TObject* Sender);
  void FormClose(TObject* Sender, TCloseAction& Action);
  void btCancelClick(TObject* Sender);

  TcxCustomFilterControl* FilterControl() const { return filterControl_; }
  void SetFilterControl(TcxCustomFilterControl* Value) { filterControl_ = Value; }

  static void Publish(TPublisher<TfmFilterControlDialog>& p);

 protected:
  void CreateParams(TCreateParams& Params) override;

 private:
  void FilterControlKeyPress(TObject* Sender, char& Key);
  HWND parentWindow_;
  TcxCustomFilterControl* filterControl_ = nullptr;
};

// The process-wide remembered bounds of the dialog (-1: none yet).
struct TcxFilterControlDialogBounds {
  int Left = -1, Top = -1, Width = -1, Height = -1;
};
TcxFilterControlDialogBounds& FilterControlDialogBounds();

using TcxFilterControlClass = TClass;

// True when the dialog closed with OK.
bool ExecuteFilterControlDialog(TcxFilterControlClass AFilterControlClass, TComponent* ALinkComponent,
                                TcxLookAndFeel* ALookAndFeel, const AnsiString& AInitialDir, TColor AColor,
                                TNotifyEvent AOnShow, TNotifyEvent AOnApplyFilter);
bool ShowFilterControlDialog(TComponent* ALinkComponent, TcxLookAndFeel* ALookAndFeel, TColor AColor,
                             const AnsiString& AInitialDir, TNotifyEvent AOnShow, TNotifyEvent AOnApplyFilter);
