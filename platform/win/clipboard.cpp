// The clipboard (several formats at once; text synthesised between CF_TEXT and CF_OEMTEXT
// in code page 936 and CF_UNICODETEXT) and the global memory blocks it holds.
#include "platform/win/internal.h"

#include "platform/core/encoding.h"
#include "platform/core/idlework.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <unordered_map>

// ---------------------------------------------------------------------------------
// Global memory. A fixed block's handle is its address; a moveable block's handle is a
// separate token, so a stale or foreign pointer is told apart from a live block. A block's
// bytes may be held beyond the block (ShareGlobalMemory): growing a block so held moves it.

namespace {

struct TBytes {
  explicit TBytes(void* P) : p(P) {}
  TBytes(const TBytes&) = delete;
  TBytes& operator=(const TBytes&) = delete;
  ~TBytes() { std::free(p); }
  void* p;
};

struct TBlock {
  std::shared_ptr<TBytes> bytes;
  size_t size = 0;
  size_t capacity = 0;
  UINT flags = 0;
  int locks = 0;
  bool fixed = false;
  void* Data() const { return bytes->p; }
};

std::mutex& MemLock() {
  static std::mutex m;
  return m;
}
std::unordered_map<void*, std::unique_ptr<TBlock>>& Blocks() {
  static std::unordered_map<void*, std::unique_ptr<TBlock>> m;
  return m;
}
uintptr_t g_nextToken = 0x7A000000;

TBlock* BlockOf(HGLOBAL h) {
  auto it = Blocks().find(h);
  return it == Blocks().end() ? nullptr : it->second.get();
}

std::shared_ptr<TBytes> Allocate(size_t bytes, bool zero) {
  void* p = std::malloc(bytes ? bytes : 1);
  if (!p) return nullptr;
  if (zero) std::memset(p, 0, bytes ? bytes : 1);
  return std::make_shared<TBytes>(p);
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, size_t bytes) {
  std::lock_guard<std::mutex> lock(MemLock());
  auto b = std::make_unique<TBlock>();
  b->bytes = Allocate(bytes, (flags & GMEM_ZEROINIT) != 0);
  if (!b->bytes) {
    wm::SetError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  b->size = b->capacity = bytes;
  b->flags = flags;
  b->fixed = !(flags & GMEM_MOVEABLE);
  void* handle = b->fixed ? b->Data() : reinterpret_cast<void*>(g_nextToken += 8);
  Blocks()[handle] = std::move(b);
  return static_cast<HGLOBAL>(handle);
}

HGLOBAL GlobalReAlloc(HGLOBAL mem, size_t bytes, UINT flags) {
  std::lock_guard<std::mutex> lock(MemLock());
  TBlock* b = BlockOf(mem);
  if (!b) {
    wm::SetError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (flags & GMEM_MODIFY) {
    b->flags = (b->flags & ~GMEM_DISCARDABLE) | (flags & GMEM_DISCARDABLE);
    return mem;
  }
  size_t old = b->size;
  if (bytes <= b->capacity) {
    b->size = bytes;
  } else {
    // a block that must stay in place (fixed or locked) cannot grow without GMEM_MOVEABLE
    bool mayMove = (flags & GMEM_MOVEABLE) || (!b->fixed && b->locks == 0);
    if (!mayMove) {
      wm::SetError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    if (b->bytes.use_count() > 1) {
      // Held beyond the block: the holders keep the bytes as they were.
      std::shared_ptr<TBytes> grown = Allocate(bytes, false);
      if (!grown) {
        wm::SetError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
      }
      std::memcpy(grown->p, b->Data(), old);
      b->bytes = std::move(grown);
    } else {
      void* p = std::realloc(b->Data(), bytes);
      if (!p) {
        wm::SetError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
      }
      b->bytes->p = p;
    }
    b->size = b->capacity = bytes;
  }
  if ((flags & GMEM_ZEROINIT) && bytes > old) std::memset(static_cast<char*>(b->Data()) + old, 0, bytes - old);
  if (b->fixed && b->Data() != mem) {
    auto node = std::move(Blocks()[mem]);
    Blocks().erase(mem);
    void* h = node->Data();
    Blocks()[h] = std::move(node);
    return static_cast<HGLOBAL>(h);
  }
  return mem;
}

HGLOBAL GlobalFree(HGLOBAL mem) {
  if (!mem) return nullptr;
  std::lock_guard<std::mutex> lock(MemLock());
  TBlock* b = BlockOf(mem);
  if (!b) {
    wm::SetError(ERROR_INVALID_HANDLE);
    return mem;
  }
  Blocks().erase(mem);
  return nullptr;
}

LPVOID GlobalLock(HGLOBAL mem) {
  std::lock_guard<std::mutex> lock(MemLock());
  TBlock* b = BlockOf(mem);
  if (!b) {
    wm::SetError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (!b->fixed && b->locks < 0xFF) ++b->locks;
  return b->Data();
}

BOOL GlobalUnlock(HGLOBAL mem) {
  std::lock_guard<std::mutex> lock(MemLock());
  TBlock* b = BlockOf(mem);
  if (!b || b->fixed) return FALSE;
  if (b->locks > 0) --b->locks;
  return b->locks > 0 ? TRUE : FALSE;
}

size_t GlobalSize(HGLOBAL mem) {
  std::lock_guard<std::mutex> lock(MemLock());
  TBlock* b = BlockOf(mem);
  return b ? b->size : 0;
}

UINT GlobalFlags(HGLOBAL mem) {
  std::lock_guard<std::mutex> lock(MemLock());
  TBlock* b = BlockOf(mem);
  if (!b) return GMEM_INVALID_HANDLE;
  return static_cast<UINT>(b->locks) | (b->flags & GMEM_DISCARDABLE);
}

HGLOBAL GlobalHandle(LPCVOID p) {
  std::lock_guard<std::mutex> lock(MemLock());
  for (auto& kv : Blocks())
    if (kv.second->Data() == p) return static_cast<HGLOBAL>(kv.first);
  return nullptr;
}

TGlobalBytes ShareGlobalMemory(HANDLE mem) {
  std::lock_guard<std::mutex> lock(MemLock());
  TGlobalBytes shared;
  if (TBlock* b = mem ? BlockOf(static_cast<HGLOBAL>(mem)) : nullptr) {
    shared.Data = static_cast<const char*>(b->Data());
    shared.Size = b->size;
    shared.Hold = b->bytes;
  }
  return shared;
}

// ---------------------------------------------------------------------------------
// Clipboard

namespace wm {

namespace {

struct TClipboard {
  bool open = false;
  HWND openOwner = nullptr;
  HWND owner = nullptr;
  std::vector<std::pair<UINT, HANDLE>> items;  // in the order they were set
  std::map<UINT, HANDLE> synthesized;
  DWORD sequence = 1;
  bool changed = false;
  // Another program's on the desktop: its text stands as CF_UNICODETEXT not rendered yet,
  // read by the back end for the open that asks for it (desktopRead: that open did).
  bool desktop = false;
  bool desktopRead = false;
  std::function<void()> tooLarge;
};

TClipboard& Clip() {
  // The desktop's clipboard comes in with the display's start.
  AwaitDisplayStart();
  // Never freed, as nothing on it is: the exit handlers and static destructors run when
  // the tables of the memory and the bitmaps it names may be gone already (a copy freed
  // there once met a converter the exit had closed).
  static TClipboard& c = *new TClipboard;
  return c;
}

constexpr UINT kTextFormats[] = {CF_TEXT, CF_OEMTEXT, CF_UNICODETEXT};
constexpr DWORD kLocale = 0x0804;  // Chinese (PRC)

bool IsText(UINT f) { return f == CF_TEXT || f == CF_OEMTEXT || f == CF_UNICODETEXT; }

bool IsGdiFormat(UINT f) {
  return f == CF_BITMAP || f == CF_PALETTE || f == CF_DSPBITMAP || (f >= CF_GDIOBJFIRST && f <= CF_GDIOBJLAST);
}

void FreeData(UINT f, HANDLE h) {
  if (!h) return;
  if (IsGdiFormat(f)) DeleteObject(static_cast<HGDIOBJ>(h));
  else if (f != CF_ENHMETAFILE && f != CF_DSPENHMETAFILE) GlobalFree(static_cast<HGLOBAL>(h));
}

void DropSynthesized() {
  for (auto& kv : Clip().synthesized) FreeData(kv.first, kv.second);
  Clip().synthesized.clear();
}

HANDLE Present(UINT f) {
  for (auto& it : Clip().items)
    if (it.first == f) return it.second;
  return nullptr;
}

bool Has(UINT f) {
  for (auto& it : Clip().items)
    if (it.first == f) return true;
  return false;
}

// The text format the others are made from: the first text format that was set.
UINT TextSource() {
  for (auto& it : Clip().items)
    if (IsText(it.first)) return it.first;
  return 0;
}

bool Synthesizable(UINT f) {
  if (Has(f)) return false;
  if (IsText(f)) return TextSource() != 0;
  if (f == CF_LOCALE) return TextSource() != 0;
  return false;
}

HGLOBAL TextBlock(const void* data, size_t bytes) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, bytes);
  void* p = GlobalLock(h);
  std::memcpy(p, data, bytes);
  GlobalUnlock(h);
  return h;
}

HANDLE Render(UINT f);

WideString ReadText(UINT f, HANDLE h) {
  if (!h) return WideString();
  size_t size = GlobalSize(h);
  const void* p = GlobalLock(h);
  WideString w;
  if (p) {
    if (f == CF_UNICODETEXT) {
      const char16_t* s = static_cast<const char16_t*>(p);
      size_t n = 0;
      while (n < size / 2 && s[n]) ++n;
      w.assign(s, n);
    } else {
      const char* s = static_cast<const char*>(p);
      w = AnsiToWide(AnsiString(s, strnlen(s, size)));
    }
  }
  GlobalUnlock(h);
  return w;
}

HANDLE Synthesize(UINT f) {
  auto it = Clip().synthesized.find(f);
  if (it != Clip().synthesized.end()) return it->second;
  HANDLE h = nullptr;
  if (IsText(f)) {
    UINT src = TextSource();
    HANDLE sh = Render(src);
    WideString text = ReadText(src, sh);
    if (f == CF_UNICODETEXT) {
      h = TextBlock(text.c_str(), (text.size() + 1) * sizeof(char16_t));
    } else {
      AnsiString a = WideToAnsi(text);
      h = TextBlock(a.c_str(), a.size() + 1);
    }
  } else if (f == CF_LOCALE) {
    h = TextBlock(&kLocale, sizeof kLocale);
  }
  if (h) Clip().synthesized[f] = h;
  return h;
}

// A format set without data is asked of its owner now.
HANDLE Render(UINT f) {
  if (!Has(f)) return nullptr;
  HANDLE h = Present(f);
  if (h) return h;
  if (TWnd* o = Wnd(Clip().owner)) Send(o, WM_RENDERFORMAT, f, 0);
  return Present(f);
}

std::vector<UINT> Formats() {
  std::vector<UINT> v;
  for (auto& it : Clip().items) v.push_back(it.first);
  for (UINT f : kTextFormats)
    if (Synthesizable(f)) v.push_back(f);
  if (Synthesizable(CF_LOCALE)) v.push_back(CF_LOCALE);
  return v;
}

void Clear() {
  DropSynthesized();
  for (auto& it : Clip().items) FreeData(it.first, it.second);
  Clip().items.clear();
}

// The desktop's text as a paste finds it: nothing of it held beyond that paste.
void StandForDesktop() {
  TClipboard& c = Clip();
  Clear();
  c.items.emplace_back(CF_UNICODETEXT, nullptr);
  c.desktopRead = false;
}

void TakenByDesktop() {
  TClipboard& c = Clip();
  if (TWnd* o = Wnd(c.owner)) Send(o, WM_DESTROYCLIPBOARD, 0, 0);
  c.owner = nullptr;
  c.desktop = true;
  StandForDesktop();
  c.sequence++;
}

// The program's copy is the clipboard's only while the desktop's clipboard holds it.
void FollowDesktop() {
  if (!Clip().desktop && Backend().ClipboardTakenByDesktop()) TakenByDesktop();
}

// A paste's first text format read from the desktop, once per open; the others are made
// from it as from any text put.
HANDLE ReadDesktop(UINT f) {
  TClipboard& c = Clip();
  if (c.desktopRead) return nullptr;
  c.desktopRead = true;
  bool tooLarge = false;
  HANDLE h = Backend().ReadDesktopClipboard(f, tooLarge);
  if (!h) {
    // After the paste's message: the clipboard is still open in it.
    if (tooLarge && c.tooLarge) DeferIdleWork(c.tooLarge, false);
    return nullptr;
  }
  c.items.clear();
  c.items.emplace_back(f, h);
  return h;
}

}  // namespace

void ClipboardWindowDestroyed(HWND hwnd) {
  TClipboard& c = Clip();
  if (c.owner == hwnd) {
    bool delayed = std::any_of(c.items.begin(), c.items.end(), [](auto& it) { return !it.second; });
    if (delayed && Wnd(hwnd)) {
      Send(Wnd(hwnd), WM_RENDERALLFORMATS, 0, 0);
    }
    c.items.erase(std::remove_if(c.items.begin(), c.items.end(), [](auto& it) { return !it.second; }), c.items.end());
    c.owner = nullptr;
  }
  if (c.open && c.openOwner == hwnd) c.openOwner = nullptr;
}

void ResetClipboard() {
  Clear();
  TClipboard& c = Clip();
  c.open = false;
  c.openOwner = c.owner = nullptr;
  c.changed = false;
  c.desktop = c.desktopRead = false;
}

}  // namespace wm

using namespace wm;

BOOL OpenClipboard(HWND owner) {
  TClipboard& c = Clip();
  if (c.open && c.openOwner != owner) return FALSE;
  c.open = true;
  c.openOwner = owner;
  return TRUE;
}

BOOL CloseClipboard() {
  TClipboard& c = Clip();
  if (!c.open) {
    SetError(ERROR_CLIPBOARD_NOT_OPEN);
    return FALSE;
  }
  c.open = false;
  c.openOwner = nullptr;
  if (c.desktop) StandForDesktop();
  if (c.changed) {
    c.changed = false;
    Backend().ClipboardChanged();
  }
  return TRUE;
}

BOOL EmptyClipboard() {
  TClipboard& c = Clip();
  if (!c.open) {
    SetError(ERROR_CLIPBOARD_NOT_OPEN);
    return FALSE;
  }
  if (TWnd* o = Wnd(c.owner)) Send(o, WM_DESTROYCLIPBOARD, 0, 0);
  Clear();
  c.owner = c.openOwner;
  c.desktop = false;
  c.sequence++;
  c.changed = true;
  return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
  TClipboard& c = Clip();
  if (!c.open || !format) {
    SetError(ERROR_CLIPBOARD_NOT_OPEN);
    return nullptr;
  }
  DropSynthesized();
  bool replaced = false;
  for (auto& it : c.items)
    if (it.first == format) {
      if (it.second != data) FreeData(format, it.second);
      it.second = data;
      replaced = true;
    }
  if (!replaced) c.items.emplace_back(format, data);
  c.sequence++;
  c.changed = true;
  return data;
}

HANDLE GetClipboardData(UINT format) {
  if (!Clip().open) {
    SetError(ERROR_CLIPBOARD_NOT_OPEN);
    return nullptr;
  }
  FollowDesktop();
  if (Clip().desktop && IsText(format) && TextSource() && !Present(TextSource())) return ReadDesktop(format);
  if (Has(format)) return Render(format);
  if (Synthesizable(format)) return Synthesize(format);
  return nullptr;
}

BOOL IsClipboardFormatAvailable(UINT format) {
  FollowDesktop();
  return Has(format) || Synthesizable(format) ? TRUE : FALSE;
}

UINT EnumClipboardFormats(UINT format) {
  if (!Clip().open) {
    SetError(ERROR_CLIPBOARD_NOT_OPEN);
    return 0;
  }
  FollowDesktop();
  SetError(0);
  std::vector<UINT> v = Formats();
  if (!format) return v.empty() ? 0 : v.front();
  auto it = std::find(v.begin(), v.end(), format);
  if (it == v.end() || it + 1 == v.end()) return 0;
  return *(it + 1);
}

int CountClipboardFormats() {
  FollowDesktop();
  return static_cast<int>(Formats().size());
}

UINT RegisterClipboardFormatA(LPCSTR name) { return RegisterWindowMessageA(name); }

int GetClipboardFormatNameA(UINT format, LPSTR name, int maxCount) {
  auto& v = S().registeredMessages;
  if (format < 0xC000 || format - 0xC000 >= v.size() || !name || maxCount <= 0) return 0;
  const AnsiString& n = v[format - 0xC000];
  size_t len = std::min(n.size(), static_cast<size_t>(maxCount - 1));
  std::memcpy(name, n.data(), len);
  name[len] = 0;
  return static_cast<int>(len);
}

HWND GetClipboardOwner() { return Wnd(Clip().owner) ? Clip().owner : nullptr; }
HWND GetOpenClipboardWindow() { return Clip().open ? Clip().openOwner : nullptr; }
DWORD GetClipboardSequenceNumber() { return Clip().sequence; }

int GetPriorityClipboardFormat(const UINT* formats, int count) {
  FollowDesktop();
  if (Formats().empty()) return 0;
  for (int i = 0; formats && i < count; ++i)
    if (IsClipboardFormatAvailable(formats[i])) return static_cast<int>(formats[i]);
  return -1;
}

void HostClipboardChanged(const WideString& text) {
  TClipboard& c = Clip();
  if (TWnd* o = Wnd(c.owner)) Send(o, WM_DESTROYCLIPBOARD, 0, 0);
  Clear();
  c.owner = nullptr;
  c.desktop = false;
  c.items.emplace_back(CF_UNICODETEXT, TextBlock(text.c_str(), (text.size() + 1) * sizeof(char16_t)));
  c.sequence++;
}

void HostClipboardTaken() { TakenByDesktop(); }

void SetClipboardTooLargeNotice(std::function<void()> Notice) { Clip().tooLarge = std::move(Notice); }
