/*
 * Holds the tabs of a tab control and turns a change to one into either a repaint of that tab or a
 * new layout of all. A tab setter notes whether the tab was shown, changes its field and reports
 * to the tab list, which picks between the two. Tabs know their index in the full list; a sorted
 * list of the visible ones translates it into the visible index that marks, painting and scrolling
 * use. Selection goes through SetTabIndex, which asks, clears the old marks, sets the new ones and
 * announces the change. During loading, reports are dropped and Loaded catches up.
 */
#include "cx/base/cxPC.h"

#include "cx/base/cxPCConsts.h"
#include "cx/base/cxPCGoDialog.h"
#include "platform/core/formres.h"
#include "platform/core/units.h"

#include <algorithm>

namespace {

// COLOR_HOTLIGHT exists from Windows 98 and 2000 on.
bool g_pcHotLightAvailable = false;

void InitCxPC() {
  OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = sizeof(OSVERSIONINFOA);
  if (!GetVersionEx(&info)) return;
  // The later systems have the colour too; a test for exactly NT 5 would give them blue.
  g_pcHotLightAvailable = (info.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS && info.dwMinorVersion != 0) ||
                          (info.dwPlatformId == VER_PLATFORM_WIN32_NT && info.dwMajorVersion >= 5);
}

}  // namespace

BRI_REGISTER_UNIT({12, 2}, {"cxPC", &InitCxPC, nullptr});

TColor cxPCHotTrackColor() { return g_pcHotLightAvailable ? static_cast<TColor>(GetSysColor(COLOR_HOTLIGHT)) : clBlue; }

// An ampersand is dropped and the character after it taken as it stands, so a doubled one gives a
// single ampersand: "&File" becomes "File" and "A&&B" becomes "A&B". One at the very end has
// nothing to mark and turns into an underscore, so "Save&" gives "Save_".
AnsiString cxPCDisplayCaption(const AnsiString& ACaption) {
  AnsiString result;
  for (size_t i = 0; i < ACaption.size(); ++i) {
    char c = ACaption[i];
    if (c != '&') {
      result += c;
      continue;
    }
    if (i + 1 == ACaption.size()) result += '_';
    else result += ACaption[++i];
  }
  return result;
}

// ---------------------------------------------------------------------------------
// TcxTab

TcxTab::TcxTab(TcxTabs* AOwner, int AIndex) : imageIndex_(AIndex), index_(AIndex), owner_(AOwner) {}

TcxTab::~TcxTab() {
  TcxCustomTabControl* control = Control();
  if (control->focusedTab_ != -1 && control->focusedTab_ == VisibleIndex()) control->focusedTab_ = -1;
  // The flag tells Delete that the call comes from a destructor, so it takes the tab out of the
  // list instead of freeing it a second time. When the whole list is being cleared, Delete returns
  // at once and the caller drops the pointers.
  owner_->notification_ = true;
  owner_->Delete(index_);
  owner_->notification_ = false;
  FreeAndNil(paintBitmap_);
  FreeAndNil(rotatedTextBitmap_);
}

TcxCustomTabControl* TcxTab::Control() const { return owner_->Parent(); }

int TcxTab::VisibleIndex() const { return Control()->visibleTabList_->VisibleIndexOf(index_); }

bool TcxTab::IsShown() const {
  int i = VisibleIndex();
  // There are three ways to be out of sight: the tab is hidden, lies outside the scrolled range of
  // a single line, or is clipped away by the rows area.
  return i != -1 && Control()->IsTabInRange(i) && !IsRectEmpty(VisibleRect());
}

void TcxTab::Changed(TcxPCTabNotification AKind, bool AWasShown) {
  if (AWasShown || IsShown()) owner_->Changed(VisibleIndex(), AKind);
}

void TcxTab::SetCaption(const AnsiString& Value) {
  if (caption_ == Value) return;
  TcxCustomTabControl* control = Control();
  if (!control->HandleAllocated() || !visible_) {
    caption_ = Value;
    displayCaption_ = cxPCDisplayCaption(Value);
    return;
  }
  bool wasShown = IsShown();
  int oldWidth = normalWidth_;
  int oldRowHeight = control->rowHeight_;
  caption_ = Value;
  displayCaption_ = cxPCDisplayCaption(Value);
  normalWidth_ = control->Painter()->GetTabNormalWidth(this);
  bool measureChanged;
  // On rotated tabs the row height is what counts, so it is computed again and compared; otherwise
  // the width of this tab decides. A caption that leaves a width of 60 at 60 costs a repaint, one
  // that makes it 72 costs a layout.
  if (control->Rotate()) {
    control->CalculateRowHeight();
    measureChanged = control->rowHeight_ != oldRowHeight;
  } else {
    measureChanged = normalWidth_ != oldWidth;
  }
  FreeRotatedTextBitmap();
  if (measureChanged) owner_->Changed(VisibleIndex(), tnLayout);
  else if (wasShown) owner_->Changed(VisibleIndex(), tnContent);
}

void TcxTab::SetEnabled(bool Value) {
  if (enabled_ == Value) return;
  bool wasShown = IsShown();
  enabled_ = Value;
  FreeRotatedTextBitmap();
  Changed(tnEnabled, wasShown);
}

void TcxTab::SetHighlighted(bool Value) {
  if (highlighted_ == Value) return;
  bool wasShown = IsShown();
  highlighted_ = Value;
  FreeRotatedTextBitmap();
  Changed(tnHighlighted, wasShown);
}

int TcxTab::ImageIndex() const { return Control()->GetTabImageIndex(index_); }

void TcxTab::SetImageIndex(int Value) {
  // Negative values are folded into -1, so setting -5 on a tab that already has -1 counts as no
  // change.
  if (Value < 0) Value = -1;
  if (imageIndex_ == Value) return;
  bool wasShown = IsShown();
  imageIndex_ = Value;
  Changed(tnContent, wasShown);
}

void TcxTab::SetSelected(bool Value) {
  if (selected_ == Value) return;
  TcxCustomTabControl* control = Control();
  if (control->IsLoading()) {
    selected_ = Value;
    return;
  }
  // Where the painter supports several selected tabs, a second one switches the control to
  // multiSelect_; otherwise a tab other than the current one cannot be selected and the call is
  // ignored. Clearing the flag is allowed in both cases.
  if (Value) {
    if (control->PainterClass()->SupportsMultiSelect()) {
      for (int i = 0; i < owner_->Count(); ++i)
        if (i != index_ && owner_->Tabs(i)->selected_) {
          control->multiSelect_ = true;
          break;
        }
    } else if (control->TabIndex() != index_) {
      return;
    }
  }
  bool wasShown = IsShown();
  selected_ = Value;
  Changed(tnSelected, wasShown);
}

void TcxTab::SetVisible(bool Value) {
  if (visible_ == Value) return;
  TcxCustomTabControl* control = Control();
  if (Value) {
    visible_ = true;
    control->visibleTabList_->Add(index_);
    owner_->Changed(VisibleIndex(), tnLayout);
    return;
  }
  bool wasPageHostSelection = control->IsPageHost() && control->TabIndex() == index_;
  bool wasShown = IsShown();
  visible_ = false;
  control->visibleTabList_->Remove(index_);
  // In a single line, a tab that was out of sight needs no new layout, just recalculated tabs;
  // with several rows a full layout is asked for in either case.
  if (wasShown || control->MultiLine()) owner_->Changed(-1, tnLayout);
  else if (!control->IsLoading() && !control->IsDestroying()) control->CalculateTabs();
  // The page stays active with its tab hidden (the page control sets TabIndex to -1);
  // the tab now at the selected position takes the selection's place in the rows.
  if (wasPageHostSelection && control->selectedVisibleIndex_ != -1)
    owner_->Changed(control->selectedVisibleIndex_, tnSelectedTab);
}

void TcxTab::Assign(TPersistent* Source) {
  if (auto* tab = dynamic_cast<TcxTab*>(Source)) {
    // The setters report the differences one by one, and visibility is settled before the
    // selection. The image index is taken from the field, so a value that OnGetImageIndex supplies
    // for the source is not copied.
    SetCaption(tab->caption_);
    displayCaption_ = tab->displayCaption_;
    SetEnabled(tab->enabled_);
    SetHighlighted(tab->highlighted_);
    SetImageIndex(tab->imageIndex_);
    imageIndex_ = tab->imageIndex_;
    data_ = tab->data_;
    SetVisible(tab->visible_);
    SetSelected(tab->selected_);
    return;
  }
  TPersistent::Assign(Source);
}

// At position (10, 5) with normalWidth_ 60 and TabNormalHeight 20, unrotated tabs give (10, 5, 70,
// 25) for horizontal text and (10, 5, 30, 65) for vertical text. On rotated tabs the row height,
// shared by the control's tabs, replaces the tab's own width.
TRect TcxTab::NormalRect() const {
  const TcxCustomTabControl* control = Control();
  const int normalHeight = owner_->TabNormalHeight;
  int width, height;
  if (control->IsVerticalText()) {
    width = normalHeight;
    height = control->Rotate() ? control->RowHeight() : normalWidth_;
  } else {
    width = control->Rotate() ? control->RowHeight() : normalWidth_;
    height = normalHeight;
  }
  return TRect(position_.X, position_.Y, position_.X + width, position_.Y + height);
}

TRect TcxTab::FullRect() const {
  TRect r = NormalRect();
  TcxTab* self = const_cast<TcxTab*>(this);
  // Zeroed first, so that a hidden tab, for which the painter is not asked, keeps no old
  // correction. The values are added to the four sides: a Left of -2 with a Right of 2 widens the
  // tab by 4.
  self->correction_ = TRect();
  int i = VisibleIndex();
  if (i != -1) Control()->Painter()->GetTabCorrection(i, self->correction_);
  r.Left += correction_.Left;
  r.Top += correction_.Top;
  r.Right += correction_.Right;
  r.Bottom += correction_.Bottom;
  return r;
}

TRect TcxTab::VisibleRect() const {
  const TcxCustomTabControl* control = Control();
  int i = VisibleIndex();
  if (i == -1 || !control->IsTabInRange(i)) return TRect();
  // Rows numbered below TopRowCount() lie in one area and the remaining ones in the other, so a
  // tab is clipped by the area of its own row; one partly outside it yields the part that can be
  // seen.
  const TRect& area = row_ < control->TopRowCount() ? control->RowsAreaB() : control->RowsAreaA();
  TRect r;
  TRect full = FullRect();
  if (!IntersectRect(r, full, area)) return TRect();
  return r;
}

TBitmap* TcxTab::PaintBitmap() {
  if (!paintBitmap_) {
    paintBitmap_ = new TBitmap;
    paintBitmap_->SetPixelFormat(pf32bit);
  }
  return paintBitmap_;
}

void TcxTab::FreePaintBitmap() { FreeAndNil(paintBitmap_); }

void TcxTab::SetRotatedTextBitmap(TBitmap* Value) {
  // The tab owns the bitmap given to it: the previous one is freed, unless the same one is passed
  // again.
  if (rotatedTextBitmap_ != Value) FreeObject(rotatedTextBitmap_);
  rotatedTextBitmap_ = Value;
}

void TcxTab::FreeRotatedTextBitmap() { FreeAndNil(rotatedTextBitmap_); }

void TcxTab::Publish(TPublisher<TcxTab>& p) {
  p.Prop("Caption", &TcxTab::Caption, &TcxTab::SetCaption);
  p.Prop("Enabled", &TcxTab::Enabled, &TcxTab::SetEnabled).Default(1);
  p.Prop("Highlighted", &TcxTab::Highlighted, &TcxTab::SetHighlighted).Default(0);
  // A new tab has an image index equal to its index, so that case is not written. RealImageIndex
  // is used because ImageIndex can return what OnGetImageIndex chose.
  p.Prop("ImageIndex", &TcxTab::RealImageIndex, &TcxTab::SetImageIndex).Stored([](TObject* o) {
    auto* tab = static_cast<TcxTab*>(o);
    return tab->RealImageIndex() != tab->Index();
  });
  p.Prop("Selected", &TcxTab::Selected, &TcxTab::SetSelected).Default(0);
  p.Prop("Visible", &TcxTab::Visible, &TcxTab::SetVisible).Default(1);
}

// ---------------------------------------------------------------------------------
// TcxTabs

TcxTabs::TcxTabs(TcxCustomTabControl* AParent) : parent_(AParent) {}

TcxTabs::~TcxTabs() {
  // Makes Delete ignore the calls from the tab destructors, so items_ is not changed under the
  // loop; the flag is not reset because the list ends here.
  updating_ = true;
  for (int i = GetCount() - 1; i >= 0; --i) items_[i]->Free();
  items_.clear();
}

void TcxTabs::Error(const char* Msg, int Data) const { throw Exception(Format(Msg, {Data})); }

void TcxTabs::IndexError(const char* AOperation, int AIndex) const {
  cxPCError("TcxTabs", AOperation, cxPCText(&scxPCTabIndexOutOfBounds, {AIndex}));
}

TcxTab* TcxTabs::Tabs(int Index) const {
  if (Index < 0 || Index >= GetCount()) IndexError("GetTab", Index);
  return items_[Index];
}

TcxTab* TcxTabs::VisibleTabs(int Index) const {
  int count = parent_->visibleTabList_->Count();
  if (Index < 0 || Index >= count)
    cxPCError("TcxTabs", "GetVisibleTab", cxPCText(&scxPCVisibleTabIndexOutOfBounds, {Index, count - 1}));
  // With tabs 0, 2 and 3 visible, TabIndexes is {0, 2, 3} and visible index 1 gives tab 2.
  return items_[parent_->visibleTabList_->TabIndexes[Index]];
}

AnsiString TcxTabs::Get(int Index) const {
  if (Index < 0 || Index >= GetCount()) IndexError("Get", Index);
  return items_[Index]->Caption();
}

void TcxTabs::Put(int Index, const AnsiString& S) { Tabs(Index)->SetCaption(S); }

TObject* TcxTabs::GetObject(int Index) const { return Tabs(Index)->Data(); }

void TcxTabs::PutObject(int Index, TObject* AObject) { Tabs(Index)->SetData(AObject); }

// A tab stores its own index, so this has to follow an insertion or removal in items_, from the
// first position that moved.
void TcxTabs::Renumber(int AFrom) {
  for (int i = AFrom; i < GetCount(); ++i) items_[i]->index_ = i;
}

void TcxTabs::StructureChanged() {
  parent_->visibleTabList_->Rebuild();
  Changed(-1, tnLayout);
}

void TcxTabs::Insert(int Index, const AnsiString& S) {
  if (Index < 0 || Index > GetCount()) IndexError("Insert", Index);
  auto* tab = new TcxTab(this, Index);
  items_.insert(items_.begin() + Index, tab);
  // The new tab already carries Index, so numbering starts behind it. Its texts are set directly,
  // since the one layout at the end covers them.
  Renumber(Index + 1);
  tab->caption_ = S;
  tab->displayCaption_ = cxPCDisplayCaption(S);
  parent_->visibleTabList_->Rebuild();
  if (!parent_->IsLoading() && parent_->TabIndex() == -1 && GetCount() == 1) {
    parent_->BeginTabUpdate();
    auto done = Finally([&] { parent_->EndTabUpdate(); });
    parent_->SetTabIndex(0);
  }
  Changed(-1, tnLayout);
}

// Runs twice for one deletion. The outer call checks the index and frees the tab, whose destructor
// calls again with notification_ set; that inner call takes the tab out, renumbers and lays out
// anew. With three tabs, Delete(1) leaves the former tab 2 at index 1. A call while updating_ is
// set does nothing, which lets Clear and the list's destructor free tabs in a loop.
void TcxTabs::Delete(int Index) {
  if (updating_) return;
  if (!notification_) {
    if (Index < 0 || Index >= GetCount()) IndexError("Delete", Index);
    items_[Index]->Free();  // the tab's destructor comes back here
    return;
  }
  updating_ = true;
  auto done = Finally([&] { updating_ = false; });
  items_.erase(items_.begin() + Index);
  Renumber(Index);
  StructureChanged();
}

void TcxTabs::Clear() {
  // The tabs are freed with the flag set, so a single layout follows for the whole list instead of
  // one per tab.
  updating_ = true;
  {
    auto done = Finally([&] { updating_ = false; });
    for (int i = GetCount() - 1; i >= 0; --i) items_[i]->Free();
    items_.clear();
  }
  StructureChanged();
}

void TcxTabs::Move(int CurIndex, int NewIndex) {
  if (CurIndex == NewIndex) return;
  int n = GetCount();
  if (CurIndex < 0 || CurIndex >= n) IndexError("Move", CurIndex);
  if (NewIndex < 0 || NewIndex >= n) IndexError("Move", NewIndex);
  // The selection and the focus mark stay with their tabs.
  TcxTab* selected = parent_->tabIndex_ >= 0 && parent_->tabIndex_ < n ? items_[parent_->tabIndex_] : nullptr;
  // Pointers are kept across the move, as both indexes may shift: with tabs A B C D and A
  // selected, Move(0, 2) gives B C A D and tabIndex_ goes from 0 to 2. The field is written
  // directly, so OnChanging and OnChange are not raised by it.
  TcxTab* marked = parent_->focusedTab_ != -1 ? VisibleTabs(parent_->focusedTab_) : nullptr;
  TcxTab* tab = items_[CurIndex];
  items_.erase(items_.begin() + CurIndex);
  items_.insert(items_.begin() + NewIndex, tab);
  Renumber(std::min(CurIndex, NewIndex));
  parent_->visibleTabList_->Rebuild();
  if (selected) parent_->tabIndex_ = selected->Index();
  parent_->focusedTab_ = marked ? marked->VisibleIndex() : -1;
  parent_->pressedTab_ = -1;
  Changed(-1, tnLayout);
}

void TcxTabs::Changed(int AVisibleIndex, TcxPCTabNotification AKind) {
  if (parent_->IsLoading() || parent_->IsDestroying()) return;
  // Index -1 names no single tab, as for a hidden tab or a changed list, so everything is laid out
  // whatever the kind. Reports dropped during loading are made good by the layout in Loaded.
  if (AVisibleIndex == -1 || AKind == tnLayout) parent_->RelayoutTabs();
  else if (parent_->Painter()) parent_->Painter()->RepaintTab(AVisibleIndex, AKind);
}

// ---------------------------------------------------------------------------------
// TcxVisibleTabList

TcxTab* TcxVisibleTabList::GetTab(int AVisibleIndex) const {
  if (TabIndexes.empty()) cxPCError("TcxVisibleTabList", "GetTab", cxPCText(&scxPCNoVisibleTabs));
  if (AVisibleIndex < 0 || AVisibleIndex >= Count())
    cxPCError("TcxVisibleTabList", "GetTab", cxPCText(&scxPCVisibleTabIndexOutOfBounds, {AVisibleIndex, Count() - 1}));
  return parent_->Tabs()->Tabs(TabIndexes[AVisibleIndex]);
}

// A binary search, valid because TabIndexes stays in ascending order. APosition is set on a miss
// too, to the place where the index would go: in {0, 2, 5}, 2 gives true and 1, while 3 gives
// false and 2. Add and UpdateSelectedVisibleIndex rely on that second answer.
bool TcxVisibleTabList::Find(int ATabIndex, int& APosition) const {
  auto it = std::lower_bound(TabIndexes.begin(), TabIndexes.end(), ATabIndex);
  APosition = static_cast<int>(it - TabIndexes.begin());
  return it != TabIndexes.end() && *it == ATabIndex;
}

void TcxVisibleTabList::Add(int ATabIndex) {
  int position;
  if (!Find(ATabIndex, position)) TabIndexes.insert(TabIndexes.begin() + position, ATabIndex);
}

void TcxVisibleTabList::Remove(int ATabIndex) {
  int position;
  if (Find(ATabIndex, position)) TabIndexes.erase(TabIndexes.begin() + position);
}

void TcxVisibleTabList::Rebuild() {
  TabIndexes.clear();
  TcxTabs* tabs = parent_->Tabs();
  // The control makes this list before its tabs, so there may be none yet. The loop below adds in
  // ascending order, as Find needs.
  if (!tabs) return;
  for (int i = 0; i < tabs->Count(); ++i)
    if (tabs->Tabs(i)->Visible()) TabIndexes.push_back(i);
}

int TcxVisibleTabList::VisibleIndexOf(int ATabIndex) const {
  int position;
  return Find(ATabIndex, position) ? position : -1;
}

// ---------------------------------------------------------------------------------
// TcxCustomTabControl: construction, properties and selection

TcxCustomTabControl::TcxCustomTabControl(TComponent* AOwner) : TcxControl(AOwner) {
  SetControlStyle(ControlStyle() + TControlStyle{csAcceptsControls, csClickEvents, csOpaque, csDoubleClicks});
  visibleTabList_ = new TcxVisibleTabList(this);
  SetBounds(Left(), Top(), 289, 193);
  SetTabStop(true);
  imageList_ = new TcxPCImageList(this);
  imageList_->OnChange = TNotifyEvent(this, &TcxCustomTabControl::ImageListChanged);
  tabs_ = new TcxTabs(this);
  // Comes after the tabs and the image list are made, because taking on a painter asks for a
  // layout.
  ChooseDefaultStyle();
  if (!ComponentState().Contains(csDesigning)) {
    goDialog_ = new TcxPCGoDialog(this);
    goDialog_->OnSelectTab = TEvent<void(int)>(this, &TcxCustomTabControl::ApplyTabIndex);
  }
}

TcxCustomTabControl::~TcxCustomTabControl() {
  BeforeDestructionOnce();
  FreeAndNil(imageList_);
  // Tab destructors ask the visible list for their position, so it has to outlive the tabs and is
  // freed last.
  FreeAndNil(tabs_);
  if (painter_) {
    // The painter came from the factory and goes back to it; if there is no factory any more, it
    // is freed here.
    if (TcxPCPaintersFactory* factory = GetPCPaintersFactory()) factory->ReleasePainterInstance(painter_);
    else painter_->Free();
    painter_ = nullptr;
  }
  FreeAndNil(visibleTabList_);
}

void TcxCustomTabControl::BeforeDestruction() {
  // Before the inherited part frees what the control owns.
  FreeAndNil(scrollTimer_);
  FreeAndNil(goDialog_);
  TcxControl::BeforeDestruction();
}

TcxPCPainterClass TcxCustomTabControl::PainterClass() const { return painter_->PainterClass(); }

// While this holds, a tab change neither asks OnChanging nor raises OnChange. The designer counts
// as updating, so a tab change there does not run these handlers.
bool TcxCustomTabControl::IsUpdating() {
  return updateLock_.Locked() || IsLoading() || ComponentState().Contains(csDesigning);
}

TCustomImageList* TcxCustomTabControl::Images() const { return imageList_->BaseImages(); }

void TcxCustomTabControl::SetImages(TCustomImageList* Value) { imageList_->SetImages(Value); }

void TcxCustomTabControl::ImageListChanged(TObject*) { TabsChanged(this); }

void TcxCustomTabControl::TabsChanged(TObject*) { RelayoutTabs(); }

void TcxCustomTabControl::SetHideTabs(bool Value) {
  if (hideTabs_ == Value) return;
  hideTabs_ = Value;
  Invalidate();
  Realign();
}

void TcxCustomTabControl::SetHotTrack(bool Value) {
  if (hotTrack_ == Value) return;
  hotTrack_ = Value;
  UpdateHotTrack();
}

void TcxCustomTabControl::SetImageBorder(int Value) {
  if (Value < 0 || imageBorder_ == Value) return;
  imageBorder_ = Value;
  if (VisibleTabCount() > 0) RelayoutTabs();
}

void TcxCustomTabControl::SetMaxRotatedTabWidth(int Value) {
  if (Value < 0) Value = 0;
  // Zero is let through as it is, while a positive value is raised to the painter's minimum: with
  // a minimum of 30, 12 becomes 30. The layout is asked for only on rotated tabs.
  if (Value > 0) Value = std::max(Value, painter_->GetMinTabNormalWidth());
  if (maxRotatedTabWidth_ == Value) return;
  maxRotatedTabWidth_ = Value;
  if (rotate_ && VisibleTabCount() > 0) RelayoutTabs();
}

void TcxCustomTabControl::SetMultiLine(bool Value) {
  if (multiLine_ == Value) return;
  multiLine_ = Value;
  RelayoutTabs();
}

void TcxCustomTabControl::SetNavigatorPosition(TcxPCNavigatorPosition Value) {
  if (navigatorPosition_ == Value) return;
  navigatorPosition_ = Value;
  RelayoutTabs();
}

void TcxCustomTabControl::SetOptions(TcxPCOptions Value) {
  if (options_ == Value) return;
  const TcxPCOptions layoutOptions{pcoGoDialog, pcoNoArrows, pcoTopToBottomText};
  // The star intersects sets, so a change confined to options outside this group is stored without
  // a new layout.
  bool relayout = (options_ * layoutOptions) != (Value * layoutOptions);
  options_ = Value;
  if (relayout) {
    ClearRotatedTextBitmaps();
    RelayoutTabs();
  }
}

void TcxCustomTabControl::SetOwnerDraw(bool Value) {
  if (ownerDraw_ == Value) return;
  ownerDraw_ = Value;
  Invalidate();
}

void TcxCustomTabControl::SetRaggedRight(bool Value) {
  if (raggedRight_ == Value) return;
  raggedRight_ = Value;
  if (multiLine_) RelayoutTabs();
}

void TcxCustomTabControl::SetRotate(bool Value) {
  if (rotate_ == Value) return;
  rotate_ = Value;
  ClearRotatedTextBitmaps();
  RelayoutTabs();
}

void TcxCustomTabControl::SetScrollOpposite(bool Value) {
  if (scrollOpposite_ == Value) return;
  scrollOpposite_ = Value;
  if (multiLine_ && selectedVisibleIndex_ != -1 && PainterClass()->MovesSelectedRow()) {
    ReorderRows();
    Realign();
    Invalidate();
  } else {
    Realign();
  }
}

void TcxCustomTabControl::SetShowFrame(bool Value) {
  if (showFrame_ == Value) return;
  showFrame_ = Value;
  RelayoutTabs();
}

void TcxCustomTabControl::SetTabHeight(SmallInt Value) {
  if (tabHeight_ == Value) return;
  tabHeight_ = Value;
  RelayoutTabs();
}

void TcxCustomTabControl::SetTabPosition(TcxTabPosition Value) {
  if (tabPosition_ == Value) return;
  tabPosition_ = Value;
  ClearRotatedTextBitmaps();
  RelayoutTabs();
}

void TcxCustomTabControl::SetTabWidth(SmallInt Value) {
  if (tabWidth_ == Value) return;
  tabWidth_ = Value;
  RelayoutTabs();
}

void TcxCustomTabControl::SetStyle(TcxPCStyleID Value) {
  if (style_ == Value) return;
  if (Value == cxPCDefaultStyle) {
    // Set before the call, since ChooseDefaultStyle does nothing under another style.
    style_ = cxPCDefaultStyle;
    ChooseDefaultStyle();
    return;
  }
  TcxPCPaintersFactory* factory = GetPCPaintersFactory();
  if (!factory || !factory->GetPainterClass(Value)) return;
  style_ = Value;
  ApplyStyle(Value);
}

void TcxCustomTabControl::ChooseDefaultStyle() {
  if (style_ != cxPCDefaultStyle) return;
  TcxPCPaintersFactory* factory = GetPCPaintersFactory();
  if (!factory) cxPCError("TcxPCPaintersFactory", "GetDefaultStyleID", cxPCText(&scxPCNoRegisteredStyles));
  // The look and feel names the style, with the factory's default where it names none. Afterwards
  // style_ keeps cxPCDefaultStyle instead of the id found, so the next change of look and feel
  // chooses again.
  TcxPCStyleID id = factory->GetStyleIDByLookAndFeel(LookAndFeel());
  if (id == -1) id = factory->GetDefaultStyleID(LookAndFeel());
  ApplyStyle(id);
  style_ = cxPCDefaultStyle;
}

void TcxCustomTabControl::ApplyStyle(TcxPCStyleID AStyleID) {
  TcxPCPaintersFactory* factory = GetPCPaintersFactory();
  TcxPCPainterClass painterClass = factory ? factory->GetPainterClass(AStyleID) : nullptr;
  // With the same painter class nothing is done, not even a layout, so a caller that needs one
  // asks for it itself, as LookAndFeelChanged does.
  if (!painterClass || (painter_ && painter_->PainterClass() == painterClass)) return;
  if (painter_) {
    factory->ReleasePainterInstance(painter_);
    painter_ = nullptr;
  }
  painter_ = factory->GetPainterInstance(painterClass, this);
  ClearRotatedTextBitmaps();
  RelayoutTabs();
}

void TcxCustomTabControl::ClearRotatedTextBitmaps() {
  if (!tabs_) return;
  for (int i = 0; i < tabs_->Count(); ++i) tabs_->Tabs(i)->FreeRotatedTextBitmap();
}

// The handler may replace the stored index; the result is then checked against the image list, so
// callers get -1 or the index of an existing image. With 5 images, 5 gives -1 and 4 is returned.
int TcxCustomTabControl::GetTabImageIndex(int ATabIndex) {
  int index = tabs_->Tabs(ATabIndex)->RealImageIndex();
  if (OnGetImageIndex) OnGetImageIndex(this, ATabIndex, index);
  if (index < 0) return -1;
  TCustomImageList* images = Images();
  if (!images || images->Width() <= 0 || images->Height() <= 0 || index >= images->Count()) return -1;
  return index;
}

bool TcxCustomTabControl::AllowTabChange(int /*ANewTabIndex*/) {
  bool allow = true;
  if (!IsUpdating() && OnChanging) OnChanging(this, allow);
  return allow;
}

void TcxCustomTabControl::DoTabChanged() {
  if (!IsUpdating() && OnChange) OnChange(this);
}

void TcxCustomTabControl::SetTabIndex(int Value) {
  // Stored unchecked, as the tabs may not have been read yet; Loaded passes the value through here
  // again.
  if (IsLoading()) {
    tabIndex_ = Value;
    return;
  }
  if (Value < -1 || Value >= tabs_->Count()) return;
  if (IsPageHost() && Value != -1 && !tabs_->Tabs(Value)->Visible()) Value = -1;
  if (tabIndex_ == Value) return;
  if (!AllowTabChange(Value)) return;
  // From here the change is accepted. There is no current tab while the selected flags and the
  // focus mark are cleared; OnChange then runs with the new index set, but before the tab is
  // scrolled into view.
  tabIndex_ = -1;
  for (int i = 0; i < tabs_->Count(); ++i) tabs_->Tabs(i)->SetSelected(false);
  SetFocusedTab(-1);
  tabIndex_ = Value;
  UpdateSelectedVisibleIndex();
  DoTabChanged();
  if (!multiLine_ && selectedVisibleIndex_ != -1) MakeTabVisible(selectedVisibleIndex_);
  if (multiLine_ && PainterClass()->MovesSelectedRow()) {
    ReorderRows();
    Realign();
    Invalidate();
  } else if (!multiLine_ && Value != -1) {
    RelayoutTabs();
  }
  UpdateHotTrack();
}

void TcxCustomTabControl::UpdateSelectedVisibleIndex() {
  int index = -1;
  if (tabIndex_ != -1 && tabIndex_ < tabs_->Count()) {
    // For a hidden tab Find gives the next visible one, or the last when none follows. With tabs
    // {0, 1, 3} visible, tab 2 gives position 2, which is tab 3, and tab 4 gives 3, cut to 2. With
    // nothing visible the result is -1.
    if (!visibleTabList_->Find(tabIndex_, index) && index >= VisibleTabCount()) index = VisibleTabCount() - 1;
  }
  MoveTabMark(selectedVisibleIndex_, index, tnSelectedTab);
}

void TcxCustomTabControl::MoveTabMark(int& AMark, int AVisibleIndex, TcxPCTabNotification AKind) {
  if (AMark == AVisibleIndex) return;
  int old = AMark;
  // The mark is moved before the reports, so both tabs are painted in their new state. The old
  // index may lie past the end once tabs have gone, hence the check against the count.
  AMark = AVisibleIndex;
  if (old != -1 && old < VisibleTabCount()) tabs_->Changed(old, AKind);
  if (AVisibleIndex != -1) tabs_->Changed(AVisibleIndex, AKind);
}

void TcxCustomTabControl::SetFocusedTab(int AVisibleIndex) { MoveTabMark(focusedTab_, AVisibleIndex, tnFocusMark); }

void TcxCustomTabControl::SetHotTab(int AVisibleIndex) { MoveTabMark(hotTab_, AVisibleIndex, tnHotTab); }

void TcxCustomTabControl::SetPressedTab(int AVisibleIndex) { MoveTabMark(pressedTab_, AVisibleIndex, tnPressedTab); }

void TcxCustomTabControl::ScrollTabs(int Delta) {
  if (multiLine_) return;
  TcxPCNavigatorButton arrow = Delta > 0 ? nbBottomRight : nbTopLeft;
  for (int i = 0; i < std::abs(Delta); ++i) {
    int first = firstVisibleTab_;
    // Goes one step at a time and ends as soon as the first visible tab no longer moves, so a
    // large Delta does not keep looping at the end of the row.
    ScrollStep(arrow);
    if (firstVisibleTab_ == first) break;
  }
}

// ---------------------------------------------------------------------------------
// Derived predicates

bool TcxCustomTabControl::IsVerticalText() const { return TabsAreVertical() != rotate_; }

// Side tabs run in reverse when unrotated and without pcoTopToBottomText; top and bottom tabs do
// so when rotated and with it.
bool TcxCustomTabControl::IsReverseOrder() const {
  if (TabsAreVertical()) return !rotate_ && !options_.Contains(pcoTopToBottomText);
  return rotate_ && options_.Contains(pcoTopToBottomText);
}

int TcxCustomTabControl::TextRotation() const {
  if (!IsVerticalText()) return 0;
  return options_.Contains(pcoTopToBottomText) ? 2 : 1;
}

int TcxCustomTabControl::TabExtent(int AVisibleIndex) const {
  return rotate_ ? tabs_->TabNormalHeight : VisibleTabs(AVisibleIndex)->NormalWidth();
}

TcxTabPosition TcxCustomTabControl::TabSide(int AVisibleIndex) const {
  // The row decides, not TabPosition, because rows can lie on both sides of the control at once.
  bool top = VisibleTabs(AVisibleIndex)->Row() < topRowCount_;
  if (TabsAreVertical()) return top ? tpLeft : tpRight;
  return top ? tpTop : tpBottom;
}

int TcxCustomTabControl::TabOrientationCode(int AVisibleIndex) const {
  // The first subscript is the TabSide value and the second the TextRotation value, 0 to 2, so the
  // rows of the table must stay in the order of TcxTabPosition.
  static const int codes[4][3] = {{1, 2, 3}, {10, 11, 12}, {6, 4, 5}, {9, 7, 8}};
  return codes[TabSide(AVisibleIndex)][TextRotation()];
}

bool TcxCustomTabControl::IsTabInRange(int AVisibleIndex) const {
  if (AVisibleIndex < 0 || AVisibleIndex >= VisibleTabCount()) return false;
  if (multiLine_) return true;
  return AVisibleIndex >= firstVisibleTab_ && AVisibleIndex <= lastVisibleTab_;
}

// ---------------------------------------------------------------------------------
// Reactions of the control

void TcxCustomTabControl::LookAndFeelChanged(TcxLookAndFeel* Sender, TcxLookAndFeelValues AChangedValues) {
  TcxControl::LookAndFeelChanged(Sender, AChangedValues);
  // Picks a new painter only under the default style. The layout follows anyway, since an
  // unchanged painter class brings none of its own.
  ChooseDefaultStyle();
  RelayoutTabs();
}

void TcxCustomTabControl::FocusChanged() {
  TcxControl::FocusChanged();
  if (selectedVisibleIndex_ != -1 && selectedVisibleIndex_ < VisibleTabCount() &&
      VisibleTabs(selectedVisibleIndex_)->IsShown())
    tabs_->Changed(selectedVisibleIndex_, tnFocus);
}

void TcxCustomTabControl::FontChanged() {
  TcxControl::FontChanged();
  Canvas()->Font()->Assign(Font());
  RelayoutTabs();
}

void TcxCustomTabControl::MouseLeave(TControl* AControl) {
  TcxControl::MouseLeave(AControl);
  if (!menuActive_) UpdateHotTrack();
}

void TcxCustomTabControl::Loaded() {
  TcxControl::Loaded();
  RelayoutTabs();
  if (tabIndex_ != -1) {
    int index = tabIndex_;
    // Reset, because SetTabIndex would return at once on an unchanged value. The index read from
    // the stream is checked this way: 7 with three tabs is refused and -1 remains.
    tabIndex_ = -1;
    BeginTabUpdate();
    auto done = Finally([&] { EndTabUpdate(); });
    SetTabIndex(index);
  }
}

void TcxCustomTabControl::CreateHandle() {
  TcxControl::CreateHandle();
  RelayoutTabs();
  Realign();
}

void TcxCustomTabControl::CreateParams(TCreateParams& Params) {
  TcxControl::CreateParams(Params);
  // Without these class styles Windows does not invalidate the whole window at a change of size;
  // Resize lays out the tabs itself.
  Params.WindowClass.style &= ~(CS_VREDRAW | CS_HREDRAW);
}

void TcxCustomTabControl::Resize() {
  TcxControl::Resize();
  RelayoutTabs();
  Realign();
}

void TcxCustomTabControl::Paint() {
  if (ControlState().Contains(csPaintCopy)) {
    // For a paint copy the clip region is kept and put back afterwards, also when the painter
    // throws.
    TcxRegion* region = Canvas()->GetClipRegion();
    auto done = Finally([&] { Canvas()->SetClipRegion(region, roSet); });
    painter_->Paint();
  } else {
    painter_->Paint();
  }
}

void TcxCustomTabControl::AdjustClientRect(TRect& Rect) {
  if (IsLoading() || !painter_) {
    // During loading the painter is not asked: the rectangle read from the stream is used, or the
    // full bounds until it has been read completely.
    if (clientRectRead_ && IsLoading())
      Rect = TRect(storedClientRect_[0], storedClientRect_[1], storedClientRect_[2], storedClientRect_[3]);
    else Rect = TRect(0, 0, Width(), Height());
    return;
  }
  painter_->GetDisplayRect(Rect);
  // Keeps the size from turning negative when the control is too small: a Left of 50 with a Right
  // of 40 becomes an empty width at 50.
  Rect.Right = std::max(Rect.Right, Rect.Left);
  Rect.Bottom = std::max(Rect.Bottom, Rect.Top);
}

void TcxCustomTabControl::ReadClientRect(TReader* Reader, int ASide) {
  storedClientRect_[ASide] = Reader->ReadInteger();
  // Top is the last of the four that DefineProperties lists and is written even when zero, so it
  // marks the rectangle as complete.
  if (ASide == 1) clientRectRead_ = true;
}

void TcxCustomTabControl::DefineProperties(TFiler* Filer) {
  TcxControl::DefineProperties(Filer);
  auto displayRect = [this] {
    TRect r;
    painter_->GetDisplayRect(r);
    return r;
  };
  Filer->DefineProperty(
      "ClientRectBottom", [this](TReader* r) { ReadClientRect(r, 3); },
      [displayRect](TWriter* w) { w->WriteInteger(displayRect().Bottom); }, displayRect().Bottom != 0);
  Filer->DefineProperty(
      "ClientRectLeft", [this](TReader* r) { ReadClientRect(r, 0); },
      [displayRect](TWriter* w) { w->WriteInteger(displayRect().Left); }, displayRect().Left != 0);
  Filer->DefineProperty(
      "ClientRectRight", [this](TReader* r) { ReadClientRect(r, 2); },
      [displayRect](TWriter* w) { w->WriteInteger(displayRect().Right); }, true);
  Filer->DefineProperty(
      "ClientRectTop", [this](TReader* r) { ReadClientRect(r, 1); },
      [displayRect](TWriter* w) { w->WriteInteger(displayRect().Top); }, true);
}

// The defaults have to match what a new control starts with, since a value equal to its default is
// not written: TabStop has 1 here because the constructor turns it on.
void TcxCustomTabControl::Publish(TPublisher<TcxCustomTabControl>& p) {
  p.Prop("HideTabs", &TcxCustomTabControl::HideTabs, &TcxCustomTabControl::SetHideTabs).Default(0);
  p.Prop("HotTrack", &TcxCustomTabControl::HotTrack, &TcxCustomTabControl::SetHotTrack).Default(0);
  p.Prop("ImageBorder", &TcxCustomTabControl::ImageBorder, &TcxCustomTabControl::SetImageBorder).Default(0);
  p.Reference("Images", &TcxCustomTabControl::Images, &TcxCustomTabControl::SetImages);
  p.Prop("MaxRotatedTabWidth", &TcxCustomTabControl::MaxRotatedTabWidth, &TcxCustomTabControl::SetMaxRotatedTabWidth)
      .Default(0);
  p.Prop("MultiLine", &TcxCustomTabControl::MultiLine, &TcxCustomTabControl::SetMultiLine).Default(0);
  p.Prop("NavigatorPosition", &TcxCustomTabControl::NavigatorPosition, &TcxCustomTabControl::SetNavigatorPosition)
      .Default(npRightTop);
  p.Prop("Options", &TcxCustomTabControl::Options, &TcxCustomTabControl::SetOptions).Default(0);
  p.Prop("OwnerDraw", &TcxCustomTabControl::OwnerDraw, &TcxCustomTabControl::SetOwnerDraw).Default(0);
  p.Prop("RaggedRight", &TcxCustomTabControl::RaggedRight, &TcxCustomTabControl::SetRaggedRight).Default(0);
  p.Prop("Rotate", &TcxCustomTabControl::Rotate, &TcxCustomTabControl::SetRotate).Default(0);
  p.Prop("ScrollOpposite", &TcxCustomTabControl::ScrollOpposite, &TcxCustomTabControl::SetScrollOpposite).Default(0);
  p.Prop("ShowFrame", &TcxCustomTabControl::ShowFrame, &TcxCustomTabControl::SetShowFrame).Default(0);
  p.Prop("Style", &TcxCustomTabControl::Style, &TcxCustomTabControl::SetStyle).Default(0);
  p.Prop("TabHeight", &TcxCustomTabControl::TabHeight, &TcxCustomTabControl::SetTabHeight).Default(0);
  p.Prop("TabPosition", &TcxCustomTabControl::TabPosition, &TcxCustomTabControl::SetTabPosition).Default(tpTop);
  p.Prop("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop).Default(1);
  p.Prop("TabWidth", &TcxCustomTabControl::TabWidth, &TcxCustomTabControl::SetTabWidth).Default(0);
  p.Object("LookAndFeel", &TcxCustomTabControl::LookAndFeel);
  p.Event("OnChange", &TcxCustomTabControl::OnChange);
  p.Event("OnChanging", &TcxCustomTabControl::OnChanging);
  p.Event("OnDrawTab", &TcxCustomTabControl::OnDrawTab);
  p.Event("OnDrawTabEx", &TcxCustomTabControl::OnDrawTabEx);
  p.Event("OnGetImageIndex", &TcxCustomTabControl::OnGetImageIndex);
}

void TcxCustomTabControl::WMPrintClient(TMessage& Message) {
  if (!PaintOnPrintClient()) {
    Message.Result = 1;
    return;
  }
  TcxControl::Dispatch(Message);
}

void TcxCustomTabControl::WMGetDlgCode(TMessage& Message) {
  TcxControl::Dispatch(Message);
  // Added after the inherited call, which may write the result itself; with this flag the dialog
  // manager leaves the arrow keys to the control.
  Message.Result |= DLGC_WANTARROWS;
}

void TcxCustomTabControl::CMDesignHitTest(TMessage& Message) {
  auto& m = static_cast<TWMMouse&>(Message);
  TcxPCNavigatorButton button;
  // A result of 1 makes the form designer hand the mouse to the control, so arrows and unselected
  // tabs work at design time. A click on the selected tab goes to the inherited handling. The go
  // button is left out, as goDialog_ is not made in the designer.
  if (painter_->GetNavigatorButtonAt(m.XPos(), m.YPos(), button) && button != nbGoDialog) {
    Message.Result = 1;
    return;
  }
  int tab = GetTabAtPoint(m.XPos(), m.YPos());
  if (tab != -1 && tab != selectedVisibleIndex_) {
    Message.Result = 1;
    return;
  }
  TcxControl::Dispatch(Message);
}

void TcxCustomTabControl::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CM_DIALOGKEY: CMDialogKey(Message); return;
    case CM_DIALOGCHAR: CMDialogChar(Message); return;
    case WM_GETDLGCODE: WMGetDlgCode(Message); return;
    case CM_DESIGNHITTEST: CMDesignHitTest(Message); return;
    case WM_PRINTCLIENT: WMPrintClient(Message); return;
    case CM_ENABLEDCHANGED:
    case CM_PARENTCOLORCHANGED:
      TcxControl::Dispatch(Message);
      Invalidate();
      return;
    default: TcxControl::Dispatch(Message);
  }
}
