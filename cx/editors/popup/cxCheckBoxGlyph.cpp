// The check glyph painter shared by every check box of the library.
#include "cx/base/cxLookAndFeelPainters.h"
#include "cx/base/dxThemeManager.h"
#include "cx/base/dxUxTheme.h"
#include "cx/editors/popup/cxCheckBox.h"
#include "cx/editors/text/cxEditPaintUtils.h"
#include "cx/editors/text/cxEditUtils.h"
#include "platform/gdi/gdi.h"
#include "platform/uxtheme/vssym32.h"

#include <algorithm>

// Cell size used until InitCheckBoxMetrics reads the system's own. CheckMarkMask stays null if
// that fails, and the ultra flat and Office 11 styles then draw no mark.
int ClassicCheckBoxWidth = 13;
int ClassicCheckBoxHeight = 13;
TBitmap* CheckMarkMask = nullptr;

namespace {

// The brush where the mask is black, the destination where it is white.
constexpr DWORD ROP_PSDPxax = 0x00B8074A;

// Finds the check mark by comparing two neighbouring cells: a pixel that differs belongs to the
// mark and turns black. With a width of 13, pixel (4, 5) is compared with (17, 5). The cell sizes
// must already be those of ASystemBitmap. A repeated call replaces the earlier mask.
void BuildCheckMarkMask(HBITMAP ASystemBitmap) {
  FreeAndNil(CheckMarkMask);
  CheckMarkMask = new TBitmap;
  CheckMarkMask->SetPixelFormat(pf32bit);
  CheckMarkMask->SetSize(ClassicCheckBoxWidth, ClassicCheckBoxHeight);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, ASystemBitmap);
  TCanvas* mask = CheckMarkMask->Canvas();
  for (int y = 0; y < ClassicCheckBoxHeight; ++y)
    for (int x = 0; x < ClassicCheckBoxWidth; ++x) {
      // The unchecked cell against the checked one beside it.
      const bool same = GetPixel(dc, x, y) == GetPixel(dc, x + ClassicCheckBoxWidth, y);
      mask->SetPixels(x, y, same ? clWhite : clBlack);
    }
  // The bitmap has to leave the context before InitCheckBoxMetrics deletes it.
  SelectObject(dc, old);
  DeleteDC(dc);
}

// Only the hot and pressed faces come from a painter class; the other states use system colors,
// and a grayed state changes the normal face only with nssInactive.
TColor UltraFlatFaceColor(TcxCheckBoxState AState, TcxCheckButtonState AButtonState, bool AOffice11,
                          TcxCheckBoxNullValueShowingStyle ANullStyle) {
  switch (AButtonState) {
    case ecsHot:
    case ecsPressed: {
      TcxCustomLookAndFeelPainterClass painter =
          AOffice11 ? static_cast<TcxCustomLookAndFeelPainterClass>(TcxOffice11LookAndFeelPainter::Class())
                    : TcxUltraFlatLookAndFeelPainter::Class();
      return painter->GetButtonFaceColor(AButtonState == ecsHot ? cxbsHot : cxbsPressed);
    }
    case ecsNormal: return AState == cbsGrayed && ANullStyle == nssInactive ? clBtnFace : clWindow;
    default: return clBtnFace;
  }
}

}  // namespace

void InitCheckBoxMetrics() {
  HBITMAP bitmap = LoadBitmapA(nullptr, MAKEINTRESOURCEA(OBM_CHECKBOXES));
  // Without the bitmap the default sizes and the current mask stay in force.
  if (!bitmap) return;
  BITMAP info{};
  GetObjectA(bitmap, sizeof info, &info);
  // The bitmap holds four cells across and three down, so 52 by 39 pixels give cells of 13 by 13.
  // Both sizes are set before the mask is built, because BuildCheckMarkMask reads them.
  ClassicCheckBoxWidth = info.bmWidth / 4;
  ClassicCheckBoxHeight = info.bmHeight / 3;
  BuildCheckMarkMask(bitmap);
  DeleteObject(bitmap);
}

void DoneCheckBoxMetrics() { FreeAndNil(CheckMarkMask); }

// The count is tested here so that callers can divide the width by it.
bool IsCheckBoxGlyphUsable(TBitmap* AGlyph, int AGlyphCount) { return AGlyph && AGlyphCount > 0 && !AGlyph->Empty(); }

// Tries a custom strip first, then the theme, then the classic cell. A strip 78 pixels wide with 6
// images gives a width of 13. A theme that cannot tell its size falls through to the classic one.
void GetCheckBoxGlyphSize(TcxCanvas* ACanvas, bool ANativeStyle, TBitmap* AGlyph, TSize& ASize, int AGlyphCount) {
  if (IsCheckBoxGlyphUsable(AGlyph, AGlyphCount)) {
    ASize = TSize(AGlyph->Width() / AGlyphCount, AGlyph->Height());
    return;
  }
  if (IsThemeAvailable(ANativeStyle, tokButton)) {
    SIZE size{};
    if (SUCCEEDED(ThemeGetPartSizeDefault(GetThemeHandle(tokButton), ACanvas->Handle(), BP_CHECKBOX, CBS_CHECKEDNORMAL,
                                          TS_TRUE, &size))) {
      ASize = TSize(size.cx, size.cy);
      return;
    }
  }
  ASize = TSize(ClassicCheckBoxWidth, ClassicCheckBoxHeight);
}

void DrawCheckBoxGlyph(TcxCanvas* ACanvas, const TRect& R, TcxCheckBoxState AState, TcxCheckButtonState AButtonState,
                       TBitmap* AGlyph, int AGlyphCount, TcxContainerBorderStyle ABorderStyle, bool ANativeStyle,
                       TColor ABorderColor, TColor ABackgroundColor, bool AHasBackground, bool AIsDesigning,
                       bool AFocused, TcxCheckBoxNullValueShowingStyle ANullStyle) {
  TcxCheckBoxState state = AState;
  // Done before any drawing path is chosen, so the strip, the theme and the classic drawing agree
  // on it.
  if (state == cbsGrayed && ANullStyle == nssUnchecked) state = cbsUnchecked;

  if (IsCheckBoxGlyphUsable(AGlyph, AGlyphCount)) {
    // Pressed images follow the three normal ones: state value 1 pressed gives index 4. A strip of
    // three has no pressed images, so 4 wraps to 1.
    int index = static_cast<int>(state) + (AButtonState == ecsPressed ? 3 : 0);
    while (index >= AGlyphCount && index > 2) index %= 3;
    // A strip too short for the state draws its last image rather than beyond its end.
    index = std::min(index, AGlyphCount - 1);
    const int w = AGlyph->Width() / AGlyphCount;
    // Centres the cut vertically: a strip 16 high in a rectangle 13 high is read from row 1.
    const int top = (AGlyph->Height() - R.Height()) / 2;
    TBitmap image;
    image.SetSize(R.Width(), R.Height());
    image.Canvas()->CopyRect(TRect(0, 0, R.Width(), R.Height()), AGlyph->Canvas(),
                             TRect(index * w, top, index * w + R.Width(), top + R.Height()));
    // The cut-out is a new bitmap, so the strip's transparency has to be carried over to it.
    image.SetTransparentMode(AGlyph->TransparentMode());
    if (AGlyph->TransparentMode() == tmFixed) image.SetTransparentColor(AGlyph->TransparentColor());
    DrawGlyphWithState(ACanvas, R.Left, R.Top, nullptr, ABackgroundColor, AButtonState != ecsDisabled, &image);
    return;
  }

  if (ANativeStyle) {
    // The theme numbers its states from 1, four button states to each check state: check value 1
    // with button value 2 gives 1 * 4 + 2 + 1 = 7. The numeric order of both enums must therefore
    // match the theme's.
    const int themeState = static_cast<int>(state) * 4 + static_cast<int>(AButtonState) + 1;
    RECT r = R;
    ThemeDrawBackground(GetThemeHandle(tokButton), ACanvas->Handle(), BP_CHECKBOX, themeState, &r);
    return;
  }

  // The frame.
  TRect frame = R;
  // The layout reserves two pixels a side for the border. A border one pixel wide leaves a band of
  // one outside it, filled only when AHasBackground is set.
  const int band = 2 - GetContainerBorderWidth(ABorderStyle);
  if (band > 0) {
    if (AHasBackground) ACanvas->FillFrameBands(frame, ABackgroundColor, band);
    InflateRect(frame, -band, -band);
  }
  TColor borderColor = ABorderColor;
  switch (ABorderStyle) {
    case cbsNone: break;
    case cbsSingle: ACanvas->FillFrameBands(frame, borderColor, 1); break;
    case cbsThick: ACanvas->FillFrameBands(frame, borderColor, 2); break;
    case cbsFlat:
      ACanvas->Paint3DEdge(frame, true, false);
      InflateRect(frame, -1, -1);
      ACanvas->FillFrameBands(frame, clBtnFace, 1);
      break;
    case cbs3D:
      ACanvas->Paint3DEdge(frame, true, false);
      InflateRect(frame, -1, -1);
      ACanvas->FillBorderSides(frame, cl3DDkShadow, cl3DLight, cxBordersAll);
      break;
    case cbsUltraFlat:
    case cbsOffice11: {
      const bool office11 = ABorderStyle == cbsOffice11;
      // ABorderColor is not used by these two styles. Office 11 has a text-colored border at rest;
      // highlighting needs a hot, pressed, focused or design-time box, and a disabled one gets the
      // shadow color.
      if (office11 && AButtonState == ecsNormal && !AIsDesigning && !AFocused) borderColor = clBtnText;
      else if (AButtonState == ecsHot || AButtonState == ecsPressed || (AIsDesigning && AButtonState != ecsDisabled) ||
               (AButtonState == ecsNormal && AFocused))
        borderColor = GetSelectionBackgroundColor(office11);
      else borderColor = clBtnShadow;
      ACanvas->FillFrameBands(frame, borderColor, 1);
      break;
    }
  }

  // The face and the mark.
  TRect inner = R;
  InflateRect(inner, -2, -2);
  // Both branches below may narrow the clip, so it is kept here and put back at the end.
  TcxRegion* clip = ACanvas->GetClipRegion();
  if (ABorderStyle == cbsUltraFlat || ABorderStyle == cbsOffice11) {
    const bool office11 = ABorderStyle == cbsOffice11;
    FillRectWithBrush(ACanvas->Handle(), inner,
                      GetCachedSolidBrush(UltraFlatFaceColor(state, AButtonState, office11, ANullStyle)));
    if ((state == cbsChecked || (state == cbsGrayed && ANullStyle == nssGrayedChecked)) && CheckMarkMask) {
      ACanvas->IntersectClip(inner);
      ACanvas->Brush()->SetColor(state == cbsChecked && AButtonState != ecsDisabled ? clBtnText : clBtnShadow);
      // The mask covers a whole cell, frame included, so it is placed at the corner of R while the
      // clip keeps the brush color inside the face.
      BitBlt(ACanvas->Handle(), R.Left, R.Top, CheckMarkMask->Width(), CheckMarkMask->Height(),
             CheckMarkMask->Canvas()->Handle(), 0, 0, ROP_PSDPxax);
    }
  } else {
    UINT flags = 0;
    if (AButtonState == ecsDisabled) {
      flags = DFCS_BUTTON3STATE | DFCS_PUSHED;
      flags |= state == cbsUnchecked || (state == cbsGrayed && ANullStyle != nssGrayedChecked) ? DFCS_INACTIVE
                                                                                               : DFCS_CHECKED;
    } else {
      if (state == cbsChecked) flags = DFCS_CHECKED;
      else if (state == cbsGrayed)
        flags = DFCS_BUTTON3STATE | (ANullStyle == nssInactive ? DFCS_INACTIVE : 0) |
                (ANullStyle == nssGrayedChecked ? DFCS_CHECKED : 0);
      if (AButtonState == ecsPressed) flags |= DFCS_PUSHED;
    }
    if (ABorderStyle != cbs3D) flags |= DFCS_FLAT;
    ACanvas->IntersectClip(inner);
    RECT r = inner;
    // Grows the rectangle back to R, so the edge that DrawFrameControl paints falls outside the
    // clip and the frame drawn above survives.
    InflateRect(&r, 2, 2);
    DrawFrameControl(ACanvas->Handle(), &r, DFC_BUTTON, DFCS_BUTTONCHECK | flags);
  }
  ACanvas->SetClipRegion(clip, roSet);
}
