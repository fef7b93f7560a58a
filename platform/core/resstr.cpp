/*
 * Asks one replaceable loader for a text first, then falls back to the built-in one.
 */
#include "platform/core/resstr.h"

namespace {

TResStringLoader& Loader() {
  // Built on first use, so static initialisers elsewhere can already install a loader.
  static TResStringLoader loader;
  return loader;
}

}  // namespace

AnsiString LoadResString(PResStringRec ResStringRec) {
  if (!ResStringRec) return AnsiString();
  AnsiString text;
  if (Loader() && Loader()(ResStringRec, text)) return text;
  return ResStringRec->Text ? AnsiString(ResStringRec->Text) : AnsiString();
}

TResStringLoader SetResStringLoader(TResStringLoader NewLoader) {
  TResStringLoader old = std::move(Loader());
  Loader() = std::move(NewLoader);
  return old;
}
