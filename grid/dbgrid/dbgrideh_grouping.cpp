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

constexpr int GroupBandWidth = 18;

const char* const SGroupPanelEmptyText = "Drag a column header here to group by that column";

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

void TCustomDBGridEh::HostGroupingActiveChanged() {
  if (IsDesigning() && dataGrouping_->Active() && !IsLoading() && HostLinkActive() && !memTable_)
    ShowMessage(SMemTableNotSupportedEh);
  UpdateGroupIndent();
  if (GroupingActive())
    MemTableRecordChanged(-1, 4, -1);
  else
    currentGroupNode_ = nullptr;
  LinkActive(HostLinkActive());
  UpdateGroupPanel();
  if (OnActiveGroupingStructChanged) OnActiveGroupingStructChanged(this);
}

void TCustomDBGridEh::HostGroupStructureChanged() {
  UpdateGroupIndent();
  MemTableRecordChanged(-1, 4, -1);
  UpdateGroupPanel();
  if (OnActiveGroupingStructChanged) OnActiveGroupingStructChanged(this);
}

void TCustomDBGridEh::HostApplyGroupNodeRowHeight(TGroupDataTreeNodeEh* Node) {
  const int i = dataGrouping_->Tree()->FlatIndexOf(Node);
  if (i >= 0) ApplyRowHeight(i);
}

void TCustomDBGridEh::HostGroupNodeFreeing(TGroupDataTreeNodeEh* Node) {
  if (currentGroupNode_ == Node) currentGroupNode_ = nullptr;
  if (drawingGroupNode_ == Node) drawingGroupNode_ = nullptr;
  std::erase(paintedGroupRows_, Node);
}

void TCustomDBGridEh::HostDataGroupGetRowText(TGroupDataTreeNodeEh* Node, AnsiString& Text) {
  if (OnDataGroupGetRowText) OnDataGroupGetRowText(this, Node, Text);
}

// ---------------------------------------------------------------------------------
// Rows

void TCustomDBGridEh::MemTableRecordChanged(int Index, int Kind, int OldIndex) {
  if (!memTable_ || memTable_->MemTableIsTreeList()) return;
  if (!GroupingActive()) {
    if (Kind == 3 && OldIndex >= 0) {
      const int top = GetTopDataOffset();
      if (OldIndex + top < RowCount() && Index + top < RowCount()) MoveRow(OldIndex + top, Index + top);
    }
    UpdateRowCount();
    if (Kind == 4) GroupingStructureChanged();
    return;
  }
  TGridGroupDataTreeEh* tree = dataGrouping_->Tree();
  switch (Kind) {
    case 0: tree->RecordInserted(Index); break;
    case 1: tree->RecordChanged(Index); break;
    case 2: tree->RecordDeleted(Index); break;
    case 4: {
      tree->RebuildTree(memTable_);
      if (HostLinkActive() && !groupSyncing_) {
        groupSyncing_ = true;
        auto done = Finally([&] { groupSyncing_ = false; });
        GotoGroupNodeByKey(memTable_->InstantReadCurRowNum(), false);
      }
      break;
    }
    default: break;
  }
}

void TCustomDBGridEh::GroupingRowsChanged() {
  UpdateRowCount();
  UpdateAllRowHeights();
  if (!HandleAllocated()) return;
  // The current row follows its node; a node that went leaves the record's row current.
  const int top = GetTopDataOffset();
  if (!currentGroupNode_ && HostLinkActive() && !groupSyncing_) {
    groupSyncing_ = true;
    auto done = Finally([&] { groupSyncing_ = false; });
    GotoGroupNodeByKey(memTable_->InstantReadCurRowNum(), false);
  }
  const int i = dataGrouping_->Tree()->FlatIndexOf(currentGroupNode_);
  if (i >= 0 && i + top != Row() && i + top < RowCount()) SetCurrentCell(Col(), i + top, true, false, false);
  UpdateVertScrollBar();
  Invalidate();
}

int TCustomDBGridEh::GetGroupRowHeight(TGroupDataTreeNodeEh* Node) {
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

void TCustomDBGridEh::PaintGroupRow(TColumnEh* Column, int ARow, const TRect& ARect, TGridDrawState State,
                                    int FlatIndex) {
  TGridGroupDataTreeEh* tree = dataGrouping_->Tree();
  TGroupDataTreeNodeEh* node = tree->GetFlatNode(FlatIndex);
  if (!node || std::find(paintedGroupRows_.begin(), paintedGroupRows_.end(), node) != paintedGroupRows_.end())
    return;
  paintedGroupRows_.push_back(node);
  TCanvas* c = Canvas();
  TGridDataGroupLevelEh* level = node->GroupLevel;
  AnsiString text;
  if (level) level->GetGroupRowText(node, text);
  if (IsGridFocused() && ARow == Row()) State.Include(gdFocused);
  const int rawCol = DataToRawColumn(Column->Index());

  // The row starts at the first scrollable column.
  TRect row = ARect;
  for (int col = rawCol - 1; col >= FixedCols(); --col) row.Left -= ColWidths(col) + GridLineWidth();
  const TColor dataLine = LineColors()->CellLineColor(indicatorOffset_, ARow);
  const int L = node->Level();
  TGroupDataTreeNodeEh* next = tree->GetFlatNode(FlatIndex + 1);
  const int nextLevel = next ? next->Level() : 0;
  for (int h = 0; h < L - 1; ++h) {
    const TRect band(row.Left + (L - 2 - h) * GroupBandWidth, row.Top, row.Left + (L - 1 - h) * GroupBandWidth,
                     row.Bottom);
    c->Brush()->SetColor(dataGrouping_->GetActiveGroupLevel(L - h - 2)->Color());
    c->FillRect(band);
    c->Pen()->SetColor(dataLine);
    c->MoveTo(band.Right - 1, band.Top);
    c->LineTo(band.Right - 1, band.Bottom);
    if (h + nextLevel < L) {
      c->MoveTo(band.Left, band.Bottom - 1);
      c->LineTo(band.Right, band.Bottom - 1);
    }
  }
  const int left = row.Left + (L - 1) * GroupBandWidth;

  c->Font()->Assign(level ? level->Font() : Font());
  TColor bg = level ? level->Color() : Color();
  GetCurrentRowHighlight(FlatIndex, c->Font(), bg, State.Contains(gdSelected));
  c->Brush()->SetColor(bg);

  const TRect sign(left, row.Top, left + GroupBandWidth, row.Bottom - 1);
  c->FillRect(sign);
  DrawTreeNodeElement(c, sign, node->Expanded() ? 3 : 7, false, 1.0, 1.0, false);
  c->Pen()->SetColor(node->Expanded() && level ? level->Color() : dataLine);
  c->MoveTo(sign.Left, row.Bottom - 1);
  c->LineTo(sign.Right, row.Bottom - 1);

  // The text runs to the right edge of the last visible column.
  int right = ARect.Right;
  for (int col = rawCol + 1; col < ColCount(); ++col)
    if (ColWidths(col) > 0) right += GridLineWidth() + ColWidths(col);
  right = std::min(right, ClientWidth());
  TRect textRect(sign.Right, row.Top, right, row.Bottom - 1);
  WriteCellText(Column, c, textRect, true, 2, Flat() ? 1 : 2, text, taLeftJustify, tlTop, false, false, 0, 0);
  c->Pen()->SetColor(dataLine);
  c->MoveTo(textRect.Left - 1, row.Bottom - 1);
  c->LineTo(textRect.Right, row.Bottom - 1);

  if (ARow == Row() && IsGridFocused() && !IsDesigning() && !options_.Contains(dgRowSelect) && layoutLock_ == 0)
    DrawFocusFrame(c, TRect(sign.Left, row.Top, textRect.Right, row.Bottom - 1));
}

void TCustomDBGridEh::PaintGroupIndent(const TRect& ARect, int FlatIndex, int Level) {
  TCanvas* c = Canvas();
  TGridGroupDataTreeEh* tree = dataGrouping_->Tree();
  const int indentRight = ARect.Left + groupIndent_;
  c->Brush()->SetColor(Color());
  c->FillRect(TRect(ARect.Left, ARect.Top, indentRight, ARect.Bottom));
  const TColor dataLine = LineColors()->CellLineColor(indicatorOffset_, FlatIndex);
  c->Pen()->SetColor(dataLine);
  c->MoveTo(indentRight, ARect.Bottom - 1);
  c->LineTo(ARect.Right, ARect.Bottom - 1);
  TGroupDataTreeNodeEh* next = tree->GetFlatNode(FlatIndex + 1);
  const int nextLevel = next ? next->Level() : 0;
  for (int h = 0; h < Level - 1; ++h) {
    const TRect band(indentRight - (h + 1) * GroupBandWidth, ARect.Top, indentRight - h * GroupBandWidth,
                     ARect.Bottom);
    c->Brush()->SetColor(dataGrouping_->GetActiveGroupLevel(Level - h - 2)->Color());
    c->FillRect(band);
    c->Pen()->SetColor(dataLine);
    c->MoveTo(band.Right - 1, band.Top);
    c->LineTo(band.Right - 1, band.Bottom);
    if (h + nextLevel < Level) {
      c->MoveTo(band.Left, band.Bottom - 1);
      c->LineTo(band.Right, band.Bottom - 1);
    }
  }
}

// ---------------------------------------------------------------------------------
// Moving over group rows

void TCustomDBGridEh::GroupRowKeyDown(Word& Key, TShiftState Shift) {
  if (Shift.Contains(ssShift) || Shift.Contains(ssAlt) || Shift.Contains(ssCtrl)) return;
  TGroupDataTreeNodeEh* node = currentGroupNode_;
  const bool group = node && node->IsGroup();
  switch (Key) {
    case VK_ESCAPE:
      EscapeKeyDown();
      break;
    case VK_PRIOR: MoveRecordBy(-std::max(1, VisibleRowCount())); break;
    case VK_NEXT: MoveRecordBy(std::max(1, VisibleRowCount())); break;
    case VK_UP: MoveRecordBy(-1); break;
    case VK_DOWN: MoveRecordBy(1); break;
    case VK_LEFT:
      if (group && node->Expanded()) node->SetExpanded(false);
      else SendMessage(Handle(), WM_HSCROLL, SB_LINEUP, 0);
      break;
    case VK_RIGHT:
      if (group && !node->Expanded()) node->SetExpanded(true);
      else SendMessage(Handle(), WM_HSCROLL, SB_LINEDOWN, 0);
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
  Key = 0;
}

int TCustomDBGridEh::MoveGroupRowBy(int Distance) {
  TGridGroupDataTreeEh* tree = dataGrouping_->Tree();
  const int p = std::max(0, tree->FlatIndexOf(currentGroupNode_));
  dataLink_->UpdateData();
  TDataSet* ds = dataLink_->DataSet();
  if (Distance != 0 && ds && IsEditState(ds->State())) {
    if (ds->Modified()) ds->Post();
    else ds->Cancel();
  }
  if (tree->FlatNodeCount() == 0) return 0;
  Distance = std::clamp(p + Distance, 0, tree->FlatNodeCount() - 1) - p;
  GotoGroupNode(tree->GetFlatNode(p + Distance), true);
  return Distance;
}

void TCustomDBGridEh::GotoGroupNode(TGroupDataTreeNodeEh* Node, bool MoveAnchor) {
  if (!Node) return;
  TGridGroupDataTreeEh* tree = dataGrouping_->Tree();
  for (TBaseTreeNodeEh* p = Node->Parent(); p && p != tree->Root(); p = p->Parent()) p->SetExpanded(true);
  currentGroupNode_ = Node;
  const int top = GetTopDataOffset();
  int row = tree->FlatIndexOf(Node) + top;
  if (row >= RowCount() || row < top) row = top;
  if (HandleAllocated() && row != Row()) {
    InvalidateRow(Row());
    if (!options_.Contains(dgAlwaysShowEditor)) HideEditor();
    SetCurrentCell(Col(), row, MoveAnchor, true, true);
    InvalidateEditors();
    InvalidateRow(row);
  }
  SyncDataSetToGroupRow();
}

void TCustomDBGridEh::GotoNearestVisibleGroupNode(TGroupDataTreeNodeEh* Node, bool MoveAnchor) {
  TGridGroupDataTreeEh* tree = dataGrouping_->Tree();
  while (Node && Node->Parent() && Node->Parent() != tree->Root() && !tree->IsNodeDisplayed(Node, true))
    Node = Node->ParentNode();
  GotoGroupNode(Node, MoveAnchor);
}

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
  const int record = FirstRecordOf(currentGroupNode_);
  if (record < 0) return;
  groupSyncing_ = true;
  auto done = Finally([&] { groupSyncing_ = false; });
  TDataSet* ds = dataLink_->DataSet();
  if (ds->RecNo() <= 0) ds->SetRecNo(record + 1);
  else ds->MoveBy(record + 1 - ds->RecNo());
}

void TCustomDBGridEh::InsertRecord() {
  TDataSet* ds = dataLink_->DataSet();
  if (!ds) return;
  if (GroupingActive() && memTable_) {
    TGroupKeyValuesEh keys = dataGrouping_->GetRecordKeyValues(memTable_->InstantReadCurRowNum());
    dataGrouping_->SetNewRecordKeyValues(keys);
  }
  ds->Insert();
}

void TCustomDBGridEh::AppendRecord() {
  if (TDataSet* ds = dataLink_->DataSet()) ds->Append();
}

void TCustomDBGridEh::GroupRowMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  const TGridCoord cell = CellAtClientPoint(X, Y);
  TGridGroupDataTreeEh* tree = dataGrouping_->Tree();
  TGroupDataTreeNodeEh* node = tree->GetFlatNode(cell.Y - GetTopDataOffset());
  if (!node || Button != mbLeft) return;
  dataLink_->UpdateData();
  // The expand sign stands after the bands of the enclosing levels, at the first scrollable column.
  TRect first = CellRect(FixedCols(), cell.Y);
  int left = first.Left;
  if (first.Width() == 0) {
    const TRect r = CellRect(cell.X, cell.Y);
    left = r.Left;
    for (int col = cell.X - 1; col >= FixedCols(); --col) left -= ColWidths(col) + GridLineWidth();
  }
  left += (node->Level() - 1) * GroupBandWidth;
  const bool onSign = X >= left && X < left + GroupBandWidth;
  {
    recordMoveByGrid_ = true;
    auto moved = Finally([this] { recordMoveByGrid_ = false; });
    GotoGroupNode(node, true);
  }
  if (onSign || Shift.Contains(ssDouble)) node->SetExpanded(!node->Expanded());
}

// ---------------------------------------------------------------------------------
// The group panel

void TCustomDBGridEh::UpdateGroupPanel() {
  int height = 0;
  if (dataGrouping_->GroupPanelVisible()) {
    CalcGroupPanelLayout();
    const int n = dataGrouping_->ActiveGroupLevelCount();
    height = n > 0 ? dataGrouping_->GetActiveGroupLevel(n - 1)->LevelBoxRect.Bottom + 5 : 30;
  }
  if (height == OutBoundaryData()->TopIndent()) return;
  OutBoundaryData()->SetTopIndent(height);
  LayoutChanged();
}

void TCustomDBGridEh::CalcGroupPanelLayout() {
  const bool borrowed = BorrowCanvasDC();
  auto done = Finally([&] {
    if (borrowed) ReturnCanvasDC();
  });
  TCanvas* c = Canvas();
  c->Font()->Assign(Font());
  const int w = c->TextWidth("o");
  const int g = w * 2 / 3;
  const int textHeight = c->TextHeight("Wg");
  int x = w, y = g;
  for (int i = 0; i < dataGrouping_->ActiveGroupLevelCount(); ++i) {
    TGridDataGroupLevelEh* level = dataGrouping_->GetActiveGroupLevel(i);
    const int h = textHeight + TitleTextMargin() + 3;
    const int width = c->TextWidth(level->Column()->HostTitleCaption()) + TitleTextMargin() + 3 + 16;
    level->LevelBoxRect = TRect(x, y, x + width, y + h);
    x += width + g;
    y += h / 2;
  }
}

int TCustomDBGridEh::GroupPanelDropIndex(int X, TPoint& LinePos, int& LineHeight) {
  const bool borrowed = BorrowCanvasDC();
  auto done = Finally([&] {
    if (borrowed) ReturnCanvasDC();
  });
  Canvas()->Font()->Assign(Font());
  const int w = Canvas()->TextWidth("o");
  const int g = w * 2 / 3;
  LineHeight = Canvas()->TextHeight("Wg") + TitleTextMargin() + 3;
  const int n = dataGrouping_->ActiveGroupLevelCount();
  int index = 0;
  while (index < n) {
    const TRect& r = dataGrouping_->GetActiveGroupLevel(index)->LevelBoxRect;
    if (r.Left + r.Width() / 2 > X) break;
    ++index;
  }
  if (n == 0 || index == 0) {
    LinePos = n == 0 ? TPoint(w - w / 2, g)
                     : TPoint(dataGrouping_->GetActiveGroupLevel(0)->LevelBoxRect.Left - w / 2,
                              dataGrouping_->GetActiveGroupLevel(0)->LevelBoxRect.Top);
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
      c->Pen()->SetColor(dark);
      c->MoveTo(box.Right - w, box.Bottom);
      c->LineTo(box.Right - w, box.Bottom + g);
      c->LineTo(box.Right + g, box.Bottom + g);
    }
  }
  if (n == 0) {
    c->Font()->Assign(Font());
    c->Font()->SetColor(cl3DDkShadow);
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
  if (!column) return;
  TDBGirdDrawTitleStateEh s;
  s.Down = mouseState_ == dmsGroupLevelDown && pressedGroupLevel_ == Level->Index() && IsCursorInRect(ARect);
  s.Is3D = optionsEh_.Contains(dghFixed3D);
  s.Themed = ThemesActive() && !Flat() && s.Is3D;
  s.Caption = column->Title()->Caption();
  s.Color = Color();
  s.SortMarker = Level->SortOrder() == soAscEh ? smDownEh : smUpEh;
  TFont* f = column->Title()->Font();
  s.FontCharset = f->Charset();
  s.FontColor = f->Color();
  s.FontSize = f->Size();
  s.FontName = f->Name();
  s.FontStyle = f->Style();
  c->Brush()->SetColor(Color());
  c->FillRect(inner);
  TGridDrawState state{};
  PaintTitleContent(column, inner, s, state);
}

void TCustomDBGridEh::GroupPanelMouseDown(bool& Handled, TShiftState Shift, int X, int Y) {
  if (Handled) return;
  for (int i = 0; i < dataGrouping_->ActiveGroupLevelCount(); ++i) {
    TGridDataGroupLevelEh* level = dataGrouping_->GetActiveGroupLevel(i);
    TRect box = level->LevelBoxRect;
    InflateRect(box, -1, -1);
    if (!PtInRect(box, TPoint(X, Y))) continue;
    TColumnEh* column = level->Column()->HostColumn();
    bool button = column && column->Title()->TitleButton();
    if (column) CheckTitleButton(column->Index(), button);
    if (!button || IsDesigning()) {
      DraggedLevelIndex = i;
      groupDragColumn_ = column;
      BeginGroupPanelDrag(Shift, X, Y);
    } else if (MouseCapture()) {
      pressedGroupLevel_ = level->Index();
      mouseState_ = dmsGroupLevelDown;
      InvalidateRect(Handle(), &level->LevelBoxRect, FALSE);
    }
    Handled = true;
    return;
  }
}

void TCustomDBGridEh::GroupPanelMouseUp(TShiftState, int X, int Y) {
  StopTracking();
  const int pressed = pressedGroupLevel_;
  pressedGroupLevel_ = -1;
  if (pressed < 0 || pressed >= dataGrouping_->GroupLevels()->Count()) return;
  TGridDataGroupLevelEh* level = dataGrouping_->GroupLevels()->Items(pressed);
  if (!PtInRect(level->LevelBoxRect, TPoint(X, Y)) || !level->Column()) {
    InvalidateRect(Handle(), &level->LevelBoxRect, FALSE);
    return;
  }
  TColumnEh* column = level->Column()->HostColumn();
  if (column) TitleBtnClick(column->Index(), column);
  level->SetSortOrder(level->SortOrder() == soAscEh ? soDescEh : soAscEh);
  if (currentGroupNode_) GotoNearestVisibleGroupNode(currentGroupNode_, false);
  Invalidate();
}

void TCustomDBGridEh::BeginGroupPanelDrag(TShiftState, int X, int) {
  StopTracking();
  TPoint pos;
  int height = 0;
  GroupPanelDropIndex(X, pos, height);
  SharedGridMoveLine()->ShowMoveLine(this, pos, height, true);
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
  const int level = DraggedLevelIndex;
  DropTitleOnGroupPanel(Shift, X, false, Y);
  if (column && rowPanel_->Active() && optionsEh_.Contains(dghColumnMove)) {
    BeginRowPanelDragOut(column, level, Shift, X, Y);
    return;
  }
  if (!column || !column->Visible() || !optionsEh_.Contains(dghColumnMove)) return;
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
  const int dragged = DraggedLevelIndex;
  DraggedLevelIndex = -1;
  if (!Drop) return;
  if (dragged < 0) {
    if (!column) return;
    TGridDataGroupLevelEh* level = dataGrouping_->GroupLevels()->Add();
    level->SetIndex(std::min(index, dataGrouping_->GroupLevels()->Count() - 1));
    level->SetColumn(column);
    column->SetVisible(false);
    return;
  }
  if (dragged >= dataGrouping_->ActiveGroupLevelCount()) return;
  TGridDataGroupLevelEh* level = dataGrouping_->GetActiveGroupLevel(dragged);
  if (dragged < index) --index;
  if (index != dragged) level->SetIndex(index);
}
