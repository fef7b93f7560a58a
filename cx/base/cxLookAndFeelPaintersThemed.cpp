// The themed look: every element through the visual styles where the theme layer has a
// theme for it, else as the standard look.
#include "cx/base/cxLookAndFeelPainters.h"

#include "cx/base/cxLookAndFeelPaintersLooks.h"
#include "platform/core/encoding.h"

namespace {

DWORD ThemedTextFlags(TAlignment AAlignmentHorz, TcxAlignmentVert AAlignmentVert, bool AMultiLine,
                      bool AShowEndEllipsis) {
  static constexpr DWORD kHorz[] = {0, DT_RIGHT, DT_CENTER};
  static constexpr DWORD kVert[] = {0, DT_BOTTOM, DT_VCENTER};
  return kHorz[AAlignmentHorz] | kVert[AAlignmentVert] | (AMultiLine ? DT_WORDBREAK : DT_SINGLELINE) |
         (AShowEndEllipsis ? DT_END_ELLIPSIS : 0) | DT_NOPREFIX | DT_EDITCONTROL;
}

}  // namespace

void TcxWinXPLookAndFeelPainter::PaintThemedText(TcxCanvas* ACanvas, HTHEME ATheme, int APartId, int AStateId,
                                                 const TRect& ATextBounds, TAlignment AAlignmentHorz,
                                                 TcxAlignmentVert AAlignmentVert, bool AMultiLine,
                                                 bool AShowEndEllipsis, const AnsiString& AText, TFont* AFont,
                                                 TColor ATextColor) const {
  if (AText.empty()) return;
  if (AFont) ACanvas->SetFont(AFont);
  ACanvas->Font()->SetColor(ATextColor);
  ACanvas->Canvas()->RequiredState({csHandleValid, csFontValid});
  const WideString text = AnsiToWide(AText);
  DrawThemeText(ATheme, ACanvas->Handle(), APartId, AStateId, text.c_str(), -1,
                ThemedTextFlags(AAlignmentHorz, AAlignmentVert, AMultiLine, AShowEndEllipsis), 0, &ATextBounds);
}
