// Handlers on the events of a data set and of its data source that call back into the
// data set: they read it, move it, edit it, refresh, filter or close it. A handler acts
// once, on the first call after it is hooked, and never from inside its own action.
#pragma once

#include "platform/core/types.h"

#include <functional>
#include <string>
#include <vector>

class TClientDataSet;
class TDataSet;
class TDataSource;

namespace testsupport {

struct THandlerAction {
  const char* Name;
  std::function<void(TDataSet*)> Do;
};

// The events of the data set (BeforeScroll ... OnCalcFields, OnFilterRecord) and of its
// data source (OnDataChange, OnStateChange, OnUpdateData), by name.
const std::vector<const char*>& HandlerEvents();
// Reads the current record; Next, Last, First, RecNo 2; edits a field; refreshes; turns
// the filter "id > 1" on or off; closes.
const std::vector<THandlerAction>& HandlerActions();

// An open in-memory data set of ACount records (id 1..n, name "人<id>", a calculated
// label "<name>#<id>") and a source over it.
class THookedData {
 public:
  explicit THookedData(int ACount = 4);
  ~THookedData();
  THookedData(const THookedData&) = delete;
  THookedData& operator=(const THookedData&) = delete;

  // The action goes on the event; it acts on the event's next call.
  void Hook(const std::string& AEvent, const THandlerAction& AAction);
  // The hooked handler does nothing more.
  void Disarm() { action_ = nullptr; }
  // Whether an error that ended a step is one the data set answers a handler with: its
  // refusals, or, after the handler acted, a later part of the step that the handler made
  // impossible (it closed the data set or ended its edit).
  bool Explains(const AnsiString& AMessage) const;
  // The ids of the records in the data set's order, read without telling the controls;
  // the cursor stays.
  std::vector<int> Ids() const;
  // Every handler off, the data set open, browsed, unfiltered, on its first record and
  // holding ACount records again.
  void Reset();
  // Whether the hooked handler has acted, and the message of the error its action raised
  // (which goes on to the caller, but from OnFilterRecord).
  bool Acted() const { return acted_; }
  const AnsiString& ActionError() const { return actionError_; }

  TClientDataSet* DataSet;
  TDataSource* Source;

 private:
  void Act(TDataSet* ADataSet);
  void Calculate(TDataSet* ADataSet);

  int count_;
  std::function<void(TDataSet*)> action_;
  std::string event_;
  bool acted_ = false;
  bool acting_ = false;
  AnsiString actionError_;
};

}  // namespace testsupport
