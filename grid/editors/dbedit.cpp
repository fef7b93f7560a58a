// The edit control's value flow between field and text, focus, keys, binding and the
// in-place mode.
#include "grid/editors/dbctrlseh.h"

#include "grid/base/gridlibplatform.h"
#include "platform/core/encoding.h"
#include "platform/core/formres.h"
#include "platform/core/owned.h"
#include "platform/vcl/actnlist.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/imglist.h"
#include "platform/vcl/menus.h"
#include "platform/win/winuser.h"

namespace {

// The null test lets ApplyFieldSizeLimit pass the result of FindField straight in; no field simply
// means no string field.
bool IsStringField(TField* F) { return F && (F->DataType() == ftString || F->DataType() == ftWideString); }

// Memo fields are told apart because in the VCL their Text and DisplayText are only a placeholder
// such as "(Memo)", while AsString gives the content.
bool IsMemoField(TField* F) { return F && F->InheritsFrom(TMemoField::StaticClass()); }

// A value shown as text: Null, arrays and values that do not convert show nothing.
AnsiString VariantText(const Variant& V) {
  if (V.IsNull() || V.IsEmpty() || V.IsArray()) return AnsiString();
  try {
    return V.AsString();
  } catch (const Exception&) {
    return AnsiString();
  }
}

}  // namespace

// ---------------------------------------------------------------------------------
// TEditImageEh

void TEditImageEh::Assign(TPersistent* Source) {
  auto* s = dynamic_cast<TEditImageEh*>(Source);
  if (!s) {
    TPersistent::Assign(Source);
    return;
  }
  // Going through the setters instead of the fields registers the free notification for the new
  // image list and rebuilds the editor's window only where a value really differs.
  SetImages(s->images_);
  SetImageIndex(s->imageIndex_);
  SetVisible(s->visible_);
  SetWidth(s->width_);
}

// The room for the image is worked out in CreateWnd, so a changed image setting is applied by
// having Dispatch recreate the window. Without a window there is nothing to do, because CreateWnd
// reads the settings when it runs.
void TEditImageEh::Relayout() {
  NoOpObjectHook(this);
  if (editor_ && editor_->HandleAllocated()) editor_->Perform(WM_RECREATEEDIT_EH, 0, 0);
}

void TEditImageEh::SetImages(TCustomImageList* Value) {
  if (images_ == Value) return;
  images_ = Value;
  // The list is not owned here. The notification brings its removal to
  // TCustomDBEditEh::Notification, which sets Images to null; without it images_ would point at a
  // freed list.
  if (images_ && editor_) images_->FreeNotification(editor_);
  Relayout();
}

void TEditImageEh::SetImageIndex(int Value) {
  if (imageIndex_ == Value) return;
  imageIndex_ = Value;
  // The index changes which picture is painted but not the room it takes, so a repaint is enough.
  if (editor_) editor_->Invalidate();
}

void TEditImageEh::SetVisible(bool Value) {
  if (visible_ == Value) return;
  visible_ = Value;
  Relayout();
}

void TEditImageEh::SetWidth(int Value) {
  if (width_ == Value) return;
  width_ = Value;
  Relayout();
}

void TEditImageEh::SetUseImageHeight(bool Value) {
  if (useImageHeight_ == Value) return;
  useImageHeight_ = Value;
  Relayout();
}

void TEditImageEh::Publish(TPublisher<TEditImageEh>& p) {
  p.Reference("Images", &TEditImageEh::Images, &TEditImageEh::SetImages);
  p.Prop("ImageIndex", &TEditImageEh::ImageIndex, &TEditImageEh::SetImageIndex).Default(-1);
  p.Prop("Visible", &TEditImageEh::Visible, &TEditImageEh::SetVisible).Default(0);
  p.Prop("Width", &TEditImageEh::Width, &TEditImageEh::SetWidth).Default(0);
  p.Prop("UseImageHeight", &TEditImageEh::UseImageHeight, &TEditImageEh::SetUseImageHeight).Default(1);
}

// ---------------------------------------------------------------------------------
// Construction

TCustomDBEditEh::TCustomDBEditEh(TComponent* AOwner) : TCustomMaskEdit(AOwner) {
  controlStyle_.Include(csCaptureMouse);
  controlStyle_.Include(csReplicatable);
  // The link must exist before the calls at the end of the constructor, since RefreshReadOnlyState
  // dereferences it. The factory methods called here resolve to this class's own versions, because
  // overrides of a derived class are not reachable until its own constructor runs.
  dataLink_ = CreateDataLink();
  dataLink_->OwnerControl = this;
  dataLink_->OnDataChange = TNotifyEvent(this, &TCustomDBEditEh::ReloadFromLink);
  dataLink_->OnEditingChange = TNotifyEvent(this, &TCustomDBEditEh::EditingStateChanged);
  dataLink_->OnCommitData = TNotifyEvent(this, &TCustomDBEditEh::CommitToField);
  dataLink_->OnActiveChange = TNotifyEvent(this, &TCustomDBEditEh::LinkActiveChanged);
  editButton_ = NewEditButton();
  editButton_->ChangeNotify = TNotifyEvent(this, &TCustomDBEditEh::ButtonChanged);
  editButtons_ = NewEditButtons();
  editButtons_->ItemChangeNotify = TNotifyEvent(this, &TCustomDBEditEh::ButtonChanged);
  editImage_ = NewEditImage();
  mruList_ = new TMRUListEh(this);
  mruList_->OnDropDownNotify = TNotifyEvent(this, &TCustomDBEditEh::MRUDropDown);
  mruList_->OnCloseUpNotify = TEvent<void(TObject*, bool)>(this, &TCustomDBEditEh::MRUCloseUp);
  mruList_->OnMatchItem = TEvent<void(const AnsiString&, bool&)>(this, &TCustomDBEditEh::MRUMatch);
  RefreshReadOnlyState();
  RecomputeImageIndex();
}

TCustomDBEditEh::~TCustomDBEditEh() {
  // Notification returns early once dataLink_ is null and tests the image and button pointers
  // before use, so a removal notice that arrives during destruction needs these pointers nulled as
  // well as freed.
  BeforeDestructionOnce();
  FreeAndNil(editImage_);
  FreeAndNil(editButton_);
  FreeAndNil(editButtons_);
  FreeAndNil(dataLink_);
  FreeAndNil(canvas_);
  FreeAndNil(mruList_);
}

// Lets a derived class replace the button made by the base constructor, which could not reach its
// NewEditButton override. The new button is created before the old one is freed, so an exception
// in the creation leaves the old one in place. ChangeNotify belongs to the button object and has
// to be hooked up again.
void TCustomDBEditEh::InstallEditButton() {
  TEditButtonEh* b = NewEditButton();
  FreeAndNil(editButton_);
  editButton_ = b;
  editButton_->ChangeNotify = TNotifyEvent(this, &TCustomDBEditEh::ButtonChanged);
}

TFieldDataLinkEh* TCustomDBEditEh::CreateDataLink() { return new TFieldDataLinkEh; }
TEditButtonEh* TCustomDBEditEh::NewEditButton() { return new TEditButtonEh(this); }

TEditButtonControlEh* TCustomDBEditEh::NewEditButtonControl() {
  auto* b = new TEditButtonControlEh(this);
  b->SetControlStyle(b->ControlStyle() + csReplicatable);
  b->SetBounds(0, 0, 10, 17);
  b->SetVisible(true);
  b->SetTransparent(false);
  b->SetParent(this);
  return b;
}

TEditButtonsEh* TCustomDBEditEh::NewEditButtons() {
  return new TEditButtonsEh(this, TVisibleEditButtonEh::StaticClass());
}

TEditImageEh* TCustomDBEditEh::NewEditImage() { return new TEditImageEh(this); }

// The canvas is created on first use, kept for later calls and freed by the destructor; callers
// must not free it.
TControlCanvas* TCustomDBEditEh::EditCanvas() {
  if (!canvas_) {
    canvas_ = new TControlCanvas;
    canvas_->SetControl(this);
  }
  return canvas_;
}

// ---------------------------------------------------------------------------------
// Slot operations of the value flow

bool TCustomDBEditEh::CanUseButtons() { return Enabled() && dataLink_ && dataLink_->LinkIsActive(); }
bool TCustomDBEditEh::IsUnbound() { return dataLink_->Unbound; }

TAlignment TCustomDBEditEh::FieldAlignment() {
  TField* f = Field();
  return f ? f->Alignment() : taLeftJustify;
}

AnsiString TCustomDBEditEh::FieldEditMask() {
  TField* f = Field();
  return f ? f->EditMask() : AnsiString();
}

int TCustomDBEditEh::BaseImageIndex() { return -1; }
AnsiString TCustomDBEditEh::DataFieldName() { return dataLink_->FieldName(); }
TDataSource* TCustomDBEditEh::BoundDataSource() { return dataLink_->DataSource(); }
Variant TCustomDBEditEh::ReadValue() { return Variant(Text()); }

bool TCustomDBEditEh::CharAllowed(char Ch) {
  TField* f = Field();
  return !f || f->IsValidChar(Ch);
}

void TCustomDBEditEh::LinkActiveChanged(TObject*) {
  ApplyFieldSizeLimit();
  ApplyButtonStates();
}

void TCustomDBEditEh::ReloadFromLink(TObject*) {
  FieldDataChanged();
  ApplyButtonStates();
}

// Brings the field's value, or the unbound value, into the control. With focus and a modifiable
// field the edit text is shown, otherwise the display text, so a number may read 1234.5 while
// being edited and 1,234.50 after the focus has left. A bound editor without a field shows
// nothing.
void TCustomDBEditEh::FieldDataChanged() {
  TField* f = Field();
  if (f) {
    if (f->Alignment() != alignment_) Invalidate();
    // The field's mask is followed only until a mask is assigned to the editor itself. It is set
    // before the text so that the text is laid out under the right mask.
    if (!editMaskAssigned_) SetInnerEditMask(f->EditMask());
    // A MaxLength of 0 means no limit was chosen, so the field's size is taken: a string field of
    // size 20 turns 0 into 20. ApplyFieldSizeLimit takes this back when the binding changes. At
    // design time it is skipped, which keeps the derived length out of the designed properties.
    if (!ComponentState().Contains(csDesigning) && IsStringField(f) && MaxLength() == 0) SetMaxLength(f->Size());
    if (focused_ && dataLink_->CanModifyValue()) PutText(IsMemoField(f) ? f->AsString() : f->Text());
    else SetEditText(IsMemoField(f) ? f->AsString() : f->DisplayText());
  } else {
    if (!editMaskAssigned_) SetInnerEditMask("");
    SetEditText(IsUnbound() ? VariantText(dataLink_->UnboundValue) : AnsiString());
  }
  RefreshReadOnlyState();
  // Cleared last, because putting the text above can run Change, which marks the editor modified
  // although nothing was typed.
  SetModified(false);
}

void TCustomDBEditEh::EditingStateChanged(TObject*) { RefreshReadOnlyState(); }

// Computes the read-only state of the inner edit, which is separate from the readOnly_ property.
// The property wins; otherwise the edit is writable only while the link is editing, and an
// in-place host can still refuse. It runs again whenever the link's editing state changes.
void TCustomDBEditEh::RefreshReadOnlyState() {
  bool ro = readOnly_;
  if (!ro) {
    ro = !dataLink_->LinkEditing;
    TDataSet* ds = dataLink_->DataSet();
    // A handler that writes the value itself may edit while the link does not.
    if (ro && OnUpdateData && ds && ds->State() == dsEdit) ro = false;
    if (!ro && inplaceMode_ && holder_) ro = !holder_->HolderAllowsEdit(this);
  }
  SetInnerReadOnly(ro);
}

// Calls the TControl version on purpose: this class's own SetText would put the dataset into edit
// mode and commit the value, while PutText changes only what is shown.
void TCustomDBEditEh::PutText(const AnsiString& Text) { TControl::SetText(Text); }

void TCustomDBEditEh::StoreValue(const Variant& Value) { PutText(VariantText(Value)); }

void TCustomDBEditEh::PostEditorValue() {
  // EditText is the text as the mask shows it, while Text follows the mask's rule on saving
  // literals. An unbound editor keeps the first, a field receives the second.
  if (IsUnbound()) dataLink_->WriteText(EditText());
  else dataLink_->WriteText(Text());
}

void TCustomDBEditEh::RunUpdateDataEvent(bool& Handled) {
  // AssignThrough reads this flag to recognise a write made by the handler. It is cleared even
  // when the handler raises; otherwise later assignments would never be committed.
  posting_ = true;
  auto done = Finally([&] { posting_ = false; });
  if (OnUpdateData) OnUpdateData(this, Handled);
}

// Validation comes first, so an invalid text raises before anything is written. OnUpdateData may
// then take over the write by setting its flag, in which case PostEditorValue is skipped. The text
// is remembered in the MRU list only after the write has succeeded.
void TCustomDBEditEh::CommitToField(TObject*) {
  if (focused_) ValidateEdit();
  bool handled = false;
  RunUpdateDataEvent(handled);
  if (!handled) PostEditorValue();
  SetModified(false);
  if (mruList_->AutoAdd() && mruList_->Active() && Showing()) mruList_->RememberText(Text());
}

// The common path for values assigned by code: the dataset enters edit mode, Put changes the shown
// value, and CommitToField writes it at once instead of waiting for the focus to leave. A bound
// editor ignores assignments at design time, so the designer cannot change data.
void TCustomDBEditEh::AssignThrough(const std::function<void()>& Put) {
  const bool bound = !IsUnbound();
  if (ComponentState().Contains(csDesigning) && bound) return;
  if (bound) {
    TDataSet* ds = dataLink_->DataSet();
    if (ds) ds->Edit();
  }
  Put();
  // A write from inside OnUpdateData is the value being posted.
  if (posting_) return;
  // If the commit raises, the link is reset so that the editor does not keep showing a value that
  // was not written. Dismiss cancels this on success.
  auto restore = Finally([&] { dataLink_->Reset(); });
  CommitToField(this);
  restore.Dismiss();
}

void TCustomDBEditEh::AssignValue(const Variant& Value) {
  AssignThrough([&] { StoreValue(Value); });
}

void TCustomDBEditEh::SetText(const AnsiString& Value) {
  AssignThrough([&] { PutText(Value); });
}

void TCustomDBEditEh::Clear() { SetText(AnsiString()); }

bool TCustomDBEditEh::UnboundTextStored() { return IsUnbound() && !Text().empty(); }

bool TCustomDBEditEh::UnboundValueStored() { return IsUnbound() && !Value().IsNull(); }

// Undoes a limit that FieldDataChanged took from the field. With a field of size 20, a MaxLength
// of 20 goes back to 0, while a MaxLength of 10 differs from the size and is kept.
void TCustomDBEditEh::ApplyFieldSizeLimit() {
  if (MaxLength() <= 0) return;
  TDataSource* s = DataSource();
  if (!s || !s->DataSet()) return;
  TField* f = s->DataSet()->FindField(DataField());
  // The length taken from the field is taken again at the next load.
  if (IsStringField(f) && f->Size() == MaxLength()) SetMaxLength(0);
}

void TCustomDBEditEh::BindDataField(const AnsiString& Name) {
  // Has to run before the field name changes, because it compares MaxLength with the size of the
  // field still bound. Afterwards the old field's limit could not be recognised and would stay on
  // the new field.
  if (!ComponentState().Contains(csDesigning)) ApplyFieldSizeLimit();
  dataLink_->SetFieldName(Name);
  ApplyButtonStates();
  Invalidate();
}

void TCustomDBEditEh::BindDataSource(TDataSource* Source) {
  // A source that the link reports as fixed is not replaced by one arriving while the component is
  // loading.
  if (!(dataLink_->DataSourceFixed() && ComponentState().Contains(csLoading))) dataLink_->SetDataSource(Source);
  // When the source is destroyed, Notification answers by binding null, so the link does not keep
  // a dangling source.
  if (Source) Source->FreeNotification(this);
  ReloadFromLink();
  Invalidate();
}

void TCustomDBEditEh::SetReadOnly(bool Value) {
  if (readOnly_ == Value) return;
  readOnly_ = Value;
  EditingStateChanged(this);
}

// ---------------------------------------------------------------------------------
// Alignment, mask and streaming

TAlignment TCustomDBEditEh::Alignment() { return alignmentAssigned_ ? alignment_ : FieldAlignment(); }

void TCustomDBEditEh::SetAlignment(TAlignment Value) {
  // The first assignment goes through even when the value is unchanged, because it also stops the
  // editor from following the field's alignment. The window is recreated because CreateParams
  // turns the alignment into a window style.
  if (alignmentAssigned_ && alignment_ == Value) return;
  alignment_ = Value;
  alignmentAssigned_ = true;
  if (!ComponentState().Contains(csLoading)) RecreateWnd();
}

void TCustomDBEditEh::SetEditMask(const TEditMask& Value) {
  if (editMaskAssigned_ && Value == EditMask()) return;
  const bool loading = ComponentState().Contains(csLoading);
  // During loading an unbound text may already be present when the mask arrives; it is saved and
  // put back so that it is laid out under the new mask.
  AnsiString kept;
  if (loading && IsUnbound()) kept = Text();
  SetInnerEditMask(Value);
  // From here on FieldDataChanged leaves the mask alone. An empty mask counts as assigned too, and
  // so suppresses the field's mask.
  editMaskAssigned_ = true;
  if (loading && !kept.empty()) PutText(kept);
  if (IsUnbound()) PostEditorValue();
  else ReloadFromLink();
}

void TCustomDBEditEh::ReadEditMask(TReader* Reader) { SetEditMask(Reader->ReadString()); }
void TCustomDBEditEh::WriteEditMask(TWriter* Writer) { Writer->WriteString(EditMask()); }

// The type found in the stream decides the type of the variant; whatever is neither an integer nor
// a float is read as a string.
void TCustomDBEditEh::ReadValueProp(TReader* Reader) {
  switch (Reader->NextValue()) {
    case TResValue::rvInteger: SetValue(Variant(static_cast<int64_t>(Reader->ReadInt64()))); break;
    case TResValue::rvFloat: SetValue(Variant(static_cast<double>(Reader->ReadFloat()))); break;
    default: SetValue(Variant(Reader->ReadString()));
  }
}

void TCustomDBEditEh::WriteValueProp(TWriter* Writer) {
  const Variant v = Value();
  // Booleans are ordinal but are written as text. A date goes out as its day count, for example
  // 1.5 for noon on 31 December 1899, and ReadValueProp brings it back as a plain double.
  if (VarIsOrdinal(v) && v.VType() != varBoolean) Writer->WriteInteger(v.AsInt64());
  else if (VarIsFloat(v) || v.VType() == varDate) Writer->WriteFloat(v.AsDouble());
  else Writer->WriteString(VarToStr(v));
}

void TCustomDBEditEh::DefineProperties(TFiler* Filer) {
  TCustomMaskEdit::DefineProperties(Filer);
  // Stored only when assigned, so that a mask taken from the field is not frozen into the form.
  Filer->DefineProperty(
      "EditMask", [this](TReader* r) { ReadEditMask(r); }, [this](TWriter* w) { WriteEditMask(w); }, editMaskAssigned_);
}

void TCustomDBEditEh::DefineValueProperty(TFiler* Filer) {
  Filer->DefineProperty(
      "Value", [this](TReader* r) { ReadValueProp(r); }, [this](TWriter* w) { WriteValueProp(w); },
      UnboundValueStored());
}

// ---------------------------------------------------------------------------------
// Window and lifecycle

void TCustomDBEditEh::CreateParams(TCreateParams& Params) {
  TCustomMaskEdit::CreateParams(Params);
  // Without ES_AUTOHSCROLL a multiline edit breaks lines at its right edge, which is the word
  // wrap.
  if (wordWrap_) Params.Style &= ~ES_AUTOHSCROLL;
  // Password editors stay single-line because Windows supports ES_PASSWORD only there.
  if (!PasswordChar()) Params.Style |= ES_MULTILINE;
  const TAlignment a = Alignment();
  const bool rtl = UseRightToLeftAlignment();
  // Right-to-left layout mirrors the sides: the default becomes ES_RIGHT, and a right-justified
  // text with word wrap becomes ES_LEFT.
  DWORD style = rtl ? ES_RIGHT : ES_LEFT;
  // Without word wrap the window stays left-aligned; the control paints other alignments
  // itself while it is not focused.
  if (wordWrap_) {
    if (a == taCenter) style = ES_CENTER;
    else if (a == taRightJustify) style = rtl ? ES_LEFT : ES_RIGHT;
  }
  Params.Style |= style;
}

void TCustomDBEditEh::CreateWnd() {
  TCustomMaskEdit::CreateWnd();
  ApplyAutoSizeStyle();
  UpdateBorderState();
  UpdateButtonStrip();
  ApplyButtonStates();
  TCustomImageList* il = editImage_->Images();
  // An explicit image width wins over the list's own, and 4 pixels are added: a 16-pixel list with
  // Width 0 gives 20, Width 24 gives 28. A hidden image or a missing list gives 0. The value is
  // set before ApplyTextRect runs.
  imageWidth_ = editImage_->Visible() && il ? (editImage_->Width() > 0 ? editImage_->Width() : il->Width()) + 4 : 0;
  RecomputeImageIndex();
  ApplyTextRect();
}

void TCustomDBEditEh::Loaded() {
  TCustomMaskEdit::Loaded();
  ApplyFieldSizeLimit();
  if (ComponentState().Contains(csDesigning)) ReloadFromLink();
  // UpdateBorderState does nothing while loading, so the state is caught up here once loading has
  // ended.
  UpdateBorderState();
}

void TCustomDBEditEh::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomMaskEdit::Notification(AComponent, Operation);
  // Removals can arrive before the link is created or after it is freed, and DataSource reads it,
  // hence the null test.
  if (Operation != opRemove || !dataLink_) return;
  if (AComponent == DataSource()) {
    BindDataSource(nullptr);
    return;
  }
  if (editImage_ && AComponent == editImage_->Images()) {
    editImage_->SetImages(nullptr);
    return;
  }
  // One menu can serve several buttons, so the search goes on after a match and clears each
  // reference to it.
  if (auto* menu = dynamic_cast<TPopupMenu*>(AComponent)) {
    if (editButton_ && editButton_->DropdownMenu() == menu) editButton_->SetDropdownMenu(nullptr);
    if (editButtons_)
      for (int i = 0; i < editButtons_->Count(); ++i)
        if (editButtons_->Items(i)->DropdownMenu() == menu) editButtons_->Items(i)->SetDropdownMenu(nullptr);
  }
}

void TCustomDBEditEh::UpdateBorderState() {
  if (ComponentState().Contains(csLoading)) return;
  const bool active =
      ComponentState().Contains(csDesigning) || (HandleAllocated() && Focused()) || mouseAbove_ || alwaysShowBorder_;
  // The button states are refreshed only when the border really changes, not on each mouse or
  // focus message that leads here.
  if (active == borderActive_) return;
  borderActive_ = active;
  ApplyButtonStates();
}

bool TCustomDBEditEh::ExecuteAction(TBasicAction* Action) {
  if (Action && Action->HandlesTarget(this)) {
    Action->ExecuteTarget(this);
    return true;
  }
  return dataLink_->ExecuteAction(Action);
}

bool TCustomDBEditEh::UpdateAction(TBasicAction* Action) {
  if (Action && Action->HandlesTarget(this)) {
    Action->UpdateTarget(this);
    return true;
  }
  return dataLink_->UpdateAction(Action);
}

void TCustomDBEditEh::Reset() {
  dataLink_->Reset();
  SelectAll();
}

// The masked edit asks this before it changes its text; false from the link, when editing cannot
// begin, blocks the change.
bool TCustomDBEditEh::EditCanModify() { return dataLink_->BeginEditing(); }

void TCustomDBEditEh::ValidateEdit() { TCustomMaskEdit::ValidateEdit(); }

void TCustomDBEditEh::Change() {
  // The link and the editor are marked before the inherited call, which fires OnChange, so a
  // handler already finds the editor modified.
  dataLink_->MarkModified();
  SetModified(true);
  TCustomMaskEdit::Change();
  RecomputeImageIndex();
}

// ---------------------------------------------------------------------------------
// Focus

void TCustomDBEditEh::FocusStateChanged(bool Focused) {
  if (focused_ == Focused) return;
  // Must be set before the reset below, because FieldDataChanged reads it to choose between edit
  // text and display text.
  focused_ = Focused;
  if (Alignment() != taLeftJustify && !IsMasked()) Invalidate();
  // A focused editor shows the edit text, an unfocused one the display text.
  dataLink_->Reset();
}

void TCustomDBEditEh::CMEnter(TMessage& M) {
  FocusStateChanged(true);
  TCustomMaskEdit::Dispatch(M);
  // When the focus comes from a mouse press, the click places the caret, so the text is not
  // selected.
  if (AutoSelect() && !(GetKeyState(VK_LBUTTON) & 0x8000)) SelectAll();
  // On Far East systems the inner edit becomes writable on entry, without waiting for the link to
  // start editing, provided that the value can be modified and readOnly_ is not set.
  if (SysLocale.FarEast && dataLink_->CanModifyValue()) SetInnerReadOnly(readOnly_);
}

// Moves the caret of a masked edit two places back but not below 0: from 5 to 3, from 1 to 0. An
// existing selection is left alone.
void TCustomDBEditEh::AdjustMaskCaret() {
  if (!HandleAllocated() || !IsMasked() || SelLength() != 0) return;
  SetMaskCursor(std::max(0, SelStart() - 2));
}

void TCustomDBEditEh::CMExit(TMessage&) {
  if (IsMasked() && !ComponentState().Contains(csDesigning)) {
    ValidateEdit();
    AdjustMaskCaret();
  }
  DoExit();
  {
    // The user stays in the control when its value cannot be written.
    auto keep = Finally([&] {
      SelectAll();
      if (CanFocus()) SetFocus();
    });
    // Leads to CommitToField through the link. If it raises, the guard returns the focus and
    // FocusStateChanged(false) below is not reached, so focused_ stays true and the typed text is
    // not replaced by the display text.
    dataLink_->UpdateRecord();
    keep.Dismiss();
  }
  FocusStateChanged(false);
  AdjustMaskCaret();
}

// ---------------------------------------------------------------------------------
// Keys

TEditButtonControlEh* TCustomDBEditEh::ButtonByShortCut(int ShortCut) {
  // Zero is the value of a button without a shortcut, so it must not match one.
  if (ShortCut == 0) return nullptr;
  for (int i = 0; i < ButtonPairCount(); ++i) {
    // Index 0 is the main button and index i is item i - 1 of editButtons_; buttonPairs_ uses the
    // same order for the controls.
    TEditButtonEh* b = i == 0 ? editButton_ : editButtons_->Items(i - 1);
    TEditButtonControlEh* c = buttonPairs_[static_cast<size_t>(i)].second;
    if (b->ShortCut() == ShortCut && b->Visible() && c->Enabled()) return c;
  }
  return nullptr;
}

void TCustomDBEditEh::EditKeyDown(Word& Key, TShiftState Shift) {
  // The in-place host sees the key first and consumes it by setting it to 0, which ends the
  // handling here and in KeyPress.
  if (inplaceMode_ && holder_) {
    holder_->HolderKeyDown(this, Key, Shift);
    if (Key == 0) return;
  }
  TCustomMaskEdit::KeyDown(Key, Shift);
  if (Key == 0) return;
  if (TEditButtonControlEh* c = ButtonByShortCut(::ShortCut(Key, Shift))) {
    // As if pressed with the mouse.
    bool autoRepeat = false, handled = false;
    if (c->OnDown) c->OnDown(c, false, autoRepeat, handled);
    c->Click();
    Key = 0;
    return;
  }
  if (Key == 'A' && Shift == TShiftState{ssCtrl}) SelectAll();
  // Delete and Shift+Insert change the text without arriving as characters, so KeyPress would not
  // start editing for them.
  if ((Key == VK_DELETE || (Key == VK_INSERT && Shift.Contains(ssShift))) && !readOnly_) dataLink_->BeginEditing();
}

void TCustomDBEditEh::KeyDown(Word& Key, TShiftState Shift) { EditKeyDown(Key, Shift); }

void TCustomDBEditEh::KeyUp(Word& Key, TShiftState Shift) {
  if (inplaceMode_ && holder_) holder_->HolderKeyUp(this, Key, Shift);
  if (Key != 0) TCustomMaskEdit::KeyUp(Key, Shift);
}

void TCustomDBEditEh::KeyPress(char& Key) {
  if (inplaceMode_ && holder_) {
    holder_->HolderKeyPress(this, Key);
    if (Key == 0) return;
  }
  TCustomMaskEdit::KeyPress(Key);
  // The unsigned cast keeps characters from 128 up from counting as negative and slipping past the
  // test for control characters.
  const unsigned char k = static_cast<unsigned char>(Key);
  if (k > 31 && !IsUnbound() && Field() && !CharAllowed(Key)) {
    MessageBeep(0);
    Key = 0;
  }
  switch (static_cast<unsigned char>(Key)) {
    case 0: break;
    // Backspace, Ctrl+V and Ctrl+X are control characters that change the text, so they start
    // editing like printable ones.
    case 8:
    case 22:
    case 24:
      if (!readOnly_) dataLink_->BeginEditing();
      break;
    // Escape restores the field's value and is then swallowed.
    case 27:
      dataLink_->Reset();
      SelectAll();
      Key = 0;
      break;
    default:
      if (static_cast<unsigned char>(Key) >= 32 && !readOnly_) dataLink_->BeginEditing();
  }
  // KeyPress runs before an unmasked edit handles the character, so this opens the MRU list only
  // when Backspace is pressed in an already empty text, not when it deletes the last character.
  if (Key == 8 && mruList_->Active() && Showing() && !droppedDown_ && Text().empty()) mruList_->NotifyDropDown();
}

void TCustomDBEditEh::WMChar(TWMKey& M) {
  // Holds the typed character only while the message is being dispatched. For a double-byte
  // character the trail byte is peeked from the queue and added, so both bytes are available
  // together.
  lastCharText_ = AnsiString(1, static_cast<char>(M.CharCode()));
  auto done = Finally([&] { lastCharText_.clear(); });
  bool joined = false;
  MSG next;
  if (IsDBCSLeadByte(static_cast<unsigned char>(M.CharCode())) && HandleAllocated() &&
      PeekMessageA(&next, Handle(), WM_CHAR, WM_CHAR, PM_NOREMOVE)) {
    lastCharText_ += static_cast<char>(next.wParam);
    joined = true;
  }
  const bool masked = IsMasked();
  TCustomMaskEdit::Dispatch(M);
  // The masked edit takes the trail byte itself; otherwise a consumed character leaves
  // its trail byte behind in the queue.
  if (joined && !masked && M.CharCode() == 0 && HandleAllocated())
    PeekMessageA(&next, Handle(), WM_CHAR, WM_CHAR, PM_REMOVE);
}

void TCustomDBEditEh::WMGetDlgCode(TMessage& M) {
  M.Result = DLGC_WANTARROWS | DLGC_HASSETSEL | DLGC_WANTCHARS;
  // Tab is wanted only if the in-place host wants it, so that Tab behaves in the editor as it does
  // in the host.
  if (inplaceMode_ && inplaceEditHolder_ && (inplaceEditHolder_->Perform(WM_GETDLGCODE, 0, 0) & DLGC_WANTTAB))
    M.Result |= DLGC_WANTTAB;
}

void TCustomDBEditEh::CMWantSpecialKey(TMessage& M) {
  const WPARAM key = M.WParam;
  if ((key == VK_RETURN || key == VK_ESCAPE) && mruList_->DroppedDown && mruListControl_ &&
      mruListControl_->ItemIndex() >= 0) {
    M.Result = 1;
    return;
  }
  TCustomMaskEdit::Dispatch(M);
  // A result of 1 keeps the key in the control. Escape on a modified editor then reaches KeyPress,
  // which undoes the input, instead of closing the dialog; Return in the in-place mode is left for
  // the host instead of the default button.
  if (key == VK_ESCAPE && Modified()) M.Result = 1;
  else if (key == VK_RETURN && inplaceMode_) M.Result = 1;
}

void TCustomDBEditEh::WMLButtonDown(TWMMouse& M) {
  TCustomMaskEdit::Dispatch(M);
  // If the press captured the mouse but the focus stayed elsewhere, for instance because the
  // previous control refused to be left, the capture is released so that no selection drag starts.
  if (MouseCapture() && HandleAllocated() && GetFocus() != Handle()) SetMouseCapture(false);
}

void TCustomDBEditEh::WMSetCursor(TWMSetCursor& M) {
  POINT p;
  // WM_SETCURSOR carries no position, so it is asked for and converted to client coordinates, in
  // which both areas are compared.
  GetCursorPos(&p);
  const TPoint c = ScreenToClient(TPoint(p.X, p.Y));
  const TRect b = ButtonAreaRect(), i = ImageAreaRect();
  if (PtInRect(&b, POINT(c.X, c.Y)) || PtInRect(&i, POINT(c.X, c.Y))) {
    ::SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    M.Result = 1;
    return;
  }
  TCustomMaskEdit::Dispatch(M);
}

bool TCustomDBEditEh::MouseOverButtonsOrImage(const TMessage& M) {
  const TPoint p = static_cast<const TWMMouse&>(M).Pos();
  const TRect b = ButtonAreaRect(), i = ImageAreaRect();
  return PtInRect(&b, POINT(p.X, p.Y)) || PtInRect(&i, POINT(p.X, p.Y));
}

void TCustomDBEditEh::DefaultHandler(TMessage& M) {
  if (M.Msg == WM_CHAR) {
    // Enter, Tab and line feed would be inserted as text by a multiline edit window, so they are
    // blanked before the default handling.
    if (M.WParam == 13 || M.WParam == 9 || M.WParam == 10) M.WParam = 0;
    M.LParam = 0;
  } else if (M.Msg >= WM_LBUTTONDOWN && M.Msg <= WM_MBUTTONDBLCLK) {
    // A press on a button or the image does not move the caret.
    if (MouseOverButtonsOrImage(M) && !MouseCapture()) return;
  }
  TCustomMaskEdit::DefaultHandler(M);
  // Dispatch sets this flag on EN_CHANGE, which Windows sends while the inherited handler is still
  // running. It is cleared before TextEditedByUser, so a text change made in there starts from a
  // clear flag.
  if (!userTextChanged_) return;
  userTextChanged_ = false;
  // Text put in by code is not the user's typing.
  if (M.Msg != WM_SETTEXT) TextEditedByUser();
}

// ---------------------------------------------------------------------------------
// In-place mode

void TCustomDBEditEh::SetInplaceEditHolder(TWinControl* Value) {
  if (Value == inplaceEditHolder_) return;
  if (!Value) {
    inplaceEditHolder_ = nullptr;
    holder_ = nullptr;
    inplaceMode_ = false;
    return;
  }
  IInplaceEditHolderEh* h = Supports<IInplaceEditHolderEh>(Value);
  // A refused host leaves the editor as it was.
  if (!h) throw Exception("InplaceEditHolder have to support IInplaceEditHolderEh interface");
  inplaceEditHolder_ = Value;
  holder_ = h;
  inplaceMode_ = true;
}

void TCustomDBEditEh::PlaceAt(const TRect& R) {
  if (inplaceMode_) MoveInPlace(R, true);
  else SetBoundsRect(R);
}

void TCustomDBEditEh::MoveInPlace(const TRect& R, bool Redraw) {
  if (R.Left >= R.Right || R.Top >= R.Bottom) {
    HideInPlace();
    return;
  }
  HWND h = Handle();
  if (!IsWindowVisible(h)) Redraw = true;
  Invalidate();
  Perform(CM_CANCELMODE, 0, reinterpret_cast<LPARAM>(static_cast<TControl*>(inplaceEditHolder_)));
  SetWindowPos(h, HWND_TOP, R.Left, R.Top, R.Width(), R.Height(), SWP_SHOWWINDOW);
  if (Redraw) Invalidate();
  // The focus moves to the editor only if the host had it, so placing the editor does not pull the
  // focus from another control.
  if (inplaceEditHolder_ && inplaceEditHolder_->Focused()) ::SetFocus(h);
}

void TCustomDBEditEh::HideInPlace() {
  if (!inplaceMode_) {
    TControl::SetVisible(false);
    return;
  }
  if (!HandleAllocated() || !IsWindowVisible(Handle())) return;
  Invalidate();
  // Read before hiding, since hiding a window can take its focus away; afterwards the focus goes
  // back to the host instead of getting lost.
  const bool hadFocus = Focused();
  SetWindowPos(Handle(), nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOZORDER | SWP_NOREDRAW);
  if (hadFocus && inplaceEditHolder_) ::SetFocus(inplaceEditHolder_->Handle());
}

void TCustomDBEditEh::SetFocus() {
  if (!inplaceMode_) {
    TCustomMaskEdit::SetFocus();
    return;
  }
  // The in-place editor takes only the window focus; for the form the host remains the focused
  // control, as WndProc arranges on WM_SETFOCUS.
  if (HandleAllocated() && IsWindowVisible(Handle())) ::SetFocus(Handle());
}

bool TCustomDBEditEh::Visible() {
  // MoveInPlace and HideInPlace show and hide the window directly, so the window and not the VCL
  // property tells whether the editor is visible.
  if (inplaceMode_) return HandleAllocated() && IsWindowVisible(Handle());
  return TControl::Visible();
}

void TCustomDBEditEh::SetVisible(bool Value) {
  if (inplaceMode_ && !Value) HideInPlace();
  else TControl::SetVisible(Value);
}

// ---------------------------------------------------------------------------------
// Messages

void TCustomDBEditEh::WndProc(TMessage& M) {
  if (inplaceMode_ && holder_) {
    holder_->HolderWndProc(this, M);
    // A result other than 0 means that the host has dealt with the message.
    if (M.Result != 0) return;
    if (M.Msg == WM_SETFOCUS) {
      // The host stays the form's focused control.
      TCustomForm* form = ::GetParentForm(this);
      if (form && !form->SetFocusedControl(inplaceEditHolder_)) return;
      // Goes straight to Dispatch, because the inherited WndProc would make the editor itself the
      // form's focused control.
      Dispatch(M);
      return;
    }
    if (M.Msg == WM_LBUTTONDOWN) {
      TPoint p;
      LONG t = 0;
      holder_->HolderMouseDownInfo(p, t);
      // The host's own click and this one make a double click.
      const TPoint here = ClientToScreen(static_cast<TWMMouse&>(M).Pos());
      // A time of 0 means that there is no earlier click. With the host's click at 1000 and this
      // one at 1200, the 200 ms and the two screen positions decide. The unsigned difference stays
      // right when the message clock wraps.
      if (t != 0 && WithinDoubleClick(p, here, static_cast<DWORD>(GetMessageTime() - t))) M.Msg = WM_LBUTTONDBLCLK;
    }
  }
  if (RouteMRUMessage(M)) return;
  TCustomMaskEdit::WndProc(M);
}

void TCustomDBEditEh::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case CM_ENTER: CMEnter(M); break;
    case CM_EXIT: CMExit(M); break;
    case CM_CANCELMODE: CMCancelMode(static_cast<TCMCancelMode&>(M)); break;
    case CM_WANTSPECIALKEY:
      // While something is dropped down, Return and Escape belong to it and must not reach the
      // form's default or cancel button.
      if (ShownDropDown() && (M.WParam == VK_RETURN || M.WParam == VK_ESCAPE)) M.Result = 1;
      else CMWantSpecialKey(M);
      break;
    case CM_HINTSHOW: CMHintShow(M); break;
    case CM_MOUSEWHEEL: CMMouseWheel(static_cast<TCMMouseWheel&>(M)); break;
    case CM_GETDATALINK: M.Result = reinterpret_cast<LRESULT>(dataLink_); break;
    case WM_RECREATEEDIT_EH: RecreateWnd(); break;
    case WM_CHAR: WMChar(static_cast<TWMKey&>(M)); break;
    case WM_KILLFOCUS: WMKillFocus(M); break;
    case WM_GETDLGCODE: WMGetDlgCode(M); break;
    case WM_SETCURSOR: WMSetCursor(static_cast<TWMSetCursor&>(M)); break;
    case WM_LBUTTONDOWN: WMLButtonDown(static_cast<TWMMouse&>(M)); break;
    case WM_PAINT: WMPaint(static_cast<TWMPaint&>(M)); break;
    case WM_PASTE:
    case WM_CUT:
    case WM_UNDO:
      // These commands can come from a context menu without any key, and the inner edit is
      // read-only until the link is editing, so editing has to begin before the command is carried
      // out.
      dataLink_->BeginEditing();
      TCustomMaskEdit::Dispatch(M);
      break;
    case CN_COMMAND:
      if (static_cast<TWMCommand&>(M).NotifyCode() == EN_CHANGE) userTextChanged_ = true;
      TCustomMaskEdit::Dispatch(M);
      break;
    case WM_SIZE:
      TCustomMaskEdit::Dispatch(M);
      UpdateButtonStrip();
      ApplyTextRect();
      break;
    case WM_SETFOCUS:
      TCustomMaskEdit::Dispatch(M);
      UpdateBorderState();
      Invalidate();
      break;
    case CM_RECREATEWND: {
      // Asked before the inherited call, because recreating destroys the window whose focus is
      // being tested.
      const bool wasFocused = HandleAllocated() && Focused();
      TCustomMaskEdit::Dispatch(M);
      if (wasFocused) UpdateBorderState();
      break;
    }
    case CM_SYSCOLORCHANGE:
      TCustomMaskEdit::Dispatch(M);
      FlushButtonFaceCache();
      break;
    case CM_ENABLEDCHANGED:
    case CM_COLORCHANGED:
      TCustomMaskEdit::Dispatch(M);
      ApplyButtonStates();
      break;
    case CM_FONTCHANGED:
      TCustomMaskEdit::Dispatch(M);
      if (controlStyle_.Contains(csFixedHeight) &&
          !(ComponentState().Contains(csDesigning) && ComponentState().Contains(csLoading)))
        FitHeightToFont();
      ApplyTextRect();
      break;
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE:
      TCustomMaskEdit::Dispatch(M);
      mouseAbove_ = M.Msg == CM_MOUSEENTER;
      UpdateBorderState();
      break;
    case CM_PARENTSHOWHINTCHANGED:
      TCustomMaskEdit::Dispatch(M);
      if (ParentShowHint() && Parent()) showHint_ = Parent()->TControl::ShowHint();
      SyncShowHint();
      break;
    case CM_SHOWINGCHANGED:
      // In place, MoveInPlace and HideInPlace alone show and hide the window, so the VCL's own
      // handling is kept away from it.
      if (!inplaceMode_) TCustomMaskEdit::Dispatch(M);
      break;
    default: TCustomMaskEdit::Dispatch(M);
  }
}
