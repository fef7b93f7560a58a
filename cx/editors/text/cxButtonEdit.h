// The editor with embedded buttons: one ellipsis button unless a form resource stores
// its own.
#pragma once

#include "cx/editors/text/cxMaskEdit.h"

BRI_RESOURCESTRING(cxSEditButtonEditDescription, "ButtonEdit|Represents an edit control with embedded buttons")

class TcxCustomButtonEditProperties : public TcxCustomMaskEditProperties {
  BRI_CLASS(TcxCustomButtonEditProperties, TcxCustomMaskEditProperties)
 public:
  explicit TcxCustomButtonEditProperties(TPersistent* AOwner);
  // Pairs with TcxCustomButtonEdit::GetPropertiesClass: each side names the concrete class of the
  // other, so change them together.
  TClass GetEditClass() override;
};

class TcxButtonEditProperties : public TcxCustomButtonEditProperties {
  BRI_CLASS(TcxButtonEditProperties, TcxCustomButtonEditProperties)
 public:
  explicit TcxButtonEditProperties(TPersistent* AOwner) : TcxCustomButtonEditProperties(AOwner) {}
  static void Publish(TPublisher<TcxButtonEditProperties>& p);
};

class TcxCustomButtonEdit : public TcxCustomMaskEdit {
  BRI_CLASS(TcxCustomButtonEdit, TcxCustomMaskEdit)
 public:
  explicit TcxCustomButtonEdit(TComponent* AOwner) : TcxCustomMaskEdit(AOwner) {}
  TClass GetPropertiesClass() override { return TcxButtonEditProperties::StaticClass(); }
  // Names the popup border style as the one value this class's styles do not store. The set
  // replaces the inherited one instead of adding to it.
  TcxContainerStyleValues GetFeatureFlags() override { return TcxContainerStyleValues{csvPopupBorderStyle}; }
};

class TcxButtonEdit : public TcxCustomButtonEdit {
  BRI_CLASS(TcxButtonEdit, TcxCustomButtonEdit)
 public:
  explicit TcxButtonEdit(TComponent* AOwner) : TcxCustomButtonEdit(AOwner) {}
  // The cast is unchecked and relies on GetPropertiesClass, so a descendant overriding that must
  // return TcxButtonEditProperties or a class derived from it.
  TcxButtonEditProperties* Properties() { return static_cast<TcxButtonEditProperties*>(TcxCustomEdit::Properties()); }
  TcxButtonEditProperties* GetProperties() { return Properties(); }
  bool ButtonsCleared() const { return buttonsCleared_; }
  static void Publish(TPublisher<TcxButtonEdit>& p);

 protected:
  void ReadState(TComponent* ReaderParent) override;

 private:
  // Kept per editor: false until the first ReadState, then true for the rest of its life, which
  // limits the clearing of default buttons to one time.
  bool buttonsCleared_ = false;
};
