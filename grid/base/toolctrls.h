// Plain routines shared by the editors and the grids: tree-node elements with dotted
// connectors, images centred in a rectangle, colour blending and gradients, the theme
// test, click tests, the keyboard shift state, variant equality and comparison with Null,
// and field-name lists of data sets.
#pragma once

#include "grid/base/memtable.h"
#include "platform/core/variant.h"
#include "platform/vcl/controls.h"

#include <vector>

class TCanvas;
class TCustomImageList;
class TDataSet;
class TField;
class TList;
enum TFieldType : int;

using TFieldsArrEh = std::vector<TField*>;

BRI_ENUM(TSortOrderEh, soAscEh, soDescEh)
using TCloseUpEventEh = TEvent<void(TObject* Sender, bool Accept)>;
using TNotInListEventEh = TEvent<void(TObject* Sender, AnsiString NewText, bool& RecheckInList)>;
using TUpdateDataEventEh = TEvent<void(TObject* Sender, bool& Handled)>;

// Tree elements 0-3 are an expanded node, 4-7 a collapsed one, with connectors by kind
// mod 4 (0 up, down and right; 1 up and right; 2 down and right; 3 none); 8-11 are
// connectors alone (8 vertical and right, 9 top to centre and right, 10 centre down and
// right, 11 vertical only).
constexpr int TreeElementCount = 12;

bool ThemesActive();
TShiftState KeyboardShiftState();
bool IsNumericFieldType(TFieldType FieldType);
bool WithinDoubleClick(TPoint OldPt, TPoint NewPt, DWORD ElapsedMs);
bool PendingClickInsideControl(TControl* Ctl);
bool TakePendingClickOnControl(TControl* Ctl);
TColor BlendColors(TColor Color1, TColor Color2, int Percent);
void DrawGradientSegments(TCanvas* Canvas, TPoint Origin, const std::vector<std::pair<TPoint, TPoint>>& Segments,
                          TColor ColorA, TColor ColorB);
void PaintVerticalGradient(TCanvas* Canvas, const TRect& R, TColor TopColor, TColor BottomColor);
COLORREF ImageListColor(TColor Color);
void PaintImageInRect(HDC DC, const TRect& R, TCustomImageList* Images, bool Selected, int ImageIndex);
void DrawTreeNodeElement(TCanvas* Canvas, const TRect& R, int Kind, bool DotParity, double ScaleX, double ScaleY,
                         bool ShiftedBox);
void DrawDottedLine(TCanvas* Canvas, TPoint Start, int Length, bool Parity, bool Horizontal);
bool VariantValuesEqual(const Variant& V1, const Variant& V2);
TVariantRelationship CompareVariantValues(const Variant& V1, const Variant& V2);
void CollectFieldsByNames(TList* List, TDataSet* DataSet, TComponent* Component, const AnsiString& FieldNames);
void DataSetFieldsToArray(TDataSet* DataSet, TComponent* Component, const AnsiString& FieldNames, TFieldsArrEh& Fields);
void WriteFieldValuesFromVariant(TDataSet* DataSet, const AnsiString& FieldNames, const Variant& Value);

extern const char* const SFieldNotFoundEh;  // "Field '%s' not found"
