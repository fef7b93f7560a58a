// The base window class of the library's controls: a canvas wrapper, an owned look and
// feel, its own scroll bars with a size grip and content scrolling, the library's drag
// and drop with the platform's drag integrated, mouse capture and tracking, focus rules,
// a popup menu of any kind, font listeners, child components and the private message
// on system metric changes; the popup window every drop-down descends from; and the
// unit's small screen, menu and cursor functions.
#pragma once

#include "cx/base/cxClasses.h"
#include "cx/base/cxGraphics.h"
#include "cx/base/cxLookAndFeelPainters.h"
#include "cx/base/cxLookAndFeels.h"
#include "cx/base/cxScrollBar.h"
#include "cx/base/cxStyles.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/imglist.h"
#include "platform/vcl/menus.h"

class TcxControl;

// The library's cursors, loaded into the screen's cursor table at start-up.
constexpr TCursor crcxDragCopy = 2100, crcxFullScroll = 2101, crcxHorScroll = 2102, crcxVerScroll = 2103,
                  crcxUpScroll = 2104, crcxRightScroll = 2105, crcxDownScroll = 2106, crcxLeftScroll = 2107,
                  crcxRemove = 2108, crcxVertSize = 2109, crcxHorzSize = 2110, crcxMultiDrag = 2111, crcxNoDrop = 2112,
                  crcxDrag = 2113;

// The library's message: the system metrics changed.
constexpr UINT DXM_SYSTEMMETRICSCHANGED = 0x8131;

// ---------------------------------------------------------------------------------
// Interfaces

// A popup menu that is not a TPopupMenu.
struct IcxPopupMenuSource : IInterface {
  virtual bool HandlesShortCut(TWMKey& Message) = 0;
  virtual void ShowAt(int X, int Y) = 0;
};

// An inner element that held the mouse is told when another takes its place.
struct IcxCaptureHolder : IInterface {
  virtual void CaptureReleased() = 0;
};

// A tracked element, told when the mouse has left it.
struct IcxMouseTrackingCaller : IInterface {
  virtual void TrackedMouseLeave() = 0;
};

// A tracked element with its own test of the area, in client coordinates.
struct IcxMouseTrackingAreaTest : IcxMouseTrackingCaller {
  virtual bool ContainsPoint(TPoint APoint) = 0;
};

// ---------------------------------------------------------------------------------
// Drag and drop

BRI_ENUM(TcxDragAndDropPhase, ddpNone, ddpStarting, ddpInProcess)

// One running operation of the library's own drag and drop, owned by its control.
class TcxDragAndDropObject : public TObject {
  BRI_CLASS(TcxDragAndDropObject, TObject)
 public:
  // The control is a TcxControl (the virtual constructor passes it as a component).
  explicit TcxDragAndDropObject(TComponent* AControl);

  TcxControl* Control() const { return control_; }
  TcxCanvas* Canvas() const;
  TPoint CurMousePos() const { return curMousePos_; }
  TPoint PrevMousePos() const { return prevMousePos_; }
  bool Dirty() const { return dirty_; }
  void SetDirty(bool Value);

  // The current and previous points := the cursor, then BeginDragAndDrop.
  void Init();
  void DoDragAndDrop(TPoint P, bool& Accepted);
  void DoEndDragAndDrop(bool Accepted);

  virtual bool StartsImmediately() { return false; }

 protected:
  virtual void DirtyChanged() {}
  virtual TCursor GetDragAndDropCursor(bool Accepted);
  virtual void AfterDragAndDrop(bool /*Accepted*/) {}
  virtual void BeginDragAndDrop() { DirtyChanged(); }
  virtual void DragAndDrop(TPoint P, bool& Accepted);
  virtual void EndDragAndDrop(bool /*Accepted*/) { SetDirty(true); }

 private:
  TcxControl* control_;
  TPoint curMousePos_{-1, -1};
  TPoint prevMousePos_{-1, -1};
  bool dirty_ = false;
};

// The platform drag object of the library's controls: Ctrl over an accepting target
// shows the copy cursor; the object frees itself when the drag is over.
class TcxDragControlObject : public TDragControlObject {
  BRI_CLASS(TcxDragControlObject, TDragControlObject)
 public:
  explicit TcxDragControlObject(TComponent* AControl) : TDragControlObject(As<TControl>(AControl)) {}
  TCursor GetDragCursor(bool Accepted, int X, int Y) override;
  void Finished(TObject* Target, int X, int Y, bool Accepted) override;
};

class TcxDragImageList : public TDragImageList {
  BRI_CLASS(TcxDragImageList, TDragImageList)
 public:
  explicit TcxDragImageList(TComponent* AOwner) : TDragImageList(AOwner) {}
};

// Mouse tracking: the caller hears TrackedMouseLeave once the mouse has left the
// rectangle (client coordinates of AControl; screen coordinates without a control).
void BeginMouseTracking(TWinControl* AControl, const TRect& ABounds, IcxMouseTrackingCaller* ACaller);
void EndMouseTracking(IcxMouseTrackingCaller* ACaller);
bool IsMouseTracking(IcxMouseTrackingCaller* ACaller);
int MouseTrackingCount();

// Waits, with the mouse captured, until it leaves the drag square around the cursor
// (1), a button is released (0), or Esc or a lost capture cancels (2).
int WaitForDragStart(HWND AWindow);
bool WithinDragThreshold(TPoint APressPoint, int X, int Y);

// ---------------------------------------------------------------------------------
// Scroll bars

struct TcxScrollBarSettings {
  int Min = 0;
  int Max = 0;
  int Position = 0;
  int PageSize = 0;
  SmallInt SmallChange = 1;
  SmallInt LargeChange = 1;
  bool Enabled = true;
  bool Visible = false;
  bool MayShow = true;
  bool MayHide = true;
};

class TcxControlScrollBar : public TcxScrollBar {
  BRI_CLASS(TcxControlScrollBar, TcxScrollBar)
 public:
  explicit TcxControlScrollBar(TComponent* AOwner);
  TcxScrollBarSettings Data;
  // The wanted state: the values when visible, then Enabled and Visible.
  void ApplySettings();
  void WndProc(TMessage& Message) override;

 protected:
  virtual void FocusParent();
};

class TcxSizeGrip : public TCustomControl {
  BRI_CLASS(TcxSizeGrip, TCustomControl)
 public:
  explicit TcxSizeGrip(TComponent* AOwner);

 protected:
  void Paint() override;
};

// ---------------------------------------------------------------------------------
// The control

BRI_ENUM(TcxWantedKey, wkAll, wkArrows, wkChars, wkTab)
using TcxWantedKeys = TSet<TcxWantedKey>;

class TcxControl : public TCustomControl {
  BRI_CLASS(TcxControl, TCustomControl)
 public:
  explicit TcxControl(TComponent* AOwner);
  ~TcxControl() override;
  void BeforeDestruction() override;

  // The control's canvas once the window exists; a screen canvas before.
  TcxCanvas* GetActiveCanvas();
  TcxCanvas* Canvas() const { return canvas_; }
  bool IsDestroying() const { return ComponentState().Contains(csDestroying); }
  bool IsLoading() const { return ComponentState().Contains(csLoading); }
  void InvalidateArea(const TRect& R, bool EraseBackground);
  void InvalidateRegion(TcxRegion* ARegion, bool EraseBackground);
  // Hot tracking follows content that moved under a still mouse.
  void RepostMouseMove();
  void AddFontListener(IcxFontChangeListener* AListener);
  void RemoveFontListener(IcxFontChangeListener* AListener);
  bool HandlePopupMenuShortCut(TWMKey& Message);
  // At design time the form designer would be told; there is none here.
  void NotifyDesigner() {}

  TcxLookAndFeel* LookAndFeel() const { return lookAndFeel_; }
  void SetLookAndFeel(TcxLookAndFeel* Value) { lookAndFeel_->Assign(Value); }
  // 0 none, 1 single (drawn by the painter).
  int BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(int Value);
  TScrollStyle ScrollBars() const { return scrollBars_; }
  void SetScrollBars(TScrollStyle Value);
  bool FocusOnClick() const { return focusOnClick_; }
  void SetFocusOnClick(bool Value) { focusOnClick_ = Value; }
  TcxWantedKeys Keys() const { return keys_; }
  void SetKeys(TcxWantedKeys Value) { keys_ = Value; }
  // A TPopupMenu or a component offering IcxPopupMenuSource; anything else is null.
  TComponent* PopupMenu() const { return popupMenu_; }
  void SetPopupMenu(TComponent* Value);
  TCursor DefaultCursor() const { return defaultCursor_; }
  void SetDefaultCursor(TCursor Value) { defaultCursor_ = Value; }
  TRect ExplicitBounds() const { return bounds_; }
  void SetExplicitBounds(const TRect& Value) { bounds_ = Value; }
  TPoint MouseDownPos() const { return mouseDownPos_; }
  bool MouseButtonPressed() const { return mouseButtonPressed_; }

  TNotifyEvent OnFocusChanged;
  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseLeave;

  // Scroll bars and content scrolling.
  TcxControlScrollBar* HScrollBar() const { return hScrollBar_; }
  TcxControlScrollBar* VScrollBar() const { return vScrollBar_; }
  TcxSizeGrip* SizeGrip() const { return sizeGrip_; }
  bool IsHScrollBarVisible() const;
  bool IsVScrollBarVisible() const;
  bool IsScrollingContent() const { return scrollingContent_; }
  void SetScrollBarInfo(TScrollBarKind AKind, int AMin, int AMax, int AStep, int APage, int APos, bool AAllowShow,
                        bool AAllowHide);
  // Direction 1 left, 2 right, 3 up, 4 down; 0 nothing.
  void ScrollByWheel(int ADirection);
  virtual void UpdateScrollBars();
  virtual TRect GetHScrollBarBounds();
  virtual TRect GetVScrollBarBounds();
  virtual TRect GetSizeGripBounds();

  // Drag and drop and the mouse capture.
  TcxDragAndDropObject* GetDragAndDropObject();
  TcxDragAndDropPhase DragAndDropState() const { return dragAndDropState_; }
  void SetDragAndDropState(TcxDragAndDropPhase Value);
  TClass DragAndDropObjectClass() const { return dragAndDropObjectClass_; }
  void SetDragAndDropObjectClass(TClass Value) { dragAndDropObjectClass_ = Value; }
  void FinishDragAndDrop(bool Accepted);
  TObject* MouseCaptureObject() const { return mouseCaptureObject_; }
  void SetMouseCaptureObject(TObject* Value);
  virtual TDragImageList* GetDragImages();

  virtual TRect GetBounds();
  virtual TRect GetClientBounds();
  virtual int GetBorderSize();
  virtual TcxCustomLookAndFeelPainterClass GetPainter();
  virtual bool IsFocused() { return Focused(); }
  virtual bool IsDesigning() { return ComponentState().Contains(csDesigning); }
  virtual bool CanFocusNow();
  // Whether a click on a child (a scroll bar) focuses the control.
  virtual bool CanFocusOnChildClick() { return CanFocusOnClick(); }

  void WndProc(TMessage& Message) override;
  void Dispatch(TMessage& Message) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 protected:
  virtual bool DoShowPopupMenu(TComponent* AMenu, int X, int Y);
  virtual void ParentBackgroundChanged() {}
  virtual void CheckAutoDragStart(TMouseButton AButton, int X, int Y);
  virtual bool AllowAutoDragAtDesignTime(int /*X*/, int /*Y*/) { return true; }
  virtual void BeforeMouseDown(TMouseButton, TShiftState, int, int) {}
  virtual void AfterMouseUp();
  virtual bool CanFocusOnClick();
  virtual TCursor GetCursorAt(int, int) { return defaultCursor_; }
  // 0 none, 1 horizontal, 2 vertical.
  virtual int GetMouseWheelScrollingKind();
  virtual bool NeedsEraseBackground() { return false; }
  virtual void SetupChildren();
  virtual bool IsInternalControl(TControl* AControl);
  virtual void LookAndFeelChanged(TcxLookAndFeel*, TcxLookAndFeelValues) {}
  virtual void CalcScrollBarsParams() {}
  virtual bool AutoHidesScrollBar(TScrollBarKind) { return false; }
  virtual bool HasScrollBars() { return true; }
  virtual void Scroll(TScrollBarKind, TScrollCode, int& /*AScrollPos*/) {}
  virtual void PlaceScrollBars();
  virtual TClass GetDragAndDropObjectClass();
  virtual void PaintDragImage(TcxCanvas*, const TRect&) {}
  virtual TClass GetDragImagesClass() { return TcxDragImageList::StaticClass(); }
  virtual TSize GetDragImagesSize() { return TSize(); }
  virtual bool HasDragImages() { return false; }
  virtual void InitDragImages(TcxDragImageList* ADragImages);
  virtual bool MayStartDragAt(int X, int Y);

  // Dynamic methods.
  virtual void BackgroundColorChanged() {}
  virtual void VisibleChanged() {}
  virtual void AddChildComponent(class TcxControlChildComponent* AComponent);
  virtual void RemoveChildComponent(class TcxControlChildComponent* AComponent);
  virtual bool AllowUnfocusedMouseDown() { return false; }
  virtual void BoundsChanged() { UpdateScrollBars(); }
  virtual bool AllowAutoDragAt(int /*X*/, int /*Y*/) { return dragAndDropState_ == ddpNone; }
  virtual void CursorChanged() { defaultCursor_ = Cursor(); }
  virtual void CancelMouseOperation();
  virtual void FocusChanged();
  virtual void FontChanged();
  virtual bool AllowDesignMouseAt(int X, int Y, TShiftState AShift);
  virtual TClass GetDragObjectClass() { return TcxDragControlObject::StaticClass(); }
  virtual bool MayFocus() { return true; }
  virtual void MouseEnter(TControl* AControl);
  virtual void MouseLeave(TControl* AControl);
  virtual void TextChanged() {}
  virtual void DragAndDropMove(TPoint P, bool& Accepted);
  virtual void DragAndDropEnd(bool Accepted);
  virtual bool CanStartDragAndDrop(TPoint /*P*/) { return false; }
  virtual bool AcceptDragObject(TDragObject* /*AObject*/) { return true; }
  virtual void DragAndDropBegin();
  virtual void SystemMetricsChanged();

  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void Resize() override;
  void Paint() override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void DoContextPopup(TPoint MousePos, bool& Handled) override;
  bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;
  void DoStartDrag(TDragObject*& DragObject) override;
  void DoEndDrag(TObject* Target, int X, int Y) override;
  void DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) override;

 private:
  friend class TcxControlChildComponent;
  friend class TcxDragAndDropObject;
  void CreateScrollBars();
  void DestroyScrollBars();
  void ScrollBarScroll(TObject* Sender, TScrollCode ScrollCode, int& ScrollPos);
  void CalcScrollBarsVisibility();
  void ScrollContent();
  void DoLookAndFeelChanged(TcxLookAndFeel* Sender, TcxLookAndFeelValues AChangedValues);
  void WMContextMenu(TWMContextMenu& Message);
  void WMSetCursor(TWMSetCursor& Message);
  // The library's drag and drop from the mouse handlers.
  void CheckDragAndDropStart(TMouseButton Button, TShiftState Shift, int X, int Y);
  void ContinueDragAndDrop(int X, int Y);
  // The images of the platform drag now over the control, if any.
  TDragImageList* CurrentDragImages();

  TcxCanvas* canvas_;
  TcxScreenCanvas* screenCanvas_ = nullptr;
  TcxLookAndFeel* lookAndFeel_;
  int borderStyle_ = 0;
  TScrollStyle scrollBars_ = ssBoth;
  bool focusOnClick_ = true;
  TcxWantedKeys keys_;
  TComponent* popupMenu_ = nullptr;
  TCursor defaultCursor_ = 0;
  TcxControlScrollBar* hScrollBar_ = nullptr;
  TcxControlScrollBar* vScrollBar_ = nullptr;
  TcxSizeGrip* sizeGrip_ = nullptr;
  bool calculatingScrollBarsParams_ = false;
  bool updatingScrollBars_ = false;
  bool scrollBarsSettled_ = false;
  bool initialHScrollBarVisible_ = false;
  bool initialVScrollBarVisible_ = false;
  bool scrollingContent_ = false;
  TcxDragAndDropPhase dragAndDropState_ = ddpNone;
  TcxDragAndDropObject* dragAndDropObject_ = nullptr;
  TClass dragAndDropObjectClass_ = nullptr;
  bool finishingDragAndDrop_ = false;
  TCursor dragAndDropPrevCursor_ = 0;
  TcxDragImageList* dragImages_ = nullptr;
  TDragObject* currentDragObject_ = nullptr;
  TObject* mouseCaptureObject_ = nullptr;
  TPoint mouseDownPos_{-1, -1};
  bool mouseButtonPressed_ = false;
  TInterfaceList fontListeners_;
  bool lastParentBackground_ = true;
  bool settingCursor_ = false;
  TRect bounds_;
};

// A component that belongs to a control without being a window (grid views).
class TcxControlChildComponent : public TcxComponent {
  BRI_CLASS(TcxControlChildComponent, TcxComponent)
 public:
  explicit TcxControlChildComponent(TComponent* AOwner) : TcxComponent(AOwner) {}
  // Owned by the control's owner when ATakeOwner, else by no one.
  TcxControlChildComponent(TcxControl* AControl, bool ATakeOwner);
  ~TcxControlChildComponent() override;

  TcxControl* Control() const { return control_; }
  virtual bool IsDestroying() { return ComponentState().Contains(csDestroying); }
  virtual void SetControl(TcxControl* Value) { control_ = Value; }

  TComponent* GetParentComponent() const override { return control_; }
  bool HasParent() const override { return control_ != nullptr; }
  void SetParentComponent(TComponent* Value) override;

 private:
  TcxControl* control_ = nullptr;
};

// ---------------------------------------------------------------------------------
// Popup menus

// The height a popup menu takes: its visible items, measured in the menu font.
int GetPopupMenuHeight(TPopupMenu* APopupMenu);
bool PopupMenuHandlesShortCut(TComponent* APopupMenu, TWMKey& Message);
bool ShowPopupMenuAt(TControl* AControl, TComponent* APopupMenu, int X, int Y);

// ---------------------------------------------------------------------------------
// Popup windows

BRI_ENUM(TcxPopupHorzAlignment, phaLeft, phaCenter, phaRight)
BRI_ENUM(TcxPopupVertAlignment, pvaTop, pvaCenter, pvaBottom)
BRI_ENUM(TcxPopupOpenDirection, podHorizontal, podVertical)

// A borderless, stay-on-top form placed beside an owner rectangle, flipped to the side
// with more room and kept inside the monitor's work area.
class TcxPopupWindow : public TForm {
  BRI_CLASS(TcxPopupWindow, TForm)
 public:
  explicit TcxPopupWindow(TComponent* AOwner = nullptr);
  ~TcxPopupWindow() override;

  TControl* OwnerControl() const { return ownerControl_; }
  void SetOwnerControl(TControl* Value) { ownerControl_ = Value; }
  TRect OwnerRect() const { return ownerRect_; }
  void SetOwnerRect(const TRect& Value) { ownerRect_ = Value; }
  TcxPopupHorzAlignment AlignHorz() const { return alignHorz_; }
  void SetAlignHorz(TcxPopupHorzAlignment Value) { alignHorz_ = Value; }
  TcxPopupVertAlignment AlignVert() const { return alignVert_; }
  void SetAlignVert(TcxPopupVertAlignment Value) { alignVert_ = Value; }
  TcxPopupOpenDirection OpenDirection() const { return openDirection_; }
  void SetOpenDirection(TcxPopupOpenDirection Value) { openDirection_ = Value; }
  bool Adjustable() const { return adjustable_; }
  void SetAdjustable(bool Value) { adjustable_ = Value; }
  // 0 none, 1 single line, 2 raised 3D, 3 double raised 3D.
  int PopupBorderStyle() const { return popupBorderStyle_; }
  void SetPopupBorderStyle(int Value);
  TColor PopupFrameColor() const { return popupFrameColor_; }
  void SetPopupFrameColor(TColor Value) { popupFrameColor_ = Value; }
  int FrameSpacing() const { return frameSpacing_; }
  void SetFrameSpacing(int Value) { frameSpacing_ = Value; }
  TcxCanvas* cxCanvas() const { return cxCanvas_; }
  HWND PrevActiveWindow() const { return prevActiveWindow_; }

  virtual void CalculatePosition(TPoint& APosition);
  virtual void FitToControls();
  // Side 0 left, 1 top, 2 right, 3 bottom.
  virtual int GetFrameSpace(int ASide);
  virtual int GetFrameWidth(int ASide);
  int GetHorzFrameSpace() { return GetFrameSpace(0) + GetFrameSpace(2); }
  virtual void TakeOwnerFont();
  virtual void ClosePopup() { Hide(); }
  virtual void ShowPopup();

  void Dispatch(TMessage& Message) override;

 protected:
  virtual void PaintFrame();
  virtual void VisibilityChanged() {}
  void Deactivate() override;
  void Paint() override;

 private:
  TControl* ownerControl_ = nullptr;
  TRect ownerRect_;
  TcxPopupHorzAlignment alignHorz_ = phaLeft;
  TcxPopupVertAlignment alignVert_ = pvaBottom;
  TcxPopupOpenDirection openDirection_ = podVertical;
  bool adjustable_ = true;
  int popupBorderStyle_ = 0;
  TColor popupFrameColor_ = clWindowText;
  int frameSpacing_ = 0;
  HWND prevActiveWindow_ = nullptr;
  TcxCanvas* cxCanvas_;
};

// ---------------------------------------------------------------------------------
// Screen and cursor functions

// The work area of the monitor nearest the point.
TRect GetDesktopWorkArea(TPoint P);
// Moves the rectangle into the work area at the point; its top-left corner wins.
void FitRectToWorkArea(TRect& R, TPoint P);
void MapWindowPoint(HWND AFrom, HWND ATo, TPoint& P);
void MapRectBetweenWindows(HWND AFrom, HWND ATo, TRect& R);
TPoint GetMouseCursorPos();
int GetDblClickInterval();
inline int PassThroughWord(int AValue) { return AValue; }
// Nested pairs show one hourglass.
void ShowHourglassCursor();
void HideHourglassCursor();
