// Grouped display: while the data grouping is active every data row shows one entry of
// the group tree's flat list, a group row or a record; the group panel above the titles
// shows the levels and takes column titles dragged onto it.
#include "grid/base/dragwin.h"
#include "grid/base/toolctrls.h"
#include "grid/dbgrid/dbgrideh.h"
#include "grid/dbgrid/dbgridehstyle.h"
#include "grid/dbgrid/griddatalink.h"
#include "platform/core/owned.h"
#include "platform/vcl/dialogs.h"
#include "platform/win/winuser.h"

#include <algorithm>

namespace {

// Width in pixels of one nesting step. The painting of bands and expand signs and the hit test in
// GroupRowMouseDown both count in it, so a click lands on the sign that was drawn only as long as
// they share this value.
constexpr int GroupBandWidth = 18;

const char* const SGroupPanelEmptyText = "Drag a column header here to group by that column";

// A null node gives -1, which SyncDataSetToGroupRow takes as no record to move to.
int FirstRecordOf(TGroupDataTreeNodeEh* Node) { return Node ? Node->FirstRecordIndex() : -1; }

}  // namespace

// ---------------------------------------------------------------------------------
// What the grouping asks of the grid

bool TCustomDBGridEh::GroupingActive() const { return dataGrouping_ && dataGrouping_->IsGroupingActive(); }

void TCustomDBGridEh::HostInvalidate() {
  if (HandleAllocated()) Invalidate();
}

IColumnEhHost* TCustomDBGridEh::HostFindColumnByName(const AnsiString& Name) {
  return columns_->FindColumnByName(Name);
}

// The indent is brought up to date before the rows are built, since record rows are laid out
// beside it. Switching on rebuilds the tree (kind 4); switching off drops the current node, as
// rows no longer stand for tree nodes.
void TCustomDBGridEh::HostGroupingActiveChanged() {
  // Told only at design time, and only once loading is over and the link is live without a memory
  // table. The message does not stop the switch: the steps below still run, and
  // MemTableRecordChanged returns at once without a table.
  if (IsDesigning() && dataGrouping_->Active() && !IsLoading() && HostLinkActive() && !memTable_)
    ShowMessage(SMemTableNotSupportedEh);
  UpdateGroupIndent();
  if (GroupingActive()) MemTableRecordChanged(-1, 4, -1);
  else currentGroupNode_ = nullptr;
  LinkActive(HostLinkActive());
  UpdateGroupPanel();
  if (OnActiveGroupingStructChanged) OnActiveGroupingStructChanged(this);
}

// The levels changed while the switch stayed as it was, so the same steps run as for a switch,
// without going through LinkActive again.
void TCustomDBGridEh::HostGroupStructureChanged() {
  UpdateGroupIndent();
  MemTableRecordChanged(-1, 4, -1);
  UpdateGroupPanel();
  if (OnActiveGroupingStructChanged) OnActiveGroupingStructChanged(this);
}

void TCustomDBGridEh::HostApplyGroupNodeRowHeight(TGroupDataTreeNodeEh* Node) {
  // The record changed: the height it needs is measured again.
  Node->InvalidateRowHeight();
  // A negative index means that the node is not in the flat list now, so there is no row to
  // resize; the height stays marked as not measured.
  const int i = dataGrouping_->Tree()->FlatIndexOf(Node);
  if (i >= 0) ApplyRowHeight(i);
}

// These members hold plain pointers to nodes they do not own. Every one of them must let go here,
// or the next paint or key press would reach a freed node. A current node cleared this way is
// found again by GroupingRowsChanged.
void TCustomDBGridEh::HostGroupNodeFreeing(TGroupDataTreeNodeEh* Node) {
  if (currentGroupNode_ == Node) currentGroupNode_ = nullptr;
  if (drawingGroupNode_ == Node) drawingGroupNode_ = nullptr;
  std::erase(paintedGroupRows_, Node);
}

// Text comes in by reference, so a handler changes the row's text in place; without a handler it
// stays as passed.
void TCustomDBGridEh::HostDataGroupGetRowText(TGroupDataTreeNodeEh* Node, AnsiString& Text) {
  if (OnDataGroupGetRowText) OnDataGroupGetRowText(this, Node, Text);
}

// ---------------------------------------------------------------------------------
// Rows

void TCustomDBGridEh::MemTableRecordChanged(int Index, int Kind, int OldIndex) {
  // Kind says what happened: 0 a record was inserted, 1 changed, 2 deleted, 3 moved from OldIndex
  // to Index, 4 everything is to be read again. The indexes are zero-based records, which become
  // grid rows by adding top; for kind 4 the callers here pass -1 for both.
  if (!memTable_ || memTable_->MemTableIsTreeList()) return;
  const int top = GetTopDataOffset();
  // Keeps rows above the data and rows past the end out of MoveRow and DeleteRow; an index of -1
  // falls just below top and fails as well.
  auto validRow = [&](int R) { return R >= top && R < RowCount(); };
  if (Kind == 3) {
    if (validRow(OldIndex + top) && validRow(Index + top)) MoveRow(OldIndex + top, Index + top);
    return;
  }
  // Under grouping a record's index says nothing about its row, because group rows stand in
  // between and collapsed records have none. So inserts, changes and deletions go to the tree and
  // no grid row is touched here.
  if (GroupingActive()) {
    TGridGroupDataTreeEh* tree = dataGrouping_->Tree();
    switch (Kind) {
      case 0: tree->RecordInserted(Index); break;
      case 1: tree->RecordChanged(Index); break;
      case 2: tree->RecordDeleted(Index); break;
      case 4: {
        tree->RebuildTree(memTable_);
        if (HostLinkActive() && !groupSyncing_) {
          // While the flag is set SyncDataSetToGroupRow does nothing. Here the grid follows the
          // dataset, and without the flag, choosing a group row would push the dataset on to that
          // group's first record.
          groupSyncing_ = true;
          auto done = Finally([&] { groupSyncing_ = false; });
          GotoGroupNodeByKey(memTable_->InstantReadCurRowNum(), false);
        }
        break;
      }
      default: break;
    }
    return;
  }
  // Without grouping every table row is a grid row: rows move with their records and
  // keep their heights.
  const int count = memTable_->InstantReadRowCount();
  switch (Kind) {
    case 0:
      // The grid keeps one data row even for an empty table. The first record takes that row, so a
      // row is added only from the second record on: with one title row, going from 0 to 1 records
      // leaves RowCount at 2, from 1 to 2 makes it 3.
      if (count > 1) {
        SetRowCountKeepCurrent(RowCount() + 1);
        // The row is added at the end and then moved to its place, so the rows below shift with
        // their heights and still match their records.
        if (validRow(Index + top)) MoveRow(RowCount() - 1, Index + top);
      }
      if (Index >= 0 && Index < count) ApplyRowHeight(Index);
      break;
    case 1:
      if (Index >= 0 && Index < count) ApplyRowHeight(Index);
      break;
    case 2:
      // When the last record goes, its row stays as the one blank data row, matching the
      // first-record case above.
      if (count > 0 && validRow(Index + top) && RowCount() > top + 1) DeleteRow(Index + top);
      break;
    case 4:
      // At least one data row remains: with one title row, 5 records give 6 rows and none give 2.
      SetRowCountKeepCurrent(top + std::max(1, count));
      GroupingStructureChanged();
      break;
    default: break;
  }
}

// Brings the grid in line with a changed flat list. The order matters: the row count must fit the
// list before heights are set by index, and both must hold before the current cell is moved.
void TCustomDBGridEh::GroupingRowsChanged() {
  UpdateRowCount();
  UpdateAllRowHeights();
  if (!HandleAllocated()) return;
  // The current row follows its node; a node that went leaves the record's row current.
  const int top = GetTopDataOffset();
  // The current node is null when it was freed or never chosen. The record the table stands on
  // then picks it, and the flag keeps the dataset where it is meanwhile.
  if (!currentGroupNode_ && HostLinkActive() && !groupSyncing_) {
    groupSyncing_ = true;
    auto done = Finally([&] { groupSyncing_ = false; });
    GotoGroupNodeByKey(memTable_->InstantReadCurRowNum(), false);
  }
  // A flat index plus top is a grid row: index 4 under one title row is row 5. A node missing from
  // the list gives a negative index and leaves the current cell alone.
  const int i = dataGrouping_->Tree()->FlatIndexOf(currentGroupNode_);
  if (i >= 0 && i + top != Row() && i + top < RowCount()) SetCurrentCell(Col(), i + top, true, false, false);
  UpdateVertScrollBar();
  Invalidate();
}

// One line of text in the level's font, or in the grid's font for a node without a level, plus
// margin and row line. A text height of 13 in a grid that is not flat gives 16, and a row line of
// 1 makes it 17.
int TCustomDBGridEh::GetGroupRowHeight(TGroupDataTreeNodeEh* Node) {
  // Measuring needs a device context, also outside painting. Only one that was borrowed here is
  // given back, so a caller that already holds one keeps it.
  const bool borrowed = BorrowCanvasDC();
  auto done = Finally([&] {
    if (borrowed) ReturnCanvasDC();
  });
  Canvas()->Font()->Assign(Node->GroupLevel ? Node->GroupLevel->Font() : Font());
  int h = Canvas()->TextHeight("Wg") + (Flat() ? 1 : 3);
  if (options_.Contains(dgRowLines)) h += GridLineWidth();
  return h;
}

// ---------------------------------------------------------------------------------
// Painting

// The bands of the levels that enclose a row at Level, right to left from RightEdge: each
// in its level's colour with its right line, and a bottom line where the enclosing group
// ends with this row.
void TCustomDBGridEh::PaintGroupBands(const TRect& ARow, int RightEdge, int FlatIndex, int Level, TColor LineColor) {
  TCanvas* c = Canvas();
  TGroupDataTreeNodeEh* next = dataGrouping_->Tree()->GetFlatNode(FlatIndex + 1);
  // Past the last row the next level counts as 0, so every enclosing group is closed with a bottom
  // line.
  const int nextLevel = next ? next->Level() : 0;
  // Node levels count from 1, active levels from 0. For Level 3 and RightEdge 100, h = 0 paints 82
  // to 100 in the colour of active level 1, and h = 1 paints 64 to 82 in that of level 0.
  for (int h = 0; h < Level - 1; ++h) {
    const TRect band(RightEdge - (h + 1) * GroupBandWidth, ARow.Top, RightEdge - h * GroupBandWidth, ARow.Bottom);
    c->Brush()->SetColor(dataGrouping_->GetActiveGroupLevel(Level - h - 2)->Color());
    c->FillRect(band);
    c->Pen()->SetColor(LineColor);
    c->MoveTo(band.Right - 1, band.Top);
    c->LineTo(band.Right - 1, band.Bottom);
    // The group behind band h has level Level - h - 1 and ends when the next row's level is not
    // deeper. For Level 3 followed by a node of level 2, h = 0 gets its line (2 < 3) and h = 1
    // does not (3 < 3 fails), so the outermost group stays open.
    if (h + nextLevel < Level) {
      c->MoveTo(band.Left, band.Bottom - 1);
      c->LineTo(band.Right, band.Bottom - 1);
    }
  }
}

void TCustomDBGridEh::PaintGroupRow(TColumnEh* Column, int ARow, const TRect& ARect, TGridDrawState State,
                                    int FlatIndex) {
  TGridGroupDataTreeEh* tree = dataGrouping_->Tree();
  TGroupDataTreeNodeEh* node = tree->GetFlatNode(FlatIndex);
  // A group row spans all its cells and is drawn whole by the first cell that asks for it. Later
  // cells find the node in the list and leave, or they would paint over the finished row.
  if (!node || std::find(paintedGroupRows_.begin(), paintedGroupRows_.end(), node) != paintedGroupRows_.end()) return;
  paintedGroupRows_.push_back(node);
  TCanvas* c = Canvas();
  TGridDataGroupLevelEh* level = node->GroupLevel;
  AnsiString text;
  if (level) level->GetGroupRowText(node, text);
  const bool focused = IsGridFocused();
  // The whole row counts as focused whichever column's cell started the drawing, since the row is
  // one unit for the user.
  if (focused && ARow == Row()) State.Include(gdFocused);
  const int rawCol = DataToRawColumn(Column->Index());

  // The row starts at the first scrollable column, scrolled out or not; what lies left
  // of the fixed columns is not drawn.
  TRect row = ARect;
  // Walks back over the scrollable columns before this one, so the row gets the same start from
  // any cell. With two columns of 50 and 60 before it and lines of 1, the start lies 112 to the
  // left.
  for (int col = rawCol - 1; col >= FixedCols(); --col) row.Left -= ColWidths(col) + GridLineWidth();
  TGridDrawInfoEh info;
  ComputeLayoutInfo(info);
  const int fixedEdge = info.Horz.FixedBoundary;
  const int saved = SaveDC(c->Handle());
  // The clip set below must not outlast this row, so the context is restored on every way out of
  // the method.
  auto restore = Finally([&] { RestoreDC(c->Handle(), saved); });
  if (row.Left < fixedEdge) IntersectClipRect(c->Handle(), fixedEdge, row.Top, ClientWidth(), row.Bottom);

  const TColor dataLine = LineColors()->CellLineColor(indicatorOffset_, ARow);
  const int L = node->Level();
  // Level 1 has no bands and puts its sign at the row's start; level 3 puts it 36 pixels in, after
  // two bands.
  const int left = row.Left + (L - 1) * GroupBandWidth;
  PaintGroupBands(row, left, FlatIndex, L, dataLine);

  c->Font()->Assign(level ? level->Font() : Font());
  TColor bg = level ? level->Color() : Color();
  // Called once font and bg hold the level's own values and before the brush is set from bg, so
  // the highlight of the current row can take their place.
  GetCurrentRowHighlight(Column, ARow, c->Font(), bg, State);
  c->Brush()->SetColor(bg);

  const TRect sign(left, row.Top, left + GroupBandWidth, row.Bottom - 1);
  c->FillRect(sign);
  DrawTreeNodeElement(c, sign, node->Expanded() ? 3 : 7, false, 1.0, 1.0, false);
  // An expanded group goes on below its sign.
  c->Pen()->SetColor(node->Expanded() && level ? level->Color() : dataLine);
  c->MoveTo(sign.Left, row.Bottom - 1);
  c->LineTo(sign.Right, row.Bottom - 1);

  // The text runs to the right edge of the last visible column.
  int right = ARect.Right;
  // Columns of zero width add neither their width nor a line. With a column of 40, a hidden one
  // and a column of 60 after this one, and lines of 1, the text runs 102 pixels past the cell.
  int last = rawCol;
  for (int col = rawCol + 1; col < ColCount(); ++col)
    if (ColWidths(col) > 0) last = col;
  for (int col = rawCol + 1; col <= last; ++col)
    if (ColWidths(col) > 0) right += GridLineWidth() + ColWidths(col);
  TRect textRect(sign.Right, row.Top, right, row.Bottom - 1);
  int dx = 2;
  if (textRect.Left < fixedEdge) {
    // Clipped at the fixed columns, the text keeps its place.
    dx = 2 - (fixedEdge - textRect.Left);
    // With sign.Right at 10 and the fixed edge at 30, dx becomes -18, so the text still begins at
    // 12 as it would unclipped, and its first part falls outside the rectangle.
    textRect.Left = fixedEdge;
  }
  WriteCellText(Column, c, textRect, true, dx, Flat() ? 1 : 2, text, taLeftJustify, tlTop, false, false, 0, 0);
  c->Pen()->SetColor(dataLine);
  c->MoveTo(textRect.Left - 1, row.Bottom - 1);
  c->LineTo(textRect.Right, row.Bottom - 1);

  TCustomForm* form = GetParentForm();
  if (State.Contains(gdFocused) && focused && !IsDesigning() && !options_.Contains(dgRowSelect) &&
      !layoutLock_.Locked() && form && form->ActiveControl() == this && style_ && style_->ShowFocusFrame())
    DrawFocusFrame(c, TRect(sign.Left, row.Top, textRect.Right, row.Bottom - 1));
}

// The strip left of a record's cells. It is first filled in the grid's colour, because a record
// that is not at the deepest level has fewer bands than the strip has room for; the bands are then
// laid from its right edge leftwards.
void TCustomDBGridEh::PaintGroupIndent(const TRect& ARect, int FlatIndex, int Level) {
  TCanvas* c = Canvas();
  const int indentRight = ARect.Left + groupIndent_;
  c->Brush()->SetColor(Color());
  c->FillRect(TRect(ARect.Left, ARect.Top, indentRight, ARect.Bottom));
  const TColor dataLine = LineColors()->CellLineColor(indicatorOffset_, FlatIndex);
  c->Pen()->SetColor(dataLine);
  c->MoveTo(indentRight, ARect.Bottom - 1);
  c->LineTo(ARect.Right, ARect.Bottom - 1);
  PaintGroupBands(ARect, indentRight, FlatIndex, Level, dataLine);
}

// ---------------------------------------------------------------------------------
// Moving over group rows

void TCustomDBGridEh::GroupRowKeyDown(Word& Key, TShiftState Shift) {
  // Keys with a modifier leave with Key unchanged, so the caller can still act on them.
  if (Shift.Contains(ssShift) || Shift.Contains(ssAlt) || Shift.Contains(ssCtrl)) return;
  TGroupDataTreeNodeEh* node = currentGroupNode_;
  const bool group = node && node->IsGroup();
  switch (Key) {
    case VK_ESCAPE: EscapeKeyDown(); break;
    // A page counts at least one row, so the key still moves when VisibleRowCount gives 0.
    case VK_PRIOR: MoveRecordBy(-std::max(1, VisibleRowCount())); break;
    case VK_NEXT: MoveRecordBy(std::max(1, VisibleRowCount())); break;
    case VK_UP: MoveRecordBy(-1); break;
    case VK_DOWN: MoveRecordBy(1); break;
    // The arrows serve two ends: on a group row they first close or open it, and on a record, or
    // on a group already in that state, they scroll sideways.
    case VK_LEFT:
      if (group && node->Expanded()) node->SetExpanded(false);
      else ScrollByPixels(-HorzScrollStep(), 0);
      break;
    case VK_RIGHT:
      if (group && !node->Expanded()) node->SetExpanded(true);
      else ScrollByPixels(HorzScrollStep(), 0);
      break;
    case VK_MULTIPLY:
      if (group) node->SetExpanded(!node->Expanded());
      break;
    case VK_ADD:
      if (group) node->SetExpanded(true);
      break;
    case VK_SUBTRACT:
      if (group) node->SetExpanded(false);
      break;
    default: return;
  }
  // Zero marks the key as used. Keys not listed above returned earlier and keep their value.
  Key = 0;
}

// Returns the distance really moved, which is shorter at the ends: from index 2 among 10 nodes, 20
// becomes 7 and -5 becomes -2.
int TCustomDBGridEh::MoveGroupRowBy(int Distance) {
  TGridGroupDataTreeEh* tree = dataGrouping_->Tree();
  const int p = std::max(0, tree->FlatIndexOf(currentGroupNode_));
  // The text in the open editor goes to its field first, or Modified below would not know of it
  // and the edit would be cancelled instead of posted.
  dataLink_->UpdateData();
  TDataSet* ds = dataLink_->DataSet();
  // Leaving a row ends its edit: changes are posted, an untouched edit is cancelled, which also
  // drops a new record with nothing entered. A distance of 0 leaves the edit open.
  if (Distance != 0 && ds && IsEditState(ds->State())) {
    if (ds->Modified()) ds->Post();
    else ds->Cancel();
  }
  if (tree->FlatNodeCount() == 0) return 0;
  Distance = std::clamp(p + Distance, 0, tree->FlatNodeCount() - 1) - p;
  GotoGroupNode(tree->GetFlatNode(p + Distance), true);
  return Distance;
}

// Makes Node current, opening the groups above it, and takes the dataset along. Nodes of another
// tree and invisible ones are refused without a change.
void TCustomDBGridEh::GotoGroupNode(TGroupDataTreeNodeEh* Node, bool MoveAnchor) {
  TGridGroupDataTreeEh* tree = dataGrouping_->Tree();
  if (!Node || Node->Owner() != tree || !Node->Visible()) return;
  // A node under a collapsed group has no flat index, so its ancestors are opened before the row
  // is worked out. The root is left out, as it is no row of its own.
  for (TBaseTreeNodeEh* p = Node->Parent(); p && p != tree->Root(); p = p->Parent()) p->SetExpanded(true);
  // Must be set before the dataset is synchronized, which reads the target record from this node.
  currentGroupNode_ = Node;
  const int top = GetTopDataOffset();
  int row = tree->FlatIndexOf(Node) + top;
  // A row outside the grid, for instance while the row count still lags behind the tree, falls
  // back to the first data row.
  if (row >= RowCount() || row < top) row = top;
  if (HandleAllocated() && row != Row()) {
    // Taken before the current cell changes, since that may scroll the grid.
    const int oldTop = TopRow();
    InvalidateRow(Row());
    if (!options_.Contains(dgAlwaysShowEditor)) HideEditor();
    SetCurrentCell(Col(), row, MoveAnchor, !rowPanel_->Active(), true);
    InvalidateEditors();
    InvalidateRow(row);
    SyncDataSetToGroupRow();
    RefreshAfterRowChange(oldTop);
    return;
  }
  // The row number can be the same while the node behind it is another one, as after a collapse,
  // so the dataset is synchronized here too.
  SyncDataSetToGroupRow();
}

// Climbs to the closest displayed ancestor, stopping at the top level. A record inside a collapsed
// group thus makes that group current and leaves it closed, where GotoGroupNode alone would open
// it.
void TCustomDBGridEh::GotoNearestVisibleGroupNode(TGroupDataTreeNodeEh* Node, bool MoveAnchor) {
  TGridGroupDataTreeEh* tree = dataGrouping_->Tree();
  while (Node && Node->Parent() && Node->Parent() != tree->Root() && !tree->IsNodeDisplayed(Node, true))
    Node = Node->ParentNode();
  GotoGroupNode(Node, MoveAnchor);
}

// Exact opens the groups around the record; otherwise the nearest row on display stands for it. If
// the tree has no node for the record, the current node stays, or the first row is taken when
// there is none.
void TCustomDBGridEh::GotoGroupNodeByKey(int RecordIndex, bool Exact) {
  TGridGroupDataTreeEh* tree = dataGrouping_->Tree();
  TGroupDataTreeNodeEh* node = tree->FindDataNode(RecordIndex);
  if (!node) {
    if (!currentGroupNode_) GotoGroupNode(tree->GetFlatNode(0), false);
    return;
  }
  if (Exact) GotoGroupNode(node, false);
  else GotoNearestVisibleGroupNode(node, false);
}

void TCustomDBGridEh::SyncDataSetToGroupRow() {
  if (!HostLinkActive() || groupSyncing_ || !GroupingActive()) return;
  // A group row stands for its first record, so moving onto the row puts the dataset there.
  const int record = FirstRecordOf(currentGroupNode_);
  if (record < 0) return;
  // Moving the dataset can notify the grid, which would look for the current row again. The flag
  // breaks that circle and is cleared even if the move raises an exception.
  groupSyncing_ = true;
  auto done = Finally([&] { groupSyncing_ = false; });
  TDataSet* ds = dataLink_->DataSet();
  // Tree records count from 0, RecNo from 1. With no position to measure from, the number is set
  // directly; otherwise the move is relative: record 6 from RecNo 3 is a MoveBy of 4.
  if (ds->RecNo() <= 0) ds->SetRecNo(record + 1);
  else ds->MoveBy(record + 1 - ds->RecNo());
}

void TCustomDBGridEh::InsertRecord() {
  TDataSet* ds = dataLink_->DataSet();
  if (!ds) return;
  const bool grouped = GroupingActive() && memTable_;
  if (grouped) {
    const int current = memTable_->InstantReadCurRowNum();
    // The current record's group values are kept for the new one, so that it appears in the group
    // the user was in. This has to precede the insert, which changes the current record.
    if (current >= 0) dataGrouping_->SetNewRecordKeyValues(dataGrouping_->GetRecordKeyValues(current));
  }
  {
    // Keys of a refused insert must not reach a later one.
    auto forget = OnFailure([&] { dataGrouping_->ClearNewRecordKeyValues(); });
    ds->Insert();
  }
  // A table that tells of a new record only once it is posted leaves the keys to the
  // grid: the fields take them now, so that the record is posted into its group.
  if (grouped && ds->State() == dsInsert && !dataGrouping_->NewRecordKeyValues().empty())
    dataGrouping_->ApplyNewRecordKeyValues(nullptr);
}

// Unlike InsertRecord, this hands on no group values, so the new record does not take over the
// current group.
void TCustomDBGridEh::AppendRecord() {
  if (TDataSet* ds = dataLink_->DataSet()) ds->Append();
}

void TCustomDBGridEh::GroupRowMouseDown(TMouseButton, TShiftState Shift, int X, int Y) {
  const TGridCoord cell = CellAtClientPoint(X, Y);
  TGridGroupDataTreeEh* tree = dataGrouping_->Tree();
  TGroupDataTreeNodeEh* node = tree->GetFlatNode(cell.Y - GetTopDataOffset());
  if (!node) return;
  // Text still in the editor is handed over first, since both outcomes below can change the
  // current row.
  dataLink_->UpdateData();
  // The expand sign stands after the bands of the enclosing levels, at the first
  // scrollable column as it lies scrolled.
  const TRect r = CellRect(cell.X, cell.Y);
  int left = r.Left;
  // The same walk as in PaintGroupRow; the two must agree for the click to meet the sign. With a
  // row start of -112, a level 2 sign is sought from -94 to -76.
  for (int col = cell.X - 1; col >= FixedCols(); --col) left -= ColWidths(col) + GridLineWidth();
  left += (node->Level() - 1) * GroupBandWidth;
  if (X >= left && X <= left + GroupBandWidth) {
    // A plain click toggles this group. With Ctrl all groups of its level follow, in the direction
    // that suits the clicked one.
    if (!Shift.Contains(ssCtrl)) {
      node->SetExpanded(!node->Expanded());
    } else if (node->GroupLevel) {
      if (node->Expanded()) node->GroupLevel->CollapseNodes();
      else node->GroupLevel->ExpandNodes();
    }
    // A collapse may have hidden the current row; its nearest displayed ancestor then becomes
    // current.
    if (currentGroupNode_) GotoNearestVisibleGroupNode(currentGroupNode_, false);
    return;
  }
  // The bands left of the sign belong to enclosing groups and do not select this row.
  if (X < left) return;
  recordMoveByGrid_ = true;
  auto moved = Finally([this] { recordMoveByGrid_ = false; });
  // The move is relative to the current row, so it passes through the same posting and clamping as
  // a move by keyboard.
  MoveRecordBy(cell.Y - Row());
}

// ---------------------------------------------------------------------------------
// The group panel

void TCustomDBGridEh::UpdateGroupPanel() {
  // The layout runs before the height is taken from it. Boxes step downwards, so the last one
  // reaches lowest and decides; a panel without levels is 30 high and a hidden one 0.
  int height = 0;
  if (dataGrouping_->GroupPanelVisible()) {
    CalcGroupPanelLayout();
    const int n = dataGrouping_->ActiveGroupLevelCount();
    height = n > 0 ? dataGrouping_->GetActiveGroupLevel(n - 1)->LevelBoxRect.Bottom + 5 : 30;
  }
  if (height != OutBoundaryData()->TopIndent()) OutBoundaryData()->SetTopIndent(height);
  LayoutChanged();
  InvalidateGroupPanel();
}

void TCustomDBGridEh::InvalidateGroupPanel() {
  if (!HandleAllocated() || GroupPanelHeight() <= 0) return;
  const TRect band(0, 0, ClientWidth(), GroupPanelHeight());
  InvalidateRect(Handle(), &band, FALSE);
}

// The metrics the panel is laid out by: W the width of "o", G two thirds of it, and the
// height of a box.
void TCustomDBGridEh::GroupPanelMetrics(int& W, int& G, int& BoxHeight) {
  const bool borrowed = BorrowCanvasDC();
  auto done = Finally([&] {
    if (borrowed) ReturnCanvasDC();
  });
  TCanvas* c = Canvas();
  c->Font()->Assign(Font());
  W = c->TextWidth("o");
  G = W * 2 / 3;
  BoxHeight = c->TextHeight("Wg") + TitleTextMargin() + 3;
}

void TCustomDBGridEh::CalcGroupPanelLayout() {
  int w = 0, g = 0, h = 0;
  GroupPanelMetrics(w, g, h);
  // GroupPanelMetrics may already have given its context back, so the widths below need one of
  // their own.
  const bool borrowed = BorrowCanvasDC();
  auto done = Finally([&] {
    if (borrowed) ReturnCanvasDC();
  });
  TCanvas* c = Canvas();
  c->Font()->Assign(Font());
  int x = w, y = g;
  for (int i = 0; i < dataGrouping_->ActiveGroupLevelCount(); ++i) {
    TGridDataGroupLevelEh* level = dataGrouping_->GetActiveGroupLevel(i);
    TColumnEh* column = level->Column()->HostColumn();
    int width = c->TextWidth(level->Column()->HostTitleCaption()) + TitleTextMargin() + 3 + 16;
    if (column) width += column->Title()->GetFilterButtonWidth();
    // Painting, hit tests and the drop position all read this stored rectangle. With w = 6, g = 4,
    // h = 20 and a width of 80, the first box is 6 to 86 by 4 to 24, and the next starts at 90,
    // 14.
    level->LevelBoxRect = TRect(x, y, x + width, y + h);
    // A staircase: the next box starts right of this one and half a box lower.
    x += width + g;
    y += h / 2;
  }
}

// Returns where a box dropped at X goes, from 0 to the number of active levels, and where the
// marker line stands. A box from 6 to 86 has its middle at 46, so X = 40 gives the place before it
// and X = 50 the place after.
int TCustomDBGridEh::GroupPanelDropIndex(int X, TPoint& LinePos, int& LineHeight) {
  int w = 0, g = 0;
  GroupPanelMetrics(w, g, LineHeight);
  const int n = dataGrouping_->ActiveGroupLevelCount();
  int index = 0;
  while (index < n) {
    const TRect& r = dataGrouping_->GetActiveGroupLevel(index)->LevelBoxRect;
    if (r.Left + r.Width() / 2 > X) break;
    ++index;
  }
  if (n == 0) {
    // With no box to measure from, the line stands half a letter left of where the first box would
    // begin.
    LinePos = TPoint(w - w / 2, g);
  } else if (index < n) {
    const TRect& r = dataGrouping_->GetActiveGroupLevel(index)->LevelBoxRect;
    LinePos = TPoint(r.Left - w / 2, r.Top);
  } else {
    const TRect& r = dataGrouping_->GetActiveGroupLevel(n - 1)->LevelBoxRect;
    LinePos = TPoint(r.Right + w / 2, r.Top);
  }
  return index;
}

void TCustomDBGridEh::PaintOutBoundaryArea(const TRect& R) {
  // The panel is known by its exact band, from the top edge to the panel's height; other areas go
  // to the base class.
  if (dataGrouping_->GroupPanelVisible() && R.Top == 0 && R.Bottom == GroupPanelHeight() && R.Bottom > 0) {
    PaintGroupPanel(R);
    return;
  }
  TCustomGridEh::PaintOutBoundaryArea(R);
}

void TCustomDBGridEh::PaintGroupPanel(const TRect& ARect) {
  TCanvas* c = Canvas();
  const TColor dark = LineColors()->DarkLineColor();
  c->Brush()->SetColor(MixColors(FixedColor(), dark, 85));
  c->FillRect(ARect);
  c->Pen()->SetColor(dark);
  c->MoveTo(ARect.Left, ARect.Bottom - 1);
  c->LineTo(ARect.Right, ARect.Bottom - 1);
  c->Font()->Assign(Font());
  const int w = c->TextWidth("o");
  const int g = w * 2 / 3;
  const int n = dataGrouping_->ActiveGroupLevelCount();
  for (int i = 0; i < n; ++i) {
    TGridDataGroupLevelEh* level = dataGrouping_->GetActiveGroupLevel(i);
    const TRect& box = level->LevelBoxRect;
    PaintGroupLevelBox(box, level);
    if (i + 1 < n) {
      // The elbow down to the next box.
      c->Pen()->SetColor(dark);
      c->MoveTo(box.Right - w, box.Bottom);
      // The line drops g below the box and runs g to the right, which is the gap to the next box.
      // With the figures w = 6, g = 4, h = 20 it arrives at height 28, on the side of a box from
      // 14 to 34.
      c->LineTo(box.Right - w, box.Bottom + g);
      c->LineTo(box.Right + g, box.Bottom + g);
    }
  }
  if (n == 0) {
    c->Font()->Assign(Font());
    c->Font()->SetColor(cl3DDkShadow);
    // The hint is written without a background of its own; the solid brush is put back afterwards
    // for later fills.
    c->Brush()->SetStyle(bsClear);
    const int b = ARect.Bottom;
    c->TextOut(b / 6, b / 6, SGroupPanelEmptyText);
    c->Brush()->SetStyle(bsSolid);
  }
}

void TCustomDBGridEh::PaintGroupLevelBox(const TRect& ARect, TGridDataGroupLevelEh* Level) {
  TCanvas* c = Canvas();
  c->Brush()->SetColor(LineColors()->DarkLineColor());
  c->FrameRect(ARect);
  TRect inner = ARect;
  InflateRect(inner, -1, -1);
  TColumnEh* column = Level->Column() ? Level->Column()->HostColumn() : nullptr;
  // A level without a column keeps its frame but has no title to draw.
  if (!column) return;
  TColumnTitleEh* title = column->Title();
  TDBGirdDrawTitleStateEh s;
  // The pressed level is known by its index among all levels, while the hot level further down is
  // known by its place among the active ones. The two differ once an inactive level stands before,
  // so they must not be mixed.
  s.Down = mouseState_ == dmsGroupLevelDown && pressedGroupLevel_ == Level->Index() && titleButtonDown_;
  s.Is3D = optionsEh_.Contains(dghFixed3D);
  s.Themed = ThemesActive() && !Flat() && s.Is3D;
  s.Caption = title->Caption();
  s.Color = title->Color();
  s.HasFilterButton = stFilter_->Visible() && stFilter_->Location() == stflInTitleFilterEh;
  s.SortMarker = Level->SortOrder() == soAscEh ? smDownEh : smUpEh;
  TFont* f = title->Font();
  c->Font()->Assign(f);
  s.FontCharset = f->Charset();
  s.FontColor = f->Color();
  s.FontSize = f->Size();
  s.FontName = f->Name();
  s.FontStyle = f->Style();
  c->Brush()->SetColor(Color());
  TGridDrawState state{gdFixed};
  if (IsCursorInRect(ARect)) state.Include(gdHotTrack);
  // The box's filter button is hot by the panel's tracking, not by a hot grid cell.
  const int position = Level->ActiveIndex();
  // Holds 1 for a hot filter button and 0 for one that is not while the box is drawn, and returns
  // to -1 on leaving, so ordinary titles painted later are not affected.
  groupBoxButtonState_ =
      dataGrouping_->HotLevelIndex == position && position >= 0 && dataGrouping_->HotLevelPart == 1 ? 1 : 0;
  auto done = Finally([this] { groupBoxButtonState_ = -1; });
  PaintTitleContent(column, inner, s, state);
}

// ---------------------------------------------------------------------------------
// Filter buttons in titles and boxes

bool TCustomDBGridEh::PointInTitleFilterButton(TPoint Point, const TRect& ARect, TRect& ButtonRect, TColumnEh*) {
  int width = Flat() ? FlatEditButtonWidth + (ThemesActive() ? 0 : 1) : GetSystemMetrics(SM_CXVSCROLL);
  TRect r = ARect;
  if (optionsEh_.Contains(dghFixed3D)) InflateRect(r, -1, -1);
  // In a narrow title the button takes at most half the width, leaving room for the caption: a
  // width of 20 allows 10.
  width = std::min(width, r.Width() / 2);
  ButtonRect = TRect(r.Right - width, r.Top, r.Right, r.Bottom);
  // In a tall title the button keeps its height and is centred: 17 high in 0 to 40 it lies from 11
  // to 28. In a lower title it fills the height.
  if (r.Height() > editButtonHeight_) {
    ButtonRect.Top = (r.Top + r.Bottom - editButtonHeight_) / 2;
    ButtonRect.Bottom = ButtonRect.Top + editButtonHeight_;
  }
  return PtInRect(ButtonRect, Point);
}

// Returns 8 over the button and 0 elsewhere. ButtonRect counts only with the 8, since a point in
// the title beside the button also leaves it filled.
int TCustomDBGridEh::TitleFilterButtonHitTest(TGridCoord Cell, TPoint Point, TRect& ButtonRect) {
  ButtonRect = TRect();
  if (!options_.Contains(dgTitles) || Cell.Y != 0 || Cell.X < indicatorOffset_) return 0;
  if (!stFilter_->Visible() || stFilter_->Location() != stflInTitleFilterEh) return 0;
  const int dataCol = RawToDataColumn(Cell.X);
  if (dataCol < 0 || dataCol >= columns_->Count()) return 0;
  TColumnEh* column = columns_->GetColumn(dataCol);
  TRect r = CellRect(Cell.X, Cell.Y);
  if (rowPanel_->Active()) {
    // The column placed under the point inside the panel's title.
    column = nullptr;
    for (int i = 0; i < visibleColumns_->Count() && !column; ++i) {
      TRect placed = visibleColumns_->Items(i)->TitlePlacement;
      // Placements are relative to the title cell, so a copy is shifted to client coordinates
      // before it is compared with the point.
      OffsetRect(placed, r.Left, r.Top);
      if (PtInRect(placed, Point)) {
        column = visibleColumns_->Items(i);
        r = placed;
      }
    }
    if (!column) return 0;
  } else if (IsMultiTitleActive() && static_cast<size_t>(dataCol) < leafColumns_.size() &&
             leafColumns_[static_cast<size_t>(dataCol)].Leaf) {
    // Only the column's own title, at the bottom, carries the button.
    r.Top = r.Bottom - leafColumns_[static_cast<size_t>(dataCol)].Leaf->Height;
  }
  return PointInTitleFilterButton(Point, r, ButtonRect, column) ? 8 : 0;
}

// ---------------------------------------------------------------------------------
// The mouse over the panel

void TCustomDBGridEh::TrackGroupPanelHotLevel(int X, int Y) {
  // Part is 1 over the filter button, 0 over the rest of a box, and both values are -1 outside the
  // boxes. The result goes to HotLevelIndex and HotLevelPart, which PaintGroupLevelBox reads.
  int index = -1, part = -1;
  if (dataGrouping_->GroupPanelVisible() && Y >= 0 && Y < GroupPanelHeight() && X >= 0 && X < ClientWidth()) {
    const bool filterInTitles = stFilter_->Visible() && stFilter_->Location() == stflInTitleFilterEh;
    for (int i = 0; i < dataGrouping_->ActiveGroupLevelCount() && index < 0; ++i) {
      TRect box = dataGrouping_->GetActiveGroupLevel(i)->LevelBoxRect;
      InflateRect(box, -1, -1);
      if (!PtInRect(box, TPoint(X, Y))) continue;
      index = i;
      TRect button;
      part = filterInTitles && PointInTitleFilterButton(TPoint(X, Y), box, button, nullptr) ? 1 : 0;
    }
  }
  TDBGridEhDataGroupsEh* g = dataGrouping_;
  if (index == g->HotLevelIndex && part == g->HotLevelPart) return;
  auto invalidateBox = [this](int I) {
    // The remembered index may be past the end if levels were removed since the last mouse move.
    if (I >= 0 && I < dataGrouping_->ActiveGroupLevelCount() && HandleAllocated())
      InvalidateRect(Handle(), &dataGrouping_->GetActiveGroupLevel(I)->LevelBoxRect, FALSE);
  };
  // The old box is repainted to lose its hot look and the new one to gain it; moving between
  // caption and button repaints the same box.
  invalidateBox(g->HotLevelIndex);
  g->HotLevelIndex = index;
  g->HotLevelPart = part;
  invalidateBox(index);
}

void TCustomDBGridEh::UpdatePressedLevelBox(int X, int Y) {
  if (pressedGroupLevel_ < 0 || pressedGroupLevel_ >= dataGrouping_->GroupLevels()->Count()) return;
  const TRect& box = dataGrouping_->GroupLevels()->Items(pressedGroupLevel_)->LevelBoxRect;
  const bool down = PtInRect(box, TPoint(X, Y));
  // Repaints only when the pointer crosses the edge of the pressed box, not on each move.
  if (down == titleButtonDown_) return;
  titleButtonDown_ = down;
  if (HandleAllocated()) InvalidateRect(Handle(), &box, FALSE);
}

void TCustomDBGridEh::GroupPanelMouseDown(bool& Handled, TShiftState Shift, int X, int Y) {
  if (Handled) return;
  for (int i = 0; i < dataGrouping_->ActiveGroupLevelCount(); ++i) {
    TGridDataGroupLevelEh* level = dataGrouping_->GetActiveGroupLevel(i);
    TRect box = level->LevelBoxRect;
    // One pixel is taken off on each side, as in PaintGroupLevelBox, so the button is sought where
    // it was drawn.
    InflateRect(box, -1, -1);
    if (!PtInRect(box, TPoint(X, Y))) continue;
    Handled = true;
    TColumnEh* column = level->Column()->HostColumn();
    TRect button;
    if (column && stFilter_->Visible() && stFilter_->Location() == stflInTitleFilterEh &&
        PointInTitleFilterButton(TPoint(X, Y), box, button, column)) {
      pressedFilterButtonRect_ = button;
      // A press on the button while the list is open only closes it; otherwise the list opens
      // below the box, whose rectangle is turned into screen coordinates for that.
      if (filterListShown_) {
        CloseFilterPopupList(false);
      } else {
        CloseFilterPopupList(false);
        TRect r = level->LevelBoxRect;
        const TPoint origin = ClientToScreen(TPoint(0, 0));
        OffsetRect(r, origin.X, origin.Y);
        DropDownFilterList(column, r);
        pressedFilterButtonRect_ = button;
      }
      InvalidateRect(Handle(), &level->LevelBoxRect, FALSE);
      return;
    }
    bool titleButton = column && column->Title()->TitleButton();
    if (column) CheckTitleButton(column->Index(), titleButton);
    // A box that is no title button is dragged from the first press. A title button waits, since
    // the press may be a click that turns the sort order; GroupLevelDownMouseMove turns it into a
    // drag later.
    if (!titleButton || IsDesigning()) {
      DraggedLevelIndex = i;
      groupDragColumn_ = column;
      BeginGroupPanelDrag(Shift, X, Y);
    } else if (MouseCapture()) {
      mouseTracking_ = true;
      pressedTitleCol_ = -1;
      pressedColumn_ = column->Index();
      // Stored as the index among all levels; DraggedLevelIndex above holds the place among the
      // active ones.
      pressedGroupLevel_ = level->Index();
      groupDragColumn_ = column;
      mouseState_ = dmsGroupLevelDown;
      UpdateHotCell(X, Y);
    }
    return;
  }
}

void TCustomDBGridEh::GroupLevelDownMouseMove(TShiftState Shift, int X, int Y) {
  UpdateHotCell(X, Y);
  // Up to 3 pixels in each direction still count as a click; a fourth starts the drag.
  if (std::abs(X - mouseDownPos_.X) <= 3 && std::abs(Y - mouseDownPos_.Y) <= 3) return;
  // The pressed box is dragged: it is moved in the band or taken back to the titles.
  const int pressed = pressedGroupLevel_;
  StopTracking();
  titleButtonDown_ = false;
  // The drag needs the mouse beyond the window's edge, so the capture is taken again once tracking
  // has stopped, but only while the left button is really held.
  if (GetKeyState(VK_LBUTTON) < 0) SetMouseCapture(true);
  pressedGroupLevel_ = -1;
  if (pressed < 0 || pressed >= dataGrouping_->GroupLevels()->Count()) return;
  // Translates the pressed index into the place among the active levels that the drag works with.
  DraggedLevelIndex = dataGrouping_->GroupLevels()->Items(pressed)->ActiveIndex();
  BeginGroupPanelDrag(Shift, X, Y);
}

void TCustomDBGridEh::GroupPanelMouseUp(TShiftState, int X, int Y) {
  const int pressed = pressedGroupLevel_;
  pressedGroupLevel_ = -1;
  const bool valid = pressed >= 0 && pressed < dataGrouping_->GroupLevels()->Count();
  // Released over the pressed box: judged before the tracking ends and lets the box up.
  const bool over = valid && PtInRect(dataGrouping_->GroupLevels()->Items(pressed)->LevelBoxRect, TPoint(X, Y));
  StopTracking();
  titleButtonDown_ = false;
  groupDragColumn_ = nullptr;
  if (!valid) return;
  TGridDataGroupLevelEh* level = dataGrouping_->GroupLevels()->Items(pressed);
  InvalidateRect(Handle(), &level->LevelBoxRect, FALSE);
  // Released outside the box, or on a level that has lost its column, the press has no effect
  // beyond the repaint.
  if (!over || !level->Column()) return;
  TColumnEh* column = level->Column()->HostColumn();
  if (column) TitleBtnClick(column->Index(), column);
  // The click handler runs before the order turns, so it still sees the old one.
  level->SetSortOrder(level->SortOrder() == soAscEh ? soDescEh : soAscEh);
  if (currentGroupNode_) GotoNearestVisibleGroupNode(currentGroupNode_, false);
  InvalidateGroupPanel();
}

void TCustomDBGridEh::BeginGroupPanelDrag(TShiftState, int X, int) {
  // Whatever the mouse was doing ends: a column move that reached the band, a pressed box.
  CancelMouseOperation();
  TPoint pos;
  int height = 0;
  GroupPanelDropIndex(X, pos, height);
  SharedGridMoveLine()->ShowMoveLine(this, pos, height, true);
  // Set last, because CancelMouseOperation above ends whatever state the mouse was in.
  mouseState_ = dmsDragToGroupPanel;
}

void TCustomDBGridEh::DragTitleOverGroupPanel(TShiftState Shift, int X, int Y) {
  if (Y < GroupPanelHeight()) {
    TPoint pos;
    int height = 0;
    GroupPanelDropIndex(X, pos, height);
    SharedGridMoveLine()->MoveToClientPoint(this, pos);
    return;
  }
  // Out of the band downwards: an ordinary column move of that column.
  TColumnEh* column = groupDragColumn_;
  // Column and level are read before the call that ends the band drag, which clears
  // groupDragColumn_.
  const int level = DraggedLevelIndex;
  if (level >= 0 && level < dataGrouping_->ActiveGroupLevelCount())
    column = dataGrouping_->GetActiveGroupLevel(level)->Column()->HostColumn();
  // Passing false hides the marker and ends the band drag without changing a level.
  // DraggedLevelIndex survives it, so the column move that follows can still dissolve the level.
  DropTitleOnGroupPanel(Shift, X, false, Y);
  if (column && rowPanel_->Active() && optionsEh_.Contains(dghColumnMove)) {
    BeginRowPanelDragOut(column, level, Shift, X, Y);
    return;
  }
  if (!column) return;
  const int raw = DataToRawColumn(column->Index());
  if (raw < 0 || raw >= ColCount()) return;
  TGridDrawInfoEh info;
  ComputeLayoutInfo(info);
  BeginColumnMoveAt(raw, X, Y, info);
}

void TCustomDBGridEh::DropTitleOnGroupPanel(TShiftState, int X, bool Drop, int) {
  TPoint pos;
  int height = 0;
  int index = GroupPanelDropIndex(X, pos, height);
  SharedGridMoveLine()->Hide();
  mouseState_ = dmsNone;
  TColumnEh* column = groupDragColumn_;
  groupDragColumn_ = nullptr;
  // Without a drop the dragged level stays known: a column move may take it out of the band.
  if (!Drop) return;
  const int dragged = DraggedLevelIndex;
  DraggedLevelIndex = -1;
  // No dragged level means that a title came from the grid: a new level is made for it and the
  // column is hidden, since the group rows now show its value.
  if (dragged < 0) {
    if (!column) return;
    TGridDataGroupLevelEh* level = dataGrouping_->GroupLevels()->Add();
    // The new level is already counted, so Count - 1 is the last place it can take.
    level->SetIndex(std::min(index, dataGrouping_->GroupLevels()->Count() - 1));
    level->SetColumn(column);
    column->SetVisible(false);
    return;
  }
  if (dragged >= dataGrouping_->ActiveGroupLevelCount()) return;
  TGridDataGroupLevelEh* level = dataGrouping_->GetActiveGroupLevel(dragged);
  // Taking the box out shifts the later ones down. With A, B, C, dragging A to the gap before C
  // gives 2, which becomes 1 and yields B, A, C. Dropping A right behind itself gives 1, then 0,
  // and nothing moves.
  if (dragged < index) --index;
  if (index != dragged) level->SetIndex(index);
}

// Clears what the grouping remembers of a column that is going away. Its levels stay in the list
// without a column, which is why the code here tests a level's column for null in several places.
void TCustomDBGridEh::ColumnGroupingGoing(TColumnEh* Column) {
  if (!dataGrouping_ || IsDestroying()) return;
  if (groupDragColumn_ == Column) groupDragColumn_ = nullptr;
  TGridDataGroupLevelsEh* levels = dataGrouping_->GroupLevels();
  for (int i = 0; i < levels->Count(); ++i)
    if (levels->Items(i)->Column() == static_cast<IColumnEhHost*>(Column)) levels->Items(i)->SetColumn(nullptr);
}

void TCustomDBGridEh::DissolveDraggedGroupLevel() {
  const int dragged = DraggedLevelIndex;
  // Forgotten before anything else, so that a later call cannot dissolve another level that has
  // moved into this place.
  DraggedLevelIndex = -1;
  if (dragged < 0 || dragged >= dataGrouping_->ActiveGroupLevelCount()) return;
  TGridDataGroupLevelEh* level = dataGrouping_->GetActiveGroupLevel(dragged);
  TColumnEh* column = level->Column() ? level->Column()->HostColumn() : nullptr;
  // Undoes the hiding done when the title was dropped on the panel. The column is fetched before
  // the level is freed, as it is reached only through the level.
  if (column) column->SetVisible(true);
  level->Free();
}
