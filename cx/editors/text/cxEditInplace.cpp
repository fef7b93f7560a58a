// The editor unit's start-up and exit.
#include "cx/data/cxDataConsts.h"
#include "cx/editors/text/cxEdit.h"
#include "platform/core/units.h"
#include "platform/shell/modules.h"
#include "platform/vcl/forms.h"

void CreatePropertiesList();
void FreePropertiesList();
void FreeEditRepositoryAndRegistry();

namespace {

constexpr TCursor crcxEditMouseWheel = 4101;
TcxEditStyleController* g_defaultEditStyleController = nullptr;

// The data layer's texts go through the same translation as the library's own.
void TranslateDataResourceString(const TcxResourceString& ResString, AnsiString& Text) {
  // The record lives only for this call; Text is overwritten with the translated result.
  const TResStringRec rec{ResString.Identifier, ResString.Text};
  Text = GetTranslatedResString(&rec);
}

void InitCxEdit() {
  // Without a Screen there is nothing to hold the cursor, and the rest of the start-up goes on.
  if (Screen) Screen->SetCursors(crcxEditMouseWheel, LoadCursorA(HInstance, "CXEDIT_MOUSEWHEEL"));
  g_defaultEditStyleController = new TcxEditStyleController(nullptr);
  SetDefaultContainerStyleController(g_defaultEditStyleController);
  CreatePropertiesList();
  cxDataResourceStringLoader = &TranslateDataResourceString;
}

// The default container controller is cleared before the object is freed, so that the setting
// never points to a dead controller.
void DoneCxEdit() {
  FreeEditRepositoryAndRegistry();
  FreePropertiesList();
  SetDefaultContainerStyleController(nullptr);
  FreeAndNil(g_defaultEditStyleController);
}

BRI_REGISTER_UNIT({9}, {"cxEdit", &InitCxEdit, &DoneCxEdit});

}  // namespace

// Null before the unit's start-up and again after its exit.
TcxEditStyleController* GetDefaultEditStyleController() { return g_defaultEditStyleController; }
