// Speed buttons and bitmap buttons: buttons with a glyph beside their caption.
#pragma once

#include "platform/core/owned.h"
#include "platform/vcl/stdctrls.h"

BRI_ENUM(TButtonLayout, blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom)
BRI_ENUM(TButtonState, bsUp, bsDisabled, bsDown, bsExclusive)
BRI_ENUM(TButtonStyle, bsAutoDetect, bsWin31, bsNew)
BRI_ENUM(TBitBtnKind, bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry, bkIgnore, bkAll)
using TNumGlyphs = int;

// The glyph of a button: up to four images side by side (up, disabled, down, exclusive)
// with the bottom-left pixel's colour transparent, and the caption beside it.
class TButtonGlyph : public TObject {
  BRI_CLASS(TButtonGlyph, TObject)
 public:
  TButtonGlyph();
  ~TButtonGlyph() override;
  TBitmap* Glyph() const { return glyph_.get(); }
  void SetGlyph(TBitmap* v);
  TNumGlyphs NumGlyphs() const { return numGlyphs_; }
  void SetNumGlyphs(TNumGlyphs v);
  // Where the glyph and the caption go inside Client.
  void CalcButtonLayout(TCanvas* Canvas, const TRect& Client, const TPoint& Offset, const AnsiString& Caption,
                        TButtonLayout Layout, int Margin, int Spacing, TPoint& GlyphPos, TRect& TextBounds,
                        UINT BiDiFlags);
  // Draws glyph and caption; answers the caption's rectangle.
  TRect Draw(TCanvas* Canvas, const TRect& Client, const TPoint& Offset, const AnsiString& Caption,
             TButtonLayout Layout, int Margin, int Spacing, TButtonState State, bool Transparent, UINT BiDiFlags);
  TNotifyEvent OnChange;

 private:
  void GlyphChanged(TObject* Sender);
  void DrawGlyph(TCanvas* Canvas, const TPoint& Pos, TButtonState State);
  void DrawCaption(TCanvas* Canvas, TRect Bounds, const AnsiString& Caption, TButtonState State, UINT BiDiFlags);
  TOwned<TBitmap> glyph_;
  TNumGlyphs numGlyphs_ = 1;
};

class TSpeedButton : public TGraphicControl {
  BRI_CLASS(TSpeedButton, TGraphicControl)
 public:
  explicit TSpeedButton(TComponent* AOwner);
  ~TSpeedButton() override;
  void Dispatch(TMessage& Message) override;
  void Click() override;

  int GroupIndex() const { return groupIndex_; }
  void SetGroupIndex(int v);
  bool Down() const { return down_; }
  void SetDown(bool v);
  bool AllowAllUp() const { return allowAllUp_; }
  void SetAllowAllUp(bool v);
  bool Flat() const { return flat_; }
  void SetFlat(bool v);
  TBitmap* Glyph() const { return glyph_->Glyph(); }
  void SetGlyph(TBitmap* v);
  TNumGlyphs NumGlyphs() const { return glyph_->NumGlyphs(); }
  void SetNumGlyphs(TNumGlyphs v);
  TButtonLayout Layout() const { return layout_; }
  void SetLayout(TButtonLayout v);
  int Margin() const { return margin_; }
  void SetMargin(int v);
  int Spacing() const { return spacing_; }
  void SetSpacing(int v);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool v);
  TButtonState State() const { return state_; }
  bool MouseInControl() const { return mouseInControl_; }
  static void Publish(TPublisher<TSpeedButton>& p);

 protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void Loaded() override;
  void ActionChange(TObject* Sender, bool CheckDefaults) override;
  // For buttons that track parts of themselves (a pressed half released by a drag).
  void SetState(TButtonState Value) { state_ = Value; }

 private:
  void GlyphChanged(TObject* Sender);
  void UpdateExclusive();
  void CMButtonPressed(TMessage& Message);
  void CMDialogChar(TMessage& Message);
  TOwned<TButtonGlyph> glyph_;
  int groupIndex_ = 0;
  bool down_ = false;
  bool allowAllUp_ = false;
  bool flat_ = false;
  TButtonLayout layout_ = blGlyphLeft;
  int margin_ = -1;
  int spacing_ = 4;
  bool transparent_ = true;
  TButtonState state_ = bsUp;
  bool dragging_ = false;
  bool mouseInControl_ = false;
};

class TBitBtn : public TButton {
  BRI_CLASS(TBitBtn, TButton)
 public:
  explicit TBitBtn(TComponent* AOwner);
  ~TBitBtn() override;
  void Dispatch(TMessage& Message) override;
  void Click() override;

  TBitmap* Glyph() const { return glyph_->Glyph(); }
  void SetGlyph(TBitmap* v);
  TNumGlyphs NumGlyphs() const { return glyph_->NumGlyphs(); }
  void SetNumGlyphs(TNumGlyphs v);
  // Falls back to bkCustom once Default, Cancel, ModalResult or Glyph depart from the kind.
  TBitBtnKind Kind();
  void SetKind(TBitBtnKind v);
  TButtonLayout Layout() const { return layout_; }
  void SetLayout(TButtonLayout v);
  int Margin() const { return margin_; }
  void SetMargin(int v);
  int Spacing() const { return spacing_; }
  void SetSpacing(int v);
  TButtonStyle Style() const { return style_; }
  void SetStyle(TButtonStyle v) { style_ = v; }
  static void Publish(TPublisher<TBitBtn>& p);

 protected:
  void CreateParams(TCreateParams& Params) override;
  void SetButtonStyle(bool ADefault) override;
  void DrawItem(const DRAWITEMSTRUCT& Item);

 private:
  void GlyphChanged(TObject* Sender);
  TOwned<TButtonGlyph> glyph_;
  TOwned<TCanvas> canvas_;
  TBitBtnKind kind_ = bkCustom;
  TButtonLayout layout_ = blGlyphLeft;
  int margin_ = -1;
  int spacing_ = 4;
  TButtonStyle style_ = bsAutoDetect;
  bool isFocused_ = false;
  bool modifiedGlyph_ = false;
  bool settingKind_ = false;
};

// The caption, result and glyph of a bitmap button's kind.
AnsiString BitBtnCaption(TBitBtnKind Kind);
TModalResult BitBtnModalResult(TBitBtnKind Kind);
// A new two-image glyph (enabled, disabled) of our own drawing for the kind; the caller
// frees it.
TBitmap* CreateBitBtnGlyph(TBitBtnKind Kind);

void RegisterButtonsClasses();
