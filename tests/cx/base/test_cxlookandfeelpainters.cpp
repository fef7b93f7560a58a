// The look-and-feel painters: what each look answers and, drawn into bitmaps, what each
// paints.
#include "cx/base/cxLookAndFeelPainters.h"
#include "tests/cx/base/painter_board.h"

#include <gtest/gtest.h>

namespace {

using namespace painters;

// Pairs a painter with a short label, which a loop passes to SCOPED_TRACE so that a failure names
// the look it happened in.
struct NamedPainter {
  const char* name;
  TcxCustomLookAndFeelPainterClass painter;
};

// The four looks that need no themes or Office colours to be compared. Class() is called while
// this table is initialised, so it cannot depend on anything set up in main.
const NamedPainter kClassicPainters[] = {
    {"base", TcxCustomLookAndFeelPainter::Class()},
    {"standard", TcxStandardLookAndFeelPainter::Class()},
    {"flat", TcxFlatLookAndFeelPainter::Class()},
    {"ultra-flat", TcxUltraFlatLookAndFeelPainter::Class()},
};

// ---------------------------------------------------------------------------------
// Classes, style numbers and kinds

TEST(PainterClasses, StyleNumbersAndTheKindsOfTheirRadioImages) {
  // The base and standard looks share style number 1, so a number alone does not identify a class.
  // The rows therefore check the class name and the parent separately.
  const struct {
    TcxCustomLookAndFeelPainterClass painter;
    const char* className;
    // The parent is a class reference from StaticClass(), whereas the painter column holds the
    // painter object from Class(); the two are not interchangeable.
    TClass parent;
    uint8_t style;
    TcxLookAndFeelKind kind;
  } cases[] = {
      {TcxCustomLookAndFeelPainter::Class(), "TcxCustomLookAndFeelPainter", TObject::StaticClass(), 1, lfStandard},
      {TcxFlatLookAndFeelPainter::Class(), "TcxFlatLookAndFeelPainter", TcxCustomLookAndFeelPainter::StaticClass(), 0,
       lfFlat},
      {TcxStandardLookAndFeelPainter::Class(), "TcxStandardLookAndFeelPainter",
       TcxCustomLookAndFeelPainter::StaticClass(), 1, lfStandard},
      {TcxUltraFlatLookAndFeelPainter::Class(), "TcxUltraFlatLookAndFeelPainter",
       TcxCustomLookAndFeelPainter::StaticClass(), 2, lfUltraFlat},
      {TcxWinXPLookAndFeelPainter::Class(), "TcxWinXPLookAndFeelPainter", TcxStandardLookAndFeelPainter::StaticClass(),
       3, lfStandard},
      {TcxOffice11LookAndFeelPainter::Class(), "TcxOffice11LookAndFeelPainter",
       TcxUltraFlatLookAndFeelPainter::StaticClass(), 4, lfOffice11},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.painter->ClassName(), c.className);
    EXPECT_EQ(c.painter->ClassParent(), c.parent) << c.className;
    EXPECT_EQ(c.painter->GetStyleNumber(), c.style) << c.className;
    // The kind is derived from the number and not from the class: the WinXP painter's 3 gives
    // lfStandard, although 1 is the standard look's own number.
    EXPECT_EQ(StyleNumberToKind(c.painter->GetStyleNumber()), c.kind) << c.className;
  }
  // Numbers that no painter in the table reports fall back to lfStandard: 5 is the first above the
  // highest used, 255 the largest a uint8_t can hold.
  EXPECT_EQ(StyleNumberToKind(5), lfStandard);
  EXPECT_EQ(StyleNumberToKind(255), lfStandard);
  // A painter class is one shared object: asking twice gives the same one.
  EXPECT_EQ(TcxFlatLookAndFeelPainter::Class(), TcxFlatLookAndFeelPainter::Class());
}

// ---------------------------------------------------------------------------------
// What the looks measure

TEST(PainterMeasures, BorderAndButtonSizesOfEachLook) {
  // The rows are filled by position and nearly all members are int, so swapping two columns still
  // compiles. A new member needs its value at the same place in every row and in the column list
  // below.
  const struct {
    TcxCustomLookAndFeelPainterClass painter;
    int controlBorder, buttonFrame, defaultButtonFrame, captionIndent, pressedShift, focusIndent;
    int expandBox, smallExpandBox, groupExpandBox, checkBoxFrame;
    int headerFrame, sectionFrame, pressedSectionFrame;
    TSize sortMark;
    int footerFrame, footerCellFrame, footerCellSpacing;
    // A bit mask of sides: 15 stands for all four, and 12 for right and bottom, which is what
    // remains when left and top are dropped.
    uint64_t footerCellEdges;
    TSize filterButton, filterActivateButton, button127;
    int tabFrame;
    bool hotButtons, hotHeaders, expandBoxFirst;
  } cases[] = {
      // clang-format off
      // Control border; button frame, of a default button; caption indent; pressed shift; focus
      // indent; expand box, small, group; check-box frame; header frame; section frame, pressed;
      // sort mark; footer frame, cell frame, cell spacing, cell edges; filter button, activate
      // button, button 127; tab frame; hot buttons, hot headers, expand box first.
      {TcxCustomLookAndFeelPainter::Class(), 0, 0, 0, 0, 0, 4, 0, 9, 15, 2, 0, 1, 1, {0, 0}, 0, 0, 0, 15,
       {16, 14}, {13, 13}, {13, 13}, 0, false, false, true},
      {TcxStandardLookAndFeelPainter::Class(), 2, 2, 3, 1, 1, 4, 12, 9, 15, 2, 1, 2, 1, {8, 7}, 1, 1, 1, 15,
       {16, 14}, {13, 13}, {13, 13}, 1, false, false, true},
      {TcxFlatLookAndFeelPainter::Class(), 1, 1, 2, 1, 1, 4, 11, 9, 15, 2, 1, 1, 1, {8, 7}, 1, 1, 1, 15,
       {16, 14}, {13, 13}, {13, 13}, 1, false, false, true},
      {TcxUltraFlatLookAndFeelPainter::Class(), 1, 1, 2, 2, 0, 3, 11, 9, 15, 2, 1, 1, 1, {7, 8}, 1, 1, 2, 12,
       {16, 15}, {13, 13}, {12, 12}, 1, true, false, true},
      {TcxOffice11LookAndFeelPainter::Class(), 1, 1, 2, 2, 0, 3, 11, 11, 15, 2, 1, 1, 1, {7, 8}, 1, 1, 2, 12,
       {16, 15}, {13, 13}, {12, 12}, 1, true, true, false},
      // Themes off: the standard look's measures but for the themed look's own.
      {TcxWinXPLookAndFeelPainter::Class(), 2, 2, 2, 2, 0, 4, 12, 9, 15, 2, 1, 1, 1, {7, 8}, 1, 1, 1, 15,
       {16, 14}, {13, 13}, {15, 15}, 1, true, true, false},
      // clang-format on
  };
  for (const auto& c : cases) {
    const auto* p = c.painter;
    SCOPED_TRACE(p->ClassName());
    EXPECT_EQ(p->GetControlBorderWidth(), c.controlBorder);
    // Normal and hot share one expected width, so a button's content does not move when the mouse
    // enters it. Only the default state may have a wider frame.
    EXPECT_EQ(p->GetButtonFrameWidth(cxbsNormal), c.buttonFrame);
    EXPECT_EQ(p->GetButtonFrameWidth(cxbsHot), c.buttonFrame);
    EXPECT_EQ(p->GetButtonFrameWidth(cxbsDefault), c.defaultButtonFrame);
    EXPECT_EQ(p->GetButtonCaptionIndent(), c.captionIndent);
    EXPECT_EQ(p->GetPressedCaptionShift(), c.pressedShift);
    // The focus rectangle is inset equally on all sides: an indent of 4 turns 20 x 20 into 4..16,
    // and the indent of 3 into 3..17.
    EXPECT_EQ(p->GetButtonFocusBounds(TRect(0, 0, 20, 20)),
              TRect(c.focusIndent, c.focusIndent, 20 - c.focusIndent, 20 - c.focusIndent));
    EXPECT_EQ(p->GetExpandBoxSize(), c.expandBox);
    EXPECT_EQ(p->GetSmallExpandBoxSize(), c.smallExpandBox);
    EXPECT_EQ(p->GetGroupExpandBoxSize(), c.groupExpandBox);
    EXPECT_EQ(p->GetCheckBoxFrameWidth(), c.checkBoxFrame);
    EXPECT_EQ(p->GetHeaderFrameWidth(), c.headerFrame);
    EXPECT_EQ(p->GetSectionFrameWidth(cxbsNormal), c.sectionFrame);
    EXPECT_EQ(p->GetSectionFrameWidth(cxbsPressed), c.pressedSectionFrame);
    EXPECT_EQ(p->GetSortMarkSize(), c.sortMark);
    // The area reserved for the mark is 16 wide in every look and takes only its height from the
    // mark, so the base look, with a mark of 0 x 0, still answers 16 x 0.
    EXPECT_EQ(p->GetSortMarkAreaSize(), (TSize{16, c.sortMark.cy}));
    EXPECT_EQ(p->GetFooterFrameWidth(), c.footerFrame);
    EXPECT_EQ(p->GetFooterCellFrameWidth(), c.footerCellFrame);
    EXPECT_EQ(p->GetFooterCellSpacing(), c.footerCellSpacing);
    EXPECT_EQ(p->GetFooterCellEdges().Mask(), c.footerCellEdges);
    EXPECT_EQ(p->GetFilterButtonExtent(), c.filterButton);
    EXPECT_EQ(p->GetFilterActivateButtonExtent(), c.filterActivateButton);
    EXPECT_EQ(p->GetButtonSize127(), c.button127);
    EXPECT_EQ(p->GetTabFrameWidth(false), c.tabFrame);
    EXPECT_EQ(p->TracksHotButtons(), c.hotButtons);
    EXPECT_EQ(p->TracksHotHeaders(), c.hotHeaders);
    EXPECT_EQ(p->PaintsExpandBoxFirst(), c.expandBoxFirst);
  }
}

// ---------------------------------------------------------------------------------
// Drawing

TEST_F(Painted, ButtonsInEachStateOfTheClassicLooks) {
  // The first colour of a pair belongs to the left side of a ring and the second to the right, so
  // swapping the two turns raised into sunken.
  const std::pair<TColor, TColor> K{clBlack, clBlack}, outer{clBtnHighlight, cl3DDkShadow},
      inner{cl3DLight, clBtnShadow}, raised{clBtnHighlight, clBtnShadow}, sunken{clBtnShadow, clBtnHighlight},
      frame{clWindowFrame, clWindowFrame}, text{clBtnText, clBtnText}, hotEdge{clHighlight, clHighlight},
      shadow{clBtnShadow, clBtnShadow};
  // Rings are listed from the outside in, followed by the colour they enclose. The standard
  // default button has black, outer and inner, three rings, and so its face starts at pixel 3.
  const struct {
    TcxCustomLookAndFeelPainterClass painter;
    TcxButtonState state;
    Rings rings;
  } cases[] = {
      {kBase, cxbsNormal, {{}, clBtnFace}},
      {kStd, cxbsDefault, {{K, outer, inner}, clBtnFace}},
      {kStd, cxbsNormal, {{outer, inner}, clBtnFace}},
      {kStd, cxbsHot, {{outer, inner}, clBtnFace}},
      {kStd, cxbsPressed, {{K, shadow}, clBtnFace}},
      {kStd, cxbsDisabled, {{outer, inner}, clBtnFace}},
      {kFlat, cxbsDefault, {{K, raised}, clBtnFace}},
      {kFlat, cxbsNormal, {{raised}, clBtnFace}},
      {kFlat, cxbsHot, {{raised}, clBtnFace}},
      {kFlat, cxbsPressed, {{sunken}, clBtnFace}},
      {kFlat, cxbsDisabled, {{raised}, clBtnFace}},
      {kUltra, cxbsDefault, {{frame, frame}, clBtnFace}},
      {kUltra, cxbsNormal, {{text}, clBtnFace}},
      {kUltra, cxbsHot, {{hotEdge}, GetLightBackgroundColor()}},
      {kUltra, cxbsPressed, {{hotEdge}, GetLightSelectionColor()}},
      {kUltra, cxbsDisabled, {{shadow}, clBtnFace}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.painter->ClassName() << " " << kStateNames[c.state]);
    // A fresh board for each case keeps the pixels of one look from passing for those of the next.
    Board b(16, 16);
    // The caption is empty so that no text disturbs the face, and clDefault for both colours
    // leaves the choice to the painter.
    c.painter->PaintButton(b.get(), TRect(0, 0, 16, 16), "", c.state, true, clDefault, clDefault);
    ExpectRings(b, TRect(0, 0, 16, 16), c.rings);
    // The frame is as wide as the painter says.
    EXPECT_EQ(static_cast<int>(c.rings.edges.size()), c.painter->GetButtonFrameWidth(c.state));
  }
}

// The override must be reached through PaintButton, which this class inherits from the flat look.
// If the inherited code named the flat face colour directly, the button would not turn blue.
TEST_F(Painted, AButtonTakesItsColoursFromThePainterInUseUnlessGiven) {
  // A look that changes only its button face changes every button.
  class TBlueButtons : public TcxFlatLookAndFeelPainter {
   public:
    TColor GetButtonFaceColor(TcxButtonState) const override { return clBlue; }
  };
  const TBlueButtons blue;
  Board b(16, 16);
  // With clDefault as the face colour the painter asks its own GetButtonFaceColor. Pixel (8, 8) is
  // the middle of the board, far from the one-pixel frame.
  blue.PaintButton(b.get(), TRect(0, 0, 16, 16), "", cxbsNormal, true, clDefault, clDefault);
  EXPECT_TRUE(b.Is(8, 8, clBlue));
  // A colour that is passed in wins over the override, so the face is red and not blue. Without a
  // frame even the corner pixel belongs to the face.
  blue.PaintButton(b.get(), TRect(0, 0, 16, 16), "", cxbsNormal, false, clRed, clDefault);
  EXPECT_TRUE(b.Is(0, 0, clRed)) << "without a frame the face fills the whole button";
}

// Captions are found by the box around their coloured pixels and not by the shapes of their
// letters, so the test compares positions without depending on a font's metrics.
TEST_F(Painted, ADisabledCaptionIsEmbossedAndAPressedOneShifts) {
  Board b(60, 24);
  kStd->PaintButton(b.get(), TRect(0, 0, 60, 24), "Hi", cxbsNormal, true, clDefault, clDefault);
  const TRect normal = b.BoxOf(clBtnText);
  ASSERT_FALSE(IsRectEmpty(normal));
  // The standard frame has a ring of clBtnShadow as well, so the search covers only what lies
  // inside its two pixels: 2..58 across and 2..22 down. A normal caption must leave no shadow
  // colour there.
  EXPECT_TRUE(IsRectEmpty(b.BoxOf(clBtnShadow, TRect(2, 2, 58, 22))));

  Board p(60, 24);
  kStd->PaintButton(p.get(), TRect(0, 0, 60, 24), "Hi", cxbsPressed, true, clDefault, clDefault);
  TRect pressed = p.BoxOf(clBtnText);
  // The pressed box is moved back by one and must then match the normal one exactly, which proves
  // both the shift and an unchanged size.
  OffsetRect(pressed, -1, -1);
  EXPECT_EQ(pressed, normal) << "the standard look shifts a pressed caption by one";

  Board d(60, 24);
  kStd->PaintButton(d.get(), TRect(0, 0, 60, 24), "Hi", cxbsDisabled, true, clDefault, clDefault);
  // A disabled caption uses no pixel of the normal text colour; it consists of a light and a dark
  // copy instead.
  EXPECT_TRUE(IsRectEmpty(d.BoxOf(clBtnText)));
  const TRect inside(2, 2, 58, 22);
  // Brightness limits replace exact colours here: one pixel above 2200 shows the light copy, and
  // one below 1700 the dark copy.
  EXPECT_TRUE(d.Any(inside, [](TColor c) { return testsupport::Luma(c) > 2200; })) << "the highlight copy";
  EXPECT_TRUE(d.Any(inside, [](TColor c) { return testsupport::Luma(c) < 1700; })) << "the shadow copy";
}

TEST_F(Painted, ArrowsAreCentredTrianglesPointingTheirWay) {
  // In 16 x 16 the triangle has a base of 7 and a height of 4; the corners of its box
  // beside the apex stay empty.
  const struct {
    TcxArrowDirection direction;
    // The box fixes the place and size but not the direction, since up and down share one box, as
    // 7 x 4 either way. The three points below tell them apart.
    TRect box;
    // For the arrow up, the apex (7, 6) and the end of the base (10, 9) carry ink, while the
    // corner (10, 6) beside the apex does not. For the arrow down the last two swap.
    TPoint apex, baseEnd, corner;
  } cases[] = {
      {adUp, TRect(4, 6, 11, 10), {7, 6}, {10, 9}, {10, 6}},
      {adDown, TRect(4, 6, 11, 10), {7, 9}, {10, 6}, {10, 9}},
      {adLeft, TRect(6, 4, 10, 11), {6, 7}, {9, 10}, {6, 10}},
      {adRight, TRect(6, 4, 10, 11), {9, 7}, {6, 10}, {9, 10}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.direction));
    Board b(16, 16);
    // The last argument leaves out the button, so no frame is drawn and the corner pixel shows the
    // face.
    kStd->PaintArrowButton(b.get(), TRect(0, 0, 16, 16), cxbsNormal, c.direction, false);
    EXPECT_TRUE(b.Is(0, 0, clBtnFace)) << "without the button only the face";
    EXPECT_EQ(b.BoxOf(clBtnText), c.box);
    EXPECT_TRUE(b.Is(c.apex.X, c.apex.Y, clBtnText));
    EXPECT_TRUE(b.Is(c.baseEnd.X, c.baseEnd.Y, clBtnText));
    EXPECT_TRUE(b.Is(c.corner.X, c.corner.Y, clBtnFace));
  }
}

TEST_F(Painted, ArrowGlyphsEmbossWhenDisabledAndMoveOrRecolourWhenPressed) {
  const TRect r(0, 0, 20, 16);  // squared to 16 x 16 at 2..18
  Board n(20, 16);
  kStd->PaintButtonArrowGlyph(n.get(), r, cxbsNormal, adDown);
  const TRect normal = n.BoxOf(clBtnText);
  // The glyph is centred in the squared rectangle: the box 4..11 of a 16 x 16 square moves right
  // by the square's offset of 2 and becomes 6..13, with the rows unchanged.
  EXPECT_EQ(normal, TRect(6, 6, 13, 10));

  Board d(20, 16);
  kStd->PaintButtonArrowGlyph(d.get(), r, cxbsDisabled, adDown);
  // The shadow copy stays exactly where the normal arrow is; only the highlight copy is displaced.
  EXPECT_EQ(d.BoxOf(clBtnShadow), normal);
  // The base of a down arrow is its top row and ends at (12, 6). One pixel lower right is (13, 7),
  // just outside the normal box, so the shadow copy cannot cover it.
  EXPECT_TRUE(d.Is(13, 7, clBtnHighlight)) << "the highlight copy one pixel lower right";

  Board p(20, 16);
  kStd->PaintButtonArrowGlyph(p.get(), r, cxbsPressed, adDown);
  TRect shifted = normal;
  // One pixel each way is the standard look's pressed shift; the ultra-flat look's is 0, which is
  // why its arrow below stays in place.
  OffsetRect(shifted, 1, 1);
  EXPECT_EQ(p.BoxOf(clBtnText), shifted);

  Board u(20, 16);
  kUltra->PaintButtonArrowGlyph(u.get(), r, cxbsPressed, adDown);
  EXPECT_EQ(u.BoxOf(clHighlightText), normal) << "the ultra-flat look only recolours it";
}

TEST_F(Painted, CheckBoxesInEachStateCheckedAndNot) {
  const std::pair<TColor, TColor> sunkenDark{cl3DDkShadow, cl3DLight}, sunken{clBtnShadow, clBtnHighlight},
      text{clBtnText, clBtnText};
  // The state loop relies on the button states being consecutive from cxbsDefault to cxbsDisabled,
  // in the order by which kStateNames is indexed.
  for (const auto* p : {kStd, kFlat, kUltra})
    for (int s = cxbsDefault; s <= cxbsDisabled; ++s)
      for (const bool checked : {false, true}) {
        const auto state = static_cast<TcxButtonState>(s);
        SCOPED_TRACE(testing::Message() << p->ClassName() << " " << kStateNames[s] << (checked ? " checked" : ""));
        // Pressed and disabled boxes take the button face; in the other states the inside has the
        // window colour, as an edit field does.
        const TColor face = state == cxbsPressed || state == cxbsDisabled ? clBtnFace : clWindow;
        Rings rings{{}, face};
        // Every look reserves a frame of two pixels. The standard look fills both with edges,
        // while the others draw one and leave the second in the face colour, so the tick starts at
        // the same place in all of them.
        if (p == kStd) rings.edges = {sunkenDark, sunken};
        else rings.edges = {p == kFlat ? sunken : text, std::pair<TColor, TColor>{face, face}};
        Board b(13, 13);
        p->PaintCheckBox(b.get(), TRect(0, 0, 13, 13), state, checked);
        ExpectRings(b, TRect(0, 0, 13, 13), rings);
        // A tick three pixels thick through the middle of the face, and no other ink.
        const TColor mark = state == cxbsDisabled ? clGrayText : clBtnText;
        // Pixel (5, 8) lies on the tick. Comparing with checked tests both ways: ink when it is
        // set and none when it is not.
        EXPECT_EQ(b.Is(5, 8, mark), checked);
        // The search leaves out the two frame pixels because the ultra-flat frame has the text
        // colour too. The tick fills 3..10 of the face's 2..11, so one pixel stays clear all
        // round; an unchecked box gives the empty rectangle.
        EXPECT_EQ(b.BoxOf(mark, TRect(2, 2, 11, 11)), checked ? TRect(3, 3, 10, 10) : TRect());
      }
}

TEST_F(Painted, HeadersFrameTheSidesTheyDrawAndRunIntoTheirNeighbours) {
  const TRect r(0, 0, 40, 20);
  const struct {
    TcxCustomLookAndFeelPainterClass painter;
    TcxNeighbors neighbours;
    // Single pixels are listed instead of rings because a side next to a neighbour is not of one
    // colour: its ends differ from its middle.
    std::vector<Pixel> pixels;
  } cases[] = {
      {kBase, {bLeft, bRight}, {{0, 10, clRed}, {20, 0, clRed}, {39, 19, clRed}}},
      // Raised, with the edges at a neighbour's side softened into the face.
      {kStd,
       {bLeft, bRight},
       {{0, 10, clBtnHighlight},
        {20, 0, clBtnHighlight},
        {39, 10, clBtnShadow},
        {20, 19, clBtnShadow},
        {0, 1, clBtnFace},
        {0, 18, clBtnFace},
        {39, 0, clBtnHighlight},
        {39, 1, clBtnFace},
        {39, 18, clBtnFace},
        {20, 10, clRed}}},
      {kStd, {}, {{0, 1, clBtnHighlight}, {0, 18, clBtnHighlight}, {39, 0, clBtnShadow}, {39, 1, clBtnShadow}}},
      {kFlat, {bLeft}, {{0, 1, clBtnFace}, {39, 1, clBtnShadow}, {1, 1, clRed}}},
      // Ultra-flat headers leave the left and top lines to the neighbours there.
      {kUltra,
       {bLeft, bTop},
       {{0, 10, clRed}, {20, 0, clRed}, {39, 10, clBtnText}, {20, 19, clBtnText}, {38, 18, clRed}}},
      {kUltra, {}, {{0, 10, clBtnText}, {20, 0, clBtnText}, {1, 1, clRed}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.painter->ClassName());
    Board b(40, 20);
    // The borders come from the painter's own GetHeaderEdges, so a look that leaves sides to its
    // neighbours really omits them. With neighbours at the left and top the ultra-flat look gets
    // only right and bottom.
    c.painter->PaintHeader(b.get(), r, r, c.neighbours, c.painter->GetHeaderEdges(c.neighbours), cxbsNormal,
                           taLeftJustify, vaTop, false, false, "", nullptr, clBlack, clRed, nullptr, false);
    ExpectPixels(b, c.pixels);
  }
}

TEST_F(Painted, HeaderSectionsInEachState) {
  const std::pair<TColor, TColor> outer{clBtnHighlight, cl3DDkShadow}, inner{cl3DLight, clBtnShadow},
      shadow{clBtnShadow, clBtnShadow}, raised{clBtnHighlight, clBtnShadow}, sunken{clBtnShadow, clBtnHighlight},
      black{clBlack, clBlack};
  // Pressed sections need their own rows because the number of rings can change: the standard look
  // goes from two rings to a single shadow line.
  const struct {
    TcxCustomLookAndFeelPainterClass painter;
    TcxButtonState state;
    Rings rings;
  } cases[] = {
      {kStd, cxbsNormal, {{outer, inner}, clRed}},
      {kStd, cxbsHot, {{outer, inner}, clRed}},
      {kStd, cxbsPressed, {{shadow}, clRed}},
      {kFlat, cxbsNormal, {{raised}, clRed}},
      {kFlat, cxbsPressed, {{sunken}, clRed}},
      // The ultra-flat look fills hot, pressed and disabled sections with its button faces.
      {kUltra, cxbsNormal, {{black}, clRed}},
      {kUltra, cxbsHot, {{black}, GetLightBackgroundColor()}},
      {kUltra, cxbsPressed, {{black}, GetLightSelectionColor()}},
      {kUltra, cxbsDisabled, {{shadow}, clBtnFace}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.painter->ClassName() << " " << kStateNames[c.state]);
    Board b(30, 16);
    const TRect r(0, 0, 30, 16);
    // No neighbours and all borders, so that each ring closes and can be checked all the way
    // round.
    c.painter->PaintHeaderSection(b.get(), r, r, {}, cxBordersAll, c.state, taLeftJustify, vaTop, false, false, "",
                                  nullptr, clBlack, clRed);
    ExpectRings(b, r, c.rings);
    // The content must start right inside the frame that was painted. A standard section of 30 x
    // 16 leaves (2, 2, 28, 14) when normal but (1, 1, 29, 15) when pressed.
    EXPECT_EQ(c.painter->GetSectionContentBounds(r, c.state), ShrunkBy(r, c.rings.edges.size()));
  }
}

TEST_F(Painted, SortMarksPointUpWhenAscendingWithALightRightEdge) {
  // The marks are centred in 16 x 16. The 8 x 7 mark covers columns 4..11 and rows 4..10, so its
  // apex is at columns 7 and 8; the 7 x 8 mark covers columns 5..11 and rows 4..11, with its apex
  // at column 8.
  const struct {
    TcxCustomLookAndFeelPainterClass painter;
    bool ascending;
    std::vector<Pixel> pixels;
  } cases[] = {
      // 8 x 7: a two-pixel apex, light on the right, dark on the left.
      {kStd, true, {{8, 4, clBtnHighlight}, {7, 4, clBtnShadow}, {6, 10, clBtnHighlight}, {4, 10, clBtnShadow}}},
      {kStd,
       false,
       {{8, 10, clBtnHighlight},
        {7, 10, clBtnShadow},
        {6, 4, clBtnShadow},
        {11, 4, clBtnShadow},
        {11, 5, clBtnHighlight}}},
      {kFlat, true, {{8, 4, clBtnHighlight}, {7, 4, clBtnShadow}}},
      // 7 x 8 in one colour.
      {kUltra, true, {{8, 4, clBtnShadow}, {11, 11, clBtnShadow}, {5, 11, clBtnShadow}, {8, 3, kBack}}},
      {kBase, true, {{8, 4, kBack}, {7, 4, kBack}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.painter->ClassName() << (c.ascending ? " ascending" : " descending"));
    Board b(16, 16);
    // The base look measures its mark as 0 x 0 and must leave the board untouched, which its row
    // checks at the pixels where the standard apex would be.
    c.painter->PaintSortMark(b.get(), TRect(0, 0, 16, 16), c.ascending);
    ExpectPixels(b, c.pixels);
  }
}

TEST_F(Painted, FooterCellsAndFootersFrameTheirContent) {
  const std::pair<TColor, TColor> sunken{clBtnShadow, clBtnHighlight}, separator{clBtnShadow, clBtnShadow};
  const TRect r(0, 0, 30, 16);
  const struct {
    TcxCustomLookAndFeelPainterClass painter;
    Rings cell;
  } cases[] = {
      {kBase, {{}, clRed}},
      {kStd, {{sunken}, clRed}},
      {kFlat, {{sunken}, clRed}},
      {kUltra, {{separator}, clRed}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.painter->ClassName());
    Board b(30, 16);
    c.painter->PaintFooterCell(b.get(), r, taLeftJustify, vaCenter, false, "", nullptr, clBlack, clRed, nullptr);
    ExpectRings(b, r, c.cell);
    // Text keeps two pixels of space inside the frame. With one ring, 30 x 16 leaves (3, 3, 27,
    // 13); the base look has no ring and leaves (2, 2, 28, 14).
    EXPECT_EQ(c.painter->GetFooterCellTextBounds(r), ShrunkBy(r, c.cell.edges.size() + 2));
  }
  // The ultra-flat footer has lines on its right and bottom only.
  Board f(30, 16);
  kUltra->PaintFooterFrame(f.get(), r);
  ExpectPixels(f, {{0, 8, kBack}, {15, 0, kBack}, {29, 8, clBtnShadow}, {15, 15, clBtnShadow}});
  Board s(30, 16);
  // The standard footer is raised while its cells are sunken, so here the highlight is on the left
  // and top and the shadow on the right and bottom.
  kStd->PaintFooterFrame(s.get(), r);
  ExpectPixels(s, {{0, 8, clBtnHighlight}, {15, 0, clBtnHighlight}, {29, 8, clBtnShadow}, {15, 15, clBtnShadow}});
}

TEST_F(Painted, ControlBordersOfEachLook) {
  const std::pair<TColor, TColor> sunken{clBtnShadow, clBtnHighlight}, sunkenDark{cl3DDkShadow, cl3DLight},
      shadow{clBtnShadow, clBtnShadow};
  const struct {
    TcxCustomLookAndFeelPainterClass painter;
    std::vector<std::pair<TColor, TColor>> edges;
  } cases[] = {{kBase, {}}, {kStd, {sunken, sunkenDark}}, {kFlat, {sunken}}, {kUltra, {shadow}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.painter->ClassName());
    // Panels and controls share one expectation: a look must draw the same border for both.
    for (const bool panel : {false, true}) {
      Board b(20, 20);
      if (panel) c.painter->PaintPanelBorder(b.get(), TRect(0, 0, 20, 20));
      else c.painter->PaintControlBorder(b.get(), TRect(0, 0, 20, 20));
      // Painting a border does not fill what it encloses, so the board's own colour must still be
      // there.
      ExpectRings(b, TRect(0, 0, 20, 20), {c.edges, kBack});
      EXPECT_EQ(static_cast<int>(c.edges.size()), c.painter->GetControlBorderWidth());
    }
  }
}

TEST_F(Painted, ScrollBarPagesShowTheCheckerboardPatternAnchoredAtTheCanvasOrigin) {
  for (const auto* p : {kStd, kFlat, kUltra}) {
    SCOPED_TRACE(p->ClassName());
    Board b(24, 16);
    // The rectangle starts at (3, 2) on purpose. Counted from the canvas origin that pixel is odd
    // and so highlighted; a pattern that started at the rectangle's own corner would show the face
    // there.
    p->PaintScrollBarPart(b.get(), false, TRect(3, 2, 11, 10), sbpPageUp, cxbsNormal);
    // The pressed page uses the same grid with darker colours: (12, 2) is even and black, and (13,
    // 2) is odd and dark. Pixel (20, 2), one past the right edge, must stay unpainted.
    p->PaintScrollBarPart(b.get(), true, TRect(12, 2, 20, 10), sbpPageDown, cxbsPressed);
    ExpectPixels(b, {{4, 2, clBtnFace},
                     {3, 2, clBtnHighlight},
                     {10, 9, clBtnHighlight},
                     {2, 2, kBack},
                     {12, 2, clBlack},
                     {13, 2, cl3DDkShadow},
                     {20, 2, kBack}});
  }
  // The patterns themselves: (0, 0) is the face, (1, 0) the highlight.
  RefreshScrollBarPatterns();
  // Drawn after the refresh, so this also shows that the rebuilt patterns keep their colours and
  // phase. The second rectangle starts at the even column 8, so its first pixel has the colour of
  // (0, 0).
  Board b(16, 8);
  kStd->PaintScrollBarPart(b.get(), true, TRect(0, 0, 8, 8), sbpPageUp, cxbsNormal);
  kStd->PaintScrollBarPart(b.get(), true, TRect(8, 0, 16, 8), sbpPageUp, cxbsPressed);
  ExpectPixels(b, {{0, 0, clBtnFace}, {1, 0, clBtnHighlight}, {8, 0, clBlack}, {9, 0, cl3DDkShadow}});
}

TEST_F(Painted, ScrollBarButtonsAndThumbs) {
  const std::pair<TColor, TColor> faceDark{clBtnFace, cl3DDkShadow}, raised{clBtnHighlight, clBtnShadow},
      shadow{clBtnShadow, clBtnShadow}, face{clBtnFace, clBtnFace}, text{clBtnText, clBtnText};
  const TRect r(0, 0, 16, 16);
  const struct {
    TcxCustomLookAndFeelPainterClass painter;
    TcxScrollBarPart part;
    TcxButtonState state;
    // Edges run from the outside in. A standard thumb keeps its edges when pressed, whereas a
    // pressed standard line button changes to shadow and face.
    std::vector<std::pair<TColor, TColor>> edges;
    bool arrow;
  } cases[] = {
      {kStd, sbpThumbnail, cxbsNormal, {faceDark, raised}, false},
      {kStd, sbpThumbnail, cxbsPressed, {faceDark, raised}, false},
      {kStd, sbpLineUp, cxbsNormal, {faceDark, raised}, true},
      {kStd, sbpLineDown, cxbsPressed, {shadow, face}, true},
      {kFlat, sbpThumbnail, cxbsNormal, {raised}, false},
      {kFlat, sbpLineUp, cxbsNormal, {raised}, true},
      {kUltra, sbpThumbnail, cxbsNormal, {text}, false},
      {kUltra, sbpLineDown, cxbsNormal, {text}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.painter->ClassName() << " part " << static_cast<int>(c.part) << " "
                                    << kStateNames[c.state]);
    Board b(16, 16);
    c.painter->PaintScrollBarPart(b.get(), false, r, c.part, c.state);
    for (size_t i = 0; i < c.edges.size(); ++i) {
      // Each ring is read at its left and right ends in row 8, half way down, where the corners
      // cannot interfere.
      const TRect ring = ShrunkBy(r, i);
      EXPECT_TRUE(b.Is(ring.Left, 8, c.edges[i].first)) << i;
      EXPECT_TRUE(b.Is(ring.Right - 1, 8, c.edges[i].second)) << i;
    }
    // The arrow is recognised by its text colour, and the ultra-flat frame has that colour too, so
    // the search must start inside the rings.
    const TRect inside = ShrunkBy(r, c.edges.size());
    EXPECT_EQ(IsRectEmpty(b.BoxOf(clBtnText, inside)), !c.arrow);

    // The hot state looks normal.
    Board hot(16, 16);
    // Hot replaces normal only; pressed cases are drawn a second time as they are and must give
    // the same picture again.
    c.painter->PaintScrollBarPart(hot.get(), false, r, c.part, c.state == cxbsNormal ? cxbsHot : c.state);
    // ASSERT and not EXPECT: the first differing pixel ends the test, which avoids up to 256
    // messages for one wrong picture.
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) ASSERT_EQ(hot.At(x, y), b.At(x, y)) << x << "," << y;
  }
}

TEST_F(Painted, NoScrollBarPartForADisabledThumbAnEmptyRectangleOrTheBasePainter) {
  const TRect all(0, 0, 16, 16);
  // A board counts as blank when no pixel differs from kBack, the colour it has before any
  // painting.
  auto blank = [&](const Board& b) { return !b.Any(all, [](TColor c) { return c != kBack; }); };
  for (const auto* p : {kBase, kStd, kFlat, kUltra}) {
    SCOPED_TRACE(p->ClassName());
    Board b(16, 16);
    p->PaintScrollBarPart(b.get(), false, all, sbpThumbnail, cxbsDisabled);
    // Left and right are both 4, so this rectangle has height but no width. It shares the board
    // with the disabled thumb, and one check at the end covers both.
    p->PaintScrollBarPart(b.get(), false, TRect(4, 4, 4, 12), sbpLineUp, cxbsNormal);
    EXPECT_TRUE(blank(b));
  }
  Board b(16, 16);
  // The parts and states here are ones the other looks do paint, so a blank board can only come
  // from the base painter itself.
  kBase->PaintScrollBarPart(b.get(), false, all, sbpLineUp, cxbsNormal);
  kBase->PaintScrollBarPart(b.get(), false, all, sbpPageUp, cxbsNormal);
  EXPECT_TRUE(blank(b));
}

TEST_F(Painted, ExpandBoxesAndTheirSigns) {
  // The box is 12 x 12; the sign's arms reach to 2 pixels from the edges of what lies
  // inside the frame.
  const struct {
    TcxCustomLookAndFeelPainterClass painter;
    std::vector<Pixel> frame;
    // The area the frame leaves free. The standard frame is uneven, with one line at the left and
    // top but two at the right and bottom, so its inside ends at 10 and not 11.
    TRect inner;
  } cases[] = {
      {kStd,
       {{0, 6, clBtnHighlight}, {6, 0, clBtnHighlight}, {11, 6, cl3DDkShadow}, {10, 6, clBtnShadow}},
       TRect(1, 1, 10, 10)},
      {kFlat, {{0, 6, clBtnHighlight}, {11, 6, clBtnShadow}}, TRect(1, 1, 11, 11)},
      {kUltra, {{0, 6, clBtnShadow}, {6, 0, clBtnShadow}, {11, 6, clBtnShadow}}, TRect(1, 1, 11, 11)},
  };
  for (const auto& c : cases)
    for (const bool expanded : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.painter->ClassName() << (expanded ? " expanded" : " collapsed"));
      Board b(12, 12);
      // Besides drawing, this call takes the box out of the canvas's clipping region, which the
      // fill after it depends on.
      c.painter->PaintExpandBox(b.get(), TRect(0, 0, 12, 12), clRed, expanded);
      // Later drawing leaves the box alone.
      b->SetBrushColor(clBlue);
      // Fills the whole box with blue. If the box were not protected, every pixel checked below
      // would turn blue.
      b->Canvas()->FillRect(TRect(0, 0, 12, 12));
      SelectClipRgn(b->Handle(), nullptr);  // pixels read through a clipped DC answer only inside the clip
      ExpectPixels(b, c.frame);
      // The centre of the free area, rounded down: 5 for the standard look, from 1 and 10, and 6
      // for the others, from 1 and 11.
      const int cx = (c.inner.Left + c.inner.Right) / 2, cy = (c.inner.Top + c.inner.Bottom) / 2;
      // The arm's length on each side of the centre, after a margin of 2 at both ends: (9 - 4) / 2
      // = 2 gives a sign over 3..7, and (10 - 4) / 2 = 3 one over 3..9.
      const int arm = (c.inner.Width() - 4) / 2;
      // The horizontal arm is there in both signs. Only the vertical one tells them apart: present
      // in the plus of a collapsed box and replaced by the background in the minus of an expanded
      // one.
      ExpectPixels(b, {{c.inner.Left, c.inner.Top, clRed},
                       {cx - arm, cy, clBtnText},
                       {cx + arm, cy, clBtnText},
                       {cx - arm - 1, cy, clRed},
                       {cx, cy - arm, expanded ? clRed : clBtnText},
                       {cx, cy - arm - 1, clRed}});
    }
}

TEST_F(Painted, GroupExpandBoxesShowTwoChevrons) {
  for (const auto* p : {kStd, kFlat}) {
    SCOPED_TRACE(p->ClassName());
    Board up(15, 15), down(15, 15);
    // The flag set to true points the chevrons up. The first runs from its apex (7, 3) down to row
    // 6, and the second has its apex four rows lower, at (7, 7).
    p->PaintGroupExpandBox(up.get(), TRect(0, 0, 15, 15), true, cxbsNormal);
    p->PaintGroupExpandBox(down.get(), TRect(0, 0, 15, 15), false, cxbsNormal);
    // Raised like a flat button; chevrons seven pixels wide, apexes at the top or bottom.
    ExpectPixels(up, {{0, 7, clBtnHighlight},
                      {14, 7, clBtnShadow},
                      {7, 3, clBtnText},
                      {4, 6, clBtnText},
                      {10, 6, clBtnText},
                      {7, 7, clBtnText},
                      {7, 2, clBtnFace}});
    // Pointing down, the apexes are at rows 6 and 10. Pixel (7, 3) lies between the upper ends of
    // the first chevron and must show the face.
    ExpectPixels(down,
                 {{7, 6, clBtnText}, {5, 4, clBtnText}, {9, 4, clBtnText}, {7, 3, clBtnFace}, {7, 10, clBtnText}});
  }
}

TEST_F(Painted, FilterButtonsOfTheClassicLooks) {
  // The size the standard look reports for its filter button; the ultra-flat look reports 16 x 15
  // but is drawn into the same rectangle, so (7, 8) is on the arrow for both.
  const TRect r(0, 0, 16, 14);
  const struct {
    TcxCustomLookAndFeelPainterClass painter;
    TcxButtonState state;
    // An active filter is shown by the arrow's colour alone: blue instead of the text colour, even
    // while the button is pressed.
    bool active;
    std::vector<Pixel> pixels;
  } cases[] = {
      {kStd, cxbsNormal, false, {{0, 7, clBtnHighlight}, {15, 7, clBtnShadow}, {1, 1, clBtnFace}, {7, 8, clBtnText}}},
      {kStd, cxbsPressed, true, {{0, 7, clBtnShadow}, {15, 7, clBtnHighlight}, {7, 8, clBlue}}},
      {kUltra, cxbsNormal, false, {{0, 7, clBtnShadow}, {1, 1, clBtnFace}, {7, 8, clBtnText}}},
      {kUltra, cxbsHot, false, {{0, 7, clHighlight}, {1, 1, GetLightBackgroundColor()}, {7, 8, clBtnText}}},
      {kUltra, cxbsPressed, false, {{0, 7, clHighlight}, {7, 8, clHighlightText}}},
      {kBase, cxbsNormal, true, {{0, 7, kBack}, {7, 8, kBack}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.painter->ClassName() << " " << kStateNames[c.state]);
    Board b(16, 14);
    c.painter->PaintFilterDropDownButton(b.get(), r, c.state, c.active);
    ExpectPixels(b, c.pixels);
  }
  // The close button: a frame, the face and a cross two pixels thick.
  Board x(16, 16);
  // Pixels (4, 4) and (5, 4) next to each other show the thickness of the strokes, (10, 10) the
  // far end of the first, and (4, 10) one end of the other.
  kStd->PaintFilterCloseButton(x.get(), TRect(0, 0, 16, 16), cxbsNormal);
  ExpectPixels(x, {{0, 8, clBtnHighlight},
                   {2, 2, clBtnFace},
                   {4, 4, clBtnText},
                   {5, 4, clBtnText},
                   {10, 10, clBtnText},
                   {4, 10, clBtnText}});
}

TEST_F(Painted, PlusMarksEmbossWhenDisabled) {
  // 14 x 14 inside the standard frame of 2: the plus of 10 x 10 at 2..12, shifted by the
  // standard look's one pixel off the right and bottom.
  Board n(16, 16), d(16, 16);
  kStd->PaintPlusButton(n.get(), TRect(0, 0, 16, 16), cxbsNormal);
  kStd->PaintPlusButton(d.get(), TRect(0, 0, 16, 16), cxbsDisabled);
  // The mark is searched for inside the frame, and its size is not fixed here: it must only exist
  // and be as wide as it is high.
  const TRect mark = n.BoxOf(clWindowText, TRect(2, 2, 14, 14));
  EXPECT_FALSE(IsRectEmpty(mark));
  EXPECT_EQ(mark.Width(), mark.Height());
  EXPECT_TRUE(IsRectEmpty(d.BoxOf(clWindowText)));
  // The frame also contains highlight and shadow colours, so both searches leave out its two
  // pixels; otherwise the boxes would measure the frame and not the mark.
  const TRect light = d.BoxOf(clBtnHighlight, TRect(2, 2, 14, 14));
  const TRect dark = d.BoxOf(clBtnShadow, TRect(2, 2, 14, 14));
  EXPECT_FALSE(IsRectEmpty(dark));
  // Right and bottom are compared because the light copy sticks out there, whatever the two copies
  // cover of each other elsewhere.
  EXPECT_EQ(light.Right, dark.Right + 1) << "the highlight copy lies one pixel lower right";
  EXPECT_EQ(light.Bottom, dark.Bottom + 1);
}

TEST_F(Painted, SplittersBandTheirLongSidesAndFillTheRest) {
  TcxViewParameters params;
  // The fill between the bands comes from these parameters, so red marks what the splitter leaves
  // to its caller's colour.
  params.Color = clRed;
  const struct {
    TcxCustomLookAndFeelPainterClass painter;
    std::vector<TColor> column;  // rows 0 to 7 at x = 10 of a horizontal splitter 8 high
  } cases[] = {
      {kStd, {clBtnFace, clBtnHighlight, clRed, clRed, clRed, clRed, clBtnShadow, cl3DDkShadow}},
      {kFlat, {clBtnHighlight, clRed, clRed, clRed, clRed, clRed, clRed, clBtnShadow}},
      {kUltra, {clBtnShadow, clRed, clRed, clRed, clRed, clRed, clRed, clBtnShadow}},
      {kBase, {kBack, kBack, kBack, kBack, kBack, kBack, kBack, kBack}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.painter->ClassName());
    // One list of colours serves both directions: it is read downwards at x = 10 for the
    // horizontal splitter and across at y = 10 for the vertical one.
    Board h(20, 8), v(8, 20);
    c.painter->PaintSplitter(h.get(), TRect(0, 0, 20, 8), true, params);
    c.painter->PaintSplitter(v.get(), TRect(0, 0, 8, 20), false, params);
    for (int i = 0; i < 8; ++i) {
      EXPECT_TRUE(h.Is(10, i, c.column[i])) << i;
      EXPECT_TRUE(v.Is(i, 10, c.column[i])) << i;
    }
  }
}

TEST_F(Painted, UltraFlatGroupedButtonsAreTrimmedAndSetApart) {
  Board one(20, 10);
  // The numbers after the state are the size of the group and the button's place in it, counted
  // from 0; the last argument is the colour shown around the button.
  kUltra->PaintButtonInState(one.get(), TRect(0, 0, 20, 10), cxbsNormal, 1, 0, clRed);
  // A single button loses a pixel on both sides, though it reports left 2 and right 1.
  ExpectPixels(one, {{0, 5, kBack},
                     {19, 5, kBack},
                     {1, 5, clRed},
                     {18, 5, clRed},
                     {10, 0, kBack},
                     {10, 1, clRed},
                     {2, 2, clBtnFace}});
  // The rectangle carries four widths, left, top, right and bottom, and not a position. The outer
  // end of a group gets 2 and a side facing another button 1; a single button is treated as the
  // first.
  EXPECT_EQ(kUltra->GetButtonGroupFrameWidths(1, 0), TRect(2, 2, 1, 2));
  EXPECT_EQ(kUltra->GetButtonGroupFrameWidths(3, 2), TRect(1, 2, 2, 2));
  EXPECT_EQ(kUltra->GetButtonGroupFrameWidths(3, 1), TRect(1, 2, 1, 2));

  Board middle(20, 10);
  // A middle button keeps its full width, with its side lines at columns 0 and 19. Row 0 is still
  // left out, and row 1 has the hot face instead of the surrounding colour.
  kUltra->PaintButtonInState(middle.get(), TRect(0, 0, 20, 10), cxbsHot, 3, 1, clRed);
  ExpectPixels(middle, {{0, 5, clHighlight},
                        {19, 5, clHighlight},
                        {1, 5, GetLightBackgroundColor()},
                        {10, 0, kBack},
                        {10, 1, GetLightBackgroundColor()}});
  // Other looks draw a plain button.
  Board std(20, 10);
  // The standard look ignores the place in the group: its frame starts at column 0 and ends at
  // column 19, like that of a button on its own.
  kStd->PaintButtonInState(std.get(), TRect(0, 0, 20, 10), cxbsNormal, 3, 1, clRed);
  ExpectPixels(std, {{0, 5, clBtnHighlight}, {19, 5, cl3DDkShadow}});
}

TEST_F(Painted, TabFramesAndTabsBases) {
  // A horizontal tab's top band: in by one at each end, its corners softened.
  Board top(20, 4);
  // The rectangle is only the band in row 0, but the softened corners are drawn beside it, at (0,
  // 1) and (19, 1). The board is therefore higher than the band.
  kStd->PaintTabFrame(top.get(), TRect(0, 0, 20, 1), bTop, cxBordersAll, false);
  ExpectPixels(top, {{0, 0, kBack},
                     {1, 0, clBtnHighlight},
                     {18, 0, clBtnHighlight},
                     {19, 0, kBack},
                     {0, 1, clBtnHighlight},
                     {19, 1, clBtnHighlight}});
  Board right(4, 20);
  // For a band at the side the gaps lie along the height: rows 2 to 18 are drawn, while 1 and 19
  // stay empty.
  kFlat->PaintTabFrame(right.get(), TRect(3, 0, 4, 20), bRight, cxBordersAll, false);
  ExpectPixels(right, {{3, 1, kBack}, {3, 2, clBtnShadow}, {3, 18, clBtnShadow}, {3, 19, kBack}});
  Board left(4, 20);
  // The same rows are drawn at the left. The softened corners again fall outside the band, this
  // time one column further in, at (1, 1) and (1, 19).
  kStd->PaintTabFrame(left.get(), TRect(0, 0, 1, 20), bLeft, TcxBorders{bLeft, bTop}, true);
  ExpectPixels(left, {{0, 1, kBack},
                      {0, 2, clBtnHighlight},
                      {0, 18, clBtnHighlight},
                      {0, 19, kBack},
                      {1, 1, clBtnHighlight},
                      {1, 19, clBtnHighlight}});
  Board ultra(4, 20);
  // The ultra-flat band is not pulled in at its start: it runs from row 0 and leaves out only the
  // last, row 19.
  kUltra->PaintTabFrame(ultra.get(), TRect(3, 0, 4, 20), bRight, cxBordersAll, false);
  ExpectPixels(ultra, {{3, 0, clBtnText}, {3, 18, clBtnText}, {3, 19, kBack}});

  Board base(20, 10);
  // Only the borders passed in are drawn, so the left column and the bottom row must stay as they
  // were.
  kStd->PaintTabsBase(base.get(), TRect(0, 0, 20, 10), TcxBorders{bTop, bRight}, false);
  ExpectPixels(base, {{10, 0, clBtnHighlight}, {19, 5, clBtnShadow}, {0, 5, kBack}, {10, 9, kBack}});
  Board ultraBase(20, 10);
  // The line is a single pixel thick, so row 1 directly below it is untouched.
  kUltra->PaintTabsBase(ultraBase.get(), TRect(0, 0, 20, 10), TcxBorders{bTop}, false);
  ExpectPixels(ultraBase, {{10, 0, clBtnShadow}, {10, 1, kBack}});
}

TEST_F(Painted, HeadersWithArrowsPointOutwardsIndentedFromTheirEdges) {
  TcxViewParameters params;
  params.Color = clRed;
  params.TextColor = clBlack;
  // The board is two pixels wider than the header because the tip of the right arrow is at column
  // 60, one past the header's last column, and would be lost on a board of 60.
  Board b(62, 20);
  kStd->PaintHeaderWithArrows(b.get(), TRect(0, 0, 60, 20), "", {}, params, haBoth, 6, nullptr);
  // A black frame, the raised header inside it, and arrows in the window text colour
  // whose points reach the edges.
  ExpectPixels(b, {{0, 3, clBlack},
                   {59, 3, clBlack},
                   {1, 3, clBtnHighlight},
                   {30, 10, clRed},
                   {0, 10, clWindowText},
                   {60, 10, clWindowText}});
  // The halves are searched separately, since one box around both arrows would say nothing about
  // either.
  const TRect left = b.BoxOf(clWindowText, TRect(0, 0, 30, 20)), right = b.BoxOf(clWindowText, TRect(30, 0, 62, 20));
  EXPECT_EQ(left.Right, 6) << "the flat side of the left arrow lies indent - 1 inside";
  // The right arrow covers columns 55 to 60 and the left one 0 to 5, six columns each, which is
  // what the comparison of the widths confirms.
  EXPECT_EQ(right.Left, 55);
  EXPECT_EQ(left.Width(), right.Width());

  Board only(60, 20);
  // With haRight the left half must hold no arrow colour. This board ends with the header, so only
  // the presence of the right arrow is checked and not its tip.
  kFlat->PaintHeaderWithArrows(only.get(), TRect(0, 0, 60, 20), "", {bLeft}, params, haRight, 6, nullptr);
  EXPECT_TRUE(IsRectEmpty(only.BoxOf(clWindowText, TRect(0, 0, 30, 20))));
  EXPECT_FALSE(IsRectEmpty(only.BoxOf(clWindowText, TRect(30, 0, 60, 20))));
}

TEST_F(Painted, BackgroundsLeftToACallbackAndTextsLeftOut) {
  int calls = 0;
  bool answer = true;
  // The result tells the painter whether the background is done. The callback itself draws
  // nothing, so any red on the board comes from the painter. It captures answer by reference, so
  // the later change reaches it.
  const TcxDrawBackgroundEvent callback = [&](TcxCanvas*, const TRect&) {
    ++calls;
    return answer;
  };
  Board b(40, 20);
  kStd->PaintBackgroundAndText(b.get(), TRect(0, 0, 40, 20), TRect(0, 0, 40, 20), cxbsNormal, taLeftJustify, vaTop,
                               false, false, "Ab", nullptr, clBlack, clRed, callback, false);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(IsRectEmpty(b.BoxOf(clRed))) << "the callback painted the background";
  // Any dark enough pixel counts as text, so the check does not depend on letters containing pure
  // black.
  EXPECT_TRUE(b.Any(TRect(0, 0, 40, 20), [](TColor c) { return testsupport::Luma(c) < 600; }))
      << "the text is still drawn";
  // Answering false hands the background back to the painter, which must then fill the whole
  // rectangle with red although a callback was given.
  answer = false;
  kStd->PaintBackgroundAndText(b.get(), TRect(0, 0, 40, 20), TRect(0, 0, 40, 20), cxbsNormal, taLeftJustify, vaTop,
                               false, false, "", nullptr, clBlack, clRed, callback, false);
  EXPECT_EQ(b.BoxOf(clRed), TRect(0, 0, 40, 20)) << "an empty text: only the background";
  // The canvas must come back with a solid brush, or the next fill by a caller would look
  // different.
  EXPECT_EQ(b->Brush()->Style(), bsSolid);
}

TEST(PainterMeasures, ASmallButtonIsItsOwnFocusRectangleAndHeadersMeasureTheirFrames) {
  for (const auto& [name, p] : kClassicPainters) {
    SCOPED_TRACE(name);
    // Within its focus indent (3 in the ultra-flat look, else 4) of both sides.
    const int small = p == kUltra ? 6 : 8;
    // A rectangle of twice the indent would shrink to nothing, for example 8 - 4 - 4 = 0, so the
    // painter answers the whole rectangle instead of an empty one.
    EXPECT_EQ(p->GetButtonFocusBounds(TRect(0, 0, small, small)), TRect(0, 0, small, small));
    const int w = p->GetHeaderFrameWidth();
    // The header adds its frame above and below and four more pixels to the text: a height of 13
    // becomes 19 with a frame of 1, and 17 in the base look, which has none.
    EXPECT_EQ(p->CalcHeaderHeight(13), 13 + 2 * w + 4);
    // Only the sides named in the borders are taken off. With a frame of 1, left and bottom give
    // (1, 0, 30, 19), while top and right stay.
    EXPECT_EQ(p->GetHeaderContentBounds(TRect(0, 0, 30, 20), TcxBorders{bLeft, bBottom}), TRect(w, 0, 30, 20 - w));
    const TcxNeighbors left{bLeft};
    // Growing makes up for the missing line: the ultra-flat header starts at 9 instead of 10, over
    // the neighbour's edge, so that the two share one line.
    const TRect grown = p->ExpandHeaderBounds(TRect(10, 10, 30, 20), left, cxBordersAll);
    // The ultra-flat look does not draw the left edge beside a neighbour: the header grows there.
    EXPECT_EQ(grown, TRect(p->GetHeaderEdges(left).Contains(bLeft) ? 10 : 10 - w, 10, 30, 20));
  }
  // A neighbour on the right changes nothing: the mask is still 12, right and bottom, because only
  // the left and top lines are given up.
  EXPECT_EQ(kUltra->GetHeaderEdges(TcxNeighbors{bLeft, bTop, bRight}).Mask(), 12u);
  EXPECT_EQ(kStd->GetHeaderEdges(TcxNeighbors{bLeft, bTop}).Mask(), 15u);
  // The ultra-flat look maps a pressed glyph to the normal one, whereas the standard look passes
  // the state through.
  EXPECT_EQ(kUltra->MapButtonGlyphState(cxbsPressed), cxbsNormal);
  EXPECT_EQ(kStd->MapButtonGlyphState(cxbsPressed), cxbsPressed);
  // The right edge is exclusive: in a box of 10 x 10, (9, 9) is the last pixel inside and x = 10
  // is already outside.
  EXPECT_TRUE(kStd->HitTestGroupExpandBox(TRect(0, 0, 10, 10), TPoint(9, 9)));
  EXPECT_FALSE(kStd->HitTestGroupExpandBox(TRect(0, 0, 10, 10), TPoint(10, 5)));
}

}  // namespace
