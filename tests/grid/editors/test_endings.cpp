// Every editor ended while its record is browsed, edited or inserted, by each way a
// control ends.
#include "editors_fixture.h"
#include "tests/support/dataaware/endings.h"
#include "tests/support/gui/popupendings.h"

namespace editorstest {
namespace {

using EditorEndings = EditorsTest;

template <class C>
testsupport::TEndingCase Case(const char* Name, const char* Field, std::function<void()> Type) {
  return testsupport::FieldCase<C>(Name, Field, std::move(Type), [](C* e) { return e->DataLink()->LinkModified; });
}

// Before: the going link told the half-destroyed editor it stopped editing (SIGSEGV).
TEST_F(EditorEndings, EveryEditorEndsInEveryStateOfItsRecord) {
  OpenStaff();
  auto typed = [](const char8_t* Text) { return [Text] { Type(Text); }; };
  testsupport::SweepEndings(source, "标记",
                            {
                                Case<TDBEditEh>("edit", "姓名", typed(u8"X")),
                                Case<TDBDateTimeEditEh>("date-time edit", "生日", typed(u8"1")),
                                Case<TDBComboBoxEh>("combo box", "状态", typed(u8"C")),
                                Case<TDBNumberEditEh>("number edit", "工资", typed(u8"7")),
                                Case<TDBCheckBoxEh>("check box", "在职", [] { Key(VK_SPACE); }),
                            });
}

// A control that opens its drop-down from its button, as a click does.
template <class C>
testsupport::TPopupCase DropDownCase(const char* Name, std::function<void(C*)> Fill, std::function<bool(C*)> Open) {
  return {Name,
          [Fill](TComponent* Owner, TWinControl* Parent) {
            auto* e = new C(Owner);
            e->SetParent(Parent);
            e->SetBounds(10, 10, 150, 21);
            if (Fill) Fill(e);
            return e;
          },
          [Open](TWinControl* c) {
            auto* e = As<C>(c);
            const TPoint p = e->ButtonControl(0)->ClientToScreen(TPoint(3, 3));
            InjectMouseMove(p.X, p.Y);
            InjectMouseButton(VK_LBUTTON, true);
            InjectMouseButton(VK_LBUTTON, false);
            Application->ProcessMessages();
            return Open(e);
          }};
}

// Each editor with its drop-down open, focused or not, by every way a control ends.
TEST_F(EditorEndings, EveryEditorEndsWithItsDropDownOpen) {
  testsupport::SweepPopupEndings({
      DropDownCase<TDBComboBoxEh>(
          "combo box's list",
          [](TDBComboBoxEh* e) {
            for (const char* s : {"Apple", "Banana", "Cherry"}) e->Items()->Add(s);
          },
          [](TDBComboBoxEh* e) { return e->ListVisible(); }),
      DropDownCase<TDBDateTimeEditEh>("date-time edit's calendar", nullptr,
                                      [](TDBDateTimeEditEh* e) { return e->CalendarDropped(); }),
      DropDownCase<TDBNumberEditEh>(
          "number edit's calculator", [](TDBNumberEditEh* e) { e->EditButton()->SetVisible(true); },
          [](TDBNumberEditEh* e) { return e->CalculatorDropped(); }),
      {"edit's recent values",
       [](TComponent* Owner, TWinControl* Parent) {
         auto* e = new TDBEditEh(Owner);
         e->SetParent(Parent);
         e->SetBounds(10, 10, 150, 21);
         e->MRUList()->SetActive(true);
         for (const char* s : {"apple", "apricot", "banana"}) e->MRUList()->Items()->Add(s);
         return e;
       },
       [](TWinControl* c) {
         // The values drop down while the user types, in the edit that has the focus.
         c->SetFocus();
         InjectText(u"ap");
         Application->ProcessMessages();
         return As<TDBEditEh>(c)->MRUList()->DroppedDown;
       }},
  });
}

}  // namespace
}  // namespace editorstest
