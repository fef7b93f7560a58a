// The spin buttons laid out in their three arrangements and painted in each button look.
#include "cx/base/dxOffice11.h"
#include "cx/base/dxThemeManager.h"
#include "cx/base/dxUxTheme.h"
#include "cx/editors/popup/cxSpinEdit.h"
#include "cx/editors/text/cxEditUtils.h"
#include "platform/uxtheme/vssym32.h"

namespace {

// Places the spin buttons during calculation and paints them later from what was stored.
// CalculateButtonBounds sets the rectangles and, without the theme, the arrow size; Calculate then
// derives theme parts and the separating line from the finished bounds and states. A ThemeStateId
// of 0 tells the painting side that the theme is not in use. DrawNativeButton then picks frame and
// face by button style and passes the inner rectangle to DrawButtonContent, with arrowColor_
// carrying the arrow colour between them. Button kinds double as indexes into the button list, so
// that order has to hold throughout.
void SpinFillBand(TcxCanvas* ACanvas, const TRect& R, TColor AColor) {
  ACanvas->SetBrushColor(AColor);
  ACanvas->FillAreaOrTile(R);
}

// Sides of R one pixel wide.
enum : int { sdLeft = 1, sdTop = 2, sdRight = 4, sdBottom = 8, sdAll = 15 };

// Right and Bottom are exclusive, so the right side of a rectangle from 0 to 10 is the column at
// 9. Neighbouring sides share their corner pixel, and the later one painted wins.
void SpinDrawSides(TcxCanvas* ACanvas, const TRect& R, int ASides, TColor AColor) {
  if (ASides & sdLeft) SpinFillBand(ACanvas, TRect(R.Left, R.Top, R.Left + 1, R.Bottom), AColor);
  if (ASides & sdTop) SpinFillBand(ACanvas, TRect(R.Left, R.Top, R.Right, R.Top + 1), AColor);
  if (ASides & sdRight) SpinFillBand(ACanvas, TRect(R.Right - 1, R.Top, R.Right, R.Bottom), AColor);
  if (ASides & sdBottom) SpinFillBand(ACanvas, TRect(R.Left, R.Bottom - 1, R.Right, R.Bottom), AColor);
}

// The theme states of the button states disabled, normal, pressed and hot.
constexpr int kSpinThemeStates[4] = {4, 1, 3, 2};

}  // namespace

// ---------------------------------------------------------------------------------
// TcxSpinEditViewData

TcxSpinEditViewData::TcxSpinEditViewData(TcxCustomEditProperties* AProperties, TcxCustomEditStyle* AStyle,
                                         bool AInPlace)
    : TcxCustomTextEditViewData(As<TcxCustomSpinEditProperties>(AProperties), AStyle, AInPlace) {}

// The unchecked cast rests on the constructor, which refuses properties of another class.
TcxCustomSpinEditProperties* TcxSpinEditViewData::GetSpinProperties() const {
  return static_cast<TcxCustomSpinEditProperties*>(Properties);
}

bool TcxSpinEditViewData::IsSpinThemed() { return NativeStyle && GetThemeHandle(tokSpin) != nullptr; }

bool TcxSpinEditViewData::IsButtonPressedByEdit(TcxCustomEditViewInfo* AViewInfo, int AButtonVisibleIndex) {
  // The marker is the kind + 1, so a held Up key gives 2 and matches the button with index 1.
  return PressedByKey != 0 && AViewInfo->ButtonViewInfos[AButtonVisibleIndex]->ButtonIndex + 1 == PressedByKey;
}

void TcxSpinEditViewData::CalculateButtonViewInfo(TcxCanvas* ACanvas, TcxCustomEditViewInfo* AViewInfo, TRect& R,
                                                  int AButtonVisibleIndex, int AButtonIndex) {
  TcxCustomTextEditViewData::CalculateButtonViewInfo(ACanvas, AViewInfo, R, AButtonVisibleIndex, AButtonIndex);
  // Runs after the inherited call, which sets up the button; in this arrangement the decreasing
  // buttons go to the left end and the increasing ones stay on the right.
  if (GetSpinProperties()->SpinButtons()->Position() == sbpHorzLeftRight)
    AViewInfo->ButtonViewInfos[AButtonVisibleIndex]->LeftAlignment =
        AButtonIndex == sbkDown || AButtonIndex == sbkFastDown;
}

void TcxSpinEditViewData::CalculateButtonBounds(TcxCanvas* ACanvas, TcxCustomEditViewInfo* AViewInfo, TRect& R,
                                                int AButtonVisibleIndex) {
  // All the buttons at once, on the first request, which is for the last button.
  if (AButtonVisibleIndex != VisibleButtonCount - 1) return;
  auto* vi = As<TcxSpinEditViewInfo>(AViewInfo);
  const TcxSpinEditButtonsPosition position = GetSpinProperties()->SpinButtons()->Position();
  vi->ButtonsPosition = position;
  auto& buttons = AViewInfo->ButtonViewInfos;
  const bool fast = VisibleButtonCount >= 4;
  const bool themed = IsSpinThemed();
  // This width serves the stacked up and down buttons and the arrow size; buttons placed side by
  // side take their width from h instead.
  const int w = GetEditButtonWidth(ACanvas, buttons[AButtonVisibleIndex], AViewInfo->Font);
  int h;
  if (themed) {
    TRect extent;
    GetClientExtent(extent);
    if (AViewInfo->Font) ACanvas->SetFont(AViewInfo->Font);
    const int full = ACanvas->GetTextHeight("Zg") + GetEditButtonMetrics(this).cy + extent.Top + extent.Bottom - 1;
    // Half of the full height, rounded up: a text height of 13, metrics of 4 and extents of 2 and
    // 2 make 20, so h is 10.
    h = (full + 1) / 2;
  } else {
    vi->ArrowSize = CalcArrowSize(TSize{w + 2, R.Height() / 2 + 2}, adUp).cy;
    // An arrow size of 4 gives a button 13 wide.
    h = 4 * vi->ArrowSize - 3;
  }
  // Fast buttons are one and a half times as wide, rounded up, to hold two arrows: 13 gives 20.
  const int f = (3 * h + 1) / 2;
  const bool hotFlat = !themed && buttons[AButtonVisibleIndex]->Style == btsHotFlat;
  // Hot-flat neighbours share one frame line, so their rectangles overlap by a pixel instead of
  // showing a double line.
  const int overlap = hotFlat ? 1 : 0;
  auto place = [&](int AKind, int ALeft, int ARight, int ATop, int ABottom) {
    // Kinds without a visible button are skipped here, which lets the arrangements below name a
    // kind without testing for it first.
    if (AKind >= VisibleButtonCount) return;
    buttons[AKind]->Bounds = TRect(ALeft, ATop, ARight, ABottom);
    buttons[AKind]->VisibleBounds = buttons[AKind]->Bounds;
  };
  const int top = R.Top, bottom = R.Bottom;
  int right = R.Right;
  switch (position) {
    // Works inwards from both ends. For 0 to 200 with h 13, f 20 and no overlap, fast down takes 0
    // to 20, down 20 to 33, up 167 to 180 and fast up 180 to 200.
    case sbpHorzLeftRight: {
      int left = R.Left;
      if (fast) {
        place(sbkFastDown, left, left + f, top, bottom);
        left += f - overlap;
      }
      // Widened by the overlap, so that the right edge stays put although a hot-flat button starts
      // one pixel earlier after a fast button.
      place(sbkDown, left, left + h + overlap, top, bottom);
      if (fast) {
        place(sbkFastUp, right - f, right, top, bottom);
        right -= f - overlap;
      }
      place(sbkUp, right - h, right, top, bottom);
      break;
    }
    case sbpHorzRight: {
      if (fast) {
        place(sbkFastUp, right - f, right, top, bottom);
        right -= f - overlap;
      }
      place(sbkUp, right - h, right, top, bottom);
      // The theme leaves one free column between up and down, which Calculate later uses for the
      // separating line.
      right -= h + (themed ? 1 : 0);
      // Without fast buttons up and down overlap each other; with them the overlap lies at the
      // fast buttons on either side.
      if (!fast) right += overlap;
      place(sbkDown, right - h, right, top, bottom);
      right -= h;
      if (fast) place(sbkFastDown, right - f + overlap, right + overlap, top, bottom);
      break;
    }
    case sbpVert: {
      if (fast) {
        place(sbkFastUp, right - f, right, top, bottom);
        right -= f - overlap;
      }
      const int gap = themed ? 1 : 0;
      const int height = bottom - top;
      // Up takes the upper half. For a themed height of 21 the rows 0 to 9 are up, row 10 is the
      // gap and rows 11 to 20 are down.
      int boundary = top + (height - gap) / 2;
      // An odd height leaves one row over. Down gets it by default, but hot-flat gives it to up:
      // 21 rows split into 11 and 10.
      if (hotFlat && (height - gap) / 2 < height - gap - (height - gap) / 2) ++boundary;
      place(sbkUp, right - w, right, top, boundary);
      place(sbkDown, right - w, right, boundary + gap, bottom);
      right -= w;
      if (fast) place(sbkFastDown, right - f + overlap, right + overlap, top, bottom);
      break;
    }
  }
}

void TcxSpinEditViewData::Calculate(TcxCanvas* ACanvas, const TRect& ABounds, const TPoint& P, Byte AButton,
                                    TShiftState AShift, TcxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) {
  TcxCustomTextEditViewData::Calculate(ACanvas, ABounds, P, AButton, AShift, AViewInfo, AIsMouseEvent);
  auto* vi = As<TcxSpinEditViewInfo>(AViewInfo);
  const TcxSpinEditButtonsPosition position = GetSpinProperties()->SpinButtons()->Position();
  vi->ButtonsPosition = position;
  // Cleared on each calculation so that a line from an earlier arrangement or theme does not
  // linger.
  vi->DelimiterLine[0] = vi->DelimiterLine[1] = TPoint(0, 0);
  const bool themed = IsSpinThemed();
  HTHEME theme = themed ? GetThemeHandle(tokSpin) : nullptr;
  for (TcxEditButtonViewInfo* b : AViewInfo->ButtonViewInfos) {
    if (!themed) {
      // Zero marks the button as unthemed for DrawContent and DrawNativeButton.
      b->ThemePartId = b->ThemeStateId = 0;
      continue;
    }
    const bool up = IsIncreasingSpinKind(b->ButtonIndex);
    if (position == sbpVert) b->ThemePartId = up ? SPNP_UP : SPNP_DOWN;
    else b->ThemePartId = up ? SPNP_UPHORZ : SPNP_DOWNHORZ;
    // Needs the button state from the inherited calculation, and the transparency query below
    // needs the part and state set here.
    b->ThemeStateId = kSpinThemeStates[b->State];
    b->PartiallyTransparent = ThemeIsBackgroundPartiallyTransparent(theme, b->ThemePartId, b->ThemeStateId);
  }
  // The line lies between up and down, so both must exist. With the buttons at opposite ends there
  // is nothing to separate, and the points stay at zero.
  if (!themed || AViewInfo->ButtonCount() < 2) return;
  const TRect down = AViewInfo->ButtonViewInfos[sbkDown]->Bounds;
  const TRect up = AViewInfo->ButtonViewInfos[sbkUp]->Bounds;
  if (position == sbpHorzRight) {
    // Right is exclusive and thus already names the free column; the end points are inclusive,
    // hence Bottom - 1.
    vi->DelimiterLine[0] = TPoint(down.Right, down.Top);
    vi->DelimiterLine[1] = TPoint(down.Right, down.Bottom - 1);
  } else if (position == sbpVert) {
    vi->DelimiterLine[0] = TPoint(up.Left, up.Bottom);
    vi->DelimiterLine[1] = TPoint(up.Right - 1, up.Bottom);
  }
}

// ---------------------------------------------------------------------------------
// TcxSpinEditViewInfo

void TcxSpinEditViewInfo::DrawContent(TcxCanvas* ACanvas) {
  TcxCustomTextEditViewInfo::DrawContent(ACanvas);
  if (ButtonCount() == 0 || ButtonViewInfos[0]->ThemeStateId == 0 || ButtonsPosition == sbpHorzLeftRight) return;
  const TPoint a = DelimiterLine[0], b = DelimiterLine[1];
  // The inclusive end point becomes an exclusive edge: a line from (189, 0) to (189, 20) fills one
  // column of 21 rows.
  SpinFillBand(ACanvas, TRect(a.X, a.Y, b.X + 1, b.Y + 1), BackgroundColor);
}

void TcxSpinEditViewInfo::Assign(TObject* Source) {
  TcxCustomTextEditViewInfo::Assign(Source);
  auto* src = dynamic_cast<TcxSpinEditViewInfo*>(Source);
  if (!src) return;
  ArrowSize = src->ArrowSize;
  ButtonsPosition = src->ButtonsPosition;
  // States are copied index by index, which makes sense only between equal numbers of buttons.
  if (src->ButtonCount() != ButtonCount()) return;
  for (int i = 0; i < ButtonCount(); ++i) ButtonViewInfos[i]->State = src->ButtonViewInfos[i]->State;
}

bool TcxSpinEditViewInfo::InvalidateChanges(TWinControl* AControl, TcxCustomEditViewInfo* APrevViewInfo,
                                            const TRect* AInnerRect) {
  bool result = TcxCustomTextEditViewInfo::InvalidateChanges(AControl, APrevViewInfo, AInnerRect);
  // States can be compared only button by button against a previous picture with the same count,
  // and without a window handle there is nothing to invalidate.
  if (!APrevViewInfo || APrevViewInfo->ButtonCount() != ButtonCount() || !AControl->HandleAllocated()) return result;
  for (int i = 0; i < ButtonCount(); ++i) {
    if (ButtonViewInfos[i]->State == APrevViewInfo->ButtonViewInfos[i]->State) continue;
    TRect r = ButtonViewInfos[i]->Bounds;
    // The button bounds are relative to the view, so its origin is added to get control
    // coordinates.
    OffsetRect(r, Left, Top);
    InvalidateControlRect(AControl, r, false);
    result = true;
  }
  return result;
}

int TcxSpinEditViewInfo::HotFlatKind(TcxEditButtonViewInfo* AButton) {
  // Rows: position; columns: down, up without and with fast buttons, fast down, fast up.
  static constexpr int kinds[3][6] = {{1, 1, 3, 3, 0, 2}, {3, 2, 2, 2, 3, 2}, {7, 5, 6, 4, 3, 2}};
  // The row follows the declaration order of TcxSpinEditButtonsPosition, and the result indexes
  // the eight frames in DrawNativeButton. Stacked without fast buttons, up gets 6, a full frame,
  // and down gets 7, which has no top line.
  const int* row = kinds[ButtonsPosition];
  switch (AButton->ButtonIndex) {
    case sbkDown: return row[HasFastButtons() ? 1 : 0];
    case sbkUp: return row[HasFastButtons() ? 3 : 2];
    case sbkFastDown: return row[4];
    default: return row[5];
  }
}

// The result, 0 to 6, selects the sides drawn in the highlight colour when the button is hot or
// pressed. Stacked without fast buttons, up gets 5 (bottom and left) and down 6 (top and left), so
// the line between them lights up for either.
int TcxSpinEditViewInfo::UltraFlatKind(TcxEditButtonViewInfo* AButton) {
  const bool fast = HasFastButtons();
  switch (AButton->ButtonIndex) {
    case sbkDown:
      if (ButtonsPosition == sbpVert) return fast ? 4 : 6;
      return ButtonsPosition == sbpHorzLeftRight && !fast ? 0 : 1;
    case sbkUp:
      if (!fast) return ButtonsPosition == sbpVert ? 5 : 2;
      return ButtonsPosition == sbpVert ? 3 : 1;
    case sbkFastDown: return ButtonsPosition == sbpHorzLeftRight ? 0 : 1;
    default: return 2;
  }
}

void TcxSpinEditViewInfo::DrawArrows(TcxCanvas* ACanvas, TcxEditButtonViewInfo* AButton, const TRect& R,
                                     TColor AColor) {
  const int kind = AButton->ButtonIndex;
  const bool up = IsIncreasingSpinKind(kind);
  TcxArrowDirection direction;
  if (ButtonsPosition == sbpVert) direction = up ? adUp : adDown;
  else direction = up ? adRight : adLeft;
  const int count = kind == sbkFastDown || kind == sbkFastUp ? 2 : 1;
  int size = ArrowSize;
  // The layout sets ArrowSize only without the theme; if none was set, the size comes from the
  // space at hand.
  if (size <= 0) size = CalcArrowSize(TSize{R.Width(), R.Height()}, direction).cy;
  if (AButton->State == ebsDisabled) {
    TRect shadow = R;
    OffsetRect(shadow, 1, 1);
    // The light copy, one pixel down and right, goes first so that the grey arrow covers it and
    // only an etched edge remains.
    DrawEditArrows(ACanvas, size, shadow, clBtnHighlight, false, count, direction);
    DrawEditArrows(ACanvas, size, R, clBtnShadow, false, count, direction);
    return;
  }
  DrawEditArrows(ACanvas, size, R, AColor, AButton->State == ebsPressed, count, direction);
}

void TcxSpinEditViewInfo::DrawButtonContent(TcxCanvas* ACanvas, int AButtonVisibleIndex, int AFlags, const TRect& R) {
  // AFlags is the face colour to fill with; negative when the face is drawn already.
  TcxEditButtonViewInfo* b = ButtonViewInfos[AButtonVisibleIndex];
  if (AFlags >= 0) SpinFillBand(ACanvas, R, static_cast<TColor>(AFlags));
  // Relies on arrowColor_ having been set for this button by DrawNativeButton.
  DrawArrows(ACanvas, b, R, arrowColor_);
}

void TcxSpinEditViewInfo::DrawNativeButton(TcxCanvas* ACanvas, int AButtonVisibleIndex, const TRect& R, bool) {
  TcxEditButtonViewInfo* b = ButtonViewInfos[AButtonVisibleIndex];
  if (b->ThemeStateId != 0) {
    ThemeDrawBackground(GetThemeHandle(tokSpin), ACanvas->Handle(), b->ThemePartId, b->ThemeStateId, &R);
    return;
  }
  TRect r = R;
  const bool pressed = b->State == ebsPressed;
  const bool hot = b->State == ebsSelected;
  // Reset for each button, or the highlight colour of a hot one would carry over to the next.
  arrowColor_ = clBtnText;
  switch (b->Style) {
    case btsHotFlat: {
      struct Frame {
        int sides, growLeft, growTop, growRight;
      };
      static constexpr Frame frames[8] = {{sdBottom | sdLeft | sdTop, 0, 0, 1},
                                          {sdAll, 0, 0, 0},
                                          {sdTop | sdRight | sdBottom, -1, 0, 0},
                                          {sdAll, 0, 0, 0},
                                          {sdTop | sdRight | sdBottom, -1, 0, 0},
                                          {sdBottom | sdRight, -1, -1, 0},
                                          {sdAll, 0, 0, 0},
                                          {sdLeft | sdBottom | sdRight, 0, -1, 0}};
      // A side without a line is grown by one pixel, which the shrink below takes back, so the
      // face reaches that edge. For frame 7 on a top of 10, 10 - 1 + 1 leaves the face starting at
      // 10.
      const Frame& frame = frames[HotFlatKind(b)];
      SpinDrawSides(ACanvas, r, frame.sides, clBtnShadow);
      r.Left += frame.growLeft;
      r.Top += frame.growTop;
      r.Right += frame.growRight;
      InflateRect(r, -1, -1);
      static constexpr TColor faces[4] = {clBtnFace, clBtnFace, clBtnText, clBtnShadow};
      // The pressed and hot faces are dark, so the arrow turns light to stay visible.
      if (pressed || hot) arrowColor_ = clBtnHighlight;
      DrawButtonContent(ACanvas, AButtonVisibleIndex, static_cast<int>(faces[b->State]), r);
      return;
    }
    case btsUltraFlat:
    case btsOffice11: {
      const bool office = b->Style == btsOffice11;
      TColor face = clBtnFace;
      // A disabled button keeps clBtnFace in both looks; the Office 11 face is for the normal
      // state only.
      if (b->State == ebsNormal && office) face = Office11FaceColor;
      else if (pressed || hot) face = GetFlatButtonFaceColor(pressed, office);
      if (!pressed && !hot) {
        if (!Transparent) SpinDrawSides(ACanvas, r, sdAll, face);
      } else {
        const TColor highlight = GetSelectionBackgroundColor(office);
        // A button touching the left border drops its highlighted left side, and that side is
        // painted in the face colour instead.
        const bool atLeftBorder = r.Left <= BorderBounds.Left;
        int sides = 0;
        switch (UltraFlatKind(b)) {
          case 0: sides = sdRight; break;
          case 1: sides = atLeftBorder ? sdRight : sdLeft | sdRight; break;
          case 2: sides = sdLeft; break;
          case 3: sides = sdLeft | sdBottom | sdRight; break;
          case 4: sides = sdLeft | sdTop | sdRight; break;
          case 5: sides = sdBottom | (atLeftBorder ? 0 : sdLeft); break;
          default: sides = sdTop | (atLeftBorder ? 0 : sdLeft); break;
        }
        // The two calls split the four sides between them, so no side is painted twice and just
        // the corners overlap.
        SpinDrawSides(ACanvas, r, sdAll & ~sides, face);
        SpinDrawSides(ACanvas, r, sides, highlight);
      }
      InflateRect(r, -1, -1);
      DrawButtonContent(ACanvas, AButtonVisibleIndex, static_cast<int>(face), r);
      return;
    }
    default: {
      // The library's own frames; the face comes with them and the arrows go on top.
      const TcxEditButtonKind kind = b->Kind;
      const AnsiString caption = b->ShownCaption;
      // The button poses as an empty text button so that the library paints only frame and face.
      // Kind and caption are put back because the same view info is used for later painting.
      b->Kind = bkText;
      b->ShownCaption.clear();
      DrawThemedEditButton(ACanvas, this, AButtonVisibleIndex, R, b->Style);
      b->Kind = kind;
      b->ShownCaption = caption;
      if (b->Style == bts3D) InflateRect(r, -2, -2);
      else InflateRect(r, -1, -1), ++r.Left;
      DrawButtonContent(ACanvas, AButtonVisibleIndex, -1, r);
      return;
    }
  }
}
