// Settings that store a changed value and report the change, in one place for every
// editor of the folder.
#pragma once

#include "cx/editors/text/cxEdit.h"

template <class T>
void SetChangedValue(TcxCustomEditProperties* AProperties, T& AField, const T& AValue) {
  if (AField == AValue) return;
  AField = AValue;
  AProperties->Changed();
}

// An assigned-value flag: the owning properties are told.
inline void SetChangedFlag(TcxCustomEditPropertiesValues* AValues, bool& AField, bool AValue) {
  if (AField == AValue) return;
  AField = AValue;
  AValues->PropertiesChanged();
}
