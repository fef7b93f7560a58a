/*
 * Runs a filter control in a modal form and reports whether it closed with OK.
 * ExecuteFilterControlDialog creates both objects, hands the control to the form, and only then
 * themes it, links it and calls SetupDialog, since those steps reach the control through the
 * form's pointer or expect its settings to be in place. The button handlers pass apply, load and
 * save on to the control. One process-wide bounds record carries place and size from FormClose to
 * the next SetupDialog.
 */
#include "cx/gridviews/filter/cxFilterControlDialog.h"

#include "cx/base/cxClasses.h"
#include "cx/gridviews/filter/cxFilterControlStrs.h"

#include "platform/core/owned.h"
#include "platform/core/sysutils.h"
#include "platform/core/units.h"

namespace {

void InitCxFilterControlDialog() {
  // The dialog's form resource names the library's push button.
  RegisterClasses({TfmFilterControlDialog::StaticClass(), TcxButton::StaticClass()});
}

BRI_REGISTER_UNIT({12, 3}, {"cxFilterControlDialog", &InitCxFilterControlDialog, nullptr});

}  // namespace

// The active form itself may be a stay-on-top form; only another one makes the result null. With
// no Screen or no active form the result is null as well.
HWND FilterDialogParentWindow() {
  TForm* active = Screen ? Screen->ActiveForm() : nullptr;
  if (!active) return nullptr;
  for (int i = 0; i < Screen->CustomFormCount(); ++i) {
    TCustomForm* f = Screen->CustomForms(i);
    if (f != active && f->FormStyle() == fsStayOnTop) return nullptr;
  }
  return active->Handle();
}

// The base class fills Params first, so the owner set here is not overwritten. A null
// parentWindow_ leaves the base's choice. The window was picked in the constructor, before this
// form could become the active one.
void TfmFilterControlDialog::CreateParams(TCreateParams& Params) {
  TForm::CreateParams(Params);
  if (parentWindow_) Params.WndParent = parentWindow_;
}

TcxFilterControlDialogBounds& FilterControlDialogBounds() {
  static TcxFilterControlDialogBounds bounds;
  return bounds;
}

// The strings are the names under which members are looked up, so they must change together with
// whatever refers to them. FilterControlKeyPress is absent because SetupDialog connects it in
// code.
void TfmFilterControlDialog::Publish(TPublisher<TfmFilterControlDialog>& p) {
  using C = TfmFilterControlDialog;
  p.Field("pnlBottom", &C::pnlBottom);
  p.Field("btOpen", &C::btOpen);
  p.Field("btSave", &C::btSave);
  p.Field("pnlBottomRight", &C::pnlBottomRight);
  p.Field("btOk", &C::btOk);
  p.Field("btCancel", &C::btCancel);
  p.Field("btApply", &C::btApply);
  p.Field("OpenDialog", &C::OpenDialog);
  p.Field("SaveDialog", &C::SaveDialog);
  p.Method("acApplyExecute", &C::acApplyExecute);
  p.Method("acOkExecute", &C::acOkExecute);
  p.Method("acOpenExecute", &C::acOpenExecute);
  p.Method("acSaveExecute", &C::acSaveExecute);
  p.Method("FormClose", &C::FormClose);
  p.Method("btCancelClick", &C::btCancelClick);
}

// The name also goes to SaveDialog, so the next save offers the file last opened or saved.
void TfmFilterControlDialog::SetFileName(const AnsiString& AName) {
  SaveDialog->SetFileName(AName);
  SetCaption(Format("%s - [%s]", {GetTranslatedResString(&cxSFilterControlDialogCaption), AName}));
}

// Needs the filter control set beforehand; without one, only the form and its file dialogs are
// prepared.
void TfmFilterControlDialog::SetupDialog(const AnsiString& AInitialDir) {
  SetFileName(GetTranslatedResString(&cxSFilterControlDialogNewFile));
  OpenDialog->SetInitialDir(AInitialDir);
  OpenDialog->SetTitle(GetTranslatedResString(&cxSFilterControlDialogOpenDialogCaption));
  OpenDialog->SetDefaultExt(GetTranslatedResString(&cxSFilterControlDialogFileExt));
  OpenDialog->SetFilter(GetTranslatedResString(&cxSFilterControlDialogFileFilter));
  SaveDialog->SetInitialDir(AInitialDir);
  SaveDialog->SetTitle(GetTranslatedResString(&cxSFilterControlDialogSaveDialogCaption));
  // Extension and filter are copied from OpenDialog, so they must be set there first.
  SaveDialog->SetDefaultExt(OpenDialog->DefaultExt());
  SaveDialog->SetFilter(OpenDialog->Filter());
  btSave->SetCaption(GetTranslatedResString(&cxSFilterControlDialogActionSaveCaption));
  btOpen->SetCaption(GetTranslatedResString(&cxSFilterControlDialogActionOpenCaption));
  btApply->SetCaption(GetTranslatedResString(&cxSFilterControlDialogActionApplyCaption));
  btOk->SetCaption(GetTranslatedResString(&cxSFilterControlDialogActionOkCaption));
  btCancel->SetCaption(GetTranslatedResString(&cxSFilterControlDialogActionCancelCaption));
  if (filterControl_) {
    filterControl_->SetAlign(alClient);
    filterControl_->SetParent(this);
    filterControl_->OnKeyPress = TKeyPressEvent(this, &TfmFilterControlDialog::FilterControlKeyPress);
  }
  const TcxFilterControlDialogBounds& b = FilterControlDialogBounds();
  // A -1 in either coordinate is enough to centre the window. Otherwise the position mode must be
  // poDesigned, or centring would override Left and Top. Width and height are checked separately,
  // so their -1 default keeps the form's own size.
  if (b.Left == -1 || b.Top == -1) {
    SetPosition(poScreenCenter);
  } else {
    SetPosition(poDesigned);
    SetLeft(b.Left);
    SetTop(b.Top);
  }
  if (b.Width > 0) SetWidth(b.Width);
  if (b.Height > 0) SetHeight(b.Height);
}

void TfmFilterControlDialog::AssignLookAndFeel(TcxLookAndFeel* ALookAndFeel) {
  if (!ALookAndFeel) return;
  for (TcxButton* b : {btOk, btCancel, btApply, btOpen, btSave}) b->LookAndFeel()->SetMasterLookAndFeel(ALookAndFeel);
  if (filterControl_) filterControl_->LookAndFeel()->SetMasterLookAndFeel(ALookAndFeel);
}

void TfmFilterControlDialog::FilterControlKeyPress(TObject* /*Sender*/, char& Key) {
  // 27 is Escape. Closing this way does not give mrOk, so the caller gets false.
  if (Key == 27) Close();
}

void TfmFilterControlDialog::acApplyExecute(TObject* /*Sender*/) { filterControl_->ApplyFilter(); }

void TfmFilterControlDialog::acOkExecute(TObject* /*Sender*/) {
  auto undo = OnFailure([&] {
    SetModalResult(mrNone);  // a refused filter keeps the dialog open
  });
  // The guard above must exist before this call, as it acts only when ApplyFilter leaves by an
  // exception.
  filterControl_->ApplyFilter();
}

void TfmFilterControlDialog::btCancelClick(TObject* /*Sender*/) { SetModalResult(mrCancel); }

void TfmFilterControlDialog::OpenFile(const AnsiString& AFileName) {
  // Loading comes first, so a load that throws leaves the caption and the save name unchanged.
  filterControl_->LoadFromFile(AFileName);
  SetFileName(AFileName);
}

void TfmFilterControlDialog::SaveFile(const AnsiString& AFileName) {
  filterControl_->SaveToFile(AFileName);
  SetFileName(AFileName);
}

void TfmFilterControlDialog::acOpenExecute(TObject* /*Sender*/) {
  OpenDialog->SetFileName("");
  if (OpenDialog->Execute()) OpenFile(OpenDialog->FileName());
}

void TfmFilterControlDialog::acSaveExecute(TObject* /*Sender*/) {
  if (SaveDialog->Execute()) SaveFile(SaveDialog->FileName());
}

void TfmFilterControlDialog::FormClose(TObject* /*Sender*/, TCloseAction& /*Action*/) {
  TcxFilterControlDialogBounds& b = FilterControlDialogBounds();
  b.Left = Left();
  b.Top = Top();
  b.Width = Width();
  b.Height = Height();
}

bool ExecuteFilterControlDialog(TcxFilterControlClass AFilterControlClass, TComponent* ALinkComponent,
                                TcxLookAndFeel* ALookAndFeel, const AnsiString& AInitialDir, TColor AColor,
                                TNotifyEvent AOnShow, TNotifyEvent AOnApplyFilter) {
  TOwned<TfmFilterControlDialog> dialog(TCustomForm::Create<TfmFilterControlDialog>(Application));
  // Created without an owner, so the TOwned local alone frees it.
  TOwned<TcxCustomFilterControl> control(As<TcxCustomFilterControl>(AFilterControlClass->NewInstance(nullptr)));
  dialog->SetFilterControl(control.get());
  dialog->AssignLookAndFeel(ALookAndFeel);
  if (auto* target = Supports<IcxFilterLinkTarget>(control.get())) target->AssignLink(ALinkComponent);
  if (AColor != clDefault) control->SetColor(AColor);
  control->OnApplyFilter = AOnApplyFilter;
  dialog->SetupDialog(AInitialDir);
  dialog->OnShow = AOnShow;
  const bool ok = dialog->ShowModal() == mrOk;
  // SetupDialog made the dialog the control's parent. The link is cut while both still exist; the
  // locals then go in reverse order, control before dialog.
  control->SetParent(nullptr);
  return ok;
}

bool ShowFilterControlDialog(TComponent* ALinkComponent, TcxLookAndFeel* ALookAndFeel, TColor AColor,
                             const AnsiString& AInitialDir, TNotifyEvent AOnShow, TNotifyEvent AOnApplyFilter) {
  return ExecuteFilterControlDialog(TcxFilterControl::StaticClass(), ALinkComponent, ALookAndFeel, AInitialDir, AColor,
                                    AOnShow, AOnApplyFilter);
}
