// The message-extension library's constant tables: encoding alphabets, the words read
// as true, the property names its settings storage never stores, the message-dialog
// button names, HTML character references and the edit-button glyph kinds.
#pragma once

#include "platform/core/types.h"

extern const char* const MxBase64Alphabet;  // RFC 4648, 64 characters
extern const char* const MxUrlPlainChars;   // characters left unencoded in URLs
extern const char* const MxHexDigits;       // "0123456789ABCDEF"
extern const char* const MxTrueWords[5];    // "True", "t", "y", "yes", "1"
// Russian word forms for counted days, weeks, months and years: after 1, after 2 to 4,
// after 5 and more (and the week's accusative after 1), as the unit keeps them beside the
// true words. Nothing reads them.
extern const char* const MxDayWords[3];    // "день", "дня", "дней"
extern const char* const MxWeekWords[4];   // "неделя", "недели", "недель", "неделю"
extern const char* const MxMonthWords[3];  // "месяц", "месяца", "месяцев"
extern const char* const MxYearWords[3];   // "год", "года", "лет"
// The 66 Cyrillic letters (А to Я, а to я, Ё, ё) in the DOS code page 866 and, letter for
// letter, in the Windows code page 1251: bytes of those code pages, not text of ours.
extern const char MxCyrillicDos[67];
extern const char MxCyrillicWin[67];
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
