// The calculator: key sequences and their results, the digit limit, memory, the sizes
// its buttons take, and the buttons as the mouse and the keyboard press them.
#include "cx/editors/popup/cxCalc.h"

#include "platform/core/owned.h"
#include "platform/core/sysutils.h"
#include "platform/vcl/clipbrd.h"
#include "tests/cx/editors/popup/popup_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

namespace {

using popuptest::TEditorsTest;

// A calculator whose display is a text of its own.
class TTestCalculator : public TcxCustomCalculator {
 public:
  explicit TTestCalculator(TComponent* AOwner) : TcxCustomCalculator(AOwner) {}
  AnsiString display = "0";
  int changes = 0;

 protected:
  AnsiString GetDisplayText() override { return display; }
  void SetDisplayText(const AnsiString& Value) override {
    display = Value;
    ++changes;
  }
};

// Presses the buttons a sequence names: digits, ". + - * / % = @ (sqrt) r (1/x) s (+/-)
// b (Back) c (C) e (CE) and M (MS) R (MR) P (M+) L (MC).
void Keys(TcxCustomCalculator* c, const char* seq) {
  static const std::map<char, TcxCalcButtonKind> keys = {
      {'.', cbDecimal}, {'+', cbAdd},  {'-', cbSub}, {'*', cbMul},  {'/', cbDiv},  {'%', cbPercent},
      {'=', cbEqual},   {'@', cbSqrt}, {'r', cbRev}, {'s', cbSign}, {'b', cbBack}, {'c', cbClear},
      {'e', cbCancel},  {'M', cbMS},   {'R', cbMR},  {'P', cbMP},   {'L', cbMC}};
  for (const char* p = seq; *p; ++p) {
    if (*p >= '0' && *p <= '9') c->ButtonClick(static_cast<TcxCalcButtonKind>(cbNum0 + (*p - '0')));
    else c->ButtonClick(keys.at(*p));
  }
}

// Anti-aliased ink: a pixel much nearer the ink's colour than the face is.
int Distance(TColor a, TColor b) {
  return std::abs(GetRValue(a) - GetRValue(b)) + std::abs(GetGValue(a) - GetGValue(b)) +
         std::abs(GetBValue(a) - GetBValue(b));
}
bool Toward(TColor APixel, TColor AInk, TColor AFace) { return Distance(APixel, AInk) * 2 < Distance(AFace, AInk); }

class Calculator : public TEditorsTest {
 protected:
  TTestCalculator* NewCalculator() {
    auto* c = new TTestCalculator(form);
    c->SetParent(form);
    c->SetLeft(10);
    c->SetTop(10);
    Pump();
    return c;
  }
};

TEST_F(Calculator, SequencesAndResults) {
  struct Case {
    const char* keys;
    const char* display;
    bool error;
  } cases[] = {
      {"2+3*4=", "20", false},  // left to right, no precedence
      {"5+=", "5", false},      // an operator right after an operator computes nothing
      {"10-2-3=", "5", false}, {"200+10%", "220", false},
      {"50*10%", "5", false},  {"9+16@=", "13", false},
      {"1.5*2=", "3", false},  {"7/2=", "3.5", false},
      {"5/0=", "Error", true}, {"0r", "Error", true},
      {"4s@", "Error", true},  {"123b", "12", false},
      {"12bb", "0", false},    {"5sb", "0", false},     // "-5" less a character is "0"
      {"5s", "-5", false},     {"1..5", "1.5", false},  // a second separator is not added
      {"4@", "2", false},      {"9+4@=", "11", false},
      {"3+4=6", "6", false},                              // a digit after "=" starts a new number
      {"8*c", "0", false},     {"5/0=7", "Error", true},  // an error stays on every other key
      {"5/0=c", "0", false},   {"5/0=e3", "3", false},
  };
  for (const auto& c : cases) {
    TTestCalculator* calc = NewCalculator();
    Keys(calc, c.keys);
    EXPECT_EQ(calc->display, c.display) << c.keys;
    EXPECT_EQ(calc->State() == csError, c.error) << c.keys;
    calc->Free();
  }
}

TEST_F(Calculator, ErrorsBeepAndRepeat) {
  TTestCalculator* calc = NewCalculator();
  const int beeps = GetMessageBeepCount();
  Keys(calc, "5/0=");
  EXPECT_EQ(GetMessageBeepCount(), beeps + 1);
  Keys(calc, "7");
  EXPECT_EQ(GetMessageBeepCount(), beeps + 2);
  EXPECT_EQ(calc->display, "Error");
  calc->SetBeepOnError(false);
  Keys(calc, "7");
  EXPECT_EQ(GetMessageBeepCount(), beeps + 2);
}

TEST_F(Calculator, DigitLimitFollowsThePrecision) {
  TTestCalculator* calc = NewCalculator();
  const int beeps = GetMessageBeepCount();
  Keys(calc, "123456789012345");
  EXPECT_EQ(calc->display, "123456789012345");
  Keys(calc, "6");
  EXPECT_EQ(calc->display, "123456789012345");
  EXPECT_EQ(GetMessageBeepCount(), beeps + 1);
  calc->display = "-12345678901234";
  Keys(calc, "5");
  EXPECT_EQ(calc->display, "-123456789012345");
  // A precision below 2 still takes two digits.
  calc->SetPrecision(1);
  Keys(calc, "c123");
  EXPECT_EQ(calc->display, "12");
}

TEST_F(Calculator, MemoryButtonsAreGrayedWhileTheMemoryIsZero) {
  TTestCalculator* calc = NewCalculator();
  EXPECT_TRUE(calc->Button(cbMC).Grayed);
  Keys(calc, "0M");
  EXPECT_TRUE(calc->Button(cbMC).Grayed);
  EXPECT_TRUE(calc->Button(cbMR).Grayed);
  Keys(calc, "3M");
  EXPECT_FALSE(calc->Button(cbMC).Grayed);
  EXPECT_FALSE(calc->Button(cbMR).Grayed);
  Keys(calc, "4P");
  EXPECT_EQ(calc->Memory(), 7);
  Keys(calc, "cR+1=");
  EXPECT_EQ(calc->display, "8");
  Keys(calc, "L");
  EXPECT_TRUE(calc->Button(cbMR).Grayed);
}

TEST_F(Calculator, ConstructorLayout) {
  TOwned<TTestCalculator> calc(new TTestCalculator(nullptr));
  EXPECT_EQ(calc->Button(cbBack).Bounds, TRect(46, 3, 93, 25));
  EXPECT_EQ(calc->Button(cbCancel).Bounds, TRect(96, 3, 143, 25));
  EXPECT_EQ(calc->Button(cbClear).Bounds, TRect(146, 3, 193, 25));
  EXPECT_EQ(calc->Button(cbMC).Bounds, TRect(3, 28, 31, 50));
  EXPECT_EQ(calc->Button(cbNum7).Bounds, TRect(41, 28, 69, 50));
  EXPECT_EQ(calc->Button(cbSqrt).Bounds, TRect(165, 28, 193, 50));
  EXPECT_EQ(calc->Button(cbEqual).Bounds, TRect(165, 103, 193, 125));
  EXPECT_EQ(calc->Width(), 198);
  EXPECT_EQ(calc->Height(), 131);
}

TEST_F(Calculator, AutoScaleSizesFollowTheClientArea) {
  struct Case {
    int w, h;
    int H, W, G, LW, font, cw, ch;
  } cases[] = {
      {198, 131, 23, 29, 3, 49, 8, 202, 133},
      {196, 128, 22, 28, 3, 48, 8, 196, 128},
      {400, 300, 46, 59, 6, 100, 17, 406, 266},
  };
  for (const auto& c : cases) {
    TTestCalculator* calc = NewCalculator();
    calc->SetBounds(0, 0, c.w, c.h);
    EXPECT_EQ(calc->ButtonHeight(), c.H) << c.w;
    EXPECT_EQ(calc->ButtonWidth(), c.W) << c.w;
    EXPECT_EQ(calc->Gap(), c.G) << c.w;
    EXPECT_EQ(calc->WideButtonWidth(), c.LW) << c.w;
    EXPECT_EQ(calc->CalcFontSize(), c.font) << c.w;
    EXPECT_EQ(calc->ClientWidth(), c.cw) << c.w;
    EXPECT_EQ(calc->ClientHeight(), c.ch) << c.w;
    calc->Free();
  }
  // Without AutoScale the buttons follow the font: twice its text height.
  TTestCalculator* calc = NewCalculator();
  calc->SetAutoScale(false);
  calc->Font()->SetSize(20);
  TcxScreenCanvas screen;
  screen.SetFont(calc->Font());
  EXPECT_EQ(calc->ButtonHeight(), 2 * screen.GetTextHeight("0"));
}

TEST_F(Calculator, ResizingKeepsMemoryAndThePendingOperation) {
  // Resizing used to clear the memory and the pending operation.
  TTestCalculator* calc = NewCalculator();
  Keys(calc, "3M4+");
  calc->SetBounds(0, 0, 300, 250);
  EXPECT_EQ(calc->Memory(), 3);
  EXPECT_EQ(calc->PendingOperator(), cbAdd);
  Keys(calc, "5=");
  EXPECT_EQ(calc->display, "9");
  EXPECT_FALSE(calc->Button(cbMR).Grayed);
}

TEST_F(Calculator, OverflowIsAnError) {
  // An overflow used to write an infinity text that the next operator could not read.
  TTestCalculator* calc = NewCalculator();
  Keys(calc, "999999999999999M");
  for (int i = 0; i < 30 && calc->State() != csError; ++i) Keys(calc, "*R");
  Keys(calc, "=");
  EXPECT_EQ(calc->State(), csError);
  EXPECT_EQ(calc->display, "Error");
  // A typed display that is no number: an error too, not an exception.
  calc->display = "abc";
  Keys(calc, "c");
  calc->display = "abc";
  Keys(calc, "+");
  EXPECT_EQ(calc->State(), csError);
}

TEST_F(Calculator, DisplayChangedAndCalculatedEvents) {
  TTestCalculator* calc = NewCalculator();
  int displayed = 0, calculated = 0;
  calc->OnDisplayChanged = TNotifyEvent([&](TObject*) { ++displayed; });
  calc->OnCalculated = TNotifyEvent([&](TObject*) { ++calculated; });
  Keys(calc, "12+3");
  EXPECT_EQ(displayed, 0);  // typed digits are no computed value
  Keys(calc, "=");
  EXPECT_EQ(displayed, 1);
  EXPECT_EQ(calculated, 1);
  Keys(calc, "%");
  EXPECT_EQ(calculated, 2);
  // The pressed button may be replaced.
  calc->OnButtonPressed = TcxButtonPressedEvent([](TObject*, TcxCalcButtonKind& b) {
    if (b == cbNum1) b = cbNum9;
  });
  Keys(calc, "c1");
  EXPECT_EQ(calc->display, "9");
}

TEST_F(Calculator, MouseClicksAButtonReleasedOverIt) {
  TTestCalculator* calc = NewCalculator();
  auto centre = [&](TcxCalcButtonKind b) {
    const TRect r = calc->Button(b).Bounds;
    return At(calc, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
  };
  Click(centre(cbNum7));
  Pump();
  EXPECT_EQ(calc->display, "7");
  EXPECT_TRUE(calc->Focused());
  // Pressed on 8, released over 9: nothing.
  MoveTo(centre(cbNum8));
  Press();
  EXPECT_TRUE(calc->Button(cbNum8).Down);
  MoveTo(centre(cbNum9));
  EXPECT_FALSE(calc->Button(cbNum8).Down);
  Release();
  EXPECT_EQ(calc->display, "7");
  // Back over it before the release: pressed.
  MoveTo(centre(cbNum8));
  Press();
  MoveTo(centre(cbNum9));
  MoveTo(centre(cbNum8));
  Release();
  EXPECT_EQ(calc->display, "78");
  // Grayed buttons take no press.
  Click(centre(cbMR));
  Pump();
  EXPECT_EQ(calc->display, "78");
}

TEST_F(Calculator, KeyboardPressesAndHoldsButtons) {
  TTestCalculator* calc = NewCalculator();
  calc->SetFocus();
  Pump();
  Type(u8"12+3");
  Key(VK_RETURN);
  Pump();
  EXPECT_EQ(calc->display, "15");
  InjectKey(VK_F9, true);
  Pump();
  EXPECT_EQ(calc->display, "-15");
  EXPECT_TRUE(calc->Button(cbSign).Down);
  EXPECT_EQ(calc->PressedButton(), cbSign);
  InjectKey(VK_F9, true);  // held: not pressed again
  Pump();
  EXPECT_EQ(calc->display, "-15");
  InjectKey(VK_F9, false);
  Pump();
  EXPECT_FALSE(calc->Button(cbSign).Down);
  KeyWith(VK_CONTROL, 'M');
  Pump();
  EXPECT_EQ(calc->Memory(), -15);
  Key(VK_ESCAPE);
  Pump();
  EXPECT_EQ(calc->display, "0");
  Type(u8"9@");
  Pump();
  EXPECT_EQ(calc->display, "3");
  Key('R');
  Pump();
  EXPECT_EQ(calc->display, "0.333333333333333");
  Key(VK_DELETE);
  Type(u8"46");
  Key(VK_BACK);
  Pump();
  EXPECT_EQ(calc->display, "4");
  // Copy and paste: the currency string is dropped.
  KeyWith(VK_CONTROL, 'C');
  Pump();
  EXPECT_EQ(Clipboard()->AsText(), "4");
  Clipboard()->SetAsText(FormatSettings().CurrencyString + "12.5 ");
  KeyWith(VK_CONTROL, 'V');
  Pump();
  EXPECT_EQ(calc->display, "12.5");
  EXPECT_EQ(calc->State(), csValid);
  Type(u8"1");
  Pump();
  EXPECT_EQ(calc->display, "12.51");
}

TEST_F(Calculator, PictureShowsCaptionColoursAndGrayedMemoryKeys) {
  TTestCalculator* calc = NewCalculator();
  auto hasColor = [&](const testsupport::TScreenShot& s, TcxCalcButtonKind b, TColor c) {
    const TRect r = calc->Button(b).Bounds;
    const TPoint tl = At(calc, r.Left, r.Top);
    for (int y = tl.Y; y < tl.Y + r.Height(); ++y)
      for (int x = tl.X; x < tl.X + r.Width(); ++x)
        if (Toward(s.At(x, y), ColorToRGB(c), ColorToRGB(clBtnFace))) return true;
    return false;
  };
  auto shot = ShotWhen([&](const testsupport::TScreenShot& s) { return hasColor(s, cbNum7, clBlue); });
  EXPECT_TRUE(hasColor(shot, cbNum7, clBlue));
  EXPECT_TRUE(hasColor(shot, cbAdd, clRed));
  EXPECT_TRUE(hasColor(shot, cbSqrt, clNavy));
  EXPECT_TRUE(hasColor(shot, cbBack, clMaroon));
  EXPECT_FALSE(hasColor(shot, cbMC, clRed));  // grayed: embossed
  Keys(calc, "3M");
  shot = ShotWhen([&](const testsupport::TScreenShot& s) { return hasColor(s, cbMC, clRed); });
  EXPECT_TRUE(hasColor(shot, cbMC, clRed));
}

}  // namespace
