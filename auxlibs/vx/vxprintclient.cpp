/*
 * Swaps one entry of a dynamic method table for a wrapper and keeps the displaced handler in a
 * global that the wrapper calls. There is one saved handler, so one table can be patched at a
 * time, and restoring has an effect only after patching.
 */
#include "auxlibs/vx/vxprintclient.h"

#include "platform/core/owned.h"
#include "platform/gdi/gdi.h"

TMessageHandlerProc SavedPrintClientHandler = nullptr;

namespace {

int FindEntry(const TDynamicTable& Table) {
  for (size_t i = 0; i < Table.Messages.size(); ++i)
    if (Table.Messages[i] == WM_PRINTCLIENT) return static_cast<int>(i);
  return -1;
}

void PrintClientWithSavedState(TObject* Self, TMessage& Message) {
  if (Message.Msg != WM_PRINTCLIENT) {
    SavedPrintClientHandler(Self, Message);
    return;
  }
  HDC dc = reinterpret_cast<HDC>(Message.WParam);
  const int saved = SaveDC(dc);
  // The guard also runs when the handler throws, so the caller gets its device context back with
  // its own state selected.
  auto restore = Finally([dc, saved] { RestoreDC(dc, saved); });
  SavedPrintClientHandler(Self, Message);
}

}  // namespace

void PatchPrintClientHandler(TDynamicTable& Table) {
  const int i = FindEntry(Table);
  // Patching twice would save the wrapper as its own predecessor, and it would then call itself
  // without end.
  if (i < 0 || Table.Handlers[static_cast<size_t>(i)] == &PrintClientWithSavedState) return;
  SavedPrintClientHandler = Table.Handlers[static_cast<size_t>(i)];
  Table.Handlers[static_cast<size_t>(i)] = &PrintClientWithSavedState;
}

void RestorePrintClientHandler(TDynamicTable& Table) {
  const int i = FindEntry(Table);
  if (i < 0 || !SavedPrintClientHandler) return;
  Table.Handlers[static_cast<size_t>(i)] = SavedPrintClientHandler;
}

void StartVxPrintClient() { PatchPrintClientHandler(WinControlDynamicTable()); }
void FinishVxPrintClient() { RestorePrintClientHandler(WinControlDynamicTable()); }
