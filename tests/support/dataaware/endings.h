// Data-aware controls ended while their record is browsed, edited or inserted, by each
// way a control ends, with the record checked afterwards.
#pragma once

#include "platform/data/db.h"
#include "platform/vcl/forms.h"

#include <functional>
#include <utility>
#include <vector>

namespace testsupport {

// The ways a control ends, each with its name.
enum class TEnding { Free, ScopeEnd, FormFree };
inline const std::pair<TEnding, const char*> kEndings[] = {
    {TEnding::Free, "Free"}, {TEnding::ScopeEnd, "a scope's end"}, {TEnding::FormFree, "its form's Free"}};

// Ends Control, made with new and owned by Form, as Ending says; Form is null afterwards
// when its Free ended the control.
void EndControl(TWinControl* Control, TForm*& Form, TEnding Ending);

struct TEndingCase {
  const char* Name;
  // The field the control shows.
  const char* Field;
  // Makes the control on Form, its owner and parent, bound to Source.
  std::function<TWinControl*(TForm* Form, TDataSource* Source)> Make;
  // Changes the focused control as a user does, leaving the change unwritten; answers
  // whether the control holds the change. None for a control that changes no data.
  std::function<bool(TWinControl*)> Type;
};

// A control of class C on the form, showing Field through its DataSource and DataField;
// Type changes it as a user does and Changed answers whether it holds the change.
template <class C>
TEndingCase FieldCase(const char* Name, const char* Field, std::function<void()> Type,
                      std::function<bool(C*)> Changed) {
  return {Name, Field,
          [Field](TForm* Form, TDataSource* Source) {
            auto* c = new C(Form);
            c->SetParent(Form);
            c->SetBounds(10, 10, 150, 60);
            c->SetDataSource(Source);
            c->SetDataField(Field);
            return c;
          },
          [Type, Changed](TWinControl* c) {
            Type();
            Application->ProcessMessages();
            return Changed(As<C>(c));
          }};
}

// Every case in every state of the current record of Source's data set (browsed; edited
// or inserted, from code only or with a change typed) and by every ending (Free, a
// scope's end, its form's Free), each on a form of its own. A record edited or inserted
// has Written, a string field no case shows, set by code. After the control ends the
// record is still in its state, Written holds what code wrote, and the shown field holds
// what it held before the typing: a change is written when the user leaves the control
// or the record is posted, never when the control goes.
void SweepEndings(TDataSource* Source, const char* Written, const std::vector<TEndingCase>& Cases);

}  // namespace testsupport
