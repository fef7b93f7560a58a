// The look-and-feel painters: what each look answers and, drawn into bitmaps, what each
// paints.
#include "cx/base/cxLookAndFeelPainters.h"
#include "platform/core/owned.h"
#include "tests/support/gui/headless.h"

#include <gtest/gtest.h>

namespace {

struct NamedPainter {
  const char* name;
  TcxCustomLookAndFeelPainterClass painter;
};

const NamedPainter kClassicPainters[] = {
    {"base", TcxCustomLookAndFeelPainter::Class()},
    {"standard", TcxStandardLookAndFeelPainter::Class()},
    {"flat", TcxFlatLookAndFeelPainter::Class()},
    {"ultra-flat", TcxUltraFlatLookAndFeelPainter::Class()},
};

// ---------------------------------------------------------------------------------
// Classes, style numbers and kinds

TEST(PainterClasses, StyleNumbersAndTheKindsOfTheirRadioImages) {
  const struct {
    TcxCustomLookAndFeelPainterClass painter;
    const char* className;
    TClass parent;
    uint8_t style;
    TcxLookAndFeelKind kind;
  } cases[] = {
      {TcxCustomLookAndFeelPainter::Class(), "TcxCustomLookAndFeelPainter", TObject::StaticClass(), 1, lfStandard},
      {TcxFlatLookAndFeelPainter::Class(), "TcxFlatLookAndFeelPainter",
       TcxCustomLookAndFeelPainter::StaticClass(), 0, lfFlat},
      {TcxStandardLookAndFeelPainter::Class(), "TcxStandardLookAndFeelPainter",
       TcxCustomLookAndFeelPainter::StaticClass(), 1, lfStandard},
      {TcxUltraFlatLookAndFeelPainter::Class(), "TcxUltraFlatLookAndFeelPainter",
       TcxCustomLookAndFeelPainter::StaticClass(), 2, lfUltraFlat},
      {TcxWinXPLookAndFeelPainter::Class(), "TcxWinXPLookAndFeelPainter",
       TcxStandardLookAndFeelPainter::StaticClass(), 3, lfStandard},
      {TcxOffice11LookAndFeelPainter::Class(), "TcxOffice11LookAndFeelPainter",
       TcxUltraFlatLookAndFeelPainter::StaticClass(), 4, lfOffice11},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.painter->ClassName(), c.className);
    EXPECT_EQ(c.painter->ClassParent(), c.parent) << c.className;
    EXPECT_EQ(c.painter->GetStyleNumber(), c.style) << c.className;
    EXPECT_EQ(StyleNumberToKind(c.painter->GetStyleNumber()), c.kind) << c.className;
  }
  EXPECT_EQ(StyleNumberToKind(5), lfStandard);
  EXPECT_EQ(StyleNumberToKind(255), lfStandard);
  // A painter class is one shared object: asking twice gives the same one.
  EXPECT_EQ(TcxFlatLookAndFeelPainter::Class(), TcxFlatLookAndFeelPainter::Class());
}

// ---------------------------------------------------------------------------------
// What the looks measure

TEST(PainterMeasures, BorderAndButtonSizesOfEachLook) {
  const struct {
    TcxCustomLookAndFeelPainterClass painter;
    int controlBorder, buttonFrame, defaultButtonFrame, captionIndent, pressedShift, focusIndent;
    int expandBox, smallExpandBox, groupExpandBox, checkBoxFrame;
    int headerFrame, sectionFrame, pressedSectionFrame;
    TSize sortMark;
    int footerFrame, footerCellFrame, footerCellSpacing;
    uint64_t footerCellEdges;
    TSize filterButton, filterActivateButton, button127;
    int tabFrame;
    bool hotButtons, hotHeaders, expandBoxFirst;
  } cases[] = {
      // painter                                control border, button frames, caption, shift, focus
      {TcxCustomLookAndFeelPainter::Class(), 0, 0, 0, 0, 0, 4, 0, 9, 15, 2, 0, 1, 1, {0, 0}, 0, 0, 0, 15,
       {16, 14}, {13, 13}, {13, 13}, 0, false, false, true},
      {TcxStandardLookAndFeelPainter::Class(), 2, 2, 3, 1, 1, 4, 12, 9, 15, 2, 1, 2, 1, {8, 7}, 1, 1, 1, 15,
       {16, 14}, {13, 13}, {13, 13}, 1, false, false, true},
      {TcxFlatLookAndFeelPainter::Class(), 1, 1, 2, 1, 1, 4, 11, 9, 15, 2, 1, 1, 1, {8, 7}, 1, 1, 1, 15,
       {16, 14}, {13, 13}, {13, 13}, 1, false, false, true},
      {TcxUltraFlatLookAndFeelPainter::Class(), 1, 1, 2, 2, 0, 3, 11, 9, 15, 2, 1, 1, 1, {7, 8}, 1, 1, 2, 12,
       {16, 15}, {13, 13}, {12, 12}, 1, true, false, true},
  };
  for (const auto& c : cases) {
    const auto* p = c.painter;
    SCOPED_TRACE(p->ClassName());
    EXPECT_EQ(p->GetControlBorderWidth(), c.controlBorder);
    EXPECT_EQ(p->GetButtonFrameWidth(cxbsNormal), c.buttonFrame);
    EXPECT_EQ(p->GetButtonFrameWidth(cxbsHot), c.buttonFrame);
    EXPECT_EQ(p->GetButtonFrameWidth(cxbsDefault), c.defaultButtonFrame);
    EXPECT_EQ(p->GetButtonCaptionIndent(), c.captionIndent);
    EXPECT_EQ(p->GetPressedCaptionShift(), c.pressedShift);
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

}  // namespace
