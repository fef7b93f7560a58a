// A push button of the library's own drawing: the platform button's window, default and
// cancel handling and events, painted through the look-and-feel painters, with a glyph of
// up to four images around the caption (kept in image lists shared by glyphs of one size),
// a colour per state, hot tracking, a custom-draw hook and two drop-down kinds that pop up
// a menu under the button.
#pragma once

#include "cx/base/cxControls.h"
#include "cx/base/cxGraphics.h"
#include "cx/base/cxLookAndFeelPainters.h"
#include "cx/base/cxLookAndFeels.h"
#include "platform/vcl/buttons.h"
#include "platform/vcl/imglist.h"
#include "platform/vcl/menus.h"
#include "platform/vcl/stdctrls.h"

#include <vector>

class TcxCustomButton;

BRI_ENUM(TcxButtonKind, cxbkStandard, cxbkDropDown, cxbkDropDownButton)
using TcxButtonAssignedColors = TSet<TcxButtonState>;
using TcxButtonGetDrawParamsEvent =
    TEvent<void(TcxCustomButton* Sender, TcxButtonState AState, TColor& AColor, TFont* AFont)>;
using TcxButtonDropDownMenuPopupEvent = TEvent<void(TObject* Sender, TPopupMenu*& APopupMenu, bool& AHandled)>;

// The private message that opens the drop-down menu once the press is over.
constexpr UINT CM_DROPDOWNPOPUPMENU = 0x812C;
// The width of the arrow part of a drop-down button.
constexpr int cxDropDownButtonWidth = 15;

// Where a button's glyph and caption stand in a client area: their sizes, the layout, a
// margin and a spacing (-1: centred or spread evenly). Positions from the area's origin.
void CalcButtonGlyphAndTextPlaces(TPoint AClient, TPoint AGlyph, TPoint AText, TButtonLayout ALayout, int AMargin,
                                  int ASpacing, TPoint& AGlyphPos, TPoint& ATextPos);

// ---------------------------------------------------------------------------------
// Colours

class TcxButtonColors : public TPersistent {
  BRI_CLASS(TcxButtonColors, TPersistent)
 public:
  explicit TcxButtonColors(TcxCustomButton* AButton);

  void Assign(TPersistent* Source) override;
  TPersistent* GetOwner() override;

  TcxButtonAssignedColors AssignedColors() const { return assigned_; }
  // Only at design time; writes at run time (streaming included) change nothing.
  void SetAssignedColors(TcxButtonAssignedColors Value);
  TColor Color(TcxButtonState AState) const { return colors_[static_cast<int>(AState)]; }
  // clNone or clDefault resets the state's colour to clDefault.
  void SetColor(TcxButtonState AState, TColor Value);

  TColor Default() const { return Color(cxbsDefault); }
  void SetDefault(TColor Value) { SetColor(cxbsDefault, Value); }
  TColor Normal() const { return Color(cxbsNormal); }
  void SetNormal(TColor Value) { SetColor(cxbsNormal, Value); }
  TColor Hot() const { return Color(cxbsHot); }
  void SetHot(TColor Value) { SetColor(cxbsHot, Value); }
  TColor Pressed() const { return Color(cxbsPressed); }
  void SetPressed(TColor Value) { SetColor(cxbsPressed, Value); }
  TColor Disabled() const { return Color(cxbsDisabled); }
  void SetDisabled(TColor Value) { SetColor(cxbsDisabled, Value); }

  static void Publish(TPublisher<TcxButtonColors>& p);

 private:
  TcxCustomButton* button_;
  TcxButtonAssignedColors assigned_;
  TColor colors_[5] = {clDefault, clDefault, clDefault, clDefault, clDefault};
};

// ---------------------------------------------------------------------------------
// Shared glyph images

// An image list of one image size whose positions are handed out and given back; the
// images themselves are never removed, a free position is reused.
class TcxGlyphList : public TImageList {
  BRI_CLASS(TcxGlyphList, TImageList)
 public:
  TcxGlyphList(int AWidth, int AHeight);

  // The first free position (the list grows when none is), holding the image masked by
  // AMaskColor.
  int AddMaskedImage(TBitmap* AImage, TColor AMaskColor);
  void ReleaseImage(int AIndex);
  int UsedCount() const { return usedCount_; }

 private:
  std::vector<bool> used_;
  int usedCount_ = 0;
};

// The glyph lists of the process, one per image size.
class TcxGlyphCache : public TObject {
  BRI_CLASS(TcxGlyphCache, TObject)
 public:
  TcxGlyphCache() = default;
  ~TcxGlyphCache() override;

  // The list of that image size, made when there is none.
  TcxGlyphList* GetList(int AWidth, int AHeight);
  // Frees the list when no position of it is in use.
  void ReturnList(TcxGlyphList* AList);
  int Count() const { return lists_.Count(); }

 private:
  TList lists_;
};

// The cache while any button glyph or any of its lists lives; null otherwise.
TcxGlyphCache* ButtonGlyphCache();

// The images of one button: up, disabled, down and exclusive, built on demand from the
// glyph bitmap into the shared list of their size.
class TcxButtonGlyph : public TObject {
  BRI_CLASS(TcxButtonGlyph, TObject)
 public:
  TcxButtonGlyph();
  ~TcxButtonGlyph() override;

  TBitmap* Glyph() const { return glyph_; }
  // Copies the bitmap (null empties it); a width that is a multiple of the height sets
  // NumGlyphs (1 when more than 4 images).
  void SetGlyph(TBitmap* Value);
  int NumGlyphs() const { return numGlyphs_; }
  void SetNumGlyphs(int Value);
  TColor TransparentColor() const { return transparentColor_; }
  // The list the images are in; null before the first is built.
  TcxGlyphList* GlyphList() const { return list_; }

  // The position of the state's image in the list, built when missing; -1 for an empty
  // bitmap.
  virtual int CreateButtonGlyph(TcxButtonState AState);
  // The state's image at P; nothing for an empty bitmap.
  void DrawGlyph(TCanvas* ACanvas, TPoint P, TcxButtonState AState);

  TNotifyEvent OnChange;

 private:
  void GlyphChanged(TObject* Sender);
  void Invalidate();

  TBitmap* glyph_;
  TcxGlyphList* list_ = nullptr;
  int positions_[4] = {-1, -1, -1, -1};
  TColor transparentColor_ = clOlive;
  int numGlyphs_ = 1;
};

// ---------------------------------------------------------------------------------
// The button

class TcxCustomButton : public TButton, public IcxMouseTrackingCaller {
  BRI_CLASS(TcxCustomButton, TButton)
 public:
  explicit TcxCustomButton(TComponent* AOwner);
  void BeforeDestruction() override;
  ~TcxCustomButton() override;

  TcxButtonColors* Colors() const { return colors_; }
  void SetColors(TcxButtonColors* Value) { colors_->Assign(Value); }
  TPopupMenu* DropDownMenu() const { return dropDownMenu_; }
  void SetDropDownMenu(TPopupMenu* Value);
  TBitmap* Glyph() const { return glyph_->Glyph(); }
  void SetGlyph(TBitmap* Value);
  TcxButtonKind Kind() const { return kind_; }
  void SetKind(TcxButtonKind Value);
  TButtonLayout Layout() const { return layout_; }
  void SetLayout(TButtonLayout Value);
  TcxLookAndFeel* LookAndFeel() const { return lookAndFeel_; }
  void SetLookAndFeel(TcxLookAndFeel* Value) { lookAndFeel_->Assign(Value); }
  int Margin() const { return margin_; }
  void SetMargin(int Value);
  int NumGlyphs() const { return glyph_->NumGlyphs(); }
  void SetNumGlyphs(int Value);
  TPopupAlignment PopupAlignment() const { return popupAlignment_; }
  void SetPopupAlignment(TPopupAlignment Value) { popupAlignment_ = Value; }
  // The context menu: a TPopupMenu or a component offering IcxPopupMenuSource; anything
  // else reads back null.
  TComponent* PopupMenu() const { return popupMenu_; }
  void SetPopupMenu(TComponent* Value);
  int Spacing() const { return spacing_; }
  void SetSpacing(int Value);
  bool UseSystemPaint() const { return useSystemPaint_; }
  void SetUseSystemPaint(bool Value) { useSystemPaint_ = Value; }

  TcxButtonDropDownMenuPopupEvent OnDropDownMenuPopup;
  TcxButtonGetDrawParamsEvent OnGetDrawParams;

  // State seen by the drawing.
  bool MenuVisible() const { return menuVisible_; }
  bool IsHot() const { return mouseInControl_; }
  bool ArrowPartPressed() const { return arrowPressed_; }
  TcxButtonGlyph* ButtonGlyph() const { return glyph_; }
  // The state the button is drawn in now.
  TcxButtonState DrawState() const { return lastState_; }

  void Click() override;
  void Dispatch(TMessage& Message) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  HPALETTE GetPalette() override;

  // IcxMouseTrackingCaller
  void TrackedMouseLeave() override;

 protected:
  virtual bool DoOnDropDownMenuPopup(TPopupMenu*& APopupMenu);
  virtual bool DoShowPopupMenu(TComponent* AMenu, int X, int Y);
  virtual TClass GetGlyphClass() { return TcxButtonGlyph::StaticClass(); }
  virtual TcxCustomLookAndFeelPainterClass GetPainterClass();
  // While false the button draws itself.
  virtual bool PaintsNatively() { return false; }

  void CreateHandle() override;
  void CreateParams(TCreateParams& Params) override;
  void SetButtonStyle(bool ADefault) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void DoContextPopup(TPoint MousePos, bool& Handled) override;
  void ActionChange(TObject* Sender, bool CheckDefaults) override;

 private:
  void DrawItem(const DRAWITEMSTRUCT& AItem);
  void DrawGlyphAndCaption(const TRect& ABounds, TPoint AOffset, TcxButtonState AState, UINT ADirectionFlags);
  void DropDown();
  void DoDropDownMenu();
  bool HotTrackAllowed();
  bool CursorOverButton();
  void MouseEnterButton();
  void MouseLeaveButton();
  void LookAndFeelChanged(TcxLookAndFeel* Sender, TcxLookAndFeelValues AChangedValues);
  void GlyphChanged(TObject* Sender);
  void WMContextMenu(TMessage& Message);

  TcxButtonGlyph* glyph_;
  TcxButtonColors* colors_ = nullptr;
  TControlCanvas* controlCanvas_ = nullptr;
  TcxCanvas* canvas_ = nullptr;
  TcxLookAndFeel* lookAndFeel_ = nullptr;
  TPopupMenu* dropDownMenu_ = nullptr;
  TComponent* popupMenu_ = nullptr;
  TcxButtonKind kind_ = cxbkStandard;
  TButtonLayout layout_ = blGlyphLeft;
  int margin_ = -1;
  int spacing_ = 4;
  TPopupAlignment popupAlignment_ = paLeft;
  bool useSystemPaint_ = false;

  bool pressedForDrawing_ = false;
  bool defaultForDrawing_ = false;
  bool arrowPressed_ = false;
  bool defaultStyle_ = false;
  bool clickPending_ = false;
  bool menuVisible_ = false;
  bool mouseInControl_ = false;
  TcxButtonState lastState_ = cxbsNormal;
};

class TcxButton : public TcxCustomButton {
  BRI_CLASS(TcxButton, TcxCustomButton)
 public:
  explicit TcxButton(TComponent* AOwner) : TcxCustomButton(AOwner) {}
  static void Publish(TPublisher<TcxButton>& p);
};
