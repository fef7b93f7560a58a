/*
 * Keeps per-thread counts of COM and OLE starts, hands out a task allocator built on the C heap,
 * and answers every version query with nothing found. An OLE start also takes a COM start and its
 * end gives it back, so the two counts must be undone through matching calls.
 */
#include "platform/shell/ole.h"

#include <cstdlib>

namespace {

thread_local int g_com = 0;
thread_local int g_ole = 0;

struct TTaskAllocator final : IMalloc {
  // A request for zero bytes becomes one byte, so null means only that memory ran out.
  void* Alloc(size_t Size) override { return std::malloc(Size ? Size : 1); }
  // Resizing to zero keeps a one-byte block, because realloc with size zero may free it.
  void* Realloc(void* Block, size_t Size) override { return std::realloc(Block, Size ? Size : 1); }
  void Free(void* Block) override { std::free(Block); }
  // One allocator serves the process; the counts do not free it.
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
};

}  // namespace

HRESULT CoInitialize(void*) { return g_com++ == 0 ? S_OK : S_FALSE; }

void CoUninitialize() {
  if (g_com > 0) --g_com;
}

HRESULT OleInitialize(void* Reserved) {
  HRESULT hr = CoInitialize(Reserved);
  if (FAILED(hr)) return hr;
  // Judged by the OLE count alone: after a plain CoInitialize, the first OleInitialize still
  // answers S_OK, leaving counts of 2 and 1.
  return g_ole++ == 0 ? S_OK : S_FALSE;
}

void OleUninitialize() {
  // Without an OLE start to undo, the COM count must stay untouched, as it belongs to CoInitialize
  // callers.
  if (g_ole == 0) return;
  --g_ole;
  CoUninitialize();
}

int ComInitCount() { return g_com; }
int OleInitCount() { return g_ole; }

HRESULT SHGetMalloc(IMalloc** Malloc) {
  static TTaskAllocator allocator;
  if (!Malloc) return E_INVALIDARG;
  *Malloc = &allocator;
  return S_OK;
}

DWORD GetFileVersionInfoSizeA(const char*, DWORD* Handle) {
  if (Handle) *Handle = 0;
  return 0;
}

BOOL GetFileVersionInfoA(const char*, DWORD, DWORD, void*) { return FALSE; }

BOOL VerQueryValueA(const void*, const char*, void** Buffer, UINT* Len) {
  if (Buffer) *Buffer = nullptr;
  if (Len) *Len = 0;
  return FALSE;
}
