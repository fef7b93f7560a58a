// The radio group mapping values to items, its buttons driven by keys and clicks, and
// the stand-alone radio button.
#include "cx/editors/popup/cxRadioGroup.h"

#include "platform/core/owned.h"
#include "platform/vcl/menus.h"
#include "platform/vcl/stdctrls.h"
#include "tests/cx/editors/popup/popup_fixture.h"
#include "tests/support/gui/tabwalk.h"

#include <gtest/gtest.h>

namespace {

using popuptest::TEditorsTest;

class RadioGroup : public TEditorsTest {
 protected:
  // Items "A" (no value), "B" (value 2) and "C" (no value) unless told otherwise.
  TcxRadioGroup* NewGroup(int count = 3, int columns = 1) {
    auto* g = AddEdit<TcxRadioGroup>(form, 20, 20, 300, 200);
    g->Style()->LookAndFeel()->SetKind(lfStandard);
    g->Properties()->SetColumns(columns);
    const char* captions[] = {"A", "B", "C", "D", "E", "F", "G"};
    for (int i = 0; i < count; ++i) {
      TcxRadioGroupItem* item = g->Properties()->Items()->Add();
      item->SetCaption(captions[i]);
      if (i == 1) item->SetValue(2);
    }
    Pump();
    return g;
  }
  int FocusedButton(TcxRadioGroup* g) {
    for (int i = 0; i < g->ButtonCount(); ++i)
      if (g->Buttons(i)->Focused()) return i;
    return -1;
  }

 public:
  void Editing(TObject*, bool& CanEdit) { CanEdit = allowEditing; }
  void Clicked(TObject*) { ++clicks; }
  void Changed(TObject*) { ++changes; }
  void EditValueChanged(TObject*) { ++editValueChanges; }
  bool allowEditing = true;
  int clicks = 0;
  int changes = 0;
  int editValueChanges = 0;
};

TEST_F(RadioGroup, ButtonsFollowTheItems) {
  TcxRadioGroup* g = NewGroup(3);
  ASSERT_EQ(g->ButtonCount(), 3);
  EXPECT_EQ(g->Buttons(1)->Caption(), "B");
  HWND first = g->Buttons(0)->Handle();
  HWND last = g->Buttons(2)->Handle();
  // Deleting one item frees its own button; the others keep their windows.
  g->Properties()->Items()->Delete(1);
  Pump();
  ASSERT_EQ(g->ButtonCount(), 2);
  EXPECT_EQ(g->Buttons(0)->Handle(), first);
  EXPECT_EQ(g->Buttons(1)->Handle(), last);
  EXPECT_EQ(g->Buttons(1)->Caption(), "C");
  g->Properties()->Items()->Add()->SetCaption("Z");
  Pump();
  ASSERT_EQ(g->ButtonCount(), 3);
  EXPECT_EQ(g->Buttons(2)->Caption(), "Z");
  g->Properties()->Items()->Items(0)->SetEnabled(false);
  EXPECT_FALSE(g->Buttons(0)->Enabled());
  EXPECT_TRUE(g->Buttons(1)->Enabled());
}

TEST_F(RadioGroup, ValuesMapToItems) {
  TcxRadioGroup* g = NewGroup(3);
  struct Case {
    Variant value;
    int index;
  } cases[] = {{Variant("C"), 2},  {Variant(2), 1},      {Variant("2"), 1}, {Variant("A"), 0},
               {Variant("c"), -1}, {Variant("zzz"), -1}, {Null(), -1}};
  for (const auto& c : cases) {
    g->SetEditValueProp(c.value);
    EXPECT_EQ(g->ItemIndex(), c.index) << VarToStr(c.value);
    for (int i = 0; i < g->ButtonCount(); ++i) EXPECT_EQ(g->RadioButtons(i)->Checked(), i == c.index) << i;
  }
  // Selecting an item without a value gives its caption as a string.
  g->SetItemIndex(2);
  EXPECT_TRUE(VarIsStr(g->EditValue()));
  EXPECT_EQ(VarToStr(g->EditValue()), "C");
  g->SetItemIndex(1);
  EXPECT_EQ(g->EditValue().AsInteger(), 2);
  // Out of range is clamped, not refused.
  g->SetItemIndex(10);
  EXPECT_EQ(g->ItemIndex(), 2);
  g->SetItemIndex(-5);
  EXPECT_EQ(g->ItemIndex(), -1);
  EXPECT_TRUE(VarIsNull(g->EditValue()));
  // DefaultValue stands for no selection.
  g->Properties()->SetDefaultValue(7);
  g->SetItemIndex(0);
  g->Clear();
  EXPECT_EQ(g->EditValue().AsInteger(), 7);
  AnsiString text;
  g->Properties()->SetDefaultCaption(u"none");
  g->Properties()->GetDisplayText(Variant("zzz"), text);
  EXPECT_EQ(text, "none");
  g->Properties()->GetDisplayText(Variant(2), text);
  EXPECT_EQ(text, "B");
}

TEST_F(RadioGroup, SettingAValueFiresClickAndChangeOnce) {
  TcxRadioGroup* g = NewGroup(3);
  g->OnClick = TNotifyEvent(this, &RadioGroup::Clicked);
  g->Properties()->OnChange = TNotifyEvent(this, &RadioGroup::Changed);
  g->SetEditValueProp(Variant("C"));
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(changes, 1);
  g->SetEditValueProp(Variant("C"));
  EXPECT_EQ(clicks, 1);
}

// OnChange follows the selected item, OnEditValueChanged the value, each once per change:
// before, a value set fired OnEditValueChanged only through the change of the item, and
// a new value standing for the same item (or for none again) fired nothing.
TEST_F(RadioGroup, ChangeEventsFireOncePerChange) {
  TcxRadioGroup* g = NewGroup(3);
  g->Properties()->OnChange = TNotifyEvent(this, &RadioGroup::Changed);
  g->Properties()->OnEditValueChanged = TNotifyEvent(this, &RadioGroup::EditValueChanged);
  struct Case {
    Variant value;
    int changes, editValueChanges;
  } cases[] = {{Variant("C"), 1, 1},   {Variant("C"), 0, 0},   {Variant(2), 1, 1},
               {Variant("2"), 0, 1},  // item B still, by a value of another type
               {Variant("zzz"), 1, 1}, {Variant("yyy"), 0, 1}, {Null(), 0, 1}};
  for (const auto& c : cases) {
    changes = editValueChanges = 0;
    g->SetEditValueProp(c.value);
    EXPECT_EQ(changes, c.changes) << VarToStr(c.value);
    EXPECT_EQ(editValueChanges, c.editValueChanges) << VarToStr(c.value);
  }
  // A selection by the keyboard: one of each as well.
  g->SetItemIndex(0);
  g->Buttons(0)->SetFocus();
  Pump();
  changes = editValueChanges = 0;
  Key(VK_DOWN);
  Pump();
  EXPECT_EQ(g->ItemIndex(), 1);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(editValueChanges, 1);
}

// Before, Esc left the group on what the keys had selected; and its character, as any
// other typed at a button, raised an error: the group's items were looked up among its
// edit buttons for an accelerator.
TEST_F(RadioGroup, EscapeRestoresTheSelectionFromEntering) {
  auto* outside = Add<TEdit>(form, 20, 300, 100, 20);
  TcxRadioGroup* g = NewGroup(3);
  g->SetItemIndex(0);
  outside->SetFocus();
  Pump();
  g->Buttons(0)->SetFocus();
  Pump();
  Key(VK_DOWN);
  Type(u8"x");
  Key(VK_DOWN);
  Pump();
  ASSERT_EQ(g->ItemIndex(), 2);
  Key(VK_ESCAPE);
  Pump();
  EXPECT_EQ(g->ItemIndex(), 0);
  EXPECT_EQ(VarToStr(g->EditValue()), "A");
  for (int i = 0; i < g->ButtonCount(); ++i) EXPECT_EQ(g->RadioButtons(i)->Checked(), i == 0) << i;
}

TEST_F(RadioGroup, DisplayValuesAreEqualForTheSameItem) {
  TcxRadioGroup* g = NewGroup(3);
  struct Case {
    Variant a, b;
    bool equal;
  } cases[] = {{Variant("C"), Variant("C"), true},  {Variant(2), Variant("2"), true},
               {Variant("A"), Variant("C"), false}, {Variant("c"), Variant("C"), false},
               {Variant("zzz"), Null(), true},      {Variant("B"), Variant(2), false}};
  for (const auto& c : cases)
    EXPECT_EQ(g->Properties()->AreDisplayValuesEqual(c.a, c.b), c.equal) << VarToStr(c.a) << " " << VarToStr(c.b);
}

TEST_F(RadioGroup, ArrowKeysMoveAndSelect) {
  // Five items in two columns: 0 1 2 | 3 4.
  TcxRadioGroup* g = NewGroup(5, 2);
  g->Buttons(0)->SetFocus();
  Pump();
  EXPECT_EQ(g->ItemIndex(), 0);
  struct Step {
    int key, focused;
  } steps[] = {{VK_DOWN, 1}, {VK_DOWN, 2},  {VK_DOWN, 2}, {VK_RIGHT, 2}, {VK_UP, 1},   {VK_RIGHT, 4},
               {VK_DOWN, 4}, {VK_RIGHT, 4}, {VK_UP, 3},   {VK_LEFT, 0},  {VK_LEFT, 0}, {VK_UP, 0}};
  for (const auto& s : steps) {
    Key(s.key);
    Pump();
    EXPECT_EQ(FocusedButton(g), s.focused) << s.key;
    EXPECT_EQ(g->ItemIndex(), s.focused) << s.key;
  }
}

// Before, Tab put the focus on the group's own window: Down went on to the control after
// the group, Tab back to the form's first control and Shift+Tab to its last.
TEST_F(RadioGroup, TabReachesTheSelectedButtonAndLeavesEachWay) {
  auto* before = Add<TEdit>(form, 20, 240, 100, 20);
  TcxRadioGroup* g = NewGroup(3);
  auto* after = Add<TEdit>(form, 20, 270, 100, 20);
  before->SetFocus();
  Pump();
  struct Step {
    int key;
    bool shift;
    TWinControl* focused;
    int selected;
  } steps[] = {
      {VK_TAB, false, g->Buttons(0), 0},  // none selected: the first item's button, as in a cell
      {VK_DOWN, false, g->Buttons(1), 1}, {VK_TAB, true, before, 1},        {VK_TAB, false, g->Buttons(1), 1},
      {VK_TAB, false, after, 1},          {VK_TAB, true, g->Buttons(1), 1}, {VK_UP, false, g->Buttons(0), 0},
      {VK_TAB, false, after, 0},
  };
  for (const Step& s : steps) {
    if (s.shift) KeyWith(VK_SHIFT, s.key);
    else Key(s.key);
    Pump();
    EXPECT_TRUE(s.focused->Focused()) << s.key << " to " << s.focused->ClassName() << " " << s.selected;
    EXPECT_EQ(g->ItemIndex(), s.selected) << s.key;
  }
}

// Its own window holds the focus only when no button can take it; the walk goes on from it.
TEST_F(RadioGroup, AGroupWithoutButtonsKeepsItsPlaceInTheTabOrder) {
  auto* before = Add<TEdit>(form, 20, 240, 100, 20);
  TcxRadioGroup* g = NewGroup(0);
  auto* after = Add<TEdit>(form, 20, 270, 100, 20);
  before->SetFocus();
  Pump();
  testsupport::WalkTabStops({{before}, {g}, {after}});
}

TEST_F(RadioGroup, ActivationFocusesTheSelectedButtonAndTheClickReachesItsItem) {
  TcxRadioGroup* g = NewGroup(3);
  TcxCustomEditData* data = nullptr;
  struct Case {
    int selected, focused;
  } cases[] = {{-1, 0}, {2, 2}, {1, 1}};
  for (const Case& c : cases) {
    g->SetItemIndex(c.selected);
    g->ActivateInPlace(data);
    Pump();
    EXPECT_EQ(FocusedButton(g), c.focused) << c.selected;
  }
  // A press and release at the third item's button, in the form's coordinates.
  const TPoint centre = g->Buttons(2)->ClientToScreen(TPoint(g->Buttons(2)->Width() / 2, g->Buttons(2)->Height() / 2));
  const TPoint inParent = form->ScreenToClient(centre);
  g->ActivateByMouse(TShiftState{ssLeft}, inParent.X, inParent.Y, data);
  g->ActivateByMouse(TShiftState{}, inParent.X, inParent.Y, data);
  Pump();
  EXPECT_EQ(g->ItemIndex(), 2);
}

TEST_F(RadioGroup, TheCaptionsAcceleratorFocusesTheFirstButton) {
  auto* outside = Add<TEdit>(form, 20, 300, 100, 20);
  TcxRadioGroup* g = NewGroup(3);
  g->SetCaption("&Choice");
  outside->SetFocus();
  Pump();
  KeyWith(VK_MENU, 'C');
  Pump();
  EXPECT_TRUE(g->Buttons(0)->Focused());
  EXPECT_EQ(g->ItemIndex(), 0);
}

TEST_F(RadioGroup, EditingRefusedKeepsTheSelection) {
  TcxRadioGroup* g = NewGroup(3);
  g->SetItemIndex(0);
  g->Buttons(0)->SetFocus();
  Pump();
  g->OnEditing = TcxEditEditingEvent(this, &RadioGroup::Editing);
  allowEditing = false;
  Key(VK_DOWN);
  Pump();
  EXPECT_EQ(g->ItemIndex(), 0);
  Click(CentreOf(g->Buttons(2)));
  Pump();
  EXPECT_EQ(g->ItemIndex(), 0);
  allowEditing = true;
  Wait(1000);  // not a double click
  Click(CentreOf(g->Buttons(2)));
  Pump();
  EXPECT_EQ(g->ItemIndex(), 2);
  EXPECT_EQ(VarToStr(g->EditValue()), "C");
}

TEST_F(RadioGroup, ReadOnlyIgnoresClicks) {
  TcxRadioGroup* g = NewGroup(3);
  g->SetItemIndex(1);
  g->Properties()->SetReadOnly(true);
  Click(CentreOf(g->Buttons(2)));
  Pump();
  EXPECT_EQ(g->ItemIndex(), 1);
  EXPECT_TRUE(g->RadioButtons(1)->Checked());
}

TEST_F(RadioGroup, ButtonsLaidOutInColumns) {
  TcxRadioGroup* g = NewGroup(5, 4);
  // Four columns, two rows: items 0 1 | 2 3 | 4 | (empty).
  EXPECT_EQ(g->Buttons(0)->Left(), g->Buttons(1)->Left());
  EXPECT_LT(g->Buttons(0)->Top(), g->Buttons(1)->Top());
  EXPECT_EQ(g->Buttons(2)->Top(), g->Buttons(0)->Top());
  const int column = g->Buttons(2)->Left() - g->Buttons(0)->Left();
  EXPECT_EQ(g->Buttons(4)->Left() - g->Buttons(2)->Left(), column);
  EXPECT_GT(column * 4, 250);
  EXPECT_EQ(static_cast<TcxCustomRadioGroupButton*>(g->Buttons(4))->Column, 2);
  EXPECT_EQ(static_cast<TcxCustomRadioGroupButton*>(g->Buttons(3))->Row, 1);
}

TEST_F(RadioGroup, TheSelectedGlyphIsFilled) {
  TcxRadioGroup* g = NewGroup(2);
  g->SetItemIndex(1);
  auto glyphInk = [&](const testsupport::TScreenShot& s, int i) {
    auto* b = static_cast<TcxRadioButton*>(g->Buttons(i));
    TRect r = b->GlyphRect();
    const TPoint o = b->ClientToScreen(TPoint(0, 0));
    OffsetRect(r, o.X, o.Y);
    return s.DarkCount(r);
  };
  auto shot = ShotWhen([&](const testsupport::TScreenShot& s) { return glyphInk(s, 1) > glyphInk(s, 0); });
  EXPECT_GT(glyphInk(shot, 1), glyphInk(shot, 0));
}

TEST_F(RadioGroup, RegisteredAtStartUp) {
  TcxRegisteredClasses* r = GetEditPropertiesRegistry();
  bool found = false;
  for (int i = 0; i < r->Count(); ++i)
    if (r->Items(i) == TcxRadioGroupProperties::StaticClass()) {
      found = true;
      EXPECT_EQ(r->Descriptions(i), "RadioGroup|Represents a group of radio buttons");
    }
  EXPECT_TRUE(found);
  EXPECT_GT(RadioGlyphSize().cx, 4);
  EXPECT_GT(RadioGlyphSize().cy, 4);
}

// A grid cell painted without an editor: the items' glyphs in columns, the selected one
// filled, the captions beside them.
TEST_F(RadioGroup, ACellPaintsItsItems) {
  TOwned<TcxRadioGroupProperties> props(new TcxRadioGroupProperties(nullptr));
  props->SetColumns(2);
  for (const char* caption : {"A", "B", "C", "D"}) props->Items()->Add()->SetCaption(caption);
  props->Items()->Items(1)->SetValue(2);
  TOwned<TcxContainerStyles> styles(
      new TcxContainerStyles(nullptr, props->GetStyleClass(), props->GetStyleExClass(), true));
  auto* style = static_cast<TcxCustomEditStyle*>(styles->GetNormalStyle());
  style->SetColor(clWhite);
  style->LookAndFeel()->SetKind(lfStandard);
  TOwned<TcxCustomEditViewData> data(props->CreateViewData(style, true));
  TOwned<TcxCustomRadioGroupViewInfo> vi(
      As<TcxCustomRadioGroupViewInfo>(props->GetViewInfoClass()->NewInstance(nullptr)));
  TOwned<TBitmap> bmp(new TBitmap);
  bmp->SetSize(200, 60);
  TOwned<TcxCanvas> canvas(new TcxCanvas(bmp->Canvas()));
  data->Calculate(canvas.get(), TRect(0, 0, 200, 60), TPoint{-1, -1}, 0, TShiftState(), vi.get(), false);
  Variant display;
  props->PrepareDisplayValue(Variant(2), display, false);
  data->PrepareDisplayText(canvas.get(), display, vi.get());
  EXPECT_EQ(vi->ItemIndex, 1);
  ASSERT_EQ(vi->ButtonCount(), 4);
  // Two columns of two rows, filled top to bottom.
  EXPECT_EQ(vi->ItemViewInfo(1)->Column, 0);
  EXPECT_EQ(vi->ItemViewInfo(2)->Column, 1);
  EXPECT_LT(vi->ButtonViewInfos[0]->Bounds.Top, vi->ButtonViewInfos[1]->Bounds.Top);
  EXPECT_LT(vi->ButtonViewInfos[0]->Bounds.Left, vi->ButtonViewInfos[2]->Bounds.Left);
  vi->Paint(canvas.get());
  auto darkIn = [&](int item) {
    const TRect b = vi->ButtonViewInfos[item]->Bounds;
    const TSize g = vi->GlyphSize;
    const int top = b.Top + (b.Height() - g.cy) / 2;
    int n = 0;
    for (int y = top; y < top + g.cy; ++y)
      for (int x = b.Left; x < b.Left + g.cx; ++x) {
        const TColor c = bmp->Canvas()->Pixels(x, y);
        n += (c & 0xFF) + ((c >> 8) & 0xFF) + ((c >> 16) & 0xFF) < 0x100;
      }
    return n;
  };
  EXPECT_GT(darkIn(1), darkIn(0));
  EXPECT_GT(darkIn(0), 0);
}

class RadioButton : public TEditorsTest {
 public:
  void Clicked(TObject*) { ++clicks; }
  int clicks = 0;
};

TEST_F(RadioButton, TabFocusChecksAndClicksOnce) {
  auto* edit = Add<TEdit>(form, 10, 10, 100, 20);
  auto* b = Add<TcxRadioButton>(form, 10, 40, 120, 20);
  b->SetCaption("Radio");
  b->SetTabStop(true);
  b->OnClick = TNotifyEvent(this, &RadioButton::Clicked);
  edit->SetFocus();
  Pump();
  Key(VK_TAB);
  Pump();
  EXPECT_TRUE(b->Focused());
  EXPECT_TRUE(b->Checked());
  EXPECT_EQ(clicks, 1);
}

TEST_F(RadioButton, DisabledCaptionInShadowColour) {
  auto* b = Add<TcxRadioButton>(form, 10, 40, 120, 24);
  b->SetCaption("WWWW");
  b->Font()->SetColor(clBlack);
  b->SetEnabled(false);
  const TRect r = testsupport::ScreenRect(b);
  // The caption is smoothed: its ink is grey around the shadow colour, never black.
  auto inkOf = [&](const testsupport::TScreenShot& s, int from, int to) {
    int n = 0;
    for (int y = r.Top; y < r.Bottom; ++y)
      for (int x = r.Left + 20; x < r.Right; ++x) n += s.Luma(x, y) >= from && s.Luma(x, y) < to;
    return n;
  };
  auto shot = ShotWhen([&](const testsupport::TScreenShot& s) { return inkOf(s, 0x70, 0xB0) > 20; });
  EXPECT_GT(inkOf(shot, 0x70, 0xB0), 20);
  EXPECT_EQ(inkOf(shot, 0, 0x60), 0);
  b->SetEnabled(true);
  auto enabled = ShotWhen([&](const testsupport::TScreenShot& s) { return inkOf(s, 0, 0x60) > 20; });
  EXPECT_GT(inkOf(enabled, 0, 0x60), 20);
}

TEST_F(RadioButton, RightClickOutsideTheClientShowsNoMenu) {
  auto* b = Add<TcxRadioButton>(form, 10, 40, 120, 24);
  auto* menu = new TPopupMenu(form);
  menu->OnPopup = TNotifyEvent(this, &RadioButton::Clicked);
  b->SetPopupMenu(menu);
  const TPoint outside = b->ClientToScreen(TPoint(200, 5));
  TMessage m;
  m.Msg = WM_CONTEXTMENU;
  m.WParam = reinterpret_cast<WPARAM>(b->Handle());
  m.LParam = MAKELPARAM(outside.X, outside.Y);
  b->Dispatch(m);
  EXPECT_EQ(m.Result, 0);
  EXPECT_EQ(clicks, 0);
  // A freed menu is forgotten.
  menu->Free();
  EXPECT_EQ(b->PopupMenu(), nullptr);
}

}  // namespace
