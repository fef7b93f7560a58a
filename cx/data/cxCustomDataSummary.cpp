// Summaries: items, their collections, summary groups and the calculation.
#include "cx/data/cxCustomData.h"
#include "platform/core/owned.h"

#include "cx/data/cxDataUtils.h"
#include "cx/data/cxVariants.h"

namespace {

// Patterns of the default formats, [footer][kind - 1]; a currency pattern's "%s" takes the
// currency display format.
const char* const kCurrencyFormats[2][5] = {
    {"SUM=%s;SUM=-%s", "MIN=%s;MIN=-%s", "MAX=%s;MAX=-%s", "COUNT=0", "AVG=%s;AVG=-%s"},
    {"%s;-%s", "MIN=%s;MIN=-%s", "MAX=%s;MAX=-%s", "0", "AVG=%s;AVG=-%s"}};
// These are prefixes rather than number patterns: FormatValue appends the date text to them. The
// count entries are number patterns, because a count is formatted as a number even on a date
// field.
const char* const kDateFormats[2][5] = {{"SUM=", "MIN=", "MAX=", "COUNT=0", "AVG="}, {"", "MIN=", "MAX=", "0", "AVG="}};
// The part after the semicolon formats negative numbers and has to repeat the prefix, or a
// negative sum would lose its "SUM=".
const char* const kOtherFormats[2][5] = {
    {"SUM=0.00;SUM=-0.00", "MIN=0.00;MIN=-0.00", "MAX=0.00;MAX=-0.00", "COUNT=0", "AVG=0.00;AVG=-0.00"},
    {"0.00;-0.00", "MIN=0.00;MIN=-0.00", "MAX=0.00;MAX=-0.00", "0", "AVG=0.00;AVG=-0.00"}};

// The search goes on after the inserted text, so a replacement that contains AWhat is not replaced
// again. AWhat must not be empty, as it would then be found at every position.
AnsiString ReplaceAll(AnsiString AText, const AnsiString& AWhat, const AnsiString& AWith) {
  for (size_t p = AText.find(AWhat); p != AnsiString::npos; p = AText.find(AWhat, p + AWith.size()))
    AText.replace(p, AWhat.size(), AWith);
  return AText;
}

// AIndex counts from 0 whatever the array's low bound is: with bounds 1 to 3, index 0 reads
// element 1 and index 3 gives Null. A value that is no one-dimensional array, such as the Null of
// an empty calculation, gives Null too.
Variant ValueAt(const Variant& AValues, int AIndex) {
  if (!VarIsArray(AValues) || VarArrayDimCount(AValues) != 1) return Null();
  int i = VarArrayLowBound(AValues, 1) + AIndex;
  return AIndex >= 0 && i <= VarArrayHighBound(AValues, 1) ? AValues[i] : Null();
}

// Inside the collection's update, when there is one.
template <class F>
void InUpdateOf(TCollection* ACollection, F AProc) {
  if (ACollection) cxRunInUpdate(ACollection, AProc);
  else AProc();
}

// The first item of the collection on the field, -1 for none.
int IndexOfItemField(const TCollection* ACollection, const TcxCustomDataField* AField) {
  // The cast is unchecked, so the collection must hold summary items or links. A null field finds
  // the first item that has no field.
  for (int i = 0; i < ACollection->Count(); ++i)
    if (static_cast<TcxCustomDataSummaryItem*>(ACollection->Items(i))->Field() == AField) return i;
  return -1;
}

// Summary items know their summary directly, links reach it through their group. No collection, or
// links without a group, give null, and callers must allow for that.
TcxDataSummary* SummaryOfCollection(TCollection* ACollection) {
  if (auto* items = dynamic_cast<TcxDataSummaryItems*>(ACollection)) return items->Summary();
  if (auto* links = dynamic_cast<TcxDataSummaryGroupItemLinks*>(ACollection))
    return links->SummaryGroup() ? links->SummaryGroup()->Summary() : nullptr;
  return nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------
// Items

TObject* TcxCustomDataSummaryItem::ItemLink() const { return field_ ? field_->Item() : nullptr; }

void TcxCustomDataSummaryItem::SetItemLink(TObject* Value) {
  if (ItemLink() == Value) return;
  TcxCustomDataController* c = GetDataController();
  // The field is looked up among the fields of this item's own controller. A null value, or an
  // item without a controller, clears the link.
  TcxCustomDataField* field = Value && c ? c->Fields()->FindByItem(Value) : nullptr;
  InUpdateOf(Collection(), [&] {
    // Called while field_ still has its old value. A group link uses this call to clear other
    // links on the same field; after the assignment it would clear the new link as well.
    ItemLinkChanging(field);
    field_ = field;
    Changed(true);
  });
}

void TcxCustomDataSummaryItem::Assign(TPersistent* Source) {
  auto* src = dynamic_cast<TcxCustomDataSummaryItem*>(Source);
  if (!src) {
    TCollectionItem::Assign(Source);
    return;
  }
  TcxCustomDataController* c = GetDataController();
  // The source may belong to another controller, so its item is not taken over but matched to the
  // same item of this one. Without a controller the link is cleared.
  SetItemLink(c ? c->FindSameItem(src->ItemLink()) : nullptr);
}

void TcxDataSummaryItem::BeforeDestruction() {
  if (TcxCustomDataController* c = GetDataController())
    if (c->GetGroupSortingSummaryItem() == this) c->SetGroupSummarySorting(nullptr, soNone);
  TcxCustomDataSummaryItem::BeforeDestruction();
}

void TcxDataSummaryItem::Assign(TPersistent* Source) {
  auto* src = dynamic_cast<TcxDataSummaryItem*>(Source);
  if (!src) {
    TcxCustomDataSummaryItem::Assign(Source);
    return;
  }
  // One update spans all the setters, so the collection is not updated separately for link,
  // format, kind and position.
  InUpdateOf(Collection(), [&] {
    TcxCustomDataSummaryItem::Assign(src);
    SetFormat(src->Format());
    SetKind(src->Kind());
    SetPosition(src->Position());
    OnGetText = src->OnGetText;
  });
}

// A count in group position needs no field because it counts records. Every other item without a
// field is passed over by CalcValue and EndCalcValue.
bool TcxDataSummaryItem::CanSummarize() { return GetField() || (kind_ == skCount && Position() == spGroup); }

bool TcxDataSummaryItem::IsPositionStored() {
  TcxDataSummaryItems* items = SummaryItems();
  return items ? items->IsItemPositionStored(this) : position_ != spGroup;
}

TcxCustomDataController* TcxDataSummaryItem::GetDataController() {
  TcxDataSummary* s = SummaryOfCollection(Collection());
  return s ? s->DataController() : nullptr;
}

TcxDataSummaryItems* TcxDataSummaryItem::SummaryItems() const {
  return dynamic_cast<TcxDataSummaryItems*>(Collection());
}

// The collection has the last word on the position; position_ is used directly only for an item
// outside a summary collection.
TcxSummaryPosition TcxDataSummaryItem::Position() {
  TcxDataSummaryItems* items = SummaryItems();
  return items ? items->GetItemPosition(this) : position_;
}

void TcxDataSummaryItem::SetPosition(TcxSummaryPosition Value) {
  // Compared with the effective position, not with position_, so setting the position the
  // collection already reports changes nothing.
  if (Position() == Value) return;
  position_ = Value;
  Changed(false);
}

void TcxDataSummaryItem::SetFormat(const AnsiString& Value) {
  if (format_ == Value) return;
  format_ = Value;
  Changed(false);
}

void TcxDataSummaryItem::SetKind(TcxSummaryKind Value) {
  if (kind_ == Value) return;
  kind_ = Value;
  // The kind decides the computed value and not just its text, so true is passed here where the
  // format setter passes false.
  Changed(true);
}

AnsiString TcxDataSummaryItem::FormatValue(const Variant& AValue, bool AIsFooter) {
  AnsiString text;
  if (AValue.IsNull() || AValue.IsEmpty()) {
    text.clear();
  } else if (kind_ == skNone) {
    try {
      text = VarToStr(AValue);
    } catch (const EVariantError&) {}
  } else {
    AnsiString format = format_;
    // An item's own format wins. Otherwise the collection chooses one by the field's value type,
    // the kind and whether the text is for the footer.
    if (format.empty()) {
      TcxDataSummaryItems* items = SummaryItems();
      TcxCustomDataField* field = GetField();
      const TcxValueType* type = field ? field->GetValueTypeClass() : nullptr;
      if (items) format = items->GetDefaultFormat(type, kind_, AIsFooter);
    }
    try {
      // For a date value the format is only a prefix. With "MAX=" a whole day shows the date, a
      // value of 0.5 only the time, and 2.5 both date and time. A count goes through FormatFloat
      // in any case.
      if (!IsDateVariant(AValue) || kind_ == skCount) {
        text = FormatFloat(format, AValue.AsDouble());
      } else {
        TDateTime d = VarToDateTime(AValue);
        if (Frac(d) != 0) text = format + (Int(d) != 0 ? DateTimeToStr(d) : TimeToStr(d));
        else text = format + DateToStr(d);
      }
    } catch (const EVariantError&) {
      // A value that cannot be formatted is shown as its plain text, or as nothing when that fails
      // too, so one bad value does not break the display.
      text = VarToStrDef(AValue, "");
    } catch (const EConvertError&) {
      text = VarToStrDef(AValue, "");
    }
  }
  // The handler comes last and gets the text by reference, so it can replace the result, including
  // the empty text of a Null value.
  if (OnGetText) OnGetText(this, AValue, AIsFooter, text);
  return text;
}

void TcxDataSummaryItem::Publish(TPublisher<TcxDataSummaryItem>& p) {
  p.Prop("Format", &TcxDataSummaryItem::Format, &TcxDataSummaryItem::SetFormat);
  p.Prop("Kind", &TcxDataSummaryItem::Kind, &TcxDataSummaryItem::SetKind).Default(skNone);
  p.Prop("Position", &TcxDataSummaryItem::Position, &TcxDataSummaryItem::SetPosition).Stored([](TObject* o) {
    return static_cast<TcxDataSummaryItem*>(o)->IsPositionStored();
  });
  p.Event("OnGetText", &TcxDataSummaryItem::OnGetText);
}

// ---------------------------------------------------------------------------------
// Collections

void TcxDataSummaryItems::Assign(TPersistent* Source) {
  cxRunInUpdate(this, [&] {
    TCollection::Assign(Source);
    AssignEvents(Source);
  });
}

TPersistent* TcxDataSummaryItems::GetOwner() { return summary_; }

TcxDataSummaryItem* TcxDataSummaryItems::FindItem(int AItemIndex, TcxSummaryPosition APosition) {
  TcxCustomDataController* c = summary_->DataController();
  c->CheckItemRange(AItemIndex);
  TcxCustomDataField* field = c->FieldOfItemIndex(AItemIndex);
  // Both the field and the effective position must match, as one field can have a footer item and
  // a group item.
  for (int i = 0; i < Count(); ++i)
    if (GetItem(i)->Field() == field && GetItem(i)->Position() == APosition) return GetItem(i);
  return nullptr;
}

// A matters only with soNullIgnore and B only with soSelectedRecords; with neither option the
// result is true.
bool TcxDataSummaryItems::MatchesOptions(TcxSummaryOptions AOptions, bool A, bool B) {
  bool nullIgnored = AOptions.Contains(soNullIgnore) && A;
  if (AOptions.Contains(soSelectedRecords)) return !B && !nullIgnored;
  return !nullIgnored;
}

void TcxDataSummaryItems::AssignEvents(TPersistent* Source) {
  if (auto* s = dynamic_cast<TcxDataSummaryItems*>(Source)) OnSummary = s->OnSummary;
}

AnsiString TcxDataSummaryItems::GetDefaultFormat(const TcxValueType* AValueType, TcxSummaryKind AKind, bool AIsFooter) {
  // This check also protects the table lookup below, where kind - 1 is the column. The columns
  // follow the order sum, minimum, maximum, count, average, so the enumeration must keep that
  // order.
  if (AKind <= skNone || AKind > skAverage) return AnsiString();
  // Without a value type the general number patterns are used.
  TVarType t = AValueType ? AValueType->VariantTypeCode() : varVariant;
  int footer = AIsFooter ? 1 : 0, kind = AKind - 1;
  if (t == varCurrency) return ReplaceAll(kCurrencyFormats[footer][kind], "%s", BuildCurrencyDisplayFormat());
  if (IsDateVarType(t)) return kDateFormats[footer][kind];
  return kOtherFormats[footer][kind];
}

int TcxDataSummaryItems::IndexOfField(TcxCustomDataField* AField) const { return IndexOfItemField(this, AField); }

TcxDataSummaryItem* TcxDataSummaryItems::ItemOfField(TcxCustomDataField* AField) const {
  int i = IndexOfField(AField);
  return i >= 0 ? GetItem(i) : nullptr;
}

// Null means that the whole collection changed and is passed on as Changed(false), which also
// counts in itemChanges_ and so stops a running calculation. An update for a single item is passed
// on as an item-only change.
void TcxDataSummaryItems::Update(TCollectionItem* Item) { summary_->Changed(Item != nullptr); }

// The items of a summary group belong to that group; the default group items have no owner_ and
// belong to the summary itself.
TPersistent* TcxDataGroupSummaryItems::GetOwner() {
  if (owner_) return owner_;
  return Summary();
}

AnsiString TcxDataGroupSummaryItems::GetGroupSummaryText(const Variant& AValues) {
  AnsiString r;
  bool first = true;
  for (int i = 0; i < Count(); ++i) {
    TcxDataSummaryItem* item = GetItem(i);
    // Items not shown in the group row are skipped, but i still counts them, because AValues holds
    // one value for each item of the collection.
    if (item->Position() != spGroup) continue;
    if (!first) r += separator_ + " ";
    r += item->FormatValue(ValueAt(AValues, i), false);
    // A flag is used instead of testing r, since the first item may format to an empty text. With
    // "(", ")" and ",", the texts SUM=3.00 and COUNT=2 become (SUM=3.00, COUNT=2).
    first = false;
  }
  if (!r.empty()) r = beginText_ + r + endText_;
  return r;
}

void TcxDataGroupSummaryItems::Assign(TPersistent* Source) {
  cxRunInUpdate(this, [&] {
    TcxDataSummaryItems::Assign(Source);
    // A source of another summary items class brings its items but leaves the three texts as they
    // are.
    if (auto* s = dynamic_cast<TcxDataGroupSummaryItems*>(Source)) {
      beginText_ = s->beginText_;
      endText_ = s->endText_;
      separator_ = s->separator_;
    }
  });
}

void TcxDataGroupSummaryItems::Redisplay() {
  // Passing an item makes this an item-only change: the brackets and separator affect the shown
  // text, not the values. Without items there is no text to show again.
  if (Count() > 0) Update(Items(0));
}

void TcxDataGroupSummaryItems::SetBeginText(const AnsiString& Value) {
  if (beginText_ == Value) return;
  beginText_ = Value;
  Redisplay();
}

void TcxDataGroupSummaryItems::SetEndText(const AnsiString& Value) {
  if (endText_ == Value) return;
  endText_ = Value;
  Redisplay();
}

void TcxDataGroupSummaryItems::SetSeparator(const AnsiString& Value) {
  if (separator_ == Value) return;
  separator_ = Value;
  Redisplay();
}

void TcxDataGroupSummaryItems::Publish(TPublisher<TcxDataGroupSummaryItems>& p) {
  using C = TcxDataGroupSummaryItems;
  // The three texts are stored when they differ from "(", ")" and ",", so one deliberately set to
  // empty is written as well.
  p.Prop("BeginText", &C::BeginText, &C::SetBeginText).Stored([](TObject* o) {
    return static_cast<C*>(o)->BeginText() != "(";
  });
  p.Prop("EndText", &C::EndText, &C::SetEndText).Stored([](TObject* o) {
    return static_cast<C*>(o)->EndText() != ")";
  });
  p.Prop("Separator", &C::Separator, &C::SetSeparator).Stored([](TObject* o) {
    return static_cast<C*>(o)->Separator() != ",";
  });
}

TcxCustomDataController* TcxDataSummaryGroupItemLink::GetDataController() {
  TcxDataSummary* s = SummaryOfCollection(Collection());
  return s ? s->DataController() : nullptr;
}

void TcxDataSummaryGroupItemLink::ItemLinkChanging(TcxCustomDataField* AField) {
  TcxDataSummary* s = SummaryOfCollection(Collection());
  // Clearing a link passes no field, and a link outside a summary has no groups to search; neither
  // needs anything done.
  if (!AField || !s) return;
  cxRunInUpdate(s, [&] {
    // An item may be linked in one group at a time: before this link takes the field, links on the
    // same field are reset in all groups, its own included. This keeps the choice made by
    // GetGroupSummaryItems unambiguous.
    TcxDataSummaryGroups* groups = s->SummaryGroups();
    for (int g = 0; g < groups->Count(); ++g) {
      TcxDataSummaryGroupItemLinks* links = groups->GetItem(g)->Links();
      for (int i = 0; i < links->Count(); ++i)
        if (links->GetItem(i)->Field() == AField) links->GetItem(i)->ResetField();
    }
  });
}

TPersistent* TcxDataSummaryGroupItemLinks::GetOwner() { return summaryGroup_; }

int TcxDataSummaryGroupItemLinks::IndexOfItemLink(TObject* AItemLink) const {
  for (int i = 0; i < Count(); ++i)
    if (GetItem(i)->ItemLink() == AItemLink) return i;
  return -1;
}

int TcxDataSummaryGroupItemLinks::IndexOfField(TcxCustomDataField* AField) const {
  return IndexOfItemField(this, AField);
}

TcxDataSummaryGroupItemLink* TcxDataSummaryGroupItemLinks::ItemOfField(TcxCustomDataField* AField) const {
  int i = IndexOfField(AField);
  return i >= 0 ? GetItem(i) : nullptr;
}

void TcxDataSummaryGroupItemLinks::Update(TCollectionItem* /*Item*/) {
  // Links decide which group's items serve a grouping level, so any change to them is reported as
  // more than an item-only change.
  if (TcxDataSummary* s = summaryGroup_ ? summaryGroup_->Summary() : nullptr) s->Changed(false);
}

TcxDataSummaryGroup::TcxDataSummaryGroup(TCollection* ACollection) : TCollectionItem(ACollection) {
  TcxDataSummary* s = Summary();
  // The summary supplies the classes, so links and items can be the controller's own descendants.
  // A group outside a TcxDataSummaryGroups collection has no summary and falls back to the basic
  // classes.
  links_ = new TcxDataSummaryGroupItemLinks(
      this, s ? s->GetGroupItemLinkClass() : TcxDataSummaryGroupItemLink::StaticClass());
  summaryItems_ = new TcxDataGroupSummaryItems(s, s ? s->GetItemClass() : TcxDataSummaryItem::StaticClass(), this);
}

TcxDataSummaryGroup::~TcxDataSummaryGroup() {
  // Runs the destruction step while both collections still exist; they are freed only after it.
  BeforeDestructionOnce();
  FreeAndNil(summaryItems_);
  FreeAndNil(links_);
}

void TcxDataSummaryGroup::Assign(TPersistent* Source) {
  auto* src = dynamic_cast<TcxDataSummaryGroup*>(Source);
  if (!src) {
    TCollectionItem::Assign(Source);
    return;
  }
  links_->Assign(src->links_);
  summaryItems_->Assign(src->summaryItems_);
}

TcxDataSummary* TcxDataSummaryGroup::Summary() const {
  auto* groups = dynamic_cast<TcxDataSummaryGroups*>(Collection());
  return groups ? groups->Summary() : nullptr;
}

void TcxDataSummaryGroup::Publish(TPublisher<TcxDataSummaryGroup>& p) {
  p.Object("Links", &TcxDataSummaryGroup::Links);
  p.Object("SummaryItems", &TcxDataSummaryGroup::SummaryItems);
}

TPersistent* TcxDataSummaryGroups::GetOwner() { return summary_; }

TcxDataSummaryGroup* TcxDataSummaryGroups::FindByItemLink(TObject* AItemLink) const {
  for (int i = 0; i < Count(); ++i)
    if (GetItem(i)->Links()->IndexOfItemLink(AItemLink) >= 0) return GetItem(i);
  return nullptr;
}

void TcxDataSummaryGroups::Update(TCollectionItem* /*Item*/) { summary_->Changed(false); }

// ---------------------------------------------------------------------------------
// The summary

TcxDataSummary::TcxDataSummary(TcxCustomDataController* ADataController) : dataController_(ADataController) {
  // GetItemClass asks the controller through dataController_, so the controller must be able to
  // answer while the summary is still being built.
  footerSummaryItems_ = new TcxDataFooterSummaryItems(this, GetItemClass());
  defaultGroupSummaryItems_ = new TcxDataGroupSummaryItems(this, GetItemClass(), nullptr);
  summaryGroups_ = new TcxDataSummaryGroups(this);
}

void TcxDataSummary::BeforeDestruction() {
  // Set before anything is freed: the collections may report changes as they go, and DoChanged
  // then keeps these from the controller.
  destroying_ = true;
  FreeAndNil(summaryGroups_);
  FreeAndNil(defaultGroupSummaryItems_);
  FreeAndNil(footerSummaryItems_);
  TPersistent::BeforeDestruction();
}

TcxDataSummary::~TcxDataSummary() {
  BeforeDestructionOnce();
  // Does the same work when BeforeDestruction was not this class's own. FreeAndNil leaves null
  // pointers, so after a normal BeforeDestruction these lines free nothing twice.
  destroying_ = true;
  FreeAndNil(summaryGroups_);
  FreeAndNil(defaultGroupSummaryItems_);
  FreeAndNil(footerSummaryItems_);
}

void TcxDataSummary::Assign(TPersistent* Source) {
  auto* src = dynamic_cast<TcxDataSummary*>(Source);
  if (!src) {
    TPersistent::Assign(Source);
    return;
  }
  // The collections, options and event are taken over within one update, so the controller is not
  // told of each step.
  cxRunInUpdate(this, [&] {
    footerSummaryItems_->Assign(src->footerSummaryItems_);
    defaultGroupSummaryItems_->Assign(src->defaultGroupSummaryItems_);
    summaryGroups_->Assign(src->summaryGroups_);
    SetOptions(src->Options());
    AssignEvents(src);
  });
}

TPersistent* TcxDataSummary::GetOwner() { return dataController_; }

void TcxDataSummary::BeginCalc(TcxDataSummaryItems* AItems, TcxDataSummaryCountValues& ACounts,
                               TcxDataSummaryValues& AValues) {
  // Values start as Empty and not as Null: CalcValue recognises the first contribution by Empty,
  // while Null is a value a record can really hold.
  AValues.assign(static_cast<size_t>(AItems->Count()), Variant());
  ACounts.assign(static_cast<size_t>(AItems->Count()), 0);
}

void TcxDataSummary::CalcRange(TcxDataSummaryItems* AItems, int AFirstPosition, TcxDataSummaryValues& AValues,
                               TcxDataSummaryCountValues& ACounts, int ALastPosition) {
  const int n = AItems->Count();
  // Both positions are included and refer to the filtered list. An empty list gives a last
  // position of -1 and the loop does not run.
  for (int p = AFirstPosition; p <= ALastPosition; ++p) {
    int r = GetRecordIndex(p);
    if (r == -1) continue;
    for (int k = 0; k < n; ++k) {
      CalcValue(AItems->GetItem(k), r, AValues[static_cast<size_t>(k)], ACounts[static_cast<size_t>(k)]);
      // An OnSummary handler can change the items or records, after which n, the items and the
      // range no longer hold. The check therefore follows each value, before the next item is
      // fetched.
      if (Superseded()) return;
    }
  }
}

bool TcxDataSummary::Superseded() const {
  // A run is outdated when a newer calculation has started, the items have changed or the record
  // watch has seen a change. If run 5 calls a handler that calculates again, calculations_ becomes
  // 6, and run 5 finds the difference once it goes on. Id 0 means that no calculation is running.
  return run_.Id != 0 && (calculations_ != run_.Id || itemChanges_ != run_.ItemChanges || run_.Records->Changed());
}

void TcxDataSummary::Changed(bool AItemOnly) {
  // Counted before the early return, so a running calculation notices the change even when its
  // notification is held back by an update or by the OnAfterSummary handler.
  if (!AItemOnly) ++itemChanges_;
  if (inAfterSummary_ || update_.Locked()) return;
  DoChanged(AItemOnly);
}

void TcxDataSummary::DoAfterSummary() {
  if (!OnAfterSummary) return;
  TcxCustomDataController* c = dataController_;
  if (c->IsLoading()) {
    // During loading the event is not raised; the controller is told that one is due.
    c->SetAfterSummaryDeferred(true);
    return;
  }
  // Keeps changes made by the handler from being reported, which could otherwise start another
  // calculation and raise the event again.
  inAfterSummary_ = true;
  auto cleanup = Finally([&] { inAfterSummary_ = false; });
  if (!c->IsDetailTemplate() && !c->IsGridModeUpdating()) OnAfterSummary(this);
}

void TcxDataSummary::EndCalcValue(TcxDataSummaryItem* AItem, Variant& AValue, int ACount) {
  if (!AItem->CanSummarize()) return;
  // Still Empty means that nothing contributed. The result becomes Null for sums, minimums,
  // maximums and averages, while a count becomes 0 below.
  if (AValue.IsEmpty()) AValue = Null();
  if (AItem->Kind() == skCount) {
    AValue = Variant(ACount);
  } else if (AItem->Kind() == skAverage && ACount > 0 && !AValue.IsNull()) {
    // Dividing a date leaves a plain number, so the type is remembered and restored. For numbers,
    // a sum of 10 over a count of 4 gives 2.5. A count of 0 is never divided by.
    bool date = VarType(AValue) == varDate;
    AValue = AValue / Variant(ACount);
    if (date) AValue = VarFromDateTime(AValue.AsDouble());
  }
}

void TcxDataSummary::CalcValue(TcxDataSummaryItem* AItem, int ARecordIndex, Variant& AValue, int& ACount) {
  if (!AItem->CanSummarize()) return;
  TcxSummaryEventOutArguments out;
  TcxCustomDataField* field = AItem->GetField();
  // A count without a field has no value to read and works with Null.
  out.Value = field ? dataController_->GetRecordValue(ARecordIndex, field) : Null();
  TcxDataSummaryItems* items = AItem->SummaryItems();
  if (items && items->OnSummary) {
    // The handler receives the running value and count as well as the record's value, and can
    // change all three.
    out.SummaryValue = AValue;
    out.Count = ACount;
    TcxSummaryEventArguments args;
    args.RecordIndex = ARecordIndex;
    args.SummaryItem = AItem;
    items->OnSummary(items, args, out);
    // After a change the item may no longer exist, so it is not read again and the handler's
    // results are dropped.
    if (Superseded()) return;
    AValue = out.SummaryValue;
    ACount = out.Count;
  }
  TcxSummaryKind kind = AItem->Kind();
  // With Done set, the handler has done the whole work for this record: its value and count stand
  // and nothing is added.
  if (out.Done || kind == skNone) return;
  const Variant& v = out.Value;
  if (options_.Contains(soNullIgnore) && v.IsNull()) return;
  if (AValue.IsEmpty()) {
    // The first contribution; a leading Null does not count as a minimum or maximum.
    if (kind != skCount && !(v.IsNull() && (kind == skMin || kind == skMax))) {
      AValue = v;
      // A sum that began as Null would stay Null, since the branch below adds only to a value that
      // is not Null. Starting from 0, the values Null, 3 and 4 give 0, 3 and 7.
      if (AValue.IsNull() && (kind == skSum || kind == skAverage)) AValue = Variant(0);
    }
  } else if (!AValue.IsNull() && !v.IsNull()) {
    switch (kind) {
      case skSum:
      case skAverage: AValue = AValue + v; break;
      case skMin:
        if (CompareVariants(v, AValue) < 0) AValue = v;
        break;
      case skMax:
        if (CompareVariants(v, AValue) > 0) AValue = v;
        break;
      default: break;
    }
  }
  // A Null reaches this line when soNullIgnore is off, so it counts in the average. The values 4,
  // Null and 8 give 12 over 3, which is 4; with soNullIgnore it is 12 over 2, which is 6.
  ++ACount;
}

Variant TcxDataSummary::EndCalc(TcxDataSummaryItems* AItems, const TcxDataSummaryCountValues& ACounts,
                                TcxDataSummaryValues& AValues) {
  for (int k = 0; k < AItems->Count(); ++k)
    EndCalcValue(AItems->GetItem(k), AValues[static_cast<size_t>(k)], ACounts[static_cast<size_t>(k)]);
  // The array keeps the order of the items, so an item's index is also the index of its value.
  return AItems->Count() > 0 ? VarArrayOf(AValues) : Null();
}

int TcxDataSummary::GetRecordIndex(int APosition) {
  TcxCustomDataController* c = dataController_;
  int r = c->GetFilteredRecordIndex(APosition);
  if (r < 0 || !SelectedRecordsOnly()) return r;
  // During a calculation the prepared flags answer; outside one, the lines below ask the focus or
  // the selection directly. In both cases -1 means that the record does not count.
  if (countedReady_) return r < static_cast<int>(counted_.size()) && counted_[static_cast<size_t>(r)] ? r : -1;
  if (c->IsSingleSelect()) return r == c->GetFocusedRecordIndex() ? r : -1;
  return c->DataControllerInfo()->Selection()->IsRecordSelected(r) ? r : -1;
}

// Which records count, once per calculation rather than once per record and item.
void TcxDataSummary::PrepareSelection() {
  // Reset first, so flags left by an earlier run are not used while the new ones are being filled.
  countedReady_ = false;
  if (!SelectedRecordsOnly()) return;
  TcxCustomDataController* c = dataController_;
  counted_.assign(static_cast<size_t>(c->GetRecordCount()), false);
  auto mark = [&](int r) {
    // An index outside the record list, such as -1 when no record has the focus, marks nothing.
    if (r >= 0 && r < static_cast<int>(counted_.size())) counted_[static_cast<size_t>(r)] = true;
  };
  if (c->IsSingleSelect()) {
    mark(c->GetFocusedRecordIndex());
  } else {
    TcxDataSelection* s = c->DataControllerInfo()->Selection();
    for (int i = 0; i < s->GetCount(); ++i)
      if (s->GetItem(i).Level != -1) mark(s->GetItem(i).RecordIndex);
  }
  countedReady_ = true;
}

TClass TcxDataSummary::GetGroupItemLinkClass() { return dataController_->GetSummaryGroupItemLinkClass(); }

TClass TcxDataSummary::GetItemClass() { return dataController_->GetSummaryItemClass(); }

bool TcxDataSummary::IsValidIndex(const Variant& AValues, int AIndex) {
  if (!VarIsArray(AValues) || VarArrayDimCount(AValues) != 1) return false;
  // Accepts the same indexes for which ValueAt reads an element of the array.
  return AIndex >= 0 && VarArrayLowBound(AValues, 1) + AIndex <= VarArrayHighBound(AValues, 1);
}

void TcxDataSummary::DoChanged(bool AItemOnly) {
  if (!destroying_) dataController_->SummaryChanged(AItemOnly);
}

void TcxDataSummary::AssignEvents(TPersistent* Source) {
  if (auto* s = dynamic_cast<TcxDataSummary*>(Source)) OnAfterSummary = s->OnAfterSummary;
}

void TcxDataSummary::Calculate() {
  // With customSummary_ set, the values present are left alone and OnAfterSummary is not raised.
  if (customSummary_) return;
  TcxRecordWatch watch(dataController_->DataStorage());
  // A handler can call Calculate from within a run. The inner call puts the outer run back when it
  // ends, so that run can compare itself with the counters and stop.
  const TRun outer = run_;
  run_ = TRun{++calculations_, itemChanges_, &watch};
  {
    // The inner block ends before watch is destroyed, so run_ does not keep a pointer to it.
    auto restore = Finally([&] { run_ = outer; });
    PrepareSelection();
    auto cleanup = Finally([&] { countedReady_ = false; });
    CalcFooter();
    if (Superseded()) return;
    CalcGroups();
    if (Superseded()) return;
  }
  // Raised after run_ is restored and the selection flags are dropped. A superseded run has
  // returned before this, so the event does not announce unfinished results.
  DoAfterSummary();
}

void TcxDataSummary::CalcFooter() {
  TcxDataSummaryCountValues counts;
  TcxDataSummaryValues values;
  BeginCalc(footerSummaryItems_, counts, values);
  // In grid mode the controller holds only a window of the data set, so no records are added up:
  // counts come out as 0 and the other summaries as Null.
  if (!dataController_->IsGridMode())
    CalcRange(footerSummaryItems_, 0, values, counts, dataController_->GetFilteredRecordCount() - 1);
  // An outdated run leaves the previous footer values in place.
  if (Superseded()) return;
  footerSummaryValues_ = EndCalc(footerSummaryItems_, counts, values);
}

void TcxDataSummary::CalcGroups() {
  TcxDataGroups* groups = dataController_->DataControllerInfo()->Groups();
  // Groups form one flat list with each parent before its children, and each level makes its own
  // pass over it. For levels 0, 1, 1, 0, 1 the pass for level 0 opens group 0, adds the ranges of
  // leaves 1 and 2, closes it at group 3 and adds leaf 4 to that one.
  for (int level = 0; level < groups->FieldCount(); ++level) {
    TcxDataGroupSummaryItems* items = GetGroupSummaryItems(level);
    if (!items) continue;
    TcxDataSummaryCountValues counts;
    TcxDataSummaryValues values;
    int open = -1;
    for (int g = 0; g < groups->ItemCount(); ++g) {
      const TcxDataGroupInfo& info = groups->Item(g);
      if (info.Level == level) {
        if (open >= 0) groups->Item(open).SummaryValues = EndCalc(items, counts, values);
        BeginCalc(items, counts, values);
        open = g;
      }
      // Only leaves are added, because a parent's range covers the same rows as its children and
      // would count them twice.
      if (open >= 0 && info.Level >= level && groups->IsLeaf(g)) {
        CalcRange(items, info.BeginRecordListIndex, values, counts, info.EndRecordListIndex);
        // Leaves before the group list is touched again, as the change may have rebuilt it.
        if (Superseded()) return;
      }
    }
    // The last group of the level has no successor to close it, so its values are stored here.
    if (open >= 0) groups->Item(open).SummaryValues = EndCalc(items, counts, values);
  }
}

void TcxDataSummary::BeginUpdate() {
  dataController_->BeginUpdate();
  update_.Begin();
}

void TcxDataSummary::EndUpdate(bool ARecalculate) {
  // The summary's own lock is released first so that Changed gets through, while the controller
  // stays locked until the cleanup, which runs even if Changed throws.
  update_.End();
  auto cleanup = Finally([&] { dataController_->EndUpdate(); });
  if (ARecalculate) Changed(false);
}

TcxDataGroupSummaryItems* TcxDataSummary::GetGroupSummaryItems(int ALevel) {
  TcxGroupingFieldList* grouping = dataController_->DataControllerInfo()->GroupingFieldList();
  if (ALevel < 0 || ALevel >= grouping->Count()) return nullptr;
  TcxCustomDataField* field = grouping->Item(ALevel).Field;
  // A summary group linked to the grouping item takes precedence over the default items. A level
  // outside the grouping gives null.
  if (TcxDataSummaryGroup* g = field && field->Item() ? summaryGroups_->FindByItemLink(field->Item()) : nullptr)
    return g->SummaryItems();
  return defaultGroupSummaryItems_;
}

void TcxDataSummary::RemoveField(TcxCustomDataField* AField) {
  bool any = false;
  auto clear = [&](TcxCustomDataSummaryItem* AItem) {
    if (AItem->Field() != AField) return;
    AItem->ResetField();
    any = true;
  };
  BeginUpdate();
  // Recalculates only if some item or link really used the field. Footer items, default group
  // items and the items and links of each group are all visited, so none of them keeps a pointer
  // to a field that is going away.
  auto cleanup = Finally([&] { EndUpdate(any); });
  for (int i = 0; i < footerSummaryItems_->Count(); ++i) clear(footerSummaryItems_->GetItem(i));
  for (int i = 0; i < defaultGroupSummaryItems_->Count(); ++i) clear(defaultGroupSummaryItems_->GetItem(i));
  for (int g = 0; g < summaryGroups_->Count(); ++g) {
    TcxDataSummaryGroup* group = summaryGroups_->GetItem(g);
    for (int i = 0; i < group->SummaryItems()->Count(); ++i) clear(group->SummaryItems()->GetItem(i));
    for (int i = 0; i < group->Links()->Count(); ++i) clear(group->Links()->GetItem(i));
  }
}

void TcxDataSummary::SetOptions(TcxSummaryOptions Value) {
  if (options_ == Value) return;
  options_ = Value;
  Changed(false);
}

Variant TcxDataSummary::FooterSummaryValue(int AIndex) const {
  // A bad index is rejected here, while a valid one gives Null as long as no footer values have
  // been calculated.
  CheckListIndex(AIndex, footerSummaryItems_->Count());
  return ValueAt(footerSummaryValues_, AIndex);
}

AnsiString TcxDataSummary::FooterSummaryText(int AIndex) {
  return footerSummaryItems_->GetItem(AIndex)->FormatValue(FooterSummaryValue(AIndex), true);
}

Variant TcxDataSummary::GroupSummaryValues(int AGroupIndex) const {
  TcxDataGroups* groups = dataController_->DataControllerInfo()->Groups();
  return groups->Item(AGroupIndex).SummaryValues;
}

AnsiString TcxDataSummary::GroupSummaryText(int AGroupIndex) {
  TcxDataGroups* groups = dataController_->DataControllerInfo()->Groups();
  // The items must be the ones CalcGroups used for this level, since text and values are matched
  // by index alone.
  TcxDataGroupSummaryItems* items = GetGroupSummaryItems(groups->Item(AGroupIndex).Level);
  return items ? items->GetGroupSummaryText(groups->Item(AGroupIndex).SummaryValues) : AnsiString();
}

void TcxDataSummary::Publish(TPublisher<TcxDataSummary>& p) {
  p.Object("DefaultGroupSummaryItems", &TcxDataSummary::DefaultGroupSummaryItems);
  p.Object("FooterSummaryItems", &TcxDataSummary::FooterSummaryItems);
  p.Object("SummaryGroups", &TcxDataSummary::SummaryGroups);
  p.Prop("Options", &TcxDataSummary::Options, &TcxDataSummary::SetOptions).Default(0);
  p.Event("OnAfterSummary", &TcxDataSummary::OnAfterSummary);
}
