// The check box editor's unit: the three check states, the item states of a list of
// check boxes kept in one edit value in four formats, and the check glyph painter that
// every check box of the library draws with.
#pragma once

#include "cx/base/cxGraphics.h"
#include "cx/editors/text/cxContainer.h"
#include "cx/editors/text/cxEdit.h"
#include "cx/editors/text/cxTextEdit.h"
#include "platform/core/object.h"
#include "platform/core/types.h"
#include "platform/core/variant.h"
#include "platform/vcl/actnlist.h"
#include "platform/vcl/graphics.h"

#include <vector>

// ---------------------------------------------------------------------------------
// States and their value formats

BRI_ENUM(TcxCheckBoxState, cbsUnchecked, cbsChecked, cbsGrayed)
using TcxCheckStates = std::vector<TcxCheckBoxState>;

BRI_ENUM(TcxCheckStatesValueFormat, cvfCaptions, cvfIndices, cvfInteger, cvfStatesString)

// The items whose states one edit value keeps; the owning controls implement it.
class IcxCheckItems : public IInterface {
 public:
  virtual AnsiString GetCaption(int Index) = 0;
  virtual int GetCount() = 0;
};

// The working array both routines use when they are given none; the check list box works
// in it too. Its contents are whatever the last use left.
TcxCheckStates& SharedCheckStates();

// The states as an edit value of the format: the edit value is emptied first; the
// states are read up to their own length. Without AStates the shared array is encoded.
// An unknown format leaves the edit value empty. Without AItems the items have no
// captions.
void CheckStatesToEditValue(TcxCheckStatesValueFormat AFormat, IcxCheckItems* AItems, Variant& AEditValue,
                            const TcxCheckStates* AStates = nullptr);
// The states of the items (as many as AItems has, none without AItems) read from the
// edit value; false, with every item unchecked, for a value that is not valid in the
// format. Never raises. Without AStates the shared array receives them.
bool EditValueToCheckStates(const Variant& AEditValue, TcxCheckStatesValueFormat AFormat, IcxCheckItems* AItems,
                            TcxCheckStates* AStates = nullptr);

// ---------------------------------------------------------------------------------
// The check glyph

// How the grayed state looks: as unchecked, as an inactive box, or checked in the
// three-state look.
BRI_ENUM(TcxCheckBoxNullValueShowingStyle, nssUnchecked, nssInactive, nssGrayedChecked)
// The state of the box itself.
enum TcxCheckButtonState : Byte { ecsNormal, ecsHot, ecsPressed, ecsDisabled };

// One cell of the system's check-box bitmap, and a mask of that size whose check-mark
// pixels are black and the others white; set by InitCheckBoxMetrics.
extern int ClassicCheckBoxWidth;
extern int ClassicCheckBoxHeight;
extern TBitmap* CheckMarkMask;

// The unit's start-up: the cell size and the mask from the system bitmap. The exit frees
// the mask.
void InitCheckBoxMetrics();
void DoneCheckBoxMetrics();

// A strip of AGlyphCount images that can be drawn from.
bool IsCheckBoxGlyphUsable(TBitmap* AGlyph, int AGlyphCount);
// The strip's image size, else the theme's check box, else the system cell.
void GetCheckBoxGlyphSize(TcxCanvas* ACanvas, bool ANativeStyle, TBitmap* AGlyph, TSize& ASize, int AGlyphCount);
// Paints one check box into R: from the strip, through the theme, or with a frame of the
// border style and the face and mark of the classic and flat looks.
void DrawCheckBoxGlyph(TcxCanvas* ACanvas, const TRect& R, TcxCheckBoxState AState, TcxCheckButtonState AButtonState,
                       TBitmap* AGlyph, int AGlyphCount, TcxContainerBorderStyle ABorderStyle, bool ANativeStyle,
                       TColor ABorderColor, TColor ABackgroundColor, bool AHasBackground, bool AIsDesigning,
                       bool AFocused, TcxCheckBoxNullValueShowingStyle ANullStyle);

// ---------------------------------------------------------------------------------
// The check box editor

class TcxCustomCheckBox;
class TcxCustomCheckBoxProperties;

// The painted state of one check box: the glyph, its state and button state, the caption
// and the focus frame.
class TcxCustomCheckBoxViewInfo : public TcxCustomTextEditViewInfo {
  BRI_CLASS(TcxCustomCheckBoxViewInfo, TcxCustomTextEditViewInfo)
 public:
  TcxCustomCheckBoxViewInfo() = default;

  TAlignment Alignment = taLeftJustify;
  TcxContainerBorderStyle CheckBorderStyle = cbsNone;
  TBitmap* Glyph = nullptr;
  int GlyphCount = 0;
  TRect CheckBoxRect;
  TcxCheckButtonState CheckBoxState = ecsNormal;
  TRect FocusRect;
  bool FullFocusRect = false;
  bool IsGlyphValid = false;
  TcxCheckBoxNullValueShowingStyle NullValueShowingStyle = nssGrayedChecked;
  bool IsTextColorAssigned = false;
  TcxCheckBoxState State = cbsUnchecked;
  int NativeState = 0;
  // The control paints its parent's background under a themed box.
  bool DrawsParentBackground = false;

  void DrawContent(TcxCanvas* ACanvas) override;
  void Assign(TObject* Source) override;
  TcxRegion* GetChangedRegion(TcxContainerViewInfo* AViewInfo) override;
  void MoveRects(int DX, int DY) override;
  bool IsAnyButtonPressed() override { return true; }
  bool HasButtonAt(const TPoint&) override { return true; }
  int GetHitInfo(const TPoint&, TObject*& AHitObject) override {
    AHitObject = nullptr;
    return 0;
  }
  bool InvalidateChanges(TWinControl* AControl, TcxCustomEditViewInfo* APrevViewInfo, const TRect* AInnerRect) override;
  void DrawEditText(TcxCanvas* ACanvas) override;
};

class TcxCustomCheckBoxViewData : public TcxCustomEditViewData {
  BRI_CLASS(TcxCustomCheckBoxViewData, TcxCustomEditViewData)
 public:
  // Properties of another editor are refused: this view data reads them as its own.
  TcxCustomCheckBoxViewData(TcxCustomEditProperties* AProperties, TcxCustomEditStyle* AStyle, bool AInPlace);

  TcxCustomCheckBoxProperties* GetProperties() const;

  TcxEditBorderStyle GetVisibleBorderStyle() override { return ebsNone; }
  void GetEditFrameSize(TcxCanvas* ACanvas, TSize& ASize, TcxCustomEditViewInfo* AViewInfo, int& AExtraHeight) override;
  void Calculate(TcxCanvas* ACanvas, const TRect& ABounds, const TPoint& P, Byte AButton, TShiftState AShift,
                 TcxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) override;
  void PrepareDisplayText(TcxCanvas* ACanvas, const Variant& ADisplayValue, TcxCustomEditViewInfo* AViewInfo) override;
  // The caption's flags in the canvas's text flags.
  virtual TcxTextFlags GetDrawTextFlags();

 private:
  TAlignment AlignmentInForce();
  void CalculateNativeState(TcxCustomCheckBoxViewInfo* AViewInfo);
  void CalculateFocusRect(TcxCanvas* ACanvas, TcxCustomCheckBoxViewInfo* AViewInfo);
};

class TcxCheckBoxStyle : public TcxEditStyle {
  BRI_CLASS(TcxCheckBoxStyle, TcxEditStyle)
 public:
  using TcxEditStyle::TcxEditStyle;
  bool HasBorder() override { return false; }
};

class TcxCustomCheckBoxProperties : public TcxCustomEditProperties {
  BRI_CLASS(TcxCustomCheckBoxProperties, TcxCustomEditProperties)
 public:
  explicit TcxCustomCheckBoxProperties(TPersistent* AOwner);
  ~TcxCustomCheckBoxProperties() override;

  void Assign(TPersistent* Source) override;
  void DefineProperties(TFiler* Filer) override;

  TAlignment CheckAlignment() { return Alignment()->Horz(); }
  void SetCheckAlignment(TAlignment Value) { Alignment()->SetHorz(Value); }
  bool AllowGrayed() const { return allowGrayed_; }
  void SetAllowGrayed(bool Value) { allowGrayed_ = Value; }
  const AnsiString& Caption() const { return caption_; }
  void SetCaption(const AnsiString& Value);
  bool IsCaptionAssigned() const { return captionAssigned_; }
  void ClearCaptionAssigned() { captionAssigned_ = false; }
  const WideString& DisplayChecked() const { return displayChecked_; }
  void SetDisplayChecked(const WideString& Value) { displayChecked_ = Value; }
  const WideString& DisplayGrayed() const { return displayGrayed_; }
  void SetDisplayGrayed(const WideString& Value) { displayGrayed_ = Value; }
  const WideString& DisplayUnchecked() const { return displayUnchecked_; }
  void SetDisplayUnchecked(const WideString& Value) { displayUnchecked_ = Value; }
  bool FullFocusRect() const { return fullFocusRect_; }
  void SetFullFocusRect(bool Value);
  // Made on first read.
  TBitmap* Glyph() { return GetGlyph(); }
  void SetGlyph(TBitmap* Value);
  bool HasGlyph() const { return glyph_ != nullptr; }
  int GlyphCount() const { return glyphCount_; }
  void SetGlyphCount(int Value);
  bool MultiLine() const { return multiLine_; }
  void SetMultiLine(bool Value);
  TcxCheckBoxNullValueShowingStyle NullStyle() const { return nullStyle_; }
  void SetNullStyle(TcxCheckBoxNullValueShowingStyle Value);
  const Variant& ValueChecked() const { return valueChecked_; }
  void SetValueChecked(const Variant& Value);
  const Variant& ValueGrayed() const { return valueGrayed_; }
  void SetValueGrayed(const Variant& Value);
  const Variant& ValueUnchecked() const { return valueUnchecked_; }
  void SetValueUnchecked(const Variant& Value);

  // The state an edit value shows, and the edit value of a state.
  TcxCheckBoxState GetState(const Variant& AEditValue);
  Variant GetValueByState(TcxCheckBoxState AState);

  bool CompareEditValuesOnSet() override { return true; }
  TcxCustomEditViewDataClass GetViewDataClass() override;
  bool SkipChangeOnEditValue() override { return true; }
  TClass GetEditClass() override;
  TcxContainerStyleClass GetStyleClass() override;
  TClass GetViewInfoClass() override { return TcxCustomCheckBoxViewInfo::StaticClass(); }
  bool AreDisplayValuesEqual(const Variant& AValue1, const Variant& AValue2) override;
  void GetDisplayText(const Variant& AEditValue, AnsiString& ADisplayText) override;
  int GetFeatureFlags() override { return 149; }
  bool IsEditValueValid(const Variant& AEditValue) override;
  void PrepareDisplayValue(const Variant& AEditValue, Variant& ADisplayValue, bool AEditFocused) override;

  // In-place the glyph is always centred.
  virtual bool IsInplaceAlignmentUsed() { return false; }
  virtual TBitmap* GetGlyph();
  // A stand-alone check box lifts its caption by a pixel unless this answers true.
  virtual bool SuppressCaptionLift() { return false; }

 private:
  void GlyphChanged(TObject* Sender);
  // The value may stand for a state: not one of the three (same type and value).
  bool IsValueAcceptable(const Variant& Value);

  bool allowGrayed_ = false;
  AnsiString caption_;
  bool captionAssigned_ = false;
  WideString displayChecked_;
  WideString displayGrayed_;
  WideString displayUnchecked_;
  bool fullFocusRect_ = false;
  TBitmap* glyph_ = nullptr;
  int glyphCount_ = 6;
  bool multiLine_ = false;
  TcxCheckBoxNullValueShowingStyle nullStyle_ = nssGrayedChecked;
  Variant valueChecked_ = true;
  Variant valueGrayed_ = Null();
  Variant valueUnchecked_ = false;
};

class TcxCheckBoxProperties : public TcxCustomCheckBoxProperties {
  BRI_CLASS(TcxCheckBoxProperties, TcxCustomCheckBoxProperties)
 public:
  using TcxCustomCheckBoxProperties::TcxCustomCheckBoxProperties;
  static void Publish(TPublisher<TcxCheckBoxProperties>& p);
};

class TcxCustomCheckBox : public TcxCustomEdit {
  BRI_CLASS(TcxCustomCheckBox, TcxCustomEdit)
 public:
  explicit TcxCustomCheckBox(TComponent* AOwner);

  TcxCustomCheckBoxProperties* ActiveProperties() {
    return static_cast<TcxCustomCheckBoxProperties*>(GetEffectiveProperties());
  }
  TcxCheckBoxState State();
  void SetState(TcxCheckBoxState Value);
  bool Checked() { return State() == cbsChecked; }
  void SetChecked(bool Value) { SetState(Value ? cbsChecked : cbsUnchecked); }
  TcxCustomCheckBoxViewInfo* CheckViewInfo() { return static_cast<TcxCustomCheckBoxViewInfo*>(EditViewInfo()); }
  bool SpaceKeyPressed() const { return spaceKeyPressed_; }

  virtual void Toggle();

  void Clear() override { SetChecked(false); }
  TClass GetPropertiesClass() override;
  void DisplayValueToEditValue(const Variant& ADisplayValue, Variant& AEditValue, AnsiString& AErrorText) override;
  void Dispatch(TMessage& Message) override;
  TcxContainerStyleValues GetFeatureFlags() override;

 protected:
  void Loaded() override;
  bool CanResize(int& NewWidth, int& NewHeight) override;
  void Paint() override;
  bool UsesButtonFaceColor() override { return true; }
  bool RedrawOnMove() override;
  void HandleKeyDown(Word& Key, TShiftState Shift) override;
  void HandleKeyPress(char& Key) override;
  void HandleKeyUp(Word& Key, TShiftState Shift) override;
  void GetSizeConstraint(TSize& AConstraint) override;
  void SetInternalEditValue(const Variant& Value) override;
  bool CanClickWhileLoading() override { return IsDataBound(); }
  void UpdateButtonStates(TcxCustomEditViewInfo* APrevViewInfo) override;
  void UpdateInnerEditState(TObject* AProperties) override;
  void DoExit() override;
  TClass GetActionLinkClass() override;
  void ActionChange(TObject* Sender, bool CheckDefaults) override;

 private:
  friend class TcxCheckBoxActionLink;
  friend class TcxCustomCheckBoxViewData;
  void ApplyActionChecked(bool AChecked);
  void InvalidateCheckRect();

  bool spaceKeyPressed_ = false;
  bool insideLoaded_ = false;
  bool stateAssignedWhileLoading_ = false;
  TcxCheckBoxState loadedState_ = cbsUnchecked;
  bool paintsParentBackground_ = false;
};

class TcxCheckBox : public TcxCustomCheckBox {
  BRI_CLASS(TcxCheckBox, TcxCustomCheckBox)
 public:
  explicit TcxCheckBox(TComponent* AOwner) : TcxCustomCheckBox(AOwner) {}

  TcxCheckBoxProperties* Properties() { return static_cast<TcxCheckBoxProperties*>(TcxCustomEdit::Properties()); }
  void SetProperties(TcxCheckBoxProperties* Value) { Properties()->Assign(Value); }
  TcxCheckBoxStyle* Style() { return static_cast<TcxCheckBoxStyle*>(GetStyle()); }

  static void Publish(TPublisher<TcxCheckBox>& p);
};

// Binds an action's Checked to the check box.
class TcxCheckBoxActionLink : public TWinControlActionLink {
  BRI_CLASS(TcxCheckBoxActionLink, TWinControlActionLink)
 public:
  explicit TcxCheckBoxActionLink(TObject* AClient)
      : TWinControlActionLink(AClient), client_(dynamic_cast<TcxCustomCheckBox*>(AClient)) {}
  bool IsCheckedLinked() override;
  void SetChecked(bool Value) override;

 private:
  TcxCustomCheckBox* client_;
};
