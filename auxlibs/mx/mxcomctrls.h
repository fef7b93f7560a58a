// The message-extension library's page control, in two layers. TMxExPageControl turns
// the framework's control messages and a few window messages into operations a
// descendant overrides (their default bodies hand the message back to the framework),
// and adds mouse enter/leave events, an inheritable hint colour and an optional
// highlight frame. TMxPageControl adds a replaceable tab painter, hiding of all tabs, a
// client border width, Ctrl+Tab page cycling, right-click selection, blocked clicks on
// disabled tabs, hints from the control or the page under the mouse, and the release of
// the previous page's window when the page changes.
#pragma once

#include "platform/vcl/comctrls.h"
#include "platform/vcl/forms.h"

// The library's marker-interface query: 1 when the control's class implements the
// interface {76942BC0-2A6E-4DC4-BFC9-8E110DB7F601}.
constexpr UINT MXM_QUERYINTERFACE = 47056;  // 0xB7D0

// {8E6579C3-D683-4562-AFAB-D23C8526E386}: a marker without operations.
struct IMxExControl : IInterface {};

BRI_ENUM(TMxDlgCode, dcWantAllKeys, dcWantArrows, dcWantChars, dcButton, dcHasSetSel, dcWantTab, dcNative)
using TMxDlgCodes = TSet<TMxDlgCode>;
BRI_ENUM(TMxHintSource, hsDefault, hsForceMain, hsForceChildren, hsPreferMain, hsPreferChildren)
using TBorderWidth = int;

TMxDlgCodes DlgCodesOf(LRESULT Codes);
LRESULT DlgcOf(TMxDlgCodes Codes);

class TMxExPageControl : public TPageControl, public IMxExControl {
  BRI_CLASS(TMxExPageControl, TPageControl)
 public:
  explicit TMxExPageControl(TComponent* AOwner);
  void WndProc(TMessage& Message) override;

  // clDefault takes the parent's hint colour, clNone the application's.
  TColor HintColor() const { return hintColor_; }
  void SetHintColor(TColor Value) { hintColor_ = Value; }
  bool MouseOver() const { return mouseOver_; }
  bool DotNetHighlighting() const { return dotNetHighlighting_; }
  void SetDotNetHighlighting(bool Value) { dotNetHighlighting_ = Value; }
  THintWindowClass HintWindowClass() const { return hintWindowClass_; }
  void SetHintWindowClass(THintWindowClass Value) { hintWindowClass_ = Value; }

  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseLeave;
  TNotifyEvent OnParentColorChange;

 protected:
  // Operations of the messages; the defaults pass the message on.
  virtual void TextChanged();
  virtual bool WantKey(int Key, TShiftState Shift, const WideString& KeyText);
  virtual bool HitTest(int X, int Y);
  virtual void BoundsChanged() {}
  virtual void GetDlgCode(TMxDlgCodes& /*Codes*/) {}
  virtual void FocusSet(HWND PreviousWindow);
  virtual void FocusKilled(HWND NextWindow);
  virtual bool DoEraseBackground(TCanvas* Canvas, LPARAM Param);
  virtual void FocusChanged(TControl* Control);
  virtual void VisibleChanged();
  virtual void EnabledChanged();
  virtual void ColorChanged();
  virtual void FontChanged();
  virtual void ParentFontChanged();
  virtual void ParentColorChanged();
  virtual void ParentShowHintChanged();
  virtual bool HintShow(THintInfo& HintInfo);
  virtual void MouseEnter(TControl* Control);
  virtual void MouseLeave(TControl* Control);
  virtual void CursorChanged();
  virtual void ShowingChanged();
  virtual void ShowHintChanged();
  virtual void ControlsListChanging(TControl* Control, bool Inserting);
  virtual void ControlsListChanged(TControl* Control, bool Inserting);

  // The framework's window procedure, below this layer.
  LRESULT Inherited(UINT Msg, WPARAM WParam = 0, LPARAM LParam = 0);
  void InheritedWndProc(TMessage& Message) { TPageControl::WndProc(Message); }
  bool Designing() const { return ComponentState().Contains(csDesigning); }

 private:
  void DrawHighlight(bool Leaving);
  TColor hintColor_ = clDefault;
  bool mouseOver_ = false;
  THintWindowClass hintWindowClass_ = nullptr;
  bool dotNetHighlighting_ = false;
};

class TMxTabControlPainter;

class TMxPageControl : public TMxExPageControl {
  BRI_CLASS(TMxPageControl, TMxExPageControl)
 public:
  explicit TMxPageControl(TComponent* AOwner);

  TMxTabControlPainter* TabPainter() const { return tabPainter_; }
  void SetTabPainter(TMxTabControlPainter* Value);
  TMxHintSource HintSource() const { return hintSource_; }
  void SetHintSource(TMxHintSource Value) { hintSource_ = Value; }
  bool HandleGlobalTab() const { return handleGlobalTab_; }
  void SetHandleGlobalTab(bool Value) { handleGlobalTab_ = Value; }
  TBorderWidth ClientBorderWidth() const { return clientBorderWidth_; }
  void SetClientBorderWidth(TBorderWidth Value);
  bool RightClickSelect() const { return rightClickSelect_; }
  void SetRightClickSelect(bool Value) { rightClickSelect_ = Value; }
  bool ReduceMemoryUse() const { return reduceMemoryUse_; }
  void SetReduceMemoryUse(bool Value) { reduceMemoryUse_ = Value; }
  // Hides every tab; turning it off shows again the tabs it hid.
  bool HideAllTabs() const { return hideAllTabs_; }
  void SetHideAllTabs(bool Value);

  void WndProc(TMessage& Message) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Loaded() override;

  static void Publish(TPublisher<TMxPageControl>& p);

 protected:
  void CreateWnd() override;
  bool CanChange() override;
  void DrawTab(int TabIndex, const TRect& Rect, bool Active) override;
  bool WantKey(int Key, TShiftState Shift, const WideString& KeyText) override;
  bool HintShow(THintInfo& HintInfo) override;

 private:
  void ApplyHideAllTabs();
  // The page whose visible tab is at a client point, or null; Flags the hit-test's.
  TTabSheet* PageAt(TPoint Point, UINT* Flags = nullptr);
  TMxTabControlPainter* tabPainter_ = nullptr;
  TMxHintSource hintSource_ = hsDefault;
  bool handleGlobalTab_ = false;
  TBorderWidth clientBorderWidth_ = 4;
  bool rightClickSelect_ = false;
  bool reduceMemoryUse_ = false;
  bool hideAllTabs_ = false;
  std::vector<TTabSheet*> hiddenTabs_;
};

// A component of the library: a component with a design-time information property.
class TMxComponent : public TComponent {
  BRI_CLASS(TMxComponent, TComponent)
 public:
  explicit TMxComponent(TComponent* AOwner) : TComponent(AOwner) {}
  const AnsiString& About() const { return about_; }
  void SetAbout(const AnsiString& Value) { about_ = Value; }

 private:
  AnsiString about_;
};

// Paints the tabs of the page controls that use it.
class TMxTabControlPainter : public TMxComponent {
  BRI_CLASS(TMxTabControlPainter, TMxComponent)
 public:
  explicit TMxTabControlPainter(TComponent* AOwner) : TMxComponent(AOwner) {}
  ~TMxTabControlPainter() override { BeforeDestructionOnce(); }
  void BeforeDestruction() override;

  virtual void DrawTab(TCustomTabControl* Control, TCanvas* Canvas, bool Enabled, bool Active, const TRect& Rect,
                       const AnsiString& Caption, int ImageIndex, TCustomImageList* Images) = 0;
  // Repaints every client.
  virtual void Changed();
  void RegisterClient(TCustomTabControl* Control);
  void UnregisterClient(TCustomTabControl* Control);
  int ClientCount() const { return static_cast<int>(clients_.size()); }
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  std::vector<TCustomTabControl*> clients_;
};

void RegisterMxClasses();
