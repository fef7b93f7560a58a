// The framed edit driven as a user drives it: hot tracking, typing, state colours, keys.
#include "framed_fixture.h"

#include "platform/core/formres.h"

namespace framedtest {
namespace {

class TRzEditForm : public TForm {
  BRI_CLASS(TRzEditForm, TForm)
 public:
  explicit TRzEditForm(TComponent* AOwner) : TForm(AOwner) {}
  TRzEdit* edt = nullptr;
  // Publishes the field under the name the form text uses, so that reading the resource fills the
  // pointer. The tests check it for null before using it.
  static void Publish(TPublisher<TRzEditForm>& p) { p.Field("edt", &TRzEditForm::edt); }
};

TEST_F(FramedTest, EditFrameTurnsHotOnMouseEnterAndBackOnLeave) {
  TForm* f = NewForm();
  // The second edit is there to hold the focus. Focus alone makes a frame hot, so without it the
  // cold frame could not be seen.
  auto* other = Add<TEdit>(f, 10, 100, 100, 21);
  auto* e = Add<TRzEdit>(f, 10, 10, 200, 24);
  e->SetFrameStyle(fsStatus);
  e->SetFrameHotStyle(fsBump);
  e->SetFrameHotTrack(true);
  EXPECT_TRUE(e->FrameVisible()) << "hot tracking shows the frame";
  int enters = 0, leaves = 0;
  e->OnMouseEnter = [&](TObject*) { ++enters; };
  e->OnMouseLeave = [&](TObject*) { ++leaves; };
  ShowActive(f);
  other->SetFocus();
  Pump();
  int w = e->Width(), h = e->Height();
  // The status style: shadow at the upper left, highlight at the lower right.
  EXPECT_EQ(WindowPixel(e, 0, 0), ColorToRGB(clBtnShadow));
  EXPECT_EQ(WindowPixel(e, w - 1, h - 1), ColorToRGB(clBtnHighlight));
  EXPECT_EQ(WindowPixel(e, 1, 1), ColorToRGB(clWindow)) << "the second ring takes the control's colour";

  MoveMouse(WindowPoint(e, w / 2, h / 2));
  EXPECT_EQ(enters, 1);
  EXPECT_TRUE(e->FrameIsHot());
  // The bump style: an etched pair, highlight outside at the upper left.
  EXPECT_EQ(WindowPixel(e, 0, 5), ColorToRGB(clBtnHighlight));
  EXPECT_EQ(WindowPixel(e, 1, 5), ColorToRGB(clBtnShadow));

  // The edit covers x from 10 to 210 and y from 10 to 34 on the form, so an offset of 300 and 250
  // lies well outside it.
  MoveMouse(TPoint(f->Left() + 300, f->Top() + 250));
  EXPECT_EQ(leaves, 1);
  EXPECT_FALSE(e->FrameIsHot());
  EXPECT_EQ(WindowPixel(e, 0, 5), ColorToRGB(clBtnShadow));
  EXPECT_EQ(WindowPixel(e, 1, 5), ColorToRGB(clWindow));

  // The focus makes the frame hot as well.
  e->SetFocus();
  Pump();
  EXPECT_TRUE(e->FrameIsHot());
  EXPECT_EQ(WindowPixel(e, 0, 5), ColorToRGB(clBtnHighlight));
}

TEST_F(FramedTest, EditTypingAndClearFireOnChange) {
  TForm* f = NewForm();
  auto* e = Add<TRzEdit>(f, 10, 10, 200, 24);
  std::vector<AnsiString> seen;
  // Stores the text as it is at the moment of each event, which shows that OnChange fires after
  // the text has changed and once for each character typed.
  e->OnChange = [&](TObject*) { seen.push_back(e->Text()); };
  ShowActive(f);
  e->SetFocus();
  Type(u8"ab");
  Pump();
  EXPECT_EQ(seen, (std::vector<AnsiString>{"a", "ab"}));
  e->Clear();
  EXPECT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen.back(), "");
  e->SetText("xyz");
  EXPECT_EQ(seen.size(), 4u);
  EXPECT_EQ(e->Text(), "xyz");
  e->SetText("xyz");
  EXPECT_EQ(seen.size(), 4u) << "the same text is no change";
}

TEST_F(FramedTest, EditColourFollowsStateAndUserColourMovesFocusColourOnlyWhileEqual) {
  TForm* f = NewForm();
  auto* other = Add<TEdit>(f, 10, 100, 100, 21);
  auto* e = Add<TRzEdit>(f, 10, 10, 200, 24);
  ShowActive(f);
  // Focus must be elsewhere first, because a focused edit shows its focus colour and not the
  // normal one set below.
  other->SetFocus();
  Pump();
  e->SetColor(clYellow);
  EXPECT_EQ(e->FocusColor(), clYellow) << "it was equal to the normal colour";
  // Breaks the tie between the two colours. From here on a new normal colour leaves the focus
  // colour alone.
  e->SetFocusColor(clAqua);
  e->SetColor(clLime);
  EXPECT_EQ(e->FocusColor(), clAqua) << "no longer equal: it stays";
  EXPECT_EQ(e->NormalColor(), clLime);

  e->SetFocus();
  Pump();
  EXPECT_EQ(e->Color(), clAqua);
  e->SetReadOnly(true);
  EXPECT_EQ(e->Color(), clAqua) << "focused read-only keeps the focus colour";
  // Lets the read-only colour win over the focus colour, and it takes effect at once without a
  // change of focus.
  e->SetReadOnlyColorOnFocus(true);
  EXPECT_EQ(e->Color(), clInfoBk);
  other->SetFocus();
  Pump();
  EXPECT_EQ(e->Color(), clInfoBk);
  e->SetReadOnly(false);
  EXPECT_EQ(e->Color(), clLime);
  // The edit has shown the focus and read-only colours since lime was set. If either had been
  // taken over as the normal colour, there would be no way back to lime.
  EXPECT_EQ(e->NormalColor(), clLime) << "state colours never become the normal colour";
  e->SetEnabled(false);
  EXPECT_EQ(e->Color(), clBtnFace);
  e->SetDisabledColor(clGray);
  EXPECT_EQ(e->Color(), clGray);
  // A disabled box does not store its colour.
  const TPropInfo* color = GetPropInfo(e->ClassType(), "Color");
  ASSERT_TRUE(color && color->Stored);
  // Compare the check after enabling: the same property is stored again once the normal colour is
  // showing.
  EXPECT_FALSE(color->Stored(e));
  e->SetEnabled(true);
  EXPECT_EQ(e->Color(), clLime);
  EXPECT_TRUE(color->Stored(e));
}

TEST_F(FramedTest, EditTabOnEnterMovesTheFocusInsteadOfTypingEnter) {
  TForm* f = NewForm();
  auto* e = Add<TRzEdit>(f, 10, 10, 200, 24);
  auto* next = Add<TEdit>(f, 10, 50, 100, 21);
  e->SetTabOnEnter(true);
  std::vector<int> keys;
  // Records each character that gets as far as the handler. The list must end up with only the
  // typed letter, since Enter is used up by the move to the next control.
  e->OnKeyPress = [&](TObject*, char& k) { keys.push_back(k); };
  ShowActive(f);
  e->SetFocus();
  Type(u8"a");
  Key(VK_RETURN);
  Pump();
  EXPECT_EQ(f->ActiveControl(), next);
  EXPECT_EQ(keys, std::vector<int>{'a'}) << "Enter never reaches OnKeyPress";
  EXPECT_EQ(e->Text(), "a");
}

TEST_F(FramedTest, EditFramePropertiesFromFormResources) {
  // Run time: hot tracking resets the sides; loading keeps the streamed ones.
  TForm* f = NewForm();
  auto* e = Add<TRzEdit>(f, 10, 10, 200, 24);
  // The sides are set before hot tracking is turned on, so that the reset to all sides can be
  // seen.
  e->SetFrameSides({sdTop});
  e->SetFrameHotTrack(true);
  EXPECT_EQ(e->FrameSides(), sdAllSides);

  auto* form = new TRzEditForm(Application);
  ReadComponentFromText(form,
                        "object F: TRzEditForm\n"
                        "  object edt: TRzEdit\n"
                        "    Left = 8\n"
                        "    FrameHotTrack = True\n"
                        "    FrameSides = [sdLeft, sdBottom]\n"
                        "    TextHint = 'hint'\n"
                        "    Alignment = taRightJustify\n"
                        "    CharCase = ecLowerCase\n"
                        "    Color = clSilver\n"
                        "  end\n"
                        "end\n",
                        "edit.form");
  ASSERT_NE(form->edt, nullptr);
  EXPECT_TRUE(form->edt->FrameVisible());
  EXPECT_EQ(form->edt->FrameSides(), (TSides{sdLeft, sdBottom}));
  EXPECT_EQ(form->edt->TextHint(), "hint");
  EXPECT_EQ(form->edt->Alignment(), taRightJustify);
  // A colour read from the resource counts as the user's own, so it becomes the normal colour and
  // not just the one on show.
  EXPECT_EQ(form->edt->NormalColor(), clSilver);

  // An old resource's "FrameFlat" maps to hot tracking with the status and lowered styles.
  auto* old = new TRzEditForm(Application);
  ReadComponentFromText(old,
                        "object G: TRzEditForm\n"
                        "  object edt: TRzEdit\n"
                        "    FrameFlat = True\n"
                        "    FrameFlatStyle = fsButtonUp\n"
                        "  end\n"
                        "end\n",
                        "old.form");
  EXPECT_TRUE(old->edt->FrameHotTrack());
  EXPECT_EQ(old->edt->FrameStyle(), fsStatus);
  // The old flat style fsButtonUp in the text has no counterpart of its own here and comes out as
  // fsLowered.
  EXPECT_EQ(old->edt->FrameHotStyle(), fsLowered);
  std::string written = WriteComponentToText(old);
  // The search text is also the beginning of FrameFlatStyle, so one check covers both old names.
  EXPECT_EQ(written.find("FrameFlat"), std::string::npos) << written;
}

TEST_F(FramedTest, EditThemedFramingWinsUnlessCustomFramingIsPreferred) {
  TForm* f = NewForm();
  auto* e = Add<TRzEdit>(f, 10, 10, 200, 24);
  e->SetFrameVisible(true);
  e->SetFrameColor(clRed);
  ShowActive(f);
  // Establishes that the red custom frame is there while themes are off. Without this the later
  // inequality would prove nothing.
  EXPECT_EQ(WindowPixel(e, 0, 5), ColorToRGB(clRed));
  SetThemesEnabled(true);
  // Asks for the frame to be painted again, so that the pixel read next comes from after the
  // switch to themes.
  e->Perform(WM_NCPAINT, 0, 0);
  EXPECT_NE(WindowPixel(e, 0, 5), ColorToRGB(clRed)) << "the themed border is drawn instead";
  e->SetFramingPreference(fpCustomFraming);
  Pump();
  EXPECT_EQ(WindowPixel(e, 0, 5), ColorToRGB(clRed)) << "custom framing repaints at once";
}

// A descendant that asks for the drop button.
class TDropEdit : public TRzEdit {
  BRI_CLASS(TDropEdit, TRzEdit)
 public:
  explicit TDropEdit(TComponent* AOwner) : TRzEdit(AOwner) { SetDropButtonShown(true); }
};

TEST_F(FramedTest, EditDropButtonOpensWithAltDownAndF4Only) {
  TForm* f = NewForm();
  auto* plain = Add<TRzEdit>(f, 10, 10, 200, 24);
  auto* drop = Add<TDropEdit>(f, 10, 50, 200, 24);
  std::vector<std::string> log;
  for (TRzEdit* e : {plain, static_cast<TRzEdit*>(drop)}) {
    // The edit is captured by value because the loop variable changes with each pass, and the log
    // by reference because both edits write to the same one.
    e->OnDropDown = [&log, e, drop](TObject*) { log.push_back(e == drop ? "drop down" : "plain down"); };
    e->OnCloseUp = [&log, e, drop](TObject*) { log.push_back(e == drop ? "drop up" : "plain up"); };
  }
  ShowActive(f);
  EXPECT_TRUE(drop->DropButtonShown());
  RECT client;
  GetClientRect(drop->Handle(), &client);
  // With a scroll bar 17 pixels wide the limit is 200 - 4 - 17 + 2 = 181, so the client must end
  // left of that. The 2 leaves some slack for the border.
  EXPECT_LT(client.Right, drop->Width() - 4 - GetSystemMetrics(SM_CXVSCROLL) + 2)
      << "the strip is taken from the client";
  plain->SetFocus();
  KeyWith(VK_MENU, VK_DOWN);
  Key(VK_F4);
  Pump();
  // The plain edit gets the same two key strokes first. The shared log must still be empty, or its
  // entries would mix with those of the drop edit.
  EXPECT_TRUE(log.empty());
  drop->SetFocus();
  KeyWith(VK_MENU, VK_DOWN);
  Key(VK_F4);
  Pump();
  // Two key strokes leave two pairs of open and close, and the button state is back at 0
  // afterwards.
  EXPECT_EQ(log, (std::vector<std::string>{"drop down", "drop up", "drop down", "drop up"}));
  EXPECT_EQ(drop->DropButtonState(), 0);
  // A read-only box shows no button.
  drop->SetReadOnly(true);
  // The button was asked for in the constructor, so what the getter reports also depends on the
  // read-only state and not on that request alone.
  EXPECT_FALSE(drop->DropButtonShown());
}

}  // namespace
}  // namespace framedtest
