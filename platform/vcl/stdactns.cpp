/*
 * Ties five edit actions to the edit control they act on. HandlesTarget accepts a target when it
 * is a focused edit and, if a control has been set, that same one. ExecuteTarget and UpdateTarget
 * then find the edit through EditOf, which prefers the set control, and either call its editing
 * method or enable the action from its selection, text and read-only state. The set control is not
 * owned and is forgotten through Notification.
 */
#include "platform/vcl/stdactns.h"

#include "platform/vcl/stdctrls.h"
#include "platform/win/winuser.h"

void TEditAction::SetControl(TCustomEdit* Value) {
  if (control_ == Value) return;
  control_ = Value;
  if (Value) Value->FreeNotification(this);
}

void TEditAction::Notification(TComponent* AComponent, TOperation Operation) {
  TAction::Notification(AComponent, Operation);
  // FreeNotification in SetControl asks for this call; without the reset EditOf would keep
  // returning a destroyed edit.
  if (Operation == opRemove && AComponent == control_) control_ = nullptr;
}

bool TEditAction::HandlesTarget(TObject* Target) {
  auto* e = dynamic_cast<TCustomEdit*>(Target);
  return e && (!control_ || e == control_) && e->Focused();
}

TCustomEdit* TEditAction::EditOf(TObject* Target) { return control_ ? control_ : As<TCustomEdit>(Target); }

void TEditCut::ExecuteTarget(TObject* Target) { EditOf(Target)->CutToClipboard(); }
void TEditCut::UpdateTarget(TObject* Target) {
  TCustomEdit* e = EditOf(Target);
  SetEnabled(e->SelLength() > 0 && !e->ReadOnly());
}

void TEditCopy::ExecuteTarget(TObject* Target) { EditOf(Target)->CopyToClipboard(); }
void TEditCopy::UpdateTarget(TObject* Target) { SetEnabled(EditOf(Target)->SelLength() > 0); }

void TEditPaste::ExecuteTarget(TObject* Target) { EditOf(Target)->PasteFromClipboard(); }
void TEditPaste::UpdateTarget(TObject* Target) {
  SetEnabled(!EditOf(Target)->ReadOnly() && IsClipboardFormatAvailable(CF_TEXT));
}

void TEditSelectAll::ExecuteTarget(TObject* Target) { EditOf(Target)->SelectAll(); }
void TEditSelectAll::UpdateTarget(TObject* Target) { SetEnabled(!EditOf(Target)->Text().empty()); }

void TEditDelete::ExecuteTarget(TObject* Target) { EditOf(Target)->ClearSelection(); }
void TEditDelete::UpdateTarget(TObject* Target) {
  TCustomEdit* e = EditOf(Target);
  SetEnabled(e->SelLength() > 0 && !e->ReadOnly());
}

void RegisterStdActionClasses() {
  RegisterClasses({TEditCut::StaticClass(), TEditCopy::StaticClass(), TEditPaste::StaticClass(),
                   TEditSelectAll::StaticClass(), TEditDelete::StaticClass()});
}
