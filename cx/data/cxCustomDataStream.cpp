// The data controller's records in the "DataController1" stream: the signature, the
// number of value definitions and their value types' class names, the record count and
// the records in the storage's record form. Definitions go in the order of their fields
// (items first, internal fields after them).
#include "cx/data/cxCustomData.h"
#include "platform/core/owned.h"

#include "cx/data/cxDataUtils.h"

#include <climits>

namespace {

const char* const kSignature = "DataController1";

const TcxResourceString cxSDataGridModeError = {"cxSDataGridModeError", "This operation is not supported in grid mode"};

[[noreturn]] void RaiseError(const TcxResourceString& AText) {
  throw EcxInvalidDataControllerOperation(cxGetResourceString(AText));
}

int FieldPosition(TcxValueDef* AValueDef) {
  auto* f = dynamic_cast<TcxCustomDataField*>(AValueDef->GetLinkedObject());
  return f ? f->FieldList()->IndexOf(f) : INT_MAX;
}

int CompareFieldPositions(TcxValueDef* A, TcxValueDef* B) {
  int a = FieldPosition(A), b = FieldPosition(B);
  return a < b ? -1 : a > b ? 1 : 0;
}

// The storage in stream order while it lives.
class TStreamOrder {
 public:
  explicit TStreamOrder(TcxDataStorage* AStorage) : storage_(AStorage) {
    storage_->BeginStreamOrder(&CompareFieldPositions);
  }
  ~TStreamOrder() { storage_->EndStreamOrder(); }

 private:
  TcxDataStorage* storage_;
};

}  // namespace

// A provider's records are its data source's, and their handles mean nothing in a file:
// a stream of them could never be read back.
void TcxCustomDataController::SaveToStream(TStream* AStream) {
  if (IsProviderMode()) RaiseError(cxSDataProviderModeError);
  TcxWriter* writer = new TcxWriter(AStream);
  auto cleanup = Finally([&] { writer->Free(); });
  TcxValueDefs* defs = dataStorage_->ValueDefs();
  writer->WriteString(kSignature);
  writer->WriteInteger(defs->Count());
  TStreamOrder order(dataStorage_);
  for (int i = 0; i < defs->Count(); ++i) writer->WriteString(defs->Items(i)->ValueTypeClass()->ClassName());
  writer->WriteInteger(GetRecordCount());
  for (int r = 0; r < GetRecordCount(); ++r) dataStorage_->SaveRecordToStream(r, AStream);
}

// The records are read twice: first into a scratch record, so that a damaged stream is
// refused before a record is touched, then into their places. In grid mode the records
// are a window of the data set and cannot take a stream.
void TcxCustomDataController::LoadFromStream(TStream* AStream) {
  if (IsProviderMode()) RaiseError(cxSDataProviderModeError);
  if (IsGridMode()) RaiseError(cxSDataGridModeError);
  TcxReader* reader = new TcxReader(AStream);
  auto cleanup = Finally([&] { reader->Free(); });
  if (reader->ReadString() != kSignature) RaiseError(cxSDataInvalidStreamFormat);
  TcxValueDefs* defs = dataStorage_->ValueDefs();
  if (reader->ReadInteger() != defs->Count()) RaiseError(cxSDataInvalidStreamFormat);
  TStreamOrder order(dataStorage_);
  for (int i = 0; i < defs->Count(); ++i)
    if (reader->ReadString() != defs->Items(i)->ValueTypeClass()->ClassName()) RaiseError(cxSDataInvalidStreamFormat);
  int count = reader->ReadInteger();
  // Every record takes a byte at least.
  if (count < 0 || count > AStream->Size() - AStream->Position()) RaiseError(cxSDataInvalidStreamFormat);
  int64_t records = AStream->Position();
  int scratch = dataStorage_->AppendRecord();
  {
    auto cleanup = Finally([&] { dataStorage_->DeleteRecord(scratch); });
    for (int r = 0; r < count; ++r) dataStorage_->LoadRecordFromStream(scratch, AStream);
  }
  AStream->SetPosition(records);
  cxRunInUpdate(this, [&] {
    ClearSelection();
    SetRecordCount(count);
    for (int r = 0; r < count; ++r) dataStorage_->LoadRecordFromStream(r, AStream);
    info_->DataChanged();
  });
}
