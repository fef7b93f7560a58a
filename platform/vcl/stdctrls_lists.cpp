// List boxes and combo boxes on the platform's "LISTBOX" and "COMBOBOX" windows. Their
// items live in the window; while there is none they wait in a string list.
#include "platform/core/encoding.h"
#include "platform/core/owned.h"
#include "platform/core/stringlist.h"
#include "platform/core/sysutils.h"
#include "platform/gdi/gdi.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/stdctrls.h"
#include "platform/win/winuser.h"
#include "platform/winctrls/winctrls.h"

#include <algorithm>
#include <functional>
#include <unordered_map>

namespace {

const char* const SInsertLineError = "Unable to insert a line";

// Makes the list that holds items while there is no window. Duplicates are accepted because the
// native lists accept them too. The caller owns the result.
TStringList* NewSavedList(bool sorted) {
  auto* l = new TStringList;
  l->SetDuplicates(dupAccept);
  l->SetSorted(sorted);
  return l;
}

// The typed search text after Key: a backspace takes the last character off, a
// lead byte waits for its trail byte.
void AddToFilter(AnsiString& filter, char key) {
  if (key == VK_BACK) {
    if (filter.empty()) return;
    size_t last = filter.size() - 1;
    // A double-byte character goes as a whole: when the last byte is a trail byte, the cut moves
    // back to its lead byte. Taking off one byte would leave half a character to search for.
    if (last > 0 && ByteType(filter, last) == mbTrailByte) --last;
    filter.erase(last);
    return;
  }
  filter += key;
}

// A filter may end in the lead byte of a character still being typed.
bool EndsInLeadByte(const AnsiString& s) { return !s.empty() && ByteType(s, s.size() - 1) == mbLeadByte; }

}  // namespace

// ---------------------------------------------------------------------------------
// The items of a list box

class TListBoxStrings : public TStrings {
  // Presents the items of a list box as a TStrings wherever they are at the moment. Most methods
  // try three sources in the same order: a virtual list answers from its count and events, an
  // existing window through LB_ messages, and otherwise saved_ is used. The list box owns this
  // object, so lb_ is a plain back pointer.
  BRI_CLASS(TListBoxStrings, TStrings)
 public:
  explicit TListBoxStrings(TCustomListBox* ListBox = nullptr) : lb_(ListBox) {}
  int Add(const AnsiString& S) override;
  int AddObject(const AnsiString& S, TObject* AObject) override {
    // The object goes to the index Add reports, since a sorted list may put the text anywhere. A
    // virtual list reports -1 and gets no object.
    int i = Add(S);
    if (i >= 0) PutObject(i, AObject);
    return i;
  }
  // Goes through the list box so that the remembered selection is dropped together with the items.
  void Clear() override { lb_->ResetContent(); }
  void Delete(int Index) override;
  void Insert(int Index, const AnsiString& S) override;
  void InsertObject(int Index, const AnsiString& S, TObject* AObject) override {
    Insert(Index, S);
    PutObject(Index, AObject);
  }
  int IndexOf(const AnsiString& S) const override;

 protected:
  AnsiString Get(int Index) const override;
  int GetCount() const override;
  TObject* GetObject(int Index) const override;
  void Put(int Index, const AnsiString& S) override;
  void PutObject(int Index, TObject* AObject) override;
  void SetUpdateState(bool Updating) override;

 private:
  // Tests HandleAllocated before asking for the handle, so that looking at the items does not
  // bring a window into being.
  HWND Wnd() const { return lb_->HandleAllocated() ? lb_->Handle() : nullptr; }
  TCustomListBox* lb_;
};

int TListBoxStrings::GetCount() const {
  // The virtual case comes first, even with a window: count_ is the figure the window itself was
  // given by LB_SETCOUNT.
  if (lb_->IsVirtual()) return lb_->count_;
  if (HWND h = Wnd()) return static_cast<int>(SendMessageA(h, LB_GETCOUNT, 0, 0));
  return lb_->saved_->Count();
}

AnsiString TListBoxStrings::Get(int Index) const {
  if (lb_->IsVirtual()) return lb_->DoGetData(Index);
  if (HWND h = Wnd()) {
    LRESULT len = SendMessageA(h, LB_GETTEXTLEN, static_cast<WPARAM>(Index), 0);
    if (len == LB_ERR) Error(SListIndexError, Index);
    // LB_GETTEXT also writes a terminating zero, hence one byte more than the length. For "abc"
    // the buffer has 4 bytes, the call returns 3, and the string is cut to 3.
    std::string buf(static_cast<size_t>(len) + 1, '\0');
    LRESULT n = SendMessageA(h, LB_GETTEXT, static_cast<WPARAM>(Index), reinterpret_cast<LPARAM>(buf.data()));
    buf.resize(static_cast<size_t>(std::max<LRESULT>(0, n)));
    return buf;
  }
  return lb_->saved_->Strings(Index);
}

TObject* TListBoxStrings::GetObject(int Index) const {
  if (lb_->IsVirtual()) return lb_->DoGetDataObject(Index);
  if (HWND h = Wnd()) {
    // The index is checked beforehand because LB_GETITEMDATA reports failure with -1, which could
    // equally be a stored value.
    if (Index < 0 || Index >= GetCount()) Error(SListIndexError, Index);
    return reinterpret_cast<TObject*>(SendMessageA(h, LB_GETITEMDATA, static_cast<WPARAM>(Index), 0));
  }
  return lb_->saved_->Objects(Index);
}

void TListBoxStrings::PutObject(int Index, TObject* AObject) {
  if (lb_->IsVirtual()) return;
  if (HWND h = Wnd()) {
    if (Index < 0 || Index >= GetCount()) Error(SListIndexError, Index);
    SendMessageA(h, LB_SETITEMDATA, static_cast<WPARAM>(Index), reinterpret_cast<LPARAM>(AObject));
  } else {
    lb_->saved_->SetObjects(Index, AObject);
  }
}

void TListBoxStrings::Put(int Index, const AnsiString& S) {
  // The selection and the item's object survive the new text.
  int sel = lb_->ItemIndex();
  // Index and object are read before the text is replaced and put back after it. The object goes
  // first, then the selection.
  TObject* obj = GetObject(Index);
  TStrings::Put(Index, S);
  PutObject(Index, obj);
  lb_->SetItemIndex(sel);
}

int TListBoxStrings::Add(const AnsiString& S) {
  if (lb_->IsVirtual()) return -1;
  if (HWND h = Wnd()) {
    LRESULT r = SendMessageA(h, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(S.c_str()));
    // Both LB_ERR and LB_ERRSPACE are negative, so a single test covers them. Otherwise the result
    // is the place the window chose, which in a sorted list need not be the end.
    if (r < 0) throw EOutOfResources(SInsertLineError);
    return static_cast<int>(r);
  }
  return lb_->saved_->Add(S);
}

void TListBoxStrings::Insert(int Index, const AnsiString& S) {
  if (lb_->IsVirtual()) return;
  if (HWND h = Wnd()) {
    // Index may equal the count, which appends. A negative one has to be refused here because
    // LB_INSERTSTRING takes -1 to mean the end of the list.
    if (Index < 0 || Index > GetCount()) Error(SListIndexError, Index);
    if (SendMessageA(h, LB_INSERTSTRING, static_cast<WPARAM>(Index), reinterpret_cast<LPARAM>(S.c_str())) < 0)
      throw EOutOfResources(SInsertLineError);
    return;
  }
  // A sorted saved list finds the place itself, so Index is not used then.
  if (lb_->saved_->Sorted()) lb_->saved_->Add(S);
  else lb_->saved_->Insert(Index, S);
}

void TListBoxStrings::Delete(int Index) {
  if (lb_->IsVirtual()) return;
  if (HWND h = Wnd()) {
    if (SendMessageA(h, LB_DELETESTRING, static_cast<WPARAM>(Index), 0) == LB_ERR) Error(SListIndexError, Index);
    return;
  }
  lb_->saved_->Delete(Index);
}

int TListBoxStrings::IndexOf(const AnsiString& S) const {
  if (lb_->IsVirtual()) return lb_->DoFindData(S);
  if (HWND h = Wnd()) {
    // The start value -1 makes the search cover the whole list from the top. The match is on the
    // full text without regard to case.
    LRESULT r = SendMessageA(h, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(S.c_str()));
    return r < 0 ? -1 : static_cast<int>(r);
  }
  return lb_->saved_->IndexOf(S);
}

// Stops the window's painting during a batch of changes. The refresh afterwards is needed because
// nothing was drawn meanwhile. With no window there is nothing to hold back.
void TListBoxStrings::SetUpdateState(bool Updating) {
  HWND h = Wnd();
  if (!h) return;
  SendMessageA(h, WM_SETREDRAW, Updating ? 0 : 1, 0);
  if (!Updating) lb_->Refresh();
}

// ---------------------------------------------------------------------------------
// TCustomListBox

namespace {

// One owner-drawn item of a list or combo box: the canvas gets the item's DC with the
// control's font and brush, highlight colours when selected; the focus rectangle last.
void PaintOwnerDrawItem(TCanvas* canvas, TFont* font, TBrush* brush, const DRAWITEMSTRUCT& d,
                        const std::function<void(int, const TRect&, TOwnerDrawState)>& drawItem) {
  TOwnerDrawState state = OwnerDrawStateOf(d.itemState);
  PaintOnCanvas(canvas, d.hDC, [&] {
    canvas->SetFont(font);
    canvas->SetBrush(brush);
    // Windows sends an itemID of -1 when a list is empty or a combo has no selection. The cast
    // keeps it negative, so just the background and, if due, the focus rectangle are drawn.
    int item = static_cast<int>(d.itemID);
    if (item >= 0 && state.Contains(odSelected)) {
      canvas->Brush()->SetColor(clHighlight);
      canvas->Font()->SetColor(clHighlightText);
    }
    // Sets the colour on the DC itself, because a draw routine may write with DrawTextA directly,
    // as TCustomListBox::DrawItem does.
    SetTextColor(d.hDC, ColorToRGB(canvas->Font()->Color()));
    if (item >= 0) drawItem(item, d.rcItem, state);
    else canvas->FillRect(d.rcItem);
    // Comes after drawItem, which fills the rectangle and would wipe out the focus frame.
    if (state.Contains(odFocused)) DrawFocusRect(d.hDC, &d.rcItem);
  });
}

void MeasureOwnerDrawItem(MEASUREITEMSTRUCT& mi, int itemHeight, bool variable,
                          const std::function<void(int, int&)>& measure) {
  // Starts from the control's item height. With variable heights the measure callback may change
  // it, and the result is held to at least 1, so a callback that sets 0 yields 1.
  mi.itemHeight = static_cast<UINT>(itemHeight);
  if (variable) {
    int h = itemHeight;
    measure(static_cast<int>(mi.itemID), h);
    mi.itemHeight = static_cast<UINT>(std::max(1, h));
  }
}

}  // namespace

TCustomListBox::TCustomListBox(TComponent* AOwner) : TWinControl(AOwner) {
  controlStyle_ = {csSetCaption, csDoubleClicks};
  SetBoundsQuiet(0, 0, 121, 97);
  SetTabStop(true);
  // The list keeps a window colour of its own, so it stops following the parent before the colour
  // is set.
  SetParentColor(false);
  SetColor(clWindow);
  items_.reset(new TListBoxStrings(this));
  // The control has no window yet, so this list takes the items added before CreateWnd runs.
  saved_.reset(NewSavedList(false));
  canvas_.reset(MakeControlCanvas());
}

TCustomListBox::~TCustomListBox() { BeforeDestructionOnce(); }

void TListBox::Publish(TPublisher<TListBox>& p) {
  p.Prop("AutoComplete", &TCustomListBox::AutoComplete, &TCustomListBox::SetAutoComplete).Default(1);
  p.Prop("BorderStyle", &TCustomListBox::BorderStyle, &TCustomListBox::SetBorderStyle).Default(bsSingle);
  p.Prop("Columns", &TCustomListBox::Columns, &TCustomListBox::SetColumns).Default(0);
  PublishControlLook(p, false);
  p.Prop("ExtendedSelect", &TCustomListBox::ExtendedSelect, &TCustomListBox::SetExtendedSelect).Default(1);
  p.Prop("IntegralHeight", &TCustomListBox::IntegralHeight, &TCustomListBox::SetIntegralHeight).Default(0);
  p.Prop("ItemHeight", &TCustomListBox::ItemHeight, &TCustomListBox::SetItemHeight).Default(16);
  p.Object("Items", &TCustomListBox::Items);
  p.Prop("MultiSelect", &TCustomListBox::MultiSelect, &TCustomListBox::SetMultiSelect).Default(0);
  p.Prop("Sorted", &TCustomListBox::Sorted, &TCustomListBox::SetSorted).Default(0);
  p.Prop("Style", &TCustomListBox::Style, &TCustomListBox::SetStyle).Default(lbStandard);
  p.Prop("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop).Default(1);
  p.Event("OnData", &TCustomListBox::OnData);
  p.Event("OnDataObject", &TCustomListBox::OnDataObject);
  p.Event("OnDataFind", &TCustomListBox::OnDataFind);
  p.Event("OnDrawItem", &TCustomListBox::OnDrawItem);
  p.Event("OnMeasureItem", &TCustomListBox::OnMeasureItem);
}

void TCustomListBox::CreateParams(TCreateParams& Params) {
  // Indexed by style_, so the entries must stay in the order of TListBoxStyle. The last two, for
  // the virtual styles, are alike: Windows requires LBS_OWNERDRAWFIXED along with LBS_NODATA.
  static const DWORD kStyles[] = {0, LBS_OWNERDRAWFIXED, LBS_OWNERDRAWVARIABLE, LBS_OWNERDRAWFIXED | LBS_NODATA,
                                  LBS_OWNERDRAWFIXED | LBS_NODATA};
  TWinControl::CreateParams(Params);
  CreateSubClass(Params, "LISTBOX");
  Params.Style |= WS_HSCROLL | WS_VSCROLL | LBS_NOTIFY | kStyles[style_];
  // LBS_NODATA excludes LBS_HASSTRINGS and LBS_SORT. The first is left out here; the second stays
  // off because SetStyle clears sorted_ on the way to a virtual style.
  if (!IsVirtual()) Params.Style |= LBS_HASSTRINGS;
  if (sorted_) Params.Style |= LBS_SORT;
  if (multiSelect_) Params.Style |= extendedSelect_ ? LBS_EXTENDEDSEL : LBS_MULTIPLESEL;
  if (!integralHeight_) Params.Style |= LBS_NOINTEGRALHEIGHT;
  if (columns_ != 0) Params.Style |= LBS_MULTICOLUMN;
  if (borderStyle_ == bsSingle) Params.Style |= WS_BORDER;
  // The sunken edge replaces the plain line. Keeping both would draw two borders.
  if (NewStyleControls && Ctl3D() && borderStyle_ == bsSingle) {
    Params.Style &= ~WS_BORDER;
    Params.ExStyle |= WS_EX_CLIENTEDGE;
  }
  // Without these class styles a change of size does not repaint the whole list.
  Params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

void TCustomListBox::CreateWnd() {
  int w = Width(), h = Height();
  TWinControl::CreateWnd();
  // An integral height may have shortened the window; the control keeps its size.
  SetWindowPos(handle_, nullptr, Left(), Top(), w, h, SWP_NOZORDER | SWP_NOACTIVATE);
  // One height for all items is sent here. With variable heights each item is asked for through
  // CNMeasureItem instead.
  if (style_ == lbOwnerDrawFixed || IsVirtual()) SendMessageA(handle_, LB_SETITEMHEIGHT, 0, itemHeight_);
  // The width is shared out evenly: 121 pixels over 3 columns give 40 each. The lower bound keeps
  // the width at 1 when there are more columns than pixels.
  if (columns_ > 0) SendMessageA(handle_, LB_SETCOLUMNWIDTH, static_cast<WPARAM>(std::max(1, Width() / columns_)), 0);
  if (IsVirtual()) {
    SendMessageA(handle_, LB_SETCOUNT, static_cast<WPARAM>(count_), 0);
  } else if (saved_->Count() > 0) {
    SendMessageA(handle_, WM_SETREDRAW, 0, 0);
    for (int i = 0; i < saved_->Count(); ++i) {
      // LB_ADDSTRING lets the window sort, while LB_INSERTSTRING with -1 appends and so keeps the
      // saved order. The result r, not i, is where the object belongs, since sorting may have
      // moved the item.
      LRESULT r = SendMessageA(handle_, sorted_ ? LB_ADDSTRING : LB_INSERTSTRING, static_cast<WPARAM>(-1),
                               reinterpret_cast<LPARAM>(saved_->Strings(i).c_str()));
      if (r >= 0)
        SendMessageA(handle_, LB_SETITEMDATA, static_cast<WPARAM>(r), reinterpret_cast<LPARAM>(saved_->Objects(i)));
    }
    SendMessageA(handle_, WM_SETREDRAW, 1, 0);
    // From here the window holds the items. Emptying the list leaves a single copy.
    saved_->Clear();
  }
  // Selection, scroll position and current item are numbers of items, so they can be restored only
  // once the items are in the window.
  if (multiSelect_) {
    for (size_t i = 0; i < pendingSel_.size(); ++i)
      if (pendingSel_[i]) SendMessageA(handle_, LB_SETSEL, TRUE, static_cast<LPARAM>(i));
  }
  pendingSel_.clear();
  if (pendingTop_ > 0) SendMessageA(handle_, LB_SETTOPINDEX, static_cast<WPARAM>(pendingTop_), 0);
  // Comes after the top index, since LB_SETCURSEL scrolls when the chosen item would be out of
  // sight.
  if (pendingIndex_ >= 0) SetItemIndex(pendingIndex_);
  pendingIndex_ = -1;
  pendingTop_ = 0;
}

// Keeps everything the window knows so that CreateWnd can rebuild it: items with their objects,
// current item, scroll position and multiple selection. The base call comes last because all of it
// is read from the live window.
void TCustomListBox::DestroyWnd() {
  if (!IsVirtual()) {
    int n = static_cast<int>(SendMessageA(handle_, LB_GETCOUNT, 0, 0));
    saved_.reset(NewSavedList(false));  // the window's order is kept as it is
    // Reading through items_ still reaches the window, not the fresh saved_, because the handle is
    // allocated until the base call below.
    for (int i = 0; i < n; ++i) saved_->AddObject(items_->Strings(i), items_->Objects(i));
    saved_->SetSorted(sorted_);
  }
  pendingIndex_ = ItemIndex();
  pendingTop_ = TopIndex();
  pendingSel_.clear();
  if (multiSelect_) {
    int n = Count();
    // LB_GETSEL is positive for a selected item, zero for an unselected one and LB_ERR on failure,
    // which counts as unselected here.
    for (int i = 0; i < n; ++i) pendingSel_.push_back(SendMessageA(handle_, LB_GETSEL, static_cast<WPARAM>(i), 0) > 0);
  }
  TWinControl::DestroyWnd();
}

void TCustomListBox::SetItems(TStrings* v) { items_->Assign(v); }

// A virtual list has no content of its own to drop; its length is changed through SetCount.
void TCustomListBox::ResetContent() {
  if (IsVirtual()) return;
  if (HandleAllocated()) SendMessageA(handle_, LB_RESETCONTENT, 0, 0);
  else saved_->Clear();
  pendingIndex_ = -1;
  pendingSel_.clear();
}

int TCustomListBox::Count() { return IsVirtual() ? count_ : items_->Count(); }

// Tells a virtual list how many rows to ask for. Negative counts become 0; the other styles throw.
void TCustomListBox::SetCount(int v) {
  if (!IsVirtual()) throw EListError("Setting the count requires a virtual list box style");
  count_ = std::max(0, v);
  if (HandleAllocated()) SendMessageA(handle_, LB_SETCOUNT, static_cast<WPARAM>(count_), 0);
}

// Without a window the remembered index counts only while it lies below the item count; past that
// the answer is -1. In a multiple-selection list this is the item with the caret, which need not
// be selected.
int TCustomListBox::ItemIndex() {
  if (!HandleAllocated()) return pendingIndex_ < Count() ? pendingIndex_ : -1;
  return static_cast<int>(SendMessageA(handle_, multiSelect_ ? LB_GETCARETINDEX : LB_GETCURSEL, 0, 0));
}

void TCustomListBox::SetItemIndex(int v) {
  if (!HandleAllocated()) {
    // Kept unchecked, because the items may be added after the index. ItemIndex does the check
    // when asked.
    pendingIndex_ = v;
    return;
  }
  if (ItemIndex() == v) return;
  // LB_SETCARETINDEX moves the caret without selecting anything. LB_SETCURSEL selects, and -1
  // clears the selection.
  if (multiSelect_) SendMessageA(handle_, LB_SETCARETINDEX, static_cast<WPARAM>(v), 0);
  else SendMessageA(handle_, LB_SETCURSEL, static_cast<WPARAM>(v), 0);
}

bool TCustomListBox::Selected(int Index) {
  if (!HandleAllocated()) {
    if (Index < 0 || Index >= Count()) throw EListError(Format(SListIndexError, {Index}));
    // pendingSel_ grows only as far as SetSelected needs it, so an index beyond its end means not
    // selected.
    if (multiSelect_) return Index < static_cast<int>(pendingSel_.size()) && pendingSel_[static_cast<size_t>(Index)];
    return Index == pendingIndex_;
  }
  LRESULT r = SendMessageA(handle_, LB_GETSEL, static_cast<WPARAM>(Index), 0);
  if (r == LB_ERR) throw EListError(Format(SListIndexError, {Index}));
  return r != 0;
}

void TCustomListBox::SetSelected(int Index, bool v) {
  if (multiSelect_) {
    if (!HandleAllocated()) {
      if (Index < 0) return;
      // Growing fills the gap with false: selecting item 3 in an empty vector gives four entries,
      // the first three unselected.
      if (pendingSel_.size() <= static_cast<size_t>(Index)) pendingSel_.resize(static_cast<size_t>(Index) + 1);
      pendingSel_[static_cast<size_t>(Index)] = v;
      return;
    }
    if (SendMessageA(handle_, LB_SETSEL, v ? TRUE : FALSE, Index) == LB_ERR)
      throw EListError(Format(SListIndexError, {Index}));
  } else if (v) {
    // In a single-selection list, selecting moves the current item. Deselecting has an effect only
    // on the item that is current.
    SetItemIndex(Index);
  } else if (ItemIndex() == Index) {
    SetItemIndex(-1);
  }
}

int TCustomListBox::SelCount() {
  if (!multiSelect_) return -1;
  if (!HandleAllocated()) return static_cast<int>(std::count(pendingSel_.begin(), pendingSel_.end(), true));
  return static_cast<int>(SendMessageA(handle_, LB_GETSELCOUNT, 0, 0));
}

int TCustomListBox::TopIndex() {
  if (!HandleAllocated()) return pendingTop_;
  return static_cast<int>(SendMessageA(handle_, LB_GETTOPINDEX, 0, 0));
}

void TCustomListBox::SetTopIndex(int v) {
  if (!HandleAllocated()) pendingTop_ = v;
  else if (TopIndex() != v) SendMessageA(handle_, LB_SETTOPINDEX, static_cast<WPARAM>(v), 0);
}

void TCustomListBox::SetSorted(bool v) {
  if (style_ == lbVirtual || style_ == lbVirtualOwnerDraw) return;
  if (sorted_ == v) return;
  sorted_ = v;
  // Without a window the saved items are sorted at once. With one, the rebuild puts them into a
  // window created with the new style.
  if (!HandleAllocated()) saved_->SetSorted(v);
  RecreateWnd();
}

void TCustomListBox::SetMultiSelect(bool v) {
  if (multiSelect_ == v) return;
  multiSelect_ = v;
  // The selection mode is a window style fixed at creation, so the window is rebuilt.
  RecreateWnd();
}

void TCustomListBox::SetExtendedSelect(bool v) {
  if (extendedSelect_ == v) return;
  extendedSelect_ = v;
  RecreateWnd();
}

void TCustomListBox::SetStyle(TListBoxStyle v) {
  if (style_ == v) return;
  if (v == lbVirtual || v == lbVirtualOwnerDraw) {
    // Must run before style_ changes: once the list is virtual, clearing does nothing and the old
    // items would stay behind.
    items_->Clear();
    sorted_ = false;
  }
  style_ = v;
  RecreateWnd();
}

// In the standard style the window derives the height from its font, so it is asked. If the first
// item's rectangle has no height, LB_GETITEMHEIGHT answers. The owner-drawn and virtual styles
// report the stored height.
int TCustomListBox::ItemHeight() {
  if (HandleAllocated() && style_ == lbStandard) {
    RECT r{};
    SendMessageA(handle_, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r));
    if (r.Bottom > r.Top) return r.Bottom - r.Top;
    return static_cast<int>(SendMessageA(handle_, LB_GETITEMHEIGHT, 0, 0));
  }
  return itemHeight_;
}

void TCustomListBox::SetItemHeight(int v) {
  if (itemHeight_ == v || v <= 0) return;
  itemHeight_ = v;
  RecreateWnd();
}

void TCustomListBox::SetColumns(int v) {
  if (columns_ == v) return;
  // Has to be worked out before columns_ changes. Going between 0 and some columns switches
  // LBS_MULTICOLUMN and needs a new window, while going from 2 to 3 just changes the column width.
  bool recreate = (columns_ == 0) != (v == 0);
  columns_ = std::max(0, v);
  if (recreate) RecreateWnd();
  else if (HandleAllocated() && columns_ > 0)
    SendMessageA(handle_, LB_SETCOLUMNWIDTH, static_cast<WPARAM>(std::max(1, Width() / columns_)), 0);
}

void TCustomListBox::SetIntegralHeight(bool v) {
  if (integralHeight_ == v) return;
  integralHeight_ = v;
  RecreateWnd();
}

void TCustomListBox::SetBorderStyle(TBorderStyle v) {
  if (borderStyle_ == v) return;
  borderStyle_ = v;
  RecreateWnd();
}

// Tests the item rectangles from the first visible one on. A point inside the client area but on
// no item gives -1, or the item count when Existing is false, which can serve as a place to
// append. Outside the client area the result is -1.
int TCustomListBox::ItemAtPos(const TPoint& Pos, bool Existing) {
  TRect cr = ClientRect();
  if (::PtInRect(cr, Pos) && HandleAllocated()) {
    int n = Count();
    for (int i = TopIndex(); i < n; ++i) {
      RECT r{};
      if (SendMessageA(handle_, LB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r)) == LB_ERR) break;
      if (::PtInRect(&r, Pos)) return i;
      // With one column the items only go further down, so the search can stop at the bottom edge.
      // With several, the next column starts again at the top.
      if (r.Top >= cr.Bottom && columns_ == 0) break;
    }
    if (!Existing) return n;
  }
  return -1;
}

TRect TCustomListBox::ItemRect(int Index) {
  RECT r{};
  if (!HandleAllocated()) return TRect();
  int n = Count();
  // Index 0 goes to the window even when the list is empty, so the next branch never asks for item
  // -1.
  if (Index == 0 || Index < n) {
    SendMessageA(handle_, LB_GETITEMRECT, static_cast<WPARAM>(Index), reinterpret_cast<LPARAM>(&r));
  } else if (Index == n) {
    SendMessageA(handle_, LB_GETITEMRECT, static_cast<WPARAM>(Index - 1), reinterpret_cast<LPARAM>(&r));
    // For the place after the last item, the last rectangle is moved down by its own height: 32 to
    // 48 becomes 48 to 64.
    OffsetRect(&r, 0, r.Bottom - r.Top);
  }
  return r;
}

void TCustomListBox::Clear() { items_->Clear(); }

void TCustomListBox::ClearSelection() {
  if (multiSelect_) {
    int n = Count();
    for (int i = 0; i < n; ++i) SetSelected(i, false);
  } else {
    SetItemIndex(-1);
  }
}

void TCustomListBox::SelectAll() {
  if (!multiSelect_) return;
  int n = Count();
  for (int i = 0; i < n; ++i) SetSelected(i, true);
}

void TCustomListBox::DeleteSelected() {
  if (multiSelect_) {
    // Goes from the end, because a deletion shifts just the items behind it. Those still to be
    // looked at keep their numbers.
    for (int i = Count() - 1; i >= 0; --i)
      if (Selected(i)) items_->Delete(i);
  } else if (int i = ItemIndex(); i != -1) {
    items_->Delete(i);
  }
}

AnsiString TCustomListBox::DoGetData(int Index) {
  AnsiString s;
  if (OnData) OnData(this, Index, s);
  return s;
}

TObject* TCustomListBox::DoGetDataObject(int Index) {
  TObject* o = nullptr;
  if (OnDataObject) OnDataObject(this, Index, o);
  return o;
}

int TCustomListBox::DoFindData(const AnsiString& Data) { return OnDataFind ? OnDataFind(this, Data) : -1; }

// Searches the items by typed prefix. The base call comes first, and a handler that sets the key
// to 0 stops the search. A "b" followed quickly by "e" looks for "be"; after a pause of 500 ms the
// "e" would begin a new search.
void TCustomListBox::KeyPress(char& Key) {
  TWinControl::KeyPress(Key);
  if (!autoComplete_ || Key == 0) return;
  if (Key == VK_RETURN || Key == VK_ESCAPE) return;
  // Keys typed within half a second of each other search together.
  DWORD now = GetTickCount();
  // The unsigned difference stays right when the tick counter wraps. A filter ending in a lead
  // byte survives the pause, or the coming trail byte would stand alone.
  if (now - lastTime_ >= 500 && !EndsInLeadByte(filter_)) filter_.clear();
  lastTime_ = now;
  AddToFilter(filter_, Key);
  Key = 0;  // the window's own one-letter search stays out of it
  // Half a character cannot be searched for, so the search waits for the other byte.
  if (EndsInLeadByte(filter_)) return;
  // A backspace has taken off the last typed character, so the selection returns to the first
  // item.
  if (filter_.empty()) {
    SetItemIndex(0);
    Click();
    return;
  }
  int idx = -1;
  if (IsVirtual()) idx = DoFindData(filter_);
  else if (HandleAllocated())
    idx = static_cast<int>(
        SendMessageA(handle_, LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(filter_.c_str())));
  if (idx < 0) return;
  if (multiSelect_) {
    ClearSelection();
    // A multiple-selection list needs this to select the match, because SetItemIndex only moves
    // its caret.
    SendMessageA(handle_, LB_SELITEMRANGE, TRUE, MAKELPARAM(idx, idx));
  }
  SetItemIndex(idx);
  // Windows sends no LBN_SELCHANGE for a selection made by a message, so the click is raised here.
  Click();
}

void TCustomListBox::DrawItem(int Index, const TRect& Rect, TOwnerDrawState State) {
  // A handler replaces the default drawing completely, including the background.
  if (OnDrawItem) {
    OnDrawItem(this, Index, Rect, State);
    return;
  }
  canvas_->FillRect(Rect);
  if (Index < Count()) {
    // DT_NOPREFIX shows an ampersand in an item as it is instead of underlining the next letter.
    UINT flags = static_cast<UINT>(DrawTextBiDiModeFlags(DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX));
    RECT r = Rect;
    r.Left += 2;
    AnsiString data = IsVirtual() ? DoGetData(Index) : items_->Strings(Index);
    HDC dc = canvas_->Handle();
    SetBkMode(dc, TRANSPARENT);
    DrawTextA(dc, data.c_str(), static_cast<int>(data.size()), &r, flags);
  }
}

void TCustomListBox::MeasureItem(int Index, int& Height) {
  if (OnMeasureItem) OnMeasureItem(this, Index, Height);
}

void TCustomListBox::CNCommand(TWMCommand& M) {
  switch (static_cast<int>(M.NotifyCode())) {
    case LBN_SELCHANGE:
      TControl::Changed();
      // Changed comes before Click, so the base class hears of the new selection before the click
      // handler runs.
      Click();
      break;
    case LBN_DBLCLK: DblClick(); break;
  }
}

void TCustomListBox::CNDrawItem(TWMDrawItem& M) {
  PaintOwnerDrawItem(canvas_.get(), Font(), Brush(), *M.DrawItemStruct(),
                     [this](int i, const TRect& r, TOwnerDrawState s) { DrawItem(i, r, s); });
  M.Result = 1;
}

void TCustomListBox::CNMeasureItem(TWMMeasureItem& M) {
  MeasureOwnerDrawItem(*M.MeasureItemStruct(), itemHeight_, style_ == lbOwnerDrawVariable,
                       [this](int i, int& h) { MeasureItem(i, h); });
  M.Result = 1;
}

// Makes automatic dragging work together with selection. The native handling of a plain press
// would reduce a multiple selection to one item, so a press on a selected item starts the drag and
// does not reach the window.
void TCustomListBox::WMLButtonDown(TWMMouse& M) {
  TShiftState shift = KeysToShiftState(static_cast<WORD>(M.Keys()));
  if (DragMode() == dmAutomatic && multiSelect_ && (!shift.Contains(ssShift) || shift.Contains(ssCtrl))) {
    int item = ItemAtPos(M.Pos(), true);
    if (item >= 0 && Selected(item)) {
      BeginDrag(false);
      return;
    }
  }
  TWinControl::Dispatch(M);
  // After the normal handling the drag may begin, except in a multiple-selection list with Ctrl or
  // Shift held, where the press adjusts the selection.
  if (DragMode() == dmAutomatic && !(multiSelect_ && (shift.Contains(ssCtrl) || shift.Contains(ssShift))))
    BeginDrag(false);
}

void TCustomListBox::CMFontChanged(TMessage& M) {
  // The base class handles the change first; the canvas then takes the control's font for later
  // drawing.
  TWinControl::Dispatch(M);
  canvas_->SetFont(Font());
}

void TCustomListBox::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case CN_COMMAND: CNCommand(static_cast<TWMCommand&>(M)); break;
    case CN_DRAWITEM: CNDrawItem(static_cast<TWMDrawItem&>(M)); break;
    case CN_MEASUREITEM: CNMeasureItem(static_cast<TWMMeasureItem&>(M)); break;
    case WM_LBUTTONDOWN: WMLButtonDown(static_cast<TWMMouse&>(M)); break;
    case CM_FONTCHANGED: CMFontChanged(M); break;
    default: TWinControl::Dispatch(M);
  }
}

// ---------------------------------------------------------------------------------
// The items of a combo box

class TComboBoxStrings : public TStrings {
  // The same adapter for a combo box, with two sources instead of three: CB_ messages while the
  // window exists, saved_ otherwise. The combo box owns this object, so cb_ is a plain back
  // pointer.
  BRI_CLASS(TComboBoxStrings, TStrings)
 public:
  explicit TComboBoxStrings(TCustomComboBox* ComboBox = nullptr) : cb_(ComboBox) {}
  int Add(const AnsiString& S) override;
  int AddObject(const AnsiString& S, TObject* AObject) override {
    int i = Add(S);
    // As in the list box, the object follows the text to the index Add returned.
    if (i >= 0) PutObject(i, AObject);
    return i;
  }
  void Clear() override;
  void Delete(int Index) override;
  void Insert(int Index, const AnsiString& S) override;
  void InsertObject(int Index, const AnsiString& S, TObject* AObject) override {
    Insert(Index, S);
    PutObject(Index, AObject);
  }
  int IndexOf(const AnsiString& S) const override;

 protected:
  AnsiString Get(int Index) const override;
  int GetCount() const override;
  TObject* GetObject(int Index) const override;
  void PutObject(int Index, TObject* AObject) override;
  void SetUpdateState(bool Updating) override;

 private:
  HWND Wnd() const { return cb_->HandleAllocated() ? cb_->Handle() : nullptr; }
  TCustomComboBox* cb_;
};

int TComboBoxStrings::GetCount() const {
  if (HWND h = Wnd()) return static_cast<int>(SendMessageA(h, CB_GETCOUNT, 0, 0));
  return cb_->saved_->Count();
}

AnsiString TComboBoxStrings::Get(int Index) const {
  if (HWND h = Wnd()) {
    LRESULT len = SendMessageA(h, CB_GETLBTEXTLEN, static_cast<WPARAM>(Index), 0);
    if (len == CB_ERR) Error(SListIndexError, Index);
    // One byte more than the length, for the terminating zero of CB_GETLBTEXT. The string is then
    // cut to the characters copied.
    std::string buf(static_cast<size_t>(len) + 1, '\0');
    LRESULT n = SendMessageA(h, CB_GETLBTEXT, static_cast<WPARAM>(Index), reinterpret_cast<LPARAM>(buf.data()));
    buf.resize(static_cast<size_t>(std::max<LRESULT>(0, n)));
    return buf;
  }
  return cb_->saved_->Strings(Index);
}

TObject* TComboBoxStrings::GetObject(int Index) const {
  if (HWND h = Wnd()) {
    // Checked beforehand, because CB_ERR is -1 and a stored value may be -1 too.
    if (Index < 0 || Index >= GetCount()) Error(SListIndexError, Index);
    return reinterpret_cast<TObject*>(SendMessageA(h, CB_GETITEMDATA, static_cast<WPARAM>(Index), 0));
  }
  return cb_->saved_->Objects(Index);
}

void TComboBoxStrings::PutObject(int Index, TObject* AObject) {
  if (HWND h = Wnd()) {
    if (Index < 0 || Index >= GetCount()) Error(SListIndexError, Index);
    SendMessageA(h, CB_SETITEMDATA, static_cast<WPARAM>(Index), reinterpret_cast<LPARAM>(AObject));
  } else {
    cb_->saved_->SetObjects(Index, AObject);
  }
}

int TComboBoxStrings::Add(const AnsiString& S) {
  if (HWND h = Wnd()) {
    LRESULT r = SendMessageA(h, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(S.c_str()));
    if (r < 0) throw EOutOfResources(SInsertLineError);
    return static_cast<int>(r);
  }
  return cb_->saved_->Add(S);
}

void TComboBoxStrings::Insert(int Index, const AnsiString& S) {
  if (HWND h = Wnd()) {
    // The count itself is allowed and appends. A negative index is refused, since CB_INSERTSTRING
    // would read -1 as the end.
    if (Index < 0 || Index > GetCount()) Error(SListIndexError, Index);
    if (SendMessageA(h, CB_INSERTSTRING, static_cast<WPARAM>(Index), reinterpret_cast<LPARAM>(S.c_str())) < 0)
      throw EOutOfResources(SInsertLineError);
    return;
  }
  if (cb_->saved_->Sorted()) cb_->saved_->Add(S);
  else cb_->saved_->Insert(Index, S);
}

void TComboBoxStrings::Delete(int Index) {
  if (HWND h = Wnd()) {
    if (SendMessageA(h, CB_DELETESTRING, static_cast<WPARAM>(Index), 0) == CB_ERR) Error(SListIndexError, Index);
    return;
  }
  cb_->saved_->Delete(Index);
}

void TComboBoxStrings::Clear() {
  if (HWND h = Wnd()) {
    // The text of an edit part stays, as the window keeps it.
    AnsiString text = cb_->Text();
    // CB_RESETCONTENT empties the edit part along with the list, so the text saved above is
    // written back for the two styles that have an edit.
    SendMessageA(h, CB_RESETCONTENT, 0, 0);
    if (cb_->style_ == csDropDown || cb_->style_ == csSimple) SetWindowTextA(h, text.c_str());
    cb_->Invalidate();
  } else {
    cb_->saved_->Clear();
  }
  cb_->pendingIndex_ = -1;
}

int TComboBoxStrings::IndexOf(const AnsiString& S) const {
  if (HWND h = Wnd()) {
    LRESULT r = SendMessageA(h, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(S.c_str()));
    return r < 0 ? -1 : static_cast<int>(r);
  }
  return cb_->saved_->IndexOf(S);
}

void TComboBoxStrings::SetUpdateState(bool Updating) {
  HWND h = Wnd();
  if (!h) return;
  SendMessageA(h, WM_SETREDRAW, Updating ? 0 : 1, 0);
  if (!Updating) cb_->Refresh();
}

// ---------------------------------------------------------------------------------
// TCustomComboBox

namespace {

// Finds the control for an edit window, since EditSubclassProc gets nothing but the window handle.
// CreateWnd adds an entry; DestroyWnd or WM_NCDESTROY removes it.
std::unordered_map<HWND, TCustomComboBox*>& EditOwners() {
  static std::unordered_map<HWND, TCustomComboBox*> m;
  return m;
}

// Set while the control writes the text of a selection, so that the window's report of
// the new text is no change of the user's.
bool g_comboSettingText = false;

}  // namespace

TCustomComboBox::TCustomComboBox(TComponent* AOwner) : TWinControl(AOwner) {
  // No csCaptureMouse: the native control captures the mouse for the list it drops down
  // on a click, and taking the capture from it would close that list at once.
  controlStyle_ = {csSetCaption, csDoubleClicks, csFixedHeight, csReflector};
  SetBoundsQuiet(0, 0, 145, 21);
  SetTabStop(true);
  SetParentColor(false);
  SetColor(clWindow);
  items_.reset(new TComboBoxStrings(this));
  saved_.reset(NewSavedList(false));
  canvas_.reset(MakeControlCanvas());
}

TCustomComboBox::~TCustomComboBox() { BeforeDestructionOnce(); }

void TCustomComboBox::BeforeDestruction() { TWinControl::BeforeDestruction(); }

void TComboBox::Publish(TPublisher<TComboBox>& p) {
  p.Prop("AutoComplete", &TCustomComboBox::AutoComplete, &TCustomComboBox::SetAutoComplete).Default(1);
  p.Prop("AutoDropDown", &TCustomComboBox::AutoDropDown, &TCustomComboBox::SetAutoDropDown).Default(0);
  p.Prop("CharCase", &TCustomComboBox::CharCase, &TCustomComboBox::SetCharCase).Default(ecNormal);
  PublishControlLook(p, false);
  p.Prop("DropDownCount", &TCustomComboBox::DropDownCount, &TCustomComboBox::SetDropDownCount).Default(8);
  p.Prop("ItemHeight", &TCustomComboBox::ItemHeight, &TCustomComboBox::SetItemHeight).Default(16);
  p.Prop("ItemIndex", &TCustomComboBox::ItemIndex, &TCustomComboBox::SetItemIndex).Default(-1);
  p.Object("Items", &TCustomComboBox::Items);
  p.Prop("MaxLength", &TCustomComboBox::MaxLength, &TCustomComboBox::SetMaxLength).Default(0);
  p.Prop("Sorted", &TCustomComboBox::Sorted, &TCustomComboBox::SetSorted).Default(0);
  p.Prop("Style", &TCustomComboBox::Style, &TCustomComboBox::SetStyle).Default(csDropDown);
  p.Prop("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop).Default(1);
  p.Prop("Text", &TControl::Text, &TControl::SetText);
  p.Event("OnChange", &TCustomComboBox::OnChange);
  p.Event("OnCloseUp", &TCustomComboBox::OnCloseUp);
  p.Event("OnDrawItem", &TCustomComboBox::OnDrawItem);
  p.Event("OnDropDown", &TCustomComboBox::OnDropDown);
  p.Event("OnMeasureItem", &TCustomComboBox::OnMeasureItem);
  p.Event("OnSelect", &TCustomComboBox::OnSelect);
}

void TCustomComboBox::CreateParams(TCreateParams& Params) {
  // Both tables are indexed by enum values, so their order must follow TComboBoxStyle and
  // TEditCharCase. SelText and SetSelText also rely on the styles from csDropDownList on having no
  // edit part.
  static const DWORD kStyles[] = {CBS_DROPDOWN, CBS_SIMPLE, CBS_DROPDOWNLIST, CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED,
                                  CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE};
  static const DWORD kCase[] = {0, CBS_UPPERCASE, CBS_LOWERCASE};
  TWinControl::CreateParams(Params);
  CreateSubClass(Params, "COMBOBOX");
  // CBS_HASSTRINGS makes the window keep the texts in the owner-drawn styles too, where reading
  // and finding items depends on it.
  Params.Style |= WS_VSCROLL | CBS_HASSTRINGS | CBS_AUTOHSCROLL | kStyles[style_] | kCase[charCase_];
  if (sorted_) Params.Style |= CBS_SORT;
}

// Builds the window in steps: limits, edit part, items, then selection or text. The items must be
// in before the selection, which is just an index into them.
void TCustomComboBox::CreateWnd() {
  AnsiString text = TControl::GetText();  // the text kept while there was no window
  TWinControl::CreateWnd();
  // A limit of 0 tells the window to use its own maximum, so maxLength_ 0 means no limit set by
  // the control.
  SendMessageA(handle_, CB_LIMITTEXT, static_cast<WPARAM>(maxLength_), 0);
  SendMessageA(handle_, CB_SETMINVISIBLE, static_cast<WPARAM>(std::max(1, dropDownCount_)), 0);
  editHandle_ = nullptr;
  listHandle_ = nullptr;
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  if (GetComboBoxInfo(handle_, &info)) {
    listHandle_ = info.hwndList;
    // A part equal to the combo itself is no separate edit window and must not be subclassed.
    if (info.hwndItem && info.hwndItem != handle_) editHandle_ = info.hwndItem;
  }
  // If no edit part was reported for a style that has one, the child windows are searched by class
  // name.
  if (!editHandle_ && (style_ == csDropDown || style_ == csSimple)) {
    for (HWND c = GetWindow(handle_, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
      char cls[16] = {};
      GetClassNameA(c, cls, sizeof cls);
      if (AnsiSameText(cls, "Edit")) editHandle_ = c;
    }
  }
  if (editHandle_) {
    defEditProc_ = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(editHandle_, GWLP_WNDPROC));
    // The entry and the old procedure have to be in place before the new procedure is installed,
    // because EditSubclassProc needs both from its first message on.
    EditOwners()[editHandle_] = this;
    SetWindowLongPtrA(editHandle_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TCustomComboBox::EditSubclassProc));
    SendMessageA(editHandle_, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
  }
  if (saved_->Count() > 0) {
    for (int i = 0; i < saved_->Count(); ++i) {
      // As in the list box, r is the place the window chose, and the object belongs there.
      LRESULT r = SendMessageA(handle_, sorted_ ? CB_ADDSTRING : CB_INSERTSTRING, static_cast<WPARAM>(-1),
                               reinterpret_cast<LPARAM>(saved_->Strings(i).c_str()));
      if (r >= 0)
        SendMessageA(handle_, CB_SETITEMDATA, static_cast<WPARAM>(r), reinterpret_cast<LPARAM>(saved_->Objects(i)));
    }
    saved_->Clear();
  }
  // A remembered index wins over the text, since CB_SETCURSEL fills the edit part from the item.
  // The text is written back only when no item was chosen.
  if (pendingIndex_ >= 0) {
    SendMessageA(handle_, CB_SETCURSEL, static_cast<WPARAM>(pendingIndex_), 0);
  } else if (!text.empty() && editHandle_ && TControl::GetText() != text) {
    bool was = g_comboSettingText;
    // Without the flag, CNCommand would take the restored text for typing and call Change.
    g_comboSettingText = true;
    SetWindowTextA(handle_, text.c_str());
    g_comboSettingText = was;
  }
  pendingIndex_ = -1;
}

void TCustomComboBox::DestroyWnd() {
  int n = static_cast<int>(SendMessageA(handle_, CB_GETCOUNT, 0, 0));
  saved_.reset(NewSavedList(false));
  // The handle is still allocated, so items_ reads from the window while saved_ is filled.
  for (int i = 0; i < n; ++i) saved_->AddObject(items_->Strings(i), items_->Objects(i));
  saved_->SetSorted(sorted_);
  pendingIndex_ = ItemIndex();
  if (editHandle_) {
    // The edit gets its old procedure back before the window goes, so its last messages no longer
    // reach this control.
    SetWindowLongPtrA(editHandle_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(defEditProc_));
    EditOwners().erase(editHandle_);
    editHandle_ = nullptr;
  }
  listHandle_ = nullptr;
  TWinControl::DestroyWnd();
}

void TCustomComboBox::SetItems(TStrings* v) { items_->Assign(v); }

// The focus may sit on the edit part or the list, and both count as the combo's.
bool TCustomComboBox::Focused() {
  if (!HandleAllocated()) return false;
  HWND f = GetFocus();
  return f && (f == handle_ || f == editHandle_ || f == listHandle_);
}

int TCustomComboBox::ItemIndex() {
  if (!HandleAllocated()) return pendingIndex_ < items_->Count() ? pendingIndex_ : -1;
  return static_cast<int>(SendMessageA(handle_, CB_GETCURSEL, 0, 0));
}

void TCustomComboBox::SetItemIndex(int v) {
  if (!HandleAllocated()) {
    pendingIndex_ = v;
    // No window fills in the text here, so it is taken from the saved item. The index is kept even
    // when no such item exists yet.
    if (v >= 0 && v < saved_->Count()) TControl::SetTextBuf(saved_->Strings(v));
    return;
  }
  if (ItemIndex() != v) SendMessageA(handle_, CB_SETCURSEL, static_cast<WPARAM>(v), 0);
}

void TCustomComboBox::SetStyle(TComboBoxStyle v) {
  if (style_ == v) return;
  style_ = v;
  // The height of a simple combo includes its open list, so it must be free to change. In the
  // other styles it is fixed.
  if (v == csSimple) controlStyle_.Exclude(csFixedHeight);
  else controlStyle_.Include(csFixedHeight);
  RecreateWnd();
}

void TCustomComboBox::SetMaxLength(int v) {
  if (v < 0) v = 0;
  if (maxLength_ == v) return;
  maxLength_ = v;
  if (HandleAllocated()) SendMessageA(handle_, CB_LIMITTEXT, static_cast<WPARAM>(v), 0);
}

bool TCustomComboBox::DroppedDown() {
  return HandleAllocated() && SendMessageA(handle_, CB_GETDROPPEDSTATE, 0, 0) != 0;
}

void TCustomComboBox::SetDroppedDown(bool v) {
  // Handle() is used without testing HandleAllocated first, so unlike DroppedDown this call does
  // not settle for having no window.
  SendMessageA(Handle(), CB_SHOWDROPDOWN, v ? TRUE : FALSE, 0);
  InvalidateRect(handle_, nullptr, TRUE);
}

void TCustomComboBox::SetSorted(bool v) {
  if (sorted_ == v) return;
  sorted_ = v;
  if (!HandleAllocated()) saved_->SetSorted(v);
  RecreateWnd();
}

void TCustomComboBox::SetCharCase(TEditCharCase v) {
  if (charCase_ == v) return;
  charCase_ = v;
  RecreateWnd();
}

// The owner-drawn styles use the stored height; for the others the window decides it once it
// exists.
int TCustomComboBox::ItemHeight() {
  if (style_ == csOwnerDrawFixed || style_ == csOwnerDrawVariable || !HandleAllocated()) return itemHeight_;
  return static_cast<int>(SendMessageA(handle_, CB_GETITEMHEIGHT, 0, 0));
}

void TCustomComboBox::SetItemHeight(int v) {
  if (v <= 0 || itemHeight_ == v) return;
  itemHeight_ = v;
  RecreateWnd();
}

int TCustomComboBox::SelStart() {
  if (!HandleAllocated()) return 0;
  DWORD s = 0, e = 0;
  SendMessageA(handle_, CB_GETEDITSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
  return static_cast<int>(s);
}

// Start and end are the same, which places the caret without selecting anything.
void TCustomComboBox::SetSelStart(int v) { SendMessageA(Handle(), CB_SETEDITSEL, 0, MAKELPARAM(v, v)); }

int TCustomComboBox::SelLength() {
  if (!HandleAllocated()) return 0;
  DWORD s = 0, e = 0;
  SendMessageA(handle_, CB_GETEDITSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
  return static_cast<int>(e - s);
}

void TCustomComboBox::SetSelLength(int v) {
  DWORD s = 0, e = 0;
  SendMessageA(Handle(), CB_GETEDITSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
  // The message takes an end, not a length: with the start at 2, a length of 3 selects from 2 to
  // 5.
  SendMessageA(handle_, CB_SETEDITSEL, 0, MAKELPARAM(static_cast<int>(s), static_cast<int>(s) + v));
}

AnsiString TCustomComboBox::SelText() {
  if (style_ >= csDropDownList) return AnsiString();
  AnsiString t = Text();
  int s = SelStart(), n = SelLength();
  // A start beyond the text would make substr throw. A start equal to the size is fine and gives
  // an empty string.
  if (s < 0 || s > static_cast<int>(t.size())) return AnsiString();
  return t.substr(static_cast<size_t>(s), static_cast<size_t>(std::max(0, n)));
}

void TCustomComboBox::SetSelText(const AnsiString& v) {
  if (style_ >= csDropDownList) return;
  HandleNeeded();
  if (editHandle_) SendMessageA(editHandle_, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(v.c_str()));
}

// The low word is the start, 0, and the high word 0xFFFF stands for the end of the text.
void TCustomComboBox::SelectAll() { SendMessageA(Handle(), CB_SETEDITSEL, 0, static_cast<LPARAM>(0xFFFF0000u)); }

void TCustomComboBox::Clear() {
  // Clearing the items keeps the text of an edit part, so the text has to be emptied separately.
  SetTextBuf("");
  items_->Clear();
}

void TCustomComboBox::Change() {
  TControl::Changed();
  if (OnChange) OnChange(this);
}

// OnSelect takes the place of Change: with a handler set, picking an item does not raise OnChange
// from here.
void TCustomComboBox::Select() {
  if (OnSelect) OnSelect(this);
  else Change();
}

void TCustomComboBox::DropDown() {
  if (OnDropDown) OnDropDown(this);
}

void TCustomComboBox::CloseUp() {
  if (OnCloseUp) OnCloseUp(this);
}

void TCustomComboBox::DrawItem(int Index, const TRect& Rect, TOwnerDrawState State) {
  if (auto* cc = dynamic_cast<TControlCanvas*>(canvas_.get())) cc->UpdateTextFlags();
  if (OnDrawItem) {
    OnDrawItem(this, Index, Rect, State);
    return;
  }
  canvas_->FillRect(Rect);
  if (Index >= 0) {
    HDC dc = canvas_->Handle();
    SetBkMode(dc, TRANSPARENT);
    canvas_->TextOut(Rect.Left + 2, Rect.Top, items_->Strings(Index));
  }
}

void TCustomComboBox::MeasureItem(int Index, int& Height) {
  if (OnMeasureItem) OnMeasureItem(this, Index, Height);
}

// Selects the first item that begins with AnItem and says whether there was one. KeyPress drops
// the key on true, because the text already contains it. An empty AnItem clears the selection and
// returns false.
bool TCustomComboBox::SelectItem(const AnsiString& AnItem) {
  if (AnItem.empty()) {
    SetItemIndex(-1);
    Change();
    return false;
  }
  int idx = static_cast<int>(
      SendMessageA(handle_, CB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(AnItem.c_str())));
  if (idx < 0) return false;
  // Compared before CB_SETCURSEL, after which the two would be equal.
  bool changed = idx != ItemIndex();
  SendMessageA(handle_, CB_SETCURSEL, static_cast<WPARAM>(idx), 0);
  // For typed "be" and the item "Berlin" the text becomes "berlin" with characters 2 to 6
  // selected. The user's own letters stay as typed, and the next key replaces the selected rest.
  if (style_ == csDropDown || style_ == csSimple) {
    // The item completes what was typed; the completion stays selected.
    AnsiString text = AnItem + items_->Strings(idx).substr(std::min(AnItem.size(), items_->Strings(idx).size()));
    bool was = g_comboSettingText;
    g_comboSettingText = true;
    SetWindowTextA(handle_, text.c_str());
    g_comboSettingText = was;
    SendMessageA(handle_, CB_SETEDITSEL, 0, MAKELPARAM(static_cast<int>(AnItem.size()), static_cast<int>(text.size())));
  } else {
    // There is no edit to hold the typed part, so it is remembered for the next key.
    filter_ = AnItem;
  }
  // Typing on within the same item raises nothing more.
  if (changed) {
    Click();
    Select();
  }
  return true;
}

// Completes typed text from the items. With an edit part the text itself is what was typed so far,
// and without one filter_ collects the keys. Setting Key to 0 keeps the window from handling the
// key a second time.
void TCustomComboBox::KeyPress(char& Key) {
  TWinControl::KeyPress(Key);
  if (!autoComplete_ || Key == 0 || !HandleAllocated()) return;
  bool hasEdit = style_ == csDropDown || style_ == csSimple;
  DWORD s = 0, e = 0;
  // s and e bound the selected text. After a completion, that is the part the user did not type.
  SendMessageA(handle_, CB_GETEDITSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
  if (hasEdit) {
    filter_ = Text();
  } else {
    // Keys typed within half a second of each other search together.
    DWORD now = GetTickCount();
    if (now - lastTime_ >= 500 && !EndsInLeadByte(filter_)) filter_.clear();
    lastTime_ = now;
  }
  switch (Key) {
    case VK_ESCAPE:
    case VK_RETURN: return;
    case VK_TAB:
      if (autoDropDown_ && DroppedDown()) SetDroppedDown(false);
      return;
    case VK_BACK:
      if (hasEdit) {
        if (e > s) {
          // Taking back a completion: the selected part goes.
          AnsiString t = filter_;
          // With "berlin" and 2 to 6 selected, this leaves "be".
          t.erase(std::min<size_t>(s, t.size()), e - s);
          // Choosing no item also empties the edit part, so the shortened text is written
          // afterwards.
          SendMessageA(handle_, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
          bool was = g_comboSettingText;
          g_comboSettingText = true;
          SetWindowTextA(handle_, t.c_str());
          g_comboSettingText = was;
          SendMessageA(handle_, CB_SETEDITSEL, 0, MAKELPARAM(static_cast<int>(s), static_cast<int>(s)));
          Key = 0;
          Change();
        }
        // With nothing selected the key is left as it is, for the edit to delete a character
        // itself.
        return;
      }
      // Just shortens the search text; the selection stays until the next character is typed.
      AddToFilter(filter_, Key);
      Key = 0;
      return;
  }
  if (autoDropDown_ && !DroppedDown()) SetDroppedDown(true);
  AnsiString typed;
  // Leaves out the selected completion: "berlin" with 2 to 6 selected counts as "be", so an "r"
  // then searches for "ber".
  if (hasEdit) typed = e > s ? filter_.substr(0, std::min<size_t>(s, filter_.size())) : filter_;
  else typed = filter_;
  if (!hasEdit && EndsInLeadByte(typed)) {
    // The lead byte waited for its trail byte.
    typed += Key;
    filter_ = typed;
    Key = 0;
    SelectItem(typed);
    return;
  }
  if (IsDBCSLeadByte(static_cast<unsigned char>(Key))) {
    MSG m;
    HWND target = editHandle_ ? editHandle_ : handle_;
    // Looks at the trail byte without taking it, since whether an item matches is not known yet.
    if (PeekMessageA(&m, target, WM_CHAR, WM_CHAR, PM_NOREMOVE)) {
      if (SelectItem(typed + Key + static_cast<char>(m.wParam))) {
        // The match used both bytes, so the waiting one is removed. Without a match it stays
        // queued and the edit receives the whole character.
        PeekMessageA(&m, target, WM_CHAR, WM_CHAR, PM_REMOVE);
        Key = 0;
      }
    } else if (!hasEdit) {
      filter_ = typed + Key;  // the trail byte comes with the next message
      Key = 0;
    }
    return;
  }
  if (SelectItem(typed + Key)) {
    Key = 0;
  } else if (!hasEdit) {
    // No item begins so: the key starts a new search of its own.
    filter_.clear();
    if (SelectItem(AnsiString(1, Key))) Key = 0;
  }
}

void TCustomComboBox::CNCommand(TWMCommand& M) {
  switch (static_cast<int>(M.NotifyCode())) {
    case CBN_DBLCLK: DblClick(); break;
    case CBN_EDITCHANGE:
      // Text written by the control itself does not count as a change by the user.
      if (!g_comboSettingText) Change();
      break;
    case CBN_DROPDOWN:
      // Sent at each opening, so the list opens with the current dropDownCount_, and with at least
      // one row.
      SendMessageA(handle_, CB_SETMINVISIBLE, static_cast<WPARAM>(std::max(1, dropDownCount_)), 0);
      DropDown();
      break;
    case CBN_SELCHANGE: {
      int i = ItemIndex();
      if (i >= 0 && editHandle_) {
        // The text follows the selection before anyone hears of it.
        AnsiString item = items_->Strings(i);
        if (TControl::GetText() != item) {
          bool was = g_comboSettingText;
          g_comboSettingText = true;
          // Restores the earlier value on leaving the block, also when an exception passes
          // through. Keeping the earlier value lets such writes nest.
          auto done = Finally([&] { g_comboSettingText = was; });
          SetWindowTextA(handle_, item.c_str());
        }
      }
      // Windows sends CBN_SELCHANGE for the user's choice, not for CB_SETCURSEL. SelectItem
      // therefore raises the same two calls itself.
      Click();
      Select();
      break;
    }
    case CBN_CLOSEUP: CloseUp(); break;
  }
}

void TCustomComboBox::CNDrawItem(TWMDrawItem& M) {
  PaintOwnerDrawItem(canvas_.get(), Font(), Brush(), *M.DrawItemStruct(),
                     [this](int i, const TRect& r, TOwnerDrawState s) { DrawItem(i, r, s); });
  M.Result = 1;
}

void TCustomComboBox::CNMeasureItem(TWMMeasureItem& M) {
  MeasureOwnerDrawItem(*M.MeasureItemStruct(), itemHeight_, style_ == csOwnerDrawVariable,
                       [this](int i, int& h) { MeasureItem(i, h); });
  M.Result = 1;
}

void TCustomComboBox::CMWantSpecialKey(TMessage& M) {
  // An open list takes Enter and Esc for itself: they close it, not the form.
  if ((M.WParam == VK_RETURN || M.WParam == VK_ESCAPE) && DroppedDown()) M.Result = 1;
}

void TCustomComboBox::CMFontChanged(TMessage& M) {
  TWinControl::Dispatch(M);
  canvas_->SetFont(Font());
}

// Gives the control its say on messages of its inner windows. True means the message is used up,
// and EditWndProc then keeps it from the native edit.
bool TCustomComboBox::HandleChildMessage(TMessage& M, bool FromEdit) {
  switch (M.Msg) {
    case WM_SETFOCUS: {
      TCustomForm* form = ::GetParentForm(this);
      // The form refused to make this the focused control, so the edit does not get to act on the
      // focus either.
      if (form && !form->SetFocusedControl(this)) return true;
      break;
    }
    case WM_KILLFOCUS:
      // While the control is flagged csFocusing, the loss of focus is not passed to the edit.
      if (controlState_.Contains(csFocusing)) return true;
      break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      if (FromEdit && DoKeyDown(static_cast<TWMKey&>(M))) return true;
      break;
    case WM_CHAR:
      if (DoKeyPress(static_cast<TWMKey&>(M))) return true;
      // Here Enter or Esc closes the open list and does nothing else.
      if ((M.WParam == VK_RETURN || M.WParam == VK_ESCAPE) && DroppedDown()) {
        SetDroppedDown(false);
        return true;
      }
      break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      if (DoKeyUp(static_cast<TWMKey&>(M))) return true;
      break;
  }
  return false;
}

// Takes each message of the edit part in a fixed order: the form may claim a key, then the
// control's handlers run, and what is left goes to the native procedure.
void TCustomComboBox::EditWndProc(TMessage& M) {
  if (M.Msg == WM_SYSCOMMAND) {
    WndProc(M);
    return;
  }
  if (M.Msg >= WM_KEYFIRST && M.Msg <= WM_KEYLAST) {
    TCustomForm* form = ::GetParentForm(this);
    if (form && form->WantChildKey(this, M)) return;
  }
  if (M.Msg == WM_MOUSEMOVE) Application->HintMouseMessage(this, M);
  if (HandleChildMessage(M, true)) return;
  HWND edit = editHandle_;
  M.Result = CallWindowProcA(defEditProc_, edit, M.Msg, M.WParam, M.LParam);
  // Raised after the native handling, so the edit has dealt with the double click by the time the
  // handler runs.
  if (M.Msg == WM_LBUTTONDBLCLK && controlStyle_.Contains(csDoubleClicks)) DblClick();
  // A new font makes the edit reset its margins, so the zero margins of CreateWnd are set again.
  if (M.Msg == WM_SETFONT && editHandle_) SendMessageA(editHandle_, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
}

// The window procedure installed on the edit part. It finds the control by handle and passes the
// message to EditWndProc. A handle without an entry gets the default handling.
LRESULT TCustomComboBox::EditSubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto it = EditOwners().find(hwnd);
  if (it == EditOwners().end()) return DefWindowProcA(hwnd, msg, wParam, lParam);
  TCustomComboBox* cb = it->second;
  // Copied first because the clean-up below still needs it for the final call.
  WNDPROC def = cb->defEditProc_;
  if (msg == WM_NCDESTROY) {
    // The edit part goes with its combo; it no longer routes through the control.
    EditOwners().erase(it);
    SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(def));
    if (cb->editHandle_ == hwnd) cb->editHandle_ = nullptr;
    return CallWindowProcA(def, hwnd, msg, wParam, lParam);
  }
  TMessage m = MakeMessage(msg, wParam, lParam);
  // An exception must not travel through the system's message code that called this procedure.
  // EAbort ends silently; the others go to the application's handler.
  try {
    cb->EditWndProc(m);
  } catch (EAbort&) {
  } catch (Exception& e) {
    Application->HandleException(cb, &e);
  }
  return m.Result;
}

void TCustomComboBox::WndProc(TMessage& M) {
  switch (M.Msg) {
    // The result of these messages is the brush Windows paints the background with. The text
    // colours are set on the DC it passed.
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: {
      // The parts of the combo take the control's colours.
      HDC dc = reinterpret_cast<HDC>(M.WParam);
      SetTextColor(dc, ColorToRGB(Font()->Color()));
      SetBkColor(dc, ColorToRGB(Brush()->Color()));
      M.Result = reinterpret_cast<LRESULT>(Brush()->Handle());
      return;
    }
    case WM_CHAR:
      // Covers characters sent to the combo window itself, as in the styles without an edit part.
      // Those typed into an edit arrive through HandleChildMessage.
      if (DoKeyPress(static_cast<TWMKey&>(M))) return;
      if ((M.WParam == VK_RETURN || M.WParam == VK_ESCAPE) && DroppedDown()) {
        SetDroppedDown(false);
        return;
      }
      break;
  }
  TWinControl::WndProc(M);
}

void TCustomComboBox::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case CN_COMMAND: CNCommand(static_cast<TWMCommand&>(M)); break;
    case CN_DRAWITEM: CNDrawItem(static_cast<TWMDrawItem&>(M)); break;
    case CN_MEASUREITEM: CNMeasureItem(static_cast<TWMMeasureItem&>(M)); break;
    case CM_WANTSPECIALKEY: CMWantSpecialKey(M); break;
    case CM_FONTCHANGED: CMFontChanged(M); break;
    case CM_HINTSHOW:
      // A hint below the box would cover its open list.
      if (DroppedDown()) M.Result = 1;
      else TWinControl::Dispatch(M);
      break;
    case WM_CHAR:
      // Handled in WndProc, where the key press already ran.
      DefaultHandler(M);
      break;
    default: TWinControl::Dispatch(M);
  }
}
