// The calculator: results of key sequences, the equal button's caption, errors, and the
// drop-down form handing its value to its owner.
#include "grid/base/calculator.h"
#include "grid_fixture.h"

#include "platform/vcl/stdctrls.h"

#include <set>

namespace gridtest {
namespace {

class TCalcOwner : public TComponent, public IDropDownOwnerEh {
 public:
  explicit TCalcOwner(TComponent* AOwner) : TComponent(AOwner) {}
  void CloseUp(bool Accept) override { closes.push_back(Accept); }
  std::vector<bool> closes;
};

class Calculator : public GridTest {
 protected:
  void SetUp() override {
    GridTest::SetUp();
    InitEditButtonsUnit();
    form = new TForm(Application);
    form->SetBounds(100, 100, 300, 250);
    owner = new TCalcOwner(form);
    calc = new TPopupCalculatorEh(owner);
    calc->SetParent(form);
  }
  void TearDown() override {
    DoneEditButtonsUnit();
    GridTest::TearDown();
  }
  // Types a sequence: every character is a key; "\b" backspace, "\r" Enter.
  AnsiString Keys(const char* Keys) {
    for (const char* k = Keys; *k; ++k) calc->HandleCalculatorKey(*k);
    return calc->DisplayText();
  }
  TCalcOwner* owner = nullptr;
  TPopupCalculatorEh* calc = nullptr;
};

TEST_F(Calculator, KeySequencesGiveThePartsResults) {
  struct {
    const char* keys;
    const char* display;
  } cases[] = {
      {"12+3=", "15"},
      {"200+10%", "220"},
      {"200*10%", "20"},
      {"200-10%", "180"},
      {"50/10%", "500"},
      {"1+2*3=", "9"},  // chained: each operator applies the pending one
      {"10-4-3=", "3"},
      {"7/2=", "3.5"},
      {"2*=", "2"},  // no second operand: nothing is computed
      {"1234567890123456", "123456789012345"},
      {"5I1234567890123456", "-512345678901234"},
      {"7\b", "0"},
      {"5I\b", "0"},
      {"123\b", "12"},
      {"..5", "0.5"},
      {".", "0."},
      {"9R", "0.111111111111111"},
      {"16S", "4"},
      {"5IS", "Error"},
      {"0R", "Error"},
      {"8/0=", "Error"},
      {"8/0=123+", "Error"},  // every key but C is ignored
      {"8/0=C", "0"},
      {"8/0=\x1b", "Error"},  // Escape is ignored in the error status too
      {"5+6\x1b", "0"},
      {"0-5=", "-5"},
  };
  for (const auto& c : cases) {
    calc->HandleCalculatorKey('C');
    EXPECT_EQ(Keys(c.keys), c.display) << c.keys;
  }
}

TEST_F(Calculator, TheEqualButtonReadsEqualWhileASecondOperandIsTyped) {
  TSpeedButtonEh* eq = calc->EqualButton();
  ASSERT_NE(eq, nullptr);
  EXPECT_EQ(eq->Caption(), "Ok");
  Keys("12+3");
  EXPECT_EQ(eq->Caption(), "=");
  Keys("=");
  EXPECT_EQ(eq->Caption(), "Ok") << "nothing pending";
  // An operand of 0 is pending like any other: 0 - 5 must not be accepted as 5.
  calc->HandleCalculatorKey('C');
  Keys("0-5");
  EXPECT_EQ(eq->Caption(), "=");
  Keys(".");
  EXPECT_EQ(eq->Caption(), "=") << "the separator does not update the caption";
}

TEST_F(Calculator, TheDropDownClosesThroughItsOwner) {
  calc->SetDropValue(Variant(12.5));
  EXPECT_EQ(calc->DisplayText(), "12.5");
  EXPECT_TRUE(calc->CanEnterClose());
  // An operation pending: Enter computes first, the next Enter accepts.
  Keys("+1\r");
  EXPECT_TRUE(owner->closes.empty());
  EXPECT_EQ(calc->DisplayText(), "13.5");
  Keys("\r");
  EXPECT_EQ(owner->closes, std::vector<bool>{true});
  EXPECT_DOUBLE_EQ(calc->GetDropValue().AsDouble(), 13.5);
  // A click on the Ok button accepts too.
  calc->EqualButton()->Click();
  EXPECT_EQ(owner->closes.size(), 2u);
  // The error status hands back an error variant.
  Keys("0R");
  const Variant v = calc->GetDropValue();
  EXPECT_EQ(v.VType(), varError);
  EXPECT_EQ(v.ErrorCode(), -1);
  // Escape and the window's close request discard.
  form->Show();
  calc->Show();
  Pump();
  owner->closes.clear();
  SendMessageA(calc->Handle(), WM_CLOSEUPREQUEST_EH, 0, 0);
  EXPECT_EQ(owner->closes, std::vector<bool>{false});
  EXPECT_EQ(SendMessageA(calc->Handle(), WM_MOUSEACTIVATE, 0, 0), MA_NOACTIVATE);
  EXPECT_FALSE(calc->CanFocus());
}

TEST_F(Calculator, LayoutButtonsAndLooks) {
  // The buttons come from the form resource, each bound to its key.
  struct {
    char key;
    const char* caption;
  } keys[] = {{'7', "7"},   {'/', "/"},   {'S', "sqrt"}, {'C', "C"}, {'%', "%"},
              {'R', "1/x"}, {'\b', "<-"}, {'I', "+/-"},  {'.', "."}, {'=', "Ok"}};
  for (const auto& k : keys) {
    TSpeedButtonEh* b = calc->ButtonOfKey(k.key);
    ASSERT_NE(b, nullptr) << k.caption;
    EXPECT_EQ(b->Caption(), k.caption);
    EXPECT_EQ(b->Style(), ebsGlyphEh);
    EXPECT_TRUE(b->Flat());
  }
  EXPECT_EQ(calc->ButtonOfKey('C')->Height(), calc->ButtonOfKey('7')->Height() * 2 + 2) << "the tall C button";
  // Clicking a button types its key.
  calc->ButtonOfKey('7')->Click();
  calc->ButtonOfKey('+')->Click();
  calc->ButtonOfKey('2')->Click();
  calc->ButtonOfKey('=')->Click();
  EXPECT_EQ(calc->DisplayText(), "9");
  // The drop-down is its design size plus the frame on each side.
  form->Show();
  calc->Show();
  Pump();
  EXPECT_EQ(calc->ClientWidth(), calc->Width() - 2 * calc->BorderWidthEh());
  EXPECT_GE(calc->ClientWidth(), 184);
  // The flat look follows the flag.
  calc->SetFlatLook(false);
  EXPECT_FALSE(calc->ButtonOfKey('7')->Flat());
  calc->SetFlatLook(true);
  EXPECT_TRUE(calc->ButtonOfKey('7')->Flat());
}

TEST_F(Calculator, TheClipboardCopiesAndPastesNumbersOnly) {
  Keys("42");
  calc->HandleCalculatorKey(3);
  calc->HandleCalculatorKey('C');
  calc->HandleCalculatorKey(22);
  EXPECT_EQ(calc->DisplayText(), "42");
  // A text that is not a number leaves the display as it is.
  auto* edit = new TEdit(form);
  edit->SetParent(form);
  form->Show();
  Pump();
  edit->SetText("abc");
  edit->SelectAll();
  edit->CopyToClipboard();
  Keys("+7");
  EXPECT_NO_THROW(calc->HandleCalculatorKey(22));
  EXPECT_EQ(calc->DisplayText(), "7");
  EXPECT_EQ(Keys("="), "49");
}

}  // namespace
}  // namespace gridtest
