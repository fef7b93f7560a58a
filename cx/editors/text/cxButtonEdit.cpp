/*
 * Registers the button edit's properties class under its description and gives the editor its
 * embedded buttons. Each properties object starts with one ellipsis button from its constructor,
 * and the editor's first resource read removes it before the inherited read runs.
 */
#include "cx/editors/text/cxButtonEdit.h"

#include "platform/core/units.h"

namespace {

void InitCxButtonEdit() {
  GetEditPropertiesRegistry()->AddClass(TcxButtonEditProperties::StaticClass(),
                                        GetTranslatedResString(&cxSEditButtonEditDescription));
}

}  // namespace

BRI_REGISTER_UNIT({10, 7}, {"cxButtonEdit", &InitCxButtonEdit, nullptr});

TcxCustomButtonEditProperties::TcxCustomButtonEditProperties(TPersistent* AOwner)
    : TcxCustomMaskEditProperties(AOwner) {
  Buttons()->Add()->SetKind(bkEllipsis);
}

TClass TcxCustomButtonEditProperties::GetEditClass() { return TcxButtonEdit::StaticClass(); }

void TcxButtonEditProperties::Publish(TPublisher<TcxButtonEditProperties>& p) {
  using P = TcxButtonEditProperties;
  PublishMaskEditSettings(p);
  p.Object("Buttons", [](P* o) -> TcxEditButtons* { return o->Buttons(); });
  PublishEditClickKey(p);
  p.Prop("HideCursor", &P::HideCursor, &P::SetHideCursor).Default(0);
  p.Prop(
       "ViewStyle", [](P* o) { return o->ViewStyle(); }, &P::SetViewStyle)
      .Default(vsNormal);
  p.Event("OnButtonClick", &P::OnButtonClick);
}

void TcxButtonEdit::ReadState(TComponent* ReaderParent) {
  // The buttons a resource stores replace the default ellipsis button, once.
  if (!buttonsCleared_) {
    // Must precede the inherited ReadState, or buttons read there would be wiped too. The clear
    // does not look at whether the resource stores buttons.
    Properties()->Buttons()->Clear();
    GetEffectiveProperties()->Buttons()->Clear();
    // A second ReadState skips the clear, so buttons the first one loaded stay.
    buttonsCleared_ = true;
  }
  TcxCustomButtonEdit::ReadState(ReaderParent);
}

void TcxButtonEdit::Publish(TPublisher<TcxButtonEdit>& p) { PublishTextEditControl(p); }
