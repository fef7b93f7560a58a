// The page control as a dock site: every docked control gets a page of its own.
#include "framed/rztabs.h"

#include "platform/core/owned.h"
#include "platform/vcl/docking.h"
#include "platform/vcl/forms.h"
#include "platform/win/winuser.h"

#include <utility>

// Lets controls be docked into the page control, giving a docked control a page of its own.
// Docking makes the page and marks it in newDockSheet_, so that DoAddDockClient can parent the
// control there. Later text and visibility notices from the control are carried over to its tab.
// Undocking takes two steps in a fixed order: CMUnDockClient notes the page in undockingPage_,
// then DoRemoveDockClient frees it. A press on a tab starts dragging the control behind it.
TRzTabSheet* TRzPageControl::PageOfDockClient(TControl* Client) {
  if (!Client || Client->HostDockSite() != this) return nullptr;
  auto* page = dynamic_cast<TRzTabSheet*>(Client->Parent());
  return page && page->PageControl() == this ? page : nullptr;
}

void TRzPageControl::CMDockClient(TMessage& M) {
  auto& m = static_cast<TCMDockClient&>(M);
  M.Result = 0;
  TDragDockObject* src = m.DockSource();
  if (!src || !src->Control) return;
  TControl* client = src->Control;
  auto page = MakeOwned<TRzTabSheet>(this);
  newDockSheet_ = page.get();
  // Cleared on every way out, so that a later DoAddDockClient falls back to the inherited
  // handling.
  auto forget = Finally([this] { newDockSheet_ = nullptr; });
  if (auto* form = dynamic_cast<TCustomForm*>(client)) page->SetCaption(form->Caption());
  page->SetPageControl(this);
  // A failed dock frees the page made for it (the owned pointer still holds it).
  client->Dock(this, src->DockRect);
  TRzTabSheet* made = page.release();
  made->SetTabVisible(client->Visible());
  if (client->Visible()) SetActivePage(made);
  client->SetAlign(alClient);
}

void TRzPageControl::DoAddDockClient(TControl* Client, const TRect& ARect) {
  if (newDockSheet_) Client->SetParent(newDockSheet_);
  else TRzCustomTabControl::DoAddDockClient(Client, ARect);
}

void TRzPageControl::DockOver(TDragDockObject* Source, int X, int Y, TDragState State, bool& Accept) {
  RECT r;
  GetWindowRect(Handle(), &r);
  // The dock outline covers the whole window, as a docked control takes a page and not a part of
  // the site.
  Source->DockRect = TRect(r.Left, r.Top, r.Right, r.Bottom);
  DoDockOver(Source, X, Y, State, Accept);
}

void TRzPageControl::GetSiteInfo(TControl* Client, TRect& InfluenceRect, TPoint MousePos, bool& CanDock) {
  // A control already on one of the pages cannot dock here again.
  if (PageOfDockClient(Client)) CanDock = false;
  TRzCustomTabControl::GetSiteInfo(Client, InfluenceRect, MousePos, CanDock);
}

void TRzPageControl::CMDockNotification(TMessage& M) {
  auto& m = static_cast<TCMDockNotification&>(M);
  TDockNotifyRec* rec = m.NotifyRec();
  if (TRzTabSheet* page = rec ? PageOfDockClient(m.Client()) : nullptr) {
    if (rec->ClientMsg == WM_SETTEXT) {
      // The tab shows the text up to its first line break.
      const char* text = reinterpret_cast<const char*>(rec->MsgLParam);
      AnsiString s = text ? text : "";
      const size_t end = s.find_first_of("\r\n");
      if (end != AnsiString::npos) s.resize(end);
      page->SetCaption(s);
    } else if (rec->ClientMsg == CM_VISIBLECHANGED) {
      page->SetTabVisible(rec->MsgWParam != 0);
    }
  }
  TRzCustomTabControl::Dispatch(M);
}

void TRzPageControl::CMUnDockClient(TMessage& M) {
  auto& m = static_cast<TCMUnDockClient&>(M);
  M.Result = 0;
  // Noted now because PageOfDockClient goes by the host site and the parent, both of which
  // undocking changes.
  undockingPage_ = PageOfDockClient(m.Client());
  if (m.Client()) m.Client()->SetAlign(alNone);
}

void TRzPageControl::DoRemoveDockClient(TControl* Client) {
  TRzCustomTabControl::DoRemoveDockClient(Client);
  // Read and cleared in one step, so a later removal cannot free the same page again.
  TRzTabSheet* page = std::exchange(undockingPage_, nullptr);
  if (!page || ComponentState().Contains(csDestroying)) return;
  // The emptied page goes; the next page with a tab takes its place.
  if (page == ActivePage()) SelectNextPage(true);
  page->Free();
}

TControl* TRzPageControl::DockClientOfTab(int X, int Y) {
  if (!DockSite()) return nullptr;
  TRzTabSheet* page = PageForTabIndex(TabAtPos(X, Y));
  if (!page || page->ControlCount() == 0) return nullptr;
  TControl* first = page->Controls(0);
  // A control put on the page without docking has another host site and gives null.
  return first->HostDockSite() == this ? first : nullptr;
}

void TRzPageControl::WMLButtonDown(TMessage& M) {
  auto& mouse = static_cast<TWMMouse&>(M);
  TControl* client = DockClientOfTab(mouse.XPos(), mouse.YPos());
  TRzCustomTabControl::Dispatch(M);
  if (!client) return;
  if (M.Msg == WM_LBUTTONDBLCLK) {
    // A null target makes the control float.
    if (dblClickUndocks_) client->ManualDock(nullptr);
  } else {
    // With false the drag starts only once the mouse has moved a little, so a plain click still
    // just selects the tab.
    client->BeginDrag(false);
  }
}
