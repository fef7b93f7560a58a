// The grid's cell editor: what it makes of a cell when it loads it, its buttons, its
// drop-downs opened and closed, its painting, focus and cursor.
#include "grid/dbgrid/dbgridinplace.h"

#include "grid/base/toolctrls.h"
#include "grid/dbgrid/dbgrideh.h"
#include "grid/dbgrid/dbgridehtext.h"
#include "grid/dbgrid/griddatalink.h"
#include "platform/core/owned.h"
#include "platform/core/sysutils.h"
#include "platform/gdi/gdi.h"
#include "platform/vcl/extctrls.h"
#include "platform/vcl/imglist.h"
#include "platform/vcl/menus.h"
#include "platform/vcl/themes.h"
#include "platform/vcl/vclmsg.h"
#include "platform/win/imm.h"
#include "platform/win/winuser.h"

#include <algorithm>

bool IsNumericFieldOf(TField* f) { return Is<TNumericField>(f); }

namespace {

// The unthemed width follows the system's scroll bar width, so it changes with the user's
// settings.
int DefaultButtonWidth(bool Flat) { return Flat ? FlatEditButtonWidth : GetSystemMetrics(SM_CXVSCROLL); }

bool IsWindowOrChild(HWND Parent, HWND Window) {
  // A null window belongs to nothing. That matters because GetFocus and WM_KILLFOCUS can both give
  // null when the focus leaves the program.
  return Window && Parent && (Window == Parent || IsChild(Parent, Window));
}

}  // namespace

// The tree node indent of the current record when the editor stands in the first
// visible column of a tree, else 0.
int TreeIndentOf(TCustomDBGridEh* Grid, TColumnEh* Column) {
  if (!Grid || !Grid->MemTableShowsTree()) return 0;
  return Grid->IsFirstVisibleColumn(Column) ? Grid->GetTreeIndent() : 0;
}

TDBGridInplaceEdit::TDBGridInplaceEdit(TComponent* AOwner) : TInplaceEdit(AOwner) {
  // Joins a lookup drop-down to its list data set only while it is open: OpenList sets the data
  // set and CloseList takes it away.
  lookupSource_ = new TDataSource(this);
  editStyle_ = 0;
  editCanvas_ = new TControlCanvas;
  editCanvas_->SetControl(this);
}

TDBGridInplaceEdit::~TDBGridInplaceEdit() {
  BeforeDestructionOnce();
  FreeObject(editCanvas_);
}

// The loop runs from the last control down, because SetParent(nullptr) takes the control out of
// the list and moves the later ones up.
void TDBGridInplaceEdit::BeforeDestruction() {
  // A column's drop-down grid is only borrowed: it leaves the editor instead of going
  // with it.
  for (int i = ControlCount() - 1; i >= 0; --i)
    if (TControl* c = Controls(i); c->Owner() != this) c->SetParent(nullptr);
  lookupGrid_ = nullptr;
  TInplaceEdit::BeforeDestruction();
}

void TDBGridInplaceEdit::Notification(TComponent* AComponent, TOperation Operation) {
  TInplaceEdit::Notification(AComponent, Operation);
  if (Operation != opRemove || !AComponent) return;
  // A drop-down of its own may go before the editor (freed by a caller, or first of the
  // editor's parts at its end): nothing may reach it afterwards.
  const bool active = activeDropDown_ && activeDropDown_ == AComponent;
  if (active) {
    activeDropDown_ = nullptr;
    // The flags go together with activeDropDown_. A listVisible_ left true would make OpenList
    // refuse to open the next drop-down.
    listVisible_ = droppedDown_ = false;
  }
  // A pointer set to null here also makes ApplyEditStyle or MakeCalculatorPopup build a new window
  // the next time one is needed.
  if (AComponent == pickListBox_) pickListBox_ = nullptr;
  if (AComponent == calendarPopup_) calendarPopup_ = nullptr;
  if (AComponent == calculatorPopup_) calculatorPopup_ = nullptr;
  if (AComponent == mruListBox_) {
    mruListBox_ = nullptr;
    mruDroppedDown_ = false;
  }
  if (!lookupGrid_ || AComponent != lookupGrid_->DropDownGrid()) return;
  lookupGrid_ = nullptr;
  listVisible_ = droppedDown_ = false;
  // Style 0 hides the default button at the next RebuildButtons, as there is no longer a grid for
  // it to open.
  if (!ComponentState().Contains(csDestroying)) editStyle_ = 0;
}

TCustomDBGridEh* TDBGridInplaceEdit::DBGrid() const { return dynamic_cast<TCustomDBGridEh*>(Grid()); }

// The editor keeps no column of its own but follows the grid's current one, so the answer changes
// as the grid moves. It is null without a grid or with no valid current column, and callers have
// to test for that.
TColumnEh* TDBGridInplaceEdit::Column() const {
  TCustomDBGridEh* g = DBGrid();
  if (!g || !g->Columns()) return nullptr;
  const int i = g->GetCurrentColumnIndex();
  return i >= 0 && i < g->Columns()->Count() ? g->Columns()->GetColumn(i) : nullptr;
}

// Index 0 is the default button, and 1 onward are the column's own edit buttons, so button i
// belongs to EditButtons item i - 1. An index out of range gives null.
TEditButtonControlEh* TDBGridInplaceEdit::ButtonControl(int Index) const {
  return Index >= 0 && Index < ButtonControlCount() ? buttonControls_[static_cast<size_t>(Index)].second : nullptr;
}

bool TDBGridInplaceEdit::MRUListVisible() const { return mruDroppedDown_; }

void TDBGridInplaceEdit::CreateParams(TCreateParams& Params) {
  TInplaceEdit::CreateParams(Params);
  // A multi-line edit without automatic horizontal scrolling wraps its lines.
  if (editorWordWrap_) Params.Style &= ~static_cast<DWORD>(ES_AUTOHSCROLL);
  TCustomDBGridEh* g = DBGrid();
  // A first value, one default button with its separator in a flat grid, which serves until
  // RebuildButtons adds up the real widths.
  buttonsWidth_ = g && g->Flat() ? FlatEditButtonWidth + 1 : GetSystemMetrics(SM_CXVSCROLL);
}

void TDBGridInplaceEdit::Invalidate() {
  TCustomDBGridEh* g = DBGrid();
  if (g && g->RowPanel()->Active()) {
    Perform(CM_INVALIDATE, 0, 0);
    return;
  }
  TInplaceEdit::Invalidate();
}

// ---------------------------------------------------------------------------------
// Loading a cell

void TDBGridInplaceEdit::ApplyEditStyle() {
  TColumnEh* c = Column();
  // Cleared first, so that a style without a drop-down, a missing lookup grid or a calculator
  // style on a field that is not numeric leaves it null and OpenList does nothing.
  activeDropDown_ = nullptr;
  if (!c) return;
  switch (editStyle_) {
    case 2:
      // Built at the first need and then kept hidden for later cells. FreeNotification makes sure
      // that Notification hears of it if it is freed earlier.
      if (!pickListBox_) {
        pickListBox_ = new TPopupListboxEh(this);
        pickListBox_->FreeNotification(this);
        pickListBox_->SetVisible(false);
        pickListBox_->SetCtl3D(true);
        pickListBox_->SetParent(this);
        pickListBox_->OnMouseUp = TMouseEvent(this, &TDBGridInplaceEdit::PickListMouseUp);
        pickListBox_->OnGetImageIndex = TListGetImageIndexEventEh(this, &TDBGridInplaceEdit::PickListImageIndex);
        pickListBox_->HandleNeeded();
        ShowWindow(pickListBox_->Handle(), SW_HIDE);
        pickListBox_->SetItemHeight(pickListBox_->FontTextHeight());
      }
      // One list box serves all columns, so the images are set at each load; null removes those of
      // the previous column.
      pickListBox_->AssignImages(c->ShowImageAndText() ? c->ImageList() : nullptr);
      activeDropDown_ = pickListBox_;
      break;
    case 3:
      // This grid comes from the column and is only lent to the editor: parent, events and
      // visibility are set anew at each load, and BeforeDestruction gives it up again.
      lookupGrid_ = c->GetPopupDataGrid();
      if (lookupGrid_) {
        TCustomDBGridEh* lg = lookupGrid_->DropDownGrid();
        lg->SetVisible(false);
        lg->SetCtl3D(true);
        lg->SetParent(this);
        lookupGrid_->SetOnMouseCloseUp(TCloseUpEventEh(this, &TDBGridInplaceEdit::LookupGridCloseUp));
        lg->FreeNotification(this);
        activeDropDown_ = lg;
      }
      break;
    case 4:
    case 9:
      if (!calendarPopup_) {
        calendarPopup_ = new TPopupMonthCalendarEh(this);
        calendarPopup_->FreeNotification(this);
        calendarPopup_->SetVisible(false);
        calendarPopup_->SetParent(this);
        calendarPopup_->HandleNeeded();
        ShowWindow(calendarPopup_->Handle(), SW_HIDE);
      }
      activeDropDown_ = calendarPopup_;
      break;
    case 6:
    case 8:
      if (IsNumericFieldOf(c->Field())) activeDropDown_ = MakeCalculatorPopup();
      break;
    default: break;
  }
  // The column's own setting is the starting point. LoadCellContents may replace it afterwards
  // with what the cell parameters say.
  SetReadOnly(c->ReadOnly());
  Invalidate();
}

TPopupCalculatorEh* TDBGridInplaceEdit::MakeCalculatorPopup() {
  if (!calculatorPopup_) {
    calculatorPopup_ = new TPopupCalculatorEh(this);
    calculatorPopup_->FreeNotification(this);
    calculatorPopup_->SetVisible(false);
    calculatorPopup_->SetParent(this);
    // A child window needs its parent's handle, so the calculator's window is made now only if the
    // editor has one already.
    if (HandleAllocated()) {
      calculatorPopup_->HandleNeeded();
      ShowWindow(calculatorPopup_->Handle(), SW_HIDE);
    }
  }
  return calculatorPopup_;
}

// The order matters: the button kind decides the drop-down, the cell parameters then settle
// colours and read-only state, wrapping may recreate the window, and only after that does the
// inherited method load the text. Without a grid or a column only the inherited loading is done.
void TDBGridInplaceEdit::LoadCellContents() {
  TCustomDBGridEh* g = DBGrid();
  TColumnEh* c = Column();
  if (!g || !c) {
    TInplaceEdit::LoadCellContents();
    return;
  }
  editStyle_ = g->ColumnButtonKind(c);
  ApplyEditStyle();

  SetFont(c->Font());
  const bool canModify = c->CanModify(false);
  TColCellParamsEh* p = g->CellParams();
  c->FillColCellParams(p);
  p->Background = c->Color();
  // Handlers receive the editor's own font object, so what they change in it shows in the editor
  // directly.
  p->Font = Font();
  p->State = TGridDrawState{gdFocused};
  p->Text = c->GetEditorText();
  p->ReadOnly = !canModify;
  // The grid is asked before the column, so the column's answer stands. While the grid is still
  // loading, the column is not asked.
  g->GetCellParams(c, p->Font, p->Background, p->State);
  if (!g->ComponentState().Contains(csLoading)) c->GetCellParams(true, p);

  SetColor(p->Background);
  editImageIndex_ = p->ImageIndex;
  // Tells whether a handler changed the read-only state. If the column can be modified, ReadOnly
  // goes in as false; if it comes back true, the editor becomes read-only and the change is
  // remembered. An unchanged value leaves what ApplyEditStyle has set.
  if (p->ReadOnly == !canModify) {
    readOnlyFromParams_ = false;
  } else {
    readOnlyFromParams_ = true;
    SetReadOnly(p->ReadOnly);
  }

  bool wrap = c->WordWrap();
  // Word wrap needs room for it as well: more than one line in the row panel, or enough row height
  // outside it.
  if (wrap) wrap = g->RowPanel()->Active() ? c->InRowLineHeight() > 1 : c->HasRoomForWrap(c->RowHeightOf(g->Row()));
  if (wrap != editorWordWrap_) {
    editorWordWrap_ = wrap;
    // The scrolling style is given only in CreateParams, when the window is made, so a change
    // needs a new window. It is made before the text is loaded below.
    if (HandleAllocated()) RecreateWnd();
  }

  TInplaceEdit::LoadCellContents();
  // Keeps the text as loaded. A list closed without a choice puts this back into the editor.
  g->EditText = Text();
  mruList_ = c->MRUList();
}

// ---------------------------------------------------------------------------------
// Bounds and buttons

TRect TDBGridInplaceEdit::EditTextRect() {
  TCustomDBGridEh* g = DBGrid();
  const bool flat = g && g->Flat();
  // The area left for text after the buttons, the image and the tree indent. In an editor 120 wide
  // that is not flat, with 17 of buttons and an image 16 wide, it runs from 2 + 21 = 23 to 118 -
  // 17 = 101. Margins, cursor shape and the required mark all rely on it.
  TRect r = flat ? TRect(2, 1, Width() - 2, Height() - 1) : TRect(2, 2, Width() - 2, Height());
  editCanvas_->Font()->Assign(Font());
  // When one line of text is a little too tall, the area takes one more pixel at the bottom, if
  // the editor has it.
  if (r.Height() < editCanvas_->TextHeight("Wg") && r.Bottom < Height()) ++r.Bottom;
  TColumnEh* c = Column();
  const bool rtl = c && c->UseRightToLeftAlignment();
  // In a right-to-left column the buttons stand on the left, and image and indent on the right.
  if (rtl) r.Left += buttonsWidth_;
  else r.Right -= buttonsWidth_;
  if (c && c->ImageList() && c->ShowImageAndText()) {
    if (rtl) r.Right -= c->ImageList()->Width() + 5;
    else r.Left += c->ImageList()->Width() + 5;
  }
  if (const int indent = TreeIndentOf(g, c)) {
    if (rtl) r.Right -= indent + 1;
    else r.Left += indent + 1;
  }
  return r;
}

void TDBGridInplaceEdit::ApplyTextMargins() {
  if (!HandleAllocated()) return;
  MSG m;
  // Takes all waiting messages of this kind out of the queue, so that none from an earlier
  // drop-down reaches the newly laid out editor.
  while (PeekMessageA(&m, Handle(), WM_AFTERCLOSEUP_EH, WM_AFTERCLOSEUP_EH, PM_REMOVE)) {}
  // Has to run before EditTextRect, which reads the buttonsWidth_ worked out here.
  RebuildButtons();
  for (auto& [sep, btn] : buttonControls_) {
    btn->SetEnabled(true);
    btn->SetActive(true);
    sep->Brush()->SetColor(clBtnFace);
    sep->Pen()->SetColor(clBtnFace);
  }
  RECT r = EditTextRect();
  // Sets the text area without a repaint of its own; the caret is then scrolled into view within
  // the new area.
  SendMessageA(Handle(), EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&r));
  SendMessageA(Handle(), EM_SCROLLCARET, 0, 0);
  if (SysLocale.FarEast) {
    HIMC imc = ImmGetContext(Handle());
    COMPOSITIONFORM form;
    form.dwStyle = CFS_POINT;
    // Input method text is composed where the cell's text begins. The context obtained above must
    // be released again afterwards.
    form.ptCurrentPos = POINT{r.Left, r.Top};
    ImmSetCompositionWindow(imc, &form);
    ImmReleaseContext(Handle(), imc);
  }
}

TEditButtonControlEh* TDBGridInplaceEdit::NewButtonControl() {
  auto* b = new TEditButtonControlEh(this);
  b->SetBounds(0, 0, 10, 17);
  b->SetTransparent(false);
  b->SetVisible(true);
  b->SetParent(this);
  return b;
}

void TDBGridInplaceEdit::RebuildButtons() {
  TCustomDBGridEh* g = DBGrid();
  TColumnEh* c = Column();
  const int columnButtons = c ? c->EditButtons()->Count() : 0;
  // One more than the column's buttons, for the default button at index 0. Pairs of separator and
  // button are added when too few and hidden when too many, never freed here, so moving between
  // columns reuses them.
  const size_t n = static_cast<size_t>(columnButtons + 1);
  while (buttonControls_.size() < n) {
    auto* sep = new TShape(this);
    sep->SetVisible(false);
    sep->SetParent(this);
    TEditButtonControlEh* b = NewButtonControl();
    b->OnDown = TButtonDownEventEh(this, &TDBGridInplaceEdit::EditButtonPressed);
    b->OnClick = TNotifyEvent(this, &TDBGridInplaceEdit::EditButtonClicked);
    b->OnMouseMove = TMouseMoveEvent(this, &TDBGridInplaceEdit::ButtonMouseMoved);
    b->OnMouseUp = TMouseEvent(this, &TDBGridInplaceEdit::ButtonMouseReleased);
    buttonControls_.push_back({sep, b});
  }
  for (size_t i = n; i < buttonControls_.size(); ++i) {
    buttonControls_[i].first->SetVisible(false);
    buttonControls_[i].second->SetVisible(false);
  }
  const bool flat = g && g->Flat();
  const int defWidth = DefaultButtonWidth(flat);
  std::vector<int> widths(n);
  for (size_t i = 0; i < n; ++i) {
    TEditButtonControlEh* b = buttonControls_[i].second;
    b->SetFlat(flat);
    if (i == 0) {
      // Style 0 means that the cell has no default button. Its pair keeps its place at index 0 all
      // the same, so that the other indexes do not shift.
      b->SetVisible(editStyle_ != 0);
      b->SetStyle(StyleOfButtonKind(editStyle_));
      b->SetGlyph(nullptr);
      b->SetHint(AnsiString());
      widths[i] = defWidth;
    } else {
      // Without a column n is 1 and this branch is not reached, so c needs no test.
      TEditButtonEh* eb = c->EditButtons()->Items(static_cast<int>(i) - 1);
      b->SetVisible(eb->Visible());
      b->SetEnabled(eb->Enabled());
      b->SetStyle(eb->Style());
      b->SetGlyph(eb->Glyph());
      b->SetNumGlyphs(eb->NumGlyphs());
      b->SetHint(eb->Hint());
      // A width of 0 stands for the default width.
      widths[i] = eb->Width() != 0 ? eb->Width() : defWidth;
    }
  }
  int h = ClientHeight();
  for (size_t i = 0; i < n; ++i) {
    if (!buttonControls_[i].second->Visible()) continue;
    const int w = widths[i];
    // Buttons in a tall cell do not fill its height. For a width of 17 the limit is 25.5, rounded
    // to 26: a client height of 20 is used in full, while 60 gives the height that
    // ButtonHeightFromWidth names. The smallest result serves all visible buttons.
    const int bh =
        ClientHeight() > static_cast<int>(std::lround(w * 3 / 2.0)) ? ButtonHeightFromWidth(w, flat) : ClientHeight();
    h = std::min(h, bh);
  }
  const bool separators = flat && !ThemesActive();
  const bool rtl = c && c->UseRightToLeftAlignment();
  // Left to right: the default button, then the column's buttons, each after its separator.
  int used = 0;
  // The edge from which the next control is placed: it moves right from 0 in a right-to-left
  // column, otherwise left from the client width.
  int x = rtl ? 0 : ClientWidth();
  auto place = [&](TControl* ctl, int w) {
    if (rtl) {
      ctl->SetBounds(x, 0, w, h);
      x += w;
    } else {
      x -= w;
      ctl->SetBounds(x, 0, w, h);
    }
    used += w;
  };
  for (size_t k = 0; k < n; ++k) {
    // From the right edge the last button is placed first. With three buttons of 17, no separators
    // and a client width of 200, they land at 183, 166 and 149, with the default button nearest to
    // the text.
    const size_t i = rtl ? k : n - 1 - k;
    auto [sep, b] = buttonControls_[i];
    const bool shown = b->Visible();
    sep->SetVisible(shown && separators);
    if (!shown) continue;
    if (rtl) {
      if (separators) place(sep, 1);
      place(b, widths[i]);
    } else {
      place(b, widths[i]);
      if (separators) place(sep, 1);
    }
  }
  // Here 51 for three buttons of 17 without separators. EditTextRect takes this width away from
  // the text.
  buttonsWidth_ = used;
}

// ---------------------------------------------------------------------------------
// Drop-downs

bool TDBGridInplaceEdit::IsDropDownWindow(HWND Window) {
  // Child windows count too, so focus in a part of the drop-down does not close it.
  return activeDropDown_ && activeDropDown_->HandleAllocated() && IsWindowOrChild(activeDropDown_->Handle(), Window);
}

// Fills the active drop-down for its kind, sizes it, places it against the editor and shows it,
// while the focus stays in the editor. Does nothing when a list is already open or the style has
// none. CloseList undoes it.
void TDBGridInplaceEdit::OpenList() {
  if (listVisible_ || !activeDropDown_) return;
  TCustomDBGridEh* g = DBGrid();
  TColumnEh* c = Column();
  if (!g || !c) return;
  TWinControl* dd = activeDropDown_;
  dd->SetWidth(Width());
  if (editStyle_ == 3 && lookupGrid_) {
    TDataSet* list = c->LookupListDataSet();
    TField* f = c->Field();
    if (!list || !f) return;
    TCustomDBGridEh* lg = lookupGrid_->DropDownGrid();
    lg->SetColor(Color());
    lg->SetFont(Font());
    lookupGrid_->SetSpecRow(c->DropDownSpecRow());
    const int rows = static_cast<int>(c->DropDownRows());
    // A short list gets no blank rows: 3 records with DropDownRows 7 give 3 rows. An empty list,
    // or a data set that is not sequenced and so may not know its count, gets the full number.
    if (list->IsSequenced() && !list->IsEmpty() && list->RecordCount() < rows)
      lookupGrid_->SetRowCount(list->RecordCount());
    else lookupGrid_->SetRowCount(rows);
    lookupGrid_->SetShowTitles(c->DropDownShowTitles());
    lookupSource_->SetDataSet(list);
    lookupGrid_->SetKeyField(f->LookupKeyFields());
    lookupGrid_->SetListFieldIndex(0);
    lookupGrid_->SetListField(c->LookupDisplayFields());
    lookupGrid_->SetUseMultiTitle(c->DropDownBox()->UseMultiTitle());
    lookupGrid_->SetListSource(lookupSource_);
    // -1 fits the width to the columns, 0 takes the editor's width and a positive number is used
    // as it stands. The next test keeps the result at least as wide as the editor: 80 set for an
    // editor of 120 gives 120.
    if (c->DropDownWidth() == -1) lg->SetClientWidth(lookupGrid_->GetColumnsWidth());
    else if (c->DropDownWidth() <= 0) lg->SetWidth(Width());
    else lg->SetWidth(c->DropDownWidth());
    if (lg->Width() < Width()) lg->SetWidth(Width());
    lookupGrid_->SetKeyValue(g->EditValue);
    // Cleared at each opening, so that CloseList stores the special row's texts only if columns
    // were moved while this list was open.
    lookupColumnsMoved_ = false;
    lg->OnColumnMoved = TMovedEvent(this, &TDBGridInplaceEdit::LookupColumnMoved);
    lookupGrid_->SetAutoFitColWidths(c->DropDownBox()->AutoFitColWidths());
  } else if (dd == calendarPopup_) {
    calendarPopup_->SetColor(Color());
    calendarPopup_->SetFont(Font());
    TDateTime d = Date();
    const AnsiString t = Text();
    // Text that is a date is used directly. Other text falls back to the field's value, and to
    // today when that is null or zero. Empty text starts at today without asking the field.
    if (!t.empty() && !TryStrToDateTime(t, d)) {
      TField* f = c->Field();
      d = f && !f->IsNull() && f->AsDateTime() != 0 ? f->AsDateTime() : Date();
    }
    calendarPopup_->SetDate(d);
    calendarPopup_->SetBounds(calendarPopup_->Left(), calendarPopup_->Top(), 0, 0);
  } else if (dd == calculatorPopup_) {
    long double v = 0;
    // Text that cannot be read as a number starts the calculator at 0.
    if (!Text().empty() && !TryStrToFloat(Text(), v)) v = 0;
    calculatorPopup_->SetDropValue(Variant(static_cast<double>(v)));
    calculatorPopup_->SetFlatLook(g->Flat());
    // CloseList shows the caret again. Windows counts hides, so each needs its own ShowCaret.
    HideCaret(Handle());
    SetSelLength(0);
  } else if (dd == pickListBox_) {
    TPopupListboxEh* l = pickListBox_;
    l->SetColor(Color());
    l->SetFont(Font());
    l->SetItemHeight(l->FontTextHeight());
    l->Items()->Clear();
    TStrings* picks = c->PickList();
    if (c->HasKeyList()) {
      // Only picks that have a key are offered: 5 picks with 3 keys give 3 items. Item and key
      // positions then agree, and CloseList depends on that.
      const int n = std::min(c->KeyList()->Count(), picks->Count());
      for (int i = 0; i < n; ++i) l->Items()->AddObject(picks->Strings(i), picks->Objects(i));
    } else {
      l->Items()->Assign(picks);
    }
    l->HandleNeeded();
    l->FitHeightToRows(std::min(l->Items()->Count(), static_cast<int>(c->DropDownRows())));
    TField* f = c->Field();
    // A null field selects nothing, even if the pick list has an entry for empty text.
    if (!f || f->IsNull()) l->SetItemIndex(-1);
    else l->SetItemIndex((c->HasKeyList() ? picks : l->Items())->IndexOf(Text()));
    editCanvas_->Font()->Assign(l->Font());
    int w = 0;
    // The widest item plus 4 pixels sets the width, unless the list is wider already.
    for (int i = 0; i < l->Items()->Count(); ++i) w = std::max(w, editCanvas_->TextWidth(l->Items()->Strings(i)));
    l->SetClientWidth(std::max(w + 4, l->ClientWidth()));
  }
  // Only one list may be open at the editor, so the MRU list goes before this one is shown.
  CloseMRUList(false);
  const bool rtl = c->UseRightToLeftAlignment();
  // Comes after all filling and sizing above, so the position is found for the final size.
  const TPoint p = PlaceDropDownForControl(this, dd, rtl ? daRight : daLeft);
  // Shown on top but not activated, so that typing still goes to the editor.
  SetWindowPos(dd->Handle(), HWND_TOP, p.X, p.Y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  dd->SetVisible(true);
  if (editStyle_ == 3 && lookupGrid_) {
    lookupGrid_->SizeGrip()->SetVisible(c->DropDownSizing());
    // Cleared after the sizing done by code, so that the mark later tells of the user's resizing
    // alone.
    lookupGrid_->SetResized(false);
  } else if (dd == pickListBox_) {
    pickListBox_->SizeGrip()->SetVisible(c->DropDownSizing());
    pickListBox_->SetUserSized(false);
  }
  listVisible_ = true;
  Invalidate();
  ::SetFocus(Handle());
  if (TEditButtonControlEh* b = ButtonControl(0)) b->SetLatchedDown(true);
  droppedDown_ = true;
}

// Reads the choice and the user's sizing first, hides the drop-down, and only then applies the
// choice if Accept is true. Without it nothing is written, and a lookup or pick list gives the
// editor its earlier text back.
void TDBGridInplaceEdit::CloseList(bool Accept) {
  TWinControl* dd = activeDropDown_;
  // The focus leaves the drop-down before it is hidden; otherwise a hidden window would hold it.
  // This is done even if no list is open.
  if (dd && dd->HandleAllocated() && IsWindowOrChild(dd->Handle(), GetFocus())) ::SetFocus(Handle());
  if (!listVisible_ || !dd) return;
  if (TEditButtonControlEh* b = ButtonControl(0)) b->SetLatchedDown(false);
  if (closeLock_) return;
  // Ends any drag in progress, such as sizing the drop-down, before its window disappears.
  if (HWND cap = GetCapture()) SendMessageA(cap, WM_CANCELMODE, 0, 0);
  TCustomDBGridEh* g = DBGrid();
  TColumnEh* c = Column();
  const bool lookup = editStyle_ == 3 && lookupGrid_;
  Variant value = Null();
  int pickIndex = -1;
  if (lookup) {
    value = lookupGrid_->KeyValue();
    // A size the user has chosen is stored in the column and used at the next opening.
    if (c && lookupGrid_->Resized()) {
      c->SetDropDownRows(static_cast<Cardinal>(lookupGrid_->RowCount()));
      c->SetDropDownWidth(lookupGrid_->DropDownGrid()->Width());
    }
    if (c && lookupColumnsMoved_) c->DropDownSpecRow()->SetCellsText(lookupGrid_->SpecRow()->CellsText());
  } else if (dd == pickListBox_) {
    pickIndex = pickListBox_->ItemIndex();
    if (pickIndex >= 0 && c) {
      // With a key list the value is the key, not the shown text: keys 1, 2, 3 and picks Low, Mid,
      // High give "2" for the second item.
      value = c->HasKeyList() && pickIndex < c->KeyList()->Count() ? Variant(c->KeyList()->Strings(pickIndex))
                                                                   : Variant(pickListBox_->Items()->Strings(pickIndex));
    }
    if (c && pickListBox_->UserSized()) {
      // The lower bound of 1 avoids a division by zero. A client height of 96 with items of 16
      // gives 6 rows.
      const int ih = std::max(1, pickListBox_->ItemHeight());
      c->SetDropDownRows(static_cast<Cardinal>(pickListBox_->ClientHeight() / ih));
      c->SetDropDownWidth(pickListBox_->Width());
    }
  }
  SetWindowPos(dd->Handle(), nullptr, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
  dd->SetVisible(false);
  // Cleared before the choice is applied and the focus moves, so that a nested call, for instance
  // from WMKillFocus, returns early.
  droppedDown_ = listVisible_ = false;
  if (lookup) {
    lookupGrid_->SetAutoFitColWidths(false);
    // Detached, so that the hidden grid no longer follows the list's data set.
    lookupGrid_->SetListSource(nullptr);
  }
  lookupSource_->SetDataSet(nullptr);
  Invalidate();
  ShowCaret(Handle());

  if (Accept && g && c) {
    TField* f = c->Field();
    if (lookup) {
      bool keysModifiable = false;
      if (f && f->DataSet() && !f->KeyFields().empty()) {
        TList keys;
        f->DataSet()->GetFieldList(&keys, f->KeyFields());
        // The value of a lookup is stored through its key fields, so editing starts only if there
        // are keys and all of them can be changed.
        keysModifiable = keys.Count() > 0 && AllFieldsModifiable(&keys);
      }
      try {
        if (keysModifiable && g->BeginCellEdit() && c->CanModify(true)) {
          g->DataLink()->Edit();
          // Edit may be refused, so the state is tested before anything is marked as modified. Key
          // and display text are kept side by side in EditValue and EditText.
          if (g->DataLink()->Editing()) {
            g->DataLink()->SetEditorModified();
            g->EditValue = value;
            g->EditText = lookupGrid_->KeyDisplayText();
          }
        }
      } catch (...) {
        SetText(f ? f->Text() + " " : AnsiString(" "));
        throw;
      }
      SetText(lookupGrid_->KeyDisplayText());
      g->EditText = Text();
      SelectAll();
    } else if (dd == calendarPopup_) {
      if (c->CanModify(true) && g->BeginCellEdit()) {
        g->DataLink()->Edit();
        TDateTime time = 0;
        TDateTime current;
        // The calendar picks a day only, so the field's time of day is carried over. A field at
        // 45000.75, which is 18:00, with day 45010 picked gives 45010.75.
        if (f && TryStrToDateTime(f->Text(), current)) time = current - std::floor(current);
        const TDateTime v = calendarPopup_->Date() + time;
        c->UpdateData(DateTimeToStr(v), VarFromDateTime(v), false);
      }
    } else if (dd == calculatorPopup_) {
      const Variant v = calculatorPopup_->GetDropValue();
      // A calculator result that is not a number leaves the editor's text alone.
      if (c->CanModify(true) && g->BeginCellEdit() && VarIsNumeric(v)) {
        SetText(FloatToStr(v.AsDouble()));
        g->EditText = Text();
        SelectAll();
      }
    } else if (dd == pickListBox_) {
      // Null means that no item was selected, and the cell then stays as it is.
      if (!VarIsNull(value) && g->BeginCellEdit()) {
        if (c->HasKeyList() && c->KeyList()->Count() > 0 && pickIndex >= 0)
          SetText(pickListBox_->Items()->Strings(pickIndex));
        else SetText(value.AsString());
        g->EditText = Text();
      }
      // The text was set by code here, so the image beside it is brought into line explicitly.
      RefreshImageIndex();
    }
  } else if (g && (lookup || dd == pickListBox_)) {
    // Closed without a choice: the text last kept in EditText returns.
    SetText(g->EditText);
  }
  if (!closeLock_ && g && g->CanFocus()) g->SetFocus();
}

void TDBGridInplaceEdit::LookupGridCloseUp(TObject*, bool Accept) { CloseList(Accept); }

void TDBGridInplaceEdit::LookupColumnMoved(TObject*, int, int) { lookupColumnsMoved_ = true; }

void TDBGridInplaceEdit::PickListMouseUp(TObject*, TMouseButton Button, TShiftState, int X, int Y) {
  if (Button != mbLeft || !pickListBox_ || !pickListBox_->CloseOnMouseUp()) return;
  const TRect cr = pickListBox_->ClientRect();
  // A release inside the list accepts the item; one outside it closes the list without a choice.
  CloseList(PtInRect(cr, TPoint(X, Y)));
}

void TDBGridInplaceEdit::PickListImageIndex(TObject*, int ItemIndex, int& ImageIndex) {
  TColumnEh* c = Column();
  if (c && c->ImageList() && c->HasKeyList()) ImageIndex = ItemIndex;
  else ImageIndex = ItemIndex;
}

// ---------------------------------------------------------------------------------
// Buttons

void TDBGridInplaceEdit::DefaultButtonPressed(bool Down) {
  // These two styles step the value; the others open their drop-down.
  if (editStyle_ == 5 || editStyle_ == 7) {
    StepCellValue(Down);
    return;
  }
  if (!droppedDown_) {
    OpenList();
    // The click that ends this same press would otherwise close the list just opened. A later
    // press finds the list open, does not set the mark, and its click closes the list.
    noClickCloseUp_ = true;
  }
}

void TDBGridInplaceEdit::StepCellValue(bool Down) {
  TCustomDBGridEh* g = DBGrid();
  TColumnEh* c = Column();
  if (!g || !c || !c->CanModify(true)) return;
  // Typed text that is not yet in the cell is written back first, so that the step starts from
  // what the user sees.
  if (Text() != c->GetEditorText()) {
    g->EditText = Text();
    g->WriteBackEditText();
  }
  Extended step = Down ? -c->Increment() : c->Increment();
  // Plain columns count down for the lower button; the other kinds turn the sign. With an
  // increment of 1, Down gives -1 in a plain column and +1 elsewhere.
  if (c->GetColumnType() != ckPlain) step = -step;
  c->StepValue(step);
}

// The column's or the button's own handler goes first, and setting Handled there suppresses the
// default action. For the default button the upper half steps up and the lower half down.
void TDBGridInplaceEdit::EditButtonPressed(TObject* Sender, bool TopButton, bool& AutoRepeat, bool& Handled) {
  if (IsWindowShown()) ::SetFocus(Handle());
  Handled = false;
  TColumnEh* c = Column();
  if (!c) return;
  if (Sender == ButtonControl(0)) {
    if (c->OnEditButtonDown) c->OnEditButtonDown(c, TopButton, AutoRepeat, Handled);
    if (!Handled) DefaultButtonPressed(!TopButton);
    return;
  }
  // plain loop: it tells the one button pressed and ends.
  for (int i = 1; i < ButtonControlCount(); ++i) {
    // The pool may hold more buttons than this column has; those are passed over.
    if (ButtonControl(i) != Sender || i - 1 >= c->EditButtons()->Count()) continue;
    TEditButtonEh* eb = c->EditButtons()->Items(i - 1);
    if (eb->OnDown) eb->OnDown(eb, TopButton, AutoRepeat, Handled);
    if (!Handled && eb->DropdownMenu()) {
      TEditButtonControlEh* b = ButtonControl(i);
      TPopupMenu* menu = eb->DropdownMenu();
      const bool right = menu->Alignment() == paRight;
      const TPoint p = b->ClientToScreen(TPoint(right ? b->Width() : 0, b->Height()));
      menu->Popup(p.X, p.Y);
      ReleaseCapture();
      // The menu takes the mouse release for itself, so the button is sent one of its own and does
      // not stay pressed.
      b->Perform(WM_LBUTTONUP, 0, MAKELPARAM(0, 0));
    }
    return;
  }
}

void TDBGridInplaceEdit::EditButtonClicked(TObject* Sender) {
  TCustomDBGridEh* g = DBGrid();
  TColumnEh* c = Column();
  bool handled = false;
  const bool isDefault = Sender == ButtonControl(0);
  if (isDefault) {
    // The grid's event comes before the column's. The other styles step or open a drop-down at the
    // press, so they raise no grid event here.
    if (g && (editStyle_ == 1 || editStyle_ == 6 || editStyle_ == 8)) g->EditButtonClick();
    if (c && c->OnEditButtonClick) c->OnEditButtonClick(c, handled);
  } else if (c) {
    for (int i = 1; i < ButtonControlCount(); ++i)
      if (ButtonControl(i) == Sender && i - 1 < c->EditButtons()->Count()) {
        TEditButtonEh* eb = c->EditButtons()->Items(i - 1);
        eb->PerformClick(eb, handled);
      }
  }
  // Closes only a list that was open before this press. The mark is then cleared so that the next
  // click counts.
  if (!handled && droppedDown_ && !noClickCloseUp_ && isDefault) CloseList(false);
  noClickCloseUp_ = false;
}

void TDBGridInplaceEdit::ButtonMouseMoved(TObject* Sender, TShiftState, int X, int Y) {
  TEditButtonControlEh* b = ButtonControl(0);
  // Lets the user press the button, drag into the open list and release on an item in one
  // movement. It needs the default button to hold the mouse.
  if (Sender != b || !listVisible_ || !activeDropDown_ || !b->MouseCapture()) return;
  const TPoint sp = b->ClientToScreen(TPoint(X, Y));
  const TPoint p = activeDropDown_->ScreenToClient(sp);
  // In a lookup grid only the data area takes over the drag, so passing over its titles does not
  // start one there.
  const TRect area = lookupGrid_ && activeDropDown_ == lookupGrid_->DropDownGrid() ? lookupGrid_->GetDataRect()
                                                                                   : activeDropDown_->ClientRect();
  if (!PtInRect(area, p)) return;
  // The button must give up its press first, or both would follow the mouse. The list then gets a
  // press at the pointer's place, as if the mouse had gone down there.
  b->Perform(WM_CANCELMODE, 0, 0);
  if (GetCapture() == Handle()) ReleaseCapture();
  SendMessageA(activeDropDown_->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.X & 0xFFFF, p.Y & 0xFFFF));
}

void TDBGridInplaceEdit::ButtonMouseReleased(TObject* Sender, TMouseButton, TShiftState, int X, int Y) {
  // The button clicks after this release when it lies inside; that click reads the mark
  // and clears it. A release elsewhere gives no click, so the mark goes here.
  auto* b = dynamic_cast<TControl*>(Sender);
  if (b && !PtInRect(b->ClientRect(), TPoint(X, Y))) noClickCloseUp_ = false;
}

// ---------------------------------------------------------------------------------
// Painting

void TDBGridInplaceEdit::PaintEditorRequiredMark(TCanvas* ACanvas) {
  TCustomDBGridEh* g = DBGrid();
  TColumnEh* c = Column();
  if (!g || !c) return;
  bool draw = false;
  TField* f = c->Field();
  // The mark warns of a required field that is still null, and only while the record is being
  // edited or inserted.
  if (c->HighlightRequired() && g->DataLink()->Active() && f && f->Required() && f->IsNull()) {
    TDataSet* ds = g->DataLink()->DataSet();
    draw = ds->State() == dsEdit || ds->State() == dsInsert;
  }
  // The handler has the last word and sees the text as typed so far, which the field does not hold
  // yet.
  if (c->OnCheckDrawRequiredState) c->OnCheckDrawRequiredState(c, Text(), draw);
  if (!draw) return;
  const TRect r = EditTextRect();
  ACanvas->Pen()->SetColor(RGB(255, 0, 0));
  ACanvas->Pen()->SetStyle(psDot);
  ACanvas->Pen()->SetWidth(1);
  const int y = ClientHeight() - 1;
  ACanvas->MoveTo(r.Left + 2, y);
  ACanvas->LineTo(r.Right - 3, y);
}

void TDBGridInplaceEdit::PaintWindow(HDC DC) {
  // The inherited painting comes first; indent, mark and image are drawn over it.
  TInplaceEdit::PaintWindow(DC);
  TOwned<TCanvas> canvas(new TCanvas);
  canvas->SetHandle(DC);
  // The DC belongs to the caller. This guard is destroyed before the canvas, so the canvas has let
  // go of the DC by the time it is freed.
  auto release = Finally([&] { canvas->SetHandle(nullptr); });
  TColumnEh* c = Column();
  const int indent = TreeIndentOf(DBGrid(), c);
  if (indent > 0) {
    // The node's indent, as the cell shows it, on the editor's own background.
    canvas->Brush()->SetColor(Color());
    const bool rtl = c->UseRightToLeftAlignment();
    DrawMemTreeIndent(DBGrid(), canvas.get(), TRect(rtl ? Width() - indent : 0, 0, rtl ? Width() : indent, Height()),
                      false, false);
  }
  PaintEditorRequiredMark(canvas.get());
  if (c && c->ImageList() && c->ShowImageAndText() && editImageIndex_ >= 0) {
    TCustomImageList* il = c->ImageList();
    // The image follows the indent: with an indent of 18 and a width of 16 it lies from 20 to 36,
    // inside the space EditTextRect leaves for it.
    const TRect r(2 + indent, 0, 2 + indent + il->Width(), Height());
    DrawImageInRect(il, nullptr, canvas.get(), r, editImageIndex_, 0, taLeftJustify);
  }
}

void TDBGridInplaceEdit::RefreshImageIndex() {
  TColumnEh* c = Column();
  if (!c || !c->ImageList()) return;
  int index;
  // Without picks a numeric field's value is the image index itself. With picks it is the position
  // of the current text; for picks Low and High, the text "Mid" is not found and takes the
  // column's index for unknown values.
  if (!c->HasPickList() || c->PickList()->Count() == 0) {
    TField* f = c->Field();
    index = f && IsNumericFieldOf(f) && !f->IsNull() ? FieldAsIntegerDef(f, -1) : -1;
  } else {
    index = c->PickList()->IndexOf(Text());
    if (index == -1) index = c->NotInKeyListIndex();
  }
  // Repaints only on a real change, since this runs at each change of the text.
  if (index != editImageIndex_) {
    editImageIndex_ = index;
    Invalidate();
  }
}

void TDBGridInplaceEdit::EditorTextChanged() {
  userTextChanged_ = true;
  RefreshImageIndex();
}

// ---------------------------------------------------------------------------------
// Focus, cursor and mouse

void TDBGridInplaceEdit::CMCancelMode(TMessage& Message) {
  // LParam carries the control that was clicked. A click in the editor or its children changes
  // nothing, one in an open list keeps that list, and one elsewhere closes it without a choice.
  auto* sender = reinterpret_cast<TControl*>(Message.LParam);
  auto* wsender = dynamic_cast<TWinControl*>(sender);
  const bool fromSelf = sender == this || (sender && sender->Parent() == this) ||
                        (wsender && wsender->HandleAllocated() && IsChild(Handle(), wsender->Handle()));
  if (fromSelf) return;
  const bool fromList =
      activeDropDown_ &&
      (sender == activeDropDown_ || (wsender && wsender->HandleAllocated() && IsDropDownWindow(wsender->Handle())));
  if (listVisible_ && !fromList) CloseList(false);
  if (mruDroppedDown_ && sender != mruListBox_) CloseMRUList(false);
}

void TDBGridInplaceEdit::WMKillFocus(TMessage& Message) {
  TCustomDBGridEh* g = DBGrid();
  // Must be read before the inherited handling. The selection is repainted only if the grid as a
  // whole gained or lost the focus, not when it moves between the grid and its editor.
  const bool wasFocused = g && g->IsGridFocused();
  TInplaceEdit::Dispatch(Message);
  const auto to = reinterpret_cast<HWND>(Message.WParam);
  if (listVisible_) {
    // Focus moving into the drop-down keeps it open. A null window, when the focus leaves the
    // program, closes it.
    if (!IsDropDownWindow(to)) CloseList(false);
  } else if (mruDroppedDown_ &&
             !(mruListBox_ && mruListBox_->HandleAllocated() && IsWindowOrChild(mruListBox_->Handle(), to))) {
    CloseMRUList(false);
  }
  if (g && wasFocused != g->IsGridFocused()) g->InvalidateSelection();
}

void TDBGridInplaceEdit::WMSetFocus(TMessage& Message) {
  TCustomDBGridEh* g = DBGrid();
  const bool wasFocused = g && g->IsGridFocused();
  TInplaceEdit::Dispatch(Message);
  if (g && wasFocused != g->IsGridFocused()) g->InvalidateSelection();
}

void TDBGridInplaceEdit::WMSetCursor(TMessage& Message) {
  POINT sp;
  GetCursorPos(&sp);
  const TPoint p = ScreenToClient(TPoint(sp.X, sp.Y));
  // The text cursor appears over the text alone; buttons, image and indent show the arrow.
  if (PtInRect(EditTextRect(), p)) ::SetCursor(LoadCursorA(nullptr, IDC_IBEAM));
  else ::SetCursor(LoadCursorA(nullptr, IDC_ARROW));
  // Tells Windows that the cursor is set, so that it is not changed again by the default handling.
  Message.Result = 1;
}

void TDBGridInplaceEdit::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TColumnEh* c = Column();
  // The node's button beside the text expands or collapses it, as in the cell.
  if (const int indent = TreeIndentOf(DBGrid(), c); indent > 0 && Button == mbLeft) {
    // Mirrored for a right-to-left column, so that one test serves both directions.
    const int x = c->UseRightToLeftAlignment() ? Width() - X : X;
    // The node's button takes the last level of the indent. With an indent of 54 and levels of 18
    // that is 36 to 53.
    if (x >= indent - TreeLevelWidthEh && x < indent) {
      // The grid expects its own client coordinates, so the point goes through screen coordinates.
      const TPoint p = DBGrid()->ScreenToClient(ClientToScreen(TPoint(X, Y)));
      if (DBGrid()->TreeNodeButtonClick(p.X, p.Y, false)) return;
    }
  }
  // A double click steps to the next value, or to the previous one with Shift, if the column
  // allows it and can be changed.
  if (Button == mbLeft && Shift.Contains(ssDouble) && c && c->DblClickNextVal() && c->CanModify(true))
    c->StepValue(Shift.Contains(ssShift) ? -1 : 1);
  TInplaceEdit::MouseDown(Button, Shift, X, Y);
}

bool TDBGridInplaceEdit::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
  // An open list uses up the wheel, so the grid does not move to another record beneath it.
  if (listVisible_) return true;
  return TInplaceEdit::DoMouseWheelDown(Shift, MousePos);
}

bool TDBGridInplaceEdit::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
  if (listVisible_) return true;
  return TInplaceEdit::DoMouseWheelUp(Shift, MousePos);
}
