// The single-line text editor: the inner edit kept in step with the properties, the
// text checked before every change, completion and stepping over the lookup items.
#include "cx/editors/text/cxContainerAccess.h"
#include "cx/editors/text/cxTextEdit.h"

#include "cx/data/cxVariants.h"
#include "platform/core/encoding.h"
#include "platform/core/owned.h"
#include "platform/core/sysutils.h"
#include "platform/vcl/clipbrd.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/vclmsg.h"
#include "platform/win/winuser.h"

#include <cstring>

namespace {

// The first ACount characters of AText; a double-byte character is never split.
AnsiString TextEditCutToChars(const AnsiString& AText, int ACount) {
  // Counts characters but moves by bytes: for a double-byte character followed by "ab", a count of
  // 2 moves i from 0 to 2 to 3, so three bytes come back. A lead byte that ends the text counts as
  // one byte, so i never passes the size. A zero or negative count gives an empty text.
  size_t i = 0;
  for (int n = 0; n < ACount && i < AText.size(); ++n)
    i += IsDBCSLeadByte(static_cast<unsigned char>(AText[i])) && i + 1 < AText.size() ? 2 : 1;
  return AText.substr(0, i);
}

// The byte length of AText without its last character.
size_t TextEditWithoutLastChar(const AnsiString& AText) {
  // The size is unsigned: without this test, size() - 1 on an empty text would wrap round to a
  // huge index.
  if (AText.empty()) return 0;
  // If the last byte is the second half of a double-byte character, both halves go. "a" followed
  // by such a character is three bytes long and gives 1.
  return ByteType(AText, AText.size() - 1) == mbTrailByte ? AText.size() - 2 : AText.size() - 1;
}

}  // namespace

// ---------------------------------------------------------------------------------
// The classes the text editor's properties name

TcxCustomEditViewDataClass TcxCustomTextEditProperties::GetViewDataClass() {
  return EditViewDataClassOf<TcxCustomTextEditViewData>();
}
TClass TcxCustomTextEditProperties::GetViewInfoClass() { return TcxCustomTextEditViewInfo::StaticClass(); }
TClass TcxCustomTextEditProperties::GetEditClass() { return TcxTextEdit::StaticClass(); }
// InitializeInnerEdit creates the lookup data from this class. A null class leaves lookupData_
// null, and the editor then works without items.
TClass TcxCustomTextEditProperties::GetLookupDataClass() { return TcxCustomTextEditLookupData::StaticClass(); }

// ---------------------------------------------------------------------------------
// TcxCustomTextEdit

TcxCustomTextEdit::TcxCustomTextEdit(TComponent* AOwner) : TcxCustomEdit(AOwner) {
  // ApplyStyleToInnerEdit returns at once while Creating() holds, so colour and size changes made
  // here do not reach for a view info and style that are not ready.
  SetCreating(true);
  SetParentColor(false);
  // Not SetBounds: its realignment would make the properties before a descendant's
  // constructor can name their class.
  TControl::UpdateBoundsRect(TRect(Left(), Top(), Left() + 121, Top() + 21));
  // Paired with RemoveListener in the destructor; without that the controller would keep a pointer
  // to a destroyed editor.
  GetFormatController()->AddListener(this);
  SetCreating(false);
}

void TcxCustomTextEdit::InitializeInnerEdit() {
  TcxCustomEdit::InitializeInnerEdit();
  InnerEdit()->GetControl()->SetColor(clWindow);
  // The lookup data is made once: if the inner edit is initialized again, the existing object and
  // its current key stay.
  if (lookupData_) return;
  if (TClass cls = Properties()->GetLookupDataClass()) {
    lookupData_ = As<TcxCustomTextEditLookupData>(cls->NewInstance(this));
    // From here on an item selected in the lookup data reaches the edit value through
    // UpdateEditValueFromLookup.
    lookupData_->SetSelectItemHandler(TNotifyEvent(this, &TcxCustomTextEdit::UpdateEditValueFromLookup));
  }
}

void TcxCustomTextEdit::BeforeDestruction() {
  // The lookup data hears of the destruction first, while the inner edit and the rest of the
  // editor still stand.
  if (lookupData_) lookupData_->EditDestroying();
  TcxCustomEdit::BeforeDestruction();
}

TcxCustomTextEdit::~TcxCustomTextEdit() {
  // Called in this class's destructor because virtual calls made here still find this class's
  // overrides; from a base destructor they would not. The lookup data is freed last, since the
  // steps before it may still use it.
  BeforeDestructionOnce();
  GetFormatController()->RemoveListener(this);
  FreeAndNil(lookupData_);
}

TClass TcxCustomTextEdit::GetInnerEditClass() { return TcxCustomInnerTextEdit::StaticClass(); }

IcxInnerTextEdit* TcxCustomTextEdit::GetInnerTextEditIntf() {
  // Null both before the inner edit exists and when its control does not offer the interface, so
  // callers test the result before use.
  return InnerEdit() ? Supports<IcxInnerTextEdit>(InnerEdit()->GetControl()) : nullptr;
}

// ---------------------------------------------------------------------------------
// Selection

int TcxCustomTextEdit::SelStart() {
  IcxInnerTextEdit* inner = GetInnerTextEditIntf();
  // A text that cannot be edited reports no selection. The exception is a fixed list with the
  // search highlight on, where the inner selection marks the completed part. Code that needs the
  // real position asks the inner edit directly.
  if (!inner || EditingMode() == temNoEdit || (EditingMode() == temFixedList && !findSelection_)) return 0;
  return inner->GetSelStart();
}

int TcxCustomTextEdit::SelLength() {
  IcxInnerTextEdit* inner = GetInnerTextEditIntf();
  if (!inner || EditingMode() == temNoEdit || (EditingMode() == temFixedList && !findSelection_)) return 0;
  return inner->GetSelLength();
}

AnsiString TcxCustomTextEdit::SelText() {
  IcxInnerTextEdit* inner = GetInnerTextEditIntf();
  return inner ? inner->GetSelText() : AnsiString();
}

void TcxCustomTextEdit::SetSelection(int ASelStart, int ASelLength) {
  // The start goes first, because the length is counted from it.
  SetSelStart(ASelStart);
  SetSelLength(ASelLength);
}

void TcxCustomTextEdit::SetSelStart(int Value) {
  if (IcxInnerTextEdit* inner = GetInnerTextEditIntf()) inner->SetSelStart(Value);
}

void TcxCustomTextEdit::SetSelLength(int Value) {
  if (IcxInnerTextEdit* inner = GetInnerTextEditIntf()) inner->SetSelLength(Value);
}

void TcxCustomTextEdit::SelectAll() {
  if (IcxInnerTextEdit* inner = GetInnerTextEditIntf()) inner->SelectAll();
}

void TcxCustomTextEdit::SetFindSelection(bool Value) {
  // Without a window handle the flag keeps its old value. A real change rebuilds the painted text
  // through PropertiesChanged, which reads the flag. Places that must keep the highlight without a
  // repaint assign findSelection_ directly.
  if (!HandleAllocated() || Value == findSelection_ || findSelectionLock_) return;
  findSelection_ = Value;
  RecalculateAtCursor();
  PropertiesChanged(nullptr);
}

int TcxCustomTextEdit::GetEditLookupItemIndex() {
  // The current key of the lookup data is taken as the item index; -1 stands for an editor without
  // lookup data.
  return lookupData_ ? lookupData_->GetCurrentKeyValue().AsInteger() : -1;
}

void TcxCustomTextEdit::SetEditLookupItemIndex(int Value) {
  if (!lookupData_) return;
  const int previous = GetEditLookupItemIndex();
  // The edit value is locked against change while the key moves, and the lock is released even if
  // the lookup data throws.
  LockEditValueChanging(true);
  {
    auto unlock = Finally([this] { LockEditValueChanging(false); });
    lookupData_->SetCurrentKeyValue(Variant(Value));
  }
  // Setting the index it already has does nothing further. A real change raises Click, and the
  // editor is left unmodified because the new item did not come from the user's typing.
  if (GetEditLookupItemIndex() != previous) {
    SetModified(false);
    Click();
  }
}

int TcxCustomTextEdit::GetCaretCharIndex() {
  auto* inner = InnerEdit() ? dynamic_cast<TcxCustomInnerTextEdit*>(InnerEdit()->GetControl()) : nullptr;
  return inner ? inner->GetCaretCharIndex() : 0;
}

// ---------------------------------------------------------------------------------
// The inner edit's place and state

bool TcxCustomTextEdit::IsLeftAlignedOnEditing() {
  // Tells whether the inner edit is given room in the editor or the editor paints the text itself.
  // The two flags come before the mode, and hidden wins over shown if both are set.
  if (innerEditHidden_) return false;
  if (innerEditShown_) return true;
  const TcxTextEditingMode mode = EditingMode();
  if (mode == temFixedList || mode == temNoEdit) return false;
  if (IsInplaceInactive() || IsDesigning()) return false;
  // An editor without focus shows the inner edit for left-justified text alone; centred and
  // right-justified text is painted until the editor becomes the active control.
  return IsActiveControl() || ActiveProperties()->Alignment()->Horz() == taLeftJustify;
}

void TcxCustomTextEdit::CalculateInnerControlBounds(const TRect& AClientRect, TControl* AControl, TRect*& ARect,
                                                    TRect& AStorage) {
  if (!IsLeftAlignedOnEditing()) {
    // ARect is a pointer handed back to the caller, so the empty rectangle has to live in the
    // caller's AStorage and not in a local variable.
    AStorage = TRect();
    ARect = &AStorage;
    return;
  }
  TcxCustomEdit::CalculateInnerControlBounds(AClientRect, AControl, ARect, AStorage);
  const TcxTextEditingMode mode = EditingMode();
  if (!IsInplace() && GetViewInfo()->NativeStyle && (mode == temEdit || mode == temEditList) &&
      GetViewInfo()->DrawSelectionBar) {
    // The base call may leave ARect null. The control's own size then stands in, so that there is
    // a rectangle to shrink: a control of 100 by 20 gives 0, 0, 99, 19.
    if (!ARect) {
      AStorage = TRect(0, 0, AControl->Width(), AControl->Height());
      ARect = &AStorage;
    }
    ARect->Right -= 1;
    ARect->Bottom -= 1;
  }
}

bool TcxCustomTextEdit::UpdateMouseState(const TPoint& P, Byte AButtonCode, TShiftState AShift, bool AIsMouseEvent) {
  const bool result = TcxCustomEdit::UpdateMouseState(P, AButtonCode, AShift, AIsMouseEvent);
  // Once destruction has begun, the view info and the inner edit are left alone.
  if (IsDestroyingEdit()) return result;
  // The editor is double buffered exactly when it paints the text itself, that is, when the inner
  // edit gets no room.
  SetDoubleBuffered(!IsLeftAlignedOnEditing());
  // A new state (disabled, hot, focused) brings its colours to the inner edit as well.
  if (TWinControl* inner = InnerEdit() ? InnerEdit()->GetControl() : nullptr;
      inner && (inner->Color() != GetViewInfo()->BackgroundColor || inner->Font()->Color() != GetViewInfo()->TextColor))
    ApplyStyleToInnerEdit();
  return result;
}

void TcxCustomTextEdit::AlignInnerEdit() {
  // Moving the inner edit below can lead back to this method; the flag stops the nested call.
  if (aligning_ || !InnerEdit()) return;
  aligning_ = true;
  auto done = Finally([this] { aligning_ = false; });
  TWinControl* inner = InnerEdit()->GetControl();
  TcxCustomEditViewInfo* vi = EditViewInfo();
  const TRect client = vi->ClientRect;
  int h = inner->Height();
  // With a window the height is that of one text line in the inner edit's font, measured on the
  // window's own device context; without one its present height is used. The canvas gives up the
  // handle before ReleaseDC, so it does not hold on to a released context.
  if (inner->HandleAllocated()) {
    TOwned<TCanvas> canvas(new TCanvas);
    HDC dc = GetDC(inner->Handle());
    canvas->SetHandle(dc);
    canvas->Font()->Assign(inner->Font());
    h = canvas->TextHeight("Zg");
    canvas->SetHandle(nullptr);
    ReleaseDC(inner->Handle(), dc);
  }
  const bool nativeInplace = IsInplace() && vi->NativeStyle;
  // For a client area from 0 to 30 and a line height of 13, the top is 1 for top, 30 - 13 + 1 = 18
  // for bottom and (30 - 13) / 2 + 1 = 9 for centre. In a native-style cell the last two become 19
  // and 10.
  int top = client.Top + 1;
  switch (ActiveProperties()->Alignment()->Vert()) {
    case taTopJustify: top = client.Top + 1; break;
    case taBottomJustify:
      top = client.Bottom - h + 1 + (nativeInplace ? 1 : 0);
      // A line taller than its cell would start above it: 10 high with a line of 13 gives -2. The
      // top is held at client.Top + 1, so the overflow is cut off at the bottom.
      if (IsInplace()) top = std::max(top, client.Top + 1);
      break;
    case taVCenter:
      top = client.Top + (client.Height() - h + (nativeInplace ? 1 : 0)) / 2 + 1;
      if (IsInplace()) top = std::max(top, client.Top + 1);
      break;
  }
  const TRect bounds(client.Left + 1, top, client.Right - 1, top + h);
  // Unchanged bounds are not set again, which spares the inner edit a needless move.
  if (inner->BoundsRect() != bounds) inner->SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
  TRect rect = client;
  if (IsInplace()) {
    rect.Top += 1;
    rect.Bottom -= 1;
  }
  AlignControls(inner, rect);
}

void TcxCustomTextEdit::GetSizeConstraint(TSize& AConstraint) { AConstraint = TSize{-1, 1}; }

void TcxCustomTextEdit::GetDisplayText(AnsiString& AText) {
  // The text is read from the inner edit, not from the stored edit value, so it includes what has
  // been typed and not yet stored. It is empty without an inner edit and during destruction.
  AText = InnerEdit() && !IsDestroyingEdit() ? VarToStr(InnerEdit()->GetEditValue()) : AnsiString();
}

bool TcxCustomTextEdit::NeedsEditingCheck() { return EditingMode() != temNoEdit; }

void TcxCustomTextEdit::UpdateInnerEditState(TObject* AProperties) {
  auto* properties = dynamic_cast<TcxCustomTextEditProperties*>(AProperties);
  // A sender that is not a text editor's properties object, or is null, falls back to the active
  // properties.
  if (!properties) properties = ActiveProperties();
  IcxInnerTextEdit* inner = GetInnerTextEditIntf();
  if (!inner) {
    TcxCustomEdit::UpdateInnerEditState(properties);
    return;
  }
  inner->SetAlignment(properties->Alignment()->Horz());
  if (lookupData_) {
    // The items are refreshed before the current one is looked up from the text. HandleKeyPress
    // sets lookupSyncGuard_ when it searches, so that this step does not move the item it has just
    // found.
    lookupData_->ItemsChanged();
    if (!lookupSyncGuard_) lookupData_->SyncWithEditText();
  }
  if (!IsInplaceInactive() && !IsLeftAlignedOnEditing()) PropertiesChanged(properties);
  SetImeMode(properties->ImeMode());
  SetImeName(properties->ImeName());
  inner->SetAlignment(properties->Alignment()->Horz());
  // In place the inner edit's own AutoSelect is off; ActivateInPlace reads the property instead
  // and selects the text itself.
  inner->SetAutoSelect(properties->AutoSelect() && !IsInplace());
  inner->SetCharCase(properties->CharCase());
  inner->SetEchoMode(properties->EchoMode());
  inner->SetHideSelection(properties->HideSelection());
  inner->SetMaxLength(properties->MaxLength());
  inner->SetImeMode(properties->ImeMode());
  inner->SetImeName(properties->ImeName());
  inner->SetOEMConvert(properties->OEMConvert());
  inner->SetPasswordChar(properties->PasswordChar());
  ApplyValueRange();
  // A text changed since the editor was entered is not refreshed, because that would replace what
  // the user typed.
  if (!ModifiedAfterEnter()) SynchronizeViewStyleDisplay();
  PropertiesChanged(properties);
  TcxCustomEdit::UpdateInnerEditState(properties);
  if (InnerEdit()->GetControl()->HandleAllocated()) InvalidateRect(InnerEdit()->GetControl()->Handle(), nullptr, TRUE);
}

void TcxCustomTextEdit::ApplyStyleToInnerControl() { ApplyStyleToInnerEdit(); }

void TcxCustomTextEdit::ApplyStyleToInnerEdit() {
  if (!GetInnerTextEditIntf() || Creating()) return;
  IcxCustomInnerEdit* inner = InnerEdit();
  // A change of font can make the inner edit resize itself; the lock keeps its bounds as they are
  // until the style is in.
  inner->LockBounds(true);
  auto unlock = Finally([inner] { inner->LockBounds(false); });
  TWinControl* c = inner->GetControl();
  c->SetColor(GetViewInfo()->BackgroundColor);
  c->SetFont(GetStateStyle()->GetResolvedFont());
  // The colour follows the font, because the assigned font brings its own colour with it.
  c->Font()->SetColor(GetViewInfo()->TextColor);
}

void TcxCustomTextEdit::ContainerStyleChanged(TObject* Sender) {
  TcxCustomEdit::ContainerStyleChanged(Sender);
  ApplyStyleToInnerEdit();
}

void TcxCustomTextEdit::PropertiesChanged(TObject* /*Sender*/) {
  // Rebuilds what the editor paints from the inner edit's current text. It needs a window for the
  // canvas and does nothing during destruction.
  if (!HandleAllocated() || IsDestroyingEdit()) return;
  TcxCustomTextEditViewInfo* vi = GetViewInfo();
  {
    TOwned<TcxCustomEditViewData> data(CreateViewData());
    InitializeViewData(data.get());
    AnsiString text;
    GetDisplayText(text);
    data->PrepareDisplayText(GetActiveCanvas(), Variant(text), vi);
  }
  RecalculateAtCursor();
  vi->SelStart = 0;
  vi->SelLength = 0;
  // The painted selection was cleared just above and is set again for a fixed list in an
  // incremental search alone.
  if (EditingMode() == temFixedList && ActiveProperties()->IncrementalSearch() && findSelection_) {
    const int selLength = GetInnerTextEditIntf() ? GetInnerTextEditIntf()->GetSelLength() : 0;
    // With "Gr" typed and "Green" found, the inner selection is the 3 characters of "een". With
    // the bar, the typed part is marked: start 0, length 5 - 3 = 2. Without it, the completed part
    // is marked, start 2 and length 3, with the two highlight colours exchanged.
    if (vi->DrawSelectionBar) {
      vi->SelStart = 0;
      vi->SelLength = static_cast<int>(vi->Text.size()) - selLength;
      vi->SelBackgroundColor = clHighlight;
      vi->SelTextColor = clHighlightText;
    } else {
      vi->SelStart = SelStart();
      vi->SelLength = selLength;
      vi->SelBackgroundColor = clHighlightText;
      vi->SelTextColor = clHighlight;
    }
  }
  Invalidate();
}

// ---------------------------------------------------------------------------------
// Values

void TcxCustomTextEdit::SetInnerEditValue(const Variant& Value) {
  if (InnerEdit()) InnerEdit()->SetEditValue(Value);
}

bool TcxCustomTextEdit::IsValidChar(char AChar) {
  // The cast matters for characters above 127: a signed char would turn into a negative index into
  // the set.
  return TcxCustomEdit::IsValidChar(AChar) || ActiveProperties()->ValidChars().test(static_cast<unsigned char>(AChar));
}

// Besides checking the text, this puts it in when it passes. The check comes before DoEditing, so
// a refused text does not start an edit, and it works on a variant that it may rewrite; that
// variant is what gets shown.
bool TcxCustomTextEdit::IsTextValid(const AnsiString& AText) {
  Variant value(AText);
  if (!ActiveProperties()->IsDisplayTextValid(value, HasEditFocus())) return false;
  if (UserEditing() && !DoEditing()) return false;
  SetDisplayValue(value);
  return true;
}

void TcxCustomTextEdit::SetDisplayValueInternal(const Variant& Value) {
  DataBinding()->SetDisplayText(Value);
  // A text the user put in stays modified: clearing the flag here would let the next
  // refresh bring the old value back.
  if (UserEditing()) return;
  // For a text set by code, the highlight goes, the edit value is brought in step with the shown
  // text, and the editor counts as unmodified.
  RefreshLookup();
  SynchronizeDisplayValue();
  SetModified(false);
}

void TcxCustomTextEdit::SetDisplayValue(const Variant& Value) {
  // Setting a text can turn the highlight off through RefreshLookup. The flag is saved and put
  // back directly, so completion keeps its state without a further repaint.
  const bool highlight = findSelection_;
  // In the free-text mode a text that is not among the items is reported to the event handlers
  // before it is set.
  if (EditingMode() == temEdit && UsesLookup() && !lookupData_->HasText(VarToStr(Value)))
    DoNewLookupDisplayText(VarToStr(Value));
  TcxCustomEdit::SetDisplayValue(Value);
  findSelection_ = highlight;
}

void TcxCustomTextEdit::SynchronizeDisplayValue() {
  AnsiString text;
  GetDisplayText(text);
  Variant value;
  AnsiString error;
  DisplayValueToEditValue(Variant(text), value, error);
  // The old value is read before the new one is stored, as the comparison below needs both.
  const Variant previous = EditValue();
  StoreEditValue(value);
  TcxCustomEditProperties* properties = ActiveProperties();
  // A different type counts as a change even if the contents look alike, such as the text "5"
  // against the number 5. Without CompareEditValuesOnSet no events are raised here.
  if (properties->CompareEditValuesOnSet() &&
      (VarType(value) != VarType(previous) || !VariantsEqual(value, previous))) {
    DoEditValueChangedEvents();
    if (!properties->SkipChangeOnEditValue()) DoChangeEvents();
  }
  if (UserEditing()) SetModifiedAfterEnter(true);
  else SetModified(false);
}

void TcxCustomTextEdit::DisplayValueToEditValue(const Variant& ADisplayValue, Variant& AEditValue,
                                                AnsiString& /*AErrorText*/) {
  // Here the display text is itself the edit value, so nothing is converted and no error text is
  // set.
  AEditValue = ADisplayValue;
}

// Goes the opposite way to SynchronizeDisplayValue: the stored value is formatted and shown. If
// validation is on and the value fails it, the empty value is shown while the stored one stays as
// it is.
void TcxCustomTextEdit::ResetDisplayFromEditValue() {
  TcxCustomTextEditProperties* properties = ActiveProperties();
  const Variant value = EditValue();
  Variant display;
  if (!properties->CanValidate() || properties->IsEditValueValid(value))
    PrepareDisplayValue(value, display, HasEditFocus());
  else display = properties->GetEmptyEditValue();
  // Setting the text fires InnerEditChanged, which passes displaySync_ on when it asks about
  // thousand separators. The modified state is pushed and popped around the change, so a refresh
  // does not count as an edit.
  displaySync_ = true;
  PushModifiedState();
  {
    auto done = Finally([this] {
      PopModifiedState();
      displaySync_ = false;
    });
    DataBinding()->SetDisplayText(display);
  }
  RefreshLookup();
  PropertiesChanged(nullptr);
}

void TcxCustomTextEdit::DisplayFormatChanged() {
  ActiveProperties()->Changed();
  ResetDisplayFromEditValue();
}

void TcxCustomTextEdit::ApplyValueRange() {
  TcxCustomTextEditProperties* properties = ActiveProperties();
  // The limits count when the maximum is above the minimum; with both at 0 nothing is checked.
  if (DataBinding()->IsEditorDesigning() && properties->UsesValueRange() && !IsInplaceInactive() &&
      properties->MaxValue() > properties->MinValue())
    CheckEditedValue();
}

void TcxCustomTextEdit::DoNewLookupDisplayText(const AnsiString& AText) {
  // If the editor is linked to a repository item, the handler on that item's properties is called
  // as well, after the editor's own.
  if (Properties()->OnNewLookupDisplayText) Properties()->OnNewLookupDisplayText(Properties(), AText);
  if (RepositoryItem()) {
    auto* properties = dynamic_cast<TcxCustomTextEditProperties*>(RepositoryItem()->Properties());
    if (properties && properties->OnNewLookupDisplayText) properties->OnNewLookupDisplayText(properties, AText);
  }
}

void TcxCustomTextEdit::LookupKeyToEditValue(const Variant& AKey, Variant& AEditValue) {
  AnsiString error;
  // The key becomes the item's display text and then goes through the same conversion as typed
  // text. The caller makes sure that lookupData_ is there.
  DisplayValueToEditValue(Variant(lookupData_->GetKeyDisplayText(AKey)), AEditValue, error);
}

void TcxCustomTextEdit::UpdateEditValueFromLookup(TObject* /*Sender*/) {
  if (!lookupData_) return;
  Variant value;
  LookupKeyToEditValue(lookupData_->GetCurrentKeyValue(), value);
  const Variant current = EditValue();
  const bool changed = VarType(value) != VarType(current) || !VariantsEqual(value, current);
  // Selecting the item that is already the value goes on only if DoEditing agrees. For a changed
  // value the decision is left to SetEditValueIfAllowed.
  if (!changed && !DoEditing()) return;
  PushModifiedState();
  {
    auto pop = Finally([this] { PopModifiedState(); });
    SetEditValueIfAllowed(value);
  }
  // The mark is set after the saved modified state has been put back; set inside the block, it
  // could be lost again.
  if (changed) SetModifiedAfterEnter(true);
  SelectAll();
  UpdateMouseStateAtCursor();
}

AnsiString TcxCustomTextEdit::GetEditingText() {
  AnsiString text;
  GetDisplayText(text);
  return text;
}

void TcxCustomTextEdit::RefreshLookup() {
  // Takes the highlight off and nothing more; the items and the current key are not touched.
  if (lookupData_) SetFindSelection(false);
}

void TcxCustomTextEdit::SetInternalText(const AnsiString& AText) {
  if (!DoEditing()) return;
  SetText(AText);
  SetModifiedAfterEnter(true);
}

void TcxCustomTextEdit::SynchronizeViewStyleDisplay() {
  if (IsInplaceInactive()) return;
  const TcxTextEditingMode mode = EditingMode();
  if (mode == temEditList || mode == temFixedList) {
    IcxEditDefaultValuesProvider* provider = DataBinding()->DefaultValuesProviderIntf();
    // An untouched editor that is in place or bound to data shows its stored value again, which
    // overrides the inner edit's text. In the other cases the shown text is checked against the
    // properties and, if refused, replaced by the empty value.
    if (!ModifiedAfterEnter() && (IsInplace() || (provider && provider->IsDataAware()))) {
      ResetDisplayFromEditValue();
      return;
    }
    AnsiString text;
    GetDisplayText(text);
    Variant value(text);
    if (!ActiveProperties()->IsDisplayTextValid(value, HasEditFocus()))
      DataBinding()->SetDisplayText(ActiveProperties()->GetEmptyEditValue());
    if (!ModifiedAfterEnter()) SynchronizeDisplayValue();
  } else if (!ModifiedAfterEnter()) {
    DataBinding()->UpdateDisplayValue();
  }
}

void TcxCustomTextEdit::InnerEditChanged(TObject* Sender) {
  // Change events are held back until the text, the painting and the thousand separators are all
  // settled.
  LockChangeEvents(true);
  auto unlock = Finally([this] { LockChangeEvents(false); });
  TcxCustomEdit::InnerEditChanged(Sender);
  PropertiesChanged(nullptr);
  // Separators are put in while the editor or its inner edit has the focus, that is, during
  // typing; a text set without focus is not regrouped.
  if (Focused() || (InnerEdit() && InnerEdit()->GetControl()->Focused()))
    if (ActiveProperties()->UsesValueRange() && ActiveProperties()->UsesThousandSeparator(displaySync_))
      ReformatThousandSeparators();
}

void TcxCustomTextEdit::ReformatThousandSeparators() {
  IcxInnerTextEdit* inner = GetInnerTextEditIntf();
  if (!inner) return;
  AnsiString text;
  GetDisplayText(text);
  AnsiString separated = text;
  InsertThousandSeparators(separated);
  // A text that is already grouped ends here. This also stops the round trip, since setting the
  // value below can come back through InnerEditChanged.
  if (separated == text || !IsNumberText(separated)) return;
  const char separator = FormatSettings().ThousandSeparator;
  // The caret is remembered as the number of characters before it, separators left out. In "1234"
  // with the caret after "12" the count is 2; in "1,234" the walk below passes "1", the comma and
  // "2" and puts the caret at 3, still after the "2".
  int digits = 0;
  const int caret = std::min(inner->GetSelStart(), static_cast<int>(text.size()));
  for (int i = 0; i < caret; ++i)
    if (text[static_cast<size_t>(i)] != separator) ++digits;
  InnerEdit()->SetEditValue(Variant(separated));
  int position = 0;
  while (position < static_cast<int>(separated.size()) && digits > 0) {
    if (separated[static_cast<size_t>(position)] != separator) --digits;
    ++position;
  }
  inner->SetSelStart(position);
}

// ---------------------------------------------------------------------------------
// Text changes

bool TcxCustomTextEdit::ValidateNewText(const AnsiString& ANewText, AnsiString& AFullText, int& ANewCaret) {
  const TcxTextEditingMode mode = EditingMode();
  if (mode == temNoEdit && UserEditing()) return false;
  IcxInnerTextEdit* inner = GetInnerTextEditIntf();
  // These modes have no partial edit: the whole text is selected so that the new text replaces all
  // of it. Callers that need the earlier selection must read it before this call.
  if ((mode == temFixedList || mode == temNoEdit) && inner) inner->SelectAll();
  AnsiString text;
  GetDisplayText(text);
  const int start = std::clamp(inner ? inner->GetSelStart() : 0, 0, static_cast<int>(text.size()));
  const int length = std::clamp(inner ? inner->GetSelLength() : 0, 0, static_cast<int>(text.size()) - start);
  const AnsiString before = text.substr(0, static_cast<size_t>(start));
  const AnsiString after = text.substr(static_cast<size_t>(start + length));
  const int maxLength = ActiveProperties()->MaxLength();
  if (UserEditing() && (mode == temEdit || mode == temNoEdit) && maxLength > 0) {
    // The limit counts characters while the caret counts bytes. With a limit of 5 and "abcd" with
    // the caret after "ab", inserting "xyz1" gives "abxyz" and caret 5, and "cd" no longer fits.
    // Inserting "x" gives "abxcd" and caret 3.
    AFullText = TextEditCutToChars(before + ANewText, maxLength);
    ANewCaret = static_cast<int>(AFullText.size());
    // If the text before the caret is already over the limit, the cut falls before the caret: a
    // limit of 3 with the caret at 5 gives 3. The change is refused, so existing text is not cut
    // away by typing.
    if (ANewCaret < start) return false;
    AFullText = TextEditCutToChars(AFullText + after, maxLength);
  } else if (mode == temFixedList) {
    AFullText = ANewText;
    ANewCaret = static_cast<int>(ANewText.size());
  } else {
    AFullText = before + ANewText + after;
    ANewCaret = start + static_cast<int>(ANewText.size());
  }
  Variant value(AFullText);
  if (!ActiveProperties()->IsDisplayTextValid(value, HasEditFocus())) return false;
  if (UserEditing() && !DoEditing()) return false;
  // The check may have rewritten the text, for instance to an item's spelling, so the result is
  // read back from the variant. The caret stays as worked out above.
  AFullText = VarToStr(value);
  return true;
}

void TcxCustomTextEdit::SetSelText(const AnsiString& Value) {
  AnsiString full;
  int caret = 0;
  // A refused text leaves the text as it was.
  if (!ValidateNewText(Value, full, caret)) return;
  SetDisplayValue(Variant(full));
  SetSelStart(caret);
  SetSelLength(0);
}

void TcxCustomTextEdit::ClearSelection() {
  if (SelLength() == 0) return;
  const int start = SelStart();
  AnsiString text;
  GetDisplayText(text);
  const int from = std::clamp(start, 0, static_cast<int>(text.size()));
  const int length = std::clamp(SelLength(), 0, static_cast<int>(text.size()) - from);
  // IsTextValid also puts the shortened text in. With "bc" selected in "abcdef" the text becomes
  // "adef" and the caret goes back to 1; if it is refused, text and caret stay.
  if (IsTextValid(text.substr(0, static_cast<size_t>(from)) + text.substr(static_cast<size_t>(from + length))))
    SetSelStart(start);
}

AnsiString TcxCustomTextEdit::ClipboardText() { return Clipboard()->AsText(); }

void TcxCustomTextEdit::CopyToClipboard() {
  IcxInnerTextEdit* inner = GetInnerTextEditIntf();
  if (!inner) return;
  const TcxTextEditingMode mode = EditingMode();
  // In modes without text editing the whole text is copied, whatever was selected.
  if (mode == temFixedList || mode == temNoEdit) inner->SelectAll();
  if (inner->GetSelLength() > 0) inner->CopyToClipboard();
}

void TcxCustomTextEdit::CutToClipboard() {
  IcxInnerTextEdit* inner = GetInnerTextEditIntf();
  if (!inner || inner->GetSelLength() == 0) return;
  // When the request came from the inner edit's window, ValidateNewText serves as a question alone
  // and its result is dropped. The control then carries out the native cut itself; BaseWndProc is
  // called directly so that the message does not come back here.
  if (clipboardFromInner_) {
    AnsiString full;
    int caret = 0;
    if (!ValidateNewText(AnsiString(), full, caret)) return;
    auto* control = dynamic_cast<TcxCustomInnerTextEdit*>(InnerEdit()->GetControl());
    if (control) {
      TMessage message{WM_CUT, 0, 0, 0};
      control->BaseWndProc(message);
    }
    return;
  }
  inner->CopyToClipboard();
  SetSelText(AnsiString());
}

void TcxCustomTextEdit::PasteFromClipboard() {
  if (!Clipboard()->HasFormat(CF_TEXT)) return;
  const AnsiString text = ClipboardText();
  if (clipboardFromInner_) {
    AnsiString full;
    int caret = 0;
    // The shown text and the selection are read before ValidateNewText, which may select
    // everything and so change them.
    AnsiString shown;
    GetDisplayText(shown);
    IcxInnerTextEdit* inner = GetInnerTextEditIntf();
    const int start = std::clamp(inner ? inner->GetSelStart() : 0, 0, static_cast<int>(shown.size()));
    const int length = std::clamp(inner ? inner->GetSelLength() : 0, 0, static_cast<int>(shown.size()) - start);
    if (!ValidateNewText(text, full, caret)) return;
    auto* control = dynamic_cast<TcxCustomInnerTextEdit*>(InnerEdit()->GetControl());
    // The native paste runs if the checked text is exactly what plain insertion would give. With
    // "abc", a limit of 4 and "xy" pasted at the end, the check gives "abcx" and insertion
    // "abcxy", so the checked text is set instead.
    if (control && full == shown.substr(0, static_cast<size_t>(start)) + text + shown.substr(start + length)) {
      TMessage message{WM_PASTE, 0, 0, 0};
      control->BaseWndProc(message);
      return;
    }
    // The native paste knows nothing of the limit in characters or of the items'
    // spelling: the checked text goes in instead.
    SetDisplayValue(Variant(full));
    SetSelStart(caret);
    SetSelLength(0);
    return;
  }
  SetSelText(text);
}

void TcxCustomTextEdit::InnerClipboardMessage(TMessage& Message) {
  const bool readOnly = InnerEdit() && InnerEdit()->GetReadOnly();
  const bool wasUserEditing = UserEditing();
  const bool wasFromInner = clipboardFromInner_;
  // These messages count as the user's own edits, so the length limit and DoEditing apply. The
  // earlier values of both flags are put back afterwards, which keeps nested messages correct.
  SetUserEditing(true);
  clipboardFromInner_ = true;
  auto restore = Finally([this, wasUserEditing, wasFromInner] {
    SetUserEditing(wasUserEditing);
    clipboardFromInner_ = wasFromInner;
  });
  switch (Message.Msg) {
    case WM_CUT:
      // A cut in a read-only edit becomes a copy; paste and clear are dropped.
      if (readOnly) CopyToClipboard();
      else CutToClipboard();
      break;
    case WM_PASTE:
      if (!readOnly) PasteFromClipboard();
      break;
    case WM_CLEAR:
      if (!readOnly) ClearSelection();
      break;
    default: break;
  }
}

// ---------------------------------------------------------------------------------
// Keys

bool TcxCustomTextEdit::IsEditingKey(Word Key, TShiftState Shift) {
  if (TcxCustomEdit::IsEditingKey(Key, Shift) || Key == VK_BACK || Key == VK_DELETE) return true;
  // Page and arrow keys change the value when they can step through items. With no items or with a
  // popup open they do not count as editing, nor do Up and Down together with Alt.
  if (!UsesLookup() || !Hook219(0) || lookupData_->IsEmpty() || HasPopupWindow()) return false;
  if (Key == VK_PRIOR || Key == VK_NEXT) return true;
  return (Key == VK_UP || Key == VK_DOWN) && !Shift.Contains(ssAlt);
}

bool TcxCustomTextEdit::IsEditingChar(char AChar) {
  const unsigned char c = static_cast<unsigned char>(AChar);
  // Backspace, Ctrl+V and Ctrl+X arrive as the control characters 8, 22 and 24; Ctrl+C arrives as
  // 3 and changes nothing. The unsigned cast keeps characters above 127 on the editing side.
  return c == 8 || c == 22 || c == 24 || c >= 32;
}

void TcxCustomTextEdit::StepLookup(int ADirection, bool ACycle) {
  // The edit value is locked while the current item moves. The caller makes sure that there is
  // lookup data, and compares the key before and after to see whether anything changed.
  LockEditValueChanging(true);
  auto unlock = Finally([this] { LockEditValueChanging(false); });
  lookupData_->Go(ADirection, ACycle);
}

void TcxCustomTextEdit::LookupChangedByUser(bool AKeepHighlight) {
  DoButtonClickAndClick();
  // The click events run first; change events are then held until any immediate post is over.
  LockChangeEvents(true);
  auto unlock = Finally([this] { LockChangeEvents(false); });
  if (IsDataAvailable() && ActiveProperties()->ImmediatePost() && ValidateEditValue(false)) {
    const bool highlight = findSelection_;
    posting_ = true;
    auto done = Finally([this] { posting_ = false; });
    PostEditValue(false);
    // Posting can reset the highlight; the saved flag is put back if the caller asks for it.
    if (AKeepHighlight) findSelection_ = highlight;
  }
}

void TcxCustomTextEdit::HandleKeyDown(Word& Key, TShiftState Shift) {
  const TcxTextEditingMode mode = EditingMode();
  IcxInnerTextEdit* inner = GetInnerTextEditIntf();
  // A fixed list has no caret to move and no character to delete, so these keys end the highlight,
  // run the key hook and go no further.
  if (mode == temFixedList && (Key == VK_LEFT || Key == VK_RIGHT || Key == VK_DELETE)) {
    SetFindSelection(false);
    DoKeyHook(Key, Shift);
    Key = 0;
    return;
  }
  if (inner) inner->SetKeyConsumed(true);
  const bool highlightBefore = findSelection_;
  // The base handler may set Key to 0; the copy still tells below that it was Enter.
  const Word key = Key;
  TcxCustomEdit::HandleKeyDown(Key, Shift);
  if (key == VK_RETURN && highlightBefore) SelectAll();
  if (Key >= VK_PRIOR && Key <= VK_DELETE) {
    switch (Key) {
      case VK_LEFT:
      case VK_RIGHT:
        // With a selection and no Shift, the arrow moves to one of its ends and not one character
        // on: for start 2 and length 3, Left goes to 2 and Right to 5. The key is then used up, or
        // the inner edit would move the caret again.
        if (!Shift.Contains(ssShift) && inner && inner->GetSelLength() > 0) {
          const int start = inner->GetSelStart();
          inner->SetSelStart(Key == VK_LEFT ? start : start + inner->GetSelLength());
          inner->SetSelLength(0);
          Key = 0;
        }
        SetFindSelection(false);
        break;
      case VK_DELETE:
        // In this mode Delete goes to the key hook and is then dropped, so it cannot leave a text
        // that is not an item.
        if (mode == temEditList) {
          DoKeyHook(Key, Shift);
          Key = 0;
        } else {
          SetFindSelection(false);
        }
        break;
      case VK_INSERT: break;
      default: {
        // Home and End step through the items in a fixed list alone; in the other modes they are
        // left to the inner edit and move the caret.
        const bool stepKey = Key == VK_PRIOR || Key == VK_NEXT || Key == VK_UP || Key == VK_DOWN ||
                             (mode == temFixedList && (Key == VK_END || Key == VK_HOME));
        if (stepKey && UsesLookup() && Hook219(0) && !lookupData_->IsEmpty()) {
          const Variant before = lookupData_->GetCurrentKeyValue();
          const bool ctrl = Shift.Contains(ssCtrl);
          // The default covers the Down key; Ctrl with Page Up or Page Down goes to the first or
          // last item.
          int direction = tedNext;
          if ((ctrl && Key == VK_PRIOR) || Key == VK_HOME) direction = tedFirst;
          else if ((ctrl && Key == VK_NEXT) || Key == VK_END) direction = tedLast;
          else if (Key == VK_PRIOR) direction = tedPageUp;
          else if (Key == VK_NEXT) direction = tedPageDown;
          else if (Key == VK_UP) direction = tedPrior;
          StepLookup(direction, false);
          // At the end of the list the key does not change, so no events are raised; the key press
          // is still used up.
          if (!VariantsEqual(before, lookupData_->GetCurrentKeyValue())) LookupChangedByUser(false);
          Key = 0;
        } else if (Key != VK_END && Key != VK_HOME && !(inner && inner->IsMultiLine())) {
          DoKeyHook(Key, Shift);
          Key = 0;
        }
      }
    }
  }
  if (Key == VK_END && mode != temFixedList && inner && inner->GetSelLength() == 0) SetFindSelection(false);
  // The consumed mark was set before the base call and is taken back if no step has used up the
  // key, so the inner edit can handle it.
  if (Key != 0 && inner) inner->SetKeyConsumed(false);
}

bool TcxCustomTextEdit::LocateAndComplete(AnsiString& AText, bool AHighlight) {
  IcxInnerTextEdit* inner = GetInnerTextEditIntf();
  // A double-byte character arrives as two bytes. When the second one is already waiting, it is
  // added here so that the search sees the whole character.
  const char trail = inner ? inner->GetPendingTrailByte() : 0;
  if (trail) AText += trail;
  AnsiString tail;
  bool found = false;
  if (!AText.empty()) {
    found = lookupData_->Locate(AText, tail, false);
  }
  SetFindSelection(found && AHighlight);
  // There is nothing to search for: the text is cleared, except in a fixed list, which keeps its
  // current item.
  if (AText.empty() && !found) {
    if (EditingMode() != temFixedList) DataBinding()->SetDisplayText(Variant(AnsiString()));
    SetFindSelection(false);
    return false;
  }
  if (found) {
    // For "Gr" and the item "Green" the text becomes "Green", the caret stands at 2 and "een" is
    // selected, so the next typed character replaces the completed part.
    DataBinding()->SetDisplayText(Variant(AText + tail));
    if (inner) {
      inner->SetSelStart(static_cast<int>(AText.size()));
      inner->SetSelLength(static_cast<int>(tail.size()));
      // The whole character is in the text: its trail byte is not typed again.
      if (trail) inner->SetCharCompleted(true);
    }
    PropertiesChanged(nullptr);
  }
  return found;
}

void TcxCustomTextEdit::HandleKeyPress(char& Key) {
  IcxInnerTextEdit* inner = GetInnerTextEditIntf();
  if (inner) inner->SetKeyConsumed(true);
  TcxCustomEdit::HandleKeyPress(Key);
  if (Key == 0) return;
  // Cleared for each key and set again below when this key starts a search.
  lookupSyncGuard_ = false;
  const bool wasUserEditing = UserEditing();
  SetUserEditing(true);
  const TcxTextEditingMode mode = EditingMode();
  TcxCustomTextEditProperties* properties = ActiveProperties();
  // Without incremental search there is no typed prefix to shorten, so Backspace merely ends the
  // highlight.
  if (mode == temFixedList && !properties->IncrementalSearch() && Key == '\b') {
    Key = 0;
    SetFindSelection(false);
    SetUserEditing(wasUserEditing);
    return;
  }
  const bool lookup = UsesLookup();
  // Kept so that, after the search, the events are raised if the current item has really changed.
  const Variant keyBefore = lookup ? lookupData_->GetCurrentKeyValue() : Variant();
  const bool highlightBefore = findSelection_;
  bool found = false;
  bool completed = false;
  LockEditValueChanging(true);
  {
    auto unlock = Finally([this, wasUserEditing] {
      LockEditValueChanging(false);
      SetUserEditing(wasUserEditing);
    });
    AnsiString text;
    GetDisplayText(text);
    const int selStart = inner ? std::clamp(inner->GetSelStart(), 0, static_cast<int>(text.size())) : 0;
    const int selLength = inner ? std::clamp(inner->GetSelLength(), 0, static_cast<int>(text.size()) - selStart) : 0;
    if (Key == '\b' && lookup) {
      // The selection is stretched to the end of the text, so Backspace goes on to the inner edit
      // with everything after the selection's start marked.
      if (mode == temEditList && !text.empty() && !findSelection_) {
        if (inner) inner->SetSelLength(static_cast<int>(text.size()) - selStart);
        findSelection_ = true;
      }
      if (highlightBefore) {
        // With "Gr" typed and "een" completed, the prefix shrinks to "G" and is searched again.
        // Without this, Backspace would merely delete the completed part. A double-byte character
        // is removed whole.
        AnsiString prefix = text.substr(0, TextEditWithoutLastChar(text.substr(0, static_cast<size_t>(selStart))));
        lookupSyncGuard_ = true;
        LocateAndComplete(prefix);
        completed = true;
        Key = 0;
      } else if (mode == temFixedList) {
        Key = 0;
      }
    } else if (static_cast<unsigned char>(Key) > 31 && lookup) {
      const bool atEnd = selStart == static_cast<int>(text.size()) && selLength == 0;
      // In the free-text mode completion starts at the end of the text, over a selection or with
      // the highlight on; a character typed in the middle goes in as plain text.
      const bool mayStart = mode == temEditList || mode == temFixedList || atEnd || findSelection_ || selLength > 0;
      if (mayStart) {
        lookupSyncGuard_ = true;
        AnsiString typed;
        // A selection is replaced: "Gr" with "een" selected and "e" typed searches for "Gre".
        // Without a selection the character goes in at the caret, while a fixed list lengthens its
        // highlighted text or starts again from the one character.
        if (selLength > 0) {
          typed = text.substr(0, static_cast<size_t>(selStart)) + Key;
        } else if (mode != temFixedList) {
          typed = text.substr(0, static_cast<size_t>(selStart)) + Key + text.substr(static_cast<size_t>(selStart));
        } else if (findSelection_) {
          typed = text + Key;
          found = LocateAndComplete(typed);
          if (!found) typed = AnsiString(1, Key);
        } else {
          typed = AnsiString(1, Key);
        }
        if (!found) {
          // The search may change its argument, so it gets a copy.
          AnsiString attempt = typed;
          found = LocateAndComplete(attempt);
          // Last try for a fixed list without incremental search: an item that begins with the new
          // character alone.
          if (!found && mode == temFixedList && !properties->IncrementalSearch()) {
            attempt = AnsiString(1, Key);
            found = LocateAndComplete(attempt);
          }
        }
        completed = found;
        // These modes accept nothing but items, so a character that leads to none is swallowed and
        // the text stays. In the free-text mode it goes on to the inner edit and is typed as
        // usual.
        if (!found && (mode == temEditList || mode == temFixedList)) {
          completed = true;  // refused
          GetDisplayText(text);
          if ((mode == temEditList && !text.empty()) ||
              (mode == temFixedList && properties->IncrementalSearch() && highlightBefore))
            SetFindSelection(true);
        }
      }
    }
  }
  // Runs after the lock on the edit value is released, since the post below needs the new value.
  if (lookup && !VariantsEqual(keyBefore, lookupData_->GetCurrentKeyValue())) {
    DoButtonClickAndClick();
    LockChangeEvents(true);
    auto unlock = Finally([this] { LockChangeEvents(false); });
    if (found && IsDataAvailable() && ActiveProperties()->ImmediatePost() && ValidateEditValue(false)) {
      const bool highlight = findSelection_;
      posting_ = true;
      auto done = Finally([this] { posting_ = false; });
      PostEditValue(false);
      findSelection_ = highlight;
    }
  }
  // A completed character is already in the text; passing it on would type it twice.
  if (completed) Key = 0;
  else if (inner) inner->SetKeyConsumed(false);
}

void TcxCustomTextEdit::KeyPress(char& Key) {
  if (Key == 27 && SwallowEsc() && swallowNextEnterOrEsc_ && !HasPopupWindow()) swallowNextEnterOrEsc_ = false;
  TcxCustomEdit::KeyPress(Key);
}

bool TcxCustomTextEdit::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
  if (TcxCustomEdit::DoMouseWheel(Shift, WheelDelta, MousePos)) return true;
  // The wheel steps through the items when no popup is open and the changes may be posted.
  if (!Hook219(1) || HasPopupWindow() || !UsesLookup() || lookupData_->IsEmpty() || !CanPostChanges(TShiftState{}))
    return false;
  const Variant before = lookupData_->GetCurrentKeyValue();
  // Turning the wheel up goes to the previous item. At either end nothing moves, yet the message
  // counts as handled.
  StepLookup(WheelDelta > 0 ? tedPrior : tedNext, false);
  if (!VariantsEqual(before, lookupData_->GetCurrentKeyValue())) LookupChangedByUser(false);
  return true;
}

// ---------------------------------------------------------------------------------
// Focus, messages and the in-place cycle

void TcxCustomTextEdit::ActivateInPlace(TcxCustomEditData*& AEditData) {
  TcxCustomEdit::ActivateInPlace(AEditData);
  IcxInnerTextEdit* inner = GetInnerTextEditIntf();
  if (!inner || !HandleAllocated()) return;
  // Opened by a click, the caret goes where it landed, as a click in the editor puts it
  // (a masked editor then marks the character there): an editor opened on the release
  // never sees the press.
  if (activatingByMouse_) SetSelStart(CharAtActivationPoint());
  else inner->SetSelStart(0);
  // The editor's AutoSelect decides, not the inner edit's (off in place): opened by Enter
  // or F2 the value is selected, and a typed character replaces it instead of going in
  // before it. Opened by a press, the press puts the caret.
  if (activatingByMouse_ ? inner->GetAutoSelect() : ActiveProperties()->AutoSelect()) inner->SelectAll();
}

int TcxCustomTextEdit::CharAtActivationPoint() {
  TWinControl* inner = InnerEdit()->GetControl();
  if (!inner->HandleAllocated()) return 0;
  TPoint p = activationPoint_;
  p = inner->ScreenToClient(Parent() ? Parent()->ClientToScreen(p) : ClientToScreen(p));
  // The click point is in the parent's coordinates, or the editor's own without a parent, and was
  // converted through the screen. A click beside the inner edit gives position 0.
  if (!PtInRect(inner->ClientRect(), p)) return 0;
  const LRESULT at = SendMessage(inner->Handle(), EM_CHARFROMPOS, 0, MAKELPARAM(p.X, p.Y));
  // EM_CHARFROMPOS returns the character index in the low word and the line in the high word.
  return LOWORD(at);
}

void TcxCustomTextEdit::ActivateByMouse(TShiftState AShift, int X, int Y, TcxCustomEditData*& AEditData) {
  // The flag and the point are set before the base call so that ActivateInPlace finds them when it
  // runs within it. The earlier flag is put back, not simply cleared.
  const bool previous = activatingByMouse_;
  activatingByMouse_ = true;
  activationPoint_ = TPoint(X, Y);
  auto restore = Finally([this, previous] { activatingByMouse_ = previous; });
  TcxCustomEdit::ActivateByMouse(AShift, X, Y, AEditData);
}

void TcxCustomTextEdit::InnerEditWndProc(TMessage& Message) {
  // The inner edit handles the focus message first; the text is selected afterwards, so its own
  // caret placement does not undo the selection.
  TcxCustomEdit::InnerEditWndProc(Message);
  if (Message.Msg == WM_SETFOCUS)
    if (IcxInnerTextEdit* inner = GetInnerTextEditIntf(); inner && inner->GetAutoSelect()) inner->SelectAll();
}

void TcxCustomTextEdit::UnhookInnerEditWindow() {
  TcxCustomEdit::UnhookInnerEditWindow();
  IcxInnerTextEdit* inner = GetInnerTextEditIntf();
  if (!inner) return;
  const bool autoSelect = inner->GetAutoSelect();
  // The focus message sent below would otherwise select the whole text and lose the caret and
  // selection the user had.
  inner->SetAutoSelect(false);
  auto restore = Finally([inner, autoSelect] { inner->SetAutoSelect(autoSelect); });
  InnerEdit()->GetControl()->Perform(WM_SETFOCUS, 0, 0);
}

void TcxCustomTextEdit::DoExit() {
  TcxCustomEdit::DoExit();
  SetFindSelection(false);
}

void TcxCustomTextEdit::Loaded() {
  TcxCustomEdit::Loaded();
  UpdateMouseStateAtCursor();
}

void TcxCustomTextEdit::EditingTextMessage(TMessage& Message) {
  switch (Message.Msg) {
    case WM_GETTEXT: {
      const int max = static_cast<int>(Message.WParam);
      if (max < 1 || !Message.LParam) {
        Message.Result = 0;
        return;
      }
      const AnsiString text = GetEditingText();
      // The buffer size includes the terminating zero: for "Green" and a size of 5, "Gree" and the
      // zero are written and the result is 4.
      const size_t n = std::min(text.size(), static_cast<size_t>(max - 1));
      char* buffer = reinterpret_cast<char*>(Message.LParam);
      std::memcpy(buffer, text.data(), n);
      buffer[n] = 0;
      // The count copied, without the terminating zero, as every reader of the text expects.
      Message.Result = static_cast<LRESULT>(n);
      return;
    }
    case WM_GETTEXTLENGTH: Message.Result = static_cast<LRESULT>(GetEditingText().size()); return;
    case WM_SETTEXT: {
      // Putting the checked text in can send this message again; the nested one goes to the
      // default handler, or the check would call itself without end.
      if (inTextMessage_) {
        DefaultHandler(Message);
        return;
      }
      inTextMessage_ = true;
      auto done = Finally([this] { inTextMessage_ = false; });
      const char* text = reinterpret_cast<const char*>(Message.LParam);
      // The result tells the sender whether the text was accepted; a null pointer is taken as an
      // empty text.
      Message.Result = IsEditingTextValid(text ? AnsiString(text) : AnsiString()) ? 1 : 0;
      return;
    }
    default: break;
  }
}

void TcxCustomTextEdit::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
    case WM_SETTEXT:
      // The text messages are answered from the inner edit's text; without an inner edit, or
      // during destruction, the base handles them.
      if (InnerEdit() && !IsDestroyingEdit()) {
        EditingTextMessage(Message);
        return;
      }
      break;
    case WM_CLEAR: {
      const bool was = UserEditing();
      // A clear sent to the editor counts as the user's edit, and it does nothing if the
      // properties are read-only or the binding does not allow changes.
      SetUserEditing(true);
      auto restore = Finally([this, was] { SetUserEditing(was); });
      if (!ActiveProperties()->ReadOnly() && DataBinding()->CanModify()) ClearSelection();
      return;
    }
    case WM_CUT:
    case WM_COPY:
    case WM_PASTE:
      if (Message.Msg == WM_CUT) CutToClipboard();
      else if (Message.Msg == WM_COPY) CopyToClipboard();
      else PasteFromClipboard();
      return;
    default: break;
  }
  TcxCustomEdit::WndProc(Message);
}

// ---------------------------------------------------------------------------------
// Publishing

void TcxCustomTextEdit::Publish(TPublisher<TcxCustomTextEdit>& p) { (void)p; }

// The custom class publishes nothing of its own; what this control publishes comes from the shared
// helper.
void TcxTextEdit::Publish(TPublisher<TcxTextEdit>& p) { PublishTextEditControl(p); }
