// State, handles, window classes, errors and the small geometry helpers.
#include "platform/win/internal.h"

#include "platform/core/sysutils.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <thread>

namespace wm {

namespace {

// Shows nothing; waits on a condition so that posts from other threads end the wait.
class TNullBackend : public TDisplayBackend {
 public:
  // The flag carries the wake, not the notification. A Wake that comes before the wait leaves
  // woken_ true, so the wait returns at once instead of sleeping through it.
  void WaitForEvents(DWORD timeoutMs) override {
    std::unique_lock<std::mutex> lock(mutex_);
    if (timeoutMs == INFINITE) cond_.wait(lock, [this] { return woken_; });
    else cond_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return woken_; });
    // Cleared while the lock is still held, after a timeout as well, so several wakes before one
    // wait count as a single wake.
    woken_ = false;
  }
  void Wake() override {
    std::lock_guard<std::mutex> lock(mutex_);
    woken_ = true;
    cond_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable cond_;
  bool woken_ = false;
};

TNullBackend g_nullBackend;

// Takes the state as an argument because it runs while S() is still building its static; a call to
// S() from here would enter that initialisation again.
TWnd* MakeRoot(TState& s) {
  auto w = std::make_unique<TWnd>();
  TWnd* p = w.get();
  p->hwnd = reinterpret_cast<HWND>(s.nextHandle);
  // Handles step by 4 and are not reused here, so the two roots take the first two values.
  s.nextHandle += 4;
  p->style = WS_VISIBLE | WS_CLIPCHILDREN | WS_POPUP;
  p->created = true;
  // The map owns the window. The raw pointer stays good after the move, because only the
  // unique_ptr moves and not the object.
  s.windows[reinterpret_cast<uintptr_t>(p->hwnd)] = std::move(w);
  return p;
}

}  // namespace

// Built on first use and never deleted, so exit handlers and static destructors can still reach
// the state. The message root loses WS_VISIBLE, unlike the desktop.
TState& S() {
  static TState* s = [] {
    auto* st = new TState();
    st->desktop = MakeRoot(*st);
    st->messageRoot = MakeRoot(*st);
    st->messageRoot->style = WS_POPUP;
    return st;
  }();
  return *s;
}

TDisplayBackend& Backend() {
  TState& s = S();
  return s.backend ? *s.backend : static_cast<TDisplayBackend&>(g_nullBackend);
}

// Finds the two roots as well as ordinary windows. A window marked dead counts as unknown even
// while its entry is still in the map.
TWnd* AnyWnd(HWND hwnd) {
  TState& s = S();
  auto it = s.windows.find(reinterpret_cast<uintptr_t>(hwnd));
  if (it == s.windows.end() || it->second->dead) return nullptr;
  return it->second.get();
}

// The lookup for handles that come from callers: the desktop and the message root give null, so
// the functions built on it cannot act on them.
TWnd* Wnd(HWND hwnd) {
  TWnd* w = AnyWnd(hwnd);
  if (!w || w == S().desktop || w == S().messageRoot) return nullptr;
  return w;
}

HWND H(TWnd* w) { return w ? w->hwnd : nullptr; }

// Top level means a direct child of either root. A window without a parent is not top level.
bool IsTopLevel(const TWnd* w) { return w && w->parent && (w->parent == S().desktop || w->parent == S().messageRoot); }

// Returns w itself when it is already top level, and null when the chain ends without meeting such
// a window, as it does for a root.
TWnd* TopLevelOf(TWnd* w) {
  while (w && !IsTopLevel(w)) w = w->parent;
  return w;
}

// A window counts as its own descendant, since the test comes before the first step up.
bool IsDescendant(TWnd* ancestor, TWnd* w) {
  for (; w; w = w->parent)
    if (w == ancestor) return true;
  return false;
}

// One hidden ancestor hides the window. The walk stops at the desktop without looking at the
// desktop's own style; a chain that ends anywhere else, or starts at null, is not visible.
bool IsVisibleTree(TWnd* w) {
  for (; w && w != S().desktop; w = w->parent) {
    if (!w->Visible() || w == S().messageRoot) return false;
  }
  return w != nullptr;
}

// Works in turn with WindowOrigin, each going one step up the tree until a root gives (0,0). A
// top-level window at (100,50) whose client area starts at (4,20) has its client origin at
// (104,70); a child placed at (10,5) in it then has its window origin at (114,75).
POINT ClientOrigin(TWnd* w) {
  if (!w || w == S().desktop || w == S().messageRoot) return POINT{0, 0};
  POINT o = WindowOrigin(w);
  return POINT{o.X + w->client.Left, o.Y + w->client.Top};
}

POINT WindowOrigin(TWnd* w) {
  if (!w || w == S().desktop || w == S().messageRoot) return POINT{0, 0};
  POINT p = ClientOrigin(w->parent);
  return POINT{p.X + w->rect.Left, p.Y + w->rect.Top};
}

// Measured from the outer corner of the top-level window, not from its client area: a child at
// (10,5) under a client offset of (4,20) gives (14,25). A top-level window gives (0,0). The loop
// reads w->parent, so w must hang below a top-level window.
POINT OriginInTop(TWnd* w) {
  POINT p{0, 0};
  for (; w && !IsTopLevel(w); w = w->parent) {
    p.X += w->rect.Left + w->parent->client.Left;
    p.Y += w->rect.Top + w->parent->client.Top;
  }
  return p;
}

RECT WindowRectScreen(TWnd* w) {
  POINT o = WindowOrigin(w);
  return Bounds(o.X, o.Y, w->rect.Width(), w->rect.Height());
}

// Parents come before their children. The list holds handles rather than pointers, so a caller can
// look each one up again after windows have gone.
void CollectTree(TWnd* w, std::vector<HWND>& out) {
  out.push_back(w->hwnd);
  for (TWnd* c : w->children) CollectTree(c, out);
}

void SetError(DWORD code) { S().lastError = code; }

// Folds only the letters a to z, by taking 32 off ('b' 98 becomes 'B' 66). Bytes above 0x7F must
// match exactly, and the result does not depend on the locale.
bool StrEqualNoCase(const AnsiString& a, const AnsiString& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x -= 32;
    if (y >= 'a' && y <= 'z') y -= 32;
    if (x != y) return false;
  }
  return true;
}

// An integer passed in place of a name is not an address and must not be read as a string; 123
// becomes "#123".
AnsiString ClassNameArg(LPCSTR name) {
  if (!name) return AnsiString();
  if (IS_INTRESOURCE(name)) return "#" + std::to_string(reinterpret_cast<uintptr_t>(name));
  return AnsiString(name);
}

TWndClass* FindClass(LPCSTR name) {
  static bool systemClasses = false;
  if (!systemClasses) {
    // Set before the call, so that a registration which looks its name up here does not start the
    // same step again without end.
    systemClasses = true;
    RegisterScrollBarClass();
  }
  if (!name) return nullptr;
  TState& s = S();
  // A small integer is compared with the atoms, a real string with the names regardless of case.
  if (IS_INTRESOURCE(name)) {
    ATOM atom = static_cast<ATOM>(reinterpret_cast<uintptr_t>(name));
    for (auto& c : s.classes)
      if (c->atom == atom) return c.get();
    return nullptr;
  }
  AnsiString n(name);
  for (auto& c : s.classes)
    if (StrEqualNoCase(c->name, n)) return c.get();
  return nullptr;
}

// System classes must stay, because FindClass registers them only once in the life of the process.
// Windows point at their class, so none of a dropped class may still be in use.
void ResetClasses() {
  TState& s = S();
  s.classes.erase(std::remove_if(s.classes.begin(), s.classes.end(),
                                 [](const std::unique_ptr<TWndClass>& c) { return !c->system; }),
                  s.classes.end());
}

}  // namespace wm

using namespace wm;

// ---------------------------------------------------------------------------------
// Rectangles

BOOL SetRect(RECT* rc, int left, int top, int right, int bottom) {
  if (!rc) return FALSE;
  *rc = RECT(left, top, right, bottom);
  return TRUE;
}
BOOL SetRectEmpty(RECT* rc) {
  if (!rc) return FALSE;
  *rc = RECT();
  return TRUE;
}
BOOL CopyRect(RECT* dst, const RECT* src) {
  if (!dst || !src) return FALSE;
  *dst = *src;
  return TRUE;
}
BOOL InflateRect(RECT* rc, int dx, int dy) {
  if (!rc) return FALSE;
  // The dereferenced argument picks the overload that takes a reference, so this is not a call to
  // itself.
  InflateRect(*rc, dx, dy);
  return TRUE;
}
BOOL OffsetRect(RECT* rc, int dx, int dy) {
  if (!rc) return FALSE;
  OffsetRect(*rc, dx, dy);
  return TRUE;
}
BOOL IntersectRect(RECT* dst, const RECT* a, const RECT* b) {
  if (!dst || !a || !b) return FALSE;
  return IntersectRect(*dst, *a, *b) ? TRUE : FALSE;
}
BOOL UnionRect(RECT* dst, const RECT* a, const RECT* b) {
  if (!dst || !a || !b) return FALSE;
  return UnionRect(*dst, *a, *b) ? TRUE : FALSE;
}
BOOL SubtractRect(RECT* dst, const RECT* a, const RECT* b) {
  if (!dst || !a || !b) return FALSE;
  // The work is done on copies and dst is written last, so dst may be the same rectangle as a or
  // b.
  RECT r = *a;
  RECT i;
  if (IntersectRect(i, *a, *b)) {
    // Only a band that removes a whole side leaves a rectangle.
    if (i.Top == r.Top && i.Bottom == r.Bottom) {
      // With a = (0,0,100,50) and b = (0,0,30,50) the left edge moves to 30, leaving
      // (30,0,100,50). If b covers a entirely, Left becomes Right and the empty result is caught
      // below. A b that cuts only a corner or the middle leaves a unchanged.
      if (i.Left == r.Left) r.Left = i.Right;
      else if (i.Right == r.Right) r.Right = i.Left;
    } else if (i.Left == r.Left && i.Right == r.Right) {
      if (i.Top == r.Top) r.Top = i.Bottom;
      else if (i.Bottom == r.Bottom) r.Bottom = i.Top;
    }
  }
  if (IsRectEmpty(r)) {
    *dst = RECT();
    return FALSE;
  }
  *dst = r;
  return TRUE;
}
BOOL EqualRect(const RECT* a, const RECT* b) {
  if (!a || !b) return FALSE;
  return *a == *b ? TRUE : FALSE;
}
// A null pointer counts as an empty rectangle.
BOOL IsRectEmpty(const RECT* rc) { return !rc || IsRectEmpty(*rc) ? TRUE : FALSE; }
BOOL PtInRect(const RECT* rc, POINT pt) { return rc && PtInRect(*rc, pt) ? TRUE : FALSE; }

// ---------------------------------------------------------------------------------
// Errors and threads

DWORD GetLastError() { return S().lastError; }
void SetLastError(DWORD code) { S().lastError = code; }
DWORD GetCurrentThreadId() { return 1; }
// Gives the same fixed id as GetCurrentThreadId, so code that compares the two finds itself on the
// window's thread. For an unknown window processId is left untouched.
DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId) {
  if (!Wnd(hwnd)) return 0;
  if (processId) *processId = 1;
  return 1;
}

// ---------------------------------------------------------------------------------
// Window classes

namespace {

// Class atoms are 0xC000..0xFFFF, as the system hands them out. One a class gave back is
// handed out again: counted on without end, they ran out after 16384 registrations in a
// process (each test's framework registers its controls' classes anew), and registering
// failed.
ATOM FreeClassAtom(TState& s) {
  // 0x4000 tries go once round the whole range from 0xC000 to 0xFFFF, so the loop ends even when
  // each atom is taken.
  for (int tried = 0; tried < 0x4000; ++tried) {
    const ATOM atom = s.nextAtom;
    // The search goes on from the last atom given rather than from the start, so a freed atom is
    // not reused until the counter comes round to it.
    s.nextAtom = atom == 0xFFFF ? 0xC000 : static_cast<ATOM>(atom + 1);
    if (std::none_of(s.classes.begin(), s.classes.end(), [atom](const auto& c) { return c->atom == atom; }))
      return atom;
  }
  return 0;
}

ATOM Register(const WNDCLASSEXA& wc) {
  TState& s = S();
  if (!wc.lpszClassName || (!IS_INTRESOURCE(wc.lpszClassName) && !*wc.lpszClassName)) {
    SetError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // The lookup ignores case, so "MyClass" and "MYCLASS" cannot both be registered.
  if (FindClass(wc.lpszClassName)) {
    SetError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  const ATOM free = FreeClassAtom(s);
  if (!free) {
    SetError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  auto c = std::make_unique<TWndClass>();
  c->name = ClassNameArg(wc.lpszClassName);
  c->atom = free;
  c->style = wc.style;
  c->proc = wc.lpfnWndProc;
  // Negative sizes count as zero. The class's extra bytes start out zeroed.
  c->wndExtra = std::max(0, wc.cbWndExtra);
  c->extra.assign(static_cast<size_t>(std::max(0, wc.cbClsExtra)), 0);
  c->inst = wc.hInstance;
  c->icon = wc.hIcon;
  c->iconSm = wc.hIconSm;
  c->cursor = wc.hCursor;
  c->background = wc.hbrBackground;
  // A string name is copied, so the caller's buffer need not outlive the call. menuName points
  // into the class object itself, which stays at one address on the heap when its unique_ptr moves
  // into the list. An integer resource id is kept as it is.
  if (wc.lpszMenuName && !IS_INTRESOURCE(wc.lpszMenuName)) {
    c->menuNameText = wc.lpszMenuName;
    c->menuName = c->menuNameText.c_str();
  } else {
    c->menuName = wc.lpszMenuName;
  }
  ATOM atom = c->atom;
  s.classes.push_back(std::move(c));
  return atom;
}

// The two name pointers lead into the class object, so they hold only until the class is
// unregistered. cbSize is left as the caller set it.
void FillClassInfo(const TWndClass* c, WNDCLASSEXA& wc) {
  wc.style = c->style;
  wc.lpfnWndProc = c->proc;
  wc.cbClsExtra = static_cast<int>(c->extra.size());
  wc.cbWndExtra = c->wndExtra;
  wc.hInstance = c->inst;
  wc.hIcon = c->icon;
  wc.hCursor = c->cursor;
  wc.hbrBackground = c->background;
  wc.lpszMenuName = c->menuName;
  wc.lpszClassName = c->name.c_str();
  wc.hIconSm = c->iconSm;
}

}  // namespace

// The older structure has no small icon; ex starts zeroed, so hIconSm stays null.
ATOM RegisterClassA(const WNDCLASSA* wc) {
  if (!wc) return 0;
  WNDCLASSEXA ex{};
  ex.cbSize = sizeof ex;
  ex.style = wc->style;
  ex.lpfnWndProc = wc->lpfnWndProc;
  ex.cbClsExtra = wc->cbClsExtra;
  ex.cbWndExtra = wc->cbWndExtra;
  ex.hInstance = wc->hInstance;
  ex.hIcon = wc->hIcon;
  ex.hCursor = wc->hCursor;
  ex.hbrBackground = wc->hbrBackground;
  ex.lpszMenuName = wc->lpszMenuName;
  ex.lpszClassName = wc->lpszClassName;
  return Register(ex);
}

ATOM RegisterClassExA(const WNDCLASSEXA* wc) {
  // The size field must match exactly, which turns away a structure that was never filled in.
  if (!wc || wc->cbSize != sizeof(WNDCLASSEXA)) {
    SetError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return Register(*wc);
}

BOOL UnregisterClassA(LPCSTR className, HINSTANCE) {
  TWndClass* c = FindClass(className);
  if (!c || c->system) {
    SetError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  // Windows reach their class through a plain pointer, so the class must outlast the last of them.
  if (c->windows > 0) {
    SetError(ERROR_CLASS_HAS_WINDOWS);
    return FALSE;
  }
  auto& v = S().classes;
  // Matched by address. After this the object c pointed to is gone.
  v.erase(std::remove_if(v.begin(), v.end(), [c](const auto& p) { return p.get() == c; }), v.end());
  return TRUE;
}

BOOL GetClassInfoExA(HINSTANCE, LPCSTR className, WNDCLASSEXA* wc) {
  TWndClass* c = FindClass(className);
  if (!c || !wc) {
    SetError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  FillClassInfo(c, *wc);
  // The atom serves as the true value: a registered class has one of 0xC000 or above, so it is
  // never zero.
  return c->atom;
}

BOOL GetClassInfoA(HINSTANCE inst, LPCSTR className, WNDCLASSA* wc) {
  WNDCLASSEXA ex{};
  ex.cbSize = sizeof ex;
  BOOL r = GetClassInfoExA(inst, className, &ex);
  // With a null wc the call still tells whether the class exists.
  if (!r || !wc) return r;
  wc->style = ex.style;
  wc->lpfnWndProc = ex.lpfnWndProc;
  wc->cbClsExtra = ex.cbClsExtra;
  wc->cbWndExtra = ex.cbWndExtra;
  wc->hInstance = ex.hInstance;
  wc->hIcon = ex.hIcon;
  wc->hCursor = ex.hCursor;
  wc->hbrBackground = ex.hbrBackground;
  wc->lpszMenuName = ex.lpszMenuName;
  wc->lpszClassName = ex.lpszClassName;
  return r;
}

int GetClassNameA(HWND hwnd, LPSTR name, int maxCount) {
  TWnd* w = Wnd(hwnd);
  if (!w || !name || maxCount <= 0) return 0;
  // One place is kept for the closing zero: "Button" with maxCount 4 gives "But" and returns 3.
  size_t n = std::min(w->cls->name.size(), static_cast<size_t>(maxCount - 1));
  std::memcpy(name, w->cls->name.data(), n);
  name[n] = 0;
  return static_cast<int>(n);
}

ULONG_PTR GetClassLongPtrA(HWND hwnd, int index) {
  TWnd* w = Wnd(hwnd);
  if (!w) {
    SetError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  TWndClass* c = w->cls;
  if (index >= 0) {
    // An index of zero or more is a byte offset into the class's extra bytes, and the whole value
    // must fit. With 8-byte pointers and 16 extra bytes, 8 is the last valid offset.
    if (static_cast<size_t>(index) + sizeof(ULONG_PTR) > c->extra.size()) {
      SetError(ERROR_INVALID_INDEX);
      return 0;
    }
    ULONG_PTR v;
    // Copied bytewise because the offset need not be aligned for a pointer-sized value.
    std::memcpy(&v, c->extra.data() + index, sizeof v);
    return v;
  }
  switch (index) {
    case GCL_MENUNAME: return reinterpret_cast<ULONG_PTR>(c->menuName);
    case GCL_HBRBACKGROUND: return reinterpret_cast<ULONG_PTR>(c->background);
    case GCL_HCURSOR: return reinterpret_cast<ULONG_PTR>(c->cursor);
    case GCL_HICON: return reinterpret_cast<ULONG_PTR>(c->icon);
    case GCL_HICONSM: return reinterpret_cast<ULONG_PTR>(c->iconSm);
    case GCL_HMODULE: return reinterpret_cast<ULONG_PTR>(c->inst);
    case GCL_CBWNDEXTRA: return static_cast<ULONG_PTR>(c->wndExtra);
    case GCL_CBCLSEXTRA: return c->extra.size();
    case GCL_WNDPROC: return reinterpret_cast<ULONG_PTR>(c->proc);
    case GCL_STYLE: return c->style;
    case GCW_ATOM: return c->atom;
  }
  SetError(ERROR_INVALID_INDEX);
  return 0;
}

ULONG_PTR SetClassLongPtrA(HWND hwnd, int index, LONG_PTR value) {
  TWnd* w = Wnd(hwnd);
  if (!w) {
    SetError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  TWndClass* c = w->cls;
  // Read before anything is written, so the old value can be returned. It also does the range
  // check for extra bytes and sets the error on a bad offset, which is why the branch below
  // returns 0 without setting one.
  ULONG_PTR old = GetClassLongPtrA(hwnd, index);
  if (index >= 0) {
    if (static_cast<size_t>(index) + sizeof(ULONG_PTR) > c->extra.size()) return 0;
    std::memcpy(c->extra.data() + index, &value, sizeof value);
    return old;
  }
  switch (index) {
    case GCL_HBRBACKGROUND: c->background = reinterpret_cast<HBRUSH>(value); break;
    case GCL_HCURSOR: c->cursor = reinterpret_cast<HCURSOR>(value); break;
    case GCL_HICON: c->icon = reinterpret_cast<HICON>(value); break;
    case GCL_HICONSM: c->iconSm = reinterpret_cast<HICON>(value); break;
    case GCL_HMODULE: c->inst = reinterpret_cast<HINSTANCE>(value); break;
    case GCL_CBWNDEXTRA: c->wndExtra = static_cast<int>(value); break;
    case GCL_WNDPROC: c->proc = reinterpret_cast<WNDPROC>(value); break;
    case GCL_STYLE: c->style = static_cast<UINT>(value); break;
    // The menu name, the size of the extra bytes and the atom can be read but not set, so they end
    // here.
    default: SetError(ERROR_INVALID_INDEX); return 0;
  }
  return old;
}

// Extra bytes are read four at a time rather than by pointer size, so a class with only 4 extra
// bytes can use offset 0 here even where pointers take 8.
DWORD GetClassLongA(HWND hwnd, int index) {
  TWnd* w = Wnd(hwnd);
  if (w && index >= 0) {
    if (static_cast<size_t>(index) + 4 > w->cls->extra.size()) {
      SetError(ERROR_INVALID_INDEX);
      return 0;
    }
    DWORD v;
    std::memcpy(&v, w->cls->extra.data() + index, 4);
    return v;
  }
  // Negative indices share the pointer-sized version, and the result is cut to 32 bits. An unknown
  // window also comes this way and gets its error set there.
  return static_cast<DWORD>(GetClassLongPtrA(hwnd, index));
}

DWORD SetClassLongA(HWND hwnd, int index, LONG value) {
  TWnd* w = Wnd(hwnd);
  if (w && index >= 0) {
    if (static_cast<size_t>(index) + 4 > w->cls->extra.size()) {
      SetError(ERROR_INVALID_INDEX);
      return 0;
    }
    DWORD old;
    std::memcpy(&old, w->cls->extra.data() + index, 4);
    // Only four bytes are written, so a neighbouring value at offset + 4 is kept.
    std::memcpy(w->cls->extra.data() + index, &value, 4);
    return old;
  }
  return static_cast<DWORD>(SetClassLongPtrA(hwnd, index, value));
}

// The atom is the one negative index accepted. Failures return 0 without setting the last error,
// unlike the wider versions.
WORD GetClassWord(HWND hwnd, int index) {
  TWnd* w = Wnd(hwnd);
  if (!w) return 0;
  if (index == GCW_ATOM) return w->cls->atom;
  if (index < 0 || static_cast<size_t>(index) + 2 > w->cls->extra.size()) return 0;
  WORD v;
  std::memcpy(&v, w->cls->extra.data() + index, 2);
  return v;
}

// The number is 0xC000 plus the name's place in the list, so the third name gets 0xC002. Asking
// again, in whatever case, gives the same number. Clipboard formats draw on this list too, and
// GetClipboardFormatNameA turns a number back into a name by its place, so entries must not be
// removed or reordered.
UINT RegisterWindowMessageA(LPCSTR name) {
  if (!name || !*name) return 0;
  auto& v = S().registeredMessages;
  for (size_t i = 0; i < v.size(); ++i)
    if (StrEqualNoCase(v[i], name)) return static_cast<UINT>(0xC000 + i);
  v.push_back(name);
  return static_cast<UINT>(0xC000 + v.size() - 1);
}

namespace {

// Guards the plain variables below: they are written before the flag is stored with release, and
// StartPendingHere reads the owner only after loading the flag as true with acquire.
std::atomic<bool> g_startPending{false};
std::thread::id g_startOwner;
std::function<void()> g_finishStart, g_confirmStart;

// True only on the thread that set the start pending. Other threads pass through AwaitDisplayStart
// without running the start or waiting for it.
bool StartPendingHere() {
  return g_startPending.load(std::memory_order_acquire) && std::this_thread::get_id() == g_startOwner;
}

}  // namespace

// An earlier start still pending on this thread is finished first, so its Finish is not lost by
// being overwritten. Finish must hold a function, as AwaitDisplayStart calls it without a check;
// Confirm may be empty.
void SetDisplayStartPending(std::function<void()> Finish, std::function<void()> Confirm) {
  AwaitDisplayStart();
  g_startOwner = std::this_thread::get_id();
  g_finishStart = std::move(Finish);
  g_confirmStart = std::move(Confirm);
  g_startPending.store(true, std::memory_order_release);
}

void AwaitDisplayStart() {
  if (!StartPendingHere()) return;
  // Cleared first: what Finish tells the window manager comes back here.
  g_startPending.store(false, std::memory_order_relaxed);
  // Moved to a local and the globals emptied before the call, so Finish may itself set a new
  // pending start without having it wiped afterwards.
  std::function<void()> finish = std::move(g_finishStart);
  g_finishStart = g_confirmStart = nullptr;
  finish();
}

// Leaves the start pending, so Confirm can run more than once before Finish does.
void ConfirmDisplayStart() {
  if (StartPendingHere() && g_confirmStart) g_confirmStart();
}

// A pending start is finished first, so a backend that Finish may set cannot later replace this
// one. Null brings back the null backend. The pointer is not owned here.
void SetDisplayBackend(TDisplayBackend* backend) {
  AwaitDisplayStart();
  S().backend = backend;
}
// Never null: without a backend set, it gives the null one.
TDisplayBackend* GetDisplayBackend() { return &Backend(); }
