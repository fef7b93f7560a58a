// Kernel services of the system: the process, named mutexes and file mappings, waits,
// critical sections, system error texts, the user, the system's directories and
// figures, and the character tables and comparisons of the locale.
//
// Named objects are POSIX shared-memory objects of the user. Every open handle holds a
// shared lock on its object, so a name lives exactly as long as some process holds it,
// as the system's kernel objects do: a name that a process left behind when it ended is
// taken as free. Within one process a name is one object. Waits on a mutex are between
// the threads of this process; across processes a mutex name tells only that it exists
// (which is all an instance check asks).
#pragma once

#include "platform/core/locale.h"
#include "platform/core/sysutils.h"
#include "platform/win/winuser.h"

#include <cstdint>

// ---------------------------------------------------------------------------------
// The process and handles

DWORD GetCurrentProcessId();

constexpr DWORD ERROR_FILE_NOT_FOUND = 2, ERROR_ACCESS_DENIED = 5, ERROR_INSUFFICIENT_BUFFER = 122,
                ERROR_MOD_NOT_FOUND = 126, ERROR_PROC_NOT_FOUND = 127, ERROR_ALREADY_EXISTS = 183,
                ERROR_FILENAME_EXCED_RANGE = 206, ERROR_NOT_OWNER = 288, ERROR_RESOURCE_TYPE_NOT_FOUND = 1813;

inline HANDLE const INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1));

struct SECURITY_ATTRIBUTES {
  DWORD nLength = sizeof(SECURITY_ATTRIBUTES);
  LPVOID lpSecurityDescriptor = nullptr;
  BOOL bInheritHandle = FALSE;
};

BOOL CloseHandle(HANDLE Object);

// Starts now what the first named object would start: the small process that removes
// the names once this process has ended. A fork is cheap while the process is small and
// has no other thread; later its copy-on-write makes every thread pay for each page it
// writes.
void PrepareNamedObjects();

// ---------------------------------------------------------------------------------
// Mutexes and waits

// Opens the mutex of that name when one exists (GetLastError then answers
// ERROR_ALREADY_EXISTS and InitialOwner is ignored); null with the error when the name
// cannot be used.
HANDLE CreateMutexA(const SECURITY_ATTRIBUTES* Attributes, BOOL InitialOwner, LPCSTR Name);
// FALSE with ERROR_NOT_OWNER when the calling thread does not own the mutex.
BOOL ReleaseMutex(HANDLE Mutex);

constexpr DWORD WAIT_ABANDONED = 0x00000080, WAIT_IO_COMPLETION = 0x000000C0;
// WAIT_OBJECT_0 when owned (again, by the owning thread), WAIT_ABANDONED when the
// owning thread ended without releasing it (now owned), WAIT_TIMEOUT, or WAIT_FAILED.
DWORD WaitForSingleObject(HANDLE Handle, DWORD Milliseconds);

// ---------------------------------------------------------------------------------
// File mappings backed by memory, not by a file

constexpr DWORD PAGE_READONLY = 0x02, PAGE_READWRITE = 0x04, PAGE_WRITECOPY = 0x08, PAGE_EXECUTE_READWRITE = 0x40;
constexpr DWORD FILE_MAP_COPY = 0x0001, FILE_MAP_WRITE = 0x0002, FILE_MAP_READ = 0x0004,
                FILE_MAP_ALL_ACCESS = 0x000F001F;

// File must be INVALID_HANDLE_VALUE. An existing mapping of the name is opened (with
// ERROR_ALREADY_EXISTS); a new one is zero-filled.
HANDLE CreateFileMappingA(HANDLE File, const SECURITY_ATTRIBUTES* Attributes, DWORD Protect, DWORD MaximumSizeHigh,
                          DWORD MaximumSizeLow, LPCSTR Name);
// Null with ERROR_FILE_NOT_FOUND when no mapping of the name exists.
HANDLE OpenFileMappingA(DWORD DesiredAccess, BOOL InheritHandle, LPCSTR Name);
// Bytes 0 maps the whole object. Views stay valid after the mapping's handle is closed.
LPVOID MapViewOfFile(HANDLE Mapping, DWORD DesiredAccess, DWORD OffsetHigh, DWORD OffsetLow, size_t Bytes);
BOOL UnmapViewOfFile(LPCVOID View);

// ---------------------------------------------------------------------------------
// Critical sections (re-entrant for the owning thread)

struct CRITICAL_SECTION {
  void* Impl = nullptr;
};
void InitializeCriticalSection(CRITICAL_SECTION* Section);
void DeleteCriticalSection(CRITICAL_SECTION* Section);
void EnterCriticalSection(CRITICAL_SECTION* Section);
void LeaveCriticalSection(CRITICAL_SECTION* Section);
BOOL TryEnterCriticalSection(CRITICAL_SECTION* Section);

// ---------------------------------------------------------------------------------
// Error texts

// The system's text for an error code, without a final line break; empty for a code
// the system has no text for.
AnsiString SysErrorMessage(DWORD Code);
// Raises EOSError for GetLastError: "System Error.  Code: %d." CR LF and the text, or
// "A call to an OS function failed" when no error is recorded.
[[noreturn]] void RaiseLastOSError();

// ---------------------------------------------------------------------------------
// The user, directories, counters and the machine

// The logged-on user's name ($USER, else the account of the effective user id). Size
// is the buffer's size in and the length with the terminator out; a buffer too small
// answers FALSE with ERROR_INSUFFICIENT_BUFFER and the size needed.
BOOL GetUserNameA(LPSTR Buffer, DWORD* Size);
// The system's directory is the one of the system's shared libraries; the Windows
// directory, where settings files named without a path belong, is the user's
// configuration directory ($XDG_CONFIG_HOME, else ~/.config). Both without a final
// delimiter; the answer is the length copied, or the size needed when the buffer is too
// small.
UINT GetSystemDirectoryA(LPSTR Buffer, UINT Size);
UINT GetWindowsDirectoryA(LPSTR Buffer, UINT Size);

BOOL QueryPerformanceFrequency(int64_t* Frequency);
BOOL QueryPerformanceCounter(int64_t* Count);

constexpr WORD PROCESSOR_ARCHITECTURE_INTEL = 0, PROCESSOR_ARCHITECTURE_IA64 = 6, PROCESSOR_ARCHITECTURE_AMD64 = 9;
struct SYSTEM_INFO {
  WORD wProcessorArchitecture;
  WORD wReserved;
  DWORD dwPageSize;
  LPVOID lpMinimumApplicationAddress;
  LPVOID lpMaximumApplicationAddress;
  DWORD_PTR dwActiveProcessorMask;
  DWORD dwNumberOfProcessors;
  DWORD dwProcessorType;
  DWORD dwAllocationGranularity;
  WORD wProcessorLevel;
  WORD wProcessorRevision;
};
void GetSystemInfo(SYSTEM_INFO* Info);
void GetNativeSystemInfo(SYSTEM_INFO* Info);

// ---------------------------------------------------------------------------------
// The locale: code page 936 (Chinese, PRC)

using LCID = DWORD;
constexpr LCID LOCALE_USER_DEFAULT = 0x0400, LOCALE_SYSTEM_DEFAULT = 0x0800;
constexpr DWORD LOCALE_IDEFAULTANSICODEPAGE = 0x1004, LOCALE_IDEFAULTCODEPAGE = 0x000B;
constexpr UINT CP_ACP = 0;

// Characters copied with the terminator; 0 with ERROR_INSUFFICIENT_BUFFER when Data is
// too small; Size 0 asks for the size needed. The Chinese locales answer the regional
// settings (platform/core/locale.h) besides their code pages.
int GetLocaleInfoA(LCID Locale, DWORD Type, LPSTR Data, int Size);
// Changes a regional setting of the user's locale, as the control panel does.
BOOL SetLocaleInfoA(LCID Locale, DWORD Type, LPCSTR Data);
LCID GetThreadLocale();

using SYSTEMTIME = TSystemTime;
constexpr DWORD DATE_SHORTDATE = 0x0001, DATE_LONGDATE = 0x0002, TIME_NOSECONDS = 0x0002;
// A date (d dd ddd dddd M MM MMM MMMM y yy yyyy, quoted text) or a time (h hh H HH m mm
// s ss t tt) by a picture, or by the locale's short or long date or its time format when
// Format is null. Like GetLocaleInfoA they answer the characters with the terminator;
// dates before 1601 cannot be formatted (0 with ERROR_INVALID_PARAMETER).
int GetDateFormatA(LCID Locale, DWORD Flags, const SYSTEMTIME* Date, LPCSTR Format, LPSTR DateStr, int Size);
int GetTimeFormatA(LCID Locale, DWORD Flags, const SYSTEMTIME* Time, LPCSTR Format, LPSTR TimeStr, int Size);
UINT GetACP();

struct CPINFO {
  UINT MaxCharSize;
  BYTE DefaultChar[2];
  BYTE LeadByte[12];
};
// Only the system's code page (936, or CP_ACP); FALSE with ERROR_INVALID_PARAMETER for others.
BOOL GetCPInfo(UINT CodePage, CPINFO* Info);

constexpr DWORD CT_CTYPE1 = 0x0001;
constexpr WORD C1_UPPER = 0x0001, C1_LOWER = 0x0002, C1_DIGIT = 0x0004, C1_SPACE = 0x0008, C1_PUNCT = 0x0010,
               C1_CNTRL = 0x0020, C1_BLANK = 0x0040, C1_XDIGIT = 0x0080, C1_ALPHA = 0x0100, C1_DEFINED = 0x0200;
// The CT_CTYPE1 class of each byte taken alone: ASCII as the C locale classifies it;
// lead and trail bytes of double-byte characters have no class.
BOOL GetStringTypeExA(LCID Locale, DWORD InfoType, LPCSTR Source, int Count, WORD* CharType);

constexpr DWORD NORM_IGNORECASE = 0x00000001;
constexpr int CSTR_LESS_THAN = 1, CSTR_EQUAL = 2, CSTR_GREATER_THAN = 3;
// The locale's comparisons (AnsiCompareStr/Text, WideCompareStr/Text); a count of -1
// means up to the terminator. 0 for bad arguments.
int CompareStringA(LCID Locale, DWORD Flags, LPCSTR String1, int Count1, LPCSTR String2, int Count2);
int CompareStringW(LCID Locale, DWORD Flags, const WideChar* String1, int Count1, const WideChar* String2, int Count2);
// UTF-16 to the system's code page; DestSize 0 asks for the bytes needed. A count of -1
// includes the terminator. 0 with ERROR_INSUFFICIENT_BUFFER when the text does not fit.
int WideCharToMultiByte(UINT CodePage, DWORD Flags, const WideChar* Source, int Count, LPSTR Dest, int DestSize,
                        LPCSTR DefaultChar, BOOL* UsedDefaultChar);
