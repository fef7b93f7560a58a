// The looks' table. Each row starts from the row of the look it is nearest to and sets
// only what differs.
#include "cx/base/cxLookAndFeelPaintersLooks.h"

#include "cx/base/dxOffice11.h"

namespace {

// Short names for references to other entries. An entry set to one of these follows the entry it
// names: the ultra-flat row sets FilterDropDownFace to lcButtonFace, so the Office 2003 row, which
// changes ButtonFace, need not set the drop-down face again.
constexpr TcxLookColorRef lcButtonFace = TcxLookColorRef::ButtonFace, lcButtonGlyph = TcxLookColorRef::ButtonGlyph,
                          lcCheckBoxFace = TcxLookColorRef::CheckBoxFace,
                          lcFooterSeparator = TcxLookColorRef::FooterSeparator, lcColor42 = TcxLookColorRef::Color42,
                          lcButtonEdge = TcxLookColorRef::ButtonEdge, lcTabEdge = TcxLookColorRef::TabEdge;

// Makes a new row from an existing one. The row comes in by value, so AChange alters a copy and
// the source row stays as it was. As all of this runs at compile time, a row has to be defined
// above those derived from it.
template <class F>
constexpr TcxPainterLook Derive(TcxPainterLook ALook, F AChange) {
  AChange(ALook);
  return ALook;
}

// Overwrites the entry of every state, so exceptions for single states have to be set after it. T
// is deduced from both arguments, and the value must therefore already have the element type, as
// with TcxLookColor(clHighlight) below.
template <class T>
constexpr void SetAll(TcxByState<T>& AValues, const T& AValue) {
  for (T& v : AValues) v = AValue;
}

constexpr TcxPainterLook kBaseLook = Derive(TcxPainterLook{}, [](TcxPainterLook& l) {
// The colour list calls this macro once for each entry, and each call becomes one assignment to
// the slot of that name. A colour added to the list thus gets its base value here without further
// work.
#define CX_BASE_COLOR(Name, Base) l.Colors[pc##Name] = TColor(Base);
  CX_PAINTER_DEFAULT_COLORS(CX_BASE_COLOR)
#undef CX_BASE_COLOR
});

// The two 3D edges of a classic button, outer then inner.
constexpr TcxLookEdge kButtonOuter{clBtnHighlight, cl3DDkShadow}, kButtonInner{cl3DLight, clBtnShadow};

// Widths and frames are set apart from each other and have to agree: ButtonFrameWidth 2 goes with
// the two bands of ButtonFrame, and DefaultButtonFrameWidth 3 with the three of the default state,
// which has a black band around the usual two.
constexpr TcxPainterLook kStandardLook = Derive(kBaseLook, [](TcxPainterLook& l) {
  l.StyleNumber = 1;
  l.Colors[pcDefaultColor44] = clWindow;
  l.ControlBorderWidth = 2;
  l.ControlBorder = Frame(kSunken, kSunkenDark);
  l.ButtonFrameWidth = 2;
  l.DefaultButtonFrameWidth = 3;
  SetAll(l.ButtonFrame, Frame(kButtonOuter, kButtonInner));
  l.ButtonFrame[cxbsDefault] = Frame(Band(clBlack), kButtonOuter, kButtonInner);
  l.ButtonFrame[cxbsPressed] = Frame(Band(clBlack), Band(clBtnShadow));
  l.ButtonCaptionIndent = 1;
  l.PressedCaptionShift = 1;
  l.ExpandBoxSize = 12;
  // The same two edges as in ControlBorder, but with the dark one outside.
  l.CheckBoxFrame = Frame(kSunkenDark, kSunken);
  l.HeaderFrameWidth = 1;
  l.SectionFrameWidth = 2;
  SetAll(l.SectionFrame, Frame(kButtonOuter, kButtonInner));
  l.SectionFrame[cxbsPressed] = Frame(Band(clBtnShadow));
  l.SortMarkLight = clBtnHighlight;
  l.SortMarkDark = clBtnShadow;
  l.SortMarkSize = {8, 7};
  l.FooterFrameWidth = 1;
  l.FooterCellFrameWidth = 1;
  l.FooterCellSpacing = 1;
  l.FooterFrame = Frame(kRaised);
  l.FooterCellFrame = Frame(kSunken);
  // Raised in all states, then sunken for pressed; in the other order the pressed frame would be
  // lost.
  SetAll(l.FilterDropDownFrame, Frame(kRaised));
  l.FilterDropDownFrame[cxbsPressed] = Frame(kSunken);
  l.FilterDropDownFace = clBtnFace;
  l.FilterDropDownGlyph = clBtnText;
  l.TabFrameWidth = 1;
  l.TabsBase = Frame(kRaised);
  l.Splitter = Frame({clBtnFace, cl3DDkShadow}, {clBtnHighlight, clBtnShadow});
});

// What is not set here, such as the header, footer, filter and tab values, stays as in the
// standard row.
constexpr TcxPainterLook kFlatLook = Derive(kStandardLook, [](TcxPainterLook& l) {
  l.StyleNumber = 0;
  // Goes back to the base value, which the standard row had replaced with clWindow. It has to be
  // read from kBaseLook, since l already holds the replaced one.
  l.Colors[pcDefaultColor44] = kBaseLook.Colors[pcDefaultColor44];
  l.ControlBorderWidth = 1;
  l.ControlBorder = Frame(kSunken);
  // One pixel less than in the standard row, in step with the frames below: one band in general,
  // two for the default state.
  l.ButtonFrameWidth = 1;
  l.DefaultButtonFrameWidth = 2;
  SetAll(l.ButtonFrame, Frame(kRaised));
  l.ButtonFrame[cxbsDefault] = Frame(Band(clBlack), kRaised);
  l.ButtonFrame[cxbsPressed] = Frame(kSunken);
  l.ExpandBoxSize = 11;
  l.CheckBoxFrame = Frame(kSunken, Band(lcCheckBoxFace));
  l.SectionFrameWidth = 1;
  SetAll(l.SectionFrame, Frame(kRaised));
  l.SectionFrame[cxbsPressed] = Frame(kSunken);
  l.Splitter = Frame(kRaised);
});

constexpr TcxPainterLook kUltraFlatLook = Derive(kFlatLook, [](TcxPainterLook& l) {
  l.StyleNumber = 2;
  l.Colors[pcDefaultMarkColor] = clNavy;
  l.Colors[pcDefaultColor42] = clBtnShadow;
  l.ControlBorder = Frame(Band(clBtnShadow));
  // These colours are functions, called when the colour is needed, because a table built at
  // compile time can't hold a value computed from the system colours.
  l.ButtonFace[cxbsHot] = &GetLightBackgroundColor;
  l.ButtonFace[cxbsPressed] = &GetLightSelectionColor;
  l.ButtonGlyph[cxbsPressed] = clHighlightText;
  // Two bands of the same colour make a line two pixels thick, which fits the
  // DefaultButtonFrameWidth of 2 taken over from the flat row.
  l.ButtonFrame[cxbsDefault] = Frame(Band(clWindowFrame), Band(clWindowFrame));
  l.ButtonFrame[cxbsNormal] = Frame(Band(clBtnText));
  l.ButtonFrame[cxbsHot] = l.ButtonFrame[cxbsPressed] = Frame(Band(clHighlight));
  l.ButtonFrame[cxbsDisabled] = Frame(Band(clBtnShadow));
  l.ButtonFocusIndent = 3;
  l.ButtonCaptionIndent = 2;
  // A pressed caption stays in place here; the hot and pressed states show by colour instead.
  l.PressedCaptionShift = 0;
  l.TracksHotButtons = true;
  l.CheckBoxFrame = Frame(Band(clBtnText), Band(lcCheckBoxFace));
  SetAll(l.SectionFrame, Frame(Band(clBlack)));
  l.SectionFrame[cxbsDisabled] = Frame(Band(clBtnShadow));
  l.SortMarkLight = l.SortMarkDark = clBtnShadow;
  l.SortMarkSize = {7, 8};
  l.FooterCellEdges = 12;
  l.FooterCellSpacing = 2;
  // An edge pair gives the left and top colour first, then the right and bottom one. With clNone
  // first, only the latter two sides get a line.
  l.FooterFrame = Frame({clNone, lcFooterSeparator});
  l.FooterCellFrame = Frame(Band(lcFooterSeparator));
  SetAll(l.FilterDropDownFrame, Frame(Band(lcButtonEdge)));
  l.FilterDropDownFace = lcButtonFace;
  l.FilterDropDownGlyph = lcButtonGlyph;
  l.FilterButtonExtent = {16, 15};
  l.ButtonSize127 = {12, 12};
  l.TabsBase = Frame(Band(lcTabEdge));
  // Follows the pcDefaultColor42 slot, so a derived row that changes that colour changes the
  // splitter too.
  l.Splitter = Frame(Band(lcColor42));
  SetAll(l.ButtonEdge, TcxLookColor(clHighlight));
  l.ButtonEdge[cxbsNormal] = clBtnShadow;
  l.TabEdge = clBtnShadow;
  l.TabEdgeDark = clBtnText;
  l.HotEdge = clHighlight;
});

// Without a theme the themed look answers as the standard one, but for these.
constexpr TcxPainterLook kWinXPLook = Derive(kStandardLook, [](TcxPainterLook& l) {
  l.StyleNumber = 3;
  l.Colors[pcDefaultMarkColor] = clNavy;
  l.Colors[pcDefaultColor44] = kBaseLook.Colors[pcDefaultColor44];
  // Copies the width of 2 already in the row, so a default button takes no more room than a normal
  // one.
  l.DefaultButtonFrameWidth = l.ButtonFrameWidth;
  l.ButtonCaptionIndent = 2;
  l.PressedCaptionShift = 0;
  l.PaintsExpandBoxFirst = false;
  l.TracksHotButtons = true;
  l.QueryFlag98 = false;
  l.TracksHotHeaders = true;
  l.SortMarkLight = l.SortMarkDark = clBtnShadow;
  l.SortMarkSize = {7, 8};
  l.QueryFlag112 = false;
  l.ButtonSize127 = {15, 15};
});

// A colour of the Office 2003 scheme, read when used: the scheme follows the system
// colours and the theme.
template <const TColor* AVariable>
TColor Scheme() {
  // The variable's address is a template argument, so each variable gets a function of its own. A
  // table entry can then be a plain function pointer, fixed at compile time, while the colour is
  // fetched at each call.
  return *AVariable;
}

// A pressed glyph is light unless a Luna colour scheme is in use.
TColor Office11PressedGlyphColor() { return IsOffice11LunaScheme() ? Office11TextColor : clHighlightText; }

// Starts from the ultra-flat row because most frames there are references or single bands. Setting
// the edge, face and separator colours is enough to recolour the frames that refer to them.
constexpr TcxPainterLook kOffice11Look = Derive(kUltraFlatLook, [](TcxPainterLook& l) {
  constexpr TcxLookColor face = &Scheme<&Office11FaceColor>, bottomEdge = &Scheme<&Office11HeaderBottomEdgeColor>,
                         highlightBorder = &Scheme<&Office11HighlightBorderColor>,
                         shadowFace = &Scheme<&Office11ShadowFaceColor>, grayText = &Scheme<&Office11GrayTextColor>,
                         text = &Scheme<&Office11TextColor>;
  l.StyleNumber = 4;
  l.Colors[pcDefaultColor09] = l.Colors[pcDefaultColor27] = l.Colors[pcDefaultColor31] = shadowFace;
  l.Colors[pcDefaultFilterBoxColor] = &Scheme<&Office11FilterBoxColor>;
  l.Colors[pcDefaultFilterBoxTextColor] = &Scheme<&Office11FilterBoxTextColor>;
  l.Colors[pcDefaultColor22] = l.Colors[pcDefaultColor29] = l.Colors[pcDefaultColor37] = face;
  // Takes the value the row holds for Color30 at this point, which is the inherited one.
  l.Colors[pcDefaultColor23] = l.Colors[pcDefaultColor30];
  l.Colors[pcDefaultColor25] = &Scheme<&Office11Color25>;
  l.Colors[pcDefaultColor28] = &Scheme<&Office11LightGradientColor>;
  l.Colors[pcDefaultColor38] = &Scheme<&Office11Color38>;
  l.Colors[pcDefaultColor39] = clWindowText;
  l.Colors[pcDefaultColor42] = &Scheme<&Office11Color42>;
  l.Colors[pcDefaultColor43] = &Scheme<&Office11Color43>;
  l.Colors[pcDefaultTabColor] = l.Colors[pcDefaultTabsBackgroundColor] = &Scheme<&Office11TabColor>;
  l.ControlBorder = Frame(Band(&Scheme<&Office11BorderColor>));
  // The disabled face is not set here and stays as inherited.
  l.ButtonFace[cxbsDefault] = l.ButtonFace[cxbsNormal] = face;
  l.ButtonFace[cxbsHot] = &Scheme<&Office11HotColor>;
  l.ButtonFace[cxbsPressed] = &Scheme<&Office11PressedColor>;
  // Sets all states first; the pressed and disabled glyphs below are exceptions to it.
  SetAll(l.ButtonGlyph, text);
  l.ButtonGlyph[cxbsPressed] = &Office11PressedGlyphColor;
  l.ButtonGlyph[cxbsDisabled] = grayText;
  l.ButtonFrame[cxbsHot] = l.ButtonFrame[cxbsPressed] = Frame(Band(highlightBorder));
  l.ButtonFrame[cxbsDisabled] = Frame(Band(grayText));
  l.PaintsExpandBoxFirst = false;
  l.SmallExpandBoxSize = l.ExpandBoxSize;
  // The inner band of the inherited check box frame refers to lcCheckBoxFace, so it changes with
  // these three states.
  l.CheckBoxFace[cxbsHot] = l.CheckBoxFace[cxbsPressed] = l.CheckBoxFace[cxbsDisabled] = lcButtonFace;
  l.TracksHotHeaders = true;
  l.SortMarkLight = &Scheme<&Office11HeaderLeftEdgeColor>;
  l.SortMarkDark = bottomEdge;
  // The inherited footer and footer cell frames refer to this colour and need no change of their
  // own.
  l.FooterSeparatorColor = bottomEdge;
  SetAll(l.ButtonEdge, highlightBorder);
  // The filter drop-down frame refers to lcButtonEdge, so it too gets the bottom edge colour when
  // normal and the highlight border otherwise.
  l.ButtonEdge[cxbsNormal] = bottomEdge;
  // The base line of the tabs follows through lcTabEdge. TabEdgeDark keeps its ultra-flat value.
  l.TabEdge = bottomEdge;
  l.HotEdge = highlightBorder;
});

}  // namespace

// Each painter class answers with its own row. The rows are constants that last as long as the
// program, so the reference can be kept and is never to be freed.
const TcxPainterLook& TcxCustomLookAndFeelPainter::Look() const { return kBaseLook; }
const TcxPainterLook& TcxStandardLookAndFeelPainter::Look() const { return kStandardLook; }
const TcxPainterLook& TcxFlatLookAndFeelPainter::Look() const { return kFlatLook; }
const TcxPainterLook& TcxUltraFlatLookAndFeelPainter::Look() const { return kUltraFlatLook; }
const TcxPainterLook& TcxWinXPLookAndFeelPainter::Look() const { return kWinXPLook; }
const TcxPainterLook& TcxOffice11LookAndFeelPainter::Look() const { return kOffice11Look; }
