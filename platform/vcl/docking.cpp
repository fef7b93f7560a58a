// Dock sites and their clients: docking into a site, floating in a host form, the
// notifications between them and the messages a site answers.
#include "platform/vcl/docking.h"

#include "platform/core/owned.h"
#include "platform/core/sysutils.h"
#include "platform/win/winuser.h"

#include <algorithm>

namespace {

// A static inside a function is built at the first call, so the list exists even when other static
// initialisation asks for it first.
std::vector<TWinControl*>& Sites() {
  static std::vector<TWinControl*> sites;
  return sites;
}

TWalkGuard& SiteWalks() {
  static TWalkGuard guard;
  return guard;
}

// The guard is told while the site is still in the list, so a walk in progress, as in
// FindDockSite, can take account of the loss. A site that is not in the list changes nothing in
// it.
void LeaveSites(TWinControl* Site) {
  auto& sites = Sites();
  SiteWalks().Left(sites, Site);
  sites.erase(std::remove(sites.begin(), sites.end(), Site), sites.end());
}

// The client rectangle starts at (0, 0), so its right and bottom are also its width and height.
TRect ScreenClientRect(TWinControl* Site) {
  const TRect c = Site->ClientRect();
  const TPoint o = Site->ClientToScreen(TPoint(0, 0));
  return TRect(o.X, o.Y, o.X + c.Right, o.Y + c.Bottom);
}

// The place of a window's top-level window in the z-order (0 is the front).
int ZIndex(HWND h) {
  HWND root = GetAncestor(h, GA_ROOT);
  int i = 0;
  for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT), ++i)
    if (w == root) return i;
  // A window that is not found gets the number of windows counted, which places it behind all of
  // them.
  return i;
}

// The control itself counts: a control without a parent has depth 1, a null pointer 0.
int Depth(TControl* c) {
  int d = 0;
  for (; c; c = c->Parent()) ++d;
  return d;
}

}  // namespace

const std::vector<TWinControl*>& DockSites() { return Sites(); }

// Works in two passes. The first asks each visible site whether it takes the client at this point,
// the second picks the front one, and the deepest within it. Returns null when no site takes the
// client, which the drag treats as floating.
TWinControl* FindDockSite(TControl* Client, const TPoint& ScreenPos) {
  auto* clientWin = dynamic_cast<TWinControl*>(Client);
  // A site's OnGetSiteInfo may free sites, those that took the client among them.
  struct TTaker {
    size_t Index;
    int Z, Depth;
  };
  // Takers are kept by their index in the walk rather than by pointer, so the second pass can see
  // that a site has gone since it answered.
  std::vector<TTaker> takers;
  TListWalk<std::vector<TWinControl*>> sites(SiteWalks(), Sites());
  for (size_t i = 0; i < sites.Count(); ++i) {
    TWinControl* site = sites[i];
    if (!site || !site->DockSite() || !site->HandleAllocated() || !IsWindowVisible(site->Handle())) continue;
    // A control never docks into itself or into one of its own children.
    if (site == Client || (clientWin && clientWin->ContainsControl(site))) continue;
    RECT wr;
    GetWindowRect(site->Handle(), &wr);
    // The site's window rectangle is only the starting value: GetSiteInfo may widen or shrink it,
    // so the mouse is tested against it afterwards.
    TRect influence(wr.Left, wr.Top, wr.Right, wr.Bottom);
    bool canDock = true;
    site->GetSiteInfo(Client, influence, ScreenPos, canDock);
    // The entry is read again because the handler just called may have freed this very site.
    if (!sites[i] || !canDock || !PtInRect(influence, ScreenPos)) continue;
    takers.push_back({i, ZIndex(site->Handle()), Depth(site)});
  }
  TWinControl* best = nullptr;
  int bestZ = 0, bestDepth = 0;
  for (const TTaker& t : takers) {
    if (!sites[t.Index]) continue;
    // With a panel at Z 0, depth 2, a page on it at Z 0, depth 3, and a site in another form at Z
    // 4, depth 9, the page wins: depth counts only within the same top-level window. On a full tie
    // the earlier site stays.
    if (!best || t.Z < bestZ || (t.Z == bestZ && t.Depth > bestDepth)) {
      best = sites[t.Index];
      bestZ = t.Z;
      bestDepth = t.Depth;
    }
  }
  return best;
}

// ---------------------------------------------------------------------------------
// TDragDockObject

TDragDockObject::TDragDockObject(TControl* AControl) { Control = AControl; }

void TDragDockObject::AdjustDockRect(const TPoint& MousePos) {
  // Without a control the rectangle keeps its present size and only moves.
  const int w = Control ? Control->UndockWidth() : DockRect.Width();
  const int h = Control ? Control->UndockHeight() : DockRect.Height();
  // A grab outside the control (on its grabber) holds it by its nearest edge.
  const TPoint tl(MousePos.X - std::clamp(GrabOffset.X, 0, std::max(0, w - 1)),
                  MousePos.Y - std::clamp(GrabOffset.Y, 0, std::max(0, h - 1)));
  // With a width of 100, the mouse at X 500 and a grab offset of 130, the offset is clamped to 99
  // and the rectangle runs from 401 to 501, so the mouse stays inside it.
  DockRect = TRect(tl.X, tl.Y, tl.X + w, tl.Y + h);
}

TCursor TDragDockObject::GetDragCursor(bool, int, int) { return crDefault; }

// ---------------------------------------------------------------------------------
// TControl: the client's side

void TControl::SetHostDockSite(TWinControl* Value) {
  // Both ways first ask the present host through DoUnDock where one must be left, so the
  // assignment may have no effect.
  if (Value) ManualDock(Value);
  else ManualFloat(BoundsRect());
}

// A form floats when it has no parent; any other control floats when its host is a
// TCustomDockForm.
bool TControl::Floating() {
  if (dynamic_cast<TCustomForm*>(this)) return Parent() == nullptr;
  return Is<TCustomDockForm>(hostDockSite_);
}

TClass TControl::FloatingDockSiteClass() {
  return floatingDockSiteClass_ ? floatingDockSiteClass_ : TCustomDockForm::StaticClass();
}

// An undock size of zero or less means not set, and the present size is used.
int TControl::UndockWidth() { return undockWidth_ > 0 ? undockWidth_ : Width(); }
int TControl::UndockHeight() { return undockHeight_ > 0 ? undockHeight_ : Height(); }

void TControl::DoStartDock(TDragDockObject*& DragObject) {
  if (OnStartDock) OnStartDock(this, DragObject);
}

void TControl::DoEndDock(TObject* Target, int X, int Y) {
  if (OnEndDock) OnEndDock(this, Target, X, Y);
}

// Moves the control between hosts, with null for none; ARect is in screen coordinates. No
// permission is asked here: callers that need the old host's consent call DoUnDock first.
void TControl::Dock(TWinControl* NewDockSite, const TRect& ARect) {
  TWinControl* old = hostDockSite_;
  if (old == NewDockSite) {
    TRect r = ARect;
    // Docking again into the same site only changes the bounds. A managed site skips this, since
    // CMDockClient then hands the control to the manager to be placed.
    if (NewDockSite && !(NewDockSite->UseDockManager() && NewDockSite->DockManager())) DoDock(NewDockSite, r);
    return;
  }
  // The size it floats at is the size it had before it first docked.
  if (!old && undockWidth_ <= 0) {
    // A control 200 wide that is docked into a site and stretched to 600 still has an UndockWidth
    // of 200.
    undockWidth_ = Width();
    undockHeight_ = Height();
  }
  controlState_.Include(csDocking);
  auto done = Finally([this] { controlState_.Exclude(csDocking); });
  hostDockSite_ = NewDockSite;
  {
    // A site that fails to take the control leaves it where it was.
    auto undo = OnFailure([&] { hostDockSite_ = old; });
    if (NewDockSite) NewDockSite->AddDockClient(this, ARect);
  }
  // The old host lets go only after the new one has taken the control, so a failure above leaves
  // the old host's list of clients as it was.
  if (old) old->RemoveDockClient(this);
}

void TControl::DoDock(TWinControl* NewDockSite, TRect& ARect) {
  if (!NewDockSite) {
    SetParent(nullptr);
    SetBounds(ARect.Left, ARect.Top, ARect.Width(), ARect.Height());
    return;
  }
  // Bounds are relative to the parent, so the parent is changed before they are set.
  if (Parent() != NewDockSite) SetParent(NewDockSite);
  const TPoint tl = NewDockSite->ScreenToClient(TPoint(ARect.Left, ARect.Top));
  SetBounds(tl.X, tl.Y, ARect.Width(), ARect.Height());
}

// Docks without a mouse by building the drag object a drop would carry. DropControl and
// ControlSide tell a dock manager where to put the control; a site without a manager ignores them
// in its layout.
bool TControl::ManualDock(TWinControl* NewDockSite, TControl* DropControl, TAlign ControlSide) {
  if (!NewDockSite) {
    // Without a site the control floats where it stands now, at its undock size.
    const TPoint o = Parent() ? Parent()->ClientToScreen(TPoint(Left(), Top())) : TPoint(Left(), Top());
    return ManualFloat(TRect(o.X, o.Y, o.X + UndockWidth(), o.Y + UndockHeight()));
  }
  // The object lives on the stack, so handlers may use it only until this call returns.
  TDragDockObject obj(this);
  obj.Floating = false;
  obj.DropOnControl = DropControl;
  obj.DropAlign = ControlSide;
  if (NewDockSite->UseDockManager() && NewDockSite->DockManager())
    NewDockSite->DockManager()->PositionDockRect(this, DropControl, ControlSide, obj.DockRect);
  else obj.DockRect = ScreenClientRect(NewDockSite);
  TWinControl* old = hostDockSite_;
  if (old && old != NewDockSite && !old->DoUnDock(NewDockSite, this)) return false;
  const TRect r = obj.DockRect;
  // There is no mouse position, so the centre of the target rectangle stands for it. The message
  // carries both coordinates as 16-bit halves.
  const TPoint centre = NewDockSite->ScreenToClient(TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
  NewDockSite->Perform(CM_DOCKCLIENT, reinterpret_cast<WPARAM>(&obj), MAKELPARAM(centre.X, centre.Y));
  // Success is judged by where the control ended up, not by the result of the message.
  return hostDockSite_ == NewDockSite;
}

bool TControl::ManualFloat(const TRect& ScreenPos) {
  TWinControl* old = hostDockSite_;
  // A control that already floats in its own host only moves with it, so the host is not asked to
  // give it up.
  const bool alone = Floating() && !Is<TCustomForm>(this);
  if (old && !alone && !old->DoUnDock(nullptr, this)) return false;
  FloatAt(ScreenPos);
  return true;
}

void TControl::FloatAt(const TRect& ScreenPos) {
  // A form floats as itself.
  if (dynamic_cast<TCustomForm*>(this)) {
    // Leaving a host this way does not change the parent, because Dock calls no DoDock for a null
    // site that differs from the old one. The parent is therefore cleared separately.
    Dock(nullptr, ScreenPos);
    if (Parent()) SetParent(nullptr);
    SetBounds(ScreenPos.Left, ScreenPos.Top, ScreenPos.Width(), ScreenPos.Height());
    Show();
    return;
  }
  auto* host = dynamic_cast<TCustomForm*>(hostDockSite_);
  // A control that already floats keeps its host, which is only resized and moved; otherwise a new
  // one is made.
  if (!host || !Floating()) {
    TClass cls = FloatingDockSiteClass();
    TObject* made = cls->NewInstance(Application);
    // The class can be chosen per control, so the made object is checked to be a form and freed
    // before the exception if it is not.
    host = dynamic_cast<TCustomForm*>(made);
    if (!host) {
      FreeObject(made);
      throw EInvalidOperation(Format("%s cannot hold a floating control", {cls->Name}));
    }
    // The host stays hidden until it has its place and its client.
    host->SetVisible(false);
    host->SetCaption(GetText());
  }
  // The host's client area is the rectangle the control floats at.
  host->HandleNeeded();
  host->SetClientSize(ScreenPos.Width(), ScreenPos.Height());
  const TPoint o = host->ClientOrigin();
  // Converts the wanted client position into a window position. With the host's left at 100 and
  // its client origin at 108 the border takes 8, so a control wanted at 300 puts the host at 292.
  host->SetBounds(ScreenPos.Left - (o.X - host->Left()), ScreenPos.Top - (o.Y - host->Top()), host->Width(),
                  host->Height());
  // The origin is read again after the move, so the control is docked at the place the client area
  // really has.
  const TPoint moved = host->ClientOrigin();
  if (hostDockSite_ != host)
    Dock(host, TRect(moved.X, moved.Y, moved.X + ScreenPos.Width(), moved.Y + ScreenPos.Height()));
  // A hidden control leaves its host as it is, so a new host does not appear empty.
  if (Visible()) host->Show();
}

void TControl::CMFloat(TMessage& Message) {
  auto& m = static_cast<TCMFloat&>(Message);
  if (TDragDockObject* src = m.DockSource()) FloatAt(src->DockRect);
}

// The record is on the stack and reaches the host by pointer, so the host must be done with it
// when Perform returns.
void TControl::SendDockNotification(UINT Msg, WPARAM WParam, LPARAM LParam) {
  if (!hostDockSite_) return;
  TDockNotifyRec rec;
  rec.ClientMsg = Msg;
  rec.MsgWParam = WParam;
  rec.MsgLParam = LParam;
  hostDockSite_->Perform(CM_DOCKNOTIFICATION, reinterpret_cast<WPARAM>(this), reinterpret_cast<LPARAM>(&rec));
}

// ---------------------------------------------------------------------------------
// TWinControl: the site's side

void TWinControl::SetDockSite(bool Value) {
  if (dockSite_ == Value) return;
  dockSite_ = Value;
  // Leaving first and then joining keeps each site in the list at most once.
  LeaveSites(this);
  if (Value) Sites().push_back(this);
  UpdateDockManager();
}

void TWinControl::SetUseDockManager(bool Value) {
  if (useDockManager_ == Value) return;
  useDockManager_ = Value;
  UpdateDockManager();
}

// Only creates a manager, and only for a site that wants one and has none. Turning DockSite or
// UseDockManager off keeps the existing manager, which is why other methods test useDockManager_
// as well as the pointer.
void TWinControl::UpdateDockManager() {
  if (!dockSite_ || !useDockManager_ || dockManager_ || ComponentState().Contains(csDestroying)) return;
  dockManager_ = CreateDockManager();
  // The clients that docked before the manager came are laid out by it now.
  if (dockManager_)
    for (TControl* c : dockClients_) dockManager_->InsertControl(c, alNone, nullptr);
}

void TWinControl::SetDockManager(IDockManager* Value) {
  if (dockManager_ == Value) return;
  // The site owns its manager. The interface pointer is cast to the object behind it so that it
  // can be freed.
  if (dockManager_) FreeObject(dynamic_cast<TObject*>(dockManager_));
  dockManager_ = Value;
}

IDockManager* TWinControl::CreateDockManager() {
  if (dockManager_ || !dockSite_ || !useDockManager_) return dockManager_;
  return new TDockTree(this);
}

int TWinControl::VisibleDockClientCount() const {
  return static_cast<int>(
      std::count_if(dockClients_.begin(), dockClients_.end(), [](TControl* c) { return c->Visible(); }));
}

// The client is listed before it is placed, so code called by DoAddDockClient already finds it
// among the clients. On failure it is taken out again, but only if this call added it.
void TWinControl::AddDockClient(TControl* Client, const TRect& ARect) {
  const bool added = std::find(dockClients_.begin(), dockClients_.end(), Client) == dockClients_.end();
  if (added) dockClients_.push_back(Client);
  auto undo = OnFailure([&] {
    if (added) dockClients_.erase(std::remove(dockClients_.begin(), dockClients_.end(), Client), dockClients_.end());
  });
  DoAddDockClient(Client, ARect);
}

// The parent is left alone here: a new site has already taken the control over in DoDock, and
// FloatAt clears a form's parent itself.
void TWinControl::RemoveDockClient(TControl* Client) {
  dockClients_.erase(std::remove(dockClients_.begin(), dockClients_.end(), Client), dockClients_.end());
  if (dockManager_ && useDockManager_) dockManager_->RemoveControl(Client);
  DoRemoveDockClient(Client);
  if (HandleAllocated()) Invalidate();
}

void TWinControl::DoAddDockClient(TControl* Client, const TRect& ARect) {
  // DoDock may change its rectangle, so it gets a copy.
  TRect r = ARect;
  Client->DoDock(this, r);
}

void TWinControl::DoRemoveDockClient(TControl*) {}

void TWinControl::PositionDockRect(TDragDockObject* Source) {
  if (dockManager_ && useDockManager_) {
    dockManager_->PositionDockRect(Source->Control, Source->DropOnControl, Source->DropAlign, Source->DockRect);
    return;
  }
  Source->DockRect = ScreenClientRect(this);
}

// The steps depend on each other: the manager finds the drop place, PositionDockRect turns it into
// a rectangle, and the handler comes last so that it can still change the rectangle or refuse.
void TWinControl::DockOver(TDragDockObject* Source, int X, int Y, TDragState State, bool& Accept) {
  if (dockManager_ && useDockManager_) {
    TControl* drop = nullptr;
    TAlign align = alNone;
    dockManager_->GetDropPosition(TPoint(X, Y), drop, align);
    // The dragged control cannot be its own neighbour, so a drop on itself is passed on as a drop
    // on no control.
    Source->DropOnControl = drop == Source->Control ? nullptr : drop;
    Source->DropAlign = align;
  }
  PositionDockRect(Source);
  DoDockOver(Source, X, Y, State, Accept);
}

void TWinControl::DoDockOver(TDragDockObject* Source, int X, int Y, TDragState State, bool& Accept) {
  if (OnDockOver) OnDockOver(this, Source, X, Y, State, Accept);
}

void TWinControl::GetSiteInfo(TControl* Client, TRect& InfluenceRect, TPoint MousePos, bool& CanDock) {
  if (OnGetSiteInfo) OnGetSiteInfo(this, Client, InfluenceRect, MousePos, CanDock);
}

void TWinControl::DockDrop(TDragDockObject* Source, int X, int Y) {
  const LRESULT r = Perform(CM_DOCKCLIENT, reinterpret_cast<WPARAM>(Source), MAKELPARAM(X, Y));
  // A negative result of CM_DOCKCLIENT suppresses the event; CMDockClient itself answers 0.
  if (r >= 0 && OnDockDrop) OnDockDrop(this, Source, X, Y);
}

// Asks for leave and announces the move, but removes nothing: the client leaves the list when Dock
// calls RemoveDockClient. A refusal sends no message.
bool TWinControl::DoUnDock(TWinControl* NewTarget, TControl* Client) {
  bool allow = true;
  if (OnUnDock) OnUnDock(this, Client, NewTarget, allow);
  if (allow) Perform(CM_UNDOCKCLIENT, reinterpret_cast<WPARAM>(NewTarget), reinterpret_cast<LPARAM>(Client));
  return allow;
}

void TWinControl::CMDockClient(TMessage& Message) {
  auto& m = static_cast<TCMDockClient&>(Message);
  TDragDockObject* src = m.DockSource();
  Message.Result = 0;
  if (!src || !src->Control) return;
  TControl* client = src->Control;
  const bool managed = dockManager_ && useDockManager_;
  // Holds back the manager's layout while the client arrives and is inserted; the matching
  // EndUpdate also runs when docking throws.
  if (managed) dockManager_->BeginUpdate();
  auto done = Finally([&] {
    // The manager may have been removed by a handler in the meantime, so the pointer is tested
    // again.
    if (managed && dockManager_) dockManager_->EndUpdate();
  });
  client->Dock(this, src->DockRect);
  // InsertControl comes after Dock, when the client is already listed by the site, and is skipped
  // if the client went elsewhere.
  if (managed && client->HostDockSite() == this)
    dockManager_->InsertControl(client, src->DropAlign, src->DropOnControl);
}

void TWinControl::CMUnDockClient(TMessage& Message) { Message.Result = 0; }

void TWinControl::CMDockNotification(TMessage& Message) {
  auto& m = static_cast<TCMDockNotification&>(Message);
  TDockNotifyRec* rec = m.NotifyRec();
  if (!rec || !dockManager_ || !useDockManager_) return;
  // A client shown or hidden takes or gives back its room; a new text is a new grabber.
  if (rec->ClientMsg == CM_VISIBLECHANGED) dockManager_->ResetBounds(true);
  if (HandleAllocated()) Invalidate();
}

// Cuts the ties without the usual notices: the clients forget the site directly, with no DoUnDock
// or RemoveDockClient. Leaving the list first means FindDockSite no longer offers the site.
void TWinControl::ReleaseDocking() {
  LeaveSites(this);
  for (TControl* c : std::vector<TControl*>(dockClients_)) c->hostDockSite_ = nullptr;
  dockClients_.clear();
  SetDockManager(nullptr);
}

void TWinControl::PaintDockSite(HDC DC) {
  if (dockManager_ && useDockManager_) dockManager_->PaintSite(DC);
}

bool TWinControl::DockManagerMessage(TMessage& Message) {
  if (!dockManager_ || !useDockManager_) return false;
  const UINT msg = Message.Msg;
  // The manager sees the mouse messages and WM_SETCURSOR, but not the wheel: WM_MOUSEMOVE goes to
  // it, while WM_MOUSEWHEEL and WM_PAINT return false at once.
  if ((msg < WM_MOUSEFIRST || msg > WM_MOUSELAST || msg == WM_MOUSEWHEEL) && msg != WM_SETCURSOR) return false;
  return dockManager_->SiteMessage(Message);
}

// ---------------------------------------------------------------------------------
// The floating host form

TCustomDockForm::TCustomDockForm(TComponent* AOwner) : TCustomForm(AOwner) {
  SetBorderStyle(bsSizeToolWin);
  SetVisible(false);
}

void TCustomDockForm::Publish(TPublisher<TCustomDockForm>& p) {
  // The declared default must stay equal to the style the constructor sets.
  p.Prop("BorderStyle", &TCustomForm::BorderStyle, &TCustomForm::SetBorderStyle).Default(bsSizeToolWin);
}

void TCustomDockForm::DoAddDockClient(TControl* Client, const TRect& ARect) {
  TCustomForm::DoAddDockClient(Client, ARect);
  // The client fills the host, so resizing the host resizes the control.
  Client->SetAlign(alClient);
}

void TCustomDockForm::DoRemoveDockClient(TControl* Client) {
  TCustomForm::DoRemoveDockClient(Client);
  // Takes back only the alignment the host gave; any other value was set elsewhere and stays.
  if (Client->Align() == alClient) Client->SetAlign(alNone);
  // A host with clients left stays open, and one already being destroyed must not be released
  // again.
  if (DockClientCount() > 0 || ComponentState().Contains(csDestroying)) return;
  // Nothing left to hold: the host goes once the message that moved the client is done.
  Hide();
  Release();
}

// Keeps the host in step with its clients: its caption follows a client's new text, and it is
// visible while at least one client is. These notices still go on to the base class, where a dock
// manager can react.
void TCustomDockForm::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case CM_DOCKNOTIFICATION: {
      auto& m = static_cast<TCMDockNotification&>(M);
      TDockNotifyRec* rec = m.NotifyRec();
      if (rec && rec->ClientMsg == WM_SETTEXT) {
        const char* text = reinterpret_cast<const char*>(rec->MsgLParam);
        SetCaption(text ? text : "");
      } else if (rec && rec->ClientMsg == CM_VISIBLECHANGED) {
        SetVisible(VisibleDockClientCount() > 0);
      }
      TCustomForm::Dispatch(M);
      return;
    }
    case WM_NCLBUTTONDOWN:
      // The caption drags the control, which may dock somewhere or float elsewhere.
      if (M.WParam == HTCAPTION && DockClientCount() == 1 && DockClients(0)->DragKind() == dkDock) {
        // Returning without the base class keeps the system from starting its own window move.
        // With two or more clients the caption moves the host as usual.
        DockClients(0)->BeginDrag(false);
        return;
      }
      break;
  }
  TCustomForm::Dispatch(M);
}

// ---------------------------------------------------------------------------------
// The dock rectangle

TDockRectWindow::TDockRectWindow(TComponent* AOwner) : TDragFloatWindow(AOwner) { SetMouseThrough(true); }

void TDockRectWindow::ShowFrame(const TRect& R, int FrameWidth) {
  // A plain move keeps the region, which is relative to the window, so it is rebuilt only when the
  // size or the frame width changes.
  const bool resized = R.Width() != Width() || R.Height() != Height() || FrameWidth != frameWidth_;
  frameWidth_ = FrameWidth;
  ShowAtScreenRect(R);
  if (!resized) return;
  // Only the frame belongs to the window: the inside shows what lies under it.
  HRGN outer = CreateRectRgn(0, 0, R.Width(), R.Height());
  // The limits keep the hole from turning inside out: at width 6 and frame 4 its right edge would
  // be 2, but becomes 4, so the hole is empty and the whole window is frame.
  HRGN inner = CreateRectRgn(FrameWidth, FrameWidth, std::max(FrameWidth, R.Width() - FrameWidth),
                             std::max(FrameWidth, R.Height() - FrameWidth));
  CombineRgn(outer, outer, inner, RGN_DIFF);
  DeleteObject(inner);
  // The system owns the outer region from here on, so only the inner one is deleted.
  SetWindowRgn(Handle(), outer, TRUE);
  Invalidate();
}

void TDockRectWindow::Paint() {
  // The classic half-tone frame: black and white pixels in turn.
  const TRect r = ClientRect();
  auto put = [&](int x, int y) { Canvas()->SetPixels(x, y, ((x + y) & 1) ? clWhite : clBlack); };
  for (int y = 0; y < r.Bottom; ++y) {
    // Rows in the top and bottom bands are painted across; the others get only their two side
    // strips.
    if (y < frameWidth_ || y >= r.Bottom - frameWidth_) {
      for (int x = 0; x < r.Right; ++x) put(x, y);
      continue;
    }
    for (int x = 0; x < std::min(frameWidth_, r.Right); ++x) put(x, y);
    // Starting no earlier than frameWidth_ avoids painting pixels twice: at width 6 and frame 4
    // the left strip covers 0 to 3 and the right one 4 and 5.
    for (int x = std::max(frameWidth_, r.Right - frameWidth_); x < r.Right; ++x) put(x, y);
  }
}

void RegisterDockingClasses() { RegisterClasses({TCustomDockForm::StaticClass()}); }
