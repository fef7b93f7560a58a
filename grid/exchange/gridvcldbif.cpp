// The interchange format "VCLDBIF": typed cell values passed between grids. All numbers
// are little-endian, with no filler between fields.
#include "grid/base/toolctrls.h"
#include "grid/exchange/gridexport.h"
#include "grid/exchange/gridimport.h"

#include "platform/core/encoding.h"
#include "platform/core/owned.h"
#include "platform/core/stringlist.h"
#include "platform/data/db.h"

#include <cstring>

namespace {

// Writes grid cells as a stream of tagged values and reads such a stream back into a grid. The
// stream is a 12-byte header, a flag and a zero-terminated name per column, then the values row
// after row with no row marks, and an end tag. The reader keeps one value read ahead in value_:
// ReadPrefix loads the first, and InputDataCell stores it and loads the next, so the end tag is
// seen as soon as the last cell is done. Writer and reader must change together, since a misread
// length shifts everything after it.
const char kSignature[] = "VCLDBIF";
constexpr int kSignatureSize = 7;

// Chooses a form the payload can hold: ftLargeint travels as text because the integer form has
// only 4 bytes, and dates travel as floating-point numbers. Types not listed become vdtUnassigned,
// which the reader skips without touching the target field.
TVCLDBIFTag TagOfFieldType(TFieldType Type) {
  switch (Type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc: return vdtInteger;
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp:
    case ftFMTBcd: return vdtFloat;
    case ftString:
    case ftBoolean:
    case ftMemo:
    case ftFixedChar:
    case ftLargeint:
    case ftOraClob:
    case ftGuid: return vdtString;
    case ftBytes:
    case ftVarBytes:
    case ftBlob:
    case ftGraphic:
    case ftFmtMemo:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary:
    case ftOraBlob: return vdtBinary;
    case ftWideString: return vdtWideString;
    default: return vdtUnassigned;
  }
}

}  // namespace

// ---------------------------------------------------------------------------------
// Writer

void TDBGridEhExportAsVCLDBIF::BeginOutput() {
  TStream* s = Stream();
  // Seven characters without the closing zero, one byte and a 4-byte count make the 12 bytes
  // ReadPrefix takes at once, with the count at offset 8.
  s->WriteBuffer(kSignature, kSignatureSize);
  s->WriteUInt8(1);
  s->WriteInt32(ExpCols()->Count());
  for (int i = 0; i < ExpCols()->Count(); ++i) {
    s->WriteUInt8(ExpCols()->Items(i)->Visible() ? 1 : 0);
    s->WriteUInt8(0);  // an empty name
  }
}

void TDBGridEhExportAsVCLDBIF::OutputDataCell(TColumnEh* Column, TColCellParamsEh*) {
  TStream* s = Stream();
  auto writeBytes = [s](TVCLDBIFTag Tag, const void* Data, size_t Size) {
    s->WriteUInt8(Tag);
    // The size counts bytes, not characters: a wide text of 3 characters is stored with size 6.
    s->WriteInt32(static_cast<int32_t>(Size));
    if (Size) s->WriteBuffer(Data, static_cast<LongInt>(Size));
  };
  auto writeWide = [&](const WideString& Text) { writeBytes(vdtWideString, Text.data(), Text.size() * 2); };
  TField* field = Column->Field();
  if (!field) {
    // A column without a field still writes a value, as the reader finds cells by position alone.
    s->WriteUInt8(vdtUnassigned);
    return;
  }
  if (field->FieldKind() == fkLookup) {
    // The keys of the looked-up record, never null.
    TOwned<TStringList> keys = MakeOwned<TStringList>();
    // Several keys share one cell as comma text: 7 and New York become 7,"New York", which
    // InputDataCell splits again.
    for (TField* key : field->DataSet()->GetFieldList(field->KeyFields())) keys->Add(key->AsString());
    writeWide(AnsiToWide(keys->CommaText()));
    return;
  }
  if (field->IsNull()) {
    s->WriteUInt8(vdtNull);
    return;
  }
  const TVCLDBIFTag tag = TagOfFieldType(field->DataType());
  switch (tag) {
    case vdtInteger:
      s->WriteUInt8(tag);
      s->WriteInt32(field->AsInteger());
      break;
    case vdtFloat: {
      const double v = field->AsFloat();
      s->WriteUInt8(tag);
      s->WriteBuffer(&v, 8);
      break;
    }
    case vdtString:
    case vdtBinary: {
      const AnsiString text = field->AsString();
      writeBytes(tag, text.data(), text.size());
      break;
    }
    case vdtWideString: writeWide(field->AsWideString()); break;
    default: s->WriteUInt8(vdtUnassigned); break;
  }
}

void TDBGridEhExportAsVCLDBIF::EndOutput() { Stream()->WriteUInt8(vdtEnd); }

// ---------------------------------------------------------------------------------
// Reader

void TDBGridEhImportAsVCLDBIF::FormatError() {
  throw Exception(AnsiString("TDBGridEhImportAsVCLDBIF.ReadPrefix: ") + SInvalidVCLDBIFFormat);
}

void TDBGridEhImportAsVCLDBIF::ReadExactly(void* Buffer, int64_t Count) {
  if (Count > 0 && Stream()->Read(Buffer, static_cast<LongInt>(Count)) != Count) FormatError();
}

// A length of stored bytes: never negative nor more than the stream still holds, so
// damaged data cannot ask for a huge block.
int32_t TDBGridEhImportAsVCLDBIF::ReadLength() {
  int32_t n;
  ReadExactly(&n, 4);
  if (n < 0 || n > Stream()->Size() - Stream()->Position()) FormatError();
  return n;
}

void TDBGridEhImportAsVCLDBIF::LoadFromStream(TStream* AStream, bool IsImportAll) {
  // An All answered in the error dialog of an earlier import must not silence this one.
  IgnoreAllErrors = false;
  TDBGridEhImport::LoadFromStream(AStream, IsImportAll);
}

void TDBGridEhImportAsVCLDBIF::ReadPrefix() {
  char header[12];
  ReadExactly(header, 12);
  if (std::memcmp(header, kSignature, kSignatureSize) != 0) FormatError();
  std::memcpy(&columnCount_, header + 8, 4);
  if (columnCount_ < 0) FormatError();
  for (int32_t i = 0; i < columnCount_; ++i) {
    char c;
    ReadExactly(&c, 1);  // the visible flag
    // Passes over the column name up to its zero; an empty name is just that zero.
    do ReadExactly(&c, 1);
    while (c != 0);
  }
  ReadNextValue();
  // Records of no cells would never end.
  if (columnCount_ == 0 && !Eod()) FormatError();
}

void TDBGridEhImportAsVCLDBIF::ReadNextValue() {
  // After the end tag value_ stays empty, so a row cut short leaves its remaining cells unchanged.
  if (Eod()) return;
  Byte tag;
  ReadExactly(&tag, 1);
  value_ = Variant();
  switch (tag) {
    case vdtEnd: SetEod(true); break;
    case vdtUnassigned: break;
    case vdtNull: value_ = Null(); break;
    case vdtInteger: {
      int32_t v;
      ReadExactly(&v, 4);
      value_ = Variant(static_cast<int>(v));
      break;
    }
    case vdtFloat: {
      double v;
      ReadExactly(&v, 8);
      value_ = Variant(v);
      break;
    }
    case vdtString:
    case vdtBinary: {
      AnsiString text(static_cast<size_t>(ReadLength()), '\0');
      ReadExactly(text.data(), static_cast<int64_t>(text.size()));
      value_ = Variant(std::move(text));
      break;
    }
    case vdtWideString: {
      const int32_t n = ReadLength();
      std::string bytes(static_cast<size_t>(n), '\0');
      ReadExactly(bytes.data(), n);
      // An odd size drops its last byte (5 bytes give 2 characters), but all n bytes were read, so
      // the next tag is still found.
      WideString text(static_cast<size_t>(n / 2), u'\0');
      for (size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                        (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
      value_ = Variant(std::move(text));
      break;
    }
    default:
      // Damaged or foreign data: what follows cannot be trusted.
      FormatError();
  }
}

void TDBGridEhImportAsVCLDBIF::InputDataRow(TColumnsEhList* ColumnsList) {
  // Cells beyond the target columns go in with nullptr: they are read and dropped, and the next
  // row starts at the right value.
  for (int i = 0; i < columnCount_; ++i) InputDataCell(i < ColumnsList->Count() ? ColumnsList->Items(i) : nullptr);
}

void TDBGridEhImportAsVCLDBIF::InputDataCell(TColumnEh* Column) {
  // An empty value means unassigned and is skipped; a null is not empty and goes on to be stored.
  if (!value_.IsEmpty() && Column && Column->CanModify(false)) {
    TField* field = Column->Field();
    if (field->FieldKind() == fkLookup) {
      TFieldsArrEh keys;
      DataSetFieldsToArray(field->DataSet(), Grid(), field->KeyFields(), keys);
      TOwned<TStringList> values = MakeOwned<TStringList>();
      values->SetCommaText(value_.AsString());
      if (values->Count() < static_cast<int>(keys.size())) FormatError();
      for (size_t i = 0; i < keys.size(); ++i) {
        // value_ only carries each key to AssignFieldValue here; its text is already split, and
        // ReadNextValue replaces it below.
        value_ = Variant(values->Strings(static_cast<int>(i)));
        AssignFieldValue(keys[i], true);
      }
    } else {
      AssignFieldValue(field, false);
    }
  }
  ReadNextValue();
}

void TDBGridEhImportAsVCLDBIF::AssignFieldValue(TField* Field, bool AsText) {
  TDataSet* ds = Field->DataSet();
  if (ds->CanModify()) ds->Edit();
  if (ds->State() != dsEdit && ds->State() != dsInsert) return;
  StoreWithErrorDialog([&] {
    if (AsText) Field->SetText(value_.AsString());
    else Field->SetValue(value_);
  });
}
