// The framed combo box: colours, frame and button painting, owner drawing, drop-down
// width, wheel, selection events and item values.
#include "framed/rzcmbobx.h"

#include "platform/core/encoding.h"
#include "platform/core/owned.h"
#include "platform/core/stringlist.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/themes.h"
#include "platform/win/winuser.h"

#include <algorithm>

// Neither helper object is handed an owner component, so the destructor has to free both. The
// timer starts switched off and calls SearchTimerExpired when it fires.
TRzCustomComboBox::TRzCustomComboBox(TComponent* AOwner) : TRzFramedControl(AOwner) {
  // With csSetCaption set, the platform copies the control's Name into its text at design time; a
  // combo box should not show its Name as content.
  controlStyle_.Exclude(csSetCaption);
  // The platform's own completion gives way to the key search of this control.
  TCustomComboBox::SetAutoComplete(false);
  searchTimer_ = new TTimer(nullptr);
  searchTimer_->SetEnabled(false);
  searchTimer_->SetInterval(KeySearchResetDelay);
  searchTimer_->SetOnTimer(TNotifyEvent(this, &TRzCustomComboBox::SearchTimerExpired));
  frameCanvas_ = new TControlCanvas;
}

// Both destructors in this unit call BeforeDestructionOnce ahead of their Free calls, so whatever
// it triggers still finds the helper objects alive.
TRzCustomComboBox::~TRzCustomComboBox() {
  BeforeDestructionOnce();
  searchTimer_->Free();
  frameCanvas_->Free();
}

void TRzCustomComboBox::CreateWnd() {
  // The text the window takes back is no typing to complete.
  creatingWnd_ = true;
  {
    // The guard resets the flag when the inner block ends, even if window creation throws. A flag
    // left on would make later typing look like text restored by the window.
    auto done = Finally([&] { creatingWnd_ = false; });
    TCustomComboBox::CreateWnd();
  }
  // A new edit part takes the read-only state again.
  if (readOnly_ && EditHandle()) SendMessageA(EditHandle(), EM_SETREADONLY, TRUE, 0);
  // The cue text belongs to the window, so each newly created window has to be sent it again.
  ApplyCueBanner();
}

void TRzCustomComboBox::Loaded() {
  TCustomComboBox::Loaded();
  RefreshStateColor();
  SetMouseOverFrame(0, false);
}

// ---------------------------------------------------------------------------------
// State colour and frame state

void TRzCustomComboBox::SetMouseOverFrame(int Which, bool Value) {
  // Which = 1 reports the mouse; other values report the focus. The two flags are kept apart, so a
  // mouse that leaves a focused control does not end its hot state.
  if (Which == 1) overControl_ = Value;
  else inControl_ = Value;
  // PaintFrame leaves the drop button to the platform under Vista or later themes, so flat buttons
  // alone give no reason to repaint there.
  bool vistaThemes = OsVersionAtLeast(osrWinVista) && ThemesEnabled();
  if ((frameHotTrack_ || (flatButtons_ && !vistaThemes)) && !DroppedDown() && HandleAllocated()) {
    TRect r = ClientRect();
    // With frame hot tracking off, only the drop button changes its look, so a strip at the right
    // edge is enough: for a 17 pixel scroll bar width the strip is 19 pixels wide.
    if (!frameHotTrack_) r.Left = r.Right - (GetSystemMetrics(SM_CXVSCROLL) + 2);
    // RDW_NOERASE holds back the background erase, which would otherwise flash before the new
    // paint.
    RedrawWindow(handle_, &r, nullptr, RDW_INVALIDATE | RDW_NOERASE);
  }
  RefreshStateColor();
}

void TRzCustomComboBox::CMColorChanged(TMessage& M) {
  TCustomComboBox::Dispatch(M);
  AdoptColor(false);
}

void TRzCustomComboBox::CMParentColorChanged(TMessage& M) {
  TCustomComboBox::Dispatch(M);
  AdoptColor(true);
}

void TRzCustomComboBox::CMEnabledChanged(TMessage& M) {
  TCustomComboBox::Dispatch(M);
  RefreshStateColor();
}

void TRzCustomComboBox::CMEnter(TMessage& M) {
  TCustomComboBox::Dispatch(M);
  // The flag is set before the frame update, because that update also refreshes the state colour
  // and Focused() must already answer correctly by then.
  focused_ = true;
  SetMouseOverFrame(0, true);
}

void TRzCustomComboBox::CMExit(TMessage& M) {
  TCustomComboBox::Dispatch(M);
  focused_ = false;
  SetMouseOverFrame(0, false);
  // Only the csDropDown style lets the user type a text that is missing from the list. An empty
  // text does not count as missing, so leaving a blank control raises no event.
  if (Style() == csDropDown) {
    AnsiString t = Text();
    if (!t.empty() && Items()->IndexOf(t) == -1) DoNotInList();
  }
}

void TRzCustomComboBox::CMMouseEnter(TMessage& M) {
  // At design time the message stops here: no event is raised and the frame does not turn hot
  // under the designer's mouse.
  if (ComponentState().Contains(csDesigning)) return;
  TCustomComboBox::Dispatch(M);
  if (OnMouseEnter) OnMouseEnter(this);
  SetMouseOverFrame(1, true);
}

void TRzCustomComboBox::CMMouseLeave(TMessage& M) {
  TCustomComboBox::Dispatch(M);
  if (OnMouseLeave) OnMouseLeave(this);
  SetMouseOverFrame(1, false);
}

// ---------------------------------------------------------------------------------
// Property writers

#define RZ_COMBO_WRITER(Name, Type, field)    \
  void TRzCustomComboBox::Set##Name(Type v) { \
    if (field == v) return;                   \
    field = v;                                \
    Invalidate();                             \
  }
// Each generated setter returns early on an unchanged value, so assigning the same value again
// causes no repaint.
RZ_COMBO_WRITER(FlatButtons, bool, flatButtons_)
RZ_COMBO_WRITER(FlatButtonColor, TColor, flatButtonColor_)
#undef RZ_COMBO_WRITER

void TRzCustomComboBox::FrameVisibleChanged() {
  // A visible custom frame switches the platform's 3D border off, and a hidden one switches it on
  // again, so the two borders are not both asked for.
  SetParentCtl3D(!FrameVisible());
  SetCtl3D(!FrameVisible());
  Invalidate();
}

void TRzCustomComboBox::SetReadOnly(bool v) {
  if (readOnly_ == v) return;
  readOnly_ = v;
  // Without a window or an edit part there is nothing to tell yet; the field keeps the state and
  // CreateWnd sends it once the edit part exists.
  if (HandleAllocated() && EditHandle()) SendMessageA(EditHandle(), EM_SETREADONLY, v ? TRUE : FALSE, 0);
  RefreshStateColor();
  Invalidate();
}

void TRzCustomComboBox::SetTextHint(const AnsiString& v) {
  if (textHint_ == v) return;
  textHint_ = v;
  // While the form loads, the text is only stored; CreateWnd passes it on when it makes the
  // window.
  if (!ComponentState().Contains(csLoading)) ApplyCueBanner();
}

// Sends the hint by the route the system offers: from Vista on the combo box takes it itself, on
// XP its edit part does. Both messages need themed common controls, so without themes nothing is
// sent.
void TRzCustomComboBox::ApplyCueBanner() {
  if (!ThemesEnabled() || !HandleAllocated()) return;
  // Both messages expect UTF-16 text. The local string has to live until SendMessageA returns,
  // which it does because that call is synchronous.
  WideString w = AnsiToWide(textHint_);
  LPARAM text = reinterpret_cast<LPARAM>(w.c_str());
  if (OsVersionAtLeast(osrWinVista)) SendMessageA(handle_, CB_SETCUEBANNER, 0, text);
  else if (OsVersionAtLeast(osrWinXP) && EditHandle()) SendMessageA(EditHandle(), EM_SETCUEBANNER, 0, text);
}

// ---------------------------------------------------------------------------------
// Painting

void TRzCustomComboBox::WMPaint(TMessage& M) {
  // The platform paints first and PaintFrame draws over the result; in the other order the
  // standard border and button would cover the custom ones.
  TCustomComboBox::Dispatch(M);
  PaintFrame();
}

// Draws in layers: border area, gap beside the button, button, and the frame last so that the
// colour fills before it cannot cover it. It takes a device context of its own, because the
// inherited WM_PAINT handling has already finished with its one.
void TRzCustomComboBox::PaintFrame() {
  if (!HandleAllocated()) return;
  HDC dc = GetDC(handle_);
  TCanvas* c = frameCanvas_;
  c->SetHandle(dc);
  // Runs on every way out. The canvas lets go of the handle before the context is released, so it
  // never holds a dead handle.
  auto done = Finally([&] {
    c->SetHandle(nullptr);
    ReleaseDC(handle_, dc);
  });
  bool themes = ThemesEnabled(), vistaThemes = OsVersionAtLeast(osrWinVista) && themes;
  bool rtl = UseRightToLeftAlignment();
  int a = themes ? 1 : 2, sw = GetSystemMetrics(SM_CXVSCROLL);
  int w = Width(), h = Height();
  // The button hugs the right edge, or the left one in right-to-left layout. For a themed control
  // of 145 by 21 with a 17 pixel scroll bar width, a is 1 and the button spans 127 to 144 across
  // and 1 to 20 down.
  TRect btn = rtl ? TRect(a, a, a + sw, h - a) : TRect(w - sw - a, a, w - a, h - a);
  TRect client = ClientRect();
  TColor color = Color();
  // Gives the client area without the button, shrunk by one pixel on each side. With a 145 by 21
  // client area and a button starting at 127, that is 1 to 126 across and 1 to 20 down.
  auto cutRing = [&] {
    TRect r = client;
    if (rtl) r.Left = btn.Right;
    else r.Right = btn.Left;
    r = TRect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
    return r;
  };

  // The border area: the platform's own border gives way to the control's colour.
  if (!frameVisible_ || UsesThemedFrame() || vistaThemes) {
    // The inner ring is painted only for a colour other than white, compared after ColorToRGB so
    // that system colours count by their actual value.
    if (themes && !(Style() == csDropDownList && OsVersionAtLeast(osrWinVista) && readOnly_) &&
        ColorToRGB(color) != 0xFFFFFF)
      PaintBevel(c, cutRing(), color, color, 2, sdAllSides);
  } else if (themes) {
    PaintBox(c, client, color);
    PaintBevel(c, cutRing(), color, color, 2, sdAllSides);
  } else {
    PaintBevel(c, client, color, color, 2, sdAllSides);
  }

  // The gap beside the themed button.
  if (themes && Style() != csSimple && (OsVersionIs(osrWinXP) || (OsVersionIs(osrWinVista) && Style() == csDropDown))) {
    c->Brush()->SetColor(color);
    c->FillRect(rtl ? TRect(btn.Right, btn.Top, btn.Right + 2, btn.Bottom)
                    : TRect(btn.Left - 2, btn.Top, btn.Left, btn.Bottom));
  }

  // The button.
  if (!flatButtons_ || vistaThemes || readOnly_) {
    if (readOnly_ && Style() != csDropDownList) {
      c->Brush()->SetColor(color);
      c->FillRect(btn);
    }
  } else if (!inControl_ && !overControl_) {
    c->Brush()->SetColor(color);
    c->FillRect(btn);
    PaintDropArrow(c, btn, themes ? 1 : 0, false, Enabled());
  } else if (themes) {
    // The theme handle is opened for this one drawing and closed straight after it, so nothing has
    // to be renewed when the user changes the theme.
    HTHEME t = OpenThemeData(handle_, u"COMBOBOX");
    DrawThemeBackground(t, dc, CP_DROPDOWNBUTTON, DroppedDown() ? CBXS_PRESSED : CBXS_HOT, &btn, nullptr);
    CloseThemeData(t);
  } else {
    PaintFlatDropButton(c, btn, flatButtonColor_, DroppedDown(), Enabled());
  }

  // The frame.
  if (frameVisible_ && !UsesThemedFrame()) {
    // FrameIsHot also requires hot tracking, so without it the normal style and colour are used
    // even while the control has the focus.
    bool hot = FrameIsHot();
    TFrameStyle style = hot ? frameHotStyle_ : frameStyle_;
    TColor fc = hot ? frameHotColor_ : frameColor_;
    if (style == fsFlat) PaintSides(c, client, fc, fc, frameSides_);
    else if (style == fsFlatBold) PaintBevel(c, client, fc, fc, 2, frameSides_);
    else if (color == clWindow) PaintBorderSides(c, client, style, frameSides_);
    else PaintColorBorderSides(c, client, color, frameSides_, style);
  }
}

void TRzCustomComboBox::WMSize(TMessage& M) {
  TCustomComboBox::Dispatch(M);
  // The custom frame follows the control's edges. Repainting only the newly exposed part would
  // leave pieces of the old frame inside the control.
  if (frameVisible_ && !UsesThemedFrame()) Invalidate();
}

// Prepares the canvas for one item and hands the drawing to DrawItem. The canvas stays locked
// while it borrows the device context of the message, and gives it back before the unlock.
void TRzCustomComboBox::CNDrawItem(TMessage& M) {
  DRAWITEMSTRUCT d = *reinterpret_cast<DRAWITEMSTRUCT*>(M.LParam);
  TOwnerDrawState state = OwnerDrawStateOf(d.itemState & 0xFFFF);
  if (d.itemState & ODS_COMBOBOXEDIT) state.Include(odComboBoxEdit);
  if (d.itemState & ODS_DEFAULT) state.Include(odDefault);
  TCanvas* c = Canvas();
  c->Lock();
  c->SetHandle(d.hDC);
  c->SetFont(Font());
  c->SetBrush(Brush());
  // The system passes an itemID of all one bits when there is no item, as in an empty control; the
  // cast turns that into -1.
  int index = static_cast<int>(d.itemID);
  bool selected = state.Contains(odSelected);
  // The highlight colours go in before DrawItem runs, so an OnDrawItem handler starts with the
  // right brush and font.
  if (index >= 0 && selected) {
    c->Brush()->SetColor(clHighlight);
    c->Font()->SetColor(clHighlightText);
  }
  TRect r = d.rcItem;
  // Without an item there is nothing for DrawItem to show, so only a focus rectangle or a plain
  // background is drawn.
  if (index >= 0) {
    DrawItem(index, r, state);
    if (selected && focusRect_) c->DrawFocusRect(r);
  } else if (selected) {
    c->DrawFocusRect(r);
  } else {
    c->FillRect(r);
  }
  c->SetHandle(nullptr);
  c->Unlock();
  M.Result = 1;
}

void TRzCustomComboBox::WMDeleteItem(TMessage& M) {
  auto* d = reinterpret_cast<DELETEITEMSTRUCT*>(M.LParam);
  if (d && d->itemData) {
    DoDeleteItem(reinterpret_cast<void*>(d->itemData));
    // Cleared in the message's own structure, so the inherited handling that follows no longer
    // sees the data just reported through OnDeleteItem. Items without data raise no event.
    d->itemData = 0;
  }
  TCustomComboBox::Dispatch(M);
}

void TRzCustomComboBox::DoDeleteItem(void* Item) {
  if (OnDeleteItem) OnDeleteItem(this, Item);
}

// ---------------------------------------------------------------------------------
// Drop-down, selection, mouse and keys

void TRzCustomComboBox::DropDown() {
  TCustomComboBox::DropDown();
  int w = dropDownWidth_;
  // A width of 0 or less asks for a computed one. With a widest item of 100, a needed scroll bar
  // of 17 and the margin of 8, w becomes 125, but a control 145 wide raises it to 145. It is
  // measured at each opening, so changed items or fonts are picked up.
  if (w <= 0) {
    TCanvas* c = Canvas();
    c->SetFont(Font());
    for (int i = 0; i < Items()->Count(); ++i) w = std::max(w, c->TextWidth(Items()->Strings(i)));
    if (Items()->Count() > DropDownCount()) w += GetSystemMetrics(SM_CXVSCROLL);
    w = std::max(w + 8, Width());
  }
  listWidth_ = w;
  SendMessageA(Handle(), CB_SETDROPPEDWIDTH, static_cast<WPARAM>(w), 0);
}

void TRzCustomComboBox::CloseUp() {
  TCustomComboBox::CloseUp();
  // The button is drawn pressed while the list is open, so closing the list needs a fresh paint.
  Invalidate();
}

void TRzCustomComboBox::CNCommand(TMessage& M) {
  TCustomComboBox::Dispatch(M);
  switch (static_cast<TWMCommand&>(M).NotifyCode()) {
    case CBN_SELENDOK:
      // Set before the event, so code that runs from OnSelEndOk already finds the flag on.
      textSet_ = true;
      DoSelEndOk();
      break;
    case CBN_SELENDCANCEL: DoSelEndCancel(); break;
    default: break;
  }
}

void TRzCustomComboBox::DoMatch() {
  if (OnMatch) OnMatch(this);
}
void TRzCustomComboBox::DoNotInList() {
  if (OnNotInList) OnNotInList(this);
}
void TRzCustomComboBox::DoSelEndCancel() {
  if (OnSelEndCancel) OnSelEndCancel(this);
}
void TRzCustomComboBox::DoSelEndOk() {
  if (OnSelEndOk) OnSelEndOk(this);
}

void TRzCustomComboBox::WMLButtonDown(TMessage& M) {
  // Swallowing the click, double clicks included, keeps the mouse from opening the list of a
  // read-only control.
  if (readOnly_) return;
  TCustomComboBox::Dispatch(M);
}

// An open list scrolls and leaves the selection alone; a closed one moves the selection by one
// item. Every path returns true, so the wheel message counts as handled even at the last item or
// in read-only mode.
bool TRzCustomComboBox::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
  if (TCustomComboBox::DoMouseWheelDown(Shift, MousePos)) return true;
  if (readOnly_) return true;
  if (DroppedDown()) {
    int top = static_cast<int>(SendMessageA(handle_, CB_GETTOPINDEX, 0, 0));
    SendMessageA(handle_, CB_SETTOPINDEX, static_cast<WPARAM>(top + Mouse->WheelScrollLines()), 0);
  } else if (ItemIndex() < Items()->Count() - 1) {
    // Setting the index from code sends no selection notification, so Click and Change are called
    // by hand. In TRzComboBox they also bring the stored value up to date.
    SetItemIndex(ItemIndex() + 1);
    Click();
    Change();
  }
  return true;
}

bool TRzCustomComboBox::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
  if (TCustomComboBox::DoMouseWheelUp(Shift, MousePos)) return true;
  if (readOnly_) return true;
  if (DroppedDown()) {
    int top = static_cast<int>(SendMessageA(handle_, CB_GETTOPINDEX, 0, 0));
    // Stopped at 0: with top at 2 and 3 lines per step the difference is -1, which would turn into
    // a huge index in the unsigned parameter.
    SendMessageA(handle_, CB_SETTOPINDEX, static_cast<WPARAM>(std::max(0, top - Mouse->WheelScrollLines())), 0);
  } else if (ItemIndex() > 0) {
    SetItemIndex(ItemIndex() - 1);
    Click();
    Change();
  } else {
    SetItemIndex(0);
  }
  return true;
}

void TRzCustomComboBox::KeyPress(char& Key) {
  if (tabOnEnter_ && Key == '\r' && !DroppedDown()) {
    Key = 0;
    // Enter is cleared and a Tab key press is posted, so the focus moves only after this key has
    // been dealt with. With the list open, Enter keeps its usual meaning.
    PostMessageA(Handle(), WM_KEYDOWN, VK_TAB, 0);
    return;
  }
  // Refuses a character that would go past MaxLength: at a limit of 5 with "abcde" and no
  // selection, an "f" is dropped. With a selection the key passes, since it replaces text. The
  // unsigned cast lets characters above 127 count as printable too.
  if (Style() == csDropDown && static_cast<unsigned char>(Key) >= 32 && MaxLength() > 0 &&
      static_cast<int>(Text().size()) >= MaxLength() && SelLength() == 0) {
    InvalidKeyPressed();
    Key = 0;
  }
  TCustomComboBox::KeyPress(Key);
  if (AutoDropDown()) {
    if (Key == '\t') {
      // Tab closes the list, while Backspace and Escape do not open it.
      if (DroppedDown()) SetDroppedDown(false);
    } else if (Key != '\b' && Key != '\x1B' && !DroppedDown()) {
      SetDroppedDown(true);
    }
  }
}

void TRzCustomComboBox::InvalidKeyPressed() {
  if (beepOnInvalidKey_) Beep(0, 0);
}

// Finds the first item that begins with Text, ignoring case. The start index -1 searches from the
// top of the list, and the result is -1 when nothing fits. IndexOfItem looks for the whole text
// instead.
int TRzCustomComboBox::FindItem(const AnsiString& Text) {
  return static_cast<int>(SendTextMessage(Handle(), CB_FINDSTRING, static_cast<WPARAM>(-1), Text));
}

int TRzCustomComboBox::IndexOfItem(const AnsiString& Text) { return Items()->IndexOf(Text); }

// The handlers named here call the inherited Dispatch themselves where the platform has to see the
// message, so a handler that returns early swallows it. A new handler has to make that call too.
void TRzCustomComboBox::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case WM_KEYDOWN: WMKeyDown(M); break;
    case WM_CUT: WMCut(M); break;
    case WM_PASTE: WMPaste(M); break;
    case WM_KILLFOCUS: WMKillFocus(M); break;
    case WM_PAINT: WMPaint(M); break;
    case WM_SIZE: WMSize(M); break;
    case WM_DELETEITEM:
    case CN_DELETEITEM: WMDeleteItem(M); break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: WMLButtonDown(M); break;
    case CN_COMMAND: CNCommand(M); break;
    case CN_DRAWITEM: CNDrawItem(M); break;
    case CM_TEXTCHANGED: CMTextChanged(M); break;
    case CM_ENABLEDCHANGED: CMEnabledChanged(M); break;
    case CM_COLORCHANGED: CMColorChanged(M); break;
    case CM_PARENTCOLORCHANGED: CMParentColorChanged(M); break;
    case CM_ENTER: CMEnter(M); break;
    case CM_EXIT: CMExit(M); break;
    case CM_MOUSEENTER: CMMouseEnter(M); break;
    case CM_MOUSELEAVE: CMMouseLeave(M); break;
    default: TCustomComboBox::Dispatch(M);
  }
}

// ---------------------------------------------------------------------------------
// TRzComboBox: item values

TRzComboBox::TRzComboBox(TComponent* AOwner) : TRzCustomComboBox(AOwner) {
  values_ = new TStringList;
  // Connected at once, so every later edit of the list, also one made directly through Values(),
  // reaches ValuesChanged.
  values_->OnChange = TNotifyEvent(this, &TRzComboBox::ValuesChanged);
}

TRzComboBox::~TRzComboBox() {
  BeforeDestructionOnce();
  values_->Free();
}

TStrings* TRzComboBox::Values() const { return values_; }

// Copies the lines, so the caller keeps its own list.
void TRzComboBox::SetValues(TStrings* v) { values_->Assign(v); }

void TRzComboBox::SetItemHeight(int v) {
  if (Style() == csOwnerDrawFixed || Style() == csOwnerDrawVariable) TCustomComboBox::SetItemHeight(v);
}

// An empty or missing Values line falls back to the item text. With items Red and Green and the
// single value R, index 0 gives R and index 1 gives Green; an index outside both lists gives an
// empty string.
AnsiString TRzComboBox::GetItemValue(int Index) {
  if (Index < 0) return AnsiString();
  if (Index < values_->Count() && !values_->Strings(Index).empty()) return values_->Strings(Index);
  if (Index < Items()->Count()) return Items()->Strings(Index);
  return AnsiString();
}

AnsiString TRzComboBox::GetValue() {
  int index;
  // Styles after csSimple have no edit part, so their item index is reliable. With an edit part
  // the typed text decides, looked up among the items.
  if (Style() > csSimple) {
    index = ItemIndex();
  } else {
    AnsiString t = Text();
    index = t.empty() ? -1 : Items()->IndexOf(t);
  }
  if (index >= 0 && index < values_->Count() && !values_->Strings(index).empty()) return values_->Strings(index);
  return Text();
}

// Selects the first item whose value equals Value, so of several equal values the topmost wins.
// With items Red and Green and values R and G, setting G selects index 1. When nothing matches,
// the selection is cleared but value_ still keeps what was asked for.
void TRzComboBox::SetValue(const AnsiString& Value) {
  if (Value == value_ && !forceSetValue_) return;
  // Keeps Change and Click from calling back into SetValue while the index is being set.
  inSetValue_ = true;
  auto done = Finally([&] { inSetValue_ = false; });
  int found = -1;
  for (int i = 0; i < Items()->Count(); ++i)
    if (GetItemValue(i) == Value) {
      found = i;
      break;
    }
  SetItemIndex(found);
  value_ = Value;
}

void TRzComboBox::Change() {
  if (inSetValue_ || forceSetValue_) return;
  TRzCustomComboBox::Change();
  // Picking an item updates value_ too. When the value is already the stored one, SetValue returns
  // at once.
  if (ItemIndex() >= 0) SetValue(GetItemValue(ItemIndex()));
}

void TRzComboBox::Click() {
  if (inSetValue_) return;
  TRzCustomComboBox::Click();
  if (ItemIndex() >= 0) SetValue(GetItemValue(ItemIndex()));
}

void TRzComboBox::ValuesChanged(TObject*) {
  // Forces SetValue past its equality check: the value may read the same while the item it belongs
  // to has changed. Change is held off meanwhile, so editing Values raises no change event.
  forceSetValue_ = true;
  auto done = Finally([&] { forceSetValue_ = false; });
  SetValue(GetValue());
}

// A property equal to its Default is normally not written to the form, so these defaults have to
// agree with the initial values of the fields. If only one of the two changes, existing forms load
// with another setting.
void TRzComboBox::Publish(TPublisher<TRzComboBox>& p) {
  using C = TRzCustomComboBox;
  p.Prop("AllowEdit", &C::AllowEdit, &C::SetAllowEdit).Default(1);
  // Goes through the control's own pair of methods, so the property drives the key search and not
  // the platform's completion, which stays off.
  p.Prop("AutoComplete", &C::AutoComplete, &C::SetAutoComplete).Default(1);
  p.Prop("AutoCloseUp", &TCustomComboBox::AutoCloseUp, &TCustomComboBox::SetAutoCloseUp).Default(0);
  p.Prop("AutoDropDown", &TCustomComboBox::AutoDropDown, &TCustomComboBox::SetAutoDropDown).Default(0);
  p.Prop("BeepOnInvalidKey", &C::BeepOnInvalidKey, &C::SetBeepOnInvalidKey).Default(1);
  p.Prop("CharCase", &TCustomComboBox::CharCase, &TCustomComboBox::SetCharCase).Default(ecNormal);
  // A font taken over from the parent is not stored; otherwise it would stop following the parent
  // after loading.
  p.Object("Font", &TControl::Font).Stored([](TObject* o) { return !static_cast<TControl*>(o)->ParentFont(); });
  p.Prop("ParentColor", &TControl::ParentColor, &TControl::SetParentColor).Default(0);
  p.Prop("ParentFont", &TControl::ParentFont, &TControl::SetParentFont).Default(1);
  PublishFraming<C>(p);
  PublishReadOnlyColors<C>(p);
  p.Prop("DropDownCount", &TCustomComboBox::DropDownCount, &TCustomComboBox::SetDropDownCount).Default(8);
  p.Prop("DropDownWidth", &C::DropDownWidth, &C::SetDropDownWidth).Default(0);
  p.Prop("FlatButtonColor", &C::FlatButtonColor, &C::SetFlatButtonColor)
      .Default(clBtnFace)
      .StoredUnlessDefault(Unsupplied<C>(fcpFlatButtonColor));
  p.Prop("FlatButtons", &C::FlatButtons, &C::SetFlatButtons)
      .Default(0)
      .StoredUnlessDefault(Unsupplied<C>(fcpFlatButtons));
  // The writer is the one of TRzComboBox, which ignores the height for styles that are not
  // owner-drawn.
  p.Prop("ItemHeight", &TCustomComboBox::ItemHeight, &TRzComboBox::SetItemHeight);
  p.Object("Items", &TCustomComboBox::Items);
  p.Prop("ItemIndex", &TCustomComboBox::ItemIndex, &TCustomComboBox::SetItemIndex).Default(-1);
  p.Prop("KeepSearchCase", &C::KeepSearchCase, &C::SetKeepSearchCase).Default(0);
  p.Prop("MaxLength", &TCustomComboBox::MaxLength, &TCustomComboBox::SetMaxLength).Default(0);
  p.Prop("ReadOnly", &C::ReadOnly, &C::SetReadOnly).Default(0);
  p.Prop("Sorted", &TCustomComboBox::Sorted, &TCustomComboBox::SetSorted).Default(0);
  p.Prop("Style", &TCustomComboBox::Style, &TCustomComboBox::SetStyle).Default(csDropDown);
  p.Prop("TabOnEnter", &C::TabOnEnter, &C::SetTabOnEnter).Default(0);
  p.Prop("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop).Default(1);
  p.Prop("Text", &TControl::Text, &TControl::SetText);
  p.Prop("TextHint", &C::TextHint, &C::SetTextHint);
  p.Object("Values", &TRzComboBox::Values).Stored(true);
  p.Event("OnChange", &TCustomComboBox::OnChange);
  p.Event("OnCloseUp", &TCustomComboBox::OnCloseUp);
  p.Event("OnDeleteItem", &C::OnDeleteItem);
  p.Event("OnDrawItem", &TCustomComboBox::OnDrawItem);
  p.Event("OnDropDown", &TCustomComboBox::OnDropDown);
  p.Event("OnMatch", &C::OnMatch);
  p.Event("OnMeasureItem", &TCustomComboBox::OnMeasureItem);
  p.Event("OnMouseEnter", &C::OnMouseEnter);
  p.Event("OnMouseLeave", &C::OnMouseLeave);
  p.Event("OnNotInList", &C::OnNotInList);
  p.Event("OnSelect", &TCustomComboBox::OnSelect);
  p.Event("OnSelEndCancel", &C::OnSelEndCancel);
  p.Event("OnSelEndOk", &C::OnSelEndOk);
}
