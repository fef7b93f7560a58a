// The framed edit: a masked edit with its own frame in the non-client area, hot tracking,
// state colours, alignment, a cue text, Tab-on-Enter and an optional drop button.
#pragma once

#include "framed/rzframing.h"
#include "platform/vcl/mask.h"

using TRzValidateErrorEvent = TEvent<void(TObject* Sender, AnsiString& Message)>;

// The frame styles, state colours and controller link come from TRzFramedControl; this class
// supplies the hooks that base leaves pure, FrameChanged and FrameVisibleChanged, and tells it
// when the edit is read-only.
class TRzCustomEdit : public TRzFramedControl<TCustomMaskEdit> {
  BRI_CLASS(TRzCustomEdit, TCustomMaskEdit)
 public:
  explicit TRzCustomEdit(TComponent* AOwner);
  ~TRzCustomEdit() override;
  void Dispatch(TMessage& Message) override;
  void Loaded() override;

  TAlignment Alignment() const { return alignment_; }
  virtual void SetAlignment(TAlignment v);
  bool TabOnEnter() const { return tabOnEnter_; }
  void SetTabOnEnter(bool v) { tabOnEnter_ = v; }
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
  // Message is passed by reference, so a handler can replace the text as well as read it.
  TRzValidateErrorEvent OnValidateError;
  TNotifyEvent OnDropDown;
  TNotifyEvent OnCloseUp;

 protected:
  virtual void ApplyCueBanner(const AnsiString& Text);
  virtual void SetMouseOverFrame(int Which, bool Value);
  virtual void RepaintFrame();
  // The base calls this after a frame property has really changed; going through the virtual
  // RepaintFrame lets a descendant with another frame repaint in its own way.
  void FrameChanged() override { RepaintFrame(); }
  void FrameVisibleChanged() override;
  virtual void FrameClientRect(TRect& Rect);
  virtual void FrameDisplayText(AnsiString& Text);
  virtual void HideDropButton();
  virtual void ShowDropButton();
  virtual void PaintDropButton(const TRect& Rect);
  virtual void SetDropButtonState(Byte State);
  virtual void SetDropButtonShown(bool Wanted);
  virtual void SetDropButtonEnabled(bool Show);
  virtual void SetFlatDropButton(bool Flat);
  // The base answers false. With this override CurrentStateColor takes ReadOnlyColor into account,
  // and a new ReadOnlyColor shows at once on a read-only edit.
  bool IsReadOnlyNow() override { return ReadOnly(); }
  virtual void RefreshDropButton();
  void RepaintDropButton();
  void DropButtonClick();
  void ReleaseDropButton();
  virtual void DropDown();
  virtual void CloseUp();

  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  // Must leave by an exception: callers may be compiled on the promise that nothing after the call
  // runs, so an override that returns is undefined behaviour.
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

  TAlignment alignment_ = taLeftJustify;
  bool tabOnEnter_ = false;
  AnsiString textHint_;
  bool textHintVisibleOnFocus_ = false;
  // Wish and fact are two fields: this one is not what DropButtonShown reports, which is
  // dropButtonShown_.
  bool dropButtonWanted_ = false;
  bool dropButtonShown_ = false;
  bool overButton_ = false;
  bool flatButtons_ = false;
  TColor flatButtonColor_ = clBtnFace;
  bool droppedDown_ = false;
  Byte dropButtonState_ = 0;
  // The one field here without an initial value, so the constructor has to set it before anything
  // reads it.
  TCanvas* canvas_;
  // Focus and mouse are tracked apart because FrameIsHot needs either of them: when the mouse
  // leaves a focused edit, the frame stays hot.
  bool inControl_ = false;
  bool overControl_ = false;
};

// Adds no state or behaviour of its own, only the published property list; changes to how the edit
// works belong in TRzCustomEdit.
class TRzEdit : public TRzCustomEdit {
  BRI_CLASS(TRzEdit, TRzCustomEdit)
 public:
  explicit TRzEdit(TComponent* AOwner) : TRzCustomEdit(AOwner) {}
  static void Publish(TPublisher<TRzEdit>& p);
};
