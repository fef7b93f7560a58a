// Value types, value definitions and the record storage of the data controller, and the
// sorted value-to-text cache of lookup editors.
//
// A value type says how one kind of value lies in a record buffer (its cell), how it
// compares, converts and streams. Value types are used as classes, never as objects:
// TcxValueTypeClass is the one constant object that stands for a value type's class, and
// its operations are the class's operations (TcxStringValueType::Class()->ShortName()).
// Cells that reference separately allocated data (strings, variants, objects) and text
// cells are pointer-sized here.
#pragma once

#include "cx/data/cxVariants.h"

#include "platform/core/classes.h"

#include <cstring>
#include <vector>

class TcxValueType;
using TcxValueTypeClass = const TcxValueType*;

// A value of a cell: cells lie unaligned in the record buffers.
template <class T>
T cxReadCell(const void* ACell) {
  T v;
  std::memcpy(&v, ACell, sizeof v);
  return v;
}

#define CX_VALUE_TYPE(Cls, Base)     \
  BRI_CLASS(Cls, Base)               \
  static TcxValueTypeClass Class() { \
    static const Cls instance{};     \
    return &instance;                \
  }

class TcxValueType : public TObject {
  CX_VALUE_TYPE(TcxValueType, TObject)
 public:
  // Order of the data of two cells.
  virtual int CompareCells(const void* ACell1, const void* ACell2) const;
  // Releases what a cell owns.
  virtual void FreeCellData(void* /*ACell*/) const {}
  // Releases the text a text cell references.
  virtual void FreeTextCell(void* ATextCell) const;
  virtual int ValueSize() const { return 0; }
  virtual void CellToVariant(const void* /*ACell*/, Variant& AValue) const { AValue = Null(); }
  // Never raises for a value that does not convert: the text is empty then.
  virtual void CellToDisplayText(const void* ACell, AnsiString& AText) const;
  virtual void TextCellToString(const void* ATextCell, AnsiString& AText) const;
  virtual void ReadCellFromStream(void* ACell, TStream* AStream) const;
  virtual void ReadTextCellFromStream(void* ATextCell, TStream* AStream) const;
  virtual void VariantToCell(void* /*ACell*/, const Variant& /*AValue*/) const {}
  virtual void StringToTextCell(void* ATextCell, const AnsiString& AText) const;
  virtual void WriteCellToStream(const void* ACell, TStream* AStream) const;
  virtual void WriteTextCellToStream(const void* ATextCell, TStream* AStream) const;
  // The class name without a leading "Tcx" and its first "ValueType": "String".
  virtual AnsiString ShortName() const;
  // Order of resolved data (for reference-held types the references themselves).
  virtual int CompareData(const void* AData1, const void* AData2) const;
  virtual void DataToVariant(const void* AData, Variant& AValue) const { CellToVariant(AData, AValue); }
  virtual TVarType VariantTypeCode() const { return varVariant; }
  // True for Null and when the value converts (it is left converted); False for a value
  // the platform cannot convert.
  virtual bool CanHoldVariant(Variant& AValue) const;
  virtual bool IsStringType() const { return false; }
  // A pointer to a cell becomes a pointer to what CompareData takes.
  virtual void ResolveDataRef(const void*& /*AData*/) const {}

  // The names later layers know these operations by.
  bool IsString() const { return IsStringType(); }
  bool TryCastValue(Variant& AValue) const { return CanHoldVariant(AValue); }
};

class TcxStringValueType : public TcxValueType {
  CX_VALUE_TYPE(TcxStringValueType, TcxValueType)
 public:
  int CompareCells(const void* ACell1, const void* ACell2) const override;
  void FreeCellData(void* ACell) const override;
  int ValueSize() const override { return sizeof(void*); }
  void CellToVariant(const void* ACell, Variant& AValue) const override;
  void ReadCellFromStream(void* ACell, TStream* AStream) const override;
  void VariantToCell(void* ACell, const Variant& AValue) const override;
  void WriteCellToStream(const void* ACell, TStream* AStream) const override;
  int CompareData(const void* AData1, const void* AData2) const override;
  void DataToVariant(const void* AData, Variant& AValue) const override;
  TVarType VariantTypeCode() const override { return varString; }
  bool IsStringType() const override { return true; }
  void ResolveDataRef(const void*& AData) const override;
};

class TcxWideStringValueType : public TcxStringValueType {
  CX_VALUE_TYPE(TcxWideStringValueType, TcxStringValueType)
 public:
  void FreeCellData(void* ACell) const override;
  void CellToVariant(const void* ACell, Variant& AValue) const override;
  void ReadCellFromStream(void* ACell, TStream* AStream) const override;
  void VariantToCell(void* ACell, const Variant& AValue) const override;
  void WriteCellToStream(const void* ACell, TStream* AStream) const override;
  int CompareData(const void* AData1, const void* AData2) const override;
  TVarType VariantTypeCode() const override { return varOleStr; }
};

// The operations every value type that keeps its value in the cell itself declares.
#define CX_FIXED_VALUE_TYPE_MEMBERS(Size, Code)                               \
  int ValueSize() const override { return Size; }                             \
  void CellToVariant(const void* ACell, Variant& AValue) const override;      \
  void ReadCellFromStream(void* ACell, TStream* AStream) const override;      \
  void VariantToCell(void* ACell, const Variant& AValue) const override;      \
  void WriteCellToStream(const void* ACell, TStream* AStream) const override; \
  int CompareData(const void* AData1, const void* AData2) const override;     \
  TVarType VariantTypeCode() const override { return Code; }

class TcxSmallintValueType : public TcxValueType {
  CX_VALUE_TYPE(TcxSmallintValueType, TcxValueType)
 public:
  CX_FIXED_VALUE_TYPE_MEMBERS(2, varSmallint)
};

class TcxIntegerValueType : public TcxValueType {
  CX_VALUE_TYPE(TcxIntegerValueType, TcxValueType)
 public:
  CX_FIXED_VALUE_TYPE_MEMBERS(4, varInteger)
};

class TcxWordValueType : public TcxValueType {
  CX_VALUE_TYPE(TcxWordValueType, TcxValueType)
 public:
  CX_FIXED_VALUE_TYPE_MEMBERS(2, varWord)
};

class TcxBooleanValueType : public TcxValueType {
  CX_VALUE_TYPE(TcxBooleanValueType, TcxValueType)
 public:
  CX_FIXED_VALUE_TYPE_MEMBERS(1, varBoolean)
  void CellToDisplayText(const void* ACell, AnsiString& AText) const override;
};

class TcxFloatValueType : public TcxValueType {
  CX_VALUE_TYPE(TcxFloatValueType, TcxValueType)
 public:
  CX_FIXED_VALUE_TYPE_MEMBERS(8, varDouble)
};

class TcxCurrencyValueType : public TcxValueType {
  CX_VALUE_TYPE(TcxCurrencyValueType, TcxValueType)
 public:
  CX_FIXED_VALUE_TYPE_MEMBERS(8, varCurrency)
};

class TcxDateTimeValueType : public TcxValueType {
  CX_VALUE_TYPE(TcxDateTimeValueType, TcxValueType)
 public:
  CX_FIXED_VALUE_TYPE_MEMBERS(8, varDate)
  void CellToDisplayText(const void* ACell, AnsiString& AText) const override;
};

class TcxLargeIntValueType : public TcxValueType {
  CX_VALUE_TYPE(TcxLargeIntValueType, TcxValueType)
 public:
  CX_FIXED_VALUE_TYPE_MEMBERS(8, varInt64)
};

// The cell is a TBcd; its variant is the double of it, and so is its stream form.
class TcxFMTBcdValueType : public TcxValueType {
  CX_VALUE_TYPE(TcxFMTBcdValueType, TcxValueType)
 public:
  int ValueSize() const override { return 34; }
  void CellToVariant(const void* ACell, Variant& AValue) const override;
  void CellToDisplayText(const void* ACell, AnsiString& AText) const override;
  void VariantToCell(void* ACell, const Variant& AValue) const override;
  int CompareData(const void* AData1, const void* AData2) const override;
  TVarType VariantTypeCode() const override;
};

// The cell is a TSQLTimeStamp; its variant is the date-time of it.
class TcxSQLTimeStampValueType : public TcxValueType {
  CX_VALUE_TYPE(TcxSQLTimeStampValueType, TcxValueType)
 public:
  int ValueSize() const override { return 16; }
  void CellToVariant(const void* ACell, Variant& AValue) const override;
  void VariantToCell(void* ACell, const Variant& AValue) const override;
  int CompareData(const void* AData1, const void* AData2) const override;
  TVarType VariantTypeCode() const override;
};

class TcxVariantValueType : public TcxValueType {
  CX_VALUE_TYPE(TcxVariantValueType, TcxValueType)
 public:
  int CompareCells(const void* ACell1, const void* ACell2) const override;
  void FreeCellData(void* ACell) const override;
  int ValueSize() const override { return sizeof(void*); }
  void CellToVariant(const void* ACell, Variant& AValue) const override;
  void VariantToCell(void* ACell, const Variant& AValue) const override;
  int CompareData(const void* AData1, const void* AData2) const override;
  void DataToVariant(const void* AData, Variant& AValue) const override;
  void ResolveDataRef(const void*& AData) const override;
};

// An object the storage owns, held by reference. Its variant is the reference as a
// pointer-sized integer (varInt64 here); it has no stream form.
class TcxObjectValueType : public TcxIntegerValueType {
  CX_VALUE_TYPE(TcxObjectValueType, TcxIntegerValueType)
 public:
  void FreeCellData(void* ACell) const override;
  int ValueSize() const override { return sizeof(void*); }
  void CellToVariant(const void* ACell, Variant& AValue) const override;
  void ReadCellFromStream(void* /*ACell*/, TStream* /*AStream*/) const override {}
  void VariantToCell(void* ACell, const Variant& AValue) const override;
  void WriteCellToStream(const void* /*ACell*/, TStream* /*AStream*/) const override {}
  int CompareData(const void* AData1, const void* AData2) const override;
  TVarType VariantTypeCode() const override { return varInt64; }
  // The object a cell holds, and the variant that stores an object.
  static TObject* ObjectOf(const Variant& AValue);
  static Variant ObjectValue(TObject* AObject);
};

// The registry that lets stored settings name a value type by its short name.
class TcxValueTypeClassList : public TObject {
  BRI_CLASS(TcxValueTypeClassList, TObject)
 public:
  void Register(TcxValueTypeClass AValueTypeClass);
  void Unregister(TcxValueTypeClass AValueTypeClass);
  // Case matters: "string" finds nothing.
  TcxValueTypeClass ItemByShortName(const AnsiString& AName) const;
  int Count() const { return static_cast<int>(items_.size()); }
  TcxValueTypeClass Items(int Index) const { return ListItem(items_, Index); }

 private:
  std::vector<TcxValueTypeClass> items_;
};

// The process's registry, made on first use.
TcxValueTypeClassList* GetValueTypeClassList();

// Start-up and exit of the unit: the fourteen value types are registered in a fixed order
// and unregistered in the reverse one; exit frees the registry.
void cxDataStorageInitialization();
void cxDataStorageFinalization();

// ---------------------------------------------------------------------------------
// Value definitions

class TcxDataStorage;
class TcxValueDefs;
class TcxValueDef;

// Makes a definition of a class for a list: the class reference of definitions.
using TcxValueDefClass = TcxValueDef* (*)(TcxValueDefs* AValueDefs, TcxValueTypeClass AValueTypeClass);

// One column of the record layout.
class TcxValueDef : public TObject {
  BRI_CLASS(TcxValueDef, TObject)
 public:
  TcxValueDef(TcxValueDefs* AValueDefs, TcxValueTypeClass AValueTypeClass);
  static TcxValueDef* Create(TcxValueDefs* AValueDefs, TcxValueTypeClass AValueTypeClass) {
    return new TcxValueDef(AValueDefs, AValueTypeClass);
  }
  // Leaves its list, and so every record.
  ~TcxValueDef() override { BeforeDestructionOnce(); }
  void BeforeDestruction() override;

  virtual TObject* GetLinkedObject() { return linkedObject_; }
  virtual bool IsBuffered();
  virtual void SetLinkedObject(TObject* Value) { linkedObject_ = Value; }
  // Copies Buffered and DisplayTextStored.
  virtual void Assign(TcxValueDef* Source);

  TObject* LinkedObject() { return GetLinkedObject(); }
  bool Buffered() const { return buffered_; }
  void SetBuffered(bool Value);
  bool DisplayTextStored() const { return displayTextStored_; }
  void SetDisplayTextStored(bool Value);
  int BufferSize() const { return bufferSize_; }
  int ValueSize() const { return valueSize_; }
  int Offset() const { return offset_; }
  TcxValueDefs* ValueDefs() const { return valueDefs_; }
  TcxValueTypeClass ValueTypeClass() const { return valueTypeClass_; }
  TcxDataStorage* DataStorage() const;
  // Whether the record keeps a text cell for it.
  bool HasTextCell() { return bufferSize_ > 0 && displayTextStored_; }

 private:
  friend class TcxValueDefs;
  friend class TcxInternalValueDefs;
  friend class TcxDataStorage;
  int bufferSize_ = 0;
  int valueSize_ = 0;
  bool buffered_ = true;
  TObject* linkedObject_ = nullptr;
  int offset_ = 0;
  bool displayTextStored_ = false;
  TcxValueDefs* valueDefs_;
  TcxValueTypeClass valueTypeClass_;
  bool leaving_ = false;
};

// The ordered definitions of one record layout; owns them.
class TcxValueDefs : public TObject {
  BRI_CLASS(TcxValueDefs, TObject)
 public:
  explicit TcxValueDefs(TcxDataStorage* ADataStorage);
  ~TcxValueDefs() override;

  virtual void Changed(TcxValueDef* AValueDef, bool AResyncNeeded);
  virtual TcxValueDefClass ValueDefClass() { return &TcxValueDef::Create; }
  virtual void ComputeLayout(int AStartOffset);

  TcxValueDef* Add(TcxValueTypeClass AValueTypeClass, bool AStored, TObject* ALinkedObject, bool ATextStored);
  void RemoveDef(TcxValueDef* AValueDef);
  int Count() const { return static_cast<int>(items_.size()); }
  // In the storage's streaming order while one is set.
  TcxValueDef* Items(int Index) const;
  int IndexOf(const TcxValueDef* AValueDef) const;
  int BufferedCount() const;
  void FreeAll();
  int RecordOffset() const { return recordOffset_; }
  int RecordSize() const { return recordSize_; }
  TcxDataStorage* DataStorage() const { return dataStorage_; }

 protected:
  friend class TcxDataStorage;
  TcxDataStorage* dataStorage_;
  std::vector<TcxValueDef*> items_;
  int recordOffset_ = 0;
  int recordSize_ = 0;
};

// Mirrors one ordinary definition (its linked object) in the internal records.
class TcxInternalValueDef : public TcxValueDef {
  BRI_CLASS(TcxInternalValueDef, TcxValueDef)
 public:
  using TcxValueDef::TcxValueDef;
  static TcxValueDef* Create(TcxValueDefs* AValueDefs, TcxValueTypeClass AValueTypeClass) {
    return new TcxInternalValueDef(AValueDefs, AValueTypeClass);
  }
  TObject* GetLinkedObject() override;
  bool IsBuffered() override { return true; }
  TcxValueDef* MirroredDef();
};

class TcxInternalValueDefs : public TcxValueDefs {
  BRI_CLASS(TcxInternalValueDefs, TcxValueDefs)
 public:
  using TcxValueDefs::TcxValueDefs;
  TcxValueDefClass ValueDefClass() override { return &TcxInternalValueDef::Create; }
  // The last definition that mirrors the object.
  TcxValueDef* FindByLinkedObject(TObject* ALinkedObject) const;
  void RemoveByLinkedObject(TObject* ALinkedObject);
};

// Where ReadRecordFromReader takes the values of a record from.
class TcxValueDefReader : public TObject {
  BRI_CLASS(TcxValueDefReader, TObject)
 public:
  TcxValueDefReader() = default;
  virtual AnsiString ReadDisplayText(TcxValueDef* /*AValueDef*/) { return AnsiString(); }
  virtual Variant ReadValue(TcxValueDef* /*AValueDef*/) { return Null(); }
  virtual bool IsInternalDef(TcxValueDef* /*AValueDef*/) { return false; }
};

using TcxValueDefProc = void (*)(TObject* AController, TcxValueDef* AValueDef, int ARecordIndex,
                                 TcxValueDefReader* AReader, void* AExtra);
using TcxValueDefCompare = int (*)(TcxValueDef* A, TcxValueDef* B);

// ---------------------------------------------------------------------------------
// Record storage

class TcxDataStorage;

// Record indexes a routine holds while what it calls out to (a caller's handler, a data
// set that reloads) may add, insert, delete or clear records. Each pending index follows
// its record; one whose record is deleted is dropped. A clear keeps the indexes as they
// are: the records read again after it have no identity to follow. Kept on the routine's
// stack only (watches of a storage end in the order opposite to their start).
class TcxRecordWatch {
 public:
  // APending: record indexes, taken ascending and once each.
  explicit TcxRecordWatch(TcxDataStorage* AStorage, std::vector<int> APending = {});
  ~TcxRecordWatch();
  TcxRecordWatch(const TcxRecordWatch&) = delete;
  TcxRecordWatch& operator=(const TcxRecordWatch&) = delete;

  // Records were added, inserted, deleted or cleared since the watch began.
  bool Changed() const { return changed_; }
  // The highest pending record becomes the current one; false when none is left.
  bool TakeLast();
  // The current record's index, -1 once it was deleted.
  int Current() const { return current_; }

 private:
  friend class TcxDataStorage;
  void Inserted(int AIndex);
  void Deleted(int AIndex);

  TcxDataStorage* storage_;
  TcxRecordWatch* outer_;
  std::vector<int> pending_;
  int current_ = -1;
  bool changed_ = false;
};

// Records of typed values in heap buffers: ordinary records 0, 1, 2 ... and internal
// ones -1, -2 ... (the copy of a record being edited, the new-item row). A buffer is one
// byte of flags (1 = internal record in use), a 4-byte record ID when record IDs are kept,
// and for each buffered definition a value flag (0 = Null), the cell and, with a stored
// display text, a text cell. A record without a buffer holds only Nulls.
class TcxDataStorage : public TObject {
  BRI_CLASS(TcxDataStorage, TObject)
 public:
  TcxDataStorage();
  ~TcxDataStorage() override;
  void BeforeDestruction() override;

  virtual void PrepareValueDefs(TcxValueDefs* AValueDefs);
  virtual void ValueDefChanged(TcxValueDef* /*AValueDef*/, bool /*AResyncNeeded*/) {}
  virtual TcxValueDefs* ValueDefsOf(int ARecordIndex);

  int RecordCount() const { return static_cast<int>(records_.size()); }
  void SetRecordCount(int Value);
  int InternalRecordCount() const { return static_cast<int>(internalRecords_.size()); }
  int AppendRecord();
  void InsertRecord(int ARecordIndex);
  void DeleteRecord(int ARecordIndex);
  int AppendInternalRecord();
  void Clear(bool AKeepInternalRecords);
  void ClearInternalRecords();
  void ClearRecords(bool AClearList);

  Variant GetRecordValue(int ARecordIndex, TcxValueDef* AValueDef);
  void SetRecordValue(int ARecordIndex, TcxValueDef* AValueDef, const Variant& AValue);
  AnsiString GetRecordDisplayText(int ARecordIndex, TcxValueDef* AValueDef);
  void SetRecordDisplayText(int ARecordIndex, TcxValueDef* AValueDef, const AnsiString& AText);
  // True when the value is Null; otherwise AData is what the value type's CompareData takes.
  bool GetValueDataRef(int ARecordIndex, TcxValueDef* AValueDef, const void*& AData);
  // No buffer first, then Null, then the value type's order.
  int CompareRecords(int ARecordIndex1, int ARecordIndex2, TcxValueDef* AValueDef);
  int RecordIDOf(int ARecordIndex);
  void AssignRecordID(int ARecordIndex, int AID);
  bool HasBuffer(int ARecordIndex);

  void ReadRecordFromReader(int ARecordIndex, TcxValueDefReader* AReader, bool ASkipInternal);
  void ForEachValueDef(int ARecordIndex, void* AExtra, TcxValueDefProc AProc, TObject* AController,
                       TcxValueDefReader* AReader);
  // The record stream form: an empty flag, the record ID when kept, then per definition
  // a Null flag, the value's stream form and the stored display text. A definition that
  // is not buffered is written as Null; a value read for one is read and dropped. A
  // damaged stream leaves the record as it was.
  void SaveRecordToStream(int ARecordIndex, TStream* AStream);
  void LoadRecordFromStream(int ARecordIndex, TStream* AStream);
  void BeginStreamOrder(TcxValueDefCompare ACompare);
  void EndStreamOrder();
  bool InStreamOrder() const { return streamOrder_ != nullptr; }
  void BeginUpdate() {}
  void EndUpdate() {}

  bool BufferedDefsOnly() const { return bufferedDefsOnly_; }
  void SetBufferedDefsOnly(bool Value);
  bool KeepRecordIDs() const { return keepRecordIDs_; }
  void SetKeepRecordIDs(bool Value);
  TcxValueDefs* ValueDefs() const { return valueDefs_; }
  TcxInternalValueDefs* InternalValueDefs() const { return internalValueDefs_; }
  bool Destroying() const { return destroying_; }

  TNotifyEvent OnClearInternalRecords;

  // For the data controller's fast comparisons: the buffer of an ordinary record (null
  // when it has none); the index is not checked.
  const Byte* RecordBuffer(int ARecordIndex) const { return ListItem(records_, ARecordIndex); }

 private:
  friend class TcxValueDefs;
  friend class TcxValueDef;
  friend class TcxRecordWatch;
  template <class F>
  void TellWatches(F Tell) {
    for (TcxRecordWatch* w = watches_; w; w = w->outer_) Tell(*w);
  }
  void WidenRecords(TcxValueDefs* AValueDefs, TcxValueDef* AValueDef);
  void NarrowRecords(TcxValueDefs* AValueDefs, TcxValueDef* AValueDef);
  // Moves every record of the list to the layout that Change makes.
  template <class F>
  void Relayout(TcxValueDefs* AValueDefs, TcxValueDef* AValueDef, F Change);
  std::vector<Byte*>& BuffersOf(TcxValueDefs* AValueDefs) {
    return AValueDefs == internalValueDefs_ ? internalRecords_ : records_;
  }
  Byte*& Slot(int ARecordIndex);
  Byte* AllocBuffer(int ARecordIndex);
  void FreeBuffer(int ARecordIndex);
  void FreeBufferData(TcxValueDefs* AValueDefs, Byte* ABuffer);
  TcxValueDef* MapValueDef(int ARecordIndex, TcxValueDef* AValueDef);
  void GiveRecordID(int ARecordIndex);

  bool destroying_ = false;
  std::vector<Byte*> internalRecords_;
  TcxInternalValueDefs* internalValueDefs_ = nullptr;
  bool bufferedDefsOnly_ = false;
  std::vector<Byte*> records_;
  int recordIDCounter_ = 1;
  bool keepRecordIDs_ = false;
  TcxValueDefs* valueDefs_ = nullptr;
  std::vector<TcxValueDef*>* streamOrder_ = nullptr;
  TcxRecordWatch* watches_ = nullptr;
};

// ---------------------------------------------------------------------------------
// Lookup list

struct TcxLookupListItem {
  Variant Value;
  AnsiString DisplayText;
};

// Value-to-text entries kept in ascending CompareVariants order by their user.
class TcxLookupList : public TObject {
  BRI_CLASS(TcxLookupList, TObject)
 public:
  TcxLookupList() = default;
  void Clear() { items_.clear(); }
  // Binary search; not found gives the insertion point.
  bool Find(const Variant& AValue, int& AIndex) const;
  void Insert(int AIndex, const Variant& AValue, const AnsiString& ADisplayText);
  const TcxLookupListItem& Items(int AIndex) const { return ListItem(items_, AIndex); }
  int Count() const { return static_cast<int>(items_.size()); }

 private:
  std::vector<TcxLookupListItem> items_;
};
