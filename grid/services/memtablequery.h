// A query that a data-aware grid reads record by record without moving it, and that
// tells the grid which records were inserted, changed or deleted: what grouping needs.
// With TreeView on it shows its records as a tree: a record whose TreeParentField holds
// the TreeKeyField value of another record is that record's child; the children of a
// collapsed node are not among the records.
#pragma once

#include "grid/base/memtable.h"
#include "platform/data/adodb.h"

#include <set>
#include <unordered_map>
#include <vector>

class TTreeListEh;
class TBaseTreeNodeEh;
class TMemQueryFieldValueListEh;

class TADOMemQueryEh : public TADOQuery, public IMemTableEh {
  BRI_CLASS(TADOMemQueryEh, TADOQuery)
 public:
  explicit TADOMemQueryEh(TComponent* AOwner);
  ~TADOMemQueryEh() override;

  const AnsiString& TreeKeyField() const { return treeKeyField_; }
  void SetTreeKeyField(const AnsiString& Value);
  const AnsiString& TreeParentField() const { return treeParentField_; }
  void SetTreeParentField(const AnsiString& Value);
  bool TreeView() const { return treeView_; }
  void SetTreeView(bool Value);
  static void Publish(TPublisher<TADOMemQueryEh>& p);

  void RegisterEventReceiver(TObject* Grid) override;
  void UnregisterEventReceiver(TObject* Grid) override;
  int InstantReadCurRowNum() override;
  int InstantReadRowCount() override { return Active() ? RecordCount() : 0; }
  int GetRecNoOfBookmark(const AnsiString& Bookmark) override;
  void InstantReadEnter(int RowNum) override;
  void InstantReadLeave() override;
  void FetchRecords(int) override {}
  void SetCurRowNum(int RowNum) override;

  bool MemTableIsTreeList() override { return treeShown_ && Active(); }
  int GetTreeNodeLevel() override;
  int GetPrevVisibleTreeNodeLevel() override;
  int GetNextVisibleTreeNodeLevel() override;
  bool GetTreeNodeHasChildren() override;
  bool GetTreeNodeExpanded() override;
  bool ParentHasNextSibling(int ParentLevel) override;
  // Answers the node's own record number when the current record goes into the
  // collapsed branch, else 0: the current record stays.
  int SetTreeNodeExpanded(int RowNum, bool Value) override;
  // In a tree the records become children of the node one level above TreeLevel that is
  // shown before the drop place, and their parent field is written to the database;
  // otherwise they take the place in the order shown (kept until the query reloads).
  bool MoveRecords(const std::vector<AnsiString>& Bookmarks, int ToRecNo, int TreeLevel, bool CheckOnly) override;
  // The distinct values of a field over the rows shown, read again after the rows change;
  // null for a field the query does not have.
  IMemTableDataFieldValueListEh* FieldValueList(const AnsiString& FieldName) override;

 protected:
  void RecordsChanged(int Kind, int Index) override;
  void ArrangeRows(std::vector<TDataRow*>& Rows) override;
  bool ArrangesRows() const override { return treeView_; }
  void InternalClose() override;

 private:
  void TreeSettingChanged();
  TBaseTreeNodeEh* NodeOf(const TDataRow* Row) const;
  TBaseTreeNodeEh* ReadableNode() const;
  int LevelOfRow(int RowNum) const;
  TDataRow* VisibleRowOfBookmark(const AnsiString& Bookmark) const;
  bool MoveInOrder(const std::vector<TDataRow*>& Moved, int Target, int Source, bool CheckOnly);
  bool MoveInTree(const std::vector<TDataRow*>& Moved, int Target, int Source, int TreeLevel, bool CheckOnly);

  void ValueListsObsolete();

  std::vector<TObject*> receivers_;
  std::vector<TMemQueryFieldValueListEh*> valueLists_;
  std::vector<TDataRow*> reads_;
  AnsiString treeKeyField_, treeParentField_;
  bool treeView_ = false;
  bool treeShown_ = false;
  bool moving_ = false;
  TTreeListEh* tree_;
  std::unordered_map<const TDataRow*, TBaseTreeNodeEh*> nodes_;
  // Key texts of the collapsed nodes; kept when the query reopens.
  std::set<AnsiString> collapsed_;
};
