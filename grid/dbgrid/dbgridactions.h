// The clipboard and delete work behind the grid's edit actions. The grid data services
// register their routines at start-up; a routine left empty is served by the grid's own
// plain-text one (tab-separated display texts).
#pragma once

class TCustomDBGridEh;

struct TGridClipboardProcsEh {
  // All: the whole grid instead of its selection.
  void (*Copy)(TCustomDBGridEh* Grid, bool All) = nullptr;
  void (*Cut)(TCustomDBGridEh* Grid, bool All) = nullptr;
  void (*Paste)(TCustomDBGridEh* Grid, bool All) = nullptr;
  void (*Delete)(TCustomDBGridEh* Grid, bool All) = nullptr;
};

void RegisterGridClipboardProcs(const TGridClipboardProcsEh& Procs);
const TGridClipboardProcsEh& GridClipboardProcs();
