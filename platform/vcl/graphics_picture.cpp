// TPicture, the registry of graphic file formats, and the start-up registration of the
// graphics classes.
#include "platform/core/formres.h"
#include "platform/core/owned.h"
#include "platform/core/streams.h"
#include "platform/core/sysutils.h"
#include "platform/vcl/graphics.h"
#include "platform/vcl/graphics_internal.h"
#include "platform/vcl/imglist.h"
#include "platform/vcl/jpeg.h"

#include <algorithm>

using namespace graphics_detail;

namespace {

// Keeps a table that links file extensions to graphic classes, and a picture that owns one graphic
// of any such class. Loading a file finds the class by extension, while streamed data names its
// class and is resolved by FindGraphicClass. Each new graphic is made by NewGraphic and handed to
// Adopt, the one place where the owned graphic is swapped and the change reported.
// RegisterGraphicsClasses makes the classes known by name and installs the loader for bitmap
// resources.
struct TFileFormat {
  AnsiString Extension;  // lower case, without the dot
  AnsiString Description;
  TGraphicClass Class;
};

std::vector<TFileFormat>& FileFormats() {
  // Built at first use, so it can be called from other static initialisers, and never freed, so it
  // still works while statics are being destroyed. Searches run from the front: "jpg" stands
  // before "jpeg" and is thus the default extension for JPEG.
  static auto* formats = new std::vector<TFileFormat>{
      {"bmp", "Bitmaps", TBitmap::StaticClass()},
      {"ico", "Icons", TIcon::StaticClass()},
      {"jpg", "JPEG Image File", TJPEGImage::StaticClass()},
      {"jpeg", "JPEG Image File", TJPEGImage::StaticClass()},
  };
  return *formats;
}

AnsiString NormalExt(AnsiString ext) {
  // Only one leading dot goes, so ".BMP" and "bmp" both give "bmp".
  if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
  return LowerCase(ext);
}

TGraphic* NewGraphic(TGraphicClass cls) {
  TObject* o = cls ? cls->NewInstance(nullptr) : nullptr;
  auto* g = dynamic_cast<TGraphic*>(o);
  if (!g) {
    // The class made an object of another kind, which nobody else owns, so it is freed before the
    // throw.
    FreeObject(o);
    throw EInvalidGraphic("Cannot create a graphic of class " + (cls ? cls->ClassName() : AnsiString("nil")));
  }
  return g;
}

// Bitmap resources of the program for LoadBitmap(instance, name).
HBITMAP LoadBitmapResource(HINSTANCE, LPCSTR name) {
  if (!name) return nullptr;
  // A name may be a small integer in place of a pointer: 101 is looked up as "#101".
  AnsiString key =
      IS_INTRESOURCE(name) ? "#" + IntToStr(static_cast<int>(reinterpret_cast<uintptr_t>(name))) : AnsiString(name);
  const unsigned char* data = nullptr;
  size_t size = 0;
  if (!FindResourceData("BITMAP", key, data, size)) return nullptr;
  return BitmapFromBytes(data, size);
}

}  // namespace

// ---------------------------------------------------------------------------------
// File formats

void TPicture::RegisterFileFormat(const AnsiString& Extension, const AnsiString& Description,
                                  TGraphicClass GraphicClass) {
  AnsiString ext = NormalExt(Extension);
  auto& formats = FileFormats();
  // An extension occurs once in the table. Registering it again replaces the entry where it
  // stands, keeping its place in filters.
  for (TFileFormat& f : formats)
    if (f.Extension == ext) {
      f.Description = Description;
      f.Class = GraphicClass;
      return;
    }
  formats.push_back({ext, Description, GraphicClass});
}

void TPicture::UnregisterGraphicClass(TGraphicClass AClass) {
  auto& formats = FileFormats();
  // Removes every extension of exactly this class, so "jpg" and "jpeg" go together; descendants
  // stay.
  formats.erase(
      std::remove_if(formats.begin(), formats.end(), [AClass](const TFileFormat& f) { return f.Class == AClass; }),
      formats.end());
}

TGraphicClass FindGraphicClass(const AnsiString& ClassName) {
  if (ClassName.empty()) return nullptr;
  for (const TFileFormat& f : FileFormats())
    if (SameText(f.Class->ClassName(), ClassName)) return f.Class;
  // Still finds the built-in classes after their formats were unregistered, and metafiles, which
  // have no entry in the initial table.
  for (TGraphicClass c :
       {TBitmap::StaticClass(), TIcon::StaticClass(), TMetafile::StaticClass(), TJPEGImage::StaticClass()})
    if (SameText(c->ClassName(), ClassName)) return c;
  TClass c = GetClass(ClassName);
  // The general registry also holds classes that are no graphics, such as fonts; those count as
  // not found.
  return c && c->InheritsFrom(TGraphic::StaticClass()) ? c : nullptr;
}

AnsiString GraphicFilter(TGraphicClass GraphicClass) {
  AnsiString all, items;
  int n = 0;
  for (const TFileFormat& f : FileFormats()) {
    if (GraphicClass && !f.Class->InheritsFrom(GraphicClass)) continue;
    AnsiString mask = "*." + f.Extension;
    all += (n ? ";" : "") + mask;
    items += "|" + f.Description + " (" + mask + ")|" + mask;
    ++n;
  }
  if (n == 0) return AnsiString();
  // Each item starts with a separator, dropped here when it stands alone: icons give "Icons
  // (*.ico)|*.ico". With several, a combined entry goes first and that separator joins it to the
  // rest.
  if (n == 1) return items.substr(1);
  return "All (" + all + ")|" + all + items;
}

AnsiString GraphicExtension(TGraphicClass GraphicClass) {
  // An exact match is preferred; only then does the first descendant's extension serve, so a base
  // class also gets an answer.
  for (const TFileFormat& f : FileFormats())
    if (f.Class == GraphicClass) return f.Extension;
  for (const TFileFormat& f : FileFormats())
    if (GraphicClass && f.Class->InheritsFrom(GraphicClass)) return f.Extension;
  return AnsiString();
}

AnsiString GraphicFileMask(TGraphicClass GraphicClass) {
  AnsiString r;
  for (const TFileFormat& f : FileFormats())
    if (!GraphicClass || f.Class->InheritsFrom(GraphicClass)) r += (r.empty() ? "*." : ";*.") + f.Extension;
  return r;
}

// ---------------------------------------------------------------------------------
// TPicture

TPicture::~TPicture() { FreeAndNil(graphic_); }

void TPicture::Changed(TObject*) {
  if (OnChange) OnChange(this);
}

// Takes ownership of NewGraphic, which may be null but must not be the current graphic, since that
// one is freed here. The handler is attached only now, so changes made while loading are not
// reported; one Changed follows at the end.
void TPicture::Adopt(TGraphic* NewGraphic) {
  TGraphic* old = graphic_;
  graphic_ = NewGraphic;
  if (graphic_) graphic_->OnChange = TNotifyEvent(this, &TPicture::Changed);
  FreeObject(old);
  Changed(this);
}

void TPicture::SetGraphic(TGraphic* Value) {
  if (Value == graphic_) return;
  TOwned<TGraphic> g;
  if (Value) {
    // The picture keeps a copy of the same class and the caller keeps Value. Should Assign throw,
    // the holder frees the copy and the old graphic remains.
    g.reset(NewGraphic(Value->ClassType()));
    g->Assign(Value);
  }
  Adopt(g.release());
}

void TPicture::ForceType(TGraphicClass GraphicType) {
  // A graphic of the wanted class or a descendant is kept. Anything else is discarded for an empty
  // one, so calling Bitmap on a picture that holds an icon loses the icon.
  if (graphic_ && graphic_->InheritsFrom(GraphicType)) return;
  Adopt(NewGraphic(GraphicType));
}

TBitmap* TPicture::Bitmap() {
  ForceType(TBitmap::StaticClass());
  return static_cast<TBitmap*>(graphic_);
}

TIcon* TPicture::Icon() {
  ForceType(TIcon::StaticClass());
  return static_cast<TIcon*>(graphic_);
}

int TPicture::Width() const { return graphic_ ? graphic_->Width() : 0; }
int TPicture::Height() const { return graphic_ ? graphic_->Height() : 0; }

void TPicture::Assign(TPersistent* Source) {
  if (!Source) SetGraphic(nullptr);
  else if (auto* p = dynamic_cast<TPicture*>(Source)) SetGraphic(p->graphic_);
  else if (auto* g = dynamic_cast<TGraphic*>(Source)) SetGraphic(g);
  else TPersistent::Assign(Source);
}

void TPicture::AssignTo(TPersistent* Dest) {
  // Passes the graphic on only if it is of Dest's class or derived from it; other targets go to
  // the base class.
  if (graphic_ && Dest && graphic_->InheritsFrom(Dest->ClassType())) Dest->Assign(graphic_);
  else TPersistent::AssignTo(Dest);
}

void TPicture::LoadFromFile(const AnsiString& FileName) {
  AnsiString ext = NormalExt(ExtractFileExt(FileName));
  TGraphicClass cls = nullptr;
  // The extension alone picks the class; the file's content is not looked at here.
  for (const TFileFormat& f : FileFormats())
    if (f.Extension == ext) cls = f.Class;
  if (!cls) throw EInvalidGraphic(Format(SUnknownExtension, {ext}));
  TOwned<TGraphic> g(NewGraphic(cls));
  g->LoadFromFile(FileName);
  // Reached only when loading succeeded, so a failed load leaves the old graphic in place.
  Adopt(g.release());
}

void TPicture::SaveToFile(const AnsiString& FileName) {
  if (graphic_) graphic_->SaveToFile(FileName);
}

void TPicture::ReadData(TStream* Stream) {
  // The layout is a length byte, the class name and the graphic's own data: a bitmap starts with 7
  // and "TBitmap". WriteData must keep the same order.
  uint8_t len = Stream->ReadUInt8();
  AnsiString name = Stream->ReadAnsi(len);
  TGraphicClass cls = FindGraphicClass(name);
  // An unknown class leaves the picture empty, as an empty name does.
  TOwned<TGraphic> g;
  if (cls) {
    g.reset(NewGraphic(cls));
    g->ReadData(Stream);
  }
  Adopt(g.release());
}

void TPicture::WriteData(TStream* Stream) {
  AnsiString name = graphic_ ? graphic_->ClassName() : AnsiString();
  // An empty picture writes a single 0 byte, which ReadData turns back into no graphic.
  Stream->WriteUInt8(static_cast<uint8_t>(name.size()));
  Stream->WriteAnsi(name);
  if (graphic_) graphic_->WriteData(Stream);
}

void TPicture::DefineProperties(TFiler* Filer) {
  // The last argument keeps the property out of the form file while the picture is empty.
  Filer->DefineBinaryProperty(
      "Data", [this](TStream* s) { ReadData(s); }, [this](TStream* s) { WriteData(s); }, graphic_ != nullptr);
}

// ---------------------------------------------------------------------------------

void RegisterGraphicsClasses() {
  static bool done = false;
  // Repeated calls do nothing, so several units may each ask for the registration.
  if (done) return;
  done = true;
  RegisterClasses({TFont::StaticClass(), TPen::StaticClass(), TBrush::StaticClass(), TPicture::StaticClass(),
                   TBitmap::StaticClass(), TIcon::StaticClass(), TMetafile::StaticClass(), TJPEGImage::StaticClass(),
                   TImageList::StaticClass(), TDragImageList::StaticClass()});
  RegisterIdents();
  SetBitmapResourceLoader(&LoadBitmapResource);
}
