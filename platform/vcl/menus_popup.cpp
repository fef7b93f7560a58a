// The popup menu on the screen: one topmost window per open level, drawn here in the
// classic look, and the modal loop that tracks mouse and keyboard while it is open.
#include "platform/core/owned.h"
#include "platform/core/sysutils.h"
#include "platform/core/walks.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/imglist.h"
#include "platform/vcl/menus.h"
#include "platform/win/winuser.h"

#include <algorithm>
#include <deque>

namespace {

constexpr int kBorder = 3;  // the raised edge and a pixel of margin
constexpr int kSeparatorHeight = 9;
constexpr int kArrowWidth = 16;   // room for the submenu arrow at the right
constexpr int kShortcutGap = 16;  // between the caption and the shortcut column
constexpr UINT_PTR kSubmenuTimer = 1;
const char kMenuWindowClass[] = "BriPopupMenuWindow";

std::vector<TPopupMenu*>& PopupMenus() {
  static std::vector<TPopupMenu*> list;
  return list;
}

TWalkGuard& PopupMenuWalks() {
  static TWalkGuard guard;
  return guard;
}

HWND g_popupListWindow = nullptr;
const char kPopupListClass[] = "BriPopupList";

LRESULT PopupListWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg != WM_COMMAND) return DefWindowProcA(hwnd, msg, wParam, lParam);
  int cmd = static_cast<int>(wParam);
  try {
    // A menu's handler may free menus.
    WalkNotified(PopupMenuWalks(), PopupMenus(), [&](TPopupMenu* m) { return m->DispatchCommand(cmd); });
  } catch (EAbort&) {
  } catch (Exception& e) {
    if (Application) Application->HandleException(nullptr, &e);
  }
  return 0;
}

TRect WorkAreaAt(POINT pt) {
  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  if (GetMonitorInfoA(MonitorFromPoint(pt, MONITOR_DEFAULTTONEAREST), &mi)) return mi.rcWork;
  RECT r{};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &r, 0);
  return r;
}

LRESULT MenuWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

void EnsureMenuWindowClass() {
  WNDCLASSA wc{};
  if (GetClassInfoA(nullptr, kMenuWindowClass, &wc)) return;
  wc.style = CS_SAVEBITS | CS_DROPSHADOW;
  wc.lpfnWndProc = MenuWndProc;
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.lpszClassName = kMenuWindowClass;
  RegisterClassA(&wc);
}

// ---------------------------------------------------------------------------------
// Drawing helpers

void DrawCheckGlyph(TCanvas* c, const TRect& r, TColor color, bool radio) {
  int cx = (r.Left + r.Right) / 2, cy = (r.Top + r.Bottom) / 2;
  c->Pen()->SetColor(color);
  c->Pen()->SetWidth(1);
  if (radio) {
    c->Brush()->SetColor(color);
    c->Ellipse(cx - 3, cy - 3, cx + 3, cy + 3);
    return;
  }
  // A check mark seven pixels wide and three thick.
  for (int d = 0; d < 3; ++d) {
    c->MoveTo(cx - 3, cy - 1 + d);
    c->LineTo(cx - 1, cy + 1 + d);
    c->LineTo(cx + 4, cy - 4 + d);
  }
}

void DrawArrowGlyph(TCanvas* c, const TRect& r, TColor color) {
  int cx = (r.Left + r.Right) / 2, cy = (r.Top + r.Bottom) / 2;
  c->Pen()->SetColor(color);
  c->Brush()->SetColor(color);
  TPoint pts[3] = {{cx - 2, cy - 4}, {cx - 2, cy + 4}, {cx + 2, cy}};
  c->Polygon(pts, 3);
}

void DrawMenuText(TCanvas* c, const AnsiString& text, TRect r, UINT format, TColor color) {
  c->Font()->SetColor(color);
  HDC dc = c->Handle();
  SetBkMode(dc, TRANSPARENT);
  DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &r, format | DT_SINGLELINE | DT_VCENTER);
}

// ---------------------------------------------------------------------------------
// The tracker

// A level's items as its parent held them when it was built. What the menu's handlers
// (an OnClick that rebuilds the menu, OnMeasureItem, the drawing events), an action's
// update or any message handled while the menu is open may take out or free is heard of
// through the parent's walk guard: the entry reads null from then on and the tracker
// skips it (it draws as blank menu and can be neither chosen nor opened).
using TMenuItemWalk = TListWalk<std::vector<TMenuItem*>>;

// Wakes the tracker's loop as an item leaves, so that a level left without its items
// closes at once, not at the next key or mouse move.
class TLevelItems : public TMenuItemWalk {
 public:
  TLevelItems(TMenuItem* Parent, const HWND& Wake)
      : TMenuItemWalk(Parent->WalkGuard(), Parent->ItemList()), wake_(Wake) {}

 protected:
  void Left(const void* Entry) noexcept override {
    TMenuItemWalk::Left(Entry);
    if (wake_ && IsWindow(wake_)) PostMessageA(wake_, WM_NULL, 0, 0);
  }

 private:
  const HWND& wake_;  // the level's window, once it is shown
};

struct TItemBox {
  size_t entry;  // in the level's itemWalk
  TRect rect;    // in the level window's client area
};

struct TLevel {
  explicit TLevel(TMenuItem* Parent) : parent(Parent), itemWalk(Parent, wnd) {}
  // The parent item, or null once it is freed.
  TMenuItem* Parent() const { return itemWalk.Gone() ? nullptr : parent; }
  // The item of a box, or null once it left the menu (and for no box, -1).
  TMenuItem* Item(int Index) const { return Index >= 0 ? itemWalk[boxes[static_cast<size_t>(Index)].entry] : nullptr; }

  TMenuItem* parent;
  HWND wnd = nullptr;
  TLevelItems itemWalk;
  std::vector<TItemBox> boxes;
  TRect bounds;  // on the screen
  int selected = -1;
  int gutter = 0;         // the check and image column
  int shortcutRight = 0;  // right edge of the shortcut column
  int glyphWidth = 0;
};
// Levels open and close at the back; a deque keeps each level where its walk's guard
// knows it.
using TLevels = std::deque<TLevel>;

// The item whose submenu is shown as level lvl + 1, or -1 (also once that item or the
// submenu's parent is gone).
int OpenedFrom(const TLevels& levels, int lvl) {
  if (lvl + 1 >= static_cast<int>(levels.size())) return -1;
  const TLevel& lv = levels[static_cast<size_t>(lvl)];
  TMenuItem* sub = levels[static_cast<size_t>(lvl) + 1].Parent();
  if (!sub) return -1;
  for (size_t i = 0; i < lv.boxes.size(); ++i)
    if (lv.Item(static_cast<int>(i)) == sub) return static_cast<int>(i);
  return -1;
}

class TMenuTracker;
TMenuTracker* g_tracker = nullptr;

class TMenuTracker {
 public:
  explicit TMenuTracker(TPopupMenu* menu) : menu_(menu), menuAlive_(menu->WalkGuard()) {}
  ~TMenuTracker() { CloseAll(); }
  TMenuTracker(const TMenuTracker&) = delete;
  TMenuTracker& operator=(const TMenuTracker&) = delete;

  // Tracks until an item is chosen or the menu is dismissed; the chosen item's command,
  // or 0.
  int Run(int X, int Y);
  void Cancel() { done_ = true; }
  void Paint(HWND wnd, HDC dc);
  TPopupMenu* Menu() const { return menuAlive_.Gone() ? nullptr : menu_; }
  const TLevels& Levels() const { return levels_; }

 private:
  bool BuildLevel(TLevel& lv);
  void ShowLevel(TLevel& lv, int x, int y);
  void OpenSubmenu(int lvl, bool selectFirst);
  void CloseLevelsAfter(int lvl);
  void CloseGoneLevels();
  void CloseAll();
  void Select(int lvl, int index);
  void InvalidateBox(int lvl, int index);
  bool Selectable(const TLevel& lv, int index) const;
  bool HasSubmenu(const TLevel& lv, int index) const;
  bool OpensSubmenu(const TLevel& lv, int index) const {
    TMenuItem* item = lv.Item(index);
    return item && item->Enabled() && HasSubmenu(lv, index);
  }
  int LevelAt(POINT pt) const;
  int BoxAt(int lvl, POINT pt) const;
  bool HandleMessage(const MSG& msg);
  void OnMouse(UINT msg, POINT pt);
  void OnKey(WORD vk);
  void OnTimer();
  void MoveSelection(int dir);
  void Accelerator(char ch);
  void Choose(TMenuItem* item);
  void StartTimer(int lvl, int index);
  void StopTimer();
  void ShowHint(TMenuItem* item);
  void PaintItem(TCanvas* c, const TLevel& lv, int index);
  TCustomImageList* ImagesFor(TMenuItem* parent) const;
  TMenuAutoFlag LineReduction(TMenuItem* parent) const;
  bool OwnerDraw() const { return Menu() && menu_->OwnerDraw(); }

  TPopupMenu* menu_;
  // A handler may free the menu itself: nothing of it is read once it is gone.
  TGoneWatch menuAlive_;
  TLevels levels_;
  bool done_ = false;
  int chosen_ = 0;
  POINT lastMouse_{-100000, -100000};
  bool timerOn_ = false;
  int pendingLevel_ = -1, pendingIndex_ = -1;
  bool hintShown_ = false;
};

TCustomImageList* TMenuTracker::ImagesFor(TMenuItem* parent) const {
  if (parent && parent->SubMenuImages()) return parent->SubMenuImages();
  return Menu() ? menu_->Images() : nullptr;
}

TMenuAutoFlag TMenuTracker::LineReduction(TMenuItem* parent) const {
  for (TMenuItem* i = parent; i; i = i->Parent())
    if (i->AutoLineReduction() != maParent) return i->AutoLineReduction();
  return Menu() ? menu_->AutoLineReduction() : maAutomatic;
}

bool TMenuTracker::Selectable(const TLevel& lv, int index) const {
  TMenuItem* item = lv.Item(index);
  return item && !item->IsLine() && item->Enabled();
}

bool TMenuTracker::HasSubmenu(const TLevel& lv, int index) const {
  TMenuItem* item = lv.Item(index);
  if (!item) return false;
  for (int i = 0; i < item->Count(); ++i)
    if (item->Items(i)->Visible()) return true;
  return false;
}

// No separator at either end, and never two in a row.
void ReduceLines(TLevel& lv) {
  std::vector<TItemBox> kept;
  for (const TItemBox& b : lv.boxes) {
    bool line = lv.itemWalk[b.entry]->IsLine();
    if (line && (kept.empty() || lv.itemWalk[kept.back().entry]->IsLine())) continue;
    kept.push_back(b);
  }
  while (!kept.empty() && lv.itemWalk[kept.back().entry]->IsLine()) kept.pop_back();
  lv.boxes.swap(kept);
}

bool TMenuTracker::BuildLevel(TLevel& lv) {
  // Actions refresh their items first; an update may take items out or free them.
  for (size_t i = 0; i < lv.itemWalk.Count(); ++i) {
    if (TMenuItem* item = lv.itemWalk[i]) item->InitiateAction();
    if (lv.itemWalk.Gone() || !Menu()) return false;
  }
  for (size_t i = 0; i < lv.itemWalk.Count(); ++i)
    if (lv.itemWalk[i] && lv.itemWalk[i]->Visible()) lv.boxes.push_back({i, TRect()});
  TMenuItem* parent = lv.parent;
  const bool reduce = LineReduction(parent) == maAutomatic;
  if (reduce) ReduceLines(lv);
  if (lv.boxes.empty()) return false;

  TCanvas* c = new TCanvas;
  HDC mem = CreateCompatibleDC(nullptr);
  c->SetHandle(mem);
  auto freeCanvas = Finally([&] {
    c->SetHandle(nullptr);
    DeleteDC(mem);
    c->Free();
  });
  c->Font()->Assign(Screen->MenuFont());
  int textH = c->TextHeight("Qg");
  TCustomImageList* images = ImagesFor(parent);
  int glyphW = GetSystemMetrics(SM_CXMENUCHECK), glyphH = 0;
  if (images) {
    glyphW = std::max(glyphW, images->Width());
    glyphH = images->Height();
  }
  int captionW = 0, shortcutW = 0;
  for (const TItemBox& b : lv.boxes) {
    TMenuItem* item = lv.itemWalk[b.entry];
    if (item->HasBitmap()) {
      glyphW = std::max(glyphW, item->Bitmap()->Width());
      glyphH = std::max(glyphH, item->Bitmap()->Height());
    }
    if (item->IsLine()) continue;
    TFontStyles st;
    if (item->Default()) st.Include(fsBold);
    c->Font()->SetStyle(st);
    captionW = std::max(captionW, c->TextWidth(StripHotkey(item->Caption())));
    if (item->ShortCut() != scNone) shortcutW = std::max(shortcutW, c->TextWidth(ShortCutToText(item->ShortCut())));
  }
  c->Font()->SetStyle(TFontStyles());
  lv.glyphWidth = glyphW;
  lv.gutter = glyphW + 8;
  const int itemH = std::max(textH + 4, glyphH > 0 ? glyphH + 4 : 0);
  int innerW = lv.gutter + captionW + (shortcutW > 0 ? kShortcutGap + shortcutW : 0) + kArrowWidth;
  // The height of each box, kept in its rectangle until the boxes are laid out.
  for (TItemBox& b : lv.boxes) {
    TMenuItem* item = lv.itemWalk[b.entry];
    if (!item) continue;
    int h = item->IsLine() ? kSeparatorHeight : itemH;
    if (OwnerDraw() && item->OnMeasureItem) {
      int w = innerW;
      item->OnMeasureItem(item, c, w, h);
      if (lv.itemWalk.Gone() || !Menu()) return false;
      innerW = std::max(innerW, w);
    }
    b.rect = TRect(0, 0, 0, h);
  }
  // Items a handler took out while they were measured are left out.
  std::erase_if(lv.boxes, [&](const TItemBox& b) { return !lv.itemWalk[b.entry]; });
  if (reduce) ReduceLines(lv);
  if (lv.boxes.empty()) return false;

  int y = kBorder;
  for (TItemBox& b : lv.boxes) {
    int h = b.rect.Height();
    b.rect = TRect(kBorder, y, kBorder + innerW, y + h);
    y += h;
  }
  lv.shortcutRight = kBorder + innerW - kArrowWidth;
  lv.bounds = TRect(0, 0, innerW + 2 * kBorder, y + kBorder);
  return true;
}

void TMenuTracker::ShowLevel(TLevel& lv, int x, int y) {
  EnsureMenuWindowClass();
  int w = lv.bounds.Width(), h = lv.bounds.Height();
  lv.bounds = TRect(x, y, x + w, y + h);
  lv.wnd = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kMenuWindowClass, "", WS_POPUP, x, y, w,
                           h, nullptr, nullptr, nullptr, nullptr);
  ShowWindow(lv.wnd, SW_SHOWNA);
  UpdateWindow(lv.wnd);
}

void TMenuTracker::CloseLevelsAfter(int lvl) {
  while (static_cast<int>(levels_.size()) > lvl + 1) {
    HWND w = levels_.back().wnd;
    levels_.pop_back();
    if (w && IsWindow(w)) DestroyWindow(w);
  }
}

// A level closes, with those after it, once its parent is freed or no longer shown on the
// level before it, or none of its items is left (an empty level is never shown); the menu
// closes once its first level does.
void TMenuTracker::CloseGoneLevels() {
  auto empty = [](const TLevel& lv) {
    return std::none_of(lv.boxes.begin(), lv.boxes.end(), [&](const TItemBox& b) { return lv.itemWalk[b.entry]; });
  };
  if (levels_.empty()) return;
  if (!Menu() || !levels_.front().Parent() || empty(levels_.front())) {
    Cancel();
    return;
  }
  for (int lvl = 1; lvl < static_cast<int>(levels_.size()); ++lvl)
    if (OpenedFrom(levels_, lvl - 1) < 0 || empty(levels_[static_cast<size_t>(lvl)])) {
      StopTimer();
      CloseLevelsAfter(lvl - 1);
      return;
    }
}

void TMenuTracker::CloseAll() {
  StopTimer();
  HWND top = levels_.empty() ? nullptr : levels_.front().wnd;
  if (top && GetCapture() == top) ReleaseCapture();
  CloseLevelsAfter(-1);
  if (hintShown_ && Application) {
    Application->SetHint("");
    hintShown_ = false;
  }
}

int TMenuTracker::Run(int X, int Y) {
  levels_.emplace_back(menu_->Items());
  if (!BuildLevel(levels_.back())) {
    levels_.pop_back();
    return 0;
  }
  TLevel& top = levels_.front();
  POINT at{X, Y};
  TRect work = WorkAreaAt(at);
  int w = top.bounds.Width(), h = top.bounds.Height();
  int x = X;
  if (menu_->Alignment() == paRight) x = X - w;
  else if (menu_->Alignment() == paCenter) x = X - w / 2;
  int y = Y;
  // Flip up or left where the menu would leave the work area, then keep it inside.
  if (y + h > work.Bottom) y = Y - h;
  if (y < work.Top) y = std::max(work.Top, work.Bottom - h);
  if (x + w > work.Right) x = menu_->Alignment() == paLeft ? X - w : work.Right - w;
  if (x < work.Left) x = std::max(work.Left, std::min(X, work.Right - w));
  ShowLevel(top, x, y);
  GetCursorPos(&lastMouse_);
  HWND capture = levels_.front().wnd;
  SetCapture(capture);
  if (Application) Application->CancelHint();
  auto done = Finally([&] { CloseAll(); });
  CloseGoneLevels();
  while (!done_) {
    MSG msg;
    if (!GetMessageA(&msg, nullptr, 0, 0)) {
      // The program is ending: leave the quit message for the outer loop.
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (!HandleMessage(msg)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    CloseGoneLevels();
    if (!done_ && GetCapture() != capture) done_ = true;  // someone else took the mouse
  }
  return chosen_;
}

bool TMenuTracker::HandleMessage(const MSG& msg) {
  UINT m = msg.message;
  if ((m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) || (m >= WM_NCMOUSEMOVE && m <= WM_NCMBUTTONDBLCLK)) {
    POINT pt{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
    bool client = m >= WM_MOUSEFIRST && m <= WM_MOUSELAST && m != WM_MOUSEWHEEL;
    if (client && msg.hwnd) ClientToScreen(msg.hwnd, &pt);
    UINT kind = m;
    if (m >= WM_NCMOUSEMOVE && m <= WM_NCMBUTTONDBLCLK) kind = m - WM_NCMOUSEMOVE + WM_MOUSEMOVE;
    OnMouse(kind, pt);
    return true;
  }
  switch (m) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: OnKey(static_cast<WORD>(msg.wParam)); return true;
    case WM_KEYUP:
    case WM_SYSKEYUP:
    case WM_CHAR:
    case WM_SYSCHAR:
    case WM_DEADCHAR:
    case WM_SYSDEADCHAR: return true;
    case WM_TIMER:
      if (!levels_.empty() && msg.hwnd == levels_.front().wnd && msg.wParam == kSubmenuTimer) {
        OnTimer();
        return true;
      }
      return false;
  }
  return false;
}

int TMenuTracker::LevelAt(POINT pt) const {
  for (int i = static_cast<int>(levels_.size()) - 1; i >= 0; --i)
    if (PtInRect(levels_[i].bounds, pt)) return i;
  return -1;
}

int TMenuTracker::BoxAt(int lvl, POINT pt) const {
  const TLevel& lv = levels_[lvl];
  POINT local{pt.X - lv.bounds.Left, pt.Y - lv.bounds.Top};
  for (size_t i = 0; i < lv.boxes.size(); ++i)
    if (PtInRect(lv.boxes[i].rect, local)) return static_cast<int>(i);
  return -1;
}

void TMenuTracker::InvalidateBox(int lvl, int index) {
  if (index < 0) return;
  TLevel& lv = levels_[lvl];
  RECT r = lv.boxes[index].rect;
  InvalidateRect(lv.wnd, &r, FALSE);
}

void TMenuTracker::ShowHint(TMenuItem* item) {
  if (!Application) return;
  AnsiString h = item ? GetLongHint(item->Hint()) : AnsiString();
  if (h.empty() && !hintShown_) return;
  Application->SetHint(h);
  hintShown_ = !h.empty();
}

void TMenuTracker::Select(int lvl, int index) {
  TLevel& lv = levels_[lvl];
  if (!lv.Item(index) || lv.Item(index)->IsLine()) index = -1;
  if (lv.selected == index) return;
  InvalidateBox(lvl, lv.selected);
  lv.selected = index;
  InvalidateBox(lvl, index);
  UpdateWindow(lv.wnd);
  ShowHint(lv.Item(index));
}

void TMenuTracker::OpenSubmenu(int lvl, bool selectFirst) {
  CloseLevelsAfter(lvl);
  TLevel& parentLevel = levels_[lvl];
  const int sel = parentLevel.selected;
  if (!OpensSubmenu(parentLevel, sel)) return;
  TMenuItem* item = parentLevel.Item(sel);
  TRect itemRect = parentLevel.boxes[sel].rect;
  TRect parentBounds = parentLevel.bounds;
  // The framework tells a submenu's item that it opens: its OnClick may fill the submenu,
  // or rebuild the menu and free the item.
  item->Click();
  if (done_ || parentLevel.Item(sel) != item) return;
  levels_.emplace_back(item);
  if (!BuildLevel(levels_.back())) {
    levels_.pop_back();
    return;
  }
  TLevel& sub = levels_.back();
  int w = sub.bounds.Width(), h = sub.bounds.Height();
  POINT itemTop{parentBounds.Left + itemRect.Right, parentBounds.Top + itemRect.Top};
  TRect work = WorkAreaAt(itemTop);
  int x = parentBounds.Right - kBorder;
  if (x + w > work.Right) x = parentBounds.Left - w + kBorder;
  if (x < work.Left) x = work.Left;
  int y = parentBounds.Top + itemRect.Top - kBorder;
  if (y + h > work.Bottom) y = parentBounds.Top + itemRect.Bottom + kBorder - h;
  if (y < work.Top) y = work.Top;
  ShowLevel(sub, x, y);
  if (selectFirst) {
    int n = static_cast<int>(sub.boxes.size());
    for (int i = 0; i < n; ++i)
      if (Selectable(sub, i)) {
        Select(static_cast<int>(levels_.size()) - 1, i);
        break;
      }
  }
}

void TMenuTracker::StartTimer(int lvl, int index) {
  if (timerOn_ && pendingLevel_ == lvl && pendingIndex_ == index) return;
  pendingLevel_ = lvl;
  pendingIndex_ = index;
  UINT delay = 400;
  SystemParametersInfoA(SPI_GETMENUSHOWDELAY, 0, &delay, 0);
  SetTimer(levels_.front().wnd, kSubmenuTimer, std::max<UINT>(delay, 1), nullptr);
  timerOn_ = true;
}

void TMenuTracker::StopTimer() {
  if (timerOn_ && !levels_.empty() && IsWindow(levels_.front().wnd)) KillTimer(levels_.front().wnd, kSubmenuTimer);
  timerOn_ = false;
  pendingLevel_ = pendingIndex_ = -1;
}

void TMenuTracker::OnTimer() {
  int lvl = pendingLevel_, index = pendingIndex_;
  StopTimer();
  if (lvl < 0 || lvl >= static_cast<int>(levels_.size())) return;
  if (levels_[lvl].selected != index) return;
  // The hovered item's submenu replaces any deeper level; an item without one closes them.
  CloseLevelsAfter(lvl);
  if (index >= 0) OpenSubmenu(lvl, false);
}

void TMenuTracker::OnMouse(UINT msg, POINT pt) {
  int lvl = LevelAt(pt);
  int index = lvl >= 0 ? BoxAt(lvl, pt) : -1;
  bool trackRight = Menu() && menu_->TrackButton() == tbRightButton;
  switch (msg) {
    case WM_MOUSEMOVE: {
      if (pt == lastMouse_) return;  // windows appearing under a still mouse
      lastMouse_ = pt;
      int deepest = static_cast<int>(levels_.size()) - 1;
      if (lvl < 0) {
        // Off the menu: the deepest level lets go of its item, unless it opened a submenu.
        if (OpenedFrom(levels_, deepest) < 0) Select(deepest, -1);
        return;
      }
      Select(lvl, index);
      int opened = OpenedFrom(levels_, lvl);
      int sel = levels_[lvl].selected;
      if (sel >= 0 && sel == opened) {
        StopTimer();
        return;
      }
      if (OpensSubmenu(levels_[lvl], sel) || lvl < deepest) StartTimer(lvl, sel);
      else StopTimer();
      return;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK: {
      lastMouse_ = pt;
      if (lvl < 0) {
        Cancel();
        return;
      }
      bool tracks = msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK ||
                    (trackRight && (msg == WM_RBUTTONDOWN || msg == WM_RBUTTONDBLCLK));
      if (!tracks) return;
      Select(lvl, index);
      int sel = levels_[lvl].selected;
      if (sel >= 0 && sel != OpenedFrom(levels_, lvl)) {
        StopTimer();
        if (OpensSubmenu(levels_[lvl], sel)) OpenSubmenu(lvl, false);
        else CloseLevelsAfter(lvl);
      }
      return;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: {
      if (msg == WM_RBUTTONUP && !trackRight) return;
      if (lvl < 0 || index < 0) return;
      const TLevel& lv = levels_[lvl];
      if (Selectable(lv, index) && !HasSubmenu(lv, index)) Choose(lv.Item(index));
      return;
    }
    default: return;
  }
}

void TMenuTracker::MoveSelection(int dir) {
  int lvl = static_cast<int>(levels_.size()) - 1;
  TLevel& lv = levels_[lvl];
  int n = static_cast<int>(lv.boxes.size());
  int i = lv.selected;
  for (int step = 0; step < n; ++step) {
    i = i < 0 ? (dir > 0 ? 0 : n - 1) : (i + dir + n) % n;
    if (Selectable(lv, i)) {
      Select(lvl, i);
      return;
    }
  }
}

void TMenuTracker::Accelerator(char ch) {
  int lvl = static_cast<int>(levels_.size()) - 1;
  TLevel& lv = levels_[lvl];
  std::vector<int> hits;
  for (size_t i = 0; i < lv.boxes.size(); ++i)
    if (Selectable(lv, static_cast<int>(i)) && GetHotkey(lv.Item(static_cast<int>(i))->Caption()) == ch)
      hits.push_back(static_cast<int>(i));
  if (hits.empty()) {
    // Captions without a marked key answer to their first letter.
    for (size_t i = 0; i < lv.boxes.size(); ++i) {
      if (!Selectable(lv, static_cast<int>(i))) continue;
      AnsiString s = StripHotkey(lv.Item(static_cast<int>(i))->Caption());
      if (!s.empty() && std::toupper(static_cast<unsigned char>(s[0])) == static_cast<unsigned char>(ch))
        hits.push_back(static_cast<int>(i));
    }
  }
  if (hits.empty()) return;
  if (hits.size() > 1) {
    // Several items share the key: each press moves to the next of them.
    auto next = std::find_if(hits.begin(), hits.end(), [&](int i) { return i > lv.selected; });
    Select(lvl, next == hits.end() ? hits.front() : *next);
    return;
  }
  const int hit = hits.front();
  Select(lvl, hit);
  // Drawing the highlight ran the menu's handlers: the item may be gone.
  if (!Selectable(lv, hit)) return;
  if (HasSubmenu(lv, hit)) OpenSubmenu(lvl, true);
  else Choose(lv.Item(hit));
}

void TMenuTracker::OnKey(WORD vk) {
  int lvl = static_cast<int>(levels_.size()) - 1;
  TLevel& lv = levels_[lvl];
  switch (vk) {
    case VK_ESCAPE:
      StopTimer();
      if (lvl > 0) CloseLevelsAfter(lvl - 1);
      else Cancel();
      return;
    case VK_UP: MoveSelection(-1); return;
    case VK_DOWN: MoveSelection(1); return;
    case VK_HOME:
      Select(lvl, -1);
      MoveSelection(1);
      return;
    case VK_END:
      Select(lvl, -1);
      MoveSelection(-1);
      return;
    case VK_RIGHT:
      if (OpensSubmenu(lv, lv.selected)) {
        StopTimer();
        OpenSubmenu(lvl, true);
      }
      return;
    case VK_LEFT:
      if (lvl > 0) {
        StopTimer();
        CloseLevelsAfter(lvl - 1);
      }
      return;
    case VK_RETURN: {
      if (!Selectable(lv, lv.selected)) return;
      if (HasSubmenu(lv, lv.selected)) OpenSubmenu(lvl, true);
      else Choose(lv.Item(lv.selected));
      return;
    }
    case VK_MENU:
    case VK_F10: Cancel(); return;
  }
  if (GetKeyState(VK_CONTROL) < 0) return;
  if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) Accelerator(static_cast<char>(vk));
}

void TMenuTracker::Choose(TMenuItem* item) {
  // The command, not the item: what runs before the menu has closed may free the item.
  chosen_ = item->Command();
  done_ = true;
}

// ---------------------------------------------------------------------------------
// Painting

void TMenuTracker::Paint(HWND wnd, HDC dc) {
  auto it = std::find_if(levels_.begin(), levels_.end(), [&](const TLevel& l) { return l.wnd == wnd; });
  if (it == levels_.end()) return;
  const TLevel& lv = *it;
  TCanvas* c = new TCanvas;
  c->SetHandle(dc);
  TRect all(0, 0, lv.bounds.Width(), lv.bounds.Height());
  c->Brush()->SetColor(clMenu);
  c->FillRect(all);
  RECT edge = all;
  DrawEdge(c->Handle(), &edge, EDGE_RAISED, BF_RECT);
  for (size_t i = 0; i < lv.boxes.size(); ++i) PaintItem(c, lv, static_cast<int>(i));
  c->SetHandle(nullptr);
  c->Free();
}

void TMenuTracker::PaintItem(TCanvas* c, const TLevel& lv, int index) {
  TMenuItem* item = lv.Item(index);
  TRect r = lv.boxes[index].rect;
  bool selected = lv.selected == index;
  bool enabled = item && item->Enabled();
  c->Font()->Assign(Screen->MenuFont());
  TColor back = selected ? clHighlight : clMenu;
  TColor fore = !enabled ? clGrayText : selected ? clHighlightText : clMenuText;
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(back);
  c->Font()->SetColor(fore);

  if (!item) {
    c->Brush()->SetColor(clMenu);
    c->FillRect(r);
    return;
  }
  if (item->IsLine()) {
    c->FillRect(r);
    int y = r.Top + r.Height() / 2 - 1;
    c->Pen()->SetColor(clBtnShadow);
    c->MoveTo(r.Left + 1, y);
    c->LineTo(r.Right - 1, y);
    c->Pen()->SetColor(clBtnHighlight);
    c->MoveTo(r.Left + 1, y + 1);
    c->LineTo(r.Right - 1, y + 1);
    return;
  }

  if (OwnerDraw() && (item->OnAdvancedDrawItem || item->OnDrawItem)) {
    c->FillRect(r);
    if (item->OnAdvancedDrawItem) {
      TOwnerDrawState state;
      if (selected) state.Include(odSelected);
      if (!enabled) {
        state.Include(odDisabled);
        state.Include(odGrayed);
      }
      if (item->Checked()) state.Include(odChecked);
      if (item->Default()) state.Include(odDefault);
      item->OnAdvancedDrawItem(item, c, r, state);
    } else {
      item->OnDrawItem(item, c, r, selected);
    }
    return;
  }

  c->FillRect(r);
  TRect glyph(r.Left, r.Top, r.Left + lv.gutter, r.Bottom);
  TCustomImageList* images = ImagesFor(lv.Parent());
  bool hasImage = images && item->ImageIndex() >= 0 && item->ImageIndex() < images->Count();
  if (hasImage || item->HasBitmap()) {
    int gw = hasImage ? images->Width() : item->Bitmap()->Width();
    int gh = hasImage ? images->Height() : item->Bitmap()->Height();
    int gx = glyph.Left + (glyph.Width() - gw) / 2, gy = glyph.Top + (glyph.Height() - gh) / 2;
    if (item->Checked()) {
      // A checked item with a glyph shows the glyph pressed in.
      RECT frame = TRect(gx - 2, gy - 2, gx + gw + 2, gy + gh + 2);
      DrawEdge(c->Handle(), &frame, BDR_SUNKENOUTER, BF_RECT);
    }
    if (hasImage) {
      images->Draw(c, gx, gy, item->ImageIndex(), enabled);
    } else {
      TBitmap* bmp = item->Bitmap();
      bmp->SetTransparent(true);
      c->Draw(gx, gy, bmp);
    }
  } else if (item->Checked()) {
    if (!enabled && !selected) {
      TRect shifted = glyph;
      shifted.Left += 1;
      shifted.Right += 1;
      shifted.Top += 1;
      shifted.Bottom += 1;
      DrawCheckGlyph(c, shifted, clBtnHighlight, item->RadioItem());
      DrawCheckGlyph(c, glyph, clBtnShadow, item->RadioItem());
    } else {
      DrawCheckGlyph(c, glyph, fore, item->RadioItem());
    }
  }

  if (item->Default()) c->Font()->SetStyle(TFontStyles{fsBold});
  TRect text(r.Left + lv.gutter, r.Top, lv.shortcutRight, r.Bottom);
  AnsiString shortcut = item->ShortCut() != scNone ? ShortCutToText(item->ShortCut()) : AnsiString();
  auto drawTexts = [&](int dx, TColor color) {
    TRect t = text;
    t.Left += dx;
    t.Right += dx;
    t.Top += dx;
    t.Bottom += dx;
    DrawMenuText(c, item->Caption(), t, DT_LEFT, color);
    if (!shortcut.empty()) DrawMenuText(c, shortcut, t, DT_RIGHT | DT_NOPREFIX, color);
  };
  if (!enabled && !selected) {
    // Disabled text looks embossed: a light copy one pixel down-right under the shadow.
    drawTexts(1, clBtnHighlight);
    drawTexts(0, clBtnShadow);
  } else {
    drawTexts(0, fore);
  }
  c->Font()->SetStyle(TFontStyles());

  if (HasSubmenu(lv, index)) {
    TRect arrow(r.Right - kArrowWidth, r.Top, r.Right, r.Bottom);
    if (!enabled && !selected) {
      TRect shifted(arrow.Left + 1, arrow.Top + 1, arrow.Right + 1, arrow.Bottom + 1);
      DrawArrowGlyph(c, shifted, clBtnHighlight);
      DrawArrowGlyph(c, arrow, clBtnShadow);
    } else {
      DrawArrowGlyph(c, arrow, fore);
    }
  }
}

LRESULT MenuWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      if (g_tracker) g_tracker->Paint(hwnd, dc);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_CANCELMODE:
      if (g_tracker) g_tracker->Cancel();
      return 0;
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

}  // namespace

// ---------------------------------------------------------------------------------
// The shared window and the shown menu

HWND PopupListWindow() {
  // The window manager may have been started afresh (tests do): a handle of a window of
  // another class is not ours any more.
  char cls[32] = {};
  if (g_popupListWindow && IsWindow(g_popupListWindow) && GetClassNameA(g_popupListWindow, cls, sizeof cls) &&
      std::string(cls) == kPopupListClass)
    return g_popupListWindow;
  WNDCLASSA wc{};
  if (!GetClassInfoA(nullptr, kPopupListClass, &wc)) {
    wc.lpfnWndProc = PopupListWndProc;
    wc.lpszClassName = kPopupListClass;
    RegisterClassA(&wc);
  }
  g_popupListWindow =
      CreateWindowExA(WS_EX_TOOLWINDOW, kPopupListClass, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  return g_popupListWindow;
}

TPopupMenu* ActivePopupMenu() { return g_tracker ? g_tracker->Menu() : nullptr; }

bool GetPopupItemScreenRect(TMenuItem* Item, TRect& R) {
  if (!g_tracker || !Item) return false;
  for (const TLevel& lv : g_tracker->Levels())
    for (const TItemBox& b : lv.boxes)
      if (lv.itemWalk[b.entry] == Item) {
        R = TRect(lv.bounds.Left + b.rect.Left, lv.bounds.Top + b.rect.Top, lv.bounds.Left + b.rect.Right,
                  lv.bounds.Top + b.rect.Bottom);
        return true;
      }
  return false;
}

std::vector<HWND> PopupMenuWindows() {
  std::vector<HWND> r;
  if (g_tracker)
    for (const TLevel& lv : g_tracker->Levels()) r.push_back(lv.wnd);
  return r;
}

// ---------------------------------------------------------------------------------
// TPopupMenu

void TPopupMenu::Publish(TPublisher<TPopupMenu>& p) {
  p.Prop("Alignment", &TPopupMenu::Alignment, &TPopupMenu::SetAlignment).Default(paLeft);
  p.Prop("AutoPopup", &TPopupMenu::AutoPopup, &TPopupMenu::SetAutoPopup).Default(1);
  p.Prop("HelpContext", &TPopupMenu::HelpContext, &TPopupMenu::SetHelpContext).Default(0);
  p.Prop("MenuAnimation", &TPopupMenu::MenuAnimation, &TPopupMenu::SetMenuAnimation).Default(0);
  p.Prop("TrackButton", &TPopupMenu::TrackButton, &TPopupMenu::SetTrackButton).Default(tbRightButton);
  p.Event("OnPopup", &TPopupMenu::OnPopup);
  p.Event("OnClose", &TPopupMenu::OnClose);
}

TPopupMenu::TPopupMenu(TComponent* AOwner) : TMenu(AOwner) {
  PopupMenus().push_back(this);
  SetWindowHandle(PopupListWindow());
}

TPopupMenu::~TPopupMenu() {
  BeforeDestructionOnce();
  auto& list = PopupMenus();
  PopupMenuWalks().Left(list, this);
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  if (g_tracker && g_tracker->Menu() == this) g_tracker->Cancel();
}

void TPopupMenu::Notification(TComponent* AComponent, TOperation Operation) {
  TMenu::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == popupComponent_) popupComponent_ = nullptr;
}

void TPopupMenu::DoPopup(TObject* Sender) {
  if (OnPopup) OnPopup(Sender);
}

void TPopupMenu::DoClose() {
  if (OnClose) OnClose(this);
}

void TPopupMenu::CloseMenu() {
  if (g_tracker && g_tracker->Menu() == this) g_tracker->Cancel();
}

void TPopupMenu::Popup(int X, int Y) {
  if (g_tracker) return;  // one menu at a time
  popupPoint_ = TPoint(X, Y);
  // The menu's own handlers may free it: nothing of it is touched once it is gone.
  TGoneWatch alive(WalkGuard());
  DoPopup(this);
  if (alive.Gone()) return;
  int command = 0;
  {
    TMenuTracker tracker(this);
    g_tracker = &tracker;
    auto done = Finally([&] { g_tracker = nullptr; });
    command = tracker.Run(X, Y);
  }
  if (alive.Gone()) return;
  DoClose();
  if (command != 0) PostMessageA(PopupListWindow(), WM_COMMAND, static_cast<WPARAM>(command), 0);
}
