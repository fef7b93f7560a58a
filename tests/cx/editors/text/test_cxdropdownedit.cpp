// Drop-down editors driven by keys and the mouse: the combo box's list opened, stepped,
// accepted and refused, items found by prefix, its rows, the popup editor lending a
// control to its popup, and the button editor's buttons.
#include "cx/editors/text/cxButtonEdit.h"
#include "cx/editors/text/cxDropDownEdit.h"
#include "platform/core/encoding.h"
#include "platform/core/owned.h"
#include "platform/core/sysutils.h"
#include "platform/vcl/extctrls.h"
#include "tests/cx/editors/text/editunits.h"

namespace {

class CxDropDown : public TEditFormTest {
 protected:
  template <class E>
  E* NewEditor(int x = 20, int y = 20) {
    E* e = new E(form);
    e->SetParent(form);
    e->SetBounds(x, y, 150, 21);
    Pump();
    return e;
  }
  TcxComboBox* Combo(const char* items) {
    TcxComboBox* c = NewEditor<TcxComboBox>();
    c->Properties()->Items()->SetText(items);
    other = NewEditor<TcxTextEdit>(20, 200);
    c->SetFocus();
    Pump();
    return c;
  }
  static TWinControl* ListOf(TcxCustomDropDownEdit* e) { return e->GetLookupDataIntf()->GetListControl(); }
  static AnsiString Gbk(const char8_t* utf8) { return Utf8ToAnsi(reinterpret_cast<const char*>(utf8)); }

  TcxTextEdit* other = nullptr;
};

TEST_F(CxDropDown, F4OpensTheListArrowsMoveInItAndEnterAcceptsEscRefuses) {
  TcxComboBox* c = Combo("Apple\nBanana\nCherry\n");
  Key(VK_F4);
  Pump();
  ASSERT_TRUE(c->HasPopupWindow());
  Key(VK_DOWN);
  Key(VK_DOWN);
  Pump();
  EXPECT_EQ(c->Text(), "");  // only the list moves while it is open
  Key(VK_RETURN);
  Pump();
  EXPECT_FALSE(c->HasPopupWindow());
  EXPECT_EQ(c->Text(), "Banana");
  KeyWith(VK_MENU, VK_DOWN);
  Pump();
  ASSERT_TRUE(c->HasPopupWindow());
  Key(VK_DOWN);
  Key(VK_ESCAPE);
  Pump();
  EXPECT_FALSE(c->HasPopupWindow());
  EXPECT_EQ(c->Text(), "Banana");
  Key(VK_F4);
  Pump();
  Key(VK_F4);  // closes accepting
  Pump();
  EXPECT_FALSE(c->HasPopupWindow());
}

TEST_F(CxDropDown, TypingOpensTheListAndFindsAnItemByItsPrefixChineseIncluded) {
  struct Case {
    const char8_t* items;
    const char8_t* typed;
    const char8_t* shown;
  };
  const Case cases[] = {
      {u8"Apple\nBanana\nCherry\n", u8"ch", u8"Cherry"},
      {u8"北京\n上海\n上饶\n", u8"上饶", u8"上饶"},
      {u8"北京\n上海\n", u8"上", u8"上海"},
  };
  for (const Case& k : cases) {
    TcxComboBox* c = Combo(Gbk(k.items).c_str());
    c->Properties()->SetDropDownListStyle(lsEditFixedList);
    Type(k.typed);
    Pump();
    EXPECT_TRUE(c->HasPopupWindow()) << reinterpret_cast<const char*>(k.typed);
    EXPECT_EQ(c->Text(), Gbk(k.shown)) << reinterpret_cast<const char*>(k.typed);
    Key(VK_RETURN);
    Pump();
    EXPECT_EQ(c->Text(), Gbk(k.shown));
    FreeAndNil(c);
    FreeAndNil(other);
  }
}

TEST_F(CxDropDown, TheButtonOpensTheListAndAClickOnAnItemTakesIt) {
  TcxComboBox* c = Combo("Apple\nBanana\nCherry\n");
  const TRect r = testsupport::ScreenRect(c);
  Click(TPoint(r.Right - 6, (r.Top + r.Bottom) / 2));
  Pump();
  ASSERT_TRUE(c->HasPopupWindow());
  TWinControl* list = ListOf(c);
  auto* box = static_cast<TListBox*>(list);
  const TRect item = box->ItemRect(2);
  Click(list->ClientToScreen(TPoint((item.Left + item.Right) / 2, (item.Top + item.Bottom) / 2)));
  Pump();
  EXPECT_FALSE(c->HasPopupWindow());
  EXPECT_EQ(c->Text(), "Cherry");
}

TEST_F(CxDropDown, FocusLeavingClosesTheListWithoutTakingItsChoice) {
  TcxComboBox* c = Combo("Apple\nBanana\n");
  Key(VK_F4);
  Pump();
  Key(VK_DOWN);
  Pump();
  other->SetFocus();
  Pump();
  EXPECT_FALSE(c->HasPopupWindow());
  EXPECT_EQ(c->Text(), "");
}

TEST_F(CxDropDown, TheListShowsAtMostDropDownRowsAndAScrollBarBeyond) {
  struct Case {
    int items, rows;
    bool scrollBar;
  };
  const Case cases[] = {{5, 5, false}, {12, 8, true}};
  for (const Case& k : cases) {
    AnsiString items;
    for (int i = 0; i < k.items; ++i) items += "Item" + IntToStr(i) + "\n";
    TcxComboBox* c = Combo(items.c_str());
    c->Properties()->SetDropDownRows(0);  // ignored
    EXPECT_EQ(c->Properties()->DropDownRows(), 8);
    Key(VK_F4);
    Pump();
    ASSERT_TRUE(c->HasPopupWindow());
    auto* list = static_cast<TcxCustomEditListBox*>(ListOf(c));
    const int rowHeight = list->GetItemHeight(0);
    EXPECT_EQ(list->ClientHeight() / rowHeight, k.rows) << k.items;
    EXPECT_EQ((GetWindowLong(list->Handle(), GWL_STYLE) & WS_VSCROLL) != 0 &&
                  list->ClientHeight() < list->GetItemsHeight(k.items),
              k.scrollBar)
        << k.items;
    Key(VK_ESCAPE);
    Pump();
    FreeAndNil(c);
    FreeAndNil(other);
  }
}

TEST_F(CxDropDown, ARevertableComboStepsOnDoubleClickAndWraps) {
  TcxComboBox* c = Combo("One\nTwo\n");
  c->Properties()->SetRevertable(true);
  const std::vector<const char*> expected{"One", "Two", "One"};
  const TPoint centre = CentreOf(c);
  for (const char* text : expected) {
    Click(TPoint(centre.X - 40, centre.Y));
    Click(TPoint(centre.X - 40, centre.Y));
    Wait(600);
    Pump();
    EXPECT_EQ(c->Text(), text);
  }
}

TEST_F(CxDropDown, PopupWidthAndGlyphRules) {
  TOwned<TcxComboBoxProperties> p(new TcxComboBoxProperties(nullptr));
  p->SetPopupMinWidth(80);
  struct Case {
    int set, stored;
  };
  for (const Case& c : {Case{0, 0}, Case{-5, 0}, Case{50, 80}, Case{120, 120}}) {
    p->SetPopupWidth(c.set);
    EXPECT_EQ(p->PopupWidth(), c.stored) << c.set;
  }
  TOwned<TBitmap> glyph(new TBitmap);
  glyph->SetWidth(8);
  glyph->SetHeight(8);
  p->SetButtonGlyph(glyph.get());
  EXPECT_EQ(p->Buttons()->Items(0)->Kind(), bkGlyph);
  TOwned<TBitmap> empty(new TBitmap);
  p->SetButtonGlyph(empty.get());
  EXPECT_EQ(p->Buttons()->Items(0)->Kind(), bkDown);
}

TEST_F(CxDropDown, APopupEditLendsItsControlAndGivesItBack) {
  TPanel* panel = new TPanel(form);
  panel->SetParent(form);
  panel->SetBounds(200, 100, 120, 90);
  TcxPopupEdit* e = NewEditor<TcxPopupEdit>();
  e->Properties()->SetPopupControl(panel);
  other = NewEditor<TcxTextEdit>(20, 200);
  e->SetFocus();
  Pump();
  Script({[&] {
            EXPECT_TRUE(e->HasPopupWindow());
            EXPECT_EQ(panel->Parent(), e->PopupWindow());
            e->CloseUp(false);
          }});
  e->DropDown();
  Pump();
  EXPECT_FALSE(e->HasPopupWindow());
  EXPECT_EQ(panel->Parent(), form);
  EXPECT_EQ(panel->BoundsRect(), TRect(200, 100, 320, 190));
  EXPECT_TRUE(panel->Visible());
}

TEST_F(CxDropDown, APopupControlThatHoldsTheEditorIsRefused) {
  TPanel* panel = new TPanel(form);
  panel->SetParent(form);
  panel->SetBounds(10, 10, 300, 100);
  TcxPopupEdit* e = new TcxPopupEdit(form);
  e->SetParent(panel);
  e->SetBounds(5, 5, 150, 21);
  e->Properties()->SetPopupControl(panel);
  Pump();
  EXPECT_THROW(e->DropDown(), Exception);
  EXPECT_FALSE(e->HasPopupWindow());
}

TEST_F(CxDropDown, AButtonEditHasOneEllipsisButtonThatClicks) {
  TcxButtonEdit* e = NewEditor<TcxButtonEdit>();
  ASSERT_EQ(e->Properties()->Buttons()->Count(), 1);
  EXPECT_EQ(e->Properties()->Buttons()->Items(0)->Kind(), bkEllipsis);
  std::vector<int> clicks;
  e->Properties()->OnButtonClick = [&](TObject*, int AIndex) { clicks.push_back(AIndex); };
  const TRect r = testsupport::ScreenRect(e);
  Click(TPoint(r.Right - 6, (r.Top + r.Bottom) / 2));
  Pump();
  EXPECT_EQ(clicks, std::vector<int>{0});
  e->Properties()->SetViewStyle(vsButtonsOnly);
  Pump();
  EXPECT_FALSE(e->IsLeftAlignedOnEditing());  // no caret and no text selection
  EXPECT_EQ(e->SelLength(), 0);
}

TEST_F(CxDropDown, TheOpenListIsDrawnWithItsItemsAndTheChosenOneHighlighted) {
  TcxComboBox* c = Combo("MMMM\nWWWW\n");
  Key(VK_F4);
  Key(VK_DOWN);
  Pump();
  ASSERT_TRUE(c->HasPopupWindow());
  TWinControl* list = ListOf(c);
  const TRect item = static_cast<TListBox*>(list)->ItemRect(0);
  const TPoint o = list->ClientToScreen(item.TopLeft());
  const TColor highlight = GetSysColor(COLOR_HIGHLIGHT) & 0xFFFFFF;
  auto shot = ShotWhen([&](const testsupport::TScreenShot& s) { return s.At(o.X + item.Width() - 3, o.Y + 2) == highlight; });
  EXPECT_EQ(shot.At(o.X + item.Width() - 3, o.Y + 2), highlight);
  const TRect second = static_cast<TListBox*>(list)->ItemRect(1);
  const TPoint o2 = list->ClientToScreen(second.TopLeft());
  EXPECT_GT(shot.DarkCount(TRect(o2.X, o2.Y, o2.X + second.Width(), o2.Y + second.Height())), 5);
}

}  // namespace
