// Value checks of the extended editors: whether a value or a text can stand for a
// number, and a rectangle's height that is never negative.
#pragma once

#include "cx/editors/text/cxEdit.h"
#include "platform/core/owned.h"
#include "platform/core/types.h"
#include "platform/core/variant.h"

int RectHeight(const TRect& R);
bool IsVarEmptyOrNull(const Variant& V);
// The variant's own type, a by-reference flag dropped.
bool IsIntegerVarType(const Variant& V);
bool IsFloatVarType(const Variant& V);
// Blanks and control characters around the text are ignored; an optional sign, then
// decimal digits or hexadecimal ones after $, x, X, 0x or 0X.
bool IsValidIntegerText(const AnsiString& S);
// Decimal digits with at most one decimal separator of the locale and a leading minus,
// whose value fits a double; no exponent, thousands separator, plus sign or inner blank.
bool IsValidFloatText(const AnsiString& S);

// Copies the settings of a properties object of class T inside one update bracket (ACopy
// runs the base class's Assign first, then its own setters); false, copying nothing,
// when the source is no T.
template <class T, class F>
bool AssignPropertiesFrom(TcxCustomEditProperties* AProperties, TPersistent* ASource, F ACopy) {
  auto* source = dynamic_cast<T*>(ASource);
  if (!source) return false;
  AProperties->BeginPersistentUpdate();
  auto done = Finally([AProperties] { AProperties->EndPersistentUpdate(); });
  ACopy(source);
  return true;
}
