/*
 * Stores lists of items as binary containers and reads them back. A container file is a nine-byte
 * signature naming the kind, a count, a table of record positions and then the records; a plain
 * stream can leave out the signature and table. Each record opens with a flags byte that tells
 * which header fields follow, and its bitmap or text data travels as a block, either
 * length-prefixed or compressed. The container keeps its items in a vector of pointers, while the
 * items find their container through component ownership. Item changes pass up to the container's
 * OnChange and its links unless an update or loading is in progress.
 */
#include "auxlibs/vx/vxcontainer.h"

#include "auxlibs/vx/vxlzrw.h"
#include "platform/core/encoding.h"
#include "platform/core/formres.h"
#include "platform/core/owned.h"
#include "platform/core/stringlist.h"
#include "platform/core/sysutils.h"
#include "platform/vcl/graphics.h"
#include "platform/win/winuser.h"

#include <algorithm>
#include <cstring>

const char* const SVxCorruptContainer = "Container data is corrupt";

namespace {

// A length byte 8, the kind's name and a final zero byte.
const char* const kSignatures[] = {"VxIML30", "VxBML30", "VxWVL30", "VxSLL30", "VxGLL50", "VxRTL50"};
// Runs parallel to kSignatures: both are indexed by the container kind, so an entry added to one
// needs its counterpart in the other and a new kKinds.
const char* const kExtensions[] = {"iml", "bmp", "wav", "txt", "*", "rtf"};
constexpr int kKinds = 6;
constexpr int kSignatureSize = 9;

[[noreturn]] void Corrupt() { throw EReadError(SVxCorruptContainer); }

// Out must have room for kSignatureSize bytes. The fill supplies the closing zero, and the copy
// relies on every name having exactly 7 characters: 1 + 7 + 1 = 9.
void Signature(int Kind, Byte* Out) {
  std::memset(Out, 0, kSignatureSize);
  Out[0] = 8;
  std::memcpy(Out + 1, kSignatures[Kind], 7);
}

// The block's bytes, copied or expanded, in a memory stream at position 0.
TOwned<TMemoryStream> ReadBlock(TStream* Stream, bool Compressed) {
  TOwned<TMemoryStream> data = MakeOwned<TMemoryStream>();
  if (Compressed) {
    ReadCompressedBlocks(Stream, data.get());
  } else {
    // A plain block is a 4-byte length and then the bytes. Length 0 must bypass CopyFrom, because
    // the VCL takes a count of 0 as a request for the whole source stream.
    const int32_t size = VxReadSize(Stream);
    if (size > 0) data->CopyFrom(Stream, size);
  }
  data->SetPosition(0);
  return data;
}

void WriteBlock(TStream* Stream, TMemoryStream* Data, bool Compressed) {
  if (Compressed) {
    // The callers have just filled Data, so its position is at the end; without the rewind there
    // would be nothing left to compress. The plain branch takes the bytes from Memory() and does
    // not depend on the position.
    Data->SetPosition(0);
    WriteCompressedBlocks(Data, Stream, Data->Size());
  } else {
    VxWriteInt(Stream, static_cast<int32_t>(Data->Size()));
    if (Data->Size() > 0) Stream->WriteBuffer(Data->Memory(), static_cast<LongInt>(Data->Size()));
  }
}

}  // namespace

// ---------------------------------------------------------------------------------
// Stream routines

void VxWriteInt(TStream* Stream, int32_t Value) { Stream->WriteInt32(Value); }
int32_t VxReadInt(TStream* Stream) { return Stream->ReadInt32(); }
void VxWriteByte(TStream* Stream, Byte Value) { Stream->WriteUInt8(Value); }
Byte VxReadByte(TStream* Stream) { return Stream->ReadUInt8(); }

// The length has to fit one byte, so longer text is cut to 255 bytes, or to 254 when ByteType
// reports a trail byte at index 255, which keeps half a double-byte character out of the stream.
void VxWriteShortString(TStream* Stream, const AnsiString& Text) {
  size_t n = std::min<size_t>(Text.size(), 255);
  if (n < Text.size() && ByteType(Text, n) == mbTrailByte) --n;
  VxWriteByte(Stream, static_cast<Byte>(n));
  if (n > 0) Stream->WriteBuffer(Text.data(), static_cast<LongInt>(n));
}

AnsiString VxReadShortString(TStream* Stream) {
  const Byte n = VxReadByte(Stream);
  return Stream->ReadAnsi(n);
}

// Reads a length and checks it against what remains after the length itself, so a damaged value
// raises EReadError before anyone allocates or copies by it. With 10 bytes left, 10 passes and 11
// or -1 raises.
int32_t VxReadSize(TStream* Stream) {
  const int32_t size = VxReadInt(Stream);
  if (size < 0 || size > Stream->Size() - Stream->Position()) Corrupt();
  return size;
}

// The code is the bit depth handed to WriteDIBFile; 0 makes WriteBitmapBlock use the bitmap's own
// SaveToStream instead.
int SaveCodeOf(TVxSavePixelFormat Format) {
  switch (Format) {
    case spfMono: return 1;
    case spf4bit: return 4;
    case spf8bit: return 8;
    default: return 0;
  }
}

Byte PixelFormatFlag(TVxSavePixelFormat Format) {
  switch (Format) {
    case spfMono: return vrfMono;
    case spf4bit: return vrf4bit;
    case spf8bit: return vrf8bit;
    default: return 0;
  }
}

// Inverse of PixelFormatFlag. If several format bits are set, the lowest depth wins through the
// order of the tests.
TVxSavePixelFormat PixelFormatOfFlags(Byte Flags) {
  if (Flags & vrfMono) return spfMono;
  if (Flags & vrf4bit) return spf4bit;
  if (Flags & vrf8bit) return spf8bit;
  return spfDefault;
}

// Writes a complete uncompressed BMP file at the depth given by SaveCode, which must not be 0
// here. With WithLength the file size goes first, not counting its own 4 bytes, which is the
// layout ReadBlock expects of a plain block.
void WriteDIBFile(TStream* Stream, HBITMAP Bitmap, HPALETTE Palette, int SaveCode, bool WithLength) {
  if (!Bitmap) throw Exception(SInvalidBitmap);
  BITMAP bm{};
  if (!GetObjectA(Bitmap, sizeof bm, &bm)) throw Exception(SInvalidBitmap);
  int bits = SaveCode;
  if (bits == 16 || bits == 32) bits = 24;
  // Rows are padded to whole 32-bit units: 10 pixels at 4 bits give (40 + 31) / 32 = 2 units, so 8
  // bytes.
  const int rowSize = ((bm.bmWidth * bits + 31) / 32) * 4;
  const int imageSize = bm.bmHeight * rowSize;
  // Depths up to 8 bits carry a full colour table of 4-byte entries: 4 bits give 16 colours and an
  // info block of 40 + 64 = 104 bytes. At 24 bits there is no table.
  const int colours = bits <= 8 ? 1 << bits : 0;
  const int infoSize = 40 + 4 * colours;
  std::vector<Byte> info(static_cast<size_t>(infoSize), 0);
  auto* bmi = reinterpret_cast<BITMAPINFO*>(info.data());
  bmi->bmiHeader.biSize = 40;
  bmi->bmiHeader.biWidth = bm.bmWidth;
  bmi->bmiHeader.biHeight = bm.bmHeight;
  bmi->bmiHeader.biPlanes = 1;
  bmi->bmiHeader.biBitCount = static_cast<WORD>(bits);
  bmi->bmiHeader.biCompression = BI_RGB;
  bmi->bmiHeader.biSizeImage = static_cast<DWORD>(imageSize);
  std::vector<Byte> pixels(static_cast<size_t>(imageSize));
  HWND focus = GetFocus();
  HDC dc = GetDC(focus);
  {
    auto release = Finally([&] { ReleaseDC(focus, dc); });
    HPALETTE old = nullptr;
    // The palette must be selected and realised before GetDIBits, which uses the device context's
    // palette for the colours. The old one goes back in before the context is released.
    if (Palette) {
      old = SelectPalette(dc, Palette, FALSE);
      RealizePalette(dc);
    }
    GetDIBits(dc, Bitmap, 0, static_cast<UINT>(bm.bmHeight), pixels.data(), bmi, DIB_RGB_COLORS);
    if (old) SelectPalette(dc, old, FALSE);
  }
  // GetDIBits may fill in fields the file leaves at 0.
  bmi->bmiHeader.biClrUsed = 0;
  bmi->bmiHeader.biClrImportant = 0;
  bmi->bmiHeader.biXPelsPerMeter = bmi->bmiHeader.biYPelsPerMeter = 0;
  // 14 is the size of the BMP file header, written field by field below. The pixel offset it holds
  // is 14 + infoSize, so 118 for a 4-bit image.
  const int fileSize = 14 + infoSize + imageSize;
  if (WithLength) VxWriteInt(Stream, fileSize);
  Stream->WriteBuffer("BM", 2);
  Stream->WriteInt32(fileSize);
  Stream->WriteUInt16(0);
  Stream->WriteUInt16(0);
  Stream->WriteInt32(14 + infoSize);
  Stream->WriteBuffer(info.data(), infoSize);
  if (imageSize > 0) Stream->WriteBuffer(pixels.data(), imageSize);
}

void WriteBitmapBlock(TStream* Stream, TBitmap* Bitmap, bool Compressed, int SaveCode) {
  // A monochrome bitmap needs only one bit per pixel, so a compressed block ignores a higher
  // requested depth. Code 0 is left alone and keeps the bitmap's own format.
  if (Compressed && Bitmap->Monochrome() && SaveCode != 0) SaveCode = 1;
  TOwned<TMemoryStream> file = MakeOwned<TMemoryStream>();
  if (SaveCode == 0) Bitmap->SaveToStream(file.get());
  else WriteDIBFile(file.get(), Bitmap->Handle(), Bitmap->Palette(), SaveCode, false);
  WriteBlock(Stream, file.get(), Compressed);
}

void ReadBitmapBlock(TStream* Stream, TBitmap* Bitmap, bool Compressed) {
  TOwned<TMemoryStream> file = ReadBlock(Stream, Compressed);
  Bitmap->LoadFromStream(file.get());
}

void WriteStringsBlock(TStream* Stream, TStrings* Strings, bool Compressed) {
  TOwned<TMemoryStream> text = MakeOwned<TMemoryStream>();
  text->WriteAnsi(Strings->Text());
  WriteBlock(Stream, text.get(), Compressed);
}

void ReadStringsBlock(TStream* Stream, TStrings* Strings, bool Compressed) {
  TOwned<TMemoryStream> text = ReadBlock(Stream, Compressed);
  // The block has no terminating zero, so the length is passed explicitly.
  Strings->SetText(AnsiString(static_cast<const char*>(text->Memory()), static_cast<size_t>(text->Size())));
}

// Gives an empty string for a kind outside 0..5, even when a dot is asked for. Kind 4 gives "*" or
// ".*", which suits a file mask rather than a file name.
AnsiString ContainerExtension(int Kind, bool WithDot) {
  if (Kind < 0 || Kind >= kKinds) return AnsiString();
  AnsiString ext = kExtensions[Kind];
  return WithDot ? "." + ext : ext;
}

void WriteContainerSignature(TStream* Stream, int Kind) {
  Byte sig[kSignatureSize];
  Signature(Kind, sig);
  Stream->WriteBuffer(sig, kSignatureSize);
}

// Returns the kind whose signature matches, or vckUnknown. Count is read in either case, so it
// means something only for a known kind; Offsets is likewise left untouched for an unknown one.
int ReadContainerHeader(const AnsiString& FileName, int& Count, std::vector<int32_t>* Offsets) {
  TOwned<TFileStream> file = MakeOwned<TFileStream>(FileName, fmOpenRead | fmShareDenyWrite);
  Byte sig[kSignatureSize];
  file->ReadBuffer(sig, kSignatureSize);
  int kind = vckUnknown;
  for (int k = 0; k < kKinds; ++k) {
    Byte expected[kSignatureSize];
    Signature(k, expected);
    if (std::memcmp(sig, expected, kSignatureSize) == 0) kind = k;
  }
  Count = VxReadInt(file.get());
  if (kind != vckUnknown && Offsets) {
    Offsets->clear();
    // Each table entry takes 4 bytes, so 100 remaining bytes allow at most 25 entries. Checking
    // first keeps a damaged count from driving the reserve.
    if (Count < 0 || Count > (file->Size() - file->Position()) / 4) Corrupt();
    Offsets->reserve(static_cast<size_t>(Count));
    for (int i = 0; i < Count; ++i) Offsets->push_back(VxReadInt(file.get()));
  }
  return kind;
}

// Jumps straight to one record through the position table. A missing table or an index out of
// range answers false, while a position outside the stream raises EReadError. Positions count from
// the start of the stream, as SaveToStream records them.
bool ReadItemAt(TStream* Stream, const std::vector<int32_t>* Offsets, int Index, TVxListItem* Item) {
  if (!Offsets || Index < 0 || Index >= static_cast<int>(Offsets->size())) return false;
  const int32_t position = (*Offsets)[static_cast<size_t>(Index)];
  if (position < 0 || position >= Stream->Size()) Corrupt();
  Stream->SetPosition(position);
  Item->ReadFromStream(Stream);
  return true;
}

// Without Offsets the header is read and its kind compared with Expected. A caller that passes
// Offsets skips that check, so the table must come from this same file in its present state.
bool LoadItemFromFile(const AnsiString& FileName, int Expected, const std::vector<int32_t>* Offsets, TVxListItem* Item,
                      int Index) {
  std::vector<int32_t> own;
  if (!Offsets) {
    int count = 0;
    if (ReadContainerHeader(FileName, count, &own) != Expected) throw Exception(Format(SFOpenError, {FileName}));
    Offsets = &own;
  }
  TOwned<TFileStream> file = MakeOwned<TFileStream>(FileName, fmOpenRead | fmShareDenyWrite);
  return ReadItemAt(file.get(), Offsets, Index, Item);
}

// ---------------------------------------------------------------------------------
// TVxListItem

TVxCustomContainer* TVxListItem::Container() const { return dynamic_cast<TVxCustomContainer*>(Owner()); }

Byte TVxListItem::RecordFlags() {
  Byte flags = 0;
  if (compressed_) flags |= vrfCompressed;
  if (!description_.empty()) flags |= vrfDescription;
  if (ident_ != 0) flags |= vrfIdent;
  return flags;
}

// Must read the fields in the order WriteHeader writes them. A field whose flag is missing is
// reset, so nothing survives from the item's earlier content. The flags are returned so that the
// caller can examine the other bits.
Byte TVxListItem::ReadHeader(TStream* Stream) {
  const Byte flags = VxReadByte(Stream);
  compressed_ = (flags & vrfCompressed) != 0;
  description_ = (flags & vrfDescription) ? VxReadShortString(Stream) : AnsiString();
  // The identifier occupies 4 bytes in the stream but only its low 16 bits are kept.
  ident_ = (flags & vrfIdent) ? static_cast<Word>(VxReadInt(Stream) & 0xFFFF) : 0;
  return flags;
}

void TVxListItem::WriteHeader(TStream* Stream) {
  const Byte flags = RecordFlags();
  VxWriteByte(Stream, flags);
  if (flags & vrfDescription) VxWriteShortString(Stream, description_);
  if (flags & vrfIdent) VxWriteInt(Stream, ident_);
}

void TVxListItem::CopyHeaderFrom(TVxListItem* Item) {
  compressed_ = Item->compressed_;
  description_ = Item->description_;
  ident_ = Item->ident_;
}

void TVxListItem::NotifyChange() {
  TVxCustomComponent::NotifyChange();
  TVxCustomContainer* c = Container();
  if (!c || Updating() || c->Updating() || c->ComponentState().Contains(csLoading)) return;
  // An OnChange handler may destroy the container, so the watch is set up before the call and
  // asked before c is used again.
  TGoneWatch alive(c->WalkGuard());
  if (c->OnChange) c->OnChange(this);
  // The controls that follow the container through a change link learn of it too.
  if (!alive.Gone()) c->NotifyLinks();
}

TComponent* TVxListItem::GetParentComponent() const { return Container(); }

// Ownership moves before the item is listed, because Container() is derived from the owner. A
// parent that is not a container is ignored.
void TVxListItem::SetParentComponent(TComponent* Value) {
  auto* c = dynamic_cast<TVxCustomContainer*>(Value);
  if (!c) return;
  if (Owner() != c) c->InsertComponent(this);
  c->AddItem(this);
}

// The whole record, header included, is kept in form resources as one binary property. Existing
// resources refer to it by the name "Internal", so that name has to stay.
void TVxListItem::DefineProperties(TFiler* Filer) {
  TVxCustomComponent::DefineProperties(Filer);
  Filer->DefineBinaryProperty(
      "Internal", [this](TStream* s) { ReadFromStream(s); }, [this](TStream* s) { WriteToStream(s); }, true);
}

// ---------------------------------------------------------------------------------
// TVxCustomContainer

TVxCustomContainer::TVxCustomContainer(TComponent* AOwner) : TVxBaseController(AOwner) {}

TVxCustomContainer::~TVxCustomContainer() {
  BeforeDestructionOnce();
  // Only empties the list of pointers; it frees no item.
  items_.clear();
}

void TVxCustomContainer::SetItemClass(TClass ItemClass, Byte ListKind) {
  itemClass_ = ItemClass;
  listKind_ = ListKind;
}

TVxListItem* TVxCustomContainer::Item(int Index) {
  if (Index < 0 || Index >= Count()) throw EListError(Format(SListIndexError, {Index}));
  return items_[static_cast<size_t>(Index)];
}

// SetItemClass must have been called first. The new item is not in the list yet; the caller adds
// it.
TVxListItem* TVxCustomContainer::NewItem() {
  auto* item = static_cast<TVxListItem*>(itemClass_->NewInstance(this));
  InitItem(item);
  return item;
}

void TVxCustomContainer::InitItem(TVxListItem* Item) {
  Item->BeginUpdate();
  Item->SetCompressed(defaultCompressed_);
  Item->EndUpdate(false);
}

// A null Item stands for a fresh one. An item already listed is not added twice, but the change is
// still reported and its existing index returned.
int TVxCustomContainer::AddItem(TVxListItem* Item) {
  if (!Item) Item = NewItem();
  if (std::find(items_.begin(), items_.end(), Item) == items_.end()) items_.push_back(Item);
  NotifyChange();
  // Looked up after the notification, so the index reflects any change a handler made to the list.
  return static_cast<int>(std::find(items_.begin(), items_.end(), Item) - items_.begin());
}

void TVxCustomContainer::Clear() {
  std::vector<TVxListItem*> old;
  // The list is emptied before the items are freed, because each Free leads to Notification, which
  // erases from items_ and would upset a loop running over it.
  old.swap(items_);
  for (TVxListItem* item : old) item->Free();
  NotifyChange();
}

// Container must be a different one: each copy raises Count(), so copying a container onto itself
// would never reach the end.
void TVxCustomContainer::AddCopiesFrom(TVxCustomContainer* Container) {
  for (int i = 0; i < Container->Count(); ++i) {
    TVxListItem* item = NewItem();
    items_.push_back(item);
    item->Assign(Container->Item(i));
  }
  NotifyChange();
}

void TVxCustomContainer::Assign(TPersistent* Source) {
  auto* other = dynamic_cast<TVxCustomContainer*>(Source);
  // The source must be of this container's class or a descendant; anything else goes to the
  // inherited Assign.
  if (!other || !other->InheritsFrom(ClassType())) {
    TVxBaseController::Assign(Source);
    return;
  }
  // Clear would otherwise destroy the very items about to be copied.
  if (other == this) return;
  BeginUpdate();
  auto done = Finally([&] { EndUpdate(true); });
  Clear();
  AssignSettings(other);
  AddCopiesFrom(other);
}

// Reads all records into a separate list and swaps it in only when the last one has succeeded, so
// an exception leaves the present items in place.
void TVxCustomContainer::LoadFromStream(TStream* Stream, bool Indexed) {
  BeginUpdate();
  auto done = Finally([&] { EndUpdate(true); });
  const int32_t count = VxReadInt(Stream);
  // Every record takes at least its flags byte (and a position when indexed).
  const int64_t left = Stream->Size() - Stream->Position();
  // An indexed record needs 4 + 1 = 5 bytes, so 20 remaining bytes allow a count of 4 at most.
  if (count < 0 || count > left / (Indexed ? 5 : 1)) Corrupt();
  // The table is skipped, since the records are read one after another; it serves ReadItemAt.
  if (Indexed && count > 0) Stream->Seek(int64_t{count} * 4, soFromCurrent);
  std::vector<TVxListItem*> loaded;
  // Frees whatever loaded holds on leaving: the partly read items after an exception, the replaced
  // ones after success. Being declared after done, it runs before EndUpdate.
  auto dropLoaded = Finally([&] {
    for (TVxListItem* item : loaded) item->Free();
  });
  for (int i = 0; i < count; ++i) {
    loaded.push_back(NewItem());
    loaded.back()->ReadFromStream(Stream);
  }
  std::vector<TVxListItem*> old;
  old.swap(items_);
  items_.swap(loaded);
  loaded.swap(old);  // the replaced items go
}

// With Indexed the stream must be seekable: zeros hold the table's place until the record
// positions are known and written over them. In a file with two items the table starts at 9 + 4 =
// 13 and the first record at 13 + 8 = 21.
void TVxCustomContainer::SaveToStream(TStream* Stream, bool Indexed) {
  const int count = Count();
  VxWriteInt(Stream, count);
  const int64_t table = Stream->Position();
  if (Indexed)
    for (int i = 0; i < count; ++i) VxWriteInt(Stream, 0);
  std::vector<int32_t> positions;
  for (int i = 0; i < count; ++i) {
    positions.push_back(static_cast<int32_t>(Stream->Position()));
    Item(i)->WriteToStream(Stream);
  }
  if (!Indexed || count == 0) return;
  const int64_t end = Stream->Position();
  Stream->SetPosition(table);
  for (int32_t p : positions) VxWriteInt(Stream, p);
  // Returns to the end so that the caller can go on writing after the records.
  Stream->SetPosition(end);
}

void TVxCustomContainer::LoadFromFile(const AnsiString& FileName) {
  TOwned<TFileStream> file = MakeOwned<TFileStream>(FileName, fmOpenRead | fmShareDenyWrite);
  Byte sig[kSignatureSize], expected[kSignatureSize];
  file->ReadBuffer(sig, kSignatureSize);
  Signature(listKind_, expected);
  // The signature must be that of this container's own kind, and a mismatch raises before any item
  // is touched.
  if (std::memcmp(sig, expected, kSignatureSize) != 0) throw Exception(Format(SFOpenError, {FileName}));
  LoadFromStream(file.get(), true);
}

void TVxCustomContainer::SaveToFile(const AnsiString& FileName) {
  TDurableFileStream file(FileName);
  WriteContainerSignature(&file, listKind_);
  SaveToStream(&file, true);
  // Reached only after everything has been written; an exception on the way skips it.
  file.Commit();
}

// Reports the items as children, which is how form streaming gets to write them.
void TVxCustomContainer::GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* /*Root*/) {
  for (TVxListItem* item : items_) Proc(item);
}

void TVxCustomContainer::Notification(TComponent* AComponent, TOperation Operation) {
  TVxBaseController::Notification(AComponent, Operation);
  // An item freed by someone else leaves the list.
  if (Operation == opRemove) std::erase_if(items_, [&](TVxListItem* i) { return i == AComponent; });
}
