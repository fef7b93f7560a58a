// The tab control and the page control with its tab sheets.
#include "platform/vcl/comctrls.h"

#include "platform/core/formres.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/imglist.h"
#include "platform/win/winuser.h"
#include "platform/winctrls/commctrl.h"

#include <algorithm>

// ---------------------------------------------------------------------------------
// TCustomTabControl

TCustomTabControl::TCustomTabControl(TComponent* AOwner) : TWinControl(AOwner), canvas_(MakeControlCanvas()) {
  // A tab stop by default; csOpaque makes TControl::Invalidate ask for no background erase.
  controlStyle_ = {csAcceptsControls, csDoubleClicks, csOpaque};
  SetBoundsQuiet(0, 0, 289, 193);
  SetTabStop(true);
}

TCustomTabControl::~TCustomTabControl() {
  // Teardown runs here while this class is still whole; the canvas goes after it, since the
  // constructor made it and this object owns it.
  BeforeDestructionOnce();
  FreeAndNil(canvas_);
}

// Turns the stored settings into window styles. The setters further down recreate the window on a
// change, so this is the one place where the settings reach it.
void TCustomTabControl::CreateParams(TCreateParams& Params) {
  TWinControl::CreateParams(Params);
  CreateSubClass(Params, WC_TABCONTROL);
  Params.Style |= WS_CLIPCHILDREN;
  if (multiLine_) Params.Style |= TCS_MULTILINE;
  if (ownerDraw_) Params.Style |= TCS_OWNERDRAWFIXED;
  if (hotTrack_) Params.Style |= TCS_HOTTRACK;
  if (tabPosition_ == tpBottom) Params.Style |= TCS_BOTTOM;
  if (style_ == tsButtons) Params.Style |= TCS_BUTTONS;
  // The flat look is a variant of the button style, so both bits are needed.
  if (style_ == tsFlatButtons) Params.Style |= TCS_BUTTONS | TCS_FLATBUTTONS;
  if (tabWidth_ > 0) Params.Style |= TCS_FIXEDWIDTH;
}

// Rebuilds the native control from tabs_ and tabIndex_, which outlive the window. The item size
// goes first, then the tabs, then the selection, since a tab cannot be selected before it is
// inserted. Realign comes last because the row of tabs decides how much room is left for the
// children.
void TCustomTabControl::CreateWnd() {
  TWinControl::CreateWnd();
  if (tabHeight_ > 0 || tabWidth_ > 0) SendMessageA(handle_, TCM_SETITEMSIZE, 0, MAKELPARAM(tabWidth_, tabHeight_));
  for (int i = 0; i < TabCount(); ++i) SendTab(i, TCM_INSERTITEMA);
  SendMessageA(handle_, TCM_SETCURSEL, static_cast<WPARAM>(tabIndex_), 0);
  Realign();
}

void TCustomTabControl::DestroyWnd() {
  // Read while the window still exists: the user's latest selection is held by the native control,
  // and CreateWnd needs it to restore the same tab.
  tabIndex_ = TabIndex();
  TWinControl::DestroyWnd();
}

// Sends one entry of tabs_ to the window, as an insertion or an update depending on Msg. Index is
// not checked here, so callers pass one that is valid in tabs_, and the entry must be stored
// before the call.
void TCustomTabControl::SendTab(int Index, UINT Msg) {
  TCITEMA item{};
  item.mask = TCIF_TEXT | TCIF_IMAGE;
  // Points into the stored caption without copying it, which is enough because SendMessage returns
  // only after the control has handled the item.
  item.pszText = tabs_[static_cast<size_t>(Index)].caption.data();
  item.iImage = tabs_[static_cast<size_t>(Index)].image;
  SendMessageA(handle_, Msg, static_cast<WPARAM>(Index), reinterpret_cast<LPARAM>(&item));
}

// A new, removed or renamed tab can change the number of rows and with it the display area, so the
// children are placed again. Without a window there is nothing to measure, and CreateWnd realigns
// later.
void TCustomTabControl::TabsChanged() {
  if (HandleAllocated()) Realign();
}

void TCustomTabControl::InsertTab(int Index, const AnsiString& Caption, int ImageIndex) {
  // An index out of range is moved to the nearest end: with 3 tabs, 10 becomes 3 and appends, -5
  // becomes 0.
  Index = std::clamp(Index, 0, TabCount());
  tabs_.insert(tabs_.begin() + Index, TTabItem{Caption, ImageIndex});
  // Keeps the same tab selected. With tab 2 selected, an insertion at 1 makes it 3. Where nothing
  // was selected, the next line picks tab 0.
  if (tabIndex_ >= Index) ++tabIndex_;
  if (tabIndex_ < 0) tabIndex_ = 0;
  if (HandleAllocated()) SendTab(Index, TCM_INSERTITEMA);
  TabsChanged();
}

void TCustomTabControl::DeleteTab(int Index) {
  if (Index < 0 || Index >= TabCount()) return;
  tabs_.erase(tabs_.begin() + Index);
  // Deleting the selected tab leaves no selection; deleting one before it shifts the index. With
  // tab 3 selected, deleting tab 1 gives 2.
  if (tabIndex_ == Index) tabIndex_ = -1;
  else if (tabIndex_ > Index) --tabIndex_;
  if (HandleAllocated()) SendMessageA(handle_, TCM_DELETEITEM, static_cast<WPARAM>(Index), 0);
  TabsChanged();
}

void TCustomTabControl::ClearTabs() {
  tabs_.clear();
  tabIndex_ = -1;
  if (HandleAllocated()) SendMessageA(handle_, TCM_DELETEALLITEMS, 0, 0);
  TabsChanged();
}

void TCustomTabControl::SetTabCaption(int Index, const AnsiString& Caption) {
  if (Index < 0 || Index >= TabCount()) return;
  // The list is changed first because SendTab reads the text from it.
  tabs_[static_cast<size_t>(Index)].caption = Caption;
  if (HandleAllocated()) SendTab(Index, TCM_SETITEMA);
  TabsChanged();
}

void TCustomTabControl::SetTabImage(int Index, int ImageIndex) {
  if (Index < 0 || Index >= TabCount()) return;
  tabs_[static_cast<size_t>(Index)].image = ImageIndex;
  if (HandleAllocated()) SendTab(Index, TCM_SETITEMA);
}

// While a window exists it is the authority on the selection, and each call copies its answer into
// tabIndex_. Without one the stored value stands. -1 means that no tab is selected.
int TCustomTabControl::TabIndex() {
  if (HandleAllocated()) tabIndex_ = static_cast<int>(SendMessageA(handle_, TCM_GETCURSEL, 0, 0));
  return tabIndex_;
}

// Selects without telling anyone: TCM_SETCURSEL sends neither TCN_SELCHANGING nor TCN_SELCHANGE,
// so OnChanging and OnChange do not run. Code that wants them calls CanChange and Change itself,
// as SelectNextPage does.
void TCustomTabControl::SetTabIndex(int Value) {
  tabIndex_ = Value;
  if (HandleAllocated()) SendMessageA(handle_, TCM_SETCURSEL, static_cast<WPARAM>(Value), 0);
}

// Asks through Handle() rather than handle_, as the answer has to come from a window. An index the
// control does not know gives an empty rectangle.
TRect TCustomTabControl::TabRect(int Index) {
  RECT r{};
  if (!SendMessageA(Handle(), TCM_GETITEMRECT, static_cast<WPARAM>(Index), reinterpret_cast<LPARAM>(&r)))
    return TRect();
  return TRect(r.Left, r.Top, r.Right, r.Bottom);
}

// X and Y are client coordinates. The result is -1 where the point is on no tab.
int TCustomTabControl::IndexOfTabAt(int X, int Y) {
  TCHITTESTINFO info{POINT(X, Y), 0};
  return static_cast<int>(SendMessageA(Handle(), TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)));
}

TRect TCustomTabControl::DisplayRect() {
  TRect r = ClientRect();
  if (!HandleAllocated()) return r;
  RECT rc{r.Left, r.Top, r.Right, r.Bottom};
  // FALSE asks for the display area that belongs to a given window rectangle; TRUE would ask for
  // the reverse.
  SendMessageA(handle_, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&rc));
  return TRect(rc.Left, rc.Top, rc.Right, rc.Bottom);
}

// Replaces the incoming rectangle, so that aligned children, such as a page with alClient, fill
// the display area and do not cover the tabs.
void TCustomTabControl::AdjustClientRect(TRect& Rect) {
  Rect = DisplayRect();
  TWinControl::AdjustClientRect(Rect);
}

namespace {

// Shared by the setters whose value takes effect when the window is created. The field is stored
// first because CreateParams and CreateWnd read it during the recreation; without a window,
// storing it is enough.
template <class T>
void SetAndRecreate(TWinControl* c, T& field, T value, const std::function<void()>& recreate) {
  if (field == value) return;
  field = value;
  if (c->HandleAllocated()) recreate();
}

}  // namespace

void TCustomTabControl::SetHotTrack(bool Value) {
  SetAndRecreate(this, hotTrack_, Value, [this] { RecreateWnd(); });
}
void TCustomTabControl::SetMultiLine(bool Value) {
  SetAndRecreate(this, multiLine_, Value, [this] { RecreateWnd(); });
}
void TCustomTabControl::SetOwnerDraw(bool Value) {
  SetAndRecreate(this, ownerDraw_, Value, [this] { RecreateWnd(); });
}
void TCustomTabControl::SetTabPosition(TTabPosition Value) {
  SetAndRecreate(this, tabPosition_, Value, [this] { RecreateWnd(); });
}
void TCustomTabControl::SetStyle(TTabStyle Value) {
  SetAndRecreate(this, style_, Value, [this] { RecreateWnd(); });
}
void TCustomTabControl::SetTabHeight(short Value) {
  SetAndRecreate(this, tabHeight_, Value, [this] { RecreateWnd(); });
}
void TCustomTabControl::SetTabWidth(short Value) {
  SetAndRecreate(this, tabWidth_, Value, [this] { RecreateWnd(); });
}

void TCustomTabControl::SetImages(TCustomImageList* Value) {
  if (images_ == Value) return;
  images_ = Value;
  // Asks to be told when the list is freed, so that Notification can drop the pointer.
  if (Value) Value->FreeNotification(this);
  Invalidate();
}

void TCustomTabControl::Notification(TComponent* AComponent, TOperation Operation) {
  TWinControl::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == images_) SetImages(nullptr);
}

// Asks OnChanging whether the selection may leave the current tab. Without a handler the answer is
// yes.
bool TCustomTabControl::CanChange() {
  bool allow = true;
  if (OnChanging) OnChanging(this, allow);
  return allow;
}

void TCustomTabControl::Change() {
  if (OnChange) OnChange(this);
}

// Without a handler the tab is only filled with the brush that Dispatch has just copied from the
// control.
void TCustomTabControl::DrawTab(int TabIndex, const TRect& Rect, bool Active) {
  if (OnDrawTab) OnDrawTab(this, TabIndex, Rect, Active);
  else canvas_->FillRect(Rect);
}

void TCustomTabControl::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case CN_NOTIFY: {
      const NMHDR* nm = reinterpret_cast<const NMHDR*>(M.LParam);
      // The native control reads a nonzero result as a refusal, hence the inversion. TCN_SELCHANGE
      // comes after the selection has moved, so Change can read the new index.
      if (nm && nm->code == TCN_SELCHANGING) M.Result = CanChange() ? 0 : 1;
      else if (nm && nm->code == TCN_SELCHANGE) Change();
      break;
    }
    case CN_DRAWITEM: {
      const auto* dis = reinterpret_cast<const DRAWITEMSTRUCT*>(M.LParam);
      if (!dis) break;
      // The device context belongs to the sender of the message, so its state is saved before the
      // canvas selects a font and brush into it, and restored once the canvas has let go of it.
      const int saved = SaveDC(dis->hDC);
      canvas_->Lock();
      canvas_->SetHandle(dis->hDC);
      canvas_->Font()->Assign(Font());
      canvas_->Brush()->Assign(Brush());
      DrawTab(static_cast<int>(dis->itemID),
              TRect(dis->rcItem.Left, dis->rcItem.Top, dis->rcItem.Right, dis->rcItem.Bottom),
              (dis->itemState & ODS_SELECTED) != 0);
      canvas_->SetHandle(nullptr);
      canvas_->Unlock();
      RestoreDC(dis->hDC, saved);
      M.Result = 1;
      break;
    }
    default: TWinControl::Dispatch(M);
  }
}

// ---------------------------------------------------------------------------------
// TTabSheet

TTabSheet::TTabSheet(TComponent* AOwner) : TWinControl(AOwner) {
  // A page starts hidden and is shown by ChangeActivePage. csNoDesignVisible makes hiding work in
  // the designer as well, where hidden controls are otherwise still drawn.
  controlStyle_ = {csAcceptsControls, csNoDesignVisible};
  SetAlign(alClient);
  SetVisible(false);
}

TTabSheet::~TTabSheet() { BeforeDestructionOnce(); }

void TTabSheet::BeforeDestruction() {
  // Leaves the page control while the page is still intact, since RemovePage may activate a
  // neighbour and rebuilds the tabs. When the page control itself goes first, it has already
  // cleared pageControl_.
  if (pageControl_) pageControl_->RemovePage(this);
  TWinControl::BeforeDestruction();
}

void TTabSheet::Dispatch(TMessage& M) {
  TWinControl::Dispatch(M);
  // The tab shows a copy of the caption, so the row is rebuilt once the base class has dealt with
  // the new text.
  if (M.Msg == CM_TEXTCHANGED && pageControl_) pageControl_->UpdateTabs();
}

// Leaves the old page control, changes the parent, then joins the new one at the end of its pages.
// Null only takes the page out.
void TTabSheet::SetPageControl(TPageControl* Value) {
  if (Value == pageControl_) return;
  if (pageControl_) pageControl_->RemovePage(this);
  SetParent(Value);
  if (Value) Value->InsertPage(this);
}

// The position among all pages, hidden tabs included; TabIndex counts only the visible ones.
int TTabSheet::PageIndex() const {
  if (!pageControl_) return -1;
  const auto& pages = pageControl_->pages_;
  return static_cast<int>(std::find(pages.begin(), pages.end(), this) - pages.begin());
}

void TTabSheet::SetPageIndex(int Value) {
  if (!pageControl_) return;
  auto& pages = pageControl_->pages_;
  Value = std::clamp(Value, 0, static_cast<int>(pages.size()) - 1);
  pages.erase(pages.begin() + PageIndex());
  // Value is the position after the move. Moving A to 2 in A, B, C, D first leaves B, C, D and
  // then gives B, C, A, D.
  pages.insert(pages.begin() + Value, this);
  pageControl_->UpdateTabs();
}

// Counts the visible tabs before this page. With pages A, B, C and B's tab hidden, C has page
// index 2 but tab index 1. PageForTab is the inverse.
int TTabSheet::TabIndex() const {
  if (!pageControl_ || !tabVisible_) return -1;
  int index = 0;
  for (TTabSheet* p : pageControl_->pages_) {
    if (p == this) return index;
    if (p->tabVisible_) ++index;
  }
  return -1;
}

// Hiding the tab of the active page leaves that page active; its TabIndex becomes -1, so no tab is
// shown as selected.
void TTabSheet::SetTabVisible(bool Value) {
  if (Value == tabVisible_) return;
  tabVisible_ = Value;
  if (pageControl_) pageControl_->UpdateTabs();
}

void TTabSheet::SetImageIndex(int Value) {
  if (Value == imageIndex_) return;
  imageIndex_ = Value;
  if (pageControl_) pageControl_->UpdateTabs();
}

TComponent* TTabSheet::GetParentComponent() const {
  return pageControl_ ? static_cast<TComponent*>(pageControl_) : TWinControl::GetParentComponent();
}

// A page read from a resource has to enter pages_ and not just the child list, so a page control
// as parent goes through SetPageControl.
void TTabSheet::SetParentComponent(TComponent* Value) {
  if (auto* pc = dynamic_cast<TPageControl*>(Value)) SetPageControl(pc);
  else TWinControl::SetParentComponent(Value);
}

void TTabSheet::Publish(TPublisher<TTabSheet>& p) {
  // The defaults for Align and Visible follow this class's constructor and differ from those in
  // TControl::Publish. PageIndex is not stored, as GetChildren already hands out the pages in
  // order.
  p.Prop("Align", &TControl::Align, &TControl::SetAlign).Default(alClient);
  p.Prop("Caption", &TControl::Caption, &TControl::SetCaption);
  p.Prop("ImageIndex", &TTabSheet::ImageIndex, &TTabSheet::SetImageIndex).Default(0);
  p.Prop("PageIndex", &TTabSheet::PageIndex, &TTabSheet::SetPageIndex).Stored(false);
  p.Prop("TabVisible", &TTabSheet::TabVisible, &TTabSheet::SetTabVisible).Default(1);
  p.Prop("Visible", &TControl::Visible, &TControl::SetVisible).Default(0);
  p.Event("OnShow", &TTabSheet::OnShow);
  p.Event("OnHide", &TTabSheet::OnHide);
}

// ---------------------------------------------------------------------------------
// TPageControl

TPageControl::TPageControl(TComponent* AOwner) : TCustomTabControl(AOwner) { controlStyle_.Exclude(csAcceptsControls); }

TPageControl::~TPageControl() { BeforeDestructionOnce(); }

void TPageControl::BeforeDestruction() {
  // The pages go with the control as its children; they need not leave one by one.
  for (TTabSheet* p : pages_) p->pageControl_ = nullptr;
  pages_.clear();
  activePage_ = nullptr;
  TCustomTabControl::BeforeDestruction();
}

void TPageControl::InsertPage(TTabSheet* Page) {
  pages_.push_back(Page);
  Page->pageControl_ = this;
  UpdateTabs();
}

// Takes a page out and, if it was active, activates the next one, wrapping round at the end. The
// successor is looked up before the erase because the search starts at the page's own position.
void TPageControl::RemovePage(TTabSheet* Page) {
  TTabSheet* next = nullptr;
  if (Page == activePage_) {
    // In the designer a page with a hidden tab may follow; at run time it may not. The search can
    // come back to Page itself when no other page qualifies, and then none becomes active.
    next = FindNextPage(Page, true, !ComponentState().Contains(csDesigning));
    if (next == Page) next = nullptr;
  }
  std::erase(pages_, Page);
  Page->pageControl_ = nullptr;
  if (Page == activePage_) {
    // Cleared first, so that ChangeActivePage does not hide the departing page, run its OnHide or
    // move the focus on its account.
    activePage_ = nullptr;
    ChangeActivePage(next);
  }
  UpdateTabs();
}

// Rebuilds the whole row from pages_, skipping hidden tabs. The selection is set again at the end
// because inserting into an empty row selects tab 0.
void TPageControl::UpdateTabs() {
  if (ComponentState().Contains(csDestroying)) return;
  ClearTabs();
  for (TTabSheet* p : pages_)
    if (p->tabVisible_) InsertTab(TabCount(), p->Caption(), p->imageIndex_);
  SetTabIndex(activePage_ ? activePage_->TabIndex() : -1);
}

TTabSheet* TPageControl::PageForTab(int TabIndex) const {
  int index = 0;
  for (TTabSheet* p : pages_) {
    if (!p->tabVisible_) continue;
    if (index++ == TabIndex) return p;
  }
  return nullptr;
}

void TPageControl::SetActivePage(TTabSheet* Value) {
  // A page of another page control is ignored; null is accepted and leaves no page active.
  if (Value && Value->pageControl_ != this) return;
  ChangeActivePage(Value);
}

void TPageControl::ChangeActivePage(TTabSheet* Page) {
  if (Page != activePage_) {
    TCustomForm* form = GetParentForm();
    // Worked out before anything is shown or hidden, as OnShow and the hiding can move the focus.
    const bool hadFocus =
        form && activePage_ && form->ActiveControl() && activePage_->ContainsControl(form->ActiveControl());
    if (Page) {
      // The new page is in front and visible before the old one is hidden, so the area is not left
      // empty in between.
      Page->BringToFront();
      Page->SetVisible(true);
      if (Page->OnShow) Page->OnShow(Page);
    }
    TTabSheet* old = activePage_;
    activePage_ = Page;
    if (old) {
      // The focus moves to the page control before the page holding the focused control
      // disappears.
      if (hadFocus && form) form->SetActiveControl(this);
      old->SetVisible(false);
      if (old->OnHide) old->OnHide(old);
    }
  }
  // Runs even if the page is unchanged: its tab may have moved, or the native selection may
  // differ.
  SetTabIndex(activePage_ ? activePage_->TabIndex() : -1);
}

int TPageControl::ActivePageIndex() const { return activePage_ ? activePage_->PageIndex() : -1; }

void TPageControl::SetActivePageIndex(int Value) {
  SetActivePage(Value >= 0 && Value < PageCount() ? Pages(Value) : nullptr);
}

TTabSheet* TPageControl::FindNextPage(TTabSheet* CurPage, bool GoForward, bool CheckTabVisible) {
  const int count = PageCount();
  if (count == 0) return nullptr;
  auto it = std::find(pages_.begin(), pages_.end(), CurPage);
  // For a page not in the list, the start is chosen so that the first step lands on an end: going
  // forward from count - 1 reaches 0, going back from 0 reaches count - 1.
  int start = it == pages_.end() ? (GoForward ? count - 1 : 0) : static_cast<int>(it - pages_.begin());
  int i = start;
  do {
    i = GoForward ? (i + 1) % count : (i + count - 1) % count;
    TTabSheet* p = pages_[static_cast<size_t>(i)];
    if (!CheckTabVisible || p->tabVisible_) return p;
  } while (i != start);
  return nullptr;
}

// Behaves like a user's click on a tab: OnChanging can refuse, and OnChange follows the switch.
void TPageControl::SelectNextPage(bool GoForward, bool CheckTabVisible) {
  TTabSheet* page = FindNextPage(activePage_, GoForward, CheckTabVisible);
  if (page && page != activePage_ && CanChange()) {
    SetActivePage(page);
    Change();
  }
}

// Brings the active page in line with the selected tab before OnChange runs, so a handler already
// sees the new page.
void TPageControl::Change() {
  const int tab = TabIndex();
  if (tab >= 0) ChangeActivePage(PageForTab(tab));
  TCustomTabControl::Change();
}

// Showing a control on a page first brings that page up.
void TPageControl::ShowControl(TControl* AControl) {
  if (auto* p = dynamic_cast<TTabSheet*>(AControl); p && p->pageControl_ == this) SetActivePage(p);
  TCustomTabControl::ShowControl(AControl);
}

void TPageControl::GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* /*Root*/) {
  // Uses pages_ rather than the child list, whose order changes each time BringToFront is called.
  for (TTabSheet* p : pages_) Proc(p);
}

void TPageControl::Loaded() {
  TCustomTabControl::Loaded();
  UpdateTabs();
}

void TPageControl::Dispatch(TMessage& M) {
  // Ctrl+Tab goes forward and Ctrl+Shift+Tab back, when the focus is on the control or anywhere
  // inside it. Result 1 marks the key as used.
  if (M.Msg == CM_DIALOGKEY && M.WParam == VK_TAB && GetKeyState(VK_CONTROL) < 0 && HandleAllocated() &&
      (Focused() || IsChild(handle_, GetFocus()))) {
    SelectNextPage(GetKeyState(VK_SHIFT) >= 0);
    M.Result = 1;
    return;
  }
  TCustomTabControl::Dispatch(M);
}

void TPageControl::Publish(TPublisher<TPageControl>& p) {
  p.Reference("ActivePage", &TPageControl::ActivePage, &TPageControl::SetActivePage);
  p.Prop("HotTrack", &TPageControl::HotTrack, &TPageControl::SetHotTrack).Default(0);
  p.Reference("Images", &TPageControl::Images, &TPageControl::SetImages);
  p.Prop("MultiLine", &TPageControl::MultiLine, &TPageControl::SetMultiLine).Default(0);
  p.Prop("OwnerDraw", &TPageControl::OwnerDraw, &TPageControl::SetOwnerDraw).Default(0);
  p.Prop("Style", &TPageControl::Style, &TPageControl::SetStyle).Default(tsTabs);
  p.Prop("TabHeight", &TPageControl::TabHeight, &TPageControl::SetTabHeight).Default(0);
  p.Prop("TabPosition", &TPageControl::TabPosition, &TPageControl::SetTabPosition).Default(tpTop);
  p.Prop("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop).Default(1);
  p.Prop("TabWidth", &TPageControl::TabWidth, &TPageControl::SetTabWidth).Default(0);
  p.Event("OnChange", &TPageControl::OnChange);
  p.Event("OnChanging", &TPageControl::OnChanging);
  p.Event("OnDrawTab", &TPageControl::OnDrawTab);
}
