/*
 * Runs one chosen action from inside one chosen event of an in-memory data set, to show how the
 * data set bears being called back. Hook stores the action and puts a handler on the event; the
 * handler leads to Act, which runs the action once and notes that it ran and what it raised.
 * Calculated fields take another path, through Calculate, which is attached for the object's whole
 * life. Reset takes the handlers off and rebuilds the records, and the constructor uses it for the
 * first filling.
 */
#include "tests/support/data/handlers.h"

#include "platform/core/owned.h"
#include "platform/data/db.h"

namespace testsupport {

// Each name must match a comparison in Hook, or in Calculate for OnCalcFields; a name matched by
// neither would hook nothing, and its handler would never act.
const std::vector<const char*>& HandlerEvents() {
  static const std::vector<const char*> events{
      "BeforeInsert",   "AfterInsert",  "BeforeEdit",    "AfterEdit",   "BeforePost",   "AfterPost",
      "BeforeCancel",   "AfterCancel",  "BeforeDelete",  "AfterDelete", "BeforeScroll", "AfterScroll",
      "BeforeRefresh",  "AfterRefresh", "BeforeClose",   "AfterClose",  "OnNewRecord",  "OnCalcFields",
      "OnFilterRecord", "OnDataChange", "OnStateChange", "OnUpdateData"};
  return events;
}

const std::vector<THandlerAction>& HandlerActions() {
  static const std::vector<THandlerAction> actions{
      {"reads",
       [](TDataSet* d) {
         // An event such as AfterClose can come when the data set is closed and there is no record
         // to read.
         if (!d->Active()) return;
         (void)d->RecNo();
         (void)d->RecordCount();
         (void)d->FieldByName("label")->AsString();
         (void)d->FieldByName("id")->AsInteger();
       }},
      {"Next", [](TDataSet* d) { d->Next(); }},
      {"Last", [](TDataSet* d) { d->Last(); }},
      {"First", [](TDataSet* d) { d->First(); }},
      {"RecNo", [](TDataSet* d) { d->SetRecNo(2); }},
      {"edits",
       [](TDataSet* d) {
         // The edit is left unposted, so the step that raised the event goes on with a changed
         // record in edit state; record 2 gets the name "改2".
         d->Edit();
         d->FieldByName("name")->SetAsString("改" + d->FieldByName("id")->AsString());
       }},
      {"refreshes", [](TDataSet* d) { d->Refresh(); }},
      {"filters", [](TDataSet* d) { d->SetFiltered(!d->Filtered()); }},
      {"closes", [](TDataSet* d) { d->Close(); }},
  };
  return actions;
}

THookedData::THookedData(int ACount)
    : DataSet(new TClientDataSet(nullptr)), Source(new TDataSource(nullptr)), count_(ACount) {
  DataSet->FieldDefs()->Add("id", ftInteger);
  DataSet->FieldDefs()->Add("name", ftString, 10);
  // Once fields are made by hand they must all be, so the stored ones come from their definitions
  // and the calculated label, which has none, is added after them.
  for (int i = 0; i < DataSet->FieldDefs()->Count(); ++i)
    DataSet->FieldDefs()->Items(i)->CreateField(DataSet)->SetDataSet(DataSet);
  auto* label = new TStringField(DataSet);
  label->SetFieldName("label");
  label->SetFieldKind(fkCalculated);
  label->SetSize(20);
  label->SetDataSet(DataSet);
  // Stays attached through every Hook and Reset, because the label depends on it.
  DataSet->OnCalcFields = [this](TDataSet* d) { Calculate(d); };
  DataSet->SetFilter("id > 1");
  DataSet->CreateDataSet();
  Source->SetDataSet(DataSet);
  Reset();
}

THookedData::~THookedData() {
  // The source goes first, while the data set it points to still exists.
  Source->Free();
  DataSet->Free();
}

// The label is set before the action runs, so an action that reads it finds it filled: id 2 with
// name "人2" gives "人2#2".
void THookedData::Calculate(TDataSet* ADataSet) {
  ADataSet->FieldByName("label")->SetAsString(ADataSet->FieldByName("name")->AsString() + "#" +
                                              ADataSet->FieldByName("id")->AsString());
  if (event_ == "OnCalcFields") Act(ADataSet);
}

void THookedData::Act(TDataSet* ADataSet) {
  if (acted_ || acting_ || !action_) return;
  // Both are set before the action runs, since what it does to the data set can raise the same
  // event again and lead back here.
  acted_ = acting_ = true;
  // Clears acting_ when the action throws, too.
  auto done = Finally([this] { acting_ = false; });
  try {
    action_(ADataSet);
  } catch (const Exception& e) {
    actionError_ = e.Message();
    // The filter's handler keeps its refusal: an error out of it leaves the data set's
    // order half made, which is the order's own matter, not a caller's.
    if (event_ != "OnFilterRecord") throw;
  }
}

void THookedData::Hook(const std::string& AEvent, const THandlerAction& AAction) {
  // Calculate compares this name, which is all that hooking OnCalcFields takes. Handlers of an
  // earlier Hook stay on their events until Reset and would run the new action, as all share
  // action_.
  event_ = AEvent;
  action_ = AAction.Do;
  acted_ = false;
  actionError_.clear();
  TDataSetNotifyEvent act = [this](TDataSet* d) { Act(d); };
  TDataSet* d = DataSet;
  if (AEvent == "BeforeInsert") d->BeforeInsert = act;
  else if (AEvent == "AfterInsert") d->AfterInsert = act;
  else if (AEvent == "BeforeEdit") d->BeforeEdit = act;
  else if (AEvent == "AfterEdit") d->AfterEdit = act;
  else if (AEvent == "BeforePost") d->BeforePost = act;
  else if (AEvent == "AfterPost") d->AfterPost = act;
  else if (AEvent == "BeforeCancel") d->BeforeCancel = act;
  else if (AEvent == "AfterCancel") d->AfterCancel = act;
  else if (AEvent == "BeforeDelete") d->BeforeDelete = act;
  else if (AEvent == "AfterDelete") d->AfterDelete = act;
  else if (AEvent == "BeforeScroll") d->BeforeScroll = act;
  else if (AEvent == "AfterScroll") d->AfterScroll = act;
  else if (AEvent == "BeforeRefresh") d->BeforeRefresh = act;
  else if (AEvent == "AfterRefresh") d->AfterRefresh = act;
  else if (AEvent == "BeforeClose") d->BeforeClose = act;
  else if (AEvent == "AfterClose") d->AfterClose = act;
  else if (AEvent == "OnNewRecord") d->OnNewRecord = act;
  else if (AEvent == "OnFilterRecord") {
    // Every record passes; the handler is called while the filter is worked out again.
    d->SetFiltered(false);
    // With no filter text, the handler alone decides.
    d->SetFilter("");
    // Turning the filter on may already call the handler; with no action Act returns before it
    // sets acted_, so the one run is kept for the step under test.
    action_ = nullptr;
    d->SetOnFilterRecord([this](TDataSet* ds, bool&) { Act(ds); });
    d->SetFiltered(true);
    action_ = AAction.Do;
  } else if (AEvent == "OnDataChange") Source->OnDataChange = [this](TObject*, TField*) { Act(DataSet); };
  else if (AEvent == "OnStateChange") Source->OnStateChange = [this](TObject*) { Act(DataSet); };
  else if (AEvent == "OnUpdateData") Source->OnUpdateData = [this](TObject*) { Act(DataSet); };
}

bool THookedData::Explains(const AnsiString& AMessage) const {
  // These two refusals count even if the action never ran; the two below count only once it has.
  // Texts are compared whole, so a reworded message is no longer explained.
  if (AMessage == "Cannot perform this operation while calculating fields" ||
      AMessage == "Cannot perform this operation while filtering records")
    return true;
  return acted_ && (AMessage == "Cannot perform this operation on a closed dataset" ||
                    AMessage == "Dataset not in edit or insert mode");
}

std::vector<int> THookedData::Ids() const {
  std::vector<int> ids;
  TDataSet* d = DataSet;
  if (!d->Active()) return ids;
  // The walk below moves the cursor to the end; the bookmark brings it back, unless it is empty
  // and there is no place to return to.
  const TBookmarkStr at = d->Bookmark();
  d->DisableControls();
  auto enable = Finally([d] { d->EnableControls(); });
  for (d->First(); !d->Eof(); d->Next()) ids.push_back(d->FieldByName("id")->AsInteger());
  if (!at.empty()) d->GotoBookmark(at);
  return ids;
}

void THookedData::Reset() {
  // Disarmed before anything else, because the steps below raise events themselves. acted_ and
  // actionError_ are kept, so they can still be read until the next Hook.
  event_.clear();
  action_ = nullptr;
  TDataSet* d = DataSet;
  for (TDataSetNotifyEvent* e :
       {&d->BeforeInsert, &d->AfterInsert, &d->BeforeEdit, &d->AfterEdit, &d->BeforePost, &d->AfterPost,
        &d->BeforeCancel, &d->AfterCancel, &d->BeforeDelete, &d->AfterDelete, &d->BeforeScroll, &d->AfterScroll,
        &d->BeforeRefresh, &d->AfterRefresh, &d->BeforeClose, &d->AfterClose, &d->OnNewRecord})
    *e = nullptr;
  Source->OnDataChange = nullptr;
  Source->OnStateChange = nullptr;
  Source->OnUpdateData = nullptr;
  if (!d->Active()) d->Open();
  // Drops an edit the action left open before the filter and the cursor change.
  d->Cancel();
  // The filter must be off before the records are deleted: "id > 1" would hide record 1, which
  // would survive and then be there twice.
  d->SetFiltered(false);
  d->SetOnFilterRecord(nullptr);
  d->SetFilter("id > 1");
  // The records as they were made: edits and deletes undone, records added taken out.
  d->First();
  while (!d->Eof()) d->Delete();
  // Values follow the order of the stored fields, id then name; the label is calculated and gets
  // none.
  for (int i = 1; i <= count_; ++i) d->AppendRecord({Variant(i), Variant("人" + IntToStr(i))});
  d->First();
}

}  // namespace testsupport
