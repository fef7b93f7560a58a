/*
 * Edits a blob value through a popup holding a memo or a picture editor, and shows the closed
 * editor as an icon or a short text. The properties settle the kind of value, asking the default
 * values provider when it is automatic; painting, display text and popup follow that kind.
 * DoInitPopup builds the inner editor and buttons, InitializePopup places them, and
 * AfterPopupClosed writes an accepted change back and releases them. Outside that span their
 * pointers are null, so other methods test them first. The unit's start-up loads the icons and
 * registers the properties class.
 */
#include "cx/editors/popup/cxBlobEdit.h"

#include "cx/editors/popup/cxExtEditUtils.h"

#include "cx/base/cxClasses.h"
#include "cx/editors/popup/cxExtEditConsts.h"
#include "cx/editors/text/cxEditPopup.h"
#include "cx/editors/text/cxEditUtils.h"
#include "platform/core/formres.h"
#include "platform/core/owned.h"
#include "platform/core/sysutils.h"
#include "platform/core/units.h"
#include "platform/gdi/gdi.h"
#include "platform/vcl/imglist.h"

#include <algorithm>
#include <initializer_list>

namespace {

// Created by InitCxBlobEdit and freed and cleared by DoneCxBlobEdit, so it can be null, which
// DrawContent allows for.
TImageList* g_cxBlobEditImages = nullptr;

// Indexed by the provider's blob kind, 0 to 4: 0 and 1 are plain blobs, 2 a picture, 3 a memo, 4
// OLE. The order must match the numbers DefaultBlobKind returns.
constexpr TcxBlobEditKind kBlobKindOfProvider[] = {bekBlob, bekBlob, bekPict, bekMemo, bekOle};

// Computes a * b / c rounded to the nearest integer, halves away from zero; c must be positive.
// The product is formed in 64 bits so that it cannot overflow. For 16, 20 and 13 it takes (640 +
// 13) / 26 and gives 25, where plain division would give 24.
int BlobMulDiv(int a, int b, int c) {
  const int64_t p = static_cast<int64_t>(a) * b;
  const int64_t q = (2 * (p < 0 ? -p : p) + c) / (2 * c);
  return static_cast<int>(p < 0 ? -q : q);
}

}  // namespace

TCustomImageList* GetBlobEditImages() { return g_cxBlobEditImages; }

// AFull returns a memo's whole text whatever the paint style. Otherwise the paint style decides,
// and the icon style gives no text at all.
AnsiString GetBlobText(const Variant& AValue, TcxCustomBlobEditProperties* AProperties, bool AFull) {
  const TcxBlobEditKind kind = AProperties->ResolveBlobEditKind();
  if (AFull && kind == bekMemo && VarIsStr(AValue)) return VarToStr(AValue);
  switch (AProperties->BlobPaintStyle()) {
    case bpsDefault:
      // Only Null selects the empty caption here; an empty string gets the caption of a filled
      // memo.
      if (kind == bekMemo) return GetTranslatedResString(VarIsNull(AValue) ? &scxSBlobMemoEmpty : &scxSBlobMemo);
      if (kind == bekPict) return GetTranslatedResString(VarIsNull(AValue) ? &scxSBlobPictureEmpty : &scxSBlobPicture);
      return AnsiString();
    case bpsIcon: return AnsiString();
    case bpsText: {
      if (kind != bekMemo || !VarIsStr(AValue)) return AnsiString();
      AnsiString text = VarToStr(AValue);
      // Leading spaces and control characters are skipped, then at most 80 bytes are kept and the
      // control characters among them become spaces: "\r\n  Total\tdue" is shown as "Total due".
      // The casts to unsigned keep bytes above 127 from looking negative and being taken for
      // control characters. For a text of nothing but blanks, start reaches the size, which substr
      // still accepts.
      size_t start = 0;
      while (start < text.size() && static_cast<unsigned char>(text[start]) <= 32) ++start;
      text = text.substr(start, 80);
      for (char& c : text)
        if (static_cast<unsigned char>(c) < 32) c = ' ';
      return text;
    }
  }
  return AnsiString();
}

// ---------------------------------------------------------------------------------
// View info and view data

void TcxBlobEditViewInfo::MoveRects(int DX, int DY) {
  TcxCustomTextEditViewInfo::MoveRects(DX, DY);
  // The icon's rectangle has to shift by the same offset as the base's, or the icon would be
  // painted at the old place.
  OffsetRect(IconRect, DX, DY);
}

// Paints the icon first, clipped to the client area, and then lets the base paint the rest. The
// clip region is saved only when there is an icon to draw.
void TcxBlobEditViewInfo::DrawContent(TcxCanvas* ACanvas) {
  if (!ACanvas->IsRectVisible(Bounds)) return;
  TCustomImageList* images = GetBlobEditImages();
  // IconIndex is -1 in the text styles; the other tests cover a missing image list or one with too
  // few images.
  const bool icon = IconIndex >= 0 && images && IconIndex < images->Count();
  TcxRegion* clip = icon ? ACanvas->GetClipRegion() : nullptr;
  if (icon) {
    TRect r;
    IntersectRect(r, IconRect, ClientRect);
    ACanvas->IntersectClip(r);
    if (Transparent) images->Draw(ACanvas->Canvas(), IconRect.Left, IconRect.Top, IconIndex, Enabled);
    else DrawImageListOrBitmapGlyph(ACanvas, images, IconIndex, nullptr, Enabled, BackgroundColor, IconRect);
    // The region is restored here for the first time and again after the base has painted, which
    // lifts the exclusion of the icon; the false goes with it still being needed for that second
    // call.
    ACanvas->SetClipRegion(clip, roSet, false);
    // The background must not paint over the icon.
    if (!Transparent) ACanvas->ExcludeFromClip(r);
  }
  TcxCustomTextEditViewInfo::DrawContent(ACanvas);
  if (clip) ACanvas->SetClipRegion(clip, roSet);
  // The focus frame is for a focused stand-alone editor with no popup window open; an in-place
  // editor gets none.
  if (Focused && !InPlace && !(Edit && Edit->HasPopupWindow())) {
    TRect r = ClientRect;
    InflateRect(r, -1, -1);
    // DrawFocusRect works by XOR and depends on the current colours, so both are set first instead
    // of relying on what the painting above left behind.
    ACanvas->Font()->SetColor(clWhite);
    ACanvas->Brush()->SetColor(clBlack);
    ACanvas->Canvas()->DrawFocusRect(r);
  }
}

TcxBlobEditViewData::TcxBlobEditViewData(TcxCustomEditProperties* AProperties, TcxCustomEditStyle* AStyle,
                                         bool AInPlace)
    : TcxCustomDropDownEditViewData(As<TcxCustomBlobEditProperties>(AProperties), AStyle, AInPlace) {}

// The base goes first because the icon is centred in the ClientRect it computes. In a client area
// 100 wide the icon starts 41 from the left, (100 - 18) / 2; in one only 10 wide it starts at -4,
// and DrawContent clips what sticks out. The icon size must match that set in LoadBlobEditImages.
void TcxBlobEditViewData::Calculate(TcxCanvas* ACanvas, const TRect& ABounds, const TPoint& P, Byte AButton,
                                    TShiftState AShift, TcxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) {
  TcxCustomDropDownEditViewData::Calculate(ACanvas, ABounds, P, AButton, AShift, AViewInfo, AIsMouseEvent);
  auto* vi = As<TcxBlobEditViewInfo>(AViewInfo);
  constexpr int kIconWidth = 18, kIconHeight = 16;
  const TRect& c = vi->ClientRect;
  const int left = c.Left + (c.Width() - kIconWidth) / 2, top = c.Top + (c.Height() - kIconHeight) / 2;
  vi->IconRect = TRect(left, top, left + kIconWidth, top + kIconHeight);
  if (Edit) PrepareDisplayText(ACanvas, Edit->EditValue(), AViewInfo);
}

void TcxBlobEditViewData::PrepareDisplayText(TcxCanvas* ACanvas, const Variant& ADisplayValue,
                                             TcxCustomEditViewInfo* AViewInfo) {
  auto* vi = As<TcxBlobEditViewInfo>(AViewInfo);
  auto* properties = static_cast<TcxCustomBlobEditProperties*>(Properties);
  const TcxBlobEditKind kind = properties->ResolveBlobEditKind();
  if (properties->BlobPaintStyle() == bpsIcon) {
    vi->Text.clear();
    // The images come in pairs, empty then filled, in the order of kNames in LoadBlobEditImages. A
    // filled picture gets 4 + 1 = 5, CXBMBLOB_PICT. Here, unlike in GetBlobText, an empty string
    // counts as no data.
    const int base = kind == bekMemo ? 2 : kind == bekPict ? 4 : kind == bekOle ? 6 : 0;
    const bool data = !VarIsNull(ADisplayValue) && !(VarIsStr(ADisplayValue) && VarToStr(ADisplayValue).empty());
    vi->IconIndex = base + (data ? 1 : 0);
    return;
  }
  TcxCustomDropDownEditViewData::PrepareDisplayText(ACanvas, Variant(GetBlobText(ADisplayValue, properties, false)),
                                                    AViewInfo);
  // Tells DrawContent that there is no icon; without it, an index from an earlier icon style could
  // linger in a reused view info.
  vi->IconIndex = -1;
}

// ---------------------------------------------------------------------------------
// Properties

TcxCustomBlobEditProperties::TcxCustomBlobEditProperties(TPersistent* AOwner)
    : TcxCustomPopupEditProperties(AOwner), pictureClass_(GetDefaultPictureGraphicClass()) {
  SetPopupMinWidth(160);
  SetPopupMinHeight(140);
  SetImmediatePopup(true);
}

TClass TcxCustomBlobEditProperties::GetEditClass() { return TcxCustomBlobEdit::StaticClass(); }

// The first registered graphic class is the default; null if none is registered.
TGraphicClass TcxCustomBlobEditProperties::GetDefaultPictureGraphicClass() {
  return GetGraphicClasses().empty() ? nullptr : GetGraphicClasses().front();
}

// The OnGetGraphicClass handler has the last word: it receives the class found so far by reference
// and may replace it. The blob editor itself passes no item and a record index of -1.
TGraphicClass TcxCustomBlobEditProperties::GetPictureGraphicClass(TObject* AItem, int ARecordIndex,
                                                                  bool APastingFromClipboard) {
  TGraphicClass result = LoadingGraphicClass(pictureClass_, APastingFromClipboard);
  if (OnGetGraphicClass) OnGetGraphicClass(AItem, ARecordIndex, APastingFromClipboard, result);
  return result;
}

// Turns bekAuto into a concrete kind and stores it, so the provider is asked just once; a provider
// whose field changes later has no effect until the kind is set back to bekAuto. It never returns
// bekAuto.
TcxBlobEditKind TcxCustomBlobEditProperties::ResolveBlobEditKind() {
  if (kind_ != bekAuto) return kind_;
  // SetBlobEditKind ends in Changed, so the change lock is held around it. The former lock state
  // is put back rather than false, which keeps an outer lock in force, and Finally does so on an
  // exception too.
  const bool locked = ChangeLock();
  SetChangeLock(true);
  auto unlock = Finally([this, locked] { SetChangeLock(locked); });
  TcxBlobEditKind resolved = bekBlob;
  if (IcxEditDefaultValuesProvider* provider = DefaultValuesProvider()) {
    const TcxBlobKind k = provider->DefaultBlobKind();
    // The bound keeps the index inside the table; a kind of 5 or more, like a missing provider,
    // leaves bekBlob.
    if (k < 5) resolved = kBlobKindOfProvider[k];
  }
  SetBlobEditKind(resolved);
  return kind_;
}

void TcxCustomBlobEditProperties::SetBlobEditKind(TcxBlobEditKind Value) {
  if (kind_ == Value) return;
  kind_ = Value;
  // Memo and picture get the drop-down arrow because CreatePopupControls has an editor for them;
  // the other kinds get the ellipsis. Properties without buttons are left as they are.
  if (Buttons()->Count() > 0) Buttons()->Items(0)->SetKind(Value == bekMemo || Value == bekPict ? bkDown : bkEllipsis);
  Changed();
}

void TcxCustomBlobEditProperties::SetBlobPaintStyle(TcxBlobPaintStyle Value) {
  if (paintStyle_ == Value) return;
  paintStyle_ = Value;
  Changed();
}

void TcxCustomBlobEditProperties::SetPictureGraphicClass(TGraphicClass Value) {
  if (pictureClass_ == Value) return;
  pictureClass_ = Value;
  Changed();
}

AnsiString TcxCustomBlobEditProperties::PictureGraphicClassName() const {
  return pictureClass_ ? AnsiString(pictureClass_->ClassName()) : AnsiString();
}

void TcxCustomBlobEditProperties::SetPictureGraphicClassName(const AnsiString& Value) {
  SetPictureGraphicClass(GraphicClassOfName(Value, pictureClass_));
}

// A null picture class has an empty name, so it is stored as a marker of its own, written only
// when the class is null. The reader must consume the Boolean even though its value does not
// matter, or the next property would be read from the wrong position.
void TcxCustomBlobEditProperties::DefineProperties(TFiler* Filer) {
  TcxCustomPopupEditProperties::DefineProperties(Filer);
  Filer->DefineProperty(
      "IsPictureGraphicClassNameEmpty",
      [this](TReader* r) {
        r->ReadBoolean();
        SetPictureGraphicClass(nullptr);
      },
      [](TWriter* w) { w->WriteBoolean(true); }, pictureClass_ == nullptr);
}

// Kind, paint style and picture class go through their setters, which call Changed and, for the
// kind, also switch the button; the rest is copied straight. A Source of another class is left to
// the base's Assign.
void TcxCustomBlobEditProperties::Assign(TPersistent* Source) {
  if (!AssignPropertiesFrom<TcxCustomBlobEditProperties>(this, Source, [&](TcxCustomBlobEditProperties* src) {
        TcxCustomPopupEditProperties::Assign(Source);
        alwaysSaveData_ = src->alwaysSaveData_;
        SetBlobEditKind(src->BlobEditKind());
        SetBlobPaintStyle(src->BlobPaintStyle());
        memoAutoReplace_ = src->memoAutoReplace_;
        memoCharCase_ = src->memoCharCase_;
        memoMaxLength_ = src->memoMaxLength_;
        memoOEMConvert_ = src->memoOEMConvert_;
        memoScrollBars_ = src->memoScrollBars_;
        memoWantReturns_ = src->memoWantReturns_;
        memoWantTabs_ = src->memoWantTabs_;
        memoWordWrap_ = src->memoWordWrap_;
        pictureAutoSize_ = src->pictureAutoSize_;
        pictureFilter_ = src->pictureFilter_;
        SetPictureGraphicClass(src->PictureGraphicClass());
        pictureTransparency_ = src->pictureTransparency_;
        showExPopupItems_ = src->showExPopupItems_;
        showPicturePopup_ = src->showPicturePopup_;
        OnAssignPicture = src->OnAssignPicture;
        OnGetGraphicClass = src->OnGetGraphicClass;
      }))
    TcxCustomPopupEditProperties::Assign(Source);
}

// Returns 1 only for a memo whose provider does not report a blob field; without a provider a memo
// counts as text as well.
int TcxCustomBlobEditProperties::HasTextualValue(bool) {
  if (ResolveBlobEditKind() != bekMemo) return 0;
  IcxEditDefaultValuesProvider* provider = DefaultValuesProvider();
  return !provider || !provider->IsBlob() ? 1 : 0;
}

// A memo's text follows the paint style, so it is empty in the icon style, while the other kinds
// get a fixed word whatever the style. Null gives an empty text for every kind.
void TcxCustomBlobEditProperties::GetDisplayText(const Variant& AEditValue, AnsiString& ADisplayText) {
  ADisplayText.clear();
  if (VarIsNull(AEditValue)) return;
  switch (ResolveBlobEditKind()) {
    case bekMemo: ADisplayText = GetBlobText(AEditValue, this, false); break;
    case bekPict: ADisplayText = GetTranslatedResString(&scxSBlobPicture); break;
    case bekOle: ADisplayText = "OLE"; break;
    case bekBlob: ADisplayText = "BLOB"; break;
    default: break;
  }
}

// True only for memos painted as text, and then the whole strings are compared: two texts that
// differ after the 80 bytes shown are not equal. For other kinds and styles even identical values
// give false.
bool TcxCustomBlobEditProperties::AreDisplayValuesEqual(const Variant& AValue1, const Variant& AValue2) {
  return ResolveBlobEditKind() == bekMemo && paintStyle_ == bpsText && VarIsStr(AValue1) && VarIsStr(AValue2) &&
         VarToStr(AValue1) == VarToStr(AValue2);
}

void TcxBlobEditProperties::Publish(TPublisher<TcxBlobEditProperties>& p) {
  // By the streaming convention a value equal to its Default is left out of the form file, so each
  // default has to agree with the value a new object starts with.
  p.Prop("AlwaysSaveData", &TcxCustomBlobEditProperties::AlwaysSaveData,
         &TcxCustomBlobEditProperties::SetAlwaysSaveData)
      .Default(1);
  p.Prop("BlobEditKind", &TcxCustomBlobEditProperties::BlobEditKind, &TcxCustomBlobEditProperties::SetBlobEditKind)
      .Default(bekAuto);
  p.Prop("BlobPaintStyle", &TcxCustomBlobEditProperties::BlobPaintStyle,
         &TcxCustomBlobEditProperties::SetBlobPaintStyle)
      .Default(bpsIcon);
  p.Prop("MemoAutoReplace", &TcxCustomBlobEditProperties::MemoAutoReplace,
         &TcxCustomBlobEditProperties::SetMemoAutoReplace)
      .Default(0);
  p.Prop("MemoMaxLength", &TcxCustomBlobEditProperties::MemoMaxLength, &TcxCustomBlobEditProperties::SetMemoMaxLength)
      .Default(0);
  p.Prop("MemoWantReturns", &TcxCustomBlobEditProperties::MemoWantReturns,
         &TcxCustomBlobEditProperties::SetMemoWantReturns)
      .Default(1);
  p.Prop("MemoWantTabs", &TcxCustomBlobEditProperties::MemoWantTabs, &TcxCustomBlobEditProperties::SetMemoWantTabs)
      .Default(1);
  p.Prop("MemoWordWrap", &TcxCustomBlobEditProperties::MemoWordWrap, &TcxCustomBlobEditProperties::SetMemoWordWrap)
      .Default(1);
  p.Prop("PictureAutoSize", &TcxCustomBlobEditProperties::PictureAutoSize,
         &TcxCustomBlobEditProperties::SetPictureAutoSize)
      .Default(1);
  p.Prop("PictureFilter", &TcxCustomBlobEditProperties::PictureFilter, &TcxCustomBlobEditProperties::SetPictureFilter);
  p.Prop("PictureGraphicClassName", &TcxCustomBlobEditProperties::PictureGraphicClassName,
         &TcxCustomBlobEditProperties::SetPictureGraphicClassName)
      .Stored([](TObject* o) {
        // The name is stored only if it differs from the first registered class, since a new
        // object starts with that one.
        auto* p2 = static_cast<TcxCustomBlobEditProperties*>(o);
        return p2->PictureGraphicClass() != p2->GetDefaultPictureGraphicClass();
      });
  p.Prop("ShowExPopupItems", &TcxCustomBlobEditProperties::ShowExPopupItems,
         &TcxCustomBlobEditProperties::SetShowExPopupItems)
      .Default(1);
  p.Prop("ShowPicturePopup", &TcxCustomBlobEditProperties::ShowPicturePopup,
         &TcxCustomBlobEditProperties::SetShowPicturePopup)
      .Default(1);
  PublishDropDownImmediatePopup(p, true);
  p.Prop("MemoCharCase", &TcxCustomBlobEditProperties::MemoCharCase, &TcxCustomBlobEditProperties::SetMemoCharCase)
      .Default(ecNormal);
  p.Prop("MemoOEMConvert", &TcxCustomBlobEditProperties::MemoOEMConvert,
         &TcxCustomBlobEditProperties::SetMemoOEMConvert)
      .Default(0);
  p.Prop("MemoScrollBars", &TcxCustomBlobEditProperties::MemoScrollBars,
         &TcxCustomBlobEditProperties::SetMemoScrollBars)
      .Default(ssNone);
  p.Prop("PictureTransparency", &TcxCustomBlobEditProperties::PictureTransparency,
         &TcxCustomBlobEditProperties::SetPictureTransparency)
      .Default(gtDefault);
  p.Event("OnAssignPicture", &TcxCustomBlobEditProperties::OnAssignPicture);
  p.Event("OnGetGraphicClass", &TcxCustomBlobEditProperties::OnGetGraphicClass);
  PublishEditAssignedValues(p);
  PublishTextEditIme(p);
  PublishEditImmediatePost(p);
  p.Prop("PopupHeight", &TcxCustomBlobEditProperties::PopupHeight, &TcxCustomBlobEditProperties::SetPopupHeight)
      .Default(200);
  p.Prop("PopupWidth", &TcxCustomBlobEditProperties::PopupWidth, &TcxCustomBlobEditProperties::SetPopupWidth)
      .Default(250);
  PublishEditReadOnly(p);
  p.Event("OnButtonClick", &TcxCustomBlobEditProperties::OnButtonClick);
  PublishEditChangeEvents(p);
  p.Event("OnCloseQuery", &TcxCustomBlobEditProperties::OnCloseQuery);
  PublishDropDownPopupEvents(p);
  PublishEditOnValidate(p);
}

// ---------------------------------------------------------------------------------
// Popup editors

void TcxPopupMemo::HandleKeyDown(Word& Key, TShiftState Shift) {
  // Closing keys are taken before the memo sees them. Key is zeroed so nothing handles it again,
  // and the method returns at once because closing may already have detached and released this
  // memo. BlobEdit is null after that release.
  if (BlobEdit) {
    if (const int result = BlobEdit->PopupKeyResult(Key, Shift, false)) {
      Key = 0;
      BlobEdit->ClosePopupWith(result);
      return;
    }
  }
  TcxMemo::HandleKeyDown(Key, Shift);
}

void TcxPopupImage::HandleKeyDown(Word& Key, TShiftState Shift) {
  if (BlobEdit) {
    // Passing true makes a plain Enter close the popup with OK, as a picture has no use for line
    // breaks.
    if (const int result = BlobEdit->PopupKeyResult(Key, Shift, true)) {
      Key = 0;
      BlobEdit->ClosePopupWith(result);
      return;
    }
  }
  TcxImage::HandleKeyDown(Key, Shift);
}

TGraphicClass TcxPopupImage::GetGraphicClass(bool APastingFromClipboard) {
  // Asking the blob editor brings its OnGetGraphicClass handler into play for pictures pasted or
  // loaded in the popup.
  return BlobEdit ? BlobEdit->GetPictureGraphicClass(APastingFromClipboard)
                  : TcxImage::GetGraphicClass(APastingFromClipboard);
}

void TcxBlobEditPopupWindow::SendCharToFocused(char AChar) {
  auto* edit = dynamic_cast<TcxCustomBlobEdit*>(PopupOwner());
  // With auto-replace on, a typed character replaces the memo's text; if ReplaceMemoText declines,
  // it goes to the focused control as usual.
  if (edit && edit->ReplaceMemoText(AChar)) return;
  TcxPopupEditPopupWindow::SendCharToFocused(AChar);
}

// ---------------------------------------------------------------------------------
// The editor

TcxCustomBlobEdit::TcxCustomBlobEdit(TComponent* AOwner) : TcxCustomPopupEdit(AOwner) {
  TControlStyle style = ControlStyle();
  // Without this style flag, naming the control does not copy the name into its text.
  style.Exclude(csSetCaption);
  SetControlStyle(style);
  SetTabStop(true);
}

// The popup controls are created without an owner, so they are released here, while the object is
// still whole enough for Properties() and the virtual calls.
void TcxCustomBlobEdit::BeforeDestruction() {
  DestroyPopupControls();
  TcxCustomPopupEdit::BeforeDestruction();
}

TcxCustomEdit* TcxCustomBlobEdit::PopupEditor() const {
  if (memo_) return memo_;
  return image_;
}

bool TcxCustomBlobEdit::CanChangeValue() { return !ActiveProperties()->ReadOnly() && DataBinding()->CanModify(); }

TGraphicClass TcxCustomBlobEdit::GetPictureGraphicClass(bool APastingFromClipboard) {
  return ActiveProperties()->GetPictureGraphicClass(nullptr, -1, APastingFromClipboard);
}

// Returns the modal result a key closes the popup with, or 0 if the key belongs to the inner
// editor. F4 and Alt+Up or Alt+Down give mrOk if AlwaysSaveData is set and mrCancel otherwise;
// Escape always cancels. Enter gives mrOk with Ctrl, for a picture, or when the memo takes no
// returns, so a plain Enter in a memo with MemoWantReturns yields 0 and stays a line break. Alt+F4
// is not treated as F4.
int TcxCustomBlobEdit::PopupKeyResult(Word AKey, TShiftState AShift, bool APicture) {
  const bool save = ActiveProperties()->AlwaysSaveData();
  if ((AKey == VK_F4 && !AShift.Contains(ssAlt)) || AKey == VK_ESCAPE ||
      ((AKey == VK_UP || AKey == VK_DOWN) && AShift.Contains(ssAlt)))
    return save && AKey != VK_ESCAPE ? mrOk : mrCancel;
  if (AKey == VK_RETURN && (AShift.Contains(ssCtrl) || APicture || !ActiveProperties()->MemoWantReturns())) return mrOk;
  return 0;
}

void TcxCustomBlobEdit::ClosePopupWith(TModalResult AResult) {
  if (!PopupWindow()) return;
  // The result has to be set before closing, because AfterPopupClosed reads it to decide whether
  // to save.
  PopupWindow()->SetModalResult(AResult);
  PopupWindow()->ClosePopup();
}

// Replaces the memo's text with the typed character and puts the caret behind it, so further
// typing continues the text. PopupEditorChanged is called directly so that the change is recorded
// and OK enabled. False means the character was not used.
bool TcxCustomBlobEdit::ReplaceMemoText(char AChar) {
  if (!memo_ || memo_->ActiveProperties()->ReadOnly() || !ActiveProperties()->MemoAutoReplace()) return false;
  memo_->SetText(AnsiString(1, AChar));
  memo_->SetSelection(1, 0);
  memo_->SetModifiedAfterEnter(true);
  PopupEditorChanged(memo_);
  return true;
}

void TcxCustomBlobEdit::ButtonClick(TObject* Sender) {
  // The button is still handling its click: closing now would free it under its own
  // feet, so the popup closes once the click is over.
  TcxCustomEditPopupWindow* popup = PopupWindow();
  if (!popup) return;
  popup->SetModalResult(static_cast<TcxButton*>(Sender)->ModalResult());
  // A popup that captures the focus and runs its own message loop is left with just its modal
  // result set; any other is sent the deferred close message, for which it needs a window handle.
  if (!(popup->CaptureFocus() && popup->OwnMessageLoop()) && popup->HandleAllocated())
    PostMessage(popup->Handle(), CM_CLOSEPOPUPDEFERRED, 0, 0);
}

void TcxCustomBlobEdit::PopupEditorChanged(TObject*) {
  // This flag, not the inner editor's own, tells AfterPopupClosed that there is something to save,
  // so it is set even when there is no OK button.
  popupEditorChanged_ = true;
  if (!okButton_) return;
  okButton_->SetEnabled(true);
  okButton_->SetDefault(true);
}

// Builds the inner editor for a memo or a picture, then the buttons sized from the editor's font.
// Other kinds return early without buttons, which makes InitializePopup skip their placement.
void TcxCustomBlobEdit::CreatePopupControls() {
  TcxCustomBlobEditProperties* properties = ActiveProperties();
  const TcxBlobEditKind kind = properties->ResolveBlobEditKind();
  const bool readOnly = properties->ReadOnly() || !DataBinding()->CanModify();
  TcxCustomEdit* editor = nullptr;
  popupEditorChanged_ = false;
  if (kind == bekMemo) {
    if (!memo_) memo_ = new TcxPopupMemo(nullptr);
    memo_->BlobEdit = this;
    TcxCustomMemoProperties* mp = memo_->Properties();
    mp->SetCharCase(properties->MemoCharCase());
    mp->SetMaxLength(properties->MemoMaxLength());
    mp->SetOEMConvert(properties->MemoOEMConvert());
    mp->SetScrollBars(properties->MemoScrollBars());
    mp->SetWantReturns(properties->MemoWantReturns());
    mp->SetWantTabs(properties->MemoWantTabs());
    mp->SetWordWrap(properties->MemoWordWrap());
    mp->SetReadOnly(readOnly);
    // Null and other values that are not strings start as an empty text.
    memo_->SetEditValueProp(VarIsStr(EditValue()) ? EditValue() : Variant(AnsiString()));
    memo_->GetStyle()->Font()->Assign(GetStyle()->GetResolvedFont());
    memo_->GetStyle()->SetColor(GetStyle()->Color());
    // Connected after the value is loaded into the new memo, so that loading does not count as a
    // change by the user.
    mp->OnChange = TNotifyEvent(this, &TcxCustomBlobEdit::PopupEditorChanged);
    editor = memo_;
  } else if (kind == bekPict) {
    if (!image_) image_ = new TcxPopupImage(nullptr);
    image_->BlobEdit = this;
    TcxImageProperties* ip = image_->Properties();
    ip->SetShowFocusRect(false);
    ip->SetStretch(true);
    ip->SetCustomFilter(properties->PictureFilter());
    ip->SetGraphicTransparency(properties->PictureTransparency());
    // The set stays empty when ShowPicturePopup is off, which leaves the picture's menu without
    // these items.
    TcxPopupMenuItems items;
    if (properties->ShowPicturePopup()) {
      items = TcxPopupMenuItems{pmiCut, pmiCopy, pmiPaste, pmiDelete, pmiLoad, pmiSave};
      if (!properties->ShowExPopupItems()) {
        items.Exclude(pmiLoad);
        items.Exclude(pmiSave);
      }
    }
    ip->PopupMenuLayout()->SetMenuItems(items);
    ip->SetReadOnly(readOnly);
    ip->SetGraphicClass(GetPictureGraphicClass(false));
    image_->SetEditValueProp(EditValue());
    // Loading the value must not leave the picture marked as modified, since OK below is enabled
    // from Modified.
    image_->SetModified(false);
    ip->OnChange = TNotifyEvent(this, &TcxCustomBlobEdit::PopupEditorChanged);
    editor = image_;
  }
  if (!editor) return;
  editor->GetStyle()->SetBorderStyle(cbsNone);
  Properties()->SetPopupControl(editor);
  Properties()->SetPopupSysPanelStyle(true);
  Properties()->SetPopupAutoSize(kind == bekPict && properties->PictureAutoSize());
  // The buttons.
  const bool canChange = CanChangeValue();
  if (!cancelButton_) cancelButton_ = new TcxButton(nullptr);
  cancelButton_->SetUseSystemPaint(false);
  // When nothing can be changed there is no OK button, and the remaining one reads as Close.
  cancelButton_->SetCaption(GetTranslatedResString(canChange ? &scxSBlobButtonCancel : &scxSBlobButtonClose));
  cancelButton_->SetCancel(true);
  cancelButton_->SetModalResult(mrCancel);
  cancelButton_->Font()->Assign(GetStyle()->GetResolvedFont());
  cancelButton_->OnClick = TNotifyEvent(this, &TcxCustomBlobEdit::ButtonClick);
  TcxCanvas* canvas = GetScreenCanvas();
  canvas->SetFont(cancelButton_->Font());
  // The height is 20/13 of the text height: 20 pixels for a text 13 high.
  buttonHeight_ = BlobMulDiv(canvas->GetTextHeight("Wg"), 20, 13);
  // The two zeros add a margin to the caption; with an OK button both buttons take the width of
  // the wider caption.
  buttonWidth_ = canvas->GetTextWidth(cancelButton_->Caption() + "00");
  if (canChange) {
    if (!okButton_) okButton_ = new TcxButton(nullptr);
    okButton_->SetUseSystemPaint(false);
    okButton_->SetCaption(GetTranslatedResString(&scxSBlobButtonOK));
    okButton_->SetEnabled(editor->Modified());
    okButton_->SetModalResult(mrOk);
    okButton_->Font()->Assign(GetStyle()->GetResolvedFont());
    okButton_->OnClick = TNotifyEvent(this, &TcxCustomBlobEdit::ButtonClick);
    buttonWidth_ = std::max(buttonWidth_, canvas->GetTextWidth(okButton_->Caption() + "00"));
  }
  const int h = buttonHeight_;
  // The popup must not become narrower than its buttons: with a height of 20 and a width of 60
  // each takes 6 + 60 = 66, so two take 132, plus the width of a scroll bar and 10 for the size
  // grip's side.
  int w = h / 3 + buttonWidth_;
  if (okButton_) w *= 2;
  Properties()->SetPopupMinWidth(w + GetSystemMetrics(SM_CXVSCROLL) + h / 2);
}

void TcxCustomBlobEdit::WndProc(TMessage& Message) {
  TcxCustomPopupEdit::WndProc(Message);
  // The popup controls live only while a popup is prepared or open.
  if (Message.Msg == CM_FONTCHANGED) {
    TFont* font = GetStyle()->GetResolvedFont();
    if (memo_) memo_->GetStyle()->Font()->Assign(font);
    for (TcxButton* button : {cancelButton_, okButton_})
      if (button) button->Font()->Assign(font);
  } else if (Message.Msg == CM_COLORCHANGED && memo_) {
    memo_->GetStyle()->SetColor(GetStyle()->Color());
  }
}

void TcxCustomBlobEdit::DestroyPopupControls() {
  // Only an inner editor made here is unlinked; a popup control set from elsewhere stays.
  if (Properties()->PopupControl() && Properties()->PopupControl() == PopupEditor())
    Properties()->SetPopupControl(nullptr);
  // The popup closes from inside the memo's or the image's own key handling (and a
  // button's click): they are released, not freed, so that handling ends on live objects.
  if (memo_) {
    // Released controls live on for a moment, so their links back are cut first: later keys and
    // changes then no longer reach this editor.
    memo_->BlobEdit = nullptr;
    memo_->Properties()->OnChange = nullptr;
  }
  if (image_) {
    image_->BlobEdit = nullptr;
    image_->Properties()->OnChange = nullptr;
  }
  for (TcxButton* button : {okButton_, cancelButton_})
    if (button) button->OnClick = nullptr;
  for (TControl* control : std::initializer_list<TControl*>{okButton_, cancelButton_, memo_, image_}) {
    if (!control) continue;
    control->SetVisible(false);
    cxReleaseComponent(control);
  }
  // Cleared pointers make the next popup build fresh controls and let this method run again
  // without harm, as it does on destruction.
  okButton_ = cancelButton_ = nullptr;
  memo_ = nullptr;
  image_ = nullptr;
}

void TcxCustomBlobEdit::DoInitPopup() {
  // The controls are built before the base prepares the popup, because the inner editor is handed
  // to it as the popup control.
  CreatePopupControls();
  TcxCustomPopupEdit::DoInitPopup();
}

// Places Cancel at the right beside the size grip and OK to its left. With h = 20 and w = 60 the
// panel is 26 high, Cancel starts at right - 60 and OK at right - 126, a gap of 6. In a top corner
// the buttons begin 1 below the grip's top, in a bottom corner 21 above its bottom.
void TcxCustomBlobEdit::PlaceButtons() {
  TcxCustomEditPopupWindow* popup = PopupWindow();
  if (!popup || !cancelButton_) return;
  const int h = buttonHeight_, w = buttonWidth_;
  auto* vi = popup->GetViewInfo();
  vi->MinSysPanelHeight = h + h / 3;
  const TRect g = vi->SizeGripRect;
  const int panel = vi->MinSysPanelHeight;
  const int clientWidth = popup->ClientWidth();
  int right;
  if (vi->IsRightCorner()) right = g.Left - h / 6;
  else right = std::max(clientWidth - 2 * (h / 6), static_cast<int>(g.Left));
  const int top = vi->IsBottomCorner() ? g.Bottom - ((panel - h) / 2 + h - 2) : g.Top + (panel - h) / 2 - 2;
  // The anchors follow the grip's vertical side, so the buttons keep their place when the popup is
  // resized.
  const TAnchors anchors = vi->IsBottomCorner() ? TAnchors{akRight, akBottom} : TAnchors{akTop, akRight};
  cancelButton_->SetParent(popup);
  cancelButton_->SetBounds(right - w, top, w, h);
  cancelButton_->SetAnchors(anchors);
  if (okButton_) {
    okButton_->SetParent(popup);
    okButton_->SetBounds(right - w - h / 3 - w, top, w, h);
    okButton_->SetAnchors(anchors);
  }
}

void TcxCustomBlobEdit::InitializePopup() {
  TcxCustomPopupEdit::InitializePopup();
  if (!cancelButton_) return;
  static_cast<TcxCustomEditStyle*>(GetStyle())->SetButtonTransparencyFlag(false);
  // PlaceButtons reads the grip's rectangle and corner from the view info, so the layout is
  // refreshed before it.
  PopupWindow()->Relayout();
  PlaceButtons();
}

void TcxCustomBlobEdit::CalculatePopupSize(TSize& ASize) {
  // An auto-sized picture popup takes the picture's size plus 4 each way: 100 by 80 gives 104 by
  // 84.
  if (image_ && ActiveProperties()->ResolveBlobEditKind() == bekPict && ActiveProperties()->PictureAutoSize()) {
    ASize = TSize(image_->Picture()->Width() + 4, image_->Picture()->Height() + 4);
    return;
  }
  TcxCustomPopupEdit::CalculatePopupSize(ASize);
}

TWinControl* TcxCustomBlobEdit::GetPopupFocusedControl() {
  if (TcxCustomEdit* editor = PopupEditor()) return editor;
  return TcxCustomPopupEdit::GetPopupFocusedControl();
}

// Writes the popup's value back if it was changed, accepted and may be edited, then releases the
// popup controls in every ordinary case, saved or not. Change events stay locked until the end,
// and Finally unlocks them on an exception too.
void TcxCustomBlobEdit::AfterPopupClosed(TObject* Sender) {
  LockChangeEvents(true);
  auto unlock = Finally([this] { LockChangeEvents(false); });
  TcxCustomPopupEdit::AfterPopupClosed(Sender);
  const TModalResult result = PopupWindow() ? PopupWindow()->ModalResult() : mrNone;
  TcxCustomEdit* editor = PopupEditor();
  // OK saves and Cancel does not; a popup closed in another way, with neither result, saves only
  // if AlwaysSaveData is set.
  const bool save = result == mrOk || (result != mrCancel && ActiveProperties()->AlwaysSaveData());
  // The popup editor's own modified flags end with its focus (a click on OK takes it),
  // so the changes it reported are what counts.
  if (editor && (popupEditorChanged_ || editor->ModifiedAfterEnter()) && save && CanChangeValue() && DoEditing()) {
    if (memo_) {
      // Just one trailing line break is removed: "abc\r\n" becomes "abc", while "abc\r\n\r\n"
      // keeps one.
      AnsiString text = memo_->Lines()->Text();
      // The lines' text ends with a line break the value never had.
      if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0) text.resize(text.size() - 2);
      SetEditValueProp(Variant(text));
    } else {
      SetEditValueProp(image_->EditValue());
    }
    SetModifiedAfterEnter(true);
    if (image_) {
      auto* own = Properties();
      // The editor's own handler runs first, then that of the repository item's properties; the
      // comparison with own prevents a second call of the same handler.
      if (own->OnAssignPicture) own->OnAssignPicture(this, image_->Picture());
      if (RepositoryItem() && ActiveProperties() != own && ActiveProperties()->OnAssignPicture)
        ActiveProperties()->OnAssignPicture(this, image_->Picture());
      // Modified is cleared only for the DoEditing call below; the state pushed here comes back
      // when the block ends.
      PushModifiedState();
      auto pop = Finally([this] { PopModifiedState(); });
      SetModified(false);
      DoEditing();
    }
    // The value is posted at once only if it passes validation.
    if (ActiveProperties()->ImmediatePost() && IsDataAvailable() && ValidateEditValue(false)) PostEditValue(false);
  }
  // This has to come last, because the code above still reads the memo or the picture.
  DestroyPopupControls();
  UpdateMouseStateAtCursor();
}

void TcxCustomBlobEdit::GetDisplayText(AnsiString& AText) {
  const Variant value = EditValue();
  if (ActiveProperties()->ResolveBlobEditKind() != bekMemo) {
    AText.clear();
    return;
  }
  // While the popup is open the memo's current text is returned, changes not yet saved included;
  // otherwise it is the stored value, with anything but a string giving an empty text.
  if (memo_ && HasPopupWindow()) AText = memo_->Lines()->Text();
  else AText = VarIsStr(value) ? VarToStr(value) : AnsiString();
}

namespace {

// Loads the icons in the pair order that PrepareDisplayText counts on: a new kind must add its
// empty and filled image together. One bitmap is reused for all the names, since AddMasked copies
// its pixels into the list and makes those of the mask colour transparent.
void LoadBlobEditImages() {
  static const char* const kNames[] = {"CXBMBLOB_BLOB_NULL", "CXBMBLOB_BLOB", "CXBMBLOB_MEMO_NULL", "CXBMBLOB_MEMO",
                                       "CXBMBLOB_PICT_NULL", "CXBMBLOB_PICT", "CXBMBLOB_OLE_NULL",  "CXBMBLOB_OLE"};
  g_cxBlobEditImages = new TImageList(nullptr);
  g_cxBlobEditImages->SetSize(18, 16);
  TOwned<TBitmap> bitmap(new TBitmap);
  for (const char* name : kNames) {
    bitmap->LoadFromResourceName(HINSTANCE(nullptr), name);
    g_cxBlobEditImages->AddMasked(bitmap.get(), static_cast<TColor>(0x00008080));
  }
}

void InitCxBlobEdit() {
  // The test keeps a repeated start-up from loading a second list and losing the first.
  if (!g_cxBlobEditImages) LoadBlobEditImages();
  GetEditPropertiesRegistry()->AddClass(TcxBlobEditProperties::StaticClass(), LoadResString(&scxSEditBlobDescription));
}

int cxBlobEditExits = 0;
void DoneCxBlobEdit() {
  ++cxBlobEditExits;
  FreeAndNil(g_cxBlobEditImages);
}

}  // namespace

BRI_REGISTER_UNIT({11, 8}, {"cxBlobEdit", &InitCxBlobEdit, &DoneCxBlobEdit});
