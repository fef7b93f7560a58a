// Framed panels and group boxes: borders and client area, children's enabled states,
// the caption check box driven by the mouse and the keyboard, caption fonts.
#include "framed_fixture.h"

#include "framed/rzpanel.h"
#include "platform/core/formres.h"

#include <climits>
#include <string>

namespace framedtest {
namespace {

// Each test builds its controls on a fresh form, sets properties or injects real mouse and
// keyboard input, and compares rectangles, enabled states and fonts with exact values. NewIn and
// NewGroup do the building: the control gets its parent first and its bounds after, and the form
// or the form's own owner is its owner. Input tests show the form before they inject anything, and
// call Pump to let queued messages arrive before they read a state. Several tests reuse one
// control over a table of cases, so each case sets every property it depends on.
template <class C>
C* NewIn(TWinControl* parent, int x, int y, int w, int h) {
  // A control nested in a panel gets the panel's owner, not the panel, as its owner; only a parent
  // without an owner becomes the owner itself.
  auto* c = new C(parent->Owner() ? parent->Owner() : parent);
  c->SetParent(parent);
  c->SetBounds(x, y, w, h);
  return c;
}

TEST_F(FramedTest, PanelClientAreaLeavesRoomForTheBordersOnTheirSidesOnly) {
  TForm* f = NewForm();
  auto* p = NewIn<TRzPanel>(f, 10, 10, 200, 100);
  struct Case {
    TFrameStyleEx outer, inner;
    TSides sides;
    TRect client;
  };
  // The raised frame takes 2 pixels, but only at the left and top, so right and bottom stay at 200
  // and 100. Flat and status together also take 2, here on all sides: 200 - 2 = 198 and 100 - 2 =
  // 98.
  for (const Case& c : {Case{fsRaised, fsNone, TSides{sdLeft, sdTop}, TRect(2, 2, 200, 100)},
                        Case{fsFlat, fsStatus, sdAllSides, TRect(2, 2, 198, 98)},
                        Case{fsNone, fsNone, sdAllSides, TRect(0, 0, 200, 100)}}) {
    p->SetBorderOuter(c.outer);
    p->SetBorderInner(c.inner);
    p->SetBorderSides(c.sides);
    EXPECT_EQ(p->ClientRect(), c.client) << GetEnumName(EnumInfo<TFrameStyleEx>(), c.outer) << "/"
                                         << GetEnumName(EnumInfo<TFrameStyleEx>(), c.inner);
  }
  // An aligned child fills what the borders leave.
  p->SetBorderOuter(fsRaised);
  // The inner border is still fsNone from the last case, so the child's inset of 2 comes from the
  // raised outer border alone.
  p->SetBorderSides(sdAllSides);
  auto* child = NewIn<TRzPanel>(p, 0, 0, 10, 10);
  child->SetAlign(alClient);
  EXPECT_EQ(child->BoundsRect(), TRect(2, 2, 198, 98));
}

// A framed panel's BorderWidth and BevelWidth from a form text or set in code. Before: a
// width of 2147483647 painted that many bevel lines (a hang) and its sums overflowed.
TEST_F(FramedTest, PanelWidthsBeyondItsSizePaintAsItsSize) {
  const int w = 120, h = 60;
  // Sixteen rounds: INT_MAX would overflow a sum, 1000 is merely larger than the panel, 3 is
  // ordinary and -5 is negative. Each goes in both through the form reader and through the setter,
  // as the two paths may reach the panel at different moments.
  for (const char* prop : {"BorderWidth", "BevelWidth"})
    for (int value : {INT_MAX, 1000, 3, -5})
      for (bool text : {true, false}) {
        SCOPED_TRACE(std::string(prop) + " = " + std::to_string(value) + (text ? " in a form text" : " in code"));
        TForm* f = NewForm();
        TRzPanel* p = nullptr;
        if (text) {
          ReadComponentFromText(f,
                                "object W: TForm\n  object P: TRzPanel\n    Left = 10\n    Top = 10\n    Width = " +
                                    std::to_string(w) + "\n    Height = " + std::to_string(h) +
                                    "\n    BorderOuter = fsPopup\n    BorderInner = fsStatus\n    " + prop + " = " +
                                    std::to_string(value) + "\n  end\nend\n",
                                "widths.form");
          // The text's root object is read into the existing form, so the panel has to be looked
          // up by its name.
          p = As<TRzPanel>(f->FindComponent("P"));
        } else {
          p = NewIn<TRzPanel>(f, 10, 10, w, h);
          p->SetBorderOuter(fsPopup);
          p->SetBorderInner(fsStatus);
          if (std::string(prop) == "BorderWidth") p->SetBorderWidth(value);
          else p->SetBevelWidth(value);
        }
        auto* child = NewIn<TRzPanel>(p, 0, 0, 10, 10);
        child->SetAlign(alClient);
        ShowActive(f);  // the first paint
        Pump();
        const TRect client = p->ClientRect();
        EXPECT_TRUE(client.Left <= client.Right && client.Top <= client.Bottom) << "not inside out";
        EXPECT_TRUE(client.Left >= 0 && client.Right <= w && client.Top >= 0 && client.Bottom <= h);
        EXPECT_TRUE(child->Width() >= 0 && child->Height() >= 0 && child->Left() + child->Width() <= w &&
                    child->Top() + child->Height() <= h);
        // Only 1000 and INT_MAX exceed the height of 60 and must leave the child no area. For 3
        // and -5 it is enough that everything stays inside the panel.
        if (value > h) {
          EXPECT_TRUE(IsRectEmpty(child->BoundsRect()));
        }
        f->Free();
      }
}

TEST_F(FramedTest, PanelRemembersItsChildrensEnabledStates) {
  TForm* f = NewForm();
  auto* p = NewIn<TRzPanel>(f, 10, 10, 200, 100);
  auto* a = Add<TEdit>(p, 5, 5, 80, 21);
  auto* b = Add<TEdit>(p, 5, 40, 80, 21);
  // Disabled before the panel is, so that the panel has two different states to give back.
  b->SetEnabled(false);
  p->SetEnabled(false);
  EXPECT_FALSE(a->Enabled());
  auto* late = Add<TEdit>(p, 100, 5, 80, 21);
  // Disabling a child by hand while the panel is disabled does not count as its earlier state: it
  // still comes back enabled.
  late->SetEnabled(false);
  p->SetEnabled(true);
  EXPECT_TRUE(a->Enabled());
  EXPECT_FALSE(b->Enabled()) << "disabled before, disabled after";
  EXPECT_TRUE(late->Enabled()) << "added while disabled: enabled";
}

TEST_F(FramedTest, PanelReadsOldGradientPropertyAndDropsObsoleteOnes) {
  TForm* f = NewForm();
  // UseGradients has to arrive as VisualStyle, while ThemeAware and FrameSides need only be read
  // without stopping the load.
  const char* text = R"(object W: TForm
  object P: TRzPanel
    Left = 0
    Top = 0
    Width = 100
    Height = 40
    UseGradients = True
    ThemeAware = False
    FrameSides = [sdLeft]
  end
end
)";
  ReadComponentFromText(f, text, "panel.form");
  auto* p = static_cast<TRzPanel*>(f->FindComponent("P"));
  ASSERT_TRUE(p);
  EXPECT_EQ(p->VisualStyle(), vsGradient);
}

// Plain pointers, nothing to free here: the form owns the group box and both edits. The tests
// unpack the members by position, so their order matters.
struct TGroupFixture {
  TForm* f;
  TRzGroupBox* g;
  TEdit* a;
  TEdit* b;
};

TGroupFixture NewGroup(TForm* f) {
  auto* g = new TRzGroupBox(f);
  g->SetParent(f);
  g->SetBounds(10, 10, 220, 120);
  g->SetCaption("Options");
  auto* a = new TEdit(f);
  a->SetParent(g);
  a->SetBounds(10, 30, 80, 21);
  auto* b = new TEdit(f);
  b->SetParent(g);
  b->SetBounds(10, 60, 80, 21);
  return {f, g, a, b};
}

TEST_F(FramedTest, GroupBoxCaptionCheckBoxEnablesAndDisablesItsContents) {
  TForm* f = NewForm();
  auto [form, g, a, b] = NewGroup(f);
  // With one edit enabled and one disabled beforehand, giving back the earlier states differs from
  // simply enabling everything.
  b->SetEnabled(false);
  int clicks = 0;
  g->OnCheckBoxClick = [&](TObject*) { ++clicks; };
  g->SetCheckBoxChecked(false);
  EXPECT_TRUE(a->Enabled()) << "the check box is not shown yet";
  g->SetCheckBoxVisible(true);
  EXPECT_TRUE(g->TabStop());
  EXPECT_FALSE(a->Enabled()) << "shown and unchecked: the contents are disabled";
  ShowActive(f);
  Pump();
  TRect cap = g->CaptionRect();
  ASSERT_FALSE(IsRectEmpty(cap));
  // Injected input takes screen coordinates, so the point 5 pixels into the caption and half-way
  // down it is converted first.
  TPoint onCaption = g->ClientToScreen(TPoint(cap.Left + 5, cap.Top + cap.Height() / 2));
  Click(onCaption);
  Pump();
  EXPECT_TRUE(g->CheckBoxChecked());
  EXPECT_TRUE(a->Enabled());
  EXPECT_FALSE(b->Enabled()) << "each child gets its earlier state back";
  // Pressed on the caption, released elsewhere: no toggle.
  InjectMouseMove(onCaption.X, onCaption.Y);
  InjectMouseButton(VK_LBUTTON, true);
  Pump();
  EXPECT_TRUE(g->CheckBoxDrawnPressed());
  // This point is still inside the 220 by 120 box, only below its caption, so it is leaving the
  // caption that cancels the press.
  TPoint below = g->ClientToScreen(TPoint(150, 100));
  InjectMouseMove(below.X, below.Y);
  InjectMouseButton(VK_LBUTTON, false);
  Pump();
  EXPECT_TRUE(g->CheckBoxChecked());
  // Space on the focused box toggles on its release.
  g->SetFocus();
  Key(VK_SPACE);
  Pump();
  EXPECT_FALSE(g->CheckBoxChecked());
  EXPECT_FALSE(a->Enabled());
  // The three are the SetCheckBoxChecked(false) in code, the click on the caption and the Space;
  // the cancelled press adds none.
  EXPECT_EQ(clicks, 3);
}

TEST_F(FramedTest, GroupBoxSpaceThatWentDownElsewhereDoesNotToggle) {
  TForm* f = NewForm();
  auto [form, g, a, b] = NewGroup(f);
  g->SetCheckBoxVisible(true);
  auto* outside = Add<TEdit>(f, 250, 10, 80, 21);
  ShowActive(f);
  g->SetFocus();
  // The box starts checked, so one whole press of Space unchecks it. This shows that the key works
  // before the stray release below is expected to do nothing.
  Key(VK_SPACE);
  Pump();
  EXPECT_FALSE(g->CheckBoxChecked());
  // A Space held on another control and released after the box took the focus.
  outside->SetFocus();
  InjectKey(VK_SPACE, true);
  Pump();
  g->SetFocus();
  // The press was pumped while the edit had the focus, so the box sees a release without a press
  // of its own.
  InjectKey(VK_SPACE, false);
  Pump();
  EXPECT_FALSE(g->CheckBoxChecked());
}

TEST_F(FramedTest, GroupBoxStylesPlaceTheChildrenBelowTheCaption) {
  TForm* f = NewForm();
  auto* g = NewIn<TRzGroupBox>(f, 10, 10, 200, 120);
  g->SetCaption("Caption");
  auto* child = NewIn<TRzPanel>(g, 0, 0, 10, 10);
  child->SetAlign(alClient);
  auto c = MakeOwned<TBitmap>();
  c->Canvas()->SetFont(g->Font());
  // The caption height is measured in the group box's own font, so the expected rectangles hold
  // for whatever font the machine supplies.
  int h = c->Canvas()->TextHeight("Yy");
  struct Case {
    TRzGroupBoxStyle style;
    int banner;
    TRect bounds;
  };
  // A banner height of 0 means one derived from the text: with h = 13 the children start at 21,
  // while a height of 30 is taken as it is. The flat style with that h gives (1, 14, 199, 119).
  for (const Case& k : {Case{gsFlat, 0, TRect(1, h + 1, 199, 119)}, Case{gsBanner, 0, TRect(0, h + 8, 200, 120)},
                        Case{gsBanner, 30, TRect(0, 30, 200, 120)}, Case{gsUnderline, 0, TRect(0, h + 4, 200, 120)},
                        Case{gsCustom, 0, TRect(2, h + 2, 198, 118)}}) {
    g->SetGroupStyle(k.style);
    g->SetBannerHeight(k.banner);
    EXPECT_EQ(child->BoundsRect(), k.bounds) << GetEnumName(EnumInfo<TRzGroupBoxStyle>(), k.style) << " " << k.banner;
  }
}

TEST_F(FramedTest, GroupBoxCaptionFontFollowsTheFontUntilSetOnItsOwn) {
  TForm* f = NewForm();
  auto* g = NewIn<TRzGroupBox>(f, 10, 10, 200, 120);
  g->Font()->SetSize(14);
  EXPECT_EQ(g->CaptionFont()->Size(), 14);
  EXPECT_FALSE(g->CaptionFontCustomized());
  // Changing the caption font itself is what cuts it loose; the size of 14 it had followed until
  // then stays, even when the main font goes to 9.
  g->CaptionFont()->SetStyle(TFontStyles{fsBold});
  EXPECT_TRUE(g->CaptionFontCustomized());
  g->Font()->SetSize(9);
  EXPECT_EQ(g->CaptionFont()->Size(), 14);
  // 14 * 2 / 1 = 28, although the caption font no longer follows the main one.
  g->ScaleBy(2, 1);
  EXPECT_EQ(g->CaptionFont()->Size(), 28) << "scaling reaches a caption font of its own";
}

}  // namespace
}  // namespace framedtest
