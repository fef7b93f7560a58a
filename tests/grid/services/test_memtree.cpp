/*
 * Drives an in-memory tree of text nodes and checks its shape after building, walking, moving,
 * sorting and deleting. Most checks flatten the tree into a string of node texts in walk order, so
 * one comparison covers both which nodes are present and their order. Levels, indexes and parents
 * are checked separately, because a flat string cannot show them. Refused operations are followed
 * by checks that the nodes involved stayed as they were.
 */
#include "grid/services/memtreeeh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The texts of the nodes a walk gives.
template <class Next>
std::string Walk(TTreeListEh&, TBaseTreeNodeEh* first, Next next) {
  std::string s;
  // Stops only when the step gives null, so a walk must not start at the root, whose next node is
  // the root itself.
  for (TBaseTreeNodeEh* n = first; n; n = next(n)) s += n->Text();
  return s;
}

// The test framework builds a new fixture for each test, so a test may move, hide or delete these
// nodes freely.
struct Tree : ::testing::Test {
  TTreeListEh tree;
  // a(b(c) d) e(f)
  TBaseTreeNodeEh *a, *b, *c, *d, *e, *f;
  void SetUp() override {
    a = tree.AddChild("a", nullptr, 0);
    b = tree.AddChild("b", a, 0);
    c = tree.AddChild("c", b, 0);
    d = tree.AddChild("d", a, 0);
    e = tree.AddChild("e", nullptr, 0);
    f = tree.AddChild("f", e, 0);
  }
  std::string PreOrder() {
    return Walk(tree, tree.GetFirst(), [&](TBaseTreeNodeEh* n) { return tree.GetNext(n); });
  }
  // With ExpandedOnly false, collapsed nodes are entered too, but hidden subtrees are still left
  // out.
  std::string Displayed(bool ExpandedOnly) {
    return Walk(tree, tree.GetFirstVisible(), [&](TBaseTreeNodeEh* n) { return tree.GetNextVisible(n, ExpandedOnly); });
  }
};

TEST_F(Tree, BuildsLevelsIndexesAndPreOrder) {
  EXPECT_EQ(PreOrder(), "abcdef");
  // Top nodes are at level 1, so c, reached through a and b, is at 3.
  EXPECT_EQ(c->Level(), 3);
  EXPECT_EQ(d->Index(), 1);
  EXPECT_TRUE(a->HasChildren());
  EXPECT_EQ(tree.GetPrevious(e), d);
  // The step back from d lands on c, the deepest last node under its sibling b, not on b.
  EXPECT_EQ(tree.GetPrevious(d), c);
  EXPECT_EQ(tree.GetPrevious(b), a);
  EXPECT_EQ(tree.GetPrevious(a), nullptr);
  EXPECT_EQ(tree.GetNext(tree.Root()), tree.Root());
  // Null stands for the whole tree here, while a node without children, such as c, gives null.
  EXPECT_EQ(tree.GetLastDescendant(nullptr), f);
  EXPECT_EQ(tree.GetLastDescendant(c), nullptr);
}

TEST_F(Tree, DisplayedWalkSkipsCollapsedChildrenAndHiddenSubtrees) {
  EXPECT_EQ(Displayed(true), "ae");
  EXPECT_EQ(Displayed(false), "abcdef");
  a->SetExpanded(true);
  // c is missing because its own parent b is still collapsed.
  EXPECT_EQ(Displayed(true), "abde");
  b->SetVisible(false);
  b->VisibleChanged();
  EXPECT_EQ(Displayed(false), "adef");
  EXPECT_EQ(a->VisibleCount(), 1);
  EXPECT_EQ(a->Count(), 2);
  ASSERT_EQ(a->VisibleItems().size(), 1u);
  EXPECT_EQ(a->VisibleItems()[0], d);
  // From inside the hidden subtree the walk goes on after it.
  EXPECT_EQ(tree.GetNextVisible(c, false), d);
  // A parent whose only child is hidden has no children to show.
  f->SetVisible(false);
  f->VisibleChanged();
  EXPECT_FALSE(e->HasChildren());
}

TEST_F(Tree, MaxLevelIsAcceptedOneMoreRaises) {
  TTreeListEh deep;
  deep.SetMaxLevel(5);
  TBaseTreeNodeEh* n = nullptr;
  // The first pass has a null parent and makes a top node; each later one goes a level deeper,
  // ending at 5.
  for (int i = 0; i < 5; ++i) n = deep.AddChild("", n, 0);
  EXPECT_EQ(n->Level(), 5);
  try {
    deep.AddChild("", n, 0);
    FAIL();
  } catch (const Exception& ex) {
    EXPECT_EQ(ex.Message(), "TBaseTreeNodeEh.SetLevel: Max level exceed - 5");
  }
  EXPECT_EQ(n->Count(), 0);
  // A subtree that would end too deep is refused before it is attached or moved.
  TBaseTreeNodeEh* loose = deep.CreateNode("x", 0);
  deep.AttachNode(loose, nullptr, true, naAddChildEh);
  TBaseTreeNodeEh* under = deep.AddChild("y", loose, 0);
  // The new parent is at level 4, so loose itself would fit at 5, but its child would land at 6.
  EXPECT_THROW(deep.MoveTo(loose, n->Parent(), naAddChildEh, true), Exception);
  EXPECT_EQ(loose->Parent(), deep.Root());
  EXPECT_EQ(under->Level(), 2);
  TBaseTreeNodeEh* apart = deep.CreateNode("z", 0);
  deep.AddChild("w", nullptr, 0);
  EXPECT_THROW(deep.AttachNode(apart, n, true, naAddChildEh), Exception);
  EXPECT_EQ(apart->Parent(), nullptr);
  // The refused node has no parent, so the test frees it itself.
  apart->Free();
  TTreeListEh full;
  EXPECT_EQ(full.MaxLevel(), 1000);
}

TEST_F(Tree, MoveToUnderOwnDescendantRaisesAndChangesNothing) {
  try {
    tree.MoveTo(a, c, naAddChildEh, true);
    FAIL();
  } catch (const Exception& ex) {
    EXPECT_EQ(ex.Message(), "Reference-loop found");
  }
  EXPECT_EQ(PreOrder(), "abcdef");
  // Moving the root raises nothing and changes nothing.
  tree.MoveTo(tree.Root(), e, naAddChildEh, true);
  tree.MoveTo(b, e, 9, true);  // an unknown mode leaves the node where it is
  EXPECT_EQ(PreOrder(), "abcdef");
}

TEST_F(Tree, AttachModesPlaceTheNode) {
  // Pre-order writes b as the last top node and b as the last child of e alike, so two modes
  // expect "adefbc".
  struct Case {
    Byte mode;
    const char* order;
  } cases[] = {{naAddEh, "adefbc"},
               {naAddFirstEh, "bcadef"},
               {naAddChildEh, "adefbc"},
               {naAddChildFirstEh, "adebcf"},
               {naInsertEh, "adbcef"}};
  for (const Case& k : cases) {
    TTreeListEh t;
    TBaseTreeNodeEh* ta = t.AddChild("a", nullptr, 0);
    TBaseTreeNodeEh* tb = t.AddChild("b", ta, 0);
    t.AddChild("c", tb, 0);
    t.AddChild("d", ta, 0);
    TBaseTreeNodeEh* te = t.AddChild("e", nullptr, 0);
    t.AddChild("f", te, 0);
    // The first two modes place b beside the target's level, so they get a; the others are given
    // e.
    t.MoveTo(tb, k.mode <= naAddFirstEh ? ta : te, k.mode, true);
    EXPECT_EQ(Walk(t, t.GetFirst(), [&](TBaseTreeNodeEh* n) { return t.GetNext(n); }), k.order) << int(k.mode);
    EXPECT_EQ(t.GetFirst()->Level(), 1);
    for (TBaseTreeNodeEh* n = t.GetFirst(); n; n = t.GetNext(n)) {
      // The whole moved subtree must be renumbered: when b becomes a top node, c goes from level 3
      // to 2.
      EXPECT_EQ(n->Level(), n->Parent()->Level() + 1) << n->Text();
      EXPECT_EQ(n->Parent()->Items()[n->Index()], n) << n->Text();
    }
  }
}

TEST_F(Tree, NodesOfAnotherTreeAreRefused) {
  TTreeListEh other;
  TBaseTreeNodeEh* stranger = other.CreateNode("x", 0);
  EXPECT_THROW(a->Add(stranger), Exception);
  EXPECT_EQ(a->Count(), 2);
  stranger->Free();
}

int CompareText(void*, TBaseTreeNodeEh* A, TBaseTreeNodeEh* B, int ParamSort) {
  const int r = A->Text().compare(B->Text());
  // Negating keeps 0 for equal texts, so ties stay ties in descending order too.
  return ParamSort ? -r : r;
}

TEST_F(Tree, SortsChildrenRecursivelyAndReindexes) {
  TTreeListEh t;
  for (const char* s : {"m", "c", "x", "a", "c"}) t.AddChild(s, nullptr, 0);
  t.SortData(&CompareText, nullptr, 0, true);
  EXPECT_EQ(Walk(t, t.GetFirst(), [&](TBaseTreeNodeEh* n) { return t.GetNextSibling(n); }), "accmx");
  for (int i = 0; i < t.Root()->Count(); ++i) EXPECT_EQ(t.Root()->Items()[i]->Index(), i);
  t.SortData(&CompareText, nullptr, 1, true);
  EXPECT_EQ(Walk(t, t.GetFirst(), [&](TBaseTreeNodeEh* n) { return t.GetNextSibling(n); }), "xmcca");
}

TEST_F(Tree, EqualChildrenKeepTheirOrderWhenSorted) {
  // A partition sort swapped equal children: rows of equal groups changed places.
  TTreeListEh t;
  // Data holds the order of insertion, so within one text it must still ascend after a sort.
  for (intptr_t i = 0; i < 40; ++i) t.AddChild(i % 3 == 0 ? "b" : "a", nullptr, i);
  TBaseTreeNodeEh* only = t.AddChild("z", t.Root()->Items()[5], 99);
  // Each sort starts from the result of the one before, so ties must survive both reversals.
  for (int order : {0, 1, 0}) {
    t.SortData(&CompareText, nullptr, order, true);
    std::vector<intptr_t> a, b;
    for (TBaseTreeNodeEh* n : t.Root()->Items()) (n->Text() == "a" ? a : b).push_back(n->Data());
    EXPECT_TRUE(std::is_sorted(a.begin(), a.end())) << "order " << order;
    EXPECT_TRUE(std::is_sorted(b.begin(), b.end())) << "order " << order;
    EXPECT_EQ(t.Root()->Items().front()->Text(), order ? "b" : "a");
  }
  EXPECT_EQ(only->Parent()->Items().size(), 1u);
  EXPECT_EQ(only->Index(), 0);
}

TEST_F(Tree, DeletingFreesTheSubtree) {
  tree.DeleteNode(b, true);
  EXPECT_EQ(PreOrder(), "adef");
  // d moves from index 1 to 0 once b is gone.
  EXPECT_EQ(d->Index(), 0);
  // The condition matches only e, yet f goes with it as part of its subtree.
  tree.DeleteChildrenWhere(tree.Root(), [](TBaseTreeNodeEh* n) { return n->Text() == "e"; });
  EXPECT_EQ(PreOrder(), "ad");
  tree.Clear();
  EXPECT_EQ(tree.GetFirst(), nullptr);
}

}  // namespace
