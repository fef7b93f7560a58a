// Expanded details and selected rows kept by key values around a full update: record
// indexes shift when records are deleted or reloaded, keys do not. The save recurses into
// detail controllers of the same class, so a master-detail tree keeps its state.
#pragma once

#include "platform/core/variant.h"

#include "platform/core/classes.h"

#include <vector>

class TcxCustomDataController;
class TcxCustomDataField;
class TcxSaveObject;

struct TcxKeyInfo {
  virtual ~TcxKeyInfo() = default;
  Variant Key;
};

struct TcxDetailKeyInfo : TcxKeyInfo {
  int ActiveRelationIndex = -1;
  TcxSaveObject* SaveObject = nullptr;  // owned: the detail controller's state
};

struct TcxSelectedKeyInfo : TcxKeyInfo {
  int SelectionIndex = -1;  // the entry's place in the selection when saved
};

// Key records of one kind, sorted by key.
class TcxKeys : public TObject {
  BRI_CLASS(TcxKeys, TObject)
 public:
  TcxKeys() = default;
  ~TcxKeys() override { BeforeDestructionOnce(); }
  void BeforeDestruction() override { Clear(); }

  virtual void DoRestore() {}
  virtual void DoSave() {}
  virtual void FreeKey(TcxKeyInfo* AKey) { delete AKey; }
  virtual void Clear();

  void Save(TcxCustomDataController* ADataController);
  void Restore(TcxCustomDataController* ADataController);
  // The first key record whose key is the record's.
  bool FindKey(int ARecordIndex, int& AIndex);
  void Delete(int AIndex);
  int Count() const { return static_cast<int>(keys_.size()); }
  TcxKeyInfo* Items(int AIndex) const { return ListItem(keys_, AIndex); }
  TcxCustomDataController* DataController() const { return dataController_; }

 protected:
  void Add(TcxKeyInfo* AKey) { keys_.push_back(AKey); }
  Variant KeyOf(int ARecordIndex);

 private:
  void Prepare(TcxCustomDataController* ADataController);

  TcxCustomDataController* dataController_ = nullptr;
  std::vector<TcxCustomDataField*> keyFields_;
  std::vector<TcxKeyInfo*> keys_;
};

// The records whose details are expanded, with their active relation and the state of
// their detail controller.
class TcxDetailKeys : public TcxKeys {
  BRI_CLASS(TcxDetailKeys, TcxKeys)
 public:
  void DoRestore() override;
  void DoSave() override;
  void FreeKey(TcxKeyInfo* AKey) override;
};

class TcxSelectedKeys : public TcxKeys {
  BRI_CLASS(TcxSelectedKeys, TcxKeys)
 public:
  void DoRestore() override;
  void DoSave() override;
};

class TcxSaveObject : public TObject {
  BRI_CLASS(TcxSaveObject, TObject)
 public:
  explicit TcxSaveObject(TcxCustomDataController* ADataController);
  ~TcxSaveObject() override { BeforeDestructionOnce(); }
  void BeforeDestruction() override;
  // Nothing unless the controller navigates by keys.
  virtual void Save(TcxCustomDataController* ADataController);
  virtual void Restore(TcxCustomDataController* ADataController);
  void Save() { Save(dataController_); }
  void Restore() { Restore(dataController_); }
  TcxDetailKeys* DetailKeys() const { return detailKeys_; }
  TcxSelectedKeys* SelectedKeys() const { return selectedKeys_; }

 private:
  TcxCustomDataController* dataController_;
  TcxDetailKeys* detailKeys_;
  TcxSelectedKeys* selectedKeys_;
};
