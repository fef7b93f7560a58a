// Editor styles: the container styles with the button style, button transparency and
// popup border style, and the editor style controller.
#include "cx/editors/text/cxEdit.h"

#include "platform/core/owned.h"

namespace {

// Indexed by the value index less cxContainerStyleValueCount, so the order must follow that of the
// edit value indexes.
const char* const kEditValueNames[] = {"ButtonStyle", "ButtonTransparency", "PopupBorderStyle"};

}  // namespace

TcxEditStyleController* TcxCustomEditStyle::StyleController() {
  // Answers null when the inherited controller is of some other class.
  return dynamic_cast<TcxEditStyleController*>(TcxCustomContainerStyle::StyleController());
}

void TcxCustomEditStyle::SetStyleController(TcxEditStyleController* Value) {
  TcxCustomContainerStyle::SetStyleController(Value);
}

// The shared default controller is withheld in direct access mode and from the style of an
// in-place container.
TcxStyleController* TcxCustomEditStyle::GetDefaultStyleController() {
  if (DirectAccessMode()) return nullptr;
  if (TcxContainer* c = GetContainer(); c && c->IsInplace()) return nullptr;
  return GetDefaultEditStyleController();
}

// A master style falls back to the constant. Any other style asks its master's getter, not its
// field, so the master's own fallbacks apply as well. The next two defaults work the same way.
TcxEditButtonStyle TcxCustomEditStyle::GetDefaultButtonStyle() {
  return IsMaster() ? btsDefault : static_cast<TcxCustomEditStyle*>(MasterStyle())->ButtonStyle();
}

TcxEditButtonTransparency TcxCustomEditStyle::GetDefaultButtonTransparency() {
  return IsMaster() ? ebtNone : static_cast<TcxCustomEditStyle*>(MasterStyle())->ButtonTransparency();
}

TcxEditPopupBorderStyle TcxCustomEditStyle::GetDefaultPopupBorderStyle() {
  return IsMaster() ? epbsDefault : static_cast<TcxCustomEditStyle*>(MasterStyle())->PopupBorderStyle();
}

TcxEditButtonStyle TcxCustomEditStyle::ButtonStyle() {
  return ButtonValue(csvButtonStyle, &TcxCustomEditStyle::buttonStyle_, &TcxCustomEditStyle::GetDefaultButtonStyle);
}

// Stores into this style even when it is not the master, unlike the setters of the transparency
// and the popup border style.
void TcxCustomEditStyle::SetButtonStyle(TcxEditButtonStyle Value) {
  StoreValue(csvButtonStyle, buttonStyle_, static_cast<Byte>(Value));
}

TcxEditButtonTransparency TcxCustomEditStyle::ButtonTransparency() {
  return ButtonValue(csvButtonTransparency, &TcxCustomEditStyle::buttonTransparency_,
                     &TcxCustomEditStyle::GetDefaultButtonTransparency);
}

void TcxCustomEditStyle::SetButtonTransparency(TcxEditButtonTransparency Value) {
  // This value is kept by the master, so setting it on a dependent style changes it for the master
  // and whatever else reads from it.
  if (!IsMaster()) return static_cast<TcxCustomEditStyle*>(MasterStyle())->SetButtonTransparency(Value);
  StoreValue(csvButtonTransparency, buttonTransparency_, static_cast<Byte>(Value));
}

TcxEditPopupBorderStyle TcxCustomEditStyle::PopupBorderStyle() {
  return ButtonValue(csvPopupBorderStyle, &TcxCustomEditStyle::popupBorderStyle_,
                     &TcxCustomEditStyle::GetDefaultPopupBorderStyle);
}

void TcxCustomEditStyle::SetPopupBorderStyle(TcxEditPopupBorderStyle Value) {
  if (!IsMaster()) return static_cast<TcxCustomEditStyle*>(MasterStyle())->SetPopupBorderStyle(Value);
  StoreValue(csvPopupBorderStyle, popupBorderStyle_, static_cast<Byte>(Value));
}

// The flag lives on the master alone. An unchanged value returns early and raises no change, and
// Changed is called on the master because that is the style that was altered.
void TcxCustomEditStyle::SetButtonTransparencyFlag(bool Value) {
  auto* master = IsMaster() ? this : static_cast<TcxCustomEditStyle*>(MasterStyle());
  if (master->popupFlag_ == Value) return;
  master->popupFlag_ = Value;
  master->Changed();
}

// Indexes below cxContainerStyleValueCount belong to the inherited names, and the first index
// after them gives "ButtonStyle". An index past the end answers false and leaves AName as it was.
bool TcxCustomEditStyle::GetValueName(int AIndex, AnsiString& AName) {
  if (AIndex < cxContainerStyleValueCount) return TcxCustomContainerStyle::GetValueName(AIndex, AName);
  if (AIndex >= GetValueCount()) return false;
  AName = kEditValueNames[AIndex - cxContainerStyleValueCount];
  return true;
}

bool TcxCustomEditStyle::IsValueAssigned(int AIndex) {
  // In direct access mode these edit values count as assigned without looking for a holder.
  // Indexes outside this range are left to the inherited test.
  if (AIndex >= cxContainerStyleValueCount && AIndex < GetValueCount())
    return DirectAccessMode() || AssignedHolder(AIndex) != nullptr;
  return TcxCustomContainerStyle::IsValueAssigned(AIndex);
}

// A source that is not an edit style gets the inherited copy alone.
void TcxCustomEditStyle::Assign(TPersistent* Source) {
  auto* src = dynamic_cast<TcxCustomEditStyle*>(Source);
  if (!src) {
    TcxCustomContainerStyle::Assign(Source);
    return;
  }
  BeginUpdate();
  // EndUpdate runs on every way out, including an exception from the inherited Assign, so the
  // update count stays balanced.
  auto done = Finally([this] { EndUpdate(); });
  // The raw fields are copied, not the getters' results; otherwise defaults and master values of
  // the source would be written here as if they were its own.
  buttonStyle_ = src->buttonStyle_;
  buttonTransparency_ = src->buttonTransparency_;
  popupBorderStyle_ = src->popupBorderStyle_;
  popupFlag_ = src->popupFlag_;
  TcxCustomContainerStyle::Assign(Source);
  Changed();
}

// Nothing is published at this level; the descendants choose their own set.
void TcxCustomEditStyle::Publish(TPublisher<TcxCustomEditStyle>& p) { (void)p; }

// The part common to TcxEditStyle and TcxEditStyleEx. It is a template because the Stored
// conditions are built for the publishing class.
template <class C>
void TcxCustomEditStyle::PublishButtonValues(TPublisher<C>& p) {
  PublishStateValues(p);
  p.Prop("BorderStyle", &TcxCustomEditStyle::BorderStyle, &TcxCustomEditStyle::SetBorderStyle)
      .Stored(StoredValue<C>(csvBorderStyle));
  p.Prop("ButtonStyle", &TcxCustomEditStyle::ButtonStyle, &TcxCustomEditStyle::SetButtonStyle)
      .Stored(StoredValue<C>(csvButtonStyle));
}

// Adds to the common values those that belong to a master: the two whose setters forward to the
// master, and the controller link.
void TcxEditStyle::Publish(TPublisher<TcxEditStyle>& p) {
  PublishButtonValues(p);
  PublishMasterValues(p);
  p.Prop("ButtonTransparency", &TcxCustomEditStyle::ButtonTransparency, &TcxCustomEditStyle::SetButtonTransparency)
      .Stored(StoredValue<TcxEditStyle>(csvButtonTransparency));
  p.Prop("PopupBorderStyle", &TcxCustomEditStyle::PopupBorderStyle, &TcxCustomEditStyle::SetPopupBorderStyle)
      .Stored(StoredValue<TcxEditStyle>(csvPopupBorderStyle));
  p.Reference("StyleController", &TcxCustomEditStyle::StyleController, &TcxCustomEditStyle::SetStyleController);
}

// Transparency, popup border style and controller are left out, so this class streams just the
// common values.
void TcxEditStyleEx::Publish(TPublisher<TcxEditStyleEx>& p) { PublishButtonValues(p); }

void TcxEditStyleController::Publish(TPublisher<TcxEditStyleController>& p) {
  p.Object("Style", &TcxEditStyleController::Style);
  p.Object("StyleDisabled", &TcxEditStyleController::StyleDisabled);
  p.Object("StyleFocused", &TcxEditStyleController::StyleFocused);
  p.Object("StyleHot", &TcxEditStyleController::StyleHot);
  p.Event("OnStyleChanged", &TcxEditStyleController::OnStyleChanged);
}
