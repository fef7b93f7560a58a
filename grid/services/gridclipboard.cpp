// Grid contents on the clipboard.
#include "grid/services/gridclipboard.h"

#include "platform/core/owned.h"
#include "platform/core/streams.h"
#include "platform/vcl/clipbrd.h"

#include <cstring>

Word CF_VCLDBIF = 0;
Word CF_CSV = 0;
Word CF_RICH_TEXT_FORMAT = 0;
TGridClipboardActionsEh GridClipboardActions;

void RegisterGridClipboardFormats() {
  CF_VCLDBIF = static_cast<Word>(RegisterClipboardFormat("VCLDBIF"));
  CF_CSV = static_cast<Word>(RegisterClipboardFormat("Csv"));
  CF_RICH_TEXT_FORMAT = static_cast<Word>(RegisterClipboardFormat("Rich Text Format"));
}

void PutStreamOnClipboard(Word Format, TCustomMemoryStream* Stream) {
  TClipboard* clip = Clipboard();
  clip->Open();
  // The guard closes the clipboard on every way out, including an exception from SetBuffer; while
  // it stays open, other programs cannot open it.
  auto done = Finally([clip] { clip->Close(); });
  clip->SetBuffer(Format, Stream->Memory(), static_cast<size_t>(Stream->Size()));
}

void ReadClipboardToStream(Word Format, TStream* Stream) {
  TClipboard* clip = Clipboard();
  clip->Open();
  auto done = Finally([clip] { clip->Close(); });
  HANDLE data = clip->GetAsHandle(Format);
  if (!data) return;
  const void* p = GlobalLock(data);
  if (!p) return;
  // Guards run in reverse order of declaration, so the block is unlocked before the clipboard
  // closes. The handle still belongs to the clipboard, so it is not freed here.
  auto unlock = Finally([data] { GlobalUnlock(data); });
  Stream->WriteBuffer(p, static_cast<LongInt>(GlobalSize(data)));
}

bool ClipboardHasGridFormat() {
  // CF_VCLDBIF is zero until the formats are registered and zero names no format, so it is tested
  // first; CF_TEXT is predefined by Windows.
  return (CF_VCLDBIF && Clipboard()->HasFormat(CF_VCLDBIF)) || Clipboard()->HasFormat(CF_TEXT);
}
