// Every editor ended while its record is browsed, edited or inserted, by each way a
// control ends.
#include "editors_fixture.h"
#include "tests/support/dataaware/endings.h"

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

}  // namespace
}  // namespace editorstest
