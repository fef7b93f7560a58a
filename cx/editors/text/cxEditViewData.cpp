// Button view infos, the editor view info with its change detection, and the view
// data that lays an editor out: state, border, client area and buttons.
#include "cx/base/dxOffice11.h"
#include "cx/base/dxThemeManager.h"
#include "cx/editors/text/cxEdit.h"
#include "cx/editors/text/cxEditUtils.h"
#include "platform/core/owned.h"
#include "platform/win/winuser.h"

#include <climits>

namespace {

// Default popup border styles, standalone by border style and in-place by kind.
constexpr TcxEditPopupBorderStyle kStandalonePopupBorders[] = {epbsFlat,   epbsSingle, epbsSingle, epbsFlat,
                                                               epbsSingle, epbsSingle, epbsSingle};
constexpr TcxEditPopupBorderStyle kInplacePopupBorders[] = {epbsFlat, epbsFrame3D, epbsSingle, epbsSingle};
// Default button styles, standalone by border style and in-place by kind.
constexpr TcxEditButtonStyle kStandaloneButtonStyles[] = {btsSimple, btsHotFlat,   bts3D,      btsFlat,
                                                          bts3D,     btsUltraFlat, btsOffice11};
constexpr TcxEditButtonStyle kInplaceButtonStyles[] = {btsFlat, bts3D, btsUltraFlat, btsOffice11};

bool HoldsMouseButton(TShiftState AShift) {
  return AShift.Contains(ssLeft) || AShift.Contains(ssRight) || AShift.Contains(ssMiddle);
}

}  // namespace

// ---------------------------------------------------------------------------------
// TcxEditButtonViewInfo

void TcxEditButtonViewInfo::Assign(TPersistent* Source) {
  auto* src = dynamic_cast<TcxEditButtonViewInfo*>(Source);
  if (!src) {
    TPersistent::Assign(Source);
    return;
  }
  ThemeStateId = src->ThemeStateId;
  BackgroundColor = src->BackgroundColor;
  Bounds = src->Bounds;
  Rightmost = src->Rightmost;
  NativeStyle = src->NativeStyle;
}

bool TcxEditButtonViewInfo::DrawnDataDiffers(TcxEditButtonViewInfo* APrev) const {
  return Rightmost != APrev->Rightmost || NativeStyle != APrev->NativeStyle ||
         BackgroundColor != APrev->BackgroundColor || ThemeStateId != APrev->ThemeStateId;
}

TcxRegion* TcxEditButtonViewInfo::GetChangedRegion(TcxEditButtonViewInfo* APrevViewInfo) {
  if (!DrawnDataDiffers(APrevViewInfo)) return new TcxRegion;
  return new TcxRegion(Bounds);
}

bool TcxEditButtonViewInfo::InvalidateIfChanged(TWinControl* AControl, TcxEditButtonViewInfo* APrevViewInfo,
                                                const TPoint& AOffset) {
  if (!DrawnDataDiffers(APrevViewInfo)) return false;
  TRect r = Bounds;
  OffsetRect(r, AOffset.X, AOffset.Y);
  InvalidateControlRect(AControl, r, FillsBackground);
  return true;
}

// ---------------------------------------------------------------------------------
// TcxCustomEditViewInfo

TcxCustomEditViewInfo::~TcxCustomEditViewInfo() { SetButtonCount(0); }

void TcxCustomEditViewInfo::SetButtonCount(int ACount) {
  while (ButtonCount() > ACount) {
    ButtonViewInfos.back()->Free();
    ButtonViewInfos.pop_back();
  }
  while (ButtonCount() < ACount)
    ButtonViewInfos.push_back(As<TcxEditButtonViewInfo>(GetButtonViewInfoClass()->NewInstance(nullptr)));
}

void TcxCustomEditViewInfo::DrawContent(TcxCanvas* ACanvas) { DrawEditBackgroundAndBorder(ACanvas, this, true, 0); }

void TcxCustomEditViewInfo::Assign(TObject* Source) {
  TcxContainerViewInfo::Assign(Source);
  auto* src = dynamic_cast<TcxCustomEditViewInfo*>(Source);
  if (!src) return;
  BackgroundColor = src->BackgroundColor;
  BorderColor = src->BorderColor;
  EditBorderStyle = src->EditBorderStyle;
  BorderStyle = src->BorderStyle;
  CurrentState = src->CurrentState;
  NativeStyle = src->NativeStyle;
  ThemeStateId = src->ThemeStateId;
  SetButtonCount(src->ButtonCount());
  for (int i = 0; i < ButtonCount(); ++i) ButtonViewInfos[i]->Assign(src->ButtonViewInfos[i]);
  PressedButtonIndex = src->PressedButtonIndex;
  HotButtonIndex = src->HotButtonIndex;
}

void TcxCustomEditViewInfo::MoveRects(int DX, int DY) {
  TcxContainerViewInfo::MoveRects(DX, DY);
  OffsetRect(InnerEditBounds, DX, DY);
  OffsetRect(ShadowBounds, DX, DY);
  for (TcxEditButtonViewInfo* b : ButtonViewInfos) {
    OffsetRect(b->Bounds, DX, DY);
    OffsetRect(b->VisibleBounds, DX, DY);
  }
}

TcxRegion* TcxCustomEditViewInfo::GetChangedRegion(TcxContainerViewInfo* AViewInfo) {
  auto* prev = dynamic_cast<TcxCustomEditViewInfo*>(AViewInfo);
  const bool hasBorder = EditBorderStyle != ebsNone;
  if (!prev || (hasBorder && BorderColor != prev->BorderColor) || EditBorderStyle != prev->EditBorderStyle ||
      ButtonCount() != prev->ButtonCount() || NativeStyle != prev->NativeStyle)
    return new TcxRegion(Bounds);
  auto* result = new TcxRegion;
  for (int i = 0; i < ButtonCount(); ++i)
    UniteRegions(result, TOwned<TcxRegion>(ButtonViewInfos[i]->GetChangedRegion(prev->ButtonViewInfos[i])).get());
  return result;
}

bool TcxCustomEditViewInfo::IsAnyButtonHot() {
  for (TcxEditButtonViewInfo* b : ButtonViewInfos)
    if (b->State == ebsSelected) return true;
  return false;
}

bool TcxCustomEditViewInfo::IsAnyButtonPressed() {
  for (TcxEditButtonViewInfo* b : ButtonViewInfos)
    if (b->State == ebsPressed) return true;
  return false;
}

bool TcxCustomEditViewInfo::HasButtonAt(const TPoint& P) {
  const TPoint q{P.X - Left, P.Y - Top};
  for (TcxEditButtonViewInfo* b : ButtonViewInfos)
    if (PtInRect(b->Bounds, q)) return true;
  return false;
}

int TcxCustomEditViewInfo::GetHitInfo(const TPoint& P, TObject*& AHitObject) {
  AHitObject = nullptr;
  return GetPartHitInfo(P);
}

bool TcxCustomEditViewInfo::NeedShowHint(TcxCanvas* /*ACanvas*/, const TPoint& /*P*/, TRect& /*ATextRect*/,
                                         bool& AIsMultiLine, AnsiString& AText, int /*AMaxLineCount*/) {
  AIsMultiLine = false;
  AText.clear();
  return false;
}

void TcxCustomEditViewInfo::DrawButton(TcxCanvas* ACanvas, int AButtonVisibleIndex) {
  DrawEditButton(ACanvas, this, AButtonVisibleIndex);
}

void TcxCustomEditViewInfo::DrawNativeButton(TcxCanvas* ACanvas, int AButtonVisibleIndex, const TRect& R,
                                             bool /*AFlag*/) {
  DrawThemedEditButton(ACanvas, this, AButtonVisibleIndex, R, ButtonViewInfos[AButtonVisibleIndex]->Style);
}

void TcxCustomEditViewInfo::DrawButtonContent(TcxCanvas* ACanvas, int AButtonVisibleIndex, int /*AFlags*/,
                                              const TRect& R) {
  DrawEditButtonContent(ACanvas, this, AButtonVisibleIndex, clBtnFace, clBtnText, R);
}

bool TcxCustomEditViewInfo::InvalidateChanges(TWinControl* AControl, TcxCustomEditViewInfo* APrevViewInfo,
                                              const TRect* AInnerRect) {
  if (!AControl || !AControl->HandleAllocated()) return false;
  HWND window = AControl->Handle();
  TRect bounds = Bounds;
  OffsetRect(bounds, Left, Top);
  TRect inner;
  if (AInnerRect) IntersectRect(inner, *AInnerRect, ClientRect);
  OffsetRect(inner, Left, Top);
  if (!APrevViewInfo) {
    InvalidateRectAroundInner(window, bounds, inner, false);
    return true;
  }
  bool result = false;
  const bool stateDiffers = DrawsTextContent() && CurrentState != APrevViewInfo->CurrentState;
  if (ThemeStateId != APrevViewInfo->ThemeStateId || BackgroundColor != APrevViewInfo->BackgroundColor ||
      stateDiffers || ButtonCount() != APrevViewInfo->ButtonCount()) {
    InvalidateRectAroundInner(window, bounds, inner, false);
    result = true;
  } else if ((EditBorderStyle != ebsNone && BorderColor != APrevViewInfo->BorderColor) ||
             EditBorderStyle != APrevViewInfo->EditBorderStyle) {
    TRect border = BorderBounds;
    OffsetRect(border, Left, Top);
    InvalidateRectAroundInner(window, bounds, border, false);
    result = true;
  }
  if (ButtonCount() == APrevViewInfo->ButtonCount())
    for (int i = 0; i < ButtonCount(); ++i)
      if (ButtonViewInfos[i]->InvalidateIfChanged(AControl, APrevViewInfo->ButtonViewInfos[i], TPoint{Left, Top}))
        result = true;
  return result;
}

// ---------------------------------------------------------------------------------
// TcxCustomEditViewData

TcxCustomEditViewData::TcxCustomEditViewData(TcxCustomEditProperties* AProperties, TcxCustomEditStyle* AStyle,
                                             bool AInPlace)
    : InPlace(AInPlace), Properties(AProperties), Style(AStyle) {}

bool TcxCustomEditViewData::IsNativeStyle(TcxLookAndFeel* ALookAndFeel) {
  return ALookAndFeel && IsThemeAvailable(ALookAndFeel->NativeStyle(), tokEdit);
}

void TcxCustomEditViewData::InitFromProperties() {
  VisibleButtonCount = Properties->Buttons()->VisibleCount();
  DrawsFromValue = !Properties->HasTextualValue(false);
  TcxEditAlignment* alignment = Properties->Alignment();
  AlignHorz = alignment->Horz();
  AlignVert = alignment->Vert();
  NativeStyle = Style && Style->LookAndFeel() && IsThemeAvailable(Style->LookAndFeel()->NativeStyle(), tokEdit);
}

void TcxCustomEditViewData::ResetState() {
  ContentMargins = TRect();
  Enabled = true;
}

TcxEditBorderStyle TcxCustomEditViewData::GetVisibleBorderStyle() {
  if (InPlace) return ebsNone;
  if (NativeStyle) {
    auto* normal = Edit ? static_cast<TcxCustomEditStyle*>(Edit->GetStyle()) : Style;
    return normal->BorderStyle();
  }
  TcxEditBorderStyle b = Style->BorderStyle();
  if (b == ebsUltraFlat || b == ebsOffice11) b = ebsSingle;
  return b;
}

TColor TcxCustomEditViewData::GetVisibleBorderColor() {
  const TcxEditBorderStyle b = Style->BorderStyle();
  if (b != ebsUltraFlat && b != ebsOffice11) return Style->BorderColor();
  if (CurrentState.Contains(cstFocused) || (CurrentState.Contains(cstHot) && Style->HotTrack()) ||
      (IsDesigning && Enabled))
    return b == ebsOffice11 ? Office11HighlightBorderColor : clHighlight;
  return clBtnShadow;
}

int TcxCustomEditViewData::HotState() const {
  if (IsDesigning || InPlace || !Style->HotTrack()) return 0;
  return Selected ? 2 : 1;
}

void TcxCustomEditViewData::CalculateState(const TRect& ABounds, const TPoint& P, Byte /*AButton*/,
                                           TShiftState AShift) {
  if (!Enabled) CurrentState = {cstDisabled};
  else if (IsDesigning) CurrentState = {cstNormal};
  else CurrentState = {Focused ? cstFocused : cstNormal};
  if (!CurrentState.Contains(cstDisabled)) {
    TRect content;
    if (Edit) Edit->GetContentBounds(content);
    else {
      content = ABounds;
      DeflateRectByMargins(content, ContentMargins);
    }
    const bool captured = Edit && Edit->HandleAllocated() && GetCapture() == Edit->Handle();
    if ((PtInRect(content, P) && !HoldsMouseButton(AShift)) || captured) CurrentState.Include(cstHot);
  }
  Selected = CurrentState.Contains(cstFocused) || CurrentState.Contains(cstHot);
}

void TcxCustomEditViewData::Calculate(TcxCanvas* ACanvas, const TRect& ABounds, const TPoint& P, Byte AButton,
                                      TShiftState AShift, TcxCustomEditViewInfo* AViewInfo, bool AIsMouseEvent) {
  // 1. State and border.
  auto stateAndBorder = [&] {
    CalculateState(ABounds, P, AButton, AShift);
    if (Edit) {
      AViewInfo->CurrentState = CurrentState;
      Style = static_cast<TcxCustomEditStyle*>(Edit->GetStateStyle());
    }
    AViewInfo->EditBorderStyle = GetVisibleBorderStyle();
  };
  const int previousWidth = GetContainerBorderWidth(static_cast<TcxContainerBorderStyle>(AViewInfo->EditBorderStyle));
  stateAndBorder();
  if (!InPlace && !NativeStyle &&
      GetContainerBorderWidth(static_cast<TcxContainerBorderStyle>(AViewInfo->EditBorderStyle)) < previousWidth)
    stateAndBorder();
  AViewInfo->CurrentState = CurrentState;
  AViewInfo->BorderStyle = static_cast<TcxContainerBorderStyle>(AViewInfo->EditBorderStyle);
  AViewInfo->PropertiesRef = Properties;
  AViewInfo->HotTrackLevel = static_cast<Byte>(HotState());
  // 2. Buttons only.
  if (InPlace) ButtonsOnlyMode = ABounds.Right != INT_MAX && Properties->ButtonsViewStyle() != 0;
  else ButtonsOnlyMode = Properties->ButtonsViewStyle() == 1;
  // 3. Bounds and what the view info takes over.
  Bounds = ABounds;
  AViewInfo->Bounds = ABounds;
  AViewInfo->Enabled = Enabled;
  AViewInfo->Focused = Focused;
  AViewInfo->Edit = Edit;
  AViewInfo->FillsBackground = Edit && Edit->IsBackgroundErased();
  AViewInfo->InnerEditPresent = Edit && Edit->InnerControl() && Edit->InnerControl()->Visible();
  AViewInfo->InPlace = InPlace;
  AViewInfo->SelectedLook = SelectedLook;
  AViewInfo->ContentFlags = (InPlace ? cfInplace : 0) | (IsDesigning ? cfDesigning : 0) | (Selected ? cfSelected : 0) |
                            (Supports<IcxContainerInnerControl>(InnerEditObject) ? cfContainerInnerControl : 0);
  AViewInfo->Edges = Style->Edges();
  AViewInfo->Font = Style->DirectAccessMode() ? Style->Font() : Style->GetResolvedFont();
  AViewInfo->Shadow = !InPlace && HasShadow();
  AViewInfo->ViewWindowHandle = ViewWindowHandle;
  // 4. Client rectangle and buttons.
  CalculateEditClientRect(this, AViewInfo);
  CalculateButtons(ACanvas, AViewInfo, P, AButton, AShift, AIsMouseEvent);
  TRect extent;
  GetEditClientExtent(ACanvas, AViewInfo, extent);
  AViewInfo->ClientRect = ABounds;
  DeflateRectByMargins(AViewInfo->ClientRect, extent);
  AViewInfo->InnerEditBounds =
      Edit && Edit->InnerControl() ? Edit->InnerControl()->BoundsRect() : AViewInfo->ClientRect;
  // 5. The popup's border.
  const TcxEditPopupBorderStyle popup = Style->PopupBorderStyle();
  if (popup != epbsDefault) AViewInfo->PopupBorderStyle = popup;
  else if (InPlace) AViewInfo->PopupBorderStyle = kInplacePopupBorders[Style->LookAndFeel()->Kind()];
  else AViewInfo->PopupBorderStyle = kStandalonePopupBorders[Style->BorderStyle()];
}

void TcxCustomEditViewData::GetClientExtent(TRect& AExtent) { AExtent = ::GetClientExtent(this); }

void TcxCustomEditViewData::GetNativeClientExtent(TcxCanvas* ACanvas, TRect& AExtent) {
  AExtent = ::GetNativeClientExtent(this, ACanvas);
}

bool TcxCustomEditViewData::HasShadow() { return Style->Shadow() && !NativeStyle; }

void TcxCustomEditViewData::GetEditClientExtent(TcxCanvas* ACanvas, TcxCustomEditViewInfo* AViewInfo, TRect& AExtent) {
  GetClientExtent(AExtent);
  if (ButtonsOnlyMode && AViewInfo->ButtonCount() > 0) {
    TRect native;
    GetNativeClientExtent(ACanvas, native);
    AExtent.Left = native.Left;
    AExtent.Right = native.Right;
  }
  if (HorzScrollBarRef && HorzScrollBarRef->Visible()) AExtent.Bottom += HorzScrollBarRef->Height();
  if (VertScrollBarRef && VertScrollBarRef->Visible()) AExtent.Right += VertScrollBarRef->Width();
  for (TcxEditButtonViewInfo* b : AViewInfo->ButtonViewInfos) {
    if (b->LeftAlignment) AExtent.Left = std::max(AExtent.Left, b->VisibleBounds.Right - Bounds.Left);
    else AExtent.Right = std::max(AExtent.Right, Bounds.Right - b->VisibleBounds.Left);
  }
}

void TcxCustomEditViewData::CalculateNativeBackgroundPart(TcxEditButtonViewInfo* AButtonViewInfo) {
  AButtonViewInfo->PartiallyTransparent = false;
  // The theme state follows the button state in every look: the change detection goes
  // by it, so a classic button's press is redrawn and its release clicks.
  static constexpr int states[] = {4, 1, 3, 2};
  AButtonViewInfo->ThemeStateId = states[AButtonViewInfo->State];
  if (!AButtonViewInfo->NativeStyle) {
    AButtonViewInfo->ThemePartId = 0;
    return;
  }
  AButtonViewInfo->ThemePartId = 1;
  HTHEME theme = GetThemeHandle(AButtonViewInfo->ComboBoxStyle ? tokComboBox : tokButton);
  AButtonViewInfo->PartiallyTransparent =
      theme &&
      ThemeIsBackgroundPartiallyTransparent(theme, AButtonViewInfo->ThemePartId, AButtonViewInfo->ThemeStateId);
}

void TcxCustomEditViewData::CalculateButtonViewInfo(TcxCanvas* ACanvas, TcxCustomEditViewInfo* AViewInfo, TRect& R,
                                                    int AButtonVisibleIndex, int AButtonIndex) {
  TcxEditButton* button = Properties->Buttons()->Items(AButtonIndex);
  TcxEditButtonViewInfo* b = AViewInfo->ButtonViewInfos[AButtonVisibleIndex];
  b->ButtonIndex = AButtonIndex;
  b->Kind = button->Kind();
  if (b->Kind == bkText) {
    b->Caption = button->Caption();
    b->ShownCaption = button->ShownCaption();
    b->TextColor = button->TextColor();
  }
  b->Default = button->Default();
  b->Glyph = button->HasGlyph() ? button->Glyph() : nullptr;
  b->FillsBackground = AViewInfo->FillsBackground;
  b->InPlace = InPlace;
  b->LeftAlignment = button->LeftAlignment();
  b->NativeStyle = NativeStyle;
  b->Stretchable = button->Stretchable();
  b->Width = button->Width();
  b->BackgroundColor = AViewInfo->BackgroundColor;
  b->Style = GetButtonStyle();
  b->ComboBoxStyle = VisibleButtonCount == 1 && button->Kind() == bkDown;
  const TcxEditButtonTransparency transparency = Style->ButtonTransparency();
  b->Transparent = transparency == ebtAlways || (transparency == ebtInactive && !Selected);
  CalculateButtonBounds(ACanvas, AViewInfo, R, AButtonVisibleIndex);
}

TcxEditButtonStyle TcxCustomEditViewData::GetButtonStyle() {
  const TcxEditButtonStyle style = Style->ButtonStyle();
  if (style != btsDefault) return style;
  return InPlace ? kInplaceButtonStyles[Style->LookAndFeel()->Kind()] : kStandaloneButtonStyles[Style->BorderStyle()];
}

void TcxCustomEditViewData::CalculateButtonBounds(TcxCanvas* ACanvas, TcxCustomEditViewInfo* AViewInfo, TRect& R,
                                                  int AButtonVisibleIndex) {
  TcxEditButtonViewInfo* b = AViewInfo->ButtonViewInfos[AButtonVisibleIndex];
  if (IsRectEmpty(R)) {
    b->Bounds = TRect();
    b->VisibleBounds = TRect();
    return;
  }
  const int width = GetEditButtonWidth(ACanvas, b, AViewInfo->Font);
  const int visible = std::min(width, R.Width());
  if (b->LeftAlignment) {
    b->Bounds = TRect(R.Left, R.Top, R.Left + width, R.Bottom);
    b->VisibleBounds = TRect(R.Left, R.Top, R.Left + visible, R.Bottom);
    R.Left += visible;
    if (LeftSideRightmostButtonIndex < 0) LeftSideRightmostButtonIndex = AButtonVisibleIndex;
    LeftSideLeftmostButtonIndex = AButtonVisibleIndex;
  } else {
    b->Bounds = TRect(R.Right - width, R.Top, R.Right, R.Bottom);
    b->VisibleBounds = TRect(R.Right - visible, R.Top, R.Right, R.Bottom);
    R.Right -= visible;
    if (RightSideRightmostButtonIndex < 0) RightSideRightmostButtonIndex = AButtonVisibleIndex;
    RightSideLeftmostButtonIndex = AButtonVisibleIndex;
  }
}

void TcxCustomEditViewData::CalculateButtons(TcxCanvas* ACanvas, TcxCustomEditViewInfo* AViewInfo, const TPoint& P,
                                             Byte /*AButton*/, TShiftState AShift, bool AIsMouseEvent) {
  // 1. No buttons at all.
  const TcxEditButtonTransparency transparency = Style->ButtonTransparency();
  if (VisibleButtonCount == 0 || (transparency == ebtHideInactive && !CurrentState.Contains(cstFocused)) ||
      (transparency == ebtHideUnselected && !CurrentState.Contains(cstFocused) && !CurrentState.Contains(cstHot))) {
    AViewInfo->SetButtonCount(0);
    AViewInfo->PressedButtonIndex = -1;
    AViewInfo->HotButtonIndex = -1;
    return;
  }
  // 2. Fresh indexes; the pressed one survives only for a mouse event.
  AViewInfo->SetButtonCount(VisibleButtonCount);
  AViewInfo->ButtonHeldDown = false;
  const int previousPressed = AIsMouseEvent ? AViewInfo->PressedButtonIndex : -1;
  AViewInfo->PressedButtonIndex = -1;
  AViewInfo->HotButtonIndex = -1;
  LeftSideLeftmostButtonIndex = LeftSideRightmostButtonIndex = -1;
  RightSideLeftmostButtonIndex = RightSideRightmostButtonIndex = -1;
  // 4. Layout from the last button to the first.
  TRect r = Bounds;
  TRect native;
  GetNativeClientExtent(ACanvas, native);
  DeflateRectByMargins(r, native);
  const TRect area = r;
  bool fontSet = false;
  int visibleIndex = VisibleButtonCount - 1;
  for (int i = Properties->Buttons()->Count() - 1; i >= 0 && visibleIndex >= 0; --i) {
    TcxEditButton* button = Properties->Buttons()->Items(i);
    if (!button->Visible()) continue;
    if (button->Kind() == bkText && !fontSet) {
      ACanvas->SetFont(Style->GetResolvedFont());
      fontSet = true;
    }
    CalculateButtonViewInfo(ACanvas, AViewInfo, r, visibleIndex, i);
    --visibleIndex;
  }
  // 5. Buttons only: the space left goes to the stretchable buttons.
  if (ButtonsOnlyMode && r.Width() > 0) {
    std::vector<TcxEditButtonViewInfo*> growing;
    for (TcxEditButtonViewInfo* b : AViewInfo->ButtonViewInfos)
      if (b->Stretchable) growing.push_back(b);
    if (growing.empty()) growing = AViewInfo->ButtonViewInfos;
    int total = 0;
    for (TcxEditButtonViewInfo* b : growing) total += b->Bounds.Width();
    const int extra = r.Width();
    int given = 0;
    for (size_t k = 0; k < growing.size(); ++k) {
      TcxEditButtonViewInfo* b = growing[k];
      const int share = k + 1 == growing.size() ? extra - given
                                                : (total > 0 ? extra * b->Bounds.Width() / total
                                                             : extra / static_cast<int>(growing.size()));
      given += share;
      if (share <= 0) continue;
      // The button grows towards the middle; the buttons beyond it on its side move.
      for (TcxEditButtonViewInfo* o : AViewInfo->ButtonViewInfos) {
        if (o == b || o->LeftAlignment != b->LeftAlignment) continue;
        const bool beyond = b->LeftAlignment ? o->Bounds.Left >= b->Bounds.Right : o->Bounds.Right <= b->Bounds.Left;
        if (!beyond) continue;
        const int d = b->LeftAlignment ? share : -share;
        OffsetRect(o->Bounds, d, 0);
        OffsetRect(o->VisibleBounds, d, 0);
      }
      if (b->LeftAlignment) {
        b->Bounds.Right += share;
        b->VisibleBounds.Right += share;
      } else {
        b->Bounds.Left -= share;
        b->VisibleBounds.Left -= share;
      }
    }
  }
  // 6. States.
  const bool leftClick = AShift == TShiftState{ssLeft} || AShift == TShiftState{ssLeft, ssDouble};
  const bool captured = Edit && Edit->HandleAllocated() && GetCapture() == Edit->Handle();
  for (int i = 0; i < AViewInfo->ButtonCount(); ++i) {
    TcxEditButtonViewInfo* b = AViewInfo->ButtonViewInfos[i];
    TcxEditButton* button = Properties->Buttons()->Items(b->ButtonIndex);
    if (!Enabled || !button->Enabled()) {
      b->State = ebsDisabled;
    } else {
      const bool byEdit = IsButtonPressedByEdit(AViewInfo, i);
      const bool over = !IsDesigning && PtInRect(b->VisibleBounds, P);
      const bool tracked = Edit && Edit->CapturedButtonIndex() == i && AShift.Contains(ssLeft);
      if (byEdit || over) {
        // A press stays only while the left button is held; released over the button it
        // turns hot, which clicks it.
        const bool pressed = byEdit || (leftClick && over && CanHotTrackButton(AViewInfo, i)) ||
                             (AShift.Contains(ssLeft) && previousPressed == i) || tracked;
        if (pressed) {
          b->State = ebsPressed;
          AViewInfo->PressedButtonIndex = i;
          AViewInfo->ButtonHeldDown = true;
        } else if (!HoldsMouseButton(AShift) && !captured) {
          b->State = ebsSelected;
          AViewInfo->HotButtonIndex = i;
        } else {
          b->State = ebsNormal;
        }
      } else if (tracked) {
        b->State = ebsNormal;
        AViewInfo->ButtonHeldDown = true;
      } else {
        b->State = ebsNormal;
      }
    }
    CalculateNativeBackgroundPart(b);
  }
  // 7. The outermost buttons on each side and the innermost ones next to the text.
  const bool bothSides = LeftSideLeftmostButtonIndex >= 0 && RightSideRightmostButtonIndex >= 0;
  auto button = [&](int i) { return i >= 0 ? AViewInfo->ButtonViewInfos[i] : nullptr; };
  if (auto* b = button(LeftSideLeftmostButtonIndex)) b->Leftmost = true;
  if (auto* b = button(RightSideRightmostButtonIndex)) b->Rightmost = true;
  if (!(ButtonsOnlyMode && bothSides)) {
    if (auto* b = button(LeftSideRightmostButtonIndex)) {
      b->Rightmost = true;
      if (b->Style == btsHotFlat && !ButtonsOnlyMode && !IsRectEmpty(b->Bounds) && !NativeStyle) {
        ++b->Bounds.Right;
        if (RightSideLeftmostButtonIndex < 0 && b->VisibleBounds.Right < area.Right) ++b->VisibleBounds.Right;
      }
    }
    if (auto* b = button(RightSideLeftmostButtonIndex)) {
      b->Leftmost = true;
      if (b->Style == btsHotFlat && !ButtonsOnlyMode && !IsRectEmpty(b->Bounds) && !NativeStyle) {
        --b->Bounds.Left;
        if (LeftSideRightmostButtonIndex < 0 && b->VisibleBounds.Left > area.Left) --b->VisibleBounds.Left;
      }
    }
  }
  if (ButtonsOnlyMode)
    for (TcxEditButtonViewInfo* b : AViewInfo->ButtonViewInfos) b->LeftAlignment = false;
}

void TcxCustomEditViewData::GetEditFrameSize(TcxCanvas* ACanvas, TSize& ASize, TcxCustomEditViewInfo* AViewInfo,
                                             int& AExtraHeight) {
  ASize = TSize{AViewInfo->Bounds.Width() - AViewInfo->ClientRect.Width(),
                AViewInfo->Bounds.Height() - AViewInfo->ClientRect.Height()};
  AExtraHeight = 0;
  if (!InPlace && !(Edit && Edit->AutoSize())) return;
  int buttonHeight = 0;
  for (int i = 0; i < Properties->Buttons()->Count(); ++i) {
    TcxEditButton* button = Properties->Buttons()->Items(i);
    if (!button->Visible()) continue;
    if (button->Kind() == bkGlyph && button->HasGlyph() && IsBitmapUsable(button->Glyph()))
      buttonHeight = std::max(buttonHeight, button->Glyph()->Height());
    else if (button->Kind() == bkText && HeightFromContent) {
      ACanvas->SetFont(Style->GetResolvedFont());
      buttonHeight = std::max(buttonHeight, ACanvas->GetTextHeight(button->ShownCaption()));
    }
  }
  if (buttonHeight == 0) return;
  TRect native;
  GetNativeClientExtent(ACanvas, native);
  buttonHeight += native.Top + native.Bottom + GetEditButtonFrameHeightExtent(this);
  AExtraHeight = std::max(0, buttonHeight - ASize.cy);
}

TSize TcxCustomEditViewData::GetTextSize(TcxCanvas* ACanvas, const Variant& AEditValue) {
  if (ButtonsOnlyMode) {
    ACanvas->SetFont(Style->GetResolvedFont());
    return TSize{0, ACanvas->GetTextHeight("Zg") + GetEditButtonMetrics(this).cy};
  }
  TSize size{0, 0};
  GetEditContentSize(ACanvas, AEditValue, size);
  return size;
}

TSize TcxCustomEditViewData::GetEditSize(TcxCanvas* ACanvas, const Variant& AEditValue, const TSize& AConstraint,
                                         TcxCustomEditViewInfo* AViewInfo) {
  TSize size = AConstraint;
  CalculateEditSizeByViewData(this, ACanvas, AEditValue, size, AViewInfo, TSize{0, 0});
  return size;
}

void TcxCustomEditViewData::DoGetDisplayText(const Variant& AEditValue, AnsiString& AText) {
  EditValueToDisplayText(AEditValue, AText);
  if (OnGetDisplayText) OnGetDisplayText(this, AText);
}

void CalculateEditSizeByViewData(TcxCustomEditViewData* AViewData, TcxCanvas* ACanvas, const Variant& AEditValue,
                                 TSize& ASize, TcxCustomEditViewInfo* AViewInfo, const TSize& AMinContentSize) {
  TOwned<TcxCustomEditViewInfo> own;
  TcxCustomEditViewInfo* vi = AViewInfo;
  if (!vi) {
    // Cell painting has no view info of its own: one laid out in the requested size.
    own.reset(As<TcxCustomEditViewInfo>(AViewData->Properties->GetViewInfoClass()->NewInstance(nullptr)));
    vi = own.get();
    const TRect bounds(0, 0, ASize.cx > 0 ? ASize.cx : INT_MAX / 2, ASize.cy > 0 ? ASize.cy : INT_MAX / 2);
    AViewData->Calculate(ACanvas, bounds, TPoint{-1, -1}, 0, TShiftState(), vi, false);
  }
  TSize frame;
  int extra = 0;
  AViewData->GetEditFrameSize(ACanvas, frame, vi, extra);
  TSize content = AViewData->GetTextSize(ACanvas, AEditValue);
  MaxSize(content, AMinContentSize);
  if (!(ASize.cx > 0 && ASize.cx < frame.cx)) ASize.cx = frame.cx + content.cx;
  // A button taller than the text makes the editor as tall as the button.
  ASize.cy = frame.cy + std::max(content.cy, extra);
}
