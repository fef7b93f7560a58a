// The check box editor's unit: the three check states, the item states of a list of
// check boxes kept in one edit value in four formats, and the check glyph painter that
// every check box of the library draws with.
#pragma once

#include "platform/core/object.h"
#include "platform/core/types.h"
#include "platform/core/variant.h"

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
