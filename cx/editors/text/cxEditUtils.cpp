#include "cx/editors/text/cxEditUtils.h"

#include "cx/base/dxOffice11.h"
#include "cx/base/dxThemeManager.h"
#include "cx/editors/text/cxEditPaintUtils.h"
#include "cx/editors/text/cxEditTextUtils.h"
#include "platform/core/owned.h"
#include "platform/core/units.h"
#include "platform/vcl/imglist.h"

#include <algorithm>

namespace {

TcxCustomLookAndFeelPainterClass g_painters[4] = {};
bool g_hotLightAvailable = false;

void InitCxEditUtils() {
  g_painters[lfFlat] = TcxFlatLookAndFeelPainter::Class();
  g_painters[lfStandard] = TcxStandardLookAndFeelPainter::Class();
  g_painters[lfUltraFlat] = TcxUltraFlatLookAndFeelPainter::Class();
  g_painters[lfOffice11] = TcxOffice11LookAndFeelPainter::Class();
  // Whether the system keeps a hot-light colour: wherever its colour table has one, not
  // only on the systems that first had it.
  g_hotLightAvailable = GetSysColorBrush(COLOR_HOTLIGHT) != nullptr;
}

BRI_REGISTER_UNIT({8, 3}, {"cxEditUtils", &InitCxEditUtils, nullptr});

void FillBand(HDC ADC, int ALeft, int ATop, int ARight, int ABottom, HBRUSH ABrush) {
  const TRect r(ALeft, ATop, ARight, ABottom);
  if (!IsRectEmpty(r)) FillRect(ADC, &r, ABrush);
}

}  // namespace

TcxCustomLookAndFeelPainterClass GetEditButtonPainterClass(bool ANativeStyle, TcxLookAndFeelKind AKind) {
  if (ANativeStyle && ThemesAvailableForTypes({})) return TcxWinXPLookAndFeelPainter::Class();
  if (!g_painters[AKind]) InitCxEditUtils();
  return g_painters[AKind];
}

TColor GetHotLightColor() { return g_hotLightAvailable ? ColorToRGB(clHotLight) : static_cast<TColor>(0x00FF0000); }

TColor GetSelectionBackgroundColor(bool AOffice11) { return AOffice11 ? Office11HighlightBorderColor : clHighlight; }

TColor GetFlatButtonFaceColor(bool APressed, bool AOffice11) {
  TcxCustomLookAndFeelPainterClass painter =
      AOffice11 ? static_cast<TcxCustomLookAndFeelPainterClass>(TcxOffice11LookAndFeelPainter::Class())
                : TcxUltraFlatLookAndFeelPainter::Class();
  return painter->GetButtonFaceColor(APressed ? cxbsPressed : cxbsHot);
}

TSize CalcArrowSize(const TSize& ASize, TcxArrowDirection ADirection) {
  int base = (std::min(ASize.cx, ASize.cy) - 1) / 2;
  if (base % 2 == 0) ++base;
  const int depth = base / 2 + 1;
  if (ADirection == adLeft || ADirection == adRight) return TSize{depth, base};
  return TSize{base, depth};
}

uint32_t TextAlignmentToDrawFlags(TcxTextFlags AFlags) {
  uint32_t result = 0;
  if (AFlags & tfAlignRight) result |= cxtlAlignRight;
  if (AFlags & tfAlignHCenter) result |= cxtlAlignCenter;
  if (AFlags & tfAlignVCenter) result |= cxtlAlignVCenter;
  if (AFlags & tfAlignBottom) result |= cxtlAlignBottom;
  if (AFlags & tfSingleLine) result |= cxtlSingleLine;
  return result;
}

TcxTextFlags DrawFlagsToTextAlignment(uint32_t AFlags) {
  TcxTextFlags result = 0;
  if (AFlags & cxtlAlignCenter) result |= tfAlignHCenter;
  if (AFlags & cxtlAlignRight) result |= tfAlignRight;
  if (AFlags & cxtlAlignVCenter) result |= tfAlignVCenter;
  if (AFlags & cxtlAlignBottom) result |= tfAlignBottom;
  if (AFlags & cxtlSingleLine) result |= tfSingleLine;
  return result;
}

AnsiString RemoveAccelChars(const AnsiString& ACaption) {
  AnsiString result;
  result.reserve(ACaption.size());
  for (size_t i = 0; i < ACaption.size(); ++i) {
    if (ACaption[i] != '&') result += ACaption[i];
    else if (i + 1 < ACaption.size()) result += ACaption[++i];
    else result += '_';
  }
  return result;
}

bool IsBitmapUsable(TBitmap* ABitmap) {
  return ABitmap && !ABitmap->Empty() && ABitmap->Width() >= 1 && ABitmap->Height() >= 1;
}

bool IsImageListUsable(TCustomImageList* AImageList) {
  return AImageList && AImageList->Width() > 0 && AImageList->Height() > 0;
}

void FillRectWithBrush(HDC ADC, const TRect& R, HBRUSH ABrush) { FillRect(ADC, &R, ABrush); }

void DrawPixelPolyline(TcxCanvas* ACanvas, const TPoint* APoints, int ACount, bool AByBrush, TColor AColor) {
  if (ACount < 0) return;
  HDC dc = ACanvas->Handle();
  if (!AByBrush) {
    ACanvas->Pen()->SetColor(AColor);
    ACanvas->Pen()->SetWidth(1);
    std::vector<TPoint> points(APoints, APoints + ACount + 1);
    ACanvas->Polyline(points);
    ACanvas->SetPixel(APoints[ACount].X, APoints[ACount].Y, AColor);
    return;
  }
  HBRUSH brush = GetCachedSolidBrush(AColor);
  for (int i = 0; i < ACount; ++i) {
    const TPoint a = APoints[i], b = APoints[i + 1];
    FillBand(dc, std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X) + (a.X == b.X ? 1 : 0),
             std::max(a.Y, b.Y) + (a.Y == b.Y ? 1 : 0), brush);
  }
  FillBand(dc, APoints[ACount].X, APoints[ACount].Y, APoints[ACount].X + 1, APoints[ACount].Y + 1, brush);
}

void FillRectExceptInner(TcxCanvas* ACanvas, const TRect& AOuter, const TRect& AInner, HBRUSH ABrush) {
  if (IsRectEmpty(AOuter) || AOuter == AInner) return;
  HDC dc = ACanvas->Handle();
  if (IsRectEmpty(AInner)) {
    FillBand(dc, AOuter.Left, AOuter.Top, AOuter.Right, AOuter.Bottom, ABrush);
    return;
  }
  FillBand(dc, AOuter.Left, AOuter.Top, AInner.Left, AOuter.Bottom, ABrush);
  FillBand(dc, AInner.Left, AOuter.Top, AInner.Right, AInner.Top, ABrush);
  FillBand(dc, AInner.Right, AOuter.Top, AOuter.Right, AOuter.Bottom, ABrush);
  FillBand(dc, AInner.Left, AInner.Bottom, AInner.Right, AOuter.Bottom, ABrush);
}

void DrawEditArrows(TcxCanvas* ACanvas, int AArrowSize, const TRect& R, TColor AColor, bool APressed,
                    int AArrowCount, TcxArrowDirection ADirection) {
  const int a = AArrowSize;
  if (a <= 0 || AArrowCount <= 0) return;
  const bool vertical = ADirection == adUp || ADirection == adDown;
  const int boxWidth = vertical ? 2 * a - 1 : AArrowCount * a;
  const int boxHeight = vertical ? AArrowCount * a : 2 * a - 1;
  int left = R.Left + (R.Width() - boxWidth) / 2;
  int top = R.Top + (R.Height() - boxHeight) / 2;
  if (APressed) {
    ++left;
    ++top;
  }
  HDC dc = ACanvas->Handle();
  HBRUSH brush = GetCachedSolidBrush(AColor);
  for (int n = 0; n < AArrowCount; ++n) {
    for (int k = 0; k < a; ++k) {
      // Band k of the arrow, from its apex (up, left) or from its base (down, right).
      const int half = (ADirection == adUp || ADirection == adLeft) ? k : a - 1 - k;
      if (vertical) {
        const int y = top + n * a + k;
        FillBand(dc, left + (a - 1) - half, y, left + (a - 1) + half + 1, y + 1, brush);
      } else {
        const int x = left + n * a + k;
        FillBand(dc, x, top + (a - 1) - half, x + 1, top + (a - 1) + half + 1, brush);
      }
    }
  }
}

void DrawGlyphWithState(TcxCanvas* ACanvas, int X, int Y, TBitmap* ATargetBitmap, TColor ABackgroundColor,
                        bool AEnabled, TBitmap* AGlyph) {
  if (!IsBitmapUsable(AGlyph)) return;
  const int w = AGlyph->Width(), h = AGlyph->Height();
  const TRect source(0, 0, w, h);
  if (AEnabled) {
    if (ATargetBitmap) {
      const bool wasTransparent = AGlyph->Transparent();
      AGlyph->SetTransparent(true);
      ATargetBitmap->Canvas()->Draw(0, 0, AGlyph);
      AGlyph->SetTransparent(wasTransparent);
      ACanvas->Canvas()->Draw(X, Y, ATargetBitmap);
    } else if (ABackgroundColor == clNone) {
      const bool wasTransparent = AGlyph->Transparent();
      AGlyph->SetTransparent(true);
      ACanvas->Canvas()->Draw(X, Y, AGlyph);
      AGlyph->SetTransparent(wasTransparent);
    } else {
      ACanvas->Brush()->SetColor(ABackgroundColor);
      ACanvas->Canvas()->BrushCopy(TRect(X, Y, X + w, Y + h), AGlyph, source, AGlyph->TransparentColor());
    }
    return;
  }
  TOwned<TCustomImageList> list(new TCustomImageList(w, h));
  list->AddMasked(AGlyph, AGlyph->TransparentColor());
  if (ATargetBitmap) {
    list->Draw(ATargetBitmap->Canvas(), 0, 0, 0, false);
    ACanvas->Canvas()->Draw(X, Y, ATargetBitmap);
  } else if (ABackgroundColor != clNone) {
    TOwned<TBitmap> background(new TBitmap);
    background->SetSize(w, h);
    background->Canvas()->Brush()->SetColor(ABackgroundColor);
    background->Canvas()->FillRect(source);
    list->Draw(background->Canvas(), 0, 0, 0, false);
    ACanvas->Canvas()->Draw(X, Y, background.get());
  } else {
    list->Draw(ACanvas->Canvas(), X, Y, 0, false);
  }
}

void DrawImageListOrBitmapGlyph(TcxCanvas* ACanvas, TCustomImageList* AImageList, int AImageIndex,
                                TBitmap* ATargetBitmap, bool AEnabled, TColor ABackgroundColor, const TRect& R) {
  if (!IsImageListUsable(AImageList)) return;
  TBitmap* bitmap = ATargetBitmap;
  TOwned<TBitmap> scratch;
  if (!bitmap) {
    scratch.reset(new TBitmap);
    scratch->SetSize(AImageList->Width(), AImageList->Height());
    const TRect r(0, 0, AImageList->Width(), AImageList->Height());
    FillRect(scratch->Canvas()->Handle(), &r, GetCachedSolidBrush(ABackgroundColor));
    bitmap = scratch.get();
  }
  AImageList->Draw(bitmap->Canvas(), 0, 0, AImageIndex, AEnabled);
  ACanvas->Canvas()->Draw(R.Left, R.Top, bitmap);
}
