// The grid unit's shared pieces: the process-wide grid style that decides highlight
// colours, the scroll-bar settings of a grid, and the small routines every part of the
// grid leans on (colour mixing, text measuring, font save and restore, mirrored canvas
// mapping, integer values of fields, the hourglass cursor, the grid error).
#pragma once

#include "grid/dbgrid/dbgridehtypes.h"
#include "platform/vcl/stdctrls.h"

class TDataSet;
class TField;
class TList;
class TDBGridEhCenter;

// The display's colour count as the device reports it; -1 for more than 256 colours.
extern int DisplayColorCount;

class TDBGridEhStyle : public TPersistent {
  BRI_CLASS(TDBGridEhStyle, TPersistent)
 public:
  TDBGridEhStyle();
  ~TDBGridEhStyle() override;
  void BeforeDestruction() override;

  void AddGrid(TCustomDBGridEh* Grid);
  bool HasGrid(TCustomDBGridEh* Grid) const;
  void RemoveGrid(TCustomDBGridEh* Grid);
  int GridCount() const;

  bool SoftSelection() const { return softSelection_; }
  bool ShowFocusFrame() const { return showFocusFrame_; }
  Byte FilterButtonFaceStyle() const { return filterButtonFaceStyle_; }
  HWND MessageWindow() const { return window_; }

  // ---- Cell colours of the grid's look, and the window that hears of display changes
  // The answer to the grid's selected-cell highlight: true when the cell is selected.
  virtual bool GetDataCellColors(TCustomDBGridEh* Grid, int ACol, int ARow, int DataCol, int DataRow,
                                 TGridDrawState& State, TColor& Background, TFont* AFont);
  // The answer for indicator, title, filter and footer cells.
  virtual bool GetFixedCellColors(TCustomDBGridEh* Grid, int ACol, int ARow, TCellTypeEh CellType, TGridDrawState State,
                                  bool Highlighted, TColor& Background, TFont* AFont);
  virtual void WndProc(TMessage& Message);
  virtual void ReadDisplayColorCount();

  static TColor PaleColor(TColor Color, TColor GlassColor, bool Sharpen);

 private:
  TObjectList* registeredGrids_;
  HWND window_ = nullptr;
  bool softSelection_ = true;
  bool showFocusFrame_ = true;
  Byte filterButtonFaceStyle_ = 0;
};

class TDBGridEhScrollBar : public TPersistent {
  BRI_CLASS(TDBGridEhScrollBar, TPersistent)
 public:
  TDBGridEhScrollBar(TCustomDBGridEh* AGrid, TScrollBarKind AKind);
  ~TDBGridEhScrollBar() override { BeforeDestructionOnce(); }
  void BeforeDestruction() override;
  void Assign(TPersistent* Source) override;
  TPersistent* GetOwner() override;

  TCustomDBGridEh* Grid() const { return grid_; }
  TScrollBarKind Kind() const { return kind_; }
  TScrollBar* ExtScrollBar() const { return extScrollBar_; }
  void SetExtScrollBar(TScrollBar* Value);
  bool Tracking() const { return tracking_; }
  void SetTracking(bool Value) { tracking_ = Value; }
  bool Visible() const { return visibleMode_ != sbNeverShowEh; }
  void SetVisible(bool Value);
  TScrollBarVisibleModeEh VisibleMode() const { return visibleMode_; }
  void SetVisibleMode(TScrollBarVisibleModeEh Value);
  bool SmoothStep() const { return smoothStep_; }
  void SetSmoothStep(bool Value);

  bool IsShown();
  bool IsNeeded();
  bool ReadScrollInfo(SCROLLINFO& Info);

  virtual void Changed() {}

  static void Publish(TPublisher<TDBGridEhScrollBar>& p);

 protected:
  bool smoothStep_ = false;

 private:
  void ForwardBarMessage(TMessage& Message);
  TCustomDBGridEh* grid_;
  TScrollBarKind kind_;
  TScrollBar* extScrollBar_ = nullptr;
  bool tracking_ = true;
  TScrollBarVisibleModeEh visibleMode_ = sbAutoShowEh;
};

class THorzDBGridEhScrollBar : public TDBGridEhScrollBar {
  BRI_CLASS(THorzDBGridEhScrollBar, TDBGridEhScrollBar)
 public:
  explicit THorzDBGridEhScrollBar(TCustomDBGridEh* AGrid) : TDBGridEhScrollBar(AGrid, sbHorizontal) {
    smoothStep_ = true;
  }
  void Changed() override;
  static void Publish(TPublisher<THorzDBGridEhScrollBar>& p);
};

class TVertDBGridEhScrollBar : public TDBGridEhScrollBar {
  BRI_CLASS(TVertDBGridEhScrollBar, TDBGridEhScrollBar)
 public:
  explicit TVertDBGridEhScrollBar(TCustomDBGridEh* AGrid) : TDBGridEhScrollBar(AGrid, sbVertical) {}
  void Changed() override;
  static void Publish(TPublisher<TVertDBGridEhScrollBar>& p);
};

// The state of a font that the grid saves before it borrows a canvas font.
struct TFontDataEh {
  int Height = 0;
  TFontPitch Pitch = fpDefault;
  TFontStyles Style;
  TFontCharset Charset = 0;
  AnsiString Name;
  TColor Color = 0;
};

void SaveFontData(TFont* Font, TFontDataEh& Data);
// Sets only what differs, so that unchanged properties fire no change.
void RestoreFontData(const TFontDataEh& Data, TFont* Font);
void MapCanvasMirrored(TCanvas* Canvas, bool Mirror, int Width, int Height);
int FieldAsIntegerDef(TField* Field, int Default);
bool AllFieldsModifiable(TList* List);
void FillGridRect(int Left, int Top, int Right, int Bottom, TGridRect& R);
inline int Max(int A, int B) { return A > B ? A : B; }
inline int Min(int A, int B) { return A < B ? A : B; }
inline int IfThenInt(bool Condition, int A, int B) { return Condition ? A : B; }
// Per RGB channel: a + Trunc((b - a) / 255 * Amount), clamped to 0..255.
TColor MixColors(TColor ColorA, TColor ColorB, double Amount);
[[noreturn]] void RaiseDataGridError(const AnsiString& Message);
// Removes one pending message of that number for the window; a WM_QUIT taken along is
// posted again.
void DropPendingMessage(HWND Wnd, UINT Msg);
void PushHourGlassCursor();
void PopHourGlassCursor();
void InvalidateGridRow(TCustomGridEh* Grid, int Row);
void TransposeRect(TRect& R);
bool TextDoesNotFit(UINT Flags, TCanvas* Canvas, int HorzMargin, int VertMargin, const AnsiString& Text, const TRect& R,
                    bool WordWrap, int& Width, int& Height);
int TextWidthOf(TCanvas* Canvas, const AnsiString& Text);
TDBGridEhStyle* GetGlobalGridStyle();
TDBGridEhCenter* GetGlobalGridCenter();
// Column value formatting.
AnsiString FormatFieldDisplay(TField* Field, const AnsiString& Format);
// A sum or average of a field as a footer shows it: with Format when given, else by the
// field's type and display format ("0" for a field that is not numeric).
AnsiString AggregateText(TField* Field, const AnsiString& Format, Currency Value);
bool LookupValueFound(TField* Field);
bool KeyValueListMatches(const AnsiString& ValueList, const AnsiString& Text);

extern TDBGridEhStyle* GlobalGridStyle;
constexpr TCursor crHourGlassEh = -11;

extern const char* const SGridOutOfColumns;               // "Grid requested to display more than 256 columns"
extern const char* const SFieldNameNotFound;              // "Field name '%s' not found"
extern const char* const SDeleteRecordQuestion;           // "Delete record?"
extern const char* const SDeleteMultipleRecordsQuestion;  // "Delete all selected records?"
extern const char* const SCellTypeAlgorithmError;         // "Algorithm error in TCustomDBGridEh.GetCellType"
extern const char* const SCannotLoadCursor;               // "Cannot load cursor resource"
