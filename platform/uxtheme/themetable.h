// The built-in style as data: every class, its parts and the looks of their states, read
// by the entry points (colours, sizes, margins, transparency) and by the painter.
#pragma once

#include "platform/uxtheme/uxtheme.h"

#include <span>

namespace uxtheme {

// A colour of the table: an RGB value, a system colour (resolved when read) or none.
constexpr COLORREF kNone = 0xFFFFFFFFu;
constexpr COLORREF Sys(int Index) { return 0x80000000u | static_cast<COLORREF>(Index); }
// The RGB value of a table colour; kNone stays kNone.
COLORREF Resolve(COLORREF c);

// How a part paints.
enum class TPaint : uint8_t {
  None,         // nothing: a part that is only measured, or shows what lies under it
  Fill,         // the fill, shaded from Fill to Fill2 when the look has both
  Frame,        // a one-pixel border around the fill
  PushButton,   // an outline without its corner pixels, a shaded face, a two-pixel Accent rim
  SmallButton,  // face, frame and the glyph
  CheckBox,     // a square box (the rectangle's shorter side) with a tick or a mixed mark
  RadioButton,  // a 13 x 13 circle at the top-left with a dot
  GroupBox,     // a frame with rounded corners
  ToolButton,   // nothing (but the glyph) in a look without fill, else face and frame
  Header,       // shaded face, a divider on the right, a bottom line, an Accent band below
  Tab,          // a face open at its bottom, with an Accent band at its top
  Glyph,        // the glyph alone
  Separator,    // a line along the rectangle's longer side, through its middle
};
// What a part carries on its face.
enum class TGlyph : uint8_t {
  None,
  Up,
  Down,
  Left,
  Right,
  ByVariant,  // up, down, left, right for the variants 0 to 3 (the scroll-bar arrows)
  PlusMinus,  // a plus for variant 0 (closed), a minus for variant 1 (opened)
  Cross,
  ChevronsUp,
  ChevronsDown,
  Chevron,
  Pin,
  Grip,
  GripVert,
  SizeGrip,
  Minimize,
  Maximize,
  Restore,
  Help,
};
// The outline of a part, for its region and its hit test.
enum class TShape : uint8_t { Rect, CutCorners, CutTop, Ellipse };

// The colours of one look (normal, hot, pressed...); kNone where the look has none.
struct TLook {
  COLORREF Fill = kNone, Fill2 = kNone, Border = kNone, Glyph = kNone, Accent = kNone, Text = kNone;
};

struct TPartDef {
  int Part = 0;
  int States = 1;  // states 1 to States (and 0, the part's own values)
  // States come in variants of Group looks each (the check box's unchecked, checked and
  // mixed, the scroll arrow's directions); 0: one look per state.
  int Group = 0;
  TPaint Paint = TPaint::Fill;
  TGlyph Glyph = TGlyph::None;
  TShape Shape = TShape::Rect;
  bool DrawsTrueSize = false;  // drawn at its true size, centred in the rectangle
  bool Transparent = false;    // leaves pixels of its rectangle unpainted
  bool Text = false;           // carries text: it has the style's font
  SIZE True{};                 // 0 x 0: the part has no size of its own
  SIZE Min{};
  MARGINS Content{};  // the content rectangle's insets
  std::span<const TLook> Looks;
};

struct TClassDef {
  const char16_t* Name;
  // The class's own colours (part 0, and what its parts do not give).
  COLORREF Border = kNone, Fill = kNone, Text = kNone, Gradient1 = kNone, Gradient2 = kNone;
  std::span<const TPartDef> Parts;
};

std::span<const TClassDef> Classes();
const TPartDef* FindPart(const TClassDef& Class, int Part);
// The look of a state (state 0 takes the first) and the state's variant.
const TLook& LookOf(const TPartDef& Part, int State, int* Variant = nullptr);
// The rectangle the part covers when drawn over r, and the region of its shape there.
RECT DrawnRect(const TPartDef& Part, const RECT& r);
HRGN ShapeRegion(const TPartDef& Part, const RECT& r);

// Paints the part in the state over r.
void PaintPart(HDC DC, const TPartDef& Part, int State, const RECT& r);

}  // namespace uxtheme
