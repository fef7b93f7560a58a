// The BLOB editor: raw bytes or long text shown in one line as an icon or a short text,
// edited as memo text or a picture in a popup with OK and Cancel (or Close) buttons.
#pragma once

#include "cx/editors/popup/cxButtons.h"
#include "cx/editors/popup/cxImage.h"
#include "cx/editors/text/cxDropDownEdit.h"
#include "cx/editors/text/cxEditPopup.h"
#include "cx/editors/text/cxMemo.h"

// Ties together a drop-down editor whose properties decide, by kind and paint style, how a value
// is drawn and what its popup holds. For display, the view data works from the properties and
// fills a view info, which draws the icon or text. For editing, the edit builds a popup with a
// memo or picture control and buttons; those controls point back to the edit, which maps their
// keys to save or cancel and closes the popup. The kind starts as bekAuto and has to be resolved
// before a choice between memo and picture can rest on it.
BRI_ENUM(TcxBlobEditKind, bekAuto, bekMemo, bekPict, bekOle, bekBlob)
BRI_ENUM(TcxBlobPaintStyle, bpsDefault, bpsIcon, bpsText)

class TcxCustomBlobEditProperties;

// The eight icons of the kinds of data, empty and filled (blob, memo, picture, OLE);
// made at start-up.
TCustomImageList* GetBlobEditImages();
class TcxCustomBlobEdit;

// The text a value shows by the kind and paint style; AFull gives a memo's whole text.
AnsiString GetBlobText(const Variant& AValue, TcxCustomBlobEditProperties* AProperties, bool AFull);

// The popup: a character that opened it may replace the memo's text.
class TcxBlobEditPopupWindow : public TcxPopupEditPopupWindow {
  BRI_CLASS(TcxBlobEditPopupWindow, TcxPopupEditPopupWindow)
 public:
  explicit TcxBlobEditPopupWindow(TControl* AOwnerControl) : TcxPopupEditPopupWindow(AOwnerControl) {}
  explicit TcxBlobEditPopupWindow(TComponent* AOwnerControl) : TcxPopupEditPopupWindow(AOwnerControl) {}
  void SendCharToFocused(char AChar) override;
};

class TcxBlobEditViewInfo : public TcxCustomTextEditViewInfo {
  BRI_CLASS(TcxBlobEditViewInfo, TcxCustomTextEditViewInfo)
 public:
  TcxBlobEditViewInfo() = default;
  // The eight icons of GetBlobEditImages have the indexes 0 to 7, so -1 lies outside them and a
  // fresh view info starts with no icon.
  int IconIndex = -1;
  TRect IconRect;
  void DrawContent(TcxCanvas* ACanvas) override;
  // Reports code 0 and no object for every point. AHitObject is written each time, so the caller's
  // variable never keeps an old pointer.
  int GetHitInfo(const TPoint&, TObject*& AHitObject) override {
    AHitObject = nullptr;
    return 0;
  }
  // Overridden because this class adds IconRect, which has to shift by the same DX and DY as the
  // rectangles of the base. A rectangle added here later needs the same shift.
  void MoveRects(int DX, int DY) override;
};

class TcxBlobEditViewData : public TcxCustomDropDownEditViewData {
  BRI_CLASS(TcxBlobEditViewData, TcxCustomDropDownEditViewData)
 public:
  // Properties of another editor are refused: this view data reads them as its own.
  TcxBlobEditViewData(TcxCustomEditProperties* AProperties, TcxCustomEditStyle* AStyle, bool AInPlace);
  void Calculate(TcxCanvas* ACanvas, const TRect& ABounds, const TPoint& P, Byte AButton, TShiftState AShift,
                 TcxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) override;
  void PrepareDisplayText(TcxCanvas* ACanvas, const Variant& ADisplayValue, TcxCustomEditViewInfo* AViewInfo) override;
};

class TcxCustomBlobEditProperties : public TcxCustomPopupEditProperties {
  BRI_CLASS(TcxCustomBlobEditProperties, TcxCustomPopupEditProperties)
 public:
  explicit TcxCustomBlobEditProperties(TPersistent* AOwner);
  void Assign(TPersistent* Source) override;
  void DefineProperties(TFiler* Filer) override;

  // Declared without a body because TcxCustomBlobEdit is only forward declared at this point; its
  // class can be named only after its full definition. The view data and view info classes above
  // are complete, so the next two methods can be written in place.
  TClass GetEditClass() override;
  TcxCustomEditViewDataClass GetViewDataClass() override { return EditViewDataClassOf<TcxBlobEditViewData>(); }
  TClass GetViewInfoClass() override { return TcxBlobEditViewInfo::StaticClass(); }
  // The value cannot be typed into in place, so a click goes straight to the popup.
  bool OpensPopupOnClick() override { return true; }
  TClass GetPopupWindowClass() override { return TcxBlobEditPopupWindow::StaticClass(); }
  int GetDisplayFormatOptions() override { return 0; }
  // Any value passes, empty or null included: the data may be text, raw bytes or a picture, so
  // there is no one format to check it against.
  bool IsEditValueValid(const Variant&) override { return true; }
  int GetFeatureFlags() override { return Buttons()->Count() > 0 ? 16 : 0; }
  int HasTextualValue(bool) override;
  void GetDisplayText(const Variant& AEditValue, AnsiString& ADisplayText) override;
  bool AreDisplayValuesEqual(const Variant& AValue1, const Variant& AValue2) override;

  virtual TGraphicClass GetDefaultPictureGraphicClass();
  TGraphicClass GetPictureGraphicClass(TObject* AItem, int ARecordIndex, bool APastingFromClipboard);
  // bekAuto becomes the provider's BLOB kind (bekBlob without one) and stays.
  TcxBlobEditKind ResolveBlobEditKind();

  bool AlwaysSaveData() const { return alwaysSaveData_; }
  // Like the other setters written out here, this only stores the value. No change notice goes
  // out, so the call by itself repaints and rebuilds nothing; the setters declared without a body
  // are the ones with more to do.
  void SetAlwaysSaveData(bool Value) { alwaysSaveData_ = Value; }
  // Returns the stored kind as it is, which can still be bekAuto. Code that has to choose between
  // memo and picture needs ResolveBlobEditKind instead.
  TcxBlobEditKind BlobEditKind() const { return kind_; }
  void SetBlobEditKind(TcxBlobEditKind Value);
  TcxBlobPaintStyle BlobPaintStyle() const { return paintStyle_; }
  void SetBlobPaintStyle(TcxBlobPaintStyle Value);
  bool MemoAutoReplace() const { return memoAutoReplace_; }
  void SetMemoAutoReplace(bool Value) { memoAutoReplace_ = Value; }
  TEditCharCase MemoCharCase() const { return memoCharCase_; }
  void SetMemoCharCase(TEditCharCase Value) { memoCharCase_ = Value; }
  int MemoMaxLength() const { return memoMaxLength_; }
  void SetMemoMaxLength(int Value) { memoMaxLength_ = Value; }
  bool MemoOEMConvert() const { return memoOEMConvert_; }
  void SetMemoOEMConvert(bool Value) { memoOEMConvert_ = Value; }
  TScrollStyle MemoScrollBars() const { return memoScrollBars_; }
  void SetMemoScrollBars(TScrollStyle Value) { memoScrollBars_ = Value; }
  bool MemoWantReturns() const { return memoWantReturns_; }
  void SetMemoWantReturns(bool Value) { memoWantReturns_ = Value; }
  bool MemoWantTabs() const { return memoWantTabs_; }
  void SetMemoWantTabs(bool Value) { memoWantTabs_ = Value; }
  bool MemoWordWrap() const { return memoWordWrap_; }
  void SetMemoWordWrap(bool Value) { memoWordWrap_ = Value; }
  bool PictureAutoSize() const { return pictureAutoSize_; }
  void SetPictureAutoSize(bool Value) { pictureAutoSize_ = Value; }
  AnsiString PictureFilter() const { return pictureFilter_; }
  void SetPictureFilter(const AnsiString& Value) { pictureFilter_ = Value; }
  TGraphicClass PictureGraphicClass() const { return pictureClass_; }
  void SetPictureGraphicClass(TGraphicClass Value);
  AnsiString PictureGraphicClassName() const;
  void SetPictureGraphicClassName(const AnsiString& Value);
  TcxImageTransparency PictureTransparency() const { return pictureTransparency_; }
  void SetPictureTransparency(TcxImageTransparency Value) { pictureTransparency_ = Value; }
  bool ShowExPopupItems() const { return showExPopupItems_; }
  void SetShowExPopupItems(bool Value) { showExPopupItems_ = Value; }
  bool ShowPicturePopup() const { return showPicturePopup_; }
  void SetShowPicturePopup(bool Value) { showPicturePopup_ = Value; }

  TcxImageAssignPictureEvent OnAssignPicture;
  TcxImageGraphicClassEvent OnGetGraphicClass;

 private:
  bool alwaysSaveData_ = true;
  TcxBlobEditKind kind_ = bekAuto;
  // A new editor starts with the icon, not with bpsDefault, so code that looks for bpsDefault does
  // not meet it until someone sets it.
  TcxBlobPaintStyle paintStyle_ = bpsIcon;
  bool memoAutoReplace_ = false;
  TEditCharCase memoCharCase_ = ecNormal;
  // As with MaxLength in the platform's edit controls, 0 sets no limit.
  int memoMaxLength_ = 0;
  bool memoOEMConvert_ = false;
  TScrollStyle memoScrollBars_ = ssNone;
  // As in a VCL memo, true lets Enter add a line to the text instead of leaving the key to its
  // surroundings; the next field does the same for Tab.
  bool memoWantReturns_ = true;
  bool memoWantTabs_ = true;
  bool memoWordWrap_ = true;
  bool pictureAutoSize_ = true;
  AnsiString pictureFilter_;
  TGraphicClass pictureClass_;
  TcxImageTransparency pictureTransparency_ = gtDefault;
  bool showExPopupItems_ = true;
  bool showPicturePopup_ = true;
};

// Adds no state of its own. It publishes what the custom base holds, so that another descendant of
// the base can publish a different choice. TcxCustomBlobEdit names this class in
// GetPropertiesClass.
class TcxBlobEditProperties : public TcxCustomBlobEditProperties {
  BRI_CLASS(TcxBlobEditProperties, TcxCustomBlobEditProperties)
 public:
  explicit TcxBlobEditProperties(TPersistent* AOwner) : TcxCustomBlobEditProperties(AOwner) {}
  static void Publish(TPublisher<TcxBlobEditProperties>& p);
};

// The popup editors: they answer the popup's keys before their own handling.
class TcxPopupMemo : public TcxMemo {
  BRI_CLASS(TcxPopupMemo, TcxMemo)
 public:
  explicit TcxPopupMemo(TComponent* AOwner) : TcxMemo(AOwner) {}
  // Starts null and is set from outside after construction. The key handling needs it to reach
  // PopupKeyResult and ClosePopupWith, so a memo made elsewhere has no popup to answer to until it
  // is set.
  TcxCustomBlobEdit* BlobEdit = nullptr;
  void HandleKeyDown(Word& Key, TShiftState Shift) override;
};

class TcxPopupImage : public TcxImage {
  BRI_CLASS(TcxPopupImage, TcxImage)
 public:
  explicit TcxPopupImage(TComponent* AOwner) : TcxImage(AOwner) {}
  TcxCustomBlobEdit* BlobEdit = nullptr;
  // Has the same shape as GetPictureGraphicClass of the blob edit, so that a pasted or loaded
  // picture in the popup can follow the edit's choice of class.
  TGraphicClass GetGraphicClass(bool APastingFromClipboard) override;
  void HandleKeyDown(Word& Key, TShiftState Shift) override;
};

class TcxCustomBlobEdit : public TcxCustomPopupEdit {
  BRI_CLASS(TcxCustomBlobEdit, TcxCustomPopupEdit)
 public:
  explicit TcxCustomBlobEdit(TComponent* AOwner);
  // BeforeDestruction has to be started here, while this class is still whole: from the destructor
  // of a base class the virtual call would no longer reach the override below.
  ~TcxCustomBlobEdit() override { BeforeDestructionOnce(); }
  void BeforeDestruction() override;
  // The cast is not checked at run time. It holds because GetPropertiesClass names a descendant of
  // TcxCustomBlobEditProperties, and a descendant that overrides it must stay within that family.
  // The same goes for Properties.
  TcxCustomBlobEditProperties* ActiveProperties() {
    return static_cast<TcxCustomBlobEditProperties*>(GetEffectiveProperties());
  }
  TcxCustomBlobEditProperties* Properties() {
    return static_cast<TcxCustomBlobEditProperties*>(TcxCustomEdit::Properties());
  }

  TcxPopupMemo* PopupMemo() const { return memo_; }
  TcxPopupImage* PopupImage() const { return image_; }
  TcxButton* OKButton() const { return okButton_; }
  TcxButton* CancelButton() const { return cancelButton_; }
  TcxCustomEdit* PopupEditor() const;
  // The popup's answer to a key of a popup editor: 1 save, 2 cancel, 0 none.
  int PopupKeyResult(Word AKey, TShiftState AShift, bool APicture);
  void ClosePopupWith(TModalResult AResult);
  // A typed character replaces the memo's text when MemoAutoReplace asks it.
  bool ReplaceMemoText(char AChar);

  // Forms a pair with DestroyPopupControls. A descendant that adds controls in one has to take
  // them down in the other.
  virtual void CreatePopupControls();
  virtual void DestroyPopupControls();
  // Overwrites whatever CanEdit held, so an edit that cannot be modified also refuses changes
  // inside its popup, though its contents can still be looked at.
  virtual void PopupEditorEditing(TObject* /*Sender*/, bool& CanEdit) { CanEdit = CanModify(); }

  void DoInitPopup() override;
  void InitializePopup() override;
  void CalculatePopupSize(TSize& ASize) override;
  TWinControl* GetPopupFocusedControl() override;
  void AfterPopupClosed(TObject* Sender) override;
  void GetDisplayText(AnsiString& AText) override;
  // The value is drawn, never typed into in place: the inner edit stays out of sight.
  bool IsLeftAlignedOnEditing() override { return false; }
  TClass GetPropertiesClass() override { return TcxBlobEditProperties::StaticClass(); }
  TGraphicClass GetPictureGraphicClass(bool APastingFromClipboard);

 protected:
  // The open popup's memo and buttons follow the editor's font and colour.
  void WndProc(TMessage& Message) override;

 private:
  bool CanChangeValue();
  void PopupEditorChanged(TObject* Sender);
  void ButtonClick(TObject* Sender);
  void PlaceButtons();
  // This pointer and the next three start null, and the accessors above return them unchecked, so
  // a caller must be ready for null when the popup has no such control.
  TcxPopupMemo* memo_ = nullptr;
  TcxPopupImage* image_ = nullptr;
  TcxButton* cancelButton_ = nullptr;
  TcxButton* okButton_ = nullptr;
  bool popupEditorChanged_ = false;
  int buttonWidth_ = 0;
  int buttonHeight_ = 0;
};
