// A small ordered tree kept wholly in memory. The grouping of the data-aware grid derives
// its group tree and node class from it.
#pragma once

#include "platform/core/exceptions.h"
#include "platform/core/object.h"

#include <cstdint>
#include <functional>
#include <vector>

class TTreeListEh;

// Attach modes of AttachNode and MoveTo, relative to a destination node.
enum : Byte {
  naAddEh = 0,       // last sibling of the destination
  naAddFirstEh = 1,  // first sibling
  naAddChildEh = 2,  // last child of the destination
  naAddChildFirstEh = 3,
  // Must stay the highest mode: AttachNode and MoveTo compare with it to tell known modes from
  // unknown ones.
  naInsertEh = 4,  // just before the destination
};

// One node with its text, a caller-defined number and its ordered children. The tree is a friend
// and writes the private links directly, because parent, index and level have to change together
// with the child lists.
class TBaseTreeNodeEh : public TObject {
  BRI_CLASS(TBaseTreeNodeEh, TObject)
 public:
  TBaseTreeNodeEh() = default;
  ~TBaseTreeNodeEh() override;

  TTreeListEh* Owner() const { return owner_; }
  const AnsiString& Text() const { return text_; }
  intptr_t Data() const { return data_; }
  bool Expanded() const { return expanded_; }
  void SetExpanded(bool Value);
  bool HasChildren() const { return hasChildren_; }
  // Can be set on a node that has no children yet. Once there are children, the next rebuild of
  // the visible list overwrites it.
  void SetHasChildren(bool Value) { hasChildren_ = Value; }
  int Index() const { return index_; }
  int Level() const { return level_; }
  // Changes the level numbers of the node and its subtree, not their place in the tree.
  void SetLevel(int Value);
  TBaseTreeNodeEh* Parent() const { return parent_; }
  bool Visible() const { return visible_; }
  // Stores the flag only; VisibleChanged tells the parent.
  void SetVisible(bool Value) { visible_ = Value; }
  int VisibleCount() const { return visibleCount_; }
  int VisibleIndex() const { return visibleIndex_; }

  int Count() const { return static_cast<int>(items_.size()); }
  int GetVisibleCount() const;
  // Includes the hidden children. The reference is to the live list, so do not add or delete
  // children while looping over it.
  const std::vector<TBaseTreeNodeEh*>& Items() const { return items_; }
  // The visible children; while every child is visible this is the child list itself.
  const std::vector<TBaseTreeNodeEh*>& VisibleItems() const;
  virtual TBaseTreeNodeEh* GetItem(int Index) const;

  int Add(TBaseTreeNodeEh* Node);
  void Insert(int Index, TBaseTreeNodeEh* Node);
  void Delete(int Index);
  void ExchangeItems(int I, int J);

  virtual bool CanChangeExpanded();
  virtual void Clear();
  virtual void ChildVisibleChanged(TBaseTreeNodeEh* Child);
  virtual void ExpandedChanged();
  virtual void VisibleChanged();
  virtual void BuildVisibleItems();

  using TCompareNodesEh = int (*)(void* Param, TBaseTreeNodeEh* A, TBaseTreeNodeEh* B, int ParamSort);
  // Orders the children by Compare, and with Recurse those of every level below. CompareParam and
  // ParamSort are passed through to Compare untouched.
  void SortData(TCompareNodesEh Compare, void* CompareParam, int ParamSort, bool Recurse);

 private:
  friend class TTreeListEh;
  void QuickSort(int L, int R, TCompareNodesEh Compare, void* CompareParam, int ParamSort);
  // True for a node without children too, as both counts are 0. It relies on visibleCount_ being
  // current, so a changed visible flag must be reported through VisibleChanged.
  bool AllVisibleFastPath() const { return visibleCount_ == Count(); }

  TTreeListEh* owner_ = nullptr;
  AnsiString text_;
  intptr_t data_ = 0;
  bool expanded_ = false;
  bool hasChildren_ = false;
  // Place in the parent's items_; -1 while the node is not attached.
  int index_ = -1;
  // Owned: the destructor frees them.
  std::vector<TBaseTreeNodeEh*> items_;
  // Pointers into items_, not owned, and maintained only while some child is hidden.
  std::vector<TBaseTreeNodeEh*> visibleItems_;
  int level_ = 0;
  // Not owned; null for the root and for detached nodes.
  TBaseTreeNodeEh* parent_ = nullptr;
  bool visible_ = true;
  int visibleCount_ = 0;
  int visibleIndex_ = -1;
};

// Owns the root and, through it, all attached nodes. The root is never shown or moved: it gives
// the top-level nodes a parent, so they need no special handling in the lists, and most methods
// take a null node to mean the root.
class TTreeListEh : public TObject {
  BRI_CLASS(TTreeListEh, TObject)
 public:
  explicit TTreeListEh(TClass ItemClass = TBaseTreeNodeEh::StaticClass());
  ~TTreeListEh() override;

  TClass ItemClass() const { return itemClass_; }
  TEvent<void(TBaseTreeNodeEh* Node)> OnExpandedChanged;
  // Returning false keeps the node as it is; OnExpandedChanged is then not raised.
  TEvent<bool(TBaseTreeNodeEh* Node)> OnCanChangeExpanded;
  int MaxLevel() const { return maxLevel_; }
  // Applies to later additions and level changes; nodes already deeper stay where they are.
  void SetMaxLevel(int Value) { maxLevel_ = Value; }
  TBaseTreeNodeEh* Root() const { return root_; }

  virtual bool CanChangeNodeExpanded(TBaseTreeNodeEh* Node);
  virtual void ExpandedChanged(TBaseTreeNodeEh* Node);
  virtual void MoveTo(TBaseTreeNodeEh* Node, TBaseTreeNodeEh* Destination, Byte Mode, bool ReIndex);
  virtual void SortData(TBaseTreeNodeEh::TCompareNodesEh Compare, void* CompareParam, int ParamSort, bool Recurse);

  TBaseTreeNodeEh* AddChild(const AnsiString& Text, TBaseTreeNodeEh* Parent, intptr_t Data);
  // The new node belongs to this tree but has no parent. Until AttachNode links it, the caller
  // must free it.
  TBaseTreeNodeEh* CreateNode(const AnsiString& Text, intptr_t Data);
  // ReIndex false saves renumbering the siblings on each call; run ReIndex once after the last
  // one.
  void AttachNode(TBaseTreeNodeEh* Node, TBaseTreeNodeEh* Destination, bool ReIndex, Byte Mode);
  void ExtractNode(TBaseTreeNodeEh* Node, bool ReIndex);
  void DeleteChildren(TBaseTreeNodeEh* Node);
  void DeleteNode(TBaseTreeNodeEh* Node, bool ReIndex);
  // Empties the tree but keeps the root, so it can be filled again.
  void Clear() { DeleteChildren(root_); }
  void ReIndex(TBaseTreeNodeEh* Node, bool Recurse);
  // Frees the children that Pred picks, with their subtrees, in one pass.
  void DeleteChildrenWhere(TBaseTreeNodeEh* Node, const std::function<bool(TBaseTreeNodeEh*)>& Pred);

  TBaseTreeNodeEh* GetFirstChild(TBaseTreeNodeEh* Node) const;
  TBaseTreeNodeEh* GetLastChild(TBaseTreeNodeEh* Node) const;
  TBaseTreeNodeEh* GetPrevSibling(TBaseTreeNodeEh* Node) const;
  TBaseTreeNodeEh* GetNextSibling(TBaseTreeNodeEh* Node) const;
  TBaseTreeNodeEh* GetFirst() const { return GetFirstChild(root_); }
  TBaseTreeNodeEh* GetLastDescendant(TBaseTreeNodeEh* Node) const;
  // GetNext and GetPrevious walk all nodes, hidden and collapsed ones included; GetNextVisible is
  // the walk for display.
  TBaseTreeNodeEh* GetNext(TBaseTreeNodeEh* Node) const;
  TBaseTreeNodeEh* GetPrevious(TBaseTreeNodeEh* Node) const;
  bool HasChildren(TBaseTreeNodeEh* Node) const;

  bool IsNodeDisplayed(TBaseTreeNodeEh* Node, bool ExpandedOnly) const;
  TBaseTreeNodeEh* GetDisplayedAncestor(TBaseTreeNodeEh* Node, bool ExpandedOnly) const;
  TBaseTreeNodeEh* GetFirstVisible() const;
  TBaseTreeNodeEh* GetNextVisible(TBaseTreeNodeEh* Node, bool ExpandedOnly) const;

 private:
  TBaseTreeNodeEh* NewNode(const AnsiString& Text, intptr_t Data);
  TBaseTreeNodeEh* NextSiblingUpwards(TBaseTreeNodeEh* Node) const;
  static int SubtreeHeight(const TBaseTreeNodeEh* Node);

  TClass itemClass_;
  // The deepest level allowed, with top-level nodes at 1.
  int maxLevel_ = 1000;
  TBaseTreeNodeEh* root_ = nullptr;
};

extern const char* const SDifferentOwnersEh;  // "TBaseTreeNodeEh.Add: Tree nodes can not has different Owners"
extern const char* const SMaxLevelExceedEh;   // "TBaseTreeNodeEh.SetLevel: Max level exceed - "
extern const char* const SReferenceLoopEh;    // "Reference-loop found"
