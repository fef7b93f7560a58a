// The texts of the tab control, the page control, their painters and the go dialog.
#pragma once

#include "cx/base/cxClasses.h"
#include "platform/core/sysutils.h"

// The placeholders fix the number and order of the arguments. The texts ending in "between 0 and
// %d" take the rejected index first and the highest valid one second, so a caller passes count -
// 1: index 7 in a list of 4 images gives "Index (7) must be between 0 and 3".
BRI_RESOURCESTRING(scxPCTabIndexOutOfBounds, "Tab's index (%d) out of bounds")
BRI_RESOURCESTRING(scxPCVisibleTabIndexOutOfBounds, "TabVisibleIndex (%d) must be between 0 and %d")
BRI_RESOURCESTRING(scxPCNoVisibleTabs, "There are no visible tabs")
BRI_RESOURCESTRING(scxPCTabCountEqualsZero, "Tabs.Count = 0")
BRI_RESOURCESTRING(scxPCPageIndexError, "%d is an invalid PageIndex value.  PageIndex must be between 0 and %d")
BRI_RESOURCESTRING(scxPCPainterClassIsNil, "PCPainterClass is nil")
BRI_RESOURCESTRING(scxPCNoRegisteredStyles, "There are no styles registered")
BRI_RESOURCESTRING(scxPCImageListIndexError, "Index (%d) must be between 0 and %d")
BRI_RESOURCESTRING(scxPCNoBaseImages, "BaseImages is not assigned")
BRI_RESOURCESTRING(scxPCStyleNameTabs, "Tabs")
BRI_RESOURCESTRING(scxPCStyleNameButtons, "Buttons")
BRI_RESOURCESTRING(scxPCStyleNameFlatButtons, "FlatButtons")
BRI_RESOURCESTRING(scxPCStyleNameFlat, "Flat")

// Raises Exception "<class>.<operation>: <message>".
[[noreturn]] inline void cxPCError(const char* AClassName, const char* AOperation, const AnsiString& AMessage) {
  // Starting from an AnsiString makes each + a string concatenation; two plain char pointers can't
  // be added.
  throw Exception(AnsiString(AClassName) + "." + AOperation + ": " + AMessage);
}

// Looks the text up at each call and keeps no copy.
inline AnsiString cxPCText(PResStringRec AText) { return GetTranslatedResString(AText); }
// A translation must keep placeholders that fit the types in AArgs.
inline AnsiString cxPCText(PResStringRec AText, std::initializer_list<TVarRec> AArgs) {
  return Format(GetTranslatedResString(AText), AArgs);
}
