// COM and OLE on the user-interface thread, the shell's memory allocator and the version
// resources of system files. No component is ever loaded here: the calls keep their
// counts and answers, so that start-up and exit code written for the platform runs as
// it would there.
#pragma once

#include "platform/core/windef.h"

#include <cstddef>
#include <cstdint>

// S_OK the first time on a thread, S_FALSE when already started there; every successful
// call is balanced by one CoUninitialize (OleUninitialize).
HRESULT CoInitialize(void* Reserved);
void CoUninitialize();
HRESULT OleInitialize(void* Reserved);
void OleUninitialize();
// How many starts of the calling thread are not yet balanced.
int ComInitCount();
int OleInitCount();

// The shell's task allocator.
struct IMalloc {
  virtual void* Alloc(size_t Size) = 0;
  virtual void* Realloc(void* Block, size_t Size) = 0;
  virtual void Free(void* Block) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  ~IMalloc() = default;
};
HRESULT SHGetMalloc(IMalloc** Malloc);

// The fixed part of a version resource.
struct VS_FIXEDFILEINFO {
  DWORD dwSignature = 0xFEEF04BD;
  DWORD dwStrucVersion = 0;
  DWORD dwFileVersionMS = 0;
  DWORD dwFileVersionLS = 0;
  DWORD dwProductVersionMS = 0;
  DWORD dwProductVersionLS = 0;
  DWORD dwFileFlagsMask = 0;
  DWORD dwFileFlags = 0;
  DWORD dwFileOS = 0;
  DWORD dwFileType = 0;
  DWORD dwFileSubtype = 0;
  DWORD dwFileDateMS = 0;
  DWORD dwFileDateLS = 0;
};
// The files of this host carry no version resources: the size is 0 and the reads fail.
DWORD GetFileVersionInfoSizeA(const char* FileName, DWORD* Handle);
BOOL GetFileVersionInfoA(const char* FileName, DWORD Handle, DWORD Len, void* Data);
BOOL VerQueryValueA(const void* Block, const char* SubBlock, void** Buffer, UINT* Len);
