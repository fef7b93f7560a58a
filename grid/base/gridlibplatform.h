// The grid library's one door to the platform: window and drawing calls, locale text
// routines, bitmaps, property information and bookmark comparison go through these,
// and a memory stream whose buffer grows in steps its owner chooses.
#pragma once

#include "platform/core/streams.h"
#include "platform/core/variant.h"
#include "platform/vcl/graphics.h"
#include "platform/win/winuser.h"

class TDataSet;
class TBitmap;

class TMemoryStreamEh : public TMemoryStream {
  BRI_CLASS(TMemoryStreamEh, TMemoryStream)
 public:
  TMemoryStreamEh() = default;
  // Half the allocation granularity; must be a power of two.
  int HalfGrowthStep() const { return halfGrowthStep_; }
  void SetHalfGrowthStep(int v) { halfGrowthStep_ = v; }

 protected:
  void* Realloc(int64_t& NewCapacity) override;

 private:
  int halfGrowthStep_ = 4096;
};

// Bit Member of a 256-bit set (bit N of 32-bit word N div 32).
bool TestSetBit(int Member, const void* Set);
int CompareDataSetBookmarks(TDataSet* DataSet, const AnsiString& Bookmark1, const AnsiString& Bookmark2);
// The data set of a data source held in an object property; null on any failure.
TDataSet* PropertyDataSourceDataSet(TObject* Obj, const TPropInfo* PropInfo);

int PlatformDrawText(HDC DC, const char* Text, int Len, RECT* R, UINT Format);
int PlatformDrawTextEx(HDC DC, const char* Text, int Len, RECT* R, UINT Format, const DRAWTEXTPARAMS* Params);
BOOL PlatformExtTextOut(HDC DC, int X, int Y, UINT Options, const RECT* Clip, const char* Text, int Len);
UINT PlatformGetOutlineTextMetrics(HDC DC, UINT Size, OUTLINETEXTMETRICA* Buffer);
LRESULT PlatformSendMessage(HWND Wnd, UINT Msg, WPARAM WParam, const void* Ptr);
LRESULT PlatformSendTextMessage(HWND Wnd, UINT Msg, WPARAM WParam, const AnsiString& Text);
BOOL PlatformSystemParametersInfo(UINT Action, UINT Param, void* Ptr, UINT IniFlag);
BOOL PlatformInvalidateRect(HWND Wnd, const RECT* R, bool Erase);
BOOL PlatformValidateRect(HWND Wnd, const RECT* R);
int PlatformScrollWindowEx(HWND Wnd, int DX, int DY, const RECT* Scroll, const RECT* Clip, HRGN Update, UINT Flags);
BOOL PlatformScrollWindow(HWND Wnd, int DX, int DY, const RECT* Scroll, const RECT* Clip);
inline void AssignRect(const TRect& Source, TRect& Dest) { Dest = Source; }
inline void CopyRectTo(const TRect& Source, TRect& Dest) { Dest = Source; }
inline LPARAM PackedPointAsLParam(LPARAM v) { return v; }
inline LPARAM LParamAsPackedPoint(LPARAM v) { return v; }
inline WPARAM PointerAsWParam(WPARAM v) { return v; }
BOOL PlatformLPtoDP(HDC DC, POINT Points[2]);
HRGN PlatformCreatePolygonRgn(const POINT* Points, int Count, int FillMode);
void PlatformGetEditSelection(HWND Edit, DWORD* Start, DWORD* End);
AnsiString PlatformAnsiUpperCase(const AnsiString& S);
AnsiString PlatformAnsiLowerCase(const AnsiString& S);
int LocaleCompareStr(const AnsiString& A, const AnsiString& B);
int LocaleCompareText(const AnsiString& A, const AnsiString& B);
void PlatformLoadBitmapResource(TBitmap* Bitmap, HINSTANCE Module, const AnsiString& Name);
HBITMAP PlatformLoadBitmap(HINSTANCE Module, const char* NameOrId);
TTypeKind TypeInfoKind(const TPropInfo* Info);
void ResizeVariantArray(Variant& V, int HighBound);
inline void MakeEmptyRect(TRect& R) { R = TRect(); }
inline void NoOpObjectHook(TObject*) {}
