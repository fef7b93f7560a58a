// The looks' table: one row per painter with the colours, sizes and frames in which the
// looks differ. The base painter's operations read the row of the painter at hand, so a
// look is mostly its row; what a look draws in a way of its own stays in its class.
#pragma once

#include "cx/base/cxLookAndFeelPainters.h"

// A colour of another answer of the painter, for the state at hand.
enum class TcxLookColorRef : uint8_t {
  None,
  ButtonFace,       // GetButtonFaceColor
  ButtonGlyph,      // GetButtonGlyphColor
  CheckBoxFace,     // GetCheckBoxFaceColor
  FooterSeparator,  // GetFooterSeparatorColor
  Color42,          // DefaultColor42
  ButtonEdge,       // the row's ButtonEdge
  TabEdge,          // the row's TabEdge
};

// A colour of the table: a colour value (clNone: nothing is drawn), a colour read when
// used (blended from the system colours, or of the Office 2003 scheme), or another
// answer of the painter.
struct TcxLookColor {
  TColor Value = clNone;
  TColor (*Read)() = nullptr;
  TcxLookColorRef Ref = TcxLookColorRef::None;

  constexpr TcxLookColor() = default;
  constexpr TcxLookColor(TColor AValue) : Value(AValue) {}
  constexpr TcxLookColor(TColor (*ARead)()) : Read(ARead) {}
  constexpr TcxLookColor(TcxLookColorRef ARef) : Ref(ARef) {}
};

// A one-pixel edge: left and top in the first colour, right and bottom in the second.
struct TcxLookEdge {
  TcxLookColor LeftTop, RightBottom;
};

// Edges from the outside in, each one inside the one before.
struct TcxLookFrame {
  TcxLookEdge Edges[3];
  int Count = 0;
};

constexpr TcxLookFrame Frame() { return {}; }
constexpr TcxLookFrame Frame(TcxLookEdge A) { return {{A}, 1}; }
constexpr TcxLookFrame Frame(TcxLookEdge A, TcxLookEdge B) { return {{A, B}, 2}; }
constexpr TcxLookFrame Frame(TcxLookEdge A, TcxLookEdge B, TcxLookEdge C) { return {{A, B, C}, 3}; }

// The four edges of the classic looks, and a band of one colour on every side.
constexpr TcxLookEdge kSunken{clBtnShadow, clBtnHighlight}, kSunkenDark{cl3DDkShadow, cl3DLight},
    kRaised{clBtnHighlight, clBtnShadow}, kRaisedDark{cl3DLight, cl3DDkShadow};
constexpr TcxLookEdge Band(TcxLookColor AColor) { return {AColor, AColor}; }

// A value per TcxButtonState: default, normal, hot, pressed, disabled.
template <class T>
using TcxByState = T[5];

struct TcxPainterLook {
  uint8_t StyleNumber = 1;
  TcxLookColor Colors[pcCount];

  int ControlBorderWidth = 0;
  TcxLookFrame ControlBorder;
  int ButtonFrameWidth = 0, DefaultButtonFrameWidth = 0;
  TcxByState<TcxLookColor> ButtonFace = {clBtnFace, clBtnFace, clBtnFace, clBtnFace, clBtnFace};
  TcxByState<TcxLookColor> ButtonGlyph = {clBtnText, clBtnText, clBtnText, clBtnText, clBtnShadow};
  TcxByState<TcxLookFrame> ButtonFrame;
  int ButtonFocusIndent = 4;
  int ButtonCaptionIndent = 0, PressedCaptionShift = 0;

  bool PaintsExpandBoxFirst = true;
  int ExpandBoxSize = 0, GroupExpandBoxSize = 15, SmallExpandBoxSize = 9;
  bool TracksHotButtons = false, TracksHotHeaders = false;
  int CheckBoxFrameWidth = 2;
  TcxByState<TcxLookColor> CheckBoxFace = {clWindow, clWindow, clWindow, clBtnFace, clBtnFace};
  TcxLookFrame CheckBoxFrame;

  int HeaderFrameWidth = 0;
  int SectionFrameWidth = 1, PressedSectionFrameWidth = 1;
  TcxByState<TcxLookFrame> SectionFrame;
  TcxLookColor SortMarkLight, SortMarkDark;
  TSize SortMarkSize{0, 0};
  bool QueryFlag98 = true, QueryFlag112 = true, QueryFlag124 = true, QueryFlag141 = true;

  uint8_t FooterCellEdges = 15;  // TcxBorders bits
  int FooterFrameWidth = 0, FooterCellFrameWidth = 0, FooterCellSpacing = 0;
  TcxLookColor FooterSeparatorColor = clBtnShadow;
  TcxLookFrame FooterFrame, FooterCellFrame;
  TcxByState<TcxLookFrame> FilterDropDownFrame;
  TcxLookColor FilterDropDownFace, FilterDropDownGlyph;
  TSize FilterActivateButtonExtent{13, 13}, FilterButtonExtent{16, 14};
  TSize ButtonSize123{15, 0}, ButtonSize125{16, 14}, ButtonSize126{16, 14}, ButtonSize127{13, 13},
      ButtonSize128{16, 14}, ButtonSize129{16, 14};

  int QueryValue136 = 0, QueryValue137 = 0;
  int TabFrameWidth = 0;
  TcxLookFrame TabsBase;
  // Splitter bands from the outside in: top or left, bottom or right.
  TcxLookFrame Splitter;

  // The ultra-flat look's own colours.
  TcxByState<TcxLookColor> ButtonEdge;
  TcxLookColor TabEdge, TabEdgeDark, HotEdge;
};

// R shrunk by AWidth on every side.
inline TRect ShrunkRect(TRect R, int AWidth) {
  InflateRect(R, -AWidth, -AWidth);
  return R;
}

// Whether a scroll-bar part is drawn at all; the hot state looks normal.
inline bool PrepareScrollBarPart(const TRect& R, TcxScrollBarPart APart, TcxButtonState& AState) {
  if (AState == cxbsHot) AState = cxbsNormal;
  return !IsRectEmpty(R) && !(APart == sbpThumbnail && AState == cxbsDisabled);
}

// The arrow of a scroll-bar arrow button: up or left for the first, down or right for the
// second.
inline TcxArrowDirection ScrollBarArrowDirection(bool AHorizontal, TcxScrollBarPart APart) {
  if (AHorizontal) return APart == sbpLineUp ? adLeft : adRight;
  return APart == sbpLineUp ? adUp : adDown;
}

// The shared drawing resources of the painters (made at start-up; null before).
TImageList* cxIndicatorImages();
TBitmap* cxAutoHideGlyph(int AIndex);
// The page pattern of scroll bars, pressed or not; made when missing.
TBitmap* cxScrollBarPattern(bool APressed);
