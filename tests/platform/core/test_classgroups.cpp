// Class groups of the class registry: membership by the nearest group class, streaming
// lookups through the active group, and libraries joining a group by naming its classes.
#include "platform/core/classes.h"
#include "platform/core/owned.h"

#include <gtest/gtest.h>

namespace {

// A small hierarchy of its own, so that the process-wide registry of other tests is not
// disturbed: a "visual" root with a descendant, a "graphics" class, and plain persistents.
class TGrpVisual : public TPersistent {
  BRI_CLASS(TGrpVisual, TPersistent)
};
class TGrpButton : public TGrpVisual {
  BRI_CLASS(TGrpButton, TGrpVisual)
};
class TGrpCanvas : public TPersistent {
  BRI_CLASS(TGrpCanvas, TPersistent)
};
class TGrpLibBase : public TComponent {
  BRI_CLASS(TGrpLibBase, TComponent)
 public:
  using TComponent::TComponent;
};
class TGrpLibSheet : public TGrpLibBase {
  BRI_CLASS(TGrpLibSheet, TGrpLibBase)
 public:
  using TGrpLibBase::TGrpLibBase;
};
class TGrpPlain : public TPersistent {
  BRI_CLASS(TGrpPlain, TPersistent)
};

namespace visual {
class TGrpTwin : public TGrpVisual {
  BRI_CLASS(TGrpTwin, TGrpVisual)
};
}  // namespace visual
namespace plain {
class TGrpTwin : public TPersistent {
  BRI_CLASS(TGrpTwin, TPersistent)
};
}  // namespace plain

// Leaves the default group active again, whatever a test did.
struct ActiveGroupScope {
  TClass saved = ActiveClassGroup();
  ~ActiveGroupScope() { ActivateClassGroup(saved); }
};

TEST(ClassGroups, ClassesBelongToTheGroupOfTheirNearestGroupClassWhateverTheOrder) {
  ActiveGroupScope scope;
  // Registered before the group exists: membership follows the group classes.
  RegisterClass(TGrpButton::StaticClass());
  EXPECT_EQ(ClassGroupOf(TGrpButton::StaticClass()), TPersistent::StaticClass());
  StartClassGroup(TGrpVisual::StaticClass());
  EXPECT_EQ(ClassGroupOf(TGrpButton::StaticClass()), TGrpVisual::StaticClass());
  EXPECT_EQ(ClassGroupOf(TGrpPlain::StaticClass()), TPersistent::StaticClass());

  // The visual group is not active: its classes are hidden from streaming.
  EXPECT_EQ(GetClass("TGrpButton"), nullptr);
  EXPECT_EQ(ActivateClassGroup(TGrpVisual::StaticClass()), TPersistent::StaticClass());
  EXPECT_EQ(GetClass("TGrpButton"), TGrpButton::StaticClass());
  // Classes of the default group stay visible in every group.
  RegisterClass(TGrpPlain::StaticClass());
  EXPECT_EQ(GetClass("tgrpplain"), TGrpPlain::StaticClass());
}

TEST(ClassGroups, ALibraryJoinsAnExistingGroupByNamingOneOfItsClasses) {
  ActiveGroupScope scope;
  StartClassGroup(TGrpVisual::StaticClass());
  GroupDescendentsWith(TGrpCanvas::StaticClass(), TGrpVisual::StaticClass());
  ActivateClassGroup(TGrpVisual::StaticClass());

  // The library starts "the canvas group": it exists already, so nothing is started,
  // and its component base joins the visual group with its descendants.
  StartClassGroup(TGrpCanvas::StaticClass());
  GroupDescendentsWith(TGrpLibBase::StaticClass(), TGrpCanvas::StaticClass());
  EXPECT_EQ(ClassGroupOf(TGrpCanvas::StaticClass()), TGrpVisual::StaticClass());
  EXPECT_EQ(ClassGroupOf(TGrpLibSheet::StaticClass()), TGrpVisual::StaticClass());
  RegisterClass(TGrpLibSheet::StaticClass());
  TClass c = FindClass("TGrpLibSheet");
  ASSERT_EQ(c, TGrpLibSheet::StaticClass());
  TOwned<TObject> sheet(c->NewInstance(nullptr));
  EXPECT_EQ(sheet->ClassName(), "TGrpLibSheet");
}

TEST(ClassGroups, SameNamesInTwoGroupsResolveThroughTheActiveGroup) {
  ActiveGroupScope scope;
  StartClassGroup(TGrpVisual::StaticClass());
  RegisterClasses({visual::TGrpTwin::StaticClass(), plain::TGrpTwin::StaticClass()});
  // Both stay registered: neither replaces the other.
  ActivateClassGroup(TGrpVisual::StaticClass());
  EXPECT_EQ(GetClass("TGrpTwin"), visual::TGrpTwin::StaticClass());
  ActivateClassGroup(TPersistent::StaticClass());
  EXPECT_EQ(GetClass("TGrpTwin"), plain::TGrpTwin::StaticClass());
  UnRegisterClass(plain::TGrpTwin::StaticClass());
  EXPECT_EQ(GetClass("TGrpTwin"), nullptr) << "the visual twin is hidden while its group is not active";
}

}  // namespace
