// What the shell-integration units of the library do at start-up and exit. Their controls
// are not used; their start-up starts COM and OLE for the user-interface thread, reads the
// versions of the common-control and shell libraries and a few system settings, and their
// exit undoes it in reverse order.
#pragma once

#include "platform/core/classes.h"
#include "platform/shell/ole.h"
#include "platform/win/winuser.h"

#include <array>
#include <cstdint>

class TMemoryStream;

struct TRzShellControlDefKeyRec {
  AnsiString Text;
  uint32_t Value = 0;
};

struct TRzShellUnitState {
  bool ComStarted = false;
  OSVERSIONINFOA Version{};
  IMalloc* ShellMalloc = nullptr;
  // (major, minor) in the high half, (release, build) in the low half; 0 when unread.
  uint64_t ComCtl32Version = 0;
  uint64_t Shell32Version = 0;
  UINT ShellIdListFormat = 0;
  TMemoryStream* WorkStream = nullptr;
  int MouseHoverTime = 400;
  int MouseHoverWidth = 2;
  int MouseHoverHeight = 2;
  std::array<AnsiString, 9> KeyNames;
  std::array<TRzShellControlDefKeyRec, 7> DefaultShortcuts;
  bool Started = false;
};

const TRzShellUnitState& RzShellState();
// The start-up, in unit order; runs once.
void RzShellStartUp();
// The exit, in reverse order; runs once after the start-up.
void RzShellExit();
// The file version of a module's version resource; 0 when it cannot be read.
uint64_t RzFileVersion(const char* FileName);
