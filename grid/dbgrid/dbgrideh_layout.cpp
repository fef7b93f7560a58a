// The grid's layout from its columns and fields: default columns, fixed and frozen
// columns, row and title heights, scroll-bar style, column widths with auto-fit, line
// colours; the reactions to the data link opening and closing, and form scaling.
#include "grid/base/memtable.h"
#include "grid/dbgrid/dbgrideh.h"
#include "grid/dbgrid/dbgridehtext.h"
#include "grid/dbgrid/griddatalink.h"
#include "platform/core/owned.h"
#include "platform/core/sysutils.h"
#include "platform/gdi/gdi.h"
#include "platform/win/winuser.h"

#include <cmath>

namespace {

// Row heights need both values: whole lines are rounded by the height the canvas reports, while a
// row set in lines is multiplied out from the GDI metrics.
struct TMetricsEh {
  int TextHeight = 0;
  TEXTMETRICA Tm{};
};

// Leaves Font assigned to the canvas, so a caller has to save and restore the canvas font itself,
// as InternalLayout does. The canvas needs a device context by then.
TMetricsEh MeasureFont(TCanvas* Canvas, TFont* Font) {
  TMetricsEh m;
  Canvas->Font()->Assign(Font);
  m.TextHeight = Canvas->TextHeight("Wg");
  GetTextMetricsA(Canvas->Handle(), &m.Tm);
  return m;
}

}  // namespace

// Either option gives the same single indicator column at raw column 0. InternalLayout turns the
// answer into indicatorOffset_, 0 or 1, which converts between raw and data columns.
bool TCustomDBGridEh::HasIndicator() { return options_.Contains(dgIndicator) || optionsEh_.Contains(dghShowRecNo); }

// An active row panel takes the place of the multi-title header: the title row is then as high as
// the panel.
bool TCustomDBGridEh::IsMultiTitleActive() { return useMultiTitle_ && !rowPanel_->Active(); }

int TCustomDBGridEh::TitleRowCount() { return options_.Contains(dgTitles) ? 1 : 0; }

// A filter shown inside the titles takes no row of its own, so only the one under the titles
// counts.
int TCustomDBGridEh::FilterRowCount() {
  return stFilter_ && stFilter_->Visible() && stFilter_->Location() == stflUnderTitleFilterEh ? 1 : 0;
}

// The grid row of the first data row: 0 without titles and filter row, 2 with both. A cell's Y
// less this offset is the row within the data, which is how the mouse code uses it.
Byte TCustomDBGridEh::GetTopDataOffset() { return static_cast<Byte>(TitleRowCount() + FilterRowCount()); }

// Appends in the data set's field order and does not clear List first. Without a data source or
// data set, List stays as it was.
void TCustomDBGridEh::CollectDataSetFields(std::vector<TField*>& List) {
  TDataSet* ds = dataLink_->DataSource() ? dataLink_->DataSet() : nullptr;
  if (!ds) return;
  for (int i = 0; i < ds->FieldCount(); ++i) List.push_back(ds->Fields()->Fields(i));
}

// Runs on both opening and closing. The detail panel and the editor are put away before the
// selection, the totals and the grouping hear of the change, and the columns are laid out only
// after that.
void TCustomDBGridEh::LinkActive(bool Value) {
  if (!Value && rowDetailPanel_->Visible()) rowDetailPanel_->SetVisible(false);
  AcquireMemTable();
  if (!Value) HideEditor();
  selection_->LinkActiveChanged(Value);
  selectionAnchor_.clear();
  sumList_->AttachDataSet(DataSource() ? DataSource()->DataSet() : nullptr);
  if (memTable_) {
    if (GroupingActive()) {
      SortMarkingChanged();
      UpdateGroupIndent();
      MemTableRecordChanged(-1, 4, -1);
    }
    UpdateRowCount();
  }
  // Everything below works on columns, layout and window, which a grid being destroyed no longer
  // needs.
  if (IsDestroying()) return;
  // A local sort is the data set's order of the records it read, and the data set opens
  // again in its statement's order: the titles give their markers up with it, as columns
  // made from the fields go with them.
  if (!Value && sortLocal_)
    for (int i = 0; i < columns_->Count(); ++i) columns_->GetColumn(i)->Title()->SetSortMarker(smNoneEh);
  LayoutChanged();
  if (Value && ShouldAlwaysShowEditor()) ShowEditor();
  // A data set closed to be opened again, as a new search does, keeps its bar meanwhile:
  // hidden and shown again, it would change the client's size twice and have the window
  // painted whole.
  if (!Value && HandleAllocated()) vertBarDeferred_ = true;
  else UpdateVertScrollBar();
  AcquireMemTable();
  columns_->ForgetFieldCache();
}

TGridLineColorsEh* TCustomDBGridEh::CreateGridLineColors() { return new TDBGridLineColorsEh(this); }

// Scales by M / D: with 120 and 96 a width of 80 becomes 100. When M equals D the fonts and widths
// stay as they are, but the base class is still called.
void TCustomDBGridEh::ChangeScale(int M, int D) {
  if (M != D) {
    // The platform scales forms only on request, fonts included, so loading scales too.
    if (!ParentFont()) {
      titleFont_->SetSize(MulDiv(Font()->Size(), M, D));
      footerFont_->SetSize(MulDiv(footerFont_->Size(), M, D));
    }
    columns_->BeginUpdate();
    // The guard belongs to the inner block, so the columns' update ends before the base class
    // scales the rest.
    auto done = Finally([&] { columns_->EndUpdate(); });
    // The variable a is the scaled right edge of the previous column, while sum adds up the widths
    // before scaling.
    int a = 0, sum = 0;
    for (int i = 0; i < columns_->Count(); ++i) {
      TColumnEh* c = columns_->GetColumn(i);
      if (c->IsFontAssigned()) c->Font()->SetSize(MulDiv(c->Font()->Size(), M, D));
      if (c->Title()->IsFontAssigned()) c->Title()->Font()->SetSize(MulDiv(c->Title()->Font()->Size(), M, D));
      if (c->Footer()->IsFontAssigned()) c->Footer()->Font()->SetSize(MulDiv(c->Footer()->Font()->Size(), M, D));
      for (int k = 0; k < c->Footers()->Count(); ++k) {
        TColumnFooterEh* f = c->Footers()->Items(k);
        if (f->IsFontAssigned()) f->Font()->SetSize(MulDiv(f->Font()->Size(), M, D));
      }
      // Widths are scaled as running sums so that rounding does not add up.
      sum += c->Width();
      // Three columns of 33 scaled by 5/4 end at 41, 83 and 124, so they become 41, 42 and 41
      // wide. Scaled one by one they would be 41 each and come out a pixel short.
      const int b = MulDiv(sum, M, D);
      c->SetWidth(b - a);
      a = b;
    }
  }
  TCustomGridEh::ChangeScale(M, D);
}

// Copies the columns' widths to the raw grid columns. InternalLayout calls it twice: before
// fitting, which reads the indicator's width from the grid, and after it, to take over the fitted
// widths.
void TCustomDBGridEh::ApplyColumnWidths() {
  UpdateGroupIndent();
  const bool colLines = options_.Contains(dgColLines);
  // In row panel mode the first data column carries the whole panel and the other raw columns are
  // collapsed. With column lines a collapsed column is -1 wide, to offset the pixel of its line.
  if (rowPanel_->Active()) {
    if (indicatorOffset_ < FullColCount()) SetColWidths(indicatorOffset_, rowPanelWidth_);
    for (int c = indicatorOffset_ + 1; c < FullColCount(); ++c) SetColWidths(c, colLines ? -1 : 0);
  } else {
    for (int i = 0; i < columns_->Count(); ++i) {
      const int raw = i + indicatorOffset_;
      // The grid may have fewer raw columns than the indicator and the columns together need;
      // writing stops at the last one that exists.
      if (raw >= FullColCount()) break;
      TColumnEh* c = columns_->GetColumn(i);
      SetTabStops(raw, c->CanTabInto());
      int w = c->Visible() ? c->Width() : (colLines ? -1 : 0);
      w = AddGroupIndent(c, w);
      if (ColWidths(raw) != w) SetColWidths(raw, w);
    }
  }
  if (HasIndicator() && HandleAllocated() && FullColCount() > 0) SetColWidths(0, CalcIndicatorWidth());
  // Searched from the right; collapsed columns of 0 or -1 are passed over. If no column has a
  // width, lastVisibleColumn_ keeps its former value.
  for (int c = FullColCount() - 1; c >= 0; --c)
    if (ColWidths(c) > 0) {
      lastVisibleColumn_ = c;
      break;
    }
}

// The order matters: columns are matched to fields first, then counted into fixed and scrolling
// ones, then rows are measured, and only then are widths fitted. Multi-title heights come after
// the fit, because captions wrap at the final widths.
void TCustomDBGridEh::InternalLayout() {
  if (IsLoading() || IsDestroying()) return;
  ++layoutCount_;
  rowHeightsUpdatePending_ = false;
  // This run does the work of a layout still waiting in the message queue, so that message is
  // taken out.
  if (HandleAllocated()) DropPendingMessage(Handle(), WM_DEFERRED_LAYOUT_EH);
  BeginUpdateLock();
  // Fonts are measured below, which needs a device context; it is given back only if this call
  // borrowed it.
  const bool borrowed = BorrowCanvasDC();
  TFontDataEh savedFont;
  SaveFontData(Canvas()->Font(), savedFont);
  // Undoes the setup in reverse on every way out: the font is restored while the context is still
  // there, and the update lock goes last.
  auto done = Finally([&] {
    RestoreFontData(savedFont, Canvas()->Font());
    if (borrowed) ReturnCanvasDC();
    EndUpdateLock();
  });
  // Stored columns and columns built from fields do not mix.
  bool seenDefault = false, mixed = false;
  for (int i = 0; i < columns_->Count() && !mixed; ++i) {
    if (!columns_->GetColumn(i)->StoredColumn) seenDefault = true;
    else if (seenDefault) mixed = true;
  }
  if (mixed)
    for (int i = columns_->Count() - 1; i >= 0; --i)
      if (!columns_->GetColumn(i)->StoredColumn) columns_->GetColumn(i)->Free();

  indicatorOffset_ = HasIndicator() ? 1 : 0;
  dataLink_->ResetFieldMap();
  if (dataLink_->Active()) MapColumnsToFields();

  // For customized columns this block clears only the field reference; their number stays.
  // Otherwise the columns are made to match the mapped fields, one for each field and in the same
  // order.
  if (columns_->IsCustomized()) {
    for (int i = 0; i < columns_->Count(); ++i) columns_->GetColumn(i)->SetField(nullptr);
  } else {
    if (!dataLink_->Active() && dataLink_->UsesDefaultFields()) {
      columns_->Clear();
    } else {
      // Goes backwards because freeing a column moves the ones after it. A column without a field
      // counts as unmapped and is freed too.
      for (int i = columns_->Count() - 1; i >= 0; --i) {
        TColumnEh* c = columns_->GetColumn(i);
        TField* f = c->Field();
        bool mapped = false;
        for (int k = 0; k < dataLink_->MappedCount() && f && !mapped; ++k) mapped = dataLink_->MappedField(k) == f;
        if (!mapped) c->Free();
      }
    }
    int n = dataLink_->MappedCount();
    // A grid with neither mapped fields nor columns still gets one column.
    if (n == 0 && columns_->Count() == 0) n = 1;
    for (int i = 0; i < n; ++i) {
      TField* f = dataLink_->MappedField(i);
      TColumnEh* taken = nullptr;
      if (f) {
        // Columns before i are already in place, so the search starts at i. With fields A, B, C
        // and columns C, A: A is found and moved to 0, B is added and moved to 1, and C is then
        // found at 2.
        for (int j = i; j < columns_->Count() && !taken; ++j)
          if (columns_->GetColumn(j)->Field() == f) taken = columns_->GetColumn(j);
        if (!taken) {
          taken = columns_->AddDefaultColumn();
          taken->SetField(f);
        }
      } else {
        taken = columns_->AddDefaultColumn();
      }
      taken->SetIndex(i);
    }
  }

  if (HandleAllocated()) {
    // The panel places the columns (also outside row panel mode, so that the places are
    // there when it is switched on), and in row panel mode their order follows it.
    UpdateGroupIndent();
    columns_->LayoutRowPanel();
    SortColumnsByPanelPosition();
  }

  visibleColumns_->Clear();
  for (int i = 0; i < columns_->Count(); ++i)
    if (columns_->GetColumn(i)->Visible()) visibleColumns_->Add(columns_->GetColumn(i));
  // Counts the hidden columns among the frozen ones, each of which pushes the limit one further.
  // With two frozen and the second of four columns hidden, the scan covers three columns and
  // hidden is 1. The count is used only while there is no active data and the columns are not
  // customized.
  int hidden = 0, scan = 0;
  for (; scan < columns_->Count() && scan < frozenCols_ + hidden; ++scan)
    if (!columns_->GetColumn(scan)->Visible()) ++hidden;
  for (; scan < columns_->Count() && !columns_->GetColumn(scan)->Visible(); ++scan) ++hidden;
  const int vis = visibleColumns_->Count();
  // With no visible column at all, one hidden column fewer is counted as fixed.
  if (vis == 0) --hidden;

  // At least one visible column must stay free to scroll. With an indicator, two frozen of five
  // visible columns give 3 fixed; two frozen of only two give 2.
  int fixed = frozenCols_ < vis ? indicatorOffset_ + frozenCols_ : indicatorOffset_ + vis - 1;
  fixed = std::max(fixed, 0);
  int newCount, newFixed, newFrozen, newContra;
  if (dataLink_->Active() || columns_->IsCustomized()) {
    // Contra columns come out of what the fixed ones leave, and they are taken off the ordinary
    // column count below.
    newContra = std::max(0, std::min(contraColCountProp_, vis - fixed));
    newCount = columns_->Count() + indicatorOffset_ - newContra;
    newFixed = fixed;
  } else {
    newContra = 0;
    newCount = columns_->Count() + indicatorOffset_;
    newFixed = indicatorOffset_ + std::max(hidden, 0);
  }
  newCount = std::max(newCount, 1);
  // One column always stays unfixed: a grid of a single column has no fixed ones.
  newFixed = std::min(newFixed, newCount - 1);
  newFrozen = dataLink_->Active() || columns_->IsCustomized() ? newFixed - indicatorOffset_ : 0;
  // The old fixed count is lowered before the column count shrinks, so that at no moment are there
  // as many fixed columns as columns. The final fixed count is set once the new column count
  // stands.
  if (FixedCols() >= newCount) SetFixedCols(newCount - 1);
  SetContraColCount(newContra);
  SetColCount(newCount);
  SetFixedCols(newFixed);
  SetFrozenColCount(std::max(newFrozen, 0));

  // Row heights from the fonts.
  const int extra = (Flat() ? 1 : 3) + (options_.Contains(dgRowLines) ? GridLineWidth() : 0);
  const TMetricsEh fm = MeasureFont(Canvas(), Font());
  const int th = fm.TextHeight;
  // With either value set, rowHeight_ is a number of pixels added to rowLines_ lines of text: 4
  // pixels and 2 lines of 13 without external leading make 30.
  if (rowHeight_ > 0 || rowLines_ > 0)
    defaultRowHeight_ = rowHeight_ + (fm.Tm.tmExternalLeading + fm.Tm.tmHeight) * rowLines_;
  else defaultRowHeight_ = th + extra;
  if (optionsEh_.Contains(dghFitRowHeightToText) && th > 0) {
    const int h = defaultRowHeight_ - extra;
    const int q = h / th, r = h % th;
    // Rounds to whole text lines, with at least one. With lines of 13 and 4 extra pixels, a height
    // of 45 leaves 3 lines and 2 over and becomes 43; a height of 50 leaves 7 over, more than half
    // a line, and becomes 56.
    defaultRowHeight_ = r <= th / 2 && q != 0 ? extra + q * th : extra + (q + 1) * th;
    // The rounded result is written back as lines and extra pixels, so the next layout starts from
    // it.
    rowLines_ = (defaultRowHeight_ - extra) / th;
    rowHeight_ = extra;
  }
  if (rowPanel_->Active() && rowPanelHeight_ > 0) {
    // A record is as high as its panel.
    defaultRowHeight_ = rowPanelHeight_;
    rowHeightsUpdatePending_ = true;
  }
  // A button 16 wide gets its own proportions only in rows higher than 24; in lower rows it fills
  // the row.
  if (defaultRowHeight_ > static_cast<int>(std::nearbyint(editButtonWidth_ * 3.0 / 2)))
    editButtonHeight_ = ButtonHeightFromWidth(editButtonWidth_, Flat());
  else editButtonHeight_ = defaultRowHeight_;
  multiLineRows_ =
      fm.Tm.tmHeight + fm.Tm.tmExternalLeading + fm.Tm.tmInternalLeading + TitleTextMargin() < defaultRowHeight_;
  // The tallest title font decides, hidden columns included. An explicit title height or the row
  // panel replaces this value further down.
  if (options_.Contains(dgTitles) && !IsMultiTitleActive()) {
    int h = 0;
    for (int i = 0; i < columns_->Count(); ++i)
      h = std::max(h, MeasureFont(Canvas(), columns_->GetColumn(i)->Title()->Font()).TextHeight + TitleTextMargin());
    if (columns_->Count() == 0) h = MeasureFont(Canvas(), titleFont_).TextHeight + TitleTextMargin();
    titleRowHeight_ = h;
  }

  // The vertical bar of buffered records is the window's own, driven by the grid; only
  // a table scrolled by pixels leaves it to the base grid.
  const bool horz = (!autoFitColWidths_ || ComponentState().Contains(csDesigning)) && horzScrollBar_->Visible() &&
                    !horzScrollBar_->ExtScrollBar();
  const bool vert = vertScrollBar_->Visible() && vertScrollBar_->VisibleMode() != sbNeverShowEh &&
                    MemTableRowScrolling() && vertScrollBar_->SmoothStep();
  // Auto-fit does without the horizontal bar, except while designing.
  const TScrollStyle style = horz ? (vert ? ssBoth : ssHorizontal) : (vert ? ssVertical : ssNone);
  if (style != ScrollBars()) {
    SetScrollBars(style);
    if (HandleAllocated()) UpdateVertScrollBar();
  }

  ApplyColumnWidths();

  if (autoFitColWidths_ && !ComponentState().Contains(csDesigning) && HandleAllocated() && rowPanel_->Active()) {
    // The vertical bar changes the client width, so it is settled before that width is shared out.
    UpdateVertScrollBar();
    // The panel's columns share the client width in proportion.
    const int w = ClientWidth() - (HasIndicator() ? ColWidths(0) : 0) - (options_.Contains(dgColLines) ? 1 : 0);
    columns_->ScaleRowPanelWidths(rowPanelWidth_ + GridLineWidth(), w);
  } else if (autoFitColWidths_ && !ComponentState().Contains(csDesigning) && HandleAllocated() && vis > 0) {
    UpdateVertScrollBar();
    // Marks columns that did not accept the width they were offered. Each pass shares out what the
    // others leave, and a further pass runs only if one more was marked, so vis passes are enough.
    std::vector<bool> fitFixed(static_cast<size_t>(vis), false);
    int avail = 0, assigned = 0;
    for (int pass = 0; pass < vis; ++pass) {
      int fixedSum = 0, autoSum = 0;
      for (int k = 0; k < vis; ++k) {
        TColumnEh* c = visibleColumns_->Items(k);
        if (!c->AutoFitColWidth() || fitFixed[static_cast<size_t>(k)]) fixedSum += c->Width();
        else autoSum += c->AutoFitBaseWidth;
      }
      // A client narrower than minAutoFitWidth_ is treated as that wide, so the columns do not
      // shrink further with the window.
      avail = std::max(0, std::max(ClientWidth(), minAutoFitWidth_) - fixedSum);
      if (HasIndicator()) avail -= ColWidths(0);
      if (options_.Contains(dgColLines)) avail -= vis;
      if (HasIndicator() && options_.Contains(dgColLines)) avail -= 1;
      avail -= groupIndent_;
      bool changed = false;
      assigned = 0;
      for (int k = 0; k < vis; ++k) {
        TColumnEh* c = visibleColumns_->Items(k);
        if (!c->AutoFitColWidth() || fitFixed[static_cast<size_t>(k)]) continue;
        // Three equal columns share 300 as 100 each. If one accepts only 60, it is marked, and the
        // next pass gives the other two 120 each. Shares follow AutoFitBaseWidth, not the current
        // width, so earlier fits do not distort them.
        const int w = autoSum ? MulDiv(c->AutoFitBaseWidth, avail, autoSum) : 0;
        c->SetWidth(w);
        if (c->Width() != w) {
          fitFixed[static_cast<size_t>(k)] = true;
          changed = true;
        }
        assigned += c->Width();
      }
      if (!changed) break;
    }
    // Gives the rounding remainder to the last column that is still flexible: 100 over three equal
    // columns gives 33 each, and the last becomes 34.
    if (assigned != avail)
      for (int k = vis - 1; k >= 0; --k) {
        TColumnEh* c = visibleColumns_->Items(k);
        if (!c->AutoFitColWidth() || fitFixed[static_cast<size_t>(k)]) continue;
        c->SetWidth(std::max(0, c->Width() + avail - assigned));
        break;
      }
  }

  if (options_.Contains(dgTitles)) {
    // Lines are taken from the tallest title font: 2 lines of 13 without leading, the 2 fixed
    // pixels and a row line make 29, plus titleHeight_.
    if (titleHeight_ != 0 || titleLines_ != 0) {
      TMetricsEh best = MeasureFont(Canvas(), titleFont_);
      int bestH = -1;
      for (int i = 0; i < columns_->Count(); ++i) {
        TMetricsEh m = MeasureFont(Canvas(), columns_->GetColumn(i)->Title()->Font());
        if (m.TextHeight + TitleTextMargin() > bestH) {
          bestH = m.TextHeight + TitleTextMargin();
          best = m;
        }
      }
      titleRowHeight_ = titleLines_ * best.Tm.tmHeight + best.Tm.tmExternalLeading + 2 + titleHeight_ +
                        (options_.Contains(dgRowLines) ? 1 : 0);
    } else if (IsMultiTitleActive()) {
      // The tree must be built before its height is calculated, and both need the column widths
      // left by the fit above.
      Canvas()->Font()->Assign(titleFont_);
      titleRoot_->BuildFromColumns(this);
      titleRowHeight_ = CalcHeadTreeHeight(titleRoot_) - (optionsEh_.Contains(dghFixed3D) ? 1 : 3);
    }
    if (rowPanel_->Active()) titleRowHeight_ = rowPanelHeight_;
  }

  ApplyColumnWidths();
  // With whole rows selected, the horizontal position is kept over the row count update and put
  // back if that column can still scroll.
  const int left = LeftCol();
  {
    auto done = Finally([&] {
      if (options_.Contains(dgRowSelect) && left < ColCount() && left >= FixedCols()) SetLeftCol(left);
    });
    UpdateRowCount();
  }
  SyncCurrentRow();
  if (HandleAllocated()) Invalidate();
  if (selection_->SelectionType() == gstColumns) selection_->Columns()->SyncWithColumns();

  // Line colours follow the look: flat grey, themed shadow, or black.
  auto* lc = static_cast<TDBGridLineColorsEh*>(LineColors());
  if (Flat()) lc->SetDarkLineColor(static_cast<TColor>(8421504));
  else if (FixedCellsThemed()) lc->SetDarkLineColor(clBtnShadow);
  else if (ThemesActive()) lc->SetDarkLineColor(cl3DDkShadow);
  else lc->SetDarkLineColor(clBlack);
  lc->SetContraRowAreaColor(optionsEh_.Contains(dghFooter3D) || footerColor_ != clWindow ? lc->DarkLineColor()
                                                                                         : lc->LightLineColor());
}

// The multi-title header's heights: each node takes the height its caption needs.
int TCustomDBGridEh::CalcHeadTreeHeight(THeadTreeNode* Node) {
  if (!Node->FirstChild) return 0;
  TCanvas* c = Canvas();
  struct Item {
    THeadTreeNode* Node;
    int Sub;
  };
  // Heights can be given out only when the tallest sibling is known, so the nodes are collected
  // with the height of their children first.
  std::vector<Item> items;
  int best = 0;
  THeadTreeNode* n = Node->FirstChild;
  // Siblings form a ring, so the walk ends on coming back to the first child and not on a null
  // pointer.
  do {
    const int sub = n->FirstChild ? CalcHeadTreeHeight(n) : 0;
    c->Font()->Assign(n->Column ? n->Column->Title()->Font() : titleFont_);
    // The caption wraps within the node's width less its marker and 4 pixels, but never less than
    // 1.
    TRect r(0, 0, std::max(1, n->Width - n->MarkerIndent - 4), 0);
    const AnsiString text = n->Caption.empty() ? AnsiString(" ") : n->Caption;
    int own;
    if (n->Column && n->Column->Title()->Orientation() == tohVertical) {
      own = n->Width > 0 ? DrawVerticalText(c, r, false, 0, 0, text, taLeftJustify, tlBottom, false, true) + 6 : 0;
    } else {
      // With DT_CALCRECT nothing is drawn; the rectangle grows to the height of the wrapped text.
      DrawTextA(c->Handle(), text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | DT_WORDBREAK);
      own = (n->Width == 0 ? 0 : r.Height()) + vTitleMargin_;
    }
    best = std::max(best, sub + std::max(own, 0));
    items.push_back({n, sub});
    n = n->NextSibling;
  } while (n != Node->FirstChild);
  // Next to a group whose caption and children need 20 each, a leaf that needs 30 gets the full
  // 40, while the group keeps 20 above its children.
  for (const Item& it : items) it.Node->Height = it.Node->FirstChild ? best - it.Sub : best;
  // For a nested node this is provisional: the caller's loop replaces it with the height of the
  // node's own caption area.
  Node->Height = best;
  return best;
}
