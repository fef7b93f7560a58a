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
  if (auto* metafile = dynamic_cast<TMetafile*>(graphic)) {
    // A metafile goes as itself: a bitmap beside it would make readers paste a bitmap.
    PutMetafilePict(metafile);
    return;
  }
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
  if (!IsClipboardFormatAvailable(CF_PICTURE()) && IsClipboardFormatAvailable(CF_METAFILEPICT)) {
    TOwned<TMetafile> metafile = TakeMetafilePict();
    picture->SetGraphic(metafile.get());
    return;
  }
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

namespace {

// The metafile-picture block: mapping mode, extents in 0.01 mm, the byte count of the
// metafile bits, then the bits. The system's block names a metafile handle instead; a
// handle would outlive nothing here, so the bits travel in the block.
constexpr size_t kMetafilePictHeader = 16;
constexpr int kHiMetricPerInch = 2540;
constexpr int kScreenPixelsPerInch = 96;
// Beyond this a picture made from the extents would ask for a huge work bitmap.
constexpr int kMaxMetafilePictPixels = 32767;

}  // namespace

void TClipboard::PutMetafilePict(TMetafile* Metafile) {
  TOwned<TMemoryStream> bits(new TMemoryStream);
  Metafile->SaveToStream(bits.get());
  TOwned<TMemoryStream> data(new TMemoryStream);
  data->WriteInt32(MM_ANISOTROPIC);
  data->WriteInt32(MulDiv(Metafile->Width(), kHiMetricPerInch, kScreenPixelsPerInch));
  data->WriteInt32(MulDiv(Metafile->Height(), kHiMetricPerInch, kScreenPixelsPerInch));
  data->WriteUInt32(static_cast<uint32_t>(bits->Size()));
  data->Write(bits->Memory(), static_cast<LongInt>(bits->Size()));
  SetBuffer(CF_METAFILEPICT, data->Memory(), static_cast<size_t>(data->Size()));
}

TOwned<TMetafile> TClipboard::TakeMetafilePict() {
  HANDLE block = GetClipboardData(CF_METAFILEPICT);
  const size_t size = block ? GlobalSize(block) : 0;
  const auto* p = block ? static_cast<const uint8_t*>(GlobalLock(block)) : nullptr;
  if (!p) throw EInvalidGraphic(SInvalidGraphicFormat);
  int32_t mode = 0, width = 0, height = 0;
  uint32_t count = 0;
  TOwned<TMemoryStream> bits(new TMemoryStream);
  bool whole = size >= kMetafilePictHeader;
  if (whole) {
    std::memcpy(&mode, p, 4);
    std::memcpy(&width, p + 4, 4);
    std::memcpy(&height, p + 8, 4);
    std::memcpy(&count, p + 12, 4);
    // The count is the writer's word: only what the block holds is read.
    whole = count > 0 && count <= size - kMetafilePictHeader;
  }
  try {
    if (whole) bits->Write(p + kMetafilePictHeader, static_cast<LongInt>(count));
  } catch (...) {
    GlobalUnlock(block);
    throw;
  }
  GlobalUnlock(block);
  if (!whole) throw EInvalidGraphic(SInvalidGraphicFormat);
  TOwned<TMetafile> metafile(new TMetafile);
  try {
    bits->SetPosition(0);
    metafile->LoadFromStream(bits.get());
  } catch (const Exception&) {
    throw EInvalidGraphic(SInvalidGraphicFormat);
  }
  // Bits without a size of their own take the extents, when the mode gives them one.
  if ((metafile->Width() == 0 || metafile->Height() == 0) && (mode == MM_ANISOTROPIC || mode == MM_ISOTROPIC) &&
      width > 0 && height > 0) {
    const int w = MulDiv(width, kScreenPixelsPerInch, kHiMetricPerInch);
    const int h = MulDiv(height, kScreenPixelsPerInch, kHiMetricPerInch);
    if (w > kMaxMetafilePictPixels || h > kMaxMetafilePictPixels) throw EInvalidGraphic(SInvalidGraphicFormat);
    metafile->SetWidth(w);
    metafile->SetHeight(h);
  }
  return metafile;
}

void TClipboard::Open() {
  if (!openRefCount_.Locked()) {
    if (!OpenClipboard(nullptr)) throw Exception(SCannotOpenClipboard);
    emptied_ = false;
  }
  openRefCount_.Begin();
}

void TClipboard::Close() {
  if (openRefCount_.End()) CloseClipboard();
}

void TClipboard::Clear() {
  Open();
  auto done = Finally([this] { Close(); });
  EmptyClipboard();
}

void TClipboard::Adding() {
  if (openRefCount_.Locked() && !emptied_) {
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
