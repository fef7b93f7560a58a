/*
 * Builds and maintains a tree of group nodes over the records of an in-memory table and flattens
 * it into the rows a grid shows. Levels that have a column become the active levels; for a record
 * they yield one key per level, and the tree files the record under the matching groups, creating
 * missing ones. Record events adjust the tree and its index of data nodes, then rebuild the flat
 * list and tell the grid. Changes to a level's column go through its collection to the grouping
 * object, which drops outdated groups.
 */
#include "grid/services/dbgridehgrouping.h"

#include "platform/core/owned.h"
#include "platform/core/sysutils.h"
#include "platform/data/db.h"

#include <functional>

const char* const SMemTableNotSupportedEh = "DataSet doesn't support IMemTableEh interface. Groupoing won't work.";

namespace {

// The table reads record Index through the fields until the guard ends, also on an exception.
class TRecordReadGuard {
 public:
  // A null Table makes the guard do nothing, so callers need not test for one.
  TRecordReadGuard(IMemTableEh* Table, int Index) : table_(Table) {
    if (table_) table_->InstantReadEnter(Index);
  }
  ~TRecordReadGuard() {
    if (table_) table_->InstantReadLeave();
  }
  TRecordReadGuard(const TRecordReadGuard&) = delete;
  TRecordReadGuard& operator=(const TRecordReadGuard&) = delete;

 private:
  IMemTableEh* table_;
};

// The last key is the record index, so two lists match only if the position agrees too.
// ShiftRecordIndexes renumbers that entry for this reason.
bool KeysEqual(const TGroupKeyValuesEh& A, const TGroupKeyValuesEh& B) {
  if (A.size() != B.size()) return false;
  for (size_t i = 0; i < A.size(); ++i)
    if (CompareVariantValues(A[i], B[i]) != vrEqual) return false;
  return true;
}

// The parent's font copied without telling the copy's owner of a change.
void CopyParentFont(TFont* Own, TFont* Parent) {
  if (Own->Handle() == Parent->Handle()) return;
  // With the handler left in place, Assign would reach FontChanged, which clears parentFont_ and
  // would turn an inherited font into an own one.
  TNotifyEvent saved = Own->OnChange;
  Own->OnChange = TNotifyEvent();
  auto done = Finally([&] { Own->OnChange = saved; });
  Own->Assign(Parent);
}

TGroupDataTreeNodeEh* AsGroupNode(TBaseTreeNodeEh* Node) { return static_cast<TGroupDataTreeNodeEh*>(Node); }

int CompareGroupNodes(void*, TBaseTreeNodeEh* A, TBaseTreeNodeEh* B, int ParamSort) {
  auto* a = AsGroupNode(A);
  // Only group nodes are ordered by key; data nodes report equal.
  if (!a->IsGroup()) return 0;
  int r = 0;
  switch (CompareVariantValues(a->KeyValue, AsGroupNode(B)->KeyValue)) {
    case vrLessThan: r = -1; break;
    case vrGreaterThan: r = 1; break;
    default: r = 0; break;
  }
  return ParamSort == soDescEh ? -r : r;
}

}  // namespace

// ---------------------------------------------------------------------------------
// Tree nodes

TGroupDataTreeNodeEh::~TGroupDataTreeNodeEh() {
  // The tree list's own destructor frees the nodes after the group tree is gone: the
  // checked cast then finds no group tree to tell.
  if (auto* tree = dynamic_cast<TGridGroupDataTreeEh*>(Owner())) tree->NodeFreeing(this);
}

// Descends through the first children until it meets a data node. A group without children ends
// the walk with null and gives -1.
int TGroupDataTreeNodeEh::FirstRecordIndex() const {
  const TGroupDataTreeNodeEh* n = this;
  while (n && n->IsGroup()) n = n->Count() > 0 ? n->Child(0) : nullptr;
  return n ? n->RecordIndex : -1;
}

// Works the height out only after an invalidation, otherwise returns the stored one. For a data
// node the table must first be switched to that record, because the host measures the row from the
// record being read.
int TGroupDataTreeNodeEh::GetRowHeight() {
  if (rowHeightNeedUpdate_) {
    auto* tree = static_cast<TGridGroupDataTreeEh*>(Owner());
    IDBGridEhHost* grid = tree->DataGroups()->Grid();
    int h = 0;
    if (grid) {
      if (IsGroup()) {
        h = grid->HostGroupRowHeight(this);
      } else {
        TRecordReadGuard read(tree->DataGroups()->MemTable(), RecordIndex);
        h = grid->HostCalcAutoRowHeight();
      }
    }
    SetRowHeight(h);
  }
  return rowHeight_;
}

// ---------------------------------------------------------------------------------
// Group tree

TGridGroupDataTreeEh::TGridGroupDataTreeEh(TGridDataGroupsEh* ADataGroups)
    : TTreeListEh(TGroupDataTreeNodeEh::StaticClass()), dataGroups_(ADataGroups) {}

void TGridGroupDataTreeEh::NodeFreeing(TGroupDataTreeNodeEh* Node) {
  // The slot is cleared only if it still names this node, since another node may hold the same
  // record index by now.
  if (!Node->IsGroup() && Node->RecordIndex >= 0 && Node->RecordIndex < static_cast<int>(dataNodes_.size()) &&
      dataNodes_[Node->RecordIndex] == Node)
    dataNodes_[Node->RecordIndex] = nullptr;
  if (dataGroups_ && dataGroups_->Grid()) dataGroups_->Grid()->HostGroupNodeFreeing(Node);
}

void TGridGroupDataTreeEh::ExpandedChanged(TBaseTreeNodeEh* Node) {
  TTreeListEh::ExpandedChanged(Node);
  // While an update is locked the flat list is not rebuilt for each node, so whoever takes the
  // lock must see to a RebuildFlatList afterwards.
  if (!update_.Locked()) RebuildFlatList();
}

TGroupDataTreeNodeEh* TGridGroupDataTreeEh::GetFlatNode(int I) const {
  return I >= 0 && I < FlatNodeCount() ? flatList_[I] : nullptr;
}

int TGridGroupDataTreeEh::FlatIndexOf(TBaseTreeNodeEh* Node) const {
  for (int i = 0; i < FlatNodeCount(); ++i)
    if (flatList_[i] == Node) return i;
  return -1;
}

// Searches displayed rows only: a record inside a collapsed group gives -1 here, although
// FindDataNode still finds its node.
int TGridGroupDataTreeEh::FlatIndexOfRecord(int RecordIndex) const {
  for (int i = 0; i < FlatNodeCount(); ++i)
    if (!flatList_[i]->IsGroup() && flatList_[i]->RecordIndex == RecordIndex) return i;
  return -1;
}

TGroupDataTreeNodeEh* TGridGroupDataTreeEh::FindDataNode(int RecordIndex) const {
  return RecordIndex >= 0 && RecordIndex < static_cast<int>(dataNodes_.size()) ? dataNodes_[RecordIndex] : nullptr;
}

// Walks the visible nodes in display order and then tells the grid. The list holds plain pointers,
// so an operation that frees nodes has to end with this call before the rows are used again.
void TGridGroupDataTreeEh::RebuildFlatList() {
  flatList_.clear();
  for (TBaseTreeNodeEh* n = GetFirstVisible(); n; n = GetNextVisible(n, true)) flatList_.push_back(AsGroupNode(n));
  if (dataGroups_->Grid()) dataGroups_->Grid()->HostGroupingRowsChanged();
}

// Finds where Key belongs among the sorted children of Parent. Mode tells how to use the returned
// node: naInsertEh puts a new node before it, naAddEh puts one after the last child, and
// naAddChildEh means the node itself has this key. For a parent without children the result is
// null. The children must already be in SortOrder, as the search halves the range.
TGroupDataTreeNodeEh* TGridGroupDataTreeEh::FindNodePosition(TBaseTreeNodeEh* Parent, const Variant& Key, Byte& Mode,
                                                             TSortOrderEh SortOrder) const {
  const int count = Parent->Count();
  if (count == 0) {
    Mode = naAddChildEh;
    return nullptr;
  }
  const bool asc = SortOrder == soAscEh;
  auto relation = [&](int I) { return CompareVariantValues(AsGroupNode(Parent->Items()[I])->KeyValue, Key); };
  auto after = [&](TVariantRelationship r) { return asc ? r == vrGreaterThan : r == vrLessThan; };
  auto before = [&](TVariantRelationship r) { return asc ? r == vrLessThan : r == vrGreaterThan; };
  // Both ends are tested first, so the search below deals only with keys that lie within the range
  // of the children.
  if (after(relation(0))) {
    Mode = naInsertEh;
    return AsGroupNode(Parent->Items()[0]);
  }
  if (before(relation(count - 1))) {
    Mode = naAddEh;
    return AsGroupNode(Parent->Items()[count - 1]);
  }
  int low = 0, high = count - 1, mid = (count - 1) / 2;
  for (;;) {
    const TVariantRelationship r = relation(mid);
    if (after(r)) {
      high = mid;
    } else if (before(r)) {
      low = mid;
    } else {
      Mode = naAddChildEh;
      return AsGroupNode(Parent->Items()[mid]);
    }
    const int next = (low + high) / 2;
    if (next == mid) {
      // The halving rounds down and so cannot reach the last child; the neighbour above mid is
      // therefore checked here. For 10, 20, 30, 40 and key 25, mid goes 1, 2, 1 and stops, and the
      // new node goes before 30. For key 40, mid stops at 2 and the neighbour at 3 is the match.
      const int i = std::min(mid + 1, count - 1);
      Mode = relation(i) == vrEqual ? naAddChildEh : naInsertEh;
      return AsGroupNode(Parent->Items()[i]);
    }
    mid = next;
  }
}

// Goes down one level per key and returns a new data node that the caller still has to fill in.
// Keys needs one entry per active level and the record index as its last entry.
TGroupDataTreeNodeEh* TGridGroupDataTreeEh::AddRecordNode(const TGroupKeyValuesEh& Keys) {
  const int levels = dataGroups_->ActiveGroupLevelCount();
  TBaseTreeNodeEh* node = Root();
  bool created = false;
  for (int i = 0; i < levels; ++i) {
    TGridDataGroupLevelEh* level = dataGroups_->GetActiveGroupLevel(i);
    TBaseTreeNodeEh* group;
    // Once one group is new, everything beneath it is new as well, so the search is skipped and
    // the remaining groups are added directly.
    if (!created && node->Count() > 0) {
      Byte mode = naAddChildEh;
      TGroupDataTreeNodeEh* at = FindNodePosition(node, Keys[i], mode, level->SortOrder());
      if (mode == naAddChildEh && at) {
        node = at;
        continue;
      }
      // A missing group is attached at its sorted place, which keeps the next FindNodePosition on
      // this parent valid.
      group = CreateNode(AnsiString(), 0);
      AttachNode(group, at, true, mode);
    } else {
      group = AddChild(AnsiString(), node, 0);
    }
    created = true;
    auto* g = AsGroupNode(group);
    g->GroupLevel = level;
    g->NodeType = 1;
    g->KeyValue = Keys[i];
    // Set without asking: the node is not displayed yet.
    if (dataGroups_->DefaultStateExpanded()) {
      // The lock stops ExpandedChanged from rebuilding the flat list while the record is only half
      // placed.
      BeginUpdate();
      auto done = Finally([&] { EndUpdate(); });
      g->SetExpanded(true);
    }
    g->InvalidateRowHeight();
    node = g;
  }
  TBaseTreeNodeEh* data;
  if (node->Count() == 0) {
    data = AddChild(AnsiString(), node, 0);
  } else {
    Byte mode = naAddChildEh;
    TGroupDataTreeNodeEh* at = FindNodePosition(node, Keys[levels], mode, soAscEh);
    // A data node never becomes the child of another, so a match turns into an insert before the
    // node found. Records order by index: with 2, 5 and 9 present, record 7 goes before 9.
    if (mode == naAddChildEh) mode = naInsertEh;
    data = CreateNode(AnsiString(), 0);
    AttachNode(data, at, true, mode);
  }
  return AsGroupNode(data);
}

// Files the record under its groups and enters the node in dataNodes_. It leaves the flat list
// alone, so callers can place many records and rebuild once.
void TGridGroupDataTreeEh::PlaceRecord(const TGroupKeyValuesEh& Keys, int RecordIndex) {
  TGroupDataTreeNodeEh* d = AddRecordNode(Keys);
  d->GroupLevel = nullptr;
  d->NodeType = 0;
  d->RecordIndex = RecordIndex;
  // The whole key list is kept so that RecordChanged can tell whether the record still belongs
  // where it is. KeyValue takes just the index, which is what data nodes are ordered by.
  d->KeyValues = Keys;
  d->KeyValue = RecordIndex;
  d->InvalidateRowHeight();
  // Slots skipped by the growth stay null, which FindDataNode returns as no node.
  if (RecordIndex >= static_cast<int>(dataNodes_.size())) dataNodes_.resize(RecordIndex + 1, nullptr);
  dataNodes_[RecordIndex] = d;
}

void TGridGroupDataTreeEh::RemoveDataNode(TGroupDataTreeNodeEh* Node) {
  // The parent is fetched before DeleteNode frees the node. The entry in dataNodes_ is cleared by
  // NodeFreeing along the way.
  TBaseTreeNodeEh* parent = Node->Parent();
  DeleteNode(Node, true);
  // Groups left empty go with it, at most one per active level.
  for (int i = 0; i < dataGroups_->ActiveGroupLevelCount() && parent && parent != Root() && parent->Count() == 0; ++i) {
    TBaseTreeNodeEh* up = parent->Parent();
    DeleteNode(parent, true);
    parent = up;
  }
}

// Moves the entries from From on by Delta and renumbers their nodes. With four records, From 2 and
// Delta 1 open an empty slot 2, and old 2 and 3 become 3 and 4. From 3 and Delta -1 drop slot 2,
// and old 3 becomes 2. From is cut to the size of the index, so a position past the end does no
// harm.
void TGridGroupDataTreeEh::ShiftRecordIndexes(int From, int Delta) {
  const int from = std::min(From, static_cast<int>(dataNodes_.size()));
  if (Delta > 0) dataNodes_.insert(dataNodes_.begin() + from, Delta, nullptr);
  else dataNodes_.erase(dataNodes_.begin() + std::max(0, from + Delta), dataNodes_.begin() + from);
  for (int i = std::max(0, from + std::min(Delta, 0)); i < static_cast<int>(dataNodes_.size()); ++i) {
    TGroupDataTreeNodeEh* g = dataNodes_[i];
    if (!g || g->RecordIndex == i) continue;
    g->RecordIndex = i;
    g->KeyValue = i;
    // The last key repeats the record index; left at the old number it would make RecordChanged
    // see a change where there is none.
    if (!g->KeyValues.empty()) g->KeyValues.back() = i;
  }
}

// Inner groups are handled first, so a group that loses all its subgroups is empty by the time its
// own parent checks it.
void TGridGroupDataTreeEh::RemoveEmptyGroups(TBaseTreeNodeEh* Node) {
  for (TBaseTreeNodeEh* child : Node->Items())
    if (AsGroupNode(child)->IsGroup()) RemoveEmptyGroups(child);
  DeleteChildrenWhere(Node, [](TBaseTreeNodeEh* n) { return AsGroupNode(n)->IsGroup() && n->Count() == 0; });
}

// Reads all records again but reuses group nodes that still match an active level. The flat list
// is rebuilt once at the end, after the lock is released.
void TGridGroupDataTreeEh::RebuildTree(IMemTableEh* Table) {
  {
    BeginUpdate();
    auto done = Finally([&] { EndUpdate(); });
    // Keep the group skeleton that still fits the levels, and with it the expanded states.
    const int levels = dataGroups_->ActiveGroupLevelCount();
    // Data nodes all go, since every record is placed anew. Children are handled before their
    // parent, so a group that no longer fits is seen as empty once its content is gone. A group at
    // depth 1 belongs to active level 0, hence depth - 1.
    std::function<void(TBaseTreeNodeEh*)> strip = [&](TBaseTreeNodeEh* node) {
      for (TBaseTreeNodeEh* child : node->Items())
        if (AsGroupNode(child)->IsGroup()) strip(child);
      DeleteChildrenWhere(node, [&](TBaseTreeNodeEh* n) {
        auto* g = AsGroupNode(n);
        if (!g->IsGroup()) return true;
        const int depth = g->Level();
        const bool fits = depth <= levels && g->GroupLevel == dataGroups_->GetActiveGroupLevel(depth - 1);
        return g->Count() == 0 && !fits;
      });
    };
    strip(Root());
    dataNodes_.clear();
    const int count = Table ? Table->InstantReadRowCount() : 0;
    for (int i = 0; i < count; ++i) {
      TRecordReadGuard read(Table, i);
      PlaceRecord(dataGroups_->ReadKeyValues(i), i);
    }
    // Only now can unused groups be told from used ones: before the loop the kept innermost groups
    // are all empty.
    RemoveEmptyGroups(Root());
  }
  RebuildFlatList();
  UpdateRowHeights();
}

// Makes room in the index, files the new record and, if the data set stands on it, opens the
// groups around it. The index is shifted first, so the slot is free and later records carry their
// new numbers when the place is searched.
void TGridGroupDataTreeEh::RecordInserted(int RecordIndex) {
  IMemTableEh* table = dataGroups_->MemTable();
  ShiftRecordIndexes(RecordIndex, 1);
  TDataSet* ds = dataGroups_->Grid() ? HostDataSet(dataGroups_->Grid()) : nullptr;
  // The record the data set stands on is the one it inserts (a table that tells of it
  // only once posted is no longer inserting then).
  const bool inserting = ds && table && table->InstantReadCurRowNum() == RecordIndex;
  TGroupDataTreeNodeEh* node;
  {
    TRecordReadGuard read(table, RecordIndex);
    TGroupKeyValuesEh keys = dataGroups_->ReadKeyValues(RecordIndex);
    // The new record joins the group it was inserted in.
    if (inserting && ds->State() == dsInsert && !dataGroups_->NewRecordKeyValues().empty())
      dataGroups_->ApplyNewRecordKeyValues(&keys);
    PlaceRecord(keys, RecordIndex);
    node = FindDataNode(RecordIndex);
  }
  if (inserting && node) {
    BeginUpdate();
    auto done = Finally([&] { EndUpdate(); });
    // Opens every group above the new record, so that its row is among the displayed ones.
    for (TBaseTreeNodeEh* p = node->Parent(); p && p != Root(); p = p->Parent()) p->SetExpanded(true);
  }
  RebuildFlatList();
}

void TGridGroupDataTreeEh::RecordChanged(int RecordIndex) {
  TGroupDataTreeNodeEh* node = FindDataNode(RecordIndex);
  if (!node) return;
  TGroupKeyValuesEh keys = dataGroups_->GetRecordKeyValues(RecordIndex);
  // With unchanged keys the node stays in place and only its row height is applied again, which
  // spares a rebuild of the flat list.
  if (KeysEqual(keys, node->KeyValues)) {
    if (dataGroups_->Grid()) dataGroups_->Grid()->HostApplyGroupNodeRowHeight(node);
    return;
  }
  // Which groups stay open: the record goes back to where its new keys put it.
  RemoveDataNode(node);
  PlaceRecord(keys, RecordIndex);
  RebuildFlatList();
}

void TGridGroupDataTreeEh::RecordDeleted(int RecordIndex) {
  if (TGroupDataTreeNodeEh* node = FindDataNode(RecordIndex)) RemoveDataNode(node);
  // Starting one past the record with -1 removes the record's own slot, now null, and moves the
  // later ones down.
  ShiftRecordIndexes(RecordIndex + 1, -1);
  RebuildFlatList();
}

// Calls f for each node at Depth, where 0 is the root and 1 the outermost groups. f may change the
// children of the node it gets, but not that node's siblings, because the walk is going through
// that list.
template <class F>
void TGridGroupDataTreeEh::ForEachAtDepth(int Depth, F f) {
  if (Depth == 0) {
    f(Root());
    return;
  }
  std::function<void(TBaseTreeNodeEh*)> walk = [&](TBaseTreeNodeEh* node) {
    for (TBaseTreeNodeEh* child : node->Items()) {
      if (child->Level() == Depth) f(child);
      else if (child->Level() < Depth) walk(child);
    }
  };
  walk(Root());
}

// Level counts from 1 for the outermost groups. All nodes change under one lock, followed by a
// single rebuild.
void TGridGroupDataTreeEh::SetLevelExpanded(int Level, bool Value) {
  {
    BeginUpdate();
    auto done = Finally([&] { EndUpdate(); });
    ForEachAtDepth(Level, [&](TBaseTreeNodeEh* n) {
      if (n->Visible()) n->SetExpanded(Value);
    });
  }
  RebuildFlatList();
}

void TGridGroupDataTreeEh::CollapseLevel(int Level) { SetLevelExpanded(Level, false); }
void TGridGroupDataTreeEh::ExpandLevel(int Level) { SetLevelExpanded(Level, true); }

// ParentLevel is the depth of the nodes whose children are sorted: 0 orders the outermost groups,
// 1 the groups inside each of those. Record placement searches by the level's sort order, so the
// children must be brought into it whenever it changes.
void TGridGroupDataTreeEh::SortLevel(int ParentLevel, TSortOrderEh SortOrder) {
  {
    BeginUpdate();
    auto done = Finally([&] { EndUpdate(); });
    ForEachAtDepth(ParentLevel, [&](TBaseTreeNodeEh* n) { n->SortData(&CompareGroupNodes, this, SortOrder, false); });
  }
  RebuildFlatList();
}

void TGridGroupDataTreeEh::UpdateRowHeights() {
  // Heights are computed when a row asks for one: a grid shows a few of many records.
  for (TBaseTreeNodeEh* n = GetFirst(); n; n = GetNext(n)) AsGroupNode(n)->InvalidateRowHeight();
}

// Level counts from 1. Groups above it stay, and with them their expanded states: for Level 3 the
// groups at depths 1 and 2 remain and the groups inside depth 2 go. Data nodes directly under a
// remaining group are not touched.
void TGridGroupDataTreeEh::DeleteNodesFromLevel(int Level) {
  if (Level <= 1) {
    Clear();
    return;
  }
  ForEachAtDepth(Level - 1, [&](TBaseTreeNodeEh* n) {
    DeleteChildrenWhere(n, [](TBaseTreeNodeEh* c) { return AsGroupNode(c)->IsGroup(); });
  });
}

// ---------------------------------------------------------------------------------
// Levels

TGridDataGroupLevelEh::TGridDataGroupLevelEh(TCollection* ACollection) : TCollectionItem(ACollection) {
  font_ = new TFont();
  // The handler is attached after this first copy, so filling the font does not count as a change
  // by the user.
  RefreshDefaultFont();
  font_->OnChange = TNotifyEvent(this, &TGridDataGroupLevelEh::FontChanged);
}

TGridDataGroupLevelEh::~TGridDataGroupLevelEh() {
  BeforeDestructionOnce();
  FreeObject(font_);
}

void TGridDataGroupLevelEh::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TGridDataGroupLevelEh*>(Source)) {
    // Written straight to the fields; the Changed call at the end then has the collection check
    // its levels once.
    column_ = s->column_;
    sortOrder_ = s->sortOrder_;
    if (!s->parentColor_) SetColor(s->color_);
    if (!s->parentFont_) SetFont(s->font_);
    if (auto* d = dynamic_cast<TDBGridEhDataGroupLevelEh*>(this))
      if (auto* sd = dynamic_cast<TDBGridEhDataGroupLevelEh*>(Source)) {
        d->OnGetKeyValue = sd->OnGetKeyValue;
        d->OnGetKeyValueAsText = sd->OnGetKeyValueAsText;
        d->OnGetGroupRowText = sd->OnGetGroupRowText;
      }
    Changed(false);
    return;
  }
  TCollectionItem::Assign(Source);
}

TGridDataGroupsEh* TGridDataGroupLevelEh::DataGroups() const {
  // A level put into a collection of another kind belongs to no grouping.
  auto* levels = dynamic_cast<TGridDataGroupLevelsEh*>(Collection());
  return levels ? levels->DataGroups() : nullptr;
}

// Changed reaches the collection's Update, which compares the active levels and drops groups built
// on the former column.
void TGridDataGroupLevelEh::SetColumn(IColumnEhHost* Value) {
  if (Value == column_) return;
  column_ = Value;
  Changed(false);
}

TColor TGridDataGroupLevelEh::Color() const {
  if (parentColor_ && DataGroups()) return DataGroups()->Color();
  return color_;
}

// Setting a colour, even the one already in effect, detaches the level from the grouping's colour.
void TGridDataGroupLevelEh::SetColor(TColor Value) {
  color_ = Value;
  parentColor_ = false;
  LevelChanged();
}

void TGridDataGroupLevelEh::SetParentColor(bool Value) {
  parentColor_ = Value;
  LevelChanged();
}

// A level that follows its parent copies the font anew on each read, so a change at the parent
// shows without a notice.
TFont* TGridDataGroupLevelEh::Font() {
  if (parentFont_) RefreshDefaultFont();
  return font_;
}

void TGridDataGroupLevelEh::SetParentFont(bool Value) {
  parentFont_ = Value;
  if (Value) RefreshDefaultFont();
  LevelChanged();
}

void TGridDataGroupLevelEh::RefreshDefaultFont() {
  TGridDataGroupsEh* groups = DataGroups();
  if (!parentFont_ || !groups) return;
  CopyParentFont(font_, groups->Font());
}

// Runs when the level's font is edited directly; from then on the level keeps its own font.
void TGridDataGroupLevelEh::FontChanged(TObject*) {
  parentFont_ = false;
  LevelChanged();
}

void TGridDataGroupLevelEh::SetSortOrder(TSortOrderEh Value) {
  if (Value == sortOrder_) return;
  sortOrder_ = Value;
  if (auto* levels = dynamic_cast<TGridDataGroupLevelsEh*>(Collection())) levels->LevelSortOrderChanged(this);
}

void TGridDataGroupLevelEh::LevelChanged() {
  if (TGridDataGroupsEh* g = DataGroups())
    if (g->Grid()) g->Grid()->HostInvalidate();
}

void TGridDataGroupLevelEh::GetGroupRowText(TGroupDataTreeNodeEh*, AnsiString&) {}

// Leaves KeyValue as it was when there is no column, no field or no active data set, so the caller
// must give it a starting value.
void TGridDataGroupLevelEh::GetKeyValue(Variant& KeyValue) {
  if (!column_) return;
  TField* f = column_->HostField();
  if (f && f->DataSet() && f->DataSet()->Active()) KeyValue = f->AsVariant();
}

// Gives the position among the active levels, not in the collection. If the first of three levels
// has no column, the second has active index 0 and the first has -1.
int TGridDataGroupLevelEh::ActiveIndex() const {
  TGridDataGroupsEh* g = DataGroups();
  if (!g) return -1;
  for (int i = 0; i < g->ActiveGroupLevelCount(); ++i)
    if (g->GetActiveGroupLevel(i) == this) return i;
  return -1;
}

void TGridDataGroupLevelEh::CollapseNodes() {
  const int p = ActiveIndex();
  // The active index counts from 0 and tree depth from 1, hence p + 1.
  if (p >= 0) DataGroups()->Tree()->CollapseLevel(p + 1);
}

void TGridDataGroupLevelEh::ExpandNodes() {
  const int p = ActiveIndex();
  if (p >= 0) DataGroups()->Tree()->ExpandLevel(p + 1);
}

TGridDataGroupLevelsEh::TGridDataGroupLevelsEh(TGridDataGroupsEh* AOwner, TClass ItemClass)
    : TCollection(ItemClass), owner_(AOwner) {}

TPersistent* TGridDataGroupLevelsEh::GetOwner() { return owner_; }

// Runs after changes to the collection or a level in it, and so is the place where the tree learns
// of added, removed or altered levels.
void TGridDataGroupLevelsEh::Update(TCollectionItem* Item) {
  TCollection::Update(Item);
  owner_->CheckActiveLevelsChanged();
  if (owner_->Grid()) owner_->Grid()->HostNotifyDesignerModified();
}

void TGridDataGroupLevelsEh::LevelSortOrderChanged(TGridDataGroupLevelEh* Level) {
  // The same number serves as level index and as depth of the parents: level 0 sorts the children
  // of the root. A level without a column has no nodes and is passed over.
  const int p = Level->ActiveIndex();
  if (p >= 0) owner_->SortLevel(p, Level->SortOrder());
}

void TGridDataGroupLevelsEh::RefreshLevelFonts() {
  for (int i = 0; i < Count(); ++i) Items(i)->RefreshDefaultFont();
}

// ---------------------------------------------------------------------------------
// Grouping settings

TGridDataGroupsEh::TGridDataGroupsEh(IDBGridEhHost* AGrid, TClass LevelClass) : grid_(AGrid) {
  font_ = new TFont();
  // The font is filled before its handler is set. Otherwise FontChanged would run while
  // groupLevels_ does not exist yet, and it would also end the following of the grid's font.
  if (grid_ && grid_->HostFont()) font_->Assign(grid_->HostFont());
  font_->OnChange = TNotifyEvent(this, &TGridDataGroupsEh::FontChanged);
  groupLevels_ = new TGridDataGroupLevelsEh(this, LevelClass ? LevelClass : TGridDataGroupLevelEh::StaticClass());
  tree_ = new TGridGroupDataTreeEh(this);
}

TGridDataGroupsEh::~TGridDataGroupsEh() {
  // The grid is going: freed nodes tell nobody.
  grid_ = nullptr;
  // The tree goes first, because its group nodes point to the levels. The active list only borrows
  // the levels, which belong to the collection.
  FreeAndNil(tree_);
  activeLevels_.clear();
  FreeAndNil(groupLevels_);
  FreeObject(font_);
}

TClass TGridDataGroupsEh::DefaultLevelClass() const { return TGridDataGroupLevelEh::StaticClass(); }

void TGridDataGroupsEh::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TGridDataGroupsEh*>(Source)) {
    SetActive(s->Active());
    groupLevels_->Assign(s->GroupLevels());
    SetGroupPanelVisible(s->GroupPanelVisible());
    return;
  }
  TPersistent::Assign(Source);
}

void TGridDataGroupsEh::SetActive(bool Value) {
  if (Value == active_) return;
  active_ = Value;
  ActiveChanged();
}

void TGridDataGroupsEh::SetGroupPanelVisible(bool Value) {
  if (Value == groupPanelVisible_) return;
  groupPanelVisible_ = Value;
  if (grid_) grid_->HostUpdateGroupPanel();
}

TColor TGridDataGroupsEh::Color() const {
  if (parentColor_ && grid_) return grid_->HostColor();
  return color_;
}

void TGridDataGroupsEh::SetColor(TColor Value) {
  color_ = Value;
  parentColor_ = false;
  Changed();
}

void TGridDataGroupsEh::SetParentColor(bool Value) {
  parentColor_ = Value;
  Changed();
}

// While the font follows the grid it is refreshed on each read, so callers get the grid's current
// font.
TFont* TGridDataGroupsEh::Font() {
  if (parentFont_) RefreshDefaultFont();
  return font_;
}

void TGridDataGroupsEh::SetParentFont(bool Value) {
  parentFont_ = Value;
  if (Value) RefreshDefaultFont();
  Changed();
}

void TGridDataGroupsEh::RefreshDefaultFont() {
  if (!parentFont_ || !grid_ || !grid_->HostFont()) return;
  CopyParentFont(font_, grid_->HostFont());
}

void TGridDataGroupsEh::FontChanged(TObject*) {
  // Cleared before the levels refresh: they ask Font(), which would otherwise copy the grid's font
  // over the one just set.
  parentFont_ = false;
  groupLevels_->RefreshLevelFonts();
  Changed();
}

void TGridDataGroupsEh::Changed() {
  if (grid_) grid_->HostInvalidate();
}

// Returns one key per active level and the record index last: record 7 under two levels gives
// three entries, the third being 7. The fields must already be reading that record, so callers
// hold a TRecordReadGuard or know the table stands there.
TGroupKeyValuesEh TGridDataGroupsEh::ReadKeyValues(int RecordIndex) {
  const int n = ActiveGroupLevelCount();
  TGroupKeyValuesEh keys(n + 1);
  // Each key starts empty: a level that reads nothing groups under Null, never under the
  // key of another level or record.
  for (int i = 0; i < n; ++i) {
    Variant key = Null();
    activeLevels_[i]->GetKeyValue(key);
    keys[i] = key;
  }
  keys[n] = RecordIndex;
  return keys;
}

TGroupKeyValuesEh TGridDataGroupsEh::GetRecordKeyValues(int RecordIndex) {
  IMemTableEh* table = MemTable();
  // The guard is needed only when the table stands on a different record; otherwise the fields are
  // read as they are.
  if (table && table->InstantReadCurRowNum() != RecordIndex) {
    TRecordReadGuard read(table, RecordIndex);
    return ReadKeyValues(RecordIndex);
  }
  return ReadKeyValues(RecordIndex);
}

// Writes the remembered group keys into the new record's fields and, if given, into Keys. A key
// goes into Keys even when its field cannot be modified, so the record is still filed in the
// intended group.
void TGridDataGroupsEh::ApplyNewRecordKeyValues(TGroupKeyValuesEh* Keys) {
  TGroupKeyValuesEh given;
  // Taken out by swapping, so the remembered keys serve one record and are already gone if setting
  // a field leads back here.
  given.swap(newRecordKeyValues_);
  const int n = std::min(ActiveGroupLevelCount(), static_cast<int>(given.size()));
  for (int i = 0; i < n; ++i) {
    TField* f = activeColumns_[i]->HostField();
    if (f && f->CanModify()) f->SetValue(given[i]);
    if (Keys && i < static_cast<int>(Keys->size())) (*Keys)[i] = given[i];
  }
}

// Fills two lists in step: the levels that have a column, and the column each had at this moment.
// CheckActiveLevelsChanged needs the second to notice that a level was given another column.
void TGridDataGroupsEh::RebuildActiveLevels() {
  activeLevels_.clear();
  activeColumns_.clear();
  for (int i = 0; i < groupLevels_->Count(); ++i) {
    TGridDataGroupLevelEh* level = groupLevels_->Items(i);
    if (!level->Column()) continue;
    activeLevels_.push_back(level);
    activeColumns_.push_back(level->Column());
  }
}

void TGridDataGroupsEh::SortLevel(int ParentLevel, TSortOrderEh SortOrder) { tree_->SortLevel(ParentLevel, SortOrder); }

// Counts how many leading levels are the same as before and discards only the groups beneath them.
// If levels 1 and 2 match and the third got another column, matched is 2 and groups from depth 3
// down go. The remembered pointers are compared, not followed.
void TGridDataGroupsEh::CheckActiveLevelsChanged() {
  int matched = 0;
  bool changed = false;
  for (int i = 0; i < groupLevels_->Count() && !changed; ++i) {
    TGridDataGroupLevelEh* level = groupLevels_->Items(i);
    if (!level->Column()) continue;
    if (matched < ActiveGroupLevelCount() && activeLevels_[matched] == level &&
        activeColumns_[matched] == level->Column())
      ++matched;
    else changed = true;
  }
  // Levels removed from the end cause no mismatch in the loop; the smaller count reveals them.
  if (!changed && matched == ActiveGroupLevelCount()) return;
  tree_->DeleteNodesFromLevel(matched + 1);
  RebuildActiveLevels();
  if (active_) GroupStructureChanged();
}

// ---------------------------------------------------------------------------------
// The grid's level and settings

AnsiString TDBGridEhDataGroupLevelEh::ColumnName() const {
  return Column() ? Column()->HostColumnName() : AnsiString();
}

// Without a grid, or while it is loading, the name is only kept, and ResolveColumnNames looks the
// column up later. Otherwise the column is found at once and the kept name is cleared.
void TDBGridEhDataGroupLevelEh::SetColumnName(const AnsiString& Value) {
  TGridDataGroupsEh* groups = DataGroups();
  IDBGridEhHost* grid = groups ? groups->Grid() : nullptr;
  if (!grid || grid->HostLoading()) {
    columnName_ = Value;
    return;
  }
  // Value may be the kept name itself.
  const AnsiString name = Value;
  columnName_.clear();
  SetColumn(grid->HostFindColumnByName(name));
}

// A level without a column forms no groups, so its colour, font and similar changes need no notice
// to the grid.
void TDBGridEhDataGroupLevelEh::LevelChanged() {
  TGridDataGroupsEh* groups = DataGroups();
  if (!Column() || !groups || !groups->Grid()) return;
  groups->Grid()->HostInvalidate();
  groups->Grid()->HostGroupingStructureChanged();
}

// The key passes through three steps: the field's value, the column's own conversion, then the
// event, which has the last word. Records fall into one group when the final keys agree, not the
// raw field values.
void TDBGridEhDataGroupLevelEh::GetKeyValue(Variant& KeyValue) {
  TGridDataGroupLevelEh::GetKeyValue(KeyValue);
  if (!Column()) return;
  Column()->HostGroupGetKeyValue(KeyValue);
  TGridDataGroupsEh* groups = DataGroups();
  if (OnGetKeyValue && groups && groups->Grid()) OnGetKeyValue(groups->Grid()->HostDBGrid(), this, KeyValue);
}

AnsiString TDBGridEhDataGroupLevelEh::GetKeyValueAsText(TGroupDataTreeNodeEh* Node) {
  // A null or empty key gives an empty text, which the column and then the event may still
  // replace.
  AnsiString text = VarIsNull(Node->KeyValue) || Node->KeyValue.IsEmpty() ? AnsiString() : VarToStr(Node->KeyValue);
  if (Column()) Column()->HostGroupGetKeyValueAsText(Node, Node->KeyValue, text);
  TGridDataGroupsEh* groups = DataGroups();
  if (OnGetKeyValueAsText && groups && groups->Grid())
    OnGetKeyValueAsText(groups->Grid()->HostDBGrid(), Node, Node->KeyValue, text);
  return text;
}

// Composes caption, key and child count: caption City, key Rome and 3 children give "City: Rome
// (3)". The count covers direct children, so an outer group shows its number of subgroups, not of
// records. The grid and then the event may rewrite the text.
void TDBGridEhDataGroupLevelEh::GetGroupRowText(TGroupDataTreeNodeEh* Node, AnsiString& Text) {
  Text.clear();
  if (Column()) Text = Column()->HostTitleCaption() + ": ";
  Text += GetKeyValueAsText(Node) + " (" + IntToStr(Node->Count()) + ")";
  TGridDataGroupsEh* groups = DataGroups();
  if (groups && groups->Grid()) {
    groups->Grid()->HostDataGroupGetRowText(Node, Text);
    if (OnGetGroupRowText) OnGetGroupRowText(groups->Grid()->HostDBGrid(), Node, Text);
  }
}

void TDBGridEhDataGroupLevelEh::Publish(TPublisher<TDBGridEhDataGroupLevelEh>& p) {
  using L = TDBGridEhDataGroupLevelEh;
  p.Prop("ColumnName", &L::ColumnName, &L::SetColumnName);
  // Font and colour are stored only when they are the level's own. Reading back a stored colour
  // goes through SetColor, which would switch ParentColor off.
  p.Object("Font", &L::Font).Stored([](TObject* o) { return !static_cast<L*>(o)->ParentFont(); });
  p.Prop("Color", &L::Color, &L::SetColor).Stored([](TObject* o) { return !static_cast<L*>(o)->ParentColor(); });
  p.Prop("ParentColor", &L::ParentColor, &L::SetParentColor).Default(1);
  p.Prop("ParentFont", &L::ParentFont, &L::SetParentFont).Default(1);
  p.Prop("SortOrder", &L::SortOrder, &L::SetSortOrder).Default(soAscEh);
  p.Event("OnGetKeyValue", &L::OnGetKeyValue);
  p.Event("OnGetKeyValueAsText", &L::OnGetKeyValueAsText);
  p.Event("OnGetGroupRowText", &L::OnGetGroupRowText);
}

TDBGridEhDataGroupsEh::TDBGridEhDataGroupsEh(IDBGridEhHost* AGrid)
    : TGridDataGroupsEh(AGrid, TDBGridEhDataGroupLevelEh::StaticClass()) {}

// Being switched on is not enough: grouping also needs an in-memory table, an active data link and
// at least one level with a column.
bool TDBGridEhDataGroupsEh::IsGroupingActive() const {
  return Active() && Grid() && Grid()->HostMemTable() && Grid()->HostLinkActive() && ActiveGroupLevelCount() > 0;
}

void TDBGridEhDataGroupsEh::ActiveChanged() {
  if (!Grid()) return;
  Grid()->HostGroupingActiveChanged();
}

void TDBGridEhDataGroupsEh::GroupStructureChanged() {
  if (Grid()) Grid()->HostGroupStructureChanged();
}

void TDBGridEhDataGroupsEh::Changed() {
  if (!Grid()) return;
  Grid()->HostInvalidate();
  Grid()->HostGroupingStructureChanged();
}

void TDBGridEhDataGroupsEh::RebuildActiveLevels() {
  TGridDataGroupsEh::RebuildActiveLevels();
  // The positions of the levels may have changed, so both are set back to -1.
  HotLevelPart = -1;
  HotLevelIndex = -1;
  if (Grid() && Grid()->HostLinkActive()) Grid()->HostSortMarkingChanged();
}

void TDBGridEhDataGroupsEh::SortLevel(int ParentLevel, TSortOrderEh SortOrder) {
  TGridDataGroupsEh::SortLevel(ParentLevel, SortOrder);
  // The grid marks sorting by the level's order too, so it is told after the nodes are in place.
  if (Grid() && Grid()->HostLinkActive()) Grid()->HostSortMarkingChanged();
}

// Looks up the column names kept while the grid was loading. It has to run when loading is over,
// since SetColumnName would otherwise merely keep the name again.
void TDBGridEhDataGroupsEh::ResolveColumnNames() {
  for (int i = 0; i < GroupLevels()->Count(); ++i)
    if (auto* level = dynamic_cast<TDBGridEhDataGroupLevelEh*>(GroupLevels()->Items(i)))
      if (!level->KeptColumnName().empty()) level->SetColumnName(level->KeptColumnName());
}

void TDBGridEhDataGroupsEh::Publish(TPublisher<TDBGridEhDataGroupsEh>& p) {
  using G = TDBGridEhDataGroupsEh;
  p.Prop("Active", &G::Active, &G::SetActive).Default(0);
  // As with a level, an inherited colour or font is not stored, so the grouping goes on following
  // the grid after it is read back.
  p.Prop("Color", &G::Color, &G::SetColor).Stored([](TObject* o) { return !static_cast<G*>(o)->ParentColor(); });
  p.Object("Font", &G::Font).Stored([](TObject* o) { return !static_cast<G*>(o)->ParentFont(); });
  p.Object("GroupLevels", &G::GroupLevels);
  p.Prop("GroupPanelVisible", &G::GroupPanelVisible, &G::SetGroupPanelVisible).Default(0);
  p.Prop("ParentColor", &G::ParentColor, &G::SetParentColor).Default(1);
  p.Prop("ParentFont", &G::ParentFont, &G::SetParentFont).Default(1);
  p.Prop("DefaultStateExpanded", &G::DefaultStateExpanded, &G::SetDefaultStateExpanded).Default(0);
}
