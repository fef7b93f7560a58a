/*
 * Makes the lookup combo box's repository item known to the class registry during unit
 * initialization.
 */
#include "cx/editors/popup/cxDBEditRepository.h"

#include "platform/core/units.h"

namespace {

void InitCxDBEditRepository() { RegisterClasses({TcxEditRepositoryLookupComboBoxItem::StaticClass()}); }

}  // namespace

BRI_REGISTER_UNIT({14, 3}, {"cxDBEditRepository", &InitCxDBEditRepository, nullptr});
