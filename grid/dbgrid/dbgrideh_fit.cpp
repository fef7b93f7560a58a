// Column widths fitted to their content: the title, every record's display text and the
// footers, measured with the cached glyph advances of the painting layer (nothing is
// drawn); and the record position saved and restored around walks over all records.
#include "grid/base/memtable.h"
#include "grid/dbgrid/dbgrideh.h"
#include "grid/dbgrid/dbgridehunit.h"
#include "grid/dbgrid/griddatalink.h"
#include "platform/core/owned.h"
#include "platform/data/storedwidths.h"
#include "platform/gdi/gdi.h"
#include "platform/vcl/imglist.h"

TSize MeasureGridText(TCanvas* Canvas, const AnsiString& Text, const TRect& R, bool Wrap, int Margin, UINT Reading) {
  if (!Wrap) {
    // One line without control characters measures the same through the glyph advances.
    bool plain = true;
    for (char ch : Text)
      if (static_cast<unsigned char>(ch) < 0x20) {
        plain = false;
        break;
      }
    if (plain && !(Reading & DT_RTLREADING)) {
      SIZE sz{};
      if (!Text.empty()) GetTextExtentPoint32A(Canvas->Handle(), Text.data(), static_cast<int>(Text.size()), &sz);
      return TSize(sz.cx, Text.empty() ? 0 : sz.cy);
    }
  }
  TRect r(0, 0, Wrap ? std::max(1, R.Width() - Margin - 2) : 0, 0);
  const UINT flags = DT_CALCRECT | DT_NOPREFIX | Reading | (Wrap ? DT_WORDBREAK : DT_SINGLELINE);
  DrawTextA(Canvas->Handle(), Text.c_str(), static_cast<int>(Text.size()), &r, flags);
  return TSize(r.Width(), r.Height());
}

int TCustomDBGridEh::MeasureTitleWidth(TColumnEh* Column) {
  TColumnTitleEh* title = Column->Title();
  int m = 4;
  const int s = title->SortMarkerWidth();
  if (s > 2) m += s - 2;
  if (titleImages_ && title->ImageIndex() != -1) return m + titleImages_->Width();
  const int raw = Column->Index() + indicatorOffset_;
  TRect r = raw < FullColCount() ? CellRect(raw, 0) : TRect();
  // A column scrolled out of view has no cell; its own width stands for it.
  if (IsRectEmpty(r)) r = TRect(0, 0, Column->Width(), titleRowHeight_);
  r.Right -= m;
  AnsiString text = title->Caption();
  if (IsMultiTitleActive() && Column->Index() < static_cast<int>(leafColumns_.size())) {
    if (THeadTreeNode* leaf = leafColumns_[static_cast<size_t>(Column->Index())].Leaf) {
      text = leaf->Caption;
      r.Top = r.Bottom - leaf->Height + 1;
    }
  }
  bool wrap = IsMultiTitleActive() || titleHeight_ != 0 || titleLines_ != 0;
  Canvas()->Font()->Assign(title->Font());
  measureFontColumn_ = nullptr;
  const bool vertical = title->Orientation() == tohVertical;
  if (vertical) {
    wrap = false;
    r = TRect(r.Left, r.Top, r.Left + r.Height(), r.Top + r.Width());
  }
  const TSize sz = MeasureGridText(Canvas(), text, r, wrap, wrap ? 2 : 0, UseRightToLeftReading() ? DT_RTLREADING : 0);
  return vertical ? m + sz.cy : sz.cx + m;
}

int TCustomDBGridEh::DataMargin(TColumnEh* Column) {
  int m = 4;
  if (Column->AlwaysShowEditButton()) m += Column->EditButtonsWidth();
  if (IsFirstVisibleColumn(Column)) m += GetTreeIndent();
  TCustomImageList* images = Column->ImageList();
  if (Column->ShowImageAndText() && images) m += images->Width() + 4;
  return m;
}

// Nothing between the field's stored text and the cell can change it: no text event,
// format, key list or cell-parameter event, a plain string field (or a memo shown as
// text).
bool TCustomDBGridEh::ShowsStoredText(TColumnEh* Column) {
  TField* f = Column->Field();
  if (!f || f->FieldKind() != fkData || f->OnGetText || Column->OnGetCellParams || OnGetCellParams) return false;
  if (Column->HasKeyList() || !Column->DisplayFormat().empty() || Column->GetColumnType() != ckPlain) return false;
  if (f->ClassType() == TStringField::StaticClass()) return true;
  return drawMemoText_ && f->ClassType() == TMemoField::StaticClass() &&
         (f->DataType() == ftMemo || f->DataType() == ftOraClob);
}

// The widest stored text of the column's field over all records, read by position.
int TCustomDBGridEh::MeasureStoredTexts(TDataSet* DataSet, TColumnEh* Column, int Width) {
  TCanvas* c = Canvas();
  if (measureFontColumn_ != Column) c->Font()->Assign(Column->Font());
  measureFontColumn_ = Column;
  const int m = DataMargin(Column);
  const UINT reading = UseRightToLeftReading() ? DT_RTLREADING : 0;
  const HDC dc = c->Handle();
  // Single-line text measures as the sum of its advances (MeasureGridText's own shortcut).
  const TAnsiTextMeter meter(dc);
  const bool sums = meter.Valid() && !reading;
  // The same texts in the same font measure alike: the start-up's second fit, a fit
  // by the mouse after a search, find them measured.
  TField* f = Column->Field();
  const TStoredWidth key{DataSet, DataSet->StoreVersion(), f, meter.FontId(), meter.CharExtra(), reading, 0};
  auto same = [&](const TStoredWidth& w) {
    return w.DataSet == key.DataSet && w.Version == key.Version && w.Field == key.Field && w.Font == key.Font &&
           w.CharExtra == key.CharExtra && w.Reading == key.Reading;
  };
  if (sums)
    for (const TStoredWidth& w : storedWidths_)
      if (same(w)) return w.Width < 0 ? Width : std::max(Width, w.Width + m);
  int widest = -1;  // no record
  // Widths kept with the stored values: each value is measured once while it lasts.
  auto measure = [&](const char* text, size_t size) {
    const int w = meter.PlainWidth(text, static_cast<int>(size));
    return w >= 0 ? w : MeasureGridText(c, AnsiString(text, size), TRect(), false, 0, reading).cx;
  };
  // The meter's own advances, for measuring many texts side by side.
  struct TMeterAdvances final : TCharAdvances {
    const TAnsiTextMeter& Meter;
    explicit TMeterAdvances(const TAnsiTextMeter& m) : Meter(m) {}
    const int16_t* Advances() const override { return Meter.Advances(); }
    int Extra() const override { return Meter.CharExtra(); }
    void Learn(const uint64_t* Codes) override { Meter.Learn(Codes); }
  } advances(meter);
  const bool kept =
      sums && WidestStoredText(*DataSet, f, {meter.FontId(), meter.CharExtra()}, measure, widest, &advances);
  if (!kept)
    DataSet->VisitRecordValues(f, [&](const TDataSet::TStoredValue& v) {
      // The text as the field gives it: the stored text, "" for Null.
      AnsiString converted;
      const char* text = v.Text;
      size_t size = v.Size;
      if (!text) {
        if (!v.Value->IsNull() && !v.Value->IsEmpty()) converted = VarToStr(*v.Value);
        text = converted.data();
        size = converted.size();
      }
      const int w =
          sums ? measure(text, size) : MeasureGridText(c, AnsiString(text, size), TRect(), false, 0, reading).cx;
      widest = std::max(widest, w);
    });
  if (sums) {
    // Widths of records that are gone are of no more use.
    std::erase_if(storedWidths_, [&](const TStoredWidth& w) { return w.DataSet == DataSet && w.Field == f; });
    if (storedWidths_.size() >= 64) storedWidths_.clear();
    storedWidths_.push_back(key);
    storedWidths_.back().Width = widest;
  }
  return widest < 0 ? Width : std::max(Width, widest + m);
}

int TCustomDBGridEh::MeasureDataWidth(TColumnEh* Column) {
  const int m = DataMargin(Column);
  TCustomImageList* images = Column->ImageList();
  const TColumnKindEh kind = Column->GetColumnType();
  if (kind == ckImageList) return m + (images ? images->Width() : 0);
  if (kind == ckCheckBox) return m + CheckBoxGlyphSize();
  TCanvas* c = Canvas();
  TColCellParamsEh* p = cellParams_;
  Column->FillColCellParams(p);
  // The font is set once per column unless a handler may change it record by record.
  if (measureFontColumn_ != Column) c->Font()->Assign(Column->Font());
  measureFontColumn_ = OnGetCellParams || Column->OnGetCellParams ? nullptr : Column;
  p->Background = c->Brush()->Color();
  p->Font = c->Font();
  p->State = TGridDrawState();
  p->Alignment = Column->Alignment();
  p->Col = Column->Index() + indicatorOffset_;
  p->Row = 0;
  GetCellParams(Column, c->Font(), p->Background, p->State);
  Column->GetCellParams(false, p);
  return MeasureGridText(c, p->Text, TRect(), false, 0, UseRightToLeftReading() ? DT_RTLREADING : 0).cx + m;
}

int TCustomDBGridEh::MeasureFooterWidths(TColumnEh* Column, int Width) {
  TCanvas* c = Canvas();
  for (int i = 0; i < footerRowCount_; ++i) {
    TColumnFooterEh* footer = Column->FooterForRow(i);
    c->Font()->Assign(footer->Font());
    measureFontColumn_ = nullptr;
    TColor bg = footer->Color();
    TAlignment alignment = footer->Alignment();
    AnsiString text;
    GetFooterValue(i, Column, text);
    GetFooterParams(Column->Index(), i, Column, c->Font(), bg, alignment, TGridDrawState(), text);
    const bool wrap = footer->WordWrap() && multiLineRows_;
    const int raw = Column->Index() + indicatorOffset_;
    TRect r = raw < FullColCount() ? CellRect(raw, RowCount() + i) : TRect();
    if (IsRectEmpty(r)) r = TRect(0, 0, Column->Width(), defaultRowHeight_);
    Width = std::max(Width, 5 + MeasureGridText(c, text, r, wrap, 0, UseRightToLeftReading() ? DT_RTLREADING : 0).cx);
  }
  return Width;
}

void TCustomDBGridEh::OptimizeColumnsWidth(TColumnsEhList* ColumnsList) {
  const int n = ColumnsList->Count();
  if (n == 0) return;
  const bool borrowed = BorrowCanvasDC();
  TFontDataEh savedFont;
  SaveFontData(Canvas()->Font(), savedFont);
  auto restoreCanvas = Finally([&] {
    RestoreFontData(savedFont, Canvas()->Font());
    if (borrowed) ReturnCanvasDC();
  });
  std::vector<int> widths(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) widths[static_cast<size_t>(i)] = MeasureTitleWidth(ColumnsList->Items(i));
  if (!dataLink_->Active()) return;
  TDataSet* d = DataSource()->DataSet();
  // A tree's indent differs from record to record: those are walked.
  bool stored = d->CanReadRecords() && !MemTableShowsTree();
  for (int i = 0; i < n && stored; ++i) stored = ShowsStoredText(ColumnsList->Items(i));
  if (stored) {
    // The texts are the records' own: read in place, the current record never moves.
    for (int i = 0; i < n; ++i)
      widths[static_cast<size_t>(i)] = MeasureStoredTexts(d, ColumnsList->Items(i), widths[static_cast<size_t>(i)]);
  } else {
    d->DisableControls();
    auto enable = Finally([&] { d->EnableControls(); });
    SaveBookmark();
    auto restoreBookmark = Finally([&] { RestoreBookmark(); });
    d->First();
    int recNo = d->RecNo();
    const int count = d->RecordCount();
    while (!d->Eof()) {
      for (int i = 0; i < n; ++i) {
        int& w = widths[static_cast<size_t>(i)];
        w = std::max(w, MeasureDataWidth(ColumnsList->Items(i)));
      }
      d->Next();
      if (d->IsSequenced() && recNo >= count) break;
      recNo = d->RecNo();
    }
  }

  if (!autoFitColWidths_) BeginLayout();
  auto endLayout = Finally([&] {
    if (!autoFitColWidths_) EndLayout();
  });
  for (int i = 0; i < n; ++i) {
    TColumnEh* column = ColumnsList->Items(i);
    int& w = widths[static_cast<size_t>(i)];
    w = MeasureFooterWidths(column, w);
    column->SetWidth(w);
  }
}

void TCustomDBGridEh::OptimizeSelectedColumnsWidth(TColumnEh* Column) {
  auto list = MakeOwned<TColumnsEhList>();
  if (selection_->SelectionType() == gstColumns) {
    for (int i = 0; i < selection_->Columns()->Count(); ++i) list->Add(selection_->Columns()->Items(i));
  } else if (selection_->SelectionType() == gstAll) {
    for (int i = 0; i < columns_->Count(); ++i) list->Add(columns_->GetColumn(i));
  }
  if (Column && list->IndexOf(Column) < 0) list->Add(Column);
  OptimizeColumnsWidth(list.get());
}

// Saving goes through the middle buffered record, so that going back to it later lets
// the data link rebuild the same window of visible rows around it.
void TCustomDBGridEh::SaveBookmark() {
  TDataSet* ds = dataLink_->DataSet();
  if (!ds) return;
  if (memTable_) {
    savedBookmark_ = ds->Bookmark();
    savedBookmarkOffset_ = 0;
    return;
  }
  const int k = dataLink_->RecordCount();
  const int a = dataLink_->ActiveRecord();
  const int offset = a - (k - 1) / 2;
  MoveRecordBy(-offset);
  savedBookmark_ = ds->Bookmark();
  MoveRecordBy(offset);
  savedBookmarkOffset_ = offset;
}

void TCustomDBGridEh::RestoreBookmark() {
  TDataSet* ds = dataLink_->DataSet();
  if (!ds || savedBookmark_.empty()) return;
  ds->GotoBookmark(savedBookmark_);
  if (!memTable_) MoveRecordBy(savedBookmarkOffset_);
}
