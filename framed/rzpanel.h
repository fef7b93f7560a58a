// The framed panel, the container of the framed controls: a layered border on chosen
// sides, a plain or gradient background, a dot or line grid, a placed caption,
// transparency and children that remember their enabled state; and the group box built on
// it, with six looks and an optional check box in its caption.
#pragma once

#include "framed/rzframing.h"
#include "platform/core/owned.h"
#include "platform/vcl/docking.h"
#include "platform/vcl/extctrls.h"

class TStringList;

BRI_ENUM(TRzVisualStyle, vsClassic, vsWinXP, vsGradient)
BRI_ENUM(TRzGroupBoxStyle, gsStandard, gsCustom, gsTopLine, gsFlat, gsBanner, gsUnderline)

class TRzCustomPanel : public TRzLayeredBorder<TCustomPanel>, public IFrameControllerClient {
  BRI_CLASS(TRzCustomPanel, TCustomPanel)
 public:
  explicit TRzCustomPanel(TComponent* AOwner);
  ~TRzCustomPanel() override;
  void Dispatch(TMessage& Message) override;
  void DefineProperties(TFiler* Filer) override;
  void FrameControllerChanged() override;
  TRect GetClientRect() override;
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;

  TRzVisualStyle VisualStyle() const { return visualStyle_; }
  virtual void SetVisualStyle(TRzVisualStyle v);
  TRzGradientColorStyle GradientColorStyle() const { return gradientColorStyle_; }
  virtual void SetGradientColorStyle(TRzGradientColorStyle v);
  TColor GradientColorStart() const { return gradientColorStart_; }
  virtual void SetGradientColorStart(TColor v);
  TColor GradientColorStop() const { return gradientColorStop_; }
  virtual void SetGradientColorStop(TColor v);
  TGradientDirection GradientDirection() const { return gradientDirection_; }
  virtual void SetGradientDirection(TGradientDirection v);
  TAlignmentVertical AlignmentVertical() const { return alignmentVertical_; }
  virtual void SetAlignmentVertical(TAlignmentVertical v);
  int TextMargin() const { return textMargin_; }
  virtual void SetTextMargin(int v);
  int TextMarginY() const { return textMarginY_; }
  virtual void SetTextMarginY(int v);
  bool WrapCaption() const { return wrapCaption_; }
  virtual void SetWrapCaption(bool v);
  bool FillClientArea() const { return fillClientArea_; }
  virtual void SetFillClientArea(bool v);
  bool DotGridVisible() const { return dotGridVisible_; }
  virtual void SetDotGridVisible(bool v);
  TColor DotGridColor() const { return dotGridColor_; }
  virtual void SetDotGridColor(TColor v);
  // 0 dots at the intersections, 1 dotted lines, 2 solid lines.
  Byte DotGridStyle() const { return dotGridStyle_; }
  virtual void SetDotGridStyle(Byte v);
  Word DotGridSpacingX() const { return dotGridSpacingX_; }
  virtual void SetDotGridSpacingX(Word v);
  Word DotGridSpacingY() const { return dotGridSpacingY_; }
  virtual void SetDotGridSpacingY(Word v);
  bool Transparent() const { return transparent_; }
  virtual void SetTransparent(bool v);
  // The grabbers of a dock site show their clients' captions (TRzPanelDockManager).
  bool DockCaptionsShown() const { return dockCaptionsShown_; }
  void SetDockCaptionsShown(bool v);
  // One entry per child recorded when the panel was disabled: "1" or "0", the child as
  // the entry's object.
  TStringList* SavedEnabledStates() const { return savedEnabledStates_; }

  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseLeave;
  TNotifyEvent OnPaint;

  virtual TPoint GetCursorClientPos();
  virtual void AdjustRectForBorders(TRect& Rect, bool IncludeBorderWidth);
  virtual TRect GetFullRect() { return TRect(0, 0, Width(), Height()); }
  virtual TPoint GetInvalidateMargin() { return TPoint(1, 1); }
  virtual void EnableChildControls(bool Enable);
  virtual void GetGradientColors(TColor& Start, TColor& Stop);
  virtual void GetFrameColors(TColor& Flat, int& Adjustment);

 protected:
  virtual void DrawCaption(TRect Rect);
  virtual void DrawDotGrid(const TRect& Rect);
  // A dock site lays its clients out inside the borders.
  void AdjustClientRect(TRect& Rect) override;
  // A dock site using a dock manager gets a TRzPanelDockManager, and paints double-buffered.
  IDockManager* CreateDockManager() override;
  void BorderChanged(bool Layout) override;
  void Paint() override;
  // The parent's colour (clBtnFace without a parent).
  TColor ParentColorValue();

  void CMEnabledChanged(TMessage& Message);
  void CMMouseEnter(TMessage& Message);
  void CMMouseLeave(TMessage& Message);
  void WMEraseBkgnd(TMessage& Message);
  void WMWindowPosChanged(TMessage& Message);

 private:
  template <class T>
  void Store(T& field, T v, bool Realign);

  TRzVisualStyle visualStyle_ = vsWinXP;
  TRzGradientColorStyle gradientColorStyle_ = gcsSystem;
  TColor gradientColorStart_ = clWhite;
  TColor gradientColorStop_ = clBtnFace;
  TGradientDirection gradientDirection_ = gdHorizontalEnd;
  TAlignmentVertical alignmentVertical_ = avCenter;
  int textMargin_ = 0;
  int textMarginY_ = 0;
  bool wrapCaption_ = true;
  bool fillClientArea_ = true;
  bool dotGridVisible_ = false;
  TColor dotGridColor_ = clBtnShadow;
  Byte dotGridStyle_ = 0;
  Word dotGridSpacingX_ = 8;
  Word dotGridSpacingY_ = 8;
  bool transparent_ = false;
  bool dockCaptionsShown_ = true;
  TStringList* savedEnabledStates_;
};

// The dock manager of a panel that is a dock site: grabbers that show their client's
// caption, in the caption colours (active for a focused or windowless client), with the
// close cross of the Marlett face; a column at the left of each client in a panel aligned
// to the top or the bottom, a row above it otherwise. It watches the panel's messages
// (outside design time) to repaint the grabbers when a click or a command may have moved
// the focus.
class TRzPanelDockManager : public TDockTree {
  BRI_CLASS(TRzPanelDockManager, TDockTree)
 public:
  explicit TRzPanelDockManager(TWinControl* DockSite);
  ~TRzPanelDockManager() override;
  TRzCustomPanel* OwnerPanel() const { return ownerPanel_; }
  TFont* GrabberFont() const { return grabberFont_.get(); }
  TFont* CloseButtonFont() const { return closeButtonFont_.get(); }
  int GrabberWidth() const { return grabberWidth_; }
  int GrabberSize() override { return grabberWidth_; }
  TRect CloseButtonRect(const TRect& ZoneRect) override;

 protected:
  void AdjustDockRect(TControl* Control, TRect& ARect) override;
  void PaintDockFrame(TCanvas* Canvas, TControl* Control, const TRect& ARect) override;

 private:
  void WindowProcedure(TMessage& Message);
  TRzCustomPanel* ownerPanel_;
  TWndMethod savedWindowProc_;
  TOwned<TFont> grabberFont_;
  TOwned<TFont> closeButtonFont_;
  int grabberWidth_ = 14;
};

class TRzPanel : public TRzCustomPanel {
  BRI_CLASS(TRzPanel, TRzCustomPanel)
 public:
  explicit TRzPanel(TComponent* AOwner) : TRzCustomPanel(AOwner) {}
  static void Publish(TPublisher<TRzPanel>& p);
};

class TRzCustomGroupBox : public TRzCustomPanel {
  BRI_CLASS(TRzCustomGroupBox, TRzCustomPanel)
 public:
  explicit TRzCustomGroupBox(TComponent* AOwner);
  ~TRzCustomGroupBox() override;
  void Dispatch(TMessage& Message) override;
  void FrameControllerChanged() override;

  TRzGroupBoxStyle GroupStyle() const { return groupStyle_; }
  virtual void SetGroupStyle(TRzGroupBoxStyle v);
  int BannerHeight() const { return bannerHeight_; }
  virtual void SetBannerHeight(int v);
  TFont* CaptionFont() const { return captionFont_; }
  virtual void SetCaptionFont(TFont* v);
  bool CaptionFontCustomized() const { return captionFontCustomized_; }
  bool CheckBoxChecked() const { return checkBoxChecked_; }
  virtual void SetCheckBoxChecked(bool v);
  bool CheckBoxEnablesChildren() const { return checkBoxEnablesChildren_; }
  virtual void SetCheckBoxEnablesChildren(bool v);
  bool CheckBoxVisible() const { return checkBoxVisible_; }
  virtual void SetCheckBoxVisible(bool v);
  // The caption rectangle of the last paint.
  TRect CaptionRect() const { return captionRect_; }
  bool CheckBoxHot() const { return checkBoxHot_; }
  bool CheckBoxDrawnPressed() const { return checkBoxDrawnPressed_; }
  virtual void ToggleCheckBox() { SetCheckBoxChecked(!checkBoxChecked_); }

  TNotifyEvent OnCheckBoxClick;

 protected:
  virtual void CheckBoxClick();
  void AdjustClientRect(TRect& Rect) override;
  void CreateWnd() override;
  void Paint() override;
  void ChangeScale(int M, int D) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyUp(Word& Key, TShiftState Shift) override;
  // The height of "Yy" in the control's font.
  int FontTextHeight();

 private:
  void CaptionFontChanged(TObject* Sender);
  void CopyFontToCaptionFont();
  TRect ComputeCaptionRect(bool Themed);
  void PaintFrame(TCanvas* C, const TRect& B);
  void PaintCheckBox(TCanvas* C, const TRect& Caption, bool Themed);

  TRzGroupBoxStyle groupStyle_ = gsFlat;
  int bannerHeight_ = 0;
  TFont* captionFont_;
  bool captionFontCustomized_ = false;
  TRect captionRect_;
  bool checkBoxEnablesChildren_ = true;
  bool checkBoxVisible_ = false;
  int checkBoxSize_ = 13;
  bool checkBoxTracking_ = false;
  bool checkBoxHot_ = false;
  bool checkBoxSpacePressed_ = false;
  bool checkBoxDrawnPressed_ = false;
  bool checkBoxChecked_ = true;
  bool copyingFont_ = false;
};

class TRzGroupBox : public TRzCustomGroupBox {
  BRI_CLASS(TRzGroupBox, TRzCustomGroupBox)
 public:
  explicit TRzGroupBox(TComponent* AOwner) : TRzCustomGroupBox(AOwner) {}
  static void Publish(TPublisher<TRzGroupBox>& p);
};

// Publishes what the panel family shows in form resources.
template <class C, class P>
void PublishPanel(P& p, TAlignment AlignmentDefault = taCenter, TAlignmentVertical VerticalDefault = avCenter,
                  TFrameStyleEx OuterDefault = fsRaised) {
  p.Prop("Alignment", &TCustomPanel::Alignment, &TCustomPanel::SetAlignment).Default(AlignmentDefault);
  p.Prop("AlignmentVertical", &C::AlignmentVertical, &C::SetAlignmentVertical).Default(VerticalDefault);
  p.Prop("BevelWidth", &TCustomPanel::BevelWidth, &TCustomPanel::SetBevelWidth).Default(1);
  PublishLayeredBorder<C>(p, OuterDefault);
  p.Prop("Caption", &TControl::Caption, &TControl::SetCaption);
  PublishControlLook(p, false);
  p.Prop("DockCaptionsShown", &C::DockCaptionsShown, &C::SetDockCaptionsShown).Default(1);
  p.Prop("DotGridColor", &C::DotGridColor, &C::SetDotGridColor).Default(clBtnShadow);
  p.Prop("DotGridStyle", &C::DotGridStyle, &C::SetDotGridStyle).Default(0);
  p.Prop("DotGridSpacingX", &C::DotGridSpacingX, &C::SetDotGridSpacingX).Default(8);
  p.Prop("DotGridSpacingY", &C::DotGridSpacingY, &C::SetDotGridSpacingY).Default(8);
  p.Prop("DotGridVisible", &C::DotGridVisible, &C::SetDotGridVisible).Default(0);
  p.Prop("FillClientArea", &C::FillClientArea, &C::SetFillClientArea).Default(1);
  p.Prop("FullRepaint", &TCustomPanel::FullRepaint, &TCustomPanel::SetFullRepaint).Default(1);
  p.Prop("GradientColorStart", &C::GradientColorStart, &C::SetGradientColorStart).Default(clWhite);
  p.Prop("GradientColorStop", &C::GradientColorStop, &C::SetGradientColorStop).Default(clBtnFace);
  p.Prop("GradientColorStyle", &C::GradientColorStyle, &C::SetGradientColorStyle).Default(gcsSystem);
  p.Prop("GradientDirection", &C::GradientDirection, &C::SetGradientDirection).Default(gdHorizontalEnd);
  p.Prop("TextMargin", &C::TextMargin, &C::SetTextMargin).Default(0);
  p.Prop("TextMarginY", &C::TextMarginY, &C::SetTextMarginY).Default(0);
  p.Prop("Transparent", &C::Transparent, &C::SetTransparent).Default(0);
  p.Prop("VisualStyle", &C::VisualStyle, &C::SetVisualStyle).Default(vsWinXP);
  p.Prop("WrapCaption", &C::WrapCaption, &C::SetWrapCaption).Default(1);
  p.Event("OnMouseEnter", &C::OnMouseEnter);
  p.Event("OnMouseLeave", &C::OnMouseLeave);
  p.Event("OnPaint", &C::OnPaint);
}

// What the group box family adds.
template <class C, class P>
void PublishGroupBox(P& p) {
  PublishPanel<C>(p, taLeftJustify, avTop, fsNone);
  p.Prop("BannerHeight", &C::BannerHeight, &C::SetBannerHeight).Default(0);
  p.Object("CaptionFont", &C::CaptionFont).Stored([](TObject* o) {
    return static_cast<C*>(o)->CaptionFontCustomized();
  });
  p.Prop("CheckBoxChecked", &C::CheckBoxChecked, &C::SetCheckBoxChecked).Default(1);
  p.Prop("CheckBoxEnablesChildren", &C::CheckBoxEnablesChildren, &C::SetCheckBoxEnablesChildren).Default(1);
  p.Prop("CheckBoxVisible", &C::CheckBoxVisible, &C::SetCheckBoxVisible).Default(0);
  p.Prop("GroupStyle", &C::GroupStyle, &C::SetGroupStyle).Default(gsFlat);
  p.Prop("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop).Default(0);
  p.Event("OnCheckBoxClick", &C::OnCheckBoxClick);
}
