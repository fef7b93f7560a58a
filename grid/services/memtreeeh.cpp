/*
 * Keeps an ordered tree of nodes in which a parent owns its children and frees them with itself.
 * The tree object makes the nodes, holds a hidden root at level 0 and does the structural work,
 * while a node keeps its own child list. Beside the full list a node has a list of visible
 * children, used only while some child is hidden, so changes to the children either adjust a count
 * or rebuild that list. Sibling navigation reads the stored index_ of a node, so calls made with
 * ReIndex false need a later ReIndex before the tree is walked. Adding, moving and deleting nodes
 * goes through the tree, which keeps parent, index and level in step with the lists.
 */
#include "grid/services/memtreeeh.h"

#include "platform/core/sysutils.h"

#include <algorithm>

const char* const SDifferentOwnersEh = "TBaseTreeNodeEh.Add: Tree nodes can not has different Owners";
const char* const SMaxLevelExceedEh = "TBaseTreeNodeEh.SetLevel: Max level exceed - ";
const char* const SReferenceLoopEh = "Reference-loop found";

// ---------------------------------------------------------------------------------
// Node

TBaseTreeNodeEh::~TBaseTreeNodeEh() {
  // Freeing a child runs this destructor again, so the whole subtree goes. The parent's list is
  // not touched here, which is why DeleteNode extracts a node before it frees it.
  for (TBaseTreeNodeEh* child : items_) FreeObject(child);
}

int TBaseTreeNodeEh::GetVisibleCount() const {
  // While all children are visible, visibleItems_ may be out of date, so its size counts only on
  // the slow path.
  return AllVisibleFastPath() ? Count() : static_cast<int>(visibleItems_.size());
}

const std::vector<TBaseTreeNodeEh*>& TBaseTreeNodeEh::VisibleItems() const {
  return AllVisibleFastPath() ? items_ : visibleItems_;
}

TBaseTreeNodeEh* TBaseTreeNodeEh::GetItem(int Index) const {
  // Out of range gives null rather than an error. GetPrevSibling and GetNextSibling rely on this
  // when they ask for index -1 or Count().
  return Index >= 0 && Index < Count() ? items_[Index] : nullptr;
}

// Links the node into the child list only and returns its position. Parent, index_ and level are
// set by the callers in the tree, AddChild and AttachNode.
int TBaseTreeNodeEh::Add(TBaseTreeNodeEh* Node) {
  // Checked before anything changes, so a refused node leaves the list as it was.
  if (Node->owner_ != owner_) throw Exception(SDifferentOwnersEh);
  const int pos = Count();
  // Appending visible children to a fully visible list keeps the list as it is.
  if (Node->visible_ && AllVisibleFastPath()) {
    items_.push_back(Node);
    // With no hidden child, the position among the visible children equals the position in the
    // full list.
    Node->visibleIndex_ = pos;
    ++visibleCount_;
  } else {
    items_.push_back(Node);
    // The count must be taken anew here: a hidden node makes it differ from Count(), and with
    // hidden siblings the visible list has to be refilled.
    BuildVisibleItems();
  }
  return pos;
}

void TBaseTreeNodeEh::Insert(int Index, TBaseTreeNodeEh* Node) {
  if (Node->owner_ != owner_) throw Exception(SDifferentOwnersEh);
  Index = std::clamp(Index, 0, Count());
  // Must be read before the insertion, because growing items_ changes Count() and with it the
  // result of the test.
  const bool fast = Node->visible_ && AllVisibleFastPath();
  items_.insert(items_.begin() + Index, Node);
  if (fast) ++visibleCount_;
  else BuildVisibleItems();
}

// Takes the child out of the list without freeing it; the caller still holds the node.
void TBaseTreeNodeEh::Delete(int Index) {
  if (Index < 0 || Index >= Count()) return;
  // Taken before the erase for the same reason as in Insert. If all 3 children were visible, all 2
  // that remain are too, so lowering the count is enough.
  const bool fast = AllVisibleFastPath();
  items_.erase(items_.begin() + Index);
  if (fast) --visibleCount_;
  else BuildVisibleItems();
}

void TBaseTreeNodeEh::ExchangeItems(int I, int J) {
  if (I == J) return;
  // Both positions must be valid, as they are used directly. The two nodes then get the index_ of
  // their new places.
  std::swap(items_[I], items_[J]);
  items_[I]->index_ = I;
  items_[J]->index_ = J;
}

// Sets the level of the whole subtree: moving a node to level 3 puts its children at 4 and its
// grandchildren at 5. An unchanged level ends the call at once, on the assumption that the levels
// below already fit.
void TBaseTreeNodeEh::SetLevel(int Value) {
  if (Value == level_) return;
  // Each node checks its own new level, so a deep child could fail after its parents were changed.
  // AttachNode therefore measures the subtree beforehand.
  if (owner_ && Value > owner_->MaxLevel()) throw Exception(SMaxLevelExceedEh + IntToStr(owner_->MaxLevel()));
  level_ = Value;
  for (TBaseTreeNodeEh* child : items_) child->SetLevel(Value + 1);
}

void TBaseTreeNodeEh::SetExpanded(bool Value) {
  // The owner may veto the change through OnCanChangeExpanded. An equal value asks nobody and
  // raises no event.
  if (Value == expanded_ || !CanChangeExpanded()) return;
  expanded_ = Value;
  ExpandedChanged();
}

bool TBaseTreeNodeEh::CanChangeExpanded() { return owner_ ? owner_->CanChangeNodeExpanded(this) : true; }

void TBaseTreeNodeEh::Clear() {
  // Drops the pointers without freeing the nodes, so whoever calls this must have freed them
  // already, as DeleteChildren does.
  items_.clear();
  visibleItems_.clear();
}

void TBaseTreeNodeEh::ChildVisibleChanged(TBaseTreeNodeEh*) { BuildVisibleItems(); }

void TBaseTreeNodeEh::ExpandedChanged() {
  if (owner_) owner_->ExpandedChanged(this);
}

void TBaseTreeNodeEh::VisibleChanged() {
  // Call this after SetVisible, so that the parent recounts. A root or detached node has no parent
  // to tell.
  if (parent_) parent_->ChildVisibleChanged(this);
}

void TBaseTreeNodeEh::BuildVisibleItems() {
  visibleItems_.clear();
  for (TBaseTreeNodeEh* child : items_) {
    if (!child->visible_) continue;
    // Numbers run over visible children alone: with the second of three hidden, the others get 0
    // and 1. A hidden child keeps its old visibleIndex_, which then means nothing.
    child->visibleIndex_ = static_cast<int>(visibleItems_.size());
    visibleItems_.push_back(child);
  }
  visibleCount_ = static_cast<int>(visibleItems_.size());
  // An empty list leaves the flag as it is, so it can be set by hand for a node without children.
  // With children present it tells whether at least one is visible.
  if (!items_.empty()) hasChildren_ = visibleCount_ > 0;
}

void TBaseTreeNodeEh::SortData(TCompareNodesEh Compare, void* CompareParam, int ParamSort, bool Recurse) {
  if (Count() > 0) {
    QuickSort(0, Count() - 1, Compare, CompareParam, ParamSort);
    // The visible list holds its own order and has to follow the sorted children.
    if (!AllVisibleFastPath()) BuildVisibleItems();
  }
  if (Recurse)
    for (TBaseTreeNodeEh* child : items_) child->SortData(Compare, CompareParam, ParamSort, true);
}

void TBaseTreeNodeEh::QuickSort(int L, int R, TCompareNodesEh Compare, void* CompareParam, int ParamSort) {
  // A merge, not a partition: children that compare equal keep their order (a partition
  // sort would swap equal group rows on every re-sort). Sorted aside, so that a failing
  // comparison leaves the children as they were.
  std::vector<TBaseTreeNodeEh*> sorted(items_.begin() + L, items_.begin() + R + 1);
  // Compare follows the usual sign rule: negative puts A before B. Zero in both directions means
  // equal, and those two keep their order.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [&](TBaseTreeNodeEh* A, TBaseTreeNodeEh* B) { return Compare(CompareParam, A, B, ParamSort) < 0; });
  for (int i = L; i <= R; ++i) {
    // Nothing can fail from here on, so the list and index_ change together.
    items_[i] = sorted[i - L];
    items_[i]->index_ = i;
  }
}

// ---------------------------------------------------------------------------------
// Tree

TTreeListEh::TTreeListEh(TClass ItemClass) : itemClass_(ItemClass) { root_ = NewNode(AnsiString(), 0); }

// Freeing the root frees every node still attached. A node that was created or extracted but not
// attached stays with its holder.
TTreeListEh::~TTreeListEh() { FreeAndNil(root_); }

TBaseTreeNodeEh* TTreeListEh::NewNode(const AnsiString& Text, intptr_t Data) {
  // The class given to the constructor decides the node type, so a derived tree gets its own nodes
  // from the same code, the root included.
  auto* node = As<TBaseTreeNodeEh>(itemClass_->NewInstance(nullptr));
  node->owner_ = this;
  node->text_ = Text;
  node->data_ = Data;
  return node;
}

bool TTreeListEh::CanChangeNodeExpanded(TBaseTreeNodeEh* Node) {
  // Without a handler every change is allowed.
  return OnCanChangeExpanded ? OnCanChangeExpanded(Node) : true;
}

void TTreeListEh::ExpandedChanged(TBaseTreeNodeEh* Node) {
  if (OnExpandedChanged) OnExpandedChanged(Node);
}

TBaseTreeNodeEh* TTreeListEh::AddChild(const AnsiString& Text, TBaseTreeNodeEh* Parent, intptr_t Data) {
  if (!Parent) Parent = root_;
  // Tested before the node is made, so a refusal leaves nothing to free. With a limit of 2, a
  // parent at level 2 can take no child.
  if (Parent->level_ + 1 > maxLevel_) throw Exception(SMaxLevelExceedEh + IntToStr(maxLevel_));
  TBaseTreeNodeEh* node = NewNode(Text, Data);
  node->parent_ = Parent;
  Parent->hasChildren_ = true;
  node->index_ = Parent->Add(node);
  node->level_ = Parent->level_ + 1;
  return node;
}

TBaseTreeNodeEh* TTreeListEh::CreateNode(const AnsiString& Text, intptr_t Data) { return NewNode(Text, Data); }

// Expects a node without a parent; one that is still in the tree goes through MoveTo, which
// extracts it first. A null destination stands for the root.
void TTreeListEh::AttachNode(TBaseTreeNodeEh* Node, TBaseTreeNodeEh* Destination, bool ReIndex, Byte Mode) {
  if (!Node || Node == root_) return;
  if (!Destination) Destination = root_;
  // The root has no siblings, so the modes that place a node beside the destination do nothing
  // there.
  if (Destination == root_ && Mode != naAddChildEh && Mode != naAddChildFirstEh) return;
  if (Mode == naAddEh || Mode == naAddFirstEh) {
    // Adding a sibling is the same as adding a child to the destination's parent, so two modes
    // turn into the other two and the switch needs no cases for them.
    Destination = Destination->parent_;
    Mode = Mode == naAddEh ? naAddChildEh : naAddChildFirstEh;
  }
  // Too deep a subtree is refused before it is attached, so the levels stay whole.
  if (Mode <= naInsertEh) {
    const TBaseTreeNodeEh* parent = Mode == naInsertEh ? Destination->parent_ : Destination;
    // The deepest new level is the parent's level, plus one for the node, plus the height below
    // it: parent at 1 and height 2 give 4.
    if (parent && parent->level_ + 1 + SubtreeHeight(Node) > maxLevel_)
      throw Exception(SMaxLevelExceedEh + IntToStr(maxLevel_));
  }
  TBaseTreeNodeEh* parent;
  switch (Mode) {
    case naAddChildEh:
      parent = Destination;
      Node->index_ = parent->Add(Node);
      break;
    case naAddChildFirstEh:
      parent = Destination;
      parent->Insert(0, Node);
      Node->index_ = 0;
      // The later siblings have all moved by one place. Without this step their index_ is stale
      // until the caller runs ReIndex, which pays off when many nodes are attached in a row.
      if (ReIndex) this->ReIndex(parent, false);
      break;
    case naInsertEh:
      parent = Destination->parent_;
      // The node takes over the destination's place, and the destination moves one further.
      Node->index_ = Destination->index_;
      parent->Insert(Destination->index_, Node);
      if (ReIndex) this->ReIndex(parent, false);
      break;
    default: return;
  }
  Node->parent_ = parent;
  parent->hasChildren_ = true;
  // Comes last, once the node is linked, and carries the new level down through its subtree.
  Node->SetLevel(parent->level_ + 1);
}

int TTreeListEh::SubtreeHeight(const TBaseTreeNodeEh* Node) {
  int h = 0;
  // A leaf has height 0, a node with only leaf children 1.
  for (const TBaseTreeNodeEh* child : Node->items_) h = std::max(h, 1 + SubtreeHeight(child));
  return h;
}

// All checks come before the extraction, so a refused move leaves the tree as it was.
void TTreeListEh::MoveTo(TBaseTreeNodeEh* Node, TBaseTreeNodeEh* Destination, Byte Mode, bool ReIndex) {
  if (!Node || Node == root_) return;
  if (!Destination) Destination = root_;
  if (Destination == root_ && Mode != naAddChildEh && Mode != naAddChildFirstEh) return;
  // An unknown mode would leave the node extracted and attached nowhere.
  if (Mode > naInsertEh) return;
  // Walks from the destination up to the root. Meeting the node on the way means it would end up
  // inside its own subtree, cut off from the tree; naming the node itself as destination counts
  // too.
  for (TBaseTreeNodeEh* a = Destination; a && a != root_; a = a->parent_)
    if (a == Node) throw Exception(SReferenceLoopEh);
  const TBaseTreeNodeEh* parent =
      Mode == naAddChildEh || Mode == naAddChildFirstEh ? Destination : Destination->parent_;
  if (parent && parent->level_ + 1 + SubtreeHeight(Node) > maxLevel_)
    throw Exception(SMaxLevelExceedEh + IntToStr(maxLevel_));
  // With ReIndex true the old siblings are renumbered here, before AttachNode reads the
  // destination's index_ for naInsertEh.
  ExtractNode(Node, ReIndex);
  AttachNode(Node, Destination, ReIndex, Mode);
}

void TTreeListEh::SortData(TBaseTreeNodeEh::TCompareNodesEh Compare, void* CompareParam, int ParamSort, bool Recurse) {
  root_->SortData(Compare, CompareParam, ParamSort, Recurse);
}

// Unlinks the node with its subtree and does not free it; the caller then owns it. A node without
// a parent is left alone.
void TTreeListEh::ExtractNode(TBaseTreeNodeEh* Node, bool ReIndex) {
  if (!Node || !Node->parent_) return;
  TBaseTreeNodeEh* parent = Node->parent_;
  int pos = Node->index_;
  // index_ serves as a hint only. It may be stale after changes made without ReIndex, so the place
  // is verified and searched for when it does not match.
  if (pos < 0 || pos >= parent->Count() || parent->items_[pos] != Node) {
    auto it = std::find(parent->items_.begin(), parent->items_.end(), Node);
    pos = static_cast<int>(it - parent->items_.begin());
  }
  parent->Delete(pos);
  parent->hasChildren_ = parent->Count() > 0;
  Node->parent_ = nullptr;
  Node->index_ = -1;
  if (ReIndex) this->ReIndex(parent, false);
}

void TTreeListEh::DeleteChildren(TBaseTreeNodeEh* Node) {
  if (!Node) return;
  // Each child's destructor frees what lies below it, so one level of looping is enough.
  for (TBaseTreeNodeEh* child : Node->items_) FreeObject(child);
  Node->Clear();
}

void TTreeListEh::DeleteChildrenWhere(TBaseTreeNodeEh* Node, const std::function<bool(TBaseTreeNodeEh*)>& Pred) {
  if (!Node) return;
  std::vector<TBaseTreeNodeEh*> kept;
  kept.reserve(Node->items_.size());
  std::vector<TBaseTreeNodeEh*> gone;
  // Pred sees all the children before anything changes or is freed, so an exception from it leaves
  // the node intact.
  for (TBaseTreeNodeEh* child : Node->items_) (Pred(child) ? gone : kept).push_back(child);
  if (gone.empty()) return;
  // The doomed children leave the list before they are freed, so it never holds a dead pointer.
  Node->items_.swap(kept);
  for (TBaseTreeNodeEh* child : gone) {
    child->parent_ = nullptr;
    child->Free();
  }
  // Needed for the case where no child is left, as BuildVisibleItems does not touch the flag then.
  Node->hasChildren_ = !Node->items_.empty();
  ReIndex(Node, false);
}

void TTreeListEh::DeleteNode(TBaseTreeNodeEh* Node, bool ReIndex) {
  if (!Node) return;
  DeleteChildren(Node);
  // The root can be emptied but not removed, since the tree needs it throughout its life.
  if (Node == root_) return;
  ExtractNode(Node, ReIndex);
  Node->Free();
}

// Renumbers the children by their place in the list and rebuilds the visible list; null means the
// root. Recurse does the same for all levels below.
void TTreeListEh::ReIndex(TBaseTreeNodeEh* Node, bool Recurse) {
  if (!Node) Node = root_;
  Node->visibleItems_.clear();
  for (int i = 0; i < Node->Count(); ++i) {
    Node->items_[i]->index_ = i;
    if (Recurse) ReIndex(Node->items_[i], true);
  }
  Node->BuildVisibleItems();
}

// ---------------------------------------------------------------------------------
// Navigation

TBaseTreeNodeEh* TTreeListEh::GetFirstChild(TBaseTreeNodeEh* Node) const {
  if (!Node) Node = root_;
  return Node->items_.empty() ? nullptr : Node->items_.front();
}

TBaseTreeNodeEh* TTreeListEh::GetLastChild(TBaseTreeNodeEh* Node) const {
  if (!Node) Node = root_;
  return Node->items_.empty() ? nullptr : Node->items_.back();
}

TBaseTreeNodeEh* TTreeListEh::GetPrevSibling(TBaseTreeNodeEh* Node) const {
  if (!Node || !Node->parent_) return nullptr;
  // For the first child this asks for index -1 and gets null.
  return Node->parent_->GetItem(Node->index_ - 1);
}

TBaseTreeNodeEh* TTreeListEh::GetNextSibling(TBaseTreeNodeEh* Node) const {
  if (!Node || !Node->parent_) return nullptr;
  return Node->parent_->GetItem(Node->index_ + 1);
}

TBaseTreeNodeEh* TTreeListEh::GetLastDescendant(TBaseTreeNodeEh* Node) const {
  if (!Node) Node = root_;
  // A leaf has no descendant, so the result is null and not the node itself; GetPrevious depends
  // on the difference.
  if (Node->items_.empty()) return nullptr;
  while (!Node->items_.empty()) Node = Node->items_.back();
  return Node;
}

TBaseTreeNodeEh* TTreeListEh::NextSiblingUpwards(TBaseTreeNodeEh* Node) const {
  // Tries the next sibling, then that of the parent, and so on up to the root. It never goes down,
  // so the subtree of the starting node is passed over.
  for (; Node && Node != root_; Node = Node->parent_)
    if (TBaseTreeNodeEh* s = GetNextSibling(Node)) return s;
  return nullptr;
}

TBaseTreeNodeEh* TTreeListEh::GetNext(TBaseTreeNodeEh* Node) const {
  // The root comes back unchanged, so a walk over all nodes starts at GetFirst and ends on null.
  if (!Node || Node == root_) return Node;
  // Parents come before their children: for A with child B, followed by C, the walk gives A, B, C.
  if (!Node->items_.empty()) return Node->items_.front();
  return NextSiblingUpwards(Node);
}

TBaseTreeNodeEh* TTreeListEh::GetPrevious(TBaseTreeNodeEh* Node) const {
  if (!Node || Node == root_) return Node;
  if (TBaseTreeNodeEh* s = GetPrevSibling(Node)) {
    // In the same order backwards, the node before this one is the deepest last node under the
    // previous sibling, or that sibling itself if it is a leaf.
    TBaseTreeNodeEh* d = GetLastDescendant(s);
    return d ? d : s;
  }
  return Node->parent_ == root_ ? nullptr : Node->parent_;
}

bool TTreeListEh::HasChildren(TBaseTreeNodeEh* Node) const {
  if (!Node) Node = root_;
  return !Node->items_.empty();
}

// Looks at the ancestors only: each must be visible and, with ExpandedOnly, expanded. The node's
// own flag is left to the caller. A detached node never reaches the root and gives false.
bool TTreeListEh::IsNodeDisplayed(TBaseTreeNodeEh* Node, bool ExpandedOnly) const {
  if (!Node || Node == root_) return false;
  TBaseTreeNodeEh* a = Node->parent_;
  while (a && a != root_ && a->visible_ && (a->expanded_ || !ExpandedOnly)) a = a->parent_;
  return a == root_;
}

TBaseTreeNodeEh* TTreeListEh::GetDisplayedAncestor(TBaseTreeNodeEh* Node, bool ExpandedOnly) const {
  if (!Node) return root_;
  TBaseTreeNodeEh* a = Node->parent_;
  while (a && a != root_ && !(a->visible_ && IsNodeDisplayed(a, ExpandedOnly))) a = a->parent_;
  // The root stands for "no displayed ancestor", also for a detached node.
  return a ? a : root_;
}

TBaseTreeNodeEh* TTreeListEh::GetFirstVisible() const {
  // A hidden top-level node is skipped together with its subtree, since nothing below it can be
  // displayed.
  TBaseTreeNodeEh* n = GetFirstChild(root_);
  while (n && !n->visible_) n = NextSiblingUpwards(n);
  return n;
}

TBaseTreeNodeEh* TTreeListEh::GetNextVisible(TBaseTreeNodeEh* Node, bool ExpandedOnly) const {
  if (!Node || Node == root_) return nullptr;
  TBaseTreeNodeEh* n = Node;
  bool descend = true;
  if (!(n->visible_ && IsNodeDisplayed(n, ExpandedOnly))) {
    TBaseTreeNodeEh* a = GetDisplayedAncestor(n, ExpandedOnly);
    if (a == root_) {
      // Hidden at the top: go on after the hidden top-level node and its subtree.
      while (n->parent_ && n->parent_ != root_) n = n->parent_;
      // The climb ended at a node outside the tree, which has no successor.
      if (!n->parent_) return nullptr;
      descend = false;
    } else {
      n = a;
    }
  }
  // A collapsed node is not entered when ExpandedOnly is set; the search goes on with what follows
  // it.
  if (descend && (n->expanded_ || !ExpandedOnly) && !n->items_.empty()) {
    n = n->items_.front();
    if (n->visible_) return n;
  }
  // If the first child was hidden, this goes on with its siblings and then with those of its
  // ancestors.
  do n = NextSiblingUpwards(n);
  while (n && !n->visible_);
  return n;
}
