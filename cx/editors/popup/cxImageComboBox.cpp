/*
 * Draws, measures and drives a combo box whose fixed list pairs a stored value with a description
 * and an image. The properties own the items and watch two image lists; a change in an item, a
 * setting or a list ends in Changed. The lookup data uses item positions as keys, so the current
 * key turns into an edit value through the item at that position, and an edit value turns back
 * into a key by a search through the items. The view data picks text and image for the edit area,
 * while the list box draws the drop-down and, for multi-line items, measures each height against a
 * client width. That width has to be settled before the popup size is calculated.
 */
#include "cx/editors/popup/cxImageComboBox.h"

#include "cx/editors/popup/cxExtEditUtils.h"

#include "cx/base/cxClasses.h"
#include "cx/data/cxVariants.h"
#include "cx/editors/popup/cxExtEditConsts.h"
#include "cx/editors/text/cxEditUtils.h"
#include "platform/core/sysutils.h"
#include "platform/core/units.h"
#include "platform/gdi/gdi.h"

#include <algorithm>

// ---------------------------------------------------------------------------------
// Items

TcxImageComboBoxItem::TcxImageComboBoxItem(TCollection* ACollection) : TCollectionItem(ACollection) {
  // A new item takes its own position as image when the images reach that far.
  auto* owned = dynamic_cast<TOwnedCollection*>(ACollection);
  // The images are reached through the collection's owner. A collection of another kind, or one
  // owned by something else, gives null here and the item keeps image index -1.
  auto* properties = owned ? dynamic_cast<TcxCustomImageComboBoxProperties*>(owned->GetOwner()) : nullptr;
  // The count already includes the new item. With three images the third item sees 3 >= 3 and
  // takes index 2; the fourth sees 3 >= 4 fail and stays at -1.
  if (properties && properties->Images() && ACollection && properties->Images()->Count() >= ACollection->Count())
    imageIndex_ = ACollection->Count() - 1;
}

// Copying goes through the setters, so a field that already matches causes no notification. A
// source of another class is left to the base class.
void TcxImageComboBoxItem::Assign(TPersistent* Source) {
  if (auto* src = dynamic_cast<TcxImageComboBoxItem*>(Source)) {
    SetDescription(src->Description());
    SetImageIndex(src->ImageIndex());
    SetValue(src->Value());
    return;
  }
  TCollectionItem::Assign(Source);
}

// An equal text returns early, so the owner is not told of a change that did not happen. Otherwise
// the collection's Update passes the change on to the properties.
void TcxImageComboBoxItem::SetDescription(const AnsiString& Value) {
  if (description_ == Value) return;
  description_ = Value;
  Changed(false);
}

void TcxImageComboBoxItem::SetImageIndex(int Value) {
  if (imageIndex_ == Value) return;
  imageIndex_ = Value;
  Changed(false);
}

void TcxImageComboBoxItem::SetValue(const Variant& Value) {
  // The type counts as well as the content: replacing the number 1 by the text "1" is a change and
  // must be stored.
  if (VariantsEqualAndSameType(value_, Value)) return;
  value_ = Value;
  Changed(false);
}

void TcxImageComboBoxItem::Publish(TPublisher<TcxImageComboBoxItem>& p) {
  p.Prop("Description", &TcxImageComboBoxItem::Description, &TcxImageComboBoxItem::SetDescription);
  p.Prop("ImageIndex", &TcxImageComboBoxItem::ImageIndex, &TcxImageComboBoxItem::SetImageIndex);
  p.Prop("Tag", &TcxImageComboBoxItem::Tag, &TcxImageComboBoxItem::SetTag).Default(0);
  // An item whose value is still Null, as it starts out, writes no Value at all.
  p.Prop("Value", &TcxImageComboBoxItem::Value, &TcxImageComboBoxItem::SetValue).Stored([](TObject* o) {
    return !VarIsNull(static_cast<TcxImageComboBoxItem*>(o)->Value());
  });
}

// This links the items to their owner: a change in one item or in the whole collection is reported
// as a change of the properties. Which item changed makes no difference, so the argument is
// ignored.
void TcxImageComboBoxItems::Update(TCollectionItem*) {
  if (auto* properties = dynamic_cast<TcxCustomEditProperties*>(GetOwner())) properties->Changed();
}

// ---------------------------------------------------------------------------------
// Lookup data and list

TcxCustomImageComboBoxProperties* TcxImageComboBoxLookupData::ImageProperties() const {
  // Gives null when the effective properties are of another kind, so callers check the result
  // before they use it.
  return dynamic_cast<TcxCustomImageComboBoxProperties*>(GetEffectiveProperties());
}

TClass TcxImageComboBoxLookupData::GetListBoxClass() { return TcxImageComboBoxListBox::StaticClass(); }

int TcxImageComboBoxLookupData::GetItemCount() {
  TcxCustomImageComboBoxProperties* properties = ImageProperties();
  return properties ? properties->Items()->Count() : 0;
}

AnsiString TcxImageComboBoxLookupData::GetItemText(int AIndex) {
  TcxCustomImageComboBoxProperties* properties = ImageProperties();
  // An index of -1, which stands for no current item, gives an empty text here instead of reaching
  // into the collection.
  if (!properties || AIndex < 0 || AIndex >= properties->Items()->Count()) return AnsiString();
  return properties->Items()->Items(AIndex)->Description();
}

void TcxImageComboBoxLookupData::SyncWithEditText() {
  TcxCustomTextEdit* edit = GetOwnerEdit();
  TcxCustomImageComboBoxProperties* properties = ImageProperties();
  // While the editor has its editing check locked, the current key stays as it is.
  if (!edit || !properties || edit->IsEditingCheckLocked()) return;
  // A value that no item carries gives -1, which leaves the list without a current item.
  SetCurrentKey(properties->ItemIndexOfValue(edit->EditValue()));
}

TcxCustomImageComboBoxProperties* TcxImageComboBoxListBox::ImageProperties() {
  return dynamic_cast<TcxCustomImageComboBoxProperties*>(ComboProperties());
}

TCustomImageList* TcxImageComboBoxListBox::ListImages() {
  TcxCustomImageComboBoxProperties* properties = ImageProperties();
  if (!properties) return nullptr;
  // The drop-down prefers the large images and falls back to the normal ones; the edit area uses
  // the normal ones. Measuring and drawing both ask here, so that they agree on the image size.
  return properties->LargeImages() ? properties->LargeImages() : properties->Images();
}

// The height is the larger of image and text, each with 2 pixels added. A 16 pixel image asks for
// 18; a text wrapped to three lines of 13 asks for 41, so 41 is returned.
int TcxImageComboBoxListBox::GetItemHeight(int AIndex) {
  TcxCustomImageComboBoxProperties* properties = ImageProperties();
  TCustomImageList* images = ListImages();
  const int h0 = images ? images->Height() + 2 : 0;
  TcxCanvas* canvas = CxCanvas();
  canvas->SetFont(Font());
  // A width set by MeasureItemsFor goes before the real client width, since the popup is measured
  // for a size the list may not have yet.
  const int client = measuredWidth_ >= 0 ? measuredWidth_ : ClientWidth();
  // This must match the text area left by DoDrawItem: 2 pixels of margin plus a column of image
  // width and 4. With a client width of 200 and 16 pixel images the text gets 200 - 2 - 20 = 178.
  const int w = client - 2 - (images ? images->Width() + 4 : 0);
  if (properties && properties->MultiLineText() && w > 0 && AIndex >= 0 && AIndex < properties->Items()->Count()) {
    RECT r = TRect(0, 0, w, 0);
    const AnsiString text = properties->Items()->Items(AIndex)->Description();
    // DT_CALCRECT draws nothing and extends the rectangle's bottom to fit the wrapped text. The
    // other flags are those DoDrawItem uses for multi-line text; if they differed, lines could
    // break elsewhere and the text would not fit its item.
    DrawTextA(canvas->Handle(), text.c_str(), static_cast<int>(text.size()), &r,
              DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
    return std::max(h0, r.Bottom - r.Top + 2);
  }
  return std::max(canvas->GetTextHeight("Wg") + 2, h0);
}

int TcxImageComboBoxListBox::GetItemsHeight(int ACount) {
  // Single-line items share one height, so the base class can answer. Multi-line ones are added up
  // one by one.
  if (!MultiLine()) return TcxComboBoxListBox::GetItemsHeight(ACount);
  int height = 0;
  for (int i = 0; i < ACount; ++i) height += GetItemHeight(i);
  return height;
}

bool TcxImageComboBoxListBox::MultiLine() {
  TcxCustomImageComboBoxProperties* properties = ImageProperties();
  return properties && properties->MultiLineText();
}

void TcxImageComboBoxListBox::MeasureItemsFor(int AClientWidth) {
  // The width is stored before the early return. A list without a window handle thus still answers
  // GetItemHeight for the new width.
  measuredWidth_ = AClientWidth;
  if (!MultiLine() || !HandleAllocated()) return;
  // Setting item heights can show or hide the scroll bar, which resizes the client area and calls
  // Resize. The flag keeps that call from starting another measuring inside this one, and the
  // guard clears it on the way out.
  measuring_ = true;
  auto done = Finally([this] { measuring_ = false; });
  const int count = Items()->Count();
  // The list keeps an item's height in a byte.
  for (int i = 0; i < count; ++i)
    Perform(LB_SETITEMHEIGHT, static_cast<WPARAM>(i), std::clamp(GetItemHeight(i), 1, 255));
  // Items have moved with the new heights, so the whole list is painted again.
  Invalidate();
}

void TcxImageComboBoxListBox::Resize() {
  TcxComboBoxListBox::Resize();
  // Single-line heights do not depend on the width, and without a handle there is no list to give
  // heights to.
  if (measuring_ || !MultiLine() || !HandleAllocated()) return;
  // Narrower texts grow taller and keep a bar that came; wider ones grow shorter and keep
  // one that went: a second pass settles what the first one moved.
  for (int pass = 0; pass < 2 && ClientWidth() != measuredWidth_; ++pass) MeasureItemsFor(ClientWidth());
}

// Text widths are taken with the list's own font. With 16 pixel images and a widest description of
// 80 the result is 16 + 8 + 80 = 104, or 84 without images.
int TcxImageComboBoxListBox::GetWidestItemWidth() {
  TcxCustomImageComboBoxProperties* properties = ImageProperties();
  if (!properties) return 0;
  TCustomImageList* images = ListImages();
  TcxCanvas* canvas = CxCanvas();
  canvas->SetFont(Font());
  int widest = 0;
  for (int i = 0; i < properties->Items()->Count(); ++i)
    widest = std::max(widest, canvas->GetTextWidth(properties->Items()->Items(i)->Description()));
  int width = (images ? images->Width() + 8 : 4) + widest;
  // With more items than visible rows the list scrolls, and without this extra width the bar would
  // cover the end of the widest text.
  if (properties->Items()->Count() > properties->DropDownRows()) width += GetSystemMetrics(SM_CXVSCROLL);
  return width;
}

bool TcxImageComboBoxListBox::DoDrawItem(int AIndex, const TRect& ARect, TOwnerDrawState AState) {
  // The base class is asked first; when it reports the item as drawn, nothing is painted over it.
  if (TcxComboBoxListBox::DoDrawItem(AIndex, ARect, AState)) return true;
  TcxCustomImageComboBoxProperties* properties = ImageProperties();
  if (!properties || AIndex < 0 || AIndex >= properties->Items()->Count()) return false;
  TcxImageComboBoxItem* item = properties->Items()->Items(AIndex);
  TcxCanvas* canvas = CxCanvas();
  canvas->Canvas()->FillRect(ARect);
  // Wrapped text starts at the top of the item, because DT_VCENTER works with single lines only.
  // DT_NOPREFIX shows an ampersand in a description as it is.
  const UINT flags = properties->MultiLineText() ? DT_NOPREFIX | DT_EXPANDTABS | DT_WORDBREAK
                                                 : DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER;
  TRect text = ARect;
  const bool right = properties->ImageAlign() == iaRight;
  if (right) text.Right -= 2;
  else text.Left += 2;
  if (TCustomImageList* images = ListImages()) {
    // For an item from 0 to 200 and 16 pixel images the column is 20 wide. Aligned left, the image
    // starts at 3 and the text at 22; aligned right, the image starts at 179 and the text ends at
    // 178.
    const int column = images->Width() + 4;
    const int left = right ? text.Right - column : text.Left;
    // An index outside the list draws no image, yet the column is still taken off below, so the
    // descriptions of all items stay in line.
    if (item->ImageIndex() >= 0 && item->ImageIndex() < images->Count())
      images->Draw(canvas->Canvas(), left + 1, ARect.Top + (ARect.Height() - images->Height()) / 2, item->ImageIndex(),
                   Enabled());
    if (right) text.Right -= column;
    else text.Left += column;
  }
  // The background is already filled, so the text is drawn without a box of its own.
  SetBkMode(canvas->Handle(), TRANSPARENT);
  RECT r = text;
  const AnsiString caption = item->Description();
  DrawTextA(canvas->Handle(), caption.c_str(), static_cast<int>(caption.size()), &r, flags);
  return true;
}

// ---------------------------------------------------------------------------------
// View info and view data

void TcxImageComboBoxViewInfo::DrawContent(TcxCanvas* ACanvas) {
  // The image is painted before the inherited content and then cut out of the clip region, so that
  // the background painted afterwards does not cover it. A transparent editor skips the cut.
  if (Images && ImageIndex >= 0 && ImageIndex < Images->Count()) {
    TcxRegion* clip = ACanvas->GetClipRegion();
    // Both clips are needed: an image taller than the editor has an ImageRect reaching past the
    // border, and the first clip keeps it inside.
    ACanvas->IntersectClip(BorderBounds);
    ACanvas->IntersectClip(ImageRect);
    DrawImageListOrBitmapGlyph(ACanvas, Images, ImageIndex, nullptr, Enabled, Transparent ? clNone : BackgroundColor,
                               ImageRect);
    ACanvas->SetClipRegion(clip, roSet);
    if (!Transparent) ACanvas->ExcludeFromClip(ImageRect);
  }
  TcxCustomTextEditViewInfo::DrawContent(ACanvas);
}

TcxImageComboBoxViewData::TcxImageComboBoxViewData(TcxCustomEditProperties* AProperties, TcxCustomEditStyle* AStyle,
                                                   bool AInPlace)
    : TcxCustomDropDownEditViewData(As<TcxCustomImageComboBoxProperties>(AProperties), AStyle, AInPlace) {}

void TcxImageComboBoxViewData::Calculate(TcxCanvas* ACanvas, const TRect& ABounds, const TPoint& P, Byte AButton,
                                         TShiftState AShift, TcxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) {
  // The base class goes first, because the layout below starts from the client rectangle found in
  // the view info afterwards.
  TcxCustomDropDownEditViewData::Calculate(ACanvas, ABounds, P, AButton, AShift, AViewInfo, AIsMouseEvent);
  auto* vi = As<TcxImageComboBoxViewInfo>(AViewInfo);
  auto* properties = static_cast<TcxCustomImageComboBoxProperties*>(Properties);
  vi->ImageAlign = properties->ImageAlign();
  vi->Images = properties->Images();
  vi->ShowDescriptions = properties->ShowDescriptions();
  // Without a live editor, as when properties are drawn on their own, ImageIndex is left as the
  // view info holds it.
  if (auto* combo = dynamic_cast<TcxCustomImageComboBox*>(Edit)) {
    // A live editor follows the list's choice while it has one.
    AnsiString text;
    int image = -1;
    // The key is an item position, and -1 means no choice. In that case the image comes from the
    // edit value, or from the default image when no item carries that value.
    const int key = combo->GetLookupData() ? combo->GetLookupData()->CurrentKey() : -1;
    if (key >= 0 && key < properties->Items()->Count())
      properties->GetImageComboBoxDisplayValue(properties->Items()->Items(key)->Value(), text, image);
    else properties->GetImageComboBoxDisplayValue(combo->EditValue(), text, image);
    vi->ImageIndex = image;
  }
  // For a client area of 150 by 20 and 16 pixel images, top is 2. Aligned left, the image spans 2
  // to 18 and the text area starts at 20; aligned right, the image spans 132 to 148 and the text
  // area ends at 130. Without descriptions the image is centred at 67 to 83.
  TRect R = vi->ClientRect;
  TRect textArea = R;
  if (TCustomImageList* images = vi->Images) {
    const int w = images->Width(), h = images->Height();
    const int top = R.Top + (R.Height() - h) / 2;
    if (!vi->ShowDescriptions) {
      const int left = R.Left + (R.Width() - w) / 2;
      vi->ImageRect = TRect(left, top, left + w, top + h);
    } else if (vi->ImageAlign == iaRight) {
      vi->ImageRect = TRect(R.Right - w - 2, top, R.Right - 2, top + h);
      textArea.Right = vi->ImageRect.Left - 2;
    } else {
      vi->ImageRect = TRect(R.Left + 2, top, R.Left + w + 2, top + h);
      textArea.Left = R.Left + w + 4;
    }
  } else {
    vi->ImageRect = TRect();
  }
  // An in-place editor keeps its full client rectangle; in both cases the text rectangle leaves
  // the image out when descriptions show.
  if (!InPlace) vi->ClientRect = textArea;
  vi->TextRect = textArea;
  InflateRect(vi->TextRect, -2, -1);
  if (!vi->ShowDescriptions) vi->Text.clear();
}

void TcxImageComboBoxViewData::PrepareDisplayText(TcxCanvas* ACanvas, const Variant& ADisplayValue,
                                                  TcxCustomEditViewInfo* AViewInfo) {
  // The inherited text comes from a display value that holds the description even while
  // descriptions are hidden, so it is cleared here. The flag in the view info starts as true and
  // is set by Calculate, which clears the text again itself.
  TcxCustomDropDownEditViewData::PrepareDisplayText(ACanvas, ADisplayValue, AViewInfo);
  auto* vi = As<TcxImageComboBoxViewInfo>(AViewInfo);
  if (!vi->ShowDescriptions) vi->Text.clear();
}

void TcxImageComboBoxViewData::GetEditContentSize(TcxCanvas* ACanvas, const Variant& AEditValue, TSize& ASize) {
  TcxCustomDropDownEditViewData::GetEditContentSize(ACanvas, AEditValue, ASize);
  auto* properties = static_cast<TcxCustomImageComboBoxProperties*>(Properties);
  if (TCustomImageList* images = properties->Images()) {
    // The content needs room for the image beside the text: a 16 pixel image adds 21 to the width
    // and raises the height to at least 16.
    ASize.cx += images->Width() + 5;
    ASize.cy = std::max(ASize.cy, images->Height());
  } else {
    ASize.cx += 1;
  }
}

// ---------------------------------------------------------------------------------
// Properties

TcxCustomImageComboBoxProperties::TcxCustomImageComboBoxProperties(TPersistent* AOwner)
    : TcxCustomComboBoxProperties(AOwner),
      imagesLink_(new TChangeLink),
      largeImagesLink_(new TChangeLink),
      items_(new TcxImageComboBoxItems(this)) {
  // Both links report to the same handler, so a change inside either image list counts as a change
  // of the properties.
  imagesLink_->OnChange = TNotifyEvent(this, &TcxCustomImageComboBoxProperties::ImagesChanged);
  largeImagesLink_->OnChange = TNotifyEvent(this, &TcxCustomImageComboBoxProperties::ImagesChanged);
  // The user picks from the list and cannot enter other text, which lets the current key alone
  // decide the edit value.
  SetDropDownListStyle(lsFixedList);
  SetFixedListFlag(true);
}

TcxCustomImageComboBoxProperties::~TcxCustomImageComboBoxProperties() {
  // Releasing the image lists below calls Changed; the lock comes first so that half-destroyed
  // properties do not announce it.
  SetChangeLock(true);
  // The lists are let go while the links still exist, since ChangeImageList unregisters each link
  // from its list. Freeing the links first would leave it working with dead objects.
  SetImages(nullptr);
  SetLargeImages(nullptr);
  FreeObject(items_);
  FreeObject(imagesLink_);
  FreeObject(largeImagesLink_);
}

TClass TcxCustomImageComboBoxProperties::GetEditClass() { return TcxImageComboBox::StaticClass(); }

// A source of this class has its settings copied one by one; for others the base class takes over.
// Items are copied into the own collection, while the image lists are shared by pointer.
void TcxCustomImageComboBoxProperties::Assign(TPersistent* Source) {
  if (!AssignPropertiesFrom<TcxCustomImageComboBoxProperties>(this, Source, [&](TcxCustomImageComboBoxProperties* src) {
        TcxCustomComboBoxProperties::Assign(Source);
        SetDefaultDescription(src->DefaultDescription());
        SetDefaultImageIndex(src->DefaultImageIndex());
        SetImageAlign(src->ImageAlign());
        SetImages(src->Images());
        items_->Assign(src->Items());
        SetLargeImages(src->LargeImages());
        SetMultiLineText(src->MultiLineText());
        SetShowDescriptions(src->ShowDescriptions());
      }))
    TcxCustomComboBoxProperties::Assign(Source);
}

void TcxCustomImageComboBoxProperties::ChangeImageList(TCustomImageList*& AField, TChangeLink* ALink,
                                                       TCustomImageList* AValue) {
  if (AField == AValue) return;
  // The address of the field tells which of the two settings is being changed, and so which one is
  // the other.
  TCustomImageList* other = &AField == &images_ ? largeImages_ : images_;
  if (AField) {
    // Each setting has its own link, but both share one free notification. If Images and
    // LargeImages hold the same list and Images is cleared, its link goes and the notification
    // stays for LargeImages.
    AField->UnRegisterChanges(ALink);
    // The other setting may still watch the same list.
    if (AField != other) UnsubscribeFreeNotification(FreeNotificator(), AField);
  }
  AField = AValue;
  if (AField) {
    AField->RegisterChanges(ALink);
    SubscribeFreeNotification(FreeNotificator(), AField);
  }
  Changed();
}

void TcxCustomImageComboBoxProperties::SetImages(TCustomImageList* Value) {
  ChangeImageList(images_, imagesLink_, Value);
}

void TcxCustomImageComboBoxProperties::SetLargeImages(TCustomImageList* Value) {
  ChangeImageList(largeImages_, largeImagesLink_, Value);
}

void TcxCustomImageComboBoxProperties::FreeNotification(TComponent* AComponent) {
  // The list is being destroyed, so the fields are cleared directly rather than through the
  // setters, which would call back into it. Both are checked because one list may serve both
  // settings.
  if (AComponent == images_) images_ = nullptr;
  if (AComponent == largeImages_) largeImages_ = nullptr;
  Changed();
}

void TcxCustomImageComboBoxProperties::SetDefaultDescription(const AnsiString& Value) {
  if (defaultDescription_ == Value) return;
  defaultDescription_ = Value;
  Changed();
}

void TcxCustomImageComboBoxProperties::SetDefaultImageIndex(int Value) {
  if (defaultImageIndex_ == Value) return;
  defaultImageIndex_ = Value;
  Changed();
}

void TcxCustomImageComboBoxProperties::SetImageAlign(TcxImageAlign Value) {
  if (imageAlign_ == Value) return;
  imageAlign_ = Value;
  Changed();
}

void TcxCustomImageComboBoxProperties::SetMultiLineText(bool Value) {
  if (multiLineText_ == Value) return;
  multiLineText_ = Value;
  Changed();
}

void TcxCustomImageComboBoxProperties::SetShowDescriptions(bool Value) {
  if (showDescriptions_ == Value) return;
  showDescriptions_ = Value;
  Changed();
}

// The search runs from the front, so with duplicate values the first item wins. The result is both
// the item's position and the key used by the lookup data.
int TcxCustomImageComboBoxProperties::ItemIndexOfValue(const Variant& AValue) {
  for (int i = 0; i < items_->Count(); ++i)
    if (VariantsEqualBoolAsText(items_->Items(i)->Value(), AValue)) return i;
  return -1;
}

void TcxCustomImageComboBoxProperties::GetImageComboBoxDisplayValue(const Variant& AEditValue, AnsiString& AText,
                                                                    int& AImageIndex) {
  const int index = ItemIndexOfValue(AEditValue);
  TcxImageComboBoxItem* item = index >= 0 ? items_->Items(index) : nullptr;
  // Hidden descriptions give an empty text, but the image is still looked up. A value without an
  // item shows the default description and default image.
  AText = showDescriptions_ ? (item ? item->Description() : defaultDescription_) : AnsiString();
  AImageIndex = item ? item->ImageIndex() : defaultImageIndex_;
}

void TcxCustomImageComboBoxProperties::GetDisplayText(const Variant& AEditValue, AnsiString& ADisplayText) {
  int image = -1;
  GetImageComboBoxDisplayValue(AEditValue, ADisplayText, image);
}

void TcxCustomImageComboBoxProperties::PrepareDisplayValue(const Variant& AEditValue, Variant& ADisplayValue, bool) {
  const int index = ItemIndexOfValue(AEditValue);
  // Unlike GetDisplayText, this gives the description even when ShowDescriptions is off; the view
  // data drops it later.
  ADisplayValue = Variant(index >= 0 ? items_->Items(index)->Description() : defaultDescription_);
}

bool TcxCustomImageComboBoxProperties::FindLookupText(const AnsiString& AText) {
  // With hidden descriptions there is no visible text to match. Otherwise the comparison ignores
  // case, so "red" finds "Red".
  if (!showDescriptions_) return false;
  for (int i = 0; i < items_->Count(); ++i)
    if (AnsiCompareText(items_->Items(i)->Description(), AText) == 0) return true;
  return false;
}

// The defaults given here must equal the initial values of the fields. A property at its default
// is not written, and on loading it keeps what the constructor gave it.
void TcxImageComboBoxProperties::Publish(TPublisher<TcxImageComboBoxProperties>& p) {
  p.Prop("DefaultDescription", &TcxCustomImageComboBoxProperties::DefaultDescription,
         &TcxCustomImageComboBoxProperties::SetDefaultDescription);
  p.Prop("DefaultImageIndex", &TcxCustomImageComboBoxProperties::DefaultImageIndex,
         &TcxCustomImageComboBoxProperties::SetDefaultImageIndex)
      .Default(-1);
  p.Prop("ImageAlign", &TcxCustomImageComboBoxProperties::ImageAlign, &TcxCustomImageComboBoxProperties::SetImageAlign)
      .Default(iaLeft);
  p.Object("Items", &TcxCustomImageComboBoxProperties::Items);
  p.Prop("MultiLineText", &TcxCustomImageComboBoxProperties::MultiLineText,
         &TcxCustomImageComboBoxProperties::SetMultiLineText)
      .Default(0);
  p.Prop("ShowDescriptions", &TcxCustomImageComboBoxProperties::ShowDescriptions,
         &TcxCustomImageComboBoxProperties::SetShowDescriptions)
      .Default(1);
  p.Reference("Images", &TcxCustomImageComboBoxProperties::Images, &TcxCustomImageComboBoxProperties::SetImages);
  p.Reference("LargeImages", &TcxCustomImageComboBoxProperties::LargeImages,
              &TcxCustomImageComboBoxProperties::SetLargeImages);
  PublishEditAlignment(p);
  PublishEditAssignedValues(p);
  PublishDropDownButtonGlyph(p);
  PublishComboBoxDropDownRows(p);
  PublishTextEditIme(p);
  PublishDropDownImmediateDropDown(p);
  PublishEditImmediatePost(p);
  PublishTextEditImmediateUpdateText(p);
  PublishDropDownPostPopupValueOnTab(p);
  PublishEditReadOnly(p);
  PublishComboBoxRevertable(p);
  PublishEditValidateOnEnter(p, true);
  PublishEditChangeEvents(p);
  PublishDropDownPopupEvents(p);
  PublishEditOnValidate(p);
}

// ---------------------------------------------------------------------------------
// The editor

void TcxCustomImageComboBox::LookupKeyToEditValue(const Variant& AKey, Variant& AEditValue) {
  TcxCustomImageComboBoxProperties* properties = ActiveProperties();
  // The key is an item position. Null and empty keys are turned into -1 before the conversion to
  // an integer, and a position outside the items gives a Null edit value.
  const int key = VarIsNull(AKey) || VarIsEmpty(AKey) ? -1 : AKey.AsInteger();
  AEditValue = key >= 0 && key < properties->Items()->Count() ? properties->Items()->Items(key)->Value() : Null();
}

void TcxCustomImageComboBox::DisplayValueToEditValue(const Variant&, Variant& AEditValue, AnsiString&) {
  // The display text is ignored, since two items may share a description; the list's current key
  // decides instead. Without lookup data the key is -1 and the value becomes Null.
  LookupKeyToEditValue(GetLookupData() ? GetLookupData()->GetCurrentKeyValue() : Variant(-1), AEditValue);
}

void TcxCustomImageComboBox::ResetDisplayFromEditValue() {
  if (TcxComboBoxLookupData* lookup = GetLookupData()) {
    // The list's key is brought in line with the edit value before the base class rebuilds the
    // display. Calculate prefers the current key, so an old one would show the wrong image. An
    // unchanged key is not set again.
    const int index = ActiveProperties()->ItemIndexOfValue(EditValue());
    if (lookup->CurrentKey() != index) lookup->SetCurrentKey(index);
  }
  TcxCustomComboBox::ResetDisplayFromEditValue();
}

void TcxCustomImageComboBox::CalculatePopupSize(TSize& ASize) {
  auto* list = dynamic_cast<TcxImageComboBoxListBox*>(GetLookupData() ? GetLookupData()->List() : nullptr);
  if (ActiveProperties()->MultiLineText()) {
    if (list) MeasureMultiLineItems(list, ASize);
    else TcxCustomComboBox::CalculatePopupSize(ASize);
    // No width is asked for here, so the popup keeps to the editor's width or its stored one, the
    // same width the items were measured for.
    ASize.cx = 0;
    return;
  }
  TcxCustomComboBox::CalculatePopupSize(ASize);
  // The inherited width can be widened for the longest item but is not made narrower.
  if (list) ASize.cx = std::max(ASize.cx, list->GetWidestItemWidth());
}

void TcxCustomImageComboBox::MeasureMultiLineItems(TcxImageComboBoxListBox* AList, TSize& ASize) {
  // The popup takes the editor's width (or its own stored one): the items are measured
  // for the list inside it, and once more without the scroll bar's width when it needs one.
  TcxCustomEditPopupWindow* popup = PopupWindow();
  TRect extent;
  popup->GetViewInfo()->GetBorderExtent(extent);
  TcxCustomImageComboBoxProperties* properties = ActiveProperties();
  const int popupWidth = properties->PopupWidth() > 0 ? properties->PopupWidth() : Width();
  // The borders are taken off to get the list's client width: a popup of 200 with 1 pixel on each
  // side leaves 198.
  const int client = popupWidth - extent.Left - extent.Right;
  const int count = properties->Items()->Count();
  // Measuring comes before the inherited calculation, so that the heights it gets from the list
  // belong to this width.
  AList->MeasureItemsFor(client);
  TSize size = ASize;
  TcxCustomComboBox::CalculatePopupSize(size);
  // The list may have at most the room above or below the editor on its screen.
  TRect bounds = GetPopupOwnerBounds();
  if (Parent()) {
    // The bounds are relative to the parent, while the work area is in screen coordinates; they
    // are shifted before the two are compared.
    const TPoint origin = Parent()->ClientToScreen(TPoint(0, 0));
    OffsetRect(bounds, origin.X, origin.Y);
  }
  const TRect work = GetDesktopWorkArea(bounds.TopLeft());
  // The larger side counts. With an editor from 500 to 521, a work area from 0 to 1040 and 1 pixel
  // borders, there are 500 above and 519 below, so 517 remain.
  const int available = std::max(bounds.Top - work.Top, work.Bottom - bounds.Bottom) - extent.Top - extent.Bottom;
  // Either too much height or too many rows brings a scroll bar. It narrows the text, which may
  // wrap into more lines, so heights and size are both worked out again.
  if (AList->GetItemsHeight(count) > available || count > properties->DropDownRows()) {
    AList->MeasureItemsFor(client - GetSystemMetrics(SM_CXVSCROLL));
    TcxCustomComboBox::CalculatePopupSize(size);
  }
  ASize = size;
}

void TcxImageComboBox::Publish(TPublisher<TcxImageComboBox>& p) {
  PublishTextEditControl(p);
  // The text shows the item of the value, which is stored instead.
  p.Prop(
       "Text", [](TcxImageComboBox* o) { return o->Text(); },
       [](TcxImageComboBox* o, const AnsiString& v) { o->SetText(v); })
      .Stored(false);
  // This is the property that carries the choice when the editor is stored; the text follows from
  // it through the items.
  p.Prop("EditValue", &TcxCustomEdit::EditValue, &TcxCustomEdit::SetEditValueProp);
}

namespace {

void InitCxImageComboBox() {
  // Registering the class with its description makes these properties available to code that looks
  // up editors in the registry.
  GetEditPropertiesRegistry()->AddClass(TcxImageComboBoxProperties::StaticClass(),
                                        LoadResString(&scxSEditImageComboBoxDescription));
}

int cxImageComboBoxExits = 0;
void DoneCxImageComboBox() { ++cxImageComboBoxExits; }

}  // namespace

BRI_REGISTER_UNIT({11, 7}, {"cxImageComboBox", &InitCxImageComboBox, &DoneCxImageComboBox});
