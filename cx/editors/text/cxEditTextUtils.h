// Text laid out and drawn in a rectangle the way the editors need it: word and
// character wrapping, hard breaks, tabs, horizontal alignment with justification,
// vertical alignment with distributed rows, an end ellipsis on the last visible row, a
// highlighted selection, a row limit, and a measuring mode. It works on a device
// context with its selected font, without the platform's DrawText.
#pragma once

#include "platform/gdi/gdi.h"
#include "platform/vcl/graphics.h"

#include <vector>

// The layout flags.
constexpr uint32_t cxtlAlignLeft = 0, cxtlAlignCenter = 1, cxtlAlignRight = 2,
                   cxtlJustify = 3,  // rows ending at a hard break and the last row stay unjustified
    cxtlJustifyAll = 4;              // every row stretched
constexpr uint32_t cxtlHorzMask = 0x7;
constexpr uint32_t cxtlAlignTop = 0, cxtlAlignVCenter = 0x10, cxtlAlignBottom = 0x20,
                   cxtlDistributeRows = 0x30;  // rows spread over the height
constexpr uint32_t cxtlVertMask = 0x30;
constexpr uint32_t cxtlNotLeftOfRect = 0x40;  // a row never starts left of the rectangle
constexpr uint32_t cxtlNotAboveRect = 0x80;   // the first row never starts above it
constexpr uint32_t cxtlWordBreak = 0x100;
constexpr uint32_t cxtlSingleLine = 0x200;  // line breaks are ordinary characters
constexpr uint32_t cxtlExpandTabs = 0x400;
constexpr uint32_t cxtlEndEllipsis = 0x800;  // "..." on the last visible row when it does not fit
constexpr uint32_t cxtlExternalLeading = 0x2000;
constexpr uint32_t cxtlWholeRows = 0x4000;  // a row cut at the bottom is not laid out
constexpr uint32_t cxtlNoClip = 0x8000;
constexpr uint32_t cxtlCharBreak = 0x20000;      // break inside a word that has no break opportunity
constexpr uint32_t cxtlCalcRect = 0x100000;      // measure instead of drawing
constexpr uint32_t cxtlCalcRowCount = 0x200000;  // answer the number of rows instead of the height

struct TextLayoutParams {
  int FontHeight = 0;
  int ExternalLeading = 0;
  int RowHeight = 0;  // the row step: font height and leading
  int EllipsisWidth = 0;
  char BreakChar = ' ';
  int HorzAlignment = cxtlAlignLeft;
  int VertAlignment = cxtlAlignTop;
  bool NotLeftOfRect = false;
  bool NotAboveRect = false;
  bool WordBreak = false;
  bool SingleLine = false;
  bool ExpandTabs = false;
  bool EndEllipsis = false;
  bool WholeRows = false;
  bool NoClip = false;
  bool CharBreak = false;
  bool CalcRect = false;
  bool CalcRowCount = false;
  int MaxCharWidth = 0;
};

struct TextRow {
  const char* Text = nullptr;  // inside the caller's text
  int Length = 0;              // bytes
  int Width = 0;
  int Height = 0;
  int BreakCount = 0;  // break characters and tabs, for justification
  int X = 0;
  int Y = 0;
  int StartOffset = 0;  // of the first character in the whole text
};
using TcxTextRows = std::vector<TextRow>;

TextLayoutParams MakeTextParams(HDC ADC, uint32_t AFlags);
TextLayoutParams MakeTextParamsForCanvas(TCanvas* ACanvas, uint32_t AFlags);

// Breaks AText into rows for the rectangle's width. False when a positive AMaxRowCount
// was reached with text left over; measuring and single-line layouts answer true.
bool LayoutTextRows(HDC ADC, const char* AText, int ATextLength, const TRect& R, int AMaxRowCount, int& ARowCount,
                    TcxTextRows& ARows, const TextLayoutParams& AParams);
bool LayoutTextRowsOnCanvas(TCanvas* ACanvas, const char* AText, int ATextLength, const TRect& R, int AMaxRowCount,
                            int& ARowCount, TcxTextRows& ARows, const TextLayoutParams& AParams);
void PlaceTextRows(HDC ADC, const TRect& R, const TextLayoutParams& AParams, int ARowCount, TcxTextRows& ARows);
void DrawTextRows(HDC ADC, const TRect& R, const TextLayoutParams& AParams, bool AForceEllipsis, TColor ASelTextColor,
                  TColor ASelBkColor, int ASelLength, int ASelStart, int ARowCount, TcxTextRows& ARows);
int MaxTextRowWidth(const TcxTextRows& ARows, int ACount);

// The whole operation: lays out and draws (or measures, with cxtlCalcRect, into R).
// Answers the text height, or the row count with cxtlCalcRowCount or a zero height.
int DrawTextInRect(HDC ADC, const AnsiString& AText, TRect& R, uint32_t AFlags, int ASelStart = 0, int ASelLength = 0,
                   TColor ASelBkColor = clHighlight, TColor ASelTextColor = clHighlightText, int AMaxRowCount = 0,
                   int ALeftIndent = 0, int ARightIndent = 0);
int DrawTextInRectOnCanvas(TCanvas* ACanvas, const AnsiString& AText, TRect& R, uint32_t AFlags, int ASelStart = 0,
                           int ASelLength = 0, TColor ASelBkColor = clHighlight, TColor ASelTextColor = clHighlightText,
                           int AMaxRowCount = 0, int ALeftIndent = 0, int ARightIndent = 0);
// Without a selection, in the canvas font's colour.
int DrawTextInRectDefaultColor(TCanvas* ACanvas, const AnsiString& AText, TRect& R, uint32_t AFlags,
                               int AMaxRowCount = 0, int ALeftIndent = 0, int ARightIndent = 0);

// "...", measured by the fonts it is drawn in.
extern const char* const cxEllipsisText;
