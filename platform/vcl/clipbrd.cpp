// The framework's clipboard object over the system clipboard.
#include "platform/vcl/clipbrd.h"

#include "platform/core/exceptions.h"
#include "platform/core/owned.h"
#include "platform/core/streams.h"
#include "platform/vcl/graphics.h"
#include "platform/win/messages.h"

#include <cstring>

const char* const SCannotOpenClipboard = "Cannot open clipboard";
const char* const SInvalidGraphicFormat = "Invalid graphic format";

// The state behind the system calls may be made anew, so the name is asked each time.
UINT CF_PICTURE() { return RegisterClipboardFormatA("Picture"); }

void TClipboard::Assign(TPersistent* Source) {
  TGraphic* graphic = nullptr;
  if (auto* picture = dynamic_cast<TPicture*>(Source)) graphic = picture->Graphic();
  else if (auto* g = dynamic_cast<TGraphic*>(Source)) graphic = g;
  else if (Source) {
    TPersistent::Assign(Source);
    return;
  }
  Open();
  auto done = Finally([this] { Close(); });
  if (!graphic || graphic->Empty()) {
    Clear();
    return;
  }
  // The class name in a length byte, then the graphic's data: a picture in a form.
  TOwned<TMemoryStream> data(new TMemoryStream);
  const AnsiString name = graphic->ClassName();
  data->WriteUInt8(static_cast<uint8_t>(name.size()));
  data->WriteAnsi(name);
  graphic->WriteData(data.get());
  SetBuffer(static_cast<Word>(CF_PICTURE()), data->Memory(), static_cast<size_t>(data->Size()));
  TOwned<TBitmap> bitmap(new TBitmap);
  bitmap->SetSize(graphic->Width(), graphic->Height());
  bitmap->Canvas()->Draw(0, 0, graphic);
  SetAsHandle(CF_BITMAP, bitmap->ReleaseHandle());
}

void TClipboard::AssignTo(TPersistent* Dest) {
  auto* picture = dynamic_cast<TPicture*>(Dest);
  if (!picture) {
    TPersistent::AssignTo(Dest);
    return;
  }
  Open();
  auto done = Finally([this] { Close(); });
  HANDLE block = GetClipboardData(CF_PICTURE());
  const size_t size = block ? GlobalSize(block) : 0;
  const void* p = block ? GlobalLock(block) : nullptr;
  if (!p) throw EInvalidGraphic(SInvalidGraphicFormat);
  TOwned<TMemoryStream> data(new TMemoryStream);
  try {
    data->Write(p, static_cast<LongInt>(size));
  } catch (...) {
    GlobalUnlock(block);
    throw;
  }
  GlobalUnlock(block);
  data->SetPosition(0);
  TOwned<TGraphic> graphic;
  try {
    const uint8_t length = data->ReadUInt8();
    const TGraphicClass cls = FindGraphicClass(data->ReadAnsi(length));
    if (!cls) throw EInvalidGraphic(SInvalidGraphicFormat);
    TObject* made = cls->NewInstance(nullptr);
    graphic.reset(dynamic_cast<TGraphic*>(made));
    if (!graphic) {
      FreeObject(made);
      throw EInvalidGraphic(SInvalidGraphicFormat);
    }
    graphic->ReadData(data.get());
  } catch (const Exception&) {
    // Whatever the contents broke, the caller hears one thing.
    throw EInvalidGraphic(SInvalidGraphicFormat);
  }
  picture->SetGraphic(graphic.get());
}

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
