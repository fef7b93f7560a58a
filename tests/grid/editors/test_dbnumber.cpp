// The number editor and the number text routines: formats, limits, rounding, stepping,
// the calculator and half-typed texts, on the staff table.
#include "editors_fixture.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace editorstest {
namespace {

using NumberEdit = EditorsTest;
using TShot = testsupport::TScreenShot;

// These checks use no fixture, so no form or data set exists. The routines work from their
// argument and the global FormatSettings, and the expected texts presume a point for decimals, a
// comma for thousands and two currency decimals.
TEST(NumberText, TestsGroupsAndDefaultFormats) {
  const struct {
    const char* text;
    bool ok;
    long double value;
  } numbers[] = {{"-", true, 0},    {"+", true, 0}, {"1e3", true, 1000}, {"12.5", true, 12.5},
                 {"1,5", false, 0}, {"", false, 0}, {"1E", false, 0},    {"1x", false, 0}};
  // v starts at -1, a value no row expects, so a lone sign passes only when the routine itself
  // writes 0. For refused texts the content of v is left unchecked.
  for (const auto& n : numbers) {
    long double v = -1;
    EXPECT_EQ(NumberTextToFloat(n.text, v), n.ok) << n.text;
    if (n.ok) {
      EXPECT_EQ(v, n.value) << n.text;
    }
  }
  // Groups are counted leftwards from the end of the whole part: the sign, the fraction and the
  // exponent stay as they are, so "1234E5" becomes "1,234E5".
  EXPECT_EQ(GroupThousands("-1234567.891", true), "-1,234,567.891");
  EXPECT_EQ(GroupThousands("123", true), "123");
  EXPECT_EQ(GroupThousands("1234E5", true), "1,234E5");
  EXPECT_EQ(GroupThousands("1234", false), "1234");
  EXPECT_EQ(DefaultNumberDisplayFormat(), ",#.00");
  // CurrencyDecimals decides how many zeros follow the point, and with 0 the point itself remains.
  // The setting is global, so it is put back to 2 for the tests that run later in the same
  // process.
  FormatSettings().CurrencyDecimals = 0;
  EXPECT_EQ(DefaultNumberDisplayFormat(), ",#.");
  FormatSettings().CurrencyDecimals = 2;

  EXPECT_EQ(NormalizeNumberText(" 1,234.5 "), "1234.5");
  // The edit format comes from the first section alone; what follows the semicolon is dropped.
  EXPECT_EQ(DeriveEditFormat("#,##0.00;(#,##0.00)"), "#,##0.00");
  // Both kinds of quotes enclose literals that are left out. The apostrophe inside the double
  // quotes opens no literal of its own, and the 0 there is not taken for a digit.
  EXPECT_EQ(DeriveEditFormat("'$'#,##0\"x'0\""), "#,##0");
  EXPECT_EQ(DeriveEditFormat("0.00E+00"), "0.000") << "the exponent's first zero is not a digit";
}

// The test walks the first three staff records, whose salaries are 1234.5, 50 and NULL.
TEST_F(NumberEdit, FormatsEditsAndReadsBackWhatItWrote) {
  OpenStaff();
  auto* e = Editor<TDBNumberEditEh>("工资");
  EXPECT_EQ(e->EditText(), "1234.5");
  EXPECT_EQ(e->Alignment(), taRightJustify) << "a numeric field's alignment";
  e->SetDisplayFormat("#,##0.00");
  EXPECT_EQ(e->EditText(), "1,234.50");

  Focus(e);
  EXPECT_EQ(e->EditText(), "1,234.50") << "edited in the format's digits with its grouping";
  // The typed digits replace the whole old text, and the separator appears as soon as the number
  // has four digits. The decimals are not filled in yet.
  Type(u8"2500");
  Pump();
  EXPECT_EQ(e->EditText(), "2,500") << "separators come in while typing";
  EXPECT_EQ(e->Value().AsDouble(), 2500);
  // Leaving the editor applies the full display format again, so "2,500" gains its two decimals.
  Focus(Elsewhere());
  EXPECT_EQ(e->EditText(), "2,500.00");
  qry->Post();
  EXPECT_EQ(Stored("工资", 1).AsDouble(), 2500);

  qry->Next();
  EXPECT_EQ(e->EditText(), "50.00");
  qry->Next();
  EXPECT_EQ(e->EditText(), "");
  EXPECT_TRUE(e->Value().IsNull());
}

// The text and the value may differ while typing: 150 stays on show although Value already reads
// the clamped 100.
TEST_F(NumberEdit, TypedValuesStayInTheRangeAndTheirDecimals) {
  ShowForm();
  auto* e = Editor<TDBNumberEditEh>();
  e->SetMinValue(0);
  e->SetMaxValue(100);
  Focus(e);
  Type(u8"150");
  Pump();
  EXPECT_EQ(e->Value().AsDouble(), 100);
  e->SelectAll();
  // The minus is refused before it replaces the selection, so the selected 150 survives.
  Type(u8"-");
  Pump();
  EXPECT_EQ(e->EditText(), "150") << "no minus within a range of positive numbers";

  // Min above Max: only the lower bound holds.
  e->SetMinValue(10);
  e->SetMaxValue(0);
  e->SelectAll();
  Type(u8"5");
  Pump();
  EXPECT_EQ(e->Value().AsDouble(), 10);
  e->SelectAll();
  // With the bounds 10 and 0, a typed 5 is raised to 10, but 500 passes because the 0 does not
  // count as an upper bound.
  Type(u8"500");
  Pump();
  EXPECT_EQ(e->Value().AsDouble(), 500);

  // Two decimals: a third cannot be typed; a Value write is kept as it is.
  e->SetMinValue(0);
  // Both bounds at 0 mean no range at all: further down 1e30 comes back from ClampAndRound
  // unchanged.
  e->SetMaxValue(0);
  e->SelectAll();
  Type(u8"1.234");
  Pump();
  EXPECT_EQ(e->EditText(), "1.23");
  e->SetValue(Variant(1.2345));
  EXPECT_EQ(e->Value().AsDouble(), 1.2345);
  // An empty text is Null, a lone minus 0.
  e->SelectAll();
  Key(VK_DELETE);
  Pump();
  EXPECT_TRUE(e->Value().IsNull());
  Type(u8"-");
  Pump();
  EXPECT_EQ(e->Value().AsDouble(), 0);
  // DecimalPlaces above 37 turn rounding off.
  e->SetDecimalPlaces(40);
  EXPECT_EQ(e->ClampAndRound(1.23456789L), 1.23456789L);
  e->SetDecimalPlaces(0);
  // A half goes to the even neighbour: 2.5 gives 2, where rounding halves up would give 3.
  EXPECT_EQ(e->ClampAndRound(2.5L), 2) << "halves to even";
  // A signed 64-bit integer ends near 9.2e18, so a number of this size has to skip the integer
  // step and is returned as it came.
  EXPECT_EQ(e->ClampAndRound(1e30L), 1e30L) << "too large to round through 64 bits";
}

TEST_F(NumberEdit, ArrowsStepByTheIncrementWithinTheRange) {
  ShowForm();
  auto* e = Editor<TDBNumberEditEh>();
  e->SetIncrement(0.5);
  Focus(e);
  Key(VK_UP);
  Pump();
  EXPECT_EQ(e->Value().AsDouble(), 0.5) << "Up from no value";
  // Clearing makes Down start from no value too. Without it the step would go from 0.5 to 0 and
  // prove nothing about an empty editor.
  e->Clear();
  Key(VK_DOWN);
  Pump();
  EXPECT_EQ(e->Value().AsDouble(), -0.5) << "Down from no value goes down";
  e->SetMinValue(-1);
  e->SetMaxValue(1);
  // The first press goes from -0.5 to -1, and the other four are held at the lower bound.
  for (int i = 0; i < 5; ++i) Key(VK_DOWN);
  Pump();
  EXPECT_EQ(e->Value().AsDouble(), -1);
  EXPECT_EQ(e->SelLength(), static_cast<int>(e->EditText().size())) << "a stepped value is selected";
}

TEST_F(NumberEdit, BackspacePassesOverAThousandSeparator) {
  ShowForm();
  auto* e = Editor<TDBNumberEditEh>();
  e->SetDisplayFormat(",0");
  e->SetValue(Variant(1234.0));
  Focus(e);
  EXPECT_EQ(e->EditText(), "1,234");
  // Position 2 in "1,234" is just behind the comma. The first Backspace moves the caret to 1 and
  // deletes nothing, since a removed comma would be put back by the grouping. The second deletes
  // the 1, and "234" needs no separator.
  e->SetSelStart(2);
  e->SetSelLength(0);
  Key(VK_BACK);
  Pump();
  EXPECT_EQ(e->EditText(), "1,234");
  EXPECT_EQ(e->SelStart(), 1);
  Key(VK_BACK);
  Pump();
  EXPECT_EQ(e->EditText(), "234");
}

TEST_F(NumberEdit, HalfTypedAndPastedTextsLoseNothing) {
  ShowForm();
  auto* e = Editor<TDBNumberEditEh>();
  Focus(e);
  // Puts the text on the real clipboard and pastes it. CF_TEXT needs the closing zero byte, hence
  // the + 1. Once SetClipboardData has taken the block the system owns it, so it is not freed
  // here.
  auto paste = [&](const char* text) {
    const size_t n = std::strlen(text) + 1;
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, n);
    std::memcpy(GlobalLock(h), text, n);
    GlobalUnlock(h);
    OpenClipboard(nullptr);
    EmptyClipboard();
    SetClipboardData(CF_TEXT, h);
    CloseClipboard();
    e->PasteFromClipboard();
    Pump();
  };
  paste("1E5");
  EXPECT_EQ(e->Value().AsDouble(), 100000);
  e->SetSelStart(static_cast<int>(e->EditText().size()));
  // This removes the 5 and leaves an exponent without digits, a text NumberTextToFloat refuses.
  // The editor keeps it so that typing can go on, and reads as Null without showing an error.
  Key(VK_BACK);
  Pump();
  EXPECT_EQ(e->EditText(), "1E");
  EXPECT_TRUE(e->Value().IsNull()) << "no value yet";
  EXPECT_TRUE(shownErrors.empty());

  e->SelectAll();
  Type(u8"42");
  Pump();
  e->SelectAll();
  // The paste would replace the selected 42. As the result is no number, the old text comes back
  // with both of its characters still selected.
  paste("abc");
  EXPECT_EQ(e->EditText(), "42") << "a pasted text that is no number leaves the previous one";
  EXPECT_EQ(e->SelLength(), 2);
  EXPECT_EQ(e->Value().AsDouble(), 42);
  EXPECT_TRUE(shownErrors.empty());
}

TEST_F(NumberEdit, TheCalculatorComputesAndHandsItsValueBack) {
  OpenStaff();
  auto* e = Editor<TDBNumberEditEh>("工资");
  e->EditButton()->SetVisible(true);
  Focus(e);
  KeyWith(VK_MENU, VK_DOWN);
  Pump();
  ASSERT_TRUE(e->CalculatorDropped());
  // The pointer is read once and used again after the calculator was closed and reopened, so the
  // test relies on the editor keeping the same calculator object.
  TPopupCalculatorEh* c = e->Calculator();
  EXPECT_TRUE(IsWindowVisible(c->Handle()));
  EXPECT_EQ(c->DisplayText(), "1234.5");
  EXPECT_TRUE(e->Focused()) << "the calculator never takes the focus";
  // The keys go to the editor, which has the focus, and reach the calculator from there. The 12
  // replaces the initial 1234.5, and after the plus the display shows the second operand, 3.
  Type(u8"12+3");
  Pump();
  EXPECT_EQ(c->DisplayText(), "3");
  Key(VK_RETURN);
  Pump();
  EXPECT_TRUE(e->CalculatorDropped()) << "Enter computes while an operation is pending";
  EXPECT_EQ(c->DisplayText(), "15");
  Key(VK_RETURN);
  Pump();
  EXPECT_FALSE(e->CalculatorDropped());
  EXPECT_EQ(e->Value().AsDouble(), 15);

  // Esc closes without a change; a calculator error hands back nothing.
  KeyWith(VK_MENU, VK_DOWN);
  Pump();
  Type(u8"7");
  Pump();
  Key(VK_ESCAPE);
  Pump();
  EXPECT_FALSE(e->CalculatorDropped());
  EXPECT_EQ(e->Value().AsDouble(), 15);
  KeyWith(VK_MENU, VK_DOWN);
  Pump();
  Type(u8"1/0=");
  Pump();
  EXPECT_EQ(c->DisplayText(), "Error");
  // The argument asks for the value to be taken over, yet the error state has none to give, so the
  // 15 stays.
  e->CloseUp(true);
  EXPECT_EQ(e->Value().AsDouble(), 15);
  Focus(Elsewhere());
  qry->Post();
  EXPECT_EQ(Stored("工资", 1).AsDouble(), 15);
}

}  // namespace
}  // namespace editorstest

namespace editorstest {
namespace {

// Every way a number editor's value becomes Null leaves it showing nothing, and OnChange,
// which the emptied text fires, reads Null and the empty text already. Before, the text
// was emptied while the old value was still kept: OnChange read the old Value.
TEST_F(NumberEdit, AValueBecomingNullShowsNothingAndOnChangeReadsNull) {
  // Each row names one way to Null, says whether the editor is bound to the salary field, and
  // holds the action, which receives both editor and query and uses the one it needs.
  const struct {
    const char* way;
    bool bound;
    std::function<void(TDBNumberEditEh*, TADOQuery*)> make;
  } kWays[] = {
      {"Value := Null", false, [](TDBNumberEditEh* e, TADOQuery*) { e->SetValue(Null()); }},
      {"Clear", false, [](TDBNumberEditEh* e, TADOQuery*) { e->Clear(); }},
      {"an empty Text", false, [](TDBNumberEditEh* e, TADOQuery*) { e->SetText(""); }},
      {"Value := Null bound", true, [](TDBNumberEditEh* e, TADOQuery*) { e->SetValue(Null()); }},
      {"Clear bound", true, [](TDBNumberEditEh* e, TADOQuery*) { e->Clear(); }},
      {"a move to a record whose field is NULL", true, [](TDBNumberEditEh*, TADOQuery* q) { q->Last(); }},
      {"the field set to NULL", true,
       [](TDBNumberEditEh*, TADOQuery* q) {
         q->Edit();
         q->FieldByName("工资")->Clear();
       }},
      {"the data set closed", true, [](TDBNumberEditEh*, TADOQuery* q) { q->Close(); }},
  };
  OpenStaff();
  for (bool focused : {false, true})
    for (const auto& w : kWays) {
      SCOPED_TRACE(std::string(w.way) + (focused ? ", focused" : ""));
      // The row that closes the data set leaves it closed for the next round, and other rows move
      // the cursor or edit, so every round starts from an open data set on its first record.
      if (!qry->Active()) qry->Open();
      qry->First();
      auto* e = Editor<TDBNumberEditEh>(w.bound ? "工资" : nullptr);
      // An unbound editor gets the same 1234.5 that the first record holds, so the checks below
      // serve both kinds.
      if (!w.bound) e->SetValue(Variant(1234.5));
      ASSERT_EQ(e->Value().AsDouble(), 1234.5);
      ASSERT_FALSE(e->EditText().empty());
      if (focused) Focus(e);
      std::vector<std::string> seen;
      // Set after the starting value is in place, so that seen records just the calls caused by
      // the action. Each entry joins value and text as they read inside the event; the one
      // accepted entry is Null with an empty text.
      e->OnChange = [&](TObject*) {
        seen.push_back((e->Value().IsNull() ? std::string("Null") : AnsiToUtf8(VarToStr(e->Value()))) + " '" +
                       AnsiToUtf8(e->Text()) + "'");
      };
      w.make(e, qry);
      Pump();
      EXPECT_TRUE(e->Value().IsNull());
      EXPECT_EQ(e->EditText(), "");
      EXPECT_EQ(e->Text(), "");
      ASSERT_FALSE(seen.empty());
      for (const std::string& s : seen) EXPECT_EQ(s, "Null ''");
      // Nothing of the old value is drawn.
      TRect inner = testsupport::ScreenRect(e);
      // The inset of 4 pixels keeps the dark lines of the frame out of the count.
      InflateRect(inner, -4, -4);
      const TShot shot = testsupport::ShotWhen([&](const TShot& sh) { return sh.DarkCount(inner) == 0; });
      EXPECT_EQ(shot.DarkCount(inner), 0);
      e->OnChange = nullptr;
      FreeAndNil(form);
      other = nullptr;
      // Some rows leave the record in edit state with an emptied salary. Cancel drops that, so the
      // next round finds 1234.5 again.
      if (qry->Active()) qry->Cancel();
    }
}

TEST_F(NumberEdit, AFieldsRangeIsTheRangeThatHolds) {
  OpenStaff();
  auto* f = static_cast<TIntegerField*>(qry->FieldByName("部门"));
  // The limits are set on the field before the editor exists, and the editor is given none of its
  // own, so what it reports and enforces comes from the field.
  f->SetMinValue(1);
  f->SetMaxValue(10);
  auto* e = Editor<TDBNumberEditEh>("部门");
  EXPECT_EQ(e->MinValue(), 1);
  EXPECT_EQ(e->MaxValue(), 10);
  Focus(e);
  Type(u8"50");
  Pump();
  EXPECT_EQ(e->Value().AsDouble(), 10) << "the reported maximum is kept to";
  e->SelectAll();
  Type(u8"-");
  Pump();
  EXPECT_EQ(e->EditText(), "50") << "no minus in a range of positive numbers";
  // Leaving hands the clamped 10 to the field, not the 50 on show. The Cancel below then discards
  // the edit.
  Focus(Elsewhere());
  EXPECT_EQ(qry->FieldByName("部门")->AsInteger(), 10);
  qry->Cancel();
}

}  // namespace
}  // namespace editorstest
