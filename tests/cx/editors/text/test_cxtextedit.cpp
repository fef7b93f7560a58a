// The text editor driven as a user drives it: typing, a maximum length counted in
// characters, completion from lookup items, stepping through them, Tab and Enter, text
// messages, clipboard, password echo and where the text is painted.
#include "cx/editors/text/cxTextEdit.h"
#include "platform/core/encoding.h"
#include "platform/core/sysutils.h"
#include "platform/vcl/clipbrd.h"
#include "tests/cx/editors/text/editunits.h"

namespace {

// Properties whose editing mode a test chooses.
class TModeProperties : public TcxTextEditProperties {
  BRI_CLASS(TModeProperties, TcxTextEditProperties)
 public:
  explicit TModeProperties(TPersistent* AOwner) : TcxTextEditProperties(AOwner) {}
  // Shared by all objects of the class, since the editor is given only the properties' class and
  // not an object to set up. A test sets it before it creates its editor.
  static inline TcxTextEditingMode Mode = temEdit;
  TcxTextEditingMode GetViewStyle() override { return Mode; }
};

// A text editor whose keyboard and wheel step through its items.
class TModeEdit : public TcxCustomTextEdit {
  BRI_CLASS(TModeEdit, TcxCustomTextEdit)
 public:
  explicit TModeEdit(TComponent* AOwner) : TcxCustomTextEdit(AOwner) {}
  TClass GetPropertiesClass() override { return TModeProperties::StaticClass(); }
  bool Hook219(int) override { return true; }
};

class CxTextEdit : public TEditFormTest {
 protected:
  // Mode is static and would carry over from the test before, so each test starts from temEdit.
  void SetUp() override {
    TEditFormTest::SetUp();
    TModeProperties::Mode = temEdit;
  }
  // The form owns the editor and frees it with itself, though a test may free one earlier. Pump
  // lets the pending window messages run before the test goes on.
  template <class E = TcxTextEdit>
  E* Editor(int x = 10, int y = 10, int w = 150) {
    E* e = new E(form);
    e->SetParent(form);
    e->SetBounds(x, y, w, 21);
    Pump();
    return e;
  }
  void Focus(TcxCustomTextEdit* e) {
    e->SetFocus();
    Pump();
  }
  // Source literals are UTF-8 while the editor holds ANSI text. The expected positions below rest
  // on a Chinese character taking two bytes after this conversion.
  static AnsiString Gbk(const char8_t* utf8) { return Utf8ToAnsi(reinterpret_cast<const char*>(utf8)); }
};

TEST_F(CxTextEdit, TypedTextBecomesTheTextAndTheEditValue) {
  TcxTextEdit* e = Editor();
  // A second editor gives Tab somewhere to move the focus to.
  Editor(10, 40);
  Focus(e);
  Type(u8"Hello");
  Pump();
  // Before, the editor answered WM_GETTEXT with one more than it copied: the text ended in a zero.
  EXPECT_EQ(e->Text(), "Hello");
  EXPECT_EQ(e->Text().size(), 5u);
  EXPECT_TRUE(e->ModifiedAfterEnter());
  // The text is checked while the editor still has the focus, the edit value only after Tab has
  // left it.
  Key(VK_TAB);
  Pump();
  EXPECT_EQ(VarToStr(e->EditValue()), "Hello");
}

// The search kept 16-bit bounds: for a caret at 35,000 of 40,000 characters it answered
// -25536.
TEST_F(CxTextEdit, TheCaretIsFoundAnywhereInALongText) {
  TcxTextEdit* e = Editor();
  Focus(e);
  e->SetText(AnsiString(40000, 'a'));
  // Without the full length, the positions below would not exist in the text, so the test ends
  // here if it is short.
  ASSERT_EQ(e->Text().size(), 40000u);
  // The positions cover both ends, the two sides of the 16-bit limit at 32,767, and finally two
  // jumps backwards, so that an answer can't come right merely by moving forward.
  for (int at : {0, 1, 75, 32767, 32768, 35000, 39999, 40000, 20000, 2}) {
    e->SetSelStart(at);
    // A selection has two ends. Emptying it leaves the caret as the one position to find.
    e->SetSelLength(0);
    Pump();
    EXPECT_EQ(e->GetCaretCharIndex(), at);
  }
}

// The limit is five characters whatever their size in bytes: "ab中文c" is full at seven bytes and
// the 'd' after it is refused.
TEST_F(CxTextEdit, MaxLengthCountsCharactersAndRefusesTheSixth) {
  struct Case {
    const char8_t* typed;
    const char8_t* expected;
  };
  const Case cases[] = {
      {u8"abcdefg", u8"abcde"},
      {u8"ab中文cd", u8"ab中文c"},  // a double-byte character counts one
      {u8"中文中文中文", u8"中文中文中"},
  };
  for (const Case& c : cases) {
    TcxTextEdit* e = Editor();
    e->Properties()->SetMaxLength(5);
    Focus(e);
    Type(c.typed);
    Pump();
    EXPECT_EQ(e->Text(), Gbk(c.expected)) << reinterpret_cast<const char*>(c.typed);
    // Each case starts with a new editor at the same place, so the old one has to go first.
    FreeAndNil(e);
  }
}

TEST_F(CxTextEdit, ACharacterTypedIntoTheMiddleOfAFullTextIsRefused) {
  TcxTextEdit* e = Editor();
  e->Properties()->SetMaxLength(5);
  Focus(e);
  Type(u8"abcde");
  // Two steps left put the caret between 'c' and 'd'. The 'X' must neither go in there nor push
  // the last letter out.
  Key(VK_LEFT);
  Key(VK_LEFT);
  Type(u8"X");
  Pump();
  EXPECT_EQ(e->Text(), "abcde");
  // Pasted text is cut to the limit and never splits a double-byte character.
  e->Properties()->SetMaxLength(3);
  Clipboard()->SetAsText(Gbk(u8"12中文"));
  // The five letters already exceed the new limit of three. Selecting them all makes the paste
  // replace them, so only the pasted text is measured.
  e->SelectAll();
  KeyWith(VK_CONTROL, 'V');
  Pump();
  EXPECT_EQ(e->Text(), Gbk(u8"12中"));  // the native paste took it all before
  // Positions count bytes: two digits and one double-byte character put the caret at 4, the end of
  // the text.
  EXPECT_EQ(e->SelStart(), 4);
  EXPECT_EQ(e->SelLength(), 0);
  // A length of 0 lifts the limit, which the second paste needs to reach five characters. It is
  // also the change of settings that the next check is about.
  e->Properties()->SetMaxLength(0);
  // Before, the pasted text counted as unmodified and a change of the settings brought the old text back.
  EXPECT_EQ(e->Text(), Gbk(u8"12中"));
  Clipboard()->SetAsText("xy");
  KeyWith(VK_CONTROL, 'V');
  Pump();
  EXPECT_EQ(e->Text(), Gbk(u8"12中xy"));
}

TEST_F(CxTextEdit, EditListCompletesTypedTextFromTheItems) {
  TModeProperties::Mode = temEditList;
  TModeEdit* e = Editor<TModeEdit>();
  e->Properties()->LookupItems()->SetText("Apple\nBanana\n");
  Focus(e);
  // The letter matches without regard to case, and the text takes the spelling of the item. The
  // one typed letter stays outside the selection and the five completed ones, "anana", are
  // selected, so that further typing replaces them.
  Type(u8"b");
  Pump();
  EXPECT_EQ(e->Text(), "Banana");
  EXPECT_EQ(e->SelStart(), 1);
  EXPECT_EQ(e->SelLength(), 5);
  EXPECT_TRUE(e->FindSelection());
  // Backspace takes the typed letter together with the completed tail. Removing only the selection
  // would leave "B", which would be completed to the same item again.
  Key(VK_BACK);
  Pump();
  EXPECT_EQ(e->Text(), "");
  // A letter that no item starts with is refused.
  Type(u8"z");
  Pump();
  EXPECT_EQ(e->Text(), "");
}

// The editor starts with no item, so the first Down arrives at "One" and not at "Two".
TEST_F(CxTextEdit, FixedListStepsThroughTheItemsWithoutWrapping) {
  TModeProperties::Mode = temFixedList;
  TModeEdit* e = Editor<TModeEdit>();
  e->Properties()->LookupItems()->SetText("One\nTwo\nThree\n");
  Focus(e);
  struct Step {
    int modifier, vk;
    const char* text;
  };
  const Step steps[] = {
      {0, VK_DOWN, "One"}, {0, VK_DOWN, "Two"}, {VK_CONTROL, VK_NEXT, "Three"}, {0, VK_DOWN, "Three"},
      {0, VK_HOME, "One"}, {0, VK_UP, "One"},   {VK_CONTROL, VK_NEXT, "Three"}, {0, VK_END, "Three"},
  };
  int clicks = 0;
  // The three steps that stay where they are (Down on the last item, Up on the first, End on the
  // last) must not raise a click, which leaves five out of eight.
  e->OnClick = [&clicks](TObject*) { ++clicks; };
  for (const Step& s : steps) {
    if (s.modifier) KeyWith(s.modifier, s.vk);
    else Key(s.vk);
    Pump();
    EXPECT_EQ(e->Text(), s.text) << s.vk;
  }
  EXPECT_EQ(clicks, 5);  // only the steps that changed the item
  // A key that matches no item is refused; one that does selects it.
  Type(u8"q");
  Pump();
  EXPECT_EQ(e->Text(), "Three");
  // Both "Two" and "Three" start with t. The earlier one in the list is expected, although "Three"
  // is showing.
  Type(u8"t");
  Pump();
  EXPECT_EQ(e->Text(), "Two");
}

TEST_F(CxTextEdit, WithoutIncrementalSearchAKeyThatExtendsNoItemStartsAnewFromItself) {
  TModeProperties::Mode = temFixedList;
  TModeEdit* e = Editor<TModeEdit>();
  e->Properties()->LookupItems()->SetText("avocado\npear\n");
  // With this flag off, a key that does not extend the present match begins a new search with
  // itself alone.
  e->Properties()->SetFixedListFlag(false);
  Focus(e);
  Type(u8"a");
  Pump();
  EXPECT_EQ(e->Text(), "avocado");
  Type(u8"p");  // "ap" is no item's start: the first item starting with p
  Pump();
  EXPECT_EQ(e->Text(), "pear");
  // Neither "pz" nor "z" begins an item, so the new search fails as well and the text stays.
  Type(u8"z");
  Pump();
  EXPECT_EQ(e->Text(), "pear");
}

TEST_F(CxTextEdit, TabAndEnterNeverReachTheTextAndEnterReachesTheNativeEditOnlyWhenItMayBeep) {
  TcxTextEdit* e = Editor();
  Editor(10, 40);
  Focus(e);
  Type(u8"ab");
  Pump();
  IcxInnerTextEdit* inner = e->GetInnerTextEditIntf();
  // The message goes straight to the inner control and is handled before Perform returns, so the
  // flag can be read at once. It tells about the last character only.
  e->InnerControl()->Perform(WM_CHAR, VK_RETURN, 1);
  EXPECT_FALSE(inner->GetKeyConsumed());  // reaches the native edit, which beeps
  e->SetBeepOnEnter(false);
  e->InnerControl()->Perform(WM_CHAR, VK_RETURN, 1);
  EXPECT_TRUE(inner->GetKeyConsumed());
  e->InnerControl()->Perform(WM_CHAR, VK_TAB, 1);
  EXPECT_TRUE(inner->GetKeyConsumed());
  EXPECT_EQ(e->Text(), "ab");
  // Now a whole keystroke and not just its character: it has to move the focus to the second
  // editor and still leave no tab in the text.
  Key(VK_TAB);
  Pump();
  EXPECT_EQ(e->Text(), "ab");
  EXPECT_FALSE(e->Focused());
}

// A fixed list accepts "two" for the item "Two" and keeps the letters as they were sent. "Ten"
// matches no item, so the message answers 0 and the earlier text remains.
TEST_F(CxTextEdit, SetTextThatTheItemsRefuseIsAnsweredZeroAndChangesNothing) {
  TModeProperties::Mode = temFixedList;
  TModeEdit* e = Editor<TModeEdit>();
  e->Properties()->LookupItems()->SetText("One\nTwo\n");
  const AnsiString good = "two", bad = "Ten";
  EXPECT_EQ(e->Perform(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(good.c_str())), 1);
  EXPECT_EQ(e->Text(), "two");
  EXPECT_EQ(e->Perform(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(bad.c_str())), 0);
  EXPECT_EQ(e->Text(), "two");
  char small[3] = {};
  // The size passed with WM_GETTEXT includes the closing zero. A buffer of three therefore takes
  // "tw" and the zero, and the answer counts the two characters only.
  EXPECT_EQ(e->Perform(WM_GETTEXT, 3, reinterpret_cast<LPARAM>(small)), 2);
  EXPECT_STREQ(small, "tw");
  EXPECT_EQ(e->Perform(WM_GETTEXT, 0, reinterpret_cast<LPARAM>(small)), 0);
}

// The state is saved once, with "abc". Both later values are compared with that one: "ABC" differs
// in case alone and counts as equal, "ABD" differs in a letter.
TEST_F(CxTextEdit, ALetterCaseChangeAloneIsNoChangeOfState) {
  TcxTextEdit* e = Editor();
  e->SetText("abc");
  TWinControl* inner = e->InnerControl();
  TcxCustomInnerTextEditPrevState state;
  SaveInnerEditState(inner, true, state);
  Supports<IcxCustomInnerEdit>(inner)->SetEditValue(Variant(AnsiString("ABC")));
  EXPECT_FALSE(InnerEditStateChanged(inner, state));
  Supports<IcxCustomInnerEdit>(inner)->SetEditValue(Variant(AnsiString("ABD")));
  EXPECT_TRUE(InnerEditStateChanged(inner, state));
}

TEST_F(CxTextEdit, PasswordEchoShowsStarsForEveryCharacter) {
  TcxTextEdit* e = Editor();
  e->Properties()->SetEchoMode(eemPassword);
  e->Properties()->SetCharCase(ecUpperCase);
  // Four characters in five bytes, so that counting bytes would give one star too many. The upper
  // case set before must not show through the echo either.
  e->SetText(Gbk(u8"ab中c"));
  auto* inner = static_cast<TCustomEdit*>(e->InnerControl());
  EXPECT_EQ(inner->PasswordChar(), '*');
  EXPECT_EQ(e->ActiveProperties()->TransformDisplayText(e->Text()), "****");
  e->Properties()->SetPasswordChar('#');
  EXPECT_EQ(inner->PasswordChar(), '#');
}

TEST_F(CxTextEdit, LeftAlignmentOnEditingKeepsTheInnerEditLeft) {
  TcxTextEdit* e = Editor();
  e->Properties()->SetUseLeftAlignmentOnEditing(true);
  // The editor's own alignment is right here, but the inner edit must not follow it while the
  // option is on. With the option off, it takes whatever alignment is set, as the centred case
  // shows.
  e->Properties()->Alignment()->SetHorz(taRightJustify);
  EXPECT_EQ(e->GetInnerTextEditIntf()->GetAlignment(), taLeftJustify);
  e->Properties()->SetUseLeftAlignmentOnEditing(false);
  e->Properties()->Alignment()->SetHorz(taCenter);
  EXPECT_EQ(e->GetInnerTextEditIntf()->GetAlignment(), taCenter);
}

TEST_F(CxTextEdit, ARightAlignedEditorPaintsItsTextUntilFocused) {
  TcxTextEdit* other = Editor(10, 60);
  TcxTextEdit* e = Editor(10, 10, 200);
  e->Properties()->SetUseLeftAlignmentOnEditing(false);
  e->Properties()->Alignment()->SetHorz(taRightJustify);
  e->SetText("WWW");
  // The focus has to be elsewhere, because the first half of the test is about what the editor
  // paints by itself, without its inner edit.
  Focus(other);
  EXPECT_FALSE(e->IsLeftAlignedOnEditing());
  const TRect r = testsupport::ScreenRect(e);
  // Three pixels are left out at the edges so that the border is not counted as text.
  const TRect rightHalf(r.Left + r.Width() / 2, r.Top + 3, r.Right - 3, r.Bottom - 3);
  const TRect leftHalf(r.Left + 3, r.Top + 3, r.Left + r.Width() / 2, r.Bottom - 3);
  auto shot = ShotWhen([&](const testsupport::TScreenShot& s) { return s.DarkCount(rightHalf) > 10; });
  EXPECT_GT(shot.DarkCount(rightHalf), 10);
  EXPECT_EQ(shot.DarkCount(leftHalf), 0);
  // With the focus the inner edit appears and takes over the display. The text must still stand in
  // the right half, as left alignment on editing is switched off.
  Focus(e);
  EXPECT_TRUE(e->IsLeftAlignedOnEditing());
  EXPECT_TRUE(IsWindowVisible(e->InnerControl()->Handle()));
  shot = ShotWhen([&](const testsupport::TScreenShot& s) { return s.DarkCount(rightHalf) > 10; });
  EXPECT_GT(shot.DarkCount(rightHalf), 10);
}

TEST_F(CxTextEdit, TypedTextShowsOnAWindowColouredEditor) {
  TcxTextEdit* e = Editor();
  Focus(e);
  Type(u8"MMMM");
  const TRect r = testsupport::ScreenRect(e);
  const TRect text(r.Left + 2, r.Top + 2, r.Left + 60, r.Bottom - 2);
  auto shot = ShotWhen([&](const testsupport::TScreenShot& s) { return s.DarkCount(text) > 20; });
  EXPECT_GT(shot.DarkCount(text), 20);
  // Ten pixels from the right edge is well clear of the four letters, so the plain background is
  // read there. The mask keeps the three colour bytes and drops the fourth.
  EXPECT_EQ(shot.At(r.Right - 10, (r.Top + r.Bottom) / 2), GetSysColor(COLOR_WINDOW) & 0xFFFFFF);
}

// One letter is typed already, so only two of the three composed characters fit. The result has
// three characters in five bytes, and Backspace then removes both bytes of the last one.
TEST_F(CxTextEdit, ComposedTextArrivesWholeAndTheMaximumLengthCountsItsCharacters) {
  TcxTextEdit* e = Editor();
  e->Properties()->SetMaxLength(3);
  Focus(e);
  Type(u8"a");
  InjectComposition(u"zhong", 5);
  Pump();
  EXPECT_EQ(e->Text(), "a");  // nothing of the composition is typed yet
  InjectText(u"中文字");
  Pump();
  EXPECT_EQ(e->Text(), Gbk(u8"a中文"));  // the third character did not fit; none was split
  Key(VK_BACK);
  Pump();
  EXPECT_EQ(e->Text(), Gbk(u8"a中"));
}

TEST_F(CxTextEdit, ImeCharacterCompletedFromTheItemsKeepsTheCompletion) {
  TModeEdit* e = Editor<TModeEdit>();
  e->Properties()->LookupItems()->SetText(Gbk(u8"中国\n日本\n"));
  Focus(e);
  const AnsiString zhong = Gbk(u8"中");
  // The lead byte goes into the high half and the trail byte into the low half. The casts matter
  // because char may be signed: a byte above 127 would otherwise be widened as a negative number
  // and spoil the upper bits.
  const WPARAM pair = (static_cast<Byte>(zhong[0]) << 8) | static_cast<Byte>(zhong[1]);
  e->InnerControl()->Perform(WM_IME_CHAR, pair, 1);
  Pump();
  EXPECT_EQ(e->Text(), Gbk(u8"中国"));
  // Two bytes were typed and the two of the second character were completed, hence a caret at 2
  // and a selection of 2.
  EXPECT_EQ(e->SelStart(), 2);
  EXPECT_EQ(e->SelLength(), 2);
  // A character that completes nothing reaches the native edit whole, over the selection.
  Type(u8"日");
  Pump();
  EXPECT_EQ(e->Text(), Gbk(u8"中日"));
  EXPECT_EQ(e->SelStart(), 4);
  EXPECT_FALSE(e->FindSelection());
}

}  // namespace

namespace {

class CxTextEditLooks : public TEditFormTest {};

TEST_F(CxTextEditLooks, EachStateIsDrawnInItsColours) {
  struct Case {
    const char* name;
    bool enabled, readOnly, focused;
    int background, text;  // system colour indexes
  };
  const Case cases[] = {
      {"normal", true, false, false, COLOR_WINDOW, COLOR_WINDOWTEXT},
      {"focused", true, false, true, COLOR_WINDOW, COLOR_WINDOWTEXT},
      {"read-only", true, true, false, COLOR_WINDOW, COLOR_WINDOWTEXT},
      {"disabled", false, false, false, COLOR_BTNFACE, COLOR_BTNSHADOW},
  };
  // This one takes the focus in the rows that must be drawn without it. It sits far below the
  // editor under test, so it can't cover the pixels that are read.
  TcxTextEdit* other = new TcxTextEdit(form);
  other->SetParent(form);
  other->SetBounds(10, 200, 100, 21);
  for (const Case& c : cases) {
    TcxTextEdit* e = new TcxTextEdit(form);
    e->SetParent(form);
    e->SetBounds(10, 10, 200, 21);
    e->SetText("MMMMMM");
    e->Properties()->SetReadOnly(c.readOnly);
    e->SetEnabled(c.enabled);
    if (c.focused) e->SetFocus();
    else other->SetFocus();
    Pump();
    const TRect r = testsupport::ScreenRect(e);
    const TColor background = GetSysColor(c.background) & 0xFFFFFF;
    const TColor ink = GetSysColor(c.text) & 0xFFFFFF;
    const TRect text(r.Left + 3, r.Top + 3, r.Left + 70, r.Bottom - 3);
    // Gives the box around the pixels that have exactly the expected text colour. An empty box
    // means that no text was drawn in that colour.
    auto inked = [&](const testsupport::TScreenShot& s) {
      return s.InkBox(text, [&](int x, int y) { return s.At(x, y) == ink; });
    };
    // Background and text must both be right in the same shot, since the background alone could
    // already match before any text is painted.
    auto shot = ShotWhen([&](const testsupport::TScreenShot& s) {
      return s.At(r.Right - 20, (r.Top + r.Bottom) / 2) == background && !IsRectEmpty(inked(s));
    });
    EXPECT_EQ(shot.At(r.Right - 20, (r.Top + r.Bottom) / 2), background) << c.name;
    EXPECT_FALSE(IsRectEmpty(inked(shot))) << c.name;
    // The next row puts its editor on the same spot, where a leftover one would overlap it.
    FreeAndNil(e);
  }
}

}  // namespace
