// The registry's predefined root keys by long and short name (UclRegistry).
#pragma once

#include "platform/core/types.h"

struct TRootKey {
  NativeUInt Key;  // 0x80000000 (HKEY_CLASSES_ROOT) to 0x80000006 (HKEY_DYN_DATA)
  const char* Name;
  const char* Extra;
};

extern const TRootKey UclRootKeys[14];
