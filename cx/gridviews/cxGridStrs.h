// The grid views' texts; they are read through GetTranslatedResString when shown.
#pragma once

#include "platform/core/resstr.h"

BRI_RESOURCESTRING(scxGridDeletingFocusedConfirmationText, "删除记录?")
BRI_RESOURCESTRING(scxGridDeletingSelectedConfirmationText, "删除全部选定记录?")
BRI_RESOURCESTRING(scxGridNoDataInfoText, "<没有任何记录可以显示>")
BRI_RESOURCESTRING(scxGridFilterIsEmpty, "<过滤条件为空>")
BRI_RESOURCESTRING(scxGridCustomizationFormCaption, "定制")
BRI_RESOURCESTRING(scxGridFilterCustomizeButtonCaption, "定制...")
