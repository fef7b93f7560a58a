/*
 * Builds the grid's drop-down lists and the data that feeds them. The basic list box floats as a
 * topmost window, keeps its height to whole rows and lets behaviour objects attached to items take
 * over painting, keys and mouse. A derived box replaces the native scroll bar with a child bar
 * that is laid out again whenever the size, items or top row change. Beside them stand a list of
 * remembered texts that is matched against typed text, a cache of a field's distinct values that
 * is marked stale by data events and rebuilt on the next read, and a special row that reports its
 * changes through one lockable event.
 */
#include "grid/base/popuplists.h"

#include "grid/base/gridlibplatform.h"
#include "grid/base/toolctrls.h"
#include "platform/core/formres.h"
#include "platform/core/owned.h"
#include "platform/core/sysutils.h"
#include "platform/gdi/gdi.h"
#include "platform/vcl/imglist.h"
#include "platform/vcl/vclmsg.h"
#include "platform/win/winuser.h"

#include <algorithm>
#include <unordered_set>

namespace {

// Characters typed beyond this length no longer extend the search text.
constexpr size_t kSearchLimit = 32;
// Milliseconds; a longer gap between two keys starts a new search.
constexpr DWORD kSearchPause = 2000;

// The remembered texts of an MRU list, counting their changes: a match of them calls out,
// and what it calls may change them.
class TMRUItemsEh : public TStringList {
  BRI_CLASS(TMRUItemsEh, TStringList)
 public:
  unsigned Changes() const { return changes_; }

 protected:
  // Only a difference between two readings matters, so it does no harm if one operation counts
  // more than once.
  void Changing() override {
    ++changes_;
    TStringList::Changing();
  }

 private:
  unsigned changes_ = 0;
};

// Whether a text is still among the items, looked up afresh only once they changed.
class TListedTexts {
 public:
  // read_ starts equal to start_ although texts_ is still empty. That holds because Has does not
  // look at texts_ until the counter has moved past start_, and then read_ differs too and the set
  // is filled.
  explicit TListedTexts(const TMRUItemsEh& AItems) : items_(AItems), start_(AItems.Changes()), read_(start_) {}
  bool Has(const AnsiString& S) {
    // While nothing has changed, every text of the snapshot is still listed, so no set is built.
    if (items_.Changes() == start_) return true;
    if (read_ != items_.Changes()) {
      texts_.clear();
      for (int i = 0; i < items_.Count(); ++i) texts_.insert(items_.Strings(i));
      read_ = items_.Changes();
    }
    // The test goes by text and not by position: an item that was merely moved still counts as
    // listed.
    return texts_.count(S) > 0;
  }

 private:
  const TMRUItemsEh& items_;
  unsigned start_, read_;
  std::unordered_set<AnsiString> texts_;
};

}  // namespace

void TPopupListboxItemEh::PaintItem(TObject* List, int Index, const TRect& R, TOwnerDrawState State) {
  // List comes in as a plain object; one that is not this kind of box is left undrawn.
  if (auto* l = dynamic_cast<TPopupListboxEh*>(List)) l->DrawListItem(Index, R, State);
}

// ---------------------------------------------------------------------------------
// TPopupListboxEh

TPopupListboxEh::TPopupListboxEh(TComponent* AOwner) : TCustomListBox(AOwner) {
  SetStyle(lbOwnerDrawFixed);
  controlStyle_.Include(csReplicatable);
  sizeGrip_ = new TSizeGripEh(this);
  sizeGrip_->SetParent(this);
  sizeGrip_->SetTriangleShape(true);
  SetTabStop(false);
  // In the virtual style the box holds no items of its own and asks these two handlers for them.
  OnData = TLBGetDataEvent(this, &TPopupListboxEh::SupplyItemText);
  OnDataObject = TLBGetDataObjectEvent(this, &TPopupListboxEh::SupplyItemObject);
  SetAutoComplete(false);
  frameWidth_ = Ctl3D() ? 2 : 0;
}

void TPopupListboxEh::CreateParams(TCreateParams& Params) {
  TCustomListBox::CreateParams(Params);
  // Keeps the list from painting over its child controls, such as the size grip.
  Params.Style |= WS_CLIPCHILDREN;
  if (!Ctl3D()) Params.Style |= WS_BORDER;
  Params.ExStyle = (Params.ExStyle | WS_EX_TOOLWINDOW | WS_EX_TOPMOST) & ~WS_EX_CLIENTEDGE;
  Params.WindowClass.style |= CS_SAVEBITS;
}

void TPopupListboxEh::CreateWnd() {
  TCustomListBox::CreateWnd();
  // A window of its own on the desktop that draws as focused without taking the focus.
  ::SetParent(Handle(), nullptr);
  CallWindowProcA(DefWndProc(), Handle(), WM_SETFOCUS, 0, 0);
}

void TPopupListboxEh::AssignImages(TCustomImageList* Value) {
  images_ = Value;
  Invalidate();
}

void TPopupListboxEh::SetSecondaryItems(TStrings* Value) {
  if (secondaryItems_ == Value) return;
  secondaryItems_ = Value;
  // The style is set before the count, since a count can be given only to a virtual list. The
  // count is read once, here. A null Value returns the box to its own items.
  SetStyle(Value ? lbVirtualOwnerDraw : lbOwnerDrawFixed);
  if (Value) SetCount(Value->Count());
}

void TPopupListboxEh::SupplyItemText(TWinControl*, int Index, AnsiString& Text) {
  if (secondaryItems_ && Index >= 0 && Index < secondaryItems_->Count()) Text = secondaryItems_->Strings(Index);
}

void TPopupListboxEh::SupplyItemObject(TWinControl*, int Index, TObject*& Object) {
  if (secondaryItems_ && Index >= 0 && Index < secondaryItems_->Count()) Object = secondaryItems_->Objects(Index);
}

// Answers null when item objects are off, when the index is out of range and when the item's
// object is of another kind. Callers rely on this: the mouse methods pass the -1 of a miss, and
// DrawItem falls back to plain drawing.
TPopupListboxItemEh* TPopupListboxEh::ItemObject(int Index) {
  if (!useItemObjects_ || Index < 0 || Index >= Count()) return nullptr;
  TObject* o = IsVirtual() ? DoGetDataObject(Index) : Items()->Objects(Index);
  return dynamic_cast<TPopupListboxItemEh*>(o);
}

int TPopupListboxEh::FontTextHeight() {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, Font()->Handle());
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  // The old font must be back in the device context before it is released.
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return tm.tmHeight;
}

// Works without a window: CreateParams supplies the styles, and an empty rectangle grown by them
// is all border. A one-pixel border above and below gives 2, and the frame that WM_NCCALCSIZE cuts
// from both sides is added.
int TPopupListboxEh::BorderHeight() {
  TCreateParams p;
  CreateParams(p);
  RECT r(0, 0, 0, 0);
  AdjustWindowRectEx(&r, p.Style, FALSE, p.ExStyle);
  return r.Bottom - r.Top + 2 * frameWidth_;
}

// Falls back to the height of the font while the box reports no item height.
int TPopupListboxEh::RowHeight() {
  const int h = ItemHeight();
  return h > 0 ? h : FontTextHeight();
}

void TPopupListboxEh::FitHeightToRows(int Rows) { SetHeight(std::max(Rows, 1) * ItemHeight() + BorderHeight()); }

void TPopupListboxEh::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  const int border = BorderHeight(), row = std::max(1, RowHeight());
  // Any requested height is rounded down to whole rows, but at least one. With a border of 2 and
  // rows of 16, a request for 100 gives 98 / 16 = 6 rows and a final height of 98.
  const int rows = std::max(1, (AHeight - border) / row);
  visibleRows_ = rows;
  TCustomListBox::SetBounds(ALeft, ATop, AWidth, border + rows * row);
}

void TPopupListboxEh::ClampNewSize(int& Width, int& Height) {
  Width = std::max(Width, GetSystemMetrics(SM_CXVSCROLL));
  Height = std::max(Height, GetSystemMetrics(SM_CYVSCROLL));
}

void TPopupListboxEh::SizeChanged() {
  if (sizeGrip_) sizeGrip_->SnapToCorner();
  // Set at each WM_SIZE, whatever caused it.
  userSized_ = true;
}

void TPopupListboxEh::InvalidateItem(int Index) {
  if (Index < 0 || !HandleAllocated()) return;
  RECT r = ItemRect(Index);
  InvalidateRect(Handle(), &r, FALSE);
}

void TPopupListboxEh::PaintWindowFrame() {
  if (Ctl3D()) PaintDropDownFrame(Handle());
}

// ---- painting

void TPopupListboxEh::DrawItem(int Index, const TRect& Rect, TOwnerDrawState State) {
  if (TPopupListboxItemEh* item = ItemObject(Index)) item->PaintItem(this, Index, Rect, State);
  else DrawListItem(Index, Rect, State);
}

void TPopupListboxEh::DrawListItem(int Index, const TRect& R, TOwnerDrawState State) {
  if (!images_) {
    TCustomListBox::DrawItem(Index, R, State);
    return;
  }
  TCanvas* c = Canvas();
  const bool rtl = UseRightToLeftAlignment();
  const int strip = images_->Width() + 4;
  const TRect imageRect =
      rtl ? TRect(R.Right - strip, R.Top, R.Right, R.Bottom) : TRect(R.Left, R.Top, R.Left + strip, R.Bottom);
  // Unless a handler chooses otherwise, an item shows the image with its own index.
  int imageIndex = Index;
  if (OnGetImageIndex) OnGetImageIndex(Owner(), Index, imageIndex);
  c->FillRect(imageRect);
  PaintImageInRect(c->Handle(), imageRect, images_, State.Contains(odSelected), imageIndex);
  TRect text = R;
  if (rtl) text.Right -= strip;
  else text.Left += strip;
  if (Index >= Count()) return;
  const AnsiString s = IsVirtual() ? DoGetData(Index) : Items()->Strings(Index);
  // Right to left, the text ends 2 pixels before the image strip: with a right edge of 200, a text
  // 60 wide and a strip of 20 it starts at 118. Left to right, images 16 wide put it at 21, one
  // pixel past the strip.
  const int x = rtl ? R.Right - c->TextWidth(s) - 2 - strip : images_->Width() + 5;
  c->TextRect(text, x, R.Top, s);
}

void TPopupListboxEh::CNDrawItemEh(TMessage& M) {
  auto& d = *reinterpret_cast<DRAWITEMSTRUCT*>(M.LParam);
  const int index = static_cast<int>(d.itemID);
  // The focus bit is cleared in the message itself, so both the base drawing and the drawing below
  // leave the focus rectangle out.
  if (TPopupListboxItemEh* item = ItemObject(index); item && !item->ShowsFocus(this, index)) d.itemState &= ~ODS_FOCUS;
  if (!images_) {
    TCustomListBox::Dispatch(M);
    return;
  }
  const TOwnerDrawState state = OwnerDrawStateOf(d.itemState);
  TCanvas* c = Canvas();
  PaintOnCanvas(c, d.hDC, [&] {
    // Font and brush are set afresh for each item, so the highlight colours of a selected one do
    // not carry over to the next.
    c->SetFont(Font());
    c->SetBrush(Brush());
    if (index >= 0 && state.Contains(odSelected)) {
      c->Brush()->SetColor(clHighlight);
      c->Font()->SetColor(clHighlightText);
    }
    TRect r = d.rcItem;
    // An empty list box asks for drawing with item -1; then there is only background to fill.
    if (index < 0) c->FillRect(r);
    else DrawItem(index, r, state);
    // The focus rectangle goes round the text only, so the image strip is taken off on its side.
    if (UseRightToLeftAlignment()) r.Right -= images_->Width() + 4;
    else r.Left += images_->Width() + 4;
    if (state.Contains(odFocused)) {
      RECT f = r;
      DrawFocusRect(d.hDC, &f);
    }
  });
  M.Result = 1;
}

// ---- keys and mouse

void TPopupListboxEh::KeyPress(char& Key) {
  const int sel = ItemIndex();
  if (sel >= 0)
    if (TPopupListboxItemEh* item = ItemObject(sel)) {
      bool flag = false;
      item->KeyPress(this, sel, Key, KeyboardShiftState(), flag);
    }
  TCustomListBox::KeyPress(Key);
  const auto k = static_cast<unsigned char>(Key);
  if (k == 8 || k == 27) {
    searchText_.clear();
  } else if (k >= 32) {
    const DWORD now = GetTickCount();
    // Typing "a" and then "b" after 500 ms searches for "ab"; after 3000 ms it searches for "b".
    // The unsigned subtraction stays right when the tick counter wraps.
    if (now - lastKeyTime_ > kSearchPause) searchText_.clear();
    lastKeyTime_ = now;
    if (searchText_.size() < kSearchLimit) searchText_ += Key;
    if (HandleAllocated())
      SendMessageA(Handle(), LB_SELECTSTRING, 65535, reinterpret_cast<LPARAM>(searchText_.c_str()));
    // The character has served the search and goes no further.
    Key = 0;
  }
}

void TPopupListboxEh::MouseMove(TShiftState Shift, int X, int Y) {
  TCustomListBox::MouseMove(Shift, X, Y);
  const int i = ItemAtPos(TPoint(X, Y), true);
  const TPoint p(X, Y);
  const bool buttons = Shift.Contains(ssLeft) || Shift.Contains(ssRight) || Shift.Contains(ssMiddle);
  // A move message can arrive although the mouse stands still. Comparing positions keeps it from
  // overriding a selection made by key. While a button is held, the hot item is left alone too.
  if (p != lastMousePos_ && !buttons) {
    if (i >= 0) SetItemIndex(i);
    if (i != hotIndex_) {
      InvalidateItem(hotIndex_);
      hotIndex_ = i;
      InvalidateItem(hotIndex_);
    }
  }
  if (i >= 0)
    if (TPopupListboxItemEh* item = ItemObject(i)) item->MouseMove(this, i, Shift, p);
  lastMousePos_ = p;
}

void TPopupListboxEh::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  closeOnMouseUp_ = true;
  TCustomListBox::MouseDown(Button, Shift, X, Y);
  const int i = ItemAtPos(TPoint(X, Y), true);
  if (TPopupListboxItemEh* item = ItemObject(i)) item->MouseDown(this, i, Button, Shift, TPoint(X, Y));
}

void TPopupListboxEh::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // Closing is the default, also for a release outside the items. An item can refuse through the
  // reference, and this is settled before the base MouseUp runs.
  closeOnMouseUp_ = true;
  const int i = ItemAtPos(TPoint(X, Y), true);
  if (TPopupListboxItemEh* item = ItemObject(i)) item->MouseUp(this, i, Button, Shift, TPoint(X, Y), closeOnMouseUp_);
  TCustomListBox::MouseUp(Button, Shift, X, Y);
}

bool TPopupListboxEh::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
  // When the base does not handle the wheel, the list moves by one row itself.
  if (TCustomListBox::DoMouseWheelDown(Shift, MousePos)) return true;
  SetTopIndex(TopIndex() + 1);
  return true;
}

bool TPopupListboxEh::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
  if (TCustomListBox::DoMouseWheelUp(Shift, MousePos)) return true;
  SetTopIndex(TopIndex() - 1);
  return true;
}

void TPopupListboxEh::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case CN_DRAWITEM: CNDrawItemEh(M); break;
    case WM_WINDOWPOSCHANGING: {
      auto* wp = reinterpret_cast<WINDOWPOS*>(M.LParam);
      // With SWP_NOSIZE the size fields carry no meaning. Otherwise they are corrected in place,
      // before the base handler sees them.
      if (wp && !(wp->flags & SWP_NOSIZE) && !ComponentState().Contains(csReading) &&
          !ComponentState().Contains(csDestroying))
        ClampNewSize(wp->cx, wp->cy);
      TCustomListBox::Dispatch(M);
      break;
    }
    case WM_SIZE:
      TCustomListBox::Dispatch(M);
      SizeChanged();
      break;
    case WM_DROPDOWNSIDE_EH:
      if (sizeGrip_) sizeGrip_->MirrorCorner(static_cast<int>(M.WParam));
      break;
    case WM_NCCALCSIZE: {
      TCustomListBox::Dispatch(M);
      auto* r = reinterpret_cast<RECT*>(M.LParam);
      // The message comes in two forms: with a nonzero WParam the rectangle is the first of a
      // larger structure. Shrinking it after the base call leaves room for the frame drawn at
      // WM_NCPAINT.
      if (M.WParam) r = &reinterpret_cast<NCCALCSIZE_PARAMS*>(M.LParam)->rgrc[0];
      InflateRect(r, -frameWidth_, -frameWidth_);
      break;
    }
    case WM_NCPAINT:
      TCustomListBox::Dispatch(M);
      PaintWindowFrame();
      break;
    case CM_CTL3DCHANGED:
      TCustomListBox::Dispatch(M);
      // Must be up to date before the window is recreated, because the new window's client area is
      // computed from it.
      frameWidth_ = Ctl3D() ? 2 : 0;
      RecreateWnd();
      break;
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE:
      TCustomListBox::Dispatch(M);
      InvalidateItem(ItemIndex());
      break;
    default: TCustomListBox::Dispatch(M);
  }
}

// ---------------------------------------------------------------------------------
// TMRUListboxEh

TMRUListboxEh::TMRUListboxEh(TComponent* AOwner) : TPopupListboxEh(AOwner) {
  scrollBar_ = new TScrollBar(this);
  scrollBar_->SetKind(sbVertical);
  scrollBar_->SetTabStop(false);
  scrollBar_->SetControlStyle(scrollBar_->ControlStyle() + csReplicatable);
  scrollBar_->SetBounds(0, 0, GetSystemMetrics(SM_CXVSCROLL), 50);
  scrollBar_->SetParent(this);
  // The bar's own procedure is kept before it is replaced, because BarWndProc passes on to it
  // whatever it does not handle.
  barDefProc_ = scrollBar_->WindowProc;
  scrollBar_->WindowProc = TWndMethod(this, &TMRUListboxEh::BarWndProc);
}

void TMRUListboxEh::CreateParams(TCreateParams& Params) {
  TPopupListboxEh::CreateParams(Params);
  // The native bars are removed because the child scroll bar takes their place.
  Params.Style &= ~(WS_VSCROLL | WS_HSCROLL);
}

TRect TMRUListboxEh::BarRect() {
  const int cw = ClientWidth(), ch = ClientHeight(), bw = scrollBar_->Width();
  const int grip = SizeGrip() ? SizeGrip()->Height() : 0;
  // The bar runs along the right edge and leaves out the grip where both share it: above the grip
  // for corner 2, below it for corner 1. In a client area of 120 by 100 with bar and grip 17 each,
  // corner 2 gives (103, 0, 120, 83). Without a grip the bar takes the full height.
  switch (SizeGrip() ? SizeGrip()->GripCorner() : 2) {
    case 2: return TRect(cw - bw, 0, cw, ch - grip);
    case 1: return TRect(cw - bw, grip, cw, ch);
    default: return TRect(cw - bw, 0, cw, ch);
  }
}

void TMRUListboxEh::MoveScrollBar() {
  if (!scrollBar_->HandleAllocated()) return;
  // Lets the position message of this SetBounds through BarWndProc to the bar's own procedure.
  relayouting_ = true;
  auto done = Finally([&] { relayouting_ = false; });
  const TRect r = BarRect();
  scrollBar_->SetBounds(r.Left, r.Top, r.Width(), r.Height());
}

void TMRUListboxEh::LayoutScrollBar() {
  if (!HandleAllocated()) return;
  scrollBar_->SetCtl3D(false);
  relayouting_ = true;
  auto done = Finally([&] { relayouting_ = false; });
  const TRect r = BarRect();
  scrollBar_->SetBounds(r.Left, r.Top, r.Width(), r.Height());
  const int row = std::max(1, ItemHeight());
  const int v = ClientHeight() / row, n = Count();
  const bool onRight = SizeGrip() && (SizeGrip()->GripCorner() == 1 || SizeGrip()->GripCorner() == 2);
  if (n > 0 && v < n) {
    // The bar refuses a maximum below its page size, and a page left from a longer list could
    // exceed the new one, so it is cleared first. Ten items with four visible give the range 0 to
    // 9 and a page of 4, so the thumb stops at 6.
    scrollBar_->SetPageSize(0);
    scrollBar_->SetParams(TopIndex(), 0, n - 1);
    scrollBar_->SetPageSize(v);
    scrollBar_->SetVisible(true);
    // The grip gives up its triangle shape only while a visible bar shares its side.
    if (SizeGrip()) SizeGrip()->SetTriangleShape(!onRight);
  } else {
    scrollBar_->SetVisible(false);
    if (SizeGrip()) SizeGrip()->SetTriangleShape(true);
  }
}

void TMRUListboxEh::SizeChanged() {
  TPopupListboxEh::SizeChanged();
  LayoutScrollBar();
}

bool TMRUListboxEh::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
  const bool r = TPopupListboxEh::DoMouseWheelDown(Shift, MousePos);
  MoveScrollBar();
  LayoutScrollBar();
  return r;
}

bool TMRUListboxEh::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
  const bool r = TPopupListboxEh::DoMouseWheelUp(Shift, MousePos);
  MoveScrollBar();
  LayoutScrollBar();
  return r;
}

void TMRUListboxEh::BarWndProc(TMessage& M) {
  switch (M.Msg) {
    case CN_VSCROLL:
    case WM_VSCROLL:
      // The bar scrolls the list.
      if (HandleAllocated()) SendMessageA(Handle(), WM_VSCROLL, M.WParam, 0);
      // The bar does not move its own thumb: the list scrolls first, then the position is read
      // back from its top row.
      LayoutScrollBar();
      return;
    case WM_WINDOWPOSCHANGING:
      // A position message from outside the two layout methods ends here and does not reach the
      // bar's procedure.
      if (!relayouting_) {
        M.Result = 0;
        return;
      }
      break;
    default: break;
  }
  barDefProc_(M);
}

void TMRUListboxEh::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case WM_DROPDOWNSIDE_EH:
      TPopupListboxEh::Dispatch(M);
      LayoutScrollBar();
      break;
    case CM_CHANGED:
    case LB_ADDSTRING:
    case LB_INSERTSTRING:
    case LB_DELETESTRING:
    case LB_RESETCONTENT:
    case LB_SETTOPINDEX:
      // The base goes first, so the layout reads the new count and top row.
      TPopupListboxEh::Dispatch(M);
      MoveScrollBar();
      LayoutScrollBar();
      break;
    default: TPopupListboxEh::Dispatch(M);
  }
}

// ---------------------------------------------------------------------------------
// TMRUListEh

TMRUListEh::TMRUListEh(TPersistent* AOwner) : owner_(AOwner), items_(new TMRUItemsEh) {}

TMRUListEh::~TMRUListEh() { items_->Free(); }

void TMRUListEh::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TMRUListEh*>(Source)) {
    SetActive(s->active_);
    // The texts are copied before the limit, so SetLimit trims the copied list.
    items_->Assign(s->items_);
    SetLimit(s->limit_);
    SetRows(s->rows_);
    caseSensitive_ = s->caseSensitive_;
    return;
  }
  TPersistent::Assign(Source);
}

void TMRUListEh::SetActive(bool Value) {
  if (active_ == Value) return;
  active_ = Value;
  if (OnActiveChanged) OnActiveChanged(this);
}

void TMRUListEh::SetLimit(int Value) {
  limit_ = Value;
  TrimToLimit();
}

// The oldest text stands at index 0 and goes first. A negative limit counts as zero and empties
// the list.
void TMRUListEh::TrimToLimit() {
  while (items_->Count() > std::max(limit_, 0)) items_->Delete(0);
}

bool TMRUListEh::SameText(const AnsiString& A, const AnsiString& B) const {
  return caseSensitive_ ? A == B : LocaleCompareText(A, B) == 0;
}

void TMRUListEh::RememberText(const AnsiString& S) {
  if (Trim(S).empty()) return;
  for (int i = 0; i < items_->Count(); ++i)
    if (SameText(items_->Strings(i), S)) {
      // The end of the list is the most recent place. A known text is moved there with its stored
      // spelling: if case is ignored, typing "paris" moves "Paris" and adds nothing.
      items_->Move(i, items_->Count() - 1);
      return;
    }
  items_->Add(S);
  TrimToLimit();
}

// Fills Target with the matching texts in list order. Answers false when a queued key cut the
// search short; Target then holds the matches found up to that point.
bool TMRUListEh::CollectMatches(TStrings* Target, const AnsiString& Typed) {
  Target->BeginUpdate();
  auto done = Finally([&] { Target->EndUpdate(); });
  Target->Clear();
  // The items as they stood when the match began: what a match calls (the filter event,
  // an editor's own rule) may delete, add or clear items. An item added meanwhile is not
  // matched, and one that left the list is not offered.
  const std::vector<AnsiString> items = items_->ToVector();
  TListedTexts listed(*static_cast<TMRUItemsEh*>(items_));
  // These are positions in the copied vector, so changes to the live list cannot shift them.
  std::vector<size_t> accepted;
  auto offer = [&](bool AAll) {
    // Checked again at the end, because a callback for a later item may have removed a text that
    // was already accepted.
    for (size_t i : accepted)
      if (listed.Has(items[i])) Target->Add(items[i]);
    return AAll;
  };
  for (size_t i = 0; i < items.size(); ++i) {
    const AnsiString& item = items[i];
    if (listed.Has(item)) {
      bool accept = false;
      if (OnMatchItem) {
        // This event replaces both the prefix test and the filter event.
        OnMatchItem(item, accept);
      } else {
        // For "Abel" and the typed "ab" the head is "Ab", which matches unless case counts. An
        // empty Typed matches every item, and an item shorter than Typed is compared whole.
        const AnsiString head = item.substr(0, Typed.size());
        accept = caseSensitive_ ? LocaleCompareStr(head, Typed) == 0 : LocaleCompareText(head, Typed) == 0;
        // The filter receives the result of the prefix test and may overturn it either way.
        if (OnFilterItem) OnFilterItem(this, accept);
      }
      if (accept) accepted.push_back(i);
    }
    // The queue is looked at after the first item and then after every hundredth. PM_NOREMOVE
    // leaves the key there for the normal message loop.
    if (i % 100 == 0 && stopWhenKeyQueued_) {
      MSG msg;
      if (PeekMessageA(&msg, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE)) return offer(false);
    }
  }
  return offer(true);
}

void TMRUListEh::NotifyCloseUp(bool Accept) {
  if (OnCloseUpNotify) OnCloseUpNotify(this, Accept);
}

void TMRUListEh::NotifyDropDown() {
  if (OnDropDownNotify) OnDropDownNotify(this);
}

void TMRUListEh::Publish(TPublisher<TMRUListEh>& p) {
  p.Prop("AutoAdd", &TMRUListEh::AutoAdd, &TMRUListEh::SetAutoAdd).Default(1);
  p.Prop("Active", &TMRUListEh::Active, &TMRUListEh::SetActive).Default(0);
  p.Prop("CaseSensitive", &TMRUListEh::CaseSensitive, &TMRUListEh::SetCaseSensitive).Default(0);
  p.Object("Items", &TMRUListEh::Items);
  p.Prop("Limit", &TMRUListEh::Limit, &TMRUListEh::SetLimit).Default(100);
  p.Prop("Rows", &TMRUListEh::Rows, &TMRUListEh::SetRows).Default(7);
}

// ---------------------------------------------------------------------------------
// Data links and field values

void TDataLinkEh::DataEvent(TDataEvent Event, NativeInt Info) {
  // The link's own handling is finished before the listener hears of the event.
  TDataLink::DataEvent(Event, Info);
  if (OnDataEvent) OnDataEvent(Event, Info);
}

TDatasetFieldValueListEh::TDatasetFieldValueListEh() : values_(new TStringList), link_(new TDataLinkEh) {
  // Duplicates are ignored only in a sorted list; together the two settings make the values
  // distinct.
  values_->SetSorted(true);
  values_->SetDuplicates(dupIgnore);
  link_->OnDataEvent = TEvent<void(TDataEvent, NativeInt)>(this, &TDatasetFieldValueListEh::HandleDataEvent);
}

TDatasetFieldValueListEh::~TDatasetFieldValueListEh() {
  // The link goes first, since its event calls back into this object.
  FreeObject(link_);
  FreeObject(values_);
}

void TDatasetFieldValueListEh::HandleDataEvent(TDataEvent Event, NativeInt) {
  if (refreshing_) return;
  // Events only mark the list as stale; the walk through the data waits until Values is called.
  if (Event == deDataSetChange || Event == dePropertyChange || Event == deFieldListChange) obsolete_ = true;
}

void TDatasetFieldValueListEh::ChangeFieldName(const AnsiString& Name) {
  if (fieldName_ == Name) return;
  fieldName_ = Name;
  obsolete_ = true;
}

void TDatasetFieldValueListEh::ChangeDataSource(TDataSource* Source) {
  if (link_->DataSource() == Source) return;
  link_->SetDataSource(Source);
  obsolete_ = true;
}

// The returned list stays owned by this object, and a later call may refill it.
TStringList* TDatasetFieldValueListEh::Values() {
  if (obsolete_) RefreshValues();
  return values_;
}

void TDatasetFieldValueListEh::RefreshValues() {
  values_->Clear();
  TDataSet* ds = link_->Active() ? link_->DataSet() : nullptr;
  TField* f = ds ? ds->FindField(fieldName_) : nullptr;
  // Without an active data set or a matching field the list stays empty and stale, so the next
  // call tries again.
  if (!f) return;
  {
    // The user's current record stays where it is: the walk is a side trip, and its own
    // data events do not make the fresh list stale.
    refreshing_ = true;
    const AnsiString bookmark = ds->Bookmark();
    // Keeps attached controls from following the walk record by record.
    ds->DisableControls();
    // The order matters: the position is restored while controls are still disabled, and
    // refreshing_ is cleared last, so the events of EnableControls do not mark the list stale. All
    // this also runs when the walk throws.
    auto done = Finally([&] {
      if (!bookmark.empty() && ds->BookmarkValid(bookmark)) ds->GotoBookmark(bookmark);
      ds->EnableControls();
      refreshing_ = false;
    });
    for (ds->First(); !ds->Eof(); ds->Next()) values_->Add(f->AsString());
  }
  // Reached only after a complete walk; an exception leaves the list stale.
  obsolete_ = false;
}

// ---------------------------------------------------------------------------------
// TSpecRowEh

void SplitCellsText(const AnsiString& Text, TStrings* Cells) {
  Cells->BeginUpdate();
  auto done = Finally([&] { Cells->EndUpdate(); });
  Cells->Clear();
  size_t i = 0;
  const size_t n = Text.size();
  // Unsigned, so characters above 127 count as text and not as negative values.
  auto ch = [&](size_t k) { return static_cast<unsigned char>(Text[k]); };
  while (i < n && ch(i) >= 1 && ch(i) <= 32) ++i;
  // Cells are parted by semicolons. The text "a;b"; c;d with its quotes gives three cells: a;b,
  // then c with its leading space, then d. An empty stretch between two semicolons gives an empty
  // cell, while a semicolon at the very end adds none.
  while (i < n) {
    AnsiString cell;
    if (Text[i] == '"') {
      ++i;
      while (i < n) {
        if (Text[i] == '"') {
          // A doubled quote inside a quoted cell stands for one quote; a single one closes the
          // cell. Without a closing quote the cell runs to the end of the text.
          if (i + 1 < n && Text[i + 1] == '"') {
            cell += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        cell += Text[i++];
      }
    } else {
      while (i < n && ch(i) >= 32 && Text[i] != ';') cell += Text[i++];
    }
    Cells->Add(cell);
    while (i < n && ch(i) >= 1 && ch(i) <= 31) ++i;
    // The semicolon is optional here: a control character such as a tab also ends an unquoted cell
    // and is skipped, so the next cell can follow directly.
    if (i < n && Text[i] == ';') {
      ++i;
      while (i < n && ch(i) >= 1 && ch(i) <= 31) ++i;
    }
  }
}

TSpecRowEh::TSpecRowEh(TPersistent* AOwner) : owner_(AOwner), cells_(new TStringList), font_(new TFont) {
  // Copied before OnChange is connected, so the owner's font does not count as one assigned to the
  // row.
  if (auto* c = dynamic_cast<TControl*>(owner_)) font_->Assign(c->Font());
  font_->OnChange = TNotifyEvent(this, &TSpecRowEh::FontChanged);
}

TSpecRowEh::~TSpecRowEh() {
  FreeObject(font_);
  FreeObject(cells_);
}

void TSpecRowEh::Changed() {
  if (!lock_.Locked() && OnChanged) OnChanged(this);
}

void TSpecRowEh::UnlockChanges() {
  // The lock is released before Changed is called, which stays silent while lock_ still reports
  // itself locked. The event then comes even if nothing was altered under the lock.
  lock_.End();
  Changed();
}

void TSpecRowEh::FontChanged(TObject*) {
  // Any change to the font makes it the row's own; from then on Font no longer follows the owner.
  fontAssigned_ = true;
  Changed();
}

void TSpecRowEh::SetCellsText(const AnsiString& Value) {
  if (cellsText_ == Value) return;
  cellsText_ = Value;
  SplitCellsText(Value, cells_);
  Changed();
}

AnsiString TSpecRowEh::CellTextByIndex(int Index) const {
  return Index >= 0 && Index < cells_->Count() ? cells_->Strings(Index) : AnsiString();
}

TColor TSpecRowEh::Color() const {
  // The fallback is the owner's colour when the owner is a control that has one, otherwise the
  // stored value.
  return color_.Or([this] {
    auto* c = dynamic_cast<TCustomControl*>(owner_);
    return c ? c->Color() : color_.Stored();
  });
}

void TSpecRowEh::SetColor(TColor Value) {
  if (color_.Set(Value)) Changed();
}

TFont* TSpecRowEh::Font() {
  if (!fontAssigned_)
    if (auto* c = dynamic_cast<TControl*>(owner_); c && c->Font()->Handle() != font_->Handle()) {
      TNotifyEvent save = font_->OnChange;
      // The event is taken off during the copy, or FontChanged would mark the font as assigned and
      // report a change.
      font_->OnChange = nullptr;
      font_->Assign(c->Font());
      font_->OnChange = save;
    }
  return font_;
}

void TSpecRowEh::SetShowIfNotInKeyList(bool Value) {
  if (showIfNotInKeyList_ == Value) return;
  showIfNotInKeyList_ = Value;
  Changed();
}

void TSpecRowEh::SetValue(const Variant& Value) {
  // Null is compared separately, so a step to or from Null counts as a change even if the
  // comparison calls the two values equal.
  if (VariantValuesEqual(value_, Value) && VarIsNull(value_) == VarIsNull(Value)) return;
  value_ = Value;
  Changed();
}

void TSpecRowEh::SetVisible(bool Value) {
  if (visible_ == Value) return;
  visible_ = Value;
  Changed();
}

void TSpecRowEh::Assign(TPersistent* Source) {
  auto* s = dynamic_cast<TSpecRowEh*>(Source);
  if (!s) {
    TPersistent::Assign(Source);
    return;
  }
  // The setters below would each report a change; under the lock they end in a single event.
  LockChanges();
  auto done = Finally([&] { UnlockChanges(); });
  SetCellsText(s->CellsText());
  SetColor(s->Color());
  // A source that merely follows its owner's font passes none on, so this row goes on following
  // its own owner.
  if (s->FontAssigned()) SetFont(s->Font());
  SetShortCut(s->ShortCut());
  SetShowIfNotInKeyList(s->ShowIfNotInKeyList());
  SetValue(s->Value());
  SetVisible(s->Visible());
}

// Value is a variant: stored by its own kind, and not at all while it is Null.
void TSpecRowEh::DefineProperties(TFiler* Filer) {
  TPersistent::DefineProperties(Filer);
  Filer->DefineProperty(
      "Value",
      [this](TReader* R) {
        // The kind of the stored value picks the variant's type. Among identifiers, Null gives
        // Null, True gives true and any other gives false.
        switch (R->NextValue()) {
          case TResValue::rvInteger: SetValue(Variant(R->ReadInteger())); break;
          case TResValue::rvFloat: SetValue(Variant(static_cast<double>(R->ReadFloat()))); break;
          case TResValue::rvIdent: {
            const std::string id = R->ReadIdent();
            if (SameText(AnsiString(id), "Null")) SetValue(Null());
            else SetValue(Variant(SameText(AnsiString(id), "True")));
            break;
          }
          default: SetValue(Variant(R->ReadString())); break;
        }
      },
      [this](TWriter* W) {
        // The mask strips flag bits, leaving the basic type. Dates and currency are written as
        // floats and so read back as doubles; kinds not named here are written as text.
        switch (value_.VType() & varTypeMask) {
          case varSmallint:
          case varInteger:
          case varShortInt:
          case varByte:
          case varWord:
          case varLongWord:
          case varInt64: W->WriteInteger(value_.AsInt64()); break;
          case varSingle:
          case varDouble:
          case varCurrency:
          case varDate: W->WriteFloat(value_.AsDouble()); break;
          case varBoolean: W->WriteBoolean(value_.AsBoolean()); break;
          default: W->WriteString(value_.AsString()); break;
        }
      },
      !VarIsNull(value_));
}

void TSpecRowEh::Publish(TPublisher<TSpecRowEh>& p) {
  p.Prop("CellsText", &TSpecRowEh::CellsText, &TSpecRowEh::SetCellsText);
  // Color answers with the owner's colour while none is assigned; without this condition that
  // borrowed colour would be stored as the row's own.
  p.Prop("Color", &TSpecRowEh::Color, &TSpecRowEh::SetColor).Stored([](TObject* o) {
    return static_cast<TSpecRowEh*>(o)->ColorAssigned();
  });
  p.Object("Font", &TSpecRowEh::Font).Stored([](TObject* o) { return static_cast<TSpecRowEh*>(o)->FontAssigned(); });
  p.Prop("ShortCut", &TSpecRowEh::ShortCut, &TSpecRowEh::SetShortCut).Default(32814);
  p.Prop("ShowIfNotInKeyList", &TSpecRowEh::ShowIfNotInKeyList, &TSpecRowEh::SetShowIfNotInKeyList).Default(1);
  // Stored under its name by the row's own rule (by its kind, not while Null); a text
  // naming it reads through this.
  p.Prop("Value", &TSpecRowEh::Value, &TSpecRowEh::SetValue).Stored(false);
  p.Prop("Visible", &TSpecRowEh::Visible, &TSpecRowEh::SetVisible).Default(0);
}
