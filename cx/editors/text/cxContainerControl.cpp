// The container control: state and view info, border and shadow drawing, the inner
// control kept in the client rectangle, focus and keys, and the routines the editors
// share.
#include "cx/base/dxOffice11.h"
#include "cx/base/dxThemeManager.h"
#include "cx/editors/text/cxContainer.h"
#include "platform/core/owned.h"
#include "platform/core/sysutils.h"
#include "platform/vcl/vclmsg.h"
#include "platform/win/winuser.h"

#include <algorithm>

namespace {

// Starts false, so until SetGetScrollBarInfoAvailable(true) runs, GetScrollBarsCorner returns an
// empty rectangle and UpdateInnerScrollBars does nothing.
bool g_getScrollBarInfoBound = false;

}  // namespace

// ---------------------------------------------------------------------------------
// Routines

Byte MouseButtonToStateCode(TMouseButton AButton) {
  // Codes start at 1 because the callers pass 0 to UpdateMouseState when no button is involved.
  // The middle button falls into the default and gets 3.
  switch (AButton) {
    case mbLeft: return 1;
    case mbRight: return 2;
    default: return 3;
  }
}

// Paints two strips offset by 3 pixels: for R = (0,0,100,20) they are (3,20,100,23) below and
// (100,3,103,23) on the right. After each fill the strip, widened to take in the unpainted 3-pixel
// notch at its start, is cut out of the clip region. The clipping stays on the canvas after the
// return, so what is drawn next cannot paint over the shadow.
void DrawContainerShadow(TcxCanvas* ACanvas, const TRect& R) {
  HDC dc = ACanvas->Handle();
  HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(ColorToRGB(clBtnShadow)));
  const TRect below(R.Left + 3, R.Bottom, R.Right, R.Bottom + 3);
  FillRect(dc, &below, brush);
  ExcludeClipRect(dc, R.Left, below.Top, below.Right, below.Bottom);
  const TRect right(R.Right, R.Top + 3, R.Right + 3, R.Bottom + 3);
  FillRect(dc, &right, brush);
  ExcludeClipRect(dc, right.Left, R.Top, right.Right, right.Bottom);
  DeleteObject(brush);
}

// AMargins holds four distances, not a rectangle. Nothing is clamped, so margins larger than R
// leave it inverted, which the callers' IsRectEmpty tests treat as empty.
void DeflateRectByMargins(TRect& R, const TRect& AMargins) {
  R.Left += AMargins.Left;
  R.Top += AMargins.Top;
  R.Right -= AMargins.Right;
  R.Bottom -= AMargins.Bottom;
}

TRect GetControlSizeRect(TControl* AControl) { return TRect(0, 0, AControl->Width(), AControl->Height()); }

// A container answers for itself before the interface is tried, so a container placed inside
// another one yields itself and not the outer one.
TcxContainer* GetInnerControlContainer(TWinControl* AControl) {
  if (auto* c = dynamic_cast<TcxContainer*>(AControl)) return c;
  if (auto* inner = Supports<IcxContainerInnerControl>(AControl)) return inner->GetControlContainer();
  return nullptr;
}

bool IsControlWindow(TWinControl* AControl, HWND AWindow) { return AControl && AControl->Handle() == AWindow; }

// Moves in just the sides that have no edge. CalculateInnerRect uses it to undo part of an
// InflateRect by the same width: after both steps the bordered sides have grown by AWidth and the
// others are back where they were.
void InsetRectOutsideEdges(TRect& R, int AWidth, TcxBorders AEdges) {
  if (!AEdges.Contains(bLeft)) R.Left += AWidth;
  if (!AEdges.Contains(bTop)) R.Top += AWidth;
  if (!AEdges.Contains(bRight)) R.Right -= AWidth;
  if (!AEdges.Contains(bBottom)) R.Bottom -= AWidth;
}

bool StringsEqual(const AnsiString& A, const AnsiString& B, bool ACaseSensitive) {
  return ACaseSensitive ? AnsiCompareStr(A, B) == 0 : AnsiUpperCase(A) == AnsiUpperCase(B);
}

namespace {

// The four bands of AOuter outside AInner: left and right full height, top and bottom
// between them.
template <class F>
void ForBandsAroundInner(const TRect& AOuter, const TRect& AInner, F AAction) {
  // With an empty inner rectangle there is nothing to go around, so the whole outer one is a
  // single band. Otherwise the bands do not overlap: outer (0,0,100,20) and inner (2,2,98,18) give
  // (0,0,2,20), (2,0,98,2), (98,0,100,20) and (2,18,98,20). AInner is expected to lie within
  // AOuter; where two sides coincide the band is empty and the callers drop it.
  if (IsRectEmpty(AInner)) {
    AAction(AOuter);
    return;
  }
  AAction(TRect(AOuter.Left, AOuter.Top, AInner.Left, AOuter.Bottom));
  AAction(TRect(AInner.Left, AOuter.Top, AInner.Right, AInner.Top));
  AAction(TRect(AInner.Right, AOuter.Top, AOuter.Right, AOuter.Bottom));
  AAction(TRect(AInner.Left, AInner.Bottom, AInner.Right, AOuter.Bottom));
}

}  // namespace

void InvalidateRectAroundInner(HWND AWindow, const TRect& AOuter, const TRect& AInner, bool AErase) {
  if (IsRectEmpty(AOuter) || AOuter == AInner) return;
  ForBandsAroundInner(AOuter, AInner, [&](const TRect& R) {
    if (!IsRectEmpty(R)) InvalidateRect(AWindow, &R, AErase);
  });
}

void FillRectAroundInner(TcxCanvas* ACanvas, const TRect& AOuter, const TRect& AInner, TColor AColor) {
  if (IsRectEmpty(AOuter) || AOuter == AInner) return;
  HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(ColorToRGB(AColor)));
  ForBandsAroundInner(AOuter, AInner, [&](const TRect& R) {
    if (!IsRectEmpty(R)) FillRect(ACanvas->Handle(), &R, brush);
  });
  DeleteObject(brush);
}

void InvalidateControlRect(TWinControl* AControl, const TRect& R, bool AErase) {
  // The allocation test comes first because asking a VCL control for its handle creates the
  // window, which a mere repaint request must not do.
  if (AControl && AControl->HandleAllocated()) InvalidateRect(AControl->Handle(), &R, AErase);
}

TPoint GetMouseScreenPos() {
  POINT p{};
  GetCursorPos(&p);
  return TPoint{p.X, p.Y};
}

TShiftState GetCurrentShiftState() { return KeyboardStateToShiftState(); }

bool IsThemeAvailable(bool ANativeRequested, TdxThemedObjectKind AKind) {
  return ANativeRequested && GetThemeHandle(AKind) != nullptr;
}

bool IsContainerDestroying(TComponent* AContainer) {
  if (!AContainer) return false;
  if (AContainer->ComponentState().Contains(csDestroying)) return true;
  auto* c = dynamic_cast<TcxContainer*>(AContainer);
  return c && c->IsContainerDestroying();
}

// Returns a new region that the caller has to dispose of or hand on, or null when no shape is
// wanted. With a shadow the shape is R joined with R moved by (3,3), so (0,0,100,20) also gets
// (3,3,103,23) and the two notched corners stay out. The excluded rectangle is subtracted last so
// that it cuts through the shadow as well.
TcxRegion* GetContainerShapeRegion(const TRect& R, bool ANoRegion, const TRect* AExcluded, bool AShadow) {
  if (ANoRegion) return nullptr;
  auto* region = new TcxRegion(R);
  if (AShadow) {
    TRect shifted = R;
    OffsetRect(shifted, 3, 3);
    region->CombineWith(new TcxRegion(shifted), roAdd);
  }
  if (AExcluded) region->CombineWith(new TcxRegion(*AExcluded), roSubtract);
  return region;
}

void SetWindowShapeRegion(HWND AWindow, const TRect& R, bool ANoRegion, const TRect* AExcluded, bool AShadow) {
  TOwned<TcxRegion> shape(GetContainerShapeRegion(R, ANoRegion, AExcluded, AShadow));
  // GetWindowRgn copies into a region that must already exist, hence the empty one made here. It
  // remains ours and is deleted at the end.
  HRGN current = CreateRectRgn(0, 0, 0, 0);
  const int kind = GetWindowRgn(AWindow, current);
  // ERROR is also the answer for a window without a region, so it counts as "none", just like an
  // empty region.
  const bool hasCurrent = kind != NULLREGION && kind != ERROR;
  // Acts on a real difference alone, since SetWindowRgn with TRUE repaints the window and this
  // runs on each mouse move. No region on either side, or two equal ones, means no call; a null
  // shape over an existing region passes null and so removes it.
  if ((shape || hasCurrent) && !(shape && hasCurrent && EqualRgn(shape->Handle(), current))) {
    // The window takes its own copy of the region over.
    HRGN handle = nullptr;
    if (shape) {
      handle = CreateRectRgn(0, 0, 0, 0);
      CombineRgn(handle, shape->Handle(), nullptr, RGN_COPY);
    }
    SetWindowRgn(AWindow, handle, TRUE);
  }
  DeleteObject(current);
}

void SetControlWindowRegion(TWinControl* AControl, const TRect* R) {
  // A null R removes the region and shows the whole window again. After SetWindowRgn succeeds the
  // system owns the region, so it is not deleted here. The FALSE leaves repainting to others.
  HRGN region = R ? CreateRectRgnIndirect(R) : nullptr;
  SetWindowRgn(AControl->Handle(), region, FALSE);
}

bool IsGetScrollBarInfoAvailable() { return g_getScrollBarInfoBound; }

TRect GetScrollBarsCorner(HWND AWindow) {
  if (!AWindow || !IsGetScrollBarInfoAvailable()) return TRect();
  SCROLLBARINFO horz{}, vert{};
  horz.cbSize = vert.cbSize = sizeof(SCROLLBARINFO);
  if (!GetScrollBarInfo(AWindow, OBJID_HSCROLL, &horz) || !GetScrollBarInfo(AWindow, OBJID_VSCROLL, &vert))
    return TRect();
  // Element 0 of rgstate describes the bar as a whole. One hidden bar is enough to do away with
  // the corner, hence the OR of both states.
  if ((horz.rgstate[0] | vert.rgstate[0]) & STATE_SYSTEM_INVISIBLE) return TRect();
  RECT window{};
  GetWindowRect(AWindow, &window);
  // The corner takes its columns from the vertical bar and its rows from the horizontal one, then
  // moves from screen to window coordinates. For a window at (100,100) with the vertical bar at x
  // 283 to 300 and the horizontal bar at y 283 to 300, the result is (183,183,200,200).
  TRect corner(vert.rcScrollBar.Left, horz.rcScrollBar.Top, vert.rcScrollBar.Right, horz.rcScrollBar.Bottom);
  OffsetRect(corner, -window.Left, -window.Top);
  return IsRectEmpty(corner) ? TRect() : corner;
}

void FillScrollBarsCorner(HWND AWindow) {
  const TRect corner = GetScrollBarsCorner(AWindow);
  if (IsRectEmpty(corner)) return;
  // The corner lies outside the client area and is given in window coordinates, so it needs the
  // window DC, whose origin is the window's top left. The brush belongs to the system and must not
  // be deleted.
  HDC dc = GetWindowDC(AWindow);
  RECT r = corner;
  FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
  ReleaseDC(AWindow, dc);
}

void SetGetScrollBarInfoAvailable(bool AValue) { g_getScrollBarInfoBound = AValue; }

// ---------------------------------------------------------------------------------
// TcxContainerViewInfo

void TcxContainerViewInfo::Assign(TObject* Source) {
  // Carries over ClientRect and nothing else; a source of another type is silently ignored.
  if (auto* src = dynamic_cast<TcxContainerViewInfo*>(Source)) ClientRect = src->ClientRect;
}

TcxRegion* TcxContainerViewInfo::GetChangedRegion(TcxContainerViewInfo* /*AViewInfo*/) { return new TcxRegion; }

void TcxContainerViewInfo::MoveRects(int DX, int DY) {
  OffsetRect(BorderBounds, DX, DY);
  OffsetRect(Bounds, DX, DY);
  OffsetRect(ClientRect, DX, DY);
}

// R is the outer edge of the frame and is taken by value because the two-ring styles shrink it by
// a pixel for their inner ring. cbsUltraFlat and cbsOffice11 have no case here: CalculateViewInfo
// has already turned them into cbsSingle when the native style is off.
void TcxContainerViewInfo::DrawBorder(TcxCanvas* ACanvas, TRect R) {
  const TcxContainerBorderStyle style = GetBorderStyle();
  switch (style) {
    case cbsSingle:
    case cbsThick: ACanvas->FillFrameBands(R, BorderColor, BorderWidth); break;
    case cbsFlat:
      ACanvas->Paint3DEdge(R, true, true, Edges);
      InflateRect(R, -1, -1);
      ACanvas->FillFrameBands(R, clBtnFace, 1);
      break;
    case cbs3D:
      ACanvas->Paint3DEdge(R, true, true, Edges);
      InflateRect(R, -1, -1);
      ACanvas->FillBorderSides(R, cl3DDkShadow, cl3DLight, Edges);
      break;
    default: break;
  }
}

void TcxContainerViewInfo::DrawContent(TcxCanvas* ACanvas) {
  if (NativeStyle) {
    if (GetBorderStyle() != cbsNone) {
      HTHEME theme = GetThemeHandle(ThemeObjectKind);
      // Starts as the full Bounds, so if the theme gives no content rectangle the background
      // covers everything and FillRectAroundInner, finding both rectangles equal, draws no border.
      TRect content = Bounds;
      ThemeGetBackgroundContentRect(theme, ACanvas->Handle(), ThemePartId, ThemeStateId, &Bounds, &content);
      HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(ColorToRGB(BackgroundColor)));
      FillRect(ACanvas->Handle(), &content, brush);
      DeleteObject(brush);
      // The window frame colour is the fallback for a theme that supplies no border colour.
      COLORREF border = ColorToRGB(clWindowFrame);
      ThemeGetColor(GetThemeHandle(tokComboBox), 1, 1, TMT_BORDERCOLOR, &border);
      FillRectAroundInner(ACanvas, Bounds, content, static_cast<TColor>(border));
    } else {
      HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(ColorToRGB(BackgroundColor)));
      FillRect(ACanvas->Handle(), &Bounds, brush);
      DeleteObject(brush);
    }
    return;
  }
  TRect r = BorderBounds;
  // The shadow goes first, because DrawContainerShadow clips its strips away from the drawing
  // below. Take a 100 by 20 control with a 1-pixel border on all sides: BorderBounds is
  // (1,1,96,16), s becomes (0,0,97,17), and the strips (3,17,97,20) and (97,3,100,20) end exactly
  // at the control's edge.
  if (Shadow) {
    TRect s = BorderBounds;
    s.Left -= BorderWidth;
    s.Top -= BorderWidth;
    if (Edges.Contains(bRight)) s.Right += BorderWidth;
    if (Edges.Contains(bBottom)) s.Bottom += BorderWidth;
    DrawContainerShadow(ACanvas, s);
  }
  // Grows on all four sides, even those without an edge. On such a side BorderBounds already
  // touches the control's edge or the shadow, so the extra band falls outside the window or into
  // the clipped strip and does not show.
  InflateRect(r, BorderWidth, BorderWidth);
  DrawBorder(ACanvas, r);
  HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(ColorToRGB(BackgroundColor)));
  FillRect(ACanvas->Handle(), &BorderBounds, brush);
  DeleteObject(brush);
}

// ---------------------------------------------------------------------------------
// TcxContainerMouseTrackingHelper

void TcxContainerMouseTrackingHelper::TrackedMouseLeave() {
  ::EndMouseTracking(this);
  // Calls MouseLeave on the container, which recomputes the state at the cursor and so drops the
  // hot look once the mouse is outside.
  container_->EndMouseTracking();
}

// ---------------------------------------------------------------------------------
// TcxContainer

void TcxContainer::Publish(TPublisher<TcxContainer>& p) {
  // The default has to agree with the SetTabStop(true) in the constructor, since a property at its
  // default value is not written to the form stream.
  p.Prop("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop).Default(1);
}

TcxContainer::TcxContainer(TComponent* AOwner) : TcxControl(AOwner) {
  // While this is set, Resize and ContainerStyleChanged do not refresh, and the colour message
  // raised by SetColor below does not build the styles just to store the default colour in them.
  creating_ = true;
  mouseTrackingHelper_ = new TcxContainerMouseTrackingHelper(this);
  SetControlStyle(ControlStyle() + csCaptureMouse + csSetCaption);
  SetTabStop(true);
  SetParentColor(false);
  SetColor(clWindow);
  creating_ = false;
}

void TcxContainer::BeforeDestruction() {
  // Tracking stops while the helper still exists. From then on destroying_ makes UpdateMouseState,
  // UpdateStateAtCursor and the scroll bar code return early, so late messages do not touch
  // members that are going away.
  if (!destroying_) {
    ::EndMouseTracking(mouseTrackingHelper_);
    destroying_ = true;
  }
  TcxControl::BeforeDestruction();
}

TcxContainer::~TcxContainer() {
  // Makes sure the shutdown steps have run before anything is freed. The change handler is then
  // detached ahead of the styles' release, so that freeing them cannot call back into a
  // half-destroyed container.
  BeforeDestructionOnce();
  FreeAndNil(viewInfo_);
  if (styles_) {
    styles_->SetOnChanged(nullptr);
    FreeAndNil(styles_);
  }
  FreeAndNil(mouseTrackingHelper_);
}

TcxContainerStyleClass TcxContainer::GetStyleClass() { return ContainerStyleClassOf<TcxContainerStyle>(); }

TcxContainerStyleClass TcxContainer::GetStyleExClass() { return ContainerStyleClassOf<TcxContainerStyleEx>(); }

TcxContainerStyles* TcxContainer::Styles() {
  if (!styles_) {
    // Building the styles may raise change notifications, and creating_ makes
    // ContainerStyleChanged ignore them. The earlier value is restored instead of false because
    // the first request can come during construction.
    const bool wasCreating = creating_;
    creating_ = true;
    styles_ = new TcxContainerStyles(this, GetStyleClass(), GetStyleExClass());
    styles_->SetOnChanged(TNotifyEvent(this, &TcxContainer::ContainerStyleChanged));
    // The control's look and feel follows the normal style's.
    LookAndFeel()->SetMasterLookAndFeel(styles_->GetNormalStyle()->LookAndFeel());
    lastStateStyle_ = styles_->GetNormalStyle();
    creating_ = wasCreating;
  }
  return styles_;
}

TcxContainerViewInfo* TcxContainer::ViewInfo() {
  if (viewInfo_) return viewInfo_;
  // Naming the class may make the properties, whose set-up asks for the view info and so
  // makes it already: that one stays, instead of being overwritten and lost.
  TClass viewInfoClass = GetViewInfoClass();
  if (!viewInfo_) viewInfo_ = As<TcxContainerViewInfo>(viewInfoClass->NewInstance(nullptr));
  return viewInfo_;
}

TcxCustomContainerStyle* TcxContainer::GetStyleForState() {
  // States can be combined, for example focused and hot, so the order of the tests decides:
  // disabled wins over focused, focused over hot, and the normal style is what remains.
  // GetDrawState uses the same order.
  const TcxContainerState state = ViewInfo()->CurrentState;
  if (state.Contains(cstDisabled)) return GetStyleDisabled();
  if (state.Contains(cstFocused)) return GetStyleFocused();
  if (state.Contains(cstHot)) return GetStyleHot();
  return GetStyle();
}

TcxCustomContainerStyle* TcxContainer::GetStateStyle() {
  // Must come first: making the styles also fills lastStateStyle_. After that the cached style is
  // reused until CurrentState differs from the state it was looked up for.
  Styles();
  if (ViewInfo()->CurrentState != lastState_ || !lastStateStyle_) {
    lastState_ = ViewInfo()->CurrentState;
    lastStateStyle_ = GetStyleForState();
  }
  return lastStateStyle_;
}

bool TcxContainer::IsNativeStyle() {
  // Asks the normal style, not the one for the current state, so hovering or focusing does not
  // switch between themed and own drawing.
  return IsThemeAvailable(GetStyle()->LookAndFeel()->NativeStyle(), GetThemedObjectKind());
}

int TcxContainer::GetDrawState() {
  const TcxContainerState s = ViewInfo()->CurrentState;
  if (s.Contains(cstDisabled)) return 4;
  if (s.Contains(cstFocused)) return 5;
  if (s.Contains(cstHot)) return 2;
  return 1;
}

bool TcxContainer::HasShadow() { return GetStateStyle()->Shadow() && !ViewInfo()->NativeStyle; }

// Gives the space between the control's edge and BorderBounds. A transparent border reserves 2
// pixels on each side whatever the style draws, and so does a themed border; otherwise each side
// gets the border width if it has an edge and 0 if not. The shadow adds 3 at the right and bottom,
// so a 1-pixel border on all sides with a shadow gives (1,1,4,4).
void TcxContainer::GetBorderExtent(TRect& AExtent) {
  TcxCustomContainerStyle* style = GetStateStyle();
  TcxContainerViewInfo* vi = ViewInfo();
  if (style->TransparentBorder()) {
    AExtent = TRect(2, 2, 2, 2);
  } else if (!style->HasBorder() || (vi->NativeStyle && GetStyle()->BorderStyle() == cbsNone)) {
    AExtent = TRect();
  } else if (vi->NativeStyle) {
    AExtent = TRect(2, 2, 2, 2);
  } else {
    const int w = GetContainerBorderWidth(vi->GetBorderStyle());
    const TcxBorders edges = style->Edges();
    AExtent = TRect(edges.Contains(bLeft) ? w : 0, edges.Contains(bTop) ? w : 0, edges.Contains(bRight) ? w : 0,
                    edges.Contains(bBottom) ? w : 0);
  }
  if (HasShadow()) {
    AExtent.Right += 3;
    AExtent.Bottom += 3;
  }
}

// The area that counts as "over the control" for the hot state and for mouse tracking. It reads
// BorderWidth, Shadow and NativeStyle from the view info, so during CalculateViewInfo the first
// two are still those of the previous layout.
void TcxContainer::GetContentBounds(TRect& R) {
  R = GetControlSizeRect(this);
  if (IsInplace()) return;
  TcxContainerViewInfo* vi = ViewInfo();
  if (vi->Shadow) {
    R.Right -= 3;
    R.Bottom -= 3;
  }
  TcxCustomContainerStyle* normal = GetStyle();
  TcxCustomContainerStyle* style = GetStateStyle();
  const bool transparent = style->TransparentBorder();
  if (normal->HasBorder()) {
    if (!vi->NativeStyle && transparent) {
      // Together with the next two lines this leaves a 2-pixel transparent margin, counting the
      // border as part of it. With a width of 1, d is -1: a bordered side moves in by 1, and a
      // side without an edge by 1 + 1 = 2.
      const int d = vi->BorderWidth - 2;
      InflateRect(R, d, d);
      InsetRectOutsideEdges(R, vi->BorderWidth, style->Edges());
    } else if (vi->NativeStyle && normal->BorderStyle() == cbsNone && transparent) {
      InflateRect(R, -2, -2);
    }
  } else if (transparent) {
    InflateRect(R, -2, -2);
  }
}

// Finds the outer edge of the border without the shadow, which is the base for the window's shape.
// Bounds (0,0,100,20) with extent (1,1,4,4) shrinks to (1,1,96,16) and grows back by the 1-pixel
// border to (0,0,97,17). It relies on the view info of the last CalculateViewInfo.
void TcxContainer::CalculateInnerRect(TRect& R) {
  TcxContainerViewInfo* vi = ViewInfo();
  R = vi->Bounds;
  TRect extent;
  GetBorderExtent(extent);
  DeflateRectByMargins(R, extent);
  InflateRect(R, vi->BorderWidth, vi->BorderWidth);
  InsetRectOutsideEdges(R, vi->BorderWidth, GetStateStyle()->Edges());
}

void TcxContainer::CalculateViewInfo(const TPoint& P, bool AHotTrack) {
  TcxContainerViewInfo* vi = ViewInfo();
  // Set before anything else because the border extent, the shadow and the content bounds all read
  // it.
  vi->NativeStyle = IsNativeStyle();
  auto calculateState = [&] {
    TcxContainerState state;
    // Disabled excludes everything else, and a control in the designer is shown as normal, never
    // as focused. Hot can be added to normal or focused, but not to disabled.
    if (!Enabled()) state = {cstDisabled};
    else if (IsDesigning()) state = {cstNormal};
    else state = {Focused() ? cstFocused : cstNormal};
    if (AHotTrack && !state.Contains(cstDisabled)) {
      TRect content;
      GetContentBounds(content);
      if (PtInRect(content, P)) state.Include(cstHot);
    }
    vi->CurrentState = state;
    TcxCustomContainerStyle* style = GetStateStyle();
    // 0 means the style does no hot tracking, 1 that it does but the control is idle, 2 that it is
    // focused or hot.
    vi->HotTrackLevel = !style->HotTrack() ? 0 : (state.Contains(cstFocused) || state.Contains(cstHot)) ? 2 : 1;
    if (vi->NativeStyle) {
      vi->BorderStyle = GetStyle()->BorderStyle();
    } else {
      TcxContainerBorderStyle b = style->BorderStyle();
      // Both styles are drawn as a single frame. What sets them apart is the colour, which is why
      // the style's own value is read again for BorderColor further down.
      if (b == cbsUltraFlat || b == cbsOffice11) b = cbsSingle;
      vi->BorderStyle = b;
    }
  };
  const int previousWidth = GetContainerBorderWidth(vi->GetBorderStyle());
  calculateState();
  // A narrower border can move the content bounds, so P is tested once more. This time
  // GetContentBounds uses the style of the state just found, and the hot state may come out
  // differently.
  if (!vi->NativeStyle && GetContainerBorderWidth(vi->GetBorderStyle()) < previousWidth) calculateState();
  if (vi->NativeStyle) {
    vi->ThemeObjectKind = GetThemedObjectKind();
    vi->ThemePartId = GetNativePart();
    vi->ThemeStateId = GetDrawState();
  }
  TcxCustomContainerStyle* style = GetStateStyle();
  // Bounds is the whole control including the shadow. BorderBounds is what remains inside border
  // and shadow, and the inner control is laid out in the same rectangle through ClientRect.
  vi->Bounds = GetControlSizeRect(this);
  TRect extent;
  GetBorderExtent(extent);
  vi->BorderBounds = vi->Bounds;
  DeflateRectByMargins(vi->BorderBounds, extent);
  vi->ClientRect = vi->BorderBounds;
  vi->BorderWidth = GetContainerBorderWidth(vi->GetBorderStyle());
  vi->Edges = style->Edges();
  vi->Shadow = HasShadow();
  const TcxContainerBorderStyle styleBorder = style->BorderStyle();
  // cbsUltraFlat and cbsOffice11 ignore the style's border colour. They show a highlight when
  // focused, hot with hot tracking on, or enabled in the designer, and the button shadow colour
  // otherwise.
  if (styleBorder != cbsUltraFlat && styleBorder != cbsOffice11) {
    vi->BorderColor = style->BorderColor();
  } else if (vi->CurrentState.Contains(cstFocused) || (vi->CurrentState.Contains(cstHot) && style->HotTrack()) ||
             (IsDesigning() && Enabled())) {
    vi->BorderColor = styleBorder == cbsOffice11 ? Office11HighlightBorderColor : clHighlight;
  } else {
    vi->BorderColor = clBtnShadow;
  }
  vi->BackgroundColor = style->Color();
  // A disabled themed control takes the theme's fill colour. If the theme has none, the style's
  // colour set above stays.
  if (vi->NativeStyle && !Enabled()) {
    COLORREF fill = ColorToRGB(vi->BackgroundColor);
    if (SUCCEEDED(ThemeGetColor(GetThemeHandle(vi->ThemeObjectKind), vi->ThemePartId, vi->ThemeStateId, TMT_FILLCOLOR,
                                &fill)))
      vi->BackgroundColor = static_cast<TColor>(fill);
  }
}

bool TcxContainer::UpdateMouseState(const TPoint& P, Byte /*AButtonCode*/, TShiftState AShift, bool /*AIsMouseEvent*/) {
  // AlignInnerControl resizes the inner control, and the notifications this sets off can lead back
  // here; the flag ends that loop.
  if (aligningInnerControl_ || destroying_) return true;
  // The hot state is considered only with an empty shift state, so a held mouse button or modifier
  // key turns it off. The layout has to be computed first, because the steps below all read the
  // view info.
  CalculateViewInfo(P, AShift.Empty() && GetStateStyle()->HotTrack());
  AlignInnerControl();
  ApplyStyleToInnerControl();
  if (HandleAllocated()) {
    TRect inner;
    CalculateInnerRect(inner);
    SetWindowShapeRegion(Handle(), inner, ViewInfo()->NativeStyle && GetStyle()->HasBorder(), nullptr,
                         ViewInfo()->Shadow);
    // With an inner control just the ring around BorderBounds is repainted, as the inner window
    // covers the rest. Neither call erases the background, which avoids flicker.
    if (!innerControl_) InvalidateRect(Handle(), nullptr, FALSE);
    else InvalidateRectAroundInner(Handle(), ViewInfo()->Bounds, ViewInfo()->BorderBounds, false);
  }
  if (ViewInfo()->CurrentState.Contains(cstHot)) {
    TRect content;
    GetContentBounds(content);
    BeginMouseTracking(this, content, mouseTrackingHelper_);
  }
  return true;
}

void TcxContainer::UpdateStateAtCursor(bool AIsMouseEvent) {
  // Without a window there are no client coordinates to convert to, so callers may use this at any
  // time; CreateHandle calls it again once the window exists.
  if (!HandleAllocated() || destroying_) return;
  UpdateMouseState(ScreenToClient(GetMouseScreenPos()), 0, GetCurrentShiftState(), AIsMouseEvent);
}

void TcxContainer::EndMouseTracking() {
  MouseLeave(nullptr);
  ::EndMouseTracking(mouseTrackingHelper_);
}

// Inner control

void TcxContainer::AlignControls(TControl* AControl, TRect& Rect) {
  if (ControlStyle().Contains(csAcceptsControls)) {
    TcxControl::AlignControls(AControl, Rect);
    return;
  }
  // Internal controls are skipped so that they are not clipped like an inner control.
  if (alignLockCount_.Locked() || (AControl && IsInternalControl(AControl))) return;
  if (!AControl) {
    TcxControl::AlignControls(AControl, Rect);
    return;
  }
  auto* win = dynamic_cast<TWinControl*>(AControl);
  if (creating_ || !win || !win->HandleAllocated()) return;
  TRect storage;
  TRect* r = &storage;
  CalculateInnerControlBounds(ViewInfo()->ClientRect, AControl, r, storage);
  // A child that sticks out of the client rectangle is cut by a window region and not moved.
  // Setting the region is skipped when the clip is the same as last time.
  if (InnerRectChanged(AControl, r)) {
    SetControlWindowRegion(win, r);
    SaveInnerRect(AControl, r);
  }
}

void TcxContainer::CalculateInnerControlBounds(const TRect& AClientRect, TControl* AControl, TRect*& ARect,
                                               TRect& AStorage) {
  // The result is in the child's own coordinates. With a client rectangle of (2,2,98,18), a child
  // at (0,0,100,20) is clipped to (2,2,98,18), and one at (10,2,110,18) to (0,0,88,16). ARect
  // becomes null when nothing sticks out, which later means "no region".
  const TRect bounds = AControl->BoundsRect();
  AStorage = TRect(0, 0, AControl->Width(), AControl->Height());
  if (bounds.Left < AClientRect.Left) AStorage.Left += AClientRect.Left - bounds.Left;
  if (bounds.Top < AClientRect.Top) AStorage.Top += AClientRect.Top - bounds.Top;
  if (bounds.Right > AClientRect.Right) AStorage.Right -= bounds.Right - AClientRect.Right;
  if (bounds.Bottom > AClientRect.Bottom) AStorage.Bottom -= bounds.Bottom - AClientRect.Bottom;
  ARect = AStorage == TRect(0, 0, AControl->Width(), AControl->Height()) ? nullptr : &AStorage;
}

bool TcxContainer::InnerRectChanged(TControl* AControl, const TRect* ARect) {
  // A clip is remembered for the inner control alone, so any other child always counts as changed.
  // The next line catches a clip that has appeared or gone; two missing clips compare as
  // unchanged.
  if (AControl != innerControl_) return true;
  if (!ARect != !hasSavedInnerRect_) return true;
  return ARect && *ARect != savedInnerRect_;
}

void TcxContainer::SaveInnerRect(TControl* AControl, const TRect* ARect) {
  if (AControl != innerControl_) return;
  hasSavedInnerRect_ = ARect != nullptr;
  if (ARect) savedInnerRect_ = *ARect;
}

void TcxContainer::AlignInnerControl() {
  if (!innerControl_) return;
  const TRect r = ViewInfo()->ClientRect;
  if (innerControl_->BoundsRect() == r) return;
  aligningInnerControl_ = true;
  // Lowers the flag even if SetBounds throws; left raised, it would stop all further state
  // updates.
  auto done = Finally([this] { aligningInnerControl_ = false; });
  innerControl_->SetBounds(r.Left, r.Top, r.Width(), r.Height());
}

void TcxContainer::ApplyStyleToInnerControl() {
  if (!innerControl_) return;
  // Uses the view info's colour, not the style's, so that a disabled themed control and its inner
  // control share the theme's fill.
  innerControl_->SetColor(ViewInfo()->BackgroundColor);
  innerControl_->SetFont(GetStateStyle()->GetResolvedFont());
}

void TcxContainer::SetInnerControlVisible(TWinControl* AControl, bool AVisible) {
  AControl->SetVisible(AVisible);
  if (AVisible) {
    // Ctl3D is turned off so that the inner control does not add a 3D border of its own inside the
    // container's.
    AControl->SetCtl3D(false);
    AControl->BringToFront();
  }
}

void TcxContainer::UpdateWindowRegion() {
  if (!HandleAllocated()) return;
  TRect inner;
  CalculateInnerRect(inner);
  SetWindowShapeRegion(Handle(), inner, ViewInfo()->NativeStyle && GetStyle()->HasBorder(), nullptr,
                       ViewInfo()->Shadow);
}

void TcxContainer::UpdateInnerScrollBars(bool APositionsOnly) {
  // Mirrors the inner window's native scroll bars onto the container's own bar controls. With
  // APositionsOnly it copies just the positions; otherwise it also updates bounds, visibility,
  // enabled state and range.
  if (!innerControl_ || !HasScrollBars() || destroying_ || !IsGetScrollBarInfoAvailable()) return;
  updatingScrollBars_ = true;
  auto done = Finally([this] { updatingScrollBars_ = false; });
  for (TcxControlScrollBar* bar : {HScrollBar(), VScrollBar()}) {
    if (!bar) continue;
    // Has to precede the visibility test, because it decides whether the bar is shown at all.
    if (!APositionsOnly) UpdateScrollBar(bar);
    if (!bar->Visible() || !innerControl_->HandleAllocated()) continue;
    const int kind = bar->Kind() == sbHorizontal ? SB_HORZ : SB_VERT;
    if (APositionsOnly) {
      bar->SetPosition(GetScrollPos(innerControl_->Handle(), kind));
      continue;
    }
    SCROLLINFO info{};
    info.cbSize = sizeof(SCROLLINFO);  // 28 on the 32-bit system
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;
    if (!GetScrollInfo(innerControl_->Handle(), kind, &info)) continue;
    // Keeps the page from exceeding the maximum: nMax 10 with nPage 15 gives a page of 10, and a
    // negative nMax gives 0.
    if (info.nMax < static_cast<int>(info.nPage)) info.nPage = static_cast<UINT>(std::max(info.nMax, 0));
    bar->SetScrollParams(info.nMin, info.nMax, info.nPos, static_cast<int>(info.nPage), true);
  }
}

void TcxContainer::UpdateScrollBar(TcxControlScrollBar* AScrollBar) {
  SCROLLBARINFO info{};
  if (GetInnerScrollBarInfo(info, AScrollBar->Kind()) && IsScrollBarInfoVisible(info)) {
    AScrollBar->SetEnabled(IsScrollBarEnabled(AScrollBar, info));
    TRect r;
    GetScrollBarBounds(info, r);
    // The bar is placed before it is shown, so it does not flash up at its old position. An empty
    // rectangle keeps the old bounds and hides it.
    if (!IsRectEmpty(r)) AScrollBar->SetBounds(r.Left, r.Top, r.Width(), r.Height());
    AScrollBar->SetVisible(!IsRectEmpty(r));
  } else {
    AScrollBar->SetVisible(false);
  }
}

bool TcxContainer::GetInnerScrollBarInfo(SCROLLBARINFO& AInfo, TScrollBarKind AKind) {
  if (destroying_ || !Parent() || !HandleAllocated() || !innerControl_ || !innerControl_->HandleAllocated())
    return false;
  AInfo.cbSize = sizeof(SCROLLBARINFO);  // 60 on the 32-bit system
  return GetScrollBarInfo(innerControl_->Handle(), AKind == sbHorizontal ? OBJID_HSCROLL : OBJID_VSCROLL, &AInfo);
}

bool TcxContainer::IsScrollBarInfoVisible(const SCROLLBARINFO& AInfo) {
  return (AInfo.rgstate[0] & (STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_OFFSCREEN)) == 0;
}

bool TcxContainer::IsScrollBarEnabled(TcxControlScrollBar* AScrollBar, const SCROLLBARINFO& AInfo) {
  return AScrollBar->Parent() && AScrollBar->Parent()->Enabled() && (AInfo.rgstate[0] & STATE_SYSTEM_UNAVAILABLE) == 0;
}

void TcxContainer::GetScrollBarBounds(const SCROLLBARINFO& AInfo, TRect& R) {
  const TPoint tl = ScreenToClient(TPoint{AInfo.rcScrollBar.Left, AInfo.rcScrollBar.Top});
  const TPoint br = ScreenToClient(TPoint{AInfo.rcScrollBar.Right, AInfo.rcScrollBar.Bottom});
  R = TRect(tl, br);
  TRect inside;
  // A bar that is not wholly inside the control is rejected, not trimmed. In a control 100 wide, a
  // bar ending at 103 intersects to 100, differs from R, and yields an empty rectangle, so
  // UpdateScrollBar hides it.
  if (!IntersectRect(inside, R, GetControlSizeRect(this)) || inside != R) R = TRect();
}

// Painting

void TcxContainer::Paint() {
  TcxCanvas* canvas = GetActiveCanvas();
  if (!canvas->IsRectVisible(ViewInfo()->Bounds)) return;
  // When the control is painted as a copy, its window region does not limit the drawing, so the
  // same shape is applied as a clip region instead.
  if (ControlState().Contains(csPaintCopy)) {
    TRect inner;
    CalculateInnerRect(inner);
    if (TcxRegion* shape = GetContainerShapeRegion(inner, ViewInfo()->NativeStyle, nullptr, ViewInfo()->Shadow))
      canvas->SetClipRegion(shape, roIntersect);
  }
  ViewInfo()->Paint(canvas);
}

void TcxContainer::AdjustClientRect(TRect& Rect) {
  // During destruction ViewInfo() could create a new view info after the old one was freed, and
  // nobody would release it.
  if (!destroying_) Rect = ViewInfo()->ClientRect;
}

void TcxContainer::CreateParams(TCreateParams& Params) {
  TcxControl::CreateParams(Params);
  // Without these class styles Windows does not invalidate the whole window on a size change;
  // UpdateMouseState invalidates what is needed.
  Params.WindowClass.style &= ~(CS_VREDRAW | CS_HREDRAW);
}

void TcxContainer::CreateHandle() {
  TcxControl::CreateHandle();
  UpdateStateAtCursor();
}

void TcxContainer::Resize() {
  TcxControl::Resize();
  if (!creating_) UpdateStateAtCursor();
}

void TcxContainer::Loaded() {
  TcxControl::Loaded();
  // Style changes that arrive while the form is loading are ignored by ContainerStyleChanged, so
  // they are applied here in one go, after the inherited call has ended the loading state.
  ContainerStyleChanged(GetStyle());
}

void TcxContainer::ApplyStyle(std::function<void()> AAction) {
  // Marks colour and font changes as coming from the style, so that WndProc does not write them
  // back into it. The earlier value is restored to allow nested calls.
  const bool was = applyingStyle_;
  applyingStyle_ = true;
  auto done = Finally([this, was] { applyingStyle_ = was; });
  AAction();
}

void TcxContainer::ContainerStyleChanged(TObject* /*Sender*/) {
  if (creating_ || ComponentState().Contains(csLoading)) return;
  UpdateStateAtCursor();
  TcxCustomContainerStyle* normal = GetStyle();
  if (normal->GetResolvedColor() != Color())
    ApplyStyle([&] {
      SetParentColor(false);
      SetColor(normal->GetResolvedColor());
    });
  ApplyStyle([&] { SetFont(normal->Font()); });
}

void TcxContainer::FocusChanged() {
  TcxControl::FocusChanged();
  UpdateStateAtCursor();
}

void TcxContainer::EnabledChanged() {
  if (HasScrollBars())
    for (TcxControlScrollBar* bar : {HScrollBar(), VScrollBar()})
      if (bar) bar->SetEnabled(Enabled());
  UpdateStateAtCursor();
}

void TcxContainer::CursorChanged() {
  TcxControl::CursorChanged();
  if (innerControl_) innerControl_->SetCursor(Cursor());
}

// Focus

bool TcxContainer::Focused() {
  // The container counts as focused while its inner control has the focus. SetFocus, the Tab
  // handling and the focused style all depend on this.
  if (IsDesigning()) return false;
  if (TcxControl::Focused()) return true;
  return innerControl_ && innerControl_->HandleAllocated() && innerControl_->Focused();
}

bool TcxContainer::MayFocus() {
  return !(innerControl_ && innerControl_->HandleAllocated() && innerControl_->Focused());
}

bool TcxContainer::CanFocusOnClick() {
  // The click came through the inner control, so the container must not take the focus away from
  // it.
  if (innerMouseDown_) return false;
  if (innerControl_ && innerControl_->HandleAllocated() && innerControl_->Focused()) return false;
  return TcxControl::CanFocusOnClick();
}

void TcxContainer::SetFocus() {
  if (IsDesigning() || Focused()) return;
  TcxControl::SetFocus();
  // The focus may already have moved on while it was being set, for instance through WM_SETFOCUS,
  // so it is handed over just when the container's own window still holds it.
  if (HandleAllocated() && GetFocus() == Handle()) FocusInnerControl();
}

void TcxContainer::GetTabOrderList(std::vector<TWinControl*>& List) {
  TcxControl::GetTabOrderList(List);
  if (KeepsChildTabOrder() || !innerControl_) return;
  TCustomForm* form = ::GetParentForm(this);
  if (!form || form->ActiveControl() != innerControl_ || !innerControl_->CanFocus()) return;
  // The focused inner control stands in the container's place: a walk from it finds its
  // neighbours, where the container, which counts as focused, would hold it in place.
  auto self = std::find(List.begin(), List.end(), this);
  if (self == List.end()) return;
  // Drops the inner control's own later entry so that it is listed once: A, container, inner, B
  // becomes A, inner, B. The erased range starts after self, which therefore stays valid for the
  // assignment.
  List.erase(std::remove(self + 1, List.end(), innerControl_), List.end());
  *self = innerControl_;
}

void TcxContainer::SelectNextByTab(TShiftState Shift) {
  TCustomForm* form = ::GetParentForm(this);
  if (!form) return;
  // From the inner control when it is the one in the tab order (above).
  TWinControl* from = innerControl_ && form->ActiveControl() == innerControl_ ? innerControl_ : this;
  form->SelectNext(from, !Shift.Contains(ssShift), true);
}

void TcxContainer::FocusInnerControl() {
  if (!innerControl_ || !innerControl_->CanFocus()) return;
  // Going through the form keeps its ActiveControl up to date, which GetTabOrderList and
  // SelectNextByTab compare with the inner control.
  if (TCustomForm* form = ::GetParentForm(this)) form->FocusControl(innerControl_);
  else innerControl_->SetFocus();
}

bool TcxContainer::ProcessInnerKey(TMessage& Message) {
  if (Message.Msg != CN_KEYDOWN && Message.Msg != CN_SYSKEYDOWN) return false;
  if (!HandlePopupMenuShortCut(reinterpret_cast<TWMKey&>(Message))) return false;
  Message.Result = 1;
  return true;
}

void TcxContainer::KeyDown(Word& Key, TShiftState Shift) {
  // Runs first because Key is passed by reference: a handler that clears it prevents the Tab
  // navigation below.
  TcxControl::KeyDown(Key, Shift);
  if (Key == VK_TAB && !Shift.Contains(ssCtrl) && !Shift.Contains(ssAlt) && Focused() && !SkipsTabNavigation()) {
    Key = 0;
    SelectNextByTab(Shift);
    // If the walk found no other control and the focus ended up on the container's window, it goes
    // back to the inner control.
    if (HandleAllocated() && GetFocus() == Handle()) FocusInnerControl();
  }
}

// Mouse

void TcxContainer::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TcxControl::MouseDown(Button, Shift, X, Y);
  UpdateMouseState(TPoint{X, Y}, MouseButtonToStateCode(Button), Shift, true);
}

void TcxContainer::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TcxControl::MouseUp(Button, Shift, X, Y);
  UpdateMouseState(TPoint{X, Y}, MouseButtonToStateCode(Button), Shift, true);
}

void TcxContainer::MouseMove(TShiftState Shift, int X, int Y) {
  TcxControl::MouseMove(Shift, X, Y);
  UpdateMouseState(TPoint{X, Y}, 0, Shift, true);
  TRect content;
  GetContentBounds(content);
  // Tracking starts even when the control is not hot, so that leaving it is noticed in any state.
  BeginMouseTracking(this, content, mouseTrackingHelper_);
}

void TcxContainer::MouseEnter(TControl* AControl) {
  TcxControl::MouseEnter(AControl);
  UpdateStateAtCursor(true);
  TRect content;
  GetContentBounds(content);
  BeginMouseTracking(this, content, mouseTrackingHelper_);
}

void TcxContainer::MouseLeave(TControl* AControl) {
  TcxControl::MouseLeave(AControl);
  // Comes last because the update above starts tracking again if the cursor still makes the
  // control hot.
  UpdateStateAtCursor(true);
  ::EndMouseTracking(mouseTrackingHelper_);
}

void TcxContainer::DoContextPopup(TPoint MousePos, bool& Handled) {
  // (-1,-1) marks a menu asked for from the keyboard, which has no position to check. Setting
  // Handled suppresses the menu.
  if (popupMenuLockCount_.Locked() || (!(MousePos.X == -1 && MousePos.Y == -1) && !CanShowPopupMenuAt(MousePos))) {
    Handled = true;
    return;
  }
  TcxControl::DoContextPopup(MousePos, Handled);
}

// Messages

void TcxContainer::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_SETFOCUS:
      if (!Visible()) return;
      if (destroying_ || !innerControl_ || !innerControl_->HandleAllocated()) break;
      // WParam names the window losing the focus. A move between the container and its inner
      // control is internal, so it is swallowed here, and likewise in WM_KILLFOCUS, where WParam
      // is the window gaining it.
      if (reinterpret_cast<HWND>(Message.WParam) == innerControl_->Handle()) return;
      TcxControl::WndProc(Message);
      if (innerControl_->CanFocus()) FocusInnerControl();
      return;
    case WM_KILLFOCUS:
      if (innerControl_ && innerControl_->HandleAllocated() &&
          reinterpret_cast<HWND>(Message.WParam) == innerControl_->Handle())
        return;
      break;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case CN_KEYDOWN:
    case CN_KEYUP:
    case CN_CHAR:
      if (innerControl_ && innerControl_->HandleAllocated()) {
        // Keys that reach the container's window are passed to the inner window, whose result is
        // returned; the container does not process them itself.
        Message.Result = SendMessage(innerControl_->Handle(), Message.Msg, Message.WParam, Message.LParam);
        return;
      }
      break;
    case WM_WINDOWPOSCHANGING:
      if (destroying_) {
        Message.Result = 0;
        return;
      }
      TcxControl::WndProc(Message);
      if (HandleAllocated() && GetFocus() == Handle() && innerControl_ && innerControl_->CanFocus())
        FocusInnerControl();
      return;
    case WM_WINDOWPOSCHANGED:
      TcxControl::WndProc(Message);
      if (RedrawOnMove()) UpdateStateAtCursor();
      return;
    // The border is drawn in the client area by the view info, so there is no non-client part to
    // paint.
    case WM_NCPAINT: Message.Result = 0; return;
    case WM_SETCURSOR:
      // Over the border, outside ClientRect, the default arrow replaces the cursor meant for the
      // inner area. A result of 1 tells Windows that the cursor is already set.
      if (innerControl_ && reinterpret_cast<HWND>(Message.WParam) == Handle() && LOWORD(Message.LParam) == HTCLIENT) {
        const TPoint p = ScreenToClient(GetMouseScreenPos());
        if (!PtInRect(ViewInfo()->ClientRect, p)) {
          ::SetCursor(Screen->Cursors(crDefault));
          Message.Result = 1;
          return;
        }
      }
      break;
    case CM_COLORCHANGED:
      // When the colour came from the style, just the look is refreshed. When it was set on the
      // control, it is stored in the normal style, except during construction while no styles
      // exist yet.
      if (applyingStyle_) {
        TcxControl::WndProc(Message);
        UpdateStateAtCursor();
      } else {
        TcxControl::WndProc(Message);
        if (styles_ || !creating_) GetStyle()->SetColor(Color());
      }
      return;
    case CM_FONTCHANGED:
      TcxControl::WndProc(Message);
      if (applyingStyle_) {
        // A new font can change the size and scroll range of the inner control, so layout and
        // scroll bars are brought up to date with it.
        AlignInnerControl();
        UpdateInnerScrollBars(false);
        UpdateStateAtCursor();
      } else if (!creating_) {
        TcxCustomContainerStyle* normal = GetStyle();
        normal->SetFont(Font());
        normal->ExcludeAssignedValue(csvFont);
      }
      return;
    case CM_PARENTCOLORCHANGED: {
      TcxCustomContainerStyle* normal = GetStyle();
      // Read before the inherited handling, which can change the control's colour and so store it
      // in the style as if it had been assigned. Afterwards the mark is removed unless the colour
      // was assigned before and the control does not follow its parent.
      const bool wasAssigned = normal->AssignedValues().Contains(csvColor);
      TcxControl::WndProc(Message);
      if (!wasAssigned || ParentColor()) normal->ExcludeAssignedValue(csvColor);
      if (normal->Color() != Color()) ContainerStyleChanged(normal);
      return;
    }
    case CM_PARENTFONTCHANGED: {
      TcxCustomContainerStyle* normal = GetStyle();
      // As with the colour, remembered up front so that a font inherited from the parent does not
      // end up marked as assigned to the style.
      const bool wasAssigned = normal->AssignedValues().Contains(csvFont);
      TcxControl::WndProc(Message);
      if (!ParentFont()) normal->Update();
      if (!wasAssigned) normal->ExcludeAssignedValue(csvFont);
      return;
    }
    case CM_ENABLEDCHANGED:
      TcxControl::WndProc(Message);
      EnabledChanged();
      return;
    case CM_CTL3DCHANGED:
    case CM_SYSCOLORCHANGE:
      TcxControl::WndProc(Message);
      UpdateStateAtCursor();
      return;
    default: break;
  }
  TcxControl::WndProc(Message);
}
