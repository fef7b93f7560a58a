/*
 * Implements a framed container whose caption interrupts the frame, and on top of it a group that
 * keeps one child window per collection item. The view data measures first: caption rectangle,
 * extents, item cells and states go into the view info, which then paints from them, so Calculate
 * has to precede drawing. The control supplies the caption's font, text and rectangle to both.
 * Item edits call Changed on the properties, and the button group brings its windows into line
 * with the items in SynchronizeButtons, then takes their bounds from the view info.
 */
#include "cx/editors/popup/cxGroupBox.h"

#include "cx/editors/popup/cxExtEditUtils.h"

#include "cx/base/dxThemeManager.h"
#include "cx/base/dxUxTheme.h"
#include "cx/editors/text/cxEditUtils.h"
#include "platform/core/owned.h"
#include "platform/core/units.h"
#include "platform/gdi/gdi.h"
#include "platform/uxtheme/vssym32.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/vclmsg.h"

#include <algorithm>

namespace {

// Distance in pixels between a caption and the corner it is aligned to, along the edge that
// carries it; the same for horizontal and vertical captions.
constexpr int kGroupBoxCaptionMargin = 8;
// The group box part of the theme's button class. It is used with state 1 when enabled and 2 when
// disabled.
constexpr int kThemeGroupBoxPart = 4;

// Measures a fixed sample with a capital and a descender, so the height depends on the font and
// not on the caption's letters.
int GroupBoxTextHeight(TcxCanvas* ACanvas) { return ACanvas->GetTextHeight("Qq"); }

// One band of a classic frame: the sides in AEdges in AColor, the others in ABack.
void GroupBoxFrameBand(TcxCanvas* ACanvas, TRect& R, TColor AColor, TColor ABack, int AWidth, TcxBorders AEdges) {
  // The strips overlap in the corners and are painted left, top, right, bottom, so the later one
  // wins a corner. With the left edge on and the top edge off, the top left corner ends up in
  // ABack. The array below must list the borders in the same order as these rectangles.
  const TRect sides[] = {TRect(R.Left, R.Top, R.Left + AWidth, R.Bottom), TRect(R.Left, R.Top, R.Right, R.Top + AWidth),
                         TRect(R.Right - AWidth, R.Top, R.Right, R.Bottom),
                         TRect(R.Left, R.Bottom - AWidth, R.Right, R.Bottom)};
  const TcxBorder order[] = {bLeft, bTop, bRight, bBottom};
  for (int i = 0; i < 4; ++i) {
    ACanvas->Brush()->SetColor(AEdges.Contains(order[i]) ? AColor : ABack);
    ACanvas->Canvas()->FillRect(sides[i]);
  }
  // R is handed back shrunk by the band, so a second call draws the next band directly inside the
  // first.
  InflateRect(R, -AWidth, -AWidth);
}

void GroupBoxFill(TcxCanvas* ACanvas, const TRect& R, TColor AColor) {
  // Callers compute strips by subtraction, and in a very small control these can come out empty or
  // inverted; they paint nothing.
  if (R.Right <= R.Left || R.Bottom <= R.Top) return;
  ACanvas->Brush()->SetColor(AColor);
  ACanvas->Canvas()->FillRect(R);
}

// Works on the shared screen canvas because the extents are asked for without a canvas at hand. It
// uses the caption font as it stands, so UpdateCaptionFont must have run after the last style
// change.
int GroupBoxCaptionHeight(TcxCustomGroupBox* AGroupBox) {
  TcxCanvas* screen = GetScreenCanvas();
  screen->SetFont(AGroupBox->CaptionFont());
  return GroupBoxTextHeight(screen);
}

}  // namespace

// ---------------------------------------------------------------------------------
// TcxGroupBoxViewInfo

TcxGroupBoxViewInfo::TcxGroupBoxViewInfo() : captionBitmap_(new TBitmap) {
  // Wraps the bitmap's own canvas, which is why the destructor frees this object before the
  // bitmap.
  captionCanvas_ = new TcxCanvas(captionBitmap_->Canvas());
}

TcxGroupBoxViewInfo::~TcxGroupBoxViewInfo() {
  FreeObject(captionCanvas_);
  FreeObject(captionBitmap_);
}

void TcxGroupBoxViewInfo::DrawContent(TcxCanvas* ACanvas) {
  if (InPlace) {
    // GroupBox is null when no live control stands behind the drawing, as when a container paints
    // a cell. The text and items are then painted here, while a live control gets just its
    // background.
    if (GroupBox) {
      GroupBoxFill(ACanvas, Bounds, BackgroundColor);
    } else {
      TcxCustomTextEditViewInfo::DrawContent(ACanvas);
      for (int i = 0; i < ButtonCount(); ++i) DrawButton(ACanvas, i);
    }
    return;
  }
  // Without a caption the frame is drawn unbroken, and the off-screen step is skipped.
  if (IsRectEmpty(CaptionRect) || !GroupBox) {
    DrawFrame(ACanvas, TRect());
    return;
  }
  TcxRegion* clip = ACanvas->GetClipRegion();
  // The frame is kept off the caption's area, which is composed in the bitmap and copied in one
  // go, so the caption does not flicker between background and text.
  ACanvas->ExcludeFromClip(CaptionRect);
  DrawFrame(ACanvas, CaptionRect);
  // The bitmap is addressed in control coordinates while the caption goes into it.
  HDC dc = captionCanvas_->Handle();
  POINT old{};
  // With a caption rectangle starting at (8, 0), the control's point (8, 0) lands on the bitmap's
  // pixel (0, 0). The caption and frame code can then use the same coordinates for both canvases.
  SetWindowOrgEx(dc, CaptionRect.Left, CaptionRect.Top, &old);
  captionCanvas_->Canvas()->Lock();
  // Themed text is drawn transparently, so the background has to be in the bitmap first.
  // DrawNativeFrame paints its background before it clips out the caption, so for captions on an
  // edge the bitmap gets the background but no frame line. The classic look needs just one colour.
  if (NativeStyle) {
    captionCanvas_->Brush()->SetStyle(bsClear);
    DrawFrame(captionCanvas_, CaptionRect);
  } else {
    GroupBoxFill(captionCanvas_, CaptionRect, BackgroundColor);
  }
  DrawCaption(captionCanvas_);
  // The origin must be back before the copy below, whose source rectangle counts from the bitmap's
  // own (0, 0).
  SetWindowOrgEx(dc, old.X, old.Y, nullptr);
  captionCanvas_->Canvas()->Unlock();
  // Has to come before the copy too: with the caption still excluded from the clip region, nothing
  // of it would reach the control.
  ACanvas->SetClipRegion(clip, roSet);
  ACanvas->Canvas()->CopyRect(CaptionRect, captionBitmap_->Canvas(),
                              TRect(0, 0, CaptionRect.Width(), CaptionRect.Height()));
  // Child controls do not show in a copy of the control: the items are drawn instead.
  if (Edit && Edit->IsDataBound() && Edit->ControlState().Contains(csPaintCopy))
    for (int i = 0; i < ButtonCount(); ++i) DrawButton(ACanvas, i);
}

// Horizontal captions go through DrawText, which handles the accelerator underline. Rotated ones
// go through ExtTextOut, because DrawText does not lay out fonts with an escapement.
void TcxGroupBoxViewInfo::DrawCaption(TcxCanvas* ACanvas) {
  GroupBox->PrepareCaptionCanvas(ACanvas);
  const AnsiString text = GroupBox->CaptionText();
  const TcxCaptionAlignment a = GroupBox->Alignment();
  if (!IsVerticalCaption(a)) {
    ACanvas->Brush()->SetColor(BackgroundColor);
    ACanvas->Brush()->SetStyle(NativeStyle ? bsClear : bsSolid);
    // A copy, since DrawText takes a rectangle that it may write to.
    TRect r = CaptionRect;
    ::DrawTextA(ACanvas->Handle(), text.c_str(), static_cast<int>(text.size()), &r,
                TextFlagsToDrawTextFlags(GroupBox->GetCaptionDrawFlags()));
    return;
  }
  UINT options = ETO_CLIPPED;
  // In the classic look the text output also fills the rectangle; under a theme it must leave the
  // background already in place.
  if (!NativeStyle) {
    options |= ETO_OPAQUE;
    SetBkColor(ACanvas->Handle(), ColorToRGB(BackgroundColor));
  }
  SetBkMode(ACanvas->Handle(), NativeStyle ? TRANSPARENT : OPAQUE);
  SetTextColor(ACanvas->Handle(), ColorToRGB(ACanvas->Font()->Color()));
  // The text starts where its first letter stands. A left caption reads upwards, so it starts at
  // the bottom: a rectangle (-1, 8, 12, 60) gives (-1, 59). A right caption reads downwards from
  // the top right corner: (88, 8, 101, 60) gives (101, 9).
  const TPoint origin = IsLeftCaption(a) ? TPoint(CaptionRect.Left, CaptionRect.Bottom - 1)
                                         : TPoint(CaptionRect.Right, CaptionRect.Top + 1);
  const RECT clipRect = CaptionRect;
  ExtTextOutA(ACanvas->Handle(), origin.X, origin.Y, options, &clipRect, text.c_str(), static_cast<UINT>(text.size()),
              nullptr);
}

// The classic frame takes no caption rectangle. It relies on the clip region that DrawContent has
// set to keep the caption's place free.
void TcxGroupBoxViewInfo::DrawFrame(TcxCanvas* ACanvas, const TRect& ACaptionRect) {
  if (NativeStyle) DrawNativeFrame(ACanvas, ACaptionRect);
  else DrawClassicFrame(ACanvas);
}

void TcxGroupBoxViewInfo::DrawNativeFrame(TcxCanvas* ACanvas, const TRect& ACaptionRect) {
  HTHEME theme = GetThemeHandle(tokButton);
  const int state = Enabled ? 1 : 2;
  // Where the theme part has transparent pixels, such as rounded corners, the parent must show
  // through them. Otherwise the whole area gets the control's own colour.
  if (GroupBox && GroupBox->ParentBackground() && theme &&
      ThemeIsBackgroundPartiallyTransparent(theme, kThemeGroupBoxPart, state)) {
    const RECT r = Bounds;
    ThemeDrawParentBackground(GroupBox->Handle(), ACanvas->Handle(), &r);
  } else {
    GroupBoxFill(ACanvas, Bounds, BackgroundColor);
  }
  // By now the background is painted, so a control without border or theme stops with just that.
  if (BorderStyle == cbsNone || !theme || !GroupBox) return;
  TcxRegion* clip = ACanvas->GetClipRegion();
  const TcxCaptionAlignment a = GroupBox->Alignment();
  // A centred caption lies inside the box and does not cross the frame, so nothing is cut out for
  // it.
  if (a != alCenterCenter && !IsRectEmpty(ACaptionRect)) ACanvas->ExcludeFromClip(ACaptionRect);
  TRect r = Bounds;
  // Moves the frame so that its line runs through the middle of the caption: with a text height of
  // 13 the top edge goes down by 6.
  const int half = GroupBoxTextHeight(ACanvas) / 2;
  if (IsTopCaption(a)) r.Top += half;
  else if (IsBottomCaption(a)) r.Bottom -= half;
  else if (IsLeftCaption(a)) r.Left += half;
  else if (IsRightCaption(a)) r.Right -= half;
  const RECT rr = r;
  ThemeDrawBackground(theme, ACanvas->Handle(), kThemeGroupBoxPart, state, &rr);
  ACanvas->SetClipRegion(clip, roSet);
}

void TcxGroupBoxViewInfo::DrawClassicFrame(TcxCanvas* ACanvas) {
  const int W = Bounds.Width(), H = Bounds.Height();
  const TcxCaptionAlignment a = GroupBox ? GroupBox->Alignment() : alTopLeft;
  // Selects the caption font before the next line measures it, since the height decides where the
  // frame starts.
  if (GroupBox) GroupBox->PrepareCaptionCanvas(ACanvas);
  const int hc = GroupBoxTextHeight(ACanvas);
  const int bw = GetContainerBorderWidth(BorderStyle);
  TColor back = BackgroundColor;
  TRect R = BorderBounds;
  // The caption's side takes over the gap of a neighbouring side, so the border is even before the
  // caption is allowed for. With W 185, H 105 and a right edge at 183, a bottom caption sets the
  // bottom to 103, leaving 2 on both sides.
  if (IsTopCaption(a)) R.Top = R.Left;
  else if (IsBottomCaption(a)) R.Bottom = H - (W - R.Right);
  else if (IsLeftCaption(a)) R.Left = R.Top;
  else if (IsRightCaption(a)) R.Right = W - (H - R.Bottom);
  // Grows the rectangle by the border width, as the bands below shrink it again while they draw. O
  // keeps this outer shape for the shadow.
  InflateRect(R, bw, bw);
  TRect O = R;
  // Where the frame begins, counted from the caption's edge. A text height of 13 and a border of 1
  // give 13 / 2 + 1 - 1 = 6: rows 0 to 5 are filled with background and the frame starts at row 6.
  const int b = a == alCenterCenter ? bw : hc / 2 + 1 - bw;
  if (IsTopCaption(a)) {
    R.Top = b;
    GroupBoxFill(ACanvas, TRect(O.Left, 0, O.Right, b), back);
  } else if (IsBottomCaption(a)) {
    R.Bottom = H - b;
    GroupBoxFill(ACanvas, TRect(O.Left, H - b, O.Right, Bounds.Bottom), back);
  } else if (IsLeftCaption(a)) {
    // One pixel nearer the edge than with horizontal captions, in step with GetClientExtent, which
    // also leaves out the extra pixel for vertical ones.
    R.Left = b - 1;
    GroupBoxFill(ACanvas, TRect(0, O.Top, b - 1, O.Bottom), back);
  } else if (IsRightCaption(a)) {
    R.Right = W - b + 1;
    GroupBoxFill(ACanvas, TRect(W - b + 1, O.Top, Bounds.Right, O.Bottom), back);
  }
  const TcxBorders edges = Edges;
  // Stands in for the parent's colour while the control has no parent. It fills the places beside
  // a shadow that belong to neither box nor shadow.
  TColor parentColor = clBtnFace;
  if (GroupBox && GroupBox->Parent()) parentColor = GroupBox->Parent()->Color();
  switch (BorderStyle) {
    case cbsSingle: GroupBoxFrameBand(ACanvas, R, BorderColor, back, 1, edges); break;
    case cbsThick: GroupBoxFrameBand(ACanvas, R, BorderColor, back, 2, edges); break;
    case cbsFlat:
      // Two nested lines, dark outside and light inside; the second call starts from the rectangle
      // the first has shrunk.
      GroupBoxFrameBand(ACanvas, R, clBtnShadow, back, 1, edges);
      GroupBoxFrameBand(ACanvas, R, clBtnHighlight, back, 1, edges);
      break;
    case cbs3D:
      if (!GroupBox || GroupBox->Ctl3D()) {
        // An etched frame: a light rectangle, then a dark one of the same size one pixel up and to
        // the left. From R (0, 6, 100, 80) the light one is (1, 7, 100, 80) and the dark one (0,
        // 6, 99, 79). Each is drawn from a copy because the band function changes its rectangle.
        R.Left += 1;
        R.Top += 1;
        {
          TRect band = R;
          GroupBoxFrameBand(ACanvas, band, clBtnHighlight, back, 1, edges);
        }
        OffsetRect(R, -1, -1);
        {
          TRect band = R;
          GroupBoxFrameBand(ACanvas, band, clBtnShadow, back, 1, edges);
        }
        // The shifted rectangles leave two corner pixels uncovered, bottom left and top right.
        // They get the background colour.
        GroupBoxFill(ACanvas, TRect(R.Left, R.Bottom, R.Left + 1, R.Bottom + 1), back);
        GroupBoxFill(ACanvas, TRect(R.Right, R.Top, R.Right + 1, R.Top + 1), back);
        // Leaves R as the area inside both lines: (0, 6, 99, 79) becomes (2, 8, 98, 78).
        R.Left += 1;
        R.Top += 1;
        InflateRect(R, -1, -1);
      } else {
        // The second band has the background colour, so this frame takes two pixels like the
        // etched one and the inside keeps its size.
        GroupBoxFrameBand(ACanvas, R, clWindowFrame, back, 1, edges);
        GroupBoxFrameBand(ACanvas, R, back, back, 1, edges);
      }
      break;
    default:
      if (Shadow) {
        if (IsTopCaption(a)) GroupBoxFill(ACanvas, TRect(R.Right, 3, R.Right + 3, 5), parentColor);
        else GroupBoxFill(ACanvas, TRect(3, Bounds.Bottom - 5, 5, Bounds.Bottom - 2), parentColor);
      }
      break;
  }
  if (Shadow) {
    // A side without an edge has no line to cast a shadow, so the shadow's rectangle moves in by
    // the border width there.
    if (!edges.Contains(bLeft)) O.Left += bw;
    if (!edges.Contains(bTop)) O.Top += bw;
    if (!edges.Contains(bRight)) O.Right -= bw;
    if (!edges.Contains(bBottom)) O.Bottom -= bw;
    if (BorderStyle != cbsNone) {
      TcxRegion* clip = ACanvas->GetClipRegion();
      ACanvas->IntersectClip(Bounds);
      // The shadow belongs to the frame, not to the caption's outer half. The three pixels beside
      // that half get the parent's colour, and the shadow's rectangle then starts at the frame
      // line.
      if (IsTopCaption(a)) {
        GroupBoxFill(ACanvas, TRect(O.Right, O.Top, O.Right + 3, b + 3), parentColor);
        O.Top = b;
      } else if (IsLeftCaption(a)) {
        GroupBoxFill(ACanvas, TRect(O.Left, O.Bottom, b + 2, O.Bottom + 3), parentColor);
        O.Left = b - 1;
      }
      ACanvas->SetClipRegion(clip, roSet);
    }
    DrawContainerShadow(ACanvas, O);
  }
  // R has been reduced to the inside by the bands, so this fill does not touch the lines.
  GroupBoxFill(ACanvas, R, back);
}

// ---------------------------------------------------------------------------------
// TcxGroupBoxViewData

bool TcxGroupBoxViewData::IsNativeStyle(TcxLookAndFeel* ALookAndFeel) {
  // The Office 11 look also uses the themed frame, even when native style is off. The button group
  // below overrides this and goes by the native style setting alone.
  return IsThemeAvailable(ALookAndFeel->NativeStyle() || ALookAndFeel->Kind() == lfOffice11, tokButton);
}

// Null when the view data has no edit or one of another class; the callers treat that as a box
// without a caption.
TcxCustomGroupBox* TcxGroupBoxViewData::GroupBox() { return dynamic_cast<TcxCustomGroupBox*>(Edit); }

// The two flat looks ignore the border colour set in the style: they take the selection colour, or
// the button shadow colour when disabled.
TColor TcxGroupBoxViewData::GetVisibleBorderColor() {
  const TcxEditBorderStyle b = Style->BorderStyle();
  if (b == ebsUltraFlat || b == ebsOffice11)
    return Enabled ? GetSelectionBackgroundColor(b == ebsOffice11) : clBtnShadow;
  return Style->BorderColor();
}

void TcxGroupBoxViewData::Calculate(TcxCanvas* ACanvas, const TRect& ABounds, const TPoint& P, Byte AButton,
                                    TShiftState AShift, TcxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) {
  auto* vi = As<TcxGroupBoxViewInfo>(AViewInfo);
  TcxCustomGroupBox* box = GroupBox();
  vi->GroupBox = box;
  vi->IsDesigning = IsDesigning;
  TcxCustomEditViewData::Calculate(ACanvas, ABounds, P, AButton, AShift, AViewInfo, AIsMouseEvent);
  vi->BorderColor = GetVisibleBorderColor();
  if (InPlace || !box) {
    vi->CaptionRect = TRect();
    return;
  }
  // Font and text must be current before the rectangle is calculated, as it is measured from both.
  // The bitmap then gets the caption's size, and DrawContent copies it pixel for pixel.
  box->UpdateCaptionFont();
  box->UpdateCaptionText();
  vi->CaptionRect = box->CalculateCaptionRect(ACanvas);
  vi->CaptionBitmap()->SetSize(std::max(vi->CaptionRect.Width(), 0), std::max(vi->CaptionRect.Height(), 0));
}

TRect TcxGroupBoxViewData::CaptionSideExtent(int (*ACaptionSide)(int AHeight, bool AVertical)) {
  // The qualified name is needed because the member function of the same name would hide the free
  // one.
  TRect extent = ::GetClientExtent(this);
  TcxCustomGroupBox* box = GroupBox();
  if (InPlace || !box || box->Alignment() == alCenterCenter) return extent;
  const TcxCaptionAlignment a = box->Alignment();
  const int hq = GroupBoxCaptionHeight(box);
  // The result replaces the border's extent on the caption's side and is not added to it. The
  // other three sides keep their values.
  const int side = ACaptionSide(hq, IsVerticalCaption(a));
  if (IsTopCaption(a)) extent.Top = side;
  else if (IsBottomCaption(a)) extent.Bottom = side;
  else if (IsLeftCaption(a)) extent.Left = side;
  else extent.Right = side;
  return extent;
}

// For a text height of 13 this gives 7 for a top or bottom caption and 6 for a left or right one.
void TcxGroupBoxViewData::GetClientExtent(TRect& AExtent) {
  // The frame line runs through the middle of the caption.
  AExtent = CaptionSideExtent([](int h, bool vertical) { return vertical ? h / 2 : h / 2 + 1; });
}

void TcxGroupBoxViewData::GetEditClientExtent(TcxCanvas* /*ACanvas*/, TcxCustomEditViewInfo* /*AViewInfo*/,
                                              TRect& AExtent) {
  // The content has to clear the whole caption, not just the frame line: a height of 13 reserves
  // 16. AdjustClientRect and CalculateButtonsBounds both take this value, so child controls and
  // item cells begin at the same place.
  AExtent = CaptionSideExtent([](int h, bool) { return h + 3; });
}

// The shadow falls to the right and below, where a right or bottom caption would stand, so those
// alignments refuse it.
bool TcxGroupBoxViewData::HasShadow() {
  TcxCustomGroupBox* box = GroupBox();
  const TcxCaptionAlignment a = box ? box->Alignment() : alTopLeft;
  if (!(IsTopCaption(a) || IsLeftCaption(a) || a == alCenterCenter)) return false;
  return TcxCustomEditViewData::HasShadow();
}

// ---------------------------------------------------------------------------------
// TcxButtonGroupViewData

TcxButtonGroupViewData::TcxButtonGroupViewData(TcxCustomEditProperties* AProperties, TcxCustomEditStyle* AStyle,
                                               bool AInPlace)
    : TcxGroupBoxViewData(As<TcxCustomButtonGroupProperties>(AProperties), AStyle, AInPlace) {}

bool TcxButtonGroupViewData::IsNativeStyle(TcxLookAndFeel* ALookAndFeel) {
  return IsThemeAvailable(ALookAndFeel->NativeStyle(), tokButton);
}

TcxCustomButtonGroupProperties* TcxButtonGroupViewData::GroupProperties() {
  // The cast needs no check, because the constructor has already passed the properties through As
  // for this class.
  return static_cast<TcxCustomButtonGroupProperties*>(Properties);
}

int TcxButtonGroupViewData::ColumnCount() { return GroupProperties()->GetColumnCount(); }
int TcxButtonGroupViewData::RowCount() { return GroupProperties()->GetRowCount(); }

void TcxButtonGroupViewData::Calculate(TcxCanvas* ACanvas, const TRect& ABounds, const TPoint& P, Byte AButton,
                                       TShiftState AShift, TcxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) {
  TcxGroupBoxViewData::Calculate(ACanvas, ABounds, P, AButton, AShift, AViewInfo, AIsMouseEvent);
  auto* vi = As<TcxButtonGroupViewInfo>(AViewInfo);
  vi->ItemTextFlags = GetDrawTextFlags();
  vi->ButtonsOffset = GetButtonsOffset();
}

void TcxButtonGroupViewData::InitializeButtonViewInfos(TcxCustomEditViewInfo* AViewInfo) {
  auto* vi = As<TcxGroupBoxViewInfo>(AViewInfo);
  TcxButtonGroupItems* items = GroupProperties()->Items();
  // Keeps the divisions below from dividing by zero when there are no items.
  const int rows = std::max(RowCount(), 1);
  TcxEditButtonStyle style;
  if (InPlace) {
    // Indexed by the look and feel kind, as the table further down is by border style. The entries
    // must follow the order of those enumerations and grow with them.
    constexpr TcxEditButtonStyle byKind[] = {btsFlat, bts3D, btsUltraFlat, btsOffice11};
    style = byKind[Style->LookAndFeel()->Kind()];
  } else if (Style->BorderStyle() == ebsUltraFlat) {
    style = btsUltraFlat;
  } else if (Style->BorderStyle() == ebsOffice11) {
    style = btsOffice11;
  } else {
    constexpr TcxEditButtonStyle byBorder[] = {bts3D, btsFlat, btsFlat, btsFlat, bts3D, btsFlat, btsFlat};
    style = byBorder[GetVisibleBorderStyle()];
  }
  for (int i = 0; i < vi->ButtonCount(); ++i) {
    TcxGroupBoxButtonViewInfo* b = vi->ItemViewInfo(i);
    // Items fill a column from top to bottom before the next one starts: with 3 rows, item 5 goes
    // to column 1, row 2. HandleKeyDown relies on the same order.
    b->Column = i / rows;
    b->Row = i % rows;
    b->Caption = items->Items(i)->Caption();
    b->Style = style;
    b->FillsBackground = vi->FillsBackground;
    b->ButtonIndex = i;
  }
}

void TcxButtonGroupViewData::CalculateButtonsBounds(TcxCanvas* ACanvas, TcxCustomEditViewInfo* AViewInfo) {
  auto* vi = As<TcxGroupBoxViewInfo>(AViewInfo);
  TcxButtonMetrics m;
  GetButtonMetrics(ACanvas, m);
  TRect E;
  GetEditClientExtent(ACanvas, AViewInfo, E);
  const int cols = std::max(ColumnCount(), 1);
  const int rows = std::max(RowCount(), 1);
  const TRect& B = Bounds;
  // What the extents and the gaps between columns leave is shared equally. A width of 185 with
  // extents of 2 on both sides, no correction, two columns and a spacing of 1 gives (185 - 4 - 1)
  // / 2 = 90.
  const int colWidth = (B.Width() - E.Left - E.Right + m.LayoutWidthCorrection - (cols - 1) * m.ColumnSpacing) / cols;
  const int avail = B.Height() - E.Top - E.Bottom;
  const int rowHeight = avail / rows;
  // Half of the pixels that do not divide go above the first row. A height of 50 in 3 rows gives
  // rows of 16 with 2 left over, so the rows start 1 lower.
  const int top0 = B.Top + E.Top + (avail % rows) / 2;
  for (int i = 0; i < vi->ButtonCount(); ++i) {
    TcxGroupBoxButtonViewInfo* b = vi->ItemViewInfo(i);
    const int left = B.Left + E.Left + (colWidth + m.ColumnSpacing) * b->Column + m.HorizontalOffset;
    const int top = top0 + b->Row * rowHeight;
    b->Bounds = TRect(left, top, left + colWidth, top + rowHeight);
    b->VisibleBounds = b->Bounds;
  }
}

void TcxButtonGroupViewData::CalculateButtons(TcxCanvas* ACanvas, TcxCustomEditViewInfo* AViewInfo, const TPoint& P,
                                              Byte AButton, TShiftState AShift, bool AIsMouseEvent) {
  auto* vi = As<TcxGroupBoxViewInfo>(AViewInfo);
  const int count = GroupProperties()->Items()->Count();
  // Read before the reset below. After anything but a mouse event the earlier press is forgotten.
  const int previousPressed = AIsMouseEvent ? vi->PressedButtonIndex : -1;
  vi->SetButtonCount(count);
  vi->PressedButtonIndex = -1;
  vi->HotButtonIndex = -1;
  if (count == 0) return;
  // The order matters: the bounds are built from the column and row set here, and the loop tests
  // the mouse point against those bounds.
  InitializeButtonViewInfos(AViewInfo);
  CalculateButtonsBounds(ACanvas, AViewInfo);
  const bool leftHeld = AShift.Contains(ssLeft) || AButton == 1;
  const TcxEditButtonTransparency transparency = Style->ButtonTransparency();
  for (int i = 0; i < count; ++i) {
    TcxGroupBoxButtonViewInfo* b = vi->ItemViewInfo(i);
    const bool over = PtInRect(b->Bounds, P);
    if (!Enabled || !GroupProperties()->Items()->Items(i)->Enabled()) {
      b->State = ebsDisabled;
    } else if (over && leftHeld && (previousPressed < 0 || previousPressed == i)) {
      b->State = ebsPressed;
      vi->PressedButtonIndex = i;
    } else if (over && !leftHeld) {
      b->State = ebsSelected;
      vi->HotButtonIndex = i;
    } else {
      b->State = ebsNormal;
    }
    b->NativeStyle = NativeStyle;
    b->Transparent = transparency == ebtAlways || (transparency == ebtInactive && !Selected);
    b->BackgroundColor = Style->Color();
    CalculateButtonNativeState(AViewInfo, b);
  }
}

TcxTextFlags TcxButtonGroupViewData::GetDrawTextFlags() {
  TcxTextFlags flags = tfAlignLeft | tfAlignVCenter | tfShowPrefix;
  // Wrapping needs both the setting and autoHeight_, which GetEditSize turns on when it measures
  // for a given width. Until then captions stay on one line.
  if (autoHeight_ && GroupProperties()->WordWrap()) flags |= tfWordBreak | tfDontClip;
  else flags |= tfSingleLine;
  return flags;
}

TSize TcxButtonGroupViewData::GetEditSize(TcxCanvas* ACanvas, const Variant& /*AEditValue*/, const TSize& AConstraint,
                                          TcxCustomEditViewInfo* /*AViewInfo*/) {
  ACanvas->SetFont(Style->GetResolvedFont());
  const int rh = ACanvas->GetTextHeight("Zg") + GetEditButtonMetrics(this).cy;
  TcxButtonGroupItems* items = GroupProperties()->Items();
  const int count = items->Count();
  TcxButtonMetrics m;
  GetButtonMetrics(ACanvas, m);
  const int cols = std::max(ColumnCount(), 1);
  const int rows = std::max(RowCount(), 1);
  TSize size;
  // A negative width asks for the natural size. Every column gets the width of the widest caption:
  // with 40 for the text, 5 in addition, 13 for the glyph, two columns, a spacing of 1 and no left
  // offset the result is 58 * 2 + 1 = 117.
  if (AConstraint.cx < 0) {
    if (count == 0) return TSize(0, rh);
    int widest = 0;
    for (int i = 0; i < count; ++i) widest = std::max(widest, ACanvas->GetTextWidth(items->Items(i)->Caption()));
    size.cx = (widest + m.WidthAddition + m.GlyphWidth) * cols + (cols - 1) * m.ColumnSpacing + m.AutoSizeLeftOffset;
    size.cy = std::max(m.GlyphHeight, rh) * rows;
    return size;
  }
  size.cx = AConstraint.cx;
  if (count == 0) {
    size.cy = rh;
    return size;
  }
  // The width left for the text in one column. It is held at 1 or more so that a very narrow
  // constraint still gives a rectangle to measure in.
  const int cw = std::max((AConstraint.cx + m.AutoHeightWidthCorrection - ContentMargins.Left - ContentMargins.Right -
                           (cols - 1) * m.ColumnSpacing) /
                                  cols -
                              m.GlyphWidth - m.CaptionGap,
                          1);
  // Stays set after this call, so that GetDrawTextFlags later draws the captions wrapped as they
  // were measured here.
  autoHeight_ = true;
  int tallest = 0;
  const int margin = GetEditButtonMetrics(this).cy;
  for (int i = 0; i < count; ++i) {
    const AnsiString caption = items->Items(i)->Caption();
    if (caption.empty()) continue;
    TRect r(0, 0, cw, 0);
    ACanvas->CalcTextBounds(caption, r,
                            GroupProperties()->WordWrap() ? tfWordBreak | tfShowPrefix : tfSingleLine | tfShowPrefix);
    tallest = std::max(tallest, r.Height() + margin);
  }
  // Rows share one height, so the tallest caption decides for all of them. Empty captions are
  // skipped above because rh already covers them.
  size.cy = rows * std::max(rh, tallest);
  return size;
}

// ---------------------------------------------------------------------------------
// Styles and properties

TcxContainerBorderStyle TcxGroupBoxStyleEx::GetVisibleBorderStyle() {
  auto* normal = static_cast<TcxCustomContainerStyle*>(MasterStyle());
  // A box whose normal border is flat keeps it when focused or hot, instead of taking the border
  // of that state's style.
  if (normal && normal->BorderStyle() == cbsFlat && (State() == cstFocused || (State() == cstHot && HotTrack())))
    return cbsFlat;
  return TcxEditStyleEx::GetVisibleBorderStyle();
}

TClass TcxCustomGroupBoxProperties::GetEditClass() { return TcxCustomGroupBox::StaticClass(); }

TcxButtonGroupItem::TcxButtonGroupItem(TCollection* ACollection) : TCollectionItem(ACollection) {}

void TcxButtonGroupItem::BeforeDestruction() {
  // A single deletion frees exactly its own button.
  auto* items = dynamic_cast<TcxButtonGroupItems*>(Collection());
  if (!items) {
    TCollectionItem::BeforeDestruction();
    return;
  }
  // Taken before the base call, so that the notice after it still names the place the item held.
  const int index = Index();
  items->BeginUpdate();
  auto done = Finally([items] { items->EndUpdate(); });
  TCollectionItem::BeforeDestruction();
  items->ItemChanged(index, bgicDeleted);
}

void TcxButtonGroupItem::Assign(TPersistent* Source) {
  if (auto* src = dynamic_cast<TcxButtonGroupItem*>(Source)) {
    SetCaption(src->Caption());
    SetEnabled(src->Enabled());
    SetTag(src->Tag());
  } else {
    TCollectionItem::Assign(Source);
  }
}

void TcxButtonGroupItem::SetCaption(const AnsiString& Value) {
  if (caption_ == Value) return;
  caption_ = Value;
  DoChanged(bgicChanged);
}

void TcxButtonGroupItem::SetEnabled(bool Value) {
  if (enabled_ == Value) return;
  enabled_ = Value;
  DoChanged(bgicChanged);
}

// An item outside such a collection changes silently.
void TcxButtonGroupItem::DoChanged(TcxButtonGroupItemChange AKind) {
  if (auto* items = dynamic_cast<TcxButtonGroupItems*>(Collection())) items->ItemChanged(Index(), AKind);
}

void TcxButtonGroupItem::Publish(TPublisher<TcxButtonGroupItem>& p) {
  p.Prop("Caption", &TcxButtonGroupItem::Caption, &TcxButtonGroupItem::SetCaption);
  p.Prop("Enabled", &TcxButtonGroupItem::Enabled, &TcxButtonGroupItem::SetEnabled).Default(1);
  p.Prop("Tag", &TcxButtonGroupItem::Tag, &TcxButtonGroupItem::SetTag).Default(0);
}

// The index and kind describe the change only while NotifyOwner runs. SetButtonCount asks for them
// in that time to find the one button concerned, and the guard clears the flag even when a handler
// throws.
void TcxButtonGroupItems::ItemChanged(int AIndex, TcxButtonGroupItemChange AKind) {
  changedIndex_ = AIndex;
  changedKind_ = AKind;
  singleChange_ = true;
  auto done = Finally([this] { singleChange_ = false; });
  NotifyOwner();
}

// A general change carries no index, so the buttons are then matched by number alone.
void TcxButtonGroupItems::Update(TCollectionItem* /*Item*/) { NotifyOwner(); }

void TcxButtonGroupItems::Notify(TCollectionItem* Item, TCollectionNotification Action) {
  TOwnedCollection::Notify(Item, Action);
  // Only additions are reported from here. Deletions come from the item's BeforeDestruction, which
  // knows the index, and reporting them here as well would announce them twice.
  if (Action == cnAdded) ItemChanged(Item->Index(), bgicAdded);
}

void TcxButtonGroupItems::NotifyOwner() {
  if (auto* p = dynamic_cast<TcxCustomEditProperties*>(GetOwner())) p->Changed();
}

TcxCustomButtonGroupProperties::TcxCustomButtonGroupProperties(TPersistent* AOwner)
    : TcxCustomGroupBoxProperties(AOwner) {}

TcxCustomButtonGroupProperties::~TcxCustomButtonGroupProperties() {
  // Freeing the items sends each deletion to Changed on this object, which must not pass it on
  // while it is being destroyed.
  SetChangeLock(true);
  FreeAndNil(items_);
}

TcxButtonGroupItems* TcxCustomButtonGroupProperties::Items() {
  // Made on first use: a constructor cannot ask a descendant for its item class.
  if (!items_) items_ = CreateItems();
  return items_;
}

TcxButtonGroupItems* TcxCustomButtonGroupProperties::CreateItems() {
  return new TcxButtonGroupItems(this, TcxButtonGroupItem::StaticClass());
}

TClass TcxCustomButtonGroupProperties::GetEditClass() { return TcxCustomButtonGroup::StaticClass(); }

void TcxCustomButtonGroupProperties::Assign(TPersistent* Source) {
  // The helper copies nothing when the source is of another class, and the base then decides what
  // to take from it.
  if (!AssignPropertiesFrom<TcxCustomButtonGroupProperties>(this, Source, [&](TcxCustomButtonGroupProperties* src) {
        TcxCustomGroupBoxProperties::Assign(Source);
        SetColumns(src->Columns());
        Items()->Assign(src->Items());
        SetWordWrap(src->WordWrap());
      }))
    TcxCustomGroupBoxProperties::Assign(Source);
}

void TcxCustomButtonGroupProperties::SetColumns(int Value) {
  // Zero and negative values become 1, so later divisions have at least one column.
  Value = std::max(Value, 1);
  if (columns_ == Value) return;
  columns_ = Value;
  Changed();
}

void TcxCustomButtonGroupProperties::SetWordWrap(bool Value) {
  if (wordWrap_ == Value) return;
  wordWrap_ = Value;
  Changed();
}

// Gives the columns really used, which can be fewer than those set. Seven items in 5 columns need
// (7 + 4) / 5 = 2 rows, and 2 rows filled column by column use (7 + 1) / 2 = 4 columns. Without
// items the result is 0.
int TcxCustomButtonGroupProperties::GetColumnCount() {
  const int count = Items()->Count();
  int cols = std::min(columns_, count);
  if (count == 0) return cols;
  if (cols == 0) cols = 1;
  const int rows = (count + cols - 1) / cols;
  return (count + rows - 1) / rows;
}

// Rounds up from the used columns: 7 items in 4 columns give (4 + 7 - 1) / 4 = 2. Without items it
// returns 0, so callers that divide by it raise it to 1 first.
int TcxCustomButtonGroupProperties::GetRowCount() {
  const int cols = std::max(GetColumnCount(), 1);
  return (cols + Items()->Count() - 1) / cols;
}

// ---------------------------------------------------------------------------------
// TcxCustomGroupBox

TcxCustomGroupBox::TcxCustomGroupBox(TComponent* AOwner) : TcxCustomEdit(AOwner), captionFont_(new TFont) {
  // Nothing here may reach the properties or the styles: they are made on first use,
  // once the most derived class can be asked for their classes.
  SetCreating(true);
  TControlStyle style = ControlStyle();
  style.Include(csAcceptsControls);
  style.Include(csCaptureMouse);
  style.Include(csClickEvents);
  SetControlStyle(style);
  SetParentColor(true);
  SetBoundsQuiet(Left(), Top(), 185, 105);
  SetAutoSize(false);
  SetCreating(false);
  // A plain box is just a container and takes no tab stop; the button group switches it on again
  // in its constructor.
  SetTabStop(false);
}

TcxCustomGroupBox::~TcxCustomGroupBox() {
  BeforeDestructionOnce();
  FreeObject(captionFont_);
}

void TcxCustomGroupBox::SetAlignment(TcxCaptionAlignment Value) {
  if (alignment_ == Value) return;
  alignment_ = Value;
  // Font and text depend on the alignment, through the rotation and the accelerator mark, so they
  // are renewed before the view is recalculated. Realign follows because the caption's side also
  // decides the room for child controls.
  UpdateCaptionFont();
  UpdateCaptionText();
  UpdateMouseStateAtCursor();
  Realign();
  Invalidate();
}

void TcxCustomGroupBox::SetParentBackground(bool Value) {
  if (parentBackground_ == Value) return;
  parentBackground_ = Value;
  ParentBackgroundChanged();
  Invalidate();
}

void TcxCustomGroupBox::UpdateCaptionFont() {
  if (InPlace()) return;
  TcxCustomContainerStyle* style = GetStateStyle();
  TFont* font = style->DirectAccessMode() ? style->Font() : style->GetResolvedFont();
  // Starts from the style's font each time, so a change from a left to a top caption also loses
  // the rotation.
  captionFont_->Assign(font ? font : Font());
  if (!IsVerticalCaption(alignment_)) return;
  TcxCanvas* screen = GetScreenCanvas();
  screen->SetFont(captionFont_);
  TEXTMETRICA metrics{};
  GetTextMetricsA(screen->Handle(), &metrics);
  // GDI cannot turn raster fonts freely, so a TrueType face takes over for vertical captions. This
  // changes the caption's own copy, not the style's font.
  if (!(metrics.tmPitchAndFamily & TMPF_TRUETYPE)) captionFont_->SetName("Arial");
  LOGFONTA lf{};
  GetObjectA(captionFont_->Handle(), sizeof lf, &lf);
  // Tenths of a degree, counted anticlockwise: 900 reads upwards on the left side, 2700 downwards
  // on the right.
  const int escapement = IsLeftCaption(alignment_) ? 900 : 2700;
  if (lf.lfEscapement != escapement) {
    lf.lfEscapement = escapement;
    lf.lfOrientation = escapement;
    lf.lfOutPrecision = OUT_TT_ONLY_PRECIS;
    captionFont_->SetHandle(CreateFontIndirectA(&lf));
  }
}

void TcxCustomGroupBox::UpdateCaptionText() {
  // ExtTextOut, which draws vertical captions, would print the accelerator mark as a character, so
  // it is removed for them.
  captionText_ = IsVerticalCaption(alignment_) ? RemoveAccelChars(Caption()) : Caption();
}

TcxTextFlags TcxCustomGroupBox::GetCaptionDrawFlags() {
  // Horizontal captions show their accelerator underlined; rotated ones cannot.
  TcxTextFlags flags = tfSingleLine;
  if (!IsVerticalCaption(alignment_)) flags |= tfShowPrefix;
  return flags;
}

void TcxCustomGroupBox::PrepareCaptionCanvas(TcxCanvas* ACanvas) {
  ACanvas->SetFont(captionFont_);
  if (!ViewInfo()->NativeStyle) return;
  // Under a theme the text colour comes from the theme. If the theme gives none, the caption
  // font's own colour stays.
  if (HTHEME theme = GetThemeHandle(tokButton)) {
    COLORREF color = 0;
    if (SUCCEEDED(ThemeGetColor(theme, kThemeGroupBoxPart, Enabled() ? 1 : 2, TMT_TEXTCOLOR, &color)))
      ACanvas->Font()->SetColor(static_cast<TColor>(color));
  }
}

TRect TcxCustomGroupBox::CalculateCaptionRect(TcxCanvas* ACanvas) {
  if (captionText_.empty()) return TRect();
  const int W = Width(), H = Height();
  // The pixels the shadow takes on the right and at the bottom. Centring and right alignment leave
  // them out, so the caption lines up with the box and not with the box plus shadow.
  const int c = GetStyle()->Shadow() ? 3 : 0;
  PrepareCaptionCanvas(ACanvas);
  // Measured unrotated: the rotated text takes w vertically and h horizontally.
  TOwned<TFont> flat(new TFont);
  flat->Assign(captionFont_);
  if (IsVerticalCaption(alignment_)) {
    LOGFONTA lf{};
    GetObjectA(captionFont_->Handle(), sizeof lf, &lf);
    lf.lfEscapement = lf.lfOrientation = 0;
    flat->SetHandle(CreateFontIndirectA(&lf));
    ACanvas->SetFont(flat.get());
  }
  const int h = GroupBoxTextHeight(ACanvas);
  RECT calc = TRect(kGroupBoxCaptionMargin, 0, 0, h);
  ::DrawTextA(ACanvas->Handle(), captionText_.c_str(), static_cast<int>(captionText_.size()), &calc,
              TextFlagsToDrawTextFlags(GetCaptionDrawFlags()) | DT_CALCRECT);
  // The measuring rectangle starts at the margin, so the width is the difference of its sides and
  // not its right edge.
  const int w = calc.Right - calc.Left;
  // The measuring may have left the unrotated font on the canvas; the caller gets it back with the
  // caption font.
  ACanvas->SetFont(captionFont_);
  TRect R(kGroupBoxCaptionMargin, 0, kGroupBoxCaptionMargin + w, h);
  switch (alignment_) {
    case alTopCenter:
    case alBottomCenter:
    // With W 185, no shadow and a text width of 41 the caption runs from (185 - 41) / 2 = 72 to
    // 113. Right alignment would put it from 136 to 177.
    case alCenterCenter: OffsetRect(R, (W - c - w) / 2 - R.Left, 0); break;
    case alTopRight:
    case alBottomRight: OffsetRect(R, W - kGroupBoxCaptionMargin - c - R.Right, 0); break;
    default: break;
  }
  if (IsBottomCaption(alignment_)) R = TRect(R.Left, H - h - 2, R.Right, H - 2);
  else if (alignment_ == alCenterCenter) OffsetRect(R, 0, (H - c - h) / 2);
  switch (alignment_) {
    // For vertical captions the two measures change places: the rectangle is h wide and w high. It
    // sticks out by one pixel at the control's edge, on the left here and on the right further
    // down.
    case alLeftTop: R = TRect(-1, kGroupBoxCaptionMargin, h - 1, kGroupBoxCaptionMargin + w); break;
    case alLeftCenter: {
      // With H 105, a shadow of 3 and a text width of 40 the bottom is 102 - 31 = 71 and the top
      // 31.
      const int bottom = (H - c) - (H - c - w) / 2;
      R = TRect(-1, bottom - w, h - 1, bottom);
      break;
    }
    case alLeftBottom: {
      const int bottom = H - c - kGroupBoxCaptionMargin;
      R = TRect(-1, bottom - w, h - 1, bottom);
      break;
    }
    case alRightTop: R = TRect(W - h + 1, kGroupBoxCaptionMargin, W + 1, kGroupBoxCaptionMargin + w); break;
    case alRightCenter: {
      // The right-hand cases leave c out, as HasShadow refuses a shadow for them.
      const int top = (H - w) / 2;
      R = TRect(W - h + 1, top, W + 1, top + w);
      break;
    }
    case alRightBottom: R = TRect(W - h + 1, H - kGroupBoxCaptionMargin - w, W + 1, H - kGroupBoxCaptionMargin); break;
    default: break;
  }
  return R;
}

void TcxCustomGroupBox::AdjustClientRect(TRect& Rect) {
  // View data cannot be asked for in these phases: the constructor must not reach properties or
  // styles, and at destruction they may be going away. The rectangle is left as it came.
  if (IsDestroyingEdit() || Creating()) return;
  TOwned<TcxCustomEditViewData> data(CreateViewData());
  InitializeViewData(data.get());
  TRect extent;
  data->GetEditClientExtent(GetActiveCanvas(), EditViewInfo(), extent);
  // The incoming rectangle is discarded: the room for children is measured from the whole control.
  Rect = TRect(0, 0, Width(), Height());
  DeflateRectByMargins(Rect, extent);
}

void TcxCustomGroupBox::LookAndFeelChanged(TcxLookAndFeel* Sender, TcxLookAndFeelValues AChangedValues) {
  TcxCustomEdit::LookAndFeelChanged(Sender, AChangedValues);
  Invalidate();
}

void TcxCustomGroupBox::ContainerStyleChanged(TObject* Sender) {
  // The font goes first, so that whatever the base recalculates from the new style measures the
  // caption correctly.
  UpdateCaptionFont();
  TcxCustomEdit::ContainerStyleChanged(Sender);
}

void TcxCustomGroupBox::CalculateInnerRect(TRect& R) {
  TcxCustomEdit::CalculateInnerRect(R);
  // Extends the rectangle to the control's edge on the caption's side, where half of the caption
  // lies outside the frame line.
  if (IsTopCaption(alignment_)) R.Top = 0;
  else if (IsBottomCaption(alignment_)) R.Bottom = Height();
  else if (IsLeftCaption(alignment_)) R.Left = 0;
  else if (IsRightCaption(alignment_)) R.Right = Width();
  // The frame is drawn in the transparent border band, which the window's shape (made
  // from this rectangle) would otherwise cut away.
  if (!InPlace() && GetStyle()->TransparentBorder()) R = TRect(0, 0, Width(), Height());
}

TcxCustomContainerStyle* TcxCustomGroupBox::GetStyleForState() {
  // Only the disabled state has a style of its own here; a focused or hot box looks like a normal
  // one.
  return ViewInfo()->CurrentState.Contains(cstDisabled) ? GetStyleDisabled() : GetStyle();
}

// The parent's background seen through the box depends on where the box stands, so a move makes
// the painted picture stale.
bool TcxCustomGroupBox::RedrawOnMove() { return parentBackground_ && !InPlace() && IsNativeStyle(); }

bool TcxCustomGroupBox::UpdateMouseState(const TPoint& P, Byte AButtonCode, TShiftState AShift, bool AIsMouseEvent) {
  auto* vi = static_cast<TcxGroupBoxViewInfo*>(EditViewInfo());
  // Invalidated before and after, because the recalculation can move the caption: the first call
  // clears the old place and the second paints the new one.
  if (HandleAllocated()) InvalidateControlRect(this, vi->CaptionRect, false);
  const bool result = TcxCustomEdit::UpdateMouseState(P, AButtonCode, AShift, AIsMouseEvent);
  if (HandleAllocated()) InvalidateControlRect(this, vi->CaptionRect, false);
  return result;
}

void TcxCustomGroupBox::FontChanged() {
  TcxCustomEdit::FontChanged();
  // The caption's height follows the font and sets the upper limit of the area for child controls,
  // or that of another side.
  Realign();
}

void TcxCustomGroupBox::TextChanged() {
  TcxCustomEdit::TextChanged();
  UpdateCaptionText();
  UpdateMouseStateAtCursor();
  Invalidate();
}

void TcxCustomGroupBox::DialogChar(TMessage& Message) {
  auto& key = reinterpret_cast<TWMKey&>(Message);
  // Tests the full caption, since captionText_ has lost its accelerator mark when the caption is
  // vertical. A vertical caption therefore still answers its key.
  if (IsAccel(key.CharCode(), Caption()) && CanFocus()) {
    // Set just for the time of the focus change, and cleared even when that throws.
    selectingFirst_ = true;
    auto done = Finally([this] { selectingFirst_ = false; });
    // The first child in tab order takes the focus.
    if (TWinControl* first = FindNextControl(nullptr, true, true, false)) first->SetFocus();
    Message.Result = 1;
    return;
  }
  TcxCustomEdit::WndProc(Message);
}

void TcxCustomGroupBox::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_ERASEBKGND: {
      HDC dc = reinterpret_cast<HDC>(Message.WParam);
      if (IsNativeStyle() && parentBackground_) {
        HTHEME theme = GetThemeHandle(tokButton);
        if (theme && ThemeIsBackgroundPartiallyTransparent(theme, kThemeGroupBoxPart, Enabled() ? 1 : 2)) {
          const RECT r = GetClientRect();
          ThemeDrawParentBackground(Handle(), dc, &r);
        }
      } else if (!HandleAllocated() || dc != GetActiveCanvas()->Handle()) {
        TCanvas canvas;
        canvas.SetHandle(dc);
        canvas.Brush()->SetColor(GetStyle()->Color());
        canvas.FillRect(GetClientRect());
        // The device context belongs to the sender of the message, so it is detached before the
        // canvas is destroyed.
        canvas.SetHandle(nullptr);
      }
      // Tells Windows that the background is done, so it does not erase again and cause flicker.
      Message.Result = 1;
      return;
    }
    case CM_DIALOGCHAR: DialogChar(Message); return;
    case CM_TEXTCHANGED:
      TcxCustomEdit::WndProc(Message);
      TextChanged();
      return;
    default: TcxCustomEdit::WndProc(Message);
  }
}

// ---------------------------------------------------------------------------------
// TcxCustomButtonGroup

TcxCustomButtonGroup::TcxCustomButtonGroup(TComponent* AOwner) : TcxCustomGroupBox(AOwner) { SetTabStop(true); }

void TcxCustomButtonGroup::BeforeDestruction() {
  // The buttons go while the properties still exist, because SetButtonCount reads the items even
  // for a count of 0.
  SetButtonCount(0);
  TcxCustomGroupBox::BeforeDestruction();
}

TcxCustomButtonGroup::~TcxCustomButtonGroup() { BeforeDestructionOnce(); }

int TcxCustomButtonGroup::IndexOfButton(TWinControl* AButton) const {
  auto it = std::find(buttons_.begin(), buttons_.end(), AButton);
  return it == buttons_.end() ? -1 : static_cast<int>(it - buttons_.begin());
}

// SetButtonCount frees buttons without erasing them from the list itself. A freed button therefore
// has to drop out of buttons_, or that loop would not end.
void TcxCustomButtonGroup::RemoveButton(TWinControl* AButton) {
  auto it = std::find(buttons_.begin(), buttons_.end(), AButton);
  if (it != buttons_.end()) buttons_.erase(it);
}

void TcxCustomButtonGroup::SetButtonCount(int Value) {
  TcxButtonGroupItems* items = ActiveProperties()->Items();
  // When a single item changed, its own button is treated first. With three buttons and item 1
  // deleted, buttons_[1] is freed and the buttons of items 0 and 2 stay, with whatever state they
  // hold. The loops below would have freed the last one instead; they settle any difference that
  // remains.
  if (Value > 0 && items->ItemChangedLocked()) {
    const int index = items->ChangedItemIndex();
    if (items->ChangedItemOperation() == bgicAdded && ButtonCount() < Value) {
      InitializeButton(CreateButton());
    } else if (items->ChangedItemOperation() == bgicDeleted && ButtonCount() > Value && index >= 0 &&
               index < ButtonCount()) {
      FreeObject(buttons_[index]);
    }
  }
  while (ButtonCount() > Value) FreeObject(buttons_.back());
  while (ButtonCount() < Value) InitializeButton(CreateButton());
}

void TcxCustomButtonGroup::InitializeButton(TWinControl* AButton) {
  AButton->SetParentShowHint(false);
  // As children of the group, the buttons report positions in their own coordinates, which the
  // handlers below shift by the button's place before raising the group's events.
  AButton->SetParent(this);
  AButton->OnDragDrop = TDragDropEvent(this, &TcxCustomButtonGroup::ButtonDragDrop);
  AButton->OnDragOver = TDragOverEvent(this, &TcxCustomButtonGroup::ButtonDragOver);
  AButton->OnKeyDown = TKeyEvent(this, &TcxCustomButtonGroup::ButtonKeyDown);
  AButton->OnKeyPress = TKeyPressEvent(this, &TcxCustomButtonGroup::ButtonKeyPress);
  AButton->OnKeyUp = TKeyEvent(this, &TcxCustomButtonGroup::ButtonKeyUp);
  AButton->OnMouseDown = TMouseEvent(this, &TcxCustomButtonGroup::ButtonMouseDown);
  AButton->OnMouseMove = TMouseMoveEvent(this, &TcxCustomButtonGroup::ButtonMouseMove);
  AButton->OnMouseUp = TMouseEvent(this, &TcxCustomButtonGroup::ButtonMouseUp);
  AButton->OnMouseWheel = TMouseWheelEvent(this, &TcxCustomButtonGroup::ButtonMouseWheel);
}

void TcxCustomButtonGroup::ButtonDragDrop(TObject* Sender, TObject* Source, int X, int Y) {
  auto* b = static_cast<TControl*>(Sender);
  DragDrop(Source, X + b->Left(), Y + b->Top());
}

void TcxCustomButtonGroup::ButtonDragOver(TObject* Sender, TObject* Source, int X, int Y, TDragState State,
                                          bool& Accept) {
  auto* b = static_cast<TControl*>(Sender);
  DragOver(Source, X + b->Left(), Y + b->Top(), State, Accept);
}

// Key is passed on by reference, so a handler of the group that clears it also stops the button
// from seeing the key.
void TcxCustomButtonGroup::ButtonKeyDown(TObject*, Word& Key, TShiftState Shift) { KeyDown(Key, Shift); }
void TcxCustomButtonGroup::ButtonKeyPress(TObject*, char& Key) { KeyPress(Key); }
void TcxCustomButtonGroup::ButtonKeyUp(TObject*, Word& Key, TShiftState Shift) { KeyUp(Key, Shift); }

void TcxCustomButtonGroup::ButtonMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
  auto* b = static_cast<TControl*>(Sender);
  // Lets code that runs inside MouseDown tell a click on a button from one on the group itself.
  mouseDownFromButton_ = true;
  auto done = Finally([this] { mouseDownFromButton_ = false; });
  MouseDown(Button, Shift, X + b->Left(), Y + b->Top());
}

void TcxCustomButtonGroup::ButtonMouseMove(TObject* Sender, TShiftState Shift, int X, int Y) {
  auto* b = static_cast<TControl*>(Sender);
  MouseMove(Shift, X + b->Left(), Y + b->Top());
}

void TcxCustomButtonGroup::ButtonMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
  auto* b = static_cast<TControl*>(Sender);
  MouseUp(Button, Shift, X + b->Left(), Y + b->Top());
}

// Reported as not handled, so the wheel message goes on its usual way.
void TcxCustomButtonGroup::ButtonMouseWheel(TObject*, TShiftState, int, TPoint, bool& Handled) { Handled = false; }

void TcxCustomButtonGroup::UpdateButtonBounds() {
  TcxButtonGroupViewInfo* vi = GroupViewInfo();
  // Stops at the shorter list, since windows and calculated cells can differ in number while items
  // are being changed.
  for (int i = 0; i < ButtonCount() && i < vi->ButtonCount(); ++i)
    buttons_[i]->SetBoundsRect(vi->ButtonViewInfos[i]->Bounds);
}

void TcxCustomButtonGroup::UpdateButtonFonts() {
  TcxCustomContainerStyle* style = GetStateStyle();
  for (TWinControl* b : buttons_) {
    b->SetColor(style->Color());
    // The font comes from the normal style, so its size does not change with the state. Assign
    // also copies the colour, which is why the state's text colour is set after it.
    b->Font()->Assign(GetStyle()->GetResolvedFont());
    b->Font()->SetColor(style->TextColor());
  }
}

void TcxCustomButtonGroup::SynchronizeButtons() {
  TcxButtonGroupItems* items = ActiveProperties()->Items();
  // The number of buttons must match first, as the loop reads one item for each button.
  // Recalculating the mouse state afterwards also sets bounds and fonts, through UpdateMouseState.
  SetButtonCount(items->Count());
  for (int i = 0; i < ButtonCount(); ++i) buttons_[i]->SetEnabled(Enabled() && items->Items(i)->Enabled());
  UpdateMouseStateAtCursor();
  for (TWinControl* b : buttons_) b->SetCursor(Cursor());
}

// The focus normally sits in one of the buttons, and the group then counts as focused too.
bool TcxCustomButtonGroup::Focused() {
  if (TcxCustomGroupBox::Focused()) return true;
  for (TWinControl* b : buttons_)
    if (b->Focused()) return true;
  return false;
}

void TcxCustomButtonGroup::GetTabOrderList(std::vector<TWinControl*>& List) {
  TcxCustomGroupBox::GetTabOrderList(List);
  // Out while one of its buttons has the focus: Shift+Tab from the button found the group,
  // which handed the focus straight back. Its own window, focused only when no button can
  // be, keeps its place, so that a walk from it goes on.
  if (Focused() && !TcxCustomGroupBox::Focused()) List.erase(std::remove(List.begin(), List.end(), this), List.end());
}

bool TcxCustomButtonGroup::UpdateMouseState(const TPoint& P, Byte AButtonCode, TShiftState AShift, bool AIsMouseEvent) {
  const bool result = TcxCustomGroupBox::UpdateMouseState(P, AButtonCode, AShift, AIsMouseEvent);
  // The base call has just recalculated the cells, so the windows are moved to them here and not
  // earlier.
  UpdateButtonBounds();
  UpdateButtonFonts();
  return result;
}

void TcxCustomButtonGroup::HandleKeyDown(Word& Key, TShiftState Shift) {
  int index = -1;
  for (int i = 0; i < ButtonCount(); ++i)
    if (buttons_[i]->Focused()) index = i;
  // Without a focused button there is nothing to move from, and the key is not passed to the base
  // either.
  if (index < 0) return;
  const int count = ButtonCount();
  const int rows = std::max(ActiveProperties()->GetRowCount(), 1);
  const int k = index / rows, r = index % rows;
  // The last column may be short. With 7 items in 2 rows, item 6 is alone in column 3: min(2, 7 -
  // 6) = 1, so Down has no target.
  const int inColumn = std::min(rows, count - (index - r));
  int target = -1;
  switch (Key) {
    case VK_LEFT:
      if (k > 0) target = index - rows;
      break;
    case VK_UP:
      if (r > 0) target = index - 1;
      break;
    case VK_RIGHT:
      // Right moves by a whole column and stays put when there is no item beside the current one:
      // from item 5 of 7 with 2 rows, 7 is out of range.
      if (index + rows < count) target = index + rows;
      break;
    case VK_DOWN:
      if (r < inColumn - 1) target = index + 1;
      break;
    default: break;
  }
  if (target >= 0) {
    if (buttons_[target]->CanFocus()) buttons_[target]->SetFocus();
    // The key counts as used even if the target cannot take the focus, and the base then sees 0.
    Key = 0;
  }
  TcxCustomGroupBox::HandleKeyDown(Key, Shift);
}

void TcxCustomButtonGroup::UpdateInnerEditState(TObject* AProperties) {
  // While a form is being read the items may be incomplete; ReadState synchronizes once at its
  // end.
  if (!ComponentState().Contains(csReading)) SynchronizeButtons();
  TcxCustomGroupBox::UpdateInnerEditState(AProperties);
}

void TcxCustomButtonGroup::ContainerStyleChanged(TObject* Sender) {
  TcxCustomGroupBox::ContainerStyleChanged(Sender);
  if (!Creating()) SynchronizeButtons();
}

void TcxCustomButtonGroup::ReadState(TComponent* ReaderParent) {
  TcxCustomGroupBox::ReadState(ReaderParent);
  SynchronizeButtons();
  // Follows the synchronizing, because the value can only be shown on buttons that exist.
  ResetDisplayFromEditValue();
}

void TcxCustomButtonGroup::CreateHandle() {
  TcxCustomGroupBox::CreateHandle();
  SynchronizeButtons();
  ResetDisplayFromEditValue();
}

void TcxCustomButtonGroup::CursorChanged() {
  TcxCustomGroupBox::CursorChanged();
  SynchronizeButtons();
}

void TcxCustomButtonGroup::WndProc(TMessage& Message) {
  if (Message.Msg == CM_ENABLEDCHANGED) {
    TcxCustomGroupBox::WndProc(Message);
    // After the base call, so that the buttons take over the group's new enabled state.
    SynchronizeButtons();
    return;
  }
  if (Message.Msg == WM_ERASEBKGND) {
    HDC dc = reinterpret_cast<HDC>(Message.WParam);
    if (IsNativeStyle() && ParentBackground() && !InPlace()) {
      HTHEME theme = GetThemeHandle(tokButton);
      const int state = Enabled() ? 1 : 2;
      if (theme && ThemeIsBackgroundPartiallyTransparent(theme, kThemeGroupBoxPart, state)) {
        const RECT r = GetClientRect();
        ThemeDrawParentBackground(Handle(), dc, &r);
      }
      // A button that asks its parent for a background also gets the themed box, so that its own
      // surface matches what surrounds it.
      if (theme && IsButtonDC(dc)) {
        const RECT r = GetClientRect();
        ThemeDrawBackground(theme, dc, kThemeGroupBoxPart, state, &r);
      }
    }
    // Reported as done even when nothing was painted. Unlike the base, this class does not fill in
    // the plain colour here.
    Message.Result = 1;
    return;
  }
  TcxCustomGroupBox::WndProc(Message);
}

void TcxCustomButtonGroup::ActivateByMouse(TShiftState AShift, int X, int Y, TcxCustomEditData*& AEditData) {
  TcxCustomGroupBox::ActivateByMouse(AShift, X, Y, AEditData);
  TPoint p(X, Y);
  // The point comes in the parent's coordinates, while the cells are in the group's own.
  if (Parent()) p = ScreenToClient(Parent()->ClientToScreen(p));
  TcxButtonGroupViewInfo* vi = GroupViewInfo();
  // plain loop: it tells the one button under the point and ends.
  for (int i = 0; i < vi->ButtonCount() && i < ButtonCount(); ++i) {
    const TRect& b = vi->ButtonViewInfos[i]->Bounds;
    if (!PtInRect(b, p)) continue;
    TWinControl* button = buttons_[i];
    const TPoint centre(b.Width() / 2, b.Height() / 2);
    // The click that activated the editor is repeated to the button under it, so one click both
    // opens the editor and reaches the item. The centre is used as a point that is sure to lie
    // inside the button.
    SendMessageA(button->Handle(), AShift.Contains(ssLeft) ? WM_LBUTTONDOWN : WM_LBUTTONUP,
                 AShift.Contains(ssLeft) ? MK_LBUTTON : 0, MAKELPARAM(centre.X, centre.Y));
    break;
  }
}

namespace {
int cxGroupBoxStarts = 0;
void InitCxGroupBox() { ++cxGroupBoxStarts; }
void DoneCxGroupBox() { --cxGroupBoxStarts; }
}  // namespace

// As in the other units, the registration takes a name and the two counting functions; nothing
// else is prepared at start-up.
BRI_REGISTER_UNIT({11, 1}, {"cxGroupBox", &InitCxGroupBox, &DoneCxGroupBox});
