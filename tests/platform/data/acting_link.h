// A data link that acts on the first notification of one kind: frees itself, other
// links, its source or its data set, as a control's link may.
#pragma once

#include "platform/data/db.h"

#include <functional>
#include <string>

namespace datatest {

// On the first notification of the kind it waits for, does what it was given, once.
// Nothing here touches the link after that: it may have freed itself.
class TActingLink : public TDataLink {
 public:
  std::string On;
  std::function<void(TActingLink*)> Act;

 protected:
  void ActiveChanged() override { Hook("ActiveChanged"); }
  void EditingChanged() override { Hook("EditingChanged"); }
  void RecordChanged(TField*) override { Hook("RecordChanged"); }
  void DataSetChanged() override { Hook("DataSetChanged"); }
  void DataSetScrolled(int) override { Hook("DataSetScrolled"); }
  void LayoutChanged() override { Hook("LayoutChanged"); }
  void UpdateData() override { Hook("UpdateData"); }
  void CheckBrowseMode() override { Hook("CheckBrowseMode"); }
  void FocusControl(TField**) override { Hook("FocusControl"); }
  // The disabling of the controls has no routine of its own.
  void DataEvent(TDataEvent Event, NativeInt Info) override {
    if (Event == deDisabledStateChange && On == "DisabledStateChange") Hook(On.c_str());
    else TDataLink::DataEvent(Event, Info);
  }

 private:
  void Hook(const char* Kind) {
    if (On != Kind || !Act) return;
    auto act = std::move(Act);
    Act = nullptr;
    act(this);
  }
};

}  // namespace datatest
