// Canvases of controls, custom and graphic controls, the mouse, hidden notification
// windows and the registration of the control classes.
#include "platform/core/sysutils.h"
#include "platform/gdi/gdi.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/docking.h"
#include "platform/vcl/forms.h"
#include "platform/win/winuser.h"

#include <array>
#include <optional>
#include <unordered_map>
#include <utility>

TMouse* Mouse = nullptr;

// ---------------------------------------------------------------------------------
// TControlCanvas

TControlCanvas::~TControlCanvas() { FreeHandle(); }

void TControlCanvas::SetControl(TControl* c) {
  if (control_ == c) return;
  FreeHandle();
  control_ = c;
}

void TControlCanvas::FreeHandle() {
  if (dc_) {
    SetHandle(nullptr);
    ReleaseDC(window_, dc_);
    dc_ = nullptr;
    window_ = nullptr;
  }
}

void TControlCanvas::CreateHandle() {
  if (!control_) return;
  auto* w = dynamic_cast<TWinControl*>(control_);
  HWND h = nullptr;
  if (w) h = w->Handle();
  else if (control_->Parent()) h = control_->Parent()->Handle();
  if (!h) return;
  // A canvas lent to a paint (PaintOnCanvas) comes back without a handle while it still
  // holds the DC it got before: a windowed control's serves again while its window has
  // it, any other is released. Dropped, one was lost for every measure between two
  // paints, a search-box key each.
  if (dc_ && w && window_ == h && WindowFromDC(dc_) == h) {
    SetHandle(dc_);
    UpdateTextFlags();
    return;
  }
  if (dc_) ReleaseDC(window_, dc_);
  dc_ = GetDCEx(h, nullptr, DCX_CACHE | DCX_CLIPSIBLINGS);
  window_ = h;
  if (!w) {
    // A graphic control draws in its own coordinates, clipped to its bounds.
    SetViewportOrgEx(dc_, control_->Left(), control_->Top(), nullptr);
    IntersectClipRect(dc_, 0, 0, control_->Width(), control_->Height());
  }
  SetHandle(dc_);
  UpdateTextFlags();
}

void TControlCanvas::UpdateTextFlags() {
  if (!control_) return;
  int flags = TextFlags() & ~ETO_RTLREADING;
  if (control_->UseRightToLeftReading()) flags |= ETO_RTLREADING;
  SetTextFlags(flags);
}

// ---------------------------------------------------------------------------------
// TCustomControl and TGraphicControl

TCustomControl::TCustomControl(TComponent* AOwner) : TWinControl(AOwner) { canvas_.reset(MakeControlCanvas()); }

TCustomControl::~TCustomControl() { BeforeDestructionOnce(); }

void PaintOnCanvas(TCanvas* Canvas, HDC DC, const std::function<void()>& Paint, TComponent* Owner) {
  std::optional<TGoneWatch> alive;
  if (Owner) alive.emplace(Owner->WalkGuard());
  Canvas->Lock();
  Canvas->SetHandle(DC);
  auto done = Finally([&] {
    if (alive && alive->Gone()) return;
    Canvas->SetHandle(nullptr);
    Canvas->Unlock();
  });
  Paint();
}

void TWinControl::CustomPaintHandler(TWMPaint& M) {
  struct Flag {
    TControlState& s;
    explicit Flag(TControlState& st) : s(st) { s.Include(csCustomPaint); }
    ~Flag() { s.Exclude(csCustomPaint); }
  } flag(controlState_);
  TWinControl::WMPaint(M);
}

void TCustomControl::PaintWindow(HDC DC) {
  PaintOnCanvas(canvas_.get(), DC, [this] {
    static_cast<TControlCanvas*>(canvas_.get())->UpdateTextFlags();
    Paint();
  });
}

// A custom control paints itself (Paint) even without children.
void TCustomControl::WMPaint(TWMPaint& M) { CustomPaintHandler(M); }

void TCustomControl::Dispatch(TMessage& M) {
  if (M.Msg == WM_PAINT) WMPaint(static_cast<TWMPaint&>(M));
  else TWinControl::Dispatch(M);
}

TGraphicControl::TGraphicControl(TComponent* AOwner) : TControl(AOwner) { canvas_.reset(MakeControlCanvas()); }

TGraphicControl::~TGraphicControl() { BeforeDestructionOnce(); }

void TGraphicControl::Dispatch(TMessage& M) {
  if (M.Msg == WM_PAINT) {
    WMPaint(static_cast<TWMPaint&>(M));
    return;
  }
  TControl::Dispatch(M);
}

void TGraphicControl::WMPaint(TWMPaint& M) {
  // Its OnPaint may free it, canvas and all.
  if (M.DC())
    PaintOnCanvas(
        canvas_.get(), M.DC(), [this] { Paint(); }, this);
}

// ---------------------------------------------------------------------------------
// Mirroring

void TWinControl::FlipChildren(bool AllLevels) {
  if (controls_.empty()) return;
  DisableAlign();
  TGoneWatch alive(WalkGuard());
  auto done = Finally([&] {
    if (!alive.Gone()) EnableAlign();
  });
  DoFlipChildren();
  if (!AllLevels || alive.Gone()) return;
  WalkNotified(WalkGuard(), controls_, [](TControl* c) {
    if (auto* w = dynamic_cast<TWinControl*>(c)) w->FlipChildren(true);
  });
}

void TWinControl::DoFlipChildren() {
  const int width = ClientWidth();
  // A child's handlers (its alignment, its new bounds) may free children.
  if (!WalkNotified(WalkGuard(), controls_, [&](TControl* c) {
        TGoneWatch alive(c->WalkGuard());
        const TAnchors a = c->Anchors();
        if (c->Align() == alLeft) c->SetAlign(alRight);
        else if (c->Align() == alRight) c->SetAlign(alLeft);
        else if (a.Contains(akLeft) != a.Contains(akRight))
          c->SetAnchors(a.Contains(akLeft) ? a - akLeft + akRight : a - akRight + akLeft);
        if (!alive.Gone()) c->SetBounds(width - c->Left() - c->Width(), c->Top(), c->Width(), c->Height());
      }))
    return;
  realignPending_ = true;
}

// ---------------------------------------------------------------------------------
// TMouse

HWND TMouse::Capture() { return ::GetCapture(); }

void TMouse::SetCapture(HWND h) {
  if (h) ::SetCapture(h);
  else ReleaseCapture();
}

TPoint TMouse::CursorPos() {
  POINT p;
  GetCursorPos(&p);
  return p;
}

void TMouse::SetCursorPos(const TPoint& p) { ::SetCursorPos(p.X, p.Y); }

int TMouse::WheelScrollLines() {
  UINT lines = 3;
  SystemParametersInfoA(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
  return static_cast<int>(lines);
}

// ---------------------------------------------------------------------------------
// Hidden windows for components without one

namespace {

const char kUtilWindowClass[] = "TPUtilWindow";

std::unordered_map<HWND, TWndMethod>& UtilMethods() {
  static std::unordered_map<HWND, TWndMethod> m;
  return m;
}

// Runs a window's method; an error it raises is the application's to report. The
// method is a copy: it may free its own window or procedure.
LRESULT RunWndMethod(TWndMethod Method, UINT msg, WPARAM wParam, LPARAM lParam) {
  TMessage m = MakeMessage(msg, wParam, lParam);
  try {
    Method(m);
  } catch (EAbort&) {
  } catch (Exception& e) {
    if (Application) Application->HandleException(nullptr, &e);
  }
  return m.Result;
}

LRESULT UtilWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto it = UtilMethods().find(hwnd);
  if (it == UtilMethods().end() || !it->second) return DefWindowProcA(hwnd, msg, wParam, lParam);
  return RunWndMethod(it->second, msg, wParam, lParam);
}

}  // namespace

HWND AllocateHWnd(TWndMethod Method) {
  WNDCLASSA wc{};
  if (!GetClassInfoA(nullptr, kUtilWindowClass, &wc)) {
    wc.lpfnWndProc = UtilWndProc;
    wc.lpszClassName = kUtilWindowClass;
    RegisterClassA(&wc);
  }
  HWND h =
      CreateWindowExA(WS_EX_TOOLWINDOW, kUtilWindowClass, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  if (h) UtilMethods()[h] = std::move(Method);
  return h;
}

void DeallocateHWnd(HWND Wnd) {
  UtilMethods().erase(Wnd);
  DestroyWindow(Wnd);
}

// ---------------------------------------------------------------------------------
// Window procedures bound to methods: a fixed pool of procedures, one slot each.

namespace {

constexpr size_t kInstanceSlots = 256;

std::vector<TWndMethod>& InstanceMethods() {
  static std::vector<TWndMethod> m(kInstanceSlots);
  return m;
}

template <size_t I>
LRESULT InstanceProc(HWND, UINT msg, WPARAM wParam, LPARAM lParam) {
  const TWndMethod& method = InstanceMethods()[I];
  return method ? RunWndMethod(method, msg, wParam, lParam) : 0;
}

template <size_t... I>
constexpr std::array<WNDPROC, sizeof...(I)> InstanceProcs(std::index_sequence<I...>) {
  return {&InstanceProc<I>...};
}

constexpr std::array<WNDPROC, kInstanceSlots> kInstanceProcs =
    InstanceProcs(std::make_index_sequence<kInstanceSlots>());

}  // namespace

WNDPROC MakeObjectInstance(TWndMethod Method) {
  auto& methods = InstanceMethods();
  for (size_t i = 0; i < kInstanceSlots; ++i)
    if (!methods[i]) {
      methods[i] = std::move(Method);
      return kInstanceProcs[i];
    }
  throw EOutOfResources("Out of system resources");
}

void FreeObjectInstance(WNDPROC ObjectInstance) {
  for (size_t i = 0; i < kInstanceSlots; ++i)
    if (kInstanceProcs[i] == ObjectInstance) InstanceMethods()[i] = nullptr;
}

void RegisterControlClasses() {
  RegisterClasses({TControl::StaticClass(), TWinControl::StaticClass(), TCustomControl::StaticClass(),
                   TGraphicControl::StaticClass(), TForm::StaticClass()});
  RegisterDockingClasses();
}
