// The start-up and exit of the shell-integration units.
#include "framed/rzshell.h"

#include "platform/core/streams.h"

#include <vector>

namespace {

// Keeps one record of start-up results for the whole program, filled by RzShellStartUp() and
// handed out read-only by RzShellState(). The Started flag makes repeated calls harmless and pairs
// each exit with a start-up. RzFileVersion() stands apart and touches no shared state.
TRzShellUnitState g_state;

// The position in this table is the position in DefaultShortcuts. The loops below run to the size
// of the state's arrays, 7 and 9, so these tables must not become shorter than those.
const char* const kShortcutTexts[] = {"Ctrl+A", "Del", "Ctrl+C", "Ctrl+X", "Ctrl+V", "F5", "F2"};
const char* const kKeyNames[] = {"Space", "PgUp", "PgDn", "End", "Home", "Left", "Up", "Right", "Down"};

}  // namespace

const TRzShellUnitState& RzShellState() { return g_state; }

uint64_t RzFileVersion(const char* FileName) {
  DWORD handle = 0;
  DWORD size = GetFileVersionInfoSizeA(FileName, &handle);
  if (size == 0) return 0;
  std::vector<uint8_t> buffer(size);
  if (!GetFileVersionInfoA(FileName, handle, size, buffer.data())) return 0;
  void* block = nullptr;
  UINT length = 0;
  if (!VerQueryValueA(buffer.data(), "\\", &block, &length) || !block || length < sizeof(VS_FIXEDFILEINFO)) return 0;
  auto* info = static_cast<VS_FIXEDFILEINFO*>(block);
  // The cast comes before the shift because shifting a 32-bit value by 32 is undefined. Version
  // 5.82 gives 0x00050052 in the high half.
  return (static_cast<uint64_t>(info->dwFileVersionMS) << 32) | info->dwFileVersionLS;
}

void RzShellStartUp() {
  if (g_state.Started) return;
  g_state.Started = true;
  // COM first: the thread lives in a single-threaded apartment from here on.
  g_state.ComStarted = SUCCEEDED(CoInitialize(nullptr));
  // Versions.
  g_state.Version = OSVERSIONINFOA{};
  // Five 4-byte numbers and a 128-byte text make 148; GetVersionExA needs the size set before the
  // call.
  g_state.Version.dwOSVersionInfoSize = 148;
  GetVersionExA(&g_state.Version);
  SHGetMalloc(&g_state.ShellMalloc);
  g_state.ComCtl32Version = RzFileVersion("comctl32.dll");
  g_state.Shell32Version = RzFileVersion("shell32.dll");
  // Shell integration.
  for (size_t i = 0; i < g_state.DefaultShortcuts.size(); ++i)
    g_state.DefaultShortcuts[i] = TRzShellControlDefKeyRec{kShortcutTexts[i], 0};
  for (size_t i = 0; i < g_state.KeyNames.size(); ++i) g_state.KeyNames[i] = kKeyNames[i];
  g_state.ShellIdListFormat = RegisterClipboardFormatA("Shell IDList Array");
  g_state.WorkStream = new TMemoryStream;
  OleInitialize(nullptr);
  // Each setting keeps its default when the system does not answer.
  UINT value = 0;
  if (SystemParametersInfoA(SPI_GETMOUSEHOVERTIME, 0, &value, 0)) g_state.MouseHoverTime = static_cast<int>(value);
  if (SystemParametersInfoA(SPI_GETMOUSEHOVERWIDTH, 0, &value, 0)) g_state.MouseHoverWidth = static_cast<int>(value);
  if (SystemParametersInfoA(SPI_GETMOUSEHOVERHEIGHT, 0, &value, 0)) g_state.MouseHoverHeight = static_cast<int>(value);
}

void RzShellExit() {
  if (!g_state.Started) return;
  g_state.Started = false;
  FreeAndNil(g_state.WorkStream);
  OleUninitialize();
  for (AnsiString& s : g_state.KeyNames) s.clear();
  for (TRzShellControlDefKeyRec& r : g_state.DefaultShortcuts) r = TRzShellControlDefKeyRec{};
  // A successful CoInitialize must be balanced, even one that found COM already started, while a
  // failed one must not be.
  if (g_state.ComStarted) CoUninitialize();
  g_state.ComStarted = false;
}
