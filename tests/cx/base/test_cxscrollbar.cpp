// The owner-drawn scroll bar: its values and range error, the thumb's geometry, the
// buttons held down repeating on the hand-driven clock, dragging the thumb, and its
// picture in each look.
#include "cx/base/cxScrollBar.h"
#include "cxcontrols_fixture.h"
#include "platform/core/owned.h"
#include "platform/core/sysutils.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

using cxtest::TLibraryTest;
using testsupport::TScreenShot;

class CxScrollBar : public TLibraryTest {
 protected:
  // The kind is set before the bounds because changing it swaps width and height; the other way
  // round a vertical bar would not get the size asked for. The form owns the bar, so the tests
  // don't free it.
  TcxScrollBar* NewBar(int x, int y, int w, int h, TScrollBarKind kind = sbHorizontal) {
    auto* bar = new TcxScrollBar(form);
    bar->SetKind(kind);
    bar->SetParent(form);
    bar->SetBounds(x, y, w, h);
    Pump();
    return bar;
  }
  // The screen point of a client point of a control.
  static TPoint At(TControl* c, int x, int y) { return c->ClientToScreen(TPoint(x, y)); }
  static TPoint Centre(const TRect& r) { return TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2); }
};

TEST_F(CxScrollBar, ARangeThatCannotHoldThePageIsRefusedAndChangesNothing) {
  TcxScrollBar* bar = NewBar(10, 10, 200, 16);
  // A position other than the default shows that the refused call leaves it alone.
  bar->SetPosition(30);
  try {
    bar->SetMax(-1);
    FAIL() << "no error";
  } catch (EInvalidOperation& e) {
    EXPECT_EQ(e.Message(), "Scrollbar property out of range");
  }
  EXPECT_EQ(bar->Min(), 0);
  EXPECT_EQ(bar->Max(), 100);
  EXPECT_EQ(bar->Position(), 30);
  // The arguments are minimum, maximum, position and page. The page is measured against the
  // maximum, so 11 is refused for 0 to 10 although that range has eleven values.
  EXPECT_THROW(bar->SetScrollParams(0, 10, 5, 11), EInvalidOperation) << "a page larger than Max";
  EXPECT_EQ(bar->PageSize(), 0);
}

TEST_F(CxScrollBar, APositionBeyondTheRangeIsClampedAndNotifiedOnce) {
  TcxScrollBar* bar = NewBar(10, 10, 200, 16);
  int changes = 0;
  bar->OnChange = [&](TObject*) { ++changes; };
  bar->SetPosition(500);
  EXPECT_EQ(bar->Position(), 100);
  EXPECT_EQ(changes, 1);
  // The position is already 100, and 500 is clamped to 100 before it is compared, so neither call
  // counts as a change.
  bar->SetPosition(100);
  bar->SetPosition(500);
  EXPECT_EQ(changes, 1);
}

TEST_F(CxScrollBar, TheThumbIsAsLongAsThePageAndReachesTheTrackEnd) {
  const int arrow = GetSystemMetrics(SM_CYHSCROLL);
  // Adding the two arrows to the width leaves a track of exactly 200 pixels, whatever arrow size
  // the system has.
  TcxScrollBar* bar = NewBar(10, 10, 200 + 2 * arrow, arrow);
  // 0 to 99 are 100 values, so a page of 10 takes a tenth of the track, 20 pixels. The last
  // position is 99 - 10 + 1 = 90, where the page ends on the last value and the thumb touches the
  // second arrow.
  bar->SetScrollParams(0, 99, 0, 10);
  EXPECT_EQ(bar->ThumbRect(), TRect(arrow, 0, arrow + 20, arrow));
  bar->SetPosition(90);
  EXPECT_EQ(bar->ThumbRect().Right, bar->SecondArrowRect().Left);
  EXPECT_EQ(bar->FirstPageRect(), TRect(arrow, 0, bar->ThumbRect().Left, arrow));
  EXPECT_TRUE(IsRectEmpty(bar->SecondPageRect()));
  // Without a page the thumb has the system's thumb length.
  bar->SetScrollParams(0, 100, 50, 0);
  EXPECT_EQ(bar->ThumbRect().Width(), GetSystemMetrics(SM_CXHTHUMB));
  // The thumb moves over what its own length leaves of the track, and MulDiv rounds: a thumb of 17
  // pixels would leave 183, and half of that gives 92.
  EXPECT_EQ(bar->ThumbRect().Left, arrow + MulDiv(200 - GetSystemMetrics(SM_CXHTHUMB), 50, 100));
  bar->SetEnabled(false);
  EXPECT_TRUE(IsRectEmpty(bar->ThumbRect())) << "a disabled bar has no thumb";
}

TEST_F(CxScrollBar, AShortBarGetsShortArrowsAndNoThumb) {
  NONCLIENTMETRICSA ncm{};
  ncm.cbSize = sizeof(ncm);
  // The metrics are read first because setting them writes the whole structure, and only the two
  // scroll bar sizes are meant to change.
  SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0);
  ncm.iScrollWidth = ncm.iScrollHeight = 17;
  ASSERT_TRUE(SystemParametersInfoA(SPI_SETNONCLIENTMETRICS, sizeof(ncm), &ncm, 0));
  // Two arrows of 17 need 34 pixels and the bar has 20, so each gets half, 10, and no track is
  // left for a thumb.
  TcxScrollBar* bar = NewBar(10, 10, 17, 20, sbVertical);
  EXPECT_EQ(bar->FirstArrowRect(), TRect(0, 0, 17, 10));
  EXPECT_EQ(bar->SecondArrowRect(), TRect(0, 10, 17, 20));
  EXPECT_TRUE(IsRectEmpty(bar->ThumbRect()));
  EXPECT_EQ(bar->HitTest(TPoint(5, 15)), sbpLineDown);
}

TEST_F(CxScrollBar, ChangingTheKindAtRunTimeSwapsWidthAndHeight) {
  TcxScrollBar* bar = NewBar(10, 10, 150, 16);
  bar->SetKind(sbVertical);
  EXPECT_EQ(bar->Width(), 16);
  EXPECT_EQ(bar->Height(), 150);
  EXPECT_EQ(bar->FirstArrowRect(), TRect(0, 0, 16, 16));
}

TEST_F(CxScrollBar, AnArrowHeldDownRepeatsAfter400ThenEvery60MillisecondsWhileTheMouseIsOnIt) {
  TcxScrollBar* bar = NewBar(10, 10, 200, 16);
  bar->SetPosition(50);
  std::vector<TScrollCode> codes;
  bar->OnScroll = [&](TObject*, TScrollCode code, int&) { codes.push_back(code); };
  // The middle of the second arrow, which is the last 16 pixels of the bar.
  const TPoint arrow = At(bar, 200 - 8, 8);
  MoveTo(arrow);
  Press();
  EXPECT_EQ(bar->Position(), 51) << "one step at once";
  // The clock stops one millisecond short of each repeat and then takes that last one, which pins
  // both delays exactly: steps come at 0, 400, 460 and 520 milliseconds.
  Wait(399);
  EXPECT_EQ(bar->Position(), 51);
  Wait(1);
  EXPECT_EQ(bar->Position(), 52);
  Wait(59);
  EXPECT_EQ(bar->Position(), 52);
  Wait(1);
  EXPECT_EQ(bar->Position(), 53);
  Wait(60);
  EXPECT_EQ(bar->Position(), 54);
  // Off the arrow the repeat pauses; back on it, it goes on.
  MoveTo(At(bar, 100, 8));
  // Ten repeat intervals pass without a step. Back on the arrow the next step comes after 60
  // milliseconds, not after a new first delay of 400.
  Wait(600);
  EXPECT_EQ(bar->Position(), 54);
  MoveTo(arrow);
  Wait(60);
  EXPECT_EQ(bar->Position(), 55);
  Release();
  Wait(600);
  EXPECT_EQ(bar->Position(), 55);
  EXPECT_EQ(bar->PressedPart(), sbpNone);
  EXPECT_EQ(codes.back(), scEndScroll);
  // One step at the press and four repeats, 51 to 55. Letting go adds scEndScroll but no further
  // step.
  EXPECT_EQ(std::count(codes.begin(), codes.end(), scLineDown), 5);
}

TEST_F(CxScrollBar, APageAreaHeldDownPagesUntilTheThumbReachesTheMouse) {
  TcxScrollBar* bar = NewBar(10, 10, 232, 16);
  bar->SetScrollParams(0, 99, 0, 10);
  bar->SetLargeChange(10);
  // The thumb is 20 pixels long and moves 2 pixels a position. The mouse is at x 116. At position
  // 40 the thumb covers 96 to 116, and PtInRect leaves out the right edge, so one more page
  // follows; at 50 it covers 116 to 136 and paging stops.
  MoveTo(At(bar, 16 + 100, 8));
  Press();
  EXPECT_EQ(bar->Position(), 10);
  Wait(400);
  for (int i = 0; i < 10; ++i) Wait(60);
  // The thumb stops under the mouse: the part there is no longer the pressed page.
  EXPECT_TRUE(PtInRect(bar->ThumbRect(), TPoint(116, 8))) << bar->Position();
  const int stopped = bar->Position();
  Wait(600);
  EXPECT_EQ(bar->Position(), stopped);
  Release();
}

TEST_F(CxScrollBar, DraggingTheThumbTracksAndSnapsBackFarAcrossTheBar) {
  TcxScrollBar* bar = NewBar(10, 10, 232, 16);
  bar->SetScrollParams(0, 99, 0, 10);
  std::vector<TScrollCode> codes;
  bar->OnScroll = [&](TObject*, TScrollCode code, int&) { codes.push_back(code); };
  // This grips the thumb 10 pixels from its left end. Its free travel is 200 - 20 = 180 pixels for
  // the positions 0 to 90, so a move of 90 pixels makes 45.
  MoveTo(At(bar, 16 + 10, 8));
  Press();
  ASSERT_EQ(bar->PressedPart(), sbpThumbnail);
  MoveTo(At(bar, 16 + 10 + 90, 8));
  EXPECT_EQ(bar->ThumbRect().Left, 16 + 90);
  EXPECT_EQ(bar->Position(), 45);
  // Within 136 pixels across the bar the thumb still follows.
  MoveTo(At(bar, 16 + 10 + 90, 8 + 130));
  EXPECT_EQ(bar->Position(), 45);
  // Too far across the bar, the position goes back to what it was at the press, here 0. The drag
  // itself goes on, as the next move shows: with the mouse back on the bar the thumb follows
  // again.
  MoveTo(At(bar, 16 + 10 + 90, 8 + 160));
  EXPECT_EQ(bar->Position(), 0) << "far across the bar the position snaps back";
  MoveTo(At(bar, 16 + 10 + 180, 8));
  EXPECT_EQ(bar->Position(), 90);
  Release();
  EXPECT_EQ(codes.back(), scEndScroll);
  // Letting go reports the final position first and the end of scrolling after it.
  EXPECT_EQ(codes[codes.size() - 2], scPosition);
  EXPECT_EQ(bar->Position(), 90);

  bar->SetUnlimitedTracking(true);
  // Puts the thumb back at 16 to 36, so that the same press point grips it again.
  bar->SetPosition(0);
  MoveTo(At(bar, 16 + 10, 8));
  Press();
  MoveTo(At(bar, 16 + 10 + 90, 8 + 400));
  EXPECT_EQ(bar->Position(), 45) << "unlimited tracking follows anywhere";
  Release();
}

TEST_F(CxScrollBar, DraggingTheThumbBackToWhereItWasPressedPutsItBack) {
  TcxScrollBar* bar = NewBar(10, 10, 232, 16);
  bar->SetScrollParams(0, 99, 0, 10);
  MoveTo(At(bar, 16 + 10, 8));
  Press();
  MoveTo(At(bar, 16 + 60, 8));
  // The thumb must really have left its place, or coming back to 0 would prove nothing.
  EXPECT_GT(bar->Position(), 0);
  // Before, a zero offset left the thumb where the mouse had taken it.
  MoveTo(At(bar, 16 + 10, 8));
  EXPECT_EQ(bar->ThumbRect().Left, 16);
  EXPECT_EQ(bar->Position(), 0);
  Release();
}

// The widest range there is: its width overflowed 32 bits and put the thumb over the first
// arrow, and a line or page step past either end wrapped round.
TEST_F(CxScrollBar, TheWholeIntegerRangeKeepsTheThumbOnItsTrack) {
  TcxScrollBar* bar = NewBar(10, 10, 232, 16);
  // The track between the arrows. The thumb has to stay inside it for every case, however wide the
  // range.
  const int arrow = bar->FirstArrowRect().Right, end = bar->SecondArrowRect().Left;
  struct TCase {
    int Position, Page;
    double Along;  // where the thumb's free travel is used up, 0..1
  } cases[] = {
      {INT_MIN, 0, 0}, {0, 0, 0.5}, {INT_MAX, 0, 1}, {INT_MIN, 1000, 0}, {0, 1000, 0.5}, {INT_MAX, 1000, 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Position << " page " << c.Page);
    bar->SetScrollParams(INT_MIN, INT_MAX, c.Position, c.Page);
    const TRect thumb = bar->ThumbRect();
    // A page of 1000 among 2 to the power of 32 values is far less than a pixel, yet the thumb
    // must keep a length that can be seen and gripped.
    ASSERT_FALSE(IsRectEmpty(thumb));
    EXPECT_GE(thumb.Left, arrow);
    EXPECT_LE(thumb.Right, end);
    const int travel = end - arrow - thumb.Width();
    // One pixel is allowed for rounding. With a page of 1000, INT_MAX lies beyond the last
    // position that shows a full page, and the thumb still ends at the track's end.
    EXPECT_NEAR(thumb.Left - arrow, c.Along * travel, 1);
  }
  // One below the end, a page step of 1000 does not fit into an int any more; it has to stop at
  // INT_MAX. The step up from INT_MIN + 1 is the same at the other end.
  bar->SetScrollParams(INT_MIN, INT_MAX, INT_MAX - 1, 0);
  bar->SetLargeChange(1000);
  bar->Scroll(scPageDown);
  EXPECT_EQ(bar->Position(), INT_MAX);
  bar->SetPosition(INT_MIN + 1);
  bar->Scroll(scPageUp);
  EXPECT_EQ(bar->Position(), INT_MIN);

  // Dragging the thumb to the far end reaches the last position, and back the first.
  bar->SetScrollParams(INT_MIN, INT_MAX, INT_MIN, 0);
  const TPoint grip = Centre(bar->ThumbRect());
  MoveTo(At(bar, grip.X, grip.Y));
  Press();
  // The mouse moves by the whole track, more than the thumb's free travel, so the thumb has to
  // stop at the end. The second move is measured from the same press point and overshoots the
  // start.
  MoveTo(At(bar, grip.X + (end - arrow), grip.Y));
  EXPECT_EQ(bar->Position(), INT_MAX);
  MoveTo(At(bar, grip.X - (end - arrow), grip.Y));
  EXPECT_EQ(bar->Position(), INT_MIN);
  Release();
}

// ---------------------------------------------------------------------------------
// Pictures

struct TLookCase {
  const char* Name;
  TcxLookAndFeelKind Kind;
  TColor ArrowEdge;  // the right edge of the first arrow button, normal state
};

class CxScrollBarPicture : public CxScrollBar, public ::testing::WithParamInterface<TLookCase> {};

// Every pixel must have one of the two colours and its right neighbour the other one. Rows are not
// compared with each other, so each may start with either colour. An empty rectangle passes
// without a look at any pixel. ColorToRGB turns system colours into the plain values a screen shot
// holds.
bool Checkerboard(const TScreenShot& s, const TRect& r, TColor a, TColor b) {
  for (int y = r.Top; y < r.Bottom; ++y)
    for (int x = r.Left; x < r.Right; ++x) {
      const TColor c = s.At(x, y), other = c == ColorToRGB(a) ? ColorToRGB(b) : ColorToRGB(a);
      if ((c != ColorToRGB(a) && c != ColorToRGB(b)) || (x + 1 < r.Right && s.At(x + 1, y) != other)) return false;
    }
  return true;
}

TEST_P(CxScrollBarPicture, ArrowsThumbAndPageAreasInTheLook) {
  const TLookCase& look = GetParam();
  TcxScrollBar* bar = NewBar(20, 20, 232, 16);
  bar->LookAndFeel()->SetKind(look.Kind);
  // Half way along, the thumb covers 106 to 126 and leaves a page area on both sides to look at.
  bar->SetScrollParams(0, 99, 45, 10);
  bar->Invalidate();
  TcxCustomLookAndFeelPainterClass painter = bar->LookAndFeel()->GetPainter();
  const TPoint origin = At(bar, 0, 0);
  const TRect thumb = bar->ThumbRect();
  auto screen = [&](TRect r) {
    OffsetRect(r, origin.X, origin.Y);
    return r;
  };
  TRect firstPage = screen(bar->FirstPageRect()), secondPage = screen(bar->SecondPageRect());
  // Only the inside of each area is compared, clear of the edges of its neighbours.
  InflateRect(firstPage, -2, -4);
  InflateRect(secondPage, -2, -4);
  TScreenShot shot =
      ShotWhen([&](const TScreenShot& s) { return Checkerboard(s, firstPage, clBtnFace, clBtnHighlight); });
  EXPECT_TRUE(Checkerboard(shot, firstPage, clBtnFace, clBtnHighlight))
      << look.Name << ": the page area before the thumb";
  EXPECT_TRUE(Checkerboard(shot, secondPage, clBtnFace, clBtnHighlight)) << look.Name << ": after it";
  // The thumb: a solid face where the page pattern would be.
  const TPoint t = screen(thumb).TopLeft();
  EXPECT_EQ(shot.At(t.X + thumb.Width() / 2, t.Y + 4), ColorToRGB(painter->GetButtonFaceColor(cxbsNormal)))
      << look.Name;
  // Two neighbouring pixels of the same colour rule out the page pattern, where they would differ.
  EXPECT_EQ(shot.At(t.X + thumb.Width() / 2 + 1, t.Y + 4), ColorToRGB(painter->GetButtonFaceColor(cxbsNormal)));
  // The arrows: their edge, and a dark glyph in the middle of each.
  EXPECT_EQ(shot.At(origin.X + 15, origin.Y + 8), ColorToRGB(look.ArrowEdge)) << look.Name;
  EXPECT_GT(shot.DarkCount(TRect(origin.X + 4, origin.Y + 4, origin.X + 12, origin.Y + 12)), 2) << look.Name;
  EXPECT_GT(shot.DarkCount(TRect(origin.X + 220, origin.Y + 4, origin.X + 228, origin.Y + 12)), 2) << look.Name;

  // A page area held down shows the pressed pattern.
  MoveTo(At(bar, 16 + 10, 8));
  Press();
  // Read after the press, because paging moves the thumb and so changes the area in front of it.
  TRect pressed = screen(bar->FirstPageRect());
  InflateRect(pressed, -1, -4);
  // With nothing left of the area there is no pattern to wait for, and Checkerboard would pass on
  // it anyway.
  if (!IsRectEmpty(pressed)) {
    shot = ShotWhen([&](const TScreenShot& s) { return Checkerboard(s, pressed, clBlack, cl3DDkShadow); });
    EXPECT_TRUE(Checkerboard(shot, pressed, clBlack, cl3DDkShadow)) << look.Name;
  }
  Release();
}

// The test names come from the enumeration, since Google Test allows no spaces or hyphens in them,
// and the Name texts have both.
INSTANTIATE_TEST_SUITE_P(Looks, CxScrollBarPicture,
                         ::testing::Values(TLookCase{"standard", lfStandard, cl3DDkShadow},
                                           TLookCase{"flat", lfFlat, clBtnShadow},
                                           TLookCase{"ultra-flat", lfUltraFlat, clBtnText},
                                           // Without themed scroll bars Office 2003 draws them as standard.
                                           TLookCase{"office 2003", lfOffice11, cl3DDkShadow}),
                         [](const auto& info) { return GetEnumName(EnumInfo<TcxLookAndFeelKind>(), info.param.Kind); });

TEST_F(CxScrollBar, ASystemColourChangeRepaintsThePagePatternsInTheNewColours) {
  TcxScrollBar* bar = NewBar(20, 20, 232, 16);
  bar->SetScrollParams(0, 99, 45, 10);
  const TPoint origin = At(bar, 0, 0);
  TRect page = bar->FirstPageRect();
  OffsetRect(page, origin.X, origin.Y);
  InflateRect(page, -2, -4);
  // Waits for the pattern in the old colours, so that the bar has already painted with them when
  // they change. The shot itself is not needed.
  ShotWhen([&](const TScreenShot& s) { return Checkerboard(s, page, clBtnFace, clBtnHighlight); });
  const int indexes[] = {COLOR_BTNFACE, COLOR_BTNHIGHLIGHT};
  const COLORREF colours[] = {RGB(0, 128, 0), RGB(255, 255, 0)};
  SetSysColors(2, indexes, colours);
  form->Perform(CM_SYSCOLORCHANGE, 0, 0);  // the form passes it to its controls
  bar->Invalidate();
  // The new colours are given as plain values, so the check does not depend on how clBtnFace is
  // looked up after the change.
  const TScreenShot shot =
      ShotWhen([&](const TScreenShot& s) { return Checkerboard(s, page, RGB(0, 128, 0), RGB(255, 255, 0)); });
  EXPECT_TRUE(Checkerboard(shot, page, RGB(0, 128, 0), RGB(255, 255, 0)));
}

TEST_F(CxScrollBar, TheUltraFlatLookTracksTheHotArrowAndLightsThePressedOne) {
  TcxScrollBar* bar = NewBar(20, 20, 232, 16);
  bar->LookAndFeel()->SetKind(lfUltraFlat);
  const TPoint origin = At(bar, 0, 0);
  MoveTo(At(bar, 8, 8));
  EXPECT_EQ(bar->HotPart(), sbpLineUp);
  // A hot scroll-bar part looks normal in the classic looks.
  TScreenShot shot =
      ShotWhen([&](const TScreenShot& s) { return s.At(origin.X + 15, origin.Y + 8) == ColorToRGB(clBtnText); });
  EXPECT_EQ(shot.At(origin.X + 15, origin.Y + 8), ColorToRGB(clBtnText));
  Press();
  shot = ShotWhen([&](const TScreenShot& s) { return s.At(origin.X + 15, origin.Y + 8) == ColorToRGB(clHighlight); });
  EXPECT_EQ(shot.At(origin.X + 15, origin.Y + 8), ColorToRGB(clHighlight)) << "the pressed frame";
  // A pixel inside the frame, where neither the edge nor the arrow's glyph is.
  EXPECT_EQ(shot.At(origin.X + 2, origin.Y + 2), ColorToRGB(GetLightSelectionColor())) << "the pressed face";
  // Pressed but off the arrow: drawn normal again.
  MoveTo(At(bar, 100, 8));
  shot = ShotWhen([&](const TScreenShot& s) { return s.At(origin.X + 15, origin.Y + 8) == ColorToRGB(clBtnText); });
  EXPECT_EQ(shot.At(origin.X + 15, origin.Y + 8), ColorToRGB(clBtnText));
  Release();
  // The bar is 16 pixels high, so this point is off it, and with the button up no part stays hot.
  MoveTo(At(bar, 100, 100));
  EXPECT_EQ(bar->HotPart(), sbpNone);
}

TEST_F(CxScrollBar, WithNativeStyleAndThemesOnTheThemedPainterDrawsEveryPart) {
  SetThemesEnabled(true);
  TcxScrollBar* bar = NewBar(20, 20, 232, 16);
  bar->LookAndFeel()->SetNativeStyle(true);
  bar->SetScrollParams(0, 99, 45, 10);
  TcxCustomLookAndFeelPainterClass painter = bar->LookAndFeel()->GetPainterForObjectType(tokScrollBar);
  // The expected picture below is drawn by this painter, so without it the comparison would mean
  // nothing.
  ASSERT_EQ(painter, TcxWinXPLookAndFeelPainter::Class());
  EXPECT_GE(bar->MinThumbLength(), 8);
  // The parts as the themed painter draws them at the bar's rectangles.
  TOwned<TBitmap> expected(new TBitmap);
  expected->SetSize(bar->Width(), bar->Height());
  TcxCanvas canvas(expected->Canvas());
  painter->PaintScrollBarPart(&canvas, true, bar->ThumbRect(), sbpThumbnail, cxbsNormal);
  painter->PaintScrollBarPart(&canvas, true, bar->FirstArrowRect(), sbpLineUp, cxbsNormal);
  painter->PaintScrollBarPart(&canvas, true, bar->SecondArrowRect(), sbpLineDown, cxbsNormal);
  painter->PaintScrollBarPart(&canvas, true, bar->FirstPageRect(), sbpPageUp, cxbsNormal);
  painter->PaintScrollBarPart(&canvas, true, bar->SecondPageRect(), sbpPageDown, cxbsNormal);
  const TPoint origin = At(bar, 0, 0);
  auto same = [&](const TScreenShot& s) {
    for (int y = 0; y < bar->Height(); ++y)
      for (int x = 0; x < bar->Width(); ++x)
        if (s.At(origin.X + x, origin.Y + y) != expected->Canvas()->Pixels(x, y)) return false;
    return true;
  };
  // The same comparison serves as the condition to wait for and as the check of the shot that
  // comes back.
  EXPECT_TRUE(same(ShotWhen(same)));
}

}  // namespace
