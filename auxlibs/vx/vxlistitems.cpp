/*
 * Keeps four kinds of payload, each behind an item that owns it, and moves them to and from
 * container records. A record is a header, whose flag byte tells the reader whether a data block
 * follows, and then the payload; reading and writing must therefore follow the same order. Loading
 * and assigning run inside a quiet update bracket, and Assign raises a single change event once
 * the copy is complete. The image strip keeps its pictures side by side in one bitmap and finds
 * each by an offset table, so strip, mask, used width and table have to change together.
 */
#include "auxlibs/vx/vxlistitems.h"

#include "auxlibs/vx/vxgraphics.h"
#include "platform/core/formres.h"
#include "platform/core/owned.h"
#include "platform/core/sysutils.h"
#include "platform/shell/modules.h"

const char* const SVxInvalidImageSize = "Invalid image size";
const char* const SVxTooManyImages = "Too many images";

namespace {

// An update bracket that leaves a bracket the caller opened open.
template <class F>
void Quietly(TVxListItem* Item, F f) {
  // Remembers whether an update was already open, because closing it here would end the caller's
  // bracket too early.
  const bool was = Item->Updating();
  Item->BeginUpdate();
  // The guard runs on every way out, including an exception from f such as the one ReadStrips
  // raises for a bad record, so a failed load does not leave the item in an update. It ends with
  // false; callers that want an event call NotifyChange themselves afterwards.
  auto done = Finally([&] {
    if (!was) Item->EndUpdate(false);
  });
  f();
}

// Being noreturn, it lets the readers go on after a failed check as if the values were known to be
// in range.
[[noreturn]] void Corrupt() { throw EReadError(SVxCorruptContainer); }

}  // namespace

// ---------------------------------------------------------------------------------
// TVxBitmapListItem

TVxBitmapListItem::TVxBitmapListItem(TComponent* AOwner) : TVxListItem(AOwner) { NewBitmap(); }

TVxBitmapListItem::~TVxBitmapListItem() {
  BeforeDestructionOnce();
  // The handler is cut before the bitmap is freed, so that freeing it cannot call ChildChanged on
  // an item that is being destroyed.
  bitmap_->OnChange = nullptr;
  FreeAndNil(bitmap_);
}

// Replaces the bitmap object rather than emptying it. A pointer obtained from Bitmap() or
// OwnBitmap() must therefore not be kept across ClearData. The constructor can use it too, since
// bitmap_ starts as null.
void TVxBitmapListItem::NewBitmap() {
  if (bitmap_) bitmap_->OnChange = nullptr;
  FreeAndNil(bitmap_);
  bitmap_ = new TBitmap;
  bitmap_->OnChange = TNotifyEvent(this, &TVxBitmapListItem::ChildChanged);
}

TBitmap* TVxBitmapListItem::Bitmap() {
  const TComponentState state = ComponentState();
  // A fetch that yields nothing leaves the bitmap empty, so the next call tries again. Code that
  // must not trigger a load uses OwnBitmap().
  if (!state.Contains(csDesigning) && !state.Contains(csLoading) && bitmap_->Empty()) FetchBitmap();
  return bitmap_;
}

void TVxBitmapListItem::SetBitmap(TBitmap* Value) { bitmap_->Assign(Value); }

void TVxBitmapListItem::FetchBitmap() {
  TVxCustomContainer* c = Container();
  // An item outside a container has no source to ask, and source 0 means there is nothing to
  // fetch.
  if (!c || c->Source() == 0) return;
  // Filling the bitmap on demand is not an edit, so it runs inside the quiet bracket.
  Quietly(this, [&] {
    const AnsiString base = PathForPrefix(c->Prefix(), true);
    switch (c->Source()) {
      // One container file holds many bitmaps, and Ident serves as the index of the wanted one.
      case 1: LoadBitmapFromFile(base + c->FileName(), Ident(), bitmap_); break;
      case 2: bitmap_->LoadFromResourceID(HInstance, Ident()); break;
      case 3: {
        // This platform's libraries hold entry points, not bitmaps: the library is only
        // loaded and released again, and the bitmap stays empty.
        const bool bare = c->Prefix() == ppWindows || c->Prefix() == ppSystem;
        // For these two prefixes the name goes in without a path, which leaves the loader to look
        // in its standard search places; otherwise the full path is built.
        HMODULE library = LoadLibraryA((bare ? c->FileName() : base + c->FileName()).c_str());
        if (library) FreeLibrary(library);
        break;
      }
      case 4: {
        // Each bitmap has its own file, named from the first three characters of FileName plus
        // Ident: with icons.bmp and Ident 12 it loads ico12.bmp. A shorter name is used whole.
        // With ppFixed the directory comes from FileName itself.
        const AnsiString dir = c->Prefix() == ppFixed ? ExtractFilePath(c->FileName()) : base;
        bitmap_->LoadFromFile(dir + ExtractFileName(c->FileName()).substr(0, 3) + IntToStr(Ident()) + ".bmp");
        break;
      }
      default: break;
    }
  });
}

void TVxBitmapListItem::ClearData() { NewBitmap(); }

Byte TVxBitmapListItem::RecordFlags() {
  Byte flags = TVxListItem::RecordFlags() | PixelFormatFlag(pixelFormat_);
  // The reader expects a bitmap block exactly when this bit is set, so an empty bitmap must leave
  // it clear.
  if (!bitmap_->Empty()) flags |= vrfData;
  return flags;
}

void TVxBitmapListItem::ReadFromStream(TStream* Stream) {
  const Byte flags = ReadHeader(Stream);
  // The pixel format travels in the flag byte beside vrfData, so the record has no separate field
  // for it.
  pixelFormat_ = PixelFormatOfFlags(flags);
  if (flags & vrfData) Quietly(this, [&] { ReadBitmapBlock(Stream, bitmap_, Compressed()); });
}

void TVxBitmapListItem::WriteToStream(TStream* Stream) {
  const Byte flags = RecordFlags();
  WriteHeader(Stream);
  if (flags & vrfData) WriteBitmapBlock(Stream, bitmap_, Compressed(), SaveCodeOf(pixelFormat_));
}

void TVxBitmapListItem::Assign(TPersistent* Source) {
  auto* item = dynamic_cast<TVxBitmapListItem*>(Source);
  // The cast also gives null for a null Source, so both that and a foreign class are left to the
  // base class.
  if (!item) {
    TVxListItem::Assign(Source);
    return;
  }
  Quietly(this, [&] {
    CopyHeaderFrom(item);
    pixelFormat_ = item->pixelFormat_;
    // Reads the member directly instead of calling Bitmap(), so copying an item does not make the
    // source fetch its picture.
    bitmap_->Assign(item->bitmap_);
  });
  NotifyChange();
}

void TVxBitmapListItem::Publish(TPublisher<TVxBitmapListItem>& p) {
  p.Object("Bitmap", &TVxBitmapListItem::Bitmap).Stored(false);
  p.Prop("Description", &TVxBitmapListItem::Description, &TVxBitmapListItem::SetDescription).Stored(false);
  p.Prop("Ident", &TVxBitmapListItem::Ident, &TVxBitmapListItem::SetIdent).Stored(false);
}

// ---------------------------------------------------------------------------------
// TVxImageListItem

TVxImageListItem::TVxImageListItem(TComponent* AOwner) : TVxListItem(AOwner), strip_(new TBitmap), mask_(new TBitmap) {
  // Gives both new bitmaps the state the other methods expect: no width, but already height_ high.
  ClearStrip();
}

TVxImageListItem::~TVxImageListItem() {
  BeforeDestructionOnce();
  FreeAndNil(strip_);
  FreeAndNil(mask_);
}

void TVxImageListItem::SetWidth(int Value) {
  if (Value <= 0 || Value == width_) return;
  width_ = Value;
  // The table offsets are multiples of the old width, so the images are dropped rather than recut.
  ClearStrip();
  NotifyChange();
}

void TVxImageListItem::SetHeight(int Value) {
  if (Value <= 0 || Value == height_) return;
  height_ = Value;
  ClearStrip();
  NotifyChange();
}

void TVxImageListItem::SetMasked(bool Value) {
  if (Value == masked_) return;
  masked_ = Value;
  if (!Value) {
    // Switching the mask off discards its pixels; switching it on again does not bring them back.
    mask_->SetWidth(0);
  } else {
    mask_->SetMonochrome(true);
    // The mask takes the full width of the strip, because one offset is used to address both.
    mask_->SetSize(strip_->Width(), height_);
  }
  // Keeps the offset in the low 16 bits and rewrites the flag: for an image at 48, 0x00030 becomes
  // 0x10030 when masked.
  for (uint32_t& entry : table_) entry = (entry & 0xFFFF) | (masked_ ? 1u << 16 : 0u);
  NotifyChange();
}

void TVxImageListItem::ClearStrip() {
  Quietly(this, [&] {
    // ReleaseHandle gives up ownership, so the handle has to be deleted here. The resizing below
    // then starts without the old pixels.
    if (HBITMAP h = strip_->ReleaseHandle()) DeleteObject(h);
    strip_->SetMonochrome(false);
    strip_->SetSize(0, height_);
    if (HBITMAP h = mask_->ReleaseHandle()) DeleteObject(h);
    mask_->SetMonochrome(masked_);
    mask_->SetSize(0, height_);
    usedWidth_ = 0;
    table_.clear();
  });
}

void TVxImageListItem::Append(TVxImageListItem* Other, TBitmap* Image, TBitmap* Mask, int Count) {
  // Computed in 64 bits so that a large Count cannot overflow before the test. With 16-pixel
  // images the limit of 32768 allows 2048 of them, and it also keeps every offset within the 16
  // bits a table entry has for it.
  const int64_t newUsed = int64_t{Count} * width_ + usedWidth_;
  if (newUsed > kVxMaxStripWidth) throw EInvalidGraphicOperation(SVxTooManyImages);
  BeginUpdate();
  auto done = Finally([&] { EndUpdate(true); });
  const int used = static_cast<int>(newUsed);
  // The strip only ever grows here; it can already be wider than the used part, as after reading a
  // wider one.
  if (strip_->Width() < used) strip_->SetSize(used, height_);
  if (masked_ && mask_->Width() < used) mask_->SetSize(used, height_);
  const TRect source(0, 0, Count * width_, height_);
  const TRect dest(usedWidth_, 0, used, height_);
  strip_->Canvas()->CopyRect(dest, Image->Canvas(), source);
  if (masked_ && Mask) mask_->Canvas()->CopyRect(dest, Mask->Canvas(), source);
  for (int i = 0; i < Count; ++i) {
    const uint32_t flags = Other ? Other->table_[static_cast<size_t>(i)] & 0xFF0000u : (masked_ ? 1u << 16 : 0u);
    // The table size before the push is the new image's index, so with width 16 and two images
    // present the third gets offset 32.
    table_.push_back(static_cast<uint32_t>(table_.size() * static_cast<size_t>(width_)) | flags);
  }
  usedWidth_ = used;
}

void TVxImageListItem::AddImagesFrom(TVxImageListItem* Item) {
  if (Item->width_ != width_ || Item->height_ != height_) throw EInvalidGraphicOperation(SVxInvalidImageSize);
  if (Item->ImageCount() == 0) return;
  // The mask is handed over only if both items are masked; otherwise just the colour strip is
  // copied.
  Append(Item, Item->strip_, masked_ && Item->masked_ ? Item->mask_ : nullptr, Item->ImageCount());
}

void TVxImageListItem::AddStrip(TBitmap* Image, TBitmap* Mask) {
  if (!Image || Image->Empty()) return;
  if (Image->Height() != height_) throw EInvalidGraphicOperation(SVxInvalidImageSize);
  // Whole images only: a strip 50 pixels wide gives three 16-pixel images, and its last two
  // columns are ignored. A strip narrower than one image adds nothing and raises nothing.
  const int count = Image->Width() / width_;
  if (count == 0) return;
  Append(nullptr, Image, Mask, count);
}

void TVxImageListItem::DrawMasked(TCanvas* Canvas, int X, int Y, int Offset) {
  MaskedCopy(Canvas, Bounds(X, Y, width_, height_), mask_->Canvas(), strip_->Canvas(),
             Bounds(Offset, 0, width_, height_));
}

void TVxImageListItem::DrawImage(TCanvas* Canvas, int X, int Y, int Index) {
  // Index must lie between 0 and ImageCount() - 1, since ImageOffset goes straight to the table.
  // TVxImageList makes that check through ItemWithImage before it calls.
  const int offset = ImageOffset(Index);
  const TRect dest = Bounds(X, Y, width_, height_);
  const TRect cell = Bounds(offset, 0, width_, height_);
  // Without a mask there is nothing to cut out or to show as a mask, so the image is copied as an
  // opaque block whatever the style. With a mask, image type 1 copies the mask itself.
  if (!masked_ || imageType_ == 1) {
    Canvas->CopyRect(dest, (masked_ ? mask_ : strip_)->Canvas(), cell);
    return;
  }
  // Drawing straight onto the target lets what is already there show through the masked-out
  // pixels. The normal style does so only while no background colour is set.
  const bool direct = drawingStyle_ == 3 || (drawingStyle_ == 2 && bkColor_ == clNone);
  if (direct) {
    DrawMasked(Canvas, X, Y, offset);
    return;
  }
  // The remaining cases are built off screen, so background, image and blend reach the target in
  // one opaque copy. A missing background colour becomes white.
  TOwned<TBitmap> cellBitmap = MakeOwned<TBitmap>();
  FillBitmap(cellBitmap.get(), TRect(0, 0, width_, height_), bkColor_ == clNone ? clWhite : bkColor_);
  DrawMasked(cellBitmap->Canvas(), 0, 0, offset);
  if ((drawingStyle_ == 0 || drawingStyle_ == 1) && blendColor_ != clNone) {
    TCanvas* c = cellBitmap->Canvas();
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) {
        // Selected: a checkerboard; focused: three pixels of four.
        const bool blend = drawingStyle_ == 1 ? ((x ^ y) & 1) != 0 : (x % 2 == 0 || y % 2 == 0);
        // Pixel (1,1) keeps its image colour in both patterns, while (0,0) is blended only in the
        // focused one. The pattern covers the whole cell, background included.
        if (blend) c->SetPixels(x, y, blendColor_);
      }
  }
  Canvas->CopyRect(dest, cellBitmap->Canvas(), TRect(0, 0, width_, height_));
}

Byte TVxImageListItem::RecordFlags() { return TVxListItem::RecordFlags() | PixelFormatFlag(pixelFormat_); }

void TVxImageListItem::ReadStrips(TStream* Stream, int Count, bool Compressed) {
  Quietly(this, [&] {
    // Uses width_, height_ and masked_ as they stand, so callers must set them first. Clearing
    // before the count test makes a count of 0 yield an empty item.
    ClearStrip();
    if (Count == 0) return;
    ReadBitmapBlock(Stream, strip_, Compressed);
    if (masked_) {
      ReadBitmapBlock(Stream, mask_, Compressed);
      mask_->SetMonochrome(true);
    }
    const int used = Count * width_;
    // A stored strip may be larger than needed but not smaller: three images of width 16 need at
    // least 48 pixels, in the mask as well if there is one.
    const bool fits = strip_->Width() >= used && strip_->Height() >= height_ &&
                      (!masked_ || (mask_->Width() >= used && mask_->Height() >= height_));
    if (!fits) {
      // Empties the item before raising, so that no strip is left without a matching table.
      ClearStrip();
      Corrupt();
    }
    // The offsets are not in the record; they follow from the image width. Both callers have
    // already limited the product.
    for (int i = 0; i < Count; ++i) table_.push_back(static_cast<uint32_t>(i * width_) | (masked_ ? 1u << 16 : 0u));
    usedWidth_ = used;
  });
}

void TVxImageListItem::ReadFromStream(TStream* Stream) {
  const Byte flags = ReadHeader(Stream);
  pixelFormat_ = PixelFormatOfFlags(flags);
  const int32_t height = VxReadInt(Stream);
  const int32_t width = VxReadInt(Stream);
  const int32_t allocBy = VxReadInt(Stream);
  const bool masked = VxReadByte(Stream) != 0;
  const int32_t count = VxReadInt(Stream);
  // Everything is checked before the size fields are touched, so a bad record does not leave the
  // item with half of a new geometry.
  if (height <= 0 || height > kVxMaxStripWidth || width <= 0 || width > kVxMaxStripWidth || count < 0 ||
      int64_t{count} * width > kVxMaxStripWidth)
    Corrupt();
  height_ = height;
  width_ = width;
  allocBy_ = allocBy;
  // Set directly, because SetMasked would resize the mask of the old strip and raise an event;
  // ReadStrips rebuilds both bitmaps anyway.
  masked_ = masked;
  ReadStrips(Stream, count, Compressed());
}

void TVxImageListItem::WriteToStream(TStream* Stream) {
  const int count = ImageCount();
  Quietly(this, [&] {
    // Trims spare width from the item's own bitmaps, so that the blocks hold exactly the counted
    // images.
    strip_->SetWidth(count * width_);
    if (masked_) mask_->SetWidth(count * width_);
    usedWidth_ = count * width_;
  });
  WriteHeader(Stream);
  VxWriteInt(Stream, height_);
  VxWriteInt(Stream, width_);
  VxWriteInt(Stream, allocBy_);
  VxWriteByte(Stream, masked_ ? 1 : 0);
  VxWriteInt(Stream, count);
  // ReadStrips likewise reads no block when the count is 0.
  if (count == 0) return;
  WriteBitmapBlock(Stream, strip_, Compressed(), SaveCodeOf(pixelFormat_));
  if (masked_) WriteBitmapBlock(Stream, mask_, Compressed(), 1);
}

void TVxImageListItem::Assign(TPersistent* Source) {
  auto* item = dynamic_cast<TVxImageListItem*>(Source);
  if (!item) {
    TVxListItem::Assign(Source);
    return;
  }
  // Assigning an item to itself would clear the strip before it could be copied.
  if (item == this) return;
  Quietly(this, [&] {
    CopyHeaderFrom(item);
    pixelFormat_ = item->pixelFormat_;
    allocBy_ = item->allocBy_;
    bkColor_ = item->bkColor_;
    blendColor_ = item->blendColor_;
    drawingStyle_ = item->drawingStyle_;
    height_ = item->height_;
    imageType_ = item->imageType_;
    masked_ = item->masked_;
    share_ = item->share_;
    width_ = item->width_;
    // The size and mask fields must be copied before this point: ClearStrip shapes the bitmaps by
    // them, and AddImagesFrom raises if the sizes differ.
    ClearStrip();
    AddImagesFrom(item);
  });
  NotifyChange();
}

void TVxImageListItem::DefineProperties(TFiler* Filer) {
  TVxListItem::DefineProperties(Filer);
  // An older form of the strips: the image count, then the strips of the record.
  Filer->DefineBinaryProperty(
      "Bitmap",
      [this](TStream* s) {
        // This form carries no sizes, so width_, height_ and masked_ must already hold the right
        // values. It can be read but not written, as no writer is given.
        const int32_t count = VxReadInt(s);
        if (count < 0 || int64_t{count} * width_ > kVxMaxStripWidth) Corrupt();
        ReadStrips(s, count, Compressed());
      },
      nullptr, false);
}

void TVxImageListItem::Publish(TPublisher<TVxImageListItem>& p) {
  // These defaults match the field initialisers; a property equal to its default is normally left
  // out of the form, so the two must change together.
  p.Prop("Width", &TVxImageListItem::Width, &TVxImageListItem::SetWidth).Default(16);
  p.Prop("Height", &TVxImageListItem::Height, &TVxImageListItem::SetHeight).Default(16);
  p.Prop("AllocBy", &TVxImageListItem::AllocBy, &TVxImageListItem::SetAllocBy).Default(4);
  p.Prop("Masked", &TVxImageListItem::Masked, &TVxImageListItem::SetMasked).Default(0);
  p.Prop("Description", &TVxImageListItem::Description, &TVxImageListItem::SetDescription);
}

// ---------------------------------------------------------------------------------
// TVxWaveListItem

TVxWaveListItem::TVxWaveListItem(TComponent* AOwner) : TVxListItem(AOwner), wave_(new TVxWave) {
  wave_->OnChange = TNotifyEvent(this, &TVxWaveListItem::ChildChanged);
}

TVxWaveListItem::~TVxWaveListItem() {
  BeforeDestructionOnce();
  wave_->OnChange = nullptr;
  FreeAndNil(wave_);
}

Byte TVxWaveListItem::RecordFlags() {
  Byte flags = TVxListItem::RecordFlags();
  if (!wave_->IsEmpty()) flags |= vrfData;
  return flags;
}

void TVxWaveListItem::ReadFromStream(TStream* Stream) {
  const Byte flags = ReadHeader(Stream);
  Quietly(this, [&] {
    // A record without data means an empty sound, so whatever the item held before is dropped.
    if (!(flags & vrfData)) wave_->Clear();
    else if (Compressed()) wave_->LoadCompressed(Stream);
    else wave_->LoadSizedFromStream(Stream);
  });
}

void TVxWaveListItem::WriteToStream(TStream* Stream) {
  const Byte flags = RecordFlags();
  WriteHeader(Stream);
  if (!(flags & vrfData)) return;
  if (Compressed()) wave_->SaveCompressed(Stream);
  else wave_->SaveSized(Stream);
}

void TVxWaveListItem::Assign(TPersistent* Source) {
  auto* item = dynamic_cast<TVxWaveListItem*>(Source);
  if (!item) {
    TVxListItem::Assign(Source);
    return;
  }
  Quietly(this, [&] {
    CopyHeaderFrom(item);
    wave_->Assign(item->wave_);
  });
  NotifyChange();
}

void TVxWaveListItem::Publish(TPublisher<TVxWaveListItem>& p) {
  p.Object("Wave", &TVxWaveListItem::Wave).Stored(false);
  p.Prop("Description", &TVxWaveListItem::Description, &TVxWaveListItem::SetDescription);
  p.Prop("Ident", &TVxWaveListItem::Ident, &TVxWaveListItem::SetIdent).Default(0);
}

// ---------------------------------------------------------------------------------
// TVxStringListItem

TVxStringListItem::TVxStringListItem(TComponent* AOwner) : TVxListItem(AOwner), items_(new TStringList) {
  items_->OnChange = TNotifyEvent(this, &TVxStringListItem::ChildChanged);
}

TVxStringListItem::~TVxStringListItem() {
  BeforeDestructionOnce();
  items_->OnChange = nullptr;
  FreeAndNil(items_);
}

Byte TVxStringListItem::RecordFlags() {
  Byte flags = TVxListItem::RecordFlags();
  if (items_->Count() > 0) flags |= vrfData;
  return flags;
}

void TVxStringListItem::ReadFromStream(TStream* Stream) {
  const Byte flags = ReadHeader(Stream);
  Quietly(this, [&] {
    if (flags & vrfData) ReadStringsBlock(Stream, items_, Compressed());
    else items_->Clear();
  });
}

void TVxStringListItem::WriteToStream(TStream* Stream) {
  const Byte flags = RecordFlags();
  WriteHeader(Stream);
  if (flags & vrfData) WriteStringsBlock(Stream, items_, Compressed());
}

void TVxStringListItem::Assign(TPersistent* Source) {
  if (auto* item = dynamic_cast<TVxStringListItem*>(Source)) {
    Quietly(this, [&] {
      CopyHeaderFrom(item);
      items_->Assign(item->items_);
    });
    NotifyChange();
    return;
  }
  // A plain string list replaces only the strings and leaves the header fields alone. No bracket
  // is opened, so the change is reported through the OnChange handler of items_.
  if (auto* strings = dynamic_cast<TStrings*>(Source)) {
    items_->Assign(strings);
    return;
  }
  TVxListItem::Assign(Source);
}

void TVxStringListItem::Publish(TPublisher<TVxStringListItem>& p) {
  p.Object("Items", &TVxStringListItem::Items).Stored(false);
  p.Prop("Description", &TVxStringListItem::Description, &TVxStringListItem::SetDescription);
  p.Prop("Ident", &TVxStringListItem::Ident, &TVxStringListItem::SetIdent).Default(0);
}

void LoadBitmapFromFile(const AnsiString& FileName, int Index, TBitmap* Bitmap) {
  // A temporary item without an owner receives the record and is released on return, so the
  // caller's bitmap gets its content through Assign.
  TOwned<TVxBitmapListItem> item = MakeOwned<TVxBitmapListItem>(nullptr);
  LoadItemFromFile(FileName, vckBitmapList, nullptr, item.get(), Index);
  Bitmap->Assign(item->OwnBitmap());
}
