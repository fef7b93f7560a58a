#include "grid/services/memtablequery.h"

#include "grid/base/popuplists.h"
#include "grid/services/gridcenter.h"
#include "grid/services/memtreeeh.h"
#include "platform/core/owned.h"

#include <algorithm>
#include <limits>
#include <unordered_set>

namespace {

TDataRow* RowOfNode(const TBaseTreeNodeEh* Node) { return reinterpret_cast<TDataRow*>(Node->Data()); }

}  // namespace

// The values of one field, read row by row without moving the query. Every row counts,
// as with the data-set list: the filter of the other columns is not applied.
class TMemQueryFieldValueListEh : public TObject, public IMemTableDataFieldValueListEh {
  BRI_CLASS(TMemQueryFieldValueListEh, TObject)
 public:
  TMemQueryFieldValueListEh(TADOMemQueryEh* Query, const AnsiString& FieldName)
      : query_(Query), fieldName_(FieldName), values_(MakeOwned<TStringList>()) {
    values_->SetSorted(true);
    values_->SetDuplicates(dupIgnore);
  }
  TStrings* GetValues() override {
    if (obsolete_) Refresh();
    return values_.get();
  }
  void SetFilter(const AnsiString&) override {}
  const AnsiString& FieldName() const { return fieldName_; }
  void MarkObsolete() { obsolete_ = true; }

 private:
  void Refresh() {
    values_->Clear();
    TField* f = query_->Active() ? query_->FindField(fieldName_) : nullptr;
    if (!f) return;
    for (int i = 0; i < query_->InstantReadRowCount(); ++i) {
      query_->InstantReadEnter(i);
      auto leave = Finally([&] { query_->InstantReadLeave(); });
      values_->Add(f->AsString());
    }
    obsolete_ = false;
  }
  TADOMemQueryEh* query_;
  AnsiString fieldName_;
  TOwned<TStringList> values_;
  bool obsolete_ = true;
};

TADOMemQueryEh::TADOMemQueryEh(TComponent* AOwner) : TADOQuery(AOwner), tree_(new TTreeListEh) {
  // Nodes are attached before their parents are; no depth of the data is refused.
  tree_->SetMaxLevel(std::numeric_limits<int>::max() / 2);
}

TADOMemQueryEh::~TADOMemQueryEh() {
  BeforeDestructionOnce();
  for (TMemQueryFieldValueListEh* l : valueLists_) l->Free();
  FreeObject(tree_);
}

IMemTableDataFieldValueListEh* TADOMemQueryEh::FieldValueList(const AnsiString& FieldName) {
  if (!FindField(FieldName)) return nullptr;
  for (TMemQueryFieldValueListEh* l : valueLists_)
    if (SameText(l->FieldName(), FieldName)) return l;
  auto list = MakeOwned<TMemQueryFieldValueListEh>(this, FieldName);
  valueLists_.push_back(list.get());
  return list.release();
}

void TADOMemQueryEh::ValueListsObsolete() {
  for (TMemQueryFieldValueListEh* l : valueLists_) l->MarkObsolete();
}

void TADOMemQueryEh::Publish(TPublisher<TADOMemQueryEh>& p) {
  p.Prop("TreeKeyField", &TADOMemQueryEh::TreeKeyField, &TADOMemQueryEh::SetTreeKeyField);
  p.Prop("TreeParentField", &TADOMemQueryEh::TreeParentField, &TADOMemQueryEh::SetTreeParentField);
  p.Prop("TreeView", &TADOMemQueryEh::TreeView, &TADOMemQueryEh::SetTreeView).Default(0);
}

void TADOMemQueryEh::SetTreeKeyField(const AnsiString& Value) {
  if (treeKeyField_ == Value) return;
  treeKeyField_ = Value;
  TreeSettingChanged();
}

void TADOMemQueryEh::SetTreeParentField(const AnsiString& Value) {
  if (treeParentField_ == Value) return;
  treeParentField_ = Value;
  TreeSettingChanged();
}

void TADOMemQueryEh::SetTreeView(bool Value) {
  if (treeView_ == Value) return;
  treeView_ = Value;
  TreeSettingChanged();
}

void TADOMemQueryEh::TreeSettingChanged() {
  if (Active()) ReorderRows();
}

// ---------------------------------------------------------------------------------
// Rows and reading

void TADOMemQueryEh::RegisterEventReceiver(TObject* Grid) {
  if (std::find(receivers_.begin(), receivers_.end(), Grid) == receivers_.end()) receivers_.push_back(Grid);
}

void TADOMemQueryEh::UnregisterEventReceiver(TObject* Grid) {
  WalkGuard().Left(receivers_, Grid);
  receivers_.erase(std::remove(receivers_.begin(), receivers_.end(), Grid), receivers_.end());
}

int TADOMemQueryEh::InstantReadCurRowNum() {
  if (!Active()) return -1;
  TDataRow* row = CurrentRow();
  if (row) return row->Pos;
  // A record being inserted stands where it will be placed.
  return State() == dsInsert ? std::max(0, RecNo() - 1) : -1;
}

TDataRow* TADOMemQueryEh::VisibleRowOfBookmark(const AnsiString& Bookmark) const {
  if (Bookmark.size() != 8) return nullptr;
  int64_t serial = 0;
  for (unsigned char c : Bookmark) serial = (serial << 8) | c;
  for (TDataRow* row : VisibleRows())
    if (row->Serial == serial) return row;
  return nullptr;
}

int TADOMemQueryEh::GetRecNoOfBookmark(const AnsiString& Bookmark) {
  TDataRow* row = VisibleRowOfBookmark(Bookmark);
  return row ? row->Pos : -1;
}

void TADOMemQueryEh::InstantReadEnter(int RowNum) {
  reads_.push_back(InstantReadRow());
  const auto& rows = VisibleRows();
  SetInstantReadRow(RowNum >= 0 && RowNum < static_cast<int>(rows.size()) ? rows[RowNum] : nullptr);
}

void TADOMemQueryEh::InstantReadLeave() {
  if (reads_.empty()) return;
  SetInstantReadRow(reads_.back());
  reads_.pop_back();
}

void TADOMemQueryEh::SetCurRowNum(int RowNum) { SetRecNo(RowNum + 1); }

void TADOMemQueryEh::RecordsChanged(int Kind, int Index) {
  ValueListsObsolete();
  // An inserted, changed or deleted record may change the tree's shape: it is built
  // anew, and the grids hear of that as a reset.
  if (MemTableIsTreeList() && Kind != 4 && !moving_) {
    ReorderRows();
    return;
  }
  // A grid told may free other grids, or the data set.
  WalkNotified(WalkGuard(), receivers_, [&](TObject* r) {
    if (auto* grid = Supports<IDBGridEhHost>(r)) grid->HostMemTableRecordChanged(Index, Kind, -1);
  });
}

void TADOMemQueryEh::InternalClose() {
  ValueListsObsolete();
  tree_->Clear();
  nodes_.clear();
  treeShown_ = false;
  TADOQuery::InternalClose();
}

// ---------------------------------------------------------------------------------
// The tree

void TADOMemQueryEh::ArrangeRows(std::vector<TDataRow*>& Rows) {
  tree_->Clear();
  nodes_.clear();
  const int keyIndex = FieldDefs()->IndexOf(treeKeyField_);
  const int parentIndex = FieldDefs()->IndexOf(treeParentField_);
  treeShown_ = treeView_ && keyIndex >= 0 && parentIndex >= 0;
  if (!treeShown_) return;
  // Every record goes under the record its parent value names, the first record of a
  // key owning it; children keep the order of the records.
  std::unordered_map<AnsiString, TBaseTreeNodeEh*> byKey;
  for (TDataRow* r : Rows) {
    const AnsiString key = VarToStr(RowValue(*r, keyIndex));
    TBaseTreeNodeEh* node = tree_->CreateNode(key, reinterpret_cast<intptr_t>(r));
    nodes_.emplace(r, node);
    if (!key.empty()) byKey.emplace(key, node);
  }
  for (TDataRow* r : Rows) {
    TBaseTreeNodeEh* node = nodes_[r];
    auto it = byKey.find(VarToStr(RowValue(*r, parentIndex)));
    TBaseTreeNodeEh* parent = it == byKey.end() ? nullptr : it->second;
    // A parent inside the record's own branch (a loop in the data) leaves it at the top.
    for (TBaseTreeNodeEh* a = parent; a; a = a->Parent())
      if (a == node) {
        parent = nullptr;
        break;
      }
    tree_->AttachNode(node, parent, false, naAddChildEh);
  }
  for (const auto& [row, node] : nodes_) node->SetExpanded(!collapsed_.count(node->Text()));
  Rows.clear();
  for (TBaseTreeNodeEh* n = tree_->GetFirstVisible(); n; n = tree_->GetNextVisible(n, true))
    Rows.push_back(RowOfNode(n));
}

TBaseTreeNodeEh* TADOMemQueryEh::NodeOf(const TDataRow* Row) const {
  auto it = Row ? nodes_.find(Row) : nodes_.end();
  return it == nodes_.end() ? nullptr : it->second;
}

TBaseTreeNodeEh* TADOMemQueryEh::ReadableNode() const {
  return NodeOf(InstantReadRow() ? InstantReadRow() : CurrentRow());
}

int TADOMemQueryEh::LevelOfRow(int RowNum) const {
  const auto& rows = VisibleRows();
  if (RowNum < 0 || RowNum >= static_cast<int>(rows.size())) return 0;
  TBaseTreeNodeEh* node = NodeOf(rows[RowNum]);
  return node ? node->Level() : 0;
}

int TADOMemQueryEh::GetTreeNodeLevel() {
  TBaseTreeNodeEh* node = ReadableNode();
  return node ? node->Level() : 0;
}

int TADOMemQueryEh::GetPrevVisibleTreeNodeLevel() {
  TBaseTreeNodeEh* node = ReadableNode();
  return node ? LevelOfRow(RowOfNode(node)->Pos - 1) : 0;
}

int TADOMemQueryEh::GetNextVisibleTreeNodeLevel() {
  TBaseTreeNodeEh* node = ReadableNode();
  return node ? LevelOfRow(RowOfNode(node)->Pos + 1) : 0;
}

bool TADOMemQueryEh::GetTreeNodeHasChildren() {
  TBaseTreeNodeEh* node = ReadableNode();
  return node && node->Count() > 0;
}

bool TADOMemQueryEh::GetTreeNodeExpanded() {
  TBaseTreeNodeEh* node = ReadableNode();
  return node && node->Expanded();
}

bool TADOMemQueryEh::ParentHasNextSibling(int ParentLevel) {
  TBaseTreeNodeEh* node = ReadableNode();
  while (node && node->Level() > ParentLevel) node = node->Parent();
  return node && node->Level() == ParentLevel && ParentLevel > 0 && tree_->GetNextSibling(node);
}

int TADOMemQueryEh::SetTreeNodeExpanded(int RowNum, bool Value) {
  if (!MemTableIsTreeList() || RowNum < 0 || RowNum >= RecordCount()) return 0;
  TBaseTreeNodeEh* node = NodeOf(VisibleRows()[RowNum]);
  if (!node || node->Expanded() == Value) return 0;
  bool hidesCurrent = false;
  if (TBaseTreeNodeEh* current = NodeOf(CurrentRow()))
    for (TBaseTreeNodeEh* a = current->Parent(); a && !hidesCurrent; a = a->Parent()) hidesCurrent = a == node;
  if (Value) collapsed_.erase(node->Text());
  else collapsed_.insert(node->Text());
  // The node keeps its place: only rows after it come and go.
  ReorderRows();
  return !Value && hidesCurrent ? RowNum + 1 : 0;
}

// ---------------------------------------------------------------------------------
// Moving records

bool TADOMemQueryEh::MoveRecords(const std::vector<AnsiString>& Bookmarks, int ToRecNo, int TreeLevel, bool CheckOnly) {
  if (!Active() || moving_ || ToRecNo < 1 || RecordCount() == 0) return false;
  std::vector<TDataRow*> moved;
  for (const AnsiString& b : Bookmarks)
    if (TDataRow* r = VisibleRowOfBookmark(b)) moved.push_back(r);
  if (moved.empty()) return false;
  std::sort(moved.begin(), moved.end(), [](TDataRow* a, TDataRow* b) { return a->Pos < b->Pos; });
  moved.erase(std::unique(moved.begin(), moved.end()), moved.end());
  // As in the grid's move line: records moved down land after the target row, records
  // moved up before it.
  const int target = std::min(ToRecNo, RecordCount()) - 1;
  const int source = moved.front()->Pos;
  return MemTableIsTreeList() ? MoveInTree(moved, target, source, TreeLevel, CheckOnly)
                              : MoveInOrder(moved, target, source, CheckOnly);
}

bool TADOMemQueryEh::MoveInOrder(const std::vector<TDataRow*>& Moved, int Target, int Source, bool CheckOnly) {
  // A sorted query shows its sort order.
  if (!Sort().empty()) return false;
  if (CheckOnly) return true;
  const std::unordered_set<TDataRow*> moving(Moved.begin(), Moved.end());
  const auto& rows = VisibleRows();
  TDataRow* before = nullptr;
  for (size_t i = static_cast<size_t>(Target > Source ? Target + 1 : Target); i < rows.size() && !before; ++i)
    if (!moving.count(rows[i])) before = rows[i];
  MoveStoredRows(Moved, before);
  ReorderRows();
  return true;
}

bool TADOMemQueryEh::MoveInTree(const std::vector<TDataRow*>& Moved, int Target, int Source, int TreeLevel,
                                bool CheckOnly) {
  TField* parentField = FindField(treeParentField_);
  if (TreeLevel < 1 || !parentField || parentField->ReadOnly() || !CanModify()) return false;
  const auto& rows = VisibleRows();
  TBaseTreeNodeEh* targetNode = NodeOf(rows[static_cast<size_t>(Target)]);
  const bool below = Target > Source || (Target == Source && TreeLevel < targetNode->Level());
  // The node shown just above the drop place decides the new parent: its own ancestor
  // (or itself) one level above the drop level.
  TBaseTreeNodeEh* above = below ? targetNode : (Target > 0 ? NodeOf(rows[static_cast<size_t>(Target - 1)]) : nullptr);
  if (TreeLevel > (above ? above->Level() : 0) + 1) return false;
  TBaseTreeNodeEh* parent = tree_->Root();
  TBaseTreeNodeEh* after = nullptr;
  for (TBaseTreeNodeEh* n = above; n && n != tree_->Root(); n = n->Parent()) {
    if (n->Level() == TreeLevel) after = n;
    if (n->Level() == TreeLevel - 1) {
      parent = n;
      break;
    }
  }
  // No record goes under itself or into its own branch.
  for (TDataRow* r : Moved)
    for (TBaseTreeNodeEh* a = parent; a != tree_->Root(); a = a->Parent())
      if (a == NodeOf(r)) return false;
  if (CheckOnly) return true;

  const std::unordered_set<TDataRow*> moving(Moved.begin(), Moved.end());
  auto isMoved = [&](TBaseTreeNodeEh* n) { return moving.count(RowOfNode(n)) != 0; };
  // Among the new siblings the records follow "after" (or come first); the order of the
  // store keeps that until the query reloads.
  const auto& siblings = parent->Items();
  auto it = after ? std::find(siblings.begin(), siblings.end(), after) + 1 : siblings.begin();
  it = std::find_if(it, siblings.end(), [&](TBaseTreeNodeEh* n) { return !isMoved(n); });
  TDataRow* before = it == siblings.end() ? nullptr : RowOfNode(*it);
  const int keyIndex = FieldDefs()->IndexOf(treeKeyField_), parentIndex = FieldDefs()->IndexOf(treeParentField_);
  const Variant parentKey = parent == tree_->Root() ? Null() : RowValue(*RowOfNode(parent), keyIndex);
  // The records stay in sight under their new parent.
  if (parent != tree_->Root()) collapsed_.erase(parent->Text());
  TDataRow* current = CurrentRow();

  moving_ = true;
  DisableControls();
  auto done = Finally([&] {
    moving_ = false;
    EnableControls();
  });
  MoveStoredRows(Moved, before);
  try {
    for (TDataRow* r : Moved) {
      if (VarToStr(RowValue(*r, parentIndex)) == VarToStr(parentKey)) continue;
      SetRecNo(r->Pos + 1);
      Edit();
      parentField->SetValue(parentKey);
      Post();
    }
  } catch (...) {
    // What was written stays written; the tree shows it.
    if (State() == dsEdit) Cancel();
    ReorderRows();
    throw;
  }
  ReorderRows();
  if (current && current->Pos >= 0) SetRecNo(current->Pos + 1);
  return true;
}
