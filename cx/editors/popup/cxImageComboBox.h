// The image combo box: a fixed-list combo box whose items carry a value, a description
// and an image; the edit value is the chosen item's value.
#pragma once

#include "cx/editors/text/cxDropDownEdit.h"
#include "platform/vcl/imglist.h"

BRI_ENUM(TcxImageAlign, iaLeft, iaRight)

class TcxCustomImageComboBoxProperties;

// One choice of the list. The value is what the editor stores, while description and image are
// what it shows for that value.
class TcxImageComboBoxItem : public TCollectionItem {
  BRI_CLASS(TcxImageComboBoxItem, TCollectionItem)
 public:
  explicit TcxImageComboBoxItem(TCollection* ACollection);
  void Assign(TPersistent* Source) override;

  AnsiString Description() const { return description_; }
  void SetDescription(const AnsiString& Value);
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int Value);
  int Tag() const { return tag_; }
  // The tag has no influence on what is shown, so setting it sends no change notification.
  void SetTag(int Value) { tag_ = Value; }
  Variant Value() const { return value_; }
  void SetValue(const Variant& Value);

  static void Publish(TPublisher<TcxImageComboBoxItem>& p);

 private:
  AnsiString description_;
  // -1 means no image: the drawing code skips an index outside the image list.
  int imageIndex_ = -1;
  int tag_ = 0;
  // Starts as Null rather than empty, which is the state that Publish leaves unstored.
  Variant value_ = Null();
};

// The owner matters here: new items look through it for the images, and Update reports changes to
// it.
class TcxImageComboBoxItems : public TOwnedCollection {
  BRI_CLASS(TcxImageComboBoxItems, TOwnedCollection)
 public:
  explicit TcxImageComboBoxItems(TPersistent* AOwner) : TOwnedCollection(AOwner, TcxImageComboBoxItem::StaticClass()) {}
  // The cast holds because the constructor fixes the item class for the collection. The index has
  // to be in range; callers check it first.
  TcxImageComboBoxItem* Items(int Index) { return static_cast<TcxImageComboBoxItem*>(TCollection::Items(Index)); }
  TcxImageComboBoxItem* Add() { return static_cast<TcxImageComboBoxItem*>(TCollection::Add()); }

 protected:
  void Update(TCollectionItem* Item) override;
};

// Presents the items of the properties to the drop-down. Keys are positions in the item
// collection, with -1 for none, and nothing is copied, so texts and count follow the items as they
// change.
class TcxImageComboBoxLookupData : public TcxComboBoxLookupData {
  BRI_CLASS(TcxImageComboBoxLookupData, TcxComboBoxLookupData)
 public:
  explicit TcxImageComboBoxLookupData(TPersistent* AOwner) : TcxComboBoxLookupData(AOwner) {}
  TClass GetListBoxClass() override;
  int GetItemCount() override;
  AnsiString GetItemText(int AIndex) override;
  // The list follows the editor's value, not its text.
  void SyncWithEditText() override;

 private:
  TcxCustomImageComboBoxProperties* ImageProperties() const;
};

// Draws and measures the drop-down's rows. Heights of multi-line items depend on the width their
// text wraps in, so the list remembers the width last measured for and measures again when the
// client width moves away from it.
class TcxImageComboBoxListBox : public TcxComboBoxListBox {
  BRI_CLASS(TcxImageComboBoxListBox, TcxComboBoxListBox)
 public:
  explicit TcxImageComboBoxListBox(TComponent* AOwner) : TcxComboBoxListBox(AOwner) {}
  int GetItemHeight(int AIndex) override;
  // Items differ in height: the first ACount added up.
  int GetItemsHeight(int ACount) override;
  // Returns true once the item is drawn, by the base class or here; false means the index or the
  // properties did not fit.
  bool DoDrawItem(int AIndex, const TRect& ARect, TOwnerDrawState AState) override;
  // The widest item: image, gap and description.
  int GetWidestItemWidth();
  // Multi-line items measured again for a client width of the list: their texts wrap in it.
  void MeasureItemsFor(int AClientWidth);
  // The client width the item heights stand for; -1 before any measuring.
  int MeasuredWidth() const { return measuredWidth_; }

 protected:
  // The vertical scroll bar came or went (or the popup was sized): the text width changed.
  void Resize() override;

 private:
  TcxCustomImageComboBoxProperties* ImageProperties();
  TCustomImageList* ListImages();
  bool MultiLine();
  // GetItemHeight uses this in place of the real client width as soon as it is 0 or more.
  int measuredWidth_ = -1;
  // Set while MeasureItemsFor sends heights to the list, so that a Resize caused by them returns
  // without measuring again.
  bool measuring_ = false;
};

// Holds what is needed to paint the edit area. Calculate fills it in, and DrawContent then paints
// from these fields without asking the properties.
class TcxImageComboBoxViewInfo : public TcxCustomTextEditViewInfo {
  BRI_CLASS(TcxImageComboBoxViewInfo, TcxCustomTextEditViewInfo)
 public:
  TcxImageComboBoxViewInfo() = default;
  TcxImageAlign ImageAlign = iaLeft;
  // Borrowed from the properties and not freed here; null means that no image is drawn and no room
  // is kept for one.
  TCustomImageList* Images = nullptr;
  int ImageIndex = -1;
  TRect ImageRect;
  bool ShowDescriptions = true;
  void DrawContent(TcxCanvas* ACanvas) override;
};

// Works out the layout of the edit area, both for a live editor and for properties drawn without
// one. The constructor checks the class of the properties, which is what allows the plain casts in
// the methods.
class TcxImageComboBoxViewData : public TcxCustomDropDownEditViewData {
  BRI_CLASS(TcxImageComboBoxViewData, TcxCustomDropDownEditViewData)
 public:
  // Properties of another editor are refused: this view data reads them as its own.
  TcxImageComboBoxViewData(TcxCustomEditProperties* AProperties, TcxCustomEditStyle* AStyle, bool AInPlace);
  void Calculate(TcxCanvas* ACanvas, const TRect& ABounds, const TPoint& P, Byte AButton, TShiftState AShift,
                 TcxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) override;
  void PrepareDisplayText(TcxCanvas* ACanvas, const Variant& ADisplayValue, TcxCustomEditViewInfo* AViewInfo) override;
  void GetEditContentSize(TcxCanvas* ACanvas, const Variant& AEditValue, TSize& ASize) override;
};

// Holds the settings and items shared by the editor, its list and its view data. It owns the items
// and the two change links but not the image lists, which may be destroyed before it. The setters
// compare first and call Changed only for a real difference.
class TcxCustomImageComboBoxProperties : public TcxCustomComboBoxProperties {
  BRI_CLASS(TcxCustomImageComboBoxProperties, TcxCustomComboBoxProperties)
 public:
  explicit TcxCustomImageComboBoxProperties(TPersistent* AOwner);
  ~TcxCustomImageComboBoxProperties() override;
  void Assign(TPersistent* Source) override;
  void FreeNotification(TComponent* AComponent) override;

  TClass GetEditClass() override;
  // This override and the two after it name the classes that work together with these properties;
  // each of them expects properties of this class.
  TClass GetLookupDataClass() override { return TcxImageComboBoxLookupData::StaticClass(); }
  TClass GetViewInfoClass() override { return TcxImageComboBoxViewInfo::StaticClass(); }
  TcxCustomEditViewDataClass GetViewDataClass() override { return EditViewDataClassOf<TcxImageComboBoxViewData>(); }
  // Visible descriptions add the 32 bit to either base: 396 becomes 428 and 412 becomes 444.
  int GetFeatureFlags() override { return (Buttons()->Count() > 0 ? 412 : 396) | (showDescriptions_ ? 32 : 0); }
  void GetDisplayText(const Variant& AEditValue, AnsiString& ADisplayText) override;
  void PrepareDisplayValue(const Variant& AEditValue, Variant& ADisplayValue, bool AEditFocused) override;
  // A value without an item is accepted too, because it can still be shown through the default
  // description and default image.
  bool IsEditValueValid(const Variant&) override { return true; }
  bool FindLookupText(const AnsiString& AText) override;

  // The first item whose Value equals AValue; -1 for none.
  int ItemIndexOfValue(const Variant& AValue);
  // The text and image a value shows.
  void GetImageComboBoxDisplayValue(const Variant& AEditValue, AnsiString& AText, int& AImageIndex);

  AnsiString DefaultDescription() const { return defaultDescription_; }
  void SetDefaultDescription(const AnsiString& Value);
  int DefaultImageIndex() const { return defaultImageIndex_; }
  void SetDefaultImageIndex(int Value);
  TcxImageAlign ImageAlign() const { return imageAlign_; }
  void SetImageAlign(TcxImageAlign Value);
  TCustomImageList* Images() const { return images_; }
  void SetImages(TCustomImageList* Value);
  TcxImageComboBoxItems* Items() const { return items_; }
  // Copies into the own collection; the caller keeps the one passed in.
  void SetItems(TcxImageComboBoxItems* Value) { items_->Assign(Value); }
  TCustomImageList* LargeImages() const { return largeImages_; }
  void SetLargeImages(TCustomImageList* Value);
  bool MultiLineText() const { return multiLineText_; }
  void SetMultiLineText(bool Value);
  bool ShowDescriptions() const { return showDescriptions_; }
  void SetShowDescriptions(bool Value);

 private:
  void ImagesChanged(TObject*) { Changed(); }
  // AField must be images_ or largeImages_ itself, not a copy of the pointer, since its address
  // decides which setting is changed. ALink has to be the link belonging to that field.
  void ChangeImageList(TCustomImageList*& AField, TChangeLink* ALink, TCustomImageList* AValue);
  AnsiString defaultDescription_;
  int defaultImageIndex_ = -1;
  TcxImageAlign imageAlign_ = iaLeft;
  // Not owned. FreeNotification sets the pointer to null when the list is destroyed elsewhere.
  TCustomImageList* images_ = nullptr;
  TCustomImageList* largeImages_ = nullptr;
  // Created by the constructor and freed by the destructor. There is one for each setting, so that
  // the same list can be registered for both and released from one.
  TChangeLink* imagesLink_;
  TChangeLink* largeImagesLink_;
  TcxImageComboBoxItems* items_;
  bool multiLineText_ = false;
  bool showDescriptions_ = true;
};

// Adds nothing but the published properties; the behaviour is all in the base class.
class TcxImageComboBoxProperties : public TcxCustomImageComboBoxProperties {
  BRI_CLASS(TcxImageComboBoxProperties, TcxCustomImageComboBoxProperties)
 public:
  explicit TcxImageComboBoxProperties(TPersistent* AOwner) : TcxCustomImageComboBoxProperties(AOwner) {}
  static void Publish(TPublisher<TcxImageComboBoxProperties>& p);
};

// Converts between the list's current key and the edit value, and sizes the popup to fit the
// items.
class TcxCustomImageComboBox : public TcxCustomComboBox {
  BRI_CLASS(TcxCustomImageComboBox, TcxCustomComboBox)
 public:
  explicit TcxCustomImageComboBox(TComponent* AOwner) : TcxCustomComboBox(AOwner) {}
  TcxCustomImageComboBoxProperties* ActiveProperties() {
    // The cast is unchecked, so the effective properties must be of this class. The lookup data
    // and list box use a checked cast instead and handle null.
    return static_cast<TcxCustomImageComboBoxProperties*>(GetEffectiveProperties());
  }
  void LookupKeyToEditValue(const Variant& AKey, Variant& AEditValue) override;
  void DisplayValueToEditValue(const Variant& ADisplayValue, Variant& AEditValue, AnsiString& AErrorText) override;
  void ResetDisplayFromEditValue() override;
  // Wide enough for the widest item; multi-line items take the editor's width.
  void CalculatePopupSize(TSize& ASize) override;
  TClass GetPropertiesClass() override { return TcxImageComboBoxProperties::StaticClass(); }
  // Control characters below 32, such as Enter with 13, are refused. The cast keeps letters above
  // 127: where char is signed, 0xE9 would be -23 and fail, but as unsigned it is 233.
  bool IsValidChar(char AChar) override { return static_cast<unsigned char>(AChar) >= 32; }

 private:
  // Measures AList for the popup's client width and leaves the resulting size in ASize. It expects
  // a list that is not null.
  void MeasureMultiLineItems(TcxImageComboBoxListBox* AList, TSize& ASize);
};

// The editor class for use on forms. It narrows Properties to the published class and leaves the
// work to its base.
class TcxImageComboBox : public TcxCustomImageComboBox {
  BRI_CLASS(TcxImageComboBox, TcxCustomImageComboBox)
 public:
  explicit TcxImageComboBox(TComponent* AOwner) : TcxCustomImageComboBox(AOwner) {}
  TcxImageComboBoxProperties* Properties() {
    return static_cast<TcxImageComboBoxProperties*>(TcxCustomEdit::Properties());
  }
  TcxImageComboBoxProperties* GetProperties() { return Properties(); }
  // Copies the settings, so two editors given the same properties do not share them afterwards.
  void SetProperties(TcxImageComboBoxProperties* Value) { Properties()->Assign(Value); }
  static void Publish(TPublisher<TcxImageComboBox>& p);
};
