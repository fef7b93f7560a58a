// The standard edit actions: cut, copy, paste, select all and delete, served by the
// focused edit control or by any control that takes them over (ExecuteAction).
#pragma once

#include "platform/vcl/actnlist.h"

class TCustomEdit;

class TEditAction : public TAction {
  BRI_CLASS(TEditAction, TAction)
 public:
  explicit TEditAction(TComponent* AOwner) : TAction(AOwner) {}
  // The one edit the action serves; none: whichever edit has the focus.
  TCustomEdit* Control() const { return control_; }
  void SetControl(TCustomEdit* Value);
  bool HandlesTarget(TObject* Target) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 protected:
  TCustomEdit* EditOf(TObject* Target);

 private:
  TCustomEdit* control_ = nullptr;
};

class TEditCut : public TEditAction {
  BRI_CLASS(TEditCut, TEditAction)
 public:
  explicit TEditCut(TComponent* AOwner) : TEditAction(AOwner) {}
  void ExecuteTarget(TObject* Target) override;
  void UpdateTarget(TObject* Target) override;
};

class TEditCopy : public TEditAction {
  BRI_CLASS(TEditCopy, TEditAction)
 public:
  explicit TEditCopy(TComponent* AOwner) : TEditAction(AOwner) {}
  void ExecuteTarget(TObject* Target) override;
  void UpdateTarget(TObject* Target) override;
};

class TEditPaste : public TEditAction {
  BRI_CLASS(TEditPaste, TEditAction)
 public:
  explicit TEditPaste(TComponent* AOwner) : TEditAction(AOwner) {}
  void ExecuteTarget(TObject* Target) override;
  void UpdateTarget(TObject* Target) override;
};

class TEditSelectAll : public TEditAction {
  BRI_CLASS(TEditSelectAll, TEditAction)
 public:
  explicit TEditSelectAll(TComponent* AOwner) : TEditAction(AOwner) {}
  void ExecuteTarget(TObject* Target) override;
  void UpdateTarget(TObject* Target) override;
};

class TEditDelete : public TEditAction {
  BRI_CLASS(TEditDelete, TEditAction)
 public:
  explicit TEditDelete(TComponent* AOwner) : TEditAction(AOwner) {}
  void ExecuteTarget(TObject* Target) override;
  void UpdateTarget(TObject* Target) override;
};

void RegisterStdActionClasses();
