// Docking: controls dragged (DragKind dkDock) or placed (ManualDock) into dock sites, and
// floating in host forms of their own where no site takes them; the dock rectangle shows
// where a drop would put the control. A site with UseDockManager hands its clients to a
// dock manager: the default one, TDockTree, splits the site among them and gives each a
// grabber with a close button.
//
// The order of the events of one dock drag: OnStartDock (the client); for each move,
// OnGetSiteInfo of the sites under the mouse and OnDockOver of the one chosen (dsDragEnter,
// dsDragMove, dsDragLeave when the mouse leaves it); at the drop, OnUnDock of the site the
// client leaves, OnDockDrop of the site it enters, and OnEndDock (the client; Target is its
// new site or floating host, null when the drag was cancelled or refused, and for a form,
// which floats as itself).
#pragma once

#include "platform/vcl/dragwindow.h"
#include "platform/vcl/forms.h"

#include <vector>

class TDragDockObject : public TDragObject {
  BRI_CLASS(TDragDockObject, TDragObject)
 public:
  TDragDockObject() = default;
  explicit TDragDockObject(TControl* AControl);
  // Screen rectangle the control would take if dropped now.
  TRect DockRect;
  // The client beside which, and the side on which, a dock manager would put it.
  TAlign DropAlign = alNone;
  TControl* DropOnControl = nullptr;
  // No site takes the control: it would float at DockRect.
  bool Floating = true;
  // Where the control was taken, from the top-left of its floating rectangle.
  TPoint GrabOffset;
  // Width of the frame that shows DockRect: wider while floating.
  virtual int FrameWidth() { return Floating ? 4 : 2; }
  // DockRect for floating at a mouse point: the control's floating size, the grab point
  // under the mouse.
  virtual void AdjustDockRect(const TPoint& MousePos);
  TCursor GetDragCursor(bool Accepted, int X, int Y) override;
  TDragImageList* GetDragImages() override { return nullptr; }
};

// CM_DOCKCLIENT: WParam the drag object, LParam the mouse point in the site's client
// area. A site answers 0, or a negative value to refuse (OnDockDrop does not run then).
struct TCMDockClient : TMessage {
  TDragDockObject* DockSource() const { return reinterpret_cast<TDragDockObject*>(WParam); }
  TPoint MousePos() const { return TPoint(GET_X_LPARAM(LParam), GET_Y_LPARAM(LParam)); }
};
// CM_UNDOCKCLIENT: WParam the site the client goes to (null: it floats), LParam the client.
struct TCMUnDockClient : TMessage {
  TWinControl* NewTarget() const { return reinterpret_cast<TWinControl*>(WParam); }
  TControl* Client() const { return reinterpret_cast<TControl*>(LParam); }
};
// CM_DOCKNOTIFICATION: WParam the client, LParam what it received.
struct TDockNotifyRec {
  UINT ClientMsg = 0;
  WPARAM MsgWParam = 0;
  LPARAM MsgLParam = 0;
  LRESULT MsgResult = 0;
};
struct TCMDockNotification : TMessage {
  TControl* Client() const { return reinterpret_cast<TControl*>(WParam); }
  TDockNotifyRec* NotifyRec() const { return reinterpret_cast<TDockNotifyRec*>(LParam); }
};
// CM_FLOAT: LParam the drag object.
struct TCMFloat : TMessage {
  TDragDockObject* DockSource() const { return reinterpret_cast<TDragDockObject*>(LParam); }
};

// What a dock site asks of its dock manager. The site owns the manager.
class IDockManager {
 public:
  virtual ~IDockManager() = default;
  virtual void BeginUpdate() = 0;
  virtual void EndUpdate() = 0;
  // The client's rectangle in the site, grabber included.
  virtual void GetControlBounds(TControl* Control, TRect& CtlBounds) = 0;
  // Puts a client beside DropCtl on the side InsertAt (the whole site when it is the
  // first, or beside all the others without DropCtl).
  virtual void InsertControl(TControl* Control, TAlign InsertAt, TControl* DropCtl) = 0;
  virtual void RemoveControl(TControl* Control) = 0;
  // Where a drop at a point of the site's client area would put a client.
  virtual void GetDropPosition(const TPoint& SitePoint, TControl*& DropCtl, TAlign& DropAlign) = 0;
  // The screen rectangle a client would take beside DropCtl on the side DropAlign.
  virtual void PositionDockRect(TControl* Client, TControl* DropCtl, TAlign DropAlign, TRect& DockRect) = 0;
  virtual void PaintSite(HDC DC) = 0;
  // Lays the clients out again (also when nothing changed with Force).
  virtual void ResetBounds(bool Force) = 0;
  // The next inserted client takes the place of Control.
  virtual void SetReplacingControl(TControl* Control) = 0;
  // A mouse or cursor message of the site: true when the manager took it (grabbers,
  // close buttons and the splitters between clients).
  virtual bool SiteMessage(TMessage& Message) = 0;
};

// The layout of a managed site: a tree of zones. A leaf holds one client; an inner zone
// splits its rectangle among its children, side by side (doVertical: vertical split
// lines) or one above the other (doHorizontal: horizontal split lines), in proportion to
// their shares. Zones whose clients are all hidden take no room.
BRI_ENUM(TDockOrientation, doNoOrient, doHorizontal, doVertical)

struct TDockZone {
  TDockZone* Parent = nullptr;
  std::vector<TDockZone*> Children;
  TDockOrientation Orientation = doNoOrient;
  TControl* ChildControl = nullptr;
  double Share = 1.0;
  TRect Bounds;  // in the site's client area, grabber included
  bool Visible() const;
};

class TDockTree : public TObject, public IDockManager {
  BRI_CLASS(TDockTree, TObject)
 public:
  explicit TDockTree(TWinControl* DockSite);
  ~TDockTree() override;
  TWinControl* DockSite() const { return dockSite_; }

  void BeginUpdate() override { updateCount_.Begin(); }
  void EndUpdate() override;
  void GetControlBounds(TControl* Control, TRect& CtlBounds) override;
  void InsertControl(TControl* Control, TAlign InsertAt, TControl* DropCtl) override;
  void RemoveControl(TControl* Control) override;
  void GetDropPosition(const TPoint& SitePoint, TControl*& DropCtl, TAlign& DropAlign) override;
  void PositionDockRect(TControl* Client, TControl* DropCtl, TAlign DropAlign, TRect& DockRect) override;
  void PaintSite(HDC DC) override;
  void ResetBounds(bool Force) override;
  void SetReplacingControl(TControl* Control) override { replacing_ = Control; }
  bool SiteMessage(TMessage& Message) override;

  // A site aligned to the top or bottom edge puts its clients side by side with their
  // grabbers at their left; any other site stacks them with the grabbers on top.
  bool GrabbersAtLeft() const;
  virtual int GrabberSize() { return 12; }
  int SplitterSize() const { return 4; }
  // The grabber of a zone's rectangle, and its close button.
  TRect GrabberRect(const TRect& ZoneRect);
  virtual TRect CloseButtonRect(const TRect& ZoneRect);
  // The zone of a client; null when it is not in the tree.
  TDockZone* FindControlZone(TControl* Control) const;
  TDockZone* RootZone() const { return root_; }

 protected:
  // The client's rectangle inside its zone's: the zone less the grabber.
  virtual void AdjustDockRect(TControl* Control, TRect& ARect);
  // Draws the grabber of a client whose zone is ARect.
  virtual void PaintDockFrame(TCanvas* Canvas, TControl* Control, const TRect& ARect);
  // The close button hides the client.
  virtual void CloseClient(TControl* Control);

 private:
  TDockZone* LeafAt(const TPoint& P) const;
  void Layout(TDockZone* Zone, const TRect& R);
  void FreeZone(TDockZone* Zone);
  void Collapse(TDockZone* Zone);
  TRect SiteRect();
  // The splitter between two visible zones under a point: the zone after it, or null.
  TDockZone* SplitterAt(const TPoint& P) const;

  TWinControl* dockSite_;
  TDockZone* root_ = nullptr;
  TControl* replacing_ = nullptr;
  TUpdateCounter updateCount_;
  bool pendingReset_ = false;
  // A press on a close button, or a splitter being dragged.
  TControl* closePressed_ = nullptr;
  TDockZone* sizing_ = nullptr;
  TPoint sizeStart_;
  double sizeShares_[2] = {0, 0};
};

// The host form a control floats in: a tool window holding the control alone, captioned
// with its text, shown and hidden with it; dragging its caption drags the control (when
// the control docks by dragging), and it goes away once the control leaves.
class TCustomDockForm : public TCustomForm {
  BRI_CLASS(TCustomDockForm, TCustomForm)
 public:
  explicit TCustomDockForm(TComponent* AOwner);
  void Dispatch(TMessage& Message) override;
  static void Publish(TPublisher<TCustomDockForm>& p);

 protected:
  void DoAddDockClient(TControl* Client, const TRect& ARect) override;
  void DoRemoveDockClient(TControl* Client) override;
};

// The frame that shows the dock rectangle while dragging: a chequer of black and white
// pixels, the inside left clear.
class TDockRectWindow : public TDragFloatWindow {
  BRI_CLASS(TDockRectWindow, TDragFloatWindow)
 public:
  explicit TDockRectWindow(TComponent* AOwner);
  // Shows a frame of the given width around the screen rectangle.
  void ShowFrame(const TRect& R, int FrameWidth);

 protected:
  void Paint() override;

 private:
  int frameWidth_ = 0;
};

// The sites that take docking clients now, in the order they became sites.
const std::vector<TWinControl*>& DockSites();
// The site a dragged client would dock into at a screen point (GetSiteInfo of each site
// whose window is shown there; the front-most, innermost one wins), or null.
TWinControl* FindDockSite(TControl* Client, const TPoint& ScreenPos);
void RegisterDockingClasses();
