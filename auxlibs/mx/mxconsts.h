// The message-extension library's constant tables: encoding alphabets, the words read
// as true, the property names its settings storage never stores, the message-dialog
// button names, HTML character references and the edit-button glyph kinds.
#pragma once

#include "platform/core/types.h"

extern const char* const MxBase64Alphabet;     // RFC 4648, 64 characters
extern const char* const MxUrlPlainChars;      // characters left unencoded in URLs
extern const char* const MxHexDigits;          // "0123456789ABCDEF"
extern const char* const MxTrueWords[5];       // "True", "t", "y", "yes", "1"
extern const char* const MxIgnoredProperties[18];
extern const char* const MxDialogButtonNames[11];

struct THtmlCode {
  const char* Reference;  // "&amp;"
  const char* Text;       // UTF-8
};
extern const THtmlCode MxHtmlCodes[7];
extern const char* const MxGlyphKindNames[4];

// The cursor unit: screen cursors 368 to 371 from the drag cursors, when the screen
// object exists.
void AssignMxDragCursors();
