// The repository item of the lookup combo box.
#pragma once

#include "cx/editors/popup/cxDBLookupComboBox.h"
#include "cx/editors/popup/cxEditRepositoryItems.h"

CX_EDIT_REPOSITORY_ITEM(TcxEditRepositoryLookupComboBoxItem, TcxLookupComboBoxProperties)
