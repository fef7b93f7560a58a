// The framed list box.
#include "framed/rzlstbox.h"

#include "platform/core/encoding.h"
#include "platform/core/formres.h"
#include "platform/core/owned.h"
#include "platform/core/stringlist.h"
#include "platform/core/sysutils.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/themes.h"
#include "platform/win/winuser.h"

#include <algorithm>

namespace {

// The text without its last character; a double-byte character goes whole, so the
// search never ends in half a character.
AnsiString WithoutLastChar(const AnsiString& s) {
  // Walks forward from the start, because in a double-byte code page a byte seen from the end
  // cannot be told apart as a lead or a trail byte. For "ab" plus one two-byte character, last
  // takes 0, 1 and 2, so the first two bytes are kept. A lead byte with nothing after it counts as
  // one character, and an empty text stays empty.
  size_t i = 0, last = 0;
  while (i < s.size()) {
    last = i;
    i += (IsDBCSLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size()) ? 2 : 1;
  }
  return s.substr(0, last);
}

}  // namespace

// Sets up the search timer, the header font and the frame canvas. None of the three is given an
// owner here, so the destructor has to free them.
TRzCustomListBox::TRzCustomListBox(TComponent* AOwner) : TRzFramedControl(AOwner) {
  // Without csOpaque the VCL does not assume that the control fills its whole rectangle.
  controlStyle_.Exclude(csOpaque);
  // The base class's own completion of typed keys would compete with the incremental search in
  // WMChar.
  SetAutoComplete(false);
  searchTimer_ = new TTimer(nullptr);
  searchTimer_->SetEnabled(false);
  searchTimer_->SetInterval(KeySearchResetDelay);
  searchTimer_->SetOnTimer(TNotifyEvent(this, &TRzCustomListBox::SearchTimerExpired));
  groupFont_ = new TFont;
  groupFont_->Assign(Font());
  groupFont_->SetStyle(groupFont_->Style() + fsBold);
  groupFont_->SetColor(clHighlight);
  groupFontChanged_ = false;
  // Attached last, so that the default bold and highlight settings above do not run
  // GroupFontChange and set groupFontChanged_.
  groupFont_->OnChange = TNotifyEvent(this, &TRzCustomListBox::GroupFontChange);
  frameCanvas_ = new TControlCanvas;
}

TRzCustomListBox::~TRzCustomListBox() {
  BeforeDestructionOnce();
  searchTimer_->Free();
  groupFont_->Free();
  frameCanvas_->Free();
}

void TRzListBox::Publish(TPublisher<TRzListBox>& p) {
  using C = TRzCustomListBox;
  p.Prop("BeepOnInvalidKey", &C::BeepOnInvalidKey, &C::SetBeepOnInvalidKey).Default(1);
  p.Prop("BorderStyle", &TCustomListBox::BorderStyle, &TCustomListBox::SetBorderStyle).Default(bsSingle);
  p.Prop("Columns", &TCustomListBox::Columns, &TCustomListBox::SetColumns).Default(0);
  p.Prop("ExtendedSelect", &TCustomListBox::ExtendedSelect, &TCustomListBox::SetExtendedSelect).Default(1);
  // A font taken from the parent is left out of the form resource, so the control goes on
  // following its parent after loading.
  p.Object("Font", &TControl::Font).Stored([](TObject* o) { return !static_cast<TControl*>(o)->ParentFont(); });
  p.Prop("ParentColor", &TControl::ParentColor, &TControl::SetParentColor).Default(0);
  p.Prop("ParentFont", &TControl::ParentFont, &TControl::SetParentFont).Default(1);
  PublishFraming<C>(p);
  p.Prop("GroupColor", &C::GroupColor, &C::SetGroupColor).Default(clInactiveCaptionText);
  p.Prop("GroupColorFromTheme", &C::GroupColorFromTheme, &C::SetGroupColorFromTheme).Default(1);
  p.Object("GroupFont", &C::GroupFont).Stored([](TObject* o) { return static_cast<C*>(o)->GroupFontChanged(); });
  p.Prop("GroupPrefix", &C::GroupPrefix, &C::SetGroupPrefix).Stored([](TObject* o) {
    return static_cast<C*>(o)->GroupPrefix() != "//";
  });
  p.Prop("HorzScrollBar", &C::HorzScrollBar, &C::SetHorzScrollBar).Default(0);
  p.Prop("IncrementalSearch", &C::IncrementalSearch, &C::SetIncrementalSearch).Default(1);
  p.Prop("IntegralHeight", &TCustomListBox::IntegralHeight, &TCustomListBox::SetIntegralHeight).Default(0);
  p.Prop("ItemHeight", &TCustomListBox::ItemHeight, &TCustomListBox::SetItemHeight).Default(16);
  p.Object("Items", &TCustomListBox::Items);
  p.Prop("MultiSelect", &TCustomListBox::MultiSelect, &TCustomListBox::SetMultiSelect).Default(0);
  p.Prop("OwnerDrawIndent", &C::OwnerDrawIndent, &C::SetOwnerDrawIndent).Default(0);
  p.Prop("ShowGroups", &C::ShowGroups, &C::SetShowGroups).Default(0);
  p.Prop("ShowItemHints", &C::ShowItemHints, &C::SetShowItemHints).Default(1);
  p.Prop("Sorted", &TCustomListBox::Sorted, &TCustomListBox::SetSorted).Default(0);
  p.Prop("Style", &TCustomListBox::Style, &TCustomListBox::SetStyle).Default(lbStandard);
  p.Prop("TabWidth", &TCustomListBox::TabWidth, &TCustomListBox::SetTabWidth).Default(0);
  p.Prop("TabOnEnter", &C::TabOnEnter, &C::SetTabOnEnter).Default(0);
  p.Prop("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop).Default(1);
  p.Prop("UseGradients", &C::UseGradients, &C::SetUseGradients).Default(1);
  p.Event("OnData", &TCustomListBox::OnData);
  p.Event("OnDataFind", &TCustomListBox::OnDataFind);
  p.Event("OnDataObject", &TCustomListBox::OnDataObject);
  p.Event("OnDeleteItems", &C::OnDeleteItems);
  p.Event("OnDrawItem", &TCustomListBox::OnDrawItem);
  p.Event("OnMatch", &C::OnMatch);
  p.Event("OnMeasureItem", &TCustomListBox::OnMeasureItem);
  p.Event("OnMouseEnter", &C::OnMouseEnter);
  p.Event("OnMouseLeave", &C::OnMouseLeave);
}

void TRzCustomListBox::DefineProperties(TFiler* Filer) {
  TRzFramedControl::DefineProperties(Filer);
  // The null writer and the false flag mean that the property is accepted from a form resource but
  // never written to one.
  Filer->DefineProperty("HorzExtent", &TRzOldPropReader::ReadOldIntegerProp, nullptr, false);
}

// True between BeginUpdate and EndUpdate of the items. The callers use it to avoid measuring every
// item again after each single change of a batch.
bool TRzCustomListBox::ItemsUpdating() {
  auto* s = dynamic_cast<TStrings*>(Items());
  return s && s->UpdateCount() > 0;
}

void TRzCustomListBox::Loaded() {
  TCustomListBox::Loaded();
  if (horzScrollBar_ && HandleAllocated()) {
    SendMessageA(handle_, LB_SETHORIZONTALEXTENT, 0, 0);
    if (!ItemsUpdating()) UpdateHorzExtent();
  }
  RefreshStateColor();
  SetMouseOverFrame(0, false);
}

// ---------------------------------------------------------------------------------
// Window

void TRzCustomListBox::CreateParams(TCreateParams& Params) {
  TCustomListBox::CreateParams(Params);
  // The style is set both ways, so the scroll bar depends on horzScrollBar_ alone, whatever the
  // base class put into Params.
  if (horzScrollBar_) Params.Style |= WS_HSCROLL;
  else Params.Style &= ~static_cast<DWORD>(WS_HSCROLL);
}

void TRzCustomListBox::CreateWnd() {
  TCustomListBox::CreateWnd();
  // Sets the initial state of the focus and accelerator cues; CNDrawItem later asks for this state
  // before it draws a focus rectangle.
  if (OsVersionAtLeast(osrWin2000))
    SendMessageA(handle_, WM_CHANGEUISTATE, MAKEWPARAM(UIS_INITIALIZE, UISF_HIDEFOCUS | UISF_HIDEACCEL), 0);
  ShowScrollBar(handle_, SB_HORZ, horzScrollBar_);
  if (horzScrollBar_) SendMessageA(handle_, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(ClientWidth()), 0);
}

void TRzCustomListBox::WndProc(TMessage& M) {
  // The base class handles the message first, so the measuring below already sees the list with
  // the string added or removed.
  TCustomListBox::WndProc(M);
  switch (M.Msg) {
    case LB_ADDSTRING:
    case LB_INSERTSTRING:
    case LB_DELETESTRING:
    case LB_RESETCONTENT:
      if (horzScrollBar_ && !ItemsUpdating()) UpdateHorzExtent();
      break;
  }
}

void TRzCustomListBox::SetHorzExtent(Word Extent) {
  // An unchanged extent sends nothing. Code that needs the message sent to a new window must
  // therefore reset horzExtent_ first, as SetHorzScrollBar does.
  if (horzExtent_ == Extent) return;
  horzExtent_ = Extent;
  if (HandleAllocated()) SendMessageA(handle_, LB_SETHORIZONTALEXTENT, Extent, 0);
}

// Measures every item in the control's font and makes the extent the widest one, but at least the
// client width. With a client width of 120, a widest text of 149 gives 150, and a widest text of
// 80 gives 120, which leaves nothing to scroll. The cost grows with the number of items.
void TRzCustomListBox::UpdateHorzExtent() {
  if (!HandleAllocated()) return;
  AnsiString prefix;
  ItemWidthPrefix(prefix);
  int widest = 0;
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, Font()->Handle());
  for (int i = 0; i < Items()->Count(); ++i) {
    // The prefix comes from ItemWidthPrefix, and the added "x" leaves some room after the last
    // character when the list is scrolled fully to the right.
    AnsiString s = prefix + Items()->Strings(i) + "x";
    SIZE sz{};
    GetTextExtentPoint32A(dc, s.c_str(), static_cast<int>(s.size()), &sz);
    widest = std::max(widest, static_cast<int>(sz.cx));
  }
  // The control's font must be out of the screen DC before the DC is released.
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  SetHorzExtent(static_cast<Word>(std::max(ClientWidth(), widest + 1)));
}

void TRzCustomListBox::SetHorzScrollBar(bool v) {
  if (horzScrollBar_ == v) return;
  horzScrollBar_ = v;
  // Clears the remembered extent, so that SetHorzExtent does not take the value for the recreated
  // window as unchanged and skip it.
  horzExtent_ = 0;
  RecreateWnd();
  if (v) UpdateHorzExtent();
}

void TRzCustomListBox::Resize() {
  TCustomListBox::Resize();
  if (horzScrollBar_) UpdateHorzExtent();
  // The header gradient is drawn over the item's whole rectangle, so a new width changes more than
  // the newly uncovered strip.
  if (useGradients_) Invalidate();
}

void TRzCustomListBox::ChangeScale(int M, int D) {
  TCustomListBox::ChangeScale(M, D);
  // While the flag is clear, DrawGroupItem builds the header font from the control's font, so
  // scaling is needed only once the flag is set.
  if (groupFontChanged_) groupFont_->SetSize(MulDiv(groupFont_->Size(), M, D));
}

void TRzCustomListBox::SelectAll() {
  // An index of -1 makes LB_SETSEL apply to all items. The message works only in
  // multiple-selection lists, hence the test.
  if (MultiSelect() && HandleAllocated()) SendMessageA(handle_, LB_SETSEL, TRUE, -1);
}

// ---------------------------------------------------------------------------------
// State colour and frame

bool TRzCustomListBox::FrameIsHot() { return frameHotTrack_ && (Focused() || overControl_); }

// Only Which 1, the mouse, stores Value. Other callers pass 0 to have the frame and state colour
// refreshed after a focus change, which FrameIsHot reads from Focused() itself.
void TRzCustomListBox::SetMouseOverFrame(int Which, bool Value) {
  if (Which == 1) overControl_ = Value;
  if (frameHotTrack_) RepaintFrame();
  RefreshStateColor();
}

void TRzCustomListBox::RepaintFrame() {
  if (HandleAllocated()) InvalidateFrameArea(handle_, TRect(0, 0, Width(), Height()));
}

void TRzCustomListBox::WMNCPaint(TMessage& M) {
  // The base class paints the non-client area first, scroll bars included, and the custom frame
  // then goes over it. With a themed or hidden frame the base painting is all there is.
  TCustomListBox::Dispatch(M);
  if (!frameVisible_ || UsesThemedFrame()) return;
  HDC dc = GetWindowDC(handle_);
  frameCanvas_->SetHandle(dc);
  {
    // Runs when the block is left, even by an exception. The canvas lets go of the DC before the
    // DC is released.
    auto done = Finally([&] {
      frameCanvas_->SetHandle(nullptr);
      ReleaseDC(handle_, dc);
    });
    bool hot = FrameIsHot();
    PaintControlFrame(frameCanvas_, Width(), Height(), hot ? frameHotStyle_ : frameStyle_, Color(),
                      hot ? frameHotColor_ : frameColor_, frameSides_, false);
  }
  M.Result = 0;
}

void TRzCustomListBox::WMSize(TMessage& M) {
  TCustomListBox::Dispatch(M);
  // The frame lies in the non-client area along the edges, so its old right and bottom sides must
  // be repainted when the size changes.
  if (frameVisible_ && !UsesThemedFrame()) RepaintFrame();
}

void TRzCustomListBox::CMColorChanged(TMessage& M) {
  TCustomListBox::Dispatch(M);
  AdoptColor(false);
  if (frameVisible_ && !UsesThemedFrame()) RepaintFrame();
}

void TRzCustomListBox::CMParentColorChanged(TMessage& M) {
  TCustomListBox::Dispatch(M);
  AdoptColor(true);
  if (frameVisible_) RepaintFrame();
}

void TRzCustomListBox::CMEnabledChanged(TMessage& M) {
  TCustomListBox::Dispatch(M);
  RefreshStateColor();
}

void TRzCustomListBox::CMFontChanged(TMessage& M) {
  TCustomListBox::Dispatch(M);
  // The item height can only grow here, since FitItemHeightToFont takes the larger of the line
  // height and the present height.
  if (showGroups_) FitItemHeightToFont();
  if (horzScrollBar_ && !ItemsUpdating()) UpdateHorzExtent();
}

void TRzCustomListBox::CMEnter(TMessage& M) {
  SetMouseOverFrame(0, true);
  TCustomListBox::Dispatch(M);
}

void TRzCustomListBox::CMExit(TMessage& M) {
  TCustomListBox::Dispatch(M);
  SetMouseOverFrame(0, false);
}

void TRzCustomListBox::CMMouseEnter(TMessage& M) {
  // In the form designer the message stops here: no event, no hot frame and no hint.
  if (ComponentState().Contains(csDesigning)) return;
  TCustomListBox::Dispatch(M);
  if (OnMouseEnter) OnMouseEnter(this);
  SetMouseOverFrame(1, true);
  if (showItemHints_) {
    // Entering brings no coordinates with it that are used here, so the pointer's position is
    // taken from the screen and converted for the hint.
    TPoint p = ScreenToClient(Mouse->CursorPos());
    UpdateItemHint(p.X, p.Y);
  }
}

void TRzCustomListBox::CMMouseLeave(TMessage& M) {
  TCustomListBox::Dispatch(M);
  if (OnMouseLeave) OnMouseLeave(this);
  SetMouseOverFrame(1, false);
  HideItemHint();
}

void TRzCustomListBox::WMMouseMove(TMessage& M) {
  TCustomListBox::Dispatch(M);
  if (showItemHints_) UpdateItemHint(static_cast<TWMMouse&>(M).XPos(), static_cast<TWMMouse&>(M).YPos());
}

// ---------------------------------------------------------------------------------
// Property writers

#define RZ_LIST_WRITER(Name, Type, field)    \
  void TRzCustomListBox::Set##Name(Type v) { \
    if (field == v) return;                  \
    field = v;                               \
    Invalidate();                            \
  }
// Each of these writers only repaints, and only when the value differs. A new GroupPrefix also
// changes which items count as headers, since IsGroupItem tests the prefix on every call and
// nothing is cached.
RZ_LIST_WRITER(OwnerDrawIndent, int, ownerDrawIndent_)
RZ_LIST_WRITER(UseGradients, bool, useGradients_)
RZ_LIST_WRITER(GroupColor, TColor, groupColor_)
RZ_LIST_WRITER(GroupColorFromTheme, bool, groupColorFromTheme_)
RZ_LIST_WRITER(GroupPrefix, const AnsiString&, groupPrefix_)
#undef RZ_LIST_WRITER

void TRzCustomListBox::FrameVisibleChanged() {
  if (FrameVisible()) SetCtl3D(true);
  // The frame setting affects how the window is created, so the window is built anew.
  RecreateWnd();
}

void TRzCustomListBox::SetGroupFont(TFont* v) { groupFont_->Assign(v); }

void TRzCustomListBox::GroupFontChange(TObject*) {
  groupFontChanged_ = true;
  GroupFontChangedHook();
  Invalidate();
}

void TRzCustomListBox::SetShowGroups(bool v) {
  if (showGroups_ == v) return;
  showGroups_ = v;
  if (v) {
    // Headers are painted through CNDrawItem, which needs an owner-drawn style. Switching groups
    // off again leaves both this style and the item height as they are.
    SetStyle(lbOwnerDrawFixed);
    FitItemHeightToFont();
  }
  Invalidate();
}

void TRzCustomListBox::FitItemHeightToFont() { SetItemHeight(std::max(FontLineHeight(Font()), ItemHeight())); }

// ---------------------------------------------------------------------------------
// Incremental search

int TRzCustomListBox::FindItem(const AnsiString& Text) {
  // The start index -1 searches the whole list from the top for an item that begins with Text,
  // ignoring case.
  return static_cast<int>(SendTextMessage(Handle(), LB_FINDSTRING, static_cast<WPARAM>(-1), Text));
}

void TRzCustomListBox::InvalidKeyPressed() {
  if (beepOnInvalidKey_) Beep(0, 0);
}

void TRzCustomListBox::DoMatch() {
  if (OnMatch) OnMatch(this);
}

void TRzCustomListBox::DoDeleteItems() {
  if (OnDeleteItems) OnDeleteItems(this);
}

// Selects the first item that begins with Text and only then remembers Text as the search string.
// After a miss the old string stays: with "h" found and "hx" not, a following "e" searches for
// "he".
void TRzCustomListBox::SearchAndSelect(const AnsiString& Text, TMessage& Message) {
  int before = ItemIndex();
  int found = FindItem(Text);
  if (found == -1) {
    InvalidKeyPressed();
    return;
  }
  // LB_SETSEL does not replace the selection in a multiple-selection list, so the previous item is
  // deselected explicitly and the caret is moved separately.
  if (MultiSelect()) {
    SendMessageA(handle_, LB_SETSEL, FALSE, before);
    SendMessageA(handle_, LB_SETSEL, TRUE, found);
    SendMessageA(handle_, LB_SETCARETINDEX, static_cast<WPARAM>(found), 0);
  } else {
    SetItemIndex(found);
  }
  searchString_ = Text;
  TWMKey key = static_cast<TWMKey&>(Message);
  // By the time the key press and match handlers run, the selection and searchString_ already have
  // their new values.
  DoKeyPress(key);
  DoMatch();
}

void TRzCustomListBox::SearchTimerExpired(TObject*) {
  // A handler called during a search may process messages and let the timer fire. The string must
  // not be cleared then; WMChar restarts the timer when the search is done.
  if (searching_) return;
  searchTimer_->SetEnabled(false);
  searchString_.clear();
}

// With incremental search on, no character reaches the base class: each is searched, handled as a
// command key or dropped. The search string grows with every match and is cleared by the timer, by
// a click and by the navigation keys.
void TRzCustomListBox::WMChar(TMessage& M) {
  if (!incrementalSearch_) {
    TCustomListBox::Dispatch(M);
    return;
  }
  auto ch = static_cast<unsigned char>(M.WParam);
  TWMKey& key = static_cast<TWMKey&>(M);
  // A control character ends a half-received double-byte character, so that its lead byte cannot
  // join a later, unrelated byte.
  if (pendingLead_ && ch < 32) pendingLead_ = 0;
  AnsiString text = searchString_;
  if (ch == VK_BACK) {
    if (text.empty()) {
      InvalidKeyPressed();
      SearchAndSelect(text, M);
      return;
    }
    text = WithoutLastChar(text);
    if (!text.empty()) {
      SearchAndSelect(text, M);
    } else {
      // Removing the only character leaves nothing to search for, so the list goes back to its
      // first item. SearchAndSelect is bypassed here, and so Click and DoKeyPress are called
      // directly.
      SetItemIndex(0);
      Click();
      searchString_.clear();
      DoKeyPress(key);
    }
  } else if (ch == VK_RETURN) {
    // Posted rather than sent, so the Tab key passes through the message loop, where dialog keys
    // are recognised and move the focus.
    if (tabOnEnter_) PostMessageA(handle_, WM_KEYDOWN, VK_TAB, 0);
    else DoKeyPress(key);
  } else if (ch == VK_ESCAPE) {
    SetItemIndex(-1);
  } else if (ch >= 32 && !(ch == ' ' && MultiSelect() && !ExtendedSelect())) {
    // A double-byte character arrives as two characters; it is searched whole.
    if (pendingLead_) {
      text += pendingLead_;
      pendingLead_ = 0;
    } else if (IsDBCSLeadByte(ch)) {
      // The first half is only stored. Searching for it alone could beep or select the wrong item
      // before the second half arrives.
      pendingLead_ = static_cast<char>(ch);
      return;
    }
    searching_ = 1;
    auto done = Finally([&] { searching_ = 0; });
    text += static_cast<char>(ch);
    SearchAndSelect(text, M);
    // Switching the timer off and on restarts the full delay after each typed character, whether
    // or not it was found.
    searchTimer_->SetEnabled(false);
    searchTimer_->SetInterval(KeySearchResetDelay);
    searchTimer_->SetEnabled(true);
  }
  // Every other character is consumed without effect.
}

void TRzCustomListBox::WMKeyDown(TMessage& M) {
  WPARAM k = M.WParam;
  // Codes 33 to 40 are Page Up, Page Down, End, Home and the arrow keys. They move the selection
  // away from the match, so the next typed character starts a new search.
  if (k == VK_ESCAPE || (k >= 33 && k <= 40)) searchString_.clear();
  TCustomListBox::Dispatch(M);
}

void TRzCustomListBox::WMLButtonDown(TMessage& M) {
  searchString_.clear();
  TCustomListBox::Dispatch(M);
}

// ---------------------------------------------------------------------------------
// Groups and drawing

bool TRzCustomListBox::IsGroupItem(int Index) {
  if (Index < 0 || Index >= Items()->Count()) return false;
  const AnsiString& s = Items()->Strings(Index);
  return s.compare(0, groupPrefix_.size(), groupPrefix_) == 0 && s.size() >= groupPrefix_.size();
}

int TRzCustomListBox::FindGroupHeader(int Index) {
  // Searches upwards from Index, so a header belongs to its own group and an item above the first
  // header to none. An index past the end starts at the last item, and -1 gives -1.
  for (int i = std::min(Index, Items()->Count() - 1); i >= 0; --i)
    if (IsGroupItem(i)) return i;
  return -1;
}

bool TRzCustomListBox::IsInGroup(int Index) { return FindGroupHeader(Index) != -1; }

// Numbers the headers from 0 by counting those above. With "//A", "x", "//B", index 2 gives 1,
// while index 1 gives -1 because it is not a header.
int TRzCustomListBox::GroupOrdinal(int Index) {
  if (Index == -1 || !IsGroupItem(Index)) return -1;
  int n = 0;
  for (int i = 0; i < Index; ++i)
    if (IsGroupItem(i)) ++n;
  return n;
}

AnsiString TRzCustomListBox::GetItemText(int Index) {
  if (Index < 0 || Index >= Items()->Count()) return AnsiString();
  AnsiString s = Items()->Strings(Index);
  // A header is returned without its prefix, "//Fruit" as "Fruit". An index out of range gives an
  // empty text.
  if (IsGroupItem(Index)) return s.substr(groupPrefix_.size());
  return s;
}

void TRzCustomListBox::DrawItem(int Index, const TRect& Rect, TOwnerDrawState State) { DoDrawItem(Index, Rect, State); }

void TRzCustomListBox::DoDrawItem(int Index, const TRect& Rect, TOwnerDrawState State) {
  if (OnDrawItem) OnDrawItem(this, Index, Rect, State);
  else DefaultDrawItem(Index, Rect, State);
}

// Relies on the brush and font colours that CNDrawItem has already chosen for the selection, and
// so ignores the state.
void TRzCustomListBox::DefaultDrawItem(int Index, const TRect& Rect, TOwnerDrawState) {
  TCanvas* c = Canvas();
  c->FillRect(Rect);
  if (Index >= Count()) return;
  AnsiString text = IsVirtual() ? DoGetData(Index) : Items()->Strings(Index);
  TRect r = Rect;
  if (UseRightToLeftAlignment()) r.Right -= 2;
  else r.Left += 2;
  SetBkMode(c->Handle(), TRANSPARENT);
  DrawTextString(c, text, r, static_cast<UINT>(DrawTextBiDiModeFlags(DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX)));
}

void TRzCustomListBox::DrawGroupItem(int Index, const TRect& Rect, TOwnerDrawState State) {
  TCanvas* c = Canvas();
  // The header font follows the control's font until it is set on its own; it keeps the
  // header look of its default (bold, highlight colour).
  if (!groupFontChanged_) {
    groupFont_->Assign(Font());
    groupFont_->SetStyle(groupFont_->Style() + fsBold);
    groupFont_->SetColor(clHighlight);
  }
  c->SetFont(groupFont_);
  TColor text, back;
  // With themes on and GroupColorFromTheme set, the theme decides both colours; the header font's
  // own colour and GroupColor then have no effect.
  if (ThemesEnabled() && groupColorFromTheme_) {
    text = ThemedPartColor(5);
    back = ThemedPartColor(4);
  } else {
    text = groupFont_->Color();
    back = groupColor_;
  }
  bool rtl = UseRightToLeftAlignment();
  if (State.Contains(odSelected)) {
    // The canvas has just received the header font, which replaced the selected text colour set by
    // CNDrawItem. The brush still holds the highlight colour.
    c->Font()->SetColor(clHighlightText);
    c->FillRect(Rect);
  } else {
    c->Font()->SetColor(text);
    if (useGradients_ && FullColorDisplay) {
      // For right-to-left layouts the two end colours are swapped, so the gradient is mirrored
      // along with the text.
      DrawGradient(c, Rect, gdVerticalEnd, rtl ? Color() : back, rtl ? back : Color(), 1);
    } else {
      c->Brush()->SetColor(back);
      c->FillRect(Rect);
    }
  }
  c->Brush()->SetStyle(bsClear);
  HDC dc = c->Handle();
  // Keeps a header font taller than the item, or a long caption, from drawing over neighbouring
  // items. The region is removed again after the text.
  IntersectClipRect(dc, Rect.Left, Rect.Top, Rect.Right, Rect.Bottom);
  TRect r = Rect;
  if (rtl) r.Right -= 2;
  else r.Left += 2;
  SetBkMode(dc, TRANSPARENT);
  DrawTextString(c, GetItemText(Index), r,
                 static_cast<UINT>(DrawTextBiDiModeFlags(DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX)));
  SelectClipRgn(c->Handle(), nullptr);
  c->Brush()->SetStyle(bsSolid);
}

// Paints one owner-drawn item: it attaches the canvas to the DC handed in, sets the control's font
// and brush, fills the indent, picks the selection colours and passes the rest to DrawGroupItem or
// DrawItem.
void TRzCustomListBox::CNDrawItem(TMessage& M) {
  DRAWITEMSTRUCT d = *reinterpret_cast<DRAWITEMSTRUCT*>(M.LParam);
  TOwnerDrawState state = OwnerDrawStateOf(d.itemState & 0xFFFF);
  TCanvas* c = Canvas();
  c->Lock();
  c->SetHandle(d.hDC);
  c->SetFont(Font());
  c->SetBrush(Brush());
  // For an empty list that has the focus the item ID is -1; the item is then only filled, and no
  // text is looked up.
  int index = static_cast<int>(d.itemID);
  TRect r = d.rcItem;
  bool header = showGroups_ && index >= 0 && IsGroupItem(index);
  int indent = GetOwnerDrawIndent();
  // The indent strip is filled before the selection colours are set, so it keeps the control's own
  // background even beside a selected item. Headers use the full width.
  if (!header && indent > 0) {
    TRect strip = r;
    if (UseRightToLeftAlignment()) {
      strip.Left = r.Right - indent;
      r.Right -= indent;
    } else {
      strip.Right = r.Left + indent;
      r.Left += indent;
    }
    c->FillRect(strip);
  }
  if (index >= 0 && state.Contains(odSelected)) {
    c->Brush()->SetColor(clHighlight);
    c->Font()->SetColor(clHighlightText);
  }
  if (index < 0) c->FillRect(r);
  else if (header) DrawGroupItem(index, r, state);
  else DrawItem(index, r, state);
  bool hideFocus = (SendMessageA(handle_, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS) != 0;
  // Drawn last, because DrawFocusRect inverts pixels and a later fill would wipe it out.
  if (!hideFocus && state.Contains(odFocused)) DrawFocusRect(d.hDC, &r);
  // The DC belongs to the sender of the message, so the canvas must not keep it after painting.
  c->SetHandle(nullptr);
  c->Unlock();
  M.Result = 1;
}

// ---------------------------------------------------------------------------------
// Item hints

void TRzCustomListBox::UpdateItemHint(int X, int Y) {
  int index = ItemAtPos(TPoint(X, Y), true);
  Canvas()->SetFont(Font());
  AnsiString text = GetItemText(index);
  if (ComponentState().Contains(csDesigning) || index < 0) {
    HideItemHint();
    return;
  }
  // The hint appears only for text that does not fit. The 2 pixels match the text offset used in
  // drawing.
  if (ClientWidth() - ownerDrawIndent_ < Canvas()->TextWidth(text) + 2 && Application->Active()) {
    if (!hintWindow_) {
      hintWindow_ = new THintWindow(this);
      hintWindow_->SetColor(Application->HintColor());
    }
    AnsiString shown;
    // Each tab is shown as eight spaces in the hint.
    for (char ch : text) shown += ch == '\t' ? AnsiString(8, ' ') : AnsiString(1, ch);
    hintWindow_->Font()->Assign(Font());
    hintWindow_->Canvas()->SetFont(Font());
    TRect hr = hintWindow_->CalcHintRect(Screen->Width(), shown, nullptr);
    TRect item = ItemRect(index);
    TPoint o = ClientToScreen(TPoint(item.Left, item.Top));
    int w = hr.Width(), h = hr.Height();
    hr.Left = o.X + ownerDrawIndent_ - 1;
    // Centres the hint on the item and lifts it by 2 pixels. For an item 16 high and a hint 20
    // high, the top is (16 - 20) / 2 - 2, or 4 pixels above the item.
    hr.Top = o.Y + (item.Height() - h) / 2 - 2;
    hr.Right = hr.Left + w;
    hr.Bottom = hr.Top + h;
    // This runs on every mouse move, so a hint already visible at the same place is left alone
    // instead of being activated again.
    bool shownThere = hintWindow_->HandleAllocated() && IsWindowVisible(hintWindow_->Handle()) &&
                      hintWindow_->Left() == hr.Left && hintWindow_->Top() == hr.Top;
    if (!shownThere) hintWindow_->ActivateHint(hr, shown);
  } else {
    HideItemHint();
  }
}

void TRzCustomListBox::HideItemHint() {
  // Only the window handle goes; the hint object stays for the next use. That is why
  // UpdateItemHint checks HandleAllocated before it asks about visibility.
  if (hintWindow_) hintWindow_->ReleaseHandle();
}

// Messages listed here reach the base class only if their handler passes them on. The handlers
// call TCustomListBox::Dispatch for that, since calling this method again would recurse without
// end.
void TRzCustomListBox::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case WM_LBUTTONDOWN: WMLButtonDown(M); break;
    case WM_KEYDOWN: WMKeyDown(M); break;
    case WM_CHAR: WMChar(M); break;
    case WM_MOUSEMOVE: WMMouseMove(M); break;
    case WM_SIZE: WMSize(M); break;
    case WM_NCPAINT: WMNCPaint(M); break;
    case CN_DRAWITEM: CNDrawItem(M); break;
    case CM_COLORCHANGED: CMColorChanged(M); break;
    case CM_PARENTCOLORCHANGED: CMParentColorChanged(M); break;
    case CM_ENABLEDCHANGED: CMEnabledChanged(M); break;
    case CM_FONTCHANGED: CMFontChanged(M); break;
    case CM_ENTER: CMEnter(M); break;
    case CM_EXIT: CMExit(M); break;
    case CM_MOUSEENTER: CMMouseEnter(M); break;
    case CM_MOUSELEAVE: CMMouseLeave(M); break;
    default: TCustomListBox::Dispatch(M);
  }
}
