/*
 * Takes each control through the states of a record and the ways to end it, and checks that the
 * record outlives the control unchanged. SweepEndings builds a new form and control for every
 * round, brings the record into its state, and leaves the ending itself to EndControl. A case with
 * a Type runs 15 rounds (5 states by 3 endings), one without runs 9.
 */
#include "tests/support/dataaware/endings.h"

#include "platform/win/winuser.h"
#include "tests/support/gui/lifetimes.h"

#include <gtest/gtest.h>

#include <string>

namespace testsupport {

namespace {

struct TRecordState {
  const char* Name;
  TDataSetState State;
  bool Typed;
};

}  // namespace

void EndControl(TWinControl* Control, TForm*& Form, TEnding Ending) {
  switch (Ending) {
    case TEnding::Free: Control->Free(); break;
    case TEnding::ScopeEnd: EndAsAScopeWould(Control); break;
    case TEnding::FormFree:
      Form->Free();
      // Tells the caller that the form is gone, so that SweepEndings does not free it twice.
      Form = nullptr;
      break;
  }
}

void SweepEndings(TDataSource* Source, const char* Written, const std::vector<TEndingCase>& Cases) {
  const TRecordState states[] = {
      {"browsed", dsBrowse, false},
      {"edited", dsEdit, false},
      {"edited and typed into", dsEdit, true},
      {"inserted", dsInsert, false},
      {"inserted and typed into", dsInsert, true},
  };
  TDataSet* ds = Source->DataSet();
  for (const TEndingCase& c : Cases)
    for (const TRecordState& st : states)
      for (const auto& [ending, endingName] : kEndings) {
        if (st.Typed && !c.Type) continue;
        SCOPED_TRACE(std::string(c.Name) + ", " + st.Name + ", ended by " + endingName);
        ds->First();
        auto* form = new TForm(Application);
        form->SetBounds(50, 50, 400, 300);
        form->Show();
        SetActiveWindow(form->Handle());
        Application->ProcessMessages();
        TWinControl* control = c.Make(form, Source);
        Application->ProcessMessages();
        if (st.State == dsEdit) ds->Edit();
        if (st.State == dsInsert) ds->Append();
        // Gives the record a change of its own, to tell apart from the typed one after the control
        // has ended.
        if (st.State != dsBrowse) ds->FieldByName(Written)->SetAsString("code");
        // Read after the record's state is set up but before any typing, so it is the value that
        // must be there again at the end.
        const AnsiString shown = ds->FieldByName(c.Field)->AsString();
        if (st.Typed) {
          control->SetFocus();
          Application->ProcessMessages();
          EXPECT_TRUE(c.Type(control)) << "the control holds the change";
        }
        // Checked before the ending, so that a state changed by the typing is not blamed on the
        // control's end.
        ASSERT_EQ(ds->State(), st.State);
        EndControl(control, form, ending);
        Application->ProcessMessages();
        EXPECT_EQ(ds->State(), st.State) << "the record stays in its state";
        if (st.State != dsBrowse) {
          EXPECT_EQ(ds->FieldByName(Written)->AsString(), "code") << "what code wrote stays";
        }
        EXPECT_EQ(ds->FieldByName(c.Field)->AsString(), shown) << "the typing goes with the control";
        // Throws the round's changes away, so that the next round's First starts from a browsed
        // record.
        if (ds->State() != dsBrowse) ds->Cancel();
        FreeObject(form);
      }
}

}  // namespace testsupport
