// The popup window of drop-down editors: a border in the editor's style, a client edge,
// a shadow, a system panel with a size grip and a close button on the side away from
// the editor, sizing with the mouse and its size and place beside the editor.
#pragma once

#include "cx/base/cxLookAndFeelPainters.h"
#include "cx/editors/text/cxTextEdit.h"

// Posted to a popup: wParam is a character for the control that has the focus in it.
constexpr UINT CM_SENDCHARTOFOCUSED = 0x806B;

// What an editor popup window asks of the drop-down editor that owns it.
class IcxEditPopupWindowOwner : public IInterface {
 public:
  // The client size the popup's content wants.
  virtual void CalculatePopupSize(TSize& ASize) = 0;
  virtual void SetPopupClientBounds(const TRect& ARect) = 0;
  // The editor's bounds in its parent's coordinates.
  virtual TRect GetPopupOwnerBounds() = 0;
  virtual bool IsPopupSizeable() = 0;
  // The lookup data whose list the popup shows; null when it shows none.
  virtual IcxTextEditLookupData* GetPopupLookupData() = 0;
  // The user sized the popup that is open.
  virtual void PopupSizedByUser() = 0;
  virtual void CloseUp(bool AAccept) = 0;
  virtual TcxLookAndFeelKind GetPopupLookAndFeelKind() = 0;
};

// Close button states.
constexpr int cxpcbNormal = 1, cxpcbHot = 2, cxpcbPressed = 3;

class TcxCustomEditPopupWindowViewInfo : public TcxContainerViewInfo {
  BRI_CLASS(TcxCustomEditPopupWindowViewInfo, TcxContainerViewInfo)
 public:
  TcxCustomEditPopupWindowViewInfo() = default;

  TcxEditPopupBorderStyle BorderStyle = epbsDefault;
  bool ClientEdge = false;
  bool CloseButton = false;
  TRect CloseButtonRect;
  TcxLookAndFeelKind LookAndFeelKind = lfStandard;
  int CloseButtonState = cxpcbNormal;
  int MinSysPanelHeight = 0;
  bool NativeStyle = false;
  bool Shadow = false;
  bool Sizeable = false;
  // 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right: the corner away from the editor.
  int SizeGripCorner = 3;
  TRect SizeGripRect;
  TRect SizeGripSizingRect;
  TRect SizingRegionBounds;
  int SysPanelHeight = 0;
  int SizingOffset = 0;
  bool SysPanelStyle = false;
  // The close button is drawn by the theme, in this state.
  bool CloseButtonThemed = false;
  int CloseButtonThemeState = 1;

  void Paint(TcxCanvas* ACanvas) override;
  virtual void Calculate();
  virtual void DrawBorder(TcxCanvas* ACanvas, TRect& R);
  virtual void GetBorderExtent(TRect& AExtent);
  virtual void GetClientExtent(TRect& AExtent) { GetBorderExtent(AExtent); }
  virtual int GetSysPanelHeight();
  // Whether P is a sizing area, and the directions (-1, 0, +1) it sizes in.
  virtual bool HitTestSizing(const TPoint& P, int& AHorz, int& AVert);

  int BorderWidth() const;
  int ClientEdgeWidth() const;
  // The panel's height before the minimum applies.
  int NaturalSysPanelHeight() const;
  bool IsBottomCorner() const { return (SizeGripCorner & 2) != 0; }
  bool IsRightCorner() const { return (SizeGripCorner & 1) != 0; }

 protected:
  void DrawSizeGrip(TcxCanvas* ACanvas);
  void DrawCloseButton(TcxCanvas* ACanvas);
};

class TcxPopupEditPopupWindowViewInfo : public TcxCustomEditPopupWindowViewInfo {
  BRI_CLASS(TcxPopupEditPopupWindowViewInfo, TcxCustomEditPopupWindowViewInfo)
 public:
  TcxPopupEditPopupWindowViewInfo() = default;
  void DrawBorder(TcxCanvas* ACanvas, TRect& R) override;
};

class TcxCustomEditPopupWindow : public TcxCustomPopupWindow {
  BRI_CLASS(TcxCustomEditPopupWindow, TcxCustomPopupWindow)
 public:
  explicit TcxCustomEditPopupWindow(TControl* AOwnerControl);
  // The virtual constructor: the class reference makes a popup for the editor given.
  explicit TcxCustomEditPopupWindow(TComponent* AOwnerControl)
      : TcxCustomEditPopupWindow(dynamic_cast<TControl*>(AOwnerControl)) {}

  TcxCustomEditPopupWindowViewInfo* GetViewInfo() { return static_cast<TcxCustomEditPopupWindowViewInfo*>(ViewInfo()); }
  IcxEditPopupWindowOwner* GetOwnerEdit();

  bool AutoSize() const { return autoSize_; }
  void SetAutoSizeFlag(bool Value) { autoSize_ = Value; }
  TcxEditPopupBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TcxEditPopupBorderStyle Value);
  bool ClientEdge() const { return clientEdge_; }
  void SetClientEdge(bool Value);
  bool CloseButton() const { return closeButton_; }
  void SetCloseButton(bool Value);
  int MinHeight() const { return minHeight_; }
  void SetMinHeight(int Value) { minHeight_ = Value; }
  int MinWidth() const { return minWidth_; }
  void SetMinWidth(int Value) { minWidth_ = Value; }
  bool NativeStyle() const { return nativeStyle_; }
  void SetNativeStyle(bool Value);
  int PopupHeight() const { return popupHeight_; }
  void SetPopupHeight(int Value) { popupHeight_ = Value; }
  int PopupWidth() const { return popupWidth_; }
  void SetPopupWidth(int Value) { popupWidth_ = Value; }
  bool Shadow() const { return shadow_; }
  void SetShadow(bool Value);
  bool LiveSizing() const { return liveSizing_; }
  void SetLiveSizing(bool Value) { liveSizing_ = Value; }
  bool Sizeable() const { return sizeable_; }
  void SetSizeable(bool Value);
  bool SysPanelStyle() const { return sysPanelStyle_; }
  void SetSysPanelStyle(bool Value);
  int GetSysPanelStyle() const { return const_cast<TcxCustomEditPopupWindow*>(this)->GetViewInfo()->MinSysPanelHeight; }
  void SetSysPanelStyle(int AMinHeight) { GetViewInfo()->MinSysPanelHeight = AMinHeight; }

  bool CanResize(int& NewWidth, int& NewHeight) override;
  void CalculatePosition(TPoint& APosition) override;
  void FitToControls() override;
  bool IsSizeable() override;
  void DoClosed() override;
  void DoClosing() override;
  TClass GetViewInfoClass() override { return TcxCustomEditPopupWindowViewInfo::StaticClass(); }

  virtual void CalculateViewInfo();
  virtual void SendCharToFocused(char AChar);
  virtual TSize GetMinSize();

  // Lays the window out again after its size changed: view info, client bounds, region.
  void Relayout();

 protected:
  void AdjustClientRect(TRect& Rect) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void WndProc(TMessage& Message) override;
  void Resize() override;

 private:
  void SetCloseButtonState(int AState);
  void SizeTo(const TPoint& AScreen);
  void DrawOutline(const TRect& R);
  void EndSizing();
  void UpdateWindowRegion();
  TRect OwnerScreenBounds();

  bool autoSize_ = true;
  TcxEditPopupBorderStyle borderStyle_ = epbsDefault;
  bool clientEdge_ = false;
  bool closeButton_ = false;
  int minHeight_ = 0;
  int minWidth_ = 0;
  bool nativeStyle_ = false;
  int popupHeight_ = 0;
  int popupWidth_ = 0;
  bool shadow_ = false;
  bool liveSizing_ = true;
  bool sizeable_ = false;
  bool sysPanelStyle_ = false;
};

class TcxPopupEditPopupWindow : public TcxCustomEditPopupWindow {
  BRI_CLASS(TcxPopupEditPopupWindow, TcxCustomEditPopupWindow)
 public:
  explicit TcxPopupEditPopupWindow(TControl* AOwnerControl) : TcxCustomEditPopupWindow(AOwnerControl) {}
  explicit TcxPopupEditPopupWindow(TComponent* AOwnerControl)
      : TcxCustomEditPopupWindow(dynamic_cast<TControl*>(AOwnerControl)) {}
  TClass GetViewInfoClass() override { return TcxPopupEditPopupWindowViewInfo::StaticClass(); }
};

// The cursor for sizing directions.
TCursor PopupSizingCursor(int AHorz, int AVert);
