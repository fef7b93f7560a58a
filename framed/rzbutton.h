// Custom-drawn buttons: the base with its caption effects, hot tracking and pressed look;
// the push button with three looks, default and cancel roles, modal results and groups
// of buttons that stay down; and the bitmap button with a glyph or image-list picture.
#pragma once

#include "framed/rzcommon.h"
#include "platform/vcl/buttons.h"

class TCustomImageList;
class TChangeLink;

// The group message: WParam the sender's GroupIndex, LParam the sending button.
constexpr UINT RZ_BUTTONPRESSED = 9249;

// Handles the mouse press, hover state, erasing and caption drawing, and leaves the face to
// descendants. A mouse press runs from MouseDown through MouseMove to MouseUp, which calls
// ClickButton if the release is inside. Descendants must supply ClickButton and should override
// RepaintButton, or changes of pressed_ stay invisible.
class TRzCustomButton : public TCustomControl {
  BRI_CLASS(TRzCustomButton, TCustomControl)
 public:
  explicit TRzCustomButton(TComponent* AOwner);
  void Dispatch(TMessage& Message) override;
  void Click() override;

  TAlignmentVertical AlignmentVertical() const { return alignmentVertical_; }
  virtual void SetAlignmentVertical(TAlignmentVertical v);
  TColor HotTrackColor() const { return hotTrackColor_; }
  void SetHotTrackColor(TColor v);
  TRzHotTrackColorType HotTrackColorType() const { return hotTrackColorType_; }
  void SetHotTrackColorType(TRzHotTrackColorType v);
  TColor HighlightColor() const { return highlightColor_; }
  virtual void SetHighlightColor(TColor v);
  bool LightTextStyle() const { return lightTextStyle_; }
  virtual void SetLightTextStyle(bool v);
  TTextStyle TextStyle() const { return textStyle_; }
  virtual void SetTextStyle(TTextStyle v);
  TColor TextHighlightColor() const { return textHighlightColor_; }
  virtual void SetTextHighlightColor(TColor v);
  TColor TextShadowColor() const { return textShadowColor_; }
  virtual void SetTextShadowColor(TColor v);
  int TextShadowDepth() const { return textShadowDepth_; }
  virtual void SetTextShadowDepth(int v);
  bool HotTrack() const { return hotTrack_; }
  virtual void SetHotTrack(bool v);
  bool ThemeAware() const { return themeAware_; }
  virtual void SetThemeAware(bool v);
  bool Transparent() const { return transparent_; }
  virtual void SetTransparent(bool v);
  bool MouseOver() const { return mouseOver_; }
  // Tells only about a press in progress; a group button that stays down is reported by Down and
  // State instead.
  bool PressedLook() const { return pressed_; }
  virtual bool UsesThemes();

  // Runs after mouseOver_ has changed, so MouseOver already gives the new state inside the
  // handler.
  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseLeave;

 protected:
  // Called while erasing if Transparent is set. The inherited erase is then skipped, so a
  // transparent descendant that does not override this gets no background at all.
  virtual void PaintTransparentBackground(HDC DC) { (void)DC; }
  virtual void RepaintButton() {}
  virtual void FocusRepaint() { Repaint(); }
  // The area invalidated when the mouse enters or leaves; a descendant whose hover effect covers
  // less can narrow it.
  virtual void GetHotTrackRect(TRect& Rect) { Rect = ClientRect(); }
  // Flags are DT_ values for the final text drawing, and DT_RIGHT also changes how the shadow is
  // placed.
  virtual void DrawCaptionText(TCanvas* Canvas, TRect Rect, UINT Flags);
  // Called by MouseUp after pressed_ is cleared. The override does its own state changes and then
  // calls Click.
  virtual void ClickButton() = 0;

  void CreateWnd() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

  void CMEnabledChanged(TMessage& Message);
  void CMTextChanged(TMessage& Message);
  void CMMouseEnter(TMessage& Message);
  void CMMouseLeave(TMessage& Message);
  void WMEraseBkgnd(TMessage& Message);
  void WMSetFocus(TMessage& Message);
  void WMKillFocus(TMessage& Message);

  // Set from a left press that obtained the focus until the button is released, even while the
  // mouse is outside.
  bool dragging_ = false;
  bool mouseOver_ = false;
  // The momentary pressed look. During a mouse press it follows whether the mouse is inside, so it
  // can be false while dragging_ is true.
  bool pressed_ = false;

 private:
  TAlignmentVertical alignmentVertical_ = avCenter;
  // The same value stands as the default in TRzButton::Publish, and the two must stay equal.
  TColor hotTrackColor_ = 0x149BF0;
  TRzHotTrackColorType hotTrackColorType_ = htctActual;
  TColor highlightColor_ = clHighlight;
  bool lightTextStyle_ = false;
  TTextStyle textStyle_ = tsNormal;
  TColor textHighlightColor_ = clBtnHighlight;
  TColor textShadowColor_ = clBtnShadow;
  // In pixels, used both across and down. It is also the distance by which right-aligned text
  // moves left.
  int textShadowDepth_ = 2;
  bool hotTrack_ = false;
  bool themeAware_ = true;
  bool transparent_ = false;
};

// Adds keyboard clicks, dialog roles, groups and painting to the base. Mouse and Space end in
// ClickButton, which updates the group state and then calls Click; dialog keys go to Click
// directly. Group members keep no list of each other but agree through a broadcast from their
// common parent.
class TRzButton : public TRzCustomButton {
  BRI_CLASS(TRzButton, TRzCustomButton)
 public:
  explicit TRzButton(TComponent* AOwner);
  void Dispatch(TMessage& Message) override;
  void DefineProperties(TFiler* Filer) override;
  // The parent form takes the button's ModalResult first (also 0), then OnClick runs.
  void Click() override;

  TAlignment Alignment() const { return alignment_; }
  virtual void SetAlignment(TAlignment v);
  bool Default() const { return default_; }
  virtual void SetDefault(bool v);
  bool Cancel() const { return cancel_; }
  // No repaint is needed, as the cancel role has no look of its own; the flag is read when the
  // next dialog key arrives.
  void SetCancel(bool v) { cancel_ = v; }
  TModalResult ModalResult() const { return modalResult_; }
  void SetModalResult(TModalResult v) { modalResult_ = v; }
  bool AllowAllUp() const { return allowAllUp_; }
  virtual void SetAllowAllUp(bool v);
  bool Down() const { return down_; }
  // The call may have no effect: a button without a group cannot go down, and a down button stays
  // so while AllowAllUp is false.
  virtual void SetDown(bool v);
  int GroupIndex() const { return groupIndex_; }
  virtual void SetGroupIndex(int v);
  bool ShowDownPattern() const { return showDownPattern_; }
  virtual void SetShowDownPattern(bool v);
  bool ShowFocusRect() const { return showFocusRect_; }
  virtual void SetShowFocusRect(bool v);
  bool DropDownOnEnter() const { return dropDownOnEnter_; }
  void SetDropDownOnEnter(bool v) { dropDownOnEnter_ = v; }
  TColor FrameColor() const { return frameColor_; }
  virtual void SetFrameColor(TColor v);
  void SetHotTrack(bool v) override;
  // The button shows the default look: it has the focus, or no button has it and it is
  // the default button.
  bool Active() const { return active_; }
  // 0 up, 2 down, 3 down in a group.
  Byte State() const { return state_; }

  static void Publish(TPublisher<TRzButton>& p);

 protected:
  void PaintTransparentBackground(HDC DC) override;
  // Invalidate delays the paint and merges repeated requests, so quick changes during a press cost
  // little.
  void RepaintButton() override { Invalidate(); }
  void ClickButton() override;
  virtual void GetCaptionRect(TRect& Rect);
  virtual void DrawCaption();
  virtual void MakeDownPattern(TBitmap* Bitmap);
  void UpdateExclusive();
  // Covers both a button held at this moment and one that stays down in its group, so painting
  // needs a single test.
  bool PressedNow() const { return state_ == 2 || state_ == 3 || pressed_; }

  void CreateWnd() override;
  void Paint() override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyUp(Word& Key, TShiftState Shift) override;

  void CMDialogKey(TMessage& Message);
  void CMDialogChar(TMessage& Message);
  void CMFocusChanged(TMessage& Message);
  void WMKillFocusButton(TMessage& Message);
  void RZButtonPressed(TMessage& Message);

 private:
  // Takes R by value, while PaintClassicLook takes a reference and returns the inner area. Paint
  // relies on this difference when it places the down pattern.
  void PaintHotTrackLook(TRect R);
  void PaintClassicLook(TRect& R);

  TAlignment alignment_ = taCenter;
  // True only while ClickButton is running Click.
  bool clicking_ = false;
  bool default_ = false;
  bool cancel_ = false;
  // Not the same as default_: it follows the focus, and decides both the default look and which
  // button answers a dialog key.
  bool active_ = false;
  TModalResult modalResult_ = mrNone;
  // Set by Space going down and cleared when the focus is lost, so releasing a Space pressed in
  // another control does not click this button.
  bool keyToggle_ = false;
  bool allowAllUp_ = false;
  // Must change together with state_: down goes with 3 and up with 0. SetDown and RZButtonPressed
  // both keep this pairing.
  bool down_ = false;
  // 0 means no group: the button then sends no group message and cannot stay down.
  int groupIndex_ = 0;
  bool showDownPattern_ = true;
  bool showFocusRect_ = true;
  bool dropDownOnEnter_ = true;
  TColor frameColor_ = cl3DDkShadow;
  Byte state_ = 0;
};

// The cached glyph of a standard kind (the cache owns it; callers copy it).
TBitmap* KindGlyph(TBitBtnKind Kind);
// The standard caption of a kind ("OK", "Cancel", "&Help" ...).
AnsiString KindCaption(TBitBtnKind Kind);

// Takes over pressing, groups, dialog roles and the face from TRzButton. Its way into painting is
// the pair of virtual calls GetCaptionRect and DrawCaption, so Paint itself is not overridden.
class TRzBitBtn : public TRzButton {
  BRI_CLASS(TRzBitBtn, TRzButton)
 public:
  explicit TRzBitBtn(TComponent* AOwner);
  ~TRzBitBtn() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

  TBitmap* Glyph() const { return glyph_; }
  virtual void SetGlyph(TBitmap* v);
  // Falls back to bkCustom once Default, Cancel, ModalResult or Glyph depart from the kind.
  virtual TBitBtnKind Kind();
  virtual void SetKind(TBitBtnKind v);
  // Returns the field as it stands, without the fallback to bkCustom that Kind applies.
  TBitBtnKind StoredKind() const { return kind_; }
  TButtonLayout Layout() const { return layout_; }
  virtual void SetLayout(TButtonLayout v);
  int Margin() const { return margin_; }
  virtual void SetMargin(int v);
  TNumGlyphs NumGlyphs() const { return numGlyphs_; }
  virtual void SetNumGlyphs(TNumGlyphs v);
  int Spacing() const { return spacing_; }
  virtual void SetSpacing(int v);
  int ImageIndex() const { return imageIndex_; }
  virtual void SetImageIndex(int v);
  int DisabledIndex() const { return disabledIndex_; }
  virtual void SetDisabledIndex(int v);
  TCustomImageList* Images() const { return images_; }
  virtual void SetImages(TCustomImageList* v);
  virtual void GetGlyphSize(TPoint& Size);
  virtual void GetGlyphRect(TRect& Rect);
  // The inherited DrawCaption asks for this rectangle through the virtual call, so the override
  // decides where the caption goes.
  void GetCaptionRect(TRect& Rect) override;

  static void Publish(TPublisher<TRzBitBtn>& p);

 protected:
  virtual void DrawImage(const TRect& Rect);
  virtual void DrawGlyph(const TRect& Rect);
  // Paint calls this after the face and the down pattern and before the focus dots, so whatever is
  // drawn here lies between them.
  void DrawCaption() override;
  void ActionChange(TObject* Sender, bool CheckDefaults) override;
  HPALETTE GetPalette() override;
  void ChangeScale(int M, int D) override;

 private:
  void GlyphChanged(TObject* Sender);
  void ImageListChanged(TObject* Sender);
  TButtonLayout EffectiveLayout();
  int CaptionHeight();
  bool HasPicture();

  TBitmap* glyph_;
  TBitBtnKind kind_ = bkCustom;
  TButtonLayout layout_ = blGlyphLeft;
  int margin_ = 2;
  TNumGlyphs numGlyphs_ = 1;
  int spacing_ = 4;
  bool glyphModified_ = false;
  // Image indexes count from 0, so -1 stands for no image; disabledIndex_ starts the same way.
  int imageIndex_ = -1;
  int disabledIndex_ = -1;
  // Null until a list is assigned, so code using it must allow for a button without one.
  TCustomImageList* images_ = nullptr;
  TChangeLink* imageChangeLink_;
};
