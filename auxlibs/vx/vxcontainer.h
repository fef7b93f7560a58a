// Containers: non-visual components holding an ordered list of items of one kind
// (bitmaps, image strips, wave sounds or string lists). Items are components owned by
// their container and stored in the form resource as its children; each item also
// writes itself as a binary record, optionally compressed, and the same records make up
// container files that several programs share.
//
// Item record (little-endian): a flags byte; a short-string description (flag 0x02);
// the ident as 4 bytes (0x04); the item's data. Container stream: the item count, when
// indexed the absolute position of every record, then the records. Container file: a
// 9-byte signature of its kind, then an indexed container stream.
#pragma once

#include "auxlibs/vx/vxobject.h"
#include "auxlibs/vx/vxsysutils.h"
#include "platform/core/streams.h"
#include "platform/gdi/gdi.h"

#include <vector>

class TBitmap;
class TStrings;
class TVxCustomContainer;

BRI_ENUM(TVxSavePixelFormat, spfDefault, spfMono, spf4bit, spf8bit)

// Item record flags.
constexpr Byte vrfCompressed = 0x01;
constexpr Byte vrfDescription = 0x02;
constexpr Byte vrfIdent = 0x04;
constexpr Byte vrfData = 0x08;
constexpr Byte vrfMono = 0x10;
constexpr Byte vrf4bit = 0x20;
constexpr Byte vrf8bit = 0x40;

// Container kinds, as the lists and the file signatures number them.
constexpr Byte vckImageList = 0;
constexpr Byte vckBitmapList = 1;
constexpr Byte vckWaveList = 2;
constexpr Byte vckStringList = 3;
constexpr Byte vckUnknown = 6;

extern const char* const SVxCorruptContainer;  // "Container data is corrupt"

// Low-level stream routines (little-endian).
void VxWriteInt(TStream* Stream, int32_t Value);
int32_t VxReadInt(TStream* Stream);
void VxWriteByte(TStream* Stream, Byte Value);
Byte VxReadByte(TStream* Stream);
// A length byte and the text; a longer text keeps its first 255 bytes, never half a
// double-byte character.
void VxWriteShortString(TStream* Stream, const AnsiString& Text);
AnsiString VxReadShortString(TStream* Stream);
// A 4-byte size read from untrusted data: EReadError "Container data is corrupt" when
// it is negative or more than what is left of the stream.
int32_t VxReadSize(TStream* Stream);

// The save code of a pixel format: 0 the bitmap's own format, else 1, 4 or 8 bits.
int SaveCodeOf(TVxSavePixelFormat Format);
Byte PixelFormatFlag(TVxSavePixelFormat Format);
TVxSavePixelFormat PixelFormatOfFlags(Byte Flags);

void WriteBitmapBlock(TStream* Stream, TBitmap* Bitmap, bool Compressed, int SaveCode);
void ReadBitmapBlock(TStream* Stream, TBitmap* Bitmap, bool Compressed);
// A device-independent bitmap file of 1, 4 or 8 bits per pixel.
void WriteDIBFile(TStream* Stream, HBITMAP Bitmap, HPALETTE Palette, int SaveCode, bool WithLength);
void WriteStringsBlock(TStream* Stream, TStrings* Strings, bool Compressed);
void ReadStringsBlock(TStream* Stream, TStrings* Strings, bool Compressed);

// "iml", "bmp", "wav", "txt", "*", "rtf" by kind; empty for another kind.
AnsiString ContainerExtension(int Kind, bool WithDot);
// The signature's kind (vckUnknown when none matches) and the item count; the record
// positions go to Offsets when the kind is known and Offsets is given.
int ReadContainerHeader(const AnsiString& FileName, int& Count, std::vector<int32_t>* Offsets);
void WriteContainerSignature(TStream* Stream, int Kind);
// False without offsets or for an index outside them.
bool ReadItemAt(TStream* Stream, const std::vector<int32_t>* Offsets, int Index, class TVxListItem* Item);
// Raises "Cannot open file <name>" when the file is of another kind than Expected.
bool LoadItemFromFile(const AnsiString& FileName, int Expected, const std::vector<int32_t>* Offsets,
                      class TVxListItem* Item, int Index);
void LoadBitmapFromFile(const AnsiString& FileName, int Index, TBitmap* Bitmap);

class TVxListItem : public TVxCustomComponent {
  BRI_CLASS(TVxListItem, TVxCustomComponent)
 public:
  explicit TVxListItem(TComponent* AOwner) : TVxCustomComponent(AOwner) {}

  const AnsiString& Description() const { return description_; }
  void SetDescription(const AnsiString& Value) { SetProperty(description_, Value); }
  Word Ident() const { return ident_; }
  void SetIdent(Word Value) { SetProperty(ident_, Value); }
  bool Compressed() const { return compressed_; }
  void SetCompressed(bool Value) { SetProperty(compressed_, Value); }
  // The container that owns the item, or null.
  TVxCustomContainer* Container() const;

  virtual void ClearData() {}
  virtual bool IsEmpty() { return false; }
  virtual void ReadFromStream(TStream* /*Stream*/) {}
  virtual void WriteToStream(TStream* /*Stream*/) {}
  virtual Byte RecordFlags();

  // Reads the flags byte, the description and the ident; answers the flags.
  Byte ReadHeader(TStream* Stream);
  void WriteHeader(TStream* Stream);
  void CopyHeaderFrom(TVxListItem* Item);

  // The item's own notification, then its container's OnChange with the item as sender
  // and the container's change links.
  void NotifyChange() override;

  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override;
  // A form resource reads an item inside its container: the item joins it.
  void SetParentComponent(TComponent* Value) override;
  void DefineProperties(TFiler* Filer) override;

 private:
  AnsiString description_;
  Word ident_ = 0;
  bool compressed_ = false;
};

class TVxCustomContainer : public TVxBaseController {
  BRI_CLASS(TVxCustomContainer, TVxBaseController)
 public:
  explicit TVxCustomContainer(TComponent* AOwner);
  ~TVxCustomContainer() override;

  virtual int Count() { return static_cast<int>(items_.size()); }
  virtual bool IsEmpty() { return Count() == 0; }
  // Raises EListError for an index outside the list.
  virtual TVxListItem* Item(int Index);
  // Replaces the items by those of the stream; the items stay as they were when the
  // stream is damaged.
  virtual void LoadFromStream(TStream* Stream, bool Indexed);
  virtual void SaveToStream(TStream* Stream, bool Indexed);
  // A container file of the list's kind.
  void LoadFromFile(const AnsiString& FileName);
  void SaveToFile(const AnsiString& FileName);

  // Appends Item, or a new item of the item class when Item is null; answers its index.
  int AddItem(TVxListItem* Item = nullptr);
  void Clear();
  void AddCopiesFrom(TVxCustomContainer* Container);
  void Assign(TPersistent* Source) override;

  TClass ItemClass() const { return itemClass_; }
  Byte ListKind() const { return listKind_; }
  bool DefaultCompressed() const { return defaultCompressed_; }
  void SetDefaultCompressed(bool Value) { defaultCompressed_ = Value; }
  // Where bitmap items fetch a missing bitmap: 0 nothing, 1 a container file, 2 the
  // program's bitmap resources, 3 a resource library, 4 a bitmap file per item.
  Byte Source() const { return source_; }
  void SetSource(Byte Value) { source_ = Value; }
  TVxPathPrefix Prefix() const { return prefix_; }
  void SetPrefix(TVxPathPrefix Value) { prefix_ = Value; }
  const AnsiString& FileName() const { return fileName_; }
  void SetFileName(const AnsiString& Value) { fileName_ = Value; }

  void GetChildren(const std::function<void(TComponent*)>& Proc, TComponent* Root) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 protected:
  void SetItemClass(TClass ItemClass, Byte ListKind);
  // A new item takes the container's defaults.
  virtual void InitItem(TVxListItem* Item);
  virtual void AssignSettings(TVxCustomContainer* Source) { defaultCompressed_ = Source->defaultCompressed_; }
  TVxListItem* NewItem();

 private:
  std::vector<TVxListItem*> items_;
  TClass itemClass_ = nullptr;
  Byte listKind_ = vckUnknown;
  bool defaultCompressed_ = false;
  Byte source_ = 0;
  TVxPathPrefix prefix_ = ppProgram;
  AnsiString fileName_;
};
