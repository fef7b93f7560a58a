// The most-recently-used editor collecting the texts entered, the latest first, within
// its limit, and its ellipsis button.
#include "cx/editors/popup/cxMRUEdit.h"

#include "platform/core/owned.h"
#include "platform/vcl/stdctrls.h"
#include "tests/cx/editors/popup/popup_fixture.h"

#include <gtest/gtest.h>

namespace {

using popuptest::TEditorsTest;

// Checks how the most-recently-used editor collects texts and how its ellipsis button behaves.
// Texts reach the list directly through AddMRUItem, or as a user would enter them, through the
// fixture's Enter, which types and then validates. The list is copied out in order, so one
// comparison covers both content and sequence. The remaining tests cover the button's glyph, event
// and drawing, and the registration of the properties.
std::vector<AnsiString> ItemsOf(TcxCustomMRUEdit* e) {
  std::vector<AnsiString> out;
  TStringList* items = e->Properties()->LookupItems();
  for (int i = 0; i < items->Count(); ++i) out.push_back(items->Strings(i));
  return out;
}

class MRUEdit : public TEditorsTest {
 protected:
  TcxCustomMRUEdit* NewEdit() {
    auto* e = AddEdit<TcxCustomMRUEdit>(form, 20, 20, 200, 24);
    // A set look keeps the ink counted in the drawing test independent of the default kind.
    e->GetStyle()->LookAndFeel()->SetKind(lfStandard);
    Pump();
    return e;
  }
  // Types a text into the focused editor after clearing it, then validates it.
  void Enter(TcxCustomMRUEdit* e, const char8_t* text) {
    e->SetFocus();
    Pump();
    // Typing over a full selection replaces it, so no earlier text remains in front.
    e->SelectAll();
    Type(text);
    Pump();
    e->ValidateEdit();
  }

 public:
  // Public because the tests run in classes derived from this one, and C++ does not let them take
  // the address of a protected member as &MRUEdit::Ellipsis.
  void Ellipsis(TObject* Sender) {
    ++ellipsisClicks;
    sender = Sender;
  }
  int ellipsisClicks = 0;
  TObject* sender = nullptr;
};

TEST(MRUEditProperties, Defaults) {
  TOwned<TcxMRUEditProperties> p(new TcxMRUEditProperties(nullptr));
  EXPECT_EQ(p->MaxItemCount(), 0);
  EXPECT_TRUE(p->ShowEllipsis());
  ASSERT_EQ(p->Buttons()->Count(), 2);
  EXPECT_EQ(p->Buttons()->Items(1)->Kind(), bkEllipsis);
  EXPECT_TRUE(p->Buttons()->Items(1)->Default());
  EXPECT_EQ(p->DropDownListStyle(), lsEditList);
  // A negative limit is stored as 0.
  p->SetMaxItemCount(-3);
  EXPECT_EQ(p->MaxItemCount(), 0);
}

TEST_F(MRUEdit, TheLatestTextComesFirst) {
  TcxCustomMRUEdit* e = NewEdit();
  e->AddMRUItem("alpha");
  e->AddMRUItem("beta");
  EXPECT_EQ(ItemsOf(e), (std::vector<AnsiString>{"beta", "alpha"}));
  // Entered again in other letter case: moved up with its stored spelling.
  e->AddMRUItem("ALPHA");
  EXPECT_EQ(ItemsOf(e), (std::vector<AnsiString>{"alpha", "beta"}));
  // An empty text is not collected, so two items remain.
  e->AddMRUItem("");
  EXPECT_EQ(ItemsOf(e).size(), 2u);
}

TEST_F(MRUEdit, TheLimitDropsTheOldest) {
  TcxCustomMRUEdit* e = NewEdit();
  for (const char* t : {"one", "two", "three"}) e->AddMRUItem(t);
  // Lowering the limit trims at once: "one", the oldest of three, goes.
  e->Properties()->SetMaxItemCount(2);
  EXPECT_EQ(ItemsOf(e), (std::vector<AnsiString>{"three", "two"}));
  e->AddMRUItem("four");
  EXPECT_EQ(ItemsOf(e), (std::vector<AnsiString>{"four", "three"}));
  // Moving a listed text up trims nothing.
  e->AddMRUItem("three");
  EXPECT_EQ(ItemsOf(e), (std::vector<AnsiString>{"three", "four"}));
  // Stored as 0, which means no limit: "five" makes three items where two were allowed before.
  e->Properties()->SetMaxItemCount(-1);
  e->AddMRUItem("five");
  EXPECT_EQ(ItemsOf(e).size(), 3u);
}

TEST_F(MRUEdit, TypedTextsAreCollected) {
  TcxCustomMRUEdit* e = NewEdit();
  Enter(e, u8"first");
  Enter(e, u8"second");
  EXPECT_EQ(ItemsOf(e), (std::vector<AnsiString>{"second", "first"}));
  // Entered again: validating the unchanged text adds nothing; posting it moves it up.
  auto* other = Add<TEdit>(form, 20, 60, 100, 20);
  // Leaving and coming back makes "second" the text the editor was entered with, so the next
  // validation finds it unchanged.
  other->SetFocus();
  Pump();
  e->SetFocus();
  Pump();
  EXPECT_EQ(e->EntryText(), "second");
  // Puts "second" behind "first", so the order shows whether a later call moved it up again.
  e->Properties()->LookupItems()->Move(0, 1);
  e->ValidateEdit();
  EXPECT_EQ(ItemsOf(e), (std::vector<AnsiString>{"first", "second"}));
  e->PostEditValue(false);
  EXPECT_EQ(ItemsOf(e), (std::vector<AnsiString>{"second", "first"}));
}

TEST_F(MRUEdit, SteppingUnderImmediatePostKeepsTheOrder) {
  TcxCustomMRUEdit* e = NewEdit();
  // Added in reverse, since each new text goes to the front: the list reads a, b, c.
  for (const char* t : {"c", "b", "a"}) e->AddMRUItem(t);
  e->Properties()->SetImmediatePost(true);
  e->SetFocus();
  Pump();
  // Each step posts its text. If that moved the text to the front, the list would change under the
  // following steps.
  for (int i = 0; i < 3; ++i) {
    Key(VK_DOWN);
    Pump();
  }
  EXPECT_EQ(ItemsOf(e), (std::vector<AnsiString>{"a", "b", "c"}));
}

// The glyph goes to button 1 while the ellipsis is shown and to button 0 once it is hidden. The
// hidden button keeps its place in the collection, so the indexes hold.
TEST_F(MRUEdit, GlyphGoesToTheDropDownButtonWithoutTheEllipsis) {
  TcxCustomMRUEdit* e = NewEdit();
  TOwned<TBitmap> glyph(new TBitmap);
  glyph->SetSize(8, 8);
  e->Properties()->SetButtonGlyph(glyph.get());
  e->UpdateInnerEditState(e->Properties());
  EXPECT_EQ(e->Properties()->Buttons()->Items(1)->Kind(), bkGlyph);
  EXPECT_EQ(e->Properties()->Buttons()->Items(0)->Kind(), bkDown);
  e->Properties()->SetShowEllipsis(false);
  EXPECT_FALSE(e->Properties()->Buttons()->Items(1)->Visible());
  e->Properties()->SetButtonGlyph(glyph.get());
  e->UpdateInnerEditState(e->Properties());
  EXPECT_EQ(e->Properties()->Buttons()->Items(0)->Kind(), bkGlyph);
  // A bitmap without a size counts as no glyph and gives button 0 its arrow back.
  TOwned<TBitmap> none(new TBitmap);
  e->Properties()->SetButtonGlyph(none.get());
  e->UpdateInnerEditState(e->Properties());
  EXPECT_EQ(e->Properties()->Buttons()->Items(0)->Kind(), bkDown);
}

TEST_F(MRUEdit, ClickKeyFiresTheEllipsisEvent) {
  TcxCustomMRUEdit* e = NewEdit();
  e->Properties()->OnButtonClick = TNotifyEvent(this, &MRUEdit::Ellipsis);
  e->SetFocus();
  Pump();
  KeyWith(VK_CONTROL, VK_RETURN);
  Pump();
  EXPECT_EQ(ellipsisClicks, 1);
  EXPECT_EQ(sender, e);
  // Button 0 is the drop-down button, so the ellipsis count stays at 1.
  e->DoButtonClick(0);
  EXPECT_EQ(ellipsisClicks, 1);
}

TEST_F(MRUEdit, DrawsTheEllipsisBesideTheDropDownButton) {
  TcxCustomMRUEdit* e = NewEdit();
  e->UpdateMouseStateAtCursor();
  TcxCustomEditViewInfo* vi = e->EditViewInfo();
  ASSERT_EQ(vi->ButtonCount(), 2);
  const TRect down = vi->ButtonViewInfos[0]->Bounds, ellipsis = vi->ButtonViewInfos[1]->Bounds;
  EXPECT_LT(down.Left, ellipsis.Left);
  const TPoint o = e->ClientToScreen(TPoint(0, 0));
  auto inkIn = [&](const testsupport::TScreenShot& s, TRect r) {
    // Button bounds are relative to the editor and the shot uses screen positions. The rectangle
    // is passed by value, so the caller's stays unshifted.
    OffsetRect(r, o.X, o.Y);
    return s.DarkCount(r);
  };
  auto shot = ShotWhen([&](const testsupport::TScreenShot& s) { return inkIn(s, ellipsis) > 2 && inkIn(s, down) > 2; });
  // Checked one by one, so a failure tells which button lacks ink.
  EXPECT_GT(inkIn(shot, ellipsis), 2);
  EXPECT_GT(inkIn(shot, down), 2);
  // Hidden, the ellipsis leaves one button.
  e->Properties()->SetShowEllipsis(false);
  e->UpdateMouseStateAtCursor();
  EXPECT_EQ(e->EditViewInfo()->ButtonCount(), 1);
}

TEST_F(MRUEdit, RegisteredAtStartUp) {
  // The test registers nothing itself, so an index of 0 or more shows the class was already there.
  EXPECT_GE(GetEditPropertiesRegistry()->IndexOfClass(TcxMRUEditProperties::StaticClass()), 0);
}

}  // namespace
