// The image editor: a picture kept as the raw bytes of a graphic, shown plain, centred
// or stretched, exchanged through the clipboard, files and a context menu.
#pragma once

#include "cx/editors/text/cxEdit.h"
#include "platform/core/streams.h"
#include "platform/vcl/graphics.h"
#include "platform/vcl/menus.h"

BRI_ENUM(TcxImageTransparency, gtDefault, gtOpaque, gtTransparent)
BRI_ENUM(TcxPopupMenuItem, pmiCut, pmiCopy, pmiPaste, pmiDelete, pmiLoad, pmiSave, pmiCustom)
using TcxPopupMenuItems = TSet<TcxPopupMenuItem>;

using TcxImageAssignPictureEvent = TEvent<void(TObject* Sender, TPicture* Picture)>;
using TcxImageGraphicClassEvent =
    TEvent<void(TObject* AItem, int ARecordIndex, bool APastingFromClipboard, TGraphicClass& AGraphicClass)>;
using TcxImageEditGraphicClassEvent =
    TEvent<void(TObject* Sender, bool APastingFromClipboard, TGraphicClass& AGraphicClass)>;

// A stream over a string's bytes that never writes.
class TMemoryStreamReadOnly : public TCustomMemoryStream {
  BRI_CLASS(TMemoryStreamReadOnly, TCustomMemoryStream)
 public:
  explicit TMemoryStreamReadOnly(const AnsiString& AData);
  LongInt Write(const void*, LongInt) override { return 0; }
};

// The graphic classes a picture value may hold, in registration order.
std::vector<TGraphicClass>& GetGraphicClasses();
void RegisterGraphicClass(TGraphicClass AClass);
// The glyphs of the context menu's cut, copy, paste, delete, load and save commands;
// made at start-up.
TCustomImageList* GetImagePopupMenuImages();
TGraphicClass GetGraphicClassByName(const AnsiString& AClassName);
// The class a class-name setting selects: none for an empty name, the registered class
// of that name, or ACurrent when no class has it.
TGraphicClass GraphicClassOfName(const AnsiString& AClassName, TGraphicClass ACurrent);
// The class a value loads with: the set one, else TBitmap when pasting, else none.
inline TGraphicClass LoadingGraphicClass(TGraphicClass ASet, bool APastingFromClipboard) {
  return ASet ? ASet : (APastingFromClipboard ? TBitmap::StaticClass() : nullptr);
}
// Loads a stored value (optionally behind the 8-byte graphic header) into APicture
// with a graphic of AClass, or its bitmap without one; a value that is no string, or
// that cannot be read, leaves the picture empty.
void LoadPicture(TPicture* APicture, TGraphicClass AClass, const Variant& AValue);
// The bytes the picture's graphic writes; Null for an empty picture.
Variant SavePicture(TPicture* APicture);

class TcxPopupMenuLayout : public TPersistent {
  BRI_CLASS(TcxPopupMenuLayout, TPersistent)
 public:
  TcxPopupMenuLayout() = default;
  ~TcxPopupMenuLayout() override;
  void Assign(TPersistent* Source) override;

  TcxPopupMenuItems MenuItems() const { return menuItems_; }
  void SetMenuItems(TcxPopupMenuItems Value) { menuItems_ = Value; }
  AnsiString CustomMenuItemCaption() const { return customCaption_; }
  void SetCustomMenuItemCaption(const AnsiString& Value) { customCaption_ = Value; }
  // Made on first read; nil frees it.
  TBitmap* CustomMenuItemGlyph();
  bool HasCustomMenuItemGlyph() const { return customGlyph_ != nullptr; }
  void SetCustomMenuItemGlyph(TBitmap* Value);

 private:
  TcxPopupMenuItems menuItems_{pmiCut, pmiCopy, pmiPaste, pmiDelete, pmiLoad, pmiSave};
  AnsiString customCaption_;
  TBitmap* customGlyph_ = nullptr;
};

class TcxImageViewInfo : public TcxCustomEditViewInfo {
  BRI_CLASS(TcxImageViewInfo, TcxCustomEditViewInfo)
 public:
  TcxImageViewInfo();
  ~TcxImageViewInfo() override;

  AnsiString Caption;
  bool Center = true;
  bool Stretch = false;
  bool ShowFocusRect = false;
  TPoint ScrollOffset;
  // The editor's picture, or the view info's own for cell painting.
  TPicture* Picture = nullptr;
  TPicture* OwnPicture() const { return ownPicture_; }

  void DrawContent(TcxCanvas* ACanvas) override;
  // Where the picture goes in the client rectangle.
  TRect PictureRect() const;

 private:
  TPicture* ownPicture_;
};

class TcxImageViewData : public TcxCustomEditViewData {
  BRI_CLASS(TcxImageViewData, TcxCustomEditViewData)
 public:
  // Properties of another editor are refused: this view data reads them as its own.
  TcxImageViewData(TcxCustomEditProperties* AProperties, TcxCustomEditStyle* AStyle, bool AInPlace);
  void Calculate(TcxCanvas* ACanvas, const TRect& ABounds, const TPoint& P, Byte AButton, TShiftState AShift,
                 TcxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) override;
  void PrepareDisplayText(TcxCanvas* ACanvas, const Variant& ADisplayValue, TcxCustomEditViewInfo* AViewInfo) override;
  void GetEditContentSize(TcxCanvas* ACanvas, const Variant& AEditValue, TSize& ASize) override;
};

class TcxCustomImageProperties : public TcxCustomEditProperties {
  BRI_CLASS(TcxCustomImageProperties, TcxCustomEditProperties)
 public:
  explicit TcxCustomImageProperties(TPersistent* AOwner);
  ~TcxCustomImageProperties() override;
  void Assign(TPersistent* Source) override;
  void DefineProperties(TFiler* Filer) override;

  TcxCustomEditViewDataClass GetViewDataClass() override { return EditViewDataClassOf<TcxImageViewData>(); }
  TClass GetViewInfoClass() override { return TcxImageViewInfo::StaticClass(); }
  TClass GetEditClass() override;
  bool CanValidate() override { return true; }
  bool IsRevertable() override { return true; }
  int HasTextualValue(bool) override { return 0; }
  int GetFeatureFlags() override { return TcxCustomEditProperties::GetFeatureFlags() | 2; }
  void GetDisplayText(const Variant& AEditValue, AnsiString& ADisplayText) override;
  void ValidateDisplayValue(Variant& ADisplayValue, AnsiString& AErrorText, TcxCustomEdit* AEdit,
                            bool& AError) override;

  virtual TGraphicClass GetDefaultGraphicClass();
  virtual TGraphicClass GetGraphicClass(TObject* AItem, int ARecordIndex, bool APastingFromClipboard);

  AnsiString Caption() const { return caption_; }
  void SetCaption(const AnsiString& Value);
  bool Center() const { return center_; }
  void SetCenter(bool Value);
  AnsiString CustomFilter() const { return customFilter_; }
  void SetCustomFilter(const AnsiString& Value) { customFilter_ = Value; }
  TGraphicClass GraphicClass() const { return graphicClass_; }
  void SetGraphicClass(TGraphicClass Value);
  AnsiString GraphicClassName() const;
  void SetGraphicClassName(const AnsiString& Value);
  bool IsGraphicClassNameStored() { return graphicClass_ != GetDefaultGraphicClass(); }
  TcxImageTransparency GraphicTransparency() const { return transparency_; }
  void SetGraphicTransparency(TcxImageTransparency Value);
  TcxPopupMenuLayout* PopupMenuLayout() const { return layout_; }
  void SetPopupMenuLayout(TcxPopupMenuLayout* Value) { layout_->Assign(Value); }
  bool ShowFocusRect() const { return showFocusRect_; }
  void SetShowFocusRect(bool Value);
  bool Stretch() const { return stretch_; }
  void SetStretch(bool Value);
  int DefaultContentHeight() const { return 15; }

  TcxImageAssignPictureEvent OnAssignPicture;
  TNotifyEvent OnCustomClick;
  TcxImageGraphicClassEvent OnGetGraphicClass;

 private:
  AnsiString caption_;
  bool center_ = true;
  AnsiString customFilter_;
  TGraphicClass graphicClass_;
  TcxImageTransparency transparency_ = gtDefault;
  TcxPopupMenuLayout* layout_;
  bool showFocusRect_ = true;
  bool stretch_ = false;
};

class TcxImageProperties : public TcxCustomImageProperties {
  BRI_CLASS(TcxImageProperties, TcxCustomImageProperties)
 public:
  explicit TcxImageProperties(TPersistent* AOwner) : TcxCustomImageProperties(AOwner) {}
  static void Publish(TPublisher<TcxImageProperties>& p);
};

// The context menu's commands, in the order of their items.
enum TcxImageCommand { icCut, icCopy, icPaste, icDelete, icLoad, icSave, icCustom };

class TcxCustomImage : public TcxCustomEdit {
  BRI_CLASS(TcxCustomImage, TcxCustomEdit)
 public:
  explicit TcxCustomImage(TComponent* AOwner);
  ~TcxCustomImage() override;

  TcxCustomImageProperties* ActiveProperties() {
    return static_cast<TcxCustomImageProperties*>(GetEffectiveProperties());
  }
  TPicture* Picture() const { return picture_; }
  void SetPicture(TPicture* Value) { picture_->Assign(Value); }
  TPopupMenu* ImageMenu() const { return menu_; }

  void GetEditValue(Variant& AValue) override { AValue = SavePicture(picture_); }
  void SetInternalEditValue(const Variant& Value) override;
  TClass GetPropertiesClass() override { return TcxImageProperties::StaticClass(); }
  void CopyToClipboard() override;
  void CutToClipboard() override;
  void PasteFromClipboard() override;
  void Clear() override;
  bool HasEditFocus() override { return dialogOpen_ || TcxCustomEdit::HasEditFocus(); }

  virtual bool CanPasteFromClipboard();
  virtual void DoCustomClick();
  virtual TGraphicClass GetGraphicClass(bool APastingFromClipboard);
  // Runs a command as the user's (menu and keys).
  void RunCommand(TcxImageCommand ACommand);
  void LoadFromFile();
  void SaveToFile();
  // Builds the menu on first use and refreshes its items' captions, visibility and state.
  void RefreshMenu();

  TcxImageEditGraphicClassEvent OnGetGraphicClass;
  // Where a picture larger than the client area is scrolled to.
  TPoint ScrollOffset() const { return scrollOffset_; }

 protected:
  bool HasScrollBars() override { return true; }
  void CalcScrollBarsParams() override;
  void Scroll(TScrollBarKind AScrollBarKind, TScrollCode AScrollCode, int& AScrollPos) override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(char& Key) override;
  void DoContextPopup(TPoint MousePos, bool& Handled) override;

 private:
  void PictureChanged(TObject* Sender);
  void MenuItemClick(TObject* Sender);
  TPicture* picture_;
  TPopupMenu* menu_ = nullptr;
  bool dialogOpen_ = false;
  bool settingValue_ = false;
  bool userCommand_ = false;
  bool changingTransparency_ = false;
  TPoint scrollOffset_;
};

class TcxImage : public TcxCustomImage {
  BRI_CLASS(TcxImage, TcxCustomImage)
 public:
  explicit TcxImage(TComponent* AOwner) : TcxCustomImage(AOwner) {}
  TcxImageProperties* Properties() { return static_cast<TcxImageProperties*>(TcxCustomEdit::Properties()); }
  void SetProperties(TcxImageProperties* Value) { Properties()->Assign(Value); }
  static void Publish(TPublisher<TcxImage>& p);
};
