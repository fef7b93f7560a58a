// The editor unit's start-up and exit.
#include "cx/data/cxDataConsts.h"
#include "cx/editors/text/cxEdit.h"
#include "platform/core/units.h"

void CreatePropertiesList();
void FreePropertiesList();
void FreeEditRepositoryAndRegistry();

namespace {

// The data layer's texts go through the same translation as the library's own.
void TranslateDataResourceString(const TcxResourceString& ResString, AnsiString& Text) {
  const TResStringRec rec{ResString.Identifier, ResString.Text};
  Text = GetTranslatedResString(&rec);
}

void InitCxEdit() {
  CreatePropertiesList();
  cxDataResourceStringLoader = &TranslateDataResourceString;
}

void DoneCxEdit() {
  FreeEditRepositoryAndRegistry();
  FreePropertiesList();
}

BRI_REGISTER_UNIT({9}, {"cxEdit", &InitCxEdit, &DoneCxEdit});

}  // namespace
