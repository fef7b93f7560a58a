// The themed look: every element through the visual styles where the theme layer has a
// theme for it, else as the standard look (the themed row of the looks' table gives the
// values that hold either way).
#include "cx/base/cxLookAndFeelPainters.h"

#include "cx/base/cxLookAndFeelPaintersLooks.h"
#include "cx/base/dxOffice11.h"
#include "cx/base/dxThemeManager.h"
#include "platform/core/encoding.h"
#include "platform/core/owned.h"
#include "platform/uxtheme/vssym32.h"

namespace {

// The visual-style states of TcxButtonState, by table.
using TStates = int[5];
// Each table is indexed directly by the ordinal of TcxButtonState, in the order default, normal,
// hot, pressed, disabled. A change to that enumeration must be repeated in every table here, since
// nothing checks the index. The push button alone has a look of its own for the default state; the
// other tables repeat their normal state in the first slot.
constexpr TStates kPushButtonStates = {PBS_DEFAULTED, PBS_NORMAL, PBS_HOT, PBS_PRESSED, PBS_DISABLED};
constexpr TStates kCheckBoxStates = {CBS_UNCHECKEDNORMAL, CBS_UNCHECKEDNORMAL, CBS_UNCHECKEDHOT, CBS_UNCHECKEDPRESSED,
                                     CBS_UNCHECKEDDISABLED};
constexpr TStates kCheckedCheckBoxStates = {CBS_CHECKEDNORMAL, CBS_CHECKEDNORMAL, CBS_CHECKEDHOT, CBS_CHECKEDPRESSED,
                                            CBS_CHECKEDDISABLED};
// Header items have no disabled state in the visual styles, so a disabled header is drawn as a
// normal one.
constexpr TStates kHeaderItemStates = {HIS_NORMAL, HIS_NORMAL, HIS_HOT, HIS_PRESSED, HIS_NORMAL};
// Several parts share this table because their states are numbered alike: 1 normal, 2 hot, 3
// pressed, 4 disabled. For a tab, state 3 is the selected one, which is why PaintTab takes pressed
// to mean selected.
constexpr TStates kPlainStates = {1, 1, 2, 3, 4};  // close, drop-down, tab, thumb and track
// The last slot goes back to 1 and not on to 4: a header pin's state 4 is its selected look, not a
// disabled one.
constexpr TStates kHeaderPinStates = {1, 1, 2, 3, 1};
constexpr TStates kGroupExpandStates = {1, 1, 2, 3, 1};

// The list view's part 5 (its empty-text part) draws the control border: odd, but the
// look asks for that part.
constexpr int kListBorder = LVP_EMPTYTEXT;
// The colour property the button face is read from.
constexpr int kColorProperty = 204;

// Builds the DrawText flags for PaintThemedText. DT_NOPREFIX makes an ampersand show as a plain
// character instead of underlining the next one. The vertical flags take effect only together with
// DT_SINGLELINE, so wrapped text starts at the top whatever AAlignmentVert says. Centred both
// ways, on one line and without ellipsis, the result is DT_CENTER, DT_VCENTER, DT_SINGLELINE,
// DT_NOPREFIX and DT_EDITCONTROL.
DWORD ThemedTextFlags(TAlignment AAlignmentHorz, TcxAlignmentVert AAlignmentVert, bool AMultiLine,
                      bool AShowEndEllipsis) {
  // Both tables are indexed by the enumeration's ordinal: left, right, centre here and top,
  // bottom, centre below. Centre comes last in each, so the entries can't be sorted into visual
  // order.
  static constexpr DWORD kHorz[] = {0, DT_RIGHT, DT_CENTER};
  static constexpr DWORD kVert[] = {0, DT_BOTTOM, DT_VCENTER};
  return kHorz[AAlignmentHorz] | kVert[AAlignmentVert] | (AMultiLine ? DT_WORDBREAK : DT_SINGLELINE) |
         (AShowEndEllipsis ? DT_END_ELLIPSIS : 0) | DT_NOPREFIX | DT_EDITCONTROL;
}

// The content rectangle of a part of the kind's theme drawn over 100 x 100: its insets
// left, top, right, bottom. False without the theme.
bool ContentInsets(TdxThemedObjectKind AKind, int APart, int AState, TRect& AInsets) {
  // The size is only a yardstick for turning a content rectangle into border widths. A content
  // rectangle of (3, 3, 97, 96) gives the insets 3, 3, 3, 4. AInsets then holds four widths, not a
  // rectangle, so its Width() and Height() mean nothing.
  const RECT bounds(0, 0, 100, 100);
  RECT content{};
  HTHEME theme = GetThemeHandle(AKind);
  // On failure AInsets is left as it was, so callers must test the result before they read it;
  // they all fall back to the inherited value.
  if (!theme || FAILED(ThemeGetBackgroundContentRect(theme, nullptr, APart, AState, &bounds, &content))) return false;
  AInsets = TRect(content.Left, content.Top, 100 - content.Right, 100 - content.Bottom);
  return true;
}

// The true size of a part of the kind's theme; false without the theme.
bool TrueSize(TdxThemedObjectKind AKind, int APart, int AState, TSize& ASize) {
  // Asks for the size the theme designed the part at, before any stretching to a target rectangle.
  // ASize is written only on success, so callers read it only when the result is true.
  SIZE size{};
  HTHEME theme = GetThemeHandle(AKind);
  if (!theme || FAILED(ThemeGetPartSizeDefault(theme, nullptr, APart, AState, TS_TRUE, &size))) return false;
  ASize = {size.cx, size.cy};
  return true;
}

// Expects a theme handle the caller has already tested. The part is stretched over R, while AClip
// limits which pixels are touched; PaintTab and PaintTabsBase use the difference to push unwanted
// edges out of sight.
void DrawPart(TcxCanvas* ACanvas, HTHEME ATheme, int APart, int AState, const TRect& R, const TRect* AClip = nullptr) {
  ThemeDrawBackground(ATheme, ACanvas->Handle(), APart, AState, &R, AClip);
}

}  // namespace

void TcxWinXPLookAndFeelPainter::PaintThemedText(TcxCanvas* ACanvas, HTHEME ATheme, int APartId, int AStateId,
                                                 const TRect& ATextBounds, TAlignment AAlignmentHorz,
                                                 TcxAlignmentVert AAlignmentVert, bool AMultiLine,
                                                 bool AShowEndEllipsis, const AnsiString& AText, TFont* AFont,
                                                 TColor ATextColor) const {
  // Leaves before the font is touched, so an empty text changes nothing on the canvas.
  if (AText.empty()) return;
  // A null font means that the canvas keeps the one it has, as PaintButton relies on. The font and
  // the colour set here stay on the canvas after the call.
  if (AFont) ACanvas->SetFont(AFont);
  ACanvas->Font()->SetColor(ATextColor);
  // The theme call below gets a bare device context and no font, so the canvas must have selected
  // its font into the handle before that.
  ACanvas->Canvas()->RequiredState({csHandleValid, csFontValid});
  const WideString text = AnsiToWide(AText);
  // The length of -1 makes the call read up to the terminating null, so the text has to be the
  // null-terminated wide copy, held in a local for as long as the call runs.
  ThemeDrawText(ATheme, ACanvas->Handle(), APartId, AStateId, text.c_str(), -1,
                ThemedTextFlags(AAlignmentHorz, AAlignmentVert, AMultiLine, AShowEndEllipsis), 0, &ATextBounds);
}

// ---------------------------------------------------------------------------------
// Values

TColor TcxWinXPLookAndFeelPainter::DefaultColor42() const {
  // Without the combo box's theme the standard look answers.
  COLORREF color = static_cast<COLORREF>(inherited::DefaultColor42());
  // The result of the read needs no test, because color already holds the fallback. Unlike in the
  // two button colours below, that fallback isn't passed through ColorToRGB and is handed on just
  // as the standard look gives it.
  if (HTHEME theme = GetThemeHandle(tokComboBox))
    ThemeGetColor(theme, CP_DROPDOWNBUTTON, CBXS_NORMAL, TMT_BORDERCOLOR, &color);
  return static_cast<TColor>(color);
}

// The width of 1 matches the ring PaintControlBorder leaves unclipped; the two must change
// together.
int TcxWinXPLookAndFeelPainter::GetControlBorderWidth() const {
  return GetThemeHandle(tokListView) ? 1 : inherited::GetControlBorderWidth();
}

// The left inset stands for the frame on all four sides. It is measured for the given state, so a
// theme may answer differently for a pressed button than for a normal one.
int TcxWinXPLookAndFeelPainter::GetButtonFrameWidth(TcxButtonState AState) const {
  TRect insets;
  return ContentInsets(tokButton, BP_PUSHBUTTON, kPushButtonStates[AState], insets)
             ? insets.Left
             : inherited::GetButtonFrameWidth(AState);
}

// The inherited colour may be a symbolic system colour, so it is resolved to plain RGB first. That
// way the method returns the same kind of value whether or not the theme supplies one.
TColor TcxWinXPLookAndFeelPainter::GetButtonFaceColor(TcxButtonState AState) const {
  // A theme that does not give the colour leaves the standard face.
  COLORREF color = static_cast<COLORREF>(ColorToRGB(inherited::GetButtonFaceColor(AState)));
  if (HTHEME theme = GetThemeHandle(tokButton))
    ThemeGetColor(theme, BP_PUSHBUTTON, kPushButtonStates[AState], kColorProperty, &color);
  return static_cast<TColor>(color);
}

// Works as GetButtonFaceColor does, with the theme's text colour for the same part and state.
TColor TcxWinXPLookAndFeelPainter::GetButtonGlyphColor(TcxButtonState AState) const {
  COLORREF color = static_cast<COLORREF>(ColorToRGB(inherited::GetButtonGlyphColor(AState)));
  if (HTHEME theme = GetThemeHandle(tokButton))
    ThemeGetColor(theme, BP_PUSHBUTTON, kPushButtonStates[AState], TMT_TEXTCOLOR, &color);
  return static_cast<TColor>(color);
}

// Measures the real rectangle instead of going through ContentInsets, so the answer is already in
// the coordinates of R. The normal state is used for every button, and either a missing theme or a
// failed call ends in the inherited bounds.
TRect TcxWinXPLookAndFeelPainter::GetButtonFocusBounds(const TRect& R) const {
  RECT content{};
  if (HTHEME theme = GetThemeHandle(tokButton))
    if (SUCCEEDED(ThemeGetBackgroundContentRect(theme, nullptr, BP_PUSHBUTTON, PBS_NORMAL, &R, &content)))
      return content;
  return inherited::GetButtonFocusBounds(R);
}

// The button count and index matter only to the fallback: with the theme each button of a group
// gets the same widths.
TRect TcxWinXPLookAndFeelPainter::GetButtonGroupFrameWidths(int AButtonCount, int AButtonIndex) const {
  TRect insets;
  if (!ContentInsets(tokButton, BP_PUSHBUTTON, PBS_NORMAL, insets))
    return inherited::GetButtonGroupFrameWidths(AButtonCount, AButtonIndex);
  // The handle is known to be good here, since ContentInsets succeeded with it. The adjustment
  // moves the content one pixel left and up without changing the total: insets of 3, 3, 3, 3
  // become 2, 2, 4, 4, which still add up to 6 in each direction.
  if (ThemeIsBackgroundPartiallyTransparent(GetThemeHandle(tokButton), BP_PUSHBUTTON, PBS_NORMAL)) {
    --insets.Left;
    --insets.Top;
    ++insets.Right;
    ++insets.Bottom;
  }
  return insets;
}

// One number describes the box, so the glyph's width is taken and its height dropped.
int TcxWinXPLookAndFeelPainter::GetExpandBoxSize() const {
  TSize size;
  return TrueSize(tokTreeView, TVP_GLYPH, GLPS_OPENED, size) ? size.cx : inherited::GetExpandBoxSize();
}

int TcxWinXPLookAndFeelPainter::GetGroupExpandBoxSize() const {
  TSize size;
  return TrueSize(tokExplorerBar, EBP_NORMALGROUPEXPAND, EBNGE_NORMAL, size) ? size.cx
                                                                             : inherited::GetGroupExpandBoxSize();
}

// The theme has one glyph size here, so the small box is as large as the ordinary one. If the
// glyph's size can't be read, GetExpandBoxSize still supplies the inherited ordinary size.
int TcxWinXPLookAndFeelPainter::GetSmallExpandBoxSize() const {
  return GetThemeHandle(tokTreeView) ? GetExpandBoxSize() : inherited::GetSmallExpandBoxSize();
}

// Tests against the shape of the themed button and not its rectangle, so a click in a transparent
// corner doesn't count. The shape of the expand part in its normal state serves for open and
// closed groups alike. P must be in the same coordinates as R.
bool TcxWinXPLookAndFeelPainter::HitTestGroupExpandBox(const TRect& R, const TPoint& P) const {
  HTHEME theme = GetThemeHandle(tokExplorerBar);
  HRGN region = nullptr;
  if (!theme || FAILED(ThemeGetBackgroundRegion(theme, nullptr, EBP_NORMALGROUPEXPAND, EBNGE_NORMAL, &R, &region)))
    return inherited::HitTestGroupExpandBox(R, P);
  const bool result = PtInRegion(region, P.X, P.Y) != FALSE;
  // The region belongs to the caller once the theme call has succeeded; without this each hit test
  // would leak a GDI object.
  DeleteObject(region);
  return result;
}

// Zero because the themed check box part contains its own frame. PaintCheckBoxFrame draws nothing
// in the same case, so the two conditions must stay alike.
int TcxWinXPLookAndFeelPainter::GetCheckBoxFrameWidth() const {
  return GetThemeHandle(tokButton) ? 0 : inherited::GetCheckBoxFrameWidth();
}

// Averages the left and top insets in whole numbers, so 3 and 2 give 2. Sections use the same
// width through GetSectionFrameWidth and GetSectionContentBounds.
int TcxWinXPLookAndFeelPainter::GetHeaderFrameWidth() const {
  TRect insets;
  return ContentInsets(tokHeader, HP_HEADERITEM, HIS_NORMAL, insets) ? (insets.Left + insets.Top) / 2
                                                                     : inherited::GetHeaderFrameWidth();
}

int TcxWinXPLookAndFeelPainter::GetSectionFrameWidth(TcxButtonState) const { return GetHeaderFrameWidth(); }

// Takes the same width off all four sides. Should the theme be there but its insets unreadable,
// GetHeaderFrameWidth still answers with the inherited width.
TRect TcxWinXPLookAndFeelPainter::GetSectionContentBounds(const TRect& R, TcxButtonState AState) const {
  return GetThemeHandle(tokHeader) ? ShrunkRect(R, GetHeaderFrameWidth())
                                   : inherited::GetSectionContentBounds(R, AState);
}

// Measures the track bar's track because that is the part PaintFooterCell draws as the cell's
// background; the width would no longer fit the picture if one of them changed part.
int TcxWinXPLookAndFeelPainter::GetFooterCellFrameWidth() const {
  TRect insets;
  return ContentInsets(tokTrackBar, TKP_TRACK, TRS_NORMAL, insets) ? insets.Left : inherited::GetFooterCellFrameWidth();
}

TSize TcxWinXPLookAndFeelPainter::GetFilterActivateButtonExtent() const {
  TSize size;
  return TrueSize(tokButton, BP_CHECKBOX, CBS_CHECKEDNORMAL, size) ? size : inherited::GetFilterActivateButtonExtent();
}

// Adds 4 to each dimension of the close button's true size, so a part of 13 x 13 gives an extent
// of 17 x 17. PaintFilterCloseButton stretches the part over the whole rectangle it is given.
TSize TcxWinXPLookAndFeelPainter::GetFilterButtonExtent() const {
  TSize size;
  return TrueSize(tokWindow, WP_SMALLCLOSEBUTTON, CBS_NORMAL, size) ? TSize{size.cx + 4, size.cy + 4}
                                                                    : inherited::GetFilterButtonExtent();
}

// Measures the header pin, the part PaintBitmapButton draws.
TSize TcxWinXPLookAndFeelPainter::GetButtonSize128() const {
  TSize size;
  return TrueSize(tokExplorerBar, EBP_HEADERPIN, EBHP_NORMAL, size) ? size : inherited::GetButtonSize128();
}

int TcxWinXPLookAndFeelPainter::QueryValue136() const {
  return GetThemeHandle(tokTab) ? 1 : inherited::QueryValue136();
}

int TcxWinXPLookAndFeelPainter::QueryValue137() const {
  return GetThemeHandle(tokTab) ? 1 : inherited::QueryValue137();
}

// ---------------------------------------------------------------------------------
// Buttons, boxes and borders

void TcxWinXPLookAndFeelPainter::PaintArrowButton(TcxCanvas* ACanvas, const TRect& R, TcxButtonState AState,
                                                  TcxArrowDirection ADirection, bool ADrawButton) const {
  HTHEME theme = GetThemeHandle(tokScrollBar);
  if (!theme) return inherited::PaintArrowButton(ACanvas, R, AState, ADirection, ADrawButton);
  // Arrow states are numbered in groups of four, one group for each direction, with normal, hot,
  // pressed and disabled inside a group. Direction 1 when pressed gives 1 * 4 + 3 = 7, the pressed
  // down arrow. This needs TcxArrowDirection to run up, down, left, right from zero. The part
  // always includes the button, so ADrawButton counts only in the fallback.
  DrawPart(ACanvas, theme, SBP_ARROWBTN, ADirection * 4 + kPlainStates[AState], R);
}

void TcxWinXPLookAndFeelPainter::PaintPlainButton(TcxCanvas* ACanvas, const TRect& R, TcxButtonState AState) const {
  HTHEME theme = GetThemeHandle(tokButton);
  if (!theme) return inherited::PaintPlainButton(ACanvas, R, AState);
  DrawPart(ACanvas, theme, BP_PUSHBUTTON, kPushButtonStates[AState], R);
}

void TcxWinXPLookAndFeelPainter::PaintControlBorder(TcxCanvas* ACanvas, const TRect& R) const {
  HTHEME theme = GetThemeHandle(tokListView);
  if (!theme) return inherited::PaintControlBorder(ACanvas, R);
  HDC dc = ACanvas->Handle();
  // The clipping change below must not outlive this call, or the caller could no longer draw
  // inside the border; RestoreDC brings the old region back.
  const int saved = SaveDC(dc);
  const TRect inside = ShrunkRect(R, 1);
  // Cuts the interior out of the clip region so that only a ring one pixel wide is painted and the
  // control's content survives. For R of (0, 0, 50, 20) the excluded area is (1, 1, 49, 19).
  ExcludeClipRect(dc, inside.Left, inside.Top, inside.Right, inside.Bottom);
  DrawPart(ACanvas, theme, kListBorder, 0, R);
  RestoreDC(dc, saved);
}

void TcxWinXPLookAndFeelPainter::PaintButton(TcxCanvas* ACanvas, const TRect& R, const AnsiString& ACaption,
                                             TcxButtonState AState, bool ADrawBorder, TColor AColor,
                                             TColor ATextColor) const {
  HTHEME theme = GetThemeHandle(tokButton);
  if (!theme) return inherited::PaintButton(ACanvas, R, ACaption, AState, ADrawBorder, AColor, ATextColor);
  const int state = kPushButtonStates[AState];
  DrawPart(ACanvas, theme, BP_PUSHBUTTON, state, R);
  // The null font and the font's own colour make the caption appear with what the canvas is
  // already set to.
  PaintThemedText(ACanvas, theme, BP_PUSHBUTTON, state, R, taCenter, vaCenter, false, false, ACaption, nullptr,
                  ACanvas->Font()->Color());
}

void TcxWinXPLookAndFeelPainter::PaintExpandBox(TcxCanvas* ACanvas, const TRect& R, TColor AColor,
                                                bool AExpanded) const {
  HTHEME theme = GetThemeHandle(tokTreeView);
  if (!theme) return inherited::PaintExpandBox(ACanvas, R, AColor, AExpanded);
  DrawPart(ACanvas, theme, TVP_GLYPH, AExpanded ? GLPS_OPENED : GLPS_CLOSED, R);
  // Keeps later drawing, such as a background fill of the row, off the finished box. The exclusion
  // remains after the return, so a caller that wants to paint there again has to restore the
  // clipping itself.
  ACanvas->ExcludeFromClip(R);
}

void TcxWinXPLookAndFeelPainter::PaintGroupExpandBox(TcxCanvas* ACanvas, const TRect& R, bool AExpanded,
                                                     TcxButtonState AState) const {
  HTHEME theme = GetThemeHandle(tokExplorerBar);
  if (!theme) return inherited::PaintGroupExpandBox(ACanvas, R, AExpanded, AState);
  // The part shows what a click will do, not the present state: an expanded group gets the
  // collapse button.
  DrawPart(ACanvas, theme, AExpanded ? EBP_NORMALGROUPCOLLAPSE : EBP_NORMALGROUPEXPAND, kGroupExpandStates[AState], R);
}

void TcxWinXPLookAndFeelPainter::PaintFramedBox(TcxCanvas* ACanvas, const TRect& R, bool AExpanded,
                                                TColor /*AFrameColor*/, TColor AColor) const {
  // The colour passed is of no account, since PaintExpandBox reads it only without the tree view's
  // theme, which has just been found. The box is also excluded from the clip region on this path.
  if (GetThemeHandle(tokTreeView)) return PaintExpandBox(ACanvas, R, clDefault, AExpanded);
  // The fill colour frames the box and nothing fills it, as this look has always drawn it.
  TcxCustomLookAndFeelPainter::PaintFramedBox(ACanvas, R, AExpanded, AColor, clDefault);
}

void TcxWinXPLookAndFeelPainter::PaintCheckBoxFace(TcxCanvas* ACanvas, const TRect& R, TcxButtonState AState,
                                                   bool AChecked, TColor AMarkColor) const {
  HTHEME theme = GetThemeHandle(tokButton);
  if (!theme) return inherited::PaintCheckBoxFace(ACanvas, R, AState, AChecked, AMarkColor);
  // The part brings its frame and its mark along, so AMarkColor is used only by the fallback.
  DrawPart(ACanvas, theme, BP_CHECKBOX, (AChecked ? kCheckedCheckBoxStates : kCheckBoxStates)[AState], R);
}

void TcxWinXPLookAndFeelPainter::PaintCheckBoxFrame(TcxCanvas* ACanvas, const TRect& R, TcxButtonState AState) const {
  if (!GetThemeHandle(tokButton)) inherited::PaintCheckBoxFrame(ACanvas, R, AState);
}

void TcxWinXPLookAndFeelPainter::PaintRadioButton(TcxCanvas* ACanvas, int X, int Y, TcxButtonState AState,
                                                  bool AChecked, bool AFocused, TColor ABkColor,
                                                  bool AIsDesigning) const {
  // The check box tables serve here too, because the radio button's states carry the same numbers:
  // 1 to 4 unchecked and 5 to 8 checked.
  const int state = (AChecked ? kCheckedCheckBoxStates : kCheckBoxStates)[AState];
  TSize size;
  // Without the button's theme the standard look's radio images stand in.
  if (!TrueSize(tokButton, BP_RADIOBUTTON, state, size))
    return inherited::PaintRadioButton(ACanvas, X, Y, AState, AChecked, AFocused, ABkColor, AIsDesigning);
  // Drawn at the part's true size with X, Y as the top left corner, never stretched. The
  // background is not filled on this path, so transparent pixels show what the canvas already
  // holds.
  DrawPart(ACanvas, GetThemeHandle(tokButton), BP_RADIOBUTTON, state, Bounds(X, Y, size.cx, size.cy));
}

// ---------------------------------------------------------------------------------
// Headers and footers

void TcxWinXPLookAndFeelPainter::PaintHeader(TcxCanvas* ACanvas, const TRect& ABounds, const TRect& ATextBounds,
                                             TcxNeighbors ANeighbors, TcxBorders ABorders, TcxButtonState AState,
                                             TAlignment AAlignmentHorz, TcxAlignmentVert AAlignmentVert,
                                             bool AMultiLine, bool AShowEndEllipsis, const AnsiString& AText,
                                             TFont* AFont, TColor ATextColor, TColor ABkColor,
                                             const TcxDrawBackgroundEvent& AOnDrawBackground, bool AIsLast) const {
  HTHEME theme = GetThemeHandle(tokHeader);
  if (!theme)
    return inherited::PaintHeader(ACanvas, ABounds, ATextBounds, ANeighbors, ABorders, AState, AAlignmentHorz,
                                  AAlignmentVert, AMultiLine, AShowEndEllipsis, AText, AFont, ATextColor, ABkColor,
                                  AOnDrawBackground, AIsLast);
  const int state = kHeaderItemStates[AState];
  const TdxOffice11Scheme scheme = GetOffice11Scheme();
  // The right-end part needs three things at once: the last header, state 1, and scheme 1 or 2.
  // State 1 covers default, normal and disabled headers through the table; a hot or pressed last
  // header uses the ordinary part.
  const int part = AIsLast && state == 1 && (scheme == 1 || scheme == 2) ? HP_HEADERITEMRIGHT : HP_HEADERITEM;
  DrawPart(ACanvas, theme, part, state, ABounds);
  TRect text = ATextBounds;
  // Moves the caption one pixel right and down with the pressed button. A copy is shifted, so the
  // caller's bounds stay as they are.
  if (AState == cxbsPressed) OffsetRect(text, 1, 1);
  PaintThemedText(ACanvas, theme, part, state, text, AAlignmentHorz, AAlignmentVert, AMultiLine, AShowEndEllipsis,
                  AText, AFont, ATextColor);
}

void TcxWinXPLookAndFeelPainter::InvertHeaderArea(TcxCanvas* ACanvas, const TRect& R) const {
  // A themed header shows its pressed state itself.
  if (!GetThemeHandle(tokHeader)) inherited::InvertHeaderArea(ACanvas, R);
}

void TcxWinXPLookAndFeelPainter::PaintHeaderSection(TcxCanvas* ACanvas, const TRect& ABounds, const TRect& ATextBounds,
                                                    TcxNeighbors ANeighbors, TcxBorders ABorders, TcxButtonState AState,
                                                    TAlignment AAlignmentHorz, TcxAlignmentVert AAlignmentVert,
                                                    bool AMultiLine, bool AShowEndEllipsis, const AnsiString& AText,
                                                    TFont* AFont, TColor ATextColor, TColor ABkColor) const {
  if (!GetThemeHandle(tokHeader))
    return inherited::PaintHeaderSection(ACanvas, ABounds, ATextBounds, ANeighbors, ABorders, AState, AAlignmentHorz,
                                         AAlignmentVert, AMultiLine, AShowEndEllipsis, AText, AFont, ATextColor,
                                         ABkColor);
  // Lays the button face under the header so that transparent pixels of the themed part don't show
  // old canvas content. It has to come before PaintHeader, which fills no background of its own
  // when themed.
  FillRectColor(ACanvas, ABounds, clBtnFace);
  // Passing false for the last argument means that a section never gets the right-end part,
  // wherever it stands.
  PaintHeader(ACanvas, ABounds, ATextBounds, ANeighbors, ABorders, AState, AAlignmentHorz, AAlignmentVert, AMultiLine,
              AShowEndEllipsis, AText, AFont, ATextColor, ABkColor, nullptr, false);
}

void TcxWinXPLookAndFeelPainter::PaintFooterFrame(TcxCanvas* ACanvas, const TRect& R) const {
  HTHEME theme = GetThemeHandle(tokEdit);
  if (!theme) return inherited::PaintFooterFrame(ACanvas, R);
  // Draws only the four raised edges and leaves the inside alone. The null at the end says that
  // the remaining inner rectangle isn't wanted.
  ThemeDrawEdge(theme, ACanvas->Handle(), 0, 0, &R, BDR_RAISEDINNER, BF_RECT, nullptr);
}

void TcxWinXPLookAndFeelPainter::PaintFooterCell(TcxCanvas* ACanvas, const TRect& R, TAlignment AAlignmentHorz,
                                                 TcxAlignmentVert AAlignmentVert, bool AMultiLine,
                                                 const AnsiString& AText, TFont* AFont, TColor ATextColor,
                                                 TColor ABkColor,
                                                 const TcxDrawBackgroundEvent& AOnDrawBackground) const {
  HTHEME theme = GetThemeHandle(tokTrackBar);
  if (!theme)
    return inherited::PaintFooterCell(ACanvas, R, AAlignmentHorz, AAlignmentVert, AMultiLine, AText, AFont, ATextColor,
                                      ABkColor, AOnDrawBackground);
  DrawPart(ACanvas, theme, TKP_TRACK, TRS_NORMAL, R);
  PaintThemedText(ACanvas, theme, TKP_TRACK, TRS_NORMAL, GetFooterCellTextBounds(R), AAlignmentHorz, AAlignmentVert,
                  AMultiLine, false, AText, AFont, ATextColor);
}

void TcxWinXPLookAndFeelPainter::PaintFilterCloseButton(TcxCanvas* ACanvas, const TRect& R,
                                                        TcxButtonState AState) const {
  HTHEME theme = GetThemeHandle(tokWindow);
  if (!theme) return inherited::PaintFilterCloseButton(ACanvas, R, AState);
  DrawPart(ACanvas, theme, WP_SMALLCLOSEBUTTON, kPlainStates[AState], R);
}

void TcxWinXPLookAndFeelPainter::PaintFilterDropDownButton(TcxCanvas* ACanvas, const TRect& R, TcxButtonState AState,
                                                           bool AIsFilterActive) const {
  HTHEME theme = GetThemeHandle(tokComboBox);
  if (!theme) return inherited::PaintFilterDropDownButton(ACanvas, R, AState, AIsFilterActive);
  // The part looks the same whether or not a filter is active; AIsFilterActive reaches only the
  // fallback.
  DrawPart(ACanvas, theme, CP_DROPDOWNBUTTON, kPlainStates[AState], R);
}

void TcxWinXPLookAndFeelPainter::PaintPlusButton(TcxCanvas* ACanvas, const TRect& R, TcxButtonState AState) const {
  HTHEME theme = GetThemeHandle(tokButton);
  if (!theme) return inherited::PaintPlusButton(ACanvas, R, AState);
  DrawPart(ACanvas, theme, BP_PUSHBUTTON, kPushButtonStates[AState], R);
  // The mark is inset by 2 and moves by one pixel when disabled: for R of (0, 0, 20, 20) it goes
  // into (2, 2, 18, 18), or (3, 3, 19, 19) on a disabled button.
  TRect r = ShrunkRect(R, 2);
  if (AState == cxbsDisabled) OffsetRect(r, 1, 1);
  PaintPlusMark(ACanvas, r, AState);
}

void TcxWinXPLookAndFeelPainter::PaintBitmapButton(TcxCanvas* ACanvas, const TRect& R, TcxButtonState AState,
                                                   int AGlyphIndex, TColor ABkColor) const {
  HTHEME theme = GetThemeHandle(tokExplorerBar);
  if (!theme) return inherited::PaintBitmapButton(ACanvas, R, AState, AGlyphIndex, ABkColor);
  // The pin is drawn off screen because the theme can't turn a part; the finished bitmap can be
  // rotated and then copied. The canvas wrapper is declared after the bitmap and so is destroyed
  // before it.
  auto scratch = MakeOwned<TBitmap>();
  scratch->SetPixelFormat(pf32bit);
  scratch->SetSize(R.Width(), R.Height());
  TcxCanvas canvas(scratch->Canvas());
  // The copy at the end is meant to replace the whole button area, so the pin's transparent
  // surroundings must already have the background colour.
  FillRectColor(&canvas, TRect(0, 0, R.Width(), R.Height()), ABkColor);
  DrawPart(&canvas, theme, EBP_HEADERPIN, kHeaderPinStates[AState], TRect(0, 0, R.Width(), R.Height()));
  // The first glyph is the pin turned on its side.
  if (AGlyphIndex == 0) canvas.RotateBitmap(scratch.get(), 1);
  ACanvas->PaintGraphic(R.Left, R.Top, scratch.get());
}

// ---------------------------------------------------------------------------------
// Tabs, indicators, scroll bars and the rest

void TcxWinXPLookAndFeelPainter::PaintTab(TcxCanvas* ACanvas, const TRect& R, TcxBorders ABorders,
                                          const AnsiString& AText, TcxButtonState AState, bool AVertical, TFont* AFont,
                                          TColor ATextColor, int AUnused) const {
  HTHEME theme = GetThemeHandle(tokTab);
  if (!theme) return inherited::PaintTab(ACanvas, R, ABorders, AText, AState, AVertical, AFont, ATextColor, AUnused);
  const int state = kPlainStates[AState];
  const bool selected = AState == cxbsPressed;
  // Drawn as a horizontal tab: straight onto the canvas, or for a vertical one into a
  // scratch bitmap (its near end the bounds' bottom) turned a quarter and copied.
  const TRect area = AVertical ? TRect(0, 0, R.Height(), R.Width()) : R;
  TRect part = area, clip = area;
  // A missing border is hidden by stretching the part 2 pixels past the clip, so that its edge
  // falls outside. In a vertical tab the bottom border plays the left one's role and the top
  // border the right one's.
  if (!ABorders.Contains(AVertical ? bBottom : bLeft)) part.Left -= 2;
  if (!ABorders.Contains(AVertical ? bTop : bRight)) part.Right += 2;
  // A selected tab is drawn one row too tall and loses its bottom edge to the clip, which lets it
  // run into the pane; another tab leaves its last row unpainted. For an area of (0, 0, 80, 20)
  // without a left border, the selected tab has part (-2, 0, 80, 21) and clip (0, 0, 80, 20), the
  // other part (-2, 0, 80, 20) and clip (0, 0, 80, 19).
  if (selected) ++part.Bottom;
  else --clip.Bottom;
  if (AVertical) {
    auto scratch = MakeOwned<TBitmap>();
    scratch->SetSize(area.Width(), area.Height());
    TcxCanvas canvas(scratch->Canvas());
    // Gives the pixels the part doesn't cover a defined colour, including the row clipped off an
    // unselected tab, since the whole bitmap is copied.
    FillRectColor(&canvas, area, clBtnFace);
    DrawPart(&canvas, theme, TABP_TABITEM, state, part, &clip);
    canvas.RotateBitmap(scratch.get(), 1);
    ACanvas->PaintGraphic(R.Left, R.Top, scratch.get());
  } else {
    DrawPart(ACanvas, theme, TABP_TABITEM, state, part, &clip);
  }
  // The text goes onto the real canvas after the copy and in the original bounds, so the bitmap's
  // rotation doesn't affect it and the tab doesn't cover it. On a selected tab the bounds lose 2
  // pixels on the pane's side, which moves the centred text by one.
  TRect text = R;
  if (selected) (AVertical ? text.Right : text.Bottom) -= 2;
  PaintThemedText(ACanvas, theme, TABP_TABITEM, state, text, taCenter, vaCenter, false, false, AText, AFont,
                  ATextColor);
}

void TcxWinXPLookAndFeelPainter::PaintTabFrame(TcxCanvas* ACanvas, const TRect& R, TcxBorder ABandSide,
                                               TcxBorders ABorders, bool AVertical) const {
  // The themed tab part already includes its frame, so there is nothing to add.
  if (!GetThemeHandle(tokTab)) inherited::PaintTabFrame(ACanvas, R, ABandSide, ABorders, AVertical);
}

void TcxWinXPLookAndFeelPainter::PaintTabsBase(TcxCanvas* ACanvas, const TRect& R, TcxBorders ABorders,
                                               bool AVertical) const {
  HTHEME theme = GetThemeHandle(tokTab);
  RECT content{};
  if (!theme || FAILED(ThemeGetBackgroundContentRect(theme, nullptr, TABP_PANE, 0, &R, &content)))
    return inherited::PaintTabsBase(ACanvas, R, ABorders, AVertical);
  // The pane reaches past the bounds so that only its edge along the tab row shows.
  TRect pane = R;
  if (AVertical) {
    // Lengthens the pane by the far inset less the near one, along the tab row. In the horizontal
    // case below, insets of 2 on the left and 4 on the right move the right edge out by 2. The 10
    // pixels across the row push the pane's opposite edge beyond R, which is also the clip.
    pane.Bottom += (R.Bottom - content.Bottom) - (content.Top - R.Top);
    pane.Right += 10;
  } else {
    pane.Right += (R.Right - content.Right) - (content.Left - R.Left);
    pane.Bottom += 10;
  }
  DrawPart(ACanvas, theme, TABP_PANE, 0, pane, &R);
}

void TcxWinXPLookAndFeelPainter::PaintIndicatorCell(TcxCanvas* ACanvas, const TRect& R, TcxIndicatorKind AKind,
                                                    TColor ABkColor,
                                                    const TcxDrawBackgroundEvent& AOnDrawBackground) const {
  // Goes to the flat look in every case, with or without a theme, and so passes by the inherited
  // indicator.
  TcxFlatLookAndFeelPainter::Class()->PaintIndicatorCell(ACanvas, R, AKind, ABkColor, AOnDrawBackground);
}

void TcxWinXPLookAndFeelPainter::PaintScrollBarPart(TcxCanvas* ACanvas, bool AHorizontal, const TRect& R,
                                                    TcxScrollBarPart APart, TcxButtonState AState) const {
  HTHEME theme = GetThemeHandle(tokScrollBar);
  if (!theme) return inherited::PaintScrollBarPart(ACanvas, AHorizontal, R, APart, AState);
  // An empty part is skipped only on the themed path; the fallback has already received the
  // rectangle as it came.
  if (IsRectEmpty(R)) return;
  const int state = kPlainStates[AState];
  switch (APart) {
    case sbpLineUp:
    // PaintArrowButton looks the state up for itself, so it is given AState and not the translated
    // number.
    case sbpLineDown: PaintArrowButton(ACanvas, R, AState, ScrollBarArrowDirection(AHorizontal, APart), true); break;
    case sbpThumbnail:
      DrawPart(ACanvas, theme, AHorizontal ? SBP_THUMBBTNHORZ : SBP_THUMBBTNVERT, state, R);
      // The gripper lies on top of the thumb and must be drawn second. It has no states of its own
      // here, hence the 0.
      DrawPart(ACanvas, theme, AHorizontal ? SBP_GRIPPERHORZ : SBP_GRIPPERVERT, 0, R);
      break;
    // The theme's lower track belongs to the page-up side and its upper track to the page-down
    // side.
    case sbpPageUp: DrawPart(ACanvas, theme, AHorizontal ? SBP_LOWERTRACKHORZ : SBP_LOWERTRACKVERT, state, R); break;
    case sbpPageDown: DrawPart(ACanvas, theme, AHorizontal ? SBP_UPPERTRACKHORZ : SBP_UPPERTRACKVERT, state, R); break;
    default: break;
  }
}

void TcxWinXPLookAndFeelPainter::PaintHeaderWithArrows(TcxCanvas* ACanvas, const TRect& R, const AnsiString& AText,
                                                       TcxNeighbors ANeighbors, const TcxViewParameters& AViewParams,
                                                       TcxHeaderArrows AArrows, int AArrowIndent,
                                                       const TcxDrawBackgroundEvent& AOnDrawBackground) const {
  // R serves as the text bounds too, so the caption is centred over the full header and not over
  // the space the arrows leave. A header without a right neighbour counts as the last one, which
  // lets PaintHeader choose the right-end part.
  PaintHeader(ACanvas, R, R, ANeighbors, cxBordersAll, cxbsNormal, taCenter, vaCenter, false, false, AText,
              AViewParams.Font, AViewParams.TextColor, AViewParams.Color, AOnDrawBackground,
              !ANeighbors.Contains(bRight));
  // The arrows follow the header because its background would cover them.
  PaintHeaderNavigationArrows(ACanvas, R, AArrows, AArrowIndent, clWindowText);
}

void TcxWinXPLookAndFeelPainter::PaintSplitter(TcxCanvas* ACanvas, const TRect& R, bool AHorizontal,
                                               const TcxViewParameters& AViewParams) const {
  HTHEME theme = GetThemeHandle(tokComboBox);
  COLORREF color = 0;
  // The list view's theme is required although only the combo box's colour is read. Here a failed
  // read leads to the fallback, so the initial 0 is never used as a colour, whereas DefaultColor42
  // starts from the inherited value.
  if (!theme || !GetThemeHandle(tokListView) ||
      FAILED(ThemeGetColor(theme, CP_DROPDOWNBUTTON, CBXS_NORMAL, TMT_BORDERCOLOR, &color)))
    return inherited::PaintSplitter(ACanvas, R, AHorizontal, AViewParams);
  const TColor border = static_cast<TColor>(color);
  PaintSplitterBands(ACanvas, R, AHorizontal, Frame(Band(border)), AViewParams);
}
