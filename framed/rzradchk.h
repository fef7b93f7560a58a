// Check boxes and radio buttons: a 13 x 13 glyph beside the caption, from custom images,
// the visual style, the library's own pixel painters (hot-tracking look) or the classic
// frame-control drawing; states, keyboard handling and frame-controller support.
#pragma once

#include "framed/rzbutton.h"
#include "framed/rzframing.h"
#include "platform/vcl/actnlist.h"
#include "platform/vcl/stdctrls.h"

class TCustomImageList;
class TChangeLink;

BRI_ENUM(TRzButtonHotTrackStyle, htsInterior, htsFrame)

// Points Field at a new image list: leaves the old one's change notifications, joins the
// new one's and asks for its free notification. False when it is the same list.
bool RelinkImageList(TComponent* Client, TCustomImageList*& Field, TCustomImageList* Value, TChangeLink* Link);

// Looks of a glyph in the hot-tracking style.
constexpr int glNormal = 0, glPressed = 1, glHot = 2, glDisabled = 3;

// The check box glyph of the hot-tracking look into Rect (13 x 13).
void PaintCheckGlyph(TCanvas* Canvas, const TRect& Rect, TCheckBoxState State, int Look, bool Focused,
                     TRzButtonHotTrackStyle HotTrackStyle, TColor FrameColor, TColor MarkColor, TColor FillColor,
                     TColor FocusColor, TColor DisabledColor, TColor Light, TColor Dark, bool ReadOnly,
                     bool ReadOnlyColorOnFocus, TColor ReadOnlyColor);
// The round glyph of the hot-tracking look; the pixels outside the circle take CornerColor
// when Transparent, else Color.
void PaintRadioGlyph(TCanvas* Canvas, const TRect& Rect, bool Checked, int Look, bool Focused,
                     TRzButtonHotTrackStyle HotTrackStyle, TColor FrameColor, TColor DotColor, TColor FillColor,
                     TColor FocusColor, TColor DisabledColor, TColor Light, TColor Dark, TColor Color, bool Transparent,
                     TColor CornerColor, bool ReadOnly, bool ReadOnlyColorOnFocus, TColor ReadOnlyColor);

class TRzCustomGlyphButton : public TRzStateColors<TRzCustomButton>,
                             public IFrameControllerClient,
                             public TRzAboutProperty {
  BRI_CLASS(TRzCustomGlyphButton, TRzCustomButton)
 public:
  explicit TRzCustomGlyphButton(TComponent* AOwner);
  ~TRzCustomGlyphButton() override;
  void Dispatch(TMessage& Message) override;
  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void DefineProperties(TFiler* Filer) override;
  void FrameControllerChanged() override;

  // taRightJustify puts the glyph left of the caption (left-to-right reading),
  // taLeftJustify at the right edge.
  TAlignment Alignment() const { return alignment_; }
  virtual void SetAlignment(TAlignment v);
  void SetAutoSize(bool v) override;
  bool WordWrap() const { return wordWrap_; }
  virtual void SetWordWrap(bool v);
  TColor FrameColor() const { return frameColor_; }
  virtual void SetFrameColor(TColor v);
  TColor FillColor() const { return fillColor_; }
  virtual void SetFillColor(TColor v);
  bool ReadOnly() const { return readOnly_; }
  virtual void SetReadOnly(bool v);
  TBitmap* CustomGlyphs() const { return customGlyphs_; }
  virtual void SetCustomGlyphs(TBitmap* v);
  TCustomImageList* CustomGlyphImages() const { return customGlyphImages_; }
  virtual void SetCustomGlyphImages(TCustomImageList* v);
  bool UseCustomGlyphs() const { return useCustomGlyphs_; }
  virtual void SetUseCustomGlyphs(bool v);
  TColor TransparentColor() const { return transparentColor_; }
  virtual void SetTransparentColor(TColor v);
  TColor WinMaskColor() const { return winMaskColor_; }
  virtual void SetWinMaskColor(TColor v);
  bool TabOnEnter() const { return tabOnEnter_; }
  void SetTabOnEnter(bool v) { tabOnEnter_ = v; }
  TRzButtonHotTrackStyle HotTrackStyle() const { return hotTrackStyle_; }
  void SetHotTrackStyle(TRzButtonHotTrackStyle v);
  void SetTransparent(bool v) override;
  bool Checked() { return GetChecked(); }
  void SetChecked(bool v) { SetCheckedValue(v); }
  virtual bool GetChecked() { return false; }
  virtual void SetCheckedValue(bool) {}
  // Checked comes from a linked action (and is not stored then).
  bool IsCheckedLinked();
  TClass GetActionLinkClass() override;

  int GlyphWidth() const { return glyphWidth_; }
  int GlyphHeight() const { return glyphHeight_; }
  int NumGlyphs() const { return numGlyphs_; }
  TRect GlyphRect();
  // The glyph sits at the right edge.
  bool GlyphOnRight();
  bool MouseIsDown() const { return mouseDown_; }

 protected:
  virtual void PaintGlyph(TBitmap* Bitmap) = 0;
  virtual void SmoothGlyphEdge(TBitmap*) {}
  virtual void ComposeGlyph(TCanvas* Canvas);
  virtual void CopyGlyphImage(int Index, TBitmap* Bitmap, int Height, int Width, TBitmap* Strip);
  void StateColorChanged(TRzFrameControllerProperty Which, bool Changed) override;
  // 3 disabled, 1 pressed, 2 hot, 0 normal.
  int GlyphLook();
  // The highlight colours of the hot-tracking look.
  void HotColors(TColor& Light, TColor& Dark);
  // A state change raises the click event: not while it is held back, nor while a form
  // resource is read (its handlers are not all in place yet).
  bool ClickWanted() { return !clicksSuppressed_ && !ComponentState().Contains(csLoading); }
  // Runs the state change with the click event held back.
  void WithoutClick(const std::function<void()>& Change);
  virtual void AdjustGlyphButtonSize();
  void FillTransparent(TBitmap* Bitmap);

  void CreateWnd() override;
  void Paint() override;
  void PaintTransparentBackground(HDC DC) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void KeyPress(char& Key) override;
  void ActionChange(TObject* Sender, bool CheckDefaults) override;
  void ChangeScale(int M, int D) override;

  bool clicksSuppressed_ = false;
  int numGlyphs_ = 2;
  friend class TRzCheckedActionLink;

 private:
  void CustomGlyphsChanged(TObject* Sender);
  void ImagesChanged(TObject* Sender);
  void FollowCustomImages();
  void SetGlyphSize(int W, int H);

  TAlignment alignment_ = taRightJustify;
  bool wordWrap_ = false;
  TColor frameColor_ = clBtnShadow;
  TColor fillColor_ = clWindow;
  bool readOnly_ = false;
  TBitmap* customGlyphs_;
  TCustomImageList* customGlyphImages_ = nullptr;
  TChangeLink* imagesLink_;
  bool useCustomGlyphs_ = false;
  TColor transparentColor_ = clOlive;
  TColor winMaskColor_ = clLime;
  bool tabOnEnter_ = false;
  TRzButtonHotTrackStyle hotTrackStyle_ = htsInterior;
  int glyphWidth_ = 13, glyphHeight_ = 13;
  int themedWidth_ = 13, themedHeight_ = 13;
  TBitmap* background_;
  bool backgroundDirty_ = true;
  bool mouseDown_ = false;
};

// The link between a glyph button and its action: while the button shows the action's
// Checked, a new value of the action's reaches the button without raising its click.
class TRzCheckedActionLink : public TWinControlActionLink {
  BRI_CLASS(TRzCheckedActionLink, TWinControlActionLink)
 public:
  // Raises EInvalidCast for a client that is not a glyph button.
  explicit TRzCheckedActionLink(TObject* AClient);
  bool IsCheckedLinked() override;
  void SetChecked(bool Value) override;

 protected:
  TRzCustomGlyphButton* client_;
};

class TRzRadioButton : public TRzCustomGlyphButton {
  BRI_CLASS(TRzRadioButton, TRzCustomGlyphButton)
 public:
  explicit TRzRadioButton(TComponent* AOwner);
  void Dispatch(TMessage& Message) override;
  bool GetChecked() override { return checked_; }
  void SetCheckedValue(bool v) override;
  void SetReadOnly(bool v) override;
  static void Publish(TPublisher<TRzRadioButton>& p);

 protected:
  void ClickButton() override;
  void PaintGlyph(TBitmap* Bitmap) override;
  void SmoothGlyphEdge(TBitmap* Bitmap) override;

 private:
  // The other radio buttons under the same parent.
  std::vector<TRzRadioButton*> Siblings();
  bool checked_ = false;
};

class TRzCustomCheckBox : public TRzCustomGlyphButton {
  BRI_CLASS(TRzCustomCheckBox, TRzCustomGlyphButton)
 public:
  explicit TRzCustomCheckBox(TComponent* AOwner);
  void Dispatch(TMessage& Message) override;
  bool GetChecked() override { return state_ == cbChecked; }
  void SetCheckedValue(bool v) override { SetState(v ? cbChecked : cbUnchecked); }
  TCheckBoxState State() const { return state_; }
  virtual void SetState(TCheckBoxState v);
  bool AllowGrayed() const { return allowGrayed_; }
  void SetAllowGrayed(bool v) { allowGrayed_ = v; }

 protected:
  void ClickButton() override;
  void PaintGlyph(TBitmap* Bitmap) override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyUp(Word& Key, TShiftState Shift) override;

 private:
  void Advance();
  TCheckBoxState state_ = cbUnchecked;
  bool allowGrayed_ = false;
  bool spacePressed_ = false;
};

class TRzCheckBox : public TRzCustomCheckBox {
  BRI_CLASS(TRzCheckBox, TRzCustomCheckBox)
 public:
  explicit TRzCheckBox(TComponent* AOwner) : TRzCustomCheckBox(AOwner) {}
  static void Publish(TPublisher<TRzCheckBox>& p);
};
