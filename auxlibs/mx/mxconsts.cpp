#include "auxlibs/mx/mxconsts.h"

#include "platform/vcl/forms.h"

const char* const MxBase64Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
const char* const MxUrlPlainChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789$-_@.&+-!*\"'(),;/#?:";
const char* const MxHexDigits = "0123456789ABCDEF";
const char* const MxTrueWords[5] = {"True", "t", "y", "yes", "1"};

const char* const MxIgnoredProperties[18] = {
    "AboutMxl",  "AppStorage",        "AppStoragePath",         "AutoLoad",
    "ClearBeforeLoad", "Name",        "Tag",                    "Enabled",
    "ReadOnly",  "DeleteBeforeStore", "IgnoreLastLoadTime",     "IgnoreProperties",
    "OnBeforeLoadProperties",  "OnAfterLoadProperties",        "OnBeforeStoreProperties",
    "OnAfterStoreProperties",  "SynchronizeLoadProperties",    "SynchronizeStoreProperties"};

const char* const MxDialogButtonNames[11] = {"Yes",    "No",  "OK",    "Cancel",   "Abort", "Retry",
                                             "Ignore", "All", "NoToAll", "YesToAll", "Help"};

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
    Screen->SetCursors(368, Screen->Cursors(crMultiDrag));
    Screen->SetCursors(369, Screen->Cursors(crDrag));
    Screen->SetCursors(370, Screen->Cursors(crMultiDrag));
    Screen->SetCursors(371, Screen->Cursors(crMultiDrag));
  } catch (Exception&) {
  }
}
