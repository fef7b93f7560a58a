/*
 * Turns the lookup grid into a popup window that reports the user's choices through two events.
 * The key and mouse handlers raise userAction_ around the inherited call, so KeyValueChanged can
 * tell a user's change from one made by code. MouseDown arms closeOnUp_, and MouseUp uses it up to
 * raise OnMouseCloseUp with true for accept or false for cancel. The Init and Done functions
 * register and withdraw the maker that supplies such grids.
 */
#include "grid/lookup/popupdatagrideh.h"

#include "grid/dbgrid/griddatalink.h"
#include "platform/core/owned.h"
#include "platform/vcl/vclmsg.h"
#include "platform/win/winuser.h"

#include <algorithm>

TPopupDataGridEh::TPopupDataGridEh(TComponent* AOwner) : TDBLookupGridEh(AOwner) {
  controlStyle_.Include(csNoDesignVisible);
  controlStyle_.Include(csReplicatable);
  SetPopupMode(true);
  sizeGrip_ = new TSizeGripEh(this);
  sizeGrip_->SetParent(this);
  sizeGrip_->SetTriangleShape(true);
  SetShowHint(true);
}

TPopupDataGridEh::~TPopupDataGridEh() { BeforeDestructionOnce(); }

void TPopupDataGridEh::CreateParams(TCreateParams& Params) {
  TDBLookupGridEh::CreateParams(Params);
  // WS_CHILD has to go because Windows does not allow it together with WS_POPUP. ExStyle is
  // assigned rather than extended, so no extended style set by the base survives.
  Params.Style = (Params.Style & ~static_cast<DWORD>(WS_CHILD)) | WS_POPUP | WS_CLIPCHILDREN;
  if (!Ctl3D()) Params.Style |= WS_BORDER;
  Params.ExStyle = WS_EX_TOOLWINDOW;
  Params.WindowClass.style |= CS_SAVEBITS | CS_HREDRAW;
}

void TPopupDataGridEh::DrawFlatBorder() {
  if (!Ctl3D() || !HandleAllocated()) return;
  HDC dc = GetWindowDC(Handle());
  RECT wr;
  GetWindowRect(Handle(), &wr);
  // A window DC has its origin at the window's own corner, so the screen rectangle is moved to
  // 0,0.
  RECT r(0, 0, wr.Right - wr.Left, wr.Bottom - wr.Top);
  DrawEdge(dc, &r, BDR_RAISEDOUTER, BF_RECT);
  ReleaseDC(Handle(), dc);
}

void TPopupDataGridEh::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_MOUSEACTIVATE: Message.Result = MA_NOACTIVATE; return;
    case WM_ERASEBKGND: Message.Result = 1; return;
    case WM_SIZE:
      TDBLookupGridEh::Dispatch(Message);
      if (sizeGrip_) sizeGrip_->SnapToCorner();
      // Every WM_SIZE counts, also one caused by code; SetResized(false) clears the flag again.
      resized_ = true;
      return;
    case WM_WINDOWPOSCHANGING: {
      auto* wp = reinterpret_cast<WINDOWPOS*>(Message.LParam);
      const TComponentState st = ComponentState();
      // cx and cy carry a size only without SWP_NOSIZE. The floor keeps room for a scroll bar each
      // way.
      if (wp && !(wp->flags & SWP_NOSIZE) && !st.Contains(csReading) && !st.Contains(csDestroying)) {
        wp->cx = std::max(wp->cx, GetSystemMetrics(SM_CXVSCROLL));
        wp->cy = std::max(wp->cy, GetSystemMetrics(SM_CYVSCROLL));
      }
      break;
    }
    case WM_DROPDOWNSIDE_EH:
      if (sizeGrip_) sizeGrip_->MirrorCorner(static_cast<int>(Message.WParam & 0xFF));
      return;
    case CM_CTL3DCHANGED:
      TDBLookupGridEh::Dispatch(Message);
      // CreateParams chooses the border from Ctl3D, so an existing window must be made anew.
      if (HandleAllocated()) RecreateWnd();
      return;
    default: break;
  }
  TDBLookupGridEh::Dispatch(Message);
}

void TPopupDataGridEh::KeyDown(Word& Key, TShiftState Shift) {
  userAction_ = true;
  auto done = Finally([this] { userAction_ = false; });
  TDBLookupGridEh::KeyDown(Key, Shift);
}

void TPopupDataGridEh::KeyValueChanged() {
  TDBLookupGridEh::KeyValueChanged();
  if (userAction_ && OnUserKeyValueChange) OnUserKeyValueChange(this);
}

void TPopupDataGridEh::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  userAction_ = true;
  closeOnUp_ = true;
  auto done = Finally([this] { userAction_ = false; });
  TDBLookupGridEh::MouseDown(Button, Shift, X, Y);
}

void TPopupDataGridEh::MouseMove(TShiftState Shift, int X, int Y) {
  userAction_ = true;
  auto done = Finally([this] { userAction_ = false; });
  TDBLookupGridEh::MouseMove(Shift, X, Y);
  // Without a button held, the chosen row follows the pointer.
  const bool buttons = Shift.Contains(ssLeft) || Shift.Contains(ssRight) || Shift.Contains(ssMiddle);
  if (!buttons && !DataLink()->ReadOnly() && GridState() == gsNormal) SelectRowAt(X, Y);
}

void TPopupDataGridEh::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // Read before the inherited call, which may change the state: a release that ends anything but
  // gsNormal must not close the list.
  const TGridStateEh before = GridState();
  TDBLookupGridEh::MouseUp(Button, Shift, X, Y);
  if (before != gsNormal || !closeOnUp_) return;
  closeOnUp_ = false;
  if (!PtInRect(TRect(0, 0, Width(), Height()), TPoint(X, Y))) {
    if (OnMouseCloseUp) OnMouseCloseUp(this, false);
    return;
  }
  const TGridCoord cell = CellAtClientPoint(X, Y);
  const int top = GetTopDataOffset();
  // With IndicatorOffset 1, top 2 and 10 grid rows, data cells have X from 1 and Y from 2 to 9,
  // and the special row is Y 1. A release elsewhere inside the window leaves the list open.
  const bool onData = cell.X >= IndicatorOffset() && cell.Y >= top && cell.Y < TCustomGridEh::RowCount();
  const bool onSpec = SpecRow()->Visible() && cell.Y == top - 1 && cell.X >= IndicatorOffset();
  if ((onData || onSpec) && OnMouseCloseUp) OnMouseCloseUp(this, true);
}

// ---------------------------------------------------------------------------------
// The unit

namespace {

int unitCounter = 0;

IPopupDataGridEh* MakePopupDataGrid(TColumnEh*) {
  auto* g = new TPopupDataGridEh(nullptr);
  g->SetName("DataList");
  return g;
}

}  // namespace

void InitDBLookupGridsEhUnit() {
  // Calls are counted: the first Init registers, and the Done that brings the count back to zero
  // withdraws.
  if (unitCounter++ != 0) return;
  RegisterPopupDataGridMaker(&MakePopupDataGrid);
  RegisterDBLookupGridsEhClasses();
}

void DoneDBLookupGridsEhUnit() {
  if (unitCounter == 0 || --unitCounter != 0) return;
  // A different maker registered in the meantime stays in place.
  if (PopupDataGridMaker() == &MakePopupDataGrid) RegisterPopupDataGridMaker(nullptr);
}
