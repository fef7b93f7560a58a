// What the filter builder paints: its words in their colours, disabled words embossed, and
// the dotted lines that join a group's rows.
#include "tests/cx/gridviews/filter/filter_fixture.h"

#include "tests/support/pixels.h"

#include <functional>

namespace {

using namespace filtertest;

// Shows a live filter builder and judges its painting by reading pixels back from the control's
// window. Rectangles come from the rows' view infos and the helpers scan them for a colour, so a
// check does not depend on where a letter's strokes fall. After a change the first look goes
// through Soon, and the plain checks that follow read the same picture.
struct FilterPaint : FilterBuilderTest {
  // Some pixel of the rectangle is mostly blue: plain text is smoothed, underlines are not.
  bool HasBluish(const TRect& r) {
    for (int y = r.Top; y < r.Bottom; ++y)
      for (int x = r.Left; x < r.Right; ++x) {
        const COLORREF c = testsupport::WindowPixel(control->Handle(), x, y);
        // Pure blue (0, 0, 255) passes; a pale smoothed edge such as (128, 128, 255) does not, so
        // the core of a stroke is needed.
        if (GetBValue(c) > 150 && GetRValue(c) < 120 && GetGValue(c) < 120) return true;
      }
    return false;
  }
  // Some pixel of the rectangle has the colour.
  bool Has(const TRect& r, TColor AColor) {
    const COLORREF want = ColorToRGB(AColor);
    for (int y = r.Top; y < r.Bottom; ++y)
      for (int x = r.Left; x < r.Right; ++x)
        if (testsupport::WindowPixel(control->Handle(), x, y) == want) return true;
    return false;
  }
};

TEST_F(FilterPaint, WordsInTheirColoursAndEmbossedWhenDisabled) {
  ShowActive(form);
  control->AddCondition(nullptr);
  auto* cond = dynamic_cast<TcxConditionViewInfo*>(control->Rows(1));
  auto* root = dynamic_cast<TcxGroupViewInfo*>(control->Rows(0));
  ASSERT_TRUE(cond && root);
  EXPECT_TRUE(Soon([&] { return Has(cond->ItemRect(), clGreen); })) << "the item word";
  EXPECT_TRUE(Has(cond->OperatorRect(), clMaroon)) << "the operator word";
  EXPECT_TRUE(Has(root->BoolOperatorRect(), clRed)) << "the group operator";
  EXPECT_TRUE(HasBluish(cond->Values()->Values(0)->ValueRect)) << "the null value's text, not underlined";

  control->SetEnabled(false);
  EXPECT_TRUE(Soon([&] { return !Has(cond->ItemRect(), clGreen); }));
  // The highlight copy of embossed text lies one pixel right and down, which can leave the word's
  // rectangle. Right and Bottom are exclusive in the scan, so adding 1 takes in one more column
  // and row.
  TRect shifted = cond->ItemRect();
  shifted.Right += 1;
  shifted.Bottom += 1;
  EXPECT_TRUE(Has(shifted, clBtnHighlight));
  EXPECT_TRUE(Has(shifted, clBtnShadow));
}

TEST_F(FilterPaint, LevelLinesAlternateTwoColoursAndCanBeHidden) {
  ShowActive(form);
  control->AddCondition(nullptr);
  control->AddCondition(nullptr);
  TcxCustomRowViewInfo* first = control->Rows(1);
  const int x = control->Root()->ButtonRect().Left + first->ButtonRect().Width() / 2;
  const int y = first->Bounds().Top + 1;
  const COLORREF dark = ColorToRGB(cl3DDkShadow), face = ColorToRGB(control->Color());
  // Two neighbouring pixels must differ, in either order, since the phase of the dots is left
  // open; a solid line or no line gives two equal pixels and fails.
  auto line = [&] {
    const COLORREF a = testsupport::WindowPixel(control->Handle(), x, y);
    const COLORREF b = testsupport::WindowPixel(control->Handle(), x, y + 1);
    return (a == dark && b == face) || (a == face && b == dark);
  };
  EXPECT_TRUE(Soon(line)) << "a dotted line down from the root's button";
  control->SetShowLevelLines(false);
  EXPECT_TRUE(Soon([&] { return !line(); }));
  EXPECT_EQ(first->ButtonRect().Left, control->ViewInfo()->RowHeight() + 4) << "the indent stays";
}

}  // namespace
