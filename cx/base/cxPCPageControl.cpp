// The page control: one tab per tab sheet, the page of the selected tab shown, docking
// of controls as new pages; and the tab sheet.
#include "cx/base/cxPC.h"
#include "platform/core/owned.h"

#include "cx/base/cxPCConsts.h"
#include "cx/base/dxThemeManager.h"
#include "platform/vcl/docking.h"
#include "platform/vcl/forms.h"

namespace {

// The text of a docked client up to its first line break.
AnsiString PageControlFirstLine(const char* AText) {
  // A null text counts as empty. "Report\r\nDraft" becomes "Report", since either break character
  // ends the line.
  AnsiString text = AText ? AText : "";
  size_t end = text.find_first_of("\r\n");
  return end == AnsiString::npos ? text : text.substr(0, end);
}

}  // namespace

// ---------------------------------------------------------------------------------
// TcxPageControl

TcxPageControl::TcxPageControl(TComponent* AOwner) : TcxCustomTabControl(AOwner) {
  TControlStyle style = ControlStyle();
  // Child controls belong on a sheet, which includes this style in its own constructor, so the
  // page control itself does not accept them.
  style.Exclude(csAcceptsControls);
  SetControlStyle(style);
}

TcxPageControl::~TcxPageControl() { BeforeDestructionOnce(); }

void TcxPageControl::BeforeDestruction() {
  // The pages are freed by their owner, not by the page control.
  for (int i = 0; i < pages_.Count(); ++i) {
    // With the link cleared, a sheet freed later skips RemovePage in its own BeforeDestruction and
    // does not reach back into a page control that is gone.
    Pages(i)->pageControl_ = nullptr;
    Pages(i)->tab_ = nullptr;
  }
  pages_.Clear();
  activePage_ = nullptr;
  TcxCustomTabControl::BeforeDestruction();
}

int TcxPageControl::ActivePageIndex() const { return activePage_ ? pages_.IndexOf(activePage_) : -1; }

void TcxPageControl::SetActivePageIndex(int Value) {
  // An index outside the list is no error here: it asks for no active page at all.
  SetActivePage(Value >= 0 && Value < pages_.Count() ? Pages(Value) : nullptr);
}

bool TcxPageControl::CanFocus() { return focusable_ && TcxCustomTabControl::CanFocus(); }

void TcxPageControl::GetTabOrderList(std::vector<TWinControl*>& List) {
  TcxCustomTabControl::GetTabOrderList(List);
  // Only the page control itself leaves the list; whatever else the base class collected stays
  // reachable by keyboard.
  if (!focusable_) List.erase(std::remove(List.begin(), List.end(), this), List.end());
}

bool TcxPageControl::CanUseTab(int ATabIndex) { return Pages(ATabIndex)->CanFocus(); }

void TcxPageControl::TabsChanged(TObject* Sender) {
  // The sheets hold the image indices, so they are written back after a change to the tabs. While
  // InsertPage adds a tab, the new sheet has no tab_ yet; UpdateTab copies its image right
  // afterwards.
  if (!addingPage_)
    for (int i = 0; i < pages_.Count(); ++i)
      if (TcxTab* tab = Pages(i)->Tab()) tab->SetImageIndex(Pages(i)->ImageIndex());
  TcxCustomTabControl::TabsChanged(Sender);
}

// Asks OnPageChanging, which can refuse by clearing allow. During an update, or without a handler,
// the change is allowed.
bool TcxPageControl::AllowPageChange(TcxTabSheet* ANewPage) {
  bool allow = true;
  if (!IsUpdating() && OnPageChanging) OnPageChanging(this, ANewPage, allow);
  return allow;
}

void TcxPageControl::PageChanged() {
  if (!IsUpdating() && OnChange) OnChange(this);
}

bool TcxPageControl::AllowTabChange(int ANewTabIndex) {
  if (!TcxCustomTabControl::AllowTabChange(ANewTabIndex)) return false;
  // Tab indices double as page indices. An index without a page, such as -1, needs only the base
  // class's consent.
  if (ANewTabIndex >= 0 && ANewTabIndex < pages_.Count()) return AllowPageChange(Pages(ANewTabIndex));
  return true;
}

void TcxPageControl::DoTabChanged() {
  // SetActivePage selects tab -1 for a page whose tab is hidden. Restoring from that index would
  // find no page and drop the active one, so -1 leaves the page alone.
  if (TabIndex() != -1) {
    BeginTabUpdate();
    auto done = Finally([&] { EndTabUpdate(); });
    RestoreActivePage();
  }
  TcxCustomTabControl::DoTabChanged();
}

void TcxPageControl::RestoreActivePage() {
  int index = TabIndex();
  SetActivePage(index >= 0 && index < pages_.Count() ? Pages(index) : nullptr);
}

bool TcxPageControl::CanFocusOnClick() {
  if (!focusable_ || !activePage_) return false;
  TPoint p = MouseDownPos();
  int tab = GetTabAtPoint(p.X, p.Y);
  // GetTabAtPoint counts visible tabs only, so the hit is looked up through VisibleTabs. Only a
  // press on the active page's own tab may bring focus.
  if (tab == -1 || VisibleTabs(tab) != activePage_->Tab()) return false;
  return TcxCustomTabControl::CanFocusOnClick();
}

// Makes a page active and then lets the tab selection follow. A sheet of another page control is
// ignored; null deactivates the current page.
void TcxPageControl::SetActivePage(TcxTabSheet* Value) {
  if (Value && Value->PageControl() != this) return;
  ChangeActivePage(Value);
  // ChangeActivePage can be refused, by OnPageChanging or by a form that keeps its focus. The
  // selected tab must then not move to the refused page.
  if (Value != activePage_) return;
  BeginTabUpdate();
  auto done = Finally([&] { EndTabUpdate(); });
  SetTabIndex(Value && Value->TabVisible() ? Value->PageIndex() : -1);
}

// Swaps the shown page in an order that matters: focus is first drawn out of the old page's
// children, the new page is shown, focus moves over, and only then is the old page hidden. Any
// refusal comes before the pages change.
void TcxPageControl::ChangeActivePage(TcxTabSheet* APage) {
  if (activePage_ == APage || !AllowPageChange(APage)) return;
  TCustomForm* form = GetParentForm();
  if (form && activePage_ && form->ActiveControl() && activePage_->ContainsControl(form->ActiveControl())) {
    // Focus goes to the old sheet itself first, which gives the focused child the chance to refuse
    // to be left while its page is still showing.
    form->SetActiveControl(activePage_);
    if (form->ActiveControl() != activePage_) {
      // The form kept its active control: the tab goes back to the current page.
      BeginTabUpdate();
      auto done = Finally([&] { EndTabUpdate(); });
      SetTabIndex(activePage_->TabVisible() ? activePage_->PageIndex() : -1);
      return;
    }
  }
  if (APage) {
    APage->BringToFront();
    APage->SetVisible(true);
  }
  // Focus must be off the old page before it is hidden. A new page that cannot take it leaves it
  // to the page control.
  if (form && activePage_ && form->ActiveControl() == activePage_)
    form->SetActiveControl(APage && APage->CanFocus() ? static_cast<TWinControl*>(APage) : this);
  if (activePage_) activePage_->SetVisible(false);
  activePage_ = APage;
  // Called after activePage_ is set, so an OnChange handler that reads the active page sees the
  // new one.
  PageChanged();
  // If the sheet itself ended up with the focus, it is passed on to the first child that is a tab
  // stop.
  if (form && activePage_ && form->ActiveControl() == activePage_)
    if (TWinControl* first = activePage_->FindNextControl(nullptr, true, true, false)) first->SetFocus();
}

// Searches round the list from the current page. A page not in the list, null included, gives the
// first or last page without a look at its tab's visibility.
TcxTabSheet* TcxPageControl::FindNextPage(TcxTabSheet* ACurrentPage, bool AGoForward, bool ACheckTabVisible) {
  const int count = pages_.Count();
  if (count == 0) return nullptr;
  int start = pages_.IndexOf(ACurrentPage);
  if (start == -1) return AGoForward ? Pages(0) : Pages(count - 1);
  for (int k = 1; k <= count; ++k) {
    // Adding count keeps the backward index from going negative: with 4 pages, one step back from
    // 0 is (0 - 1 + 4) % 4 = 3. The last step, k == count, returns to the start, so a lone page
    // can find itself.
    int i = AGoForward ? (start + k) % count : (start - k + count) % count;
    if (!ACheckTabVisible || Pages(i)->TabVisible()) return Pages(i);
  }
  return nullptr;
}

void TcxPageControl::SelectNextPage(bool AGoForward, bool ACheckTabVisible) {
  TcxTabSheet* page = FindNextPage(activePage_, AGoForward, ACheckTabVisible);
  // The search can wrap round to the active page, in which case there is nothing to select.
  if (page && page != activePage_) SetActivePage(page);
}

// Copies everything a tab shows from its sheet, which is the source of these values. It does
// nothing while loading, because Loaded updates all tabs at the end.
void TcxPageControl::UpdateTab(TcxTabSheet* APage) {
  if (IsLoading() || !APage->Tab()) return;
  TcxTab* tab = APage->Tab();
  tab->SetCaption(APage->Caption());
  tab->SetEnabled(APage->Enabled());
  tab->SetImageIndex(APage->ImageIndex());
  tab->SetHighlighted(APage->Highlighted());
  tab->SetVisible(APage->TabVisible());
  // Hiding the active page's tab clears the selection but keeps the page active; showing the tab
  // again selects it.
  if (APage == activePage_) {
    BeginTabUpdate();
    auto done = Finally([&] { EndTabUpdate(); });
    SetTabIndex(APage->TabVisible() ? tab->Index() : -1);
  }
}

void TcxPageControl::UpdateTabs() {
  for (int i = 0; i < pages_.Count(); ++i) UpdateTab(Pages(i));
}

void TcxPageControl::InsertPage(TcxTabSheet* APage) {
  if (Parent() || ParentWindowOwned()) HandleNeeded();
  // The page and its tab are both appended, so page i keeps matching tab i. Much of this class
  // uses one index for both lists.
  pages_.Add(APage);
  APage->pageControl_ = this;
  {
    addingPage_ = true;
    auto done = Finally([&] { addingPage_ = false; });
    Tabs()->Add(APage->Caption());
  }
  // The tab just added is the last one. tab_ must be set before UpdateTab, which returns at once
  // for a sheet without a tab.
  APage->tab_ = Tabs()->Tabs(Tabs()->Count() - 1);
  UpdateTab(APage);
}

void TcxPageControl::RemovePage(TcxTabSheet* APage) {
  // The neighbour is looked up while the page is still in the list, since its position is the
  // starting point. In the designer, pages with hidden tabs count too.
  TcxTabSheet* next = FindNextPage(APage, true, !IsDesigning());
  if (next == APage) next = nullptr;
  int index = pages_.IndexOf(APage);
  if (index >= 0 && index < Tabs()->Count()) Tabs()->Delete(index);
  pages_.Remove(APage);
  APage->pageControl_ = nullptr;
  APage->tab_ = nullptr;
  if (!IsDestroying()) SetActivePage(next);
}

// Hands out the pages in page order. PageIndex is not stored, so this order is what carries the
// sequence of the pages.
void TcxPageControl::GetChildren(const std::function<void(TComponent*)>& Proc, TComponent*) {
  for (int i = 0; i < pages_.Count(); ++i) Proc(Pages(i));
}

void TcxPageControl::SetChildOrder(TComponent* Child, int Order) {
  // SetPageIndex throws for an order outside the page list; children that are not sheets are
  // ignored.
  if (auto* page = dynamic_cast<TcxTabSheet*>(Child)) page->SetPageIndex(Order);
}

void TcxPageControl::ShowControl(TControl* AControl) {
  if (auto* page = dynamic_cast<TcxTabSheet*>(AControl))
    if (page->PageControl() == this) SetActivePage(page);
  TcxCustomTabControl::ShowControl(AControl);
}

void TcxPageControl::Loaded() {
  TcxCustomTabControl::Loaded();
  // UpdateTab did nothing during loading, so the captions, images and visibility read for the
  // sheets reach their tabs here.
  UpdateTabs();
  if (!IsDesigning() && activePage_ && !activePage_->Enabled()) SetActivePage(nullptr);
}

void TcxPageControl::AlignControls(TControl* AControl, TRect& Rect) {
  TcxCustomTabControl::AlignControls(AControl, Rect);
  // The sheet paints its themed border only in WM_NCPAINT, so a new layout asks for it explicitly.
  // Its native handler does not read the region, and SendMessageA returns after the handling, so
  // the region can be deleted at once.
  if (activePage_ && activePage_->HandleAllocated() && activePage_->BorderWidth() > 0 && Painter() &&
      Painter()->IsNativePainting()) {
    HRGN region = CreateRectRgn(0, 0, activePage_->Width(), activePage_->Height());
    SendMessageA(activePage_->Handle(), WM_NCPAINT, reinterpret_cast<WPARAM>(region), 0);
    DeleteObject(region);
  }
}

// ---------------------------------------------------------------------------------
// Docking

TControl* TcxPageControl::GetDockClientFromPage(TcxTabSheet* APage) {
  for (int i = 0; i < APage->ControlCount(); ++i) {
    TControl* c = APage->Controls(i);
    if (c->HostDockSite() == this) return c;
  }
  return nullptr;
}

TControl* TcxPageControl::DockedControlAt(int X, int Y) {
  int tab = GetTabAtPoint(X, Y);
  if (tab == -1) return nullptr;
  // Turns a position among the visible tabs into a tab index: with the second of three tabs
  // hidden, visible tab 1 is tab 2, and so page 2.
  int index = VisibleTabs(tab)->Index();
  return index < pages_.Count() ? GetDockClientFromPage(Pages(index)) : nullptr;
}

void TcxPageControl::CMDockClient(TMessage& Message) {
  auto& m = static_cast<TCMDockClient&>(Message);
  TDragDockObject* source = m.DockSource();
  Message.Result = 0;
  if (!source || !source->Control) return;
  TControl* client = source->Control;
  // Kept in a field because DoAddDockClient needs it as the client's new parent while Dock runs.
  // It is cleared on every way out.
  newDockSheet_ = new TcxTabSheet(this);
  auto done = Finally([&] { newDockSheet_ = nullptr; });
  {
    // Covers only the steps up to Dock: if one throws, the half-made sheet is freed. This guard
    // runs before the outer one clears newDockSheet_, so the pointer is still set.
    auto undo = OnFailure([&] { newDockSheet_->Free(); });
    if (auto* form = dynamic_cast<TCustomForm*>(client)) newDockSheet_->SetCaption(form->Caption());
    newDockSheet_->SetPageControl(this);
    client->Dock(this, source->DockRect);
  }
  // The sheet's tab follows the client's visibility, and a client docked while hidden does not
  // take over the active page.
  newDockSheet_->SetTabVisible(client->Visible());
  if (client->Visible()) SetActivePage(newDockSheet_);
  client->SetAlign(alClient);
}

void TcxPageControl::DoAddDockClient(TControl* Client, const TRect&) {
  if (newDockSheet_) Client->SetParent(newDockSheet_);
}

void TcxPageControl::CMUnDockClient(TMessage& Message) {
  auto& m = static_cast<TCMUnDockClient&>(Message);
  Message.Result = 0;
  TControl* client = m.Client();
  if (!client) return;
  // Remembers the client's sheet for DoRemoveDockClient, which frees it once the client has left.
  for (int i = 0; i < pages_.Count(); ++i)
    if (client->Parent() == Pages(i)) undockingPage_ = Pages(i);
  client->SetAlign(alNone);
}

void TcxPageControl::DoRemoveDockClient(TControl* Client) {
  if (IsDestroying() || !undockingPage_) return;
  // Moves to another visible page before the sheet goes. If there is none, the selection stays
  // until RemovePage runs as the sheet is freed.
  SelectNextPage(true, true);
  TcxTabSheet* page = undockingPage_;
  // Cleared before Free, so a nested call finds no page and returns.
  undockingPage_ = nullptr;
  // A form floating as itself still sits on the sheet here; the sheet would free it.
  if (Client && Client->Parent() == page) Client->SetParent(nullptr);
  page->Free();
}

void TcxPageControl::DockOver(TDragDockObject* Source, int X, int Y, TDragState State, bool& Accept) {
  Source->DockRect = TRect();
  if (HandleAllocated()) {
    // The dock rectangle is the page control's whole window in screen coordinates, whatever the
    // mouse position; without a window it stays empty.
    RECT r;
    GetWindowRect(Handle(), &r);
    Source->DockRect = TRect(r.Left, r.Top, r.Right, r.Bottom);
  }
  DoDockOver(Source, X, Y, State, Accept);
}

void TcxPageControl::GetSiteInfo(TControl* Client, TRect& InfluenceRect, TPoint MousePos, bool& CanDock) {
  // A control that already sits directly on one of the pages cannot be docked here again.
  CanDock = GetPageFromClient(Client) == nullptr;
  TcxCustomTabControl::GetSiteInfo(Client, InfluenceRect, MousePos, CanDock);
}

TcxTabSheet* TcxPageControl::GetPageFromClient(TControl* Client) {
  for (int i = 0; i < pages_.Count(); ++i)
    if (Client->Parent() == Pages(i)) return Pages(i);
  return nullptr;
}

void TcxPageControl::CMDockNotification(TMessage& Message) {
  auto& m = static_cast<TCMDockNotification&>(Message);
  TDockNotifyRec* rec = m.NotifyRec();
  if (rec && m.Client())
    if (TcxTabSheet* page = GetPageFromClient(m.Client())) {
      // For WM_SETTEXT, LParam points to the new text. For CM_VISIBLECHANGED, WParam carries the
      // new visibility. The sheet's setters then update the tab.
      if (rec->ClientMsg == WM_SETTEXT)
        page->SetCaption(PageControlFirstLine(reinterpret_cast<const char*>(rec->MsgLParam)));
      else if (rec->ClientMsg == CM_VISIBLECHANGED) page->SetTabVisible(rec->MsgWParam != 0);
    }
  // The base class is named explicitly: a virtual call to Dispatch would come straight back here
  // without end.
  TcxCustomTabControl::Dispatch(Message);
}

void TcxPageControl::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CM_DOCKCLIENT: CMDockClient(Message); return;
    case CM_UNDOCKCLIENT: CMUnDockClient(Message); return;
    case CM_DOCKNOTIFICATION: CMDockNotification(Message); return;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      auto& m = static_cast<TWMMouse&>(Message);
      // The base class handles the press first, so the tab is dealt with before docking starts.
      // Its handlers may have begun to destroy the control, hence the check that follows.
      TcxCustomTabControl::Dispatch(Message);
      if (!DockSite() || IsDestroying()) return;
      if (TControl* client = DockedControlAt(m.XPos(), m.YPos())) {
        // With false the drag waits for the mouse to pass the threshold, -1 meaning the default
        // one, so a plain click drags nothing. A double click floats the client, as a null site
        // means no dock site.
        if (Message.Msg == WM_LBUTTONDOWN) client->BeginDrag(false, -1);
        else client->ManualDock(nullptr, nullptr, alNone);
      }
      return;
    }
    default: TcxCustomTabControl::Dispatch(Message);
  }
}

void TcxPageControl::Publish(TPublisher<TcxPageControl>& p) {
  p.Reference("ActivePage", &TcxPageControl::ActivePage, &TcxPageControl::SetActivePage);
  p.Prop("Focusable", &TcxPageControl::Focusable, &TcxPageControl::SetFocusable).Default(1);
  // A font taken over from the parent is not stored, so it keeps following the parent after
  // loading.
  p.Object("Font", &TControl::Font).Stored([](TObject* o) { return !static_cast<TControl*>(o)->ParentFont(); });
  p.Prop("ParentFont", &TControl::ParentFont, &TControl::SetParentFont).Default(1);
  p.Event("OnPageChanging", &TcxPageControl::OnPageChanging);
}

// ---------------------------------------------------------------------------------
// TcxTabSheet

TcxTabSheet::TcxTabSheet(TComponent* AOwner) : TCustomControl(AOwner) {
  SetAlign(alClient);
  // csNoDesignVisible lets hidden sheets stay hidden in the designer too, where controls are
  // otherwise shown whatever Visible says.
  SetControlStyle(ControlStyle() + TControlStyle{csAcceptsControls, csNoDesignVisible});
  SetVisible(false);
  SetTabStop(false);
}

TcxTabSheet::~TcxTabSheet() { BeforeDestructionOnce(); }

void TcxTabSheet::BeforeDestruction() {
  if (pageControl_) {
    // Otherwise DoRemoveDockClient could later use and free a sheet that is already gone.
    if (pageControl_->undockingPage_ == this) pageControl_->undockingPage_ = nullptr;
    pageControl_->RemovePage(this);
  }
  TCustomControl::BeforeDestruction();
}

void TcxTabSheet::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  // Windows then does not repaint the whole sheet on each change of size; the WM_WINDOWPOSCHANGED
  // case in Dispatch invalidates it instead.
  Params.WindowClass.style &= ~(CS_VREDRAW | CS_HREDRAW);
}

// Leaves the old page control before joining the new one, and sets the parent before InsertPage.
// Null leaves the sheet without a page control or a parent.
void TcxTabSheet::SetPageControl(TcxPageControl* Value) {
  if (pageControl_ == Value) return;
  if (pageControl_) pageControl_->RemovePage(this);
  SetParent(Value);
  if (!Value) return;
  Value->InsertPage(this);
  // The first page becomes active by itself, except during loading, when the active page comes
  // from the stored ActivePage property.
  if (!Value->IsLoading() && !Value->ActivePage()) Value->SetActivePage(this);
}

int TcxTabSheet::PageIndex() const {
  return pageControl_ ? pageControl_->pages_.IndexOf(const_cast<TcxTabSheet*>(this)) : -1;
}

// Ignored without a page control. An index outside 0 to count - 1 throws before anything has
// moved.
void TcxTabSheet::SetPageIndex(int Value) {
  if (!pageControl_) return;
  const int count = pageControl_->PageCount();
  if (Value < 0 || Value >= count) throw EListError(cxPCText(&scxPCPageIndexError, {Value, count - 1}));
  int index = PageIndex();
  if (index == Value) return;
  // Both lists make the same move, so page and tab indices stay equal; tab_ is then fetched again
  // from the new position.
  pageControl_->pages_.Move(index, Value);
  pageControl_->Tabs()->Move(index, Value);
  tab_ = pageControl_->Tabs()->Tabs(Value);
  pageControl_->UpdateTab(this);
  pageControl_->SetTabIndex(Value);
}

int TcxTabSheet::TabVisibleIndex() const { return tab_ ? tab_->VisibleIndex() : -1; }

// This setter, SetImageIndex and SetTabVisible work alike: the sheet keeps the value even without
// a page control, and InsertPage copies it to the tab later.
void TcxTabSheet::SetHighlighted(bool Value) {
  if (highlighted_ == Value) return;
  highlighted_ = Value;
  if (pageControl_) pageControl_->UpdateTab(this);
}

void TcxTabSheet::SetImageIndex(int Value) {
  if (imageIndex_ == Value) return;
  imageIndex_ = Value;
  if (pageControl_) pageControl_->UpdateTab(this);
}

void TcxTabSheet::SetTabVisible(bool Value) {
  if (tabVisible_ == Value) return;
  tabVisible_ = Value;
  if (pageControl_) pageControl_->UpdateTab(this);
}

void TcxTabSheet::DoHide() {
  if (OnHide) OnHide(this);
}

void TcxTabSheet::DoShow() {
  if (OnShow) OnShow(this);
}

void TcxTabSheet::EnabledChanged() {
  if (pageControl_) pageControl_->UpdateTab(this);
}

void TcxTabSheet::TextChanged() {
  if (pageControl_) pageControl_->UpdateTab(this);
}

void TcxTabSheet::ShowingChanged() {
  try {
    if (Showing()) DoShow();
    else DoHide();
  } catch (Exception& E) {
    Application->HandleException(this, &E);
  }
}

void TcxTabSheet::ReadState(TComponent* ReaderParent) {
  TCustomControl::ReadState(ReaderParent);
  // Sheets join in the order they are read, which gives them back their page order.
  if (auto* pageControl = dynamic_cast<TcxPageControl*>(ReaderParent)) SetPageControl(pageControl);
}

bool TcxTabSheet::NativePainting() const {
  return pageControl_ && pageControl_->Painter() && pageControl_->Painter()->IsNativePainting();
}

void TcxTabSheet::WMEraseBkgnd(TMessage& Message) {
  if (!NativePainting()) {
    TCustomControl::Dispatch(Message);
    return;
  }
  TRect pane;
  // The frame rectangle is in the page control's coordinates. Subtracting Left and Top moves it
  // into the sheet's own, so the sheet shows the part of the themed pane that lies under it.
  pageControl_->Painter()->GetPageFrameRect(pane);
  InflateRect(pane, 2, 2);
  OffsetRect(pane, -Left(), -Top());
  ThemeDrawBackground(GetThemeHandle(tokTab), reinterpret_cast<HDC>(Message.WParam), TABP_PANE, 1, &pane);
  // Tells Windows that the background is already erased.
  Message.Result = 1;
}

void TcxTabSheet::WMNCPaint(TMessage& Message) {
  if (!NativePainting()) {
    TCustomControl::Dispatch(Message);
    return;
  }
  HDC dc = GetWindowDC(Handle());
  TRect pane;
  pageControl_->Painter()->GetPageFrameRect(pane);
  InflateRect(pane, 2, 2);
  OffsetRect(pane, -Left(), -Top());
  int border = BorderWidth();
  // Keeps the painting to the border strip: for a sheet of 200 by 100 with border 3, the area from
  // (3, 3) to (197, 97) is left out, so the contents are not painted over.
  ExcludeClipRect(dc, border, border, Width() - border, Height() - border);
  ThemeDrawBackground(GetThemeHandle(tokTab), dc, TABP_PANE, 1, &pane);
  ReleaseDC(Handle(), dc);
  Message.Result = 0;
}

// For changes of showing, enabled state and text, the base class goes first, so the sheet's
// reaction reads the state after the change.
void TcxTabSheet::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CM_SHOWINGCHANGED:
      TCustomControl::Dispatch(Message);
      ShowingChanged();
      return;
    case CM_ENABLEDCHANGED:
      TCustomControl::Dispatch(Message);
      EnabledChanged();
      return;
    case CM_TEXTCHANGED:
      TCustomControl::Dispatch(Message);
      TextChanged();
      return;
    case WM_ERASEBKGND: WMEraseBkgnd(Message); return;
    case WM_NCPAINT: WMNCPaint(Message); return;
    case WM_WINDOWPOSCHANGED:
      TCustomControl::Dispatch(Message);
      Invalidate();
      return;
    default: TCustomControl::Dispatch(Message);
  }
}

void TcxTabSheet::Publish(TPublisher<TcxTabSheet>& p) {
  // The page control places and shows its pages: where a page stands and whether it is
  // shown are never stored.
  p.Prop("Left", &TControl::Left, &TControl::SetLeft).Stored(false);
  p.Prop("Top", &TControl::Top, &TControl::SetTop).Stored(false);
  p.Prop("Width", &TControl::Width, &TControl::SetWidth).Stored(false);
  p.Prop("Height", &TControl::Height, &TControl::SetHeight).Stored(false);
  p.Prop("Align", &TControl::Align, &TControl::SetAlign).Default(alClient);
  p.Prop("Caption", &TControl::Caption, &TControl::SetCaption);
  p.Prop("Color", &TControl::Color, &TControl::SetColor).Default(clWindow).StoredUnlessDefault([](TObject* o) {
    return !static_cast<TControl*>(o)->ParentColor();
  });
  p.Prop("ParentFont", &TControl::ParentFont, &TControl::SetParentFont).Default(1);
  p.Object("Font", &TControl::Font);
  p.Prop("Highlighted", &TcxTabSheet::Highlighted, &TcxTabSheet::SetHighlighted).Default(0);
  p.Prop("ImageIndex", &TcxTabSheet::ImageIndex, &TcxTabSheet::SetImageIndex).Default(-1);
  // Not stored, because the order in which GetChildren lists the sheets already decides it on
  // loading.
  p.Prop("PageIndex", &TcxTabSheet::PageIndex, &TcxTabSheet::SetPageIndex).Stored(false);
  p.Prop("TabVisible", &TcxTabSheet::TabVisible, &TcxTabSheet::SetTabVisible).Default(1);
  p.Prop("Visible", &TControl::Visible, &TControl::SetVisible).Default(1).Stored(false);
  p.Event("OnHide", &TcxTabSheet::OnHide);
  p.Event("OnShow", &TcxTabSheet::OnShow);
}
