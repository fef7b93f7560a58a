// Grid contents on the clipboard: the registered formats, the moves of a stream's bytes
// to and from the clipboard, and the place where the grid finds its clipboard edit
// actions (they stand above the grid library and are installed at start-up).
#pragma once

#include "platform/core/types.h"

class TStream;
class TCustomMemoryStream;
class TCustomDBGridEh;

// Registered at start-up, in this order: "VCLDBIF", "Csv", "Rich Text Format" (the same
// numbers however often it runs).
extern Word CF_VCLDBIF;
extern Word CF_CSV;
extern Word CF_RICH_TEXT_FORMAT;
void RegisterGridClipboardFormats();

// Hands the stream's bytes to the clipboard under Format, in a movable, shareable block
// of exactly the stream's size.
void PutStreamOnClipboard(Word Format, TCustomMemoryStream* Stream);
// Appends the clipboard's whole block of Format (its allocated size) to the stream;
// nothing when the format is absent.
void ReadClipboardToStream(Word Format, TStream* Stream);
// A grid can paste from the clipboard: it holds the interchange format or text.
bool ClipboardHasGridFormat();

// Copy, cut, paste and delete of a grid's selection (or of everything with All).
using TGridClipboardActionEh = void (*)(TCustomDBGridEh* Grid, bool All);
struct TGridClipboardActionsEh {
  TGridClipboardActionEh Copy = nullptr;
  TGridClipboardActionEh Cut = nullptr;
  TGridClipboardActionEh Paste = nullptr;
  TGridClipboardActionEh Delete = nullptr;
};
// Filled by the exchange unit's start-up; empty until then.
extern TGridClipboardActionsEh GridClipboardActions;
