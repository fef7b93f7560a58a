// The tab control's data: tab records, colour sets, properties and what a change of each
// triggers, selection, construction, loading and the messages it answers itself.
#include "framed/rztabs.h"
#include "framed/rztabs_internal.h"

#include "platform/core/formres.h"
#include "platform/core/owned.h"
#include "platform/core/sysutils.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/forms.h"
#include "platform/win/winuser.h"

const char* const sRzIncorrectNumberOfPoints = "Incorrect number of points in tab shape";
const char* const sRzCacheCapacity = "Capacity must be -1 (to cache all regions) or > 0";
const char* const sRzSaveDCError = "Error saving device context";
const char* const sRzCreateRegionError = "Error creating region";
const char* const sRzPageIndexOutOfRange = "%d is an invalid PageIndex value. PageIndex must be between 0 and %d";
const char* const sRzPageVisible = "You cannot change the Visible property of a page";

// ---------------------------------------------------------------------------------
// Tab records

void TRzTabData::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TRzTabData*>(Source)) {
    Caption = s->Caption;
    DisabledIndex = s->DisabledIndex;
    ImageIndex = s->ImageIndex;
    Color = s->Color;
    Enabled = s->Enabled;
    Visible = s->Visible;
    Hint = s->Hint;
    return;
  }
  TPersistent::Assign(Source);
}

TRzTabDataList::~TRzTabDataList() { Clear(); }

void TRzTabDataList::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TRzTabDataList*>(Source)) {
    Clear();
    for (int i = 0; i < s->Count(); ++i) {
      auto copy = MakeOwned<TRzTabData>();
      copy->Assign(s->Items(i));
      Add(copy.release());
    }
    return;
  }
  TPersistent::Assign(Source);
}

TRzTabData* TRzTabDataList::Items(int Index) const {
  CheckListIndex(Index, Count());
  return items_[static_cast<size_t>(Index)];
}

void TRzTabDataList::SetItems(int Index, TRzTabData* Data) {
  TRzTabData* old = Items(Index);
  items_[static_cast<size_t>(Index)] = Data;
  if (old != Data) FreeObject(old);
}

void TRzTabDataList::Add(TRzTabData* Data) { items_.push_back(Data); }

void TRzTabDataList::Clear() {
  std::vector<TRzTabData*> old;
  old.swap(items_);
  for (TRzTabData* d : old) FreeObject(d);
}

// ---------------------------------------------------------------------------------
// Colour sets

void TRzTabColors::Changed() {
  if (control_) control_->RepaintTabs();
}

void TRzTabColors::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TRzTabColors*>(Source)) {
    SetHighlightBar(s->highlightBar_);
    SetShadow(s->shadow_);
    SetUnselected(s->unselected_);
    return;
  }
  TPersistent::Assign(Source);
}

void TRzTabColors::SetHighlightBar(TColor v) {
  if (highlightBar_ == v) return;
  highlightBar_ = v;
  Changed();
}

void TRzTabColors::SetShadow(TColor v) {
  if (shadow_ == v) return;
  shadow_ = v;
  Changed();
}

void TRzTabColors::SetUnselected(TColor v) {
  if (unselected_ == v) return;
  unselected_ = v;
  Changed();
}

void TRzTabColors::Publish(TPublisher<TRzTabColors>& p) {
  p.Prop("HighlightBar", &TRzTabColors::HighlightBar, &TRzTabColors::SetHighlightBar).Default(clHighlight);
  p.Prop("Shadow", &TRzTabColors::Shadow, &TRzTabColors::SetShadow).Default(clBtnFace);
  p.Prop("Unselected", &TRzTabColors::Unselected, &TRzTabColors::SetUnselected).Default(clWindow);
}

void TRzTextColors::Changed() {
  if (control_) control_->RepaintTabs();
}

void TRzTextColors::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TRzTextColors*>(Source)) {
    SetDisabled(s->disabled_);
    SetSelected(s->selected_);
    SetUnselected(s->unselected_);
    return;
  }
  TPersistent::Assign(Source);
}

void TRzTextColors::SetDisabled(TColor v) {
  if (disabled_ == v) return;
  disabled_ = v;
  Changed();
}

void TRzTextColors::SetSelected(TColor v) {
  if (selected_ == v) return;
  selected_ = v;
  Changed();
}

void TRzTextColors::SetUnselected(TColor v) {
  if (unselected_ == v) return;
  unselected_ = v;
  Changed();
}

void TRzTextColors::Publish(TPublisher<TRzTextColors>& p) {
  p.Prop("Disabled", &TRzTextColors::Disabled, &TRzTextColors::SetDisabled).Default(clGrayText);
  p.Prop("Selected", &TRzTextColors::Selected, &TRzTextColors::SetSelected).Default(clBtnText);
  p.Prop("Unselected", &TRzTextColors::Unselected, &TRzTextColors::SetUnselected).Default(clBtnText);
}

// ---------------------------------------------------------------------------------
// Construction

TRzCustomTabControl::TRzCustomTabControl(TComponent* AOwner) : TCustomControl(AOwner) {
  tabs_ = new TRzTabDataList;
  tabColors_ = new TRzTabColors(this);
  textColors_ = new TRzTextColors(this);
  tabFont_ = new TFont;
  tabFont_->Assign(Font());
  buffer_ = new TBitmap;
  buffer_->SetSize(Width(), Height());
  imageChangeLink_ = new TChangeLink;
  imageChangeLink_->OnChange = TNotifyEvent(this, &TRzCustomTabControl::ImagesChange);
  regionCache_ = new TRzTabRegionCache;
  SetBounds(Left(), Top(), 300, 100);
  controlStyle_ = {csAcceptsControls, csCaptureMouse, csClickEvents, csDoubleClicks};
  SetTabStop(true);
  SetColor(clBtnFace);
  SetParentColor(true);
  SetLayoutDirty(true);
}

TRzCustomTabControl::~TRzCustomTabControl() {
  BeforeDestructionOnce();
  FreeObject(tabs_);
  FreeObject(regionCache_);
  FreeObject(buffer_);
  for (HFONT f : fontStack_) DeleteObject(f);
  FreeObject(tabFont_);
  FreeObject(tabColors_);
  FreeObject(textColors_);
  FreeObject(imageChangeLink_);
  FreeObject(dragScrollTimer_);
}

void TRzCustomTabControl::BeforeDestruction() {
  destroying_ = true;
  StopHotTimer();
  if (images_) images_->UnRegisterChanges(imageChangeLink_);
  TCustomControl::BeforeDestruction();
}

void TRzCustomTabControl::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  Params.WindowClass.style &= ~static_cast<UINT>(CS_HREDRAW | CS_VREDRAW);
}

void TRzCustomTabControl::CreateWnd() {
  TCustomControl::CreateWnd();
  if (OsVersionAtLeast(osrWin2000))
    SendMessageA(handle_, WM_CHANGEUISTATE, MAKEWPARAM(UIS_INITIALIZE, UISF_HIDEACCEL | UISF_HIDEFOCUS), 0);
}

void TRzCustomTabControl::DefineProperties(TFiler* Filer) {
  TCustomControl::DefineProperties(Filer);
  Filer->DefineProperty(
      "FixedDimension", [this](TReader* r) { ReadFixedDimension(r); }, [this](TWriter* w) { WriteFixedDimension(w); },
      true);
}

void TRzCustomTabControl::ReadFixedDimension(TReader* Reader) { fixedDimension_ = Reader->ReadInteger(); }

void TRzCustomTabControl::WriteFixedDimension(TWriter* Writer) { Writer->WriteInteger(fixedDimension_); }

void TRzCustomTabControl::Loaded() {
  TCustomControl::Loaded();
  savedHint_ = Hint();
  SetLayoutDirty(true);
  tabIndex_ = initialTabIndex_;
  if (textOrientation_ == orVertical && !FontIsTrueType(Font())) Font()->SetName("Verdana");
  SetTabIndex(tabIndex_);
}

void TRzCustomTabControl::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomControl::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == images_) SetImages(nullptr);
}

void TRzCustomTabControl::ImagesChange(TObject*) { RepaintTabs(); }

// ---------------------------------------------------------------------------------
// Virtual operations

void TRzCustomTabControl::DoChanging(int NewIndex, bool& AllowChange) {
  if (OnChanging) OnChanging(this, NewIndex, AllowChange);
}

void TRzCustomTabControl::DoGetTextColor(int Index, TRzTextStyle Style, bool& Handled, TColor& Color) {
  if (OnGetTextColor) OnGetTextColor(this, Index, Style, Color, Handled);
}

void TRzCustomTabControl::InvalidateLayout() { SetLayoutDirty(true); }

void TRzCustomTabControl::DoTabClick() {
  if (OnTabClick) OnTabClick(this);
}

void TRzCustomTabControl::RepaintTabs() {
  hotOnlyRepaint_ = false;
  Invalidate();
}

void TRzCustomTabControl::DoPaintBackground(TCanvas* Canvas, const TRect& Rect, bool& Handled) {
  if (OnPaintBackground) OnPaintBackground(this, Canvas, Rect, Handled);
}

void TRzCustomTabControl::DoPaintCardBackground(TCanvas* Canvas, int Row, const TRect& Rect, bool& Handled) {
  if (OnPaintCardBackground) OnPaintCardBackground(this, Canvas, Row, Rect, Handled);
}

void TRzCustomTabControl::DoPaintTabBackground(TCanvas* Canvas, int Index, const TRect& Rect, bool& Handled) {
  if (OnPaintTabBackground) OnPaintTabBackground(this, Canvas, Index, Rect, Handled);
}

void TRzCustomTabControl::DoChange() {
  if (OnChange) OnChange(this);
}

void TRzCustomTabControl::DoTabOrderChange(int OldIndex, int NewIndex) {
  if (OnTabOrderChange) OnTabOrderChange(this, OldIndex, NewIndex);
}

bool TRzCustomTabControl::CanDragTab(int Index) {
  bool allow = true;
  if (OnTabDragging) OnTabDragging(this, Index, allow);
  return allow;
}

void TRzCustomTabControl::DoPageChange() {
  if (OnPageChange) OnPageChange(this);
}

bool TRzCustomTabControl::CanClose() {
  bool allow = false;
  if (OnClose) OnClose(this, allow);
  return allow;
}

// ---------------------------------------------------------------------------------
// Model queries

int TRzCustomTabControl::FirstVisibleTab() const {
  for (int i = 0; i < tabs_->Count(); ++i)
    if (tabs_->Items(i)->Visible) return i;
  return -1;
}

int TRzCustomTabControl::LastVisibleTab() const {
  for (int i = tabs_->Count() - 1; i >= 0; --i)
    if (tabs_->Items(i)->Visible) return i;
  return -1;
}

int TRzCustomTabControl::StyleMargin() const { return rztabs::IsRoundOrSquare(tabStyle_) ? 3 : 0; }

bool TRzCustomTabControl::CanChange(int Index) {
  if (tabs_->Count() == 0 || Index < 0 || Index >= tabs_->Count()) return false;
  TRzTabData* t = tabs_->Items(Index);
  if (!t->Visible) return false;
  if (!t->Enabled && !ComponentState().Contains(csDesigning)) return false;
  bool allow = true;
  if (Index != tabIndex_) DoChanging(Index, allow);
  return allow;
}

// ---------------------------------------------------------------------------------
// Selecting a tab

void TRzCustomTabControl::SetTabIndex(int Value) {
  if (ComponentState().Contains(csLoading) || ComponentState().Contains(csReading) || IsUpdating()) {
    tabIndex_ = Value;
    return;
  }
  // Whatever happens, the buttons that show the selection follow it.
  auto refresh = Finally([this] {
    if (closeButton_ && showCloseButton_) closeButton_->Invalidate();
    if (activeCloseButton_ && showCloseButtonOnActiveTab_) activeCloseButton_->SetVisible(tabIndex_ >= 0);
    if (menuButton_ && showMenuButton_) menuButton_->Invalidate();
  });
  if (Value < 0 || Value >= tabs_->Count()) {
    tabIndex_ = -1;
    RepaintTabs();
    return;
  }
  bool accepted = Value == tabIndex_ || changeAsked_ || CanChange(Value);
  if (!accepted) return;
  int oldIndex = tabIndex_, oldFirst = firstShownTab_;
  tabIndex_ = Value;
  if (!scrollNeeded_) {
    MoveRowToFront(Value);
  } else if (Value < firstShownTab_) {
    firstShownTab_ = Value;
    RepaintTabs();
  } else {
    while (firstShownTab_ < Value && !TabInView(Value)) ++firstShownTab_;
  }
  if (firstShownTab_ != oldFirst || tabIndex_ != oldIndex) {
    RepaintTabs();
    if (scroller_) scroller_->Invalidate();
    if (tabIndex_ != oldIndex) {
      DoChange();
      DoPageChange();
    }
    if (ComponentState().Contains(csDesigning) && painted_) NotifyDesignerModified(this);
  }
}

// ---------------------------------------------------------------------------------
// Property setters

void TRzCustomTabControl::SetAlignTabs(bool v) {
  if (alignTabs_ == v) return;
  alignTabs_ = v;
  if (multiLine_) InvalidateLayout();
}

void TRzCustomTabControl::SetBackgroundColor(TColor v) {
  if (backgroundColor_ == v) return;
  backgroundColor_ = v;
  parentBackgroundColor_ = false;
  RepaintTabs();
}

void TRzCustomTabControl::SetBoldCurrentTab(bool v) {
  if (boldCurrentTab_ == v) return;
  boldCurrentTab_ = v;
  InvalidateLayout();
}

void TRzCustomTabControl::SetButtonColor(TColor v) {
  if (buttonColor_ == v) return;
  buttonColor_ = v;
  RepaintTabs();
  for (TControl* b : std::initializer_list<TControl*>{scroller_, closeButton_, activeCloseButton_, menuButton_})
    if (b) b->Invalidate();
}

void TRzCustomTabControl::SetLayoutDirty(bool v) {
  layoutDirty_ = v;
  if (v) RepaintTabs();
}

void TRzCustomTabControl::SetShowCard(bool v) {
  if (showCard_ == v) return;
  showCard_ = v;
  InvalidateLayout();
}

void TRzCustomTabControl::SetShowCardFrame(bool v) {
  if (showCardFrame_ == v) return;
  showCardFrame_ = v;
  InvalidateLayout();
}

void TRzCustomTabControl::SetShowFullFrame(bool v) {
  if (showFullFrame_ == v) return;
  showFullFrame_ = v;
  if (!v) SetShowShadow(false);
  InvalidateLayout();
}

void TRzCustomTabControl::SetShowShadow(bool v) {
  if (showShadow_ == v) return;
  showShadow_ = v;
  if (v) SetShowFullFrame(true);
  InvalidateLayout();
  RepaintTabs();
}

template <class T>
T* TRzCustomTabControl::EnsureButton(T*& Button) {
  if (!Button) {
    Button = new T(this);
    Button->SetControlStyle(Button->ControlStyle() + csNoDesignVisible);
    Button->SetVisible(false);
    Button->SetParent(this);
    Button->SetFrameColor(AdjustedFlatColor());
  }
  return Button;
}

void TRzCustomTabControl::SetShowCloseButton(bool v) {
  if (showCloseButton_ == v) return;
  showCloseButton_ = v;
  EnsureButton(closeButton_);
  closeButton_->OnClose = TNotifyEvent(this, &TRzCustomTabControl::CloseTabClick);
  closeButton_->SetVisible(v);
  InvalidateLayout();
  RepaintTabs();
}

void TRzCustomTabControl::SetShowCloseButtonOnActiveTab(bool v) {
  if (showCloseButtonOnActiveTab_ == v) return;
  showCloseButtonOnActiveTab_ = v;
  EnsureButton(activeCloseButton_);
  activeCloseButton_->OnClose = TNotifyEvent(this, &TRzCustomTabControl::CloseTabClick);
  activeCloseButton_->SetVisible(v && tabIndex_ >= 0);
  InvalidateLayout();
  RepaintTabs();
}

void TRzCustomTabControl::SetShowMenuButton(bool v) {
  if (showMenuButton_ == v) return;
  showMenuButton_ = v;
  EnsureButton(menuButton_);
  menuButton_->SetVisible(v);
  InvalidateLayout();
  RepaintTabs();
}

void TRzCustomTabControl::SetUseColoredTabs(bool v) {
  if (useColoredTabs_ == v) return;
  useColoredTabs_ = v;
  RepaintTabs();
}

void TRzCustomTabControl::SetCutCornerSize(int v) {
  if (v < 0 || cutCornerSize_ == v) return;
  cutCornerSize_ = v;
  if (tabStyle_ == tsCutCorner) InvalidateLayout();
}

void TRzCustomTabControl::PushFrameColor() {
  TColor c = AdjustedFlatColor();
  if (scroller_) scroller_->SetFrameColor(c);
  if (closeButton_) closeButton_->SetFrameColor(c);
  if (activeCloseButton_) activeCloseButton_->SetFrameColor(c);
  if (menuButton_) menuButton_->SetFrameColor(c);
}

void TRzCustomTabControl::SetFlatColor(TColor v) {
  if (flatColor_ == v) return;
  flatColor_ = v;
  PushFrameColor();
  RepaintTabs();
}

void TRzCustomTabControl::SetFlatColorAdjustment(int v) {
  if (flatColorAdjustment_ == v) return;
  flatColorAdjustment_ = v;
  PushFrameColor();
  RepaintTabs();
}

void TRzCustomTabControl::SetImagePosition(TRzImagePosition v) {
  if (imagePosition_ == v) return;
  imagePosition_ = v;
  InvalidateLayout();
}

void TRzCustomTabControl::SetImageAlignment(TRzHorizontalAlignment v) {
  if (imageAlignment_ == v) return;
  imageAlignment_ = v;
  InvalidateLayout();
}

void TRzCustomTabControl::SetImageMargin(int v) {
  if (v < 0 || imageMargin_ == v) return;
  imageMargin_ = v;
  InvalidateLayout();
}

void TRzCustomTabControl::SetImageAlignmentVertical(TRzVerticalAlignment v) {
  if (imageAlignmentVertical_ == v) return;
  imageAlignmentVertical_ = v;
  InvalidateLayout();
}

void TRzCustomTabControl::SetHotTrack(bool v) {
  if (hotTrack_ == v) return;
  hotTrack_ = v;
  if (!v && !tabHints_) StopHotTimer();
}

void TRzCustomTabControl::SetHotTrackColor(TColor v) {
  if (hotTrackColor_ == v) return;
  hotTrackColor_ = v;
  RepaintTabs();
}

void TRzCustomTabControl::SetHotTrackColorSource(TRzTabHotTrackColorSource v) {
  if (hotTrackColorSource_ == v) return;
  hotTrackColorSource_ = v;
  RepaintTabs();
}

void TRzCustomTabControl::SetHotTrackColorType(TRzHotTrackColorType v) {
  if (hotTrackColorType_ == v) return;
  hotTrackColorType_ = v;
  RepaintTabs();
}

void TRzCustomTabControl::SetHotTrackStyle(TRzTabHotTrackStyle v) {
  if (hotTrackStyle_ == v) return;
  hotTrackStyle_ = v;
  RepaintTabs();
}

void TRzCustomTabControl::SetImages(TCustomImageList* v) {
  if (images_ == v) return;
  if (images_) images_->UnRegisterChanges(imageChangeLink_);
  images_ = v;
  if (images_) {
    images_->RegisterChanges(imageChangeLink_);
    images_->FreeNotification(this);
  }
  if (!destroying_) InvalidateLayout();
}

void TRzCustomTabControl::SetMargin(int v) {
  if (v < 0 || margin_ == v) return;
  margin_ = v;
  InvalidateLayout();
}

void TRzCustomTabControl::SetMultiLine(bool v) {
  if (multiLine_ == v) return;
  multiLine_ = v;
  InvalidateLayout();
}

void TRzCustomTabControl::SetParentBackgroundColor(bool v) {
  if (parentBackgroundColor_ == v) return;
  parentBackgroundColor_ = v;
  if (Parent()) Perform(CM_PARENTCOLORCHANGED, 0, 0);
}

void TRzCustomTabControl::SetRowIndent(int v) {
  if (v < 0 || rowIndent_ == v) return;
  rowIndent_ = v;
  InvalidateLayout();
}

void TRzCustomTabControl::SetRowOverlap(int v) {
  if (v < 0 || rowOverlap_ == v) return;
  rowOverlap_ = v;
  InvalidateLayout();
}

void TRzCustomTabControl::SetShowFocusRect(bool v) {
  if (showFocusRect_ == v) return;
  showFocusRect_ = v;
  Invalidate();
}

void TRzCustomTabControl::SetSoftCorners(bool v) {
  if (softCorners_ == v) return;
  softCorners_ = v;
  InvalidateLayout();
}

void TRzCustomTabControl::SetTabOverlap(int v) {
  if (tabOverlap_ == v) return;
  tabOverlap_ = v;
  InvalidateLayout();
}

void TRzCustomTabControl::SetTextOrientation(TOrientation v) {
  if (textOrientation_ == v) return;
  textOrientation_ = v;
  if (!ComponentState().Contains(csLoading) && !FontIsTrueType(Font())) Font()->SetName("Verdana");
  InvalidateLayout();
}

void TRzCustomTabControl::SetTabColors(TRzTabColors* v) { tabColors_->Assign(v); }

void TRzCustomTabControl::SetTabHeight(int v) {
  if (v < 0 || tabHeight_ == v) return;
  tabHeight_ = v;
  InvalidateLayout();
}

void TRzCustomTabControl::SetTabHints(bool v) {
  if (tabHints_ == v) return;
  tabHints_ = v;
  if (!v && !hotTrack_) StopHotTimer();
}

void TRzCustomTabControl::SetTabOrientation(TRzTabOrientation v) {
  if (tabOrientation_ == v) return;
  tabOrientation_ = v;
  if (!ComponentState().Contains(csLoading) && !ComponentState().Contains(csReading)) InvalidateLayout();
}

void TRzCustomTabControl::SetRegionCacheCapacity(int v) {
  if (v != -1 && v <= 0) return;
  regionCacheCapacity_ = v;
  regionCache_->SetCapacity(v);
}

void TRzCustomTabControl::SetTabSequence(TRzTabSequence v) {
  if (tabSequence_ == v) return;
  tabSequence_ = v;
  InvalidateLayout();
}

void TRzCustomTabControl::SetTabStyle(TRzTabStyle v) {
  if (tabStyle_ == v) return;
  tabStyle_ = v;
  InvalidateLayout();
}

void TRzCustomTabControl::SetTabWidth(int v) {
  if (v < 0 || tabWidth_ == v) return;
  tabWidth_ = v;
  InvalidateLayout();
}

void TRzCustomTabControl::SetTextColors(TRzTextColors* v) { textColors_->Assign(v); }

void TRzCustomTabControl::SetTextAlignment(TRzHorizontalAlignment v) {
  if (textAlignment_ == v) return;
  textAlignment_ = v;
  InvalidateLayout();
}

void TRzCustomTabControl::SetTextAlignmentVertical(TRzVerticalAlignment v) {
  if (textAlignmentVertical_ == v) return;
  textAlignmentVertical_ = v;
  InvalidateLayout();
}

void TRzCustomTabControl::SetUseGradients(bool v) {
  if (useGradients_ == v) return;
  useGradients_ = v;
  RepaintTabs();
}

void TRzCustomTabControl::SetTransparent(bool v) {
  if (transparent_ == v) return;
  transparent_ = v;
  RepaintTabs();
}

// ---------------------------------------------------------------------------------
// Messages

void TRzCustomTabControl::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case WM_ERASEBKGND: WMEraseBkgnd(M); break;
    case WM_GETDLGCODE: WMGetDlgCode(M); break;
    case WM_SIZE: WMSize(M); break;
    case WM_SETFOCUS: WMSetFocus(M); break;
    case WM_KILLFOCUS: WMKillFocus(M); break;
    case WM_TIMER: WMTimer(M); break;
    case CM_COLORCHANGED: CMColorChanged(M); break;
    case CM_PARENTCOLORCHANGED: CMParentColorChanged(M); break;
    case CM_FONTCHANGED: CMFontChanged(M); break;
    case CM_DIALOGCHAR: CMDialogChar(M); break;
    case CM_DESIGNHITTEST: CMDesignHitTest(M); break;
    case WM_UPDATEUISTATE:
      // Focus and accelerator cues appear or go: the captions and the focus box follow.
      TCustomControl::Dispatch(M);
      RepaintTabs();
      break;
    case CM_MOUSELEAVE:
      // The mouse gone (onto a page or a button too), no tab stays hot and the own hint returns.
      TCustomControl::Dispatch(M);
      if (M.LParam == 0 && (hotTab_ >= 0 || hintReplaced_)) EndHotTracking();
      break;
    default: TCustomControl::Dispatch(M);
  }
}

void TRzCustomTabControl::WMEraseBkgnd(TMessage& M) { M.Result = 1; }

void TRzCustomTabControl::WMGetDlgCode(TMessage& M) { M.Result = DLGC_WANTARROWS; }

void TRzCustomTabControl::WMSize(TMessage& M) {
  TCustomControl::Dispatch(M);
  InvalidateLayout();
}

void TRzCustomTabControl::WMSetFocus(TMessage& M) {
  RepaintTabs();
  TCustomControl::Dispatch(M);
}

void TRzCustomTabControl::WMKillFocus(TMessage& M) {
  RepaintTabs();
  TCustomControl::Dispatch(M);
}

void TRzCustomTabControl::CMColorChanged(TMessage& M) {
  if (useColoredTabs_) {
    TMessage m = MakeMessage(CM_PARENTCOLORCHANGED);
    Broadcast(m);
    return;
  }
  TCustomControl::Dispatch(M);
  RepaintTabs();
}

void TRzCustomTabControl::CMParentColorChanged(TMessage& M) {
  TCustomControl::Dispatch(M);
  if (parentBackgroundColor_ && Parent()) {
    backgroundColor_ = Parent()->Color();
    RepaintTabs();
  }
}

void TRzCustomTabControl::CMFontChanged(TMessage& M) {
  tabFont_->Assign(Font());
  InvalidateLayout();
  TCustomControl::Dispatch(M);
}
