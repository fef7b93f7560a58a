/*
 * Gives the grid a thin layer over Win32 drawing, scrolling and messages and over the component
 * library's strings, data sets, property data and variants. Most functions pass their arguments
 * straight on and keep no state, so the rules of the wrapped call hold for the caller. The others
 * add a little of their own: rounded stream growth, null and range checks, or private copies of
 * the input.
 */
#include "grid/base/gridlibplatform.h"

#include "platform/core/sysutils.h"
#include "platform/data/db.h"

// Growth in whole steps of 2 x HalfGrowthStep; a request equal to the current size is
// taken as it is, so setting the capacity to the size trims the block.
void* TMemoryStreamEh::Realloc(int64_t& NewCapacity) {
  int64_t step = 2 * static_cast<int64_t>(halfGrowthStep_);
  // The mask works only for a step that is a power of two: with halfGrowthStep_ 512 the step is
  // 1024 and 1500 becomes 2048. NewCapacity is a reference, so the caller sees the rounded size.
  if (NewCapacity > 0 && NewCapacity != Size() && step > 0) NewCapacity = (NewCapacity + step - 1) & ~(step - 1);
  return ReallocBlock(NewCapacity);
}

bool TestSetBit(int Member, const void* Set) {
  if (Member < 0 || Member > 255 || !Set) return false;
  const uint32_t* words = static_cast<const uint32_t*>(Set);
  // Member 37 is bit 5 of word 1. The size of the set is not known here, so the caller's memory
  // must reach as far as the word of Member.
  return (words[Member / 32] >> (Member % 32)) & 1u;
}

int CompareDataSetBookmarks(TDataSet* DataSet, const AnsiString& Bookmark1, const AnsiString& Bookmark2) {
  return DataSet->CompareBookmarks(Bookmark1, Bookmark2);
}

// Null stands for every failure alike: no object, a property that is not a class or has no getter,
// a value that is not a TDataSource, or a getter that throws.
TDataSet* PropertyDataSourceDataSet(TObject* Obj, const TPropInfo* PropInfo) {
  if (!Obj || !PropInfo || PropInfo->Kind != tkClass || !PropInfo->Get) return nullptr;
  try {
    auto* ds = dynamic_cast<TDataSource*>(PropInfo->Get(Obj).Obj);
    return ds ? ds->DataSet() : nullptr;
  } catch (...) {
    return nullptr;
  }
}

int PlatformDrawText(HDC DC, const char* Text, int Len, RECT* R, UINT Format) {
  return DrawTextA(DC, Text, Len, R, Format);
}

int PlatformDrawTextEx(HDC DC, const char* Text, int Len, RECT* R, UINT Format, const DRAWTEXTPARAMS* Params) {
  // DrawTextExA takes text and parameters it may write to, so both are copied and the caller's
  // stay as they were. A negative Len means text up to its terminating zero.
  std::string copy(Text ? Text : "",
                   Text ? static_cast<size_t>(Len < 0 ? std::strlen(Text) : static_cast<size_t>(Len)) : 0);
  DRAWTEXTPARAMS p{};
  if (Params) p = *Params;
  return DrawTextExA(DC, copy.data(), static_cast<int>(copy.size()), R, Format, Params ? &p : nullptr);
}

BOOL PlatformExtTextOut(HDC DC, int X, int Y, UINT Options, const RECT* Clip, const char* Text, int Len) {
  // Len must be the real length; a negative one does not mean zero-terminated text here.
  return ExtTextOutA(DC, X, Y, Options, Clip, Text, static_cast<UINT>(Len), nullptr);
}

UINT PlatformGetOutlineTextMetrics(HDC DC, UINT Size, OUTLINETEXTMETRICA* Buffer) {
  return GetOutlineTextMetricsA(DC, Size, Buffer);
}

LRESULT PlatformSendMessage(HWND Wnd, UINT Msg, WPARAM WParam, const void* Ptr) {
  return SendMessageA(Wnd, Msg, WParam, reinterpret_cast<LPARAM>(Ptr));
}

LRESULT PlatformSendTextMessage(HWND Wnd, UINT Msg, WPARAM WParam, const AnsiString& Text) {
  return SendMessageA(Wnd, Msg, WParam, reinterpret_cast<LPARAM>(Text.c_str()));
}

BOOL PlatformSystemParametersInfo(UINT Action, UINT Param, void* Ptr, UINT IniFlag) {
  return SystemParametersInfoA(Action, Param, Ptr, IniFlag);
}

BOOL PlatformInvalidateRect(HWND Wnd, const RECT* R, bool Erase) { return InvalidateRect(Wnd, R, Erase); }
BOOL PlatformValidateRect(HWND Wnd, const RECT* R) { return ValidateRect(Wnd, R); }

int PlatformScrollWindowEx(HWND Wnd, int DX, int DY, const RECT* Scroll, const RECT* Clip, HRGN Update, UINT Flags) {
  return ScrollWindowEx(Wnd, DX, DY, Scroll, Clip, Update, nullptr, Flags);
}

BOOL PlatformScrollWindow(HWND Wnd, int DX, int DY, const RECT* Scroll, const RECT* Clip) {
  return ScrollWindow(Wnd, DX, DY, Scroll, Clip);
}

BOOL PlatformLPtoDP(HDC DC, POINT Points[2]) { return LPtoDP(DC, Points, 2); }

HRGN PlatformCreatePolygonRgn(const POINT* Points, int Count, int FillMode) {
  std::vector<POINT> copy(Points, Points + Count);
  return CreatePolygonRgn(copy.data(), Count, FillMode);
}

void PlatformGetEditSelection(HWND Edit, DWORD* Start, DWORD* End) {
  // The two pointers receive full 32-bit positions, while the message's return value has only 16
  // bits for each.
  SendMessageA(Edit, EM_GETSEL, reinterpret_cast<WPARAM>(Start), reinterpret_cast<LPARAM>(End));
}

AnsiString PlatformAnsiUpperCase(const AnsiString& S) { return AnsiUpperCase(S); }
AnsiString PlatformAnsiLowerCase(const AnsiString& S) { return AnsiLowerCase(S); }
int LocaleCompareStr(const AnsiString& A, const AnsiString& B) { return AnsiCompareStr(A, B); }
int LocaleCompareText(const AnsiString& A, const AnsiString& B) { return AnsiCompareText(A, B); }

void PlatformLoadBitmapResource(TBitmap* Bitmap, HINSTANCE Module, const AnsiString& Name) {
  Bitmap->LoadFromResourceName(Module, Name);
}

HBITMAP PlatformLoadBitmap(HINSTANCE Module, const char* NameOrId) { return LoadBitmapA(Module, NameOrId); }

TTypeKind TypeInfoKind(const TPropInfo* Info) { return Info ? Info->Kind : tkUnknown; }

// HighBound is the last index, not a count: 4 gives a zero-based array five elements.
void ResizeVariantArray(Variant& V, int HighBound) { VarArrayRedim(V, HighBound); }
