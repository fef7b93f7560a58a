// The incremental search of a data controller, the objects that locate a record by the
// values of some fields (key fields, grouping values), and the value readers that feed a
// record of the storage from loose values.
#pragma once

#include "cx/data/cxDataStorage.h"

#include <memory>
#include <vector>

class TcxCustomDataController;
class TcxCustomDataField;

// Moves the focus to the next row whose text in one item begins with what the user typed,
// wrapping to the top once. The search state (searching, text, item) is the controller's.
class TcxDataControllerSearch : public TObject {
  BRI_CLASS(TcxDataControllerSearch, TObject)
 public:
  explicit TcxDataControllerSearch(TcxCustomDataController* ADataController) : dataController_(ADataController) {}

  // From the focused row to the end, then from the top; the first match is focused.
  bool Locate(int AItemIndex, const AnsiString& ASubText);
  // The next match after (or before) the focused row with the same text, no wrapping.
  bool LocateNext(bool AForward);
  // Ends the search; ignored while the search moves the focus itself.
  void Cancel();
  int GetItemIndex() const;
  bool GetSearching() const;
  AnsiString GetSearchText() const;
  void Lock() { locked_ = true; }
  void Unlock() { locked_ = false; }
  bool Locked() const { return locked_; }

  // The names the controller's first users know.
  bool Searching() const { return GetSearching(); }
  int ItemIndex() const { return GetItemIndex(); }
  AnsiString SearchText() const { return GetSearchText(); }

 private:
  bool Matches(int APosition, TcxCustomDataField* AField, const AnsiString& AText);
  int FindForward(int AFrom, int ATo, TcxCustomDataField* AField, const AnsiString& AText);
  int FindBackward(int AFrom, int ATo, TcxCustomDataField* AField, const AnsiString& AText);
  void FocusFound(int APosition);

  TcxCustomDataController* dataController_;
  bool locked_ = false;
};

// Finds a record by the values held in an internal record of the storage.
class TcxDataControllerLocateObject : public TObject {
  BRI_CLASS(TcxDataControllerLocateObject, TObject)
 public:
  explicit TcxDataControllerLocateObject(TcxCustomDataController* ADataController) : dataController_(ADataController) {}
  ~TcxDataControllerLocateObject() override { BeforeDestructionOnce(); }
  void BeforeDestruction() override;
  virtual void ReleaseRecord();
  virtual int FindRecordIndex() = 0;
  // Takes the values to find from the reader (definitions it calls internal skipped).
  void FillFromReader(TcxValueDefReader* AReader);
  TcxCustomDataController* DataController() const { return dataController_; }
  // 0: none.
  int RecordIndex() const { return recordIndex_; }

 protected:
  // Marks the fields for the comparisons of one search, as a sort does, and clears them.
  class TConversionMarks {
   public:
    TConversionMarks(TcxCustomDataController* AController, const std::vector<TcxCustomDataField*>& AFields);
    ~TConversionMarks();

   private:
    const std::vector<TcxCustomDataField*>& fields_;
  };
  // The record holds the internal record's values in every one of the fields.
  static bool SameOnFields(TcxCustomDataController* AController, int ARecordIndex, int AInternalRecord,
                           const std::vector<TcxCustomDataField*>& AFields);

 private:
  TcxCustomDataController* dataController_;
  int recordIndex_ = 0;
};

// The first record, over all records in storage order, whose key fields hold the values.
class TcxDataControllerKeyLocateObject : public TcxDataControllerLocateObject {
  BRI_CLASS(TcxDataControllerKeyLocateObject, TcxDataControllerLocateObject)
 public:
  using TcxDataControllerLocateObject::TcxDataControllerLocateObject;
  int FindRecordIndex() override;
  std::vector<TcxCustomDataField*>& KeyFields() { return keyFields_; }

 private:
  std::vector<TcxCustomDataField*> keyFields_;
};

// A record of the group that has the grouping values down to a level, in the filtered,
// sorted record list.
class TcxDataControllerGroupLocateObject : public TcxDataControllerLocateObject {
  BRI_CLASS(TcxDataControllerGroupLocateObject, TcxDataControllerLocateObject)
 public:
  explicit TcxDataControllerGroupLocateObject(TcxCustomDataController* ADataController);
  int FindRecordIndex() override;
  int Level() const { return level_; }
  void SetLevel(int Value);

 private:
  int FindGroupRecord(int AInternalRecord, int ACount);
  int FindRecordByFields(int AInternalRecord);

  std::vector<TcxCustomDataField*> groupingFields_;
  std::vector<TcxCustomDataField*> findFields_;
  bool findGroupRecord_ = true;
  int level_ = -1;
};

// Loose values for definitions, as a record to read.
class TcxValueDefUnboundReader : public TcxValueDefReader {
  BRI_CLASS(TcxValueDefUnboundReader, TcxValueDefReader)
 public:
  TcxValueDefUnboundReader() = default;
  Variant ReadValue(TcxValueDef* AValueDef) override { return GetValue(AValueDef); }
  bool IsInternalDef(TcxValueDef* AValueDef) override { return IsInternal(AValueDef); }

  void SetValue(TcxValueDef* AValueDef, const Variant& AValue);
  // An internal definition stands for the definition it mirrors; Null when unset.
  Variant GetValue(TcxValueDef* AValueDef);
  bool IsInternal(TcxValueDef* AValueDef);
  // Drops the values from the last down to index n; the definitions stay.
  void Truncate(int ACount);
  void Clear() { Truncate(0); }
  int Count() const { return static_cast<int>(defs_.size()); }

 private:
  std::vector<TcxValueDef*> defs_;
  std::vector<std::unique_ptr<Variant>> values_;
};
