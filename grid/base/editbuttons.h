// The buttons that editors and grid columns show at their right edge: their settings
// (published on editors and columns), the button control placed on an editor with press
// tracking and auto-repeat, and the face painter that draws every face, classic, flat or
// themed, through a process-wide cache of painted bitmaps. The grids draw their cell
// buttons and check boxes with the same painter.
#pragma once

#include "platform/core/classes.h"
#include "platform/vcl/actnlist.h"
#include "platform/vcl/buttons.h"
#include "platform/vcl/graphics.h"

#include <vector>

class TPopupMenu;
class TTimer;
class TEditButtonControlEh;

BRI_ENUM(TEditButtonStyleEh, ebsDropDownEh, ebsEllipsisEh, ebsGlyphEh, ebsUpDownEh, ebsPlusEh, ebsMinusEh,
         ebsAltDropDownEh, ebsAltUpDownEh)

// The painter's faces; kinds 8 and above paint nothing.
enum TButtonFaceKindEh : Byte {
  bfkDropDown = 0,
  bfkEllipsis = 1,
  bfkUpDown = 2,
  bfkCheckBox = 3,
  bfkPlus = 4,
  bfkMinus = 5,
  bfkAltDropDown = 6,
  bfkAltUpDown = 7,
};

using TButtonClickEventEh = TEvent<void(TObject* Sender, bool& Handled)>;
using TButtonDownEventEh = TEvent<void(TObject* Sender, bool TopButton, bool& AutoRepeat, bool& Handled)>;

// Alt+Down, the key of drop-down buttons.
constexpr int DropDownButtonShortCut = 32808;

// Default width of flat edit buttons; set at start from the screen font.
extern int FlatButtonWidth;
inline int& FlatEditButtonWidth = FlatButtonWidth;
// One image of the system check-box bitmap.
extern int StdCheckBoxWidth;
extern int StdCheckBoxHeight;
int ComputeFlatButtonWidth();
// Flat buttons are half again as high as wide (to the nearest, ties to even).
int ButtonHeightFromWidth(int Width, bool Flat);

// ---------------------------------------------------------------------------------
// Settings of a button

class TEditButtonEh : public TCollectionItem {
  BRI_CLASS(TEditButtonEh, TCollectionItem)
 public:
  // An item of a button collection.
  explicit TEditButtonEh(TCollection* ACollection);
  // The one button of an edit control, outside any collection.
  explicit TEditButtonEh(TWinControl* AEditControl);
  ~TEditButtonEh() override;
  void Assign(TPersistent* Source) override;

  TBasicAction* Action() const;
  void SetAction(TBasicAction* Value);
  TPopupMenu* DropdownMenu() const { return dropdownMenu_; }
  void SetDropdownMenu(TPopupMenu* Value) { dropdownMenu_ = Value; }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool Value);
  TBitmap* Glyph() const { return glyph_; }
  void SetGlyph(TBitmap* Value);
  AnsiString Hint() const { return hint_; }
  void SetHint(const AnsiString& Value);
  int NumGlyphs() const { return numGlyphs_; }
  void SetNumGlyphs(int Value);
  int ShortCut() const { return shortCut_; }
  void SetShortCut(int Value) { shortCut_ = Value; }
  TEditButtonStyleEh Style() const { return style_; }
  void SetStyle(TEditButtonStyleEh Value);
  bool Visible() const { return visible_; }
  void SetVisible(bool Value);
  int Width() const { return width_; }
  void SetWidth(int Value);

  TWinControl* OwnerEdit() const { return ownerEdit_; }
  // When assigned, told of changes instead of the collection.
  TNotifyEvent ChangeNotify;
  TButtonClickEventEh OnClick;
  TButtonDownEventEh OnDown;

  // ---- The button control, its click, and the action it may follow
  // The button control for OwnerEdit: owned and parented by it.
  virtual TEditButtonControlEh* MakeButtonControl();
  virtual void PerformClick(TObject* Sender, bool& Handled);
  virtual void RefreshFromAction();
  virtual void ActionChange(TObject* Sender, bool CheckDefaults);
  virtual TClass GetActionLinkClass();

  // The value is the action's (it is not stored then).
  bool TakenFromAction() const;

  static void Publish(TPublisher<TEditButtonEh>& p);

 protected:
  bool visible_ = false;
  int shortCut_ = 0;
  void ReportChange();

 private:
  void Init();
  void DoActionChange(TObject* Sender);
  void GlyphChanged(TObject* Sender);
  TWinControl* ownerEdit_ = nullptr;
  class TEditButtonActionLinkEh* actionLink_ = nullptr;
  TPopupMenu* dropdownMenu_ = nullptr;
  TBitmap* glyph_ = nullptr;
  bool enabled_ = true;
  AnsiString hint_;
  int numGlyphs_ = 1;
  TEditButtonStyleEh style_ = ebsDropDownEh;
  int width_ = 0;
};

// A drop-down button: Alt+Down is its key.
class TDropDownEditButtonEh : public TEditButtonEh {
  BRI_CLASS(TDropDownEditButtonEh, TEditButtonEh)
 public:
  explicit TDropDownEditButtonEh(TCollection* ACollection) : TEditButtonEh(ACollection) {
    shortCut_ = DropDownButtonShortCut;
  }
  explicit TDropDownEditButtonEh(TWinControl* AEditControl) : TEditButtonEh(AEditControl) {
    shortCut_ = DropDownButtonShortCut;
  }
  static void Publish(TPublisher<TDropDownEditButtonEh>& p);
};

// A button that is shown unless told otherwise, with Alt+Down as its key.
class TVisibleEditButtonEh : public TEditButtonEh {
  BRI_CLASS(TVisibleEditButtonEh, TEditButtonEh)
 public:
  explicit TVisibleEditButtonEh(TCollection* ACollection) : TEditButtonEh(ACollection) { Defaults(); }
  explicit TVisibleEditButtonEh(TWinControl* AEditControl) : TEditButtonEh(AEditControl) { Defaults(); }
  static void Publish(TPublisher<TVisibleEditButtonEh>& p);

 private:
  void Defaults() {
    visible_ = true;
    shortCut_ = DropDownButtonShortCut;
  }
};

class TEditButtonsEh : public TCollection {
  BRI_CLASS(TEditButtonsEh, TCollection)
 public:
  TEditButtonsEh(TPersistent* AOwner, TClass ItemClass) : TCollection(ItemClass), owner_(AOwner) {}
  TPersistent* GetOwner() override { return owner_; }
  TEditButtonEh* Items(int i) const { return static_cast<TEditButtonEh*>(TCollection::Items(i)); }
  TEditButtonEh* ButtonAt(int Index) const { return Items(Index); }
  // Told of each change (with the item, or null) after the collection's own handling.
  TEvent<void(TObject* Item)> ItemChangeNotify;

 protected:
  void Update(TCollectionItem* Item) override;

 private:
  TPersistent* owner_;
};

// The link between a button and its action: a property counts as linked when the action
// is a custom action whose value equals the button's.
class TEditButtonActionLinkEh : public TActionLink {
  BRI_CLASS(TEditButtonActionLinkEh, TActionLink)
 public:
  explicit TEditButtonActionLinkEh(TObject* AClient);
  bool IsEnabledLinked() const;
  bool IsHintLinked() const;
  bool IsShortCutLinked() const;
  bool IsVisibleLinked() const;
  void SetEnabled(bool Value);
  void SetHint(const AnsiString& Value);
  void SetShortCut(int Value);
  void SetVisible(bool Value);

 private:
  TCustomAction* CustomAction() const;
  TEditButtonEh* client_;
};

// ---------------------------------------------------------------------------------
// The button control on an editor

class TEditButtonControlEh : public TSpeedButton {
  BRI_CLASS(TEditButtonControlEh, TSpeedButton)
 public:
  explicit TEditButtonControlEh(TComponent* AOwner);
  void Click() override;

  TEditButtonStyleEh Style() const { return style_; }
  void SetStyle(TEditButtonStyleEh Value);
  // Set by the owning editor; drawn hot by it while themes are off.
  bool Active() const { return active_; }
  void SetActive(bool Value);
  // Stays drawn pressed while its drop-down is open.
  bool LatchedDown() const { return latchedDown_; }
  void SetLatchedDown(bool Value);
  // 0 none, 1 the top part (or the whole button), 2 the bottom part.
  int PressedPart() const { return pressedPart_; }
  bool SuppressClick() const { return suppressClick_; }
  TTimer* RepeatTimer() const { return repeatTimer_; }

  // Fired on press and on every auto-repeat tick.
  TButtonDownEventEh OnDown;

  // Starts the repeat timer with the interval unless it runs with it already.
  void StartRepeat(unsigned Interval);
  void StopRepeat();
  void UpdatePressedPart(int X, int Y);
  void RepeatTick(TObject* Sender);

  static void Publish(TPublisher<TEditButtonControlEh>& p);

 protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void DrawCaptionText(const AnsiString& Text, UINT BiDiFlags, TButtonState State, TRect R);
  bool UpDownStyle() const { return style_ == ebsUpDownEh || style_ == ebsAltUpDownEh; }
  bool IsHot();

 private:
  TEditButtonStyleEh style_ = ebsDropDownEh;
  bool active_ = false;
  bool latchedDown_ = false;
  int pressedPart_ = 0;
  bool suppressClick_ = false;
  TTimer* repeatTimer_ = nullptr;
};

// The calculator's buttons: an edit button control with Active and Style published.
class TSpeedButtonEh : public TEditButtonControlEh {
  BRI_CLASS(TSpeedButtonEh, TEditButtonControlEh)
 public:
  explicit TSpeedButtonEh(TComponent* AOwner) : TEditButtonControlEh(AOwner) {}
  static void Publish(TPublisher<TSpeedButtonEh>& p);
};

// ---------------------------------------------------------------------------------
// Faces

// The face of a style.
TButtonFaceKindEh FaceKindOfStyle(TEditButtonStyleEh Style);

// The key of a cached face; every field takes part in equality.
struct TButtonFaceKeyEh {
  int Width = 0, Height = 0;
  TButtonFaceKindEh Kind = bfkDropDown;
  bool Flat = false, Pressed = false, Hot = false, Enabled = false, BottomHalf = false;
  Byte CheckState = 0;
  friend bool operator==(const TButtonFaceKeyEh&, const TButtonFaceKeyEh&) = default;
};
bool SameFaceKey(const TButtonFaceKeyEh& A, const TButtonFaceKeyEh& B);

// One cached face.
class TButtonBitmapInfoBitmapEh : public TObject {
  BRI_CLASS(TButtonBitmapInfoBitmapEh, TObject)
 public:
  TButtonBitmapInfoBitmapEh(const TButtonFaceKeyEh& AKey, TBitmap* ABitmap) : Key(AKey), Bitmap(ABitmap) {}
  ~TButtonBitmapInfoBitmapEh() override;
  TButtonFaceKeyEh Key;
  TBitmap* Bitmap;
};

// The painted faces, one per distinct key, never trimmed.
class TButtonsBitmapCache : public TObject {
  BRI_CLASS(TButtonsBitmapCache, TObject)
 public:
  TButtonsBitmapCache() = default;
  ~TButtonsBitmapCache() override;
  TBitmap* GetFaceBitmap(TButtonFaceKeyEh Key);
  int Count() const { return static_cast<int>(entries_.size()); }
  void Clear();

 private:
  std::vector<TButtonBitmapInfoBitmapEh*> entries_;
};

// The process's face cache (made at the unit's start).
TButtonsBitmapCache* ButtonsBitmapCache();

// Draws a face of Kind into R over the background colour. PressedPart is 0 none, 1 the
// top part (or the whole face), 2 the bottom part; CheckState 0, 1 or 2 (grayed).
void DrawEditButtonFace(TCanvas* Canvas, const TRect& R, TColor BackColor, TButtonFaceKindEh Kind, int PressedPart,
                        bool Flat, bool Hot, bool Enabled, int CheckState);
void DrawFaceOfKind(TCanvas* Canvas, TButtonFaceKindEh Kind, TRect R, bool Enabled, bool Flat, bool Hot, bool Pressed,
                    bool BottomHalf);
void DrawCheckBoxFace(HDC DC, TRect R, int CheckState, bool Enabled, bool Flat, bool Pressed, bool Hot);
void FlushButtonFaceCache();
// The check-box rectangle inside a cell.
TRect AlignCheckBoxRect(const TRect& R, TAlignment Alignment, TTextLayout Layout);

// The unit's start-up and exit (once each, counted).
void InitEditButtonsUnit();
void DoneEditButtonsUnit();
