// Pictures of a simple view with a detail level on the headless screen: the header, the
// rows with their lines and texts, the view's background where no part is, and an
// expanded record's detail in its own site, in its pattern's colours.
#include "gridview_fixture.h"

#include <gtest/gtest.h>

namespace {

using gridtest::TGridTest;
using gridtest::TTestView;
using gridtest::TTestViewInfo;
using testsupport::ShotWhen;
using testsupport::TScreenShot;

// TColor holds blue, green and red from the high byte down. Both colours differ from each other
// and from the system colours tested here, so one pixel tells which part was painted there.
constexpr TColor kMasterBackground = 0x00C0E0C0;  // light green
constexpr TColor kDetailBackground = 0x00F0D0C0;  // light blue

// Compares single pixels of the screen with the colours expected from the layout. The points come
// from the view infos' bounds, turned from site to screen coordinates, and ShotWhen supplies the
// picture once its condition holds, so that painting has time to finish.
class CxGridScreens : public TGridTest {
 protected:
  void SetUp() override {
    TGridTest::SetUp();
    auto background = [&](TColor AColor) {
      // The form owns the style and frees it, so the fixture keeps no pointer to it.
      auto* style = new TcxStyle(form);
      style->SetColor(AColor);
      return style;
    };
    master->Styles()->SetBackground(background(kMasterBackground));
    // Set on the pattern, not on a detail: the detail view of an expanded record is a clone that
    // takes its styles from here.
    pattern->Styles()->SetBackground(background(kDetailBackground));
    Show();
  }
  // A point of a view's site on the screen.
  TPoint At(TcxCustomGridView* AView, int X, int Y) { return AView->GetSite()->ClientToScreen(TPoint(X, Y)); }
  static TColor Rgb(TColor c) { return ColorToRGB(c); }
  // Goes through ColorToRGB because clBtnFace and its like are system colour codes, while a pixel
  // holds a plain RGB value.
  static bool Is(const TScreenShot& s, TPoint p, TColor c) { return s.At(p.X, p.Y) == ColorToRGB(c); }
  // The screen rectangle of a cell of a view.
  TRect ScreenRectOf(TcxCustomGridView* AView, const TRect& r) {
    // Converting one corner is enough, as moving from site to screen shifts a rectangle but keeps
    // its size.
    const TPoint tl = At(AView, r.Left, r.Top);
    return TRect(tl.X, tl.Y, tl.X + r.Width(), tl.Y + r.Height());
  }
};

TEST_F(CxGridScreens, ASimpleViewShowsItsHeaderRowsAndBackground) {
  TTestViewInfo* info = master->Info();
  // Must stop the test on failure, as Rows[2] is read just below.
  ASSERT_EQ(info->Rows.size(), 3u);
  const TRect header = info->Header->Bounds();
  const TRect last = info->Rows[2]->Bounds();
  const TPoint headerFace = At(master, 4, header.Top + 2);
  const TPoint belowRows = At(master, 20, last.Bottom + 10);
  // Waits for a point at the top and one beneath the rows, so that the checks in between look at a
  // finished picture.
  TScreenShot shot = ShotWhen(
      [&](const TScreenShot& s) { return Is(s, headerFace, clBtnFace) && Is(s, belowRows, kMasterBackground); });
  EXPECT_EQ(shot.At(headerFace.X, headerFace.Y), Rgb(clBtnFace));
  EXPECT_EQ(shot.At(At(master, 150, header.Bottom - 1).X, At(master, 150, header.Bottom - 1).Y), Rgb(clBtnShadow))
      << "the header's bottom line";
  for (int i = 0; i < 3; ++i) {
    const TRect row = info->Rows[static_cast<size_t>(i)]->Bounds();
    // Close to the right end and just under the top edge, clear of the text and of the line at the
    // bottom.
    const TPoint blank = At(master, row.Right - 4, row.Top + 2);
    // Bottom is exclusive, so the row's last pixel line, where its border is drawn, is Bottom - 1.
    const TPoint line = At(master, row.Right - 4, row.Bottom - 1);
    EXPECT_EQ(shot.At(blank.X, blank.Y), Rgb(clWindow)) << "row " << i;
    EXPECT_EQ(shot.At(line.X, line.Y), Rgb(clBtnShadow)) << "row " << i << " line";
    TRect text;
    info->Rows[static_cast<size_t>(i)]->GetTextAreaBounds(text);
    // A handful of dark pixels proves that text was drawn without depending on the shapes of the
    // font.
    EXPECT_GT(shot.DarkCount(ScreenRectOf(master, text)), 5) << "row " << i << " text";
  }
  EXPECT_EQ(shot.At(belowRows.X, belowRows.Y), Rgb(kMasterBackground));
  const TPoint corner = At(master, master->GetSite()->ClientWidth() - 2, master->GetSite()->ClientHeight() - 2);
  EXPECT_EQ(shot.At(corner.X, corner.Y), Rgb(kMasterBackground));
}

TEST_F(CxGridScreens, AnExpandedRecordShowsItsDetailBelowItsRow) {
  Expand(0);
  TTestView* detail = DetailOf(0);
  ASSERT_NE(detail, nullptr);
  TTestViewInfo* info = master->Info();
  TTestViewInfo* detailInfo = detail->Info();
  ASSERT_EQ(detailInfo->Rows.size(), 2u);
  const TRect alpha = info->Rows[0]->Bounds();
  const TRect beta = info->Rows[1]->Bounds();
  // The site's bounds are in its parent's coordinates, which is why they can be compared directly
  // with the master's row bounds.
  const TRect site = detail->GetSite()->BoundsRect();
  EXPECT_EQ(site.Top, alpha.Bottom);
  EXPECT_EQ(beta.Top, site.Bottom) << "the next record follows the detail";
  EXPECT_EQ(site.Left, TTestViewInfo::DetailIndent);
  const TPoint indent = At(master, TTestViewInfo::DetailIndent / 2, site.Top + 4);
  const TPoint detailHeader = At(detail, 3, detailInfo->Header->Bounds().Top + 2);
  // Two pixels above the lower edge of the detail's site lies below its two rows, where its own
  // background shows.
  const TPoint detailBackground = At(detail, 30, detail->GetSite()->ClientHeight() - 2);
  // Master and detail paint in separate sites, so the picture has to wait for points from both.
  TScreenShot shot = ShotWhen([&](const TScreenShot& s) {
    return Is(s, indent, kMasterBackground) && Is(s, detailHeader, clBtnFace) &&
           Is(s, detailBackground, kDetailBackground);
  });
  EXPECT_EQ(shot.At(indent.X, indent.Y), Rgb(kMasterBackground)) << "the indent is the master's background";
  EXPECT_EQ(shot.At(detailHeader.X, detailHeader.Y), Rgb(clBtnFace));
  EXPECT_EQ(shot.At(detailBackground.X, detailBackground.Y), Rgb(kDetailBackground))
      << "the clone has its pattern's background";
  for (TcxCustomGridCellViewInfo* row : detailInfo->Rows) {
    TRect text;
    row->GetTextAreaBounds(text);
    EXPECT_GT(shot.DarkCount(ScreenRectOf(detail, text)), 5) << row->Text();
    const TPoint blank = At(detail, row->Bounds().Right - 4, row->Bounds().Top + 2);
    EXPECT_EQ(shot.At(blank.X, blank.Y), Rgb(clWindow));
  }
  // Beta's row is drawn where the detail ends.
  const TPoint betaBlank = At(master, beta.Right - 4, beta.Top + 2);
  EXPECT_EQ(shot.At(betaBlank.X, betaBlank.Y), Rgb(clWindow));
  // Collapsing takes the detail away again.
  Expand(0, false);
  // Four pixels under Alpha's row, in what was the detail's site. After collapsing, Beta's row
  // covers the point and gives it the window colour.
  const TPoint whereDetailWas = At(master, TTestViewInfo::DetailIndent + 30, alpha.Bottom + 4);
  shot = ShotWhen([&](const TScreenShot& s) { return Is(s, whereDetailWas, clWindow); });
  EXPECT_EQ(shot.At(whereDetailWas.X, whereDetailWas.Y), Rgb(clWindow)) << "Beta's row moved up";
  // The detail view is still used after collapsing, so it must outlive that. It passes if it is
  // either hidden or without a parent.
  EXPECT_FALSE(detail->GetVisible() && detail->GetSite()->Parent());
}

TEST_F(CxGridScreens, APressedHeaderShowsItsState) {
  const TRect header = master->Info()->Header->Bounds();
  const TPoint face = At(master, 4, header.Top + 2);
  MoveTo(At(master, 40, header.Top + 4));
  Press();
  // Checks the state before the picture, so that a missed press is reported as such and not as a
  // wrong colour.
  ASSERT_EQ(master->Info()->Header->State(), gcsPressed);
  TScreenShot shot = ShotWhen([&](const TScreenShot& s) { return Is(s, face, clBtnShadow); });
  EXPECT_EQ(shot.At(face.X, face.Y), Rgb(clBtnShadow));
  Release();
  shot = ShotWhen([&](const TScreenShot& s) { return Is(s, face, clBtnFace); });
  EXPECT_EQ(shot.At(face.X, face.Y), Rgb(clBtnFace)) << "released: normal";
  // Moves four pixels within the header, since the hot state is expected from a mouse movement and
  // the release alone left the header normal.
  MoveTo(At(master, 44, header.Top + 4));
  shot = ShotWhen([&](const TScreenShot& s) { return Is(s, face, clBtnHighlight); });
  EXPECT_EQ(shot.At(face.X, face.Y), Rgb(clBtnHighlight)) << "hot under a moving mouse";
  MoveTo(At(master, 44, master->Info()->Rows[1]->Bounds().Top + 4));
  // Gives the grid time to notice that the mouse has left the header before the picture is
  // awaited.
  Wait(20);
  shot = ShotWhen([&](const TScreenShot& s) { return Is(s, face, clBtnFace); });
  EXPECT_EQ(shot.At(face.X, face.Y), Rgb(clBtnFace)) << "normal once the mouse left";
}

}  // namespace
