// The check box editor's unit: the three check states, the item states of a list of
// check boxes kept in one edit value in four formats, and the check glyph painter that
// every check box of the library draws with.
#pragma once

#include "cx/base/cxGraphics.h"
#include "cx/editors/text/cxContainer.h"
#include "platform/core/object.h"
#include "platform/core/types.h"
#include "platform/core/variant.h"
#include "platform/vcl/graphics.h"

#include <vector>

// ---------------------------------------------------------------------------------
// States and their value formats

BRI_ENUM(TcxCheckBoxState, cbsUnchecked, cbsChecked, cbsGrayed)
using TcxCheckStates = std::vector<TcxCheckBoxState>;

BRI_ENUM(TcxCheckStatesValueFormat, cvfCaptions, cvfIndices, cvfInteger, cvfStatesString)

// The items whose states one edit value keeps; the owning controls implement it.
class IcxCheckItems : public IInterface {
 public:
  virtual AnsiString GetCaption(int Index) = 0;
  virtual int GetCount() = 0;
};

// The working array both routines use when they are given none; the check list box works
// in it too. Its contents are whatever the last use left.
TcxCheckStates& SharedCheckStates();

// The states as an edit value of the format: the edit value is emptied first; the
// states are read up to their own length. Without AStates the shared array is encoded.
// An unknown format leaves the edit value empty.
void CheckStatesToEditValue(TcxCheckStatesValueFormat AFormat, IcxCheckItems* AItems, Variant& AEditValue,
                            const TcxCheckStates* AStates = nullptr);
// The states of the items (as many as AItems has) read from the edit value; false, with
// every item unchecked, for a value that is not valid in the format. Never raises.
// Without AStates the shared array receives them.
bool EditValueToCheckStates(const Variant& AEditValue, TcxCheckStatesValueFormat AFormat, IcxCheckItems* AItems,
                            TcxCheckStates* AStates = nullptr);

// ---------------------------------------------------------------------------------
// The check glyph

// How the grayed state looks: as unchecked, as an inactive box, or checked in the
// three-state look.
BRI_ENUM(TcxCheckBoxNullValueShowingStyle, nssUnchecked, nssInactive, nssGrayedChecked)
// The state of the box itself.
enum TcxCheckButtonState : Byte { ecsNormal, ecsHot, ecsPressed, ecsDisabled };

// One cell of the system's check-box bitmap, and a mask of that size whose check-mark
// pixels are black and the others white; set by InitCheckBoxMetrics.
extern int ClassicCheckBoxWidth;
extern int ClassicCheckBoxHeight;
extern TBitmap* CheckMarkMask;

// The unit's start-up: the cell size and the mask from the system bitmap. The exit frees
// the mask.
void InitCheckBoxMetrics();
void DoneCheckBoxMetrics();

// A strip of AGlyphCount images that can be drawn from.
bool IsCheckBoxGlyphUsable(TBitmap* AGlyph, int AGlyphCount);
// The strip's image size, else the theme's check box, else the system cell.
void GetCheckBoxGlyphSize(TcxCanvas* ACanvas, bool ANativeStyle, TBitmap* AGlyph, TSize& ASize, int AGlyphCount);
// Paints one check box into R: from the strip, through the theme, or with a frame of the
// border style and the face and mark of the classic and flat looks.
void DrawCheckBoxGlyph(TcxCanvas* ACanvas, const TRect& R, TcxCheckBoxState AState, TcxCheckButtonState AButtonState,
                       TBitmap* AGlyph, int AGlyphCount, TcxContainerBorderStyle ABorderStyle, bool ANativeStyle,
                       TColor ABorderColor, TColor ABackgroundColor, bool AHasBackground, bool AIsDesigning,
                       bool AFocused, TcxCheckBoxNullValueShowingStyle ANullStyle);
