// The utility library's list of type information made at run time (UclRTTI): entries
// counted by reference and released with the types they stand on.
#pragma once

#include "platform/core/object.h"

// A type made at run time. A set type stands on its element type, an enumeration may
// stand on a base type; the cell that holds that reference is its own allocation.
struct TUclTypeInfo {
  TTypeKind Kind = tkUnknown;
  TUclTypeInfo** BaseTypeCell = nullptr;
};

// Counts a reference to the type (a new entry when the list has none for it).
void RetainTypeInfo(TUclTypeInfo* TypeInfo);
// Drops a reference of the last entry of the type; at none left, releases the element or
// base type it stands on, then frees the cell, the type and the entry.
void ReleaseTypeInfo(TUclTypeInfo* TypeInfo);
int TypeListCount();
int TypeInfoReferences(const TUclTypeInfo* TypeInfo);  // 0 when not listed

// Start-up and exit of UclRTTI: the list is created, and at exit emptied and freed.
void StartUclRTTI();
void ClearTypeList();
