// The run-time library routines the system calls: text, numbers, formatting, dates,
// currency, files and the locale of a Chinese (PRC) system.
//
// Positions in the framework's string routines are 1-based, as the callers write them.
#pragma once

#include "platform/core/exceptions.h"
#include "platform/core/types.h"

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

// ---------------------------------------------------------------------------------
// Currency: a fixed-point number, the value times 10,000 in a 64-bit integer.

class Currency {
 public:
  constexpr Currency() = default;
  Currency(int v) : raw_(static_cast<int64_t>(v) * 10000) {}
  Currency(int64_t v) : raw_(v * 10000) {}
  Currency(double v);  // rounded half to even at the fourth decimal
  static constexpr Currency FromRaw(int64_t raw) {
    Currency c;
    c.raw_ = raw;
    return c;
  }
  constexpr int64_t Raw() const { return raw_; }
  double ToDouble() const { return static_cast<double>(raw_) / 10000.0; }
  explicit operator double() const { return ToDouble(); }
  Currency operator+(Currency o) const { return FromRaw(raw_ + o.raw_); }
  Currency operator-(Currency o) const { return FromRaw(raw_ - o.raw_); }
  Currency operator-() const { return FromRaw(-raw_); }
  Currency operator*(Currency o) const;  // rounded half to even
  Currency operator/(Currency o) const;  // rounded half to even; EZeroDivide on zero
  Currency& operator+=(Currency o) {
    raw_ += o.raw_;
    return *this;
  }
  Currency& operator-=(Currency o) {
    raw_ -= o.raw_;
    return *this;
  }
  friend constexpr auto operator<=>(Currency a, Currency b) = default;

 private:
  int64_t raw_ = 0;
};

// ---------------------------------------------------------------------------------
// Format arguments (the framework's "array of const").

class TVarRec {
 public:
  enum Kind {
    vtInteger,
    vtInt64,
    vtExtended,
    vtString,
    vtWideString,
    vtChar,
    vtWideChar,
    vtPointer,
    vtBoolean,
    vtCurrency
  };
  TVarRec(int v) : kind_(vtInteger), i_(v) {}
  TVarRec(unsigned v) : kind_(vtInt64), i_(v) {}
  TVarRec(long v) : kind_(vtInt64), i_(v) {}
  TVarRec(unsigned long v) : kind_(vtInt64), i_(static_cast<int64_t>(v)) {}
  TVarRec(long long v) : kind_(vtInt64), i_(v) {}
  TVarRec(unsigned long long v) : kind_(vtInt64), i_(static_cast<int64_t>(v)) {}
  TVarRec(short v) : kind_(vtInteger), i_(v) {}
  TVarRec(unsigned short v) : kind_(vtInteger), i_(v) {}
  TVarRec(double v) : kind_(vtExtended), f_(v) {}
  TVarRec(long double v) : kind_(vtExtended), f_(v) {}
  TVarRec(float v) : kind_(vtExtended), f_(v) {}
  TVarRec(bool v) : kind_(vtBoolean), i_(v) {}
  TVarRec(char v) : kind_(vtChar), i_(static_cast<unsigned char>(v)) {}
  TVarRec(char16_t v) : kind_(vtWideChar), i_(v) {}
  TVarRec(const char* v) : kind_(vtString), s_(v ? v : "") {}
  TVarRec(const AnsiString& v) : kind_(vtString), s_(v) {}
  TVarRec(const WideString& v) : kind_(vtWideString), w_(v) {}
  TVarRec(const void* v) : kind_(vtPointer), i_(reinterpret_cast<intptr_t>(v)) {}
  TVarRec(Currency v) : kind_(vtCurrency), i_(v.Raw()) {}

  Kind VType() const { return kind_; }
  int64_t AsInt() const { return i_; }
  long double AsFloat() const { return f_; }
  const AnsiString& AsString() const { return s_; }
  const WideString& AsWide() const { return w_; }

 private:
  Kind kind_;
  int64_t i_ = 0;
  long double f_ = 0;
  AnsiString s_;
  WideString w_;
};

// Format with the framework's specifiers: "%" [index ":"] ["-"] [width] ["." prec] type,
// types d u e f g n m p s x (upper or lower case), "*" for width or precision from the
// arguments, "%%". A wrong argument or specifier raises EConvertError with the text
// "Format '%s' invalid or incompatible with argument".
AnsiString Format(const AnsiString& fmt, std::initializer_list<TVarRec> args);
AnsiString Format(const AnsiString& fmt, const std::vector<TVarRec>& args);

// ---------------------------------------------------------------------------------
// Text

AnsiString Trim(const AnsiString& s);  // removes bytes <= ' ' at both ends
AnsiString TrimLeft(const AnsiString& s);
AnsiString TrimRight(const AnsiString& s);
WideString Trim(const WideString& s);
AnsiString UpperCase(const AnsiString& s);  // a..z only
AnsiString LowerCase(const AnsiString& s);  // A..Z only
// Locale case mapping of code page 936: single-byte letters change, double-byte
// characters are left as they are and their trail bytes are never touched.
AnsiString AnsiUpperCase(const AnsiString& s);
AnsiString AnsiLowerCase(const AnsiString& s);
WideString WideUpperCase(const WideString& s);
WideString WideLowerCase(const WideString& s);
int CompareStr(const AnsiString& a, const AnsiString& b);   // bytes
int CompareText(const AnsiString& a, const AnsiString& b);  // bytes, a..z folded
bool SameText(const AnsiString& a, const AnsiString& b);
// Locale comparisons: letters compare without case first, then lower before upper;
// double-byte characters compare by their code page 936 bytes (pinyin order for the
// common characters).
int AnsiCompareStr(const AnsiString& a, const AnsiString& b);
int AnsiCompareText(const AnsiString& a, const AnsiString& b);
bool AnsiSameText(const AnsiString& a, const AnsiString& b);
bool AnsiSameStr(const AnsiString& a, const AnsiString& b);
int WideCompareStr(const WideString& a, const WideString& b);
int WideCompareText(const WideString& a, const WideString& b);

int Pos(const AnsiString& sub, const AnsiString& s);  // 1-based; 0 when absent
int PosEx(const AnsiString& sub, const AnsiString& s, int offset = 1);
int AnsiPos(const AnsiString& sub, const AnsiString& s);  // never matches inside a character
int Pos(const WideString& sub, const WideString& s);
AnsiString Copy(const AnsiString& s, int index, int count);  // clamped as the framework does
WideString Copy(const WideString& s, int index, int count);
void Delete(AnsiString& s, int index, int count);
void Insert(const AnsiString& sub, AnsiString& s, int index);
enum TReplaceFlag { rfReplaceAll, rfIgnoreCase };
using TReplaceFlags = TSet<TReplaceFlag, 8>;
AnsiString StringReplace(const AnsiString& s, const AnsiString& oldPattern, const AnsiString& newPattern,
                         TReplaceFlags flags);
AnsiString StringOfChar(char c, int count);
AnsiString DupeString(const AnsiString& s, int count);
AnsiString QuotedStr(const AnsiString& s);  // 'it''s'
AnsiString AnsiQuotedStr(const AnsiString& s, char quote);
AnsiString AnsiDequotedStr(const AnsiString& s, char quote);
bool IsDelimiter(const AnsiString& delimiters, const AnsiString& s, int index);
int LastDelimiter(const AnsiString& delimiters, const AnsiString& s);
AnsiString AdjustLineBreaks(const AnsiString& s);  // CR LF everywhere
char UpCase(char c);
bool IsValidIdent(const AnsiString& s);

// ---------------------------------------------------------------------------------
// Numbers

AnsiString IntToStr(int64_t v);
AnsiString IntToHex(int64_t v, int digits);
// Leading blanks, a sign, decimal digits, or hexadecimal after "$" or "0x";
// anything else raises EConvertError "'%s' is not a valid integer value".
int StrToInt(const AnsiString& s);
int StrToIntDef(const AnsiString& s, int def);
bool TryStrToInt(const AnsiString& s, int& v);
int64_t StrToInt64(const AnsiString& s);
int64_t StrToInt64Def(const AnsiString& s, int64_t def);
bool TryStrToInt64(const AnsiString& s, int64_t& v);

enum TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };
// General format, 15 significant digits, DecimalSeparator.
AnsiString FloatToStr(long double v);
AnsiString FloatToStrF(long double v, TFloatFormat format, int precision, int digits);
// Format strings of "0", "#", ".", ",", "E+"/"E-", quoted text and ";" sections.
AnsiString FormatFloat(const AnsiString& fmt, long double v);
AnsiString CurrToStr(Currency v);
AnsiString CurrToStrF(Currency v, TFloatFormat format, int digits);
AnsiString FormatCurr(const AnsiString& fmt, Currency v);
// Raises EConvertError "'%s' is not a valid floating point value".
long double StrToFloat(const AnsiString& s);
long double StrToFloatDef(const AnsiString& s, long double def);
bool TryStrToFloat(const AnsiString& s, long double& v);
bool TryStrToFloat(const AnsiString& s, double& v);
bool TextToFloat(const AnsiString& s, long double& v);
Currency StrToCurr(const AnsiString& s);
bool TryStrToCurr(const AnsiString& s, Currency& v);
AnsiString BoolToStr(bool b, bool useBoolStrs = false);  // "-1"/"0" or "True"/"False"
bool StrToBool(const AnsiString& s);
bool TryStrToBool(const AnsiString& s, bool& b);

// Rounds half to even, as the framework's Round.
int64_t Round(long double v);
int64_t Trunc(long double v);
long double Frac(long double v);
long double Int(long double v);
// a * b / c rounded to the nearest integer (halves away from zero); -1 when c is 0.
int MulDiv(int a, int b, int c);
template <class T>
T Min(T a, T b) {
  return a < b ? a : b;
}
template <class T>
T Max(T a, T b) {
  return a > b ? a : b;
}
int Random(int range);
void Randomize();

// ---------------------------------------------------------------------------------
// Dates and times: days since 1899-12-30, the fraction is the time of day.

struct TSystemTime {
  Word wYear, wMonth, wDayOfWeek, wDay, wHour, wMinute, wSecond, wMilliseconds;
};

constexpr double DateDelta = 693594;  // days from 0001-01-01 to 1899-12-31
constexpr double HoursPerDay = 24, MinsPerDay = 1440, SecsPerDay = 86400, MSecsPerDay = 86400000;

bool IsLeapYear(int year);
int DaysInAMonth(int year, int month);
// Raises EConvertError "Invalid argument to date encode" / "... time encode".
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int min, int sec, int msec);
bool TryEncodeDate(int year, int month, int day, TDateTime& d);
bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& t);
void DecodeDate(TDateTime d, Word& year, Word& month, Word& day);
void DecodeTime(TDateTime d, Word& hour, Word& min, Word& sec, Word& msec);
void DecodeDateTime(TDateTime d, Word& year, Word& month, Word& day, Word& hour, Word& min, Word& sec, Word& msec);
int DayOfWeek(TDateTime d);  // 1 = Sunday
// wDayOfWeek counts from 0 for Sunday.
void DateTimeToSystemTime(TDateTime d, TSystemTime& st);
TDateTime SystemTimeToDateTime(const TSystemTime& st);  // EConvertError for a bad date or time
TDateTime IncMonth(TDateTime d, int months = 1);
TDateTime Now();
TDateTime Date();
TDateTime Time();
// The clock that Now/Date read may be set by tests (0 restores the real clock).
void SetNowOverride(TDateTime t);

// "yyyy", "yy", "m", "mm", "mmm", "mmmm", "d", "dd", "ddd", "dddd", "ddddd" (short
// date), "dddddd" (long date), "h", "hh", "n", "nn", "s", "ss", "z", "zzz", "t", "tt",
// "am/pm", "a/p", "ampm", "/", ":", quoted text; "c" for short date then long time.
AnsiString FormatDateTime(const AnsiString& fmt, TDateTime d);
AnsiString DateToStr(TDateTime d);
AnsiString TimeToStr(TDateTime d);
AnsiString DateTimeToStr(TDateTime d);
// Parsing follows ShortDateFormat's order of year, month and day and
// TwoDigitYearCenturyWindow; errors raise EConvertError "'%s' is not a valid date" /
// "time" / "date and time".
TDateTime StrToDate(const AnsiString& s);
TDateTime StrToTime(const AnsiString& s);
TDateTime StrToDateTime(const AnsiString& s);
bool TryStrToDate(const AnsiString& s, TDateTime& d);
bool TryStrToTime(const AnsiString& s, TDateTime& d);
bool TryStrToDateTime(const AnsiString& s, TDateTime& d);
TDateTime StrToDateDef(const AnsiString& s, TDateTime def);

// ---------------------------------------------------------------------------------
// Locale of a Chinese (PRC) system. Callers may change and restore them.

struct TFormatSettings {
  char DecimalSeparator = '.';
  char ThousandSeparator = ',';
  char DateSeparator = '-';
  char TimeSeparator = ':';
  AnsiString ShortDateFormat;  // "yyyy-M-d"
  AnsiString LongDateFormat;   // "yyyy'年'M'月'd'日'"
  AnsiString ShortTimeFormat;  // "H:mm"
  AnsiString LongTimeFormat;   // "H:mm:ss"
  AnsiString TimeAMString;     // "上午"
  AnsiString TimePMString;     // "下午"
  AnsiString CurrencyString;   // "￥"
  Byte CurrencyFormat = 0;     // "￥1"
  Byte NegCurrFormat = 2;      // "￥-1"
  Byte CurrencyDecimals = 2;
  AnsiString ShortMonthNames[12];
  AnsiString LongMonthNames[12];
  AnsiString ShortDayNames[7];
  AnsiString LongDayNames[7];
  Word TwoDigitYearCenturyWindow = 50;
  char ListSeparator = ',';
};
TFormatSettings& FormatSettings();
// Reads FormatSettings again from the system's regional settings (platform/core/locale.h).
void GetFormatSettings();

struct TSysLocale {
  int DefaultLCID = 0x0804;
  int PriLangID = 0x04;
  int SubLangID = 0x02;
  bool FarEast = true;
  bool MiddleEast = false;
};
extern TSysLocale SysLocale;
extern const char* const TrueBoolStr;   // "True"
extern const char* const FalseBoolStr;  // "False"

// ---------------------------------------------------------------------------------
// Files. Names are the system's text; they reach the host's file system in UTF-8.

constexpr char PathDelim = '/';
bool FileExists(const AnsiString& name);
bool DirectoryExists(const AnsiString& name);
bool DeleteFile(const AnsiString& name);
bool RenameFile(const AnsiString& oldName, const AnsiString& newName);
// False, with errno saying why (where the system keeps its last error).
bool CopyFile(const AnsiString& from, const AnsiString& to, bool failIfExists);
bool ForceDirectories(const AnsiString& dir);
bool CreateDir(const AnsiString& dir);
bool RemoveDir(const AnsiString& dir);
int64_t FileSizeOf(const AnsiString& name);  // -1 when absent
// Whether something that is no plain file holds the name: a folder, a pipe, a device.
bool IsNoPlainFile(const AnsiString& name);
// The bytes a folder's file system still takes from this process; -1 when it does not say.
int64_t DiskFreeSpace(const AnsiString& dir);

// Files that hold what no other user of the machine may read (contacts kept enciphered,
// shown in clear) go into a folder only this user can enter: the desktop's runtime folder
// ($XDG_RUNTIME_DIR) where it is the user's and no one else's (0700), else Name-<uid>
// under $TMPDIR (or /tmp), made 0700 where it is missing. One of that name that is
// another user's, no folder, or open to others is never used, nor changed: that raises
// EFolderNotPrivate naming it; a folder that cannot be made raises EFCreateError with
// the system's error. Answers the folder with its trailing separator.
AnsiString MakePrivateTempFolder(const AnsiString& Name);
// The temporary folder every user shares ($TMPDIR, else /tmp), with its trailing separator.
AnsiString SharedTempFolder();
// The folders MakePrivateTempFolder may have answered in this run or an earlier one that
// are there now and private, for what an earlier run left in them; none is made.
std::vector<AnsiString> PrivateTempFolders(const AnsiString& Name);
// Makes a new, empty file that only its owner may read or write (0600 whatever the
// umask). False, with errno EEXIST, when the name is taken; raises EFCreateError naming
// the file for any other failure.
bool CreateOwnerOnlyFile(const AnsiString& FileName);
// Makes a file that is there the owner's alone (0600), never through a symbolic link;
// false with errno saying why (ENOENT: there is none).
bool MakeOwnerOnly(const AnsiString& FileName);

// A lock held by one process at a time on a file, kept for as long as the object holds
// it; the system lets go of it when the process ends, however it ends. The file is made
// empty where it is missing, never followed through a symbolic link nor written; where no
// such file can be opened (a folder that takes no new file, a link in its place) the
// folder it lies in is locked instead. A forked child shares its parent's hold: Release
// closes without unlocking, so that the child's end never frees the parent's lock.
class TFileLock {
 public:
  enum TResult { lrTaken, lrHeldElsewhere, lrFailed };
  TFileLock() = default;
  TFileLock(const TFileLock&) = delete;
  TFileLock& operator=(const TFileLock&) = delete;
  ~TFileLock() { Release(); }
  // lrFailed leaves errno saying why.
  TResult Take(const AnsiString& FileName);
  void Release();
  bool Held() const { return handle_ >= 0; }

 private:
  int handle_ = -1;
};
AnsiString GetCurrentDir();
bool SetCurrentDir(const AnsiString& dir);
AnsiString ExpandFileName(const AnsiString& name);
AnsiString ExtractFilePath(const AnsiString& name);  // with the trailing delimiter
AnsiString ExtractFileDir(const AnsiString& name);   // without it
AnsiString ExtractFileName(const AnsiString& name);
AnsiString ExtractFileExt(const AnsiString& name);  // with the dot
AnsiString ChangeFileExt(const AnsiString& name, const AnsiString& ext);
AnsiString IncludeTrailingPathDelimiter(const AnsiString& s);
AnsiString ExcludeTrailingPathDelimiter(const AnsiString& s);
// The host path (UTF-8) of a system file name, and back.
std::string HostPath(const AnsiString& name);
AnsiString FromHostPath(const std::string& path);
// The running program's file name.
AnsiString ParamStr0();
// Names (not paths) of the entries of a directory that match a mask with * and ?.
std::vector<AnsiString> ListDirectory(const AnsiString& dir, const AnsiString& mask, bool directories);
bool MatchesMask(const AnsiString& name, const AnsiString& mask);  // without case
void Sleep(unsigned ms);

// Raw memory blocks handed between code that allocates and code that frees them (a
// posted message's payload): GetMem raises EOutOfMemory; FreeMem takes null.
void* GetMem(size_t Size);
void FreeMem(void* P);
