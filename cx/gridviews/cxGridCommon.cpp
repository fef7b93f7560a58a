/*
 * Holds the small helpers that grid views share, and a start-up routine that fills the grid cursor
 * variables. The routine is handed to the unit registration at the end, so until it runs the
 * variables keep their placeholders. The helpers keep no state of their own.
 */
#include "cx/gridviews/cxGridCommon.h"

#include "platform/core/sysutils.h"
#include "platform/core/units.h"
#include "platform/shell/modules.h"
#include "platform/win/winuser.h"

void GetCellTextAreaSize(TSize& AExtent) {
  AExtent.cx += 2 * 2;
  AExtent.cy += 2 * 2;
}

TcxButtonState ButtonStateOfCellState(TcxGridCellState AState) {
  switch (AState) {
    case gcsHot: return cxbsHot;
    case gcsPressed: return cxbsPressed;
    default: return cxbsNormal;
  }
}

void RenameComponentsWithPrefix(TComponent* AOwner, const AnsiString& ANewName, const TcxGetComponent& AGetItem,
                                int ACount, const AnsiString& AOldName) {
  for (int i = 0; i < ACount; ++i) {
    TComponent* item = AGetItem(i);
    if (!item || item->Owner() != AOwner) continue;
    const AnsiString& name = item->Name();
    // From "View1" to "Main", "view1Column2" becomes "MainColumn2"; a component named just "View1"
    // is skipped.
    if (name.size() <= AOldName.size() || !SameText(name.substr(0, AOldName.size()), AOldName)) continue;
    try {
      item->SetName(ANewName + name.substr(AOldName.size()));
    } catch (EComponentError&) {
      // A name the framework refuses (taken, or not an identifier) stays as it was.
    }
  }
}

namespace {

void InitCxGridCommon() {
  crcxGridHorzSize = crcxHorzSize;
  crcxGridVertSize = crcxVertSize;
  crcxGridRemove = crcxRemove;
  crcxGridNoDrop = crcxNoDrop;
  crcxGridDrag = crcxDrag;
  crcxGridMultiDrag = crcxMultiDrag;
  // The library has no such cursor, so this one keeps its own number and is loaded from a
  // resource.
  crcxGridSelectRow = 4007;
  Screen->SetCursors(crcxGridSelectRow, LoadCursorA(HInstance, "CX_GRIDSELECTROWCURSOR"));
}

}  // namespace

BRI_REGISTER_UNIT({11, 0}, {"cxGridCommon", &InitCxGridCommon, nullptr});
