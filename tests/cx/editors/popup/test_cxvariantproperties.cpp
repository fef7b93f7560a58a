// The editors' variant properties in a form resource: values of several types read into
// real editors, written back with only what differs from the defaults, and read again.
#include "cx/editors/popup/cxCalc.h"
#include "cx/editors/popup/cxCheckBox.h"
#include "cx/editors/popup/cxCurrencyEdit.h"
#include "cx/editors/popup/cxDBLookupComboBox.h"
#include "cx/editors/popup/cxDateEdit.h"
#include "cx/editors/popup/cxImageComboBox.h"
#include "cx/editors/popup/cxRadioGroup.h"
#include "cx/editors/popup/cxSpinEdit.h"
#include "cx/editors/popup/cxTimeEdit.h"
#include "platform/core/formres.h"
#include "platform/core/owned.h"
#include "tests/cx/editors/popup/popup_fixture.h"

#include <gtest/gtest.h>

namespace {

// The way a value is written sets its type: a "c" suffix gives currency, a "d" suffix a date,
// quotes a string, and True a Boolean. The "plain" check box and the item "c" set no value, so
// that the defaults can be checked too.
const char* const kEditorsForm = R"(object frm: TForm
  object spin: TcxSpinEdit
    Value = 5
  end
  object money: TcxCurrencyEdit
    EditValue = 12.3456c
  end
  object calc: TcxCalcEdit
    EditValue = 2.5
  end
  object day: TcxDateEdit
    Properties.Kind = ckDateTime
    EditValue = 46000.75d
  end
  object clock: TcxTimeEdit
    EditValue = 0.25d
  end
  object check: TcxCheckBox
    Properties.ValueChecked = 'Y'
    Properties.ValueGrayed = 0
    Properties.ValueUnchecked = 'N'
  end
  object plain: TcxCheckBox
  end
  object radio: TcxRadioGroup
    Properties.DefaultValue = -1
    Properties.Items = <
      item
        Caption = 'a'
        Value = 10
      end
      item
        Caption = 'b'
        Value = 'x'
      end
      item
        Caption = 'c'
      end>
  end
  object images: TcxImageComboBox
    Properties.Items = <
      item
        Description = 'one'
        ImageIndex = 0
        Value = 1
      end
      item
        Description = 'two'
        ImageIndex = 1
        Value = True
      end>
    EditValue = True
  end
  object lookup: TcxLookupComboBox
    EditValue = 'k7'
  end
end
)";

class VariantProperties : public popuptest::TEditorsTest {
 protected:
  // The reader creates each object from the class name in the text, so the classes must be
  // registered before a form is read.
  void SetUp() override {
    TEditorsTest::SetUp();
    RegisterClasses({TcxSpinEdit::StaticClass(), TcxCurrencyEdit::StaticClass(), TcxCalcEdit::StaticClass(),
                     TcxDateEdit::StaticClass(), TcxTimeEdit::StaticClass(), TcxCheckBox::StaticClass(),
                     TcxRadioGroup::StaticClass(), TcxImageComboBox::StaticClass(), TcxLookupComboBox::StaticClass()});
  }
  // The name is the one given after "object" in the form text, and C must be the class that stands
  // beside it.
  template <class C>
  static C* Find(TForm* f, const char* name) {
    return As<C>(f->FindComponent(name));
  }
  // What every test checks of a form read from text.
  static void ExpectValues(TForm* f) {
    EXPECT_EQ(Find<TcxSpinEdit>(f, "spin")->Value().AsInteger(), 5);
    const Variant money = Find<TcxCurrencyEdit>(f, "money")->EditValue();
    // Currency is a whole number of ten-thousandths, so 12.3456 is exactly 123456. A detour
    // through a double would not be certain to keep that.
    EXPECT_EQ(money.AsCurrency().Raw(), 123456);
    EXPECT_EQ(Find<TcxCalcEdit>(f, "calc")->EditValue().AsDouble(), 2.5);
    const Variant day = Find<TcxDateEdit>(f, "day")->EditValue();
    // The type is checked apart from the number, since a plain double of 46000.75 would pass the
    // comparison below. The fraction .75 is exact in binary, so no tolerance is needed.
    EXPECT_EQ(VarType(day), varDate);
    EXPECT_EQ(day.AsDateTime(), 46000.75);
    EXPECT_EQ(Find<TcxTimeEdit>(f, "clock")->EditValue().AsDouble(), 0.25);

    auto* check = Find<TcxCheckBox>(f, "check")->Properties();
    EXPECT_EQ(check->ValueChecked().AsString(), "Y");
    // A grayed value of 0 has to stay an integer and not turn into False or into the default Null.
    EXPECT_EQ(VarType(check->ValueGrayed()), varInteger);
    EXPECT_EQ(check->ValueGrayed().AsInteger(), 0);
    EXPECT_EQ(check->ValueUnchecked().AsString(), "N");
    auto* plain = Find<TcxCheckBox>(f, "plain")->Properties();
    EXPECT_EQ(VarType(plain->ValueChecked()), varBoolean);
    EXPECT_TRUE(VarIsNull(plain->ValueGrayed()));

    auto* radio = Find<TcxRadioGroup>(f, "radio")->Properties();
    EXPECT_EQ(radio->DefaultValue().AsInteger(), -1);
    // This ASSERT leaves only ExpectValues, not the test that called it. It keeps the reads of
    // items 0 to 2 from running past a shorter list.
    ASSERT_EQ(radio->Items()->Count(), 3);
    auto item = [&](int i) { return static_cast<TcxRadioGroupItem*>(radio->Items()->Items(i))->Value(); };
    EXPECT_EQ(item(0).AsInteger(), 10);
    EXPECT_EQ(VarType(item(1)), varString);
    EXPECT_EQ(item(1).AsString(), "x");
    EXPECT_TRUE(VarIsNull(item(2)));

    auto* images = Find<TcxImageComboBox>(f, "images");
    ASSERT_EQ(images->Properties()->Items()->Count(), 2);
    EXPECT_EQ(VarType(images->Properties()->Items()->Items(1)->Value()), varBoolean);
    EXPECT_EQ(VarType(images->EditValue()), varBoolean);
    // The first item holds the integer 1 and the second the Boolean True, so the text "two" shows
    // that the edit value was matched with the right one.
    EXPECT_EQ(images->Text(), "two");
    EXPECT_EQ(VarToStr(Find<TcxLookupComboBox>(f, "lookup")->EditValue()), "k7");
  }
};

// The form is read, checked, written, read into a second form and checked again. The second half
// shows that the written text carries the values by itself.
TEST_F(VariantProperties, FormResourceSetsThemInRealEditorsAndKeepsThemThroughWriting) {
  TOwned<TForm> first(new TForm(nullptr));
  ReadComponentFromText(first.get(), kEditorsForm, "editors.form");
  ExpectValues(first.get());

  const std::string text = WriteComponentToText(first.get());
  // Defaults stay out: the plain check box's Boolean values, the third item's Null.
  EXPECT_EQ(text.find("ValueChecked = True"), std::string::npos) << text;
  EXPECT_EQ(text.find("ValueGrayed = Null"), std::string::npos) << text;
  // This search also matches the end of "EditValue = Null" and "DefaultValue = Null", so it rules
  // those out as well.
  EXPECT_EQ(text.find("Value = Null"), std::string::npos) << text;
  // The suffix has to be written too, or the next reading would give a value of another type.
  EXPECT_NE(text.find("EditValue = 12.3456c"), std::string::npos) << text;
  // Zero is not the default here, Null is, so it must be stored.
  EXPECT_NE(text.find("ValueGrayed = 0"), std::string::npos) << text;

  TOwned<TForm> second(new TForm(nullptr));
  ReadComponentFromText(second.get(), text, "written.form");
  ExpectValues(second.get());
  // Writing the second form must give the same text again. The comparison is with the first
  // written text and not with kEditorsForm, because writing also adds properties that the source
  // leaves out.
  EXPECT_EQ(WriteComponentToText(second.get()), text);
}

TEST_F(VariantProperties, SpinValueOfZeroAndEmptyValuesAreNotStored) {
  TOwned<TForm> f(new TForm(nullptr));
  ReadComponentFromText(f.get(),
                        "object frm: TForm\n  object spin: TcxSpinEdit\n  end\n"
                        "  object day: TcxDateEdit\n  end\nend\n",
                        "empty.form");
  const std::string text = WriteComponentToText(f.get());
  // Neither Value nor EditValue (the styles' AssignedValues are always written).
  EXPECT_EQ(text.find("Value = "), std::string::npos) << text;
  // A value other than zero is stored, which also shows that the search above looks for the form
  // the writer really uses.
  Find<TcxSpinEdit>(f.get(), "spin")->SetValueProp(Variant(-3));
  EXPECT_NE(WriteComponentToText(f.get()).find("Value = -3"), std::string::npos);
}

}  // namespace
