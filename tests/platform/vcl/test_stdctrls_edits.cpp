// Edits and memos: byte limits with double-byte text, password characters, OnChange,
// and the lines of a memo with and without a window.
#include "stdctrls_fixture.h"

#include "platform/core/formres.h"
#include "platform/vcl/mask.h"
#include "platform/win/imm.h"

namespace stdtest {
namespace {

// One kind of edit to run a test on. make takes only the owner; the test sets the parent itself,
// so it can also use the edit before it has a window.
struct EditCase {
  const char* name;
  TCustomEdit* (*make)(TComponent*);
};

// The lambdas capture nothing and name TCustomEdit* as their result, since otherwise they would
// not convert to the function pointer in EditCase.
const EditCase kEditKinds[] = {
    {"TEdit", [](TComponent* o) -> TCustomEdit* { return new TEdit(o); }},
    {"TMaskEdit without a mask", [](TComponent* o) -> TCustomEdit* { return new TMaskEdit(o); }},
};

TEST_F(StdTest, MaxLengthCountsBytesAndRefusesAWholeDoubleByteCharacter) {
  for (const EditCase& kind : kEditKinds) {
    SCOPED_TRACE(kind.name);
    TForm* f = NewForm();
    TCustomEdit* e = kind.make(f);
    e->SetParent(f);
    e->SetMaxLength(4);
    ShowActive(f);
    e->SetFocus();
    Type(u8"abcde");
    Pump();
    EXPECT_EQ(e->Text(), "abcd");
    e->Clear();
    // Three of the four bytes are used and the next character needs two. It must be dropped whole,
    // since half of it would leave a stray lead byte at the end.
    Type(u8"abc");
    Type(u8"张");
    Pump();
    EXPECT_EQ(e->Text(), "abc") << "the character does not fit whole";
    e->Clear();
    // 1 + 2 + 1 bytes fill the limit of 4 exactly, so the "c" that follows is refused.
    Type(u8"a张b");
    Type(u8"c");
    Pump();
    EXPECT_EQ(e->Text(), "a张b");
    EXPECT_EQ(e->Text().size(), 4u);
    // The limit holds for text set in code too, and a lower one keeps what is there.
    e->SetMaxLength(2);
    EXPECT_EQ(e->Text(), "a张b");
    // Positions count bytes as well: 4 is the end of these three characters. The text is already
    // over the new limit of 2, so typing adds nothing and cuts nothing.
    e->SetSelStart(4);
    Type(u8"x");
    Pump();
    EXPECT_EQ(e->Text(), "a张b");
    f->Free();
  }
}

// The check box of the data-aware editors disables the input method for itself.
TEST_F(StdTest, AControlWhoseImeModeDisablesItTakesNoComposition) {
  TForm* f = NewForm();
  auto* on = Add<TEdit>(f, 10, 10, 150, 21);
  auto* off = Add<TEdit>(f, 10, 50, 150, 21);
  off->SetImeMode(imDisable);
  ShowActive(f);
  // With no buffer, ImmGetCompositionStringA returns the composition's length in bytes. Errors are
  // negative, so only a result above 0 means that a composition is under way; a control without a
  // context counts as not composing.
  auto composing = [](TWinControl* c) {
    HIMC imc = ImmGetContext(c->Handle());
    return imc && ImmGetCompositionStringA(imc, GCS_COMPSTR, nullptr, 0) > 0;
  };
  on->SetFocus();
  InjectComposition(u"zh", 2);
  Pump();
  EXPECT_TRUE(composing(on));
  off->SetFocus();
  EXPECT_FALSE(ImmGetContext(off->Handle()));
  // The same composition that the first edit took must leave no trace here, while the character
  // typed after it, which needs no composition, has to come through.
  InjectComposition(u"zh", 2);
  Type(u8"张");
  Pump();
  EXPECT_FALSE(composing(off));
  EXPECT_EQ(off->Text(), "张") << "committed text still arrives";
  off->SetImeMode(imDontCare);
  // The focus goes away and comes back, so the context is checked on a fresh entry into the edit
  // with its new mode.
  on->SetFocus();
  off->SetFocus();
  EXPECT_TRUE(ImmGetContext(off->Handle()));
  f->Free();
}

TEST_F(StdTest, AComboBoxComposesInItsEditAndAMemoOnItsLine) {
  TForm* f = NewForm();
  auto* cb = Add<TComboBox>(f, 10, 10, 150, 21);
  auto* memo = Add<TMemo>(f, 10, 50, 150, 60);
  ShowActive(f);
  cb->SetFocus();
  // The focus sits in the combo box's inner edit and not in its own window. The checks below ask
  // that edit for its context, so the test stops here if it is not the focused one.
  ASSERT_EQ(GetFocus(), cb->EditHandle());
  InjectComposition(u"zhang", 5);
  Pump();
  // The call returns 5 bytes and writes no terminator; the zeroed buffer is what lets the text be
  // read as a C string.
  char text[16] = {};
  EXPECT_EQ(ImmGetCompositionStringA(ImmGetContext(cb->EditHandle()), GCS_COMPSTR, text, sizeof text), 5);
  EXPECT_EQ(std::string(text), "zhang");
  EXPECT_FALSE(ImmGetDefaultIMEWnd(cb->EditHandle())) << "the edit draws it";
  Type(u8"张");
  Pump();
  EXPECT_EQ(cb->Text(), "张");
  memo->SetFocus();
  memo->Lines()->SetText("一\r\n二");
  // The size in bytes is the caret position after the last character, which puts the composition
  // on the second line.
  memo->SetSelStart(static_cast<int>(memo->Text().size()));
  InjectComposition(u"san", 3);
  Type(u8"三");
  Pump();
  // The committed character replaces the composition: nothing of "san" stays in the line.
  EXPECT_EQ(memo->Lines()->Strings(1), "二三");
  f->Free();
}

TEST_F(StdTest, PasswordCharShowsOnlyTheMaskCharacters) {
  TForm* f = NewForm(100, 100, 300, 200);
  auto* secret = Add<TEdit>(f, 10, 10, 150, 21);
  auto* shown = Add<TEdit>(f, 10, 50, 150, 21);
  auto* button = Add<TButton>(f, 10, 100, 75, 25);
  // Three characters in five bytes, so a mask drawn per byte would show five stars and differ from
  // the three in the other edit.
  secret->SetText("张三x");
  secret->SetPasswordChar('*');
  shown->SetText("***");
  ShowActive(f);
  // With the focus on the button, neither edit shows a caret or a selection that could make the
  // two pictures differ.
  button->SetFocus();
  Pump();
  EXPECT_EQ(secret->Text(), "张三x") << "the text itself is kept";
  TShot shot;
  TRect a = ScreenRect(secret), b = ScreenRect(shown);
  int differing = 0, ink = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) {
      differing += shot.At(a.Left + x, a.Top + y) != shot.At(b.Left + x, b.Top + y);
      // Two empty edits would also match pixel for pixel, so the dark pixels of the masked one are
      // counted to show that something was drawn.
      ink += shot.Dark(a.Left + x, a.Top + y);
    }
  EXPECT_EQ(differing, 0) << "one '*' per character, drawn as the text \"***\" is";
  EXPECT_GT(ink, 10) << "the stars are there";
  // Without the password character the real text shows.
  secret->SetPasswordChar(0);
  Pump();
  TShot after;
  differing = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) differing += after.At(a.Left + x, a.Top + y) != after.At(b.Left + x, b.Top + y);
  EXPECT_GT(differing, 0);
}

TEST_F(StdTest, OnChangeOnTypingClearAndTextSetInCode) {
  for (const EditCase& kind : kEditKinds) {
    SCOPED_TRACE(kind.name);
    TForm* f = NewForm();
    TCustomEdit* e = kind.make(f);
    std::vector<AnsiString> seen;
    e->OnChange = [&](TObject*) { seen.push_back(e->Text()); };
    // Before the window exists.
    e->SetText("x");
    EXPECT_EQ(seen, std::vector<AnsiString>{"x"});
    e->SetParent(f);
    ShowActive(f);
    EXPECT_EQ(e->Text(), "x") << "kept for the window";
    EXPECT_EQ(seen.size(), 1u) << "making the window is no change";
    e->SetFocus();
    // The caret goes behind the "x", so the two typed letters give "xa" and then "xab", one change
    // for each.
    e->SetSelStart(1);
    Type(u8"ab");
    Pump();
    e->Clear();
    e->SetText("yz");
    e->SetText("yz");  // the same text: nothing happens
    EXPECT_EQ(seen, (std::vector<AnsiString>{"x", "xa", "xab", "", "yz"}));
    // A refused key changes nothing.
    seen.clear();
    // The limit equals the length of "yz", so the edit is full when the key arrives.
    e->SetMaxLength(2);
    e->SetSelStart(2);
    Type(u8"q");
    Pump();
    EXPECT_TRUE(seen.empty());
    f->Free();
  }
}

TEST_F(StdTest, EditTextAndStateSurviveANewWindow) {
  TForm* f = NewForm();
  auto* e = Add<TEdit>(f, 10, 10, 120, 21);
  ShowActive(f);
  e->SetFocus();
  Type(u8"名字");
  Pump();
  EXPECT_TRUE(e->Modified());
  // Kept to prove that the next call really makes a new window; without that, the checks on text
  // and Modified would show nothing.
  HWND before = e->Handle();
  e->SetCharCase(ecUpperCase);  // a new window
  EXPECT_NE(e->Handle(), before);
  EXPECT_EQ(e->Text(), "名字");
  EXPECT_TRUE(e->Modified());
  e->SetFocus();
  // Byte 4 is the end of the two double-byte characters. The letters typed there arrive as
  // capitals, and the whole is then 4 + 2 = 6 bytes, as SelLength says.
  e->SetSelStart(4);
  Type(u8"ab");
  Pump();
  EXPECT_EQ(e->Text(), "名字AB");
  e->SelectAll();
  EXPECT_EQ(e->SelLength(), 6);
  EXPECT_EQ(e->SelText(), "名字AB");
  // Read-only: typing does nothing, code still may.
  e->SetReadOnly(true);
  e->SetSelStart(6);
  Type(u8"c");
  Pump();
  EXPECT_EQ(e->Text(), "名字AB");
  // Nothing is selected and the caret is still at 6, so the text is inserted at the end.
  e->SetSelText("!");
  EXPECT_EQ(e->Text(), "名字AB!");
}

TEST_F(StdTest, AutoSelectSelectsAllWhenTabbedInto) {
  TForm* f = NewForm();
  auto* a = Add<TEdit>(f, 10, 10, 120, 21);
  auto* b = Add<TEdit>(f, 10, 40, 120, 21);
  b->SetText("hello");
  ShowActive(f);
  a->SetFocus();
  Key(VK_TAB);
  Pump();
  ASSERT_EQ(f->ActiveControl(), b);
  EXPECT_EQ(b->SelStart(), 0);
  EXPECT_EQ(b->SelLength(), 5);
  b->SetAutoSelect(false);
  // Drops the selection left by the first Tab; otherwise the length of 0 after going out and back
  // in would say nothing about AutoSelect.
  b->SetSelStart(2);
  KeyWith(VK_SHIFT, VK_TAB);
  Key(VK_TAB);
  Pump();
  EXPECT_EQ(b->SelLength(), 0);
}

TEST_F(StdTest, AutoSizeTakesTheHeightFromTheFont) {
  TForm* f = NewForm();
  auto* e = Add<TEdit>(f, 10, 10, 120, 40);
  ShowActive(f);
  int small = e->Height();
  // The 40 asked for when the edit was made gives way to the font's height, which holds until
  // AutoSize is turned off below.
  EXPECT_LT(small, 40);
  e->Font()->SetSize(20);
  EXPECT_GT(e->Height(), small + 10);
  e->SetAutoSize(false);
  e->SetHeight(50);
  EXPECT_EQ(e->Height(), 50);
}

TEST_F(StdTest, MemoLinesWithAndWithoutAWindow) {
  TForm* f = NewForm();
  auto* m = new TMemo(f);
  int changes = 0;
  m->OnChange = [&](TObject*) { ++changes; };
  m->Lines()->Add("one");
  m->Lines()->Add("二");
  m->Lines()->Insert(0, "zero");
  // Each added line ends in a line break, the last one too. That final break starts no further
  // line: the count below is 3.
  EXPECT_EQ(m->Text(), "zero\r\none\r\n二\r\n");
  EXPECT_EQ(changes, 3);
  m->SetParent(f);
  m->SetWordWrap(false);
  ShowActive(f);
  ASSERT_EQ(m->Lines()->Count(), 3);
  EXPECT_EQ(m->Lines()->Strings(2), "二");
  // Deleting "one" leaves "zero" and "二"; the first is then replaced and "three" goes to the end.
  m->Lines()->Delete(1);
  m->Lines()->SetStrings(0, "nil");
  m->Lines()->Add("three");
  EXPECT_EQ(m->Lines()->ToVector(), (std::vector<AnsiString>{"nil", "二", "three"}));
  EXPECT_EQ(m->Text(), "nil\r\n二\r\nthree\r\n");
  changes = 0;
  // A lone \n becomes \r\n, and no break is added at the end as Add does. The whole text is one
  // change, however many lines it has.
  m->Lines()->SetText("a\nb");
  EXPECT_EQ(m->Text(), "a\r\nb");
  EXPECT_EQ(changes, 1);
  m->Clear();
  EXPECT_EQ(m->Lines()->Count(), 0);
  EXPECT_EQ(changes, 2);
}

// Counts the messages that copy a memo's whole text, in or out.
struct TTextCopies {
  // Puts itself in front of the control's window procedure and passes every message on. The hook
  // holds this object's address, so the object must stay where it is and end before the control
  // does; the tests give it a block of its own for that.
  explicit TTextCopies(TControl* c) : control(c), saved(c->WindowProc) {
    c->WindowProc = [this](TMessage& M) {
      if (M.Msg == WM_GETTEXT || M.Msg == WM_SETTEXT) ++count;
      saved(M);
    };
  }
  ~TTextCopies() { control->WindowProc = saved; }
  TControl* control;
  TWndMethod saved;
  int count = 0;
};

// A memo's lines read from a form and written to one: the whole text is copied a few
// times, however many lines it has, and changes once for them. Before, every line read split and
// joined the whole text again (a memo of a million lines was not read in eight minutes),
// and every line written split it again.
TEST_F(StdTest, AMemoReadsAndWritesItsLinesCopyingItsTextAFewTimes) {
  // The small counts cover the empty list and its neighbours; at 1000 a copy for each line would
  // go far beyond the fixed limits below.
  for (int n : {0, 1, 2, 3, 1000}) {
    TForm* f = NewForm();
    auto* m = new TMemo(f);
    m->SetName("memo");
    m->SetParent(f);
    int changes = 0;
    m->OnChange = [&](TObject*) { ++changes; };
    std::vector<AnsiString> lines;
    std::string text = "Lines.Strings = (";
    for (int i = 0; i < n; ++i) {
      lines.push_back(i % 7 == 3 ? AnsiString() : "行" + IntToStr(i));
      text += "\n  '" + AnsiToUtf8(lines.back()) + "'";
    }
    text += ")";
    int copies = 0;
    {
      TTextCopies counted(m);
      // Taken out before the block ends, because reading the lines for the check below may copy
      // the text again and must not count.
      ReadPropertiesFromText(m, f, text, "memo.form");
      copies = counted.count;
    }
    EXPECT_EQ(m->Lines()->ToVector(), lines) << n;
    EXPECT_LE(copies, 6) << n << " lines read";
    // Once for the lines the read clears, once for those it puts in.
    EXPECT_LE(changes, 2) << n << " lines read";
    std::string written;
    {
      TTextCopies counted(m);
      written = WriteComponentToText(f);
      EXPECT_LE(counted.count, 2) << n << " lines written";
    }
    f->Free();
    // A fresh form reads what was written, so the lines have to survive the whole round trip,
    // blank ones included.
    TForm* g = NewForm();
    ReadComponentFromText(g, written, "written.form");
    auto* copy = dynamic_cast<TMemo*>(g->FindComponent("memo"));
    ASSERT_NE(copy, nullptr) << n;
    EXPECT_EQ(copy->Lines()->ToVector(), lines) << n;
    g->Free();
  }
}

// Lines edited in an update bracket go into the text once, at its end, and whatever
// reads or sets the text meanwhile sees what the lines say: the text read, set from
// outside, cleared, a line holding a line break, a window made, brackets nested.
TEST_F(StdTest, AMemoEditedInAnUpdateBracketKeepsItsTextAndLinesTogether) {
  // Each edit runs inside a bracket that the loop below has opened. text is what the memo must
  // hold once it is closed, and changes how often OnChange fired from the bracket's start to its
  // end.
  const struct {
    const char* name;
    const char* start;
    std::function<void(TMemo*, TForm*)> edit;
    const char* text;
    int changes;
  } kCases[] = {
      {"lines added", "", [](TMemo* m, TForm*) { m->Lines()->Add("a"), m->Lines()->Add("b"); }, "a\r\nb\r\n", 1},
      {"the text read between", "",
       [](TMemo* m, TForm*) {
         m->Lines()->Add("a");
         // Reading the text puts the waiting line in, which is the first change; "b" makes the
         // second when the bracket closes.
         EXPECT_EQ(m->Text(), "a\r\n");
         EXPECT_EQ(m->GetTextLen(), 3);
         m->Lines()->Add("b");
       },
       "a\r\nb\r\n", 2},
      {"the text set between", "old",
       [](TMemo* m, TForm*) {
         m->Lines()->Add("a");
         m->SetText("x");
         // The line added before went with the old text. "x" has no break at its end, so adding
         // "b" has to supply one.
         EXPECT_EQ(m->Lines()->Count(), 1);
         m->Lines()->Add("b");
       },
       "x\r\nb\r\n", 3},
      {"cleared between", "old\r\n",
       [](TMemo* m, TForm*) {
         m->Lines()->Add("a");
         m->Clear();
         m->Lines()->Add("b");
       },
       "b\r\n", 2},
      {"a line holding a line break", "",
       [](TMemo* m, TForm*) {
         m->Lines()->Add("a\r\nb");
         EXPECT_EQ(m->Lines()->Count(), 2);
         // A lone \r also parts lines, giving four, yet it stays as it is in the text: only the
         // ends of the added pieces get \r\n.
         m->Lines()->Insert(1, "c\rd");
         EXPECT_EQ(m->Lines()->ToVector(), (std::vector<AnsiString>{"a", "c", "d", "b"}));
       },
       "a\r\nc\rd\r\nb\r\n", 2},
      {"deleted and replaced", "1\r\n2\r\n3",
       [](TMemo* m, TForm*) {
         m->Lines()->Delete(0);
         m->Lines()->SetStrings(0, "x");
         m->Lines()->Insert(2, "y");
         // From 1, 2, 3 the steps give 2, 3, then x, 3, then x, 3, y. Reading the lines, unlike
         // reading the text, costs no change: one is expected in all.
         EXPECT_EQ(m->Lines()->ToVector(), (std::vector<AnsiString>{"x", "3", "y"}));
       },
       "x\r\n3\r\ny\r\n", 1},
      {"a window made between", "",
       [](TMemo* m, TForm* f) {
         m->Lines()->Add("a");
         m->SetParent(f);
         ShowActive(f);
         // A failure here leaves only this lambda, so the loop still closes the bracket and frees
         // the form.
         ASSERT_TRUE(m->HandleAllocated());
         m->Lines()->Add("b");
       },
       "a\r\nb\r\n", 2},
      {"brackets nested", "",
       [](TMemo* m, TForm*) {
         m->Lines()->BeginUpdate();
         m->Lines()->Add("a");
         // The inner end must not put the lines in yet; both wait for the outer one and make a
         // single change.
         m->Lines()->EndUpdate();
         m->Lines()->Add("b");
       },
       "a\r\nb\r\n", 1},
  };
  for (const auto& c : kCases) {
    TForm* f = NewForm();
    auto* m = new TMemo(f);
    // Set before OnChange is assigned, so the starting text is not counted.
    m->SetText(c.start);
    int changes = 0;
    m->OnChange = [&](TObject*) { ++changes; };
    m->Lines()->BeginUpdate();
    c.edit(m, f);
    m->Lines()->EndUpdate();
    EXPECT_EQ(m->Text(), c.text) << c.name;
    EXPECT_EQ(changes, c.changes) << c.name;
    f->Free();
  }
}

}  // namespace
}  // namespace stdtest
