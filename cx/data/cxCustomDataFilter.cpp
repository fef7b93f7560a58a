// The data controller's filter criteria and value lists.
#include "cx/data/cxCustomData.h"

#include "cx/data/cxDataUtils.h"

#include "platform/core/formres.h"

#include <algorithm>

// Turns a data controller's filter conditions into something the controller can evaluate and
// re-run. Conditions are stored against data fields, while callers may pass a view's item, which
// is translated to its field first. A change to the criteria reaches DoChanged, which decides
// whether the controller has to filter again; criteria held in the controller's filter list stop
// there. The value list reads the records through the same controller to build the entries for one
// item. Criteria and filter list refer to each other, so a criteria leaves the list as it is
// destroyed.
const TcxResourceString cxSFilterStringAll = {"cxSFilterStringAll", "(全部显示)"};
const TcxResourceString cxSFilterStringCustom = {"cxSFilterStringCustom", "(定制过滤...)"};
const TcxResourceString cxSFilterStringBlanks = {"cxSFilterStringBlanks", "(为空)"};
const TcxResourceString cxSFilterStringNonBlanks = {"cxSFilterStringNonBlanks", "(不为空)"};

// ---------------------------------------------------------------------------------
// Conditions

TcxCustomDataField* TcxDataFilterCriteriaItem::Field() const { return dynamic_cast<TcxCustomDataField*>(ItemLink()); }

// Gives nullptr when the owning criteria is not a data filter; the getters below turn that into
// Null, or an empty string.
TcxCustomDataController* TcxDataFilterCriteriaItem::DataController() {
  auto* c = dynamic_cast<TcxDataFilterCriteria*>(GetCriteria());
  return c ? c->DataController() : nullptr;
}

Variant TcxDataFilterCriteriaItem::GetDataValue(int ARecordIndex) {
  TcxCustomDataField* f = Field();
  TcxCustomDataController* c = DataController();
  return f && c ? c->GetFilterDataValue(ARecordIndex, f) : Null();
}

AnsiString TcxDataFilterCriteriaItem::GetFieldCaption() {
  TcxCustomDataField* f = Field();
  TcxCustomDataController* c = DataController();
  return f && f->Item() && c ? c->GetFilterItemCaption(f->Item()) : AnsiString();
}

// Differs from GetFieldCaption only in asking the controller through DoGetFilterItemCaption.
AnsiString TcxDataFilterCriteriaItem::GetFieldName() {
  TcxCustomDataField* f = Field();
  TcxCustomDataController* c = DataController();
  return f && f->Item() && c ? c->DoGetFilterItemCaption(f->Item()) : AnsiString();
}

// ItemLink() holds the field, but this returns the field's item, so the two must not be compared
// with each other.
TObject* TcxDataFilterCriteriaItem::GetItemLink() {
  TcxCustomDataField* f = Field();
  return f ? f->Item() : nullptr;
}

// ---------------------------------------------------------------------------------
// Criteria

void TcxDataFilterCriteria::BeforeDestruction() {
  // Must be set first: once removed from the list, this criteria would pass DoChanged's IndexOf
  // test, and the SetActive(false) below could re-filter the controller on behalf of a dying
  // object.
  destroyingCriteria_ = true;
  if (TcxDataFilterList* list = dataController_->FilterList()) list->Remove(this);
  SetActive(false);
  TcxFilterCriteria::BeforeDestruction();
}

void TcxDataFilterCriteria::Assign(TPersistent* Source) {
  auto* src = dynamic_cast<TcxDataFilterCriteria*>(Source);
  if (!src) {
    TcxFilterCriteria::Assign(Source);
    return;
  }
  // Conditions and the Active switch are copied inside one update, so they count as one change
  // rather than two.
  cxRunInUpdate(this, [&] {
    TcxFilterCriteria::Assign(src);
    SetActive(src->Active());
  });
}

void TcxDataFilterCriteria::DefineProperties(TFiler* Filer) {
  TcxFilterCriteria::DefineProperties(Filer);
  Filer->DefineBinaryProperty(
      "Criteria", [this](TStream* s) { ReadCriteria(s); }, [this](TStream* s) { WriteCriteria(s); }, HasCriteria());
}

// GetValueListClass is virtual and typed on the base list, so a descendant may supply another
// kind. Such a list is freed and replaced by a plain TcxDataFilterValueList, which keeps the
// return type valid.
TcxDataFilterValueList* TcxDataFilterCriteria::CreateValueList() {
  TcxFilterValueList* list = GetValueListClass()(this);
  auto* r = dynamic_cast<TcxDataFilterValueList*>(list);
  if (!r) {
    list->Free();
    r = new TcxDataFilterValueList(this);
  }
  return r;
}

// Active alone is not enough: an empty criteria or a controller in grid mode counts as not
// filtering.
bool TcxDataFilterCriteria::IsFilteringActive() { return active_ && !IsEmpty() && !dataController_->IsGridMode(); }

int TcxDataFilterCriteria::GetIDByItemLink(TObject* AItemLink) { return dataController_->GetItemID(AItemLink); }

TObject* TcxDataFilterCriteria::GetItemLinkByID(int AID) { return dataController_->FindItemByID(AID); }

TcxFilterValueListClass TcxDataFilterCriteria::GetValueListClass() { return &TcxDataFilterValueList::Create; }

// Each early return also skips the inherited DoChanged, not just the re-filtering.
void TcxDataFilterCriteria::DoChanged() {
  TcxCustomDataController* c = dataController_;
  if (destroyingCriteria_ || Destroying() || !c->FilterList()) return;
  if (c->FilterList()->IndexOf(this) >= 0) return;  // extra criteria never re-filter
  if (c->IsDestroying() || c->IsLoading()) return;
  // A pending edit is posted before the filter changes which records are shown, unless the
  // provider is active.
  if (!c->Provider()->IsActive()) c->PostEditing();
  c->FilterChanged();
  TcxFilterCriteria::DoChanged();
}

void TcxDataFilterCriteria::AssignEvents(TPersistent* Source) {
  TcxFilterCriteria::AssignEvents(Source);
  if (auto* c = dynamic_cast<TcxDataFilterCriteria*>(Source)) OnGetValueList = c->OnGetValueList;
}

// Null and data fields pass through unchanged; anything else is looked up as a view's item.
TObject* TcxDataFilterCriteria::FieldOfLink(TObject* AItemLink) {
  if (!AItemLink || Is<TcxCustomDataField>(AItemLink)) return AItemLink;
  return dataController_->Fields()->FindByItem(AItemLink);
}

TcxFilterCriteriaItem* TcxDataFilterCriteria::AddItemTo(TcxFilterCriteriaItemList* AParent, TObject* AItemLink,
                                                        FilterOperatorKind AOperatorKind, const Variant& AValue,
                                                        const AnsiString& ADisplayValue) {
  return TcxFilterCriteria::AddItemTo(AParent, FieldOfLink(AItemLink), AOperatorKind, AValue, ADisplayValue);
}

// Uses the same translation as AddItemTo, so a search by item looks for the field that was stored.
TcxFilterCriteriaItem* TcxDataFilterCriteria::FindItemByItemLink(TObject* AItemLink) {
  return TcxFilterCriteria::FindItemByItemLink(FieldOfLink(AItemLink));
}

void TcxDataFilterCriteria::RemoveField(TcxCustomDataField* AField) { RemoveItemByItemLink(AField); }

// Setting the current value again does nothing, which avoids a needless re-filter.
void TcxDataFilterCriteria::SetActive(bool Value) {
  if (active_ == Value) return;
  active_ = Value;
  Changed();
}

void TcxDataFilterCriteria::Publish(TPublisher<TcxDataFilterCriteria>& p) {
  // The default matches the initial false of active_.
  p.Prop("Active", &TcxDataFilterCriteria::Active, &TcxDataFilterCriteria::SetActive).Default(0);
  p.Event("OnGetValueList", &TcxDataFilterCriteria::OnGetValueList);
}

// ---------------------------------------------------------------------------------
// Value list

TcxDataFilterValueList::TcxDataFilterValueList(TcxFilterCriteria* ACriteria)
    : TcxFilterValueList(As<TcxDataFilterCriteria>(ACriteria)) {}

void TcxDataFilterValueList::Load(int AItemIndex) {
  auto* criteria = static_cast<TcxDataFilterCriteria*>(Criteria());
  TcxCustomDataController* c = criteria->DataController();
  // The index is checked before Clear, so a rejected one leaves the present entries in place.
  c->CheckItemRange(AItemIndex);
  Clear();
  SetSortByDisplayText(c->NeedsTextCompare(AItemIndex));
  AddValue(fviAll, Null(), cxGetResourceString(cxSFilterStringAll));
  AddValue(fviCustom, Null(), cxGetResourceString(cxSFilterStringCustom));
  bool blanks = true;
  // Grid mode reads no records, so nulls can't be ruled out: both blank entries are offered and no
  // values.
  if (!c->IsGridMode()) {
    blanks = false;
    TcxCustomDataField* field = c->FieldOfItemIndex(AItemIndex);
    for (int r = 0; r < c->GetRecordCount(); ++r) {
      Variant v = c->GetFilterDataValue(r, field);
      // One null is enough to offer the blank entries. Repeated values are handed on as they come;
      // nothing in this loop drops duplicates.
      if (criteria->IsNullValue(v)) blanks = true;
      else AddValue(fviValue, v, c->GetFilterDisplayText(r, AItemIndex));
    }
  }
  if (blanks) {
    AddValue(fviBlanks, Null(), cxGetResourceString(cxSFilterStringBlanks));
    AddValue(fviNonBlanks, Null(), cxGetResourceString(cxSFilterStringNonBlanks));
  }
  // Called last, so the handler gets the complete list and can change it.
  if (criteria->OnGetValueList) criteria->OnGetValueList(criteria, AItemIndex, this);
}

// ---------------------------------------------------------------------------------
// Filter list

void TcxDataFilterList::Remove(TcxDataFilterCriteria* ACriteria) {
  // Takes the pointer out without freeing it; a criteria that is not listed changes nothing.
  items_.erase(std::remove(items_.begin(), items_.end(), ACriteria), items_.end());
}

int TcxDataFilterList::IndexOf(const TcxDataFilterCriteria* ACriteria) const {
  auto it = std::find(items_.begin(), items_.end(), ACriteria);
  return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

void TcxDataFilterList::Clear() {
  while (!items_.empty()) {
    TcxDataFilterCriteria* c = items_.back();
    // The entry is popped before Free because BeforeDestruction calls Remove on the filter list,
    // which must not find it again while this loop runs.
    items_.pop_back();
    c->Free();
  }
}

void TcxDataFilterList::RemoveField(TcxCustomDataField* AField) {
  for (TcxDataFilterCriteria* c : items_) c->RemoveField(AField);
}
