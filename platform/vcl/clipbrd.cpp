// The framework's clipboard object over the system clipboard.
#include "platform/vcl/clipbrd.h"

#include "platform/core/exceptions.h"
#include "platform/core/owned.h"

#include <cstring>

const char* const SCannotOpenClipboard = "Cannot open clipboard";

void TClipboard::Open() {
  if (openRefCount_ == 0) {
    if (!OpenClipboard(nullptr)) throw Exception(SCannotOpenClipboard);
    emptied_ = false;
  }
  ++openRefCount_;
}

void TClipboard::Close() {
  if (openRefCount_ == 0) return;
  if (--openRefCount_ == 0) CloseClipboard();
}

void TClipboard::Clear() {
  Open();
  auto done = Finally([this] { Close(); });
  EmptyClipboard();
}

void TClipboard::Adding() {
  if (openRefCount_ != 0 && !emptied_) {
    Clear();
    emptied_ = true;
  }
}

bool TClipboard::HasFormat(Word Format) { return IsClipboardFormatAvailable(Format) != FALSE; }

HANDLE TClipboard::GetAsHandle(Word Format) {
  Open();
  auto done = Finally([this] { Close(); });
  return GetClipboardData(Format);
}

void TClipboard::SetAsHandle(Word Format, HANDLE Value) {
  Open();
  auto done = Finally([this] { Close(); });
  Adding();
  if (!SetClipboardData(Format, Value)) throw Exception(SCannotOpenClipboard);
}

void TClipboard::SetBuffer(Word Format, const void* Buffer, size_t Size) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, Size);
  if (!block) throw EOutOfMemory("Out of memory");
  if (void* p = GlobalLock(block)) {
    if (Size) std::memcpy(p, Buffer, Size);
    GlobalUnlock(block);
  }
  auto refused = Finally([block] { GlobalFree(block); });
  SetAsHandle(Format, block);
  refused.Dismiss();
}

AnsiString TClipboard::AsText() {
  Open();
  auto done = Finally([this] { Close(); });
  HANDLE h = GetClipboardData(CF_TEXT);
  if (!h) return AnsiString();
  AnsiString text;
  if (const char* p = static_cast<const char*>(GlobalLock(h))) {
    text.assign(p, strnlen(p, GlobalSize(h)));
    GlobalUnlock(h);
  }
  return text;
}

void TClipboard::SetAsText(const AnsiString& Value) { SetBuffer(CF_TEXT, Value.c_str(), Value.size() + 1); }

TClipboard* Clipboard() {
  static TOwned<TClipboard> clipboard = MakeOwned<TClipboard>();
  return clipboard.get();
}
