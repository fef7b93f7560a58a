// How every text and image of the data-aware grid reaches the canvas: a text in a cell
// (one line with alignment and layout, or word-wrapped with margins), shortening with
// "...", text turned by 90 degrees for vertical titles, images aligned and clipped, and
// the clip rectangle saved and restored around them.
#pragma once

#include "platform/core/owned.h"
#include "platform/vcl/controls.h"

class TCustomImageList;
class TField;

// The clip region as it was before PushClipRect.
struct TClipSaveRecEh {
  HRGN Region = nullptr;
  bool HadRegion = false;
};

void DrawTextInRect(TCanvas* Canvas, const TRect& R, bool FillRect, int DX, int DY, const AnsiString& Text,
                    TAlignment Alignment, TTextLayout Layout, bool MultiLine, bool EndEllipsis, int LeftMargin,
                    int RightMargin, bool RightToLeftReading);
AnsiString ShortenText(const AnsiString& Text, TCanvas* Canvas, int MaxWidth);
int DrawVerticalText(TCanvas* Canvas, const TRect& R, bool FillRect, int DX, int DY, const AnsiString& Text,
                     TAlignment Alignment, TTextLayout Layout, bool EndEllipsis, bool MeasureOnly);
HFONT MakeVerticalFont(TFont* Font);
void DrawImageInRect(TCustomImageList* Images, TBitmap* Bitmap, TCanvas* Canvas, const TRect& R, int ImageIndex,
                     int HorzOffset, TAlignment Alignment);
// The picture a graphic field holds; null when it is empty or holds no picture.
TOwned<TBitmap> BitmapOfField(TField* Field);
void PushClipRect(TCanvas* Canvas, const TRect& R, TClipSaveRecEh& Save);
void PopClipRect(TCanvas* Canvas, TClipSaveRecEh& Save);
void ExchangeInts(int& A, int& B);

// The shared off-screen bitmap for text on dithered colours, with its user count.
void AcquireTextBitmap();
void ReleaseTextBitmap();
TBitmap* TextBitmap();
int TextBitmapUsers();

// The platform's default face, used for fonts named "Default".
extern AnsiString DefFontName;
