/*
 * Turns window and framework messages into overridable methods for a page control, and builds on
 * that a page control with hidden tabs, tab hints, keyboard and right-click page changes and a tab
 * painter that several controls can share. A message enters WndProc, goes to a method, and that
 * method passes it on to the framework through Inherited, so an override decides what happens
 * before and after the framework's part. Painter and control know each other: the control holds
 * the painter and the painter lists its clients, and both sides listen for the other's removal.
 */
#include "auxlibs/mx/mxcomctrls.h"

#include "platform/core/owned.h"
#include "platform/win/winuser.h"
#include "platform/winctrls/commctrl.h"

#include <algorithm>
#include <memory>

namespace {

// Frame colours of DrawHighlight: the first while the control has the focus or the mouse, the
// second for the outer ring at other times.
constexpr TColor kHighlight = 0x733800;
constexpr TColor kFrame = 0x808080;

struct TDlgBit {
  TMxDlgCode code;
  LRESULT bit;
};
// dcNative has no row because it stands for no window bit, so DlgcOf leaves it out. Bits of the
// framework's answer without a row are lost in the conversion to a set and back.
const TDlgBit kDlgBits[] = {{dcWantAllKeys, DLGC_WANTALLKEYS}, {dcWantArrows, DLGC_WANTARROWS},
                            {dcWantChars, DLGC_WANTCHARS},     {dcButton, DLGC_BUTTON},
                            {dcHasSetSel, DLGC_HASSETSEL},     {dcWantTab, DLGC_WANTTAB}};

}  // namespace

TMxDlgCodes DlgCodesOf(LRESULT Codes) {
  TMxDlgCodes set;
  for (const TDlgBit& b : kDlgBits)
    if (Codes & b.bit) set.Include(b.code);
  return set;
}

LRESULT DlgcOf(TMxDlgCodes Codes) {
  LRESULT r = 0;
  for (const TDlgBit& b : kDlgBits)
    if (Codes.Contains(b.code)) r |= b.bit;
  return r;
}

// ---------------------------------------------------------------------------------
// TMxExPageControl

TMxExPageControl::TMxExPageControl(TComponent* AOwner) : TPageControl(AOwner) {}

// Sends a fresh message to the framework's handler and returns its result, which starts as 0. It
// goes to InheritedWndProc and not to WndProc, which would call the same method again without end.
LRESULT TMxExPageControl::Inherited(UINT Msg, WPARAM WParam, LPARAM LParam) {
  TMessage m{};
  m.Msg = Msg;
  m.WParam = WParam;
  m.LParam = LParam;
  InheritedWndProc(m);
  return m.Result;
}

// The first switch handles the message, the second draws the frame afterwards. Methods that return
// nothing leave M.Result as it came in.
void TMxExPageControl::WndProc(TMessage& M) {
  const auto control = [&] { return reinterpret_cast<TControl*>(M.WParam); };
  switch (M.Msg) {
    case WM_MOVE:
    case WM_SIZE:
      InheritedWndProc(M);
      BoundsChanged();
      break;
    case WM_SETFOCUS: FocusSet(reinterpret_cast<HWND>(M.WParam)); break;
    case WM_KILLFOCUS: FocusKilled(reinterpret_cast<HWND>(M.WParam)); break;
    case WM_ERASEBKGND: {
      HDC dc = reinterpret_cast<HDC>(M.WParam);
      if (!dc) {
        InheritedWndProc(M);
        break;
      }
      const int saved = SaveDC(dc);
      TOwned<TCanvas> canvas = MakeOwned<TCanvas>();
      // Declared after the canvas and so run before the canvas is freed: the canvas gives up the
      // device context first, then the context gets its saved state back.
      auto release = Finally([&] {
        canvas->SetHandle(nullptr);
        RestoreDC(dc, saved);
      });
      canvas->SetHandle(dc);
      M.Result = DoEraseBackground(canvas.get(), M.LParam) ? 1 : 0;
      break;
    }
    case WM_GETDLGCODE: {
      InheritedWndProc(M);
      TMxDlgCodes codes = DlgCodesOf(M.Result);
      // dcNative means that the framework's answer stands. Only when GetDlgCode takes it out of
      // the set is M.Result rebuilt from the codes; other changes to the set have no effect while
      // it is in.
      codes.Include(dcNative);
      GetDlgCode(codes);
      if (!codes.Contains(dcNative)) M.Result = DlgcOf(codes);
      break;
    }
    case WM_PRINT:
    case WM_PRINTCLIENT: {
      HDC dc = reinterpret_cast<HDC>(M.WParam);
      const int saved = dc ? SaveDC(dc) : 0;
      InheritedWndProc(M);
      if (dc) RestoreDC(dc, saved);
      break;
    }
    case CM_DIALOGCHAR: {
      const WideString text(1, static_cast<char16_t>(M.WParam));
      M.Result = WantKey(static_cast<int>(M.WParam), KeyDataToShiftState(static_cast<LONG>(M.LParam)), text) ? 1 : 0;
      break;
    }
    case CM_HITTEST: M.Result = HitTest(LOWORD(M.LParam), HIWORD(M.LParam)) ? 1 : 0; break;
    case CM_TEXTCHANGED: TextChanged(); break;
    case CM_FOCUSCHANGED: FocusChanged(reinterpret_cast<TControl*>(M.LParam)); break;
    case CM_VISIBLECHANGED: VisibleChanged(); break;
    case CM_ENABLEDCHANGED: EnabledChanged(); break;
    case CM_COLORCHANGED: ColorChanged(); break;
    case CM_FONTCHANGED: FontChanged(); break;
    case CM_PARENTFONTCHANGED: ParentFontChanged(); break;
    case CM_PARENTCOLORCHANGED: ParentColorChanged(); break;
    case CM_PARENTSHOWHINTCHANGED: ParentShowHintChanged(); break;
    case CM_CURSORCHANGED: CursorChanged(); break;
    case CM_SHOWINGCHANGED: ShowingChanged(); break;
    case CM_SHOWHINTCHANGED: ShowHintChanged(); break;
    case CM_MOUSEENTER: MouseEnter(reinterpret_cast<TControl*>(M.LParam)); break;
    case CM_MOUSELEAVE: MouseLeave(reinterpret_cast<TControl*>(M.LParam)); break;
    case CM_HINTSHOW: {
      auto* info = reinterpret_cast<THintInfo*>(M.LParam);
      M.Result = info && HintShow(*info) ? 1 : 0;
      break;
    }
    // An insertion sends CM_CONTROLLISTCHANGE before and CM_CONTROLCHANGE after the list changes;
    // a removal sends them the other way round. Sorted by the flag in LParam, "Changing" therefore
    // comes before the change and "Changed" after it.
    case CM_CONTROLLISTCHANGE:
      if (M.LParam) ControlsListChanging(control(), true);
      else ControlsListChanged(control(), false);
      break;
    case CM_CONTROLCHANGE:
      if (M.LParam) ControlsListChanged(control(), true);
      else ControlsListChanging(control(), false);
      break;
    case MXM_QUERYINTERFACE: M.Result = 0; break;
    default: InheritedWndProc(M);
  }
  // Comes after the handling above, so that mouseOver_ and the focus are up to date and the frame
  // lies over what the framework painted.
  switch (M.Msg) {
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_NCPAINT:
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE:
      if (dotNetHighlighting_ && !Designing()) DrawHighlight(M.Msg == CM_MOUSELEAVE);
      break;
    default: break;
  }
}

void TMxExPageControl::DrawHighlight(bool Leaving) {
  if (!HandleAllocated()) return;
  HWND h = Handle();
  RECT wr;
  GetWindowRect(h, &wr);
  const int w = wr.Right - wr.Left, hgt = wr.Bottom - wr.Top;
  const bool lit = Focused() || mouseOver_;
  // The window's own context covers the whole window with its top left corner at 0, 0, hence the
  // frame from 0, 0 to w, hgt and not the screen position.
  HDC dc = GetWindowDC(h);
  auto release = Finally([&] { ReleaseDC(h, dc); });
  HBRUSH outer = CreateSolidBrush(ColorToRGB(lit ? kHighlight : kFrame));
  HBRUSH inner = CreateSolidBrush(ColorToRGB(lit ? kHighlight : Color()));
  RECT r{0, 0, w, hgt};
  FrameRect(dc, &r, outer);
  InflateRect(&r, -1, -1);
  FrameRect(dc, &r, inner);
  DeleteObject(outer);
  DeleteObject(inner);
  // When the mouse leaves, a ring two pixels wide is also marked for repainting, without erasing
  // and without touching the pages inside. InvalidateRgn does not take over the region, so both
  // are deleted here.
  if (Leaving) {
    HRGN band = CreateRectRgn(0, 0, w - 1, hgt - 1);
    HRGN hole = CreateRectRgn(2, 2, w - 3, hgt - 3);
    CombineRgn(band, band, hole, RGN_DIFF);
    InvalidateRgn(h, band, FALSE);
    DeleteObject(band);
    DeleteObject(hole);
  }
}

void TMxExPageControl::TextChanged() { Inherited(CM_TEXTCHANGED); }

bool TMxExPageControl::WantKey(int Key, TShiftState Shift, const WideString&) {
  // The key data of the message is not passed to this method, so it is built again from the shift
  // state for the framework's handler; 0x20000000 is the Alt bit of a character message.
  LPARAM data = 0;
  if (Shift.Contains(ssAlt)) data |= 0x20000000;
  if (Shift.Contains(ssCtrl)) data |= 0x10000000;
  if (Shift.Contains(ssShift)) data |= 0x08000000;
  return Inherited(CM_DIALOGCHAR, static_cast<WPARAM>(Key), data) != 0;
}

bool TMxExPageControl::HitTest(int X, int Y) { return Inherited(CM_HITTEST, 0, MAKELPARAM(X, Y)) != 0; }

void TMxExPageControl::FocusSet(HWND PreviousWindow) {
  Inherited(WM_SETFOCUS, reinterpret_cast<WPARAM>(PreviousWindow));
}

void TMxExPageControl::FocusKilled(HWND NextWindow) { Inherited(WM_KILLFOCUS, reinterpret_cast<WPARAM>(NextWindow)); }

bool TMxExPageControl::DoEraseBackground(TCanvas* Canvas, LPARAM Param) {
  return Inherited(WM_ERASEBKGND, reinterpret_cast<WPARAM>(Canvas->Handle()), Param) != 0;
}

void TMxExPageControl::FocusChanged(TControl* Control) {
  Inherited(CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(Control));
}
void TMxExPageControl::VisibleChanged() { Inherited(CM_VISIBLECHANGED); }
void TMxExPageControl::EnabledChanged() { Inherited(CM_ENABLEDCHANGED); }
void TMxExPageControl::ColorChanged() { Inherited(CM_COLORCHANGED); }
void TMxExPageControl::FontChanged() { Inherited(CM_FONTCHANGED); }
void TMxExPageControl::ParentFontChanged() { Inherited(CM_PARENTFONTCHANGED); }

void TMxExPageControl::ParentColorChanged() {
  Inherited(CM_PARENTCOLORCHANGED);
  if (OnParentColorChange) OnParentColorChange(this);
}

void TMxExPageControl::ParentShowHintChanged() { Inherited(CM_PARENTSHOWHINTCHANGED); }

bool TMxExPageControl::HintShow(THintInfo& HintInfo) {
  // clNone takes the application's hint colour and clDefault the parent's; another value is used
  // as it is. The parent is asked with a copy, so that of its answer only the colour reaches this
  // hint.
  if (hintColor_ == clNone) {
    if (Application) HintInfo.HintColor = Application->HintColor();
  } else if (hintColor_ == clDefault) {
    if (Parent()) {
      THintInfo copy = HintInfo;
      Parent()->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&copy));
      HintInfo.HintColor = copy.HintColor;
    }
  } else {
    HintInfo.HintColor = hintColor_;
  }
  if (hintWindowClass_) HintInfo.HintWindowClass = hintWindowClass_;
  // The framework gets the hint information inside a message object of its own.
  auto message = std::make_unique<TMessage>();
  message->Msg = CM_HINTSHOW;
  message->LParam = reinterpret_cast<LPARAM>(&HintInfo);
  InheritedWndProc(*message);
  return message->Result != 0;
}

void TMxExPageControl::MouseEnter(TControl* Control) {
  // Set before the event and the framework's part, so that code called from either finds the new
  // state. The event comes first on entering and last on leaving.
  mouseOver_ = true;
  if (OnMouseEnter) OnMouseEnter(this);
  Inherited(CM_MOUSEENTER, 0, reinterpret_cast<LPARAM>(Control));
}

void TMxExPageControl::MouseLeave(TControl* Control) {
  mouseOver_ = false;
  Inherited(CM_MOUSELEAVE, 0, reinterpret_cast<LPARAM>(Control));
  if (OnMouseLeave) OnMouseLeave(this);
}

void TMxExPageControl::CursorChanged() { Inherited(CM_CURSORCHANGED); }
void TMxExPageControl::ShowingChanged() { Inherited(CM_SHOWINGCHANGED); }
void TMxExPageControl::ShowHintChanged() { Inherited(CM_SHOWHINTCHANGED); }

// The reverse of the sorting in WndProc: a removal came in as CM_CONTROLCHANGE with 0 and goes on
// as the same message, so the framework sees what was sent.
void TMxExPageControl::ControlsListChanging(TControl* Control, bool Inserting) {
  Inherited(Inserting ? CM_CONTROLLISTCHANGE : CM_CONTROLCHANGE, reinterpret_cast<WPARAM>(Control), Inserting);
}

void TMxExPageControl::ControlsListChanged(TControl* Control, bool Inserting) {
  Inherited(Inserting ? CM_CONTROLCHANGE : CM_CONTROLLISTCHANGE, reinterpret_cast<WPARAM>(Control), Inserting);
}

// ---------------------------------------------------------------------------------
// TMxPageControl

TMxPageControl::TMxPageControl(TComponent* AOwner) : TMxExPageControl(AOwner) {}

void TMxPageControl::SetClientBorderWidth(TBorderWidth Value) {
  if (Value == clientBorderWidth_) return;
  clientBorderWidth_ = Value;
  // Stored first, because a new window asks for its display area again and WndProc then works with
  // the new width.
  if (HandleAllocated()) RecreateWnd();
}

void TMxPageControl::SetHideAllTabs(bool Value) {
  hideAllTabs_ = Value;
  ApplyHideAllTabs();
}

// Hides the visible tabs or brings back those hidden here. hiddenTabs_ keeps the two kinds of
// hidden tab apart: with three pages whose second was already hidden, it gets the first and third,
// and the second stays hidden later. A repeated call while hiding finds no visible tab and adds
// nothing. Without a window it does nothing; CreateWnd calls it again.
void TMxPageControl::ApplyHideAllTabs() {
  if (Designing() || !HandleAllocated()) return;
  TTabSheet* active = ActivePage();
  if (hideAllTabs_) {
    for (int i = 0; i < PageCount(); ++i)
      if (Pages(i)->TabVisible()) {
        hiddenTabs_.push_back(Pages(i));
        Pages(i)->SetTabVisible(false);
      }
  } else {
    // The tabs hidden here come back; the pages know nothing of why they were hidden.
    for (int i = 0; i < PageCount(); ++i)
      if (std::find(hiddenTabs_.begin(), hiddenTabs_.end(), Pages(i)) != hiddenTabs_.end())
        Pages(i)->SetTabVisible(true);
    hiddenTabs_.clear();
  }
  // The page active before is set again, whatever the changes to the tabs did to it.
  SetActivePage(active);
  if (hideAllTabs_ && active) active->SetTabStop(false);
}

void TMxPageControl::SetTabPainter(TMxTabControlPainter* Value) {
  if (Value == tabPainter_) return;
  if (tabPainter_) {
    tabPainter_->RemoveFreeNotification(this);
    tabPainter_->UnregisterClient(this);
  }
  tabPainter_ = Value;
  if (Value) {
    Value->FreeNotification(this);
    Value->RegisterClient(this);
    // The framework calls DrawTab only for owner-drawn tabs, so the painter needs this on, and
    // without a painter the native look returns.
    SetOwnerDraw(true);
  } else {
    SetOwnerDraw(false);
  }
  Invalidate();
}

void TMxPageControl::Notification(TComponent* AComponent, TOperation Operation) {
  TMxExPageControl::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == tabPainter_) SetTabPainter(nullptr);
}

void TMxPageControl::Loaded() {
  TMxExPageControl::Loaded();
  // The property can be read from the form before its pages are, so the hiding is applied again
  // once everything is loaded.
  ApplyHideAllTabs();
}

void TMxPageControl::CreateWnd() {
  TMxExPageControl::CreateWnd();
  if (hideAllTabs_) ApplyHideAllTabs();
}

// More than a question: when the answer is yes and reduceMemoryUse_ is set, the page being left
// loses its window. Call it only right before changing the page, as WantKey and the right click
// do.
bool TMxPageControl::CanChange() {
  const bool allowed = TMxExPageControl::CanChange();
  if (allowed && ActivePage() && reduceMemoryUse_) ActivePage()->DestroyHandle();
  return allowed;
}

void TMxPageControl::DrawTab(int TabIndex, const TRect& Rect, bool Active) {
  if (!tabPainter_) {
    TMxExPageControl::DrawTab(TabIndex, Rect, Active);
    return;
  }
  // Tab numbers skip hidden pages, so the page has to be looked up and cannot be taken by index.
  if (TTabSheet* page = PageForTab(TabIndex))
    tabPainter_->DrawTab(this, Canvas(), page->Enabled(), Active, Rect, page->Caption(), page->ImageIndex(), Images());
}

bool TMxPageControl::WantKey(int Key, TShiftState Shift, const WideString& KeyText) {
  TCustomForm* form = GetParentForm();
  // A form with KeyPreview sees the keys itself, so Ctrl+Tab is left to it.
  if (handleGlobalTab_ && (!form || !form->KeyPreview()) && Key == VK_TAB && Shift.Contains(ssCtrl)) {
    TTabSheet* active = ActivePage();
    TTabSheet* page = active;
    // Forwards with Shift, backwards without; disabled pages are stepped over.
    for (int steps = 0; steps < PageCount(); ++steps) {
      page = FindNextPage(page, Shift.Contains(ssShift), true);
      if (!page || page == active || page->Enabled()) break;
    }
    if (page && page != active && page->Enabled()) {
      if (!CanChange()) return false;
      SetActivePage(page);
      Change();
      return true;
    }
  }
  return TMxExPageControl::WantKey(Key, Shift, KeyText);
}

TTabSheet* TMxPageControl::PageAt(TPoint Point, UINT* Flags) {
  TCHITTESTINFO info{POINT(Point.X, Point.Y), 0};
  const int tab = static_cast<int>(SendMessageA(Handle(), TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)));
  if (Flags) *Flags = info.flags;
  // The tab control answers -1 where there is no tab.
  return tab >= 0 ? PageForTab(tab) : nullptr;
}

bool TMxPageControl::HintShow(THintInfo& HintInfo) {
  const bool result = TMxExPageControl::HintShow(HintInfo);
  // A nonzero result means that the hint is not to be shown, so there is no text to choose.
  if (result || hintSource_ == hsDefault || HintInfo.HintControl != this) return result;
  // The tab under the mouse stands for its page, hidden tabs skipped.
  TTabSheet* page = PageAt(HintInfo.CursorPos);
  const AnsiString own = GetShortHint(Hint());
  const AnsiString pageHint = page ? GetShortHint(page->Hint()) : AnsiString();
  // hsForceMain and hsForceChildren use their text even when it is empty. hsPreferMain falls back
  // to the page's hint, while hsPreferChildren without one leaves the framework's text.
  if (hintSource_ == hsForceMain || (hintSource_ == hsPreferMain && !own.empty())) {
    HintInfo.HintStr = own;
  } else if (page && (hintSource_ == hsForceChildren || (hintSource_ == hsPreferChildren && !pageHint.empty()) ||
                      (hintSource_ == hsPreferMain && own.empty()))) {
    HintInfo.HintStr = pageHint;
    // Limits the hint to this tab, so that moving to the next tab asks for a new one.
    HintInfo.CursorRect = TabRect(page->TabIndex());
  }
  return result;
}

void TMxPageControl::WndProc(TMessage& M) {
  switch (M.Msg) {
    case WM_LBUTTONDOWN:
      if (!Designing()) {
        UINT flags = 0;
        TTabSheet* page = PageAt(TPoint(GET_X_LPARAM(M.LParam), GET_Y_LPARAM(M.LParam)), &flags);
        // Returning here keeps the click from the native control, which would otherwise select the
        // disabled page.
        if (page && (flags & TCHT_ONITEM) && !page->Enabled()) {
          M.Result = 0;
          return;
        }
      }
      break;
    case WM_RBUTTONDOWN:
      if (rightClickSelect_) {
        TTabSheet* page = PageAt(TPoint(GET_X_LPARAM(M.LParam), GET_Y_LPARAM(M.LParam)));
        if (page && page != ActivePage() && CanChange()) {
          SetActivePage(page);
          Change();
        }
      }
      break;
    case TCM_ADJUSTRECT:
      TMxExPageControl::WndProc(M);
      // Only the conversion from window to display area (WParam 0) is adjusted, after the
      // framework has done it. Width 4 keeps its rectangle; width 0 grows it by 4 on each side and
      // width 10 shrinks it by 6.
      if (M.WParam == 0 && M.LParam && clientBorderWidth_ != 4) {
        auto* r = reinterpret_cast<RECT*>(M.LParam);
        InflateRect(r, 4 - clientBorderWidth_, 4 - clientBorderWidth_);
      }
      return;
    default: break;
  }
  TMxExPageControl::WndProc(M);
}

void TMxPageControl::Publish(TPublisher<TMxPageControl>& p) {
  using C = TMxPageControl;
  p.Reference("TabPainter", &C::TabPainter, &C::SetTabPainter);
  p.Prop("HintSource", &C::HintSource, &C::SetHintSource).Default(hsDefault);
  p.Prop("HandleGlobalTab", &C::HandleGlobalTab, &C::SetHandleGlobalTab).Default(0);
  p.Prop("ClientBorderWidth", &C::ClientBorderWidth, &C::SetClientBorderWidth).Default(4);
  p.Prop("ParentColor", &TControl::ParentColor, &TControl::SetParentColor).Default(1);
  p.Prop("RightClickSelect", &C::RightClickSelect, &C::SetRightClickSelect).Default(0);
  p.Prop("ReduceMemoryUse", &C::ReduceMemoryUse, &C::SetReduceMemoryUse).Default(0);
  p.Prop("HideAllTabs", &C::HideAllTabs, &C::SetHideAllTabs).Default(0);
  p.Prop("HintColor", &C::HintColor, &C::SetHintColor).Default(clDefault);
  // Color is stored only while it is the control's own; with ParentColor on, the parent supplies
  // it.
  p.Prop("Color", &TControl::Color, &TControl::SetColor).Stored([](TObject* o) {
    return !static_cast<TControl*>(o)->ParentColor();
  });
  p.Event("OnMouseEnter", &C::OnMouseEnter);
  p.Event("OnMouseLeave", &C::OnMouseLeave);
  p.Event("OnParentColorChange", &C::OnParentColorChange);
}

// ---------------------------------------------------------------------------------
// TMxTabControlPainter

void TMxTabControlPainter::BeforeDestruction() {
  while (!clients_.empty()) UnregisterClient(clients_.back());
  // The clients are let go first. The loop ends because UnregisterClient erases every entry equal
  // to the one it gets.
  TMxComponent::BeforeDestruction();
}

void TMxTabControlPainter::Changed() {
  // A client may leave the list while it is being walked; the two places that erase entries tell
  // the guard first.
  WalkNotified(WalkGuard(), clients_, [](TCustomTabControl* c) { c->Invalidate(); });
}

void TMxTabControlPainter::RegisterClient(TCustomTabControl* Control) {
  if (!Control) return;
  // Duplicates are not checked: a control registered twice is listed twice, and one
  // UnregisterClient removes both entries.
  clients_.push_back(Control);
  Control->FreeNotification(this);
  Control->Invalidate();
}

void TMxTabControlPainter::UnregisterClient(TCustomTabControl* Control) {
  WalkGuard().Left(clients_, Control);
  std::erase(clients_, Control);
  // A control being destroyed is not asked to repaint.
  if (Control && !Control->ComponentState().Contains(csDestroying)) Control->Invalidate();
}

void TMxTabControlPainter::Notification(TComponent* AComponent, TOperation Operation) {
  TMxComponent::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (auto* c = dynamic_cast<TCustomTabControl*>(AComponent)) WalkGuard().Left(clients_, c);
  // Compares addresses as components, so the entry goes even if the cast above gives null.
  std::erase_if(clients_, [&](TCustomTabControl* c) { return c == AComponent; });
}

// Registered so that a form being loaded can find the class by its name.
void RegisterMxClasses() { RegisterClasses({TMxPageControl::StaticClass()}); }
