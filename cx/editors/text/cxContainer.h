// The bordered, styled container on which the editors and the list box stand: its four
// state styles with their style controllers, its view info, the container control with
// an inner Windows control, the popup window with the list of open popups, and the
// three thread hooks that close popups by the rules of the user's actions.
#pragma once

#include "cx/base/cxControls.h"
#include "cx/base/cxGraphics.h"
#include "cx/base/cxLookAndFeels.h"
#include "platform/core/assigned.h"
#include "platform/vcl/forms.h"

#include <functional>
#include <memory>
#include <vector>

class TcxContainer;
class TcxCustomContainerStyle;
class TcxStyleController;

BRI_ENUM(TcxContainerBorderStyle, cbsNone, cbsSingle, cbsThick, cbsFlat, cbs3D, cbsUltraFlat, cbsOffice11)
BRI_ENUM(TcxContainerStateItem, cstNormal, cstFocused, cstDisabled, cstHot)
using TcxContainerState = TSet<TcxContainerStateItem, 8>;

// The values of a style, bit n meaning value n is assigned: the container's ten, then
// those the edit styles add.
BRI_ENUM(TcxContainerStyleValue, csvBorderColor, csvBorderStyle, csvColor, csvEdges, csvFont, csvHotTrack, csvShadow,
         csvTextColor, csvTextStyle, csvTransparentBorder, csvButtonStyle, csvButtonTransparency, csvPopupBorderStyle)
using TcxContainerStyleValues = TSet<TcxContainerStyleValue, 32>;
constexpr int cxContainerStyleValueCount = 10;

int GetContainerBorderWidth(TcxContainerBorderStyle ABorderStyle);
int GetLookAndFeelFrameWidth(TcxLookAndFeelKind AKind);

// ---------------------------------------------------------------------------------
// Styles

// A style class: the class and its virtual constructor. State and master are set before
// the style's own construction, as the styles' holder makes them.
struct TcxContainerStyleClassInfo {
  TClass Class;
  TcxCustomContainerStyle* (*Create)(TPersistent* AOwner, bool ADirectAccessMode, TcxCustomContainerStyle* AMasterStyle,
                                     TcxContainerStateItem AState);
};
using TcxContainerStyleClass = const TcxContainerStyleClassInfo*;

template <class T>
TcxContainerStyleClass ContainerStyleClassOf();

class TcxCustomContainerStyle : public TPersistent {
  BRI_CLASS(TcxCustomContainerStyle, TPersistent)
 public:
  // Styles are made through their class (ContainerStyleClassOf<T>()->Create): that runs
  // Init, which needs the most derived class.
  TcxCustomContainerStyle(TPersistent* AOwner, bool ADirectAccessMode, TcxCustomContainerStyle* AMasterStyle,
                          TcxContainerStateItem AState);
  void BeforeDestruction() override;
  ~TcxCustomContainerStyle() override;
  void Assign(TPersistent* Source) override;
  TPersistent* GetOwner() override { return owner_; }

  // Values, resolved through the own assigned values, the controller chain and the
  // defaults.
  TColor BorderColor();
  void SetBorderColor(TColor Value);
  TcxContainerBorderStyle BorderStyle();
  void SetBorderStyle(TcxContainerBorderStyle Value);
  TColor Color() { return GetColor(); }
  void SetColor(TColor Value);
  TcxBorders Edges();
  void SetEdges(TcxBorders Value);
  TFont* Font();
  void SetFont(TFont* Value);
  bool HotTrack();
  void SetHotTrack(bool Value);
  bool Shadow();
  void SetShadow(bool Value);
  TColor TextColor() { return GetResolvedTextColor(); }
  void SetTextColor(TColor Value);
  TFontStyles TextStyle() { return GetResolvedTextStyle(); }
  void SetTextStyle(TFontStyles Value);
  bool TransparentBorder();
  void SetTransparentBorder(bool Value);
  TcxLookAndFeel* LookAndFeel();
  void SetLookAndFeel(TcxLookAndFeel* Value) { LookAndFeel()->Assign(Value); }

  TcxContainerStyleValues AssignedValues() const { return assignedValues_; }
  void SetAssignedValues(TcxContainerStyleValues Value);
  // Takes a bit out without updating or notifying: the container keeps a value that it
  // stores itself (its own font or colour) out of the style's assigned values. Written
  // through AssignedValues, the font would be reset and the control's own one lost.
  void ExcludeAssignedValue(TcxContainerStyleValue AValue) { assignedValues_.Exclude(AValue); }
  bool DirectAccessMode() const { return directAccessMode_; }
  TcxCustomContainerStyle* MasterStyle() const { return masterStyle_; }
  bool IsMaster() const { return masterStyle_ == nullptr; }
  TcxContainerStateItem State() const { return state_; }
  // The container that owns the style; null for other owners.
  TcxContainer* GetContainer() const;

  // The controller as reported: a state style's master's; none for the default one.
  TcxStyleController* StyleController();
  void SetStyleController(TcxStyleController* Value);
  // The controller in effect, the default one included.
  TcxStyleController* ActiveStyleController() const;

  // The font with the resolved text colour and style; valid until the next call.
  TFont* GetResolvedFont();

  void BeginUpdate() { update_.Begin(); }
  void EndUpdate();

  TNotifyEvent OnChanged;

  virtual void Changed();
  virtual void Update();
  virtual void ControllerRemoved(TcxStyleController* AStyleController);
  virtual TColor GetDefaultBorderColor();
  virtual TcxContainerBorderStyle GetVisibleBorderStyle();
  virtual TColor GetDefaultColor();
  virtual TcxBorders GetDefaultEdges() { return cxBordersAll; }
  virtual bool GetDefaultHotTrack() { return true; }
  virtual bool GetDefaultShadow() { return false; }
  virtual TColor GetDefaultTextColor();
  virtual TFontStyles GetDefaultTextStyle();
  virtual bool GetDefaultTransparentBorder() { return true; }
  virtual void FontChanged(TObject* Sender);
  virtual TColor GetColor();
  virtual TcxStyleController* GetDefaultStyleController();
  virtual TColor GetResolvedColor();
  virtual TColor GetResolvedTextColor();
  virtual TFontStyles GetResolvedTextStyle();
  virtual int GetValueCount() { return cxContainerStyleValueCount; }
  virtual bool GetValueName(int AIndex, AnsiString& AName);
  virtual bool HasBorder() { return IsMaster() ? true : masterStyle_->HasBorder(); }
  virtual bool IsValueAssigned(int AIndex);
  virtual void RestoreDefaults();

  // The construction steps that ask the most derived class (the default controller);
  // run once by the class's virtual constructor.
  virtual void Init();

  static void Publish(TPublisher<TcxCustomContainerStyle>& p);

 protected:
  // The style, this one or one of the controller chain's same-state styles, that has
  // AValue assigned; null when none has.
  TcxCustomContainerStyle* AssignedHolder(int AValue);
  bool InAssigned(int AValue) const { return assignedValues_.Contains(static_cast<TcxContainerStyleValue>(AValue)); }
  void IncludeAssigned(int AValue) { assignedValues_.Include(static_cast<TcxContainerStyleValue>(AValue)); }
  // Stores through the own value and the assigned bit; false when it was assigned equal.
  template <class T>
  bool StoreValue(int AValue, T& AField, const T& ANew) {
    if (InAssigned(AValue) && AField == ANew) return false;
    AField = ANew;
    IncludeAssigned(AValue);
    Changed();
    return true;
  }
  // The owner's class lists AValue among the values it does not store.
  bool IsValueStored(int AValue);
  bool IsDestroyingStyle() const { return isDestroying_; }

  // A value shared by the four states, kept by the master: a state style asks its
  // master; the master its own or the controller chain's, else the default.
  template <class T>
  T MasterValue(int AValue, T TcxCustomContainerStyle::*AField, T (TcxCustomContainerStyle::*AGetter)(),
                T (TcxCustomContainerStyle::*ADefault)()) {
    if (!IsMaster()) return (masterStyle_->*AGetter)();
    if (TcxCustomContainerStyle* h = AssignedHolder(AValue)) return h->*AField;
    return (this->*ADefault)();
  }
  template <class T>
  void SetMasterValue(int AValue, T TcxCustomContainerStyle::*AField, void (TcxCustomContainerStyle::*ASetter)(T),
                      T ANew) {
    if (!IsMaster()) return (masterStyle_->*ASetter)(ANew);
    StoreValue(AValue, this->*AField, ANew);
  }

  // Publishing: the values of every state, and those only the normal style has.
  template <class C>
  static std::function<bool(TObject*)> StoredValue(TcxContainerStyleValue AValue) {
    return [AValue](TObject* o) { return static_cast<C*>(o)->IsValueStored(AValue); };
  }
  template <class C>
  static void PublishStateValues(TPublisher<C>& p) {
    p.Prop("AssignedValues", &TcxCustomContainerStyle::AssignedValues, &TcxCustomContainerStyle::SetAssignedValues)
        .Default(0);
    p.Prop("BorderColor", &TcxCustomContainerStyle::BorderColor, &TcxCustomContainerStyle::SetBorderColor)
        .Stored(StoredValue<C>(csvBorderColor));
    p.Prop("Color", &TcxCustomContainerStyle::Color, &TcxCustomContainerStyle::SetColor)
        .Stored(StoredValue<C>(csvColor));
    p.Prop("TextColor", &TcxCustomContainerStyle::TextColor, &TcxCustomContainerStyle::SetTextColor)
        .Stored(StoredValue<C>(csvTextColor));
    p.Prop("TextStyle", &TcxCustomContainerStyle::TextStyle, &TcxCustomContainerStyle::SetTextStyle)
        .Stored(StoredValue<C>(csvTextStyle));
  }
  template <class C>
  static void PublishMasterValues(TPublisher<C>& p) {
    p.Prop("Edges", &TcxCustomContainerStyle::Edges, &TcxCustomContainerStyle::SetEdges)
        .Stored(StoredValue<C>(csvEdges));
    p.Object("Font", &TcxCustomContainerStyle::Font).Stored(StoredValue<C>(csvFont));
    p.Prop("HotTrack", &TcxCustomContainerStyle::HotTrack, &TcxCustomContainerStyle::SetHotTrack)
        .Stored(StoredValue<C>(csvHotTrack));
    p.Object("LookAndFeel", &TcxCustomContainerStyle::LookAndFeel);
    p.Prop("Shadow", &TcxCustomContainerStyle::Shadow, &TcxCustomContainerStyle::SetShadow)
        .Stored(StoredValue<C>(csvShadow));
    p.Prop("TransparentBorder", &TcxCustomContainerStyle::TransparentBorder,
           &TcxCustomContainerStyle::SetTransparentBorder)
        .Stored(StoredValue<C>(csvTransparentBorder));
  }

 private:
  friend class TcxStyleController;
  void CheckChanges();
  void UpdateFont();
  void LookAndFeelChanged(TcxLookAndFeel* Sender, TcxLookAndFeelValues AChangedValues);
  // The controller of the master style (raw, the default one included).
  TcxStyleController* ControllerField() const;

  TColor borderColor_ = clWindowFrame;
  Byte borderStyle_ = cbsNone;
  TcxBorders edges_ = cxBordersAll;
  bool hotTrack_ = true;
  bool shadow_ = false;
  bool transparentBorder_ = true;
  TColor color_ = clWindow;
  TColor textColor_ = clWindowText;
  TFontStyles textStyle_;
  bool directAccessMode_;
  TUpdateCounter fontRestoreLock_;
  bool isDestroying_ = false;
  TUpdateCounter update_;
  bool modified_ = false;
  TcxLookAndFeel* lookAndFeel_ = nullptr;
  TPersistent* owner_;
  TcxCustomContainerStyle* masterStyle_;
  TcxContainerStateItem state_;
  TFont* resolvedFont_ = nullptr;
  TcxContainerStyleValues assignedValues_;
  TcxStyleController* styleController_ = nullptr;
  TFont* font_ = nullptr;
  bool ownsFont_ = false;
};

template <class T>
TcxContainerStyleClass ContainerStyleClassOf() {
  static const TcxContainerStyleClassInfo info{T::StaticClass(),
                                               [](TPersistent* AOwner, bool ADirect, TcxCustomContainerStyle* AMaster,
                                                  TcxContainerStateItem AState) -> TcxCustomContainerStyle* {
                                                 T* style = new T(AOwner, ADirect, AMaster, AState);
                                                 style->Init();
                                                 return style;
                                               }};
  return &info;
}

// The normal style of a container or a controller.
class TcxContainerStyle : public TcxCustomContainerStyle {
  BRI_CLASS(TcxContainerStyle, TcxCustomContainerStyle)
 public:
  using TcxCustomContainerStyle::TcxCustomContainerStyle;
  static void Publish(TPublisher<TcxContainerStyle>& p);
};

// The focused, disabled and hot styles.
class TcxContainerStyleEx : public TcxCustomContainerStyle {
  BRI_CLASS(TcxContainerStyleEx, TcxCustomContainerStyle)
 public:
  using TcxCustomContainerStyle::TcxCustomContainerStyle;
  static void Publish(TPublisher<TcxContainerStyleEx>& p);
};

// The four state styles: normal (the master), focused, disabled, hot.
class TcxContainerStyles : public TObject {
  BRI_CLASS(TcxContainerStyles, TObject)
 public:
  TcxContainerStyles(TPersistent* AOwner, TcxContainerStyleClass AStyleClass, TcxContainerStyleClass AStyleExClass,
                     bool ADirectAccessMode = false);
  ~TcxContainerStyles() override;

  TcxCustomContainerStyle* GetStyleByState(TcxContainerStateItem AState) const { return styles_[AState]; }
  TcxCustomContainerStyle* GetNormalStyle() const { return styles_[cstNormal]; }
  TcxCustomContainerStyle* GetFocusedStyle() const { return styles_[cstFocused]; }
  TcxCustomContainerStyle* GetDisabledStyle() const { return styles_[cstDisabled]; }
  TcxCustomContainerStyle* GetHotStyle() const { return styles_[cstHot]; }
  void SetOnChanged(const TNotifyEvent& AEvent);
  void AssignStateStyle(TcxContainerStateItem AState, TcxCustomContainerStyle* ASource) {
    styles_[AState]->Assign(ASource);
  }
  void AssignNormalStyle(TcxCustomContainerStyle* ASource) { AssignStateStyle(cstNormal, ASource); }
  void AssignFocusedStyle(TcxCustomContainerStyle* ASource) { AssignStateStyle(cstFocused, ASource); }
  void AssignDisabledStyle(TcxCustomContainerStyle* ASource) { AssignStateStyle(cstDisabled, ASource); }
  void AssignHotStyle(TcxCustomContainerStyle* ASource) { AssignStateStyle(cstHot, ASource); }

 private:
  TcxCustomContainerStyle* styles_[4] = {};
};

// A component through which many containers share their four state styles.
class TcxStyleController : public TComponent {
  BRI_CLASS(TcxStyleController, TComponent)
 public:
  explicit TcxStyleController(TComponent* AOwner);
  void BeforeDestruction() override;
  ~TcxStyleController() override;
  void Loaded() override;

  virtual void AddListener(TcxCustomContainerStyle* AListener);
  virtual TcxContainerStyleClass GetStyleClass();
  virtual TcxContainerStyleClass GetStyleExClass();
  virtual void RemoveListener(TcxCustomContainerStyle* AListener);

  void Changed();
  bool IsDestruction() const { return isDestruction_; }
  int ListenerCount() const { return listeners_.Count(); }
  TcxCustomContainerStyle* Listeners(int Index) const {
    return static_cast<TcxCustomContainerStyle*>(listeners_.Items(Index));
  }
  // Made on first use: a constructor cannot ask a descendant for its style classes.
  TcxContainerStyles* Styles();
  TcxCustomContainerStyle* Style() { return Styles()->GetNormalStyle(); }

  TNotifyEvent OnStyleChanged;

 private:
  void StyleChanged(TObject* Sender);

  TList listeners_;
  TcxContainerStyles* styles_ = nullptr;
  bool isDestruction_ = false;
};

// The controller a style falls back to (the editor unit's default edit style
// controller); null before the editor unit starts.
TcxStyleController* GetDefaultContainerStyleController();
void SetDefaultContainerStyleController(TcxStyleController* AController);

// ---------------------------------------------------------------------------------
// View info

// The geometry and colours computed for one paint of a container.
class TcxContainerViewInfo : public TObject {
  BRI_CLASS(TcxContainerViewInfo, TObject)
 public:
  TcxContainerViewInfo() = default;

  TColor BackgroundColor = clWindow;
  TColor BorderColor = clWindowFrame;
  TRect BorderBounds;  // inside the border
  TcxContainerBorderStyle BorderStyle = cbsNone;
  int BorderWidth = 0;
  TRect Bounds;  // the whole control, client coordinates
  TRect ClientRect;
  TcxContainerState CurrentState{cstNormal};
  TcxBorders Edges;
  // 0 no hot tracking, 1 hot tracking but not hot, 2 hot.
  Byte HotTrackLevel = 0;
  bool NativeStyle = false;
  bool Shadow = false;
  int ThemePartId = 0;
  int ThemeStateId = 0;
  TdxThemedObjectKind ThemeObjectKind = tokEdit;

  virtual void DrawBorder(TcxCanvas* ACanvas, TRect R);
  virtual TcxContainerBorderStyle GetBorderStyle() { return BorderStyle; }
  virtual void DrawContent(TcxCanvas* ACanvas);
  virtual void ApplyBackgroundColor(TColor AColor) { BackgroundColor = AColor; }
  virtual void Assign(TObject* Source);
  // The caller owns the region.
  virtual TcxRegion* GetChangedRegion(TcxContainerViewInfo* AViewInfo);
  virtual void MoveRects(int DX, int DY);
  virtual void Paint(TcxCanvas* ACanvas) { DrawContent(ACanvas); }
};

// ---------------------------------------------------------------------------------
// Container

// Implemented by inner controls: the container that hosts them.
class IcxContainerInnerControl : public IInterface {
 public:
  virtual TcxContainer* GetControlContainer() = 0;
  virtual TWinControl* GetControl() = 0;
};

class IcxContainerActiveControl : public IInterface {
 public:
  virtual TWinControl* GetActiveControl() = 0;
};

// Tells the container that the mouse left its tracked area.
class TcxContainerMouseTrackingHelper : public TObject, public IcxMouseTrackingCaller {
  BRI_CLASS(TcxContainerMouseTrackingHelper, TObject)
 public:
  explicit TcxContainerMouseTrackingHelper(TcxContainer* AContainer) : container_(AContainer) {}
  void TrackedMouseLeave() override;

 private:
  TcxContainer* container_;
};

class TcxContainer : public TcxControl, public IcxContainerActiveControl {
  BRI_CLASS(TcxContainer, TcxControl)
 public:
  explicit TcxContainer(TComponent* AOwner);
  void BeforeDestruction() override;
  ~TcxContainer() override;
  static void Publish(TPublisher<TcxContainer>& p);

  // Styles, made on first use (their classes come from the most derived class).
  TcxContainerStyles* Styles();
  TcxCustomContainerStyle* GetStyle() { return Styles()->GetNormalStyle(); }
  TcxCustomContainerStyle* GetStyleDisabled() { return Styles()->GetDisabledStyle(); }
  TcxCustomContainerStyle* GetStyleFocused() { return Styles()->GetFocusedStyle(); }
  TcxCustomContainerStyle* GetStyleHot() { return Styles()->GetHotStyle(); }
  void SetStyle(TcxCustomContainerStyle* Value) { GetStyle()->Assign(Value); }
  void SetStyleDisabled(TcxCustomContainerStyle* Value) { GetStyleDisabled()->Assign(Value); }
  void SetStyleFocused(TcxCustomContainerStyle* Value) { GetStyleFocused()->Assign(Value); }
  void SetStyleHot(TcxCustomContainerStyle* Value) { GetStyleHot()->Assign(Value); }
  // The style of the view info's state, cached while the state stays.
  TcxCustomContainerStyle* GetStateStyle();
  // Made on first use, like the styles.
  TcxContainerViewInfo* ViewInfo();
  TcxContainerViewInfo* GetViewInfo() { return ViewInfo(); }

  TWinControl* InnerControl() const { return innerControl_; }
  // Descendants make their inner control and hand it over here.
  void SetInnerControl(TWinControl* AControl) { innerControl_ = AControl; }
  bool IsContainerDestroying() const { return destroying_; }
  bool Creating() const { return creating_; }

  // IcxContainerActiveControl
  TWinControl* GetActiveControl() override { return innerControl_ ? innerControl_ : this; }
  IcxMouseTrackingCaller* MouseTrackingCaller() { return mouseTrackingHelper_; }

  bool Focused() override;
  void SetFocus() override;
  void GetTabOrderList(std::vector<TWinControl*>& List) override;
  // Whether the control needs its background erased before painting.
  bool IsBackgroundErased() { return NeedsEraseBackground(); }
  void UpdateStateAtCursor(bool AIsMouseEvent = false);

  // Virtual operations of the container.
  virtual void ApplyStyleToInnerControl();
  virtual void CalculateViewInfo(const TPoint& P, bool AHotTrack);
  virtual bool CanShowPopupMenuAt(const TPoint& /*P*/) { return true; }
  virtual void ClearSavedInnerRect() { hasSavedInnerRect_ = false; }
  virtual void ContainerStyleChanged(TObject* Sender);
  virtual void DataChanged() {}
  virtual void ScrollBarsChanged() {}
  virtual bool UsesButtonFaceColor() { return false; }
  virtual void EndMouseTracking();
  virtual void GetBorderExtent(TRect& AExtent);
  virtual void CalculateInnerControlBounds(const TRect& AClientRect, TControl* AControl, TRect*& ARect,
                                           TRect& AStorage);
  virtual void CalculateInnerRect(TRect& R);
  virtual TcxContainerStyleClass GetStyleClass();
  virtual TcxContainerStyleClass GetStyleExClass();
  virtual TClass GetStylesClass() { return TcxContainerStyles::StaticClass(); }
  virtual TClass GetViewInfoClass() { return TcxContainerViewInfo::StaticClass(); }
  virtual void GetContentBounds(TRect& R);
  virtual bool HasShadow();
  virtual TcxCustomContainerStyle* GetStyleForState();
  virtual bool InnerRectChanged(TControl* AControl, const TRect* ARect);
  virtual bool KeepsChildTabOrder() { return false; }
  virtual bool IsInplace() { return false; }
  virtual bool RedrawOnMove() { return false; }
  virtual bool UpdateMouseState(const TPoint& P, Byte AButtonCode, TShiftState AShift, bool AIsMouseEvent);
  virtual void SaveInnerRect(TControl* AControl, const TRect* ARect);
  virtual void UpdateInnerScrollBars(bool APositionsOnly);
  virtual void AlignInnerControl();
  virtual void UpdateWindowRegion();
  virtual bool SkipsTabNavigation() { return false; }
  virtual void UpdateData() {}
  virtual void UpdateScrollBar(TcxControlScrollBar* AScrollBar);
  virtual TdxThemedObjectKind GetThemedObjectKind() { return tokEdit; }
  virtual int GetNativePart() { return 1; }
  virtual int GetDrawState();
  // The scroll bar's info rectangle in client coordinates; empty when it leaves the control.
  virtual void GetScrollBarBounds(const SCROLLBARINFO& AInfo, TRect& R);
  virtual bool IsScrollBarEnabled(TcxControlScrollBar* AScrollBar, const SCROLLBARINFO& AInfo);
  // The inner control's scroll bar of the kind; false while that cannot be asked.
  virtual bool GetInnerScrollBarInfo(SCROLLBARINFO& AInfo, TScrollBarKind AKind);
  virtual bool InnerControlDefaultHandler(TMessage& /*Message*/) { return false; }
  virtual bool ProcessInnerKey(TMessage& Message);
  virtual bool IsScrollBarInfoVisible(const SCROLLBARINFO& AInfo);
  virtual bool IsNativeStyle();
  virtual void FocusInnerControl();
  virtual void SetInnerControlVisible(TWinControl* AControl, bool AVisible);
  // The style values the class does not store.
  virtual TcxContainerStyleValues GetFeatureFlags() { return TcxContainerStyleValues(); }

 protected:
  void WndProc(TMessage& Message) override;
  void AlignControls(TControl* AControl, TRect& Rect) override;
  void AdjustClientRect(TRect& Rect) override;
  void CreateParams(TCreateParams& Params) override;
  void CreateHandle() override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseEnter(TControl* AControl) override;
  void MouseLeave(TControl* AControl) override;
  void DoContextPopup(TPoint MousePos, bool& Handled) override;
  void Loaded() override;
  void Paint() override;
  void Resize() override;
  void FocusChanged() override;
  bool MayFocus() override;
  bool CanFocusOnClick() override;
  bool HasScrollBars() override { return false; }
  void CursorChanged() override;
  bool AllowAutoDragAtDesignTime(int /*X*/, int /*Y*/) override { return false; }
  void EnabledChanged();
  // Tab's move of the form's focus from this container, backwards with Shift.
  void SelectNextByTab(TShiftState Shift);

  bool AligningInnerControl() const { return aligningInnerControl_; }
  void SetAligningInnerControl(bool Value) { aligningInnerControl_ = Value; }
  int AlignLockCount() const { return alignLockCount_.Count(); }
  void LockAlignment() { alignLockCount_.Begin(); }
  void UnlockAlignment() { alignLockCount_.End(); }
  void SetCreating(bool Value) { creating_ = Value; }
  bool InnerMouseDown() const { return innerMouseDown_; }
  void SetInnerMouseDown(bool Value) { innerMouseDown_ = Value; }
  int PopupMenuLockCount() const { return popupMenuLockCount_.Count(); }
  void LockPopupMenu(bool ALock) {
    if (ALock) popupMenuLockCount_.Begin();
    else popupMenuLockCount_.End();
  }

 private:
  void ApplyStyle(std::function<void()> AAction);

  TWinControl* innerControl_ = nullptr;
  TcxContainerState lastState_{cstNormal};
  TcxCustomContainerStyle* lastStateStyle_ = nullptr;
  bool innerMouseDown_ = false;
  TRect savedInnerRect_;
  bool hasSavedInnerRect_ = false;
  bool destroying_ = false;
  bool aligningInnerControl_ = false;
  TUpdateCounter alignLockCount_;
  TcxContainerMouseTrackingHelper* mouseTrackingHelper_ = nullptr;
  TUpdateCounter popupMenuLockCount_;
  bool updatingScrollBars_ = false;
  bool applyingStyle_ = false;
  bool creating_ = false;
  TcxContainerStyles* styles_ = nullptr;
  TcxContainerViewInfo* viewInfo_ = nullptr;
};

// The published control properties the library's containers share, one routine each (or
// for a group always published together), beside those of the platform's controls.
template <class E>
void PublishContainerParentColor(TPublisher<E>& p, bool ADefault = false) {
  p.Prop("ParentColor", &TControl::ParentColor, &TControl::SetParentColor).Default(ADefault);
}
template <class E>
void PublishContainerParentFont(TPublisher<E>& p) {
  p.Prop("ParentFont", &TControl::ParentFont, &TControl::SetParentFont).Default(1);
}
// The style of each state: the normal one, disabled, focused and hot.
template <class E>
void PublishContainerStyles(TPublisher<E>& p) {
  p.Object("Style", &E::GetStyle);
  p.Object("StyleDisabled", &E::GetStyleDisabled);
  p.Object("StyleFocused", &E::GetStyleFocused);
  p.Object("StyleHot", &E::GetStyleHot);
}
template <class E>
void PublishContainerMouseTracking(TPublisher<E>& p) {
  p.Event("OnMouseEnter", &E::OnMouseEnter);
  p.Event("OnMouseLeave", &E::OnMouseLeave);
}

// ---------------------------------------------------------------------------------
// Routines the editors share

Byte MouseButtonToStateCode(TMouseButton AButton);
// Fills the 3-pixel shadow below and right of R and takes both bands out of the clip.
void DrawContainerShadow(TcxCanvas* ACanvas, const TRect& R);
void DeflateRectByMargins(TRect& R, const TRect& AMargins);
TRect GetControlSizeRect(TControl* AControl);
TcxContainer* GetInnerControlContainer(TWinControl* AControl);
bool IsControlWindow(TWinControl* AControl, HWND AWindow);
void InsetRectOutsideEdges(TRect& R, int AWidth, TcxBorders AEdges);
bool StringsEqual(const AnsiString& A, const AnsiString& B, bool ACaseSensitive);
void InvalidateRectAroundInner(HWND AWindow, const TRect& AOuter, const TRect& AInner, bool AErase);
void FillRectAroundInner(TcxCanvas* ACanvas, const TRect& AOuter, const TRect& AInner, TColor AColor);
void InvalidateControlRect(TWinControl* AControl, const TRect& R, bool AErase);
TPoint GetMouseScreenPos();
TShiftState GetCurrentShiftState();
TcxCanvas* GetScreenCanvas();
bool IsThemeAvailable(bool ANativeRequested, TdxThemedObjectKind AKind);
bool IsContainerDestroying(TComponent* AContainer);
// Null with ANoRegion; else R (with its copy moved by 3, 3 for a shadow) less AExcluded.
TcxRegion* GetContainerShapeRegion(const TRect& R, bool ANoRegion, const TRect* AExcluded, bool AShadow);
void SetWindowShapeRegion(HWND AWindow, const TRect& R, bool ANoRegion, const TRect* AExcluded, bool AShadow);
void SetControlWindowRegion(TWinControl* AControl, const TRect* R);
bool IsGetScrollBarInfoAvailable();
// The corner between a window's two scroll bars, in window coordinates; empty unless
// both show.
TRect GetScrollBarsCorner(HWND AWindow);
// Fills that corner with the button face.
void FillScrollBarsCorner(HWND AWindow);

// ---------------------------------------------------------------------------------
// Popup windows and the list of open ones

constexpr UINT CM_CLOSEPOPUPDEFERRED = 0x8065;
constexpr UINT CM_POPUPDEFERRED = 0x8066;

// The popup form of drop-down editors, calendars and grid popups. A focus-taking popup
// (CaptureFocus) is a popup form that may run its own message loop while open; otherwise
// it is a child tool window that never activates.
class TcxCustomPopupWindow : public TcxPopupWindow {
  BRI_CLASS(TcxCustomPopupWindow, TcxPopupWindow)
 public:
  explicit TcxCustomPopupWindow(TControl* AOwnerControl);
  void BeforeDestruction() override;
  ~TcxCustomPopupWindow() override;

  TControl* PopupOwner() const { return popupOwner_; }
  bool CaptureFocus() const { return captureFocus_; }
  void SetCaptureFocus(bool Value);
  bool TopMostWithOwner() const { return topMostWithOwner_; }
  void SetTopMostWithOwner(bool Value);
  bool OwnMessageLoop() const { return ownMessageLoop_; }
  void SetOwnMessageLoop(bool Value) { ownMessageLoop_ = Value; }
  TWinControl* FocusedControl() const { return focusedControl_; }
  bool DeferredClosing() const { return deferredClosing_; }
  void SetDeferredClosing(bool Value) { deferredClosing_ = Value; }
  TcxCustomContainerStyle* Style() { return style_; }
  TcxContainerViewInfo* ViewInfo();
  bool IsOpen() const;

  TNotifyEvent OnClosed;
  TNotifyEvent OnClosing;
  TNotifyEvent OnShowed;
  TNotifyEvent OnShowing;

  virtual bool IsSizeable() { return false; }
  virtual void FitSizeToWorkArea(TPoint& P);
  virtual void DoClosed();
  virtual void DoClosing();
  virtual void DoShowed();
  virtual bool ErasesBackground() { return false; }
  virtual void StyleChanged(TObject* /*Sender*/) {}
  virtual bool IsPopupKey(Word AKey);
  virtual void ClosePopupQuery(bool AQuery);
  virtual TcxContainerStyleClass GetStyleClass() { return ContainerStyleClassOf<TcxContainerStyle>(); }
  virtual TClass GetViewInfoClass() { return TcxContainerViewInfo::StaticClass(); }
  // A focus-taking popup with its own loop returns once it closes, goes, loses its owner
  // or the application terminates; it may be freed by then, so a caller reads nothing of
  // it afterwards without knowing it lives.
  virtual void Popup(TWinControl* AFocusedControl);
  void ClosePopup() override { ClosePopupQuery(false); }
  bool Focused() override;
  bool CanFocus() override { return Visible(); }
  void Notification(TComponent* AComponent, TOperation Operation) override;

 protected:
  void TakeOwnerFont() override {}
  void AdjustClientRect(TRect& Rect) override;
  void CreateHandle() override;
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void Deactivate() override;
  void VisibilityChanged() override;
  void Paint() override;
  void WndProc(TMessage& Message) override;
  // Told when the mouse enters or leaves a control of the popup; empty here.
  virtual void MouseEnterControl(TControl* /*AControl*/) {}
  virtual void MouseLeaveControl(TControl* /*AControl*/) {}
  bool NeedsTopMost();

 private:
  void Reopen();
  // The loop's wait ends: what closed the popup may have run where no message follows.
  void WakeLoop();

  TControl* popupOwner_;
  // Each run of the popup's own message loop, innermost last (a popup reopened from
  // inside its loop runs another): marked gone when the popup goes, so that the loop ends
  // without reading it.
  std::vector<std::shared_ptr<bool>> loopRuns_;
  bool captureFocus_ = true;
  TWinControl* focusedControl_ = nullptr;
  bool deferredClosing_ = false;
  bool topMostWithOwner_ = false;
  bool ownMessageLoop_ = true;
  TcxCustomContainerStyle* style_ = nullptr;
  TcxContainerViewInfo* viewInfo_ = nullptr;
};

// The open popups in opening order (the last is the topmost); null before start-up.
TList* OpenPopups();
bool IsOpenPopupWindow(HWND AWindow);
// Posts the deferred close: the popup closes and its owner control gets the focus back.
void PostPopupDeferredClose(TcxCustomPopupWindow* APopup);

// The window relations the hooks go by.
bool IsChildWindowOf(TWinControl* AControl, HWND AWindow);
bool IsWindowInPopupTree(TWinControl* APopupOrControl, HWND AWindow);
bool IsRelatedPopupWindow(TWinControl* APopupOrControl, HWND AWindow);
bool IsWindowOfControlForm(TControl* AControl, HWND AWindow);
bool IsWindowOfMDIFrame(TcxCustomPopupWindow* APopup, HWND AWindow);
bool IsControlWindowShown(TWinControl* AControl);
// Whether a click at APoint on AWindow goes on; closes the popups it lands outside of.
bool ClosePopupsOnMouseDown(HWND AWindow, UINT AMessage, const TPoint& APoint);
