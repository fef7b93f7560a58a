// Labels with layered borders, raised, recessed and shadowed text, text at an angle or
// along an arc, a hover colour, blinking and condensed captions; and the hyperlink label
// that opens its target with the desktop's program for it.
#pragma once

#include "framed/rzframing.h"
#include "platform/vcl/stdctrls.h"

BRI_ENUM(TRotation, roNone, roFlat, roCurve)
BRI_ENUM(TCenterPoint, cpUpperLeft, cpUpperCenter, cpUpperRight, cpLeftCenter, cpCenter, cpRightCenter, cpLowerLeft,
         cpLowerCenter, cpLowerRight)
BRI_ENUM(TRzCondenseCaption, ccNone, ccAtEnd, ccWithinPath)

class TRzLabel : public TRzLayeredBorder<TLabel>, public IFrameControllerClient, public TRzAboutProperty {
  BRI_CLASS(TRzLabel, TLabel)
 public:
  explicit TRzLabel(TComponent* AOwner);
  ~TRzLabel() override;
  void Dispatch(TMessage& Message) override;
  void DefineProperties(TFiler* Filer) override;
  void Loaded() override;
  void FrameControllerChanged() override;

  int Angle() const { return angle_; }
  virtual void SetAngle(int v);
  TRotation Rotation() const { return rotation_; }
  virtual void SetRotation(TRotation v);
  TCenterPoint CenterPoint() const { return centerPoint_; }
  virtual void SetCenterPoint(TCenterPoint v);
  TTextStyle TextStyle() const { return textStyle_; }
  virtual void SetTextStyle(TTextStyle v);
  bool LightTextStyle() const { return lightTextStyle_; }
  virtual void SetLightTextStyle(bool v);
  TColor HighlightColor() const { return highlightColor_; }
  virtual void SetHighlightColor(TColor v);
  TColor ShadowColor() const { return shadowColor_; }
  virtual void SetShadowColor(TColor v);
  int ShadowDepth() const { return shadowDepth_; }
  virtual void SetShadowDepth(int v);
  int TextMargin() const { return textMargin_; }
  virtual void SetTextMargin(int v);
  TRzCondenseCaption CondenseCaption() const { return condenseCaption_; }
  virtual void SetCondenseCaption(TRzCondenseCaption v);
  bool FlyByEnabled() const { return flyByEnabled_; }
  virtual void SetFlyByEnabled(bool v);
  TColor FlyByColor() const { return flyByColor_; }
  virtual void SetFlyByColor(TColor v);
  bool Blinking() const { return blinking_; }
  virtual void SetBlinking(bool v);
  TColor BlinkColor() const { return blinkColor_; }
  virtual void SetBlinkColor(TColor v);
  // The intervals of the shared blinking list, so the same for every label.
  virtual Word GetBlinkIntervalOn();
  virtual void SetBlinkIntervalOn(Word v);
  virtual Word GetBlinkIntervalOff();
  virtual void SetBlinkIntervalOff(Word v);
  Word BlinkIntervalOn() { return GetBlinkIntervalOn(); }
  Word BlinkIntervalOff() { return GetBlinkIntervalOff(); }
  int BorderWidth() const { return borderWidth_; }
  virtual void SetBorderWidth(int v);
  int BevelWidth() const { return bevelWidth_; }
  virtual void SetBevelWidth(int v);
  // The colour the text is drawn in now (the font colour, or the blink colour).
  TColor CurrentColor() const { return currentColor_; }

  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseLeave;

  static void Publish(TPublisher<TRzLabel>& p);

  virtual void SetBlinkState(bool On);
  virtual void GrowByBorders(TRect& Rect);
  virtual void ShrinkByBorders(TRect& Rect, bool IncludeBorderWidth);

 protected:
  void Paint() override;
  void AdjustBounds() override;
  void BorderChanged(bool Layout) override;
  // The DrawText flags of the caption, and the condense flag apart.
  UINT TextFlags();
  UINT CondenseFlag();

 private:
  // The raised, recessed or shadow copies of the text, then the text itself; Out draws
  // the text at an offset in a colour.
  void DrawStyledText(const std::function<void(int, int, TColor)>& Out, int ShadowOffset, int TextOffset);
  void DrawStraightText(TCanvas* C);
  void DrawAngledText(TCanvas* C);
  void DrawArcText(TCanvas* C);
  void SwitchToTrueTypeFont();
  template <class T>
  void Store(T& field, T v, bool Resize);

  int angle_ = 0;
  TRotation rotation_ = roNone;
  TCenterPoint centerPoint_ = cpCenter;
  TTextStyle textStyle_ = tsNormal;
  bool lightTextStyle_ = false;
  TColor highlightColor_ = clBtnHighlight;
  TColor shadowColor_ = clBtnShadow;
  int shadowDepth_ = 2;
  int textMargin_ = 0;
  TRzCondenseCaption condenseCaption_ = ccNone;
  bool flyByEnabled_ = false;
  TColor flyByColor_ = clHighlight;
  bool blinking_ = false;
  TColor blinkColor_ = clHighlight;
  int borderWidth_ = 0;
  int bevelWidth_ = 1;
  TColor fontColor_ = clWindowText;
  TColor currentColor_ = clWindowText;
  TColor savedColor_ = clWindowText;
  bool blinkOn_ = false;
  bool settingColor_ = false;
};

class TRzURLLabel : public TRzLabel {
  BRI_CLASS(TRzURLLabel, TRzLabel)
 public:
  explicit TRzURLLabel(TComponent* AOwner);
  void Click() override;

  AnsiString URL() const { return url_; }
  void SetURL(const AnsiString& v) { url_ = v; }
  bool Visited() const { return visited_; }
  virtual void SetVisited(bool v);
  TColor VisitedColor() const { return visitedColor_; }
  virtual void SetVisitedColor(TColor v);
  TColor UnvisitedColor() const { return unvisitedColor_; }
  virtual void SetUnvisitedColor(TColor v);
  static void Publish(TPublisher<TRzURLLabel>& p);

 protected:
  virtual void ApplyLinkColor();

 private:
  AnsiString url_;
  bool visited_ = false;
  TColor visitedColor_ = 0x800080;
  TColor unvisitedColor_ = clHighlight;
};

// The screen cursor of hyperlinks.
constexpr TCursor crRzHandPoint = 26000;

// The message when no program opens a hyperlink's target.
extern const char* const SRzNoProgramForLink;  // "No program is set up to open \"%s\"."

// Publishes what a label of the family shows in form resources.
template <class C, class P>
void PublishLabel(P& p) {
  PublishAbout(p);
  p.Prop("Angle", &C::Angle, &C::SetAngle).Default(0);
  p.Prop("BevelWidth", &C::BevelWidth, &C::SetBevelWidth).Default(1);
  p.Prop("BlinkColor", &C::BlinkColor, &C::SetBlinkColor).Default(clHighlight);
  p.Prop("Blinking", &C::Blinking, &C::SetBlinking).Default(0);
  p.Prop("BlinkIntervalOff", &C::BlinkIntervalOff, &C::SetBlinkIntervalOff).Default(500);
  p.Prop("BlinkIntervalOn", &C::BlinkIntervalOn, &C::SetBlinkIntervalOn).Default(500);
  PublishLayeredBorder<C>(p, fsNone);
  p.Prop("BorderWidth", &C::BorderWidth, &C::SetBorderWidth).Default(0);
  p.Prop("CenterPoint", &C::CenterPoint, &C::SetCenterPoint).Default(cpCenter);
  p.Prop("CondenseCaption", &C::CondenseCaption, &C::SetCondenseCaption).Default(ccNone);
  p.Prop("FlyByColor", &C::FlyByColor, &C::SetFlyByColor).Default(clHighlight);
  p.Prop("FlyByEnabled", &C::FlyByEnabled, &C::SetFlyByEnabled).Default(0);
  p.Prop("HighlightColor", &C::HighlightColor, &C::SetHighlightColor).Default(clBtnHighlight);
  p.Prop("LightTextStyle", &C::LightTextStyle, &C::SetLightTextStyle).Default(0);
  p.Prop("Rotation", &C::Rotation, &C::SetRotation).Default(roNone);
  p.Prop("ShadowColor", &C::ShadowColor, &C::SetShadowColor).Default(clBtnShadow);
  p.Prop("ShadowDepth", &C::ShadowDepth, &C::SetShadowDepth).Default(2);
  p.Prop("TextMargin", &C::TextMargin, &C::SetTextMargin).Default(0);
  p.Prop("TextStyle", &C::TextStyle, &C::SetTextStyle).Default(tsNormal);
  p.Event("OnMouseEnter", &C::OnMouseEnter);
  p.Event("OnMouseLeave", &C::OnMouseLeave);
}
