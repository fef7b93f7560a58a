// Character sets by name (UclCharsets): the code page of each name and the Windows code
// page of its script's family. Names may repeat with other code pages.
#pragma once

#include "platform/core/types.h"

struct TUclCharsetInfo {
  const char* Name;
  Word CodePage;
  Word FamilyCodePage;
};

constexpr int kUclCharsetCount = 302;
extern const TUclCharsetInfo UclCharsetInfos[kUclCharsetCount];
