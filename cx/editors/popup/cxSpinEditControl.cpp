// The spin editor control: the held number, the steps by buttons, keys and wheel, the
// auto-repeat of a held button, and typed text read back as a number.
#include "cx/data/cxVariants.h"
#include "cx/editors/popup/cxSpinEdit.h"
#include "cx/editors/text/cxEditConsts.h"
#include "platform/core/sysutils.h"
#include "platform/win/winuser.h"

namespace {

// Keeps two sources for the edit's number and chooses between them: value_, written by steps and
// by reloads from the edit value, and the text itself once it was typed. Key and paste handling
// raise nextChangeTyped_ just ahead of a text change, and InnerEditChanged turns it into
// typedText_ for that change. GetValue and ValidateDisplayValue follow that flag and either parse
// through TextToValue or take value_. Buttons, repeat timer, spin keys and wheel end in DoSpin,
// which computes from GetValue, stores value_ and rewrites the text. StopSpinning ends a held key
// or button.
bool IsSpinKey(Word AKey) { return AKey == VK_UP || AKey == VK_DOWN || AKey == VK_PRIOR || AKey == VK_NEXT; }

}  // namespace

TClass TcxCustomSpinEditProperties::GetEditClass() { return TcxSpinEdit::StaticClass(); }

// Typed text is parsed again, while a stepped or loaded number comes from the held value without a
// round trip through its text. For other editors the display value itself is checked.
void TcxCustomSpinEditProperties::ValidateDisplayValue(Variant& ADisplayValue, AnsiString& AErrorText,
                                                       TcxCustomEdit* AEdit, bool& AError) {
  Variant value;
  auto* spin = dynamic_cast<TcxCustomSpinEdit*>(AEdit);
  if (spin && spin->TypedText()) AError = !spin->TextToValue(VarToStr(ADisplayValue), false, AErrorText, value);
  else if (spin) value = spin->HeldValue();
  else value = ADisplayValue;
  if (!AError) {
    // An empty value is judged as 0 brought into the bounds, so an emptied text is no error by
    // itself.
    if (IsNullOrEmptyTextVariant(value)) {
      Variant bounded;
      IsValueInBounds(Variant(0), bounded);
      value = CastToValueType(bounded);
    }
    if (VarIsNumeric(value)) {
      ADisplayValue = VarToStr(value);
      const double v = value.AsDouble();
      // The bounds count only when the maximum exceeds the minimum: with both at 0, a value of 50
      // passes this test.
      if (MaxValue() > MinValue() && (v < MinValue() || v > MaxValue())) {
        AError = true;
        AErrorText = cxGetResourceString(cxSEditValueOutOfBounds);
      }
    }
  }
  TcxCustomEditProperties::ValidateDisplayValue(ADisplayValue, AErrorText, AEdit, AError);
}

TcxCustomSpinEdit::TcxCustomSpinEdit(TComponent* AOwner) : TcxCustomMaskEdit(AOwner) {
  // Stored directly: asking the properties now would make those of this class, not of
  // the class being constructed.
  StoreEditValue(Variant(0));
}

TClass TcxCustomSpinEdit::GetPropertiesClass() { return TcxSpinEditProperties::StaticClass(); }

void TcxCustomSpinEdit::InitializeViewData(TcxCustomEditViewData* AViewData) {
  TcxCustomMaskEdit::InitializeViewData(AViewData);
  if (auto* data = dynamic_cast<TcxSpinEditViewData*>(AViewData)) data->PressedByKey = keyMarker_;
}

double TcxCustomSpinEdit::GetIncrement(int AKind) { return ActiveProperties()->GetSpinIncrement(AKind); }

// With focus, a result that is no number counts as 0. Without focus the edit value decides, and a
// string in it comes back unconverted, so callers must test for a number before calculating.
Variant TcxCustomSpinEdit::GetValue() {
  TcxCustomSpinEditProperties* p = ActiveProperties();
  Variant v;
  if (HasEditFocus()) {
    if (typedText_) {
      AnsiString error;
      TextToValue(Text(), false, error, v);
    } else {
      v = value_;
    }
    if (!VarIsNumeric(v)) v = 0;
  } else {
    GetEditValue(v);
    if (!VarIsNumeric(v) && !VarIsStr(v)) p->IsValueInBounds(Variant(0), v);
  }
  return VarIsNumeric(v) ? p->CastToValueType(v) : v;
}

AnsiString TcxCustomSpinEdit::GetSpinDisplayText(const Variant& AValue) {
  Variant display;
  ActiveProperties()->PrepareDisplayValue(AValue, display, HasEditFocus());
  return VarToStr(display);
}

// A value that is no number, or that the properties reject, is dropped without an error; callers
// can't assume that the edit value changed.
void TcxCustomSpinEdit::SetValue(const Variant& AValue) {
  if (!VarIsNumeric(AValue)) return;
  TcxCustomSpinEditProperties* p = ActiveProperties();
  if (!p->IsEditValueValid(AValue)) return;
  Variant prepared;
  p->PrepareValue(AValue, prepared);
  SetEditValueIfAllowed(p->ConvertToValueType(prepared));
}

bool TcxCustomSpinEdit::CalculateSpinValue(int AKind, Variant& AResult) {
  return ActiveProperties()->CalculateSpinValue(GetValue(), AKind, GetIncrement(AKind), AResult);
}

// Steps from GetValue, so typed text that is not posted yet is the starting point: with 12 typed
// and an increment of 1, up gives 13. The result is also false when the text stays the same, as
// when a clamped value already sits at its bound.
bool TcxCustomSpinEdit::DoSpin(int AKind) {
  LockChangeEvents(true);
  auto unlock = Finally([this] { LockChangeEvents(false); });
  if (!DoEditing()) return false;
  Variant v;
  if (!CalculateSpinValue(AKind, v)) return false;
  TcxCustomSpinEditProperties* p = ActiveProperties();
  const AnsiString before = Text();
  const int selStart = SelStart(), selLength = SelLength();
  // Set before the text is written, so that code run by the text change finds the new number and
  // not the one before the step.
  value_ = p->CastToValueType(v);
  SetUserEditing(true);
  {
    auto done = Finally([this] { SetUserEditing(false); });
    SetInternalText(GetSpinDisplayText(value_));
  }
  const AnsiString after = Text();
  if (after == before) return false;
  SetModifiedAfterEnter(true);
  if (p->KeepsSelectionOnSpin()) SetSelection(selStart, selLength);
  else SetSelection(static_cast<int>(after.size()), 0);
  if (p->ImmediatePost() && IsDataAvailable() && ValidateEditValue(true)) {
    PostEditValue(false);
    ResetDisplayFromEditValue();
  }
  return true;
}

// On failure AValue falls back to value_ and the result is false, except when a handler throws,
// which returns before the fallback. ARaise turns a handler's exception, or a failure under
// ExceptionOnInvalidInput, into a thrown one.
bool TcxCustomSpinEdit::TextToValue(const AnsiString& AText, bool ARaise, AnsiString& AErrorText, Variant& AValue) {
  TcxCustomSpinEditProperties* p = ActiveProperties();
  AErrorText.clear();
  AValue = Variant();
  if (AText.empty()) {
    IcxEditDefaultValuesProvider* provider = p->DefaultValuesProvider();
    if (provider && provider->DefaultRequired()) p->IsValueInBounds(Variant(0), AValue);
    else AValue = Null();
    AValue = p->ConvertToValueType(AValue);
    return true;
  }
  bool invalid = !p->TextToNumber(AText, AValue, AErrorText);
  // The standard message is blanked so that handlers start without an error text; it is put back
  // below if the text is still invalid and no handler gave its own.
  if (invalid && AErrorText == cxGetResourceString(cxSEditInvalidNumericValue)) AErrorText.clear();
  TcxCustomSpinEditProperties* item =
      RepositoryItem() ? dynamic_cast<TcxCustomSpinEditProperties*>(RepositoryItem()->Properties()) : nullptr;
  if (invalid && (p->OnGetValue || (item && item->OnGetValue))) {
    try {
      if (p->OnGetValue) p->OnGetValue(this, AText, AValue, AErrorText, invalid);
      if (item && item->OnGetValue) item->OnGetValue(this, AText, AValue, AErrorText, invalid);
    } catch (const Exception& e) {
      if (ARaise) throw Exception(e.Message());
      AErrorText = e.Message();
      return false;
    }
  }
  if (invalid) {
    if (AErrorText.empty()) AErrorText = cxGetResourceString(cxSEditInvalidNumericValue);
    // Without ExceptionOnInvalidInput the failure is silent: no message and no exception, just the
    // fallback value and false.
    if (!p->ExceptionOnInvalidInput()) AErrorText.clear();
    else if (ARaise) throw Exception(AErrorText);
    AValue = value_;
  }
  AValue = p->ConvertToValueType(AValue);
  return !invalid;
}

void TcxCustomSpinEdit::SetKeyMarker(int AValue) {
  // Key repeat sets the same marker again and again; leaving here spares the repaint, and it also
  // ends a nested call made while the mouse state is updated.
  if (keyMarker_ == AValue) return;
  keyMarker_ = AValue;
  UpdateMouseStateAtCursor();
  Invalidate();
}

void TcxCustomSpinEdit::StopSpinning() {
  SetKeyMarker(0);
  TcxCustomEditViewInfo* vi = EditViewInfo();
  for (int i = 0; i < std::min(2, vi->ButtonCount()); ++i)
    if (vi->ButtonViewInfos[i]->State == ebsPressed) {
      vi->ButtonViewInfos[i]->State = ebsNormal;
      InvalidateControlRect(this, vi->ButtonViewInfos[i]->Bounds, false);
    }
  FreeAndNil(timer_);
  if (HandleAllocated() && GetCapture() == Handle()) ReleaseCapture();
}

// Turns the visible index of the pressed button into its kind; -1 when no button is pressed.
int TcxCustomSpinEdit::PressedKind() {
  TcxCustomEditViewInfo* vi = EditViewInfo();
  const int i = vi->PressedButtonIndex;
  return i >= 0 && i < vi->ButtonCount() ? vi->ButtonViewInfos[i]->ButtonIndex : -1;
}

void TcxCustomSpinEdit::DoButtonDown(int AButtonVisibleIndex) {
  TcxCustomMaskEdit::DoButtonDown(AButtonVisibleIndex);
  // The first step comes with the press itself, unless a key is already holding a button down.
  if (keyMarker_ == 0 && PressedKind() >= 0) DoSpin(PressedKind());
  if (ActiveProperties()->ReadOnly() || !DataBinding()->CanModify()) return;
  FreeAndNil(timer_);
  timer_ = new TTimer(this);
  // The long first interval separates a click from a hold. The first tick shortens it to 100, so a
  // held button steps at about 0, 400, 500 and 600 ms.
  timer_->SetInterval(400);
  timer_->SetOnTimer(TNotifyEvent(this, &TcxCustomSpinEdit::RepeatTimerTimer));
}

void TcxCustomSpinEdit::RepeatTimerTimer(TObject*) {
  if (timer_->Interval() == 400) timer_->SetInterval(100);
  // With the pointer off the button the timer keeps ticking but takes no step, so stepping resumes
  // when the pointer returns.
  if (PressedKind() >= 0) DoSpin(PressedKind());
}

void TcxCustomSpinEdit::HandleKeyDown(Word& Key, TShiftState Shift) {
  nextChangeTyped_ = false;
  TcxCustomSpinEditProperties* p = ActiveProperties();
  const bool arrow = Key == VK_UP || Key == VK_DOWN;
  // With UseCtrlIncrement, an arrow without Ctrl falls through to ordinary key handling; the page
  // keys step either way.
  if (IsSpinKey(Key) && (!arrow || !p->UseCtrlIncrement() || Shift.Contains(ssCtrl))) {
    if (!ModifiedAfterEnter() && !DoEditing()) {
      Key = 0;
      return;
    }
    const int kind = Key == VK_DOWN ? sbkDown : Key == VK_UP ? sbkUp : Key == VK_NEXT ? sbkFastDown : sbkFastUp;
    // Stored as kind + 1 because sbkDown is 0, which has to stay apart from "no key".
    SetKeyMarker(kind + 1);
    if (HandleAllocated() && GetCapture() == Handle()) ReleaseCapture();
    DoSpin(kind);
    Key = 0;
    return;
  }
  StopSpinning();
  // Keys such as Delete change the text without a character press, so the flag is raised here as
  // well. Escape is left out because what it brings back was not typed.
  if (Key != VK_ESCAPE) nextChangeTyped_ = true;
  if (!p->CanEdit() && IsEditingKey(Key, Shift)) {
    DoKeyHook(Key, Shift);
    Key = 0;
    return;
  }
  TcxCustomMaskEdit::HandleKeyDown(Key, Shift);
}

void TcxCustomSpinEdit::HandleKeyUp(Word& Key, TShiftState Shift) {
  nextChangeTyped_ = false;
  // Copied because the inherited handler may change Key, and the test below needs the key that was
  // released.
  const Word key = Key;
  TcxCustomMaskEdit::HandleKeyUp(Key, Shift);
  if (IsSpinKey(key)) StopSpinning();
}

void TcxCustomSpinEdit::HandleKeyPress(char& Key) {
  // Both characters give the locale's separator: where that is a comma, a typed '.' becomes ','.
  if (Key == ',' || Key == '.') Key = FormatSettings().DecimalSeparator;
  if (Key == '\b' || static_cast<unsigned char>(Key) >= ' ') {
    if (!IsValidChar(Key)) {
      Key = 0;
      MessageBeep(0);
      return;
    }
    nextChangeTyped_ = true;
  }
  TcxCustomMaskEdit::HandleKeyPress(Key);
}

// A handler for OnGetValue may give any text a meaning, so every character passes while it is set.
// When editing is off, control characters pass except backspace, which would change the text.
bool TcxCustomSpinEdit::IsValidChar(char AChar) {
  TcxCustomSpinEditProperties* p = ActiveProperties();
  if (p->CanEdit() && p->OnGetValue) return true;
  const auto c = static_cast<unsigned char>(AChar);
  if (!p->CanEdit()) return c < ' ' && AChar != '\b';
  if ((AChar >= '0' && AChar <= '9') || AChar == '+' || AChar == '-' || AChar == 'E' || AChar == 'e' || c < ' ')
    return true;
  if (AChar == FormatSettings().DecimalSeparator && p->ValueType() == vtFloat) return true;
  return p->ValidChars()[c];
}

bool TcxCustomSpinEdit::UpdateMouseState(const TPoint& P, Byte AButtonCode, TShiftState AShift, bool AIsMouseEvent) {
  const bool result = TcxCustomMaskEdit::UpdateMouseState(P, AButtonCode, AShift, AIsMouseEvent);
  // A captured button keeps the timer alive while the pointer is outside it; the repeat ends once
  // nothing is pressed or captured.
  if (timer_ && EditViewInfo()->PressedButtonIndex < 0 && CapturedButtonIndex() < 0) StopSpinning();
  return result;
}

void TcxCustomSpinEdit::ResetDisplayFromEditValue() {
  TcxCustomSpinEditProperties* p = ActiveProperties();
  Variant v;
  GetEditValue(v);
  // value_ is renewed before the inherited reset, and an invalid edit value is replaced by 0
  // within the bounds.
  if (p->IsEditValueValid(v)) p->PrepareValue(v, value_);
  else p->IsValueInBounds(Variant(0), value_);
  TcxCustomMaskEdit::ResetDisplayFromEditValue();
}

void TcxCustomSpinEdit::SynchronizeDisplayValue() {
  TcxCustomMaskEdit::SynchronizeDisplayValue();
  GetEditValue(value_);
}

void TcxCustomSpinEdit::InnerEditChanged(TObject* Sender) {
  // Latched before the inherited call so that code it runs reads the right source, and cleared
  // after it so that one key or paste marks one change only.
  typedText_ = nextChangeTyped_;
  TcxCustomMaskEdit::InnerEditChanged(Sender);
  nextChangeTyped_ = false;
}

void TcxCustomSpinEdit::CutToClipboard() {
  if (!ActiveProperties()->CanEdit() && UserEditing()) return;
  TcxCustomMaskEdit::CutToClipboard();
}

void TcxCustomSpinEdit::PasteFromClipboard() {
  if (!ActiveProperties()->CanEdit() && UserEditing()) return;
  nextChangeTyped_ = true;
  TcxCustomMaskEdit::PasteFromClipboard();
}

void TcxCustomSpinEdit::DisplayValueToEditValue(const Variant& ADisplayValue, Variant& AEditValue,
                                                AnsiString& AErrorText) {
  TextToValue(VarToStr(ADisplayValue), true, AErrorText, AEditValue);
}

void TcxCustomSpinEdit::CheckEditedValue() {
  TcxCustomSpinEditProperties* p = ActiveProperties();
  if (!(p->MaxValue() > p->MinValue())) return;
  const bool user = UserEditing();
  // The editing flag is borrowed for the check and put back on every way out. With bounds 1 to 10,
  // a value of 25 leads to SetValue(10).
  SetUserEditing(ModifiedAfterEnter());
  auto restore = Finally([this, user] { SetUserEditing(user); });
  const Variant v = GetValue();
  if (!VarIsNumeric(v)) return;
  if (v.AsDouble() < p->MinValue()) SetValue(p->MinValue());
  else if (v.AsDouble() > p->MaxValue()) SetValue(p->MaxValue());
}

void TcxCustomSpinEdit::DblClick() {
  // A double click on a button is a second quick press, so its repeat must go on; elsewhere it is
  // stopped.
  if (GetButtonAtPos(ScreenToClient(GetMouseScreenPos())) < 0) StopSpinning();
  TcxCustomMaskEdit::DblClick();
}

void TcxCustomSpinEdit::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TcxCustomMaskEdit::MouseUp(Button, Shift, X, Y);
  StopSpinning();
}

bool TcxCustomSpinEdit::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint) {
  if (!CanPostChanges(Shift)) return false;
  // Only the sign of the delta counts, so one wheel message is one step however large its delta.
  DoSpin(WheelDelta < 0 ? sbkDown : sbkUp);
  return true;
}

void TcxCustomSpinEdit::FocusChanged() {
  StopSpinning();
  TcxCustomMaskEdit::FocusChanged();
}
