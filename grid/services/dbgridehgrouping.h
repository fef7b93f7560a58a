// Grouping of a data-aware grid's records: the group levels (each bound to a grid
// column), the grouping settings the grid publishes as DataGrouping, and the group tree
// that holds one group node per distinct key and one data node per record, with the
// flat list of displayed rows the grid paints. Records are read through the data set's
// in-memory table interface; without it grouping stays inactive.
#pragma once

#include "grid/base/memtable.h"
#include "grid/base/toolctrls.h"
#include "grid/services/gridcenter.h"
#include "grid/services/memtreeeh.h"
#include "platform/core/classes.h"
#include "platform/core/variant.h"
#include "platform/vcl/graphics.h"

#include <vector>

class TGridDataGroupsEh;
class TGridDataGroupLevelEh;
class TDBGridEhDataGroupLevelEh;
class TGridGroupDataTreeEh;

using TGroupKeyValuesEh = std::vector<Variant>;

// A node of the group tree: a group row (NodeType 1) or a record (NodeType 0).
class TGroupDataTreeNodeEh : public TBaseTreeNodeEh {
  BRI_CLASS(TGroupDataTreeNodeEh, TBaseTreeNodeEh)
 public:
  TGroupDataTreeNodeEh() = default;
  ~TGroupDataTreeNodeEh() override;

  TGridDataGroupLevelEh* GroupLevel = nullptr;
  int RecordIndex = -1;
  // One key per active level, then the record index.
  TGroupKeyValuesEh KeyValues;
  Byte NodeType = 0;
  Variant KeyValue;

  bool IsGroup() const { return NodeType == 1; }
  // The first record inside a group node (its own for a data node), -1 for an empty group.
  int FirstRecordIndex() const;
  TGroupDataTreeNodeEh* ParentNode() const { return static_cast<TGroupDataTreeNodeEh*>(Parent()); }
  TGroupDataTreeNodeEh* Child(int I) const { return static_cast<TGroupDataTreeNodeEh*>(ListItem(Items(), I)); }

  int GetRowHeight();
  void InvalidateRowHeight() { rowHeightNeedUpdate_ = true; }
  void SetRowHeight(int Value) {
    rowHeight_ = Value;
    rowHeightNeedUpdate_ = false;
  }
  bool RowHeightNeedUpdate() const { return rowHeightNeedUpdate_; }

 private:
  int rowHeight_ = 0;
  bool rowHeightNeedUpdate_ = true;
};

class TGridGroupDataTreeEh : public TTreeListEh {
  BRI_CLASS(TGridGroupDataTreeEh, TTreeListEh)
 public:
  explicit TGridGroupDataTreeEh(TGridDataGroupsEh* ADataGroups);

  TGridDataGroupsEh* DataGroups() const { return dataGroups_; }
  TGroupDataTreeNodeEh* GroupRoot() const { return static_cast<TGroupDataTreeNodeEh*>(Root()); }

  void ExpandedChanged(TBaseTreeNodeEh* Node) override;

  void RebuildTree(IMemTableEh* Table);
  void RecordInserted(int RecordIndex);
  void RecordChanged(int RecordIndex);
  void RecordDeleted(int RecordIndex);
  void CollapseLevel(int Level);
  void ExpandLevel(int Level);
  void SortLevel(int ParentLevel, TSortOrderEh SortOrder);
  void UpdateRowHeights();
  void DeleteNodesFromLevel(int Level);

  int FlatNodeCount() const { return static_cast<int>(flatList_.size()); }
  TGroupDataTreeNodeEh* GetFlatNode(int I) const;
  int FlatIndexOf(TBaseTreeNodeEh* Node) const;
  int FlatIndexOfRecord(int RecordIndex) const;
  TGroupDataTreeNodeEh* FindDataNode(int RecordIndex) const;
  void RebuildFlatList();

  void BeginUpdate() { update_.Begin(); }
  void EndUpdate() { update_.End(); }
  int UpdateCount() const { return update_.Count(); }

  // Where Key belongs among Parent's children: the node found and the attach mode.
  TGroupDataTreeNodeEh* FindNodePosition(TBaseTreeNodeEh* Parent, const Variant& Key, Byte& Mode,
                                         TSortOrderEh SortOrder) const;
  TGroupDataTreeNodeEh* AddRecordNode(const TGroupKeyValuesEh& Keys);

  // The node is being freed; the grid forgets it.
  void NodeFreeing(TGroupDataTreeNodeEh* Node);

 private:
  void PlaceRecord(const TGroupKeyValuesEh& Keys, int RecordIndex);
  void RemoveDataNode(TGroupDataTreeNodeEh* Node);
  void ShiftRecordIndexes(int From, int Delta);
  void RemoveEmptyGroups(TBaseTreeNodeEh* Node);
  void SetLevelExpanded(int Level, bool Value);
  template <class F>
  void ForEachAtDepth(int Depth, F f);

  TGridDataGroupsEh* dataGroups_;
  std::vector<TGroupDataTreeNodeEh*> flatList_;
  // The data node of each record, by record index (null: none).
  std::vector<TGroupDataTreeNodeEh*> dataNodes_;
  TUpdateCounter update_;
};

// A grouping level.
class TGridDataGroupLevelEh : public TCollectionItem {
  BRI_CLASS(TGridDataGroupLevelEh, TCollectionItem)
 public:
  explicit TGridDataGroupLevelEh(TCollection* ACollection);
  ~TGridDataGroupLevelEh() override;
  void Assign(TPersistent* Source) override;

  TGridDataGroupsEh* DataGroups() const;
  IColumnEhHost* Column() const { return column_; }
  void SetColumn(IColumnEhHost* Value);
  TColor Color() const;
  void SetColor(TColor Value);
  bool ParentColor() const { return parentColor_; }
  void SetParentColor(bool Value);
  TFont* Font();
  void SetFont(TFont* Value) { Font()->Assign(Value); }
  bool ParentFont() const { return parentFont_; }
  void SetParentFont(bool Value);
  TSortOrderEh SortOrder() const { return sortOrder_; }
  void SetSortOrder(TSortOrderEh Value);
  TRect LevelBoxRect;

  virtual void LevelChanged();
  virtual void GetGroupRowText(TGroupDataTreeNodeEh* Node, AnsiString& Text);
  virtual void GetKeyValue(Variant& KeyValue);

  void RefreshDefaultFont();
  void CollapseNodes();
  void ExpandNodes();
  // Position among the active levels, -1 when not in use.
  int ActiveIndex() const;

 private:
  void FontChanged(TObject* Sender);

  IColumnEhHost* column_ = nullptr;
  TColor color_ = clWindow;
  TFont* font_;
  bool parentColor_ = true, parentFont_ = true;
  TSortOrderEh sortOrder_ = soAscEh;
};

class TGridDataGroupLevelsEh : public TCollection {
  BRI_CLASS(TGridDataGroupLevelsEh, TCollection)
 public:
  TGridDataGroupLevelsEh(TGridDataGroupsEh* AOwner, TClass ItemClass);
  TPersistent* GetOwner() override;
  TGridDataGroupsEh* DataGroups() const { return owner_; }
  TGridDataGroupLevelEh* Items(int I) const { return static_cast<TGridDataGroupLevelEh*>(TCollection::Items(I)); }
  TGridDataGroupLevelEh* Add() { return static_cast<TGridDataGroupLevelEh*>(TCollection::Add()); }
  virtual void LevelSortOrderChanged(TGridDataGroupLevelEh* Level);
  void RefreshLevelFonts();

 protected:
  void Update(TCollectionItem* Item) override;

 private:
  TGridDataGroupsEh* owner_;
};

class TGridDataGroupsEh : public TPersistent {
  BRI_CLASS(TGridDataGroupsEh, TPersistent)
 public:
  explicit TGridDataGroupsEh(IDBGridEhHost* AGrid, TClass LevelClass = nullptr);
  ~TGridDataGroupsEh() override;
  void Assign(TPersistent* Source) override;

  IDBGridEhHost* Grid() const { return grid_; }
  TGridGroupDataTreeEh* Tree() const { return tree_; }
  TGridDataGroupLevelsEh* GroupLevels() const { return groupLevels_; }
  void SetGroupLevels(TGridDataGroupLevelsEh* Value) { groupLevels_->Assign(Value); }
  bool Active() const { return active_; }
  void SetActive(bool Value);
  bool GroupPanelVisible() const { return groupPanelVisible_; }
  void SetGroupPanelVisible(bool Value);
  bool DefaultStateExpanded() const { return defaultStateExpanded_; }
  void SetDefaultStateExpanded(bool Value) { defaultStateExpanded_ = Value; }
  TColor Color() const;
  void SetColor(TColor Value);
  bool ParentColor() const { return parentColor_; }
  void SetParentColor(bool Value);
  TFont* Font();
  void SetFont(TFont* Value) { Font()->Assign(Value); }
  bool ParentFont() const { return parentFont_; }
  void SetParentFont(bool Value);

  int ActiveGroupLevelCount() const { return static_cast<int>(activeLevels_.size()); }
  TGridDataGroupLevelEh* GetActiveGroupLevel(int I) const { return ListItem(activeLevels_, I); }
  IColumnEhHost* ActiveColumn(int I) const { return ListItem(activeColumns_, I); }

  // The keys of a record: one per active level, then the record index.
  TGroupKeyValuesEh GetRecordKeyValues(int RecordIndex);
  // The keys of the readable record, without bracketing the read.
  TGroupKeyValuesEh ReadKeyValues(int RecordIndex);
  const TGroupKeyValuesEh& NewRecordKeyValues() const { return newRecordKeyValues_; }
  void SetNewRecordKeyValues(const TGroupKeyValuesEh& Keys) { newRecordKeyValues_ = Keys; }
  void ClearNewRecordKeyValues() { newRecordKeyValues_.clear(); }
  // The fields of the active levels' columns take the kept keys of a record being
  // inserted; with Keys they become its keys too. The kept keys are emptied.
  void ApplyNewRecordKeyValues(TGroupKeyValuesEh* Keys);

  virtual void ActiveChanged() {}
  virtual void GroupStructureChanged() {}
  virtual void Changed();
  virtual void RebuildActiveLevels();
  virtual void SortLevel(int ParentLevel, TSortOrderEh SortOrder);
  virtual bool IsGroupingActive() const { return active_; }
  void CheckActiveLevelsChanged();
  void RefreshDefaultFont();
  IMemTableEh* MemTable() const { return grid_ ? grid_->HostMemTable() : nullptr; }

 protected:
  virtual TClass DefaultLevelClass() const;

 private:
  void FontChanged(TObject* Sender);

  IDBGridEhHost* grid_;
  TGridDataGroupLevelsEh* groupLevels_ = nullptr;
  TGridGroupDataTreeEh* tree_ = nullptr;
  std::vector<TGridDataGroupLevelEh*> activeLevels_;
  std::vector<IColumnEhHost*> activeColumns_;
  TGroupKeyValuesEh newRecordKeyValues_;
  TFont* font_;
  TColor color_ = clWindow;
  bool active_ = false, groupPanelVisible_ = false, defaultStateExpanded_ = false;
  bool parentColor_ = true, parentFont_ = true;
};

// The grid's level: bound by the column's name while the grid loads, with events.
class TDBGridEhDataGroupLevelEh : public TGridDataGroupLevelEh {
  BRI_CLASS(TDBGridEhDataGroupLevelEh, TGridDataGroupLevelEh)
 public:
  explicit TDBGridEhDataGroupLevelEh(TCollection* ACollection) : TGridDataGroupLevelEh(ACollection) {}

  AnsiString ColumnName() const;
  void SetColumnName(const AnsiString& Value);
  const AnsiString& KeptColumnName() const { return columnName_; }

  TEvent<void(TCustomDBGridEh* Sender, TDBGridEhDataGroupLevelEh* GroupLevel, Variant& KeyValue)> OnGetKeyValue;
  TEvent<void(TCustomDBGridEh* Sender, TGroupDataTreeNodeEh* Node, const Variant& KeyValue, AnsiString& Text)>
      OnGetKeyValueAsText;
  TEvent<void(TCustomDBGridEh* Sender, TGroupDataTreeNodeEh* Node, AnsiString& GroupRowText)> OnGetGroupRowText;

  void LevelChanged() override;
  void GetGroupRowText(TGroupDataTreeNodeEh* Node, AnsiString& Text) override;
  void GetKeyValue(Variant& KeyValue) override;
  AnsiString GetKeyValueAsText(TGroupDataTreeNodeEh* Node);

  static void Publish(TPublisher<TDBGridEhDataGroupLevelEh>& p);

 private:
  AnsiString columnName_;
};

class TDBGridEhDataGroupsEh : public TGridDataGroupsEh {
  BRI_CLASS(TDBGridEhDataGroupsEh, TGridDataGroupsEh)
 public:
  explicit TDBGridEhDataGroupsEh(IDBGridEhHost* AGrid);

  // The group panel's mouse-over state, -1 when nothing is hot.
  int HotLevelPart = -1;
  int HotLevelIndex = -1;

  bool IsGroupingActive() const override;
  void ActiveChanged() override;
  void GroupStructureChanged() override;
  void Changed() override;
  void RebuildActiveLevels() override;
  void SortLevel(int ParentLevel, TSortOrderEh SortOrder) override;
  void ResolveColumnNames();

  static void Publish(TPublisher<TDBGridEhDataGroupsEh>& p);

 protected:
  TClass DefaultLevelClass() const override { return TDBGridEhDataGroupLevelEh::StaticClass(); }
};

extern const char* const SMemTableNotSupportedEh;  // "DataSet doesn't support IMemTableEh interface. ..."
