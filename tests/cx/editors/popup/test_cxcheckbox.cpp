// The check box editor: edit values and their states, the toggle cycle, the value
// settings it refuses, mouse and space key as a user drives them, and its picture.
#include "cx/editors/popup/cxCheckBox.h"

#include "platform/core/owned.h"
#include "tests/cx/editors/popup/popup_fixture.h"

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__) && __has_include(<sanitizer/lsan_interface.h>)
#include <sanitizer/lsan_interface.h>
#define BRISQUELL_LEAK_CHECKS 1
#else
#define BRISQUELL_LEAK_CHECKS 0
#endif

namespace {

class CheckBox : public popuptest::TEditorsTest {
 protected:
  TcxCheckBox* NewCheckBox(const AnsiString& ACaption = "Sound") {
    auto* c = new TcxCheckBox(form);
    c->SetParent(form);
    c->SetBounds(20, 20, 121, 21);
    c->SetCaption(ACaption);
    c->OnClick = TNotifyEvent(this, &CheckBox::Clicked);
    Pump();
    return c;
  }
  void Clicked(TObject*) { ++clicks; }
  // A client point over the middle of the glyph.
  static TPoint OverGlyph(TcxCheckBox* c) {
    const TRect r = c->CheckViewInfo()->CheckBoxRect;
    return At(c, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
  }
  static void Key(int vk, bool down) {
    InjectKey(vk, down);
    Pump();
  }
  int clicks = 0;
};

TEST_F(CheckBox, NewCheckBoxIsUncheckedFalse) {
  TcxCheckBox* c = NewCheckBox();
  Variant v;
  c->GetEditValue(v);
  EXPECT_EQ(v.VType(), varBoolean);
  EXPECT_FALSE(v.AsBoolean());
  EXPECT_EQ(c->State(), cbsUnchecked);
  EXPECT_FALSE(c->Checked());
  EXPECT_EQ(c->Width(), 121);
  EXPECT_TRUE(c->AutoSize());
  EXPECT_EQ(clicks, 0);
}

// Each check box lost a view info: making it asked for the properties, whose set-up made
// the view info, and the first call then put a second one over it.
TEST_F(CheckBox, AThousandCheckBoxesMadeAndFreedLeaveNothingBehind) {
  for (int i = 0; i < 1000; ++i) {
    auto* c = new TcxCheckBox(nullptr);
    if (i % 100 == 0) c->SetParent(form);
    c->SetChecked(i % 2 == 0);
    c->Free();
  }
  Pump();
#if BRISQUELL_LEAK_CHECKS
  EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
#endif
}

TEST_F(CheckBox, StatesOfEditValuesAndDisplayTexts) {
  TcxCheckBoxProperties p(nullptr);
  struct Case {
    Variant value;
    TcxCheckBoxState state;
    const char* text;
  } cases[] = {
      {true, cbsChecked, "True"},
      {false, cbsUnchecked, "False"},
      {Null(), cbsGrayed, ""},
      {Variant(7), cbsGrayed, ""},
      {Variant("True"), cbsChecked, "True"},  // a Boolean compares as text
      {Variant(AnsiString("x")), cbsGrayed, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(p.GetState(c.value), c.state) << c.value.AsString();
    AnsiString text;
    p.GetDisplayText(c.value, text);
    EXPECT_EQ(text, c.text) << c.value.AsString();
  }
  // Only the three values themselves are valid edit values.
  EXPECT_TRUE(p.IsEditValueValid(true));
  EXPECT_TRUE(p.IsEditValueValid(Null()));
  EXPECT_FALSE(p.IsEditValueValid(Variant(7)));
}

TEST_F(CheckBox, ValueSettersRefuseNullAndTheOtherStatesValues) {
  TcxCheckBoxProperties p(nullptr);
  int changes = 0;
  struct Counter {
    int* n;
    void Changed(TObject*) { ++*n; }
  } counter{&changes};
  p.OnPropertiesChanged = TNotifyEvent(&counter, &Counter::Changed);
  p.SetValueChecked(false);  // the unchecked value
  p.SetValueChecked(Null());
  p.SetValueUnchecked(true);
  p.SetValueGrayed(false);
  EXPECT_TRUE(p.ValueChecked().AsBoolean());
  EXPECT_FALSE(p.ValueUnchecked().AsBoolean());
  EXPECT_TRUE(p.ValueGrayed().IsNull());
  EXPECT_EQ(changes, 0);
  p.SetValueChecked(Variant("Y"));
  p.SetValueUnchecked(Variant("N"));
  p.SetValueGrayed(Variant("?"));
  EXPECT_EQ(p.GetState(Variant("Y")), cbsChecked);
  EXPECT_EQ(p.GetState(Variant("N")), cbsUnchecked);
  EXPECT_EQ(p.GetState(true), cbsGrayed);
  // Without a glyph the count changes silently.
  changes = 0;
  p.SetGlyphCount(3);
  EXPECT_EQ(changes, 0);
  EXPECT_FALSE(p.HasGlyph());
}

TEST_F(CheckBox, ToggleCycleWithAndWithoutGrayed) {
  struct Case {
    bool allowGrayed;
    TcxCheckBoxState from;
    TcxCheckBoxState seq[3];
  } cases[] = {
      {false, cbsUnchecked, {cbsChecked, cbsUnchecked, cbsChecked}},
      {false, cbsGrayed, {cbsChecked, cbsUnchecked, cbsChecked}},
      {true, cbsUnchecked, {cbsGrayed, cbsChecked, cbsUnchecked}},
  };
  TcxCheckBox* c = NewCheckBox();
  for (const auto& k : cases) {
    c->Properties()->SetAllowGrayed(k.allowGrayed);
    c->SetState(k.from);
    clicks = 0;
    for (int i = 0; i < 3; ++i) {
      c->Toggle();
      EXPECT_EQ(c->State(), k.seq[i]) << k.allowGrayed << " " << int(k.from) << " step " << i;
    }
    EXPECT_EQ(clicks, 3);
  }
}

TEST_F(CheckBox, MouseReleasedOverTheBoxTogglesOnceAndOffItNot) {
  TcxCheckBox* c = NewCheckBox();
  MoveTo(OverGlyph(c));
  Press();
  MoveTo(At(c, 300, 200));  // far outside
  Release();
  EXPECT_EQ(c->State(), cbsUnchecked);
  EXPECT_EQ(clicks, 0);
  MoveTo(OverGlyph(c));
  Press();
  EXPECT_EQ(c->CheckViewInfo()->CheckBoxState, ecsPressed);
  Release();
  EXPECT_EQ(c->State(), cbsChecked);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(c->CheckViewInfo()->CheckBoxState, ecsHot);
}

TEST_F(CheckBox, SpaceKeyTogglesOnReleaseUnlessTheFocusLeftOrDisabled) {
  TcxCheckBox* c = NewCheckBox();
  auto* other = NewCheckBox("Other");
  other->SetTop(60);
  MoveTo(At(form, 400, 300));  // the pointer away from both
  c->SetFocus();
  Pump();
  Key(VK_SPACE, true);
  EXPECT_TRUE(c->SpaceKeyPressed());
  EXPECT_EQ(c->CheckViewInfo()->CheckBoxState, ecsPressed);
  Key(VK_SPACE, false);
  EXPECT_EQ(c->State(), cbsChecked);
  EXPECT_EQ(clicks, 1);
  // Space down, then the focus moves on: nothing toggles.
  Key(VK_SPACE, true);
  other->SetFocus();
  Pump();
  EXPECT_FALSE(c->SpaceKeyPressed());
  Key(VK_SPACE, false);
  EXPECT_TRUE(c->Checked());
  // Disabled: a space reaching the control leaves the state disabled and the value alone.
  c->SetEnabled(false);
  Pump();
  EXPECT_EQ(c->CheckViewInfo()->CheckBoxState, ecsDisabled);
  c->Perform(WM_KEYDOWN, VK_SPACE, 0);
  c->Perform(WM_KEYUP, VK_SPACE, 0);
  Pump();
  EXPECT_FALSE(c->SpaceKeyPressed());
  EXPECT_EQ(c->CheckViewInfo()->CheckBoxState, ecsDisabled);
  EXPECT_TRUE(c->Checked());
}

TEST_F(CheckBox, AcceleratorFocusesAndToggles) {
  TcxCheckBox* c = NewCheckBox("&Mute");
  TMessage m;
  m.Msg = CM_DIALOGCHAR;
  m.WParam = 'm';
  c->Dispatch(m);
  Pump();
  EXPECT_EQ(m.Result, 1);
  EXPECT_TRUE(c->Focused());
  EXPECT_TRUE(c->Checked());
  TMessage other;
  other.Msg = CM_DIALOGCHAR;
  other.WParam = 'x';
  c->Dispatch(other);
  EXPECT_EQ(other.Result, 0);
  EXPECT_TRUE(c->Checked());
}

TEST_F(CheckBox, GlyphLeftOfTheCaptionOrCentredWithout) {
  TcxCheckBox* c = NewCheckBox("Sound");
  c->SetChecked(true);
  Pump();
  const TRect box = c->CheckViewInfo()->CheckBoxRect;
  const TRect text = c->CheckViewInfo()->TextRect;
  // Beside the glyph, three pixels on, comes the caption.
  EXPECT_EQ(text.Left, box.Right + 3);
  const TRect screenText(At(c, text.Left, text.Top).X, At(c, 0, text.Top).Y, At(c, text.Right, 0).X,
                         At(c, 0, text.Bottom).Y);
  auto shot = ShotWhen([&](const testsupport::TScreenShot& s) { return s.DarkCount(screenText) > 0; });
  EXPECT_GT(shot.DarkCount(screenText), 0);  // the caption's ink
  // The classic checked box: a window-coloured face with a dark mark through the middle.
  const TRect glyph(At(c, box.Left, box.Top).X, At(c, box.Left, box.Top).Y, At(c, box.Right, box.Top).X,
                    At(c, box.Left, box.Bottom).Y);
  EXPECT_GT(shot.DarkCount(glyph), 4);
  EXPECT_EQ(shot.At(glyph.Left + 3, glyph.Bottom - 4), ColorToRGB(clWindow));
  // Centred: the glyph in the middle, no caption ink.
  c->Properties()->SetCheckAlignment(taCenter);
  Pump();
  const TRect centred = c->CheckViewInfo()->CheckBoxRect;
  EXPECT_NEAR((centred.Left + centred.Right) / 2, c->ClientWidth() / 2, 1);
  const TRect right(At(c, centred.Right + 2, 0).X, screenText.Top, At(c, c->ClientWidth(), 0).X, screenText.Bottom);
  shot = ShotWhen([&](const testsupport::TScreenShot& s) { return s.DarkCount(right) == 0; });
  EXPECT_EQ(shot.DarkCount(right), 0);
}

}  // namespace
