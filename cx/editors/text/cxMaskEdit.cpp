/*
 * Ties a text editor to an edit mask: the properties hold the mask, its kind and its flags, and a
 * mode object compiled from them decides what text may stand in the inner edit. The editor sends
 * keys, pastes and mouse actions to its mode first and lets the native edit act on what the mode
 * passes. A change in the inner edit comes back through InnerEditChanged, which stores the mode's
 * formatted text in maskedText_ as the editing text. When properties change, UpdateInnerEditState
 * compares them with the mode in use and rebuilds or recompiles it. With a blank mask nearly every
 * override falls back to the plain text editor.
 */
#include "cx/editors/text/cxMaskEdit.h"
#include "platform/core/owned.h"

#include "cx/data/cxVariants.h"
#include "platform/core/encoding.h"
#include "platform/core/units.h"
#include "platform/vcl/clipbrd.h"
#include "platform/win/winuser.h"

#include <algorithm>

namespace {

// Enters TcxMaskEditProperties in the registry of editor properties under its translated
// description; it is handed to the unit registration below as the start-up routine.
void InitCxMaskEdit() {
  GetEditPropertiesRegistry()->AddClass(TcxMaskEditProperties::StaticClass(),
                                        GetTranslatedResString(&cxSEditMaskEditDescription));
}

}  // namespace

BRI_REGISTER_UNIT({10, 1}, {"cxMaskEdit", &InitCxMaskEdit, nullptr});

// ---------------------------------------------------------------------------------
// TcxCustomMaskEditProperties

TcxCustomMaskEditProperties::TcxCustomMaskEditProperties(TPersistent* AOwner) : TcxCustomTextEditProperties(AOwner) {
  SetValidateOnEnter(true);
}

// displayMode_ belongs to the properties and serves PrepareDisplayValue; the editor's own mode_ is
// a separate object.
TcxCustomMaskEditProperties::~TcxCustomMaskEditProperties() { FreeAndNil(displayMode_); }

void TcxCustomMaskEditProperties::Assign(TPersistent* Source) {
  auto* src = dynamic_cast<TcxCustomMaskEditProperties*>(Source);
  if (!src) {
    TcxCustomTextEditProperties::Assign(Source);
    return;
  }
  // Groups the setters below into one persistent update; Finally closes it even if a setter
  // throws.
  BeginPersistentUpdate();
  auto done = Finally([this] { EndPersistentUpdate(); });
  TcxCustomTextEditProperties::Assign(Source);
  // The kind must come before the mask, because SetEditMask compiles the new mask under the
  // current maskKind_. In the other order a regular expression would be checked as a standard
  // mask.
  SetMaskKind(src->MaskKind());
  // Takes the effective mask, so a mask the source merely gets from its default values provider is
  // stored here as an own mask.
  SetEditMask(src->GetEffectiveEditMask());
  SetCaseInsensitive(src->CaseInsensitive());
  ignoreMaskBlank_ = src->ignoreMaskBlank_;
  SetAlwaysShowBlanksAndLiterals(src->AlwaysShowBlanksAndLiterals());
}

int TcxCustomMaskEditProperties::GetDisplayFormatOptions() {
  return IsMasked() ? 0 : TcxCustomTextEditProperties::GetDisplayFormatOptions();
}

TClass TcxCustomMaskEditProperties::GetEditClass() { return TcxMaskEdit::StaticClass(); }

// With a mask, every edit value passes here; the text itself is checked against the mask in
// ValidateDisplayValue.
bool TcxCustomMaskEditProperties::IsEditValueValid(const Variant& AEditValue) {
  return IsMasked() || TcxCustomTextEditProperties::IsEditValueValid(AEditValue);
}

// Maps a kind to the class of its mode. Kinds other than the two regular expression ones get the
// standard mode, so a new kind needs its own case here.
TClass TcxCustomMaskEditProperties::GetModeClass(TcxEditMaskKind AMaskKind) {
  switch (AMaskKind) {
    case emkRegExpr: return TcxMaskEditRegExprMode::StaticClass();
    case emkRegExprEx: return TcxMaskEditRegExprExMode::StaticClass();
    default: return TcxMaskEditStandardMode::StaticClass();
  }
}

bool TcxCustomMaskEditProperties::IsMasked() { return !cxIsMaskBlank(GetEffectiveEditMask()); }

// The mask in force: the stored one, or for a blank standard mask the provider's default, or empty
// without a provider. The regular expression kinds have no such fallback, so a blank mask there
// means unmasked.
AnsiString TcxCustomMaskEditProperties::GetEffectiveEditMask() {
  if (maskKind_ == emkStandard && cxIsMaskBlank(editMask_)) {
    IcxEditDefaultValuesProvider* provider = DefaultValuesProvider();
    return provider ? provider->DefaultEditMask() : AnsiString();
  }
  return editMask_;
}

// Returns a new mode that has no editor behind it and that the caller must free, or null for a
// blank mask.
TcxMaskEditCustomMode* TcxCustomMaskEditProperties::CreateCompiledMode() {
  const AnsiString mask = GetEffectiveEditMask();
  if (cxIsMaskBlank(mask)) return nullptr;
  TcxMaskEditCustomMode* mode = TcxMaskEditCustomMode::Create(GetModeClass(maskKind_), nullptr, this);
  {
    // Compile raises on a bad mask; the mode is then freed here, since the caller gets no pointer
    // to free.
    auto undo = OnFailure([&] { mode->Free(); });
    mode->Compile(mask);
  }
  return mode;
}

void TcxCustomMaskEditProperties::PrepareDisplayValue(const Variant& AEditValue, Variant& ADisplayValue,
                                                      bool AEditFocused) {
  if (!IsMasked()) {
    TcxCustomTextEditProperties::PrepareDisplayValue(AEditValue, ADisplayValue, AEditFocused);
    return;
  }
  // The compiled mode is kept between calls, as a value may be formatted often, and is rebuilt
  // when its class or mask no longer fits. Comparing here spares the setters from clearing it.
  if (!displayMode_ || !displayMode_->InheritsFrom(GetModeClass(maskKind_)) ||
      displayMode_->EditMask() != GetEffectiveEditMask()) {
    FreeAndNil(displayMode_);
    // Cannot yield null here, because IsMasked was checked above on the same effective mask.
    displayMode_ = CreateCompiledMode();
  }
  // A null value is formatted as empty text, so it can still show the mask's blanks.
  const AnsiString text = VarIsNull(AEditValue) ? AnsiString() : VarToStr(AEditValue);
  // Blanks and literals are shown while editing, for the regular expression kinds, or on request.
  // A standard mask without focus and without the flag goes through FormatText instead.
  // SetDisplayValueInternal in the editor follows the same rule and must stay in step.
  if (AEditFocused || maskKind_ != emkStandard || alwaysShowBlanksAndLiterals_)
    ADisplayValue = Variant(displayMode_->FormatWithMask(text));
  else ADisplayValue = Variant(displayMode_->FormatText(text));
}

void TcxCustomMaskEditProperties::ValidateDisplayValue(Variant& ADisplayValue, AnsiString& AErrorText,
                                                       TcxCustomEdit* AEdit, bool& AError) {
  // An error found earlier is kept and its text not overwritten. The base class runs in either
  // case and sees the outcome in AError.
  if (!AError && IsMasked())
    if (auto* edit = dynamic_cast<TcxCustomMaskEdit*>(AEdit))
      if (!edit->Mode()->IsTextValid(VarToStr(ADisplayValue))) {
        AError = true;
        AErrorText = cxGetResourceString(cxSMaskEditInvalidEditValue);
      }
  TcxCustomTextEditProperties::ValidateDisplayValue(ADisplayValue, AErrorText, AEdit, AError);
}

void TcxCustomMaskEditProperties::DisplayFormatChanged() {
  if (!IsMasked()) {
    TcxCustomTextEditProperties::DisplayFormatChanged();
    return;
  }
  // A masked editor has no maximum length of its own.
  if (maxLengthResetting_) return;
  // SetMaxLength and Changed can lead back into this method, and the flag stops that loop. The
  // guards unwind in reverse, so the update ends while the flag is still set and notifications
  // sent at that point are covered too.
  maxLengthResetting_ = true;
  auto done = Finally([this] { maxLengthResetting_ = false; });
  BeginPersistentUpdate();
  auto end = Finally([this] { EndPersistentUpdate(); });
  SetMaxLength(0);
  Changed();
}

void TcxCustomMaskEditProperties::SetCharCase(TEditCharCase Value) {
  // A forced case makes case differences meaningless to the mask. The flag is set before the base
  // call so that a notification sent from there already finds it.
  if (Value == ecUpperCase || Value == ecLowerCase) caseInsensitive_ = true;
  TcxCustomTextEditProperties::SetCharCase(Value);
}

// Lookup is switched off under a mask, whatever the base class would answer.
bool TcxCustomMaskEditProperties::UseLookupData() {
  return !IsMasked() && TcxCustomTextEditProperties::UseLookupData();
}

void TcxCustomMaskEditProperties::SetEditMask(const TcxEditMask& Value) {
  // Equal to the mask in force, so there is nothing to compile or announce. Storing it still
  // matters: if the provider's default was in force, the same mask now becomes an own one and no
  // longer follows the provider.
  if (Value == GetEffectiveEditMask()) {
    editMask_ = Value;
    return;
  }
  // A bad mask raises before anything is stored.
  TcxMaskEditCustomMode* probe = TcxMaskEditCustomMode::Create(GetModeClass(maskKind_), nullptr, this);
  // The probe serves the check alone and is freed on both paths, including when Compile raises.
  auto freeProbe = Finally([probe] { probe->Free(); });
  probe->Compile(Value);
  editMask_ = Value;
  Changed();
}

// Does not check the stored mask against the new kind. The editor does that in
// UpdateInnerEditState, where a mask that does not fit is dropped.
void TcxCustomMaskEditProperties::SetMaskKind(TcxEditMaskKind Value) {
  if (Value == maskKind_) return;
  maskKind_ = Value;
  Changed();
}

void TcxCustomMaskEditProperties::SetAlwaysShowBlanksAndLiterals(bool Value) {
  if (Value == alwaysShowBlanksAndLiterals_) return;
  alwaysShowBlanksAndLiterals_ = Value;
  Changed();
}

void TcxCustomMaskEditProperties::SetCaseInsensitive(bool Value) {
  // A forced case wins over the argument: with CharCase at ecUpperCase, passing false still stores
  // true.
  caseInsensitive_ = CharCase() != ecNormal || Value;
  Changed();
}

void TcxCustomMaskEditProperties::Publish(TPublisher<TcxCustomMaskEditProperties>& p) { (void)p; }

void TcxMaskEditProperties::Publish(TPublisher<TcxMaskEditProperties>& p) {
  using P = TcxMaskEditProperties;
  PublishMaskEditSettings(p);
  p.Prop("AlwaysShowBlanksAndLiterals", &P::AlwaysShowBlanksAndLiterals, &P::SetAlwaysShowBlanksAndLiterals).Default(0);
}

// ---------------------------------------------------------------------------------
// TcxCustomMaskEdit

TcxCustomMaskEdit::TcxCustomMaskEdit(TComponent* AOwner) : TcxCustomTextEdit(AOwner) {}

TcxCustomMaskEdit::~TcxCustomMaskEdit() {
  // Runs the teardown while mode_ still exists; freeing the mode first would leave calls made
  // during teardown to create a new one through Mode().
  BeforeDestructionOnce();
  FreeAndNil(mode_);
}

// Creates the mode on first use, with the standard kind whatever the properties say;
// UpdateInnerEditState replaces it when the kinds differ. mode_ is assigned before
// RefreshEmptyString, so a call back into Mode() from there finds it.
TcxMaskEditCustomMode* TcxCustomMaskEdit::Mode() {
  if (!mode_) {
    mode_ = TcxMaskEditCustomMode::Create(ActiveProperties()->GetModeClass(emkStandard), this, nullptr);
    RefreshEmptyString();
  }
  return mode_;
}

AnsiString TcxCustomMaskEdit::GetPreparedDisplayText() {
  Variant display;
  PrepareDisplayValue(EditValue(), display, HasEditFocus());
  return VarIsNull(display) ? AnsiString() : VarToStr(display);
}

AnsiString TcxCustomMaskEdit::GetInnerText() {
  AnsiString text;
  GetDisplayText(text);
  return text;
}

// This and the next three methods give the mode access to the selection; without an inner edit
// they read 0 and ignore writes.
int TcxCustomMaskEdit::GetModeSelStart() {
  IcxInnerTextEdit* inner = GetInnerTextEditIntf();
  return inner ? inner->GetSelStart() : 0;
}

int TcxCustomMaskEdit::GetModeSelLength() {
  IcxInnerTextEdit* inner = GetInnerTextEditIntf();
  return inner ? inner->GetSelLength() : 0;
}

void TcxCustomMaskEdit::SetModeSelStart(int AValue) {
  if (IcxInnerTextEdit* inner = GetInnerTextEditIntf()) inner->SetSelStart(AValue);
}

void TcxCustomMaskEdit::SetModeSelLength(int AValue) {
  if (IcxInnerTextEdit* inner = GetInnerTextEditIntf()) inner->SetSelLength(AValue);
}

void TcxCustomMaskEdit::SendKeyToSelf(Word AKey) {
  if (!InnerEdit()) return;
  // The flag marks keys the editor sends to itself, and KeyDown, KeyPress and KeyUp then do not
  // forward them to the base class. The old value is restored rather than false, so a nested send
  // does not end the outer one early.
  const bool was = internalInput_;
  internalInput_ = true;
  auto restore = Finally([this, was] { internalInput_ = was; });
  // The native edit deletes backwards on the character, not on the key.
  if (AKey == VK_BACK) SendCharToEdit(InnerEdit()->GetControl(), '\b');
  else SendKeyToEdit(InnerEdit()->GetControl(), AKey);
}

void TcxCustomMaskEdit::SendTextToSelf(const AnsiString& AText) {
  if (!InnerEdit()) return;
  const bool was = internalInput_;
  internalInput_ = true;
  auto restore = Finally([this, was] { internalInput_ = was; });
  // A double-byte character may be typed while the inner edit assembles another one:
  // it goes in whole as a replacement of the selection.
  if (std::any_of(AText.begin(), AText.end(), [](char c) { return IsDBCSLeadByte(static_cast<unsigned char>(c)); })) {
    if (IcxInnerTextEdit* inner = GetInnerTextEditIntf()) inner->SetSelText(AText);
    return;
  }
  // Plain text goes in as single typed characters, so the native edit handles its own selection
  // and caret.
  for (char c : AText) SendCharToEdit(InnerEdit()->GetControl(), c);
}

// Remembers the text and the change counter before the mode acts. If the counter is 4 and still 4
// in Done while the text differs, the change is reported there; if it reached 5, InnerEditChanged
// has already run.
TcxCustomMaskEdit::TcxMaskEditChangeWatch::TcxMaskEditChangeWatch(TcxCustomMaskEdit* AEdit)
    : edit_(AEdit), text_(AEdit->GetInnerText()), changes_(AEdit->innerEditChanges_) {}

void TcxCustomMaskEdit::TcxMaskEditChangeWatch::Done() {
  // The inner edit reports no change for a text set whole; what the mode wrote there is
  // the user's edit all the same.
  if (edit_->innerEditChanges_ == changes_ && edit_->GetInnerText() != text_) edit_->InnerEditChanged(edit_);
}

bool TcxCustomMaskEdit::ProcessSpecialInput(char& /*AChar*/, int /*APosition*/) { return true; }

// Runs the shown text through the mask again by setting it as the display value.
void TcxCustomMaskEdit::SynchronizeMaskText() {
  if (!IsMasked()) return;
  SetDisplayValueInternal(Variant(GetInnerText()));
}

void TcxCustomMaskEdit::Loaded() {
  TcxCustomTextEdit::Loaded();
  // While loading, SetDisplayValueInternal skips the mask, so the text is formatted now, after the
  // base class has finished loading. Change events are locked because this is no edit by the user.
  LockChangeEvents(true);
  auto unlock = Finally([this] { LockChangeEvents(false); });
  SynchronizeMaskText();
}

void TcxCustomMaskEdit::InnerEditChanged(TObject* Sender) {
  ++innerEditChanges_;
  // Must precede the base call, since GetEditingText returns maskedText_ and anything notified
  // from there would otherwise read the previous text.
  maskedText_ = Mode()->FormatText(GetInnerText());
  TcxCustomTextEdit::InnerEditChanged(Sender);
}

void TcxCustomMaskEdit::HandleKeyDown(Word& Key, TShiftState Shift) {
  if (!IsMasked()) {
    TcxCustomTextEdit::HandleKeyDown(Key, Shift);
    return;
  }
  // When editing is not allowed, the key still reaches the hook but goes no further.
  if (!CheckKeyDownEditing(Key, Shift)) {
    DoKeyHook(Key, Shift);
    Key = 0;
    return;
  }
  if (Key == VK_TAB) {
    TcxCustomTextEdit::HandleKeyDown(Key, Shift);
    return;
  }
  selecting_ = Shift.Contains(ssShift);
  TcxMaskEditCustomMode* mode = Mode();
  const bool ctrl = Shift.Contains(ssCtrl);
  TcxMaskEditChangeWatch watch(this);
  // A key the mode takes completely is dropped; at the edge of the text the container
  // hears of it first.
  auto drop = [&](bool AHook) {
    // The hook needs the key code, so it runs before Key is cleared.
    if (AHook) DoKeyHook(Key, Shift);
    Key = 0;
  };
  switch (Key) {
    case VK_UP:
    case VK_DOWN:
      // Up and Down are kept from the single-line edit unless a popup window is open, which then
      // needs them to move through its items.
      if (!HasPopupWindow()) drop(true);
      break;
    case VK_LEFT: {
      // Read before the mode acts, because the mode may move the caret and the edge test would
      // then describe the new position.
      const bool atStart = mode->IsCaretAtStart();
      // Ctrl+Left becomes Home, so if the mode lets the key pass, the native edit makes the same
      // move the mode has prepared for. Ctrl+Right becomes End in the same way.
      if (ctrl) Key = VK_HOME;
      if (!(ctrl ? mode->ProcessHome() : mode->ProcessLeft())) drop(atStart);
      break;
    }
    case VK_RIGHT: {
      const bool atEnd = mode->IsCaretAtEnd();
      if (ctrl) Key = VK_END;
      if (!(ctrl ? mode->ProcessEnd() : mode->ProcessRight())) drop(atEnd);
      break;
    }
    case VK_DELETE:
      // Shift+Delete without a selection works as Backspace: if the mode agrees, the deletion is
      // sent as an internal key. The original key is dropped either way, or the native edit would
      // act on it as well.
      if (selecting_ && GetModeSelLength() == 0) {
        if (mode->ProcessBackspace()) SendKeyToSelf(VK_BACK);
        Key = 0;
      } else if (!selecting_ && !mode->ProcessDelete()) {
        drop(false);
      }
      break;
    case VK_HOME:
      if (!mode->ProcessHome()) drop(false);
      break;
    case VK_END:
      if (!mode->ProcessEnd()) drop(false);
      break;
    default: break;
  }
  // Compares before the base class handles the key, so the watch covers just what the mode itself
  // wrote.
  watch.Done();
  if (Key != 0) TcxCustomTextEdit::HandleKeyDown(Key, Shift);
}

void TcxCustomMaskEdit::HandleKeyPress(char& Key) {
  if (!IsMasked()) {
    TcxCustomTextEdit::HandleKeyPress(Key);
    return;
  }
  if (Key == '\t' || Key == 27) {
    Key = 0;
    return;
  }
  ValidateKeyPress(Key);
  // ValidateKeyPress can clear the key, which ends it here. Enter is left in Key for the caller
  // and is not offered to the mode as text.
  if (Key == 0 || Key == '\r') return;
  if (Key == 3 || Key == 22 || Key == 24) {
    TcxCustomTextEdit::HandleKeyPress(Key);
    return;
  }
  TcxMaskEditCustomMode* mode = Mode();
  TcxMaskEditChangeWatch watch(this);
  // True from the mode means the native edit should carry out the key itself; false means the mode
  // has dealt with or refused it, so the key is cleared below.
  const bool pass = Key == '\b' ? mode->ProcessBackspace() : mode->ProcessChar(Key);
  watch.Done();
  if (!pass) Key = 0;
}

void TcxCustomMaskEdit::KeyDown(Word& Key, TShiftState Shift) {
  if (!internalInput_) TcxCustomTextEdit::KeyDown(Key, Shift);
}

void TcxCustomMaskEdit::KeyPress(char& Key) {
  if (!internalInput_) TcxCustomTextEdit::KeyPress(Key);
}

void TcxCustomMaskEdit::KeyUp(Word& Key, TShiftState Shift) {
  if (!internalInput_) TcxCustomTextEdit::KeyUp(Key, Shift);
}

void TcxCustomMaskEdit::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Button == mbLeft) Mode()->AfterMouseAction();
  TcxCustomTextEdit::MouseDown(Button, Shift, X, Y);
}

void TcxCustomMaskEdit::MouseMove(TShiftState Shift, int X, int Y) {
  // Dragging with the left button extends a selection, so selecting_ is set while the mode adjusts
  // to the new position, then put back to what the last key left.
  if (Shift.Contains(ssLeft)) {
    const bool was = selecting_;
    selecting_ = true;
    Mode()->AfterMouseAction();
    selecting_ = was;
  }
  TcxCustomTextEdit::MouseMove(Shift, X, Y);
}

void TcxCustomMaskEdit::DblClick() {
  Mode()->PrepareSelectAll();
  TcxCustomTextEdit::DblClick();
}

void TcxCustomMaskEdit::DoEnter() {
  if (ActiveProperties()->AutoSelect()) Mode()->PrepareSelectAll();
  TcxCustomTextEdit::DoEnter();
}

void TcxCustomMaskEdit::SetDisplayValueInternal(const Variant& Value) {
  if (ComponentState().Contains(csLoading) || !IsMasked()) {
    TcxCustomTextEdit::SetDisplayValueInternal(Value);
    return;
  }
  TcxMaskEditCustomMode* mode = Mode();
  const AnsiString text = VarIsNull(Value) ? AnsiString() : VarToStr(Value);
  // The text appears with blanks and literals on focus, for the regular expression kinds, or when
  // the flag is set. An unfocused standard mask without the flag gets FormatText.
  const bool withMask =
      HasEditFocus() || mode->GetKind() != emkStandard || ActiveProperties()->AlwaysShowBlanksAndLiterals();
  TcxCustomTextEdit::SetDisplayValueInternal(Variant(withMask ? mode->FormatWithMask(text) : mode->FormatText(text)));
  // The mode is given the text read back from the inner edit, not the one passed in, so both agree
  // even if the edit altered it.
  mode->TextChanged(GetInnerText());
}

void TcxCustomMaskEdit::ResetDisplayFromEditValue() {
  TcxCustomTextEdit::ResetDisplayFromEditValue();
  if (IsMasked()) Mode()->TextChanged(GetInnerText());
}

void TcxCustomMaskEdit::DisplayValueToEditValue(const Variant& ADisplayValue, Variant& AEditValue,
                                                AnsiString& AErrorText) {
  if (!IsMasked()) {
    TcxCustomTextEdit::DisplayValueToEditValue(ADisplayValue, AEditValue, AErrorText);
    return;
  }
  // The edit value is the mode's formatted text, with null treated as empty, so it need not equal
  // what is shown with blanks.
  AEditValue = Variant(Mode()->FormatText(VarIsNull(ADisplayValue) ? AnsiString() : VarToStr(ADisplayValue)));
}

AnsiString TcxCustomMaskEdit::GetEditingText() {
  return IsMasked() ? maskedText_ : TcxCustomTextEdit::GetEditingText();
}

bool TcxCustomMaskEdit::IsEditingTextValid(const AnsiString& AText) {
  if (!IsMasked()) return TcxCustomTextEdit::IsEditingTextValid(AText);
  // Under a mask the text is stored directly as the edit value, if that is allowed, and the answer
  // is true in either case.
  SetEditValueIfAllowed(Variant(AText));
  return true;
}

void TcxCustomMaskEdit::CutToClipboard() {
  if (!IsMasked()) {
    TcxCustomTextEdit::CutToClipboard();
    return;
  }
  IcxInnerTextEdit* inner = GetInnerTextEditIntf();
  if (!inner || inner->GetSelLength() == 0) return;
  // Copy comes first, because ProcessDelete removes the selected text.
  inner->CopyToClipboard();
  TcxMaskEditChangeWatch watch(this);
  Mode()->ProcessDelete();
  watch.Done();
}

void TcxCustomMaskEdit::PasteFromClipboard() {
  if (!IsMasked()) {
    TcxCustomTextEdit::PasteFromClipboard();
    return;
  }
  if (!Clipboard()->HasFormat(CF_TEXT)) return;
  // Goes through SetSelText so that pasted text is fitted to the mask there.
  SetSelText(Clipboard()->AsText());
}

void TcxCustomMaskEdit::SetSelText(const AnsiString& Value) {
  if (!IsMasked()) {
    TcxCustomTextEdit::SetSelText(Value);
    return;
  }
  TcxMaskEditCustomMode* mode = Mode();
  // The order matters: the mode learns the length and prepares, the base class inserts the raw
  // text, and ProcessPastedText then fits the result to the mask.
  mode->SetPastedTextLength(static_cast<int>(Value.size()));
  mode->BeforePaste();
  TcxCustomTextEdit::SetSelText(Value);
  mode->ProcessPastedText();
  // Setting the display value cleared the flags: a paste by the user is an edit.
  if (UserEditing()) SetModifiedAfterEnter(true);
}

void TcxCustomMaskEdit::SetSelStart(int Value) {
  TcxCustomTextEdit::SetSelStart(Value);
  // A caret set from code can land where the mask allows none, so the mode gets the same chance to
  // adjust as after a mouse click.
  if (IsMasked()) Mode()->AfterMouseAction();
}

void TcxCustomMaskEdit::SetSelLength(int Value) {
  TcxCustomTextEdit::SetSelLength(Value);
  if (IsMasked()) Mode()->AfterMouseAction();
}

// Works on mode_ directly, so the mode must exist already. The caller holds the change lock, which
// keeps the correction of the stored mask from starting another update.
void TcxCustomMaskEdit::CompileMask(TcxCustomMaskEditProperties* AProperties) {
  try {
    mode_->Compile(AProperties->GetEffectiveEditMask());
  } catch (const EcxMaskEditError&) {
    // A mask checked under another kind in the same update that does not compile under
    // this one is no mask.
    AProperties->SetStoredEditMask(AnsiString());
    mode_->Compile(AnsiString());
  }
}

void TcxCustomMaskEdit::UpdateInnerEditState(TObject* AProperties) {
  auto* properties = dynamic_cast<TcxCustomMaskEditProperties*>(AProperties);
  if (!properties) properties = ActiveProperties();
  TcxMaskEditCustomMode* mode = Mode();
  // The old settings are read from the mode, which still reflects the last update; the properties
  // already hold the new ones.
  const TcxEditMaskKind oldKind = mode->GetKind();
  const TEditCharCase oldCase = mode->CharCase();
  const AnsiString oldMask = mode->EditMask();
  bool kindChanged = false, maskChanged = false, caseChanged = false;
  IcxInnerTextEdit* inner = GetInnerTextEditIntf();
  int savedStart = 0, savedLength = 0;
  const bool echoChanged = mode->EchoMode() != static_cast<int>(properties->EchoMode());
  // A change of echo mode can disturb the selection in the inner edit, so it is saved here and put
  // back at the end.
  if (echoChanged && inner) {
    savedStart = inner->GetSelStart();
    savedLength = inner->GetSelLength();
  }
  const bool wasLocked = properties->ChangeLock();
  // This method writes to the properties it is reacting to; without the lock those writes would
  // call it again. The former state is restored, so a lock held by the caller survives.
  properties->SetChangeLock(true);
  {
    auto unlock = Finally([properties, wasLocked] { properties->SetChangeLock(wasLocked); });
    if (oldKind != properties->MaskKind()) {
      kindChanged = true;
      // The two syntaxes differ: a mask of the other syntax goes, unless it was set in
      // the same update.
      const bool otherSyntax = (oldKind == emkStandard) != (properties->MaskKind() == emkStandard);
      // Going from standard to emkRegExpr drops a mask equal to the old one, while a mask set in
      // the same update differs and stays. Between the two regular expression kinds the mask is
      // kept.
      if (otherSyntax && properties->StoredEditMask() == oldMask) properties->SetStoredEditMask(AnsiString());
      FreeAndNil(mode_);
      // Both pointers are renewed together, since the local one still points to the mode just
      // freed and is used further down.
      mode_ = mode = TcxMaskEditCustomMode::Create(properties->GetModeClass(properties->MaskKind()), this, nullptr);
      CompileMask(properties);
      if (properties->IsMasked()) mode->SyncEditValue();
      RefreshEmptyString();
    } else if (properties->GetEffectiveEditMask() != oldMask) {
      maskChanged = true;
      properties->SetMaxLength(0);
      // Reached when the kind stayed the same, as the branch above compiles the mask itself.
      CompileMask(properties);
      if (properties->IsMasked()) mode->SyncEditValue();
      else if (mode->GetKind() == emkStandard && inner && inner->GetSelLength() == 1) inner->SetSelLength(0);
      RefreshEmptyString();
    }
    if (oldCase != properties->CharCase()) {
      caseChanged = true;
      if (properties->CharCase() == ecNormal) {
        if (inner && Focused()) inner->SetCharCase(ecNormal);
        mode->SyncEditValue();
      }
      mode->SetCharCase(properties->CharCase());
    }
    if (echoChanged) mode->SetEchoMode(static_cast<int>(properties->EchoMode()));
    // A null value in an active editor is left alone, so merely applying properties does not turn
    // it into empty text.
    if (properties->IsMasked() && (IsInplaceInactive() || !VarIsNull(EditValue()))) mode->UpdateEditValue();
  }
  if (auto* regExprMode = dynamic_cast<TcxMaskEditRegExprMode*>(mode))
    regExprMode->SetCaseInsensitive(properties->CaseInsensitive());
  TcxCustomTextEdit::UpdateInnerEditState(properties);
  if (echoChanged && inner) {
    inner->SetSelStart(savedStart);
    inner->SetSelLength(savedLength);
  }
  // The formatted text depends on kind, mask and case, so it is renewed last, once the base class
  // has updated the inner edit.
  if (kindChanged || caseChanged || maskChanged) maskedText_ = mode->FormatText(GetInnerText());
}

void TcxMaskEdit::Publish(TPublisher<TcxMaskEdit>& p) { PublishTextEditControl(p); }
