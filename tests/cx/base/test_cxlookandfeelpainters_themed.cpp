// The themed painter: the theme's parts where themes are on, the standard look where not.
#include "cx/base/dxThemeManager.h"
#include "cx/base/dxUxTheme.h"
#include "tests/cx/base/painter_board.h"

#include <functional>

namespace {

using namespace painters;

// A class reference, not an object; the painter's methods are called through it, so it can be set
// here, before a test starts the units.
const TcxCustomLookAndFeelPainterClass kXP = TcxWinXPLookAndFeelPainter::Class();

using Drawing = std::function<void(TcxCustomLookAndFeelPainterClass, TcxCanvas*, const TRect&)>;

// Compares two boards pixel by pixel. Both must have the same size, as only the first is asked for
// it. The first difference ends the helper and leaves the calling test running, so the other cases
// of a table are still tried.
void ExpectSamePicture(const Board& a, const Board& b) {
  // A painter may leave a clip region on the canvas; it is dropped from both boards so that it has
  // no bearing on how the pixels are read back.
  SelectClipRgn(a->Handle(), nullptr);
  SelectClipRgn(b->Handle(), nullptr);
  const int w = a.bitmap->Width(), h = a.bitmap->Height();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) ASSERT_EQ(a.At(x, y), b.At(x, y)) << x << "," << y;
}

class Themed : public PaintedStarted {};

// ---------------------------------------------------------------------------------
// Themes off

TEST_F(Themed, WithoutThemesItDrawsAsTheStandardLook) {
  // Themes have to be off from the start here: each case below has a themed form that would differ
  // from the standard look.
  Start(false);
  const struct {
    const char* name;
    // Takes the painter as an argument, so one entry runs with the same canvas size, rectangle,
    // state and colours for both looks, and any difference comes from the painter alone.
    Drawing draw;
  } cases[] = {
      {"button", [](auto p, auto c, auto& r) { p->PaintButton(c, r, "Ok", cxbsHot, true, clDefault, clDefault); }},
      {"pressed button",
       [](auto p, auto c, auto& r) { p->PaintButton(c, r, "", cxbsPressed, true, clDefault, clDefault); }},
      {"plain button", [](auto p, auto c, auto& r) { p->PaintPlainButton(c, r, cxbsDisabled); }},
      {"check box", [](auto p, auto c, auto& r) { p->PaintCheckBox(c, r, cxbsHot, true); }},
      {"arrow button", [](auto p, auto c, auto& r) { p->PaintArrowButton(c, r, cxbsPressed, adLeft, true); }},
      {"thumb", [](auto p, auto c, auto& r) { p->PaintScrollBarPart(c, false, r, sbpThumbnail, cxbsNormal); }},
      {"scroll arrow", [](auto p, auto c, auto& r) { p->PaintScrollBarPart(c, true, r, sbpLineDown, cxbsPressed); }},
      {"page", [](auto p, auto c, auto& r) { p->PaintScrollBarPart(c, false, r, sbpPageUp, cxbsNormal); }},
      {"header",
       [](auto p, auto c, auto& r) {
         p->PaintHeader(c, r, r, TcxNeighbors{bLeft}, cxBordersAll, cxbsPressed, taLeftJustify, vaTop, false, false, "",
                        nullptr, clBlack, clRed, nullptr, true);
       }},
      {"footer cell",
       [](auto p, auto c, auto& r) {
         p->PaintFooterCell(c, r, taLeftJustify, vaTop, false, "", nullptr, clBlack, clRed, nullptr);
       }},
      {"footer frame", [](auto p, auto c, auto& r) { p->PaintFooterFrame(c, r); }},
      {"control border", [](auto p, auto c, auto& r) { p->PaintControlBorder(c, r); }},
      {"expand box", [](auto p, auto c, auto& r) { p->PaintExpandBox(c, r, clDefault, false); }},
      {"group expand box", [](auto p, auto c, auto& r) { p->PaintGroupExpandBox(c, r, true, cxbsHot); }},
      {"filter drop-down", [](auto p, auto c, auto& r) { p->PaintFilterDropDownButton(c, r, cxbsNormal, true); }},
      {"filter close", [](auto p, auto c, auto& r) { p->PaintFilterCloseButton(c, r, cxbsPressed); }},
      {"plus button", [](auto p, auto c, auto& r) { p->PaintPlusButton(c, r, cxbsDisabled); }},
      {"tabs base", [](auto p, auto c, auto& r) { p->PaintTabsBase(c, r, cxBordersAll, false); }},
      {"tab frame", [](auto p, auto c, auto& r) { p->PaintTabFrame(c, r, bTop, cxBordersAll, false); }},
      {"radio button",
       [](auto p, auto c, auto& r) { p->PaintRadioButton(c, r.Left, r.Top, cxbsHot, true, false, clDefault, false); }},
      {"header section inverted", [](auto p, auto c, auto& r) { p->InvertHeaderArea(c, r); }},
  };
  // Leaves a margin of 2 pixels on each side of the 24 x 22 board, so that a painter drawing
  // outside its rectangle is caught by the comparison too.
  const TRect r(2, 2, 22, 20);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Fresh boards for each case keep one drawing from covering the faults of the next.
    Board themed(24, 22), standard(24, 22);
    c.draw(kXP, themed.get(), r);
    c.draw(kStd, standard.get(), r);
    ExpectSamePicture(themed, standard);
  }
}

TEST_F(Themed, WithoutThemesItMeasuresAsTheStandardLookBarTheValuesOfItsOwn) {
  Start(false);
  EXPECT_EQ(kXP->GetStyleNumber(), 3);
  EXPECT_EQ(kXP->GetControlBorderWidth(), 2);
  EXPECT_EQ(kXP->GetExpandBoxSize(), 12);
  EXPECT_EQ(kXP->GetSmallExpandBoxSize(), 9);
  EXPECT_EQ(kXP->GetGroupExpandBoxSize(), 15);
  // Runs through the button states by number, from cxbsDefault to cxbsDisabled; a state added
  // outside these two would not be covered.
  for (int s = cxbsDefault; s <= cxbsDisabled; ++s)
    EXPECT_EQ(kXP->GetButtonFrameWidth(static_cast<TcxButtonState>(s)), 2) << "the normal state's, whatever the state";
  EXPECT_EQ(kXP->GetCheckBoxFrameWidth(), 2);
  EXPECT_EQ(kXP->GetHeaderFrameWidth(), 1);
  EXPECT_EQ(kXP->GetSectionFrameWidth(cxbsNormal), 1);
  EXPECT_EQ(kXP->GetSectionFrameWidth(cxbsPressed), 1);
  EXPECT_EQ(kXP->GetFooterCellFrameWidth(), 1);
  // These sizes are the fallback values; with themes on the same calls answer from the theme, here
  // 17 x 17 instead of 16 x 14.
  EXPECT_EQ(kXP->GetFilterButtonExtent(), (TSize{16, 14}));
  EXPECT_EQ(kXP->GetFilterActivateButtonExtent(), (TSize{13, 13}));
  EXPECT_EQ(kXP->GetButtonSize127(), (TSize{15, 15}));
  EXPECT_EQ(kXP->GetButtonSize128(), (TSize{16, 14}));
  EXPECT_EQ(kXP->QueryValue136(), 0);
  EXPECT_EQ(kXP->GetSortMarkSize(), (TSize{7, 8}));
  EXPECT_EQ(kXP->GetButtonCaptionIndent(), 2);
  EXPECT_EQ(kXP->GetPressedCaptionShift(), 0);
  EXPECT_TRUE(kXP->TracksHotButtons());
  EXPECT_TRUE(kXP->TracksHotHeaders());
  EXPECT_FALSE(kXP->PaintsExpandBoxFirst());
  EXPECT_FALSE(kXP->QueryFlag98());
  EXPECT_FALSE(kXP->QueryFlag112());
  EXPECT_EQ(kXP->DefaultMarkColor(), clNavy);
  EXPECT_EQ(kXP->DefaultColor44(), 0x00D5FFFF);
  // The painter answers with a resolved colour and not with the system colour's constant, so the
  // expected side goes through ColorToRGB as well.
  EXPECT_EQ(kXP->GetButtonFaceColor(cxbsHot), ColorToRGB(clBtnFace));
  EXPECT_EQ(kXP->GetButtonGlyphColor(cxbsDisabled), ColorToRGB(clBtnShadow));
  // The focus rectangle lies 4 pixels in on each side: 20 - 4 = 16. With themes on the same button
  // gives 3.
  EXPECT_EQ(kXP->GetButtonFocusBounds(TRect(0, 0, 20, 20)), TRect(4, 4, 16, 16));
}

// Before, these three read a theme that was not open; now they answer as the standard look.
TEST_F(Themed, WithoutThemesTheOperationsWithoutAClassicFormAnswerAsTheStandardLook) {
  Start(false);
  EXPECT_EQ(kXP->DefaultColor42(), kStd->DefaultColor42());
  // The TRect carries four widths, left, top, right and bottom, not a position; as a rectangle it
  // would be empty.
  EXPECT_EQ(kXP->GetButtonGroupFrameWidths(3, 1), TRect(2, 2, 2, 2));
  Board themed(20, 20), standard(20, 20);
  // Pressed, checked and focused at once, with a background of its own, so that the fallback has
  // to hand on each of these arguments and not only the position.
  kXP->PaintRadioButton(themed.get(), 2, 2, cxbsPressed, true, true, clRed, false);
  kStd->PaintRadioButton(standard.get(), 2, 2, cxbsPressed, true, true, clRed, false);
  ExpectSamePicture(themed, standard);
  // The image starts at (2, 2), and its corner lies outside the circle, so this pixel shows the
  // background passed in and proves that it was filled.
  EXPECT_TRUE(themed.Is(2, 2, clRed)) << "the radio image on its background";
}

TEST_F(Themed, TheLooksOwnValuesDifferFromTheStandardOnes) {
  Start(false);
  // The sort mark is the ultra-flat look's; the framed box takes the fill colour as its frame.
  Board mark(16, 16), ultra(16, 16);
  kXP->PaintSortMark(mark.get(), TRect(0, 0, 16, 16), true);
  kUltra->PaintSortMark(ultra.get(), TRect(0, 0, 16, 16), true);
  ExpectSamePicture(mark, ultra);
  Board box(11, 11);
  // Of the two colours only the last, clRed, is looked for, on the frame. Pixel (1, 1) keeps the
  // board's colour, so the inside is not filled, and (5, 5) is the middle of the 11 pixels, where
  // the mark lies.
  kXP->PaintFramedBox(box.get(), TRect(0, 0, 11, 11), false, clBlue, clRed);
  ExpectPixels(box, {{0, 5, clRed}, {1, 1, kBack}, {5, 5, clBtnText}});
  // A section's frame is as wide as a header's: its content covers the inner edge.
  Board section(20, 20);
  // With a frame of 1 the content takes columns 1 to 18, so the fill colour is expected right
  // beside the outer edges at 0 and 19.
  kXP->PaintHeaderSection(section.get(), TRect(0, 0, 20, 20), TRect(0, 0, 20, 20), {}, cxBordersAll, cxbsNormal,
                          taLeftJustify, vaTop, false, false, "", nullptr, clBlack, clRed);
  ExpectPixels(section, {{0, 10, clBtnHighlight}, {1, 10, clRed}, {19, 10, cl3DDkShadow}, {18, 10, clRed}});
  // A default button keeps the normal frame width: its face covers the inner edge.
  Board button(20, 20);
  kXP->PaintButton(button.get(), TRect(0, 0, 20, 20), "", cxbsDefault, true, clDefault, clDefault);
  ExpectPixels(button, {{0, 10, clBlack}, {1, 10, clBtnHighlight}, {2, 10, clBtnFace}});
}

// ---------------------------------------------------------------------------------
// Themes on

struct ThemePart {
  // The kind selects the theme handle; part and state go to the drawing call as they are. State 0
  // is used for a part that is drawn without regard to the button's state.
  TdxThemedObjectKind kind;
  int part, state;
  TRect rect;
};

TEST_F(Themed, WithThemesOnItDrawsTheThemesParts) {
  Start(true);
  // Ends the test if themes did not come on: the expected pictures are drawn straight from the
  // theme's handles and would mean nothing without them.
  ASSERT_TRUE(ThemesAvailableForTypes({}));
  const TRect r(2, 2, 22, 20);
  const struct {
    const char* name;
    Drawing draw;
    // Drawn in this order, later ones over earlier ones. The states follow from the case: for a
    // push button normal is 1, hot 2, pressed 3, disabled 4 and default 5. A checked box or radio
    // button adds 4, so hot gives 6 and pressed 7, and a default box counts as normal, 4 + 1 = 5.
    // Arrows use direction * 4 + state: down is 1 and left is 2, so a hot left arrow is 2 * 4 + 2
    // = 10.
    std::vector<ThemePart> parts;
  } cases[] = {
      {"normal button",
       [](auto p, auto c, auto& r) { p->PaintButton(c, r, "", cxbsNormal, true, clDefault, clDefault); },
       {{tokButton, 1, 1, r}}},
      {"hot button",
       [](auto p, auto c, auto& r) { p->PaintButton(c, r, "", cxbsHot, false, clRed, clRed); },
       {{tokButton, 1, 2, r}}},
      {"default button",
       [](auto p, auto c, auto& r) { p->PaintButton(c, r, "", cxbsDefault, true, clDefault, clDefault); },
       {{tokButton, 1, 5, r}}},
      {"pressed plain button",
       [](auto p, auto c, auto& r) { p->PaintPlainButton(c, r, cxbsPressed); },
       {{tokButton, 1, 3, r}}},
      {"disabled button",
       [](auto p, auto c, auto& r) { p->PaintPlainButton(c, r, cxbsDisabled); },
       {{tokButton, 1, 4, r}}},
      {"checked hot check box",
       [](auto p, auto c, auto& r) { p->PaintCheckBox(c, r, cxbsHot, true); },
       {{tokButton, 3, 6, r}}},
      {"disabled check box",
       [](auto p, auto c, auto& r) { p->PaintCheckBox(c, r, cxbsDisabled, false); },
       {{tokButton, 3, 4, r}}},
      {"checked default check box",
       [](auto p, auto c, auto& r) { p->PaintCheckBox(c, r, cxbsDefault, true); },
       {{tokButton, 3, 5, r}}},
      {"radio button",
       [](auto p, auto c, auto& r) { p->PaintRadioButton(c, r.Left, r.Top, cxbsPressed, true, false, clRed, false); },
       {{tokButton, 2, 7, TRect(2, 2, 15, 15)}}},
      {"left arrow, hot",
       [](auto p, auto c, auto& r) { p->PaintArrowButton(c, r, cxbsHot, adLeft, false); },
       {{tokScrollBar, 1, 2 * 4 + 2, r}}},
      {"scroll arrow down, pressed",
       [](auto p, auto c, auto& r) { p->PaintScrollBarPart(c, false, r, sbpLineDown, cxbsPressed); },
       {{tokScrollBar, 1, 1 * 4 + 3, r}}},
      {"horizontal thumb, hot",
       [](auto p, auto c, auto& r) { p->PaintScrollBarPart(c, true, r, sbpThumbnail, cxbsHot); },
       {{tokScrollBar, 2, 2, r}, {tokScrollBar, 8, 0, r}}},
      {"vertical page before, pressed",
       [](auto p, auto c, auto& r) { p->PaintScrollBarPart(c, false, r, sbpPageUp, cxbsPressed); },
       {{tokScrollBar, 6, 3, r}}},
      {"horizontal page after",
       [](auto p, auto c, auto& r) { p->PaintScrollBarPart(c, true, r, sbpPageDown, cxbsNormal); },
       {{tokScrollBar, 5, 1, r}}},
      {"disabled header",
       [](auto p, auto c, auto& r) {
         // A disabled header is drawn in state 1, not 4 as a disabled push button would be; the
         // pressed one below takes state 3.
         p->PaintHeader(c, r, r, {}, cxBordersAll, cxbsDisabled, taLeftJustify, vaTop, false, false, "", nullptr,
                        clBlack, clRed, nullptr, false);
       },
       {{tokHeader, 1, 1, r}}},
      {"pressed header",
       [](auto p, auto c, auto& r) {
         p->PaintHeader(c, r, r, {}, cxBordersAll, cxbsPressed, taLeftJustify, vaTop, false, false, "", nullptr,
                        clBlack, clRed, nullptr, false);
       },
       {{tokHeader, 1, 3, r}}},
      {"footer cell",
       [](auto p, auto c, auto& r) {
         // The footer cell borrows the track bar's part 1 and does not use the header's theme, and
         // its state is 1.
         p->PaintFooterCell(c, r, taLeftJustify, vaTop, false, "", nullptr, clBlack, clRed, nullptr);
       },
       {{tokTrackBar, 1, 1, r}}},
      {"filter drop-down, pressed",
       [](auto p, auto c, auto& r) { p->PaintFilterDropDownButton(c, r, cxbsPressed, true); },
       {{tokComboBox, 1, 3, r}}},
      {"filter close, hot",
       [](auto p, auto c, auto& r) { p->PaintFilterCloseButton(c, r, cxbsHot); },
       {{tokWindow, 19, 2, r}}},
      {"expand box", [](auto p, auto c, auto& r) { p->PaintExpandBox(c, r, clRed, true); }, {{tokTreeView, 2, 2, r}}},
      {"framed box",
       [](auto p, auto c, auto& r) { p->PaintFramedBox(c, r, false, clRed, clBlue); },
       {{tokTreeView, 2, 1, r}}},
      {"group expand box, expanded and hot",
       [](auto p, auto c, auto& r) { p->PaintGroupExpandBox(c, r, true, cxbsHot); },
       {{tokExplorerBar, 6, 2, r}}},
      {"group expand box, collapsed and disabled",
       [](auto p, auto c, auto& r) { p->PaintGroupExpandBox(c, r, false, cxbsDisabled); },
       {{tokExplorerBar, 7, 1, r}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Board themed(24, 22), expected(24, 22);
    c.draw(kXP, themed.get(), r);
    // Builds the expected picture by calling the theme directly. The hot thumb needs two rounds:
    // part 2 in the hot state first, then part 8 on top of it.
    for (const ThemePart& p : c.parts)
      ThemeDrawBackground(GetThemeHandle(p.kind), expected->Handle(), p.part, p.state, &p.rect, nullptr);
    ExpectSamePicture(themed, expected);
    // Two empty boards would also be equal, so a painter and a theme that both drew nothing would
    // pass the comparison alone.
    EXPECT_TRUE(themed.Any(TRect(0, 0, 24, 22), [](TColor c) { return c != kBack; })) << "something was drawn";
  }
}

TEST_F(Themed, WithThemesOnTheBorderIsTheListsFrameAndTheFooterATrackBarEdge) {
  Start(true);
  const RECT r(0, 0, 20, 20);
  Board border(20, 20), expected(20, 20);
  kXP->PaintControlBorder(border.get(), r);
  ThemeDrawBackground(GetThemeHandle(tokListView), expected->Handle(), 5, 0, &r, nullptr);
  // Only the top row and the right column are compared. The painter leaves the inside untouched,
  // while the theme call draws the complete part, so the boards need not agree further in.
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(border.At(i, 0), expected.At(i, 0)) << i;
    EXPECT_EQ(border.At(19, i), expected.At(19, i)) << i;
  }
  EXPECT_TRUE(border.Is(10, 10, kBack)) << "the inside is left alone";

  Board footer(20, 20), edge(20, 20);
  kXP->PaintFooterFrame(footer.get(), r);
  // The footer frame is an edge and not a background part: it is drawn through the edit theme's
  // handle with part and state 0, and BF_RECT asks for all four sides.
  ThemeDrawEdge(GetThemeHandle(tokEdit), edge->Handle(), 0, 0, &r, BDR_RAISEDINNER, BF_RECT, nullptr);
  ExpectSamePicture(footer, edge);
}

TEST_F(Themed, WithThemesOnItMeasuresTheThemesParts) {
  Start(true);
  // The built-in style: push buttons with content insets of 3 (partly transparent), header
  // items 3 on the left and 2 at the top, track bars 1, tree glyphs 9 x 9, explorer-bar group buttons 17 x 17,
  // small close buttons and header pins 13 x 13, check boxes 13 x 13.
  EXPECT_EQ(kXP->GetControlBorderWidth(), 1);
  // The frame width is the content inset of 3, and the default button has the same one, so a
  // button's content does not move when it becomes the default.
  EXPECT_EQ(kXP->GetButtonFrameWidth(cxbsNormal), 3);
  EXPECT_EQ(kXP->GetButtonFrameWidth(cxbsDefault), 3);
  // Four widths again, not a rectangle: 2 on the left and top, 4 on the right and bottom.
  EXPECT_EQ(kXP->GetButtonGroupFrameWidths(2, 0), TRect(2, 2, 4, 4));
  // The focus rectangle follows the content inset: 0 + 3 = 3 and 20 - 3 = 17.
  EXPECT_EQ(kXP->GetButtonFocusBounds(TRect(0, 0, 20, 20)), TRect(3, 3, 17, 17));
  EXPECT_EQ(kXP->GetExpandBoxSize(), 9);
  EXPECT_EQ(kXP->GetSmallExpandBoxSize(), 9);
  EXPECT_EQ(kXP->GetGroupExpandBoxSize(), 17);
  EXPECT_EQ(kXP->GetCheckBoxFrameWidth(), 0);
  // The header item has unequal insets, 3 and 2, but the method returns one width for all sides:
  // the 2.
  EXPECT_EQ(kXP->GetHeaderFrameWidth(), 2);
  EXPECT_EQ(kXP->GetSectionFrameWidth(cxbsPressed), 2);
  // Uses that single width on each side, 20 - 2 = 18, so the left side is 2 in as well and not 3.
  EXPECT_EQ(kXP->GetSectionContentBounds(TRect(0, 0, 20, 20), cxbsNormal), TRect(2, 2, 18, 18));
  EXPECT_EQ(kXP->GetFooterCellFrameWidth(), 1);
  // The drop-down's extent is now the size of the group button, 17 x 17, and the two sizes below
  // are those of the 13 x 13 parts.
  EXPECT_EQ(kXP->GetFilterButtonExtent(), (TSize{17, 17}));
  EXPECT_EQ(kXP->GetFilterActivateButtonExtent(), (TSize{13, 13}));
  EXPECT_EQ(kXP->GetButtonSize128(), (TSize{13, 13}));
  EXPECT_EQ(kXP->QueryValue136(), 1);
  EXPECT_EQ(kXP->QueryValue137(), 1);
  // The push button's text colour; no theme gives colour 204, so the face stays the
  // standard one.
  EXPECT_EQ(kXP->GetButtonGlyphColor(cxbsNormal), ColorToRGB(clBtnText));
  EXPECT_EQ(kXP->GetButtonFaceColor(cxbsNormal), ColorToRGB(clBtnFace));
  // The colour is asked from the theme and not written as a number, so the check does not depend
  // on the style's palette.
  COLORREF border = 0;
  ThemeGetColor(GetThemeHandle(tokComboBox), 1, 1, TMT_BORDERCOLOR, &border);
  EXPECT_EQ(kXP->DefaultColor42(), static_cast<TColor>(border));
  // The middle of the 17 x 17 button is a hit. Its corner is inside the rectangle as well, so only
  // a test against the part's shape, and not against its bounds, can refuse it.
  EXPECT_TRUE(kXP->HitTestGroupExpandBox(TRect(0, 0, 17, 17), TPoint(8, 8)));
  EXPECT_FALSE(kXP->HitTestGroupExpandBox(TRect(0, 0, 17, 17), TPoint(0, 0))) << "outside the round button";
}

TEST_F(Themed, IndicatorCellsStayFlatUnderThemes) {
  Start(true);
  Board themed(20, 20), flat(20, 20);
  kXP->PaintIndicatorCell(themed.get(), TRect(0, 0, 20, 20), ikEdit, clRed, nullptr);
  // The flat look is the measure here, unlike the fallback cases, which are held against the
  // standard look. The cell therefore has no theme part even while themes are on.
  kFlat->PaintIndicatorCell(flat.get(), TRect(0, 0, 20, 20), ikEdit, clRed, nullptr);
  ExpectSamePicture(themed, flat);
}

TEST_F(Themed, ThemesSwitchedOffUnderItFallBackToTheStandardLook) {
  Start(true);
  // Asked once while themes are on, so that a width or theme handle kept from this moment would
  // show up as a wrong answer after the switch.
  EXPECT_EQ(kXP->GetControlBorderWidth(), 1);
  SetThemesEnabled(false);  // every top-level window, the theme receiver too, hears the change
  // Without the theme the painter returns to its own fallback values: the border goes from 1 to 2
  // and the expand box from 9 to 12.
  EXPECT_EQ(kXP->GetControlBorderWidth(), 2);
  EXPECT_EQ(kXP->GetExpandBoxSize(), 12);
  Board themed(20, 20), standard(20, 20);
  // Drawing has to fall back as measuring does; the hot state is used because with themes on it
  // has a part state of its own.
  kXP->PaintButton(themed.get(), TRect(0, 0, 20, 20), "", cxbsHot, true, clDefault, clDefault);
  kStd->PaintButton(standard.get(), TRect(0, 0, 20, 20), "", cxbsHot, true, clDefault, clDefault);
  ExpectSamePicture(themed, standard);
}

TEST_F(Themed, ThemedTextIsDrawnInThePartsTextColour) {
  Start(true);
  Board b(60, 24);
  kXP->PaintButton(b.get(), TRect(0, 0, 60, 24), "Ok", cxbsNormal, true, clRed, clRed);
  // The search stays 4 pixels inside the button, beyond the frame of 3, so that dark frame pixels
  // are not taken for text.
  EXPECT_TRUE(b.Any(TRect(4, 4, 56, 20), [](TColor c) { return testsupport::Luma(c) < 600; }))
      << "the theme's button text, not the colours given";
  Board empty(60, 24), plain(60, 24);
  // With no caption the button is just its theme part. The red passed for both colours must leave
  // no trace, or the picture would differ from the plain button, which is given no colours.
  kXP->PaintButton(empty.get(), TRect(0, 0, 60, 24), "", cxbsNormal, true, clRed, clRed);
  kXP->PaintPlainButton(plain.get(), TRect(0, 0, 60, 24), cxbsNormal);
  ExpectSamePicture(empty, plain);
}

TEST_F(Themed, WithThemesOnTabsPanesPinsPlusButtonsAndSplitters) {
  Start(true);
  // One handle serves the tab and the pane below, which works only because themes stay on for the
  // whole test.
  HTHEME tab = GetThemeHandle(tokTab);
  // A horizontal tab drawing no left or right side reaches 2 pixels past both ends; a tab
  // that is not selected loses its bottom row to the clip.
  const RECT bounds(10, 2, 40, 20), part(8, 2, 42, 20), clip(10, 2, 40, 19);
  Board t(50, 22), expected(50, 22);
  // Only the top border is asked for, which is what makes the tab reach out at both ends, and the
  // tab is passed as not selected, which costs it the bottom row.
  kXP->PaintTab(t.get(), bounds, TcxBorders{bTop}, "", cxbsNormal, false, nullptr, clBlack, 0);
  ThemeDrawBackground(tab, expected->Handle(), 1, 1, &part, &clip);
  ExpectSamePicture(t, expected);

  // The pane behind a row of tabs reaches past the bounds by the difference of its right and
  // left insets (2 and 1) and 10 below, so that its far edges stay out of sight.
  const RECT paneBounds(0, 0, 50, 22), paneRect(0, 0, 51, 32);
  Board pane(50, 22), paneExpected(50, 22);
  kXP->PaintTabsBase(pane.get(), paneBounds, cxBordersAll, false);
  ThemeDrawBackground(tab, paneExpected->Handle(), 9, 0, &paneRect, &paneBounds);
  ExpectSamePicture(pane, paneExpected);
  EXPECT_NE(pane.At(0, 10), pane.At(49, 10)) << "an edge on the left, none on the right";
  Board noTab(50, 22);
  // Under the theme this call must draw nothing at all; without themes the same method paints the
  // standard look's frame.
  kXP->PaintTabFrame(noTab.get(), TRect(0, 0, 50, 1), bTop, cxBordersAll, false);
  EXPECT_FALSE(noTab.Any(TRect(0, 0, 50, 22), [](TColor c) { return c != kBack; })) << "the theme draws tab frames";

  // The pin on the background colour; the first glyph turned on its side.
  Board pin(13, 13), pinExpected(13, 13), turned(13, 13);
  const RECT pinRect(0, 0, 13, 13);
  // The background goes down before the pin, which leaves some of it in view; in the other order
  // it would cover the pin.
  pinExpected->SetBrushColor(clRed);
  pinExpected->Canvas()->FillRect(pinRect);
  ThemeDrawBackground(GetThemeHandle(tokExplorerBar), pinExpected->Handle(), 3, 2, &pinRect, nullptr);
  // Glyph 1 is the pin as the theme draws it, with the hot state passed on as state 2.
  kXP->PaintBitmapButton(pin.get(), pinRect, cxbsHot, 1, clRed);
  ExpectSamePicture(pin, pinExpected);
  kXP->PaintBitmapButton(turned.get(), pinRect, cxbsHot, 0, clRed);
  // The expected board is used twice: it is turned in place only after the upright pin has been
  // compared, so these two checks cannot change places. The square 13 x 13 board lets the turned
  // picture keep its size.
  pinExpected->RotateBitmap(pinExpected.bitmap.get(), 1);
  ExpectSamePicture(turned, pinExpected);

  // A plus button: the push button, then the plus mark inside.
  Board plus(16, 16);
  kXP->PaintPlusButton(plus.get(), TRect(0, 0, 16, 16), cxbsNormal);
  // Looks for the mark's colour inside the 3 pixel frame only. The check asks that the plus mark
  // is there, not for its exact place or shape.
  EXPECT_FALSE(IsRectEmpty(plus.BoxOf(kXP->DefaultMarkColor(), TRect(3, 3, 13, 13))));

  // A splitter in the combo box's border colour, filled from the view parameters.
  COLORREF border = 0;
  ThemeGetColor(GetThemeHandle(tokComboBox), 1, 1, TMT_BORDERCOLOR, &border);
  TcxViewParameters params;
  // Only the fill colour is set; the splitter's two lines must not take it, since they come from
  // the theme.
  params.Color = clRed;
  Board splitter(20, 6);
  kXP->PaintSplitter(splitter.get(), TRect(0, 0, 20, 6), true, params);
  // The lines are the first and last of the 6 rows, 0 and 5, and row 3 stands for the filled space
  // between them.
  ExpectPixels(splitter, {{10, 0, static_cast<TColor>(border)}, {10, 5, static_cast<TColor>(border)}, {10, 3, clRed}});
}

}  // namespace
