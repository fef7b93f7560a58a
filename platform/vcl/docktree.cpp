// The default dock manager: the site split among its clients, a grabber with a close
// button for each, splitters between them.
#include "platform/vcl/docking.h"

#include "platform/core/owned.h"
#include "platform/gdi/gdi.h"
#include "platform/win/winuser.h"

#include <algorithm>
#include <cmath>

// Keeps the clients of one dock site in a tree of zones and turns that tree into control bounds,
// grabbers and splitters. Inserting and removing clients reshapes the tree and ends in
// ResetBounds, whose Layout pass computes Bounds from the shares; painting, hit tests and drop
// positions then read the stored Bounds. The site passes its mouse messages to SiteMessage, which
// resizes neighbours by changing their shares, or drags, floats or closes a client. While an
// update is locked the layout is put off, so Bounds can lag behind the tree until the lock ends.
bool TDockZone::Visible() const {
  if (ChildControl) return ChildControl->Visible();
  return std::any_of(Children.begin(), Children.end(), [](TDockZone* z) { return z->Visible(); });
}

namespace {

// Whatever is not left or right counts as horizontal, so InsertControl first reduces the alignment
// to one of the four sides.
TDockOrientation OrientationOf(TAlign A) { return A == alLeft || A == alRight ? doVertical : doHorizontal; }
bool Before(TAlign A) { return A == alLeft || A == alTop; }

// The visible children of a zone.
std::vector<TDockZone*> Shown(const TDockZone* Z) {
  // The order of Children is kept, so two neighbours in the result are the two sides of one
  // splitter, even with hidden zones between them.
  std::vector<TDockZone*> v;
  for (TDockZone* c : Z->Children)
    if (c->Visible()) v.push_back(c);
  return v;
}

}  // namespace

TDockTree::TDockTree(TWinControl* DockSite) : dockSite_(DockSite) {}

// The tree owns its zones but not the controls in them: only zones are deleted here.
TDockTree::~TDockTree() { FreeZone(root_); }

void TDockTree::FreeZone(TDockZone* Zone) {
  if (!Zone) return;
  for (TDockZone* c : Zone->Children) FreeZone(c);
  delete Zone;
}

bool TDockTree::GrabbersAtLeft() const { return dockSite_->Align() == alTop || dockSite_->Align() == alBottom; }

// The layout runs once, when the last nested update ends, and only if a ResetBounds came in while
// locked.
void TDockTree::EndUpdate() {
  updateCount_.End();
  if (!updateCount_.Locked() && pendingReset_) ResetBounds(true);
}

TDockZone* TDockTree::FindControlZone(TControl* Control) const {
  std::vector<TDockZone*> todo;
  if (root_) todo.push_back(root_);
  while (!todo.empty()) {
    TDockZone* z = todo.back();
    todo.pop_back();
    if (z->ChildControl == Control) return z;
    todo.insert(todo.end(), z->Children.begin(), z->Children.end());
  }
  return nullptr;
}

void TDockTree::GetControlBounds(TControl* Control, TRect& CtlBounds) {
  TDockZone* z = FindControlZone(Control);
  CtlBounds = z ? z->Bounds : TRect();
}

void TDockTree::InsertControl(TControl* Control, TAlign InsertAt, TControl* DropCtl) {
  if (!Control) return;
  // Taking the client out first keeps it to one zone. It must happen before the target is looked
  // up, because the removal can delete an inner zone; a client dropped on itself then finds no
  // target and goes beside the root.
  if (FindControlZone(Control)) RemoveControl(Control);
  auto* leaf = new TDockZone;
  leaf->ChildControl = Control;
  // A client that replaces another takes its zone.
  if (replacing_) {
    TDockZone* old = FindControlZone(replacing_);
    // The request serves one insertion, even when the control to replace is no longer in the tree.
    replacing_ = nullptr;
    if (old) {
      // The zone keeps its place and share, so the other clients do not move. The old control has
      // no zone from here on, and a later RemoveControl for it does nothing.
      old->ChildControl = Control;
      delete leaf;
      ResetBounds(true);
      return;
    }
  }
  if (!root_) {
    root_ = leaf;
    ResetBounds(true);
    return;
  }
  // Alignments that name no side, such as alClient, put the client at the end of the site's
  // natural direction.
  if (InsertAt != alLeft && InsertAt != alRight && InsertAt != alTop && InsertAt != alBottom)
    InsertAt = GrabbersAtLeft() ? alRight : alBottom;
  const TDockOrientation orientation = OrientationOf(InsertAt);
  TDockZone* target = DropCtl ? FindControlZone(DropCtl) : nullptr;
  if (!target) target = root_;
  TDockZone* parent = target->Parent;
  if (parent && parent->Orientation == orientation) {
    // Beside the drop zone in its row or column, sharing the drop zone's room.
    auto it = std::find(parent->Children.begin(), parent->Children.end(), target);
    // Halving leaves the parent's sum unchanged: shares 1 and 1, with the second as target, become
    // 1, 0.5 and 0.5, so the first zone gives up room only for the new splitter.
    leaf->Share = target->Share / 2;
    target->Share /= 2;
    leaf->Parent = parent;
    parent->Children.insert(Before(InsertAt) ? it : it + 1, leaf);
  } else if (!target->ChildControl && target->Orientation == orientation) {
    // A row or column of the same kind: one more member, as large as the average.
    double sum = 0;
    for (TDockZone* c : target->Children) sum += c->Share;
    // Shares 1 and 0.5 give the newcomer 0.75, a third of the new sum of 2.25; the others shrink
    // in proportion.
    leaf->Share = target->Children.empty() ? 1.0 : sum / static_cast<double>(target->Children.size());
    leaf->Parent = target;
    if (Before(InsertAt)) target->Children.insert(target->Children.begin(), leaf);
    else target->Children.push_back(leaf);
  } else {
    // The drop zone splits in two.
    auto* split = new TDockZone;
    split->Orientation = orientation;
    // The new zone inherits the target's share and its slot in the parent, so the surrounding
    // layout stays as it was. The share has to be copied before it is reset to 1.0 for the even
    // split below.
    split->Share = target->Share;
    split->Parent = parent;
    if (parent) *std::find(parent->Children.begin(), parent->Children.end(), target) = split;
    else root_ = split;
    target->Parent = split;
    leaf->Parent = split;
    target->Share = leaf->Share = 1.0;
    if (Before(InsertAt)) split->Children = {leaf, target};
    else split->Children = {target, leaf};
  }
  ResetBounds(true);
}

void TDockTree::RemoveControl(TControl* Control) {
  TDockZone* z = FindControlZone(Control);
  if (!z) return;
  if (closePressed_ == Control) closePressed_ = nullptr;
  // Any removal ends a splitter drag, since sizing_ may point to the removed zone or to one that
  // Collapse deletes.
  sizing_ = nullptr;
  TDockZone* parent = z->Parent;
  if (!parent) {
    root_ = nullptr;
  } else {
    parent->Children.erase(std::find(parent->Children.begin(), parent->Children.end(), z));
    // Collapse may delete parent, so it is not used after this call.
    Collapse(parent);
  }
  delete z;
  ResetBounds(true);
}

// A zone left with one child gives way to it.
void TDockTree::Collapse(TDockZone* Zone) {
  // The remaining child takes over the zone's share, parent and slot, so its neighbours keep their
  // proportions. With two or more children nothing changes.
  if (Zone->Children.size() != 1) return;
  TDockZone* only = Zone->Children.front();
  only->Share = Zone->Share;
  only->Parent = Zone->Parent;
  if (Zone->Parent) *std::find(Zone->Parent->Children.begin(), Zone->Parent->Children.end(), Zone) = only;
  else root_ = only;
  Zone->Children.clear();
  delete Zone;
}

// Layout and the drop preview both start from this rectangle, so they agree on the room the site
// offers.
TRect TDockTree::SiteRect() {
  TRect r = dockSite_->ClientRect();
  dockSite_->AdjustClientRect(r);
  return r;
}

void TDockTree::ResetBounds(bool Force) {
  // A locked call is only remembered; EndUpdate then repeats it with Force, whatever was passed
  // here.
  if (updateCount_.Locked()) {
    pendingReset_ = true;
    return;
  }
  pendingReset_ = false;
  // Without Force, a site still loading is left alone.
  if (!root_ || (!Force && dockSite_->ComponentState().Contains(csLoading))) return;
  Layout(root_, SiteRect());
  if (dockSite_->HandleAllocated()) dockSite_->Invalidate();
}

// Hidden children are passed over and keep their old Bounds, which is why painting and hit tests
// check visibility before using them.
void TDockTree::Layout(TDockZone* Zone, const TRect& R) {
  Zone->Bounds = R;
  if (Zone->ChildControl) {
    if (!Zone->ChildControl->Visible()) return;
    TRect r = R;
    AdjustDockRect(Zone->ChildControl, r);
    // A zone smaller than its grabber leaves a negative size, which is raised to zero.
    Zone->ChildControl->SetBounds(r.Left, r.Top, std::max(0, r.Width()), std::max(0, r.Height()));
    return;
  }
  const std::vector<TDockZone*> shown = Shown(Zone);
  if (shown.empty()) return;
  const bool sideBySide = Zone->Orientation == doVertical;
  // The room shared out excludes the splitters: a width of 204 with two visible zones leaves 200,
  // so equal shares give 0 to 100 and 104 to 204.
  const int extent = (sideBySide ? R.Width() : R.Height()) - SplitterSize() * static_cast<int>(shown.size() - 1);
  double sum = 0;
  for (TDockZone* c : shown) sum += c->Share;
  int pos = sideBySide ? R.Left : R.Top;
  double acc = 0;
  for (size_t i = 0; i < shown.size(); ++i) {
    // Each end is computed from the running sum of shares, so rounding errors do not add up: three
    // equal shares of 100 end at 33, 67 and 100, before splitters are added.
    acc += shown[i]->Share;
    // The last one takes what rounding left over.
    const int end = (sideBySide ? R.Left : R.Top) + static_cast<int>(std::lround(extent * acc / sum)) +
                    SplitterSize() * static_cast<int>(i);
    const int stop = i + 1 == shown.size() ? (sideBySide ? R.Right : R.Bottom) : end;
    Layout(shown[i], sideBySide ? TRect(pos, R.Top, stop, R.Bottom) : TRect(R.Left, pos, R.Right, stop));
    pos = stop + SplitterSize();
  }
}

TRect TDockTree::GrabberRect(const TRect& Z) {
  if (GrabbersAtLeft()) return TRect(Z.Left, Z.Top, Z.Left + GrabberSize(), Z.Bottom);
  return TRect(Z.Left, Z.Top, Z.Right, Z.Top + GrabberSize());
}

TRect TDockTree::CloseButtonRect(const TRect& Z) {
  // The button sits one pixel inside the grabber: a size of 12 gives a 10 by 10 square, at the top
  // of a left grabber or the right end of a top one.
  const int g = GrabberSize();
  if (GrabbersAtLeft()) return TRect(Z.Left + 1, Z.Top + 1, Z.Left + g - 1, Z.Top + g - 1);
  return TRect(Z.Right - g + 1, Z.Top + 1, Z.Right - 1, Z.Top + g - 1);
}

// This must take off the same strip that GrabberRect returns, or the client would cover its own
// grabber.
void TDockTree::AdjustDockRect(TControl*, TRect& ARect) {
  if (GrabbersAtLeft()) ARect.Left += GrabberSize();
  else ARect.Top += GrabberSize();
}

void TDockTree::PaintSite(HDC DC) {
  if (!root_) return;
  auto canvas = MakeOwned<TCanvas>();
  PaintOnCanvas(canvas.get(), DC, [&] {
    std::vector<TDockZone*> todo{root_};
    while (!todo.empty()) {
      TDockZone* z = todo.back();
      todo.pop_back();
      // A hidden zone is dropped with its whole subtree.
      if (!z->Visible()) continue;
      if (z->ChildControl) PaintDockFrame(canvas.get(), z->ChildControl, z->Bounds);
      todo.insert(todo.end(), z->Children.begin(), z->Children.end());
    }
  });
}

void TDockTree::PaintDockFrame(TCanvas* Canvas, TControl*, const TRect& ARect) {
  // Two raised bars along the grabber and the caption's close button at its end.
  const TRect g = GrabberRect(ARect);
  const TRect close = CloseButtonRect(ARect);
  HDC dc = Canvas->Handle();
  for (int bar = 0; bar < 2; ++bar) {
    RECT r;
    if (GrabbersAtLeft()) r = RECT(g.Left + 3 + 3 * bar, close.Bottom + 2, g.Left + 6 + 3 * bar, g.Bottom - 2);
    else r = RECT(g.Left + 2, g.Top + 3 + 3 * bar, close.Left - 2, g.Top + 6 + 3 * bar);
    // In a zone too small for the bars the rectangle turns empty or inverted, and only the button
    // is drawn.
    if (r.Right > r.Left && r.Bottom > r.Top) DrawEdge(dc, &r, BDR_RAISEDINNER, BF_RECT);
  }
  RECT c = close;
  DrawFrameControl(dc, &c, DFC_CAPTION, DFCS_CAPTIONCLOSE | (closePressed_ ? DFCS_PUSHED : 0));
}

// Closing a client does not itself remove its zone: a control that is merely hidden keeps its
// place and share for when it is shown again.
void TDockTree::CloseClient(TControl* Control) {
  if (auto* f = dynamic_cast<TCustomForm*>(Control)) f->Close();
  else Control->SetVisible(false);
}

// A point on a splitter lies in an inner zone but in none of its children, so the result is null
// there, as it is outside the tree.
TDockZone* TDockTree::LeafAt(const TPoint& P) const {
  std::vector<TDockZone*> todo;
  if (root_) todo.push_back(root_);
  while (!todo.empty()) {
    TDockZone* z = todo.back();
    todo.pop_back();
    if (!z->Visible() || !PtInRect(z->Bounds, P)) continue;
    if (z->ChildControl) return z;
    todo.insert(todo.end(), z->Children.begin(), z->Children.end());
  }
  return nullptr;
}

TDockZone* TDockTree::SplitterAt(const TPoint& P) const {
  std::vector<TDockZone*> todo;
  if (root_) todo.push_back(root_);
  while (!todo.empty()) {
    TDockZone* z = todo.back();
    todo.pop_back();
    if (z->ChildControl || !PtInRect(z->Bounds, P)) continue;
    const std::vector<TDockZone*> shown = Shown(z);
    // Starting at 1 means the zone returned has a visible neighbour before it, which the press
    // handler in SiteMessage relies on.
    for (size_t i = 1; i < shown.size(); ++i) {
      const TRect& a = shown[i - 1]->Bounds;
      const TRect& b = shown[i]->Bounds;
      const TRect gap = z->Orientation == doVertical ? TRect(a.Right, z->Bounds.Top, b.Left, z->Bounds.Bottom)
                                                     : TRect(z->Bounds.Left, a.Bottom, z->Bounds.Right, b.Top);
      if (PtInRect(gap, P)) return shown[i];
    }
    todo.insert(todo.end(), shown.begin(), shown.end());
  }
  return nullptr;
}

void TDockTree::GetDropPosition(const TPoint& SitePoint, TControl*& DropCtl, TAlign& DropAlign) {
  TDockZone* z = LeafAt(SitePoint);
  if (!z) {
    DropCtl = nullptr;
    // Off any client, the drop goes to the end of the site, or takes all of it when nothing is
    // visible.
    DropAlign = root_ && root_->Visible() ? (GrabbersAtLeft() ? alRight : alBottom) : alClient;
    return;
  }
  // The side of the zone nearest the point.
  const TRect& b = z->Bounds;
  const int left = SitePoint.X - b.Left, right = b.Right - SitePoint.X, top = SitePoint.Y - b.Top,
            bottom = b.Bottom - SitePoint.Y;
  // In a zone of 200 by 100, the point 30 from the left and 40 from the top has distances 30, 170,
  // 40 and 60, so the result is alLeft. Ties go to left, then right, then top.
  const int nearest = std::min({left, right, top, bottom});
  DropCtl = z->ChildControl;
  DropAlign = nearest == left ? alLeft : nearest == right ? alRight : nearest == top ? alTop : alBottom;
}

void TDockTree::PositionDockRect(TControl*, TControl* DropCtl, TAlign DropAlign, TRect& DockRect) {
  TDockZone* z = DropCtl ? FindControlZone(DropCtl) : nullptr;
  // A hidden or unknown drop zone falls back to the whole site.
  TRect r = z && z->Visible() ? z->Bounds : SiteRect();
  // Beside everything, or beside the drop zone: half of it, on the side asked.
  if (z || (root_ && root_->Visible())) {
    switch (DropAlign) {
      case alLeft: r.Right = r.Left + r.Width() / 2; break;
      case alRight: r.Left = r.Right - r.Width() / 2; break;
      case alTop: r.Bottom = r.Top + r.Height() / 2; break;
      case alBottom: r.Top = r.Bottom - r.Height() / 2; break;
      default: break;
    }
  }
  const TPoint o = dockSite_->ClientToScreen(TPoint(0, 0));
  DockRect = TRect(r.Left + o.X, r.Top + o.Y, r.Right + o.X, r.Bottom + o.Y);
}

bool TDockTree::SiteMessage(TMessage& Message) {
  auto point = [&] { return TPoint(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)); };
  switch (Message.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      const TPoint p = point();
      // Splitters are tested before grabbers. The capture taken below keeps moves and the release
      // coming to the site when the mouse leaves it.
      if (TDockZone* s = SplitterAt(p)) {
        TDockZone* parent = s->Parent;
        const std::vector<TDockZone*> shown = Shown(parent);
        auto it = std::find(shown.begin(), shown.end(), s);
        sizing_ = s;
        sizeStart_ = p;
        sizeShares_[0] = (*(it - 1))->Share;
        sizeShares_[1] = s->Share;
        SetCapture(dockSite_->Handle());
        return true;
      }
      TDockZone* z = LeafAt(p);
      // A press outside the grabbers is left to the site.
      if (!z || !PtInRect(GrabberRect(z->Bounds), p)) return false;
      TControl* client = z->ChildControl;
      if (PtInRect(CloseButtonRect(z->Bounds), p)) {
        closePressed_ = client;
        SetCapture(dockSite_->Handle());
        dockSite_->Invalidate();
        return true;
      }
      // A double click on the grabber floats the client; a press drags it.
      if (Message.Msg == WM_LBUTTONDBLCLK) {
        const TPoint o = client->ClientToScreen(TPoint(0, 0));
        client->ManualFloat(TRect(o.X, o.Y, o.X + client->UndockWidth(), o.Y + client->UndockHeight()));
      } else {
        Application->BeginDock(client, false, -1);
      }
      return true;
    }
    case WM_MOUSEMOVE: {
      if (!sizing_) return closePressed_ != nullptr;
      TDockZone* parent = sizing_->Parent;
      const std::vector<TDockZone*> shown = Shown(parent);
      auto it = std::find(shown.begin(), shown.end(), sizing_);
      // The zone may have been hidden since the press, or have lost its visible neighbour; the
      // move is then taken without effect.
      if (it == shown.end() || it == shown.begin()) return true;
      TDockZone* before = *(it - 1);
      const bool sideBySide = parent->Orientation == doVertical;
      // The two zones beside the splitter trade room; neither goes below a grabber's size.
      const TRect pair(before->Bounds.Left, before->Bounds.Top, sizing_->Bounds.Right, sizing_->Bounds.Bottom);
      const int span = (sideBySide ? pair.Width() : pair.Height()) - SplitterSize();
      if (span <= 0) return true;
      const int first = sideBySide ? before->Bounds.Width() : before->Bounds.Height();
      const TPoint p = point();
      const int moved = sideBySide ? p.X - sizeStart_.X : p.Y - sizeStart_.Y;
      const int wanted = std::clamp(first + moved, std::min(GrabberSize(), span), std::max(0, span - GrabberSize()));
      const double total = before->Share + sizing_->Share;
      // The pair's total stays the same, so other zones keep their room: two zones of 100 with
      // shares 1 and 1, moved by 30, give 130 of 200, hence shares 1.3 and 0.7.
      before->Share = total * wanted / span;
      sizing_->Share = total - before->Share;
      // The next move measures from the new Bounds, so the start point has to advance too.
      sizeStart_ = p;
      ResetBounds(true);
      dockSite_->Update();
      return true;
    }
    case WM_LBUTTONUP: {
      if (sizing_) {
        sizing_ = nullptr;
        ReleaseCapture();
        return true;
      }
      if (!closePressed_) return false;
      TControl* client = closePressed_;
      closePressed_ = nullptr;
      ReleaseCapture();
      dockSite_->Invalidate();
      TDockZone* z = FindControlZone(client);
      // The client closes only if the button is released over its close button; releasing
      // elsewhere cancels.
      if (z && PtInRect(CloseButtonRect(z->Bounds), point())) CloseClient(client);
      return true;
    }
    case WM_SETCURSOR: {
      POINT sp;
      // WM_SETCURSOR carries no mouse position in its parameters, so it is asked for. During a
      // drag the split cursor stays even off the splitter.
      GetCursorPos(&sp);
      const TPoint p = dockSite_->ScreenToClient(TPoint(sp.X, sp.Y));
      TDockZone* s = sizing_ ? sizing_ : SplitterAt(p);
      if (!s) return false;
      ::SetCursor(Screen->Cursors(s->Parent->Orientation == doVertical ? crHSplit : crVSplit));
      Message.Result = 1;
      return true;
    }
  }
  return false;
}
