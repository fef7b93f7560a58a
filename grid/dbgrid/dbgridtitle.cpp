// Column titles with their sort markers, and the tree of a multi-level title header.
#include "grid/dbgrid/dbgrideh.h"
#include "grid/dbgrid/dbgridehunit.h"
#include "grid/dbgrid/griddatalink.h"
#include "platform/core/encoding.h"
#include "platform/core/sysutils.h"
#include "platform/win/winuser.h"

// ---------------------------------------------------------------------------------
// TColumnTitleEh

TColumnTitleEh::TColumnTitleEh(TColumnEh* AColumn) : column_(AColumn), font_(new TFont) {
  // The default font is copied before OnChange is attached. In the other order the copy would
  // reach FontChanged, mark cvTitleFont as assigned and cut the title off from later changes of
  // the grid's title font.
  if (TFont* def = DefaultFont()) font_->Assign(def);
  font_->OnChange = TNotifyEvent(this, &TColumnTitleEh::FontChanged);
  // Written straight to the field, because SetTitleButton would mark the value as assigned to this
  // column.
  titleButton_ = false;
  SetSortMarker(smNoneEh);
  SetImageIndex(-1);
}

TColumnTitleEh::~TColumnTitleEh() { FreeObject(font_); }

TPersistent* TColumnTitleEh::GetOwner() { return column_; }

// Null while the title has no column or the column has no grid; the Default methods then fall back
// to fixed values or to the column.
TCustomDBGridEh* TColumnTitleEh::Grid() const { return column_ ? column_->GetGrid() : nullptr; }

// Title values resolve in steps: the column's own value if its cvTitle flag is set, else the title
// of the grid's ColumnDefValues, else a constant. The caption and the font have other sources for
// their defaults.
TAlignment TColumnTitleEh::DefaultAlignment() const {
  TCustomDBGridEh* g = Grid();
  return g ? g->ColumnDefValues()->Title()->Alignment() : taLeftJustify;
}

AnsiString TColumnTitleEh::DefaultCaption() const {
  TField* f = column_->Field();
  return f ? f->DisplayName() : column_->FieldName();
}

TColor TColumnTitleEh::DefaultColor() const {
  TCustomDBGridEh* g = Grid();
  return g ? g->ColumnDefValues()->Title()->Color() : clBtnFace;
}

bool TColumnTitleEh::DefaultEndEllipsis() const {
  TCustomDBGridEh* g = Grid();
  return g ? g->ColumnDefValues()->Title()->EndEllipsis() : false;
}

TTextOrientationEh TColumnTitleEh::DefaultOrientation() const {
  TCustomDBGridEh* g = Grid();
  return g ? g->ColumnDefValues()->Title()->Orientation() : tohHorizontal;
}

bool TColumnTitleEh::DefaultTitleButton() const {
  TCustomDBGridEh* g = Grid();
  return g ? g->ColumnDefValues()->Title()->TitleButton() : false;
}

bool TColumnTitleEh::DefaultToolTips() const {
  TCustomDBGridEh* g = Grid();
  return g ? g->ColumnDefValues()->Title()->ToolTips() : false;
}

// The font default comes from the grid's TitleFont, not from ColumnDefValues; without a grid the
// column's own font stands in.
TFont* TColumnTitleEh::DefaultFont() const {
  TCustomDBGridEh* g = Grid();
  return g ? g->TitleFont() : (column_ ? column_->Font() : nullptr);
}

bool TColumnTitleEh::IsFontAssigned() const { return column_->HasAssigned(cvTitleFont); }

// Copies the current default into font_ as long as the column has no title font of its own. A
// missing default leaves font_ as it is.
void TColumnTitleEh::RefreshDefaultFont() {
  if (IsFontAssigned()) return;
  TFont* def = DefaultFont();
  if (!def || def == font_) return;
  // The handler is detached during the copy, since FontChanged would turn the inherited font into
  // an assigned one.
  TNotifyEvent save = font_->OnChange;
  font_->OnChange = nullptr;
  font_->Assign(def);
  font_->OnChange = save;
}

// Any edit of the font object by a caller lands here and makes the font the column's own, so
// callers need no separate setter call.
void TColumnTitleEh::FontChanged(TObject*) {
  column_->SetAssigned(cvTitleFont);
  column_->ChangedAll();
}

// alignment_ counts only while its flag is set; otherwise it may hold an old value that must not
// be read directly.
TAlignment TColumnTitleEh::Alignment() const {
  return column_->HasAssigned(cvTitleAlignment) ? alignment_ : DefaultAlignment();
}

AnsiString TColumnTitleEh::Caption() const {
  return column_->HasAssigned(cvTitleCaption) ? caption_ : DefaultCaption();
}

TColor TColumnTitleEh::Color() const { return column_->HasAssigned(cvTitleColor) ? color_ : DefaultColor(); }

bool TColumnTitleEh::EndEllipsis() const {
  return column_->HasAssigned(cvTitleEndEllipsis) ? endEllipsis_ : DefaultEndEllipsis();
}

TFont* TColumnTitleEh::Font() {
  if (!IsFontAssigned()) {
    TFont* def = DefaultFont();
    // An inherited font is brought up to date when it is asked for. The colour is compared
    // separately because a GDI font handle does not carry it.
    if (def && def != font_ && (font_->Handle() != def->Handle() || font_->Color() != def->Color()))
      RefreshDefaultFont();
  }
  return font_;
}

TTextOrientationEh TColumnTitleEh::Orientation() const {
  return column_->HasAssigned(cvTitleOrientation) ? orientation_ : DefaultOrientation();
}

bool TColumnTitleEh::TitleButton() const {
  return column_->HasAssigned(cvTitleButton) ? titleButton_ : DefaultTitleButton();
}

bool TColumnTitleEh::ToolTips() const { return column_->HasAssigned(cvTitleToolTips) ? toolTips_ : DefaultToolTips(); }

void TColumnTitleEh::SetAlignment(TAlignment Value) {
  // Leaving early needs both the flag and an equal value. Setting a value that merely equals the
  // inherited default must still set the flag, so that the column keeps it when the grid's default
  // changes. The other setters with a flag follow the same rule.
  if (column_->HasAssigned(cvTitleAlignment) && alignment_ == Value) return;
  alignment_ = Value;
  column_->SetAssigned(cvTitleAlignment);
  column_->ChangedColumn();
}

void TColumnTitleEh::SetCaption(const AnsiString& Value) {
  if (column_->DefaultColumn()) {
    // A column built from the field writes its caption into the field.
    TCustomDBGridEh* g = Grid();
    // Here neither caption_ nor the flag changes; the title then shows the new label through
    // DefaultCaption. Without an active link or a field the call has no effect.
    if (g && g->DataLink()->Active() && column_->Field()) column_->Field()->SetDisplayLabel(Value);
    return;
  }
  if (column_->HasAssigned(cvTitleCaption) && caption_ == Value) return;
  caption_ = Value;
  column_->SetAssigned(cvTitleCaption);
  column_->ChangedColumn();
}

void TColumnTitleEh::SetColor(TColor Value) {
  if (column_->HasAssigned(cvTitleColor) && color_ == Value) return;
  color_ = Value;
  column_->SetAssigned(cvTitleColor);
  column_->ChangedColumn();
}

void TColumnTitleEh::SetEndEllipsis(bool Value) {
  if (column_->HasAssigned(cvTitleEndEllipsis) && endEllipsis_ == Value) return;
  endEllipsis_ = Value;
  column_->SetAssigned(cvTitleEndEllipsis);
  column_->ChangedColumn();
}

void TColumnTitleEh::SetImageIndex(int Value) {
  // The image has no assigned flag and no grid default, and each call lays out the grid again,
  // even for an equal value.
  imageIndex_ = Value;
  if (TCustomDBGridEh* g = Grid()) g->LayoutChanged();
}

void TColumnTitleEh::SetOrientation(TTextOrientationEh Value) {
  if (column_->HasAssigned(cvTitleOrientation) && orientation_ == Value) return;
  orientation_ = Value;
  column_->SetAssigned(cvTitleOrientation);
  column_->ChangedColumn();
}

void TColumnTitleEh::SetTitleButton(bool Value) {
  if (column_->HasAssigned(cvTitleButton) && titleButton_ == Value) return;
  titleButton_ = Value;
  column_->SetAssigned(cvTitleButton);
  column_->ChangedColumn();
}

void TColumnTitleEh::SetToolTips(bool Value) {
  if (column_->HasAssigned(cvTitleToolTips) && toolTips_ == Value) return;
  toolTips_ = Value;
  column_->SetAssigned(cvTitleToolTips);
}

void TColumnTitleEh::RestoreDefaults() {
  // Read before the flags are cleared, because it later decides how far the change is reported.
  const bool fontWasAssigned = IsFontAssigned();
  for (TColumnEhValue f : {cvTitleColor, cvTitleCaption, cvTitleAlignment, cvTitleFont, cvTitleButton,
                           cvTitleEndEllipsis, cvTitleToolTips, cvTitleOrientation})
    column_->assignedValues_.Exclude(f);
  caption_.clear();
  // Must follow the clearing of cvTitleFont, as RefreshDefaultFont returns at once while the font
  // counts as assigned.
  RefreshDefaultFont();
  if (fontWasAssigned) column_->ChangedAll();
  else column_->ChangedColumn();
}

void TColumnTitleEh::Assign(TPersistent* Source) {
  auto* s = dynamic_cast<TColumnTitleEh*>(Source);
  if (!s) {
    TPersistent::Assign(Source);
    return;
  }
  // These four are copied only if the source column assigned them, so an inherited value stays
  // inherited in the target. The values further down are copied as the source currently shows
  // them.
  if (s->column_->HasAssigned(cvTitleAlignment)) SetAlignment(s->Alignment());
  if (s->column_->HasAssigned(cvTitleColor)) SetColor(s->Color());
  if (s->column_->HasAssigned(cvTitleCaption)) SetCaption(s->Caption());
  if (s->column_->HasAssigned(cvTitleFont)) SetFont(s->Font());
  SetHint(s->Hint());
  SetImageIndex(s->ImageIndex());
  SetOrientation(s->Orientation());
  SetSortIndex(s->SortIndex());
  SetSortMarker(s->SortMarker());
  SetTitleButton(s->TitleButton());
  SetEndEllipsis(s->EndEllipsis());
  SetToolTips(s->ToolTips());
}

// ---------------------------------------------------------------------------------
// Sort markers

void TColumnTitleEh::SetSortMarker(TSortMarkerEh Value) {
  if (sortMarker_ == Value) return;
  sortMarker_ = Value;
  TCollection* coll = column_ ? column_->Collection() : nullptr;
  // Within a batch update of the collection just the marker is stored; numbers and the list of
  // sorted columns are left alone, and SetSortIndex likewise stores its value directly.
  if (coll && coll->UpdateCount() > 0) return;
  TCustomDBGridEh* g = Grid();
  if (!g) return;
  TColumnsEhList* list = g->SortMarkedColumns();
  TDBGridColumnsEh* cols = g->Columns();
  if (g->OptionsEh().Contains(dghMultiSortMarking)) {
    // A newly marked column goes to the end of the order: with columns numbered 1 and 2 the count
    // is 2 and this one becomes 3. Its own number is still 0 and is not counted. Changing down to
    // up enters neither branch, so the column keeps its place.
    if (Value != smNoneEh && sortIndex_ == 0) {
      int marked = 0;
      for (int i = 0; i < cols->Count(); ++i)
        if (cols->GetColumn(i)->Title()->SortIndex() != 0) ++marked;
      sortIndex_ = marked + 1;
      list->Add(column_);
    } else if (Value == smNoneEh && sortIndex_ != 0) {
      // Closes the gap before this title's number is cleared, since the comparison needs it: with
      // 1, 2 and 3, removing 2 turns 3 into 2.
      for (int i = 0; i < cols->Count(); ++i) {
        TColumnTitleEh* t = cols->GetColumn(i)->Title();
        if (t->sortIndex_ > sortIndex_) --t->sortIndex_;
      }
      list->Remove(column_);
      sortIndex_ = 0;
    }
  } else if (Value != smNoneEh) {
    // Clearing another title calls this method again for that column, which ends in the last
    // branch and empties the list. The list must therefore be filled after the loop.
    for (int i = 0; i < cols->Count(); ++i) {
      TColumnEh* c = cols->GetColumn(i);
      if (c != column_ && c->Title()->SortMarker() != smNoneEh) c->Title()->SetSortMarker(smNoneEh);
    }
    sortIndex_ = 1;
    list->Clear();
    list->Add(column_);
  } else {
    sortIndex_ = 0;
    list->Clear();
  }
  column_->ChangedColumn();
}

void TColumnTitleEh::SetSortIndex(int Value) {
  if (Value < 0) Value = 0;
  if (Value == sortIndex_) return;
  TCollection* coll = column_ ? column_->Collection() : nullptr;
  if (coll && coll->UpdateCount() > 0) {
    sortIndex_ = Value;
    return;
  }
  TCustomDBGridEh* g = Grid();
  // An unmarked title takes no number outside a batch update.
  if (!g || sortMarker_ == smNoneEh) return;
  TDBGridColumnsEh* cols = g->Columns();
  for (int i = 0; i < cols->Count(); ++i) {
    TColumnEh* c = cols->GetColumn(i);
    // A number is taken by swapping with the column that holds it, so numbers stay unique. With
    // A=1, B=2, C=3, giving C the 1 leaves C=1, B=2, A=3. If no other column holds the number,
    // nothing changes.
    if (c == column_ || Value == 0 || c->Title()->sortIndex_ != Value) continue;
    c->Title()->sortIndex_ = sortIndex_;
    sortIndex_ = Value;
    TColumnsEhList* list = g->SortMarkedColumns();
    // The list has to follow the same swap, since its order stands for the order of sorting; a
    // column missing from it leaves the list as it is.
    const int a = list->IndexOf(column_), b = list->IndexOf(c);
    if (a >= 0 && b >= 0) list->Exchange(a, b);
    column_->ChangedColumn();
    return;
  }
}

void TColumnTitleEh::CycleSortMarker(bool MultiSort) {
  // A single sort first takes the marker off the other columns, whatever the grid's multi-sort
  // option says.
  if (!MultiSort)
    if (TCustomDBGridEh* g = Grid())
      for (int i = 0; i < g->Columns()->Count(); ++i) {
        TColumnEh* c = g->Columns()->GetColumn(i);
        if (c != column_) c->Title()->SetSortMarker(smNoneEh);
      }
  switch (sortMarker_) {
    case smNoneEh: SetSortMarker(smDownEh); break;
    case smDownEh: SetSortMarker(smUpEh); break;
    // With several sort columns a third step removes this one from the order; a single sort column
    // just alternates between down and up.
    case smUpEh: SetSortMarker(MultiSort ? smNoneEh : smDownEh); break;
  }
}

int TColumnTitleEh::SortMarkerWidth() {
  // Number 0 means the column takes no part in the sorting, so no room is kept.
  if (sortIndex_ == 0) return 0;
  TCustomDBGridEh* g = Grid();
  int w = 16, t = 0;
  // The number needs room only if more than one column is sorted; t stays 0 otherwise.
  if (g && g->SortMarkedColumns()->Count() > 1) {
    // Measuring may need a borrowed device context, which is given back only if this call borrowed
    // it. The canvas font is saved and restored, because the grid paints with the same canvas.
    const bool borrowed = g->BorrowCanvasDC();
    TCanvas* c = g->Canvas();
    TFontDataEh saved;
    SaveFontData(c->Font(), saved);
    if (SortNumberFont) c->Font()->Assign(SortNumberFont);
    t = c->TextWidth(IntToStr(sortIndex_));
    RestoreFontData(saved, c->Font());
    if (borrowed) g->ReturnCanvasDC();
    w += t;
  }
  const int width = column_->Width();
  // Narrow columns give up the marker first, then the number. With t = 6, w starts at 22: a width
  // of 20 allows 16, so w drops to 8; a width of 11 allows 7, so the second step brings it to 0.
  // The steps together take off exactly 16 + t, so the result is not negative.
  if (w > width - 4) w -= 14;
  if (w > width - 4) w -= t + 2;
  return w;
}

int TColumnTitleEh::GetFilterButtonWidth() {
  TCustomDBGridEh* g = Grid();
  // Room is needed only for a visible filter that sits inside the title.
  if (!g || !g->STFilter()->Visible() || g->STFilter()->Location() != stflInTitleFilterEh) return 0;
  if (g->Flat()) return FlatEditButtonWidth + (ThemesActive() ? 0 : 1);
  return GetSystemMetrics(SM_CXVSCROLL);
}

// ---------------------------------------------------------------------------------
// Words of captions

unsigned short NthWordPosition(int N, const AnsiString& Text, const AnsiString& Separators) {
  // Texts longer than 65,535 bytes are served up to that length.
  const size_t len = std::min<size_t>(Text.size(), 65535);
  // In double-byte code pages the second byte of a character can equal a separator such as "|", so
  // only single-byte characters are tested.
  auto isSep = [&](size_t i) {
    return ByteType(Text, i) == mbSingleByte && Separators.find(Text[i]) != AnsiString::npos;
  };
  // Positions are 1-based and 0 means no such word. For word 2 of "Address|City" the scan passes
  // "Address", skips the separator at index 7 and returns 9. Runs of separators count as one, and
  // leading ones are skipped.
  int count = 0;
  size_t i = 0;
  while (i < len) {
    while (i < len && isSep(i)) ++i;
    if (i >= len) break;
    // The length limit keeps i + 1 within 65535, so the cast loses nothing.
    if (++count == N) return static_cast<unsigned short>(i + 1);
    while (i < len && !isSep(i)) ++i;
  }
  return 0;
}

AnsiString NthWordAndPosition(int N, const AnsiString& Text, const AnsiString& Separators, unsigned short& Position) {
  Position = NthWordPosition(N, Text, Separators);
  if (Position == 0) return AnsiString();
  const size_t len = std::min<size_t>(Text.size(), 65535);
  // Back from the 1-based position to a string index.
  size_t i = Position - 1;
  const size_t start = i;
  while (i < len && !(ByteType(Text, i) == mbSingleByte && Separators.find(Text[i]) != AnsiString::npos)) ++i;
  return Text.substr(start, i - start);
}

AnsiString NthWord(int N, const AnsiString& Text, const AnsiString& Separators) {
  unsigned short pos;
  return NthWordAndPosition(N, Text, Separators, pos);
}

// ---------------------------------------------------------------------------------
// THeadTreeNode

THeadTreeNode::THeadTreeNode() = default;

THeadTreeNode::THeadTreeNode(const AnsiString& ACaption, int AWidth, int AHeight)
    : Caption(ACaption), Width(AWidth), Height(AHeight) {}

THeadTreeNode::~THeadTreeNode() {
  // A node with a parent leaves its children alone: FreeAllChildren has already released them
  // before it frees the node. Deleting the root takes the whole tree with it.
  if (!ParentNode) FreeAllChildren();
}

void THeadTreeNode::FreeAllChildren() {
  if (!FirstChild) return;
  THeadTreeNode* n = FirstChild;
  do {
    // The successor is read before the node is freed. Siblings form a ring, so the walk ends at
    // the first child's address, which is compared but no longer read through.
    THeadTreeNode* next = n->NextSibling;
    n->FreeAllChildren();
    n->Free();
    n = next;
  } while (n != FirstChild);
  FirstChild = nullptr;
}

// Searches this node, its siblings and everything below them. It relies on a closed ring, since a
// fruitless search stops on coming back to this node.
bool THeadTreeNode::Contains(THeadTreeNode* Node) {
  THeadTreeNode* n = this;
  do {
    if (n == Node) return true;
    if (n->FirstChild && n->FirstChild->Contains(Node)) return true;
    n = n->NextSibling;
  } while (n != this);
  return false;
}

int THeadTreeNode::Depth(THeadTreeNode* Node) {
  // Counts ancestors, so a root and a null node both give 0.
  int d = 0;
  for (THeadTreeNode* p = Node ? Node->ParentNode : nullptr; p; p = p->ParentNode) ++d;
  return d;
}

THeadTreeNode* THeadTreeNode::InsertAfter(THeadTreeNode* After, const AnsiString& ACaption, int AWidth, int AHeight) {
  if (!After || !Contains(After)) throw Exception("Node not in Tree");
  auto* n = new THeadTreeNode(ACaption, AWidth, AHeight);
  n->ParentNode = After->ParentNode;
  // The new node takes over the successor before After is pointed at it; the other order would
  // lose the rest of the ring.
  n->NextSibling = After->NextSibling;
  After->NextSibling = n;
  return n;
}

THeadTreeNode* THeadTreeNode::AppendChild(THeadTreeNode* Node, const AnsiString& ACaption, int AWidth, int AHeight) {
  if (!Node || !Contains(Node)) throw Exception("Node not in Tree");
  auto* n = new THeadTreeNode(ACaption, AWidth, AHeight);
  n->ParentNode = Node;
  if (!Node->FirstChild) {
    Node->FirstChild = n;
  } else {
    // The last child is the one that points back to the first, so every insertion has to keep the
    // ring closed.
    THeadTreeNode* last = Node->FirstChild;
    while (last->NextSibling != Node->FirstChild) last = last->NextSibling;
    last->NextSibling = n;
    n->NextSibling = Node->FirstChild;
  }
  return n;
}

void THeadTreeNode::GroupRun(THeadTreeNode* From, THeadTreeNode* To, const AnsiString& ACaption, int AHeight) {
  if (!From || !Contains(From)) throw Exception("Node not in Tree");
  THeadTreeNode* parent = From->ParentNode;
  // On the top level there is no parent to name a first child, so From marks where the ring
  // begins.
  THeadTreeNode* first = parent ? parent->FirstChild : From;
  // The run must reach To before the ring comes back to the first child.
  for (THeadTreeNode* n = From;; n = n->NextSibling) {
    if (n == To) break;
    // Raised before any link is changed, so a bad run leaves the tree as it was.
    if (n->NextSibling == first) throw Exception("ATo not in level");
  }
  THeadTreeNode* before = From;
  while (before->NextSibling != From) before = before->NextSibling;
  auto* g = new THeadTreeNode(ACaption, 0, AHeight);
  g->ParentNode = parent;
  g->LineWidth = To->LineWidth;
  // When the run covers all siblings, the new node is alone on its level and points to itself;
  // otherwise it takes the run's place between the neighbours.
  const bool wholeRing = To->NextSibling == From;
  g->NextSibling = wholeRing ? g : To->NextSibling;
  if (!wholeRing) before->NextSibling = g;
  g->FirstChild = From;
  if (parent && parent->FirstChild == From) parent->FirstChild = g;
  int width = 0;
  for (THeadTreeNode* n = From;; n = n->NextSibling) {
    // The grouped cells give up the height that the new cell above them takes: a leaf of 60 under
    // a cell of 20 keeps 40.
    n->Height -= AHeight;
    n->ParentNode = g;
    width += n->Width + g->LineWidth;
    if (n == To) break;
  }
  // The line after the last cell lies outside the group. Widths 50, 60 and 70 with lines of 1 add
  // up to 183, and the group becomes 182 wide.
  if (g->LineWidth >= 1) width -= g->LineWidth;
  g->Width = width;
  // Closes the run into a ring of its own under the new node; done last, because To's old
  // successor was needed above.
  To->NextSibling = From;
}

void THeadTreeNode::BuildFromColumns(TCustomDBGridEh* Grid) {
  // This frees the leaves the grid's list still points to, so the list has to be refilled before
  // anyone uses it.
  FreeAllChildren();
  TDBGridColumnsEh* cols = Grid->Columns();
  const bool colLines = Grid->Options().Contains(dgColLines);
  auto& leaves = Grid->LeafColumns();
  leaves.assign(static_cast<size_t>(cols->Count()), LeafColumnEntry());
  const int rowHeight = Grid->RowHeights(0);
  for (int i = 0; i < cols->Count(); ++i) {
    TColumnEh* c = cols->GetColumn(i);
    // A hidden column gets -1 when lines are drawn, so that GroupRun's width plus line adds 0 to
    // the group.
    const int w = c->Visible() ? c->WidthWithGroupIndent() : (colLines ? -1 : 0);
    // The leaf holds its own copy of the caption; the splitting below shortens that copy and not
    // the column's title.
    THeadTreeNode* leaf = AppendChild(this, c->Title()->Caption(), w, rowHeight);
    leaf->Column = c;
    leaf->MarkerIndent = c->Title()->SortMarker() != smNoneEh ? 16 : 0;
    leaf->LineWidth = colLines ? 1 : 0;
    // Entry i belongs to column i, which is what lets neighbouring columns be compared below.
    leaves[static_cast<size_t>(i)] = {c, leaf};
  }
  const AnsiString sep = "|";
  const int n = cols->Count();
  auto leafAt = [&](int i) { return leaves[static_cast<size_t>(i)].Leaf; };
  bool changed;
  do {
    // A further pass is needed for leaves that were shortened but not grouped, since the scan
    // moves on past them while they may still hold separators.
    changed = false;
    for (int i = 0; i < n; ++i) {
      THeadTreeNode* li = leafAt(i);
      const unsigned short p = NthWordPosition(2, li->Caption, sep);
      if (p == 0) continue;
      const AnsiString s = NthWord(1, li->Caption, sep);
      int j = i;
      // Collects the neighbours that share the first word. For "Address|City", "Address|Street"
      // and "Name", p is 9 and j stops at the second leaf; erasing 8 characters from each leaves
      // "City" and "Street" under a new cell "Address".
      while (j < n - 1 && NthWord(1, leafAt(j + 1)->Caption, sep) == s) {
        leafAt(j)->Caption.erase(0, p - 1u);
        ++j;
      }
      THeadTreeNode* end = leafAt(j);
      end->Caption.erase(0, p - 1u);
      changed = true;
      // Leaves that already sit under different upper cells keep their own.
      if (Depth(li) == Depth(end) && li->ParentNode == end->ParentNode) {
        GroupRun(li, end, s, 20);
        // The loop's increment makes this 0, so the scan starts over and finds the next level:
        // "A|B|C" and "A|B|D" are first grouped under A, then under B inside it, and end as C and
        // D.
        i = -1;
      }
    }
  } while (changed);
}
