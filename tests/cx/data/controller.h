// A data controller with items of its own and a log of what it tells its view, for the
// data layer's tests.
#pragma once

#include "cx/data/cxData.h"

#include <string>
#include <vector>

namespace cxtest {

// Gives the tests a concrete data controller whose notices to its view can be read back as text.
// Columns are added first, then Load fills the records; the handlers that Watch assigns turn each
// notice into a line of the log, in the order it comes, and TakeLog hands the lines over. Rows
// reads the shown rows back as strings, so a test can compare what is displayed with what was
// announced. The class at the end forwards to hooks of the base controller for tests that check
// them directly.
class TItem : public TObject {
  BRI_CLASS(TItem, TObject)
 public:
  explicit TItem(const char* AName = "") : Name(AName) {}
  AnsiString Name;
};

class TController : public TcxDataController {
  BRI_CLASS(TController, TcxDataController)
 public:
  explicit TController(TComponent* AOwner = nullptr) : TcxDataController(AOwner) {}
  ~TController() override {
    // RemoveItem takes an item out of the controller but not out of this vector, so removed items
    // are freed here too.
    for (TItem* i : items) i->Free();
  }
  // A controller made with Create alone logs nothing until Watch is called.
  static TController* New() {
    TController* c = Create<TController>(nullptr);
    c->Watch();
    return c;
  }

  // A bad index throws std::out_of_range; a negative one turns into a huge size_t, which at()
  // rejects as well.
  TObject* GetItem(int AIndex) override { return items.at(static_cast<size_t>(AIndex)); }

  int AddColumn(const char* AName, TcxValueTypeClass AType) {
    TItem* item = new TItem(AName);
    items.push_back(item);
    AddItem(item);
    // The place in the vector serves as the item index, which holds only while no item was
    // removed: after four columns and one RemoveItem the vector still has 4 entries, the
    // controller 3 items.
    int index = static_cast<int>(items.size()) - 1;
    ChangeValueTypeClass(index, AType);
    return index;
  }

  // Rows as "v1|v2|..." of the record each row shows, a group row as "[level:text]".
  std::vector<std::string> Rows(int AItem) {
    std::vector<std::string> r;
    for (int row = 0; row < GetRowCount(); ++row) {
      TcxRowInfo info = GetRowInfo(row);
      int levels = DataControllerInfo()->Groups()->FieldCount();
      // A record row's level equals the number of grouping fields. With two of them, levels 0 and
      // 1 are groups and 2 is a record; with none, every row is a record.
      if (info.Level < levels) {
        int item = Groups()->GetGroupingItemIndex(info.Level);
        // AItem plays no part for a group row: the text is the grouping item's, and an open group
        // ends in a plus, as in [0:北京+].
        r.push_back("[" + std::to_string(info.Level) + ":" + GetDisplayText(info.RecordIndex, item) +
                    (info.Expanded ? "+" : "") + "]");
      } else {
        r.push_back(GetDisplayText(info.RecordIndex, AItem));
      }
    }
    return r;
  }

  void Load(const std::vector<std::vector<Variant>>& ARows) {
    BeginUpdate();
    // New rows go after the records already there: with 6 present, two more fill records 6 and 7.
    // The update around the loop holds the notices back until the values are in.
    int first = GetRecordCount();
    SetRecordCount(first + static_cast<int>(ARows.size()));
    for (size_t r = 0; r < ARows.size(); ++r)
      for (size_t i = 0; i < ARows[r].size(); ++i)
        SetValue(first + static_cast<int>(r), static_cast<int>(i), ARows[r][i]);
    EndUpdate();
  }

  // What the view was told, in order.
  std::vector<std::string> log;
  std::vector<std::string> TakeLog() {
    std::vector<std::string> r;
    r.swap(log);
    return r;
  }

  // Assigning replaces an event's handler, so a second call does not log twice, but it also
  // overwrites a handler the test set on one of these events before.
  void Watch() {
    OnUpdateControl = [this](TcxUpdateControlInfo* info) { log.push_back(Describe(info)); };
    OnDataChanged = [this](TObject*) { log.push_back("OnDataChanged"); };
    OnRecordChanged = [this](TcxCustomDataController*, int r, int i) {
      log.push_back("OnRecordChanged " + std::to_string(r) + " " + std::to_string(i));
    };
    OnSortingChanged = [this](TObject*) { log.push_back("OnSortingChanged"); };
    OnGroupingChanged = [this](TObject*) { log.push_back("OnGroupingChanged"); };
    auto note = [this](const char* what) {
      // The text is kept as a bare pointer, so pass only literals or strings that outlive the
      // handler.
      return TcxDataControllerNotifyEvent([this, what](TcxCustomDataController*) { log.push_back(what); });
    };
    OnBeforePost = note("BeforePost");
    OnAfterPost = note("AfterPost");
    OnBeforeCancel = note("BeforeCancel");
    OnAfterCancel = note("AfterCancel");
    OnBeforeInsert = note("BeforeInsert");
    OnAfterInsert = note("AfterInsert");
    OnAfterDelete = note("AfterDelete");
    OnBeforeDelete = [this](TcxCustomDataController*, int r) { log.push_back("BeforeDelete " + std::to_string(r)); };
    OnNewRecord = [this](TcxCustomDataController*, int r) { log.push_back("NewRecord " + std::to_string(r)); };
  }

  // Numbers come in the order of the fields: "Data 0 3 4" is kind 0, item 3, record 4. It is
  // static so that other controllers can log in the same form.
  static std::string Describe(TcxUpdateControlInfo* info) {
    auto n = [](int v) { return std::to_string(v); };
    if (auto* d = dynamic_cast<TcxDataChangedInfo*>(info))
      return "Data " + n(d->Kind) + " " + n(d->ItemIndex) + " " + n(d->RecordIndex);
    if (auto* f = dynamic_cast<TcxFocusedRowChangedInfo*>(info))
      return "FocusedRow " + n(f->PrevFocusedRowIndex) + "->" + n(f->FocusedRowIndex);
    if (auto* f = dynamic_cast<TcxFocusedRecordChangedInfo*>(info))
      return "FocusedRecord " + n(f->PrevFocusedRecordIndex) + "->" + n(f->FocusedRecordIndex);
    if (auto* s = dynamic_cast<TcxSelectionChangedInfo*>(info)) {
      std::string r = "Selection";
      // With no rows reported the line is just "Selection".
      for (int i = 0; i < s->GetCount(); ++i) r += " " + n(s->GetRowIndex(i));
      return r;
    }
    if (auto* u = dynamic_cast<TcxUpdateRecordInfo*>(info)) return "UpdateRecord " + n(u->RecordIndex);
    if (dynamic_cast<TcxLayoutChangedInfo*>(info)) return "Layout";
    if (dynamic_cast<TcxSearchChangedInfo*>(info)) return "Search";
    if (dynamic_cast<TcxBookmarkChangedInfo*>(info)) return "Bookmark";
    return "?";
  }

  std::vector<TItem*> items;
};

}  // namespace cxtest

// The hooks of the controller that the tests look at directly; the controller names this
// class its friend. Takes a plain or an owning pointer.
class TcxCustomDataControllerTestAccess {
 public:
  // The result's shape follows the number of key fields: Null for none, the plain value for one,
  // an array starting at 0 for several.
  template <class P>
  static Variant GetKeyValues(const P& c, int ARecordIndex, const std::vector<TcxCustomDataField*>& AKeyFields) {
    return Of(c)->GetKeyValues(ARecordIndex, AKeyFields);
  }
  template <class P>
  static int NewItemRecordIndex(const P& c) {
    return Of(c)->NewItemRecordIndex();
  }
  template <class P>
  static bool IsProviderMode(const P& c) {
    return Of(c)->IsProviderMode();
  }
  template <class P>
  static TcxCustomDataField* RecordHandleField(const P& c) {
    return Of(c)->RecordHandleField();
  }
  template <class P>
  static TcxCustomDataField* CreateInternalField(const P& c) {
    return Of(c)->CreateInternalField();
  }
  template <class P>
  static int GetDetailRole(const P& c) {
    return Of(c)->GetDetailRole();
  }
  template <class P>
  static bool IsKeyNavigation(const P& c) {
    return Of(c)->IsKeyNavigation();
  }
  template <class P>
  static bool IsRecordCopyForced(const P& c) {
    return Of(c)->IsRecordCopyForced();
  }
  template <class P>
  static TcxDataFilterList* FilterList(const P& c) {
    return Of(c)->FilterList();
  }
  template <class P>
  static bool FocusSelectedRow(const P& c, int ASelectionIndex) {
    return Of(c)->FocusSelectedRow(ASelectionIndex);
  }
  // A data-set controller's.
  template <class P>
  static auto GetDetailFilterAdapter(const P& c) {
    // Called on the pointer as given, not through Of, so it compiles only for controllers that
    // have this member.
    return c->GetDetailFilterAdapter();
  }

 private:
  template <class P>
  static TcxCustomDataController* Of(const P& c) {
    return &*c;
  }
};

namespace cxtest {
using Hooks = TcxCustomDataControllerTestAccess;
}  // namespace cxtest
