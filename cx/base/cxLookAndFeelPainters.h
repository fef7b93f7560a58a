// The look-and-feel painters: stateless classes through which the library's controls
// draw their standard elements (buttons, check boxes, headers, footers, indicators,
// scroll-bar parts, borders) and learn their colours and sizes. The base painter and the
// standard, flat, ultra-flat, themed and Office 2003 looks; the shared drawing resources
// (indicator images, scroll-bar page patterns, auto-hide glyphs, radio-button images).
#pragma once

#include "cx/base/cxGraphics.h"
#include "platform/core/classes.h"
#include "platform/uxtheme/uxtheme.h"

#include <cstdint>
#include <vector>

class TImageList;

BRI_ENUM(TcxButtonState, cxbsDefault, cxbsNormal, cxbsHot, cxbsPressed, cxbsDisabled)
BRI_ENUM(TcxArrowDirection, adUp, adDown, adLeft, adRight)
BRI_ENUM(TcxLookAndFeelKind, lfFlat, lfStandard, lfUltraFlat, lfOffice11)
BRI_ENUM(TcxAlignmentVert, vaTop, vaBottom, vaCenter)
// The parts of a scroll bar: the first and the second arrow button, the thumb, the page
// areas before and after the thumb.
BRI_ENUM(TcxScrollBarPart, sbpNone, sbpLineUp, sbpLineDown, sbpThumbnail, sbpPageUp, sbpPageDown)

// The sides on which another header adjoins a header; the layout of TcxBorders.
using TcxNeighbors = TcxBorders;

// A row indicator's image: 0 none, k the image k - 1 of the indicator list. The high bit
// is not part of the kind.
using TcxIndicatorKind = uint8_t;
constexpr TcxIndicatorKind ikNone = 0, ikArrow = 1, ikEdit = 2, ikInsert = 3, ikMultiDot = 4, ikMultiArrow = 5;

// The navigation arrows of a header: 1 left, 2 right, 3 both.
using TcxHeaderArrows = uint8_t;
constexpr TcxHeaderArrows haLeft = 1, haRight = 2, haBoth = 3;

// Paints the background of ABounds itself and answers true, or answers false to leave it
// to the painter.
using TcxDrawBackgroundEvent = TEvent<bool(TcxCanvas* ACanvas, const TRect& ABounds)>;

// Makes the two scroll-bar page patterns when they are missing and paints them again in
// the current system colours.
void RefreshScrollBarPatterns();

// The radio buttons of the classic and Office 2003 looks: one image per state (normal to
// disabled), checked, kind, designing and focused, generated in the current system colours
// from a pattern of the system's radio-button size, and made again after a colour change.
class TcxRadioButtonImageList : public TObject {
  BRI_CLASS(TcxRadioButtonImageList, TObject)
 public:
  TcxRadioButtonImageList();
  ~TcxRadioButtonImageList() override;

  // The pattern's values: 0 outside, 1 and 2 the outer circle's upper-left and lower-right
  // halves, 3 and 4 the inner ring's, 5 the body, 6 the check dot.
  int Pattern(int X, int Y) const { return pattern_[static_cast<size_t>(Y) * size_.cx + X]; }
  TSize ButtonSize() const { return size_; }
  // The check dot within the button.
  TRect DotBounds() const { return dot_; }
  TImageList* ImageList() const { return imageList_; }
  // Generates the images when the list is empty.
  void Prepare();
  // Drops the images; the next Prepare makes them in the colours of the time.
  void Clear();
  // The image of the combination, its top-left corner at (X, Y); on ABkColor unless that is
  // clDefault. A default button looks normal.
  void Draw(TcxCanvas* ACanvas, int X, int Y, TcxButtonState AState, bool AChecked, TcxLookAndFeelKind AKind,
            bool AIsDesigning, bool AFocused, TColor ABkColor);

 private:
  static int Combination(TcxButtonState AState, bool AChecked, TcxLookAndFeelKind AKind, bool AIsDesigning,
                         bool AFocused);
  void Measure();
  void BuildPattern();
  TColor PatternColor(int AValue, TcxButtonState AState, bool AChecked, TcxLookAndFeelKind AKind, bool AIsDesigning,
                      bool AFocused) const;

  TImageList* imageList_ = nullptr;
  TBitmap* buttonMask_ = nullptr;
  TSize size_;
  TPoint offset_;  // where the radio lies in the system's cell
  TRect dot_;
  std::vector<uint8_t> pattern_;
  int indexMap_[128] = {};
};

// The shared radio-button images, made and generated on first use.
TcxRadioButtonImageList* RadioButtonImages();

// The kind whose radio-button images a painter of style number AStyleNumber uses: 0
// flat, 2 ultra-flat, 4 Office 2003, anything else standard.
TcxLookAndFeelKind StyleNumberToKind(uint8_t AStyleNumber);

class TcxCustomLookAndFeelPainter;
// A painter class: the one shared, immutable object of that class. Painters carry no data.
using TcxCustomLookAndFeelPainterClass = const TcxCustomLookAndFeelPainter*;

// The values in which the looks differ (cxLookAndFeelPaintersLooks.h).
struct TcxPainterLook;
struct TcxLookColor;
struct TcxLookFrame;

// Declares a painter class and its class reference, Class().
#define CX_PAINTER_CLASS(Cls, Base) \
  BRI_CLASS(Cls, Base)              \
  static const Cls* Class() {       \
    static const Cls instance{};    \
    return &instance;               \
  }

// The default colours of the controls' styles, in the base painter's values. Each is a
// virtual operation of that name; a look changes them through its row of the looks'
// table or by overriding one.
// clang-format off
#define CX_PAINTER_DEFAULT_COLORS(X)                 \
  X(DefaultColor05, 0x00F0FBFF)                      \
  X(DefaultColor06, clWindowText)                    \
  X(DefaultColor07, 0x00F0FBFF)                      \
  X(DefaultColor08, clWindowText)                    \
  X(DefaultColor09, clBtnShadow)                     \
  X(DefaultColor10, clWindowText)                    \
  X(DefaultMarkColor, clWindowText)                  \
  X(DefaultColor12, clWindowText)                    \
  X(DefaultColor13, clWindow)                        \
  X(DefaultColor14, clWindow)                        \
  X(DefaultColor15, clWindow)                        \
  X(DefaultColor16, clWindowText)                    \
  X(DefaultContentColor, clWindow)                   \
  X(DefaultContentTextColor, clWindowText)           \
  X(DefaultFilterBoxColor, clBtnShadow)              \
  X(DefaultFilterBoxTextColor, clBtnHighlight)       \
  X(DefaultColor21, clBtnText)                       \
  X(DefaultColor22, clBtnFace)                       \
  X(DefaultColor23, clBtnText)                       \
  X(DefaultColor24, clBtnShadow)                     \
  X(DefaultColor25, clBtnFace)                       \
  X(DefaultColor26, clBtnText)                       \
  X(DefaultColor27, clBtnShadow)                     \
  X(DefaultColor28, clBtnFace)                       \
  X(DefaultColor29, clBtnFace)                       \
  X(DefaultColor30, clBtnText)                       \
  X(DefaultColor31, clBtnShadow)                     \
  X(DefaultColor32, clBtnFace)                       \
  X(DefaultInactiveColor, clBtnFace)                 \
  X(DefaultInactiveTextColor, clBtnText)             \
  X(DefaultColor35, clBlue)                          \
  X(DefaultColor37, clBtnFace)                       \
  X(DefaultColor38, clHighlight)                     \
  X(DefaultColor39, clHighlightText)                 \
  X(DefaultColor40, clWindow)                        \
  X(DefaultColor41, clWindowText)                    \
  X(DefaultColor42, clRed)                           \
  X(DefaultColor43, clBtnFace)                       \
  X(DefaultColor44, 0x00D5FFFF)                      \
  X(DefaultColor45, clWindowText)                    \
  X(DefaultSelectionColor, clHighlight)              \
  X(DefaultSelectionTextColor, clHighlightText)      \
  X(DefaultColor48, clBtnFace)                       \
  X(DefaultTabColor, clBtnFace)                      \
  X(DefaultTabTextColor, clBtnText)                  \
  X(DefaultTabsBackgroundColor, clBtnFace)
// clang-format on

#define CX_PAINTER_COLOR_ENUM(Name, Base) pc##Name,
enum TcxPainterColor : int { CX_PAINTER_DEFAULT_COLORS(CX_PAINTER_COLOR_ENUM) pcCount };
#undef CX_PAINTER_COLOR_ENUM

// The base painter. Operations whose base drawing is empty draw nothing here; the looks
// supply it.
class TcxCustomLookAndFeelPainter : public TObject {
  CX_PAINTER_CLASS(TcxCustomLookAndFeelPainter, TObject)
 public:
  // Glyphs, text and footer bounds
  virtual void PaintDownArrowGlyph(TcxCanvas* ACanvas, const TRect& R, TColor AColor) const;
  // AState and AIsFooter (a plain fill) serve the looks that shade their backgrounds.
  virtual void PaintBackgroundAndText(TcxCanvas* ACanvas, const TRect& ABounds, const TRect& ATextBounds,
                                      TcxButtonState AState, TAlignment AAlignmentHorz, TcxAlignmentVert AAlignmentVert,
                                      bool AMultiLine, bool AShowEndEllipsis, const AnsiString& AText, TFont* AFont,
                                      TColor ATextColor, TColor ABkColor,
                                      const TcxDrawBackgroundEvent& AOnDrawBackground, bool AIsFooter) const;
  virtual TRect GetFooterCellContentBounds(const TRect& ABounds) const;
  virtual TRect GetFooterCellTextBounds(const TRect& ABounds) const;
  // Flat 0, standard 1, ultra-flat 2, themed 3, Office 2003 4.
  virtual uint8_t GetStyleNumber() const;

  // Default colours
#define CX_PAINTER_COLOR_METHOD(Name, Base) \
  virtual TColor Name() const { return DefaultColorOf(pc##Name); }
  CX_PAINTER_DEFAULT_COLORS(CX_PAINTER_COLOR_METHOD)
#undef CX_PAINTER_COLOR_METHOD
  // The header's colours are the slots of the header face and its text.
  TColor DefaultHeaderColor() const { return DefaultColor29(); }
  TColor DefaultHeaderTextColor() const { return DefaultColor30(); }
  // DefaultColor24, whatever its arguments.
  virtual TColor DefaultColor36(int AParam1, int AParam2) const;

  // Buttons
  // R is made square around its centre first.
  virtual void PaintDirectionArrow(TcxCanvas* ACanvas, const TRect& R, TcxArrowDirection ADirection,
                                   TColor AColor) const;
  virtual void PaintArrowButton(TcxCanvas* ACanvas, const TRect& R, TcxButtonState AState, TcxArrowDirection ADirection,
                                bool ADrawButton) const;
  virtual void PaintPlainButton(TcxCanvas* ACanvas, const TRect& R, TcxButtonState AState) const;
  virtual void PaintButtonArrowGlyph(TcxCanvas* ACanvas, const TRect& R, TcxButtonState AState,
                                     TcxArrowDirection ADirection) const;
  virtual int GetControlBorderWidth() const;
  virtual void PaintControlBorder(TcxCanvas* ACanvas, const TRect& R) const;
  virtual int GetButtonFrameWidth(TcxButtonState AState) const;
  virtual TColor GetButtonFaceColor(TcxButtonState AState) const;
  virtual TRect GetButtonFocusBounds(const TRect& R) const;
  // The frame widths of the left, top, right and bottom sides of one button of a group.
  virtual TRect GetButtonGroupFrameWidths(int AButtonCount, int AButtonIndex) const;
  virtual int GetButtonCaptionIndent() const;
  virtual int GetPressedCaptionShift() const;
  virtual TColor GetButtonGlyphColor(TcxButtonState AState) const;
  virtual TcxButtonState MapButtonGlyphState(TcxButtonState AState) const;
  // clDefault colours take the state's colours of this painter.
  virtual void PaintButton(TcxCanvas* ACanvas, const TRect& R, const AnsiString& ACaption, TcxButtonState AState,
                           bool ADrawBorder, TColor AColor, TColor ATextColor) const;
  // One button of a group of AButtonCount; AFrameColor frames the ultra-flat look's.
  virtual void PaintButtonInState(TcxCanvas* ACanvas, const TRect& R, TcxButtonState AState, int AButtonCount,
                                  int AButtonIndex, TColor AFrameColor) const;
  virtual void PaintButtonFrame(TcxCanvas* ACanvas, const TRect& R, TcxButtonState AState) const;
  virtual void PaintButtonOutline(TcxCanvas* ACanvas, const TRect& R, bool ADark, bool AHot) const;

  // Expand boxes and check boxes
  virtual void PaintExpandBox(TcxCanvas* ACanvas, const TRect& R, TColor AColor, bool AExpanded) const;
  virtual bool PaintsExpandBoxFirst() const;
  virtual void PaintGroupExpandBox(TcxCanvas* ACanvas, const TRect& R, bool AExpanded, TcxButtonState AState) const;
  virtual void PaintFramedBox(TcxCanvas* ACanvas, const TRect& R, bool AExpanded, TColor AFrameColor,
                              TColor AColor) const;
  virtual int GetExpandBoxSize() const;
  virtual int GetGroupExpandBoxSize() const;
  virtual bool TracksHotButtons() const;
  virtual bool HitTestGroupExpandBox(const TRect& R, const TPoint& P) const;
  virtual int GetSmallExpandBoxSize() const;
  virtual int GetCheckBoxFrameWidth() const;
  virtual TColor GetCheckBoxFaceColor(TcxButtonState AState) const;
  virtual void PaintCheckBoxFace(TcxCanvas* ACanvas, const TRect& R, TcxButtonState AState, bool AChecked,
                                 TColor AMarkColor) const;
  virtual void PaintCheckBoxFrame(TcxCanvas* ACanvas, const TRect& R, TcxButtonState AState) const;
  virtual void PaintCheckBox(TcxCanvas* ACanvas, const TRect& R, TcxButtonState AState, bool AChecked) const;
  // The shared image of the look's kind, its top-left corner at (X, Y); on ABkColor
  // unless that is clDefault.
  virtual void PaintRadioButton(TcxCanvas* ACanvas, int X, int Y, TcxButtonState AState, bool AChecked, bool AFocused,
                                TColor ABkColor, bool AIsDesigning) const;

  // Headers and header-control sections
  virtual void PaintHeader(TcxCanvas* ACanvas, const TRect& ABounds, const TRect& ATextBounds, TcxNeighbors ANeighbors,
                           TcxBorders ABorders, TcxButtonState AState, TAlignment AAlignmentHorz,
                           TcxAlignmentVert AAlignmentVert, bool AMultiLine, bool AShowEndEllipsis,
                           const AnsiString& AText, TFont* AFont, TColor ATextColor, TColor ABkColor,
                           const TcxDrawBackgroundEvent& AOnDrawBackground, bool AIsLast) const;
  virtual void PaintHeaderPlain(TcxCanvas* ACanvas, const TRect& ABounds, const TRect& ATextBounds,
                                TcxNeighbors ANeighbors, TcxBorders ABorders, TcxButtonState AState,
                                TAlignment AAlignmentHorz, TcxAlignmentVert AAlignmentVert, bool AMultiLine,
                                bool AShowEndEllipsis, const AnsiString& AText, TFont* AFont, TColor ATextColor,
                                TColor ABkColor, const TcxDrawBackgroundEvent& AOnDrawBackground) const;
  virtual void PaintHeaderFrame(TcxCanvas* ACanvas, const TRect& R, TcxNeighbors ANeighbors, TcxBorders ABorders) const;
  virtual void InvertHeaderArea(TcxCanvas* ACanvas, const TRect& R) const;
  virtual void PaintHeaderSection(TcxCanvas* ACanvas, const TRect& ABounds, const TRect& ATextBounds,
                                  TcxNeighbors ANeighbors, TcxBorders ABorders, TcxButtonState AState,
                                  TAlignment AAlignmentHorz, TcxAlignmentVert AAlignmentVert, bool AMultiLine,
                                  bool AShowEndEllipsis, const AnsiString& AText, TFont* AFont, TColor ATextColor,
                                  TColor ABkColor) const;
  virtual void PaintHeaderSectionFrame(TcxCanvas* ACanvas, const TRect& R, TcxButtonState AState,
                                       TcxBorders ABorders) const;
  virtual void PaintHeaderSectionContent(TcxCanvas* ACanvas, const TRect& ABounds, const TRect& ATextBounds,
                                         TcxButtonState AState, TAlignment AAlignmentHorz,
                                         TcxAlignmentVert AAlignmentVert, bool AMultiLine, bool AShowEndEllipsis,
                                         const AnsiString& AText, TFont* AFont, TColor ATextColor,
                                         TColor ABkColor) const;
  virtual void PaintHeaderSectionText(TcxCanvas* ACanvas, const TRect& ATextBounds, TcxButtonState AState,
                                      TAlignment AAlignmentHorz, TcxAlignmentVert AAlignmentVert, bool AMultiLine,
                                      bool AShowEndEllipsis, const AnsiString& AText, TFont* AFont,
                                      TColor ATextColor) const;
  virtual void PaintSortMark(TcxCanvas* ACanvas, const TRect& R, bool AAscendingSorting) const;
  // The sides a header draws, given where other headers adjoin it.
  virtual TcxBorders GetHeaderEdges(TcxNeighbors ANeighbors) const;
  virtual int GetHeaderFrameWidth() const;
  virtual TRect ExpandHeaderBounds(const TRect& R, TcxNeighbors ANeighbors, TcxBorders ABorders) const;
  virtual TRect GetHeaderContentBounds(const TRect& R, TcxBorders ABorders) const;
  virtual bool QueryFlag98() const;
  virtual int CalcHeaderHeight(int AFontHeight) const;
  virtual int GetSectionFrameWidth(TcxButtonState AState) const;
  virtual TRect GetSectionTextBounds(const TRect& R, TcxButtonState AState) const;
  virtual TRect GetSectionContentBounds(const TRect& R, TcxButtonState AState) const;
  virtual int CalcHeaderWidth(TcxBorders ABorders, TFont* AFont, const AnsiString& AText) const;
  virtual bool TracksHotHeaders() const;
  virtual TSize GetSortMarkAreaSize() const;
  virtual TSize GetSortMarkSize() const;

  // Footers, filter box buttons and small buttons
  virtual void PaintFooterCell(TcxCanvas* ACanvas, const TRect& R, TAlignment AAlignmentHorz,
                               TcxAlignmentVert AAlignmentVert, bool AMultiLine, const AnsiString& AText, TFont* AFont,
                               TColor ATextColor, TColor ABkColor,
                               const TcxDrawBackgroundEvent& AOnDrawBackground) const;
  virtual TcxBorders GetFooterCellEdges() const;
  virtual int GetFooterFrameWidth() const;
  virtual int GetFooterCellFrameWidth() const;
  virtual int GetFooterCellSpacing() const;
  virtual bool QueryFlag112() const;
  virtual TColor GetFooterSeparatorColor() const;
  virtual int GetFooterSeparatorWidth() const;
  virtual void PaintFooterFrame(TcxCanvas* ACanvas, const TRect& R) const;
  virtual void PaintFooterCellFrame(TcxCanvas* ACanvas, const TRect& R) const;
  virtual void PaintFooterSeparator(TcxCanvas* ACanvas, const TRect& R) const;
  virtual void PaintFilterActivateButton(TcxCanvas* ACanvas, const TRect& R, TcxButtonState AState,
                                         bool AChecked) const;
  virtual void PaintFilterCloseButton(TcxCanvas* ACanvas, const TRect& R, TcxButtonState AState) const;
  virtual void PaintFilterDropDownButton(TcxCanvas* ACanvas, const TRect& R, TcxButtonState AState,
                                         bool AIsFilterActive) const;
  virtual TSize GetFilterActivateButtonExtent() const;
  virtual TSize GetFilterButtonExtent() const;
  virtual TSize GetButtonSize123() const;
  virtual bool QueryFlag124() const;
  virtual TSize GetButtonSize125() const;
  virtual TSize GetButtonSize126() const;
  virtual TSize GetButtonSize127() const;
  virtual TSize GetButtonSize128() const;
  virtual TSize GetButtonSize129() const;
  virtual void PaintPlusButton(TcxCanvas* ACanvas, const TRect& R, TcxButtonState AState) const;
  virtual void PaintPlusMark(TcxCanvas* ACanvas, const TRect& R, TcxButtonState AState) const;
  // AGlyphIndex 0 or 1 names a shared auto-hide glyph.
  virtual void PaintBitmapButton(TcxCanvas* ACanvas, const TRect& R, TcxButtonState AState, int AGlyphIndex,
                                 TColor ABkColor) const;

  // Tabs, indicators, scroll bars and the rest
  // AUnused: a value that no painter uses.
  virtual void PaintTab(TcxCanvas* ACanvas, const TRect& R, TcxBorders ABorders, const AnsiString& AText,
                        TcxButtonState AState, bool AVertical, TFont* AFont, TColor ATextColor, int AUnused) const;
  // ABandSide: the side of the tab that R is the border line of.
  virtual void PaintTabFrame(TcxCanvas* ACanvas, const TRect& R, TcxBorder ABandSide, TcxBorders ABorders,
                             bool AVertical) const;
  virtual void PaintTabsBase(TcxCanvas* ACanvas, const TRect& R, TcxBorders ABorders, bool AVertical) const;
  virtual int QueryValue136() const;
  virtual int QueryValue137() const;
  virtual int GetTabFrameWidth(bool AVertical) const;
  virtual void PaintIndicatorCell(TcxCanvas* ACanvas, const TRect& R, TcxIndicatorKind AKind, TColor ABkColor,
                                  const TcxDrawBackgroundEvent& AOnDrawBackground) const;
  virtual void PaintIndicatorCellPlain(TcxCanvas* ACanvas, const TRect& R, TcxIndicatorKind AKind, TColor ABkColor,
                                       const TcxDrawBackgroundEvent& AOnDrawBackground) const;
  virtual bool QueryFlag141() const;
  virtual void PaintScrollBarPart(TcxCanvas* ACanvas, bool AHorizontal, const TRect& R, TcxScrollBarPart APart,
                                  TcxButtonState AState) const;
  virtual void PaintHeaderWithArrows(TcxCanvas* ACanvas, const TRect& R, const AnsiString& AText,
                                     TcxNeighbors ANeighbors, const TcxViewParameters& AViewParams,
                                     TcxHeaderArrows AArrows, int AArrowIndent,
                                     const TcxDrawBackgroundEvent& AOnDrawBackground) const;
  virtual void PaintPanelBorder(TcxCanvas* ACanvas, const TRect& R) const;
  virtual void PaintSplitter(TcxCanvas* ACanvas, const TRect& R, bool AHorizontal,
                             const TcxViewParameters& AViewParams) const;

 protected:
  // This look's row of the looks' table.
  virtual const TcxPainterLook& Look() const;
  TColor DefaultColorOf(TcxPainterColor AColor) const;
  TColor LookColor(const TcxLookColor& AColor, TcxButtonState AState = cxbsNormal) const;
  // Draws the frame's edges on ABorders from the outside in; answers the rectangle
  // inside them.
  TRect PaintLookFrame(TcxCanvas* ACanvas, const TRect& R, const TcxLookFrame& AFrame, TcxButtonState AState,
                       TcxBorders ABorders = cxBordersAll) const;

  // The page area of a scroll bar: the shared page pattern, pressed or not.
  void PaintScrollBarPage(TcxCanvas* ACanvas, const TRect& R, TcxButtonState AState) const;
  // A scroll-bar part drawn as a button with its arrow; AShrink takes the frame off the
  // rectangle before the arrow.
  void PaintScrollBarPartAsButton(TcxCanvas* ACanvas, bool AHorizontal, const TRect& R, TcxScrollBarPart APart,
                                  TcxButtonState AState, bool AShrink) const;
  // The arrows of a header in AColor, AIndent - 1 pixels inside its edges.
  void PaintHeaderNavigationArrows(TcxCanvas* ACanvas, const TRect& R, TcxHeaderArrows AArrows, int AIndent,
                                   TColor AColor) const;
  // The base painter's drawing of the sort mark in a light and a dark colour.
  void PaintSortMarkGlyph(TcxCanvas* ACanvas, const TRect& R, bool AAscendingSorting, TColor ALightColor,
                          TColor ADarkColor) const;
  // A filled one-colour rectangle, and a one-pixel frame; the brush stays solid.
  static void FillRectColor(TcxCanvas* ACanvas, const TRect& R, TColor AColor);
  static void FillFrame(TcxCanvas* ACanvas, const TRect& R, TColor AColor);
  // Bands from the outside in along the long sides of a splitter, then the view
  // parameters inside.
  void PaintSplitterBands(TcxCanvas* ACanvas, const TRect& R, bool AHorizontal, const TcxLookFrame& ABands,
                          const TcxViewParameters& AViewParams) const;
  // The horizontal bar, and unless AExpanded the vertical one, of an expand box.
  static void PaintExpandSign(TcxCanvas* ACanvas, const TRect& R, bool AExpanded, TColor AColor);
  // The arrow of an arrow button, inside R (not squared).
  static void PaintArrowTriangle(TcxCanvas* ACanvas, const TRect& R, TcxArrowDirection ADirection, TColor AColor);
  // Text drawn with a clear brush in the alignment tables' flags; the brush is solid after.
  static void PaintAlignedText(TcxCanvas* ACanvas, const TRect& R, TAlignment AAlignmentHorz,
                               TcxAlignmentVert AAlignmentVert, bool AMultiLine, bool AShowEndEllipsis,
                               const AnsiString& AText, TFont* AFont, TColor ATextColor);
  static TcxTextFlags AlignmentTextFlags(TAlignment AAlignmentHorz, TcxAlignmentVert AAlignmentVert, bool AMultiLine,
                                         bool AShowEndEllipsis);
};

// The classic raised and sunken 3D look.
class TcxStandardLookAndFeelPainter : public TcxCustomLookAndFeelPainter {
  CX_PAINTER_CLASS(TcxStandardLookAndFeelPainter, TcxCustomLookAndFeelPainter)
 public:
  void PaintExpandBox(TcxCanvas* ACanvas, const TRect& R, TColor AColor, bool AExpanded) const override;
  void PaintGroupExpandBox(TcxCanvas* ACanvas, const TRect& R, bool AExpanded, TcxButtonState AState) const override;
  void PaintHeaderFrame(TcxCanvas* ACanvas, const TRect& R, TcxNeighbors ANeighbors,
                        TcxBorders ABorders) const override;
  void PaintPlusMark(TcxCanvas* ACanvas, const TRect& R, TcxButtonState AState) const override;
  void PaintTabFrame(TcxCanvas* ACanvas, const TRect& R, TcxBorder ABandSide, TcxBorders ABorders,
                     bool AVertical) const override;
  void PaintScrollBarPart(TcxCanvas* ACanvas, bool AHorizontal, const TRect& R, TcxScrollBarPart APart,
                          TcxButtonState AState) const override;
  void PaintHeaderWithArrows(TcxCanvas* ACanvas, const TRect& R, const AnsiString& AText, TcxNeighbors ANeighbors,
                             const TcxViewParameters& AViewParams, TcxHeaderArrows AArrows, int AArrowIndent,
                             const TcxDrawBackgroundEvent& AOnDrawBackground) const override;

 protected:
  const TcxPainterLook& Look() const override;
};

// One-pixel 3D edges.
class TcxFlatLookAndFeelPainter : public TcxCustomLookAndFeelPainter {
  CX_PAINTER_CLASS(TcxFlatLookAndFeelPainter, TcxCustomLookAndFeelPainter)
 public:
  void PaintExpandBox(TcxCanvas* ACanvas, const TRect& R, TColor AColor, bool AExpanded) const override;
  void PaintHeaderFrame(TcxCanvas* ACanvas, const TRect& R, TcxNeighbors ANeighbors,
                        TcxBorders ABorders) const override;
  void PaintPlusMark(TcxCanvas* ACanvas, const TRect& R, TcxButtonState AState) const override;
  void PaintTabFrame(TcxCanvas* ACanvas, const TRect& R, TcxBorder ABandSide, TcxBorders ABorders,
                     bool AVertical) const override;
  void PaintScrollBarPart(TcxCanvas* ACanvas, bool AHorizontal, const TRect& R, TcxScrollBarPart APart,
                          TcxButtonState AState) const override;

 protected:
  const TcxPainterLook& Look() const override;
};

// Single-colour one-pixel frames with hot tracking.
class TcxUltraFlatLookAndFeelPainter : public TcxCustomLookAndFeelPainter {
  CX_PAINTER_CLASS(TcxUltraFlatLookAndFeelPainter, TcxCustomLookAndFeelPainter)
 public:
  TRect GetButtonGroupFrameWidths(int AButtonCount, int AButtonIndex) const override;
  TcxButtonState MapButtonGlyphState(TcxButtonState AState) const override;
  void PaintButtonInState(TcxCanvas* ACanvas, const TRect& R, TcxButtonState AState, int AButtonCount, int AButtonIndex,
                          TColor AFrameColor) const override;
  void PaintButtonOutline(TcxCanvas* ACanvas, const TRect& R, bool ADark, bool AHot) const override;
  void PaintExpandBox(TcxCanvas* ACanvas, const TRect& R, TColor AColor, bool AExpanded) const override;
  TcxBorders GetHeaderEdges(TcxNeighbors ANeighbors) const override;
  void PaintHeaderFrame(TcxCanvas* ACanvas, const TRect& R, TcxNeighbors ANeighbors,
                        TcxBorders ABorders) const override;
  void PaintHeaderPlain(TcxCanvas* ACanvas, const TRect& ABounds, const TRect& ATextBounds, TcxNeighbors ANeighbors,
                        TcxBorders ABorders, TcxButtonState AState, TAlignment AAlignmentHorz,
                        TcxAlignmentVert AAlignmentVert, bool AMultiLine, bool AShowEndEllipsis,
                        const AnsiString& AText, TFont* AFont, TColor ATextColor, TColor ABkColor,
                        const TcxDrawBackgroundEvent& AOnDrawBackground) const override;
  void PaintHeaderSectionContent(TcxCanvas* ACanvas, const TRect& ABounds, const TRect& ATextBounds,
                                 TcxButtonState AState, TAlignment AAlignmentHorz, TcxAlignmentVert AAlignmentVert,
                                 bool AMultiLine, bool AShowEndEllipsis, const AnsiString& AText, TFont* AFont,
                                 TColor ATextColor, TColor ABkColor) const override;
  void PaintTabFrame(TcxCanvas* ACanvas, const TRect& R, TcxBorder ABandSide, TcxBorders ABorders,
                     bool AVertical) const override;
  void PaintScrollBarPart(TcxCanvas* ACanvas, bool AHorizontal, const TRect& R, TcxScrollBarPart APart,
                          TcxButtonState AState) const override;

  virtual TColor GetButtonEdgeColor(TcxButtonState AState) const;
  virtual TColor GetTabEdgeColor() const;
  virtual TColor GetTabEdgeDarkColor() const;
  virtual TColor GetHotEdgeColor() const;

 protected:
  const TcxPainterLook& Look() const override;
};

// The Office 2003 look: ultra-flat frames in the Office 2003 scheme's colours, shaded
// headers, bitmap expand buttons.
class TcxOffice11LookAndFeelPainter : public TcxUltraFlatLookAndFeelPainter {
  CX_PAINTER_CLASS(TcxOffice11LookAndFeelPainter, TcxUltraFlatLookAndFeelPainter)
 public:
  // The background is shaded; the background colour is not used.
  void PaintBackgroundAndText(TcxCanvas* ACanvas, const TRect& ABounds, const TRect& ATextBounds, TcxButtonState AState,
                              TAlignment AAlignmentHorz, TcxAlignmentVert AAlignmentVert, bool AMultiLine,
                              bool AShowEndEllipsis, const AnsiString& AText, TFont* AFont, TColor ATextColor,
                              TColor ABkColor, const TcxDrawBackgroundEvent& AOnDrawBackground,
                              bool AIsFooter) const override;
  void PaintExpandBox(TcxCanvas* ACanvas, const TRect& R, TColor AColor, bool AExpanded) const override;
  void PaintFramedBox(TcxCanvas* ACanvas, const TRect& R, bool AExpanded, TColor AFrameColor,
                      TColor AColor) const override;
  TcxBorders GetHeaderEdges(TcxNeighbors ANeighbors) const override;
  void PaintHeader(TcxCanvas* ACanvas, const TRect& ABounds, const TRect& ATextBounds, TcxNeighbors ANeighbors,
                   TcxBorders ABorders, TcxButtonState AState, TAlignment AAlignmentHorz,
                   TcxAlignmentVert AAlignmentVert, bool AMultiLine, bool AShowEndEllipsis, const AnsiString& AText,
                   TFont* AFont, TColor ATextColor, TColor ABkColor, const TcxDrawBackgroundEvent& AOnDrawBackground,
                   bool AIsLast) const override;
  void PaintHeaderFrame(TcxCanvas* ACanvas, const TRect& R, TcxNeighbors ANeighbors,
                        TcxBorders ABorders) const override;
  void PaintHeaderSection(TcxCanvas* ACanvas, const TRect& ABounds, const TRect& ATextBounds, TcxNeighbors ANeighbors,
                          TcxBorders ABorders, TcxButtonState AState, TAlignment AAlignmentHorz,
                          TcxAlignmentVert AAlignmentVert, bool AMultiLine, bool AShowEndEllipsis,
                          const AnsiString& AText, TFont* AFont, TColor ATextColor, TColor ABkColor) const override;
  // Themed where the system draws themed scroll bars, else standard.
  void PaintScrollBarPart(TcxCanvas* ACanvas, bool AHorizontal, const TRect& R, TcxScrollBarPart APart,
                          TcxButtonState AState) const override;
  void PaintHeaderWithArrows(TcxCanvas* ACanvas, const TRect& R, const AnsiString& AText, TcxNeighbors ANeighbors,
                             const TcxViewParameters& AViewParams, TcxHeaderArrows AArrows, int AArrowIndent,
                             const TcxDrawBackgroundEvent& AOnDrawBackground) const override;
  void PaintPanelBorder(TcxCanvas* ACanvas, const TRect& R) const override;

  virtual TColor GetHeaderGradientEndColor() const;
  virtual TColor GetHeaderBottomEdgeColor() const;
  virtual TColor GetHeaderLeftEdgeColor() const;
  virtual TColor GetHeaderGradientStartColor() const;

 protected:
  const TcxPainterLook& Look() const override;
};

// Draws through the visual styles where they are on, and as the standard look where not.
class TcxWinXPLookAndFeelPainter : public TcxStandardLookAndFeelPainter {
  CX_PAINTER_CLASS(TcxWinXPLookAndFeelPainter, TcxStandardLookAndFeelPainter)
 public:
  TColor DefaultColor42() const override;
  int GetControlBorderWidth() const override;
  int GetButtonFrameWidth(TcxButtonState AState) const override;
  TColor GetButtonFaceColor(TcxButtonState AState) const override;
  TColor GetButtonGlyphColor(TcxButtonState AState) const override;
  TRect GetButtonFocusBounds(const TRect& R) const override;
  TRect GetButtonGroupFrameWidths(int AButtonCount, int AButtonIndex) const override;
  int GetExpandBoxSize() const override;
  int GetGroupExpandBoxSize() const override;
  int GetSmallExpandBoxSize() const override;
  bool HitTestGroupExpandBox(const TRect& R, const TPoint& P) const override;
  int GetCheckBoxFrameWidth() const override;
  int GetHeaderFrameWidth() const override;
  int GetSectionFrameWidth(TcxButtonState AState) const override;
  TRect GetSectionContentBounds(const TRect& R, TcxButtonState AState) const override;
  int GetFooterCellFrameWidth() const override;
  TSize GetFilterActivateButtonExtent() const override;
  TSize GetFilterButtonExtent() const override;
  TSize GetButtonSize128() const override;
  int QueryValue136() const override;
  int QueryValue137() const override;

  void PaintArrowButton(TcxCanvas* ACanvas, const TRect& R, TcxButtonState AState, TcxArrowDirection ADirection,
                        bool ADrawButton) const override;
  void PaintPlainButton(TcxCanvas* ACanvas, const TRect& R, TcxButtonState AState) const override;
  void PaintControlBorder(TcxCanvas* ACanvas, const TRect& R) const override;
  // Neither the frame flag nor the colours count: the theme draws the button.
  void PaintButton(TcxCanvas* ACanvas, const TRect& R, const AnsiString& ACaption, TcxButtonState AState,
                   bool ADrawBorder, TColor AColor, TColor ATextColor) const override;
  void PaintExpandBox(TcxCanvas* ACanvas, const TRect& R, TColor AColor, bool AExpanded) const override;
  void PaintGroupExpandBox(TcxCanvas* ACanvas, const TRect& R, bool AExpanded, TcxButtonState AState) const override;
  void PaintFramedBox(TcxCanvas* ACanvas, const TRect& R, bool AExpanded, TColor AFrameColor,
                      TColor AColor) const override;
  void PaintCheckBoxFace(TcxCanvas* ACanvas, const TRect& R, TcxButtonState AState, bool AChecked,
                         TColor AMarkColor) const override;
  void PaintCheckBoxFrame(TcxCanvas* ACanvas, const TRect& R, TcxButtonState AState) const override;
  void PaintRadioButton(TcxCanvas* ACanvas, int X, int Y, TcxButtonState AState, bool AChecked, bool AFocused,
                        TColor ABkColor, bool AIsDesigning) const override;
  void PaintHeader(TcxCanvas* ACanvas, const TRect& ABounds, const TRect& ATextBounds, TcxNeighbors ANeighbors,
                   TcxBorders ABorders, TcxButtonState AState, TAlignment AAlignmentHorz,
                   TcxAlignmentVert AAlignmentVert, bool AMultiLine, bool AShowEndEllipsis, const AnsiString& AText,
                   TFont* AFont, TColor ATextColor, TColor ABkColor, const TcxDrawBackgroundEvent& AOnDrawBackground,
                   bool AIsLast) const override;
  void InvertHeaderArea(TcxCanvas* ACanvas, const TRect& R) const override;
  void PaintHeaderSection(TcxCanvas* ACanvas, const TRect& ABounds, const TRect& ATextBounds, TcxNeighbors ANeighbors,
                          TcxBorders ABorders, TcxButtonState AState, TAlignment AAlignmentHorz,
                          TcxAlignmentVert AAlignmentVert, bool AMultiLine, bool AShowEndEllipsis,
                          const AnsiString& AText, TFont* AFont, TColor ATextColor, TColor ABkColor) const override;
  void PaintFooterFrame(TcxCanvas* ACanvas, const TRect& R) const override;
  void PaintFooterCell(TcxCanvas* ACanvas, const TRect& R, TAlignment AAlignmentHorz, TcxAlignmentVert AAlignmentVert,
                       bool AMultiLine, const AnsiString& AText, TFont* AFont, TColor ATextColor, TColor ABkColor,
                       const TcxDrawBackgroundEvent& AOnDrawBackground) const override;
  void PaintFilterCloseButton(TcxCanvas* ACanvas, const TRect& R, TcxButtonState AState) const override;
  void PaintFilterDropDownButton(TcxCanvas* ACanvas, const TRect& R, TcxButtonState AState,
                                 bool AIsFilterActive) const override;
  void PaintPlusButton(TcxCanvas* ACanvas, const TRect& R, TcxButtonState AState) const override;
  void PaintBitmapButton(TcxCanvas* ACanvas, const TRect& R, TcxButtonState AState, int AGlyphIndex,
                         TColor ABkColor) const override;
  void PaintTab(TcxCanvas* ACanvas, const TRect& R, TcxBorders ABorders, const AnsiString& AText, TcxButtonState AState,
                bool AVertical, TFont* AFont, TColor ATextColor, int AUnused) const override;
  void PaintTabFrame(TcxCanvas* ACanvas, const TRect& R, TcxBorder ABandSide, TcxBorders ABorders,
                     bool AVertical) const override;
  void PaintTabsBase(TcxCanvas* ACanvas, const TRect& R, TcxBorders ABorders, bool AVertical) const override;
  // Drawn flat, even under themes.
  void PaintIndicatorCell(TcxCanvas* ACanvas, const TRect& R, TcxIndicatorKind AKind, TColor ABkColor,
                          const TcxDrawBackgroundEvent& AOnDrawBackground) const override;
  void PaintScrollBarPart(TcxCanvas* ACanvas, bool AHorizontal, const TRect& R, TcxScrollBarPart APart,
                          TcxButtonState AState) const override;
  void PaintHeaderWithArrows(TcxCanvas* ACanvas, const TRect& R, const AnsiString& AText, TcxNeighbors ANeighbors,
                             const TcxViewParameters& AViewParams, TcxHeaderArrows AArrows, int AArrowIndent,
                             const TcxDrawBackgroundEvent& AOnDrawBackground) const override;
  void PaintSplitter(TcxCanvas* ACanvas, const TRect& R, bool AHorizontal,
                     const TcxViewParameters& AViewParams) const override;

  // The text in the theme's text colour for the part and state, in AFont.
  virtual void PaintThemedText(TcxCanvas* ACanvas, HTHEME ATheme, int APartId, int AStateId, const TRect& ATextBounds,
                               TAlignment AAlignmentHorz, TcxAlignmentVert AAlignmentVert, bool AMultiLine,
                               bool AShowEndEllipsis, const AnsiString& AText, TFont* AFont, TColor ATextColor) const;

 protected:
  const TcxPainterLook& Look() const override;
};
