// The column collection and its navigation, the grid-wide column defaults, the
// drop-down box settings.
#include "grid/dbgrid/dbgrideh.h"
#include "grid/dbgrid/griddatalink.h"
#include "platform/core/owned.h"
#include "platform/core/sysutils.h"

// ---------------------------------------------------------------------------------
// TDBGridColumnsEh

TDBGridColumnsEh::TDBGridColumnsEh(TCustomDBGridEh* AGrid, TClass ColumnClass)
    : TCollection(ColumnClass), grid_(AGrid) {}

TPersistent* TDBGridColumnsEh::GetOwner() { return grid_; }

TColumnEh* TDBGridColumnsEh::AddDefaultColumn() {
  TColumnEh* c = Add();
  // Clearing StoredColumn marks the column as generated, so a collection that starts with it
  // reports false from IsCustomized.
  c->StoredColumn = false;
  return c;
}

// The first column's flag decides for the whole collection, and an empty collection counts as not
// customized. The drop-down box relies on this both when it copies columns and when it chooses
// whether to store them.
bool TDBGridColumnsEh::IsCustomized() const { return Count() > 0 && GetColumn(0)->StoredColumn; }

void TDBGridColumnsEh::Assign(TPersistent* Source) {
  // The layout lock spans the whole copy. The guard object must stay alive until the end of the
  // function, because its destruction is what calls EndLayout, including when the base Assign
  // throws.
  if (grid_) grid_->BeginLayout();
  auto done = Finally([&] {
    if (grid_) grid_->EndLayout();
  });
  TCollection::Assign(Source);
}

void TDBGridColumnsEh::ForgetFieldCache() {
  for (int i = 0; i < Count(); ++i) {
    // Just the cached pointer is dropped; the field object itself is not freed here.
    GetColumn(i)->field_ = nullptr;
    GetColumn(i)->ForgetSTFilterValueList();
  }
}

// The comparison is by exact equality. With duplicate names the lowest index wins, and an unknown
// name gives null, so callers must test the result.
TColumnEh* TDBGridColumnsEh::FindColumnByName(const AnsiString& Name) const {
  for (int i = 0; i < Count(); ++i)
    if (GetColumn(i)->GetColumnName() == Name) return GetColumn(i);
  return nullptr;
}

void TDBGridColumnsEh::Update(TCollectionItem* Item) {
  TCustomDBGridEh* g = grid_;
  // While the grid is loading or being destroyed its layout is not in a usable state, so changes
  // are ignored entirely, including the current-column correction at the end.
  if (!g || g->ComponentState().Contains(csLoading) || g->ComponentState().Contains(csDestroying)) return;
  // A null Item means the collection as a whole changed (items added, removed or moved), which
  // calls for a full rebuild. A non-null Item means one column changed and can often be handled by
  // touching just that column.
  if (!Item) {
    g->RebuildSortMarkedColumns();
    g->LayoutChanged();
  } else {
    auto* c = static_cast<TColumnEh*>(Item);
    // Grid column numbers differ from collection indexes, so the index is converted before any
    // grid width is read or set. The test below skips a column for which the grid has no cell
    // column yet.
    const int raw = g->DataToRawColumn(c->Index());
    if (raw < g->ColCount()) {
      g->InvalidateColumn(raw);
      // Without auto-fit, or at design time, the column's width is applied to the grid directly.
      // Otherwise the change is turned into a new share of the total width in the branch below.
      if (!g->AutoFitColWidths() || g->ComponentState().Contains(csDesigning)) {
        const int w = c->WidthWithGroupIndent();
        // When the grid already shows this width, or the row panel is active, no grid width is
        // set. A multi-line title still needs a new layout, since its text may have changed.
        if (g->ColWidths(raw) == w || g->RowPanel()->Active()) {
          if (g->UseMultiTitle()) g->LayoutChanged();
        } else {
          // A hidden column gets width -1 when column lines are on and 0 when they are off. The
          // auto-fit branch below tests for -1 to leave such a column alone.
          int nw = c->Visible() ? c->Width() : (g->Options().Contains(dgColLines) ? -1 : 0);
          nw = g->AddGroupIndent(c, nw);
          g->SetColWidths(raw, nw);
        }
      } else if (g->ColWidths(raw) != -1) {
        // The user's new width goes to the column and is taken from its right
        // neighbour, so that the next fitting keeps the total.
        const int b = c->AutoFitBaseWidth;
        // The grid's width includes the group indent while the column's Width does not, so the
        // indent is removed before the two are compared as a ratio.
        const int old = g->RemoveGroupIndent(c, g->ColWidths(raw));
        // The base is scaled by new width over old. With base 100, old width 80 and new width 120
        // it becomes 100 * 120 / 80 = 150. The test on old avoids a division by zero.
        if (old != 0) c->AutoFitBaseWidth = MulDiv(b, c->Width(), old);
        // The last column has no right neighbour to take the width from, so in that case just its
        // own base changes.
        if (raw != g->ColCount() - 1 && c->Index() + 1 < Count()) {
          TColumnEh* next = GetColumn(c->Index() + 1);
          // Continuing the example, the neighbour receives 100 - 150 = -50, so a base of 200
          // becomes 150 and the sum stays 300. A neighbour with base 30 would reach -20 and is
          // held at 0 by the next line, in which case the sum grows.
          next->AutoFitBaseWidth += b - c->AutoFitBaseWidth;
          if (next->AutoFitBaseWidth < 0) next->AutoFitBaseWidth = 0;
        }
        g->LayoutChanged();
      }
    }
  }
  TColumnsEhList* visible = g->VisibleColumns();
  const int cur = g->GetCurrentColumnIndex();
  // After a deletion or a hide, the current index may lie past the end or point at a hidden
  // column. Selection then moves to the first visible column; with none visible it is left as it
  // is. A negative index is also left alone.
  if (visible->Count() > 0 && (cur >= Count() || (Count() > 0 && cur >= 0 && !GetColumn(cur)->Visible())))
    g->SetCurrentColumnIndex(visible->Items(0)->Index());
  // Under a layout lock the editors are not refreshed here.
  if (g->LayoutLock() == 0) g->InvalidateEditors();
}

bool TDBGridColumnsEh::RowPanelTabOrder() const {
  return grid_ && grid_->RowPanel()->Active() && grid_->RowPanel()->TabNavigationType() == rpntLeftToRightPriorityEh;
}

// Returns Column itself, not null, when there is nowhere to go, so a caller detects the end by
// comparing the result with its argument. In row panel order the search follows title positions
// instead of collection indexes.
TColumnEh* TDBGridColumnsEh::NextTabColumn(TColumnEh* Column, bool Forward) {
  if (RowPanelTabOrder()) return NextRowPanelColumn(Column, Forward, true, true);
  const int step = Forward ? 1 : -1;
  for (int i = Column->Index() + step; i >= 0 && i < Count(); i += step)
    if (GetColumn(i)->CanTabInto()) return GetColumn(i);
  return Column;
}

// The search has two passes: first the nearest title in the same row, then, if that finds nothing
// and Wrap is set, a title in a later row (earlier when going backward). Without a match Column
// comes back. Positions come from TitlePlacement, so the layout must be up to date.
TColumnEh* TDBGridColumnsEh::NextRowPanelColumn(TColumnEh* Column, bool Forward, bool TabColumnsOnly, bool Wrap) {
  const TRect& c = Column->TitlePlacement;
  auto usable = [&](TColumnEh* x) { return x != Column && x->Visible() && (!TabColumnsOnly || x->CanTabInto()); };
  TColumnEh* best = nullptr;
  for (int i = 0; i < Count(); ++i) {
    TColumnEh* x = GetColumn(i);
    // Two titles share a row when their Top values are exactly equal.
    if (!usable(x) || x->TitlePlacement.Top != c.Top) continue;
    const int left = x->TitlePlacement.Left;
    if (Forward ? left > c.Left : left < c.Left) {
      // Keeps the closest candidate on the wanted side. Going forward from Left 100 with titles at
      // 150 and 300, the one at 150 is chosen whatever their collection order.
      if (!best || (Forward ? left < best->TitlePlacement.Left : left > best->TitlePlacement.Left)) best = x;
    }
  }
  if (!best && Wrap) {
    for (int i = 0; i < Count(); ++i) {
      TColumnEh* x = GetColumn(i);
      if (!usable(x)) continue;
      const TRect& r = x->TitlePlacement;
      if (Forward ? r.Top <= c.Top : r.Top >= c.Top) continue;
      if (!best) {
        best = x;
      } else {
        const TRect& b = best->TitlePlacement;
        if (Forward ? (r.Top <= b.Top && r.Left <= b.Left) : (r.Top >= b.Top && r.Left >= b.Left)) best = x;
      }
    }
  }
  return best ? best : Column;
}

TColumnEh* TDBGridColumnsEh::NextVertColumn(TColumnEh* Column, bool Down) {
  // The anchor supplies the horizontal span and Column the vertical position. With VertNavAnchor
  // set, repeated moves keep following the same strip even after passing through a wider or
  // narrower title.
  TColumnEh* anchor = VertNavAnchor ? VertNavAnchor : Column;
  const int from = anchor->TitlePlacement.Left, to = from + anchor->TitlePlacement.Width();
  const TRect& c = Column->TitlePlacement;
  TColumnEh* best = nullptr;
  for (int i = 0; i < Count(); ++i) {
    TColumnEh* x = GetColumn(i);
    if (x == Column || !x->Visible()) continue;
    const TRect& r = x->TitlePlacement;
    const int xs = r.Left, xe = r.Left + r.Width();
    // Spans are half-open, so titles that merely touch do not overlap. For an anchor covering 100
    // to 200, a title from 50 to 100 is rejected, while one from 150 to 250 or from 50 to 101 is
    // accepted.
    const bool overlap = (xs >= from && xs < to) || (from >= xs && from < xe);
    if (!overlap) continue;
    if (Down) {
      if (r.Top <= c.Top + c.Height()) continue;
      if (!best || r.Top < best->TitlePlacement.Top ||
          (r.Top == best->TitlePlacement.Top && r.Left < best->TitlePlacement.Left))
        best = x;
    } else {
      if (r.Top >= c.Top) continue;
      // Going up, the largest Top is the nearest row. Among overlapping titles in that row the
      // leftmost wins, the same tie rule as for going down.
      if (!best || r.Top > best->TitlePlacement.Top ||
          (r.Top == best->TitlePlacement.Top && r.Left < best->TitlePlacement.Left))
        best = x;
    }
  }
  return best ? best : Column;
}

// Repeats the upward step until it returns its own argument. The loop ends because a step up
// accepts just titles with a smaller Top, so no column can come up twice.
TColumnEh* TDBGridColumnsEh::TopmostColumn(TColumnEh* Column) {
  for (;;) {
    TColumnEh* up = NextVertColumn(Column, false);
    if (up == Column) return Column;
    Column = up;
  }
}

TColumnEh* TDBGridColumnsEh::BottommostColumn(TColumnEh* Column) {
  for (;;) {
    TColumnEh* down = NextVertColumn(Column, true);
    if (down == Column) return Column;
    Column = down;
  }
}

// Returns null when no visible column accepts a tab, unlike NextTabColumn, which falls back to its
// argument.
TColumnEh* TDBGridColumnsEh::FirstTabColumn() {
  for (int i = 0; i < Count(); ++i)
    if (GetColumn(i)->Visible() && GetColumn(i)->CanTabInto()) return GetColumn(i);
  return nullptr;
}

TColumnEh* TDBGridColumnsEh::LastTabColumn() {
  if (RowPanelTabOrder()) {
    TColumnEh* best = nullptr;
    for (int i = 0; i < Count(); ++i) {
      TColumnEh* x = GetColumn(i);
      if (!x->Visible() || !x->CanTabInto()) continue;
      const TRect& r = x->TitlePlacement;
      // In row panel order the last column is the one in the lowest row, and within that row the
      // rightmost, which need not have the highest index.
      if (!best || r.Top > best->TitlePlacement.Top ||
          (r.Top == best->TitlePlacement.Top && r.Left > best->TitlePlacement.Left))
        best = x;
    }
    return best;
  }
  for (int i = Count() - 1; i >= 0; --i)
    if (GetColumn(i)->Visible() && GetColumn(i)->CanTabInto()) return GetColumn(i);
  return nullptr;
}

// ---------------------------------------------------------------------------------
// Column defaults

TColumnDefValuesEh::TColumnDefValuesEh(TCustomDBGridEh* AGrid)
    : grid_(AGrid), title_(new TColumnTitleDefValuesEh(this)), footer_(new TColumnFooterDefValuesEh(this)) {}

// The title and footer defaults are created in the constructor and owned here, whereas the grid is
// a plain back pointer and is not freed.
TColumnDefValuesEh::~TColumnDefValuesEh() {
  FreeObject(title_);
  FreeObject(footer_);
}

TPersistent* TColumnDefValuesEh::GetOwner() { return grid_; }

void TColumnDefValuesEh::RepaintGrid() {
  // Defaults can be set before the grid has a window, when there is nothing to repaint.
  if (grid_ && grid_->HandleAllocated()) grid_->Invalidate();
}

void TColumnDefValuesEh::Assign(TPersistent* Source) {
  auto* s = dynamic_cast<TColumnDefValuesEh*>(Source);
  // A source of another type is passed to the base class, which handles conversions and their
  // failure.
  if (!s) {
    TPersistent::Assign(Source);
    return;
  }
  title_->Assign(s->Title());
  // Setters are used here because they repaint the grid if the value differs; the plain field
  // copies below cause no repaint.
  SetAlwaysShowEditButton(s->AlwaysShowEditButton());
  SetEndEllipsis(s->EndEllipsis());
  autoDropDown_ = s->autoDropDown_;
  dblClickNextVal_ = s->dblClickNextVal_;
  toolTips_ = s->toolTips_;
  dropDownSizing_ = s->dropDownSizing_;
  dropDownShowTitles_ = s->dropDownShowTitles_;
}

void TColumnDefValuesEh::SetAlwaysShowEditButton(bool Value) {
  if (alwaysShowEditButton_ == Value) return;
  alwaysShowEditButton_ = Value;
  RepaintGrid();
}

void TColumnDefValuesEh::SetEndEllipsis(bool Value) {
  if (endEllipsis_ == Value) return;
  endEllipsis_ = Value;
  RepaintGrid();
}

void TColumnDefValuesEh::SetHighlightRequired(bool Value) {
  if (highlightRequired_ == Value) return;
  highlightRequired_ = Value;
  RepaintGrid();
}

void TColumnDefValuesEh::SetLayout(TTextLayout Value) {
  if (layout_ == Value) return;
  layout_ = Value;
  RepaintGrid();
}

void TDBGridEhColumnDefValuesEh::Publish(TPublisher<TDBGridEhColumnDefValuesEh>& p) {
  // By the streaming convention a value equal to its Default is not written, so a Default must
  // agree with the value a new object starts with. If the two drift apart, a saved setting is lost
  // on reload.
  p.Prop("AlwaysShowEditButton", &TColumnDefValuesEh::AlwaysShowEditButton,
         &TColumnDefValuesEh::SetAlwaysShowEditButton)
      .Default(0);
  p.Prop("AutoDropDown", &TColumnDefValuesEh::AutoDropDown, &TColumnDefValuesEh::SetAutoDropDown).Default(0);
  p.Prop("DblClickNextVal", &TColumnDefValuesEh::DblClickNextVal, &TColumnDefValuesEh::SetDblClickNextVal).Default(0);
  p.Prop("DropDownShowTitles", &TColumnDefValuesEh::DropDownShowTitles, &TColumnDefValuesEh::SetDropDownShowTitles)
      .Default(0);
  p.Prop("DropDownSizing", &TColumnDefValuesEh::DropDownSizing, &TColumnDefValuesEh::SetDropDownSizing).Default(0);
  p.Prop("EndEllipsis", &TColumnDefValuesEh::EndEllipsis, &TColumnDefValuesEh::SetEndEllipsis).Default(0);
  p.Object("Footer", &TColumnDefValuesEh::Footer);
  p.Prop("HighlightRequired", &TColumnDefValuesEh::HighlightRequired, &TColumnDefValuesEh::SetHighlightRequired)
      .Default(0);
  p.Prop("Layout", &TColumnDefValuesEh::Layout, &TColumnDefValuesEh::SetLayout).Default(tlTop);
  p.Object("Title", &TColumnDefValuesEh::Title);
  p.Prop("ToolTips", &TColumnDefValuesEh::ToolTips, &TColumnDefValuesEh::SetToolTips).Default(0);
}

TPersistent* TColumnTitleDefValuesEh::GetOwner() { return owner_; }

TCustomDBGridEh* TColumnTitleDefValuesEh::Grid() const { return owner_ ? owner_->Grid() : nullptr; }

TAlignment TColumnTitleDefValuesEh::Alignment() const {
  // An explicitly set alignment wins. Otherwise the value is worked out on each read, so it
  // follows the grid: centred with multi-line titles, left-justified without them or without a
  // grid.
  return alignment_.Or([this] {
    TCustomDBGridEh* g = Grid();
    return g && g->UseMultiTitle() ? taCenter : taLeftJustify;
  });
}

void TColumnTitleDefValuesEh::SetAlignment(TAlignment Value) {
  // When Set reports no change, the grid is not laid out again.
  if (!alignment_.Set(Value)) return;
  if (TCustomDBGridEh* g = Grid()) g->LayoutChanged();
}

TColor TColumnTitleDefValuesEh::Color() const {
  // Unless a colour was set explicitly, the grid's fixed colour shows through, and later changes
  // to that colour are picked up without any copying.
  return color_.Or([this] {
    TCustomDBGridEh* g = Grid();
    return g ? g->FixedColor() : clBtnFace;
  });
}

void TColumnTitleDefValuesEh::SetColor(TColor Value) {
  if (!color_.Set(Value)) return;
  if (TCustomDBGridEh* g = Grid(); g && g->HandleAllocated()) g->Invalidate();
}

void TColumnTitleDefValuesEh::SetEndEllipsis(bool Value) {
  if (endEllipsis_ == Value) return;
  endEllipsis_ = Value;
  if (TCustomDBGridEh* g = Grid(); g && g->HandleAllocated()) g->Invalidate();
}

void TColumnTitleDefValuesEh::SetOrientation(TTextOrientationEh Value) {
  if (orientation_ == Value) return;
  orientation_ = Value;
  // Turning the text can change the space a title needs, so a repaint alone would not do.
  if (TCustomDBGridEh* g = Grid()) g->LayoutChanged();
}

void TColumnTitleDefValuesEh::Assign(TPersistent* Source) {
  auto* s = dynamic_cast<TColumnTitleDefValuesEh*>(Source);
  if (!s) {
    TPersistent::Assign(Source);
    return;
  }
  // Alignment and colour are copied from the stored values, and just when explicitly set. Reading
  // them through the getters would turn the source's computed default into a fixed setting here.
  if (s->alignment_.Assigned()) SetAlignment(s->alignment_.Stored());
  if (s->color_.Assigned()) SetColor(s->color_.Stored());
  SetEndEllipsis(s->endEllipsis_);
  SetOrientation(s->orientation_);
  titleButton_ = s->titleButton_;
  toolTips_ = s->toolTips_;
}

void TColumnTitleDefValuesEh::Publish(TPublisher<TColumnTitleDefValuesEh>& p) {
  // Stored depends on whether the value was set, not on what it is. Otherwise the computed default
  // would be written out and would stop following the grid after loading.
  p.Prop("Alignment", &TColumnTitleDefValuesEh::Alignment, &TColumnTitleDefValuesEh::SetAlignment)
      .Stored([](TObject* o) { return static_cast<TColumnTitleDefValuesEh*>(o)->alignment_.Assigned(); });
  p.Prop("Color", &TColumnTitleDefValuesEh::Color, &TColumnTitleDefValuesEh::SetColor).Stored([](TObject* o) {
    return static_cast<TColumnTitleDefValuesEh*>(o)->color_.Assigned();
  });
  p.Prop("EndEllipsis", &TColumnTitleDefValuesEh::EndEllipsis, &TColumnTitleDefValuesEh::SetEndEllipsis).Default(0);
  p.Prop("Orientation", &TColumnTitleDefValuesEh::Orientation, &TColumnTitleDefValuesEh::SetOrientation)
      .Default(tohHorizontal);
  p.Prop("TitleButton", &TColumnTitleDefValuesEh::TitleButton, &TColumnTitleDefValuesEh::SetTitleButton).Default(0);
  p.Prop("ToolTips", &TColumnTitleDefValuesEh::ToolTips, &TColumnTitleDefValuesEh::SetToolTips).Default(0);
}

TPersistent* TColumnFooterDefValuesEh::GetOwner() { return owner_; }

void TColumnFooterDefValuesEh::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TColumnFooterDefValuesEh*>(Source)) {
    toolTips_ = s->toolTips_;
    return;
  }
  TPersistent::Assign(Source);
}

void TColumnFooterDefValuesEh::Publish(TPublisher<TColumnFooterDefValuesEh>& p) {
  p.Prop("ToolTips", &TColumnFooterDefValuesEh::ToolTips, &TColumnFooterDefValuesEh::SetToolTips).Default(0);
}

// ---------------------------------------------------------------------------------
// Drop-down box

TColumnDropDownBoxEh::TColumnDropDownBoxEh(TColumnEh* AOwner) : owner_(AOwner), specRow_(new TSpecRowEh(this)) {}

// The special row belongs to this object; the owning column and the list source do not and are
// left alone.
TColumnDropDownBoxEh::~TColumnDropDownBoxEh() { FreeObject(specRow_); }

TPersistent* TColumnDropDownBoxEh::GetOwner() { return owner_; }

// Gives null when the owner does not implement the interface, and the methods below then fall back
// to empty results.
IDropDownGridOwnerEh* TColumnDropDownBoxEh::GridOwner() const { return Supports<IDropDownGridOwnerEh>(owner_); }

// Walks from the owning column to its popup and on to the grid inside it; any link may be null.
// The properties built on this keep no copy of their own, so setting one while there is no grid
// has no effect.
TCustomDBGridEh* TColumnDropDownBoxEh::DropDownGrid() const {
  IDropDownGridOwnerEh* o = GridOwner();
  IPopupDataGridEh* p = o ? o->GetPopupDataGrid() : nullptr;
  return p ? p->DropDownGrid() : nullptr;
}

TColumnDefValuesEh* TColumnDropDownBoxEh::ColumnDefValues() const {
  TCustomDBGridEh* g = DropDownGrid();
  return g ? g->ColumnDefValues() : nullptr;
}

void TColumnDropDownBoxEh::SetColumnDefValues(TColumnDefValuesEh* Value) {
  if (TCustomDBGridEh* g = DropDownGrid()) g->SetColumnDefValues(Value);
}

TDBGridColumnsEh* TColumnDropDownBoxEh::Columns() const {
  TCustomDBGridEh* g = DropDownGrid();
  return g ? g->Columns() : nullptr;
}

void TColumnDropDownBoxEh::SetColumns(TDBGridColumnsEh* Value) {
  if (TCustomDBGridEh* g = DropDownGrid()) g->SetColumns(Value);
}

// Options are kept by the interface's owner, not by the grid, so no drop-down grid is looked up
// here. Without an owner the result is an empty set.
TDBLookupGridEhOptions TColumnDropDownBoxEh::Options() const {
  IDropDownGridOwnerEh* o = GridOwner();
  return o ? o->GetDropDownGridOptions() : TDBLookupGridEhOptions{};
}

void TColumnDropDownBoxEh::SetOptions(TDBLookupGridEhOptions Value) {
  if (IDropDownGridOwnerEh* o = GridOwner()) o->SetDropDownGridOptions(Value);
}

bool TColumnDropDownBoxEh::SortLocal() const {
  TCustomDBGridEh* g = DropDownGrid();
  return g && g->SortLocal();
}

void TColumnDropDownBoxEh::SetSortLocal(bool Value) {
  if (TCustomDBGridEh* g = DropDownGrid()) g->SetSortLocal(Value);
}

void TColumnDropDownBoxEh::SetListSource(TDataSource* Value) {
  // Setting the same source again returns early, so the owner is not notified twice in a row for
  // one source.
  if (listSource_ == Value) return;
  listSource_ = Value;
  // The list source is not owned, so the grid owner is told about it in order to hear when it is
  // freed.
  if (IDropDownGridOwnerEh* o = GridOwner()) o->DropDownGridFreeNotification(Value);
}

void TColumnDropDownBoxEh::Assign(TPersistent* Source) {
  auto* s = dynamic_cast<TColumnDropDownBoxEh*>(Source);
  if (!s) {
    TPersistent::Assign(Source);
    return;
  }
  autoFitColWidths_ = s->autoFitColWidths_;
  if (TColumnDefValuesEh* d = s->ColumnDefValues()) SetColumnDefValues(d);
  TDBGridColumnsEh* cols = s->Columns();
  // Generated columns are not copied. If the source has none or just generated ones, the target's
  // own columns are cleared, so that no earlier custom set survives the assignment.
  if (cols && cols->IsCustomized()) SetColumns(cols);
  else if (TDBGridColumnsEh* own = Columns()) own->Clear();
  // Without this test a source that has no grid owner would report an empty set and wipe out the
  // target's options.
  if (s->GridOwner()) SetOptions(s->Options());
  useMultiTitle_ = s->useMultiTitle_;
  SetListSource(s->listSource_);
}

void TColumnDropDownBoxEh::Publish(TPublisher<TColumnDropDownBoxEh>& p) {
  using B = TColumnDropDownBoxEh;
  // What lives in the drop-down grid is stored only once that grid exists.
  auto made = [](TObject* o) {
    // PopupDataGridIfMade is asked instead of going through DropDownGrid, so the check covers just
    // a popup that is already there.
    auto* owner = dynamic_cast<TColumnEh*>(static_cast<B*>(o)->owner_);
    return owner && owner->PopupDataGridIfMade();
  };
  p.Prop("AutoFitColWidths", &B::AutoFitColWidths, &B::SetAutoFitColWidths).Default(1);
  p.Object("ColumnDefValues", &B::ColumnDefValues).Stored(made);
  p.Object("Columns", &B::Columns).Stored([made](TObject* o) {
    // The check on made must come first, because Columns gives null when there is no drop-down
    // grid. Generated columns are not stored.
    return made(o) && static_cast<B*>(o)->Columns()->IsCustomized();
  });
  p.Reference("ListSource", &B::ListSource, &B::SetListSource);
  p.Prop("Options", &B::Options, &B::SetOptions).Stored([made](TObject* o) {
    // A set holding exactly dlgColLinesEh counts as the default and is left out, while an empty
    // set differs from it and is stored.
    return made(o) && static_cast<B*>(o)->Options() != TDBLookupGridEhOptions{dlgColLinesEh};
  });
  p.Prop("SortLocal", &B::SortLocal, &B::SetSortLocal).Stored(made);
  p.Prop("UseMultiTitle", &B::UseMultiTitle, &B::SetUseMultiTitle).Default(0);
}

// ---------------------------------------------------------------------------------
// Stored-layout interceptors

void TColumnEhPropertyInterceptor::SetWidth(int Value) {
  width_ = Value;
  auto* column = dynamic_cast<TColumnEh*>(Target());
  if (!column) return;
  TCustomDBGridEh* g = column->GetGrid();
  // With auto-fit on, the visible width is the result of fitting, so the restored number goes into
  // the base from which widths are shared out. Without auto-fit it is the column's width itself.
  if (g && g->AutoFitColWidths()) {
    column->AutoFitBaseWidth = Value;
  } else {
    column->SetWidth(Value);
  }
}

void TColumnEhPropertyInterceptor::Publish(TPublisher<TColumnEhPropertyInterceptor>& p) {
  p.Prop("Width", &TColumnEhPropertyInterceptor::Width, &TColumnEhPropertyInterceptor::SetWidth);
}

AnsiString TColumnsEhPropertyInterceptor::ColumnsIndex() const {
  TDBGridColumnsEh* cols = Columns();
  AnsiString r;
  if (!cols) return r;
  // Produces the field names in display order, quoted and separated by commas, such as "A","B".
  // The quotes keep a name containing spaces in one piece when SetColumnsIndex parses the list.
  // The surplus last comma is removed after the loop.
  for (int i = 0; i < cols->Count(); ++i) r += "\"" + cols->GetColumn(i)->FieldName() + "\",";
  if (!r.empty()) r.pop_back();
  return r;
}

void TColumnsEhPropertyInterceptor::SetColumnsIndex(const AnsiString& Value) {
  columnsIndex_ = Value;
  TDBGridColumnsEh* cols = Columns();
  if (!cols) return;
  TOwned<TStringList> names(new TStringList);
  names->SetCommaText(Value);
  // Holds back change notifications, so the grid reacts once at the end and not after every single
  // move. The guard ends the update on any way out.
  cols->BeginUpdate();
  auto done = Finally([&] { cols->EndUpdate(); });
  for (int i = 0; i < names->Count(); ++i)
    for (int c = 0; c < cols->Count(); ++c)
      if (AnsiCompareStr(cols->GetColumn(c)->FieldName(), names->Strings(i)) == 0) {
        // Names are placed from left to right, so a later move does not disturb positions already
        // filled. With columns A, B, C and the list "C","A", C moves to 0 giving C, A, B, and A
        // then stays at 1. Columns not named drift to the right.
        cols->GetColumn(c)->SetIndex(i);
        // Stopping at the first match is needed because SetIndex has just reordered the collection
        // being scanned. When two columns share a field name, the first one found is moved.
        break;
      }
}

void TColumnsEhPropertyInterceptor::Publish(TPublisher<TColumnsEhPropertyInterceptor>& p) {
  p.Prop("ColumnsIndex", &TColumnsEhPropertyInterceptor::ColumnsIndex, &TColumnsEhPropertyInterceptor::SetColumnsIndex);
}

// Ties each interceptor to the class it stands in for; the special handling of Width and
// ColumnsIndex depends on this binding having been made.
void BindColumnPropertyInterceptors() {
  BindPropertyInterceptor(TColumnEh::StaticClass(), TColumnEhPropertyInterceptor::StaticClass());
  BindPropertyInterceptor(TDBGridColumnsEh::StaticClass(), TColumnsEhPropertyInterceptor::StaticClass());
}
