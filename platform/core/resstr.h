// Resource strings: library texts with an identity of their own, loaded through one
// routine so that a translation can stand in for the built-in text.
#pragma once

#include "platform/core/types.h"

#include <functional>

struct TResStringRec {
  const char* Identifier;  // the name the text is known by ("scxCaption")
  const char* Text;        // the built-in text, code page 936
};
using PResStringRec = const TResStringRec*;

// Declares a resource string of a unit: BRI_RESOURCESTRING(SListIndex, "List index").
#define BRI_RESOURCESTRING(Name, Text) inline constexpr TResStringRec Name{#Name, Text};

// A loader answers true and the text to use for a record, or false to keep the
// built-in text. Libraries and programs chain theirs (a translation table).
using TResStringLoader = std::function<bool(PResStringRec Rec, AnsiString& Text)>;

// The text of a resource string: the installed loader's, else the built-in one. A null
// record gives an empty text.
AnsiString LoadResString(PResStringRec ResStringRec);
// Installs a loader (empty: none) and answers the one it replaces.
TResStringLoader SetResStringLoader(TResStringLoader Loader);
