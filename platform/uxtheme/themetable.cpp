// The built-in style: flat faces with a dark blue outline, hot looks in warm tones,
// pressed looks darker. One table holds every class the style draws, each part's size,
// margins and way of painting, and the colours of each look of its states.
#include "platform/uxtheme/themetable.h"

#include <algorithm>

namespace uxtheme {

namespace {

// Colours used by more than one look. They are fixed values that ignore the user's system colours,
// and changing one changes each table that names it: kHotRim, for example, colours the hot push
// button, check box and track bar thumb.
constexpr COLORREF kOutline = RGB(0, 60, 116), kDisabledOutline = RGB(201, 199, 186), kWhite = RGB(255, 255, 255),
                   kBoxOutline = RGB(28, 81, 128), kMark = RGB(33, 161, 33), kFieldBorder = RGB(127, 157, 185),
                   kSmallFrame = RGB(180, 200, 246), kSmallGlyph = RGB(77, 97, 133), kDisabledFace = RGB(244, 243, 238),
                   kTabBorder = RGB(145, 155, 156), kHotRim = RGB(248, 179, 48), kCaption = RGB(0, 84, 227);
// These stand for system colours rather than hold them: Resolve asks GetSysColor at painting time,
// so text follows the user's colour scheme.
constexpr COLORREF kText = Sys(COLOR_BTNTEXT), kGrayText = Sys(COLOR_GRAYTEXT);

// Push buttons: normal, hot, pressed, disabled, defaulted.
constexpr TLook kPush[] = {
    {.Fill = kWhite, .Fill2 = RGB(226, 223, 214), .Border = kOutline, .Text = kText},
    {.Fill = kWhite, .Fill2 = RGB(226, 223, 214), .Border = kOutline, .Accent = kHotRim, .Text = kText},
    {.Fill = RGB(209, 204, 193), .Fill2 = RGB(239, 237, 229), .Border = kOutline, .Text = kText},
    {.Fill = RGB(245, 244, 234), .Border = kDisabledOutline, .Text = kGrayText},
    {.Fill = kWhite, .Fill2 = RGB(226, 223, 214), .Border = kOutline, .Accent = RGB(105, 130, 238), .Text = kText},
};
// Small buttons (drop-down, spin, scroll and page arrows): normal, hot, pressed, disabled.
constexpr TLook kSmall[] = {
    {.Fill = RGB(193, 211, 251), .Border = kSmallFrame, .Glyph = kSmallGlyph, .Text = kText},
    {.Fill = RGB(210, 222, 254), .Border = kSmallFrame, .Glyph = kSmallGlyph, .Text = kText},
    {.Fill = RGB(152, 180, 248), .Border = kSmallFrame, .Glyph = kSmallGlyph, .Text = kText},
    {.Fill = kDisabledFace, .Border = kDisabledOutline, .Glyph = kDisabledOutline, .Text = kGrayText},
};
// Check boxes: normal, hot (a white inner square), pressed, disabled.
constexpr TLook kCheck[] = {
    {.Fill = RGB(220, 220, 215), .Fill2 = kWhite, .Border = kBoxOutline, .Glyph = kMark, .Text = kText},
    {.Fill = RGB(255, 240, 207),
     .Fill2 = kHotRim,
     .Border = kBoxOutline,
     .Glyph = kMark,
     .Accent = kWhite,
     .Text = kText},
    {.Fill = RGB(176, 176, 167), .Fill2 = RGB(245, 244, 234), .Border = kBoxOutline, .Glyph = kMark, .Text = kText},
    {.Fill = kWhite, .Border = kDisabledOutline, .Glyph = kDisabledOutline, .Text = kGrayText},
};
// Unchecked and checked buttons share these rows: normal, hot, pressed, disabled. There is no
// Fill2, since RadioButton paints the circle with Ellipse, which takes a single fill.
constexpr TLook kRadio[] = {
    {.Fill = RGB(240, 240, 234), .Border = kBoxOutline, .Glyph = kMark, .Text = kText},
    {.Fill = RGB(254, 223, 154), .Border = kBoxOutline, .Glyph = kMark, .Text = kText},
    {.Fill = RGB(176, 176, 167), .Border = kBoxOutline, .Glyph = kMark, .Text = kText},
    {.Fill = kWhite, .Border = kDisabledOutline, .Glyph = kDisabledOutline, .Text = kGrayText},
};
// Normal and disabled. Only a border and a text colour are given, as GroupBox paints an outline
// and leaves the inside to the parent.
constexpr TLook kGroup[] = {
    {.Border = RGB(208, 208, 191), .Text = RGB(0, 70, 213)},
    {.Border = kDisabledOutline, .Text = kGrayText},
};
// One row serves whatever state is asked for, because LookOf limits the index to the last row. The
// same goes for the other one-row tables below.
constexpr TLook kUserButton[] = {{.Fill = Sys(COLOR_BTNFACE), .Border = kOutline, .Text = kText}};
// Tool-bar buttons: normal, hot, pressed, disabled, checked, hot and checked.
constexpr TLook kTool[] = {
    {.Glyph = kSmallGlyph, .Text = kText},
    {.Fill = kWhite, .Fill2 = RGB(225, 222, 212), .Border = RGB(206, 206, 195), .Glyph = kSmallGlyph, .Text = kText},
    {.Fill = RGB(225, 222, 212),
     .Fill2 = RGB(240, 239, 233),
     .Border = RGB(206, 206, 195),
     .Glyph = kSmallGlyph,
     .Text = kText},
    {.Glyph = kDisabledOutline, .Text = kGrayText},
    {.Fill = RGB(225, 222, 212),
     .Fill2 = RGB(240, 239, 233),
     .Border = RGB(206, 206, 195),
     .Glyph = kSmallGlyph,
     .Text = kText},
    {.Fill = kWhite, .Fill2 = RGB(240, 239, 233), .Border = RGB(206, 206, 195), .Glyph = kSmallGlyph, .Text = kText},
};
// Separator draws with Border alone, so a line part needs no other colour. Menus and tool bars
// share this row.
constexpr TLook kSeparator[] = {{.Border = Sys(COLOR_BTNSHADOW)}};
// Edit fields: normal, hot, selected, disabled, focused, read-only, assist.
constexpr TLook kField[] = {
    {.Fill = Sys(COLOR_WINDOW), .Border = kFieldBorder, .Text = Sys(COLOR_WINDOWTEXT)},
    {.Fill = Sys(COLOR_WINDOW), .Border = RGB(86, 125, 176), .Text = Sys(COLOR_WINDOWTEXT)},
    {.Fill = Sys(COLOR_WINDOW), .Border = kFieldBorder, .Text = Sys(COLOR_WINDOWTEXT)},
    {.Fill = RGB(235, 235, 228), .Border = kDisabledOutline, .Text = kGrayText},
    {.Fill = Sys(COLOR_WINDOW), .Border = RGB(50, 100, 160), .Text = Sys(COLOR_WINDOWTEXT)},
    {.Fill = Sys(COLOR_BTNFACE), .Border = kFieldBorder, .Text = Sys(COLOR_WINDOWTEXT)},
    {.Fill = RGB(255, 255, 225), .Border = kFieldBorder, .Text = Sys(COLOR_WINDOWTEXT)},
};
constexpr TLook kCaret[] = {{.Fill = Sys(COLOR_WINDOWTEXT)}};
// Items of lists and trees: normal, hot, selected, disabled, selected without focus.
constexpr TLook kItem[] = {
    {.Fill = Sys(COLOR_WINDOW), .Text = Sys(COLOR_WINDOWTEXT)},
    {.Fill = RGB(224, 232, 254), .Text = Sys(COLOR_WINDOWTEXT)},
    {.Fill = Sys(COLOR_HIGHLIGHT), .Text = Sys(COLOR_HIGHLIGHTTEXT)},
    {.Fill = Sys(COLOR_WINDOW), .Text = kGrayText},
    {.Fill = Sys(COLOR_BTNFACE), .Text = Sys(COLOR_WINDOWTEXT)},
};
constexpr TLook kListGroup[] = {{.Fill = RGB(239, 243, 251), .Border = kFieldBorder, .Text = RGB(0, 70, 213)}};
constexpr TLook kListDetail[] = {{.Fill = Sys(COLOR_WINDOW), .Text = Sys(COLOR_WINDOWTEXT)}};
constexpr TLook kListSorted[] = {{.Fill = RGB(247, 247, 247), .Text = Sys(COLOR_WINDOWTEXT)}};
constexpr TLook kListBorder[] = {{.Fill = Sys(COLOR_WINDOW), .Border = kFieldBorder, .Text = kGrayText}};
// Column headers: normal, hot, pressed; the sort arrow up and down.
constexpr TLook kHeaderLooks[] = {
    {.Fill = kWhite, .Fill2 = RGB(235, 234, 219), .Border = RGB(214, 210, 194), .Text = kText},
    {.Fill = RGB(250, 248, 243), .Border = RGB(214, 210, 194), .Accent = RGB(249, 177, 25), .Text = kText},
    {.Fill = RGB(222, 223, 216), .Border = RGB(165, 165, 151), .Text = kText},
};
// Both rows are alike. The part has Group = 1, so state 1 or 2 changes the variant, and with it
// the direction of the arrow, not the colour.
constexpr TLook kSortArrow[] = {{.Glyph = RGB(172, 168, 153)}, {.Glyph = RGB(172, 168, 153)}};
// Menus: normal, selected, demoted.
constexpr TLook kMenu[] = {
    {.Fill = Sys(COLOR_MENU), .Glyph = Sys(COLOR_MENUTEXT), .Text = Sys(COLOR_MENUTEXT)},
    {.Fill = Sys(COLOR_HIGHLIGHT), .Glyph = Sys(COLOR_HIGHLIGHTTEXT), .Text = Sys(COLOR_HIGHLIGHTTEXT)},
    {.Fill = Sys(COLOR_MENU), .Glyph = kGrayText, .Text = kGrayText},
};
constexpr TLook kProgressBar[] = {{.Fill = kWhite, .Border = RGB(104, 104, 104)}};
// Shade runs from top to bottom, so upright bars shade each chunk the same way as level ones.
constexpr TLook kProgressChunk[] = {{.Fill = RGB(37, 211, 40), .Fill2 = RGB(18, 150, 20)}};
// Shared by the band and its grippers: the band uses Fill and Text, the grippers draw only Glyph.
constexpr TLook kBand[] = {{.Fill = Sys(COLOR_BTNFACE), .Glyph = Sys(COLOR_BTNSHADOW), .Text = kText}};
// Copies of the first three tool button rows, normal, hot and pressed, as a chevron has no
// disabled state. A change of order in kTool would carry over here.
constexpr TLook kChevron[] = {kTool[0], kTool[1], kTool[2]};
// Scroll bars: the thumb and the tracks, normal, hot, pressed, disabled.
constexpr TLook kThumb[] = {
    {.Fill = RGB(198, 211, 253), .Border = kSmallFrame, .Glyph = RGB(140, 176, 248)},
    {.Fill = RGB(218, 229, 255), .Border = kSmallFrame, .Glyph = RGB(140, 176, 248)},
    {.Fill = RGB(166, 189, 251), .Border = kSmallFrame, .Glyph = RGB(120, 150, 230)},
    {.Fill = kDisabledFace, .Border = kDisabledOutline, .Glyph = kDisabledOutline},
};
// Normal, hot, pressed, disabled for all four track parts, which differ in number only.
constexpr TLook kTrack[] = {
    {.Fill = RGB(243, 241, 236)},
    {.Fill = RGB(236, 234, 226)},
    {.Fill = RGB(212, 208, 196)},
    {.Fill = RGB(250, 249, 246)},
};
// Three equal rows keep normal, hot and pressed at indexes 0 to 2, so that the disabled look falls
// on index 3, where state 4 finds it.
constexpr TLook kGripper[] = {{.Glyph = RGB(238, 244, 254)},
                              {.Glyph = RGB(238, 244, 254)},
                              {.Glyph = RGB(238, 244, 254)},
                              {.Glyph = kDisabledOutline}};
constexpr TLook kSizeGrip[] = {{.Glyph = Sys(COLOR_BTNSHADOW)}, {.Glyph = Sys(COLOR_BTNSHADOW)}};
// Start panel colours: this row is for the places list, the following ones for its heads, program
// lists, lines and arrow button.
constexpr TLook kPanel[] = {{.Fill = RGB(214, 223, 247), .Text = RGB(33, 93, 198)}};
// The same shade as an active window caption, so the user pane and the log-off strip match it.
constexpr TLook kPanelHead[] = {{.Fill = kCaption, .Fill2 = RGB(61, 149, 255), .Text = kWhite}};
constexpr TLook kPanelList[] = {{.Fill = kWhite, .Text = Sys(COLOR_WINDOWTEXT)}};
constexpr TLook kPanelLine[] = {{.Border = RGB(170, 186, 222)}};
constexpr TLook kPanelButton[] = {kSmall[0], kSmall[1], kSmall[2]};
constexpr TLook kPicture[] = {{.Fill = kWhite, .Border = RGB(200, 210, 240)}};
constexpr TLook kStatusLooks[] = {{.Fill = Sys(COLOR_BTNFACE), .Border = Sys(COLOR_BTNSHADOW), .Text = kText}};
// Tabs: normal, hot, selected, disabled, focused; the pane and the body.
constexpr TLook kTabLooks[] = {
    {.Fill = kWhite, .Fill2 = RGB(236, 235, 230), .Border = kTabBorder, .Text = kText},
    {.Fill = kWhite, .Fill2 = RGB(236, 235, 230), .Border = kTabBorder, .Accent = RGB(255, 200, 60), .Text = kText},
    {.Fill = RGB(252, 252, 254), .Border = kTabBorder, .Accent = RGB(230, 139, 44), .Text = kText},
    {.Fill = RGB(245, 244, 234), .Border = kDisabledOutline, .Text = kGrayText},
    {.Fill = RGB(252, 252, 254), .Border = kTabBorder, .Accent = RGB(230, 139, 44), .Text = kText},
};
// Fill equals that of the selected tab in kTabLooks. A tab has no bottom line, so with equal faces
// the selected one seems to belong to the pane; change both together.
constexpr TLook kPane[] = {{.Fill = RGB(252, 252, 254), .Border = kTabBorder, .Text = kText}};
constexpr TLook kTaskGroup[] = {{.Fill = RGB(49, 105, 198), .Border = RGB(30, 70, 160), .Text = kWhite}};
constexpr TLook kTaskFlash[] = {{.Fill = RGB(255, 160, 60), .Text = kWhite}};
// One row for the bar at any screen edge. The shade always runs downwards, so a bar at the side
// shades over its full height.
constexpr TLook kTaskBar[] = {{.Fill = RGB(36, 94, 219), .Fill2 = RGB(28, 70, 170), .Text = kWhite}};
constexpr TLook kSizingBar[] = {{.Fill = RGB(61, 149, 255)}};
// Tool tips: normal and link; the close button normal, hot, pressed.
constexpr TLook kTip[] = {
    {.Fill = Sys(COLOR_INFOBK), .Border = Sys(COLOR_INFOTEXT), .Text = Sys(COLOR_INFOTEXT)},
    {.Fill = Sys(COLOR_INFOBK), .Border = Sys(COLOR_INFOTEXT), .Text = RGB(0, 102, 204)},
};
constexpr TLook kTipTitle[] = {{.Fill = Sys(COLOR_INFOBK), .Border = Sys(COLOR_INFOTEXT), .Text = Sys(COLOR_INFOTEXT)}};
// Close buttons (tool tips, panels, windows): normal, hot, pressed, disabled.
constexpr TLook kClose[] = {
    {.Fill = RGB(228, 97, 57), .Border = kWhite, .Glyph = kWhite},
    {.Fill = RGB(240, 150, 120), .Border = kWhite, .Glyph = kWhite},
    {.Fill = RGB(200, 70, 40), .Border = kWhite, .Glyph = kWhite},
    {.Fill = RGB(220, 200, 190), .Border = RGB(240, 240, 240), .Glyph = RGB(240, 240, 240)},
};
// Track bars: the track; the thumb normal, hot, pressed, focused, disabled; the ticks.
constexpr TLook kTrackBar[] = {{.Fill = RGB(236, 236, 236), .Border = RGB(148, 148, 138), .Text = kText}};
// Here focused comes fourth and disabled fifth, unlike push buttons, where disabled is fourth; the
// order is that of the thumb's state numbers. Glyph colours the arrow and so matters only for the
// pointed thumbs.
constexpr TLook kTrackThumb[] = {
    {.Fill = RGB(246, 246, 243), .Fill2 = RGB(210, 210, 200), .Border = RGB(28, 81, 128), .Glyph = RGB(33, 161, 33)},
    {.Fill = RGB(255, 240, 207), .Fill2 = kHotRim, .Border = RGB(28, 81, 128), .Glyph = kHotRim},
    {.Fill = RGB(210, 210, 200), .Fill2 = RGB(246, 246, 243), .Border = RGB(28, 81, 128), .Glyph = RGB(33, 161, 33)},
    {.Fill = RGB(246, 246, 243), .Fill2 = RGB(210, 210, 200), .Border = RGB(28, 81, 128), .Glyph = RGB(105, 130, 238)},
    {.Fill = kDisabledFace, .Border = kDisabledOutline, .Glyph = kDisabledOutline},
};
constexpr TLook kTics[] = {{.Border = RGB(148, 148, 138)}};
constexpr TLook kTray[] = {{.Fill = RGB(15, 139, 234), .Fill2 = RGB(10, 110, 200), .Text = kWhite}};
// Tree glyphs: closed, opened.
constexpr TLook kTreeGlyph[] = {
    {.Fill = kWhite, .Fill2 = RGB(226, 223, 214), .Border = RGB(120, 152, 181), .Glyph = Sys(COLOR_WINDOWTEXT)},
    {.Fill = kWhite, .Fill2 = RGB(226, 223, 214), .Border = RGB(120, 152, 181), .Glyph = Sys(COLOR_WINDOWTEXT)},
};
constexpr TLook kBranch[] = {{.Border = RGB(160, 160, 160)}};
// Windows: captions active, inactive, disabled; frames active, inactive; caption buttons
// normal, hot, pushed, disabled.
constexpr TLook kCaptions[] = {
    {.Fill = kCaption, .Fill2 = RGB(61, 149, 255), .Text = kWhite},
    {.Fill = RGB(122, 150, 223), .Fill2 = RGB(157, 185, 235), .Text = RGB(216, 228, 248)},
    {.Fill = RGB(157, 185, 235), .Fill2 = RGB(180, 200, 240), .Text = RGB(216, 228, 248)},
};
// Each frame fill equals the first colour of the active or inactive caption, so the frame matches
// the caption where its shade begins.
constexpr TLook kFrames[] = {{.Fill = kCaption}, {.Fill = RGB(122, 150, 223)}};
constexpr TLook kCaptionButton[] = {
    {.Fill = RGB(50, 120, 240), .Border = kWhite, .Glyph = kWhite},
    {.Fill = RGB(90, 150, 255), .Border = kWhite, .Glyph = kWhite},
    {.Fill = RGB(20, 80, 200), .Border = kWhite, .Glyph = kWhite},
    {.Fill = RGB(140, 170, 230), .Border = RGB(200, 210, 240), .Glyph = RGB(200, 210, 240)},
};
constexpr TLook kDialog[] = {{.Fill = Sys(COLOR_BTNFACE), .Text = kText}};
// The explorer bar's panels.
constexpr TLook kBarHead[] = {{.Fill = RGB(123, 162, 231), .Fill2 = RGB(99, 117, 214), .Text = kWhite}};
constexpr TLook kBarClose[] = {kSmall[0], kSmall[1], kSmall[2]};
// Six states: normal, hot and pressed, then the same three for a pin that is set. A set pin rests
// in the pressed look and turns to the hot one under the mouse.
constexpr TLook kPin[] = {kSmall[0], kSmall[1], kSmall[2], kSmall[2], kSmall[1], kSmall[2]};
constexpr TLook kBarMenu[] = {kTool[0], kTool[1], kTool[2]};
constexpr TLook kNormalGroupBack[] = {{.Fill = RGB(198, 211, 247), .Text = RGB(33, 93, 198)}};
// Fill2 is within one unit of the group's background, RGB(198, 211, 247), so the shaded head fades
// into the panel's colour at its bottom.
constexpr TLook kNormalGroupHead[] = {{.Fill = kWhite, .Fill2 = RGB(199, 211, 247), .Text = RGB(33, 93, 198)}};
// Hot changes only the chevrons, pressed only tints the face, so the border stays the same in all
// three.
constexpr TLook kExpand[] = {
    {.Fill = kWhite, .Border = RGB(181, 196, 230), .Glyph = RGB(33, 93, 198)},
    {.Fill = kWhite, .Border = RGB(181, 196, 230), .Glyph = RGB(66, 142, 255)},
    {.Fill = RGB(230, 236, 252), .Border = RGB(181, 196, 230), .Glyph = RGB(33, 93, 198)},
};
constexpr TLook kSpecialGroupBack[] = {{.Fill = RGB(214, 223, 247), .Text = kWhite}};
// The reverse of kExpand, white chevrons on blue, for the special group's round buttons. Here the
// hot look changes the face.
constexpr TLook kSpecialExpand[] = {
    {.Fill = RGB(36, 94, 219), .Border = kWhite, .Glyph = kWhite},
    {.Fill = RGB(66, 142, 255), .Border = kWhite, .Glyph = kWhite},
    {.Fill = RGB(20, 60, 180), .Border = kWhite, .Glyph = kWhite},
};
constexpr TLook kSpecialGroupHead[] = {{.Fill = RGB(214, 223, 247), .Fill2 = RGB(0, 73, 200), .Text = kWhite}};

// Equal margins on all sides. Where they differ, a MARGINS list runs left, right, top, bottom: {8,
// 8, 4, 4} gives 8 at the sides and 4 above and below.
constexpr MARGINS M(int n) { return {n, n, n, n}; }

// clang-format off

constexpr TPartDef kButton[] = {
    {.Part = BP_PUSHBUTTON, .States = 5, .Paint = TPaint::PushButton, .Shape = TShape::CutCorners, .Transparent = true,
     .Text = true, .Min = {8, 8}, .Content = M(3), .Looks = kPush},
    {.Part = BP_RADIOBUTTON, .States = 8, .Group = 4, .Paint = TPaint::RadioButton, .Shape = TShape::Ellipse,
     .Transparent = true, .Text = true, .True = {13, 13}, .Min = {13, 13}, .Looks = kRadio},
    {.Part = BP_CHECKBOX, .States = 12, .Group = 4, .Paint = TPaint::CheckBox, .Transparent = true, .Text = true,
     .True = {13, 13}, .Min = {13, 13}, .Content = M(1), .Looks = kCheck},
    {.Part = BP_GROUPBOX, .States = 2, .Paint = TPaint::GroupBox, .Shape = TShape::CutCorners, .Transparent = true,
     .Text = true, .Min = {8, 8}, .Content = M(2), .Looks = kGroup},
    {.Part = BP_USERBUTTON, .Paint = TPaint::Frame, .Text = true, .Content = M(1), .Looks = kUserButton},
};
// In these tables a part is found by its number, so the order of rows within a class has no
// meaning, but each number may stand only once: FindPart returns the first match. The order of
// rows in Looks does matter, as it follows the state numbers.
constexpr TPartDef kClock[] = {
    {.Part = CLP_TIME, .Text = true, .Content = M(2), .Looks = kTaskGroup},
};
// True is width and height, here 17 x 20. It shapes the painting only where DrawsTrueSize is set
// or the part is a radio button; SmallButton fills whatever rectangle it gets.
constexpr TPartDef kComboBox[] = {
    {.Part = CP_DROPDOWNBUTTON, .States = 4, .Paint = TPaint::SmallButton, .Glyph = TGlyph::Down, .True = {17, 20},
     .Min = {9, 9}, .Content = M(1), .Looks = kSmall},
};
// kField has seven rows for the seven states, so a new state needs a new row in the same place.
// The margin of 1 keeps content off the frame line.
constexpr TPartDef kEdit[] = {
    {.Part = EP_EDITTEXT, .States = 7, .Paint = TPaint::Frame, .Text = true, .Min = {4, 4}, .Content = M(1),
     .Looks = kField},
    {.Part = EP_CARET, .Looks = kCaret},
};
// The round collapse and expand buttons set DrawsTrueSize, so they stay 17 x 17 circles however
// large the rectangle is, and Transparent, as the parent shows around the circle. Collapse and
// expand share their colours and differ only in the chevrons.
constexpr TPartDef kExplorerBar[] = {
    {.Part = EBP_HEADERBACKGROUND, .Text = true, .Content = {8, 8, 4, 4}, .Looks = kBarHead},
    {.Part = EBP_HEADERCLOSE, .States = 3, .Paint = TPaint::SmallButton, .Glyph = TGlyph::Cross, .True = {13, 13},
     .Looks = kBarClose},
    {.Part = EBP_HEADERPIN, .States = 6, .Paint = TPaint::SmallButton, .Glyph = TGlyph::Pin, .True = {13, 13},
     .Looks = kPin},
    {.Part = EBP_IEBARMENU, .States = 3, .Paint = TPaint::ToolButton, .Glyph = TGlyph::Down, .Transparent = true,
     .True = {13, 13}, .Looks = kBarMenu},
    {.Part = EBP_NORMALGROUPBACKGROUND, .Text = true, .Content = M(4), .Looks = kNormalGroupBack},
    {.Part = EBP_NORMALGROUPCOLLAPSE, .States = 3, .Paint = TPaint::SmallButton, .Glyph = TGlyph::ChevronsUp,
     .Shape = TShape::Ellipse, .DrawsTrueSize = true, .Transparent = true, .True = {17, 17}, .Looks = kExpand},
    {.Part = EBP_NORMALGROUPEXPAND, .States = 3, .Paint = TPaint::SmallButton, .Glyph = TGlyph::ChevronsDown,
     .Shape = TShape::Ellipse, .DrawsTrueSize = true, .Transparent = true, .True = {17, 17}, .Looks = kExpand},
    {.Part = EBP_NORMALGROUPHEAD, .Text = true, .Content = {8, 8, 4, 4}, .Looks = kNormalGroupHead},
    {.Part = EBP_SPECIALGROUPBACKGROUND, .Text = true, .Content = M(4), .Looks = kSpecialGroupBack},
    {.Part = EBP_SPECIALGROUPCOLLAPSE, .States = 3, .Paint = TPaint::SmallButton, .Glyph = TGlyph::ChevronsUp,
     .Shape = TShape::Ellipse, .DrawsTrueSize = true, .Transparent = true, .True = {17, 17}, .Looks = kSpecialExpand},
    {.Part = EBP_SPECIALGROUPEXPAND, .States = 3, .Paint = TPaint::SmallButton, .Glyph = TGlyph::ChevronsDown,
     .Shape = TShape::Ellipse, .DrawsTrueSize = true, .Transparent = true, .True = {17, 17}, .Looks = kSpecialExpand},
    {.Part = EBP_SPECIALGROUPHEAD, .Text = true, .Content = {8, 8, 4, 4}, .Looks = kSpecialGroupHead},
};
// The left and right end items repeat the middle one, so columns look alike wherever they stand.
// The sort arrow has Group = 1: state 1 gives variant 0 and points up, state 2 gives variant 1 and
// points down.
constexpr TPartDef kHeader[] = {
    {.Part = HP_HEADERITEM, .States = 3, .Paint = TPaint::Header, .Text = true, .Min = {8, 8}, .Content = {3, 3, 2, 2},
     .Looks = kHeaderLooks},
    {.Part = HP_HEADERITEMLEFT, .States = 3, .Paint = TPaint::Header, .Text = true, .Min = {8, 8},
     .Content = {3, 3, 2, 2}, .Looks = kHeaderLooks},
    {.Part = HP_HEADERITEMRIGHT, .States = 3, .Paint = TPaint::Header, .Text = true, .Min = {8, 8},
     .Content = {3, 3, 2, 2}, .Looks = kHeaderLooks},
    {.Part = HP_HEADERSORTARROW, .States = 2, .Group = 1, .Paint = TPaint::Glyph, .Glyph = TGlyph::ByVariant,
     .Transparent = true, .True = {9, 5}, .Looks = kSortArrow},
};
constexpr TPartDef kListView[] = {
    {.Part = LVP_LISTITEM, .States = 5, .Text = true, .Content = M(2), .Looks = kItem},
    {.Part = LVP_LISTGROUP, .Paint = TPaint::Frame, .Text = true, .Content = M(2), .Looks = kListGroup},
    {.Part = LVP_LISTDETAIL, .Text = true, .Looks = kListDetail},
    {.Part = LVP_LISTSORTEDDETAIL, .Text = true, .Looks = kListSorted},
    {.Part = LVP_EMPTYTEXT, .Paint = TPaint::Frame, .Text = true, .Content = M(1), .Looks = kListBorder},
};
// The item parts share kMenu and differ only in margins, 4 or 6 at the sides. The chevron reads
// the Glyph colour of those same rows.
constexpr TPartDef kMenuParts[] = {
    {.Part = MP_MENUITEM, .States = 3, .Text = true, .Content = {4, 4, 2, 2}, .Looks = kMenu},
    {.Part = MP_MENUDROPDOWN, .States = 3, .Text = true, .Content = {4, 4, 2, 2}, .Looks = kMenu},
    {.Part = MP_MENUBARITEM, .States = 3, .Text = true, .Content = {6, 6, 2, 2}, .Looks = kMenu},
    {.Part = MP_MENUBARDROPDOWN, .States = 3, .Text = true, .Content = {6, 6, 2, 2}, .Looks = kMenu},
    {.Part = MP_CHEVRON, .States = 3, .Paint = TPaint::Glyph, .Glyph = TGlyph::Chevron, .Transparent = true,
     .True = {9, 9}, .Looks = kMenu},
    {.Part = MP_SEPARATOR, .Paint = TPaint::Separator, .Transparent = true, .Min = {1, 1}, .Looks = kSeparator},
};
// For level pagers UPHORZ points right and DOWNHORZ left. The minimum of 7 leaves room for the
// arrow, which is 7 pixels across at its base.
constexpr TPartDef kPage[] = {
    {.Part = PGRP_UP, .States = 4, .Paint = TPaint::SmallButton, .Glyph = TGlyph::Up, .Min = {7, 7}, .Looks = kSmall},
    {.Part = PGRP_DOWN, .States = 4, .Paint = TPaint::SmallButton, .Glyph = TGlyph::Down, .Min = {7, 7},
     .Looks = kSmall},
    {.Part = PGRP_UPHORZ, .States = 4, .Paint = TPaint::SmallButton, .Glyph = TGlyph::Right, .Min = {7, 7},
     .Looks = kSmall},
    {.Part = PGRP_DOWNHORZ, .States = 4, .Paint = TPaint::SmallButton, .Glyph = TGlyph::Left, .Min = {7, 7},
     .Looks = kSmall},
};
// The margin of 3 is one pixel of frame and two of gap. True of the level chunk, 8 x 12, is turned
// to 12 x 8 for the upright bar.
constexpr TPartDef kProgress[] = {
    {.Part = PP_BAR, .Paint = TPaint::Frame, .Content = M(3), .Looks = kProgressBar},
    {.Part = PP_BARVERT, .Paint = TPaint::Frame, .Content = M(3), .Looks = kProgressBar},
    {.Part = PP_CHUNK, .True = {8, 12}, .Looks = kProgressChunk},
    {.Part = PP_CHUNKVERT, .True = {12, 8}, .Looks = kProgressChunk},
};
// A level rebar has a narrow gripper with upright lines, an upright one a low gripper with level
// lines; the 5 x 20 size is swapped to match.
constexpr TPartDef kRebar[] = {
    {.Part = RP_GRIPPER, .Paint = TPaint::Glyph, .Glyph = TGlyph::GripVert, .Transparent = true, .True = {5, 20},
     .Looks = kBand},
    {.Part = RP_GRIPPERVERT, .Paint = TPaint::Glyph, .Glyph = TGlyph::Grip, .Transparent = true, .True = {20, 5},
     .Looks = kBand},
    {.Part = RP_BAND, .Text = true, .Content = M(2), .Looks = kBand},
    {.Part = RP_CHEVRON, .States = 3, .Paint = TPaint::ToolButton, .Glyph = TGlyph::Chevron, .Transparent = true,
     .True = {13, 13}, .Looks = kChevron},
    {.Part = RP_CHEVRONVERT, .States = 3, .Paint = TPaint::ToolButton, .Glyph = TGlyph::ChevronsDown,
     .Transparent = true, .True = {13, 13}, .Looks = kChevron},
};
// The arrow button's 16 states are four directions of four looks each. State 11 gives i = 10, so
// look 2, pressed, and variant 2, left. The thumbs name no glyph, because the gripper is a part of
// its own.
constexpr TPartDef kScrollBar[] = {
    {.Part = SBP_ARROWBTN, .States = 16, .Group = 4, .Paint = TPaint::SmallButton, .Glyph = TGlyph::ByVariant,
     .True = {17, 17}, .Min = {5, 5}, .Content = M(1), .Looks = kSmall},
    {.Part = SBP_THUMBBTNHORZ, .States = 4, .Paint = TPaint::SmallButton, .Min = {8, 8}, .Content = M(2),
     .Looks = kThumb},
    {.Part = SBP_THUMBBTNVERT, .States = 4, .Paint = TPaint::SmallButton, .Min = {8, 8}, .Content = M(2),
     .Looks = kThumb},
    {.Part = SBP_LOWERTRACKHORZ, .States = 4, .Looks = kTrack},
    {.Part = SBP_UPPERTRACKHORZ, .States = 4, .Looks = kTrack},
    {.Part = SBP_LOWERTRACKVERT, .States = 4, .Looks = kTrack},
    {.Part = SBP_UPPERTRACKVERT, .States = 4, .Looks = kTrack},
    {.Part = SBP_GRIPPERHORZ, .States = 4, .Paint = TPaint::Glyph, .Glyph = TGlyph::GripVert, .Transparent = true,
     .True = {8, 8}, .Min = {8, 8}, .Looks = kGripper},
    {.Part = SBP_GRIPPERVERT, .States = 4, .Paint = TPaint::Glyph, .Glyph = TGlyph::Grip, .Transparent = true,
     .True = {8, 8}, .Min = {8, 8}, .Looks = kGripper},
    {.Part = SBP_SIZEBOX, .States = 2, .Paint = TPaint::Glyph, .Glyph = TGlyph::SizeGrip, .Transparent = true,
     .True = {13, 13}, .Looks = kSizeGrip},
};
// The upright pair is 15 x 11 and the level pair 11 x 15. As in the pager, UPHORZ points right and
// DOWNHORZ left.
constexpr TPartDef kSpin[] = {
    {.Part = SPNP_UP, .States = 4, .Paint = TPaint::SmallButton, .Glyph = TGlyph::Up, .True = {15, 11}, .Min = {7, 7},
     .Looks = kSmall},
    {.Part = SPNP_DOWN, .States = 4, .Paint = TPaint::SmallButton, .Glyph = TGlyph::Down, .True = {15, 11},
     .Min = {7, 7}, .Looks = kSmall},
    {.Part = SPNP_UPHORZ, .States = 4, .Paint = TPaint::SmallButton, .Glyph = TGlyph::Right, .True = {11, 15},
     .Min = {7, 7}, .Looks = kSmall},
    {.Part = SPNP_DOWNHORZ, .States = 4, .Paint = TPaint::SmallButton, .Glyph = TGlyph::Left, .True = {11, 15},
     .Min = {7, 7}, .Looks = kSmall},
};
// The separators are single lines with a minimum of 1 x 1, and Separator takes their direction
// from the rectangle. The log-off buttons borrow the tool bar look through kChevron.
constexpr TPartDef kStartPanel[] = {
    {.Part = SPP_USERPANE, .Text = true, .Content = M(6), .Looks = kPanelHead},
    {.Part = SPP_MOREPROGRAMS, .Text = true, .Content = M(4), .Looks = kPanelList},
    {.Part = SPP_MOREPROGRAMSARROW, .States = 3, .Paint = TPaint::SmallButton, .Glyph = TGlyph::Right, .True = {13, 13},
     .Looks = kPanelButton},
    {.Part = SPP_PROGLIST, .Text = true, .Content = M(4), .Looks = kPanelList},
    {.Part = SPP_PROGLISTSEPARATOR, .Paint = TPaint::Separator, .Transparent = true, .Min = {1, 1},
     .Looks = kPanelLine},
    {.Part = SPP_PLACESLIST, .Text = true, .Content = M(4), .Looks = kPanel},
    {.Part = SPP_PLACESLISTSEPARATOR, .Paint = TPaint::Separator, .Transparent = true, .Min = {1, 1},
     .Looks = kPanelLine},
    {.Part = SPP_LOGOFF, .Text = true, .Content = M(4), .Looks = kPanelHead},
    {.Part = SPP_LOGOFFBUTTONS, .States = 3, .Paint = TPaint::ToolButton, .Transparent = true, .Text = true,
     .Content = M(2), .Looks = kChevron},
    {.Part = SPP_USERPICTURE, .Paint = TPaint::Frame, .True = {48, 48}, .Content = M(3), .Looks = kPicture},
    {.Part = SPP_PREVIEW, .Paint = TPaint::Frame, .Content = M(3), .Looks = kPicture},
};
constexpr TPartDef kStatus[] = {
    {.Part = SP_PANE, .Paint = TPaint::Frame, .Text = true, .Content = {3, 3, 1, 1}, .Looks = kStatusLooks},
    {.Part = SP_GRIPPERPANE, .Text = true, .Content = {3, 3, 1, 1}, .Looks = kStatusLooks},
    {.Part = SP_GRIPPER, .Paint = TPaint::Glyph, .Glyph = TGlyph::SizeGrip, .Transparent = true, .True = {13, 13},
     .Looks = kSizeGrip},
};
// Eight item parts with equal definitions: an item at the left edge, the right edge, both or in
// the top row looks like any other. A change to one must be made in all eight. CutTop fits the Tab
// routine, which leaves out the two top corner pixels and runs the sides down to the bottom.
constexpr TPartDef kTab[] = {
    {.Part = TABP_TABITEM, .States = 5, .Paint = TPaint::Tab, .Shape = TShape::CutTop, .Transparent = true,
     .Text = true, .Min = {8, 8}, .Content = {6, 6, 3, 2}, .Looks = kTabLooks},
    {.Part = TABP_TABITEMLEFTEDGE, .States = 5, .Paint = TPaint::Tab, .Shape = TShape::CutTop, .Transparent = true,
     .Text = true, .Min = {8, 8}, .Content = {6, 6, 3, 2}, .Looks = kTabLooks},
    {.Part = TABP_TABITEMRIGHTEDGE, .States = 5, .Paint = TPaint::Tab, .Shape = TShape::CutTop, .Transparent = true,
     .Text = true, .Min = {8, 8}, .Content = {6, 6, 3, 2}, .Looks = kTabLooks},
    {.Part = TABP_TABITEMBOTHEDGE, .States = 5, .Paint = TPaint::Tab, .Shape = TShape::CutTop, .Transparent = true,
     .Text = true, .Min = {8, 8}, .Content = {6, 6, 3, 2}, .Looks = kTabLooks},
    {.Part = TABP_TOPTABITEM, .States = 5, .Paint = TPaint::Tab, .Shape = TShape::CutTop, .Transparent = true,
     .Text = true, .Min = {8, 8}, .Content = {6, 6, 3, 2}, .Looks = kTabLooks},
    {.Part = TABP_TOPTABITEMLEFTEDGE, .States = 5, .Paint = TPaint::Tab, .Shape = TShape::CutTop, .Transparent = true,
     .Text = true, .Min = {8, 8}, .Content = {6, 6, 3, 2}, .Looks = kTabLooks},
    {.Part = TABP_TOPTABITEMRIGHTEDGE, .States = 5, .Paint = TPaint::Tab, .Shape = TShape::CutTop, .Transparent = true,
     .Text = true, .Min = {8, 8}, .Content = {6, 6, 3, 2}, .Looks = kTabLooks},
    {.Part = TABP_TOPTABITEMBOTHEDGE, .States = 5, .Paint = TPaint::Tab, .Shape = TShape::CutTop, .Transparent = true,
     .Text = true, .Min = {8, 8}, .Content = {6, 6, 3, 2}, .Looks = kTabLooks},
    {.Part = TABP_PANE, .Paint = TPaint::Frame, .Min = {4, 4}, .Content = {1, 2, 1, 2}, .Looks = kPane},
    {.Part = TABP_BODY, .Text = true, .Looks = kPane},
};
constexpr TPartDef kTaskBand[] = {
    {.Part = TDP_GROUPCOUNT, .Paint = TPaint::Frame, .Shape = TShape::Ellipse, .Transparent = true, .Text = true,
     .True = {16, 16}, .Content = M(2), .Looks = kTaskGroup},
    {.Part = TDP_FLASHBUTTON, .Text = true, .Content = M(3), .Looks = kTaskFlash},
    {.Part = TDP_FLASHBUTTONGROUPMENU, .Text = true, .Content = M(3), .Looks = kTaskFlash},
};
constexpr TPartDef kTaskBarParts[] = {
    {.Part = TBP_BACKGROUNDBOTTOM, .Looks = kTaskBar},
    {.Part = TBP_BACKGROUNDRIGHT, .Looks = kTaskBar},
    {.Part = TBP_BACKGROUNDTOP, .Looks = kTaskBar},
    {.Part = TBP_BACKGROUNDLEFT, .Looks = kTaskBar},
    {.Part = TBP_SIZINGBARBOTTOM, .Min = {3, 3}, .Looks = kSizingBar},
    {.Part = TBP_SIZINGBARRIGHT, .Min = {3, 3}, .Looks = kSizingBar},
    {.Part = TBP_SIZINGBARTOP, .Min = {3, 3}, .Looks = kSizingBar},
    {.Part = TBP_SIZINGBARLEFT, .Min = {3, 3}, .Looks = kSizingBar},
};
// Six states fit the six rows of kTool. The separators accept the same six states with a single
// look, which works because LookOf stops at the last row. A 6 x 22 separator is taller than wide
// and gives an upright line, 22 x 6 a level one.
constexpr TPartDef kToolBar[] = {
    {.Part = TP_BUTTON, .States = 6, .Paint = TPaint::ToolButton, .Transparent = true, .Text = true, .Content = M(3),
     .Looks = kTool},
    {.Part = TP_DROPDOWNBUTTON, .States = 6, .Paint = TPaint::ToolButton, .Transparent = true, .Text = true,
     .Content = M(3), .Looks = kTool},
    {.Part = TP_SPLITBUTTON, .States = 6, .Paint = TPaint::ToolButton, .Transparent = true, .Text = true,
     .Content = M(3), .Looks = kTool},
    {.Part = TP_SPLITBUTTONDROPDOWN, .States = 6, .Paint = TPaint::ToolButton, .Glyph = TGlyph::Down,
     .Transparent = true, .True = {13, 22}, .Looks = kTool},
    {.Part = TP_SEPARATOR, .States = 6, .Paint = TPaint::Separator, .Transparent = true, .True = {6, 22}, .Min = {1, 1},
     .Looks = kSeparator},
    {.Part = TP_SEPARATORVERT, .States = 6, .Paint = TPaint::Separator, .Transparent = true, .True = {22, 6},
     .Min = {1, 1}, .Looks = kSeparator},
};
// The balloon alone cuts its corners and is transparent there. The close button has three states,
// so it uses the first three rows of kClose and not the disabled one.
constexpr TPartDef kToolTip[] = {
    {.Part = TTP_STANDARD, .States = 2, .Paint = TPaint::Frame, .Text = true, .Content = M(3), .Looks = kTip},
    {.Part = TTP_STANDARDTITLE, .Paint = TPaint::Frame, .Text = true, .Content = M(3), .Looks = kTipTitle},
    {.Part = TTP_BALLOON, .States = 2, .Paint = TPaint::Frame, .Shape = TShape::CutCorners, .Transparent = true,
     .Text = true, .Content = M(6), .Looks = kTip},
    {.Part = TTP_BALLOONTITLE, .Paint = TPaint::Frame, .Text = true, .Content = M(3), .Looks = kTipTitle},
    {.Part = TTP_CLOSE, .States = 3, .Paint = TPaint::SmallButton, .Glyph = TGlyph::Cross, .True = {13, 13},
     .Looks = kClose},
};
// The plain thumbs name no glyph; the pointed ones add an arrow towards the side their name gives.
// Upright versions swap width and height: 11 x 21 becomes 21 x 11 for thumbs, and 1 x 4 becomes 4
// x 1 for ticks.
constexpr TPartDef kTrackBarParts[] = {
    {.Part = TKP_TRACK, .Paint = TPaint::Frame, .Text = true, .Min = {4, 4}, .Content = M(1), .Looks = kTrackBar},
    {.Part = TKP_TRACKVERT, .Paint = TPaint::Frame, .Text = true, .Min = {4, 4}, .Content = M(1), .Looks = kTrackBar},
    {.Part = TKP_THUMB, .States = 5, .Paint = TPaint::SmallButton, .True = {11, 21}, .Looks = kTrackThumb},
    {.Part = TKP_THUMBBOTTOM, .States = 5, .Paint = TPaint::SmallButton, .Glyph = TGlyph::Down, .True = {11, 21},
     .Looks = kTrackThumb},
    {.Part = TKP_THUMBTOP, .States = 5, .Paint = TPaint::SmallButton, .Glyph = TGlyph::Up, .True = {11, 21},
     .Looks = kTrackThumb},
    {.Part = TKP_THUMBVERT, .States = 5, .Paint = TPaint::SmallButton, .True = {21, 11}, .Looks = kTrackThumb},
    {.Part = TKP_THUMBLEFT, .States = 5, .Paint = TPaint::SmallButton, .Glyph = TGlyph::Left, .True = {21, 11},
     .Looks = kTrackThumb},
    {.Part = TKP_THUMBRIGHT, .States = 5, .Paint = TPaint::SmallButton, .Glyph = TGlyph::Right, .True = {21, 11},
     .Looks = kTrackThumb},
    {.Part = TKP_TICS, .Paint = TPaint::Separator, .Transparent = true, .True = {1, 4}, .Min = {1, 1}, .Looks = kTics},
    {.Part = TKP_TICSVERT, .Paint = TPaint::Separator, .Transparent = true, .True = {4, 1}, .Min = {1, 1},
     .Looks = kTics},
};
constexpr TPartDef kTrayNotify[] = {
    {.Part = TNP_BACKGROUND, .Content = M(2), .Looks = kTray},
    {.Part = TNP_ANIMBACKGROUND, .Content = M(2), .Looks = kTray},
};
// The glyph has Group = 1, so both states use the first row of kTreeGlyph; state 1 gives variant
// 0, a plus, and state 2 variant 1, a minus. DrawsTrueSize keeps the box at 9 x 9, where the
// strokes are 5 pixels long around the centre pixel.
constexpr TPartDef kTreeView[] = {
    {.Part = TVP_TREEITEM, .States = 5, .Text = true, .Content = M(1), .Looks = kItem},
    {.Part = TVP_GLYPH, .States = 2, .Group = 1, .Paint = TPaint::SmallButton, .Glyph = TGlyph::PlusMinus,
     .DrawsTrueSize = true, .Transparent = true, .True = {9, 9}, .Looks = kTreeGlyph},
    {.Part = TVP_BRANCH, .Paint = TPaint::Separator, .Transparent = true, .Min = {1, 1}, .Looks = kBranch},
};
// Captions have three states, frames two and the buttons four, each in step with its look table.
// The close buttons take their red from kClose, the other buttons share kCaptionButton.
constexpr TPartDef kWindow[] = {
    {.Part = WP_CAPTION, .States = 3, .Text = true, .Min = {16, 16}, .Content = {6, 6, 4, 4}, .Looks = kCaptions},
    {.Part = WP_SMALLCAPTION, .States = 3, .Text = true, .Min = {12, 12}, .Content = {4, 4, 2, 2}, .Looks = kCaptions},
    {.Part = WP_FRAMELEFT, .States = 2, .Min = {4, 4}, .Looks = kFrames},
    {.Part = WP_FRAMERIGHT, .States = 2, .Min = {4, 4}, .Looks = kFrames},
    {.Part = WP_FRAMEBOTTOM, .States = 2, .Min = {4, 4}, .Looks = kFrames},
    {.Part = WP_SYSBUTTON, .States = 4, .Paint = TPaint::SmallButton, .True = {16, 16}, .Looks = kCaptionButton},
    {.Part = WP_MINBUTTON, .States = 4, .Paint = TPaint::SmallButton, .Glyph = TGlyph::Minimize, .True = {21, 21},
     .Looks = kCaptionButton},
    {.Part = WP_MAXBUTTON, .States = 4, .Paint = TPaint::SmallButton, .Glyph = TGlyph::Maximize, .True = {21, 21},
     .Looks = kCaptionButton},
    {.Part = WP_CLOSEBUTTON, .States = 4, .Paint = TPaint::SmallButton, .Glyph = TGlyph::Cross, .True = {21, 21},
     .Looks = kClose},
    {.Part = WP_SMALLCLOSEBUTTON, .States = 4, .Paint = TPaint::SmallButton, .Glyph = TGlyph::Cross, .True = {13, 13},
     .Looks = kClose},
    {.Part = WP_RESTOREBUTTON, .States = 4, .Paint = TPaint::SmallButton, .Glyph = TGlyph::Restore, .True = {21, 21},
     .Looks = kCaptionButton},
    {.Part = WP_HELPBUTTON, .States = 4, .Paint = TPaint::SmallButton, .Glyph = TGlyph::Help, .True = {21, 21},
     .Looks = kCaptionButton},
    {.Part = WP_DIALOG, .Text = true, .Looks = kDialog},
};

// Class names as the style knows them; the kinds of themed objects the controls open.
constexpr TClassDef kClasses[] = {
    {.Name = u"Button", .Parts = kButton},
    {.Name = u"Clock", .Text = kWhite, .Parts = kClock},
    {.Name = u"ComboBox", .Border = kFieldBorder, .Parts = kComboBox},
    {.Name = u"Edit", .Border = kFieldBorder, .Fill = Sys(COLOR_WINDOW), .Parts = kEdit},
    {.Name = u"ExplorerBar", .Gradient1 = RGB(123, 162, 231), .Gradient2 = RGB(99, 117, 214), .Parts = kExplorerBar},
    {.Name = u"Header", .Border = RGB(214, 210, 194), .Parts = kHeader},
    {.Name = u"ListView", .Border = kFieldBorder, .Fill = Sys(COLOR_WINDOW), .Parts = kListView},
    {.Name = u"Menu", .Fill = Sys(COLOR_MENU), .Text = Sys(COLOR_MENUTEXT), .Parts = kMenuParts},
    {.Name = u"Page", .Border = kSmallFrame, .Parts = kPage},
    {.Name = u"Progress", .Border = RGB(104, 104, 104), .Parts = kProgress},
    {.Name = u"Rebar", .Fill = Sys(COLOR_BTNFACE), .Parts = kRebar},
    {.Name = u"ScrollBar", .Border = kSmallFrame, .Parts = kScrollBar},
    {.Name = u"Spin", .Border = kSmallFrame, .Parts = kSpin},
    {.Name = u"StartPanel", .Text = kWhite, .Parts = kStartPanel},
    {.Name = u"Status", .Fill = Sys(COLOR_BTNFACE), .Parts = kStatus},
    {.Name = u"Tab", .Border = kTabBorder, .Parts = kTab},
    {.Name = u"TaskBand", .Text = kWhite, .Parts = kTaskBand},
    {.Name = u"TaskBar", .Text = kWhite, .Parts = kTaskBarParts},
    {.Name = u"ToolBar", .Parts = kToolBar},
    {.Name = u"ToolTip", .Fill = Sys(COLOR_INFOBK), .Text = Sys(COLOR_INFOTEXT), .Parts = kToolTip},
    {.Name = u"TrackBar", .Border = RGB(148, 148, 138), .Parts = kTrackBarParts},
    {.Name = u"TrayNotify", .Text = kWhite, .Parts = kTrayNotify},
    {.Name = u"TreeView", .Fill = Sys(COLOR_WINDOW), .Parts = kTreeView},
    {.Name = u"Window", .Fill = Sys(COLOR_BTNFACE), .Parts = kWindow},
};

// clang-format on

}  // namespace

// Turns a table colour into a real one. A set top bit marks a system colour whose index is in the
// low byte: 0x8000000F asks for GetSysColor(15). Values made with RGB have a zero top byte and
// pass through, so resolving them twice does no harm.
COLORREF Resolve(COLORREF c) {
  // kNone is passed on first, so that a missing colour is not taken for a system colour.
  if (c == kNone) return kNone;
  return (c & 0x80000000u) ? GetSysColor(static_cast<int>(c & 0xFF)) : c;
}

// The span refers to the constant table itself, so it and the definitions in it stay valid for the
// whole run of the program.
std::span<const TClassDef> Classes() { return kClasses; }

// Searches the parts in order and answers a pointer into the static table, which the caller must
// not free, or null when the class does not draw the part.
const TPartDef* FindPart(const TClassDef& Class, int Part) {
  for (const TPartDef& p : Class.Parts)
    if (p.Part == Part) return &p;
  return nullptr;
}

// Splits a state number into a row of colours and a variant. State counts from 1. With Group = 4 a
// check box state 7 gives i = 6, so look 2, pressed, and variant 1, checked; without a group the
// state alone picks the row. The answer refers to the static tables.
const TLook& LookOf(const TPartDef& Part, int State, int* Variant) {
  // State 0 and negative numbers count as the first state, so the index is never below zero.
  const int i = State > 0 ? State - 1 : 0;
  const int n = static_cast<int>(Part.Looks.size());
  const int look = Part.Group > 0 ? i % Part.Group : i;
  // A caller that needs only the colours may pass null for Variant.
  if (Variant) *Variant = Part.Group > 0 ? i / Part.Group : 0;
  // States beyond the table use its last row. Looks must hold at least one row, or the index would
  // be -1.
  return Part.Looks[std::min(look, n - 1)];
}

// The rectangle a part really covers for the one asked for. PaintPart and ShapeRegion both start
// here, so a change affects drawing and region alike.
RECT DrawnRect(const TPartDef& Part, const RECT& r) {
  switch (Part.Paint) {
    case TPaint::RadioButton:  // at its true size from the top-left corner
      // The width and height of r play no part here.
      return RECT(r.Left, r.Top, r.Left + Part.True.cx, r.Top + Part.True.cy);
    case TPaint::CheckBox: {  // a square of the shorter side, centred
      // In a 20 x 13 rectangle at 0, 0 the side is 13, and the box goes to x = 3, y = 0, as the
      // odd pixel falls to the right.
      const int s = std::min(r.Width(), r.Height());
      const int x = r.Left + (r.Width() - s) / 2, y = r.Top + (r.Height() - s) / 2;
      return RECT(x, y, x + s, y + s);
    }
    default: break;
  }
  if (!Part.DrawsTrueSize) return r;
  // Never larger than r: a 17 x 17 button in 25 x 21 is centred at 4, 2, while in 12 x 12 it
  // shrinks to 12 x 12.
  const int w = std::min(Part.True.cx, r.Width()), h = std::min(Part.True.cy, r.Height());
  const int x = r.Left + (r.Width() - w) / 2, y = r.Top + (r.Height() - h) / 2;
  return RECT(x, y, x + w, y + h);
}

// Answers the area a part covers as a new region, which the caller owns and must release with
// DeleteObject. Only the geometry counts; state and colours play no part.
HRGN ShapeRegion(const TPartDef& Part, const RECT& r) {
  const RECT d = DrawnRect(Part, r);
  // An empty rectangle yields an empty region rather than null, so callers can use the result as
  // usual.
  if (d.Width() <= 0 || d.Height() <= 0) return CreateRectRgn(0, 0, 0, 0);
  if (Part.Shape == TShape::Ellipse) return CreateEllipticRgn(d.Left, d.Top, d.Right, d.Bottom);
  HRGN rgn = CreateRectRgn(d.Left, d.Top, d.Right, d.Bottom);
  if (Part.Shape == TShape::Rect) return rgn;
  // The corner pixels the outline leaves out.
  const bool bottom = Part.Shape == TShape::CutCorners;
  // Right and Bottom lie just outside the rectangle, so the last pixel is at one less: 10 x 6 at
  // 0, 0 has its corners at 0, 0 and 9, 0 and 0, 5 and 9, 5.
  for (POINT p : {POINT(d.Left, d.Top), POINT(d.Right - 1, d.Top), POINT(d.Left, d.Bottom - 1),
                  POINT(d.Right - 1, d.Bottom - 1)}) {
    // CutTop keeps its bottom corners. In a rectangle one row high the bottom corners are also the
    // top ones, so the last test still cuts them.
    if (!bottom && p.Y == d.Bottom - 1 && p.Y != d.Top) continue;
    HRGN corner = CreateRectRgn(p.X, p.Y, p.X + 1, p.Y + 1);
    // The region may be both source and target here. Each corner is a temporary region and is
    // deleted in the same round.
    CombineRgn(rgn, rgn, corner, RGN_DIFF);
    DeleteObject(corner);
  }
  return rgn;
}

}  // namespace uxtheme
