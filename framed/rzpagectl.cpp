// The page control: a tab control whose tabs come from its pages, showing the active page
// in its page area, and the tab sheets it switches between.
#include "framed/rztabs.h"

#include "platform/core/formres.h"
#include "platform/core/owned.h"
#include "platform/core/sysutils.h"
#include "platform/vcl/forms.h"
#include "platform/win/winuser.h"

#include <algorithm>

// ---------------------------------------------------------------------------------
// Tab sheet

TRzTabSheet::TRzTabSheet(TComponent* AOwner) : TCustomControl(AOwner) {
  // csOpaque promises that the sheet covers its whole client area itself; Paint and WMEraseBkgnd
  // depend on each other to keep that promise.
  controlStyle_ += TControlStyle{csAcceptsControls, csOpaque};
  // The qualified call is needed because the sheet's own SetVisible throws. A sheet starts hidden
  // and is shown when it becomes the active page.
  TControl::SetVisible(false);
  SetAlign(alClient);
  TControl::SetColor(clBtnFace);
}

// Called from this destructor because the override below could no longer be reached from a base
// class destructor.
TRzTabSheet::~TRzTabSheet() { BeforeDestructionOnce(); }

void TRzTabSheet::BeforeDestruction() {
  // A page that goes leaves its page control first.
  if (pageControl_) pageControl_->RemovePage(this);
  TCustomControl::BeforeDestruction();
}

void TRzTabSheet::Publish(TPublisher<TRzTabSheet>& p) {
  using C = TRzTabSheet;
  // Position and size follow from the client alignment, Visible from the active page, and
  // PageIndex from the order in which the pages are written, so none of them is stored.
  auto unstored = [](TObject*) { return false; };
  p.Prop("Align", &TControl::Align, &TControl::SetAlign).Default(alClient);
  p.Prop("Left", &TControl::Left, &TControl::SetLeft).Stored(unstored);
  p.Prop("Top", &TControl::Top, &TControl::SetTop).Stored(unstored);
  p.Prop("Width", &TControl::Width, &TControl::SetWidth).Stored(unstored);
  p.Prop("Height", &TControl::Height, &TControl::SetHeight).Stored(unstored);
  p.Prop("Visible", &C::GetVisible, &C::SetVisible).Stored(unstored);
  p.Prop("Caption", &TControl::Caption, &TControl::SetCaption);
  p.Prop("Color", &C::GetColor, &C::SetPageColor).Default(clBtnFace);
  p.Prop("DisabledIndex", &C::DisabledIndex, &C::SetDisabledIndex).Default(-1);
  p.Prop("ImageIndex", &C::ImageIndex, &C::SetImageIndex).Default(-1);
  p.Prop("PageIndex", &C::PageIndex, &C::SetPageIndex).Stored(unstored);
  p.Prop("TabEnabled", &C::TabEnabled, &C::SetTabEnabled).Default(1);
  p.Prop("TabVisible", &C::TabVisible, &C::SetTabVisible).Default(1);
  // The font is stored only when the page has its own. Loading an inherited font would cut the
  // link to the parent's font.
  p.Object("Font", &TControl::Font).Stored([](TObject* o) { return !static_cast<TControl*>(o)->ParentFont(); });
  p.Prop("ParentFont", &TControl::ParentFont, &TControl::SetParentFont).Default(1);
  p.Event("OnPaintBackground", &C::OnPaintBackground);
  p.Event("OnShow", &C::OnShow);
  p.Event("OnHide", &C::OnHide);
}

void TRzTabSheet::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  // Without these two class styles Windows does not invalidate the whole page at each change of
  // size, which cuts flicker.
  Params.WindowClass.style &= ~static_cast<UINT>(CS_HREDRAW | CS_VREDRAW);
}

// Names the page control as the parent for streaming, so a page is written nested inside it;
// SetParentComponent is the reading side.
TComponent* TRzTabSheet::GetParentComponent() const {
  if (pageControl_) return pageControl_;
  return TCustomControl::GetParentComponent();
}

void TRzTabSheet::SetParentComponent(TComponent* Value) {
  // Goes through SetPageControl, not just SetParent, so that a page being loaded also enters the
  // page list and gets a tab.
  if (auto* pc = dynamic_cast<TRzPageControl*>(Value)) SetPageControl(pc);
  else TCustomControl::SetParentComponent(Value);
}

// Throws for either value, because visibility follows from the active page. Code in this unit that
// shows or hides a page must call TControl::SetVisible by its qualified name.
void TRzTabSheet::SetVisible(bool) { throw ERzTabControlError(sRzPageVisible); }

void TRzTabSheet::Changed() {
  // Rebuilds the whole tab list rather than patching one tab. A page control that is being
  // destroyed is left alone.
  if (pageControl_ && !pageControl_->ComponentState().Contains(csDestroying)) pageControl_->InvalidateLayout();
}

void TRzTabSheet::SetPageColor(TColor v) {
  if (v == Color()) return;
  TRzPageControl* pc = pageControl_;
  // While coloured tabs are off, the pages share the control's colour, so a different colour
  // switches them on first. With a clBtnFace control, setting a page to clRed turns coloured tabs
  // on and then stores clRed.
  if (pc && !pc->UseColoredTabs() && v != pc->Color()) pc->SetUseColoredTabs(true);
  // Asks again because the setting may still be off after the call above; the page then keeps the
  // shared colour.
  if (pc && !pc->UseColoredTabs() && v != pc->Color()) return;
  TControl::SetColor(v);
  Changed();
}

void TRzTabSheet::SetDisabledIndex(int v) {
  if (disabledIndex_ == v) return;
  disabledIndex_ = v;
  Changed();
}

void TRzTabSheet::SetImageIndex(int v) {
  if (imageIndex_ == v) return;
  imageIndex_ = v;
  Changed();
}

void TRzTabSheet::SetPageControl(TRzPageControl* v) {
  if (pageControl_ == v) return;
  // Leaves the old control before joining the new one, so the page is not in two lists at once. A
  // null v ends here with no parent and no page control.
  if (pageControl_) pageControl_->RemovePage(this);
  SetParent(v);
  if (v) v->InsertPage(this);
}

int TRzTabSheet::PageIndex() { return pageControl_ ? pageControl_->IndexOfPage(this) : -1; }

void TRzTabSheet::SetPageIndex(int v) {
  if (!pageControl_) return;
  int n = pageControl_->PageCount();
  // The highest valid index is one less than the count: with 3 pages, 3 throws and the message
  // gets 3 and 2. A page without a page control has already returned without an error.
  if (v > n - 1) throw ERzTabControlError(Format(sRzPageIndexOutOfRange, {v, n - 1}));
  if (v < 0) ListIndexError(v);
  int old = PageIndex();
  if (old == v) return;
  pageControl_->MovePage(this, v);
  pageControl_->InvalidateLayout();
  // Reported last, so a handler finds both the page list and the tabs in their new order.
  pageControl_->DoTabOrderChange(old, v);
}

void TRzTabSheet::SetTabEnabled(bool v) {
  if (tabEnabled_ == v) return;
  tabEnabled_ = v;
  Changed();
}

// Counts the pages with visible tabs that come before this one. With A, a hidden B and C, page C
// has page index 2 but tab index 1, and B gives -1.
int TRzTabSheet::TabIndex() {
  if (!tabVisible_ || !pageControl_) return -1;
  int k = 0;
  for (int i = 0; i < pageControl_->PageCount(); ++i) {
    TRzTabSheet* p = pageControl_->Pages(i);
    if (p == this) return k;
    if (p->tabVisible_) ++k;
  }
  return -1;
}

void TRzTabSheet::SetTabVisible(bool v) {
  if (tabVisible_ == v) return;
  tabVisible_ = v;
  Changed();
}

// Copies what a tab needs from the page; InvalidateLayout uses this for each tab it makes. A new
// page property that should show on the tab has to be added here.
void TRzTabSheet::AssignTo(TPersistent* Dest) {
  if (auto* t = dynamic_cast<TRzTabData*>(Dest)) {
    t->Caption = Caption();
    t->Color = Color();
    t->Enabled = tabEnabled_;
    t->Visible = tabVisible_;
    t->Hint = Hint();
    t->ImageIndex = imageIndex_;
    t->DisabledIndex = disabledIndex_;
    return;
  }
  TCustomControl::AssignTo(Dest);
}

void TRzTabSheet::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case CM_TEXTCHANGED: CMTextChanged(M); break;
    case CM_SHOWINGCHANGED: CMShowingChanged(M); break;
    case WM_ERASEBKGND: WMEraseBkgnd(M); break;
    default: TCustomControl::Dispatch(M);
  }
}

void TRzTabSheet::CMTextChanged(TMessage& M) {
  // The base handles the new text first, and then the rebuild copies the caption to the tab.
  TCustomControl::Dispatch(M);
  Changed();
}

void TRzTabSheet::CMShowingChanged(TMessage& M) {
  TCustomControl::Dispatch(M);
  // The handlers' errors go to the application, not to whoever switched the page.
  try {
    // Tests Showing, not whether this is the active page, so the events follow whether the page
    // can really be seen.
    if (Showing()) {
      if (OnShow) OnShow(this);
    } else if (OnHide) {
      OnHide(this);
    }
  } catch (Exception& e) {
    Application->HandleException(this, &e);
  }
}

// A nonzero result tells Windows that the background is done. Paint fills the client area, so
// erasing first would only flicker.
void TRzTabSheet::WMEraseBkgnd(TMessage& M) { M.Result = 1; }

void TRzTabSheet::Paint() {
  TRect r = ClientRect();
  bool handled = false;
  if (OnPaintBackground) OnPaintBackground(this, Canvas(), r, handled);
  // A handler that sets handled replaces the fill completely. If it leaves the flag false, the
  // fill below covers what it drew.
  if (handled) return;
  Canvas()->Brush()->SetStyle(bsSolid);
  Canvas()->Brush()->SetColor(Color());
  Canvas()->FillRect(r);
}

// ---------------------------------------------------------------------------------
// Page control

TRzPageControl::TRzPageControl(TComponent* AOwner) : TRzCustomTabControl(AOwner) {
  static bool registered = false;
  // Registered once per process, so that streaming can create tab sheets from their class name.
  if (!registered) {
    registered = true;
    RegisterClass(TRzTabSheet::StaticClass());
  }
  // Controls belong on a page, not on the page control itself, so it does not take them directly.
  controlStyle_.Exclude(csAcceptsControls);
  controlStyle_.Include(csOpaque);
  SetHeight(150);
}

TRzPageControl::~TRzPageControl() { BeforeDestructionOnce(); }

void TRzPageControl::BeforeDestruction() {
  // The pages belong to their form; they only forget this control.
  for (TRzTabSheet* p : pages_) p->pageControl_ = nullptr;
  // A page freed after this finds a null pageControl_ and skips RemovePage, so it does not call
  // into a control that is gone.
  pages_.clear();
  activePage_ = nullptr;
  TRzCustomTabControl::BeforeDestruction();
}

void TRzPageControl::CreateParams(TCreateParams& Params) {
  TRzCustomTabControl::CreateParams(Params);
  // Keeps the control's own painting out of the area covered by the page windows.
  Params.Style |= WS_CLIPCHILDREN;
}

TRzTabSheet* TRzPageControl::Pages(int Index) const {
  // The check must come before the cast, since a negative index would turn into a huge size_t.
  CheckListIndex(Index, PageCount());
  return pages_[static_cast<size_t>(Index)];
}

// Gives -1 for a page that is not in the list, null included; FindNextPage relies on this when
// there is no active page.
int TRzPageControl::IndexOfPage(TRzTabSheet* Page) const {
  auto it = std::find(pages_.begin(), pages_.end(), Page);
  return it == pages_.end() ? -1 : static_cast<int>(it - pages_.begin());
}

void TRzPageControl::InsertPage(TRzTabSheet* Page) {
  // The window is created before the page joins, but only with a parent, which a child window
  // needs, and not during loading.
  if (!ComponentState().Contains(csLoading) && Parent()) HandleNeeded();
  pages_.push_back(Page);
  // Must be set before the rebuild, because the page's TabIndex looks itself up through this
  // pointer.
  Page->pageControl_ = this;
  InvalidateLayout();
}

void TRzPageControl::RemovePage(TRzTabSheet* Page) {
  // Deactivated while still in the list, so that focus is moved off the page and it is hidden in
  // the normal way. No neighbour is activated in its place.
  if (Page == activePage_) SetActivePage(nullptr);
  auto it = std::find(pages_.begin(), pages_.end(), Page);
  if (it != pages_.end()) {
    // Told before the erase, while the page still has its position; HideAllTabs and ShowAllTabs
    // walk the list under this same guard.
    WalkGuard().Left(pages_, Page);
    pages_.erase(it);
  }
  if (!ComponentState().Contains(csDestroying)) InvalidateLayout();
  // Only the link to the page control is dropped. The window parent stays, and SetPageControl
  // changes it itself afterwards.
  Page->pageControl_ = nullptr;
}

void TRzPageControl::MovePage(TRzTabSheet* Page, int NewIndex) {
  int old = IndexOfPage(Page);
  if (old < 0) return;
  pages_.erase(pages_.begin() + old);
  // NewIndex is the final position, counted after the page was taken out. Moving A to 2 in A B C D
  // gives B C D, then B C A D. It must lie between 0 and the page count less one, which
  // SetPageIndex checks.
  pages_.insert(pages_.begin() + NewIndex, Page);
}

void TRzPageControl::SetChildOrder(TComponent* Child, int Order) {
  // For a page of this control, child order means page order, so it takes the same checked path as
  // setting PageIndex.
  if (auto* p = dynamic_cast<TRzTabSheet*>(Child); p && p->pageControl_ == this) p->SetPageIndex(Order);
  else TRzCustomTabControl::SetChildOrder(Child, Order);
}

void TRzPageControl::GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) {
  // Pages are handed out in page order, which is how the order survives storing. Pages owned by
  // something other than Root are left out.
  for (TRzTabSheet* p : pages_)
    if (p->Owner() == Root) Proc(p);
}

void TRzPageControl::ShowControl(TControl* AControl) {
  // The page is activated before the base goes on, since a control on an inactive page could not
  // be seen.
  if (auto* p = dynamic_cast<TRzTabSheet*>(AControl); p && p->pageControl_ == this) SetActivePage(p);
  TRzCustomTabControl::ShowControl(AControl);
}

// ---------------------------------------------------------------------------------
// Tabs from pages

void TRzPageControl::InvalidateLayout() {
  TRzTabDataList* tabs = TabData();
  tabs->Clear();
  for (TRzTabSheet* p : pages_) {
    // A page with a hidden tab gets no tab data, so the positions in this list match what
    // TRzTabSheet::TabIndex counts.
    if (!p->TabVisible()) continue;
    auto t = MakeOwned<TRzTabData>();
    p->AssignTo(t.get());
    // The owned pointer frees the tab data if AssignTo throws; release then hands it to the list.
    tabs->Add(t.release());
  }
  if (activePage_) {
    if (activePage_->TabVisible()) {
      int i = activePage_->TabIndex();
      // Adding, hiding or moving a page ahead of the active one shifts its tab. If page A is
      // hidden in front of active page B, B's tab index goes from 1 to 0 and the selection has to
      // follow.
      if (i != TabIndex()) {
        // The active page is decided already; its tab only follows.
        changeAsked_ = true;
        // Clears the flag when the block ends, even if SetTabIndex throws.
        auto clear = Finally([this] { changeAsked_ = false; });
        SetTabIndex(i);
      }
    } else {
      SetTabIndex(-1);
    }
  }
  // Comes last because the base lays out the tabs that were just built.
  TRzCustomTabControl::InvalidateLayout();
}

// A page's hint may have changed since its tab was made.
AnsiString TRzPageControl::TabHint(int Index) {
  TRzTabSheet* p = PageForTabIndex(Index);
  return p ? p->Hint() : TRzCustomTabControl::TabHint(Index);
}

TRzTabSheet* TRzPageControl::PageForTabIndex(int Index) {
  // Negative values must stop here: hidden pages report tab index -1, so the loop would return the
  // first of them for -1.
  if (Index < 0) return nullptr;
  for (TRzTabSheet* p : pages_)
    if (p->TabIndex() == Index) return p;
  return nullptr;
}

// ---------------------------------------------------------------------------------
// The active page

void TRzPageControl::DoChanging(int NewIndex, bool& AllowChange) {
  // While Loaded runs, the base step with its event is skipped, but the page itself is still
  // switched below.
  if (!loading_) TRzCustomTabControl::DoChanging(NewIndex, AllowChange);
  // The page follows the tab at this stage, before the change is complete. A handler that refuses
  // the change leaves the active page as it was.
  if (AllowChange) ChangeActivePage(PageForTabIndex(NewIndex));
}

void TRzPageControl::DoChange() {
  if (!loading_) TRzCustomTabControl::DoChange();
}

void TRzPageControl::DoPageChange() {
  if (!loading_) TRzCustomTabControl::DoPageChange();
}

void TRzPageControl::ChangeActivePage(TRzTabSheet* Page) {
  if (Page == activePage_) return;
  TCustomForm* form = GetParentForm();
  TRzTabSheet* old = activePage_;
  // A control inside a page about to be hidden cannot keep the focus, so it moves to the old page
  // itself. The test for old further down uses this as its sign that focus was inside.
  if (form && old && old->ContainsControl(form->ActiveControl())) form->SetActiveControl(old);
  if (Page) {
    // The new page is raised and shown before the old one is hidden, so there is no moment with an
    // empty page area.
    Page->BringToFront();
    Page->TControl::SetVisible(true);
    if (form && old && form->ActiveControl() == old) {
      // If the new page cannot take focus, the page control takes it, so that focus does not stay
      // on the page about to be hidden.
      if (Page->CanFocus()) form->SetActiveControl(Page);
      else form->SetActiveControl(this);
    }
  }
  if (old) {
    old->TControl::SetVisible(false);
    // Frees the window of the hidden page but keeps the page object and its controls; the window
    // is made again when the page is next shown. This is not done in the designer.
    if (saveResources_ && !ComponentState().Contains(csDesigning) && old->HandleAllocated()) old->DestroyHandle();
  }
  activePage_ = Page;
  // Moves focus from the page to its first tab stop, and only when focus came along from the old
  // page.
  if (form && Page && form->ActiveControl() == Page) Page->SelectNext(nullptr, true, true);
}

void TRzPageControl::SetActivePage(TRzTabSheet* v) {
  // A page that belongs to another control is ignored without an error.
  if (v && v->pageControl_ != this) return;
  if (v) v->TControl::SetVisible(true);
  // While loading, tabs and pages may be incomplete, so the choice is only remembered. Loaded
  // applies it later.
  if (ComponentState().Contains(csLoading) || ComponentState().Contains(csReading)) {
    activePage_ = v;
    return;
  }
  int i = v ? v->TabIndex() : -1;
  // A null page, or one whose tab is hidden, has no tab to select, so the page is switched
  // directly and the page change is reported from here.
  if (i < 0) {
    ChangeActivePage(v);
    DoPageChange();
  } else if (i == TabIndex() && v != activePage_) {
    // The tab is selected already; only the page is behind.
    ChangeActivePage(v);
  }
  SetTabIndex(i);
}

int TRzPageControl::ActivePageIndex() { return activePage_ ? activePage_->PageIndex() : -1; }

void TRzPageControl::SetActivePageIndex(int v) {
  // An index out of range clears the tab selection and does not throw, unlike
  // TRzTabSheet::SetPageIndex. With 3 pages, 3 and -1 both do this.
  if (v < 0 || v >= PageCount()) SetTabIndex(-1);
  else SetActivePage(pages_[static_cast<size_t>(v)]);
}

void TRzPageControl::SetActivePageDefault(TRzTabSheet* v) {
  if (activePageDefault_ == v) return;
  activePageDefault_ = v;
  // Asks to be told when the page is freed, so that Notification can clear the pointer before it
  // dangles.
  if (v) v->FreeNotification(this);
}

void TRzPageControl::SetSaveResources(bool v) {
  if (saveResources_ == v) return;
  saveResources_ = v;
  // Turning the option off creates no windows; they come back when their pages are shown. Turning
  // it on releases the windows of inactive pages at once.
  if (!v || ComponentState().Contains(csDesigning)) return;
  for (TRzTabSheet* p : pages_)
    if (p != activePage_ && p->HandleAllocated()) p->DestroyHandle();
}

void TRzPageControl::Notification(TComponent* AComponent, TOperation Operation) {
  TRzCustomTabControl::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == activePageDefault_) activePageDefault_ = nullptr;
}

void TRzPageControl::Loaded() {
  TRzCustomTabControl::Loaded();
  loading_ = true;
  // Ends the muted phase on any way out, an exception included; otherwise the change events would
  // stay off.
  auto done = Finally([this] { loading_ = false; });
  CalcTabLayout();
  SetTabIndex(-1);
  TRzTabSheet* show = activePage_;
  // The default page wins over the page stored as active. That one was made visible by
  // SetActivePage during loading, so it has to be hidden again here.
  if (activePageDefault_ && activePageDefault_ != show) {
    if (show) show->TControl::SetVisible(false);
    show = activePageDefault_;
  }
  // Cleared so that the rebuild selects no tab yet, and so that ChangeActivePage does not return
  // early because the page looks active already.
  activePage_ = nullptr;
  InvalidateLayout();
  SetActivePage(show);
}

void TRzPageControl::SelectNextPage(bool GoForward) {
  TRzTabSheet* p = FindNextPage(activePage_, GoForward, true);
  // The search can come back to the active page when no other tab is visible; then there is
  // nothing to switch.
  if (p && p != activePage_) SetActivePage(p);
}

TRzTabSheet* TRzPageControl::FindNextPage(TRzTabSheet* Current, bool GoForward, bool CheckTabVisible) {
  int n = PageCount();
  if (n == 0) return nullptr;
  int start = IndexOfPage(Current);
  // Without a current page, the start is chosen so that the first step lands on an end. With 4
  // pages, forward starts at 3 and moves to 0, and backward starts at 0 and moves to 3.
  if (start < 0) start = GoForward ? n - 1 : 0;
  int i = start;
  do {
    // Adding n - 1 steps back without a negative remainder: from 0 with 4 pages, 3 % 4 gives 3.
    // The start page itself is tested last, so null means that no page passed the test.
    i = GoForward ? (i + 1) % n : (i + n - 1) % n;
    TRzTabSheet* p = pages_[static_cast<size_t>(i)];
    if (!CheckTabVisible || p->TabVisible()) return p;
  } while (i != start);
  return nullptr;
}

// ---------------------------------------------------------------------------------
// Operations of the tab control

void TRzPageControl::CloseActiveTab() {
  if (!activePage_) return;
  // Read before the page is freed, because freeing it deactivates it and rebuilds the tabs.
  int old = TabIndex();
  activePage_->Free();
  // Selects the tab to the left of the closed one: closing tab 2 selects tab 1. Closing tab 0
  // selects 0 again, which is now the tab that followed it.
  SetTabIndex(old > 0 ? old - 1 : 0);
}

void TRzPageControl::MoveActiveTab(int NewIndex) {
  // NewIndex counts pages, those with hidden tabs included, and the range check in SetPageIndex
  // applies.
  if (activePage_) activePage_->SetPageIndex(NewIndex);
}

void TRzPageControl::HideAllTabs() {
  // The tab control's change events may free pages, or the control.
  WalkNotified(WalkGuard(), pages_, [](TRzTabSheet* p) { p->SetTabVisible(false); });
}

void TRzPageControl::ShowAllTabs() {
  // Needs the same guarded walk as HideAllTabs, since each change rebuilds the tabs and may reach
  // event handlers halfway through.
  WalkNotified(WalkGuard(), pages_, [](TRzTabSheet* p) { p->SetTabVisible(true); });
}

void TRzPageControl::SetUseColoredTabs(bool v) {
  if (v == UseColoredTabs()) return;
  TRzCustomTabControl::SetUseColoredTabs(v);
  // With coloured tabs off, the pages must share one colour again; this message makes
  // CMColorChanged give them the control's colour.
  if (!v && Parent()) Perform(CM_COLORCHANGED, 0, 0);
}

void TRzPageControl::DoPaintCardBackground(TCanvas* Canvas, int Row, const TRect& Rect, bool& Handled) {
  TRzCustomTabControl::DoPaintCardBackground(Canvas, Row, Rect, Handled);
  // The base goes first, so a background it has already handled is kept. Without a selected tab or
  // an active page there is no page colour to use.
  if (Handled || Row != 0 || TabIndex() < 0 || !activePage_) return;
  Canvas->Brush()->SetStyle(bsSolid);
  Canvas->Brush()->SetColor(activePage_->Color());
  Canvas->FillRect(Rect);
  // Tells the caller that the card is filled, so the page's colour is not painted over.
  Handled = true;
}

// ---------------------------------------------------------------------------------
// Messages

void TRzPageControl::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case CM_DIALOGKEY: CMDialogKey(M); break;
    case CM_COLORCHANGED: CMColorChanged(M); break;
    case WM_SETFOCUS: WMSetFocus(M); break;
    case CM_DOCKCLIENT: CMDockClient(M); break;
    case CM_DOCKNOTIFICATION: CMDockNotification(M); break;
    case CM_UNDOCKCLIENT: CMUnDockClient(M); break;
    case WM_LBUTTONDOWN:
    // Both messages share one handler, which has to look at M.Msg to tell a double click from a
    // single press.
    case WM_LBUTTONDBLCLK: WMLButtonDown(M); break;
    default: TRzCustomTabControl::Dispatch(M);
  }
}

void TRzPageControl::CMDialogKey(TMessage& M) {
  TRzCustomTabControl::Dispatch(M);
  // The base gets the key first, and a nonzero result means it was used. GetKeyState is negative
  // while a key is down, so this goes on only for Tab with Ctrl held.
  if (M.Result != 0 || M.WParam != VK_TAB || GetKeyState(VK_CONTROL) >= 0) return;
  TCustomForm* form = GetParentForm();
  // Reacts only while focus is inside this control, so another page control on the form can use
  // the same keys.
  if (!form || !ContainsControl(form->ActiveControl())) return;
  // Ctrl+Tab goes forward and Ctrl+Shift+Tab goes backward.
  SelectNextPage(GetKeyState(VK_SHIFT) >= 0);
  M.Result = 1;
}

void TRzPageControl::CMColorChanged(TMessage& M) {
  // The qualified SetColor bypasses SetPageColor, which would rebuild the tabs once for each page.
  if (!UseColoredTabs())
    for (TRzTabSheet* p : pages_) p->TControl::SetColor(Color());
  TRzCustomTabControl::Dispatch(M);
}

void TRzPageControl::WMSetFocus(TMessage& M) {
  TRzCustomTabControl::Dispatch(M);
  // With a visible tab the page control keeps the focus. A page shown without one passes it to its
  // first control that can take it.
  if (!activePage_ || activePage_->TabVisible()) return;
  for (int i = 0; i < activePage_->ControlCount(); ++i)
    if (auto* w = dynamic_cast<TWinControl*>(activePage_->Controls(i)); w && w->CanFocus()) {
      w->SetFocus();
      return;
    }
}

// ---------------------------------------------------------------------------------
// Published

void TRzPageControl::Publish(TPublisher<TRzPageControl>& p) {
  using T = TRzCustomTabControl;
  using C = TRzPageControl;
  PublishAbout(p);
  p.Reference("ActivePage", &C::ActivePage, &C::SetActivePage);
  // When both pages are set, Loaded shows this one and not ActivePage.
  p.Reference("ActivePageDefault", &C::ActivePageDefault, &C::SetActivePageDefault);
  p.Prop("AlignTabs", &T::AlignTabs, &T::SetAlignTabs).Default(0);
  p.Prop("AllowTabDragging", &T::AllowTabDragging, &T::SetAllowTabDragging).Default(0);
  // A colour taken from the parent is not stored, so after loading it still follows the parent.
  // Color below is treated the same way.
  p.Prop("BackgroundColor", &T::BackgroundColor, &T::SetBackgroundColor)
      .Default(clBtnFace)
      .StoredUnlessDefault([](TObject* o) { return !static_cast<T*>(o)->ParentBackgroundColor(); });
  p.Prop("BoldCurrentTab", &T::BoldCurrentTab, &T::SetBoldCurrentTab).Default(0);
  p.Prop("ButtonColor", &T::ButtonColor, &T::SetButtonColor).Default(clBtnFace);
  p.Prop("Color", &TControl::Color, &TControl::SetColor).Default(clBtnFace).StoredUnlessDefault([](TObject* o) {
    return !static_cast<TControl*>(o)->ParentColor();
  });
  p.Prop("CutCornerSize", &T::CutCornerSize, &T::SetCutCornerSize).Default(6);
  p.Prop("DblClickUndocks", &C::DblClickUndocks, &C::SetDblClickUndocks).Default(1);
  p.Prop("DockSite", &TWinControl::DockSite, &TWinControl::SetDockSite).Default(0);
  p.Prop("DragKind", &TControl::DragKind, &TControl::SetDragKind).Default(dkDrag);
  p.Prop("DragIndicatorColor", &T::DragIndicatorColor, &T::SetDragIndicatorColor).Default(5263440);
  p.Prop("FlatColor", &T::FlatColor, &T::SetFlatColor).Default(clBtnShadow);
  p.Prop("FlatColorAdjustment", &T::FlatColorAdjustment, &T::SetFlatColorAdjustment).Default(0);
  p.Object("Font", &TControl::Font).Stored([](TObject* o) { return !static_cast<TControl*>(o)->ParentFont(); });
  p.Prop("HotTrack", &T::HotTrack, &T::SetHotTrack).Default(1);
  p.Prop("HotTrackColor", &T::HotTrackColor, &T::SetHotTrackColor).Default(1350640);
  p.Prop("HotTrackColorSource", &T::HotTrackColorSource, &T::SetHotTrackColorSource).Default(htcsTabColor);
  p.Prop("HotTrackColorType", &T::HotTrackColorType, &T::SetHotTrackColorType).Default(htctActual);
  p.Prop("HotTrackStyle", &T::HotTrackStyle, &T::SetHotTrackStyle).Default(htsTab);
  p.Prop("ImageAlignment", &T::ImageAlignment, &T::SetImageAlignment).Default(haCenter);
  p.Prop("ImageAlignmentVertical", &T::ImageAlignmentVertical, &T::SetImageAlignmentVertical).Default(vaCenter);
  p.Prop("ImageMargin", &T::ImageMargin, &T::SetImageMargin).Default(2);
  p.Prop("ImagePosition", &T::ImagePosition, &T::SetImagePosition).Default(ipLeft);
  p.Reference("Images", &T::Images, &T::SetImages);
  p.Prop("Margin", &T::Margin, &T::SetMargin).Default(0);
  p.Prop("MultiLine", &T::MultiLine, &T::SetMultiLine).Default(0);
  p.Prop("ParentBackgroundColor", &T::ParentBackgroundColor, &T::SetParentBackgroundColor).Default(1);
  p.Prop("ParentColor", &TControl::ParentColor, &TControl::SetParentColor).Default(1);
  p.Prop("ParentFont", &TControl::ParentFont, &TControl::SetParentFont).Default(1);
  p.Prop("RowIndent", &T::RowIndent, &T::SetRowIndent).Default(5);
  p.Prop("RowOverlap", &T::RowOverlap, &T::SetRowOverlap).Default(5);
  p.Prop("SaveResources", &C::SaveResources, &C::SetSaveResources).Default(0);
  p.Prop("ShowCardFrame", &T::ShowCardFrame, &T::SetShowCardFrame).Default(1);
  p.Prop("ShowCloseButton", &T::ShowCloseButton, &T::SetShowCloseButton).Default(0);
  p.Prop("ShowCloseButtonOnActiveTab", &T::ShowCloseButtonOnActiveTab, &T::SetShowCloseButtonOnActiveTab).Default(0);
  p.Prop("ShowFocusRect", &T::ShowFocusRect, &T::SetShowFocusRect).Default(1);
  p.Prop("ShowFullFrame", &T::ShowFullFrame, &T::SetShowFullFrame).Default(1);
  p.Prop("ShowMenuButton", &T::ShowMenuButton, &T::SetShowMenuButton).Default(0);
  p.Prop("ShowShadow", &T::ShowShadow, &T::SetShowShadow).Default(1);
  p.Prop("SoftCorners", &T::SoftCorners, &T::SetSoftCorners).Default(0);
  p.Prop("SortTabMenu", &T::SortTabMenu, &T::SetSortTabMenu).Default(1);
  // Published as an object without a setter, so its own properties are stored and the object
  // itself is not replaced. TextColors works the same way.
  p.Object("TabColors", &T::TabColors);
  p.Prop("TabHeight", &T::TabHeight, &T::SetTabHeight).Default(0);
  p.Prop("TabHints", &T::TabHints, &T::SetTabHints).Default(0);
  p.Prop("TabIndex", &T::TabIndex, &T::SetTabIndex).Default(-1);
  p.Prop("TabOrientation", &T::TabOrientation, &T::SetTabOrientation).Default(toTop);
  p.Prop("TabOverlap", &T::TabOverlap, &T::SetTabOverlap).Default(-1);
  p.Prop("TabSequence", &T::TabSequence, &T::SetTabSequence).Default(tsStandard);
  p.Prop("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop).Default(1);
  p.Prop("TabStyle", &T::TabStyle, &T::SetTabStyle).Default(tsSingleSlant);
  p.Prop("TabWidth", &T::TabWidth, &T::SetTabWidth).Default(0);
  p.Prop("TextAlignment", &T::TextAlignment, &T::SetTextAlignment).Default(haCenter);
  p.Prop("TextAlignmentVertical", &T::TextAlignmentVertical, &T::SetTextAlignmentVertical).Default(vaCenter);
  p.Object("TextColors", &T::TextColors);
  p.Prop("TextOrientation", &T::TextOrientation, &T::SetTextOrientation).Default(orHorizontal);
  p.Prop("Transparent", &T::Transparent, &T::SetTransparent).Default(0);
  p.Prop("UseColoredTabs", &T::UseColoredTabs, &T::SetUseColoredTabs).Default(0);
  p.Prop("UseGradients", &T::UseGradients, &T::SetUseGradients).Default(1);
  p.Event("OnAlignControls", &T::OnAlignControls);
  p.Event("OnChange", &T::OnChange);
  p.Event("OnChanging", &T::OnChanging);
  p.Event("OnDockDrop", &TWinControl::OnDockDrop);
  p.Event("OnDockOver", &TWinControl::OnDockOver);
  p.Event("OnEndDock", &TControl::OnEndDock);
  p.Event("OnGetSiteInfo", &TWinControl::OnGetSiteInfo);
  p.Event("OnStartDock", &TControl::OnStartDock);
  p.Event("OnUnDock", &TWinControl::OnUnDock);
  p.Event("OnClose", &T::OnClose);
  p.Event("OnGetTextColor", &T::OnGetTextColor);
  p.Event("OnPageChange", &T::OnPageChange);
  p.Event("OnPaintBackground", &T::OnPaintBackground);
  p.Event("OnPaintCardBackground", &T::OnPaintCardBackground);
  p.Event("OnPaintTabBackground", &T::OnPaintTabBackground);
  p.Event("OnScrolledTabs", &T::OnScrolledTabs);
  p.Event("OnTabClick", &T::OnTabClick);
  p.Event("OnTabDragging", &T::OnTabDragging);
  p.Event("OnTabOrderChange", &T::OnTabOrderChange);
}
