/*
 * Defines constant tables that need no start-up code, and one routine that acts at run time.
 * Position carries meaning in several tables, where an index is a digit's value or pairs one table
 * with another, so entries cannot be freely reordered. The header's extern declarations give these
 * const objects external linkage; without that include they would be private to this unit. The
 * cursor routine runs as the initialization of the MxCursors entry in the library's unit table.
 */
#include "auxlibs/mx/mxconsts.h"

#include "platform/vcl/forms.h"

// The index is the six-bit value: 0 gives 'A', 26 'a', 52 '0' and 63 '/'.
const char* const MxBase64Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
const char* const MxUrlPlainChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789$-_@.&+-!*\"'(),;/#?:";
// The index is the four-bit value, so the byte 0xB7 takes entries 11 and 7, "B7".
const char* const MxHexDigits = "0123456789ABCDEF";
const char* const MxTrueWords[5] = {"True", "t", "y", "yes", "1"};
const char* const MxDayWords[3] = {"день", "дня", "дней"};
const char* const MxWeekWords[4] = {"неделя", "недели", "недель", "неделю"};
const char* const MxMonthWords[3] = {"месяц", "месяца", "месяцев"};
const char* const MxYearWords[3] = {"год", "года", "лет"};

// No single offset converts one table to the other, because the DOS codes jump after 48 letters:
// entry 47 is 0xAF against 0xEF, entry 48 is 0xE0 against 0xF0. The 67th byte is the terminating
// zero.
const char MxCyrillicDos[67] =
    "\x80\x81\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B\x8C\x8D\x8E\x8F"
    "\x90\x91\x92\x93\x94\x95\x96\x97\x98\x99\x9A\x9B\x9C\x9D\x9E\x9F"
    "\xA0\xA1\xA2\xA3\xA4\xA5\xA6\xA7\xA8\xA9\xAA\xAB\xAC\xAD\xAE\xAF"
    "\xE0\xE1\xE2\xE3\xE4\xE5\xE6\xE7\xE8\xE9\xEA\xEB\xEC\xED\xEE\xEF"
    "\xF0\xF1";
const char MxCyrillicWin[67] =
    "\xC0\xC1\xC2\xC3\xC4\xC5\xC6\xC7\xC8\xC9\xCA\xCB\xCC\xCD\xCE\xCF"
    "\xD0\xD1\xD2\xD3\xD4\xD5\xD6\xD7\xD8\xD9\xDA\xDB\xDC\xDD\xDE\xDF"
    "\xE0\xE1\xE2\xE3\xE4\xE5\xE6\xE7\xE8\xE9\xEA\xEB\xEC\xED\xEE\xEF"
    "\xF0\xF1\xF2\xF3\xF4\xF5\xF6\xF7\xF8\xF9\xFA\xFB\xFC\xFD\xFE\xFF"
    "\xA8\xB8";

const char* const MxIgnoredProperties[18] = {"AboutMxl",
                                             "AppStorage",
                                             "AppStoragePath",
                                             "AutoLoad",
                                             "ClearBeforeLoad",
                                             "Name",
                                             "Tag",
                                             "Enabled",
                                             "ReadOnly",
                                             "DeleteBeforeStore",
                                             "IgnoreLastLoadTime",
                                             "IgnoreProperties",
                                             "OnBeforeLoadProperties",
                                             "OnAfterLoadProperties",
                                             "OnBeforeStoreProperties",
                                             "OnAfterStoreProperties",
                                             "SynchronizeLoadProperties",
                                             "SynchronizeStoreProperties"};

// The order follows the VCL's TMsgDlgBtn, from mbYes at 0 to mbHelp at 10.
const char* const MxDialogButtonNames[11] = {"Yes",    "No",  "OK",      "Cancel",   "Abort", "Retry",
                                             "Ignore", "All", "NoToAll", "YesToAll", "Help"};

// The non-breaking space becomes an ordinary one, so the resulting text no longer tells them
// apart.
const THtmlCode MxHtmlCodes[7] = {{"&amp;", "&"},
                                  {"&quot;", "\""},
                                  {"&reg;", "\xC2\xAE"},
                                  {"&copy;", "\xC2\xA9"},
                                  {"&trade;", "\xE2\x84\xA2"},
                                  {"&euro;", "\xE2\x82\xAC"},
                                  {"&nbsp;", " "}};

const char* const MxGlyphKindNames[4] = {"gkCustom", "gkDefault", "gkDropDown", "gkEllipsis"};

void AssignMxDragCursors() {
  if (!Screen) return;
  // A cursor the screen cannot give leaves the program's start-up alone.
  try {
    // The first assignment that raises ends the block: if 370 fails, 368 and 369 stay set and 371
    // is skipped.
    Screen->SetCursors(368, Screen->Cursors(crMultiDrag));
    Screen->SetCursors(369, Screen->Cursors(crDrag));
    Screen->SetCursors(370, Screen->Cursors(crMultiDrag));
    Screen->SetCursors(371, Screen->Cursors(crMultiDrag));
  } catch (Exception&) {}
}
