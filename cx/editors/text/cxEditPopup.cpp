// The drop-down editors' popup window: border, client edge, shadow, system panel with
// grip and close button, sizing with the mouse, size and place beside the editor.
#include "cx/editors/text/cxEditPopup.h"

#include "cx/base/cxLookAndFeels.h"
#include "cx/base/dxThemeManager.h"
#include "platform/core/owned.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/vclmsg.h"
#include "platform/win/winuser.h"

namespace {

// One popup is sized at a time.
struct TcxPopupSizingState {
  bool Sizing = false;
  bool CursorShown = false;
  // The dragged edge: -1 for left or top, 1 for right or bottom, 0 when that axis keeps its size.
  int Horz = 0, Vert = 0;
  // Distance from the pointer to the dragged edges, kept constant during the drag so the edge does
  // not jump to the pointer.
  TPoint Grab;
  bool OutlineShown = false;
  // The rectangle last drawn on the screen; the same one must be drawn again to erase it.
  TRect Outline;
  // The bounds reached so far. Without live sizing the window takes them only in EndSizing.
  TRect Final;
  TcxCustomEditPopupWindow* Popup = nullptr;
};
TcxPopupSizingState g_popupSizing;

// Width in pixels of the shadow band, which lies inside the window's bounds at the right and the
// bottom.
const int kPopupShadow = 3;

int PopupSizingOffset() { return std::max(GetSystemMetrics(SM_CYHSCROLL), GetSystemMetrics(SM_CYSIZE)); }

// The theme's true size of a part; empty when the kind has no theme now.
TSize EditPopupThemedPartSize(TdxThemedObjectKind AKind, int APart, int AState) {
  SIZE size{0, 0};
  if (!ThemedDrawingAvailable(AKind)) return TSize(0, 0);
  if (FAILED(ThemeGetPartSizeDefault(GetThemeHandle(AKind), nullptr, APart, AState, TS_TRUE, &size)))
    return TSize(0, 0);
  return TSize(size.cx, size.cy);
}

// The panel's close button is the explorer bar's header close button; the tree-view
// theme stands for "themes are on" in the rule that picks it.
bool EditPopupCloseButtonThemed() {
  return ThemedDrawingAvailable(tokTreeView) && ThemedDrawingAvailable(tokExplorerBar);
}
TSize EditPopupThemedCloseButtonSize() {
  return EditPopupCloseButtonThemed() ? EditPopupThemedPartSize(tokExplorerBar, EBP_HEADERCLOSE, 1) : TSize(0, 0);
}
TSize EditPopupThemedGripperSize() { return EditPopupThemedPartSize(tokRebar, RP_GRIPPER, 0); }

}  // namespace

TCursor PopupSizingCursor(int AHorz, int AVert) {
  // Equal signs mean the top left or bottom right corner, so (1, 1) and (-1, -1) share one
  // diagonal; (1, -1) takes the other.
  if (AHorz != 0 && AVert != 0) return AHorz == AVert ? crSizeNWSE : crSizeNESW;
  if (AHorz != 0) return crSizeWE;
  if (AVert != 0) return crSizeNS;
  return crDefault;
}

// ---------------------------------------------------------------------------------
// TcxCustomEditPopupWindowViewInfo

int TcxCustomEditPopupWindowViewInfo::BorderWidth() const {
  if (NativeStyle) return 1;
  // These must equal the pixels by which DrawBorder shrinks its rectangle: 1 for epbsSingle, 4 for
  // epbsFrame3D, 2 for epbsFlat. Otherwise ClientRect and the painted border drift apart.
  static const int kWidths[] = {0, 1, 4, 2};
  return kWidths[BorderStyle];
}

int TcxCustomEditPopupWindowViewInfo::ClientEdgeWidth() const {
  if (!ClientEdge) return 0;
  if (NativeStyle) return 2;
  // Matches the rings drawn in Paint: one for epbsFlat, two for epbsSingle and epbsFrame3D.
  static const int kWidths[] = {0, 2, 2, 1};
  return kWidths[BorderStyle];
}

// The minimum raises the panel only. Calculate sizes the grip and the unthemed button from the
// natural height, so they do not grow with a raised panel.
int TcxCustomEditPopupWindowViewInfo::GetSysPanelHeight() {
  return std::max(NaturalSysPanelHeight(), MinSysPanelHeight);
}

int TcxCustomEditPopupWindowViewInfo::NaturalSysPanelHeight() const {
  int natural = PopupSizingOffset();
  if (SysPanelStyle && NativeStyle) {
    natural = std::max(natural, EditPopupThemedCloseButtonSize().cy);
    natural = std::max(natural, EditPopupThemedGripperSize().cy);
  }
  return natural;
}

// AExtent holds four margins, not a rectangle. With epbsSingle, no client edge, a shadow and a
// 20-pixel panel at the bottom, left and top are 1, right is 1 + 3 = 4 and bottom is 1 + 3 + 20 +
// 1 = 25.
void TcxCustomEditPopupWindowViewInfo::GetBorderExtent(TRect& AExtent) {
  const int w = BorderWidth() + ClientEdgeWidth();
  AExtent = TRect(w, w, w, w);
  if (Shadow) {
    AExtent.Right += kPopupShadow;
    AExtent.Bottom += kPopupShadow;
  }
  if (SysPanelStyle) {
    // The extra pixel is the line Paint draws between panel and client area.
    const int panel = GetSysPanelHeight() + (NativeStyle || BorderStyle == epbsSingle ? 1 : 0);
    if (IsBottomCorner()) AExtent.Bottom += panel;
    else AExtent.Top += panel;
  }
}

// Turns Bounds and the style fields into the rectangles that hit testing and painting use, all
// relative to the window's top left corner. It must run again after a change of size, style or
// grip corner, or both work with old places.
void TcxCustomEditPopupWindowViewInfo::Calculate() {
  TRect margins;
  GetBorderExtent(margins);
  SysPanelHeight = SysPanelStyle ? GetSysPanelHeight() : 0;
  SizingOffset = PopupSizingOffset();
  const TRect window(0, 0, Bounds.Width(), Bounds.Height());
  ClientRect = TRect(margins.Left, margins.Top, window.Right - margins.Right, window.Bottom - margins.Bottom);
  SizingRegionBounds = window;
  // What lies outside this region is the sizing frame. Without a panel the client edge counts as
  // frame too, which gives the mouse a wider strip to catch; the shadow band is always part of it.
  int inset = BorderWidth() + (SysPanelStyle ? 0 : ClientEdgeWidth());
  InflateRect(SizingRegionBounds, -inset, -inset);
  if (Shadow) {
    SizingRegionBounds.Right -= kPopupShadow;
    SizingRegionBounds.Bottom -= kPopupShadow;
  }
  // Emptied before the early return, so that a popup that lost its panel keeps no grip or button
  // from an earlier layout; empty rectangles are neither hit nor drawn.
  SizeGripRect = SizeGripSizingRect = CloseButtonRect = TRect();
  CloseButtonThemed = SysPanelStyle && EditPopupCloseButtonThemed();
  CloseButtonThemeState = std::clamp(CloseButtonState, 1, 3);
  if (!SysPanelStyle) return;
  const TRect& area = SizingRegionBounds;
  const int natural = NaturalSysPanelHeight();
  if (Sizeable) {
    // A natural height of 20 gives an 18-pixel square. A themed gripper of 17 by 17 raises it to
    // 19, its larger side plus 2.
    int size = natural - 2;
    if (NativeStyle) {
      const TSize gripper = EditPopupThemedGripperSize();
      if (gripper.cy > 0) size = std::max(size, std::max(gripper.cx, gripper.cy) + 2);
    }
    // The square sits in the corner away from the editor: with area.Right at 199 and a size of 18
    // it spans 181 to 199.
    const int left = IsRightCorner() ? area.Right - size : area.Left;
    const int top = IsBottomCorner() ? area.Bottom - size : area.Top;
    SizeGripSizingRect = TRect(left, top, left + size, top + size);
    // The drawn grip is smaller than the square that reacts to the mouse, so the pixels between it
    // and the frame still start sizing.
    SizeGripRect = SizeGripSizingRect;
    // Two pixels off the outer sides.
    if (IsRightCorner()) SizeGripRect.Right -= 2;
    else SizeGripRect.Left += 2;
    if (IsBottomCorner()) SizeGripRect.Bottom -= 2;
    else SizeGripRect.Top += 2;
  }
  if (CloseButton) {
    const TSize themed = CloseButtonThemed ? EditPopupThemedCloseButtonSize() : TSize(0, 0);
    const int width = CloseButtonThemed ? themed.cx : natural - 4;
    const int height = CloseButtonThemed ? themed.cy : natural - 4;
    // On the side opposite the grip, 2 pixels from the edge and one more inwards.
    const int left = IsRightCorner() ? area.Left + 3 : area.Right - 3 - width;
    int top = IsBottomCorner() ? area.Bottom - 2 - height : area.Top + 2;
    // A themed button has its own fixed height, so it is centred in the whole panel: a 20-pixel
    // button in a 30-pixel panel starts 5 pixels down.
    if (CloseButtonThemed) {
      const int panelTop = IsBottomCorner() ? area.Bottom - SysPanelHeight : area.Top;
      top = panelTop + (SysPanelHeight - height) / 2;
    }
    CloseButtonRect = TRect(left, top, left + width, top + height);
  }
}

// Tells whether P lies on the grip or the frame and which edges it would drag. True with both
// directions 0 is possible: the frame on the editor's side cannot be dragged, so callers must
// check the directions as well.
bool TcxCustomEditPopupWindowViewInfo::HitTestSizing(const TPoint& P, int& AHorz, int& AVert) {
  AHorz = AVert = 0;
  if (!Sizeable) return false;
  const TRect window(0, 0, Bounds.Width(), Bounds.Height());
  if (!PtInRect(window, P)) return false;
  // The grip is tested first because it lies inside SizingRegionBounds, which the next test
  // rejects.
  if (PtInRect(SizeGripSizingRect, P)) {
    AHorz = IsRightCorner() ? 1 : -1;
    AVert = IsBottomCorner() ? 1 : -1;
    return true;
  }
  if (PtInRect(SizingRegionBounds, P)) return false;
  // The bands are SizingOffset wide, so the frame near the corner drags both ways. In a 200 by 100
  // window with offset 18 and the grip at the bottom right, (190, 99) gives 1 and 1, while (50,
  // 99) gives only the vertical 1.
  if (!IsRightCorner() && P.X < window.Left + SizingOffset) AHorz = -1;
  if (IsRightCorner() && P.X >= window.Right - SizingOffset) AHorz = 1;
  if (!IsBottomCorner() && P.Y < window.Top + SizingOffset) AVert = -1;
  if (IsBottomCorner() && P.Y >= window.Bottom - SizingOffset) AVert = 1;
  return true;
}

// Shrinks R past what it draws; Paint continues with the remaining rectangle, so an override must
// shrink it by BorderWidth().
void TcxCustomEditPopupWindowViewInfo::DrawBorder(TcxCanvas* ACanvas, TRect& R) {
  if (NativeStyle || BorderStyle == epbsSingle) {
    ACanvas->FillFrameBands(R, clBtnText, 1);
    InflateRect(R, -1, -1);
    return;
  }
  // Any other style draws nothing and leaves R as it is.
  if (BorderStyle != epbsFrame3D && BorderStyle != epbsFlat) return;
  ACanvas->Paint3DEdge(R, false, true);
  InflateRect(R, -1, -1);
  ACanvas->Paint3DEdge(R, false, false);
  InflateRect(R, -1, -1);
  if (BorderStyle != epbsFrame3D) return;
  // The two inner rings depend on the client edge, but either way the frame stays 4 pixels wide.
  ACanvas->FillFrameBands(R, ClientEdge ? clInactiveBorder : clBtnFace, 1);
  InflateRect(R, -1, -1);
  if (ClientEdge) ACanvas->FillFrameBands(R, clBtnFace, 1);
  else ACanvas->Paint3DEdge(R, true, true);
  InflateRect(R, -1, -1);
}

// For epbsFrame3D the inner rings are the same with and without a client edge; the total remains 4
// pixels, as BorderWidth expects. Other styles use the inherited drawing.
void TcxPopupEditPopupWindowViewInfo::DrawBorder(TcxCanvas* ACanvas, TRect& R) {
  if (NativeStyle || BorderStyle != epbsFrame3D) {
    TcxCustomEditPopupWindowViewInfo::DrawBorder(ACanvas, R);
    return;
  }
  ACanvas->Paint3DEdge(R, false, true);
  InflateRect(R, -1, -1);
  ACanvas->Paint3DEdge(R, false, false);
  InflateRect(R, -1, -1);
  ACanvas->FillFrameBands(R, clInactiveBorder, 1);
  InflateRect(R, -1, -1);
  ACanvas->FillFrameBands(R, clBtnFace, 1);
  InflateRect(R, -1, -1);
}

void TcxCustomEditPopupWindowViewInfo::DrawSizeGrip(TcxCanvas* ACanvas) {
  const TRect& r = SizeGripRect;
  if (IsRectEmpty(r)) return;
  HDC dc = ACanvas->Handle();
  // The grip is drawn off screen in its one orientation first, because mirroring needs a finished
  // picture to copy from.
  HDC memory = CreateCompatibleDC(dc);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, r.Width(), r.Height());
  HGDIOBJ old = SelectObject(memory, bitmap);
  RECT local{0, 0, r.Width(), r.Height()};
  FillRect(memory, &local, GetSysColorBrush(COLOR_BTNFACE));
  if (NativeStyle && ThemedDrawingAvailable(tokRebar))
    ThemeDrawBackground(GetThemeHandle(tokRebar), memory, RP_GRIPPER, 0, &local);
  else DrawFrameControl(memory, &local, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
  // The grip's lines point into its corner: the picture is mirrored for the others.
  const bool mirrorX = !IsRightCorner(), mirrorY = !IsBottomCorner();
  // A negative width or height makes StretchBlt mirror, and the start is then the last pixel: for
  // a grip from 10 to 26 it starts at 25 and runs 16 pixels to the left.
  StretchBlt(dc, mirrorX ? r.Right - 1 : r.Left, mirrorY ? r.Bottom - 1 : r.Top, mirrorX ? -r.Width() : r.Width(),
             mirrorY ? -r.Height() : r.Height(), memory, 0, 0, r.Width(), r.Height(), SRCCOPY);
  // The bitmap must leave the device context before it can be deleted.
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
}

void TcxCustomEditPopupWindowViewInfo::DrawCloseButton(TcxCanvas* ACanvas) {
  if (IsRectEmpty(CloseButtonRect)) return;
  if (CloseButtonThemed) {
    HTHEME theme = GetThemeHandle(tokExplorerBar);
    // The see-through parts need their background now: Paint excludes the button from the later
    // fill of the panel.
    if (ThemeIsBackgroundPartiallyTransparent(theme, EBP_HEADERCLOSE, CloseButtonThemeState)) {
      ACanvas->SetBrushColor(clBtnFace);
      ACanvas->Canvas()->FillRect(CloseButtonRect);
    }
    ThemeDrawBackground(theme, ACanvas->Handle(), EBP_HEADERCLOSE, CloseButtonThemeState, &CloseButtonRect);
    return;
  }
  // Indexed by the state after the clamp to 1..3, so the first entry only fills place 0.
  static const TcxButtonState kStates[] = {cxbsNormal, cxbsNormal, cxbsHot, cxbsPressed};
  // A look and feel made for this one drawing, with native style off so that LookAndFeelKind picks
  // the painter; it is freed at the end of the scope.
  TOwned<TcxLookAndFeel> lookAndFeel(new TcxLookAndFeel(nullptr));
  lookAndFeel->SetKind(LookAndFeelKind);
  lookAndFeel->SetNativeStyle(false);
  lookAndFeel->GetPainter()->PaintFilterCloseButton(ACanvas, CloseButtonRect,
                                                    kStates[std::clamp(CloseButtonState, 1, 3)]);
}

// Works from the outside in: shadow, border, panel, parting line, client edge, client area. Each
// step shrinks the rectangle for the next one. Calculate must have run, since the panel height and
// the inner rectangles come from it.
void TcxCustomEditPopupWindowViewInfo::Paint(TcxCanvas* ACanvas) {
  TRect r(0, 0, Bounds.Width(), Bounds.Height());
  if (Shadow) {
    r.Right -= kPopupShadow;
    r.Bottom -= kPopupShadow;
    DrawContainerShadow(ACanvas, r);
  }
  DrawBorder(ACanvas, r);
  TRect content = r;
  if (SysPanelStyle) {
    TRect panel = r;
    const int h = SysPanelHeight;
    if (IsBottomCorner()) {
      panel.Top = panel.Bottom - h;
      content.Bottom = panel.Top;
    } else {
      panel.Bottom = panel.Top + h;
      content.Top = panel.Bottom;
    }
    if (NativeStyle || BorderStyle == epbsSingle || CloseButtonThemed) {
      // A line parts the panel from the client area.
      TRect line = content;
      if (IsBottomCorner()) {
        line.Top = content.Bottom - 1;
        content.Bottom -= 1;
      } else {
        line.Bottom = content.Top + 1;
        content.Top += 1;
      }
      ACanvas->SetBrushColor(clBtnText);
      ACanvas->Canvas()->FillRect(line);
    }
    if (Sizeable) {
      DrawSizeGrip(ACanvas);
      // Excluded from the clip so that the panel's fill below does not paint over the finished
      // grip; the close button is treated the same way.
      ACanvas->ExcludeFromClip(SizeGripRect);
    }
    DrawCloseButton(ACanvas);
    ACanvas->ExcludeFromClip(CloseButtonRect);
    ACanvas->SetBrushColor(clBtnFace);
    ACanvas->Canvas()->FillRect(panel);
  }
  if (ClientEdge) {
    ACanvas->Paint3DEdge(content, true, true);
    InflateRect(content, -1, -1);
    if (NativeStyle || BorderStyle != epbsFlat) {
      ACanvas->Paint3DEdge(content, true, false);
      InflateRect(content, -1, -1);
    }
  }
  ACanvas->SetBrushColor(clBtnFace);
  ACanvas->Canvas()->FillRect(ClientRect);
}

// ---------------------------------------------------------------------------------
// TcxCustomEditPopupWindow

TcxCustomEditPopupWindow::TcxCustomEditPopupWindow(TControl* AOwnerControl) : TcxCustomPopupWindow(AOwnerControl) {}

// Null when there is no popup owner or it lacks the interface; callers have to check.
IcxEditPopupWindowOwner* TcxCustomEditPopupWindow::GetOwnerEdit() {
  return PopupOwner() ? Supports<IcxEditPopupWindowOwner>(PopupOwner()) : nullptr;
}

// Each setter writes the window's field and the view info's copy together, since the window
// decides by one and the layout by the other. Nothing is laid out or repainted here; a new value
// shows after the next Relayout.
#define CX_EDIT_POPUP_SETTER(Name, Type, field, viewField) \
  void TcxCustomEditPopupWindow::Set##Name(Type Value) {   \
    field = Value;                                         \
    GetViewInfo()->viewField = Value;                      \
  }
CX_EDIT_POPUP_SETTER(BorderStyle, TcxEditPopupBorderStyle, borderStyle_, BorderStyle)
CX_EDIT_POPUP_SETTER(ClientEdge, bool, clientEdge_, ClientEdge)
CX_EDIT_POPUP_SETTER(CloseButton, bool, closeButton_, CloseButton)
CX_EDIT_POPUP_SETTER(NativeStyle, bool, nativeStyle_, NativeStyle)
CX_EDIT_POPUP_SETTER(Shadow, bool, shadow_, Shadow)
CX_EDIT_POPUP_SETTER(Sizeable, bool, sizeable_, Sizeable)
CX_EDIT_POPUP_SETTER(SysPanelStyle, bool, sysPanelStyle_, SysPanelStyle)
#undef CX_EDIT_POPUP_SETTER

bool TcxCustomEditPopupWindow::IsSizeable() {
  // An owner with the interface decides alone; the popup's own flag counts only without one.
  IcxEditPopupWindowOwner* owner = GetOwnerEdit();
  return owner ? owner->IsPopupSizeable() : sizeable_;
}

// Turns the four margins into a rectangle in window coordinates.
void TcxCustomEditPopupWindow::AdjustClientRect(TRect& Rect) {
  TRect extent;
  GetViewInfo()->GetClientExtent(extent);
  Rect = TRect(extent.Left, extent.Top, Width() - extent.Right, Height() - extent.Bottom);
}

// The smallest size that still holds borders, shadow and panel, before the separate minWidth_ and
// minHeight_ apply.
TSize TcxCustomEditPopupWindow::GetMinSize() {
  TRect extent;
  GetViewInfo()->GetBorderExtent(extent);
  TSize size{extent.Left + extent.Right, extent.Top + extent.Bottom};
  if (sizeable_ && sysPanelStyle_) {
    const int panel = GetViewInfo()->GetSysPanelHeight();
    // Room for button, grip and a gap of 10: a panel of 20 with a close button adds 16 + 18 + 10 =
    // 44 pixels, without one 28.
    size.cx += (closeButton_ ? panel - 4 : 0) + (panel - 2) + 10;
  }
  return size;
}

// Corrects the proposed size in place, so a caller must go on with the values it gets back, not
// those it passed.
bool TcxCustomEditPopupWindow::CanResize(int& NewWidth, int& NewHeight) {
  if (!sizeable_ || (NewWidth == Width() && NewHeight == Height()))
    return TcxCustomPopupWindow::CanResize(NewWidth, NewHeight);
  const TSize minimum = GetMinSize();
  NewWidth = std::max({NewWidth, minimum.cx, minWidth_});
  NewHeight = std::max({NewHeight, minimum.cy, minHeight_});
  // Raising to the minimum may lead back to the present size, and then there is nothing to ask the
  // owner.
  if (NewWidth == Width() && NewHeight == Height()) return true;
  IcxEditPopupWindowOwner* owner = GetOwnerEdit();
  IcxTextEditLookupData* lookup = owner ? owner->GetPopupLookupData() : nullptr;
  if (lookup) {
    TRect extent;
    GetViewInfo()->GetBorderExtent(extent);
    const TRect work = GetDesktopWorkArea(OwnerScreenBounds().TopLeft());
    const TRect editor = OwnerScreenBounds();
    // The height available on the popup's side of the editor. Below, it counts from the popup's
    // top, or from the editor's bottom while there is no window yet; above, from the work area's
    // top to the editor's top.
    const int space = GetViewInfo()->IsBottomCorner() ? work.Bottom - (HandleAllocated() ? Top() : editor.Bottom)
                                                      : editor.Top - work.Top;
    TSize list{NewWidth - extent.Left - extent.Right, NewHeight - extent.Top - extent.Bottom};
    // The list sees sizes without the popup's margins and may change them. If it refuses, the
    // present size is returned with true, which SizeTo recognises as no change.
    if (!lookup->AdjustListSize(list, space - extent.Top - extent.Bottom)) {
      NewWidth = Width();
      NewHeight = Height();
      return true;
    }
    // The margins are added back, and the minimum applies again because the list may have asked
    // for less.
    NewWidth = std::max(extent.Left + extent.Right + list.cx, minimum.cx);
    NewHeight = std::max(extent.Top + extent.Bottom + list.cy, minimum.cy);
  }
  return TcxCustomPopupWindow::CanResize(NewWidth, NewHeight);
}

// The owner's bounds are relative to its parent, so the parent's origin moves them to the screen.
// The result is empty when the popup owner is not a control.
TRect TcxCustomEditPopupWindow::OwnerScreenBounds() {
  IcxEditPopupWindowOwner* owner = GetOwnerEdit();
  auto* control = dynamic_cast<TControl*>(PopupOwner());
  if (!control) return TRect();
  TRect r = owner ? owner->GetPopupOwnerBounds() : control->BoundsRect();
  if (TWinControl* parent = control->Parent()) {
    const TPoint origin = parent->ClientToScreen(TPoint(0, 0));
    OffsetRect(r, origin.X, origin.Y);
  }
  return r;
}

void TcxCustomEditPopupWindow::CalculatePosition(TPoint& APosition) {
  IcxEditPopupWindowOwner* owner = GetOwnerEdit();
  auto* control = dynamic_cast<TControl*>(PopupOwner());
  if (control) {
    // The owner rectangle is in the parent's coordinates, hence the parent and not the editor
    // itself serves as the reference control.
    SetOwnerControl(control->Parent() ? static_cast<TControl*>(control->Parent()) : control);
    SetOwnerRect(owner ? owner->GetPopupOwnerBounds() : control->BoundsRect());
  }
  // The inherited method chooses the place first; the grip corner is then read off from the
  // result.
  TcxCustomPopupWindow::CalculatePosition(APosition);
  const TRect editor = OwnerScreenBounds();
  const TRect work = GetDesktopWorkArea(editor.TopLeft());
  const bool below = APosition.Y >= editor.Top;
  bool right = false;
  // The grip goes to the side that is free to move. A left-aligned popup still at the editor's
  // left edge grows to the right, and a right-aligned one still at its right edge grows to the
  // left. Otherwise the side of the editor with more room on the work area wins.
  switch (AlignHorz()) {
    case phaLeft: right = APosition.X == editor.Left || work.Left >= editor.Left; break;
    case phaRight: right = APosition.X + Width() != editor.Right; break;
    default: right = work.Right - editor.Right >= editor.Left - work.Left; break;
  }
  // Two flags in one number: 2 for bottom and 1 for right, so a popup below that grows to the
  // right gets 3, and one above that grows to the left gets 0.
  GetViewInfo()->SizeGripCorner = (below ? 2 : 0) + (right ? 1 : 0);
  // Above the editor the shadow band would part the two; moving down by its height lets the border
  // meet the editor. UpdateWindowRegion cuts out the band over the editor.
  if (shadow_ && !below) APosition.Y += kPopupShadow;
}

void TcxCustomEditPopupWindow::FitToControls() {
  TcxCustomEditPopupWindowViewInfo* vi = GetViewInfo();
  // The final corner is not known yet. Any corner serves here, because the panel adds the same
  // height at the top as at the bottom and only the sums of the margins are used.
  vi->SizeGripCorner = 3;
  IcxEditPopupWindowOwner* owner = GetOwnerEdit();
  TRect extent;
  vi->GetBorderExtent(extent);
  TSize client{0, 0};
  if (owner) owner->CalculatePopupSize(client);
  const TSize minimum = GetMinSize();
  auto* control = dynamic_cast<TControl*>(PopupOwner());
  int width, height;
  // With automatic size the owner's content plus margins counts. Otherwise the set width is used,
  // or the editor's width when it is 0; content of 150 with margins of 4 and 4 gives 158.
  if (autoSize_) width = extent.Left + extent.Right + client.cx;
  else width = popupWidth_ > 0 ? popupWidth_ : (control ? control->Width() : 0);
  if (sizeable_) width = std::max(width, minWidth_);
  if (autoSize_) height = extent.Top + extent.Bottom + client.cy;
  else height = popupHeight_ > 0 ? popupHeight_ : std::max(minHeight_, minimum.cy);
  if (sizeable_) height = std::max(height, minHeight_);
  // The technical minimum applies last and also to popups that cannot be sized, so borders and
  // panel always fit.
  SetBounds(Left(), Top(), std::max(width, minimum.cx), std::max(height, minimum.cy));
}

void TcxCustomEditPopupWindow::CalculateViewInfo() {
  TcxCustomEditPopupWindowViewInfo* vi = GetViewInfo();
  vi->Bounds = TRect(0, 0, Width(), Height());
  vi->Calculate();
  // May follow Calculate, since the kind is used only when the close button is drawn.
  if (IcxEditPopupWindowOwner* owner = GetOwnerEdit()) vi->LookAndFeelKind = owner->GetPopupLookAndFeelKind();
}

void TcxCustomEditPopupWindow::UpdateWindowRegion() {
  if (!HandleAllocated()) return;
  const TRect r(0, 0, Width(), Height());
  if (nativeStyle_) {
    SetWindowShapeRegion(Handle(), r, true, nullptr, false);
    return;
  }
  if (shadow_ && !GetViewInfo()->IsBottomCorner()) {
    // The shadow band under a popup above its editor leaves out the part over the editor.
    TRect editor = OwnerScreenBounds();
    // The editor's rectangle is moved from screen to window coordinates, because a window region
    // is relative to its window.
    const TPoint origin = ClientToScreen(TPoint(0, 0));
    OffsetRect(editor, -origin.X, -origin.Y);
    const TRect excluded(editor.Left, Height() - kPopupShadow, editor.Right - kPopupShadow, Height());
    SetWindowShapeRegion(Handle(), TRect(0, 0, Width() - kPopupShadow, Height() - kPopupShadow), false, &excluded,
                         true);
    return;
  }
  SetWindowShapeRegion(Handle(), shadow_ ? TRect(0, 0, Width() - kPopupShadow, Height() - kPopupShadow) : r, false,
                       nullptr, shadow_);
}

// The order matters: the owner's client bounds come from the rectangle just calculated, and the
// repaint should find the new layout and the new shape.
void TcxCustomEditPopupWindow::Relayout() {
  CalculateViewInfo();
  if (IcxEditPopupWindowOwner* owner = GetOwnerEdit()) owner->SetPopupClientBounds(GetViewInfo()->ClientRect);
  UpdateWindowRegion();
  Invalidate();
}

// Renews only the window's shape. SizeTo and EndSizing call Relayout after SetBounds for the rest.
void TcxCustomEditPopupWindow::Resize() {
  TcxCustomPopupWindow::Resize();
  UpdateWindowRegion();
}

void TcxCustomEditPopupWindow::SendCharToFocused(char AChar) {
  // The cast to Byte keeps a character above 127 from being sign-extended into a huge WParam.
  if (HWND focus = GetFocus()) SendMessage(focus, WM_CHAR, static_cast<Byte>(AChar), 0);
}

void TcxCustomEditPopupWindow::SetCloseButtonState(int AState) {
  TcxCustomEditPopupWindowViewInfo* vi = GetViewInfo();
  if (vi->CloseButtonState == AState) return;
  vi->CloseButtonState = AState;
  // The theme state is otherwise set in Calculate, which does not run for a mere change of state.
  vi->CloseButtonThemeState = std::clamp(AState, 1, 3);
  if (HandleAllocated()) {
    // Only the button's rectangle is repainted, without erasing, as a hover needs no more.
    RECT r = vi->CloseButtonRect;
    InvalidateRect(Handle(), &r, FALSE);
  }
}

// DrawFocusRect inverts pixels, so a second call with the same rectangle erases the first. Every
// call that shows the outline therefore needs one that takes it away. R is in screen coordinates,
// and the shadow band is left out.
void TcxCustomEditPopupWindow::DrawOutline(const TRect& R) {
  HDC dc = GetDC(nullptr);
  const int thickness = std::max(2, GetViewInfo()->BorderWidth());
  TRect r = R;
  if (shadow_) {
    r.Right -= kPopupShadow;
    r.Bottom -= kPopupShadow;
  }
  for (int i = 0; i < thickness; ++i) {
    RECT frame = r;
    DrawFocusRect(dc, &frame);
    InflateRect(r, -1, -1);
  }
  ReleaseDC(nullptr, dc);
}

void TcxCustomEditPopupWindow::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TcxCustomPopupWindow::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  TcxCustomEditPopupWindowViewInfo* vi = GetViewInfo();
  const TPoint p(X, Y);
  // The button is checked before the sizing zones. The capture makes sure the release arrives here
  // even when the pointer has left the window.
  if (PtInRect(vi->CloseButtonRect, p)) {
    if (vi->CloseButtonState != cxpcbPressed) SetCloseButtonState(cxpcbPressed);
    SetCapture(Handle());
    return;
  }
  int horz = 0, vert = 0;
  if (!vi->HitTestSizing(p, horz, vert) || (horz == 0 && vert == 0)) return;
  SetCapture(Handle());
  // A fresh state, so nothing from an earlier drag remains.
  g_popupSizing = TcxPopupSizingState{};
  g_popupSizing.Sizing = true;
  g_popupSizing.Popup = this;
  g_popupSizing.Horz = horz;
  g_popupSizing.Vert = vert;
  // In a window 200 wide, a press at X = 197 on the right edge stores 3: the edge stays 3 pixels
  // right of the pointer.
  g_popupSizing.Grab = TPoint(horz < 0 ? X : Width() - X, vert < 0 ? Y : Height() - Y);
  g_popupSizing.Final = BoundsRect();
  Screen->SetCursor(PopupSizingCursor(horz, vert));
  if (!liveSizing_) {
    g_popupSizing.Outline = BoundsRect();
    DrawOutline(g_popupSizing.Outline);
    g_popupSizing.OutlineShown = true;
  }
}

void TcxCustomEditPopupWindow::SizeTo(const TPoint& AScreen) {
  TcxCustomEditPopupWindowViewInfo* vi = GetViewInfo();
  const TRect current = g_popupSizing.Final;
  int width = current.Width(), height = current.Height();
  // The wanted size follows from the pointer and the edge that stays put: with Left at 100, a grab
  // of 3 and the pointer at 347 the width becomes 250. An axis with direction 0 keeps its size.
  if (g_popupSizing.Horz > 0) width = AScreen.X + g_popupSizing.Grab.X - current.Left;
  if (g_popupSizing.Horz < 0) width = current.Right - (AScreen.X - g_popupSizing.Grab.X);
  if (g_popupSizing.Vert > 0) height = AScreen.Y + g_popupSizing.Grab.Y - current.Top;
  if (g_popupSizing.Vert < 0) height = current.Bottom - (AScreen.Y - g_popupSizing.Grab.Y);
  // The edges on the editor's side never move.
  if (!CanResize(width, height)) return;
  if (width == current.Width() && height == current.Height()) return;
  TRect r = current;
  // Any size change, including one made by CanResize, goes to the side of the grip corner, away
  // from the editor.
  if (vi->IsRightCorner()) r.Right = r.Left + width;
  else r.Left = r.Right - width;
  if (vi->IsBottomCorner()) r.Bottom = r.Top + height;
  else r.Top = r.Bottom - height;
  const TRect editor = OwnerScreenBounds();
  const TRect work = GetDesktopWorkArea(editor.TopLeft());
  // It keeps overlapping the editor and stays on the work area.
  if (!vi->IsRightCorner()) r.Left = std::min(r.Left, editor.Right - 1);
  else r.Right = std::max(r.Right, editor.Left + 1);
  // The work area is applied last, so it wins over the overlap with the editor.
  r.Left = std::max(r.Left, work.Left);
  r.Top = std::max(r.Top, work.Top);
  r.Right = std::min(r.Right, work.Right);
  r.Bottom = std::min(r.Bottom, work.Bottom);
  if (r == current) return;
  g_popupSizing.Final = r;
  // Told only once the bounds have really changed, so a mere click on the frame does not count as
  // sizing.
  if (IcxEditPopupWindowOwner* owner = GetOwnerEdit()) owner->PopupSizedByUser();
  if (liveSizing_) {
    SetBounds(r.Left, r.Top, r.Width(), r.Height());
    Relayout();
  } else {
    // The old outline must be erased with its own rectangle before the new one replaces it.
    DrawOutline(g_popupSizing.Outline);
    g_popupSizing.Outline = r;
    DrawOutline(r);
  }
}

void TcxCustomEditPopupWindow::MouseMove(TShiftState Shift, int X, int Y) {
  TcxCustomPopupWindow::MouseMove(Shift, X, Y);
  TcxCustomEditPopupWindowViewInfo* vi = GetViewInfo();
  const TPoint p(X, Y);
  // During a drag the moves only size; hover effects and the cursor choice wait until it ends.
  if (g_popupSizing.Sizing && g_popupSizing.Popup == this) {
    SizeTo(ClientToScreen(p));
    return;
  }
  const bool overClose = PtInRect(vi->CloseButtonRect, p);
  // A pressed button that holds the capture keeps its state while the pointer wanders off, so that
  // MouseUp can still decide between closing and cancelling.
  if (vi->CloseButtonState != cxpcbPressed || GetCapture() != Handle()) {
    if (!overClose && vi->CloseButtonState != cxpcbNormal) SetCloseButtonState(cxpcbNormal);
    else if (overClose && !Shift.Contains(ssLeft)) SetCloseButtonState(cxpcbHot);
  }
  int horz = 0, vert = 0;
  if (vi->HitTestSizing(p, horz, vert) && (horz != 0 || vert != 0)) {
    Screen->SetCursor(PopupSizingCursor(horz, vert));
    // Remembered so that the cursor is reset once on leaving the zone, not on every move.
    g_popupSizing.CursorShown = true;
  } else if (g_popupSizing.CursorShown) {
    Screen->SetCursor(crDefault);
    g_popupSizing.CursorShown = false;
  }
}

void TcxCustomEditPopupWindow::EndSizing() {
  if (!g_popupSizing.Sizing || g_popupSizing.Popup != this) return;
  // The outline is erased before the window moves, while the screen beneath it is still unchanged.
  if (g_popupSizing.OutlineShown) DrawOutline(g_popupSizing.Outline);
  // Taken before the state is cleared, as the bounds are still needed below.
  const TRect r = g_popupSizing.Final;
  const bool live = liveSizing_;
  g_popupSizing = TcxPopupSizingState{};
  // With live sizing SizeTo has already applied each step.
  if (!live && r != BoundsRect()) {
    SetBounds(r.Left, r.Top, r.Width(), r.Height());
    Relayout();
  }
}

void TcxCustomEditPopupWindow::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TcxCustomPopupWindow::MouseUp(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  TcxCustomEditPopupWindowViewInfo* vi = GetViewInfo();
  if (g_popupSizing.Sizing && g_popupSizing.Popup == this) {
    ReleaseCapture();
    EndSizing();
    int horz = 0, vert = 0;
    vi->HitTestSizing(TPoint(X, Y), horz, vert);
    Screen->SetCursor(PopupSizingCursor(horz, vert));
    return;
  }
  if (vi->CloseButtonState != cxpcbPressed) return;
  if (GetCapture() == Handle()) ReleaseCapture();
  // Releasing outside the button cancels the press.
  if (!PtInRect(vi->CloseButtonRect, TPoint(X, Y))) {
    SetCloseButtonState(cxpcbNormal);
    return;
  }
  // A handler may veto by clearing the flag. Closing goes through the owner when there is one, so
  // that the editor carries out its own close-up.
  bool canClose = true;
  if (OnCloseQuery) OnCloseQuery(this, canClose);
  if (canClose) {
    if (IcxEditPopupWindowOwner* owner = GetOwnerEdit()) owner->CloseUp(false);
    else ClosePopup();
  }
  // Still visible means it did not close, and the pointer is still over the button.
  if (Visible()) SetCloseButtonState(cxpcbHot);
}

void TcxCustomEditPopupWindow::DoClosed() {
  g_popupSizing.CursorShown = false;
  // A popup closed in the middle of a drag gives it up: EndSizing then returns at once and the
  // pending bounds are not applied.
  if (g_popupSizing.Popup == this) g_popupSizing.Sizing = false;
  TcxCustomPopupWindow::DoClosed();
}

void TcxCustomEditPopupWindow::DoClosing() {
  TcxCustomPopupWindow::DoClosing();
  if (g_popupSizing.Popup == this && g_popupSizing.OutlineShown) {
    DrawOutline(g_popupSizing.Outline);
    // Cleared after erasing, because drawing it once more in EndSizing would bring the outline
    // back.
    g_popupSizing.OutlineShown = false;
  }
}

void TcxCustomEditPopupWindow::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case CM_SENDCHARTOFOCUSED:
      // A hidden popup drops the character; the message ends here in either case.
      if (Visible()) SendCharToFocused(static_cast<char>(Message.WParam));
      return;
    case CM_MOUSELEAVE:
      TcxCustomPopupWindow::WndProc(Message);
      SetCloseButtonState(cxpcbNormal);
      // During a drag the pointer may leave the window, and the sizing cursor has to stay.
      if (!g_popupSizing.Sizing) Screen->SetCursor(crDefault);
      return;
    default: TcxCustomPopupWindow::WndProc(Message);
  }
}
