/*
 * Decides the colours of data and fixed cells, wraps the settings of a grid's two scroll bars, and
 * supplies the small colour, font, text, field and cursor helpers the grid draws and edits with. A
 * style object keeps a list of the grids using it and a hidden window that refreshes the shared
 * display colour count, which in turn selects between blended and plain system colours. When a
 * style dies it detaches its grids before its list is freed. Scroll-bar setters store a value and
 * then make the grid recompute its extents or layout; an external bar can stand in for the
 * window's own by having its window procedure redirected here.
 */
#include "grid/dbgrid/dbgridehstyle.h"

#include "grid/base/gridlibplatform.h"
#include "grid/dbgrid/dbgrideh.h"
#include "grid/dbgrid/griddatalink.h"
#include "grid/services/gridcenter.h"
#include "platform/core/sysutils.h"
#include "platform/data/db.h"
#include "platform/gdi/gdi.h"
#include "platform/vcl/forms.h"
#include "platform/win/winuser.h"

#include <climits>
#include <cmath>

// The value of GetDeviceCaps(NUMCOLORS), which is -1 for displays deeper than 8 bits a pixel. It
// is shared by all styles and counts as true colour until the first style reads it.
int DisplayColorCount = -1;
TDBGridEhStyle* GlobalGridStyle = nullptr;

const char* const SGridOutOfColumns = "Grid requested to display more than 256 columns";
// Keep exactly one %s in any rewording, as the field name is formatted into it.
const char* const SFieldNameNotFound = "Field name '%s' not found";
const char* const SDeleteRecordQuestion = "Delete record?";
const char* const SDeleteMultipleRecordsQuestion = "Delete all selected records?";
const char* const SCellTypeAlgorithmError = "Algorithm error in TCustomDBGridEh.GetCellType";
const char* const SCannotLoadCursor = "Cannot load cursor resource";

namespace {

// The shift is 0 for red, 8 for green and 16 for blue. The unsigned cast keeps a TColor with its
// top bit set from shifting in sign bits.
int Channel(TColor c, int shift) { return (static_cast<uint32_t>(c) >> shift) & 0xFF; }

TColor RGBColor(int r, int g, int b) { return static_cast<TColor>(r | (g << 8) | (b << 16)); }

// Cuts the fraction off rather than rounding, so 254.9 becomes 254; a caller that wants rounding
// does it first, as PaleColor does.
int ClampByte(long double v) { return v < 0 ? 0 : (v > 255 ? 255 : static_cast<int>(v)); }

// Asks the screen for the closest colour it can show. ColorToRGB comes first because a system
// colour such as clHighlight is an index, not an RGB value.
TColor NearestColor(TColor c) {
  HDC dc = GetDC(nullptr);
  COLORREF n = GetNearestColor(dc, static_cast<COLORREF>(ColorToRGB(c)));
  ReleaseDC(nullptr, dc);
  return static_cast<TColor>(n);
}

bool TrueColor() { return DisplayColorCount == -1; }

}  // namespace

// ---------------------------------------------------------------------------------
// TDBGridEhStyle

TDBGridEhStyle::TDBGridEhStyle() : registeredGrids_(new TObjectList(false)) {
  // The window exists to receive WM_SYSCOLORCHANGE, which Windows sends to top-level windows. The
  // list above is made with false, so it never frees the grids in it.
  window_ = AllocateHWnd(TWndMethod(this, &TDBGridEhStyle::WndProc));
  ReadDisplayColorCount();
}

TDBGridEhStyle::~TDBGridEhStyle() {
  // The detaching work walks registeredGrids_, so it has to happen before the list is freed.
  BeforeDestructionOnce();
  FreeAndNil(registeredGrids_);
}

void TDBGridEhStyle::BeforeDestruction() {
  if (window_) {
    DeallocateHWnd(window_);
    window_ = nullptr;
  }
  // Cleared before the loop, so that a grid looking for the global style during SetStyle cannot
  // pick up the object being destroyed.
  if (GlobalGridStyle == this) GlobalGridStyle = nullptr;
  // Each grid falls back to the global style, which is none now when this was it.
  for (int i = registeredGrids_->Count() - 1; i >= 0; --i) {
    // SetStyle may take grids off the list itself, so the index is checked again against the
    // current count.
    if (i >= registeredGrids_->Count()) continue;
    auto* g = static_cast<TCustomDBGridEh*>(registeredGrids_->Items(i));
    g->SetStyle(nullptr);
    registeredGrids_->Remove(g);
  }
  TPersistent::BeforeDestruction();
}

void TDBGridEhStyle::AddGrid(TCustomDBGridEh* Grid) {
  // A grid is listed at most once, which lets RemoveGrid drop it with a single Remove.
  if (!HasGrid(Grid)) registeredGrids_->Add(Grid);
}

bool TDBGridEhStyle::HasGrid(TCustomDBGridEh* Grid) const { return registeredGrids_->IndexOf(Grid) >= 0; }

void TDBGridEhStyle::RemoveGrid(TCustomDBGridEh* Grid) { registeredGrids_->Remove(Grid); }

int TDBGridEhStyle::GridCount() const { return registeredGrids_->Count(); }

TColor TDBGridEhStyle::PaleColor(TColor Color, TColor GlassColor, bool Sharpen) {
  TColor c = ColorToRGB(Color), g = ColorToRGB(GlassColor);
  int out[3];
  for (int i = 0; i < 3; ++i) {
    // Each channel goes halfway to the glass colour, then 60 percent of the way to 225, and
    // sharpening pushes it a quarter of its distance further from 122. For 255 over glass 0:
    // 127.5, then 186, then 186 + 16 = 202.
    double cv = Channel(c, i * 8), gv = Channel(g, i * 8);
    double v = cv + (gv - cv) * 0.5;
    v = v + (225 - v) * 0.6;
    if (Sharpen) v = v - (122 - v) * 0.25;
    out[i] = ClampByte(std::nearbyint(v));
  }
  return RGBColor(out[0], out[1], out[2]);
}

// Returns true when the cell is painted as selected. Background may also change on a false return,
// for hot tracking, so the caller has to use it either way. ACol and ARow are grid coordinates,
// while DataCol counts data columns only.
bool TDBGridEhStyle::GetDataCellColors(TCustomDBGridEh* Grid, int ACol, int ARow, int DataCol, int /*DataRow*/,
                                       TGridDrawState& State, TColor& Background, TFont* AFont) {
  const TDBGridOptions opt = Grid->Options();
  const TDBGridEhOptions optEh = Grid->OptionsEh();
  const bool rowSelect = opt.Contains(dgRowSelect);
  const bool currentRow = ARow == Grid->Row();
  const bool currentCell = currentRow && (DataCol == Grid->GetCurrentColumnIndex() || rowSelect);
  const TGridCoord hot = Grid->HotCell();
  const bool hotRow = ARow == hot.Y;
  const bool hotCell = hotRow && ACol == hot.X;
  const bool focused = Grid->IsGridFocused();

  bool selected = false;
  // A cell inside an explicit selection counts as selected whatever the focus; the options tested
  // further down matter only for cells outside it.
  if (Grid->DataLink()->Active() && Grid->Selection()->SelectionType() != gstNon) {
    TDataSet* ds = Grid->DataLink()->DataSet();
    selected = ds && Grid->Selection()->DataCellSelected(DataCol, ds->Bookmark());
  }
  bool focusHighlight = false;
  if (!selected) {
    focusHighlight = focused && optEh.Contains(dghHighlightFocus);
    // Row highlighting extends the look of the current cell to the rest of its row, but only while
    // no explicit selection exists. State is a reference, so the caller sees the added gdSelected
    // too.
    if (optEh.Contains(dghRowHighlight) && currentRow && Grid->Selection()->SelectionType() == gstNon &&
        DataCol != Grid->GetCurrentColumnIndex() && (opt.Contains(dgAlwaysShowSelection) || focusHighlight)) {
      focusHighlight = true;
      State.Include(gdSelected);
    }
    // While the grid's updates are locked, the current cell is not shown as selected unless whole
    // rows are.
    selected = (State.Contains(gdSelected) || (currentRow && rowSelect)) &&
               (opt.Contains(dgAlwaysShowSelection) || focusHighlight) && (Grid->UpdateLock() == 0 || rowSelect);
  }
  auto hotMix = [&](TColor bg) {
    // MixColors takes its amount on a scale of 255, so 170.67 moves the colour about two thirds of
    // the way to the pale highlight.
    if (optEh.Contains(dghHotTrack) && hotRow && (hot.X == ACol || rowSelect))
      return MixColors(bg, PaleColor(bg, clHighlight, true), 170.0 + 2.0 / 3);
    return bg;
  };
  if (selected && focused) {
    // With dgRowSelect every cell of the current row is a current cell, so the whole row gets the
    // full highlight colour.
    if (currentCell) {
      Background = clHighlight;
      if (AFont) AFont->SetColor(clHighlightText);
      return true;
    }
    if (!softSelection_ || !TrueColor()) return true;
    Background = NearestColor(PaleColor(Background, clHighlight, true));
    if (optEh.Contains(dghHotTrack) && optEh.Contains(dghRowHighlight) && hotRow &&
        ((hotCell && Grid->Col() != ACol) || rowSelect))
      Background = MixColors(Background, clHighlight, 85.0 + 1.0 / 3);
    return true;
  }
  if (selected) {
    // Reached only without focus: the current cell turns to the shadow colour, and other selected
    // cells get a paler blend of their own background.
    if (currentRow && (Grid->Col() == ACol || rowSelect) && (opt.Contains(dgAlwaysShowSelection) || focusHighlight)) {
      Background = hotMix(clBtnShadow);
      if (AFont) AFont->SetColor(clHighlightText);
    } else if (TrueColor()) {
      Background = hotMix(NearestColor(PaleColor(Background, clBtnShadow, false)));
    } else {
      Background = clBtnFace;
    }
    return true;
  }
  // Hot tracking of unselected cells needs blending, so it is left out on palette displays. A
  // pointer left of the first data column does not light the row.
  if (TrueColor() && optEh.Contains(dghHotTrack) && hotRow && Grid->IsHotTrackCell(ACol, ARow) &&
      hot.X >= Grid->IndicatorOffset()) {
    const TColor passed = Background;
    if (optEh.Contains(dghRowHighlight) || rowSelect) {
      Background = NearestColor(PaleColor(Background, clHighlight, true));
      // The hot cell keeps the full pale colour, while the rest of the row goes two thirds back to
      // its own background. With dgRowSelect the hot cell is treated like the rest.
      if (!(hotCell && !rowSelect)) Background = MixColors(Background, passed, 170.0 + 2.0 / 3);
    } else if (hotCell) {
      Background = NearestColor(PaleColor(Background, clHighlight, true));
    }
  }
  return false;
}

bool TDBGridEhStyle::GetFixedCellColors(TCustomDBGridEh* Grid, int /*ACol*/, int /*ARow*/, TCellTypeEh CellType,
                                        TGridDrawState /*State*/, bool Highlighted, TColor& Background, TFont* AFont) {
  // Without highlighting, the colours passed in stay untouched and false tells the caller so.
  if (!Highlighted) return false;
  using T = TCellTypeEh;
  const bool data = CellType.ColPart == T::ColPartData;
  // The comparison relies on the order of the RowPart values: those before RowPartData take the
  // dark look. A footer joins them only when its colour equals the fixed colour.
  const bool dark = CellType.ColPart == T::ColPartIndicator || (data && CellType.RowPart < T::RowPartData) ||
                    (data && CellType.RowPart == T::RowPartFooter && Grid->FooterColor() == Grid->FixedColor());
  if (dark) {
    Background = RGBColor(64, 64, 64);
    if (AFont) AFont->SetColor(clWhite);
  } else if (Grid->IsGridFocused()) {
    if (softSelection_ && TrueColor()) {
      Background = PaleColor(Background, clHighlight, true);
    } else {
      Background = clHighlight;
      if (AFont) AFont->SetColor(clHighlightText);
    }
  } else {
    Background = TrueColor() ? PaleColor(Background, clBtnShadow, false) : clBtnFace;
  }
  return true;
}

void TDBGridEhStyle::WndProc(TMessage& Message) {
  if (Message.Msg == WM_SYSCOLORCHANGE) {
    try {
      ReadDisplayColorCount();
    } catch (Exception& E) {
      // The exception goes to the application's handler here, because it must not travel out
      // through the system's call of a window procedure.
      if (Application) Application->HandleException(this, &E);
    }
    return;
  }
  Message.Result = DefWindowProc(window_, Message.Msg, Message.WParam, Message.LParam);
}

void TDBGridEhStyle::ReadDisplayColorCount() {
  HDC dc = GetDC(nullptr);
  DisplayColorCount = GetDeviceCaps(dc, NUMCOLORS);
  ReleaseDC(nullptr, dc);
}

// ---------------------------------------------------------------------------------
// Scroll-bar settings

TDBGridEhScrollBar::TDBGridEhScrollBar(TCustomDBGridEh* AGrid, TScrollBarKind AKind) : grid_(AGrid), kind_(AKind) {}

void TDBGridEhScrollBar::BeforeDestruction() {
  // Gives an external bar its own window procedure back; otherwise its messages would still be
  // sent to this destroyed object.
  SetExtScrollBar(nullptr);
  TPersistent::BeforeDestruction();
}

TPersistent* TDBGridEhScrollBar::GetOwner() { return grid_; }

void TDBGridEhScrollBar::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TDBGridEhScrollBar*>(Source)) {
    SetVisible(s->Visible());
    SetTracking(s->Tracking());
    SetExtScrollBar(s->ExtScrollBar());
    return;
  }
  TPersistent::Assign(Source);
}

void TDBGridEhScrollBar::SetVisible(bool Value) {
  // A bool can express only two of the modes, so setting true replaces sbAlwaysShowEh by
  // sbAutoShowEh.
  SetVisibleMode(Value ? sbAutoShowEh : sbNeverShowEh);
  if (extScrollBar_) extScrollBar_->SetVisible(Visible());
}

void TDBGridEhScrollBar::SetVisibleMode(TScrollBarVisibleModeEh Value) {
  if (visibleMode_ == Value) return;
  visibleMode_ = Value;
  if (!grid_) return;
  if (kind_ == sbVertical) grid_->UpdateVertScrollBar();
  grid_->LayoutChanged();
}

void TDBGridEhScrollBar::SetSmoothStep(bool Value) {
  if (smoothStep_ == Value) return;
  smoothStep_ = Value;
  // Changed is where the horizontal and vertical classes differ: each recomputes the extent of its
  // own direction.
  Changed();
}

void TDBGridEhScrollBar::ForwardBarMessage(TMessage& Message) {
  // The bar's parent reflects scroll notifications back to it as CN_ messages. They are passed to
  // the grid as its own scroll messages, with the direction taken from kind_ and not from the
  // bar's orientation.
  if (grid_ && grid_->HandleAllocated() && (Message.Msg == CN_HSCROLL || Message.Msg == CN_VSCROLL))
    SendMessage(grid_->Handle(), kind_ == sbHorizontal ? WM_HSCROLL : WM_VSCROLL, Message.WParam, Message.LParam);
  // Calls WndProc directly; going through WindowProc would lead straight back into this method
  // without end.
  if (extScrollBar_) extScrollBar_->WndProc(Message);
}

void TDBGridEhScrollBar::SetExtScrollBar(TScrollBar* Value) {
  if (Value == extScrollBar_) return;
  const bool designing = grid_ && grid_->ComponentState().Contains(csDesigning);
  // A bar whose window procedure is already redirected is refused. The test precedes every change,
  // so a throw leaves the present bar attached.
  if (Value && !designing && Value->WindowProc != TWndMethod(static_cast<TControl*>(Value), &TControl::WndProc))
    throw Exception("Possible " + Value->Name() + " already attached to the other control.");
  if (extScrollBar_ && !designing)
    extScrollBar_->WindowProc = TWndMethod(static_cast<TControl*>(extScrollBar_), &TControl::WndProc);
  extScrollBar_ = Value;
  if (Value) {
    // Asks the bar to notify the grid when it is freed, since this settings object is not a
    // component and cannot receive that notice.
    if (grid_) Value->FreeNotification(grid_);
    if (!designing) Value->WindowProc = TWndMethod(this, &TDBGridEhScrollBar::ForwardBarMessage);
    Value->SetVisible(Visible());
  }
  if (grid_ && !grid_->ComponentState().Contains(csDestroying)) {
    if (grid_->HandleAllocated() && kind_ == sbVertical) grid_->UpdateVertScrollBar();
    if (grid_->HandleAllocated()) grid_->LayoutChanged();
  }
}

bool TDBGridEhScrollBar::IsShown() {
  if (extScrollBar_) return extScrollBar_->Visible();
  if (!Visible() || !grid_ || !grid_->HandleAllocated()) return false;
  // The style bits tell whether Windows shows the bar at this moment, which Visible, a mere
  // setting, does not.
  LONG style = GetWindowLongA(grid_->Handle(), GWL_STYLE);
  return (style & (kind_ == sbVertical ? WS_VSCROLL : WS_HSCROLL)) != 0;
}

bool TDBGridEhScrollBar::IsNeeded() {
  switch (visibleMode_) {
    case sbAlwaysShowEh: return true;
    case sbNeverShowEh: return false;
    default: break;
  }
  SCROLLINFO si{};
  // GetScrollInfo fails unless cbSize is filled in, and a failed read counts as no bar needed.
  si.cbSize = sizeof si;
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;
  if (!ReadScrollInfo(si)) return false;
  // The window's own rule, so that this answer and the bar shown agree at page = max - min.
  return ScrollRangeNeedsBar(si.nMin, si.nMax, si.nPage);
}

bool TDBGridEhScrollBar::ReadScrollInfo(SCROLLINFO& Info) {
  // An external bar is a control of its own, read by its handle with SB_CTL; the grid's built-in
  // bars are read from the grid's window.
  if (extScrollBar_) return GetScrollInfo(extScrollBar_->Handle(), SB_CTL, &Info);
  if (!grid_ || !grid_->HandleAllocated()) return false;
  return GetScrollInfo(grid_->Handle(), kind_ == sbVertical ? SB_VERT : SB_HORZ, &Info);
}

void TDBGridEhScrollBar::Publish(TPublisher<TDBGridEhScrollBar>& p) {
  p.Reference("ExtScrollBar", &TDBGridEhScrollBar::ExtScrollBar, &TDBGridEhScrollBar::SetExtScrollBar);
  p.Prop("Tracking", &TDBGridEhScrollBar::Tracking, &TDBGridEhScrollBar::SetTracking).Default(1);
  p.Prop("Visible", &TDBGridEhScrollBar::Visible, &TDBGridEhScrollBar::SetVisible).Default(1);
}

void THorzDBGridEhScrollBar::Changed() {
  if (!Grid()) return;
  Grid()->RecalcHorzExtent();
  Grid()->UpdateScrollBars();
}

void THorzDBGridEhScrollBar::Publish(TPublisher<THorzDBGridEhScrollBar>& p) {
  p.Prop("SmoothStep", &TDBGridEhScrollBar::SmoothStep, &TDBGridEhScrollBar::SetSmoothStep).Default(1);
}

void TVertDBGridEhScrollBar::Changed() {
  if (!Grid()) return;
  Grid()->RecalcVertExtent();
  Grid()->UpdateScrollBars();
  // Unlike the horizontal bar, a changed vertical step also needs a new layout, which is made only
  // once the window exists.
  if (Grid()->HandleAllocated()) Grid()->LayoutChanged();
}

void TVertDBGridEhScrollBar::Publish(TPublisher<TVertDBGridEhScrollBar>& p) {
  p.Prop("SmoothStep", &TDBGridEhScrollBar::SmoothStep, &TDBGridEhScrollBar::SetSmoothStep).Default(0);
  // Visible is not stored here because VisibleMode carries the full setting, including the
  // always-shown mode that a bool would lose.
  p.Prop("Visible", &TDBGridEhScrollBar::Visible, &TDBGridEhScrollBar::SetVisible).Stored(false);
  p.Prop("VisibleMode", &TDBGridEhScrollBar::VisibleMode, &TDBGridEhScrollBar::SetVisibleMode).Default(sbAutoShowEh);
}

// ---------------------------------------------------------------------------------
// Unit routines

void SaveFontData(TFont* Font, TFontDataEh& Data) {
  Data.Height = Font->Height();
  Data.Pitch = Font->Pitch();
  Data.Style = Font->Style();
  Data.Charset = Font->Charset();
  Data.Name = Font->Name();
  Data.Color = Font->Color();
}

void RestoreFontData(const TFontDataEh& Data, TFont* Font) {
  // Writes just the properties that differ, so a font that already matches is left alone.
  if (Font->Height() != Data.Height) Font->SetHeight(Data.Height);
  if (Font->Pitch() != Data.Pitch) Font->SetPitch(Data.Pitch);
  if (Font->Style() != Data.Style) Font->SetStyle(Data.Style);
  if (Font->Charset() != Data.Charset) Font->SetCharset(Data.Charset);
  if (Font->Name() != Data.Name) Font->SetName(Data.Name);
  if (Font->Color() != Data.Color) Font->SetColor(Data.Color);
}

void MapCanvasMirrored(TCanvas* Canvas, bool Mirror, int Width, int Height) {
  HDC dc = Canvas->Handle();
  // Window and viewport extents are ignored in the default mapping mode, so the mode is set first.
  SetMapMode(dc, MM_ANISOTROPIC);
  if (Mirror) {
    // With the origin at Width and a negative extent, x lands on Width - x: at width 100, 10 is
    // drawn at 90. A call with Mirror false brings back the one-to-one mapping.
    SetWindowOrgEx(dc, Width, 0, nullptr);
    SetWindowExtEx(dc, -Width, Height, nullptr);
  } else {
    SetWindowOrgEx(dc, 0, 0, nullptr);
    SetWindowExtEx(dc, Width, Height, nullptr);
  }
  SetViewportExtEx(dc, Width, Height, nullptr);
}

int FieldAsIntegerDef(TField* Field, int Default) {
  if (!Field) return Default;
  auto inRange = [](long double v) { return v >= INT_MIN && v <= INT_MAX; };
  switch (Field->DataType()) {
    case ftSmallint:
    case ftInteger:
    case ftWord: return Field->AsInteger();
    case ftLargeint: {
      // A null large integer takes the field's own integer value, whereas a null BCD below gives
      // Default.
      if (Field->IsNull()) return Field->AsInteger();
      int64_t v = Field->AsLargeInt();
      return v >= INT_MIN && v <= INT_MAX ? static_cast<int>(v) : Default;
    }
    case ftFloat:
    // The range is tested before the conversion, so 3000000000.0 yields Default instead of
    // overflowing an int.
    case ftCurrency: return inRange(Field->AsFloat()) ? Field->AsInteger() : Default;
    case ftBCD:
    case ftFMTBcd:
      if (Field->IsNull() || !inRange(Field->AsFloat())) return Default;
      return Field->AsInteger();
    default: return Default;
  }
}

bool AllFieldsModifiable(TList* List) {
  for (int i = 0; i < List->Count(); ++i)
    if (!static_cast<TField*>(List->Items(i))->CanModify()) return false;
  // An empty list gives true, so a caller that needs at least one field must check that itself.
  return true;
}

void FillGridRect(int Left, int Top, int Right, int Bottom, TGridRect& R) { R = TGridRect(Left, Top, Right, Bottom); }

TColor MixColors(TColor ColorA, TColor ColorB, double Amount) {
  TColor a = ColorToRGB(ColorA), b = ColorToRGB(ColorB);
  int out[3];
  for (int i = 0; i < 3; ++i) {
    double av = Channel(a, i * 8), bv = Channel(b, i * 8);
    // Amount runs from 0 for ColorA to 255 for ColorB, and the step is cut toward ColorA. From 0
    // to 200 with 170.67 the step is 133.86, so the channel becomes 133.
    out[i] = ClampByte(av + std::trunc((bv - av) / 255.0 * Amount));
  }
  return RGBColor(out[0], out[1], out[2]);
}

void RaiseDataGridError(const AnsiString& Message) { throw EInvalidGridOperationEh(Message); }

void DropPendingMessage(HWND Wnd, UINT Msg) {
  MSG m{};
  // PeekMessage hands out WM_QUIT whatever the filter says, so a quit taken by accident is posted
  // again or the program would not end. At most one message is dropped per call.
  if (PeekMessage(&m, Wnd, Msg, Msg, PM_REMOVE) && m.message == WM_QUIT) PostQuitMessage(static_cast<int>(m.wParam));
}

namespace {
int hourGlassLevel = 0;
TCursor savedCursor = 0;
}  // namespace

void PushHourGlassCursor() {
  // Only the outermost call saves the cursor; a nested one would save the hourglass itself and it
  // would then stay.
  if (hourGlassLevel++ == 0 && Screen) {
    savedCursor = Screen->Cursor();
    Screen->SetCursor(crHourGlassEh);
  }
}

void PopHourGlassCursor() {
  // A pop without a push is ignored, so the level cannot fall below zero.
  if (hourGlassLevel == 0) return;
  if (--hourGlassLevel == 0 && Screen) Screen->SetCursor(savedCursor);
}

void InvalidateGridRow(TCustomGridEh* Grid, int Row) {
  for (int c = 0; c < Grid->ColCount(); ++c) Grid->InvalidateCell(c, Row);
}

void TransposeRect(TRect& R) {
  // Both sizes are read before either edge moves. The top left corner stays, so 10 by 4 becomes 4
  // by 10.
  const int w = R.Width(), h = R.Height();
  R.Right = R.Left + h;
  R.Bottom = R.Top + w;
}

bool TextDoesNotFit(UINT Flags, TCanvas* Canvas, int HorzMargin, int VertMargin, const AnsiString& Text, const TRect& R,
                    bool WordWrap, int& Width, int& Height) {
  // The measuring width is kept at 1 or more, as a narrow cell could otherwise make it zero or
  // negative.
  RECT r{0, 0, std::max(1, R.Width() - 2 - HorzMargin), 0};
  UINT f = Flags | DT_CALCRECT | DT_NOPREFIX | (WordWrap ? DT_WORDBREAK : DT_SINGLELINE);
  PlatformDrawText(Canvas->Handle(), Text.c_str(), static_cast<int>(Text.size()), &r, f);
  Width = r.Right - r.Left;
  Height = r.Bottom - r.Top;
  // Height has one pixel of tolerance: a cell 17 high with a margin of 2 accepts text up to 16.
  // Width and Height return the measured size in either case.
  return Width > R.Width() - 2 - HorzMargin || Height > R.Height() - VertMargin + 1;
}

int TextWidthOf(TCanvas* Canvas, const AnsiString& Text) {
  RECT r{0, 0, 0, 0};
  // Without DT_SINGLELINE, line breaks in the text count, so the result is the width of the widest
  // line.
  PlatformDrawText(Canvas->Handle(), Text.c_str(), static_cast<int>(Text.size()), &r, DT_CALCRECT | DT_NOPREFIX);
  return r.Right - r.Left;
}

// Null before InitDBGridEhUnit has run and after the global style is destroyed.
TDBGridEhStyle* GetGlobalGridStyle() { return GlobalGridStyle; }
TDBGridEhCenter* GetGlobalGridCenter() { return GlobalGridCenter; }

AnsiString FormatFieldDisplay(TField* Field, const AnsiString& Format) {
  // With no format even a null field goes through DisplayText; with one, a null field gives an
  // empty string, as does a field that is neither numeric, date nor a matching aggregate.
  if (Format.empty()) return Field->DisplayText();
  if (Field->IsNull()) return AnsiString();
  if (Is<TNumericField>(Field)) return FormatFloat(Format, Field->AsFloat());
  if (Is<TDateTimeField>(Field)) return FormatDateTime(Format, Field->AsDateTime());
  if (auto* agg = dynamic_cast<TAggregateField*>(Field)) {
    switch (agg->ResultType()) {
      case ftFloat:
      case ftCurrency: return FormatFloat(Format, agg->Value().AsDouble());
      case ftDate:
      case ftTime:
      case ftDateTime: return FormatDateTime(Format, agg->Value().AsDouble());
      default: break;
    }
  }
  return AnsiString();
}

bool LookupValueFound(TField* Field) {
  // No lookup is made: the answer only says that the lookup data set is open and the field has a
  // value.
  return Field->LookupDataSet() && Field->LookupDataSet()->Active() && !Field->IsNull();
}

bool KeyValueListMatches(const AnsiString& ValueList, const AnsiString& Text) {
  if (ValueList.empty() && Text.empty()) return true;
  size_t start = 0;
  for (;;) {
    size_t end = ValueList.find(';', start);
    // Spaces are trimmed from the list's values but not from Text, and case is ignored. For "A; B"
    // and "b", the first pass compares "A", start moves to 2, and the trimmed "B" matches.
    AnsiString v = Trim(ValueList.substr(start, end == AnsiString::npos ? AnsiString::npos : end - start));
    if (end == AnsiString::npos) {
      // A list ending in ";" has an empty last value, which matches an empty text.
      if (start == ValueList.size()) return Text.empty();
      return AnsiCompareText(v, Text) == 0;
    }
    if (AnsiCompareText(v, Text) == 0) return true;
    start = end + 1;
  }
}
