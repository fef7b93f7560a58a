// The library's caption control: a windowless label drawn with a 3D caption's effects,
// sizing itself to its text, blinking, handing its accelerator to a focus control, and
// acting as a hyperlink that opens its target with the shell.
#pragma once

#include "auxlibs/vx/vxcontrol.h"
#include "auxlibs/vx/vxeffecttext.h"

BRI_ENUM(TVxLabelOption, loPathEllipsis, loEndEllipsis, loEditControl)
using TVxLabelOptions = TSet<TVxLabelOption>;
// jmNone is the mode a new label starts in. The other three modes make IsJumpLabel true, and a
// mode added here counts as no jump until that test names it too.
BRI_ENUM(TVxJumpModes, jmInternet, jmApplication, jmNone, jmCustom)

class TVxBaseLabel : public TVxBaseGraphicControl {
  BRI_CLASS(TVxBaseLabel, TVxBaseGraphicControl)
 public:
  explicit TVxBaseLabel(TComponent* AOwner);
  ~TVxBaseLabel() override;

  bool ShowAccelChar() const { return showAccelChar_; }
  void SetShowAccelChar(bool Value);
  bool MultiLine() const { return multiLine_; }
  void SetMultiLine(bool Value);
  TVxAlignment Alignment() const { return alignment_; }
  void SetAlignment(TVxAlignment Value);
  TVxLabelOptions Options() const { return options_; }
  void SetOptions(TVxLabelOptions Value);
  void SetAutoSize(bool Value) override;

  bool Twinkle() const { return twinkle_; }
  void SetTwinkle(bool Value);
  // A running blink timer keeps its period until its next phase change.
  int TwinkleVisible() const { return twinkleVisible_; }
  // Only stores the value, as do the setters below for the hidden time, the twinkle colour and the
  // global timer flag. None of them restarts timer_ or repaints, so a change shows only when the
  // field is next read.
  void SetTwinkleVisible(int Value) { twinkleVisible_ = Value; }
  int TwinkleInVisible() const { return twinkleInVisible_; }
  void SetTwinkleInVisible(int Value) { twinkleInVisible_ = Value; }
  TColor TwinkleColor() const { return twinkleColor_; }
  void SetTwinkleColor(TColor Value) { twinkleColor_ = Value; }
  bool UseGlobalTimer() const { return useGlobalTimer_; }
  void SetUseGlobalTimer(bool Value) { useGlobalTimer_ = Value; }
  TVxTimer* BlinkTimer() const { return timer_; }
  bool VisiblePhase() const { return visiblePhase_; }
  // Takes just the sender, the shape of a notify event, so that a timer's event can be bound to
  // it.
  void TwinkleTick(TObject* Sender);

  bool FontSmoothing() const { return fontSmoothing_; }
  void SetFontSmoothing(bool Value);
  // Whether the font had to change to follow FontSmoothing.
  bool ApplyFontSmoothing();
  TWinControl* FocusControl() const { return focusControl_; }
  void SetFocusControl(TWinControl* Value);

  Word DrawTextOptionFlags() const;
  // Fills Text instead of returning it. Being virtual, it lets a descendant supply text other than
  // the stored caption.
  virtual void GetCaptionText(AnsiString& Text) { Text = Caption(); }
  virtual void FontChanged(TObject* Font);
  // Does nothing at this level; a label class that sizes itself overrides it, as
  // TVxCustomSimpleLabel does.
  virtual void AdjustBounds() {}

  void Dispatch(TMessage& Message) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 protected:
  bool painting_ = false;

 private:
  bool showAccelChar_ = true;
  bool multiLine_ = false;
  TVxAlignment alignment_ = agTopLeft;
  TVxLabelOptions options_;
  bool twinkle_ = false;
  int twinkleVisible_ = 700;
  int twinkleInVisible_ = 700;
  TColor twinkleColor_ = clNone;
  bool useGlobalTimer_ = false;
  // Starts as null, and BlinkTimer hands it out unchecked, so callers must allow for a null timer.
  TVxTimer* timer_ = nullptr;
  // Starts true, so a label that has not blinked yet counts as being in its visible phase.
  bool visiblePhase_ = true;
  bool fontSmoothing_ = false;
  // A plain pointer that does not keep the control alive, so it must not be used once that control
  // is destroyed.
  TWinControl* focusControl_ = nullptr;
};

class TVxCustomSimpleLabel : public TVxBaseLabel {
  BRI_CLASS(TVxCustomSimpleLabel, TVxBaseLabel)
 public:
  explicit TVxCustomSimpleLabel(TComponent* AOwner);
  ~TVxCustomSimpleLabel() override;

  TVx3DCaption* Font3D() const { return font3D_; }
  // Hands Value to the label's own object through Assign and leaves font3D_ pointing where it did,
  // so the caller keeps ownership of Value.
  void SetFont3D(TVx3DCaption* Value) { font3D_->Assign(Value); }
  const AnsiString& Jump() const { return jump_; }
  void SetJump(const AnsiString& Value) { jump_ = Value; }
  TColor ActiveColor() const { return activeColor_; }
  // Stores the colour without calling ApplyJumpLook.
  void SetActiveColor(TColor Value) { activeColor_ = Value; }
  TColor InActiveColor() const { return inActiveColor_; }
  void SetInActiveColor(TColor Value);
  bool JumpUnderline() const { return jumpUnderline_; }
  void SetJumpUnderline(bool Value);
  TVxJumpModes JumpMode() const { return jumpMode_; }
  void SetJumpMode(TVxJumpModes Value);
  int ClickCount() const { return clickCount_; }
  void ApplyJumpLook();

  void FontChanged(TObject* Font) override;
  void AdjustBounds() override;
  void RefreshView() override;
  bool NothingToPaint() override;
  void Click() override;
  void Loaded() override;
  void DefineProperties(TFiler* Filer) override;

  static void Publish(TPublisher<TVxCustomSimpleLabel>& p);

 protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void ActionChange(TObject* Sender, bool CheckDefaults) override;

 private:
  // Names the jump modes one by one; with the present enum this equals jumpMode_ != jmNone.
  bool IsJumpLabel() const { return jumpMode_ == jmInternet || jumpMode_ == jmApplication || jumpMode_ == jmCustom; }
  // Has no initialiser, so the constructor must set it before SetFont3D or other code goes through
  // it.
  TVx3DCaption* font3D_;
  AnsiString jump_;
  TColor activeColor_ = clPurple;
  TColor inActiveColor_ = clBlue;
  bool jumpUnderline_ = true;
  TVxJumpModes jumpMode_ = jmNone;
  bool legacyJump_ = false;
  int clickCount_ = 0;
};

class TVxSimpleLabel : public TVxCustomSimpleLabel {
  BRI_CLASS(TVxSimpleLabel, TVxCustomSimpleLabel)
 public:
  // Forwards the owner and adds no state; what this class brings is its own class entry and its
  // own Publish list.
  explicit TVxSimpleLabel(TComponent* AOwner) : TVxCustomSimpleLabel(AOwner) {}
  static void Publish(TPublisher<TVxSimpleLabel>& p);
};
