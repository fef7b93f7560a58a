// Controls: TControl (windowless or not), TWinControl (with a window of the window
// manager), TCustomControl and TGraphicControl (with a canvas), the mouse, hints, size
// constraints and the message routes between windows and controls.
#pragma once

#include "platform/core/classes.h"
#include "platform/core/owned.h"
#include "platform/vcl/graphics.h"
#include "platform/vcl/vclmsg.h"

#include <algorithm>
#include <cstdint>
#include <vector>

class TWinControl;
class TCustomForm;
class TPopupMenu;
class TBasicAction;
class TActionLink;
class TControlCanvas;
class TSizeConstraints;
class TDragObject;
class TDragDockObject;
class TDragImageList;
class IDockManager;
struct TDynamicTable;

BRI_ENUM(TShiftStateFlag, ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble)
using TShiftState = TSet<TShiftStateFlag>;
BRI_ENUM(TMouseButton, mbLeft, mbRight, mbMiddle)
BRI_ENUM(TAlign, alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom)
using TAlignSet = TSet<TAlign>;
BRI_ENUM(TAnchorKind, akLeft, akTop, akRight, akBottom)
using TAnchors = TSet<TAnchorKind>;
BRI_ENUM(TControlStyleFlag, csAcceptsControls, csCaptureMouse, csDesignInteractive, csClickEvents, csFramed,
         csSetCaption, csOpaque, csDoubleClicks, csFixedWidth, csFixedHeight, csNoDesignVisible, csReplicatable,
         csNoStdEvents, csDisplayDragImage, csReflector, csActionClient, csMenuEvents, csParentBackground)
using TControlStyle = TSet<TControlStyleFlag>;
BRI_ENUM(TControlStateFlag, csLButtonDown, csClicked, csPalette, csReadingState, csAlignmentNeeded, csFocusing,
         csCreating, csPaintCopy, csCustomPaint, csDestroyingHandle, csDocking)
using TControlState = TSet<TControlStateFlag>;
BRI_ENUM(TDragMode, dmManual, dmAutomatic)
BRI_ENUM(TDragKind, dkDrag, dkDock)
BRI_ENUM(TDragState, dsDragEnter, dsDragLeave, dsDragMove)
BRI_ENUM(TBiDiMode, bdLeftToRight, bdRightToLeft, bdRightToLeftNoAlign, bdRightToLeftReadingOnly)
BRI_ENUM(THelpType, htKeyword, htContext)
BRI_ENUM(TImeMode, imDisable, imClose, imOpen, imDontCare, imSAlpha, imAlpha, imHira, imSKata, imKata, imChinese,
         imSHanguel, imHanguel)
BRI_ENUM(TFormBorderStyle, bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin)
using TBorderStyle = TFormBorderStyle;  // bsNone or bsSingle for controls
BRI_ENUM(TBevelCut, bvNone, bvLowered, bvRaised, bvSpace)
BRI_ENUM(TBevelKind, bkNone, bkTile, bkSoft, bkFlat)
BRI_ENUM(TBevelEdge, beLeft, beTop, beRight, beBottom)
using TBevelEdges = TSet<TBevelEdge>;
BRI_ENUM(TLeftRight, lrLeftJustify, lrRightJustify)  // a two-valued alignment
BRI_ENUM(TTextLayout, tlTop, tlCenter, tlBottom)
BRI_ENUM(TScrollStyle, ssNone, ssHorizontal, ssVertical, ssBoth)
BRI_ENUM(TEditCharCase, ecNormal, ecUpperCase, ecLowerCase)
using TModalResult = int;
constexpr TModalResult mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7,
                       mrAll = 8, mrNoToAll = 9, mrYesToAll = 10;

using TWndMethod = TEvent<void(TMessage& Message)>;
using TMouseEvent = TEvent<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = TEvent<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
using TKeyEvent = TEvent<void(TObject* Sender, Word& Key, TShiftState Shift)>;
using TKeyPressEvent = TEvent<void(TObject* Sender, char& Key)>;
using TMouseWheelEvent =
    TEvent<void(TObject* Sender, TShiftState Shift, int WheelDelta, TPoint MousePos, bool& Handled)>;
using TMouseWheelUpDownEvent = TEvent<void(TObject* Sender, TShiftState Shift, TPoint MousePos, bool& Handled)>;
using TContextPopupEvent = TEvent<void(TObject* Sender, TPoint MousePos, bool& Handled)>;
using TCanResizeEvent = TEvent<void(TObject* Sender, int& NewWidth, int& NewHeight, bool& Resize)>;
using TConstrainedResizeEvent =
    TEvent<void(TObject* Sender, int& MinWidth, int& MinHeight, int& MaxWidth, int& MaxHeight)>;
using TDragOverEvent = TEvent<void(TObject* Sender, TObject* Source, int X, int Y, TDragState State, bool& Accept)>;
using TDragDropEvent = TEvent<void(TObject* Sender, TObject* Source, int X, int Y)>;
using TStartDragEvent = TEvent<void(TObject* Sender, TDragObject*& DragObject)>;
using TEndDragEvent = TEvent<void(TObject* Sender, TObject* Target, int X, int Y)>;
// Docking (docking.h): the drag object of a dock drag is a TDragDockObject.
using TStartDockEvent = TEvent<void(TObject* Sender, TDragDockObject*& DragObject)>;
using TDockOverEvent =
    TEvent<void(TObject* Sender, TDragDockObject* Source, int X, int Y, TDragState State, bool& Accept)>;
using TDockDropEvent = TEvent<void(TObject* Sender, TDragDockObject* Source, int X, int Y)>;
using TGetSiteInfoEvent =
    TEvent<void(TObject* Sender, TControl* DockClient, TRect& InfluenceRect, TPoint MousePos, bool& CanDock)>;
using TUnDockEvent = TEvent<void(TObject* Sender, TControl* Client, TWinControl* NewTarget, bool& Allow)>;

TShiftState KeysToShiftState(WORD Keys);
TShiftState KeyDataToShiftState(LONG KeyData);
// The current state of Shift, Ctrl and Alt (and the mouse buttons) from the keyboard state.
TShiftState KeyboardStateToShiftState();

// The hint that is about to show, handed to the control in CM_HINTSHOW.
class THintWindow;
using THintWindowClass = TClass;
struct THintInfo {
  TControl* HintControl = nullptr;
  THintWindowClass HintWindowClass = nullptr;
  TPoint HintPos;
  int HintMaxWidth = 0;
  TColor HintColor = 0;
  TRect CursorRect;  // in the hint control's client coordinates
  TPoint CursorPos;
  int ReshowTimeout = 0;
  int HideTimeout = 0;
  AnsiString HintStr;
  void* HintData = nullptr;
};
struct TCMHintShow : TMessage {
  THintInfo* HintInfo() const { return reinterpret_cast<THintInfo*>(LParam); }
};
struct TCMHintShowPause : TMessage {
  bool WasActive() const { return WParam != 0; }
  int* Pause() const { return reinterpret_cast<int*>(LParam); }
};

class TSizeConstraints : public TPersistent {
  BRI_CLASS(TSizeConstraints, TPersistent)
 public:
  explicit TSizeConstraints(TControl* Control) : control_(Control) {}
  int MaxHeight() const { return maxHeight_; }
  int MaxWidth() const { return maxWidth_; }
  int MinHeight() const { return minHeight_; }
  int MinWidth() const { return minWidth_; }
  void SetMaxHeight(int v);
  void SetMaxWidth(int v);
  void SetMinHeight(int v);
  void SetMinWidth(int v);
  void Assign(TPersistent* Source) override;
  TPersistent* GetOwner() override;
  TNotifyEvent OnChange;
  static void Publish(TPublisher<TSizeConstraints>& p);

 private:
  void Change();
  TControl* control_;
  int maxHeight_ = 0, maxWidth_ = 0, minHeight_ = 0, minWidth_ = 0;
};

// ---------------------------------------------------------------------------------

// The farthest a control's position and the largest its size go either way, in pixels: a
// form value beyond is refused and one set in code becomes this one, so that the sums the
// layout makes of positions, sizes and a parent's client area (anchors, alignment, client
// sizes) stay far within an int.
constexpr int kMaxControlExtent = 1 << 24;
inline int ControlExtent(int64_t V) {
  return static_cast<int>(std::clamp<int64_t>(V, -kMaxControlExtent, kMaxControlExtent));
}

class TControl : public TComponent {
  BRI_CLASS(TControl, TComponent)
 public:
  explicit TControl(TComponent* AOwner);
  ~TControl() override;
  void BeforeDestruction() override;
  void BeginDestruction() override;

  // Messages
  TWndMethod WindowProc;  // WndProc unless a user replaced it
  virtual void WndProc(TMessage& Message);
  // Routes a message to this class's handler (or the ancestors'), else DefaultHandler.
  virtual void Dispatch(TMessage& Message);
  virtual void DefaultHandler(TMessage& Message);
  LRESULT Perform(UINT Msg, WPARAM WParam, LPARAM LParam);

  // Parent and placement
  TWinControl* Parent() const { return parent_; }
  virtual void SetParent(TWinControl* AParent);
  // A control can have a parent (the reader gives it one), whether or not it has one now.
  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* Value) override;
  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetLeft(int v) { SetBounds(v, top_, width_, height_); }
  void SetTop(int v) { SetBounds(left_, v, width_, height_); }
  void SetWidth(int v) { SetBounds(left_, top_, v, height_); }
  void SetHeight(int v) { SetBounds(left_, top_, width_, v); }
  virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
  TRect BoundsRect() const { return TRect(left_, top_, left_ + width_, top_ + height_); }
  void SetBoundsRect(const TRect& r) { SetBounds(r.Left, r.Top, r.Width(), r.Height()); }
  virtual TRect GetClientRect();
  TRect ClientRect() { return GetClientRect(); }
  int ClientWidth() { return GetClientRect().Right; }
  int ClientHeight() { return GetClientRect().Bottom; }
  void SetClientWidth(int v);
  void SetClientHeight(int v);
  void SetClientSize(int w, int h);
  virtual TPoint GetClientOrigin();
  TPoint ClientOrigin() { return GetClientOrigin(); }
  TPoint ClientToScreen(const TPoint& p);
  TPoint ScreenToClient(const TPoint& p);
  TPoint ClientToParent(const TPoint& p, TWinControl* AParent = nullptr);
  TPoint ParentToClient(const TPoint& p, TWinControl* AParent = nullptr);
  TAlign Align() const { return align_; }
  void SetAlign(TAlign v);
  TAnchors Anchors() const { return anchors_; }
  void SetAnchors(TAnchors v);
  TSizeConstraints* Constraints() const { return constraints_.get(); }
  void SetConstraints(TSizeConstraints* v) { constraints_->Assign(v); }
  bool AutoSize() const { return autoSize_; }
  virtual void SetAutoSize(bool v);
  void BringToFront();
  void SendToBack();
  void SetZOrder(bool TopMost);
  virtual bool CanResize(int& NewWidth, int& NewHeight);
  virtual bool CanAutoSize(int& NewWidth, int& NewHeight);
  virtual void ConstrainedResize(int& MinWidth, int& MinHeight, int& MaxWidth, int& MaxHeight);
  void ScaleBy(int M, int D);
  virtual void ChangeScale(int M, int D);

  // Appearance
  bool Visible() const { return visible_; }
  void SetVisible(bool v);
  void Show();
  void Hide();
  virtual bool Enabled() const { return enabled_; }
  virtual void SetEnabled(bool v);
  TColor Color() const { return color_; }
  void SetColor(TColor v);
  bool ParentColor() const { return parentColor_; }
  void SetParentColor(bool v);
  TFont* Font() const { return font_.get(); }
  void SetFont(TFont* v) { font_->Assign(v); }
  bool ParentFont() const { return parentFont_; }
  void SetParentFont(bool v);
  AnsiString Caption() { return GetText(); }
  void SetCaption(const AnsiString& v) { SetText(v); }
  AnsiString Text() { return GetText(); }
  void SetText(const AnsiString& v);
  virtual AnsiString GetText();
  int GetTextLen();
  AnsiString Hint() const { return hint_; }
  void SetHint(const AnsiString& v) { hint_ = v; }
  bool ShowHint() const { return showHint_; }
  void SetShowHint(bool v);
  bool ParentShowHint() const { return parentShowHint_; }
  void SetParentShowHint(bool v);
  TCursor Cursor() const { return cursor_; }
  void SetCursor(TCursor v);
  TPopupMenu* PopupMenu() const { return popupMenu_; }
  void SetPopupMenu(TPopupMenu* v);
  TControlStyle ControlStyle() const { return controlStyle_; }
  void SetControlStyle(TControlStyle v) { controlStyle_ = v; }
  TControlState ControlState() const { return controlState_; }
  void SetControlState(TControlState v) { controlState_ = v; }
  TBiDiMode BiDiMode() const { return biDiMode_; }
  void SetBiDiMode(TBiDiMode v);
  bool ParentBiDiMode() const { return parentBiDiMode_; }
  void SetParentBiDiMode(bool v);
  bool UseRightToLeftAlignment();
  bool UseRightToLeftReading();
  bool UseRightToLeftScrollBar();
  int DrawTextBiDiModeFlags(int Flags);
  int DrawTextBiDiModeFlagsReadingOnly();
  bool IsRightToLeft();
  int HelpContext() const { return helpContext_; }
  void SetHelpContext(int v) { helpContext_ = v; }
  // Kept for the controls that publish them; no help system reads them here.
  const AnsiString& HelpKeyword() const { return helpKeyword_; }
  void SetHelpKeyword(const AnsiString& v) { helpKeyword_ = v; }
  THelpType HelpType() const { return helpType_; }
  void SetHelpType(THelpType v) { helpType_ = v; }
  bool IsControl() const { return isControl_; }
  void SetIsControl(bool v) { isControl_ = v; }
  TDragMode DragMode() const { return dragMode_; }
  void SetDragMode(TDragMode v) { dragMode_ = v; }
  TDragKind DragKind() const { return dragKind_; }
  void SetDragKind(TDragKind v) { dragKind_ = v; }
  TCursor DragCursor() const { return dragCursor_; }
  void SetDragCursor(TCursor v) { dragCursor_ = v; }
  TBasicAction* Action() const;
  void SetAction(TBasicAction* v);
  TActionLink* ActionLink() const { return actionLink_; }
  // The class of the link SetAction makes.
  virtual TClass GetActionLinkClass();

  // Painting
  virtual void Invalidate();
  virtual void Update();
  virtual void Repaint();
  void Refresh() { Repaint(); }
  // Paints the control into a DC the way its parent paints it (graphic controls).
  void PaintTo(HDC DC, int X, int Y);

  // Mouse and keyboard
  bool MouseCapture();
  void SetMouseCapture(bool v);
  bool Dragging();
  void BeginDrag(bool Immediate, int Threshold = -1);
  void EndDrag(bool Drop);
  // The images shown while the control is dragged (over controls with csDisplayDragImage
  // and over no control at all); none by default.
  virtual TDragImageList* GetDragImages() { return nullptr; }
  virtual void Click();
  virtual void DblClick();

  // State
  virtual void InitiateAction();
  TCustomForm* GetParentForm();

  // A standard action (copy, paste ...) offered to the control: true when the control
  // carried it out, or refreshed its enabled state. By default the action decides
  // whether the control is its target.
  virtual bool ExecuteAction(TBasicAction* Action);
  virtual bool UpdateAction(TBasicAction* Action);

  // Events
  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TMouseEvent OnMouseDown;
  TMouseMoveEvent OnMouseMove;
  TMouseEvent OnMouseUp;
  TMouseWheelEvent OnMouseWheel;
  TMouseWheelUpDownEvent OnMouseWheelDown;
  TMouseWheelUpDownEvent OnMouseWheelUp;
  TNotifyEvent OnResize;
  TCanResizeEvent OnCanResize;
  TConstrainedResizeEvent OnConstrainedResize;
  TContextPopupEvent OnContextPopup;
  TDragOverEvent OnDragOver;
  TDragDropEvent OnDragDrop;
  TStartDragEvent OnStartDrag;
  TEndDragEvent OnEndDrag;

  // Docking (docking.cpp). A control with DragKind dkDock is dragged into dock sites, or
  // floats in a host form of its own where no site takes it.
  TWinControl* HostDockSite() const { return hostDockSite_; }
  void SetHostDockSite(TWinControl* Value);
  // In a floating host form (a form: without a parent).
  bool Floating();
  // The class of the host form the control floats in (TCustomDockForm by default).
  TClass FloatingDockSiteClass();
  void SetFloatingDockSiteClass(TClass Value) { floatingDockSiteClass_ = Value; }
  // Docks into a site (beside DropControl on ControlSide, for a site with a dock
  // manager), or floats without one; false when the old site refused to let it go.
  bool ManualDock(TWinControl* NewDockSite, TControl* DropControl = nullptr, TAlign ControlSide = alNone);
  bool ManualFloat(const TRect& ScreenPos);
  // Moves into a site at a screen rectangle (or out of every site with none), without
  // asking anyone.
  void Dock(TWinControl* NewDockSite, const TRect& ARect);
  // The size the control floats at: its size before it was first docked.
  int UndockWidth();
  int UndockHeight();
  void SetUndockWidth(int v) { undockWidth_ = v; }
  void SetUndockHeight(int v) { undockHeight_ = v; }
  TStartDockEvent OnStartDock;
  TEndDragEvent OnEndDock;
  virtual void DoStartDock(TDragDockObject*& DragObject);
  virtual void DoEndDock(TObject* Target, int X, int Y);

  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Loaded() override;
  void SetName(const AnsiString& Value) override;
  static void Publish(TPublisher<TControl>& p);

  // Used by the parent's layout and by the form-resource reader.
  int AnchorOriginRight() const { return anchorRight_; }
  int AnchorOriginBottom() const { return anchorBottom_; }
  void UpdateAnchorRules();
  void SetParentFontQuiet(bool v) { parentFont_ = v; }

 protected:
  virtual void Changed();
  virtual void SetTextBuf(const AnsiString& Buffer);
  virtual void VisibleChanging() {}
  virtual void Resize();
  virtual void RequestAlign();
  virtual void AdjustSize();
  virtual void DoAutoSize() {}
  virtual bool DoCanAutoSize(int& NewWidth, int& NewHeight);
  virtual bool DoCanResize(int& NewWidth, int& NewHeight);
  virtual void DoConstrainedResize(int& NewWidth, int& NewHeight);
  virtual void UpdateBoundsRect(const TRect& R);
  virtual void InvalidateControl(bool IsVisible, bool IsOpaque);
  virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual void MouseMove(TShiftState Shift, int X, int Y);
  virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
  virtual bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos);
  virtual bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos);
  virtual bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos);
  virtual void DoContextPopup(TPoint MousePos, bool& Handled);
  virtual void ActionChange(TObject* Sender, bool CheckDefaults);
  virtual TPopupMenu* GetPopupMenu();
  virtual HPALETTE GetPalette() { return nullptr; }
  // The drag object of a drag that starts (OnStartDrag by default); null lets the
  // application make a plain one.
  virtual void DoStartDrag(TDragObject*& DragObject);
  virtual void DoEndDrag(TObject* Target, int X, int Y);
  virtual void DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept);
  virtual void DragDrop(TObject* Source, int X, int Y);
  // Places the control at a screen rectangle of its new site (Parent and bounds).
  virtual void DoDock(TWinControl* NewDockSite, TRect& ARect);
  // CM_FLOAT: the control floats at the drag's dock rectangle.
  void CMFloat(TMessage& Message);
  // Tells the host site of a change of the control's text or visibility.
  void SendDockNotification(UINT Msg, WPARAM WParam, LPARAM LParam);
  void SendCancelMode(TControl* Sender);
  void SetBoundsQuiet(int l, int t, int w, int h) {
    left_ = ControlExtent(l);
    top_ = ControlExtent(t);
    width_ = ControlExtent(w);
    height_ = ControlExtent(h);
  }
  virtual bool IsColorStored() { return !parentColor_; }
  virtual bool IsFontStored() { return !parentFont_; }
  // Paint-free state readers for descendants.
  bool VisibleField() const { return visible_; }

  // Message handlers of TControl.
  void WMLButtonDown(TWMMouse& Message);
  void WMRButtonDown(TWMMouse& Message);
  void WMMButtonDown(TWMMouse& Message);
  void WMLButtonDblClk(TWMMouse& Message);
  void WMRButtonDblClk(TWMMouse& Message);
  void WMMButtonDblClk(TWMMouse& Message);
  void WMLButtonUp(TWMMouse& Message);
  void WMRButtonUp(TWMMouse& Message);
  void WMMButtonUp(TWMMouse& Message);
  void WMMouseMove(TWMMouse& Message);
  void WMMouseWheel(TWMMouseWheel& Message);
  void WMCancelMode(TMessage& Message);
  void WMContextMenu(TWMContextMenu& Message);
  void CMVisibleChanged(TMessage& Message);
  void CMEnabledChanged(TMessage& Message);
  void CMFontChanged(TMessage& Message);
  void CMColorChanged(TMessage& Message);
  void CMParentFontChanged(TMessage& Message);
  void CMParentColorChanged(TMessage& Message);
  void CMParentShowHintChanged(TMessage& Message);
  void CMHitTest(TCMHitTest& Message);
  void CMMouseEnter(TMessage& Message);
  void CMMouseLeave(TMessage& Message);
  void CMHintShow(TMessage& Message);
  void CMMouseWheel(TCMMouseWheel& Message);
  void CMParentBiDiModeChanged(TMessage& Message);
  void CMDrag(TMessage& Message);
  void WMWindowPosChanged(TWMWindowPosMsg& Message);

  TControlStyle controlStyle_;
  TControlState controlState_;
  TControlCanvas* MakeControlCanvas();

 private:
  friend class TWinControl;
  friend class TApplication;
  void DoMouseDown(TWMMouse& Message, TMouseButton Button, TShiftState Shift);
  void DoMouseUp(TWMMouse& Message, TMouseButton Button);
  void FontChanged(TObject* Sender);
  void DoActionChange(TObject* Sender);
  void CheckMenuPopup(const TPoint& Pos);

  TWinControl* parent_ = nullptr;
  int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  int anchorRight_ = 0, anchorBottom_ = 0;
  bool anchorsValid_ = false;
  bool visible_ = true;
  bool enabled_ = true;
  TColor color_;
  bool parentColor_ = true;
  TOwned<TFont> font_;
  bool parentFont_ = true;
  AnsiString text_;
  AnsiString hint_;
  bool showHint_ = false;
  bool parentShowHint_ = true;
  TCursor cursor_ = 0;
  TPopupMenu* popupMenu_ = nullptr;
  TAlign align_ = alNone;
  TAnchors anchors_ = {akLeft, akTop};
  TOwned<TSizeConstraints> constraints_;
  bool autoSize_ = false;
  TBiDiMode biDiMode_ = bdLeftToRight;
  bool parentBiDiMode_ = true;
  int helpContext_ = 0;
  AnsiString helpKeyword_;
  THelpType helpType_ = htContext;
  bool isControl_ = false;
  TDragMode dragMode_ = dmManual;
  TDragKind dragKind_ = dkDrag;
  TCursor dragCursor_ = -12;
  TActionLink* actionLink_ = nullptr;
  TWinControl* hostDockSite_ = nullptr;
  TClass floatingDockSiteClass_ = nullptr;
  int undockWidth_ = 0, undockHeight_ = 0;
  void FloatAt(const TRect& ScreenPos);
};

// ---------------------------------------------------------------------------------

struct TCreateParams {
  const char* Caption = nullptr;
  DWORD Style = 0;
  DWORD ExStyle = 0;
  int X = 0, Y = 0, Width = 0, Height = 0;
  HWND WndParent = nullptr;
  void* Param = nullptr;
  WNDCLASSA WindowClass{};
  char WinClassName[64] = {};
};

class TWinControl : public TControl {
  BRI_CLASS(TWinControl, TControl)
 public:
  explicit TWinControl(TComponent* AOwner);
  // Makes a control as a child of a window that is not a control (a parent window).
  static TWinControl* CreateParented(TClass cls, HWND ParentWindow);
  ~TWinControl() override;
  void BeforeDestruction() override;
  void BeginDestruction() override;

  HWND Handle();
  bool HandleAllocated() const { return handle_ != nullptr; }
  void HandleNeeded();
  HWND ParentWindow() const { return parentWindow_; }
  void SetParentWindow(HWND v);
  void RecreateWnd();
  void DestroyHandle();
  void UpdateControlState();

  // Children
  int ControlCount() const { return static_cast<int>(controls_.size()); }
  // The children as a list whose walks (platform/core/walks.h, on this control's
  // WalkGuard) hear of each that leaves: walk it where each child is told of something.
  const std::vector<TControl*>& ControlList() const { return controls_; }
  TControl* Controls(int i) const { return controls_.at(i); }
  int WinControlCount() const;
  void InsertControl(TControl* AControl);
  void RemoveControl(TControl* AControl);
  bool ContainsControl(TControl* Control);
  TControl* ControlAtPos(const TPoint& Pos, bool AllowDisabled, bool AllowWinControls = false);
  void Broadcast(TMessage& Message);
  void GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) override;
  void DisableAlign();
  void EnableAlign();
  void Realign();
  bool AlignDisabled() const { return alignLock_.Locked(); }
  // Mirrors the children left to right inside the client area (left and right alignment
  // and anchors swapped); with AllLevels their children too.
  virtual void FlipChildren(bool AllLevels);
  // False once the control is gone (a child's handler freed it).
  bool ScaleControls(int M, int D);
  void PaintTo(HDC DC, int X, int Y);

  // Focus and keyboard
  virtual bool CanFocus();
  virtual bool Focused();
  virtual void SetFocus();
  TWinControl* FindNextControl(TWinControl* CurControl, bool GoForward, bool CheckTabStop, bool CheckParent);
  void SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop);
  virtual void GetTabOrderList(std::vector<TWinControl*>& List);
  int TabOrder();
  void SetTabOrder(int v);
  bool TabStop() const { return tabStop_; }
  void SetTabStop(bool v);
  TImeMode ImeMode() const { return imeMode_; }
  void SetImeMode(TImeMode v) { imeMode_ = v; }
  // The window takes compositions from the input method unless its mode disables it.
  void ApplyImeMode();
  AnsiString ImeName() const { return imeName_; }
  void SetImeName(const AnsiString& v) { imeName_ = v; }

  // Appearance
  TBrush* Brush() const { return brush_.get(); }
  bool Ctl3D() const { return ctl3D_; }
  void SetCtl3D(bool v);
  bool ParentCtl3D() const { return parentCtl3D_; }
  void SetParentCtl3D(bool v);
  int BorderWidth() const { return borderWidth_; }
  void SetBorderWidth(int v);
  // A bevel in the non-client area, inside the window's frame; none with bkNone.
  TBevelEdges BevelEdges() const { return bevelEdges_; }
  void SetBevelEdges(TBevelEdges v);
  TBevelCut BevelInner() const { return bevelInner_; }
  void SetBevelInner(TBevelCut v);
  TBevelCut BevelOuter() const { return bevelOuter_; }
  void SetBevelOuter(TBevelCut v);
  TBevelKind BevelKind() const { return bevelKind_; }
  void SetBevelKind(TBevelKind v);
  int BevelWidth() const { return bevelWidth_; }
  void SetBevelWidth(int v);
  bool DoubleBuffered() const { return doubleBuffered_; }
  void SetDoubleBuffered(bool v) { doubleBuffered_ = v; }
  // The control shows its parent's (themed) background behind it.
  bool ParentBackground() const { return controlStyle_.Contains(csParentBackground); }
  void SetParentBackground(bool v);
  bool Showing() const { return showing_; }
  bool HandleVisible() { return showing_; }

  void Invalidate() override;
  void Update() override;
  void Repaint() override;
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  TRect GetClientRect() override;
  TPoint GetClientOrigin() override;
  void SetParent(TWinControl* AParent) override;
  TClass GetActionLinkClass() override;
  void DefaultHandler(TMessage& Message) override;
  void WndProc(TMessage& Message) override;
  void Dispatch(TMessage& Message) override;
  AnsiString GetText() override;

  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;
  TKeyEvent OnKeyDown;
  TKeyPressEvent OnKeyPress;
  TKeyEvent OnKeyUp;

  // Docking (docking.cpp): a dock site takes controls dragged onto it (DockSite); with
  // UseDockManager a dock manager places them and draws their grabbers.
  bool DockSite() const { return dockSite_; }
  void SetDockSite(bool Value);
  bool UseDockManager() const { return useDockManager_; }
  void SetUseDockManager(bool Value);
  IDockManager* DockManager() const { return dockManager_; }
  void SetDockManager(IDockManager* Value);
  int DockClientCount() const { return static_cast<int>(dockClients_.size()); }
  TControl* DockClients(int Index) const { return dockClients_.at(static_cast<size_t>(Index)); }
  int VisibleDockClientCount() const;
  // A drop onto the site: CM_DOCKCLIENT, then OnDockDrop unless the site refused.
  virtual void DockDrop(TDragDockObject* Source, int X, int Y);
  // The dock rectangle of a drag over the site (PositionDockRect), then OnDockOver.
  virtual void DockOver(TDragDockObject* Source, int X, int Y, TDragState State, bool& Accept);
  // Whether the client may dock here and the screen rectangle where the mouse counts as
  // over the site (the window by default); then OnGetSiteInfo.
  virtual void GetSiteInfo(TControl* Client, TRect& InfluenceRect, TPoint MousePos, bool& CanDock);
  // A client leaves for NewTarget (null: it floats): OnUnDock, and CM_UNDOCKCLIENT when
  // allowed.
  virtual bool DoUnDock(TWinControl* NewTarget, TControl* Client);
  TDockDropEvent OnDockDrop;
  TDockOverEvent OnDockOver;
  TGetSiteInfoEvent OnGetSiteInfo;
  TUnDockEvent OnUnDock;

  static void Publish(TPublisher<TWinControl>& p);
  // The control of a window, or null.
  static TWinControl* FindControl(HWND Handle);

 protected:
  friend class TCustomForm;
  friend class TControl;
  friend class TDockTree;
  virtual void CreateParams(TCreateParams& Params);
  // Takes over a window class of the platform (an edit box, a list box ...).
  void CreateSubClass(TCreateParams& Params, const char* ControlClassName);
  virtual void CreateWnd();
  virtual void CreateWindowHandle(const TCreateParams& Params);
  virtual void CreateHandle();
  virtual void DestroyWnd();
  virtual void DestroyWindowHandle();
  virtual void CreateComponentHandle() {}
  virtual void AlignControls(TControl* AControl, TRect& Rect);
  virtual void AdjustClientRect(TRect& Rect);
  virtual void DoFlipChildren();
  // Docking (docking.cpp).
  virtual IDockManager* CreateDockManager();
  virtual void DoAddDockClient(TControl* Client, const TRect& ARect);
  virtual void DoRemoveDockClient(TControl* Client);
  virtual void DoDockOver(TDragDockObject* Source, int X, int Y, TDragState State, bool& Accept);
  virtual void PositionDockRect(TDragDockObject* DragDockObject);
  void CMDockClient(TMessage& Message);
  void CMUnDockClient(TMessage& Message);
  void CMDockNotification(TMessage& Message);
  virtual void ShowControl(TControl* /*AControl*/) {}
  virtual void UpdateShowing();
  virtual void SetChildOrder(TComponent* Child, int Order);
  virtual void PaintWindow(HDC DC);
  virtual void PaintHandler(TWMPaint& Message);
  // WM_PAINT with csCustomPaint set, so the window paints through PaintWindow.
  void CustomPaintHandler(TWMPaint& Message);
  void PaintControls(HDC DC, TControl* First);
  // Sends Msg to each child; false once the control is gone.
  bool NotifyControls(UINT Msg);
  virtual bool DoKeyDown(TWMKey& Message);
  virtual bool DoKeyPress(TWMKey& Message);
  virtual bool DoKeyUp(TWMKey& Message);
  virtual void KeyDown(Word& Key, TShiftState Shift);
  virtual void KeyPress(char& Key);
  virtual void KeyUp(Word& Key, TShiftState Shift);
  virtual void DoEnter();
  virtual void DoExit();
  virtual bool IsMenuKey(TWMKey& Message);
  void InvalidateControl(bool IsVisible, bool IsOpaque) override;
  void Loaded() override;
  void ChangeScale(int M, int D) override;
  void AdjustSize() override;
  void DoAutoSize() override;
  WNDPROC DefWndProc() const { return defWndProc_; }
  void SetDefWndProc(WNDPROC p) { defWndProc_ = p; }
  bool ParentWindowOwned() const { return parentWindow_ != nullptr; }
  void ResetIme() {}
  void SetIme() {}

  // Message handlers of TWinControl.
  void WMPaint(TWMPaint& Message);
  void WMEraseBkgnd(TWMEraseBkgnd& Message);
  void WMCommand(TWMCommand& Message);
  void WMNotify(TWMNotify& Message);
  void WMCtlColor(TWMCtlColor& Message);
  void WMDrawItem(TWMDrawItem& Message);
  void WMMeasureItem(TWMMeasureItem& Message);
  void WMDeleteItem(TMessage& Message);
  void WMCompareItem(TMessage& Message);
  void WMHScroll(TWMScroll& Message);
  void WMVScroll(TWMScroll& Message);
  void WMSetCursor(TWMSetCursor& Message);
  void WMSetFocus(TWMSetFocus& Message);
  void WMKillFocus(TWMKillFocus& Message);
  void WMKeyDown(TWMKey& Message);
  void WMSysKeyDown(TWMKey& Message);
  void WMKeyUp(TWMKey& Message);
  void WMSysKeyUp(TWMKey& Message);
  void WMChar(TWMKey& Message);
  void WMSysCommand(TWMSysCommand& Message);
  void WMWindowPosChanged(TWMWindowPosMsg& Message);
  void WMWindowPosChanging(TWMWindowPosMsg& Message);
  void WMSize(TWMSize& Message);
  void WMMove(TWMMove& Message);
  void WMNCDestroy(TMessage& Message);
  void WMNCHitTest(TWMNCHitTest& Message);
  void WMNCCalcSize(TMessage& Message);
  void WMNCPaint(TMessage& Message);
  void WMContextMenu(TWMContextMenu& Message);
  void WMSetText(TMessage& Message);
  void WMPrintClient(TMessage& Message);
  // WMPrintClient as the entry of the class's dynamic table.
  static void DynamicPrintClient(TObject* Self, TMessage& Message);
  friend TDynamicTable& WinControlDynamicTable();
  void CNKeyDown(TWMKey& Message);
  void CNKeyUp(TWMKey& Message);
  void CNChar(TWMKey& Message);
  void CNSysKeyDown(TWMKey& Message);
  void CNSysChar(TWMKey& Message);
  void CMEnter(TMessage& Message);
  void CMExit(TMessage& Message);
  void CMDialogKey(TMessage& Message);
  void CMDialogChar(TMessage& Message);
  void CMFocusChanged(TMessage& Message);
  void CMShowingChanged(TMessage& Message);
  void CMVisibleChanged(TMessage& Message);
  void CMEnabledChanged(TMessage& Message);
  void CMColorChanged(TMessage& Message);
  void CMFontChanged(TMessage& Message);
  void CMCtl3DChanged(TMessage& Message);
  void CMParentCtl3DChanged(TMessage& Message);
  void CMParentFontChanged(TMessage& Message);
  void CMShowHintChanged(TMessage& Message);
  void CMSysColorChange(TMessage& Message);
  void CMSysFontChanged(TMessage& Message);
  void CMWinIniChange(TMessage& Message);
  void CMChildKey(TMessage& Message);
  void CMRecreateWnd(TMessage& Message);
  void CMInvalidate(TMessage& Message);
  void CMCursorChanged(TMessage& Message);
  void CMBiDiModeChanged(TMessage& Message);
  void CMMouseWheel(TCMMouseWheel& Message);
  void CMTextChanged(TMessage& Message);
  // Hands a mouse message to the child graphic control under the mouse (or holding the
  // capture); false when there is none.
  bool IsControlMouseMsg(TWMMouse& Message);

  HWND handle_ = nullptr;

 private:
  friend LRESULT VclWndProc(HWND, UINT, WPARAM, LPARAM);
  void KeepFocusFromGoingParents();
  void FormLetsGo();
  void UpdateBounds();
  using TChildWalk = TListWalk<std::vector<TControl*>>;
  // False once the control is gone.
  bool DoAlign(TAlign AAlign, TRect& Rect, TChildWalk& Children);
  int BevelEdgeSize() const;
  void BorderChanged();
  bool AnchorChildren(TChildWalk& Children);
  void InsertChild(TControl* C);
  void RemoveChild(TControl* C);
  void ShowingChanged();
  void UpdateTabOrder(int Value);
  bool DoControlMsg(HWND ControlHandle, TMessage& Message);

  std::vector<TControl*> controls_;    // all children in z-order (graphic and windowed)
  std::vector<TWinControl*> tabList_;  // windowed children in tab order
  HWND parentWindow_ = nullptr;
  WNDPROC defWndProc_ = nullptr;
  TOwned<TBrush> brush_;
  bool tabStop_ = false;
  bool ctl3D_ = true;
  bool parentCtl3D_ = true;
  int borderWidth_ = 0;
  TBevelEdges bevelEdges_{beLeft, beTop, beRight, beBottom};
  TBevelCut bevelInner_ = bvRaised, bevelOuter_ = bvLowered;
  TBevelKind bevelKind_ = bkNone;
  int bevelWidth_ = 1;
  bool doubleBuffered_ = false;
  bool showing_ = false;
  TUpdateCounter alignLock_;
  bool realignPending_ = false;
  TImeMode imeMode_ = imDontCare;
  AnsiString imeName_;
  bool destroyingHandle_ = false;
  // Docking
  void AddDockClient(TControl* Client, const TRect& ARect);
  void RemoveDockClient(TControl* Client);
  void UpdateDockManager();
  void ReleaseDocking();
  void PaintDockSite(HDC DC);
  bool DockManagerMessage(TMessage& Message);
  std::vector<TControl*> dockClients_;
  IDockManager* dockManager_ = nullptr;
  bool dockSite_ = false;
  bool useDockManager_ = false;
};

// A canvas that draws on a control: a DC of the control's window, or of its parent's
// window for a graphic control.
class TControlCanvas : public TCanvas {
  BRI_CLASS(TControlCanvas, TCanvas)
 public:
  TControlCanvas() = default;
  ~TControlCanvas() override;
  TControl* Control() const { return control_; }
  void SetControl(TControl* c);
  void FreeHandle();
  void UpdateTextFlags();

 protected:
  void CreateHandle() override;

 private:
  TControl* control_ = nullptr;
  HDC dc_ = nullptr;
  HWND window_ = nullptr;
};

class TCustomControl : public TWinControl {
  BRI_CLASS(TCustomControl, TWinControl)
 public:
  explicit TCustomControl(TComponent* AOwner);
  ~TCustomControl() override;
  TCanvas* Canvas() const { return canvas_.get(); }
  void Dispatch(TMessage& Message) override;

 protected:
  virtual void Paint() {}
  void PaintWindow(HDC DC) override;
  void WMPaint(TWMPaint& Message);

 private:
  TOwned<TCanvas> canvas_;
};

class TGraphicControl : public TControl {
  BRI_CLASS(TGraphicControl, TControl)
 public:
  explicit TGraphicControl(TComponent* AOwner);
  ~TGraphicControl() override;
  TCanvas* Canvas() const { return canvas_.get(); }
  void Dispatch(TMessage& Message) override;

 protected:
  virtual void Paint() {}
  void WMPaint(TWMPaint& Message);

 private:
  TOwned<TCanvas> canvas_;
};

// ---------------------------------------------------------------------------------
// The mouse

class TMouse {
 public:
  HWND Capture();
  void SetCapture(HWND h);
  TPoint CursorPos();
  void SetCursorPos(const TPoint& p);
  bool DragImmediate = true;
  int DragThreshold = 5;
  bool MousePresent() const { return true; }
  bool WheelPresent() const { return true; }
  int WheelScrollLines();
};
extern TMouse* Mouse;

// Drag objects of the framework's drag and drop.
class TDragObject : public TObject {
  BRI_CLASS(TDragObject, TObject)
 public:
  // Told once the drag is over, after the source's DoEndDrag; an object the source gave
  // the drag (DoStartDrag) may free itself here.
  virtual void Finished(TObject* /*Target*/, int /*X*/, int /*Y*/, bool /*Accepted*/) {}

  TControl* Control = nullptr;
  TPoint DragPos;
  TControl* DragTarget = nullptr;
  bool Dropped = false;
  virtual TCursor GetDragCursor(bool Accepted, int X, int Y);
  // The dragged control's images.
  virtual TDragImageList* GetDragImages();
};

// A drag object that stands for a control.
class TDragControlObject : public TDragObject {
  BRI_CLASS(TDragControlObject, TDragObject)
 public:
  explicit TDragControlObject(TControl* AControl) { Control = AControl; }
};

// CM_DRAG: WParam the step, LParam a TDragRec. The answer to the enter, move and leave
// steps is 1 when the target would accept a drop.
BRI_ENUM(TDragMessage, dmDragEnter, dmDragLeave, dmDragMove, dmDragDrop, dmDragCancel, dmFindTarget)
struct TDragRec {
  TPoint Pos;                 // screen point
  TObject* Source = nullptr;  // the drag object, or the dragged control itself
  TControl* Target = nullptr;
};

// ---------------------------------------------------------------------------------
// Helpers of the unit

TControl* FindControl(HWND Handle);
TControl* FindVCLWindow(const TPoint& Pos);
TControl* FindDragTarget(const TPoint& Pos, bool AllowDisabled);
TControl* GetCaptureControl();
void SetCaptureControl(TControl* Control);
bool IsVCLControl(HWND Handle);
AnsiString GetShortHint(const AnsiString& Hint);
AnsiString GetLongHint(const AnsiString& Hint);
TCustomForm* GetParentForm(TControl* Control);
// Whether the control or a parent of it is being freed or is losing its window: such a
// control takes no focus.
bool ControlEnding(TControl* Control);
// The window procedure every control's window uses.
LRESULT VclWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Whether newer control styles apply (always, here).
extern bool NewStyleControls;
// Registers the control classes with the class registry for form resources.
void RegisterControlClasses();

// Lends a DC to a canvas, locked, for one paint, and takes it back whatever happens, unless
// the paint freed Owner, the canvas's control, and the canvas with it.
void PaintOnCanvas(TCanvas* Canvas, HDC DC, const std::function<void()>& Paint, TComponent* Owner = nullptr);

// A hidden window that hands its messages to a method (for components without windows).
HWND AllocateHWnd(TWndMethod Method);
void DeallocateHWnd(HWND Wnd);

// A window procedure that hands every message to a method, to subclass a window with
// an object's method; the window's handle is not passed on. Raises EOutOfResources
// when every procedure of the pool is in use.
WNDPROC MakeObjectInstance(TWndMethod Method);
void FreeObjectInstance(WNDPROC ObjectInstance);

// The message handlers a class declares itself (not those of its ancestors), as the
// framework keeps them: parallel lists of message numbers and handlers. A slot may be
// replaced, process-wide, for every object of the class and its descendants.
using TMessageHandlerProc = void (*)(TObject* Self, TMessage& Message);
struct TDynamicTable {
  std::vector<UINT> Messages;
  std::vector<TMessageHandlerProc> Handlers;
};
// The table of TWinControl, which dispatches through it.
TDynamicTable& WinControlDynamicTable();
