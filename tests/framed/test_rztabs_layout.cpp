// Tab layout and geometry: sizes from the style table, rows, the mapping onto each side of
// the card, cards, the page area, shapes, regions and hits.
#include "tabs_fixture.h"

namespace framedtest {
namespace {

const TRzTabStyle kStyles[] = {tsSingleSlant, tsDoubleSlant, tsCutCorner, tsRoundCorners, tsBackSlant, tsSquareCorners};

class TabLayoutTest : public TabTest {};

// Every tab's thickness, length and place along the strip, style by style, for tabs and
// text in both directions.
TEST_F(TabLayoutTest, TabSizesAndPlacesFollowTheStyleTable) {
  TForm* f = NewForm();
  for (int combo = 0; combo < 4; ++combo) {
    bool vertTabs = combo & 1, vertText = combo & 2;
    for (TRzTabStyle st : kStyles) {
      auto* pc = MakePages(f, {"Fld", "Other &settings", "X"}, 10, 10, 600, 400);
      pc->SetTabStyle(st);
      if (vertTabs) pc->SetTabOrientation(toLeft);
      if (vertText) pc->SetTextOrientation(orVertical);
      pc->UpdateLayout();
      SCOPED_TRACE(testing::Message() << "style " << st << " vertical tabs " << vertTabs << " vertical text "
                                      << vertText);

      // The sample's extent, across the text the font's height; vertical text turns it.
      TSize sample = Text(pc->Font(), st == tsRoundCorners || st == tsSquareCorners ? "AAA" : "A");
      TSize base = vertText ? TSize{11, sample.cx} : TSize{sample.cx, 11};
      std::vector<TSize> content;
      for (const char* cap : {"Fld", "Other &settings", "X"}) {
        TSize t = Text(pc->Font(), cap);
        if (vertText) t = TSize{t.cy, t.cx};
        // The margin of an image on the left counts even without an image.
        content.push_back(TSize{std::max(2 + t.cx, base.cx), std::max(t.cy, base.cy)});
      }
      int mw = 0, mh = 0;
      for (TSize c : content) mw = std::max(mw, c.cx), mh = std::max(mh, c.cy);
      TSize biggest = TabSize(st, vertTabs, !vertText, mw, mh);
      int fd = vertTabs ? biggest.cx : biggest.cy;
      EXPECT_EQ(pc->FixedDimension(), fd);
      int p = 0;
      for (int i = 0; i < 3; ++i) {
        TSize c = content[static_cast<size_t>(i)];
        if (vertTabs) c.cx = mw;
        else c.cy = mh;
        TSize s = TabSize(st, vertTabs, !vertText, c.cx, c.cy);
        int len = vertTabs ? s.cy : s.cx;
        int y = StyleMargin(st);
        EXPECT_EQ(pc->TabData()->Items(i)->RawRect, TRect(p, y, p + len, y + fd)) << "tab " << i;
        p += len - Ov(st, fd) + 1;
      }
      pc->Free();
    }
  }
}

TEST_F(TabLayoutTest, FixedSizesAndTheActiveCloseButtonChangeTheTabs) {
  TForm* f = NewForm();
  auto* pc = MakePages(f, {"Fld", "Other"}, 10, 10, 600, 200);
  pc->SetTabStyle(tsSquareCorners);
  pc->UpdateLayout();
  int w0 = pc->TabData()->Items(0)->RawRect.Width(), fd = pc->FixedDimension();
  // Twenty pixels for the close button when text and tabs run the same way.
  pc->SetShowCloseButtonOnActiveTab(true);
  pc->UpdateLayout();
  EXPECT_EQ(pc->TabData()->Items(0)->RawRect.Width(), w0 + 20);
  EXPECT_EQ(pc->FixedDimension(), fd);
  pc->SetTextOrientation(orVertical);
  pc->UpdateLayout();
  int vertical = pc->TabData()->Items(0)->RawRect.Width();
  pc->SetShowCloseButtonOnActiveTab(false);
  pc->UpdateLayout();
  EXPECT_EQ(pc->TabData()->Items(0)->RawRect.Width(), vertical) << "nothing added across the text";
  // Fixed sizes replace the measured ones.
  pc->SetTabWidth(70);
  pc->SetTabHeight(25);
  pc->UpdateLayout();
  EXPECT_EQ(pc->FixedDimension(), 25);
  EXPECT_EQ(pc->TabData()->Items(1)->RawRect, TRect(70 + 1, 3, 70 + 1 + 70, 28));
}

TEST_F(TabLayoutTest, NeighboursStandApartOrOverlapByStyle) {
  TForm* f = NewForm();
  struct Case {
    TRzTabStyle style;
    int gap;  // next left minus previous right; negative is an overlap
  };
  auto* probe = MakePages(f, {"Fld", "Other"});
  probe->UpdateLayout();
  int thick = probe->FixedDimension();
  for (Case c : {Case{tsRoundCorners, 2}, Case{tsSquareCorners, 1}, Case{tsSingleSlant, 1 - thick / 2},
                 Case{tsBackSlant, 1 - thick / 2}}) {
    probe->SetTabStyle(c.style);
    probe->UpdateLayout();
    ASSERT_EQ(probe->FixedDimension(), c.style == tsRoundCorners || c.style == tsSquareCorners ? thick : thick);
    EXPECT_EQ(probe->TabData()->Items(1)->RawRect.Left - probe->TabData()->Items(0)->RawRect.Right, c.gap) << c.style;
  }
}

TEST_F(TabLayoutTest, ImagesWidenTheirTabsByPosition) {
  TForm* f = NewForm();
  auto* pc = MakePages(f, {"Fields of the book", "Other"}, 10, 10, 600, 200);
  pc->SetTabStyle(tsSquareCorners);
  auto* images = new TImageList(f);
  images->SetWidth(16);
  images->SetHeight(20);
  pc->UpdateLayout();
  int w0 = pc->TabData()->Items(0)->RawRect.Width(), fd = pc->FixedDimension();
  pc->SetImages(images);
  pc->Pages(0)->SetImageIndex(0);
  pc->UpdateLayout();
  // Beside the text: wider by the image; the tallest content sets the thickness.
  EXPECT_EQ(pc->TabData()->Items(0)->RawRect.Width(), w0 + 16);
  EXPECT_EQ(pc->FixedDimension(), std::max(fd, 20 + 2 + 4));
  // Above the text: as wide as the wider, taller by image and margin.
  pc->SetImagePosition(ipTop);
  pc->UpdateLayout();
  int tw = Text(pc->Font(), "Fields of the book").cx;
  EXPECT_EQ(pc->TabData()->Items(0)->RawRect.Width(), std::max(16, tw) + 2 + 4);
  EXPECT_EQ(pc->FixedDimension(), 2 + 20 + Text(pc->Font(), "Fields of the book").cy + 2 + 4);
  // The list gone, the tabs forget it.
  images->Free();
  EXPECT_EQ(pc->Images(), nullptr);
}

// Each orientation and sequence maps layout points by its own rule; the first tab of a
// reverse strip sits at the far end.
TEST_F(TabLayoutTest, LayoutMapsOntoEachSideOfTheCard) {
  TForm* f = NewForm();
  auto* pc = MakePages(f, {"One", "Two", "Three"}, 10, 10, 300, 200);
  pc->SetShowShadow(false);
  for (int o = toTop; o <= toRight; ++o)
    for (int sq = tsStandard; sq <= tsReverse; ++sq) {
      pc->SetTabOrientation(static_cast<TRzTabOrientation>(o));
      pc->SetTabSequence(static_cast<TRzTabSequence>(sq));
      pc->UpdateLayout();
      SCOPED_TRACE(testing::Message() << "orientation " << o << " sequence " << sq);
      int a = pc->TabAreaThickness();
      TRect area;
      switch (o) {
        case toTop: area = TRect(0, 0, 299, a); break;
        case toLeft: area = TRect(0, 0, a, 199); break;
        case toBottom: area = TRect(0, 199 - a, 299, 199); break;
        default: area = TRect(299 - a, 0, 299, 199); break;
      }
      ASSERT_EQ(pc->TabAreaRect(), area);
      // The strip does not scroll: the offset is that of the first tab.
      const TRect& r0 = pc->TabData()->Items(0)->RawRect;
      int off = sq == tsStandard ? r0.Left : r0.Right;
      EXPECT_EQ(pc->ScrollOffset(), off);
      auto map = [&](int x, int y) {
        bool s = sq == tsStandard;
        switch (o) {
          case toTop: return TPoint((s ? area.Left : area.Right) + x - off, area.Top + y);
          case toLeft: return TPoint(area.Left + y, (s ? area.Bottom : area.Top) + off - x);
          case toBottom: return TPoint((s ? area.Left : area.Right) + x - off, area.Bottom - y);
          default: return TPoint(area.Right - y, (s ? area.Top : area.Bottom) + x - off);
        }
      };
      for (int i = 0; i < 3; ++i) {
        TRect raw = pc->RawTabRect(i);
        TPoint p1 = map(raw.Left, raw.Top), p2 = map(raw.Right, raw.Bottom);
        TRect want(std::min(p1.X, p2.X), std::min(p1.Y, p2.Y), std::max(p1.X, p2.X), std::max(p1.Y, p2.Y));
        EXPECT_EQ(pc->TabRect(i), want) << "tab " << i;
      }
      // Where the first tab lies: at the start of the strip or, reversed, at its far end.
      TRect t0 = pc->TabRect(0);
      bool std_ = sq == tsStandard;
      switch (o) {
        case toTop:
        case toBottom:
          if (std_) EXPECT_EQ(t0.Left, 0);
          else EXPECT_EQ(t0.Right, 299);
          break;
        case toLeft:
          if (std_) EXPECT_EQ(t0.Bottom, 199);
          else EXPECT_EQ(t0.Top, 0);
          break;
        default:
          if (std_) EXPECT_EQ(t0.Top, 0);
          else EXPECT_EQ(t0.Bottom, 199);
          break;
      }
      // The card lies against the tabs: its tab-side edge is the row's foot.
      TRect card = pc->CardRect(0);
      switch (o) {
        case toTop: EXPECT_EQ(card, TRect(0, a, 299, 199)); break;
        case toLeft: EXPECT_EQ(card, TRect(a, 0, 299, 199)); break;
        case toBottom: EXPECT_EQ(card, TRect(0, 0, 299, 199 - a)); break;
        default: EXPECT_EQ(card, TRect(0, 0, 299 - a, 199)); break;
      }
    }
}

TEST_F(TabLayoutTest, MultiLineRowsCountWrapAndJustify) {
  TForm* f = NewForm();
  auto* pc = MakePages(f, {"Alpha", "Beta", "Gamma", "Delta", "Epsilon", "Zeta"}, 10, 10, 150, 200);
  pc->SetTabStyle(tsSquareCorners);
  pc->SetMultiLine(true);
  pc->UpdateLayout();
  // Rows fill in order from the card outward; each wrapped row starts at the margin.
  int rows = pc->RowCount();
  ASSERT_GT(rows, 1);
  int lastRow = 0;
  for (int i = 0; i < pc->TabCount(); ++i) {
    const TRzTabData* t = pc->TabData()->Items(i);
    ASSERT_GE(t->Row, lastRow);
    if (t->Row != lastRow) {
      EXPECT_EQ(t->RawRect.Left, 0) << "tab " << i << " starts its row";
    }
    lastRow = t->Row;
    int f = pc->FixedDimension();
    EXPECT_EQ(t->RawRect.Top, pc->TabAreaThickness() - f - t->Row * (f - pc->RowOverlap()));
    // Each row leaves room for the indents of the rows behind it.
    EXPECT_LT(t->RawRect.Right, pc->TabAreaLength() - (rows - 1) * pc->RowIndent());
  }
  EXPECT_EQ(lastRow, rows - 1);
  EXPECT_EQ(pc->TabAreaThickness(), 3 + pc->FixedDimension() + (pc->FixedDimension() - 5) * (rows - 1));

  // Justified, every row spans the room of its row exactly.
  pc->SetAlignTabs(true);
  pc->UpdateLayout();
  for (int r = 0; r < rows; ++r) {
    int first = -1, last = -1;
    for (int i = 0; i < pc->TabCount(); ++i) {
      if (pc->TabData()->Items(i)->Row != r) continue;
      if (first < 0) first = i;
      last = i;
    }
    ASSERT_GE(first, 0);
    int span = pc->TabData()->Items(last)->RawRect.Right - pc->TabData()->Items(first)->RawRect.Left + 4;
    EXPECT_EQ(span, pc->TabAreaLength() - (rows - 1) * pc->RowIndent()) << "row " << r;
  }
}

TEST_F(TabLayoutTest, TabLongerThanTheRowHasARowOfItsOwn) {
  TForm* f = NewForm();
  auto* pc = MakePages(f, {"A", "A very long caption that fits no row at all", "B"}, 10, 10, 120, 200);
  pc->SetMultiLine(true);
  pc->UpdateLayout();
  ASSERT_EQ(pc->RowCount(), 3);
  EXPECT_EQ(pc->TabData()->Items(0)->Row, 0);
  EXPECT_EQ(pc->TabData()->Items(1)->Row, 1);
  EXPECT_EQ(pc->TabData()->Items(2)->Row, 2);
  // The long tab is cut to the room of its row.
  EXPECT_EQ(pc->TabData()->Items(1)->RawRect.Width(), pc->TabAreaLength() - 2 * pc->RowIndent());
}

TEST_F(TabLayoutTest, SelectingATabInABackRowBringsItsRowToTheCard) {
  TForm* f = NewForm();
  auto* pc = MakePages(f, {"Alpha", "Beta", "Gamma", "Delta", "Epsilon", "Zeta", "Eta"}, 10, 10, 140, 200);
  pc->SetMultiLine(true);
  pc->UpdateLayout();
  int rows = pc->RowCount();
  ASSERT_GE(rows, 3);
  std::vector<int> before;
  std::vector<int> tops(static_cast<size_t>(rows));
  for (int i = 0; i < pc->TabCount(); ++i) {
    before.push_back(pc->TabData()->Items(i)->Row);
    tops[static_cast<size_t>(before.back())] = pc->TabData()->Items(i)->RawRect.Top;
  }
  int pick = pc->TabCount() - 1;  // in the outermost row
  int s = before[static_cast<size_t>(pick)];
  ASSERT_EQ(s, rows - 1);
  pc->SetActivePageIndex(pick);
  for (int i = 0; i < pc->TabCount(); ++i) {
    int want = (rows - 1 - s + 1 + before[static_cast<size_t>(i)]) % rows;
    EXPECT_EQ(pc->TabData()->Items(i)->Row, want) << "tab " << i;
    EXPECT_EQ(pc->TabData()->Items(i)->RawRect.Top, tops[static_cast<size_t>(want)]);
  }
  EXPECT_EQ(pc->TabData()->Items(pick)->Row, 0);
  // A fresh layout keeps the selected row in front.
  pc->SetWidth(141);
  pc->UpdateLayout();
  EXPECT_EQ(pc->TabData()->Items(pick)->Row, 0);
}

TEST_F(TabLayoutTest, LongSingleRowScrollsUntilTheLastTabIsInView) {
  TForm* f = NewForm();
  auto* pc = MakePages(f, {"First", "Second", "Third", "Fourth", "Fifth", "Sixth"}, 10, 10, 160, 120);
  int scrolled = 0;
  struct Sink : TObject {
    int* n;
    void Scrolled(TObject*) { ++*n; }
  } sink;
  sink.n = &scrolled;
  pc->OnScrolledTabs = TNotifyEvent(&sink, &Sink::Scrolled);
  pc->UpdateLayout();
  ASSERT_TRUE(pc->ScrollNeeded());
  EXPECT_EQ(pc->FirstShownTab(), 0);
  EXPECT_FALSE(pc->TabInView(5));
  // The room in view is the strip less both scroll buttons.
  int room = pc->TabAreaLength() - 2 * pc->ScrollButtonLength();
  EXPECT_EQ(pc->InViewRoom(), room);
  int steps = 0;
  while (!pc->TabInView(5) && steps < 10) {
    pc->ScrollTabs(true);
    ++steps;
    int o = pc->ScrollOffset();
    for (int i = 0; i < 6; ++i) {
      const TRect& r = pc->TabData()->Items(i)->RawRect;
      EXPECT_EQ(pc->TabInView(i), r.Left >= o && r.Right - o <= room) << "tab " << i;
    }
  }
  ASSERT_TRUE(pc->TabInView(5));
  int first = pc->FirstShownTab();
  EXPECT_EQ(scrolled, steps);
  pc->ScrollTabs(true);  // nothing more to show
  EXPECT_EQ(pc->FirstShownTab(), first);
  EXPECT_EQ(scrolled, steps + 1) << "fires whether anything moved or not";
  while (pc->FirstShownTab() > 0) pc->ScrollTabs(false);
  EXPECT_TRUE(pc->TabInView(0));
}

TEST_F(TabLayoutTest, CardsAndPageArea) {
  TForm* f = NewForm();
  auto* pc = MakePages(f, {"One", "Two"}, 10, 10, 300, 200);
  pc->UpdateLayout();
  int a = pc->TabAreaThickness();
  // Full frame with the shadow inside the right and bottom edges.
  EXPECT_EQ(pc->PageArea(), TRect(1, a + 1, 297, 197));
  pc->SetShowShadow(false);
  pc->UpdateLayout();
  EXPECT_EQ(pc->PageArea(), TRect(1, a + 1, 299, 199));
  pc->SetShowCardFrame(false);
  pc->UpdateLayout();
  EXPECT_EQ(pc->PageArea(), TRect(0, a, 300, 200));
  // Without a card the strip takes the control and nothing is left for pages.
  pc->SetShowCard(false);
  pc->UpdateLayout();
  EXPECT_EQ(pc->TabAreaThickness(), 199);
  EXPECT_EQ(pc->PageArea(), TRect(-2, -2, -1, -1));
  EXPECT_EQ(pc->CardRect(0), TRect(-3, 199, 302, 202));

  // Stacked cards of a three-row strip step inward and outward by row.
  pc->SetShowCard(true);
  pc->SetShowCardFrame(true);
  pc->SetMultiLine(true);
  for (int i = 0; i < 8; ++i) AddPage(f, pc, "Page");
  pc->UpdateLayout();
  int rows = pc->RowCount(), fd = pc->FixedDimension();
  ASSERT_GE(rows, 2);
  for (int r = 0; r < rows; ++r) {
    int d = r * (fd - 5), ci = r * 5, ri = (rows - r - 1) * 5;
    EXPECT_EQ(pc->CardRect(r), TRect(ci, pc->TabAreaThickness() - d, 299 - ri, 199 - d)) << "row " << r;
  }
}

TEST_F(TabLayoutTest, ShapesHaveTheirStylesPointCounts) {
  TForm* f = NewForm();
  auto* pc = MakePages(f, {"One", "Two"});
  struct Case {
    TRzTabStyle style;
    bool soft;
    size_t points;
  };
  for (Case c : {Case{tsSingleSlant, false, 5}, Case{tsSingleSlant, true, 6}, Case{tsDoubleSlant, false, 4},
                 Case{tsDoubleSlant, true, 6}, Case{tsCutCorner, true, 5}, Case{tsRoundCorners, false, 6},
                 Case{tsBackSlant, false, 5}, Case{tsBackSlant, true, 6}, Case{tsSquareCorners, true, 4}}) {
    pc->SetTabStyle(c.style);
    pc->SetSoftCorners(c.soft);
    pc->UpdateLayout();
    std::vector<TPoint> pts = pc->TabShapePoints(1);
    TRect r = pc->RawTabRect(1);
    ASSERT_EQ(pts.size(), c.points) << c.style;
    // From the bottom-left foot over the top to the bottom-right foot.
    EXPECT_EQ(pts.front(), TPoint(r.Left, r.Bottom));
    EXPECT_EQ(pts.back(), TPoint(r.Right, r.Bottom));
  }
  // The selected round tab is two pixels larger at both ends and outward.
  pc->SetTabStyle(tsRoundCorners);
  pc->SetActivePageIndex(1);
  pc->UpdateLayout();
  TRect raw = pc->TabData()->Items(1)->RawRect;
  EXPECT_EQ(pc->RawTabRect(1), TRect(raw.Left - 2, raw.Top - 2, raw.Right + 2, raw.Bottom));
}

TEST_F(TabLayoutTest, HitsTestTheSelectedTabFirst) {
  TForm* f = NewForm();
  auto* pc = MakePages(f, {"One", "Two", "Three"});
  pc->UpdateLayout();
  TRect t0 = pc->TabRect(0), t1 = pc->TabRect(1);
  ASSERT_GT(t0.Right, t1.Left) << "slanted tabs overlap";
  // On the overlap, the tab in front: tab 0 until tab 1 is selected.
  int x = t1.Left + 2, y = t1.Bottom - 2;
  pc->SetActivePageIndex(2);
  EXPECT_EQ(pc->TabAtPos(x, y), 0);
  pc->SetActivePageIndex(1);
  EXPECT_EQ(pc->TabAtPos(x, y), 1);
  // The slant's cut-away corner is not the tab, and the card is no tab.
  EXPECT_EQ(pc->TabAtPos(pc->TabRect(2).Right - 2, pc->TabRect(2).Top + 1), -1);
  EXPECT_EQ(pc->TabAtPos(50, 100), -1);
}

TEST_F(TabLayoutTest, RegionCacheKeepsTheRecentRegions) {
  TRzTabRegionCache cache;
  EXPECT_THROW(cache.SetCapacity(0), ERzTabControlError);
  try {
    cache.SetCapacity(-2);
  } catch (ERzTabControlError& e) {
    EXPECT_EQ(e.Message(), "Capacity must be -1 (to cache all regions) or > 0");
  }
  EXPECT_EQ(cache.Capacity(), 1);
  cache.Add(TRect(0, 0, 1, 1), CreateRectRgn(0, 0, 1, 1));
  HRGN second = CreateRectRgn(0, 0, 2, 2);
  cache.Add(TRect(0, 0, 2, 2), second);
  EXPECT_EQ(cache.Count(), 1) << "capacity 1 keeps the most recent only";
  EXPECT_EQ(cache.Find(TRect(0, 0, 2, 2)), second);
  EXPECT_EQ(cache.Find(TRect(0, 0, 1, 1)), nullptr);
  cache.SetCapacity(-1);
  for (int i = 3; i < 10; ++i) cache.Add(TRect(0, 0, i, i), CreateRectRgn(0, 0, i, i));
  EXPECT_EQ(cache.Count(), 8);
  cache.SetCapacity(2);
  EXPECT_EQ(cache.Count(), 2);
  EXPECT_NE(cache.Find(TRect(0, 0, 9, 9)), nullptr);

  // The control's own setter ignores what the cache would refuse.
  TForm* f = NewForm();
  auto* pc = MakePages(f, {"One"});
  pc->SetRegionCacheCapacity(0);
  pc->SetRegionCacheCapacity(-5);
  EXPECT_EQ(pc->RegionCacheCapacity(), 1);
  pc->SetRegionCacheCapacity(-1);
  EXPECT_EQ(pc->RegionCache()->Capacity(), -1);
}

}  // namespace
}  // namespace framedtest
