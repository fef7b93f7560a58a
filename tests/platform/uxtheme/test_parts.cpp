// Every part of every class in each of its states, drawn, measured and hit on the
// headless surface with the built-in style on: the answers of the measuring calls agree
// with the pixels the drawing leaves.
#include "platform/core/encoding.h"
#include "platform/vcl/imglist.h"
#include "theme_fixture.h"

namespace themetest {
namespace {

// Checks theme parts and states by comparing what the measuring and property calls report with the
// pixels found on the fixture's surface. The usual path is to open a class by name, ask for a
// region, size, colour or margin, draw into kRect, and read the result back through Ink, Painted,
// Px or Shows. ForEach and the loops over AllParts supply the part and state. The surface is
// shared by the drawings within a test, so code that calls a drawing function directly runs Clear
// first, while code that goes through Draw relies on it to start from an unpainted surface.
const RECT kRect(10, 8, 42, 34);  // 32 x 26, room around it on the surface

// Handles are compared with each other and not merely tested for null: different spellings of one
// class name have to lead to the same handle.
TEST_F(ThemeTest, EveryClassOpensByNameInAnyCaseAndFromAList) {
  for (const char16_t* cls : AllClasses()) {
    std::u16string name = cls;
    SCOPED_TRACE(WideToUtf8(name));
    HTHEME t = OpenThemeData(nullptr, cls);
    ASSERT_TRUE(t);
    std::u16string upper = name;
    // Only ASCII letters are shifted, so 'b' becomes 'b' - 'a' + 'A' = 'B' and any other character
    // stays as it is.
    for (char16_t& ch : upper) ch = ch >= u'a' && ch <= u'z' ? ch - u'a' + u'A' : ch;
    EXPECT_EQ(OpenThemeData(nullptr, upper.c_str()), t);
    // The first entry of the list names no class, so the search has to go on past the semicolon,
    // skip the blank and look past the "Explorer::" prefix.
    EXPECT_EQ(OpenThemeData(nullptr, (u"Nothing; Explorer::" + name).c_str()), t) << "the first class the style knows";
    EXPECT_EQ(CloseThemeData(t), S_OK);
  }
  EXPECT_FALSE(OpenThemeData(nullptr, u"Nothing"));
  EXPECT_FALSE(OpenThemeData(nullptr, u""));
  EXPECT_FALSE(OpenThemeData(nullptr, nullptr));
  // The address is not null but never came from OpenThemeData, so a mere null check in
  // CloseThemeData would not give E_HANDLE.
  EXPECT_EQ(CloseThemeData(reinterpret_cast<HTHEME>(&surf)), E_HANDLE);
}

TEST_F(ThemeTest, EachPartIsDefinedInItsStatesOnly) {
  for (const TPartCase& c : AllParts()) {
    SCOPED_TRACE(Name(c));
    HTHEME t = OpenThemeData(nullptr, c.Class);
    // State 0 counts as defined besides the numbered ones. A part with four states accepts 0 to 4
    // and refuses 5, which the next check and the drawing call at the end both try.
    for (int s = 0; s <= c.States; ++s) EXPECT_TRUE(IsThemePartDefined(t, c.Part, s)) << s;
    EXPECT_FALSE(IsThemePartDefined(t, c.Part, c.States + 1));
    EXPECT_FALSE(IsThemePartDefined(t, 0, 0)) << "part 0 is the class, not a part";
    EXPECT_FALSE(IsThemePartDefined(t, 99, 1));
    int count = 0;
    // The image count doubles as the number of states, so a state added to a part has to show up
    // in both the style and the AllParts table.
    EXPECT_EQ(GetThemeInt(t, c.Part, 1, TMT_IMAGECOUNT, &count), S_OK);
    EXPECT_EQ(count, c.States);
    RECT r = kRect;
    EXPECT_EQ(DrawThemeBackground(t, dc, c.Part, c.States + 1, &r, nullptr), E_INVALIDARG);
  }
}

TEST_F(ThemeTest, DrawingStaysInItsRectangleClipAndRegion) {
  for (const TPartCase& c : AllParts()) {
    SCOPED_TRACE(Name(c));
    HTHEME t = OpenThemeData(nullptr, c.Class);
    // Transparency is asked for state 1 only, but it is compared below with what was seen over all
    // the states together.
    const bool transparent = IsThemeBackgroundPartiallyTransparent(t, c.Part, 1);
    // Both flags gather over the states: one state that leaves a pixel free makes the part count
    // as transparent, and one state that paints is enough to show that it draws.
    bool leftSomething = false, paintedSomething = false;
    for (int s = 0; s <= c.States; ++s) {
      SCOPED_TRACE(s);
      HRGN region = nullptr;
      // The call hands over a new region that belongs to the test, hence the DeleteObject once the
      // pixels are counted.
      ASSERT_EQ(GetThemeBackgroundRegion(t, dc, c.Part, s, &kRect, &region), S_OK);
      ASSERT_EQ(Draw(t, c, s, kRect), S_OK);
      int outside = 0, outsideRegion = 0, unpainted = 0, painted = 0;
      for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
          // Right and Bottom are exclusive. Columns 10 to 41 and rows 8 to 33 are inside, which
          // makes 832 pixels.
          const bool in = x >= kRect.Left && x < kRect.Right && y >= kRect.Top && y < kRect.Bottom;
          if (Painted(x, y)) {
            ++painted;
            outside += !in;
            outsideRegion += !PtInRegion(region, x, y);
          } else {
            unpainted += in;
          }
        }
      DeleteObject(region);
      EXPECT_EQ(outside, 0) << "painted outside the rectangle";
      EXPECT_EQ(outsideRegion, 0) << "painted outside the part's region";
      // For a transparent part free pixels are expected, so they are only remembered in
      // leftSomething and judged after the last state.
      if (!transparent) {
        EXPECT_EQ(unpainted, 0) << "an opaque part leaves no pixel";
      }
      leftSomething |= unpainted > 0;
      paintedSomething |= painted > 0;

      // Clipped to the left half: nothing right of it.
      RECT clip(kRect.Left, kRect.Top, kRect.Left + kRect.Width() / 2, kRect.Bottom);
      // The clip ends at 10 + 32 / 2 = 26, so column 25 is the last that may be painted. The check
      // holds only if the ink of the unclipped drawing before it is gone.
      ASSERT_EQ(Draw(t, c, s, kRect, &clip), S_OK);
      const RECT ink = Ink();
      // A part whose ink lies wholly in the right half leaves nothing after clipping, and that is
      // accepted.
      if (ink.Right > 0) {
        EXPECT_LE(ink.Right, clip.Right);
      }
    }
    EXPECT_TRUE(paintedSomething) << "draws in some state";
    EXPECT_EQ(leftSomething, transparent) << "partially transparent exactly when some pixel shows through";
  }
}

TEST_F(ThemeTest, TheColoursTheStyleGivesAreTheColoursItDraws) {
  ForEach([&](HTHEME t, const TPartCase& c, int s) {
    // A failed ASSERT inside the callback leaves only the callback, not the test, so the walk can
    // go on with the next state.
    ASSERT_EQ(Draw(t, c, s, kRect), S_OK);
    // The -1 matters: fillType is read again after the fill check, and it must match no fill type
    // when the query for it was never made.
    int border = 0, fillType = -1;
    BOOL fills = FALSE;
    COLORREF color = 0;
    if (SUCCEEDED(GetThemeInt(t, c.Part, s, TMT_BORDERSIZE, &border))) {
      ASSERT_EQ(GetThemeColor(t, c.Part, s, TMT_BORDERCOLOR, &color), S_OK);
      EXPECT_TRUE(Shows(color, kRect)) << "the border colour";
    }
    // The order of the conditions counts. The fill type is asked only of a part that fills, and
    // the query writes fillType even when the comparison with FT_SOLID then fails, which is how
    // the gradient branch below learns of it.
    if (SUCCEEDED(GetThemeBool(t, c.Part, s, TMT_BGFILL, &fills)) && fills &&
        SUCCEEDED(GetThemeEnumValue(t, c.Part, s, TMT_FILLTYPE, &fillType)) && fillType == FT_SOLID) {
      ASSERT_EQ(GetThemeColor(t, c.Part, s, TMT_FILLCOLOR, &color), S_OK);
      EXPECT_TRUE(Shows(color, kRect)) << "the fill colour";
    }
    if (fillType == FT_VERTGRADIENT) {
      COLORREF top = 0, bottom = 0;
      // For a gradient only the presence of both end colours is checked; no pixel is compared with
      // them.
      EXPECT_EQ(GetThemeColor(t, c.Part, s, TMT_GRADIENTCOLOR1, &top), S_OK);
      EXPECT_EQ(GetThemeColor(t, c.Part, s, TMT_GRADIENTCOLOR2, &bottom), S_OK);
    }
  });
}

TEST_F(ThemeTest, SizesAndMarginsAgreeWithTheDrawing) {
  ForEach([&](HTHEME t, const TPartCase& c, int s) {
    SIZE min{}, truth{}, drawn{};
    ASSERT_EQ(GetThemePartSize(t, dc, c.Part, s, nullptr, TS_MIN, &min), S_OK);
    ASSERT_EQ(GetThemePartSize(t, dc, c.Part, s, nullptr, TS_TRUE, &truth), S_OK);
    // The drawn size depends on the rectangle, so kRect is passed here, while the minimum and true
    // sizes are asked without one.
    ASSERT_EQ(GetThemePartSize(t, dc, c.Part, s, &kRect, TS_DRAW, &drawn), S_OK);
    EXPECT_LE(min.cx, truth.cx);
    EXPECT_LE(min.cy, truth.cy);
    // A size kind outside the enumeration is refused. The variable min is passed again and
    // compared further down, so the failing call must leave it untouched.
    EXPECT_EQ(GetThemePartSize(t, dc, c.Part, s, nullptr, static_cast<THEMESIZE>(7), &min), E_INVALIDARG);
    ASSERT_EQ(Draw(t, c, s, kRect), S_OK);
    const RECT ink = Ink();
    EXPECT_LE(ink.Width(), drawn.cx) << "the drawing fits the size it is drawn at";
    EXPECT_LE(ink.Height(), drawn.cy);
    int sizing = -1;
    ASSERT_EQ(GetThemeEnumValue(t, c.Part, s, TMT_SIZINGTYPE, &sizing), S_OK);
    // A true-size part does not stretch, so its ink is held to the true size even though kRect may
    // be larger.
    if (sizing == ST_TRUESIZE) {
      EXPECT_LE(ink.Width(), truth.cx);
      EXPECT_LE(ink.Height(), truth.cy);
    }
    POINT p{};
    // The next three properties are optional. Where a part has one, it must repeat the minimum or
    // true size reported by GetThemePartSize.
    if (SUCCEEDED(GetThemePosition(t, c.Part, s, TMT_MINSIZE, &p))) {
      EXPECT_EQ(POINT(min.cx, min.cy), p);
    }
    if (SUCCEEDED(GetThemePosition(t, c.Part, s, TMT_NORMALSIZE, &p))) {
      EXPECT_EQ(POINT(truth.cx, truth.cy), p);
    }
    RECT pane{};
    if (SUCCEEDED(GetThemeRect(t, c.Part, s, TMT_DEFAULTPANESIZE, &pane))) {
      EXPECT_EQ(pane, RECT(0, 0, truth.cx, truth.cy));
    }

    // The content rectangle lies inside, its margins are the part's, the extent undoes it.
    RECT content{}, extent{};
    MARGINS m{};
    ASSERT_EQ(GetThemeBackgroundContentRect(t, dc, c.Part, s, &kRect, &content), S_OK);
    // The content rectangle just computed is the input here, so this is a round trip that must end
    // at kRect again.
    ASSERT_EQ(GetThemeBackgroundExtent(t, dc, c.Part, s, &content, &extent), S_OK);
    ASSERT_EQ(GetThemeMargins(t, dc, c.Part, s, TMT_CONTENTMARGINS, &kRect, &m), S_OK);
    EXPECT_EQ(extent, kRect);
    // With margins of 3 on all sides, for instance, the content of (10, 8, 42, 34) is (13, 11, 39,
    // 31).
    EXPECT_EQ(content, RECT(kRect.Left + m.cxLeftWidth, kRect.Top + m.cyTopHeight, kRect.Right - m.cxRightWidth,
                            kRect.Bottom - m.cyBottomHeight));
    EXPECT_GE(m.cxLeftWidth, 0);
    int border = 0;
    // The border width can be read in three ways, as an integer, as the left sizing margin and as
    // a metric, and all three must agree.
    if (SUCCEEDED(GetThemeInt(t, c.Part, s, TMT_BORDERSIZE, &border))) {
      MARGINS sizing{};
      EXPECT_EQ(GetThemeMargins(t, dc, c.Part, s, TMT_SIZINGMARGINS, nullptr, &sizing), S_OK);
      EXPECT_EQ(sizing.cxLeftWidth, border);
      int metric = 0;
      EXPECT_EQ(GetThemeMetric(t, dc, c.Part, s, TMT_BORDERSIZE, &metric), S_OK);
      EXPECT_EQ(metric, border);
    }
  });
}

TEST_F(ThemeTest, HitTestFollowsTheShape) {
  ForEach([&](HTHEME t, const TPartCase& c, int s) {
    HRGN region = nullptr;
    ASSERT_EQ(GetThemeBackgroundRegion(t, dc, c.Part, s, &kRect, &region), S_OK);
    RECT box{};
    GetRgnBox(region, &box);
    // The centre is taken from the region's box and not from kRect, because the region may cover
    // only a portion of the rectangle.
    const POINT centre(box.Left + box.Width() / 2, box.Top + box.Height() / 2);
    WORD code = 99;
    ASSERT_EQ(HitTestThemeBackground(t, dc, c.Part, s, HTTB_BACKGROUNDSEG, &kRect, nullptr, centre, &code), S_OK);
    EXPECT_TRUE(code == HTCLIENT || code == HTBORDER) << code;
    // The point (0, 0) lies left of and above kRect, which starts at (10, 8), so it misses
    // whatever shape the part has.
    ASSERT_EQ(HitTestThemeBackground(t, dc, c.Part, s, HTTB_BACKGROUNDSEG, &kRect, nullptr, POINT(0, 0), &code), S_OK);
    EXPECT_EQ(code, HTNOWHERE);
    const POINT corner(kRect.Left, kRect.Top);
    ASSERT_EQ(HitTestThemeBackground(t, dc, c.Part, s, HTTB_RESIZINGBORDER, &kRect, nullptr, corner, &code), S_OK);
    // The corner's answer depends on the shape: outside the region it is nowhere. It is expected
    // to size only when the region's box fills kRect, the state is not 0 and the part reports a
    // border size.
    if (!PtInRegion(region, corner.X, corner.Y)) {
      EXPECT_EQ(code, HTNOWHERE) << "a corner the part leaves out";
    } else if (box == kRect && s > 0) {
      int border = 0;
      if (SUCCEEDED(GetThemeInt(t, c.Part, s, TMT_BORDERSIZE, &border))) {
        EXPECT_EQ(code, HTTOPLEFT);
      }
    }
    // A region of the caller's decides instead of the shape.
    HRGN mine = CreateRectRgn(0, 0, 2, 2);
    // The region covers pixels 0 and 1 each way, so (1, 1) is inside it but outside kRect. Only
    // the caller's region can make this a hit.
    ASSERT_EQ(HitTestThemeBackground(t, dc, c.Part, s, HTTB_BACKGROUNDSEG, &kRect, mine, POINT(1, 1), &code), S_OK);
    EXPECT_NE(code, HTNOWHERE);
    DeleteObject(mine);
    DeleteObject(region);
  });
}

TEST_F(ThemeTest, CaptionsAndSizingBordersOfAWindowCaption) {
  HTHEME t = OpenThemeData(nullptr, u"Window");
  MARGINS m{};
  ASSERT_EQ(GetThemeMargins(t, dc, WP_CAPTION, CS_ACTIVE, TMT_CAPTIONMARGINS, &kRect, &m), S_OK);
  WORD code = 0;
  // The two points straddle the lower end of the caption. If the top margin were 20, the caption
  // would end at y = 28 and the points would be at 27 and 29.
  const POINT inCaption(kRect.Left + 10, kRect.Top + m.cyTopHeight - 1);
  ASSERT_EQ(HitTestThemeBackground(t, dc, WP_CAPTION, CS_ACTIVE, HTTB_CAPTION, &kRect, nullptr, inCaption, &code),
            S_OK);
  EXPECT_EQ(code, HTCAPTION);
  const POINT below(kRect.Left + 10, kRect.Top + m.cyTopHeight + 1);
  ASSERT_EQ(HitTestThemeBackground(t, dc, WP_CAPTION, CS_ACTIVE, HTTB_CAPTION, &kRect, nullptr, below, &code), S_OK);
  EXPECT_EQ(code, HTCLIENT);
  // The edit field's one-pixel border sizes where the caller allows it.
  HTHEME edit = OpenThemeData(nullptr, u"Edit");
  // Since Right and Bottom are exclusive, the last pixel inside kRect is (41, 33).
  const POINT bottomRight(kRect.Right - 1, kRect.Bottom - 1), left(kRect.Left, kRect.Top + 5);
  // The results of these three calls are not looked at, but each expected code differs from the
  // one before it, so a call that wrote nothing would be noticed.
  HitTestThemeBackground(edit, dc, EP_EDITTEXT, ETS_NORMAL, HTTB_RESIZINGBORDER, &kRect, nullptr, bottomRight, &code);
  EXPECT_EQ(code, HTBOTTOMRIGHT);
  HitTestThemeBackground(edit, dc, EP_EDITTEXT, ETS_NORMAL, HTTB_RESIZINGBORDER_RIGHT, &kRect, nullptr, left, &code);
  EXPECT_EQ(code, HTBORDER) << "the left side does not size";
  HitTestThemeBackground(edit, dc, EP_EDITTEXT, ETS_NORMAL, HTTB_RESIZINGBORDER_LEFT, &kRect, nullptr, left, &code);
  EXPECT_EQ(code, HTLEFT);
}

TEST_F(ThemeTest, EdgesInTheStylesEdgeColours) {
  for (const char16_t* cls : AllClasses()) {
    HTHEME t = OpenThemeData(nullptr, cls);
    COLORREF highlight = 0, shadow = 0, light = 0, dark = 0, fill = 0;
    // Part 0 and state 0 address the class itself, and the edge colours must be readable there for
    // each class.
    ASSERT_EQ(GetThemeColor(t, 0, 0, TMT_EDGEHIGHLIGHTCOLOR, &highlight), S_OK);
    ASSERT_EQ(GetThemeColor(t, 0, 0, TMT_EDGESHADOWCOLOR, &shadow), S_OK);
    ASSERT_EQ(GetThemeColor(t, 0, 0, TMT_EDGELIGHTCOLOR, &light), S_OK);
    ASSERT_EQ(GetThemeColor(t, 0, 0, TMT_EDGEDKSHADOWCOLOR, &dark), S_OK);
    ASSERT_EQ(GetThemeColor(t, 0, 0, TMT_EDGEFILLCOLOR, &fill), S_OK);
    // A raised inner edge on all four sides, as a footer frame asks of the edit class.
    Clear();
    RECT content{};
    ASSERT_EQ(DrawThemeEdge(t, dc, 0, 0, &kRect, BDR_RAISEDINNER, BF_RECT, &content), S_OK);
    // One ring takes one pixel from each side, which leaves (11, 9, 41, 33).
    EXPECT_EQ(content, RECT(kRect.Left + 1, kRect.Top + 1, kRect.Right - 1, kRect.Bottom - 1));
    // The samples lie five pixels along each side, clear of the corners, where two sides meet.
    EXPECT_EQ(Px(kRect.Left, kRect.Top + 5), highlight);
    EXPECT_EQ(Px(kRect.Left + 5, kRect.Top), highlight);
    EXPECT_EQ(Px(kRect.Right - 1, kRect.Top + 5), shadow);
    EXPECT_EQ(Px(kRect.Left + 5, kRect.Bottom - 1), shadow);
    EXPECT_FALSE(Painted(kRect.Left + 5, kRect.Top + 5)) << "the middle stays without BF_MIDDLE";
    // A sunken edge of two rings with its middle filled.
    Clear();
    ASSERT_EQ(DrawThemeEdge(t, dc, 0, 0, &kRect, EDGE_SUNKEN, BF_RECT | BF_MIDDLE, &content), S_OK);
    // Two rings take two pixels from each side, which leaves (12, 10, 40, 32). Sunken also swaps
    // the sides: the shadow pair is now at the left and the highlight pair at the right.
    EXPECT_EQ(content, RECT(kRect.Left + 2, kRect.Top + 2, kRect.Right - 2, kRect.Bottom - 2));
    EXPECT_EQ(Px(kRect.Left, kRect.Top + 5), shadow);
    EXPECT_EQ(Px(kRect.Left + 1, kRect.Top + 5), dark);
    EXPECT_EQ(Px(kRect.Right - 1, kRect.Top + 5), highlight);
    EXPECT_EQ(Px(kRect.Right - 2, kRect.Top + 5), light);
    EXPECT_EQ(Px(kRect.Left + 5, kRect.Top + 5), fill);
    // Only the sides asked for.
    Clear();
    ASSERT_EQ(DrawThemeEdge(t, dc, 0, 0, &kRect, BDR_RAISEDOUTER, BF_BOTTOM, &content), S_OK);
    // Only the side that was drawn shrinks the content, and the ink is the single row y = 33.
    EXPECT_EQ(content, RECT(kRect.Left, kRect.Top, kRect.Right, kRect.Bottom - 1));
    EXPECT_EQ(Ink(), RECT(kRect.Left, kRect.Bottom - 1, kRect.Right, kRect.Bottom));
    EXPECT_EQ(DrawThemeEdge(t, dc, 0, 0, &kRect, BDR_RAISEDOUTER, BF_DIAGONAL_ENDTOPRIGHT, &content), E_NOTIMPL);
  }
  // The edges of a part in a state are drawn as well.
  HTHEME edit = OpenThemeData(nullptr, u"Edit");
  RECT content{};
  EXPECT_EQ(DrawThemeEdge(edit, dc, EP_EDITTEXT, ETS_DISABLED, &kRect, EDGE_ETCHED, BF_RECT, &content), S_OK);
  // The edit class has no part 9, so the part is checked even though an edge's look comes from its
  // flags.
  EXPECT_EQ(DrawThemeEdge(edit, dc, 9, 1, &kRect, EDGE_ETCHED, BF_RECT, &content), E_INVALIDARG);
}

TEST_F(ThemeTest, TextInThePartsTextColourAndTheDCsFont) {
  // The negative height asks for a character height of 20 instead of a cell height. The old font
  // is kept because a font has to be selected out of the DC before it is deleted.
  HFONT font = CreateFontA(-20, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "Arial");
  HGDIOBJ old = SelectObject(dc, font);
  const RECT wide(2, 2, W - 2, H - 2);
  ForEach([&](HTHEME t, const TPartCase& c, int s) {
    COLORREF color = 0;
    ASSERT_EQ(GetThemeColor(t, c.Part, s, TMT_TEXTCOLOR, &color), S_OK);
    Clear();
    ASSERT_EQ(DrawThemeText(t, dc, c.Part, s, u"IM", -1, DT_SINGLELINE | DT_LEFT | DT_TOP, 0, &wide), S_OK);
    EXPECT_TRUE(Shows(color, wide)) << "the text colour";
    EXPECT_FALSE(Painted(0, 0)) << "no background behind the text";
  });
  HTHEME t = OpenThemeData(nullptr, u"Button");
  Clear();
  // The count of 2 cuts the string to "IM", and DTT_GRAYED replaces the part's own text colour
  // with the system's grey.
  ASSERT_EQ(DrawThemeText(t, dc, BP_PUSHBUTTON, PBS_NORMAL, u"IMW", 2, DT_SINGLELINE, DTT_GRAYED, &wide), S_OK);
  EXPECT_TRUE(Shows(GetSysColor(COLOR_GRAYTEXT), wide)) << "greyed";
  const RECT greyInk = Ink();
  // The extent is the text's in the DC's font, and the metrics are the DC's.
  RECT extent{}, calc(0, 0, 0, 0);
  ASSERT_EQ(GetThemeTextExtent(t, dc, BP_PUSHBUTTON, PBS_NORMAL, u"IMW", 2, DT_SINGLELINE, nullptr, &extent), S_OK);
  // DT_CALCRECT measures without drawing, so it gives the plain GDI answer that the theme's extent
  // must match.
  DrawTextW(dc, u"IMW", 2, &calc, DT_SINGLELINE | DT_CALCRECT);
  EXPECT_EQ(extent, calc);
  EXPECT_GE(extent.Width(), greyInk.Width()) << "two characters drawn of three";
  TEXTMETRICW theme{}, plain{};
  ASSERT_EQ(GetThemeTextMetrics(t, dc, BP_PUSHBUTTON, PBS_NORMAL, &theme), S_OK);
  GetTextMetricsW(dc, &plain);
  EXPECT_EQ(theme.tmHeight, plain.tmHeight);
  EXPECT_EQ(theme.tmAveCharWidth, plain.tmAveCharWidth);
  SelectObject(dc, old);
  DeleteObject(font);
}

TEST_F(ThemeTest, IconsOfAnImageListAtTheRectanglesCorner) {
  HIMAGELIST list = ImageList_Create(8, 8, ILC_COLOR32, 1, 1);
  HDC screen = GetDC(nullptr);
  // The bitmap is made from the screen DC because a fresh memory DC holds a monochrome bitmap, and
  // one compatible with that could not keep the red.
  HBITMAP bmp = CreateCompatibleBitmap(screen, 8, 8);
  ReleaseDC(nullptr, screen);
  HDC mem = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(mem, bmp);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  RECT all(0, 0, 8, 8);
  FillRect(mem, &all, red);
  // The bitmap has to be out of the memory DC before the image list can read it.
  SelectObject(mem, old);
  DeleteDC(mem);
  ASSERT_EQ(ImageList_Add(list, bmp, nullptr), 0);
  ForEach([&](HTHEME t, const TPartCase& c, int s) {
    Clear();
    ASSERT_EQ(DrawThemeIcon(t, dc, c.Part, s, &kRect, list, 0), S_OK);
    // The icon keeps its 8 x 8 size and is neither centred nor stretched: it covers (10, 8, 18,
    // 16) of the 32 x 26 rectangle.
    EXPECT_EQ(Ink(), RECT(kRect.Left, kRect.Top, kRect.Left + 8, kRect.Top + 8));
    EXPECT_EQ(Px(kRect.Left + 3, kRect.Top + 3), RGB(255, 0, 0));
  });
  HTHEME t = OpenThemeData(nullptr, u"ListView");
  EXPECT_EQ(DrawThemeIcon(t, dc, LVP_LISTITEM, LIS_NORMAL, &kRect, nullptr, 0), E_POINTER);
  EXPECT_EQ(DrawThemeIcon(t, dc, LVP_LISTITEM, LIS_NORMAL, &kRect, list, 5), E_INVALIDARG) << "no such image";
  DeleteObject(red);
  DeleteObject(bmp);
  ImageList_Destroy(list);
}

TEST_F(ThemeTest, ArrowsPointTheWayTheirPartSays) {
  // Before, the drop-down button's arrow pointed up and the spin's up button's down.
  struct {
    const char16_t* Class;
    int Part, State;
    char Dir;  // the way the arrow points: its base is on the other side
  } cases[] = {{u"ComboBox", CP_DROPDOWNBUTTON, CBXS_NORMAL, 'D'},
               {u"Spin", SPNP_UP, UPS_HOT, 'U'},
               {u"Spin", SPNP_DOWN, DNS_PRESSED, 'D'},
               {u"Spin", SPNP_UPHORZ, UPHZS_NORMAL, 'R'},
               {u"Spin", SPNP_DOWNHORZ, DNHZS_NORMAL, 'L'},
               {u"Page", PGRP_UP, UPS_NORMAL, 'U'},
               {u"ScrollBar", SBP_ARROWBTN, ABS_UPNORMAL, 'U'},
               {u"ScrollBar", SBP_ARROWBTN, ABS_DOWNHOT, 'D'},
               {u"ScrollBar", SBP_ARROWBTN, ABS_LEFTPRESSED, 'L'},
               {u"ScrollBar", SBP_ARROWBTN, ABS_RIGHTNORMAL, 'R'}};
  const RECT r(10, 10, 27, 27);
  // The widest line of the glyph across the arrow's way: its base.
  auto base = [&](COLORREF glyph, bool vertical) {
    int best = -1, widest = 0;
    // Lines are rows for an up or down arrow and columns for a left or right one; the inner loop
    // counts the glyph's pixels in each.
    for (int i = 0; i < (vertical ? r.Height() : r.Width()); ++i) {
      int w = 0;
      for (int j = 0; j < (vertical ? r.Width() : r.Height()); ++j)
        w += vertical ? Px(r.Left + j, r.Top + i) == glyph : Px(r.Left + i, r.Top + j) == glyph;
      // The strict comparison keeps the first of equally wide lines. An up arrow with widths 1, 3,
      // 5, 7 on rows 6 to 9 gives 9, which is not less than 8; a down arrow with 7, 5, 3, 1 on
      // rows 7 to 10 gives 7, which is.
      if (w > widest) widest = w, best = i;
    }
    return best;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(WideToUtf8(c.Class) + " " + std::to_string(c.Part) + "/" + std::to_string(c.State));
    HTHEME t = OpenThemeData(nullptr, c.Class);
    COLORREF glyph = 0;
    // The glyph's colour comes from the style, so the arrow can be told apart from the button's
    // border and fill.
    ASSERT_EQ(GetThemeColor(t, c.Part, c.State, TMT_GLYPHTEXTCOLOR, &glyph), S_OK);
    Clear();
    ASSERT_EQ(DrawThemeBackground(t, dc, c.Part, c.State, &r, nullptr), S_OK);
    const bool vertical = c.Dir == 'U' || c.Dir == 'D';
    const int at = base(glyph, vertical), middle = (vertical ? r.Height() : r.Width()) / 2;
    if (c.Dir == 'U' || c.Dir == 'L') {
      EXPECT_GE(at, middle) << "the base below (right of) the tip";
    } else EXPECT_LT(at, middle) << "the base above (left of) the tip";
  }
}

}  // namespace
}  // namespace themetest
