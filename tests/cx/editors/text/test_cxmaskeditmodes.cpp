// The mask modes driven as a masked editor drives them: keys and characters go to the
// mode first, and what it lets through reaches a single-line edit that behaves as the
// native one (insertion, deletion, caret and Shift selection).
#include "cx/editors/text/cxMaskEditModes.h"

#include "platform/core/sysutils.h"
#include "platform/win/input.h"
#include "platform/win/messages.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Runs the mask modes without a window, against a fake host that keeps a plain string with an
// anchor and a caret. A key or character goes to the mode's Process method first, and when that
// answers true the fake applies ordinary edit behaviour to its string. The mode works on the same
// string and selection through the host interface, so the tests compare Shown after a step to see
// what both did. The settings are plain fields that a test can flip between calls. Modes created
// with no host take their settings directly and are used for formatting and checking alone.
class TFakeMaskSettings : public IcxMaskEditModeSettings {
 public:
  bool BeepOnError() const override { return Beep; }
  bool CaseInsensitive() const override { return Insensitive; }
  bool IgnoreMaskBlank() const override { return IgnoreBlank; }
  TEditCharCase CharCase() const override { return Case; }

  // Beeps start switched on so that refused input can be counted, and masks match either letter
  // case until a test turns that off.
  bool Beep = true;
  bool Insensitive = true;
  bool IgnoreBlank = false;
  TEditCharCase Case = ecNormal;
};

// A masked editor reduced to its mode and its inner edit.
class TFakeMaskEdit : public IcxMaskEditModeHost {
 public:
  // The settings argument is null because the mode has this host to ask through GetModeSettings.
  // Compile must come before GetEmptyText, since the empty text is made from the mask, as with the
  // opening bracket of a telephone number.
  TFakeMaskEdit(TClass AModeClass, const AnsiString& AMask) {
    Mode = TcxMaskEditCustomMode::Create(AModeClass, this, nullptr);
    Mode->Compile(AMask);
    SetText(Mode->GetEmptyText());
  }
  ~TFakeMaskEdit() { Mode->Free(); }

  // The text set from outside, as the editor's display value: caret at the end.
  void SetText(const AnsiString& AText) {
    // The text is fitted and the caret placed before TextChanged, so the mode finds the two in
    // agreement if it asks the host for them.
    text_ = Mode->FormatWithMask(AText);
    anchor_ = caret_ = static_cast<int>(text_.size());
    Mode->TextChanged(text_);
  }
  // A selection made with the mouse; the caret is at Caret.
  void Select(int Anchor, int Caret) {
    // The anchor may lie after the caret, as in a drag to the left. The two ends are kept apart
    // because a key with Shift moves the caret alone.
    anchor_ = Anchor;
    caret_ = Caret;
    Mode->AfterMouseAction();
  }
  void Click(int Position) { Select(Position, Position); }

  // The mode answers false when it has dealt with a key itself, and true lets the native behaviour
  // follow. The Shift state is stored first because the mode can ask for it through IsSelecting
  // during the call.
  void Key(Word AKey, bool AShift = false) {
    selecting_ = AShift;
    bool pass = true;
    switch (AKey) {
      case VK_LEFT: pass = Mode->ProcessLeft(); break;
      case VK_RIGHT: pass = Mode->ProcessRight(); break;
      case VK_HOME: pass = Mode->ProcessHome(); break;
      case VK_END: pass = Mode->ProcessEnd(); break;
      case VK_DELETE: pass = Mode->ProcessDelete(); break;
      default: break;
    }
    if (pass) NativeKey(AKey);
  }
  void Backspace() {
    selecting_ = false;
    if (Mode->ProcessBackspace()) NativeKey(VK_BACK);
  }
  void Type(const AnsiString& AChars) {
    selecting_ = false;
    for (char c : AChars) {
      // ProcessChar takes the character by reference and may change it, so it works on a copy, and
      // what it leaves there is inserted.
      char key = c;
      if (Mode->ProcessChar(key)) NativeChar(key);
    }
  }
  // A paste: the mode prepares, the clipboard text replaces the selection, the display
  // is reset through the mask and the mode places the caret.
  void Paste(const AnsiString& AText) {
    // The mode is told the length before the clipboard text arrives; from then on the string holds
    // raw text until FormatWithMask has fitted it.
    Mode->SetPastedTextLength(static_cast<int>(AText.size()));
    Mode->BeforePaste();
    // Read after BeforePaste, because the mode can move the selection through the host in that
    // call.
    const int start = GetModeSelStart();
    Replace(AText);
    text_ = Mode->FormatWithMask(text_);
    // The fitted text can be shorter than the raw one when the mask refuses part of it, so the
    // caret is held to its end.
    anchor_ = caret_ = std::min(start, static_cast<int>(text_.size()));
    Mode->TextChanged(text_);
    // The caret goes behind the pasted characters: .cn pasted at 12 puts it at 15. Where the mask
    // took fewer characters it stops at the end of the text.
    anchor_ = caret_ = std::min(start + static_cast<int>(AText.size()), static_cast<int>(text_.size()));
    Mode->AfterMouseAction();  // the editor's caret setter tells the mode
    Mode->ProcessPastedText();
  }

  // The text with the selection in brackets, or the caret as |.
  AnsiString Shown() const {
    const int s = std::min(anchor_, caret_), e = std::max(anchor_, caret_);
    if (s == e) return text_.substr(0, static_cast<size_t>(s)) + "|" + text_.substr(static_cast<size_t>(s));
    return text_.substr(0, static_cast<size_t>(s)) + "[" +
           text_.substr(static_cast<size_t>(s), static_cast<size_t>(e - s)) + "]" +
           text_.substr(static_cast<size_t>(e));
  }
  const AnsiString& Text() const { return text_; }

  // IcxMaskEditModeHost
  IcxMaskEditModeSettings* GetModeSettings() override { return &Settings; }
  bool IsModeEditActive() override { return true; }
  bool HasModeWindow() override { return true; }
  bool IsModeEditModified() override { return false; }
  AnsiString GetPreparedDisplayText() override { return text_; }
  AnsiString GetInnerText() override { return text_; }
  // As in a native edit, replacing the whole text puts the caret at the start, so a mode that
  // wants it elsewhere has to place it afterwards.
  void SetInnerEditText(const AnsiString& AText) override {
    text_ = AText;
    anchor_ = caret_ = 0;
  }
  int GetModeSelStart() override { return std::min(anchor_, caret_); }
  int GetModeSelLength() override { return std::abs(caret_ - anchor_); }
  void SetModeSelStart(int AValue) override {
    anchor_ = caret_ = std::clamp(AValue, 0, static_cast<int>(text_.size()));
  }
  // Extends from the left end of the selection, so the anchor ends up left and the caret right.
  // SetModeSelStart collapses the selection and therefore has to be called before this, not after.
  void SetModeSelLength(int AValue) override {
    anchor_ = GetModeSelStart();
    caret_ = std::clamp(anchor_ + AValue, 0, static_cast<int>(text_.size()));
  }
  int GetCaretCharIndex() override { return caret_; }
  bool IsSelecting() override { return selecting_; }
  // Goes straight to the native behaviour; sent through Key, it would come back to the mode that
  // is sending it.
  void SendKeyToSelf(Word AKey) override { NativeKey(AKey); }
  void SendTextToSelf(const AnsiString& AText) override { Replace(AText); }
  bool ProcessSpecialInput(char& AChar, int) override {
    // Answers true even for a character it has turned into NUL, so the mode has to notice the NUL
    // itself. While SpecialNul is 0, ordinary characters pass unchanged.
    if (AChar == SpecialNul) AChar = 0;
    return true;
  }
  char GetPendingTrailByte() override { return 0; }
  void SetEditValueForMode(const AnsiString& AValue) override { EditValue = AValue; }

  TFakeMaskSettings Settings;
  TcxMaskEditCustomMode* Mode;
  AnsiString EditValue;
  char SpecialNul = 0;  // a character the special-input hook turns into NUL

 private:
  // Typing, pasting and deleting a selection all end here. With nothing selected it inserts, and
  // with an empty text it deletes. The start is read first because the selection no longer matches
  // the string once that has changed.
  void Replace(const AnsiString& AText) {
    const int s = GetModeSelStart();
    text_.replace(static_cast<size_t>(s), static_cast<size_t>(GetModeSelLength()), AText);
    anchor_ = caret_ = s + static_cast<int>(AText.size());
  }
  void NativeChar(char AChar) { Replace(AnsiString(1, AChar)); }
  void NativeKey(Word AKey) {
    const int length = static_cast<int>(text_.size());
    const int s = GetModeSelStart(), e = std::max(anchor_, caret_);
    switch (AKey) {
      // Without Shift a selection collapses to the end on the side of the key and goes no further:
      // from 9 to 11, Left gives 9 and Right gives 11. A bare caret moves by one and stops at the
      // ends of the text.
      case VK_LEFT:
        if (selecting_) caret_ = std::max(0, caret_ - 1);
        else anchor_ = caret_ = s == e ? std::max(0, s - 1) : s;
        break;
      case VK_RIGHT:
        if (selecting_) caret_ = std::min(length, caret_ + 1);
        else anchor_ = caret_ = s == e ? std::min(length, e + 1) : e;
        break;
      case VK_HOME:
        caret_ = 0;
        if (!selecting_) anchor_ = 0;
        break;
      case VK_END:
        caret_ = length;
        if (!selecting_) anchor_ = length;
        break;
      case VK_BACK:
        if (s != e) Replace("");
        else if (s > 0) {
          text_.erase(static_cast<size_t>(s - 1), 1);
          anchor_ = caret_ = s - 1;
        }
        break;
      // A selection goes as a whole. With none, Delete at the end of the text changes nothing, and
      // neither does Backspace at the start.
      case VK_DELETE:
        if (s != e) Replace("");
        else if (s < length) text_.erase(static_cast<size_t>(s), 1);
        break;
      default: break;
    }
  }

  AnsiString text_;
  int anchor_ = 0;
  int caret_ = 0;
  bool selecting_ = false;
};

// In an edit mask the slash and the colon mean the date and time separators, so both are pinned
// for the literals to come out the same on every system, and the shared settings are put back
// afterwards.
class MaskModes : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = FormatSettings();
    FormatSettings().DateSeparator = '/';
    FormatSettings().TimeSeparator = ':';
  }
  void TearDown() override { FormatSettings() = saved_; }

  // The head and tail of a regular-expression mode make up the text.
  static void ExpectSplit(TFakeMaskEdit& E) {
    // The mode keeps these two parts beside the host's string, and an edit that reached one but
    // not the other shows up here. The extended mode is passed in as well, so the cast relies on
    // its being a kind of the expression mode.
    auto* mode = DownCast<TcxMaskEditRegExprMode>(E.Mode);
    EXPECT_EQ(mode->Head() + mode->Tail(), E.Text());
  }

 private:
  TFormatSettings saved_;
};

TClass Standard() { return TcxMaskEditStandardMode::StaticClass(); }
TClass RegExpr() { return TcxMaskEditRegExprMode::StaticClass(); }
TClass RegExprEx() { return TcxMaskEditRegExprExMode::StaticClass(); }

// ---------------------------------------------------------------------------------
// Standard mode

TEST_F(MaskModes, StandardTypingOverwritesAndSkipsLiterals) {
  TFakeMaskEdit e(Standard(), "00/00");
  e.SetText("");
  e.Key(VK_HOME);
  EXPECT_EQ(e.Shown(), "[_]_/__");
  e.Type("12");
  EXPECT_EQ(e.Shown(), "12/[_]_");
  e.Type("3");
  EXPECT_EQ(e.Shown(), "12/3[_]");
  e.Backspace();
  EXPECT_EQ(e.Shown(), "12/[_]_");
  e.Type("34");
  EXPECT_EQ(e.Shown(), "12/34|");
  // Overwriting in the middle, and a letter a numeric place does not take.
  e.Click(1);
  // The numeric place refuses the x and the caret stays on the 2. The 9 then overwrites that 2 and
  // the caret moves over the slash.
  const int beeps = GetMessageBeepCount();
  e.Type("x9");
  EXPECT_EQ(e.Shown(), "19/[3]4");
  EXPECT_EQ(GetMessageBeepCount(), beeps) << "a refused character is dropped silently";
  e.Key(VK_DELETE);
  EXPECT_EQ(e.Shown(), "19/[_]4");
  // The value form writes a blank place as a space, not as the underscore on display.
  EXPECT_EQ(e.Mode->FormatText(e.Text()), "19/ 4");
}

TEST_F(MaskModes, StandardCaretKeys) {
  struct TCase {
    const char* Mask;
    int Anchor, Caret;
    Word Key;
    bool Shift;
    const char* Shown;
  };
  // In (000)00 the places are at 1, 2, 3, 5 and 6, the literals at 0 and 4, and the end is 7. So
  // Right from 3 goes to 5 and Left from 5 back to 3. In the last case the selection runs from 2
  // to 4: the place under the caret stays in and the one to its left joins it.
  static const TCase cases[] = {
      {"(000)00", 4, 4, VK_HOME, false, "([_]__)__"},
      {"(000)00", 0, 0, VK_RIGHT, false, "([_]__)__"},
      {"(000)00", 3, 3, VK_RIGHT, false, "(___)[_]_"},
      {"(000)00", 5, 5, VK_LEFT, false, "(__[_])__"},
      {"(000)00", 1, 1, VK_LEFT, false, "([_]__)__"},   // only a literal before: stays
      {"(000)00", 0, 4, VK_LEFT, false, "([_]__)__"},   // a longer selection: its first place
      {"(000)00", 1, 6, VK_RIGHT, false, "(___)[_]_"},  // ... or its last place
      {"(000)00", 2, 7, VK_RIGHT, false, "(___)__|"},   // reaching the end: the end
      {"(000)00", 2, 2, VK_END, false, "(___)__|"},
      {"(000)00", 2, 2, VK_END, true, "(_[__)__]"},
      // Shift from a one-character caret: the native selection grows from there.
      {"(000)00", 3, 2, VK_RIGHT, true, "(_[_]_)__"},
      {"(000)00", 3, 3, VK_LEFT, true, "(_[__])__"},
  };
  for (const TCase& c : cases) {
    TFakeMaskEdit e(Standard(), c.Mask);
    e.SetText("");
    e.Select(c.Anchor, c.Caret);
    e.Key(c.Key, c.Shift);
    EXPECT_EQ(e.Shown(), c.Shown) << c.Mask << " " << c.Anchor << ".." << c.Caret << " key " << c.Key;
  }
}

TEST_F(MaskModes, StandardPasteOverwritesFromTheCaret) {
  TFakeMaskEdit e(Standard(), "000-0000;0;_");
  e.SetText("");
  e.Click(0);
  // The text brings its own dash, which falls on the literal at 3. The five characters fill
  // positions 0 to 4 and the caret goes on to 5.
  e.Paste("555-1");
  EXPECT_EQ(e.Shown(), "555-1[_]__");
  e.Type("234");
  EXPECT_EQ(e.Text(), "555-1234");
  EXPECT_EQ(e.Mode->FormatText(e.Text()), "5551234") << "literals not saved";
  EXPECT_TRUE(e.Mode->IsTextValid(e.Text()));
}

TEST_F(MaskModes, StandardValidityAndEmptyValue) {
  TFakeMaskEdit e(Standard(), "00/00");
  EXPECT_EQ(e.Mode->GetEmptyText(), "  /  ");
  EXPECT_FALSE(e.Mode->IsTextValid("__/__"));
  e.Settings.IgnoreBlank = true;
  EXPECT_TRUE(e.Mode->IsTextValid("__/__")) << "the empty display text with IgnoreMaskBlank";
  // The setting forgives a text that is blank throughout, but not one that is partly filled.
  EXPECT_FALSE(e.Mode->IsTextValid("1_/__"));

  // Without an active editor the empty value waits for UpdateEditValue.
  TFakeMaskSettings settings;
  TcxMaskEditCustomMode* display = TcxMaskEditCustomMode::Create(Standard(), nullptr, &settings);
  display->Compile(">LL");
  EXPECT_TRUE(display->EditValuePending());
  // The > in the mask turns the letters that follow it into upper case.
  EXPECT_EQ(display->FormatWithMask("ab"), "AB");
  settings.Case = ecUpperCase;
  EXPECT_EQ(display->FormatText("ab"), "ab") << "the editor's letter case does the rewriting";
  // The same mode takes another mask in place of the first one; no new object is needed.
  display->Compile("   ");
  EXPECT_EQ(display->FormatText("anything"), "anything") << "a blank mask is no mask";
  EXPECT_EQ(display->GetEmptyText(), "");
  display->Free();
}

TEST_F(MaskModes, StandardSpecialInputTurnedIntoNulBeeps) {
  TFakeMaskEdit e(Standard(), "000");
  e.SpecialNul = '7';
  e.Click(0);
  const int beeps = GetMessageBeepCount();
  // The 7 would fit a numeric place, but the hook turns it into NUL. Nothing is inserted, the
  // caret stays and one beep sounds, whereas a character the place itself refuses is dropped in
  // silence.
  e.Type("7");
  EXPECT_EQ(e.Shown(), "[_]__");
  EXPECT_EQ(GetMessageBeepCount(), beeps + 1);
}

// ---------------------------------------------------------------------------------
// Regular-expression mode

TEST_F(MaskModes, RegExprRefusesWhatDoesNotFit) {
  TFakeMaskEdit e(RegExpr(), "\\d+");
  e.Type("123");
  const int beeps = GetMessageBeepCount();
  // Here a refused letter beeps, unlike in the standard mode.
  e.Type("a");
  EXPECT_EQ(e.Shown(), "123|");
  EXPECT_EQ(GetMessageBeepCount(), beeps + 1);
  e.Key(VK_HOME);
  e.Key(VK_DELETE);
  EXPECT_EQ(e.Shown(), "|23");
  ExpectSplit(e);
  // The text is now 23, so two Backspaces empty it in silence. The third finds nothing and gives
  // the second beep of this test.
  e.Key(VK_END);
  e.Backspace();
  e.Backspace();
  EXPECT_EQ(e.Shown(), "|");
  e.Backspace();
  EXPECT_EQ(GetMessageBeepCount(), beeps + 2) << "nothing before the caret beeps";
}

TEST_F(MaskModes, RegExprCutsATailThatNoLongerFits) {
  TFakeMaskEdit e(RegExpr(), "(ab)+");
  e.SetText("abab");
  e.Click(2);
  // Delete takes the a at 2 and leaves a single b behind the caret. A b cannot follow ab in this
  // expression, so it goes as well.
  e.Key(VK_DELETE);
  EXPECT_EQ(e.Shown(), "ab|");
  e.Backspace();
  EXPECT_EQ(e.Shown(), "a|");
  e.Type("b");
  EXPECT_EQ(e.Shown(), "ab|");
  ExpectSplit(e);
}

TEST_F(MaskModes, RegExprEmailTypedEditedAndPasted) {
  TFakeMaskEdit e(RegExpr(), "\\w+(\\.\\w+)*@\\w+(\\.\\w+)+");
  e.Type("ann@mail..com");
  EXPECT_EQ(e.Shown(), "ann@mail.com|") << "a second dot in a row is refused";
  EXPECT_TRUE(e.Mode->IsTextValid(e.Text()));
  EXPECT_FALSE(e.Mode->IsTextValid("ann@mail")) << "incomplete";
  // The caret moved into the name: typing inserts, Backspace and Delete remove there.
  for (int i = 0; i < 9; ++i) e.Key(VK_LEFT);
  EXPECT_EQ(e.Shown(), "ann|@mail.com");
  e.Type("ie");
  EXPECT_EQ(e.Shown(), "annie|@mail.com");
  e.Backspace();
  e.Key(VK_DELETE);
  EXPECT_EQ(e.Shown(), "anni|mail.com") << "the rest fits the name, so it stays";
  // The text is still a possible beginning of an address, which is why it was kept, but without an
  // @ it is not a whole one.
  EXPECT_FALSE(e.Mode->IsTextValid(e.Text()));
  e.Type("@");
  EXPECT_EQ(e.Shown(), "anni@|mail.com");
  ExpectSplit(e);
  // A selection typed over, and a paste at the end.
  e.Select(5, 9);
  // The selection from 5 to 9 is the word mail. The b replaces it, and .com stays because it fits
  // after each of the three letters.
  e.Type("box");
  EXPECT_EQ(e.Shown(), "anni@box|.com");
  e.Key(VK_END);
  e.Paste(".cn");
  EXPECT_EQ(e.Shown(), "anni@box.com.cn|");
  ExpectSplit(e);
  e.Backspace();
  EXPECT_EQ(e.Shown(), "anni@box.com.c|");
  // One letter is enough for the last part, so the address is complete even after the Backspace.
  EXPECT_TRUE(e.Mode->IsTextValid(e.Text()));
}

TEST_F(MaskModes, RegExprCompileErrorsListed) {
  TFakeMaskSettings settings;
  TcxMaskEditCustomMode* mode = TcxMaskEditCustomMode::Create(RegExpr(), nullptr, &settings);
  try {
    mode->Compile("(a");
    ADD_FAILURE() << "compiled";
  } catch (const EcxMaskEditError& E) {
    EXPECT_EQ(E.Message(), "Regular expression errors:\r\nMissing ')'");
  }
  // The mode that has just raised is used again, so a failed compile must leave it able to take
  // another mask.
  mode->Compile("a+");
  // The A matches because letter case is ignored by default, and it is written as the mask has it.
  // The x fits nowhere and is left out.
  EXPECT_EQ(mode->FormatWithMask("aAxa"), "aaa") << "the mask's letter case";
  EXPECT_TRUE(mode->IsTextValid(""));
  EXPECT_FALSE(mode->IsTextValid("ab"));
  // The changed setting counts at the next check, with no new call of Compile.
  settings.Insensitive = false;
  EXPECT_FALSE(mode->IsTextValid("A"));
  mode->Free();
}

// ---------------------------------------------------------------------------------
// Extended regular-expression mode

TEST_F(MaskModes, RegExprExInsertsAndRemovesForcedLiterals) {
  TFakeMaskEdit e(RegExprEx(), "\\d\\d-\\d\\d");
  e.Type("12");
  EXPECT_EQ(e.Shown(), "12-|");
  // The dash goes together with the 2. If the dash alone were removed the text would be 12 again,
  // the very text after which the mask adds a dash.
  e.Backspace();
  EXPECT_EQ(e.Shown(), "1|");
  e.Type("234");
  EXPECT_EQ(e.Shown(), "12-34|");
  ExpectSplit(e);
  EXPECT_TRUE(e.Mode->IsTextValid(e.Text()));
}

TEST_F(MaskModes, RegExprExTelephoneNumber) {
  TFakeMaskEdit e(RegExprEx(), "\\(\\d\\d\\d\\)\\d\\d\\d-\\d\\d\\d\\d");
  // The opening bracket is forced from the start, so the empty text of this mask is a bracket, and
  // that counts as valid where a text of nothing but digits so far would not.
  EXPECT_EQ(e.Mode->GetEmptyText(), "(");
  EXPECT_TRUE(e.Mode->IsTextValid("("));
  EXPECT_EQ(e.Shown(), "(|");
  e.Type("5551234567");
  EXPECT_EQ(e.Shown(), "(555)123-4567|");
  EXPECT_TRUE(e.Mode->IsTextValid(e.Text()));
  // A step left over a forced literal takes the digit before it as well.
  for (int i = 0; i < 4; ++i) e.Key(VK_LEFT);
  EXPECT_EQ(e.Shown(), "(555)123-|4567");
  e.Key(VK_LEFT);
  EXPECT_EQ(e.Shown(), "(555)12|3-4567");
  e.Key(VK_RIGHT);
  EXPECT_EQ(e.Shown(), "(555)123-|4567") << "a step right carries the forced literal along";
  e.Backspace();
  EXPECT_EQ(e.Shown(), "(555)12|") << "the rest no longer fits after 12";
  ExpectSplit(e);
  e.Type("3");
  EXPECT_EQ(e.Shown(), "(555)123-|");
  // The leading literal stays: Home, Delete and Backspace at the start do nothing.
  const int beeps = GetMessageBeepCount();
  e.Key(VK_HOME);
  e.Key(VK_DELETE);
  EXPECT_EQ(e.Text(), "(555)123-");
  e.Click(1);
  e.Backspace();
  EXPECT_EQ(e.Shown(), "(|555)123-");
  // Home makes no sound. The two beeps come from Delete in front of the bracket and from Backspace
  // right behind it.
  EXPECT_EQ(GetMessageBeepCount(), beeps + 2);
  // Delete in the middle: the rest is fitted again.
  e.Key(VK_DELETE);
  // Without its first 5 the rest is 55)123-, which has a bracket where the third digit is due. It
  // is dropped as a whole, not kept up to the digits that would fit.
  EXPECT_EQ(e.Text(), "(");
  ExpectSplit(e);
  // Three digits fill the group, and the mask adds the closing bracket by itself.
  e.Paste("555");
  EXPECT_EQ(e.Text(), "(555)");
  ExpectSplit(e);
}

TEST_F(MaskModes, RegExprExSelectionFromTheStartKeepsTheLeadingLiteral) {
  // The detached selection leaves the automaton at the head's end, so the leading
  // literal is found again instead of the typed digit standing before it.
  TFakeMaskEdit e(RegExprEx(), "\\(\\d\\d\\d\\)");
  e.Type("123");
  EXPECT_EQ(e.Text(), "(123)");
  // The selection covers the bracket, the 1 and the 2, so 3) is left over. After the 9 that rest
  // is one digit short before its bracket, and it is cut.
  e.Select(0, 3);
  e.Type("9");
  EXPECT_EQ(e.Shown(), "(9|");
  ExpectSplit(e);
  e.Type("87");
  EXPECT_EQ(e.Text(), "(987)");
  EXPECT_TRUE(e.Mode->IsTextValid(e.Text()));
  e.Select(0, 5);
  // The whole text is selected, yet the bracket remains because the mask puts it back.
  e.Backspace();
  EXPECT_EQ(e.Shown(), "(|");
  ExpectSplit(e);
}

TEST_F(MaskModes, RegExprExSelectionCollapsedByLeftAndRight) {
  struct TCase {
    int Anchor, Caret;
    Word Key;
    const char* Typed;
    const char* Shown;
  };
  // The head follows the caret the inner edit leaves; typing goes there.
  static const TCase cases[] = {
      {9, 11, VK_LEFT, "7", "(555)123-7|456"},
      {11, 9, VK_LEFT, "7", "(555)123-7|456"},
      {9, 11, VK_RIGHT, "7", "(555)123-457|6"},
      {11, 9, VK_RIGHT, "7", "(555)123-457|6"},
      {1, 4, VK_LEFT, "9", "(9|"},  // the rest no longer fits after (9
  };
  for (const TCase& c : cases) {
    TFakeMaskEdit e(RegExprEx(), "\\(\\d\\d\\d\\)\\d\\d\\d-\\d\\d\\d\\d");
    // Nine digits leave one place free at the end, so a 7 typed into the last group still leaves
    // room for the rest: 7 and 456 make four. The selection from 9 to 11 covers 45, and each key
    // is tried with both directions of dragging, which must end alike.
    e.Type("555123456");
    e.Select(c.Anchor, c.Caret);
    e.Key(c.Key);
    ExpectSplit(e);
    e.Type(c.Typed);
    EXPECT_EQ(e.Shown(), c.Shown) << c.Anchor << ".." << c.Caret << " key " << c.Key;
    ExpectSplit(e);
  }
}

TEST_F(MaskModes, RegExprExFormatsWithoutEditor) {
  TFakeMaskSettings settings;
  TcxMaskEditCustomMode* mode = TcxMaskEditCustomMode::Create(RegExprEx(), nullptr, &settings);
  mode->Compile("\\d\\d-\\d\\d");
  EXPECT_EQ(mode->FormatWithMask("12"), "12-");
  // This mask begins with a digit, so nothing is forced at the start and the empty text really is
  // empty.
  EXPECT_EQ(mode->GetEmptyText(), "");
  EXPECT_TRUE(mode->IsTextValid(""));
  EXPECT_FALSE(mode->IsTextValid("12-"));
  settings.IgnoreBlank = true;
  // An unfinished 12- passes once IgnoreMaskBlank is on, while a partly filled standard mask stays
  // refused under the same setting.
  EXPECT_TRUE(mode->IsTextValid("12-"));
  mode->Compile("'ID:'\\d+");
  EXPECT_EQ(mode->GetEmptyText(), "ID:");
  // With no host there is nobody to take the forced ID: through SetEditValueForMode, so the mode
  // reports the value as pending.
  EXPECT_TRUE(mode->EditValuePending());
  mode->Free();
}

}  // namespace
