// The framed edit: a masked edit with its own frame in the non-client area, hot tracking,
// state colours, alignment, a cue text, Tab-on-Enter and an optional drop button.
#pragma once

#include "framed/rzcommon.h"
#include "platform/vcl/mask.h"

using TRzValidateErrorEvent = TEvent<void(TObject* Sender, AnsiString& Message)>;

class TRzCustomEdit : public TCustomMaskEdit {
  BRI_CLASS(TRzCustomEdit, TCustomMaskEdit)
 public:
  explicit TRzCustomEdit(TComponent* AOwner);
  ~TRzCustomEdit() override;
  void Dispatch(TMessage& Message) override;
  void DefineProperties(TFiler* Filer) override;
  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

  TAlignment Alignment() const { return alignment_; }
  virtual void SetAlignment(TAlignment v);
  bool TabOnEnter() const { return tabOnEnter_; }
  void SetTabOnEnter(bool v) { tabOnEnter_ = v; }
  TColor DisabledColor() const { return disabledColor_; }
  virtual void SetDisabledColor(TColor v);
  TColor FocusColor() const { return focusColor_; }
  virtual void SetFocusColor(TColor v);
  TColor ReadOnlyColor() const { return readOnlyColor_; }
  virtual void SetReadOnlyColor(TColor v);
  bool ReadOnlyColorOnFocus() const { return readOnlyColorOnFocus_; }
  void SetReadOnlyColorOnFocus(bool v);
  // The colour shown while idle: Color as the user set it.
  TColor NormalColor() const { return normalColor_; }
  TColor FrameColor() const { return frameColor_; }
  virtual void SetFrameColor(TColor v);
  TColor FrameHotColor() const { return frameHotColor_; }
  virtual void SetFrameHotColor(TColor v);
  TRzFrameController* FrameController() const { return frameController_; }
  virtual void SetFrameController(TRzFrameController* v);
  TRzFrameControllerNotifications FrameControllerNotifications() const { return notifications_; }
  void SetFrameControllerNotifications(TRzFrameControllerNotifications v) { notifications_ = v; }
  bool FrameHotTrack() const { return frameHotTrack_; }
  virtual void SetFrameHotTrack(bool v);
  TFrameStyle FrameHotStyle() const { return frameHotStyle_; }
  virtual void SetFrameHotStyle(TFrameStyle v);
  TSides FrameSides() const { return frameSides_; }
  virtual void SetFrameSides(TSides v);
  TFrameStyle FrameStyle() const { return frameStyle_; }
  virtual void SetFrameStyle(TFrameStyle v);
  bool FrameVisible() const { return frameVisible_; }
  virtual void SetFrameVisible(bool v);
  TFramingPreference FramingPreference() const { return framingPreference_; }
  virtual void SetFramingPreference(TFramingPreference v);
  AnsiString TextHint() const { return textHint_; }
  void SetTextHint(const AnsiString& v);
  bool TextHintVisibleOnFocus() const { return textHintVisibleOnFocus_; }
  void SetTextHintVisibleOnFocus(bool v);
  bool FlatButtons() const { return flatButtons_; }
  TColor FlatButtonColor() const { return flatButtonColor_; }
  void SetFlatButtonColor(TColor v);
  // The read-only flag of the edit; a change shows or hides a drop button.
  void SetReadOnly(bool v);
  // The frame is drawn hot now (hot tracking with the focus or the mouse).
  bool FrameIsHot() const { return frameHotTrack_ && (inControl_ || overControl_); }
  bool DropButtonShown() const { return dropButtonShown_; }
  Byte DropButtonState() const { return dropButtonState_; }

  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseLeave;
  TRzValidateErrorEvent OnValidateError;
  TNotifyEvent OnDropDown;
  TNotifyEvent OnCloseUp;

 protected:
  virtual void ApplyCueBanner(const AnsiString& Text);
  virtual void RefreshStateColor();
  virtual void SetMouseOverFrame(int Which, bool Value);
  virtual void RepaintFrame();
  virtual void FrameClientRect(TRect& Rect);
  virtual void FrameDisplayText(AnsiString& Text);
  virtual void HideDropButton();
  virtual void ShowDropButton();
  virtual void PaintDropButton(const TRect& Rect);
  virtual void SetDropButtonState(Byte State);
  virtual void SetDropButtonShown(bool Wanted);
  virtual void SetDropButtonEnabled(bool Show);
  virtual void SetFlatDropButton(bool Flat);
  virtual bool IsReadOnlyNow() { return ReadOnly(); }
  virtual void RefreshDropButton();
  virtual bool UsesThemedFrame();
  void RepaintDropButton();
  void DropButtonClick();
  void ReleaseDropButton();
  virtual void DropDown();
  virtual void CloseUp();

  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  [[noreturn]] void ValidateError() override;
  void KeyPress(char& Key) override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  TAlignment GetControlsAlignment() { return alignment_; }

  void CMColorChanged(TMessage& Message);
  void CMParentColorChanged(TMessage& Message);
  void CMEnabledChanged(TMessage& Message);
  void CMEnter(TMessage& Message);
  void CMExit(TMessage& Message);
  void CMMouseEnter(TMessage& Message);
  void CMMouseLeave(TMessage& Message);
  void WMSize(TMessage& Message);
  void WMNCPaint(TMessage& Message);
  void WMNCCalcSize(TMessage& Message);
  void WMNCHitTest(TMessage& Message);
  void WMSetCursor(TMessage& Message);
  void WMKillFocus(TMessage& Message);
  void WMLButtonDown(TMessage& Message);
  void WMLButtonUp(TMessage& Message);
  void WMLButtonDblClk(TMessage& Message);
  void WMRButtonDown(TMessage& Message);

 private:
  TRect ButtonStrip(TRect Window);
  TColor CurrentStateColor();

  TAlignment alignment_ = taLeftJustify;
  bool tabOnEnter_ = false;
  bool updatingColor_ = false;
  TColor disabledColor_ = clBtnFace;
  TColor focusColor_ = clWindow;
  TColor normalColor_ = clWindow;
  TColor frameColor_ = clBtnShadow;
  TColor frameHotColor_ = clBtnShadow;
  TRzFrameController* frameController_ = nullptr;
  TRzFrameControllerNotifications notifications_ = fcAllNotifications;
  bool frameHotTrack_ = false;
  TFrameStyle frameHotStyle_ = fsFlatBold;
  TSides frameSides_ = sdAllSides;
  TFrameStyle frameStyle_ = fsFlat;
  TFramingPreference framingPreference_ = fpXPThemes;
  TColor readOnlyColor_ = clInfoBk;
  bool readOnlyColorOnFocus_ = false;
  AnsiString textHint_;
  bool textHintVisibleOnFocus_ = false;
  bool dropButtonWanted_ = false;
  bool dropButtonShown_ = false;
  bool overButton_ = false;
  bool flatButtons_ = false;
  TColor flatButtonColor_ = clBtnFace;
  bool droppedDown_ = false;
  Byte dropButtonState_ = 0;
  TCanvas* canvas_;
  bool inControl_ = false;
  bool overControl_ = false;
  bool frameVisible_ = false;
};

class TRzEdit : public TRzCustomEdit {
  BRI_CLASS(TRzEdit, TRzCustomEdit)
 public:
  explicit TRzEdit(TComponent* AOwner) : TRzCustomEdit(AOwner) {}
  static void Publish(TPublisher<TRzEdit>& p);
};
