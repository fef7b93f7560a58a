/*
 * Implements an editor that shows the text of a list row while its value is that row's key. The
 * properties search the list by text, keep the list field index in range and listen for changes of
 * the list's data. The lookup data holds the current key and ties edit and list together: it
 * focuses the key's row, filters by typed text and turns clicks and key moves into a new key.
 * DisplayValueToEditValue turns the text back into a key. The lookup lock is held around the
 * editor's own work on the list, so that this does not return as a change of properties.
 */
#include "cx/editors/popup/cxLookupEdit.h"

#include "platform/core/owned.h"
#include "platform/core/sysutils.h"
#include "platform/core/units.h"
#include "platform/win/winuser.h"

namespace {

int g_cxLookupEditCounter = 0;

void InitCxLookupEdit() { ++g_cxLookupEditCounter; }
void DoneCxLookupEdit() { --g_cxLookupEditCounter; }

// Texts of the list compare without letter case, by the locale's rules.
bool LookupTextsEqual(const AnsiString& A, const AnsiString& B) { return AnsiUpperCase(A) == AnsiUpperCase(B); }

// The flag a lookup editor adds when its value is a key rather than a text.
constexpr int cxLookupEditKeyValueFlag = 256;

}  // namespace

BRI_REGISTER_UNIT({14, 5}, {"cxLookupEdit", &InitCxLookupEdit, &DoneCxLookupEdit});

// ---------------------------------------------------------------------------------
// TcxCustomLookupEditProperties

TcxCustomLookupEditProperties::TcxCustomLookupEditProperties(TPersistent* AOwner)
    : TcxCustomComboBoxProperties(AOwner) {
  SetIncrementalFiltering(true);
  SetDropDownHeight(0);
  SetDropDownWidth(0);
  // Under this style LocateWithIncrementalFilter turns down typed text that would leave no rows;
  // lsEditList is the style that lets the list go empty.
  SetDropDownListStyle(lsEditFixedList);
  SetDropDownAutoSize(false);
  SetDropDownSizeable(false);
  SetFixedListFlag(true);
}

void TcxCustomLookupEditProperties::Assign(TPersistent* Source) {
  auto* src = dynamic_cast<TcxCustomLookupEditProperties*>(Source);
  if (!src) {
    TcxCustomComboBoxProperties::Assign(Source);
    return;
  }
  // The base part and the two settings below form one update, which the guard closes even if a
  // step throws.
  BeginPersistentUpdate();
  auto done = Finally([this] { EndPersistentUpdate(); });
  TcxCustomComboBoxProperties::Assign(Source);
  // Properties defined by a lookup field keep their own index. Otherwise the setter fits the index
  // to this list: 3 copied to a list of two columns becomes 1.
  if (!IsDefinedByLookupField()) SetListFieldIndex(src->GetListFieldIndex());
  SetIncrementalFiltering(src->IncrementalFiltering());
}

int TcxCustomLookupEditProperties::GetListIndex() {
  const int count = GetListColumnCount();
  const int index = GetListFieldIndex();
  // An index past the end falls back to the last column: 2 with two columns gives 1. Without
  // columns the result is -1, which callers take to mean that there is no text to search or show.
  return index < count ? index : count - 1;
}

void TcxCustomLookupEditProperties::ClampListFieldIndex() {
  const int count = GetListColumnCount();
  // For a list without columns this passes -1, which the setter stores as 0; GetListIndex still
  // answers -1 then.
  if (listFieldIndex_ >= count) SetListFieldIndex(count - 1);
}

void TcxCustomLookupEditProperties::RemoveListDataListener() {
  // The controller is looked up at the moment of the call, so this has to run while the old list
  // is still set; after a switch it would address the new list and leave the old one notifying
  // this object.
  if (TcxCustomDataController* dc = GetListDataController())
    dc->RemoveDataChangedListener(this, TNotifyEvent(this, &TcxCustomLookupEditProperties::ListDataChanged));
}

void TcxCustomLookupEditProperties::AddListDataListener() {
  if (TcxCustomDataController* dc = GetListDataController())
    dc->AddDataChangedListener(this, TNotifyEvent(this, &TcxCustomLookupEditProperties::ListDataChanged));
}

// Despite the name, callers treat the result as a record index and pass it to
// ChangeFocusedRecordIndex. It is -1 without a list or with a negative item index. APartial is
// true while typed text is being completed and false when the whole text must match.
int TcxCustomLookupEditProperties::FindRowByText(int AItemIndex, const AnsiString& AText, bool APartial) {
  TcxCustomDataController* dc = GetListDataController();
  if (!dc || AItemIndex < 0) return -1;
  return dc->LocateByText(0, AItemIndex, true, false, APartial, AText);
}

void TcxCustomLookupEditProperties::ListDataChanged(TObject* /*Sender*/) {
  // Notices are dropped during this method's own Changed call, during a lookup and while the list
  // is locked for the client. Without these tests, a move of the list's focus by the editor could
  // set off a new round of changes.
  if (listDataChanging_ || IsLookupLocked() || IsListLocked()) return;
  listDataChanging_ = true;
  auto done = Finally([this] { listDataChanging_ = false; });
  Changed();
}

bool TcxCustomLookupEditProperties::IsListLocked() {
  TcxCustomDataController* dc = GetListDataController();
  return dc && dc->IsClientLocked();
}

// Needs a matching EndListLookup. OpenList takes the lock and CloseList gives it back, so it spans
// the time the list is open; MoveFocus uses a pair of its own.
void TcxCustomLookupEditProperties::BeginListLookup() {
  if (TcxCustomDataController* dc = GetListDataController()) dc->LockForClient();
}

void TcxCustomLookupEditProperties::EndListLookup() {
  if (TcxCustomDataController* dc = GetListDataController()) dc->UnlockForClient();
}

void TcxCustomLookupEditProperties::SetListFieldIndex(int Value) {
  // With three columns 5 becomes 2 and -4 becomes 0. The lower bound is applied last, so a list
  // without columns gives 0 and not -1.
  Value = std::max(std::min(Value, GetListColumnCount() - 1), 0);
  if (Value == listFieldIndex_) return;
  listFieldIndex_ = Value;
  Changed();
}

void TcxCustomLookupEditProperties::ReleaseListControl() {
  // Just the parent link is cut; the list control lives on, and InitializeList gives it a parent
  // again.
  if (TWinControl* list = GetListControl()) list->SetParent(nullptr);
}

TClass TcxCustomLookupEditProperties::GetEditClass() { return TcxCustomLookupEdit::StaticClass(); }

TClass TcxCustomLookupEditProperties::GetLookupDataClass() { return TcxCustomLookupEditLookupData::StaticClass(); }

int TcxCustomLookupEditProperties::GetFeatureFlags() {
  int flags = TcxCustomComboBoxProperties::GetFeatureFlags();
  if (!HasTextualValue(false)) flags |= cxLookupEditKeyValueFlag;
  return flags;
}

bool TcxCustomLookupEditProperties::FindLookupText(const AnsiString& AText) {
  const int index = GetListIndex();
  // A list without columns or without a controller holds no text, so the answer is false before
  // any search.
  return index != -1 && GetListDataController() && FindRowByText(index, AText, false) != -1;
}

void TcxCustomLookupEditProperties::PrepareDisplayValue(const Variant& AEditValue, Variant& ADisplayValue,
                                                        bool AEditFocused) {
  // The base takes the value as it stands when the key field is also the list field, or when a
  // bound lookup field is shown without focus. In the remaining cases the value is a key, and its
  // text is fetched from the list.
  if (IsKeyListField() || (IsLookupFieldBound() && !AEditFocused))
    TcxCustomComboBoxProperties::PrepareDisplayValue(AEditValue, ADisplayValue, AEditFocused);
  else ADisplayValue = Variant(GetDisplayTextByKey(AEditValue));
}

bool TcxCustomLookupEditProperties::IsLookupNavigationKey(WORD AKey, TShiftState AShift) {
  switch (AKey) {
    case VK_PRIOR:
    case VK_NEXT:
    case VK_UP:
    // With Alt these keys are not navigation, which leaves combinations such as Alt+Down for
    // opening the list.
    case VK_DOWN: return !AShift.Contains(ssAlt);
    case VK_END:
    // Plain Home and End move the caret within the text, so Ctrl is needed to reach the ends of
    // the list.
    case VK_HOME: return AShift.Contains(ssCtrl);
    default: return false;
  }
}

// ---------------------------------------------------------------------------------
// TcxCustomLookupEditLookupData

TcxCustomLookupEditLookupData::TcxCustomLookupEditLookupData(TPersistent* AOwner)
    : TcxCustomTextEditLookupData(AOwner) {}

TcxCustomLookupEdit* TcxCustomLookupEditLookupData::Edit() const {
  return dynamic_cast<TcxCustomLookupEdit*>(GetOwnerEdit());
}

// Null when the properties in effect are of another class. DataController passes that null on, so
// users of either must test for it.
TcxCustomLookupEditProperties* TcxCustomLookupEditLookupData::Properties() const {
  return dynamic_cast<TcxCustomLookupEditProperties*>(GetEffectiveProperties());
}

TcxCustomDataController* TcxCustomLookupEditLookupData::DataController() const {
  TcxCustomLookupEditProperties* p = Properties();
  return p ? p->GetListDataController() : nullptr;
}

int TcxCustomLookupEditLookupData::FocusedRecordIndex() const {
  TcxCustomDataController* dc = DataController();
  return dc ? dc->GetFocusedRecordIndex() : -1;
}

// Runs AProc with the lookup lock held, so ListDataChanged ignores what AProc does to the list.
// Without properties AProc is not run at all, and it may therefore take its argument as non-null.
// The lock is released even if AProc throws.
template <class F>
void TcxCustomLookupEditLookupData::WithLookupLock(F&& AProc) {
  TcxCustomLookupEditProperties* p = Properties();
  if (!p) return;
  p->LockLookup();
  auto done = Finally([p] { p->UnlockLookup(); });
  AProc(p);
}

void TcxCustomLookupEditLookupData::SetFocusedSelected(bool AValue) {
  if (TcxCustomDataController* dc = DataController()) dc->SetFocusedSelected(AValue);
}

bool TcxCustomLookupEditLookupData::AdjustListSize(TSize& ASize, int AHeightLimit) {
  // A limit of zero or less means no limit. With a limit of 200, a height of 260 is first cut to
  // 200, and the properties then turn that into the height the list will take.
  if (AHeightLimit > 0 && AHeightLimit < ASize.cy) ASize.cy = AHeightLimit;
  if (TcxCustomLookupEditProperties* p = Properties()) ASize.cy = p->GetListHeightForHeight(ASize.cy);
  return true;
}

void TcxCustomLookupEditLookupData::CloseList() {
  WithLookupLock([this](TcxCustomLookupEditProperties* p) {
    // Dropping the filter gives the closed list all its rows back, so later searches by text are
    // not confined to what was typed last.
    ResetIncrementalFilter();
    listVisible_ = false;
    // Empty events detach the list from this object, so clicks and focus moves after closing no
    // longer reach it.
    p->SetListEvents(TcxLookupListCloseUpEvent(), TNotifyEvent(), TNotifyEvent());
    p->UnlockListMouse();
    p->AfterCloseUp();
    // Pairs with BeginListLookup in OpenList and comes last, so the steps above still run with the
    // list locked.
    p->EndListLookup();
  });
}

void TcxCustomLookupEditLookupData::ReleaseList() {
  if (TcxCustomLookupEditProperties* p = Properties()) p->ReleaseListControl();
}

void TcxCustomLookupEditLookupData::OpenList() {
  WithLookupLock([this](TcxCustomLookupEditProperties* p) {
    p->BeginListLookup();
    p->BeforeDropDown();
    p->SetListEvents(TcxLookupListCloseUpEvent(this, &TcxCustomLookupEditLookupData::ListCloseUp),
                     TNotifyEvent(this, &TcxCustomLookupEditLookupData::ListFocusedRowChanged),
                     TNotifyEvent(this, &TcxCustomLookupEditLookupData::ListClick));
    // The edit's look is handed over at each opening, so the list follows a style that has changed
    // since the last one.
    if (TcxCustomLookupEdit* edit = Edit())
      if (TcxCustomContainerStyle* style = edit->GetStateStyle())
        p->SetListStyle(edit->PopupControlsLookAndFeel(), style->Color(), style->Font());
    p->LockListMouseMove();
    // Must be set before UpdateFromEditText, which filters and resizes the list just when it
    // counts as visible.
    listVisible_ = true;
    // The key's row is focused first; UpdateFromEditText then keeps it if its text matches,
    // instead of searching and perhaps landing on another row with the same text.
    SyncListWithKey();
    UpdateFromEditText();
  });
}

void TcxCustomLookupEditLookupData::AfterDropDown(const AnsiString& AText) {
  if (TcxCustomLookupEditProperties* p = Properties()) p->ListDroppedDown(AText);
}

bool TcxCustomLookupEditLookupData::HasText(const AnsiString& AText) {
  TcxCustomLookupEditProperties* p = Properties();
  return p && p->FindLookupText(AText);
}

TWinControl* TcxCustomLookupEditLookupData::GetListControl() {
  TcxCustomLookupEditProperties* p = Properties();
  return p ? p->GetListControl() : nullptr;
}

AnsiString TcxCustomLookupEditLookupData::GetKeyDisplayText(const Variant& AKey) {
  TcxCustomLookupEditProperties* p = Properties();
  return p ? p->GetDisplayTextByKey(AKey) : AnsiString();
}

TSize TcxCustomLookupEditLookupData::GetListMinSize(int /*AHeightLimit*/, int /*AWidthLimit*/) {
  TcxCustomLookupEditProperties* p = Properties();
  if (!p) return TSize{0, 0};
  int rows = p->DropDownRows();
  // The list asks for no more rows than it has: 8 drop-down rows and 3 records give 3. An empty
  // list still gets the height of one row.
  if (TcxCustomDataController* dc = DataController()) rows = std::min(rows, dc->GetRowCount());
  rows = std::max(rows, 1);
  return TSize{p->GetListColumnsWidth(), p->GetListHeightForRows(rows)};
}

void TcxCustomLookupEditLookupData::MoveFocus(int ADirection, bool ACircular) {
  TcxCustomDataController* dc = DataController();
  // With no records there is nowhere to go, and the current key is left as it is.
  if (!dc || dc->GetRecordCount() == 0) return;
  WithLookupLock([&](TcxCustomLookupEditProperties* p) {
    // Moves run over the whole list, not the rows left by the typed text; the popup's height is
    // adjusted to the rows that come back.
    ResetIncrementalFilter();
    UpdateDropDownHeight();
    p->BeginListLookup();
    {
      // The client lock ends with this block, before the new record becomes the key and the
      // selection is reported.
      auto done = Finally([p] { p->EndListLookup(); });
      const int rows = p->DropDownRows();
      switch (ADirection) {
        case tedFirst: dc->GotoFirst(); break;
        case tedLast: dc->GotoLast(); break;
        default:
          // Relative moves start from the current key's row, wherever the list's focus was. Going
          // to the first or last row needs no starting point.
          SyncListWithKey();
          if (ADirection == tedNext || ADirection == tedPageDown) {
            // Circular movement wraps from the last row to the first for a page move as well as
            // for a single step. Otherwise a page is DropDownRows records, so 8 rows move the
            // focus by 8.
            if (ACircular && dc->IsEOF()) dc->GotoFirst();
            else if (ADirection == tedNext) dc->GotoNext();
            else dc->MoveBy(rows);
          } else {
            if (ACircular && dc->IsBOF()) dc->GotoLast();
            else if (ADirection == tedPrior) dc->GotoPrev();
            else dc->MoveBy(-rows);
          }
      }
    }
    const int record = FocusedRecordIndex();
    // The key is taken from where the list ended up, not from the requested step, since a move
    // near an end may fall short.
    SetKeyFromRecord(record);
    if (record != -1) SetFocusedSelected(true);
    DoSelectItem();
  });
}

void TcxCustomLookupEditLookupData::InitializeList(TWinControl* AParent) {
  if (TWinControl* list = GetListControl()) list->SetParent(AParent);
}

bool TcxCustomLookupEditLookupData::IsListEmpty() {
  TcxCustomLookupEditProperties* p = Properties();
  TcxCustomDataController* dc = DataController();
  // A list that has records but no column to show counts as empty too.
  return !(p && p->GetListIndex() != -1 && dc && dc->GetRecordCount() > 0);
}

bool TcxCustomLookupEditLookupData::IsPointOverList(const TPoint& AScreenPoint) {
  TWinControl* list = GetListControl();
  TcxCustomLookupEditProperties* p = Properties();
  if (!list || !p) return false;
  // The point arrives in screen coordinates and is converted to those of the list. Being inside
  // the list is not enough: it must lie over a row.
  return p->IsPointOverListRow(list->ScreenToClient(AScreenPoint));
}

// Completes typed text from the list. On success the found record becomes focused, selected and
// the current key; on failure the key and both texts stay as they were and the selection is
// cleared.
bool TcxCustomLookupEditLookupData::IncrementalLocate(AnsiString& AText, AnsiString& ATail, bool /*ANext*/) {
  bool found = false;
  WithLookupLock([&](TcxCustomLookupEditProperties* p) {
    TcxCustomDataController* dc = DataController();
    const int listIndex = p->GetListIndex();
    if (!dc || listIndex == -1) return;
    // Rows are filtered just while the list is open; with a closed list, or with filtering off,
    // the same text leads to a plain search by its beginning.
    const int record = listVisible_ && p->GetIncrementalFiltering() ? LocateWithIncrementalFilter(listIndex, AText)
                                                                    : p->FindRowByText(listIndex, AText, true);
    if (record == -1) {
      SetFocusedSelected(false);
      return;
    }
    dc->ChangeFocusedRecordIndex(record);
    SetKeyFromRecord(record);
    const AnsiString full = dc->GetDisplayText(record, listIndex);
    // What was typed takes the list's letter case; the rest completes it.
    const size_t typed = std::min(AText.size(), full.size());
    // With "be" typed and "Berlin" found, typed is 2, so AText becomes "Be" and ATail "rlin".
    AText = full.substr(0, typed);
    ATail = full.substr(typed);
    SetFocusedSelected(true);
    found = true;
  });
  return found;
}

int TcxCustomLookupEditLookupData::LocateWithIncrementalFilter(int AListIndex, const AnsiString& AText) {
  TcxCustomDataController* dc = DataController();
  TcxCustomLookupEditProperties* p = Properties();
  int record;
  if (!AText.empty()) {
    // Read before the new filter replaces it, as it may have to be put back.
    const AnsiString previous = dc->GetIncrementalFilterText();
    record = dc->SetIncrementalFilter(AListIndex, AText);
    // Outside the free-text style the list never empties: the previous filter stays.
    if (dc->GetFilteredRecordCount() == 0 && p->DropDownListStyle() != lsEditList) {
      // If "be" leaves rows but "bex" leaves none, the list goes back to "be", and -1 tells
      // IncrementalLocate that the last text fits nothing.
      dc->SetIncrementalFilter(AListIndex, previous);
      record = -1;
    }
  } else {
    // Erasing all the text lifts the filter, so the search that follows sees the whole list.
    ResetIncrementalFilter();
    record = p->FindRowByText(AListIndex, AText, true);
  }
  // Both branches can change the number of rows, so the popup is fitted after either.
  UpdateDropDownHeight();
  return record;
}

void TcxCustomLookupEditLookupData::SetListBounds(const TRect& R) {
  TWinControl* list = GetListControl();
  if (!list) return;
  list->SetBounds(R.Left, R.Top, R.Width(), R.Height());
  // Size and window handle come first, because which rows are in view depends on them.
  list->HandleNeeded();
  if (TcxCustomLookupEditProperties* p = Properties()) p->MakeFocusedRowVisible();
}

void TcxCustomLookupEditLookupData::SelectFocusedItem() {
  // A click counts as a choice when it leaves the focused row as the sole selected one; otherwise
  // the key stays and nobody is notified.
  if (!IsFocusedRowSelected()) return;
  SetKeyFromRecord(FocusedRecordIndex());
  DoSelectItem();
}

void TcxCustomLookupEditLookupData::SetCurrentKeyValue(const Variant& AKey) {
  currentKey_ = AKey;
  SyncListWithKey();
}

void TcxCustomLookupEditLookupData::SyncWithEditText() {
  // The sync can move the list's focus, and the lock keeps that from being reported as a change of
  // the list's data.
  WithLookupLock([this](TcxCustomLookupEditProperties*) { UpdateFromEditText(); });
}

void TcxCustomLookupEditLookupData::DoCurrentKeyChanged() {
  if (onCurrentKeyChanged_) onCurrentKeyChanged_(this);
}

void TcxCustomLookupEditLookupData::DoSelectItem() {
  if (onSelectItem_) onSelectItem_(this);
}

// The key is the record's index itself, and FocusKeyRecord reads it back as such.
void TcxCustomLookupEditLookupData::SetKeyFromRecord(int ARecordIndex) { currentKey_ = Variant(ARecordIndex); }

void TcxCustomLookupEditLookupData::FocusKeyRecord() {
  TcxCustomDataController* dc = DataController();
  if (!dc) return;
  // A key that is no record index (Null, text, a record gone) focuses nothing rather
  // than raising as the list opens.
  int record = -1;
  if (!VarIsNull(currentKey_) && !VarIsEmpty(currentKey_)) {
    try {
      record = currentKey_.AsInteger();
    } catch (const Exception&) {
      record = -1;
    }
  }
  // With 5 records the keys 0 to 4 focus a record. For 5, or for the -1 set above, the focus is
  // cleared, so no row from an earlier key stays marked.
  if (record >= 0 && record < dc->GetRecordCount()) dc->ChangeFocusedRecordIndex(record);
  else dc->ChangeFocusedRowIndex(-1);
}

void TcxCustomLookupEditLookupData::ListClick(TObject* /*Sender*/) { SelectFocusedItem(); }

void TcxCustomLookupEditLookupData::ListCloseUp(TObject* /*Sender*/, bool AAccept) {
  if (TcxCustomLookupEdit* edit = Edit()) edit->CloseUp(AAccept);
}

bool TcxCustomLookupEditLookupData::IsFocusedRowSelected() {
  TcxCustomDataController* dc = DataController();
  // True for exactly one selected row that is also the focused one. After
  // SetFocusedSelected(false) has cleared the selection, SelectFocusedItem therefore does nothing.
  return dc && dc->GetSelectedCount() == 1 && dc->GetSelectedRowIndex(0) == dc->GetFocusedRowIndex();
}

// More than a test: a match also moves the list's focus and replaces the current key, which
// DisplayValueToEditValue reads right after. Without a match the key is kept and the selection is
// cleared.
bool TcxCustomLookupEditLookupData::LocateExactText(const AnsiString& AText) {
  TcxCustomLookupEditProperties* p = Properties();
  TcxCustomDataController* dc = DataController();
  if (!p || !dc || p->GetListIndex() == -1) return false;
  const int record = p->FindRowByText(p->GetListIndex(), AText, false);
  if (record == -1) {
    SetFocusedSelected(false);
    return false;
  }
  dc->ChangeFocusedRecordIndex(record);
  SetKeyFromRecord(record);
  SetFocusedSelected(true);
  return true;
}

void TcxCustomLookupEditLookupData::ResetIncrementalFilter() {
  if (TcxCustomDataController* dc = DataController()) dc->ResetIncrementalFilter();
}

void TcxCustomLookupEditLookupData::SyncListWithKey() {
  // The focus has to move first, or the row scrolled into view would be the old one.
  FocusKeyRecord();
  if (TcxCustomLookupEditProperties* p = Properties()) p->MakeFocusedRowVisible();
}

void TcxCustomLookupEditLookupData::UpdateFromEditText() {
  TcxCustomLookupEditProperties* p = Properties();
  TcxCustomLookupEdit* edit = Edit();
  if (!p || !edit) return;
  TcxCustomDataController* dc = DataController();
  const AnsiString text = edit->Text();
  if (listVisible_ && p->GetIncrementalFiltering() && dc) {
    // Typing changes the filter and with it the row count; the popup is fitted again when the call
    // reports a change.
    if (dc->ChangeIncrementalFilterText(text)) UpdateDropDownHeight();
  }
  bool found = false;
  const int listIndex = p->GetListIndex();
  if (dc && listIndex != -1) {
    const int focused = FocusedRecordIndex();
    // Two rows can show the same text, so the focused one is checked before any search.
    if (focused != -1) found = LookupTextsEqual(dc->GetDisplayText(focused, listIndex), text);
    // A closed list's text that the key already names (nothing, for a Null key or one the
    // list lacks) is the list's change shown, not a choice: the key stays, though another
    // row shows the same text.
    const bool named = !listVisible_ && LookupTextsEqual(p->GetDisplayTextByKey(CurrentKey()), text);
    // Say records 3 and 7 both read "Smith" and the key is 7. An open list focused on 7 has found
    // its row, and a closed one sees that the key names the text; neither searches, so the key
    // does not slip to 3. New text in a closed list is searched for.
    if ((!found || !listVisible_) && !named) {
      const int record = p->FindRowByText(listIndex, text, false);
      if (record != -1) {
        dc->ChangeFocusedRecordIndex(record);
        SetKeyFromRecord(record);
        found = true;
      }
    }
  }
  // Text that fits no row leaves the list without a selection, so SelectFocusedItem cannot take a
  // row the text does not name.
  SetFocusedSelected(found);
}

void TcxCustomLookupEditLookupData::UpdateDropDownHeight() {
  TcxCustomLookupEdit* edit = Edit();
  TcxCustomLookupEditProperties* p = Properties();
  TcxCustomDataController* dc = DataController();
  if (!listVisible_ || !edit || !p || !dc || !edit->PopupWindow() || !edit->PopupWindow()->HandleAllocated()) return;
  // Never less than one row and never more than DropDownRows: with a limit of 8, 20 rows give 8, 3
  // give 3 and 0 give 1.
  const int rows = std::max(std::min(dc->GetRowCount(), p->DropDownRows()), 1);
  const int height = p->GetListHeightForRows(rows);
  TWinControl* grid = p->GetLookupGrid();
  // The popup is laid out again just when the height differs, and a size the edit keeps for the
  // user is left alone.
  if (grid && grid->ClientHeight() != height && !edit->KeepsUserSize()) edit->InitializePopup();
}

// ---------------------------------------------------------------------------------
// TcxCustomLookupEdit

TcxCustomLookupEdit::TcxCustomLookupEdit(TComponent* AOwner) : TcxCustomComboBox(AOwner) {
  // Not SetWidth: its realignment would make the properties before a descendant's
  // constructor can name their class.
  TControl::UpdateBoundsRect(TRect(Left(), Top(), Left() + 145, Top() + Height()));
}

TClass TcxCustomLookupEdit::GetPropertiesClass() { return TcxCustomLookupEditProperties::StaticClass(); }

void TcxCustomLookupEdit::BeginUserAction() {
  // Locked before the base begins and unlocked after it ends, so the whole action is covered. The
  // two methods must be called in pairs.
  ActiveProperties()->LockLookup();
  TcxCustomComboBox::BeginUserAction();
}

void TcxCustomLookupEdit::EndUserAction() {
  TcxCustomComboBox::EndUserAction();
  ActiveProperties()->UnlockLookup();
}

void TcxCustomLookupEdit::DropDown() {
  TcxCustomComboBox::DropDown();
  // Once the base has dropped the list, the stored value becomes the current key again, so the
  // list focuses the row of the value and not that of an earlier search.
  if (TcxCustomLookupEditLookupData* data = GetLookupEditLookupData()) data->SetCurrentKeyValue(EditValue());
}

// Has to run while ActiveProperties still gives the old properties; afterwards their list control
// would keep its parent.
void TcxCustomLookupEdit::BeforeRepositoryItemChange() { ActiveProperties()->ReleaseListControl(); }

void TcxCustomLookupEdit::UpdateInnerEditState(TObject* AProperties) {
  // Text the user is in the middle of changing is kept; in other cases the display is rebuilt from
  // the value, as the key may now have another text.
  if (!(Focused() && ModifiedAfterEnter())) ResetDisplayFromEditValue();
  TcxCustomComboBox::UpdateInnerEditState(AProperties);
}

void TcxCustomLookupEdit::ResetDisplayFromEditValue() {
  TcxCustomLookupEditLookupData* data = GetLookupEditLookupData();
  // The text shown is the key's, and the lookup data holds that key before the text
  // changes: the closed list's sync on the change then finds the text named, not the first
  // row of a like text, which the editor then stored.
  if (data && !HasPopupWindow()) data->StoreCurrentKey(EditValue());
  TcxCustomComboBox::ResetDisplayFromEditValue();
  if (!data) return;
  // With a popup window the key is set after the base call, and the list's focus moves to its row
  // as well.
  if (HasPopupWindow()) data->SetCurrentKeyValue(EditValue());
  // When the key field is the list field, the value is its own text and no lookup by key is
  // needed.
  if (ActiveProperties()->IsKeyListField()) return;
  // A focused editor shown its key's text is no more modified than it was: marked so, it
  // no longer followed its list (UpdateInnerEditState keeps a modified focused editor).
  const bool focused = Focused();
  if (focused) PushModifiedState();
  auto restore = Finally([this, focused] {
    if (focused) PopModifiedState();
  });
  // Set inside the saved modified state, which the guard restores on leaving, even if setting the
  // text throws.
  SetInternalText(data->GetKeyDisplayText(EditValue()));
}

void TcxCustomLookupEdit::DisplayValueToEditValue(const Variant& ADisplayValue, Variant& AEditValue,
                                                  AnsiString& AErrorText) {
  TcxCustomLookupEditProperties* p = ActiveProperties();
  TcxCustomLookupEditLookupData* data = GetLookupEditLookupData();
  // Without a separate key, or without lookup data to search, the text itself becomes the value.
  if (p->IsKeyListField() || !data) {
    AEditValue = ADisplayValue;
    return;
  }
  (void)AErrorText;
  // Three sources are tried in turn. With key 7 showing "Smith", the text "Smith" keeps 7;
  // "Jones", found at record 2, gives 2; a text that no row shows gives the null key.
  const Variant key = data->GetCurrentKeyValue();
  // The current key keeps its row even when another row shows the same text.
  if (data->GetKeyDisplayText(key) == VarToStr(ADisplayValue)) AEditValue = key;
  else if (data->LocateExactText(VarToStr(ADisplayValue))) AEditValue = data->GetCurrentKeyValue();
  else AEditValue = p->GetNullKey();
}
