// Starting other programs and opening documents, as the platform's shell does: a
// document, a web address or a "mailto:" address opens in the desktop's default program;
// a program is started with its parameters. Nothing is waited for.
#pragma once

#include "platform/core/windef.h"

#include <string>
#include <vector>

// Answers a value above 32 on success, otherwise one of the codes below.
HINSTANCE ShellExecuteA(HWND hwnd, const char* operation, const char* file, const char* parameters,
                        const char* directory, int showCmd);
inline HINSTANCE ShellExecute(HWND h, const char* o, const char* f, const char* p, const char* d, int s) {
  return ShellExecuteA(h, o, f, p, d, s);
}

struct SHELLEXECUTEINFOA {
  DWORD cbSize = sizeof(SHELLEXECUTEINFOA);
  ULONG fMask = 0;
  HWND hwnd = nullptr;
  const char* lpVerb = nullptr;
  const char* lpFile = nullptr;
  const char* lpParameters = nullptr;
  const char* lpDirectory = nullptr;
  int nShow = 0;
  HINSTANCE hInstApp = nullptr;
};
BOOL ShellExecuteExA(SHELLEXECUTEINFOA* info);
// Starts a command line ("program arg ..."); above 31 on success.
UINT WinExec(const char* cmdLine, UINT showCmd);

constexpr int SE_ERR_FNF = 2, SE_ERR_PNF = 3, SE_ERR_ACCESSDENIED = 5, SE_ERR_OOM = 8, SE_ERR_SHARE = 26,
              SE_ERR_ASSOCINCOMPLETE = 27, SE_ERR_NOASSOC = 31;

// Hands a document, a web address or a "mailto:" address to the desktop's default program
// as exactly one argument: the target is never started as a program nor read as an
// option, whatever it holds. False when there is no default program or it cannot start.
bool ShellOpenTarget(const char* target);
// Starts the program at Path with exactly these arguments (code page 936), each passed
// as it stands, without waiting. False when Path is no executable file or cannot start.
bool ShellStartProgram(const char* path, const std::vector<std::string>& arguments);

// How documents are opened; tests replace it to see the calls without starting anything.
// The function gets the program and its arguments (UTF-8) and answers whether it started.
using TSpawnHook = bool (*)(const std::vector<std::string>& argv);
void SetSpawnHook(TSpawnHook hook);
