// Drop-down editors driven by keys and the mouse: the combo box's list opened, stepped,
// accepted and refused, items found by prefix, its rows, the popup editor lending a
// control to its popup, and the button editor's buttons.
#include "cx/editors/text/cxButtonEdit.h"
#include "cx/editors/text/cxContainer.h"
#include "cx/editors/text/cxDropDownEdit.h"
#include "platform/core/encoding.h"
#include "platform/core/formres.h"
#include "platform/core/owned.h"
#include "platform/core/sysutils.h"
#include "platform/vcl/extctrls.h"
#include "tests/cx/editors/text/editunits.h"

namespace {

// Drives drop-down and button editors on a live form with keys and clicks, then checks the text,
// the popup window and in places the pixels on the screen. Combo builds a focused combo box and a
// second edit that can take the focus away; ListOf gives the list inside the popup. The row marked
// in the list stays apart from the editor's text until Enter or a click takes it, while Esc or a
// loss of focus drops it. The popup editor tests lend a panel or a form and check that it comes
// back as it was. Messages are pumped between input and check, since opening, closing and painting
// depend on them.
class CxDropDown : public TEditFormTest {
 protected:
  // The form owns the editor, so a test can leave it alone, or free it early when a loop builds
  // several.
  template <class E>
  E* NewEditor(int x = 20, int y = 20) {
    E* e = new E(form);
    e->SetParent(form);
    e->SetBounds(x, y, 150, 21);
    Pump();
    return e;
  }
  // Takes one item per line. The combo box gets the focus last, after both editors exist, so that
  // the keys a test sends go to it.
  TcxComboBox* Combo(const char* items) {
    TcxComboBox* c = NewEditor<TcxComboBox>();
    c->Properties()->Items()->SetText(items);
    // Each call overwrites this pointer, so a loop has to free the edit together with its combo
    // box.
    other = NewEditor<TcxTextEdit>(20, 200);
    c->SetFocus();
    Pump();
    return c;
  }
  // Tests cast the result to a list box class, which holds only for editors whose popup shows such
  // a list, as the combo box does.
  static TWinControl* ListOf(TcxCustomDropDownEdit* e) { return e->GetLookupDataIntf()->GetListControl(); }
  // The editors hold ANSI text, so items and expected texts both go through this conversion before
  // they are set or compared.
  static AnsiString Gbk(const char8_t* utf8) { return Utf8ToAnsi(reinterpret_cast<const char*>(utf8)); }

  TcxTextEdit* other = nullptr;
};

TEST_F(CxDropDown, F4OpensTheListArrowsMoveInItAndEnterAcceptsEscRefuses) {
  TcxComboBox* c = Combo("Apple\nBanana\nCherry\n");
  Key(VK_F4);
  Pump();
  ASSERT_TRUE(c->HasPopupWindow());
  // Nothing is chosen at first, so the first Down marks Apple and the second Banana, the item
  // Enter takes.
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
  // Whatever row this marks, Esc has to drop it and leave Banana in the editor.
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
  // The first case shows that case is ignored and the item's own spelling is put in. In the
  // second, two items share their first character, so only the second character typed decides
  // between them. The third completes a single typed character to the whole item.
  const Case cases[] = {
      {u8"Apple\nBanana\nCherry\n", u8"ch", u8"Cherry"},
      {u8"北京\n上海\n上饶\n", u8"上饶", u8"上饶"},
      {u8"北京\n上海\n", u8"上", u8"上海"},
  };
  for (const Case& k : cases) {
    // The converted string is a temporary that lives until the end of this statement, long enough
    // for Combo to copy the items out of it.
    TcxComboBox* c = Combo(Gbk(k.items).c_str());
    c->Properties()->SetDropDownListStyle(lsEditFixedList);
    Type(k.typed);
    Pump();
    EXPECT_TRUE(c->HasPopupWindow()) << reinterpret_cast<const char*>(k.typed);
    // The whole item is already in the editor before Enter, which then only closes the choice
    // without changing the text.
    EXPECT_EQ(c->Text(), Gbk(k.shown)) << reinterpret_cast<const char*>(k.typed);
    Key(VK_RETURN);
    Pump();
    EXPECT_EQ(c->Text(), Gbk(k.shown));
    // Both editors would otherwise stay on the form, and the next round puts its own in the same
    // places.
    FreeAndNil(c);
    FreeAndNil(other);
  }
}

// Before, the popup ignored these: it stayed opaque over a see-through form, kept its
// reading order, and stayed open while its editor was dragged away to dock.
TEST_F(CxDropDown, ThePopupFollowsItsFormsLayeringAndItsEditorsReadingOrderAndDocking) {
  form->SetAlphaBlend(true);
  form->SetAlphaBlendValue(180);
  form->SetTransparentColor(true);
  form->SetTransparentColorValue(clFuchsia);
  TcxComboBox* c = Combo("Apple\nBanana\n");
  c->DropDown();
  Pump();
  ASSERT_TRUE(c->HasPopupWindow());
  TcxCustomEditPopupWindow* popup = c->PopupWindow();
  EXPECT_TRUE(popup->AlphaBlend());
  EXPECT_EQ(popup->AlphaBlendValue(), 180);
  EXPECT_TRUE(popup->TransparentColor());
  EXPECT_EQ(popup->TransparentColorValue(), clFuchsia);
  COLORREF key = 0;
  BYTE alpha = 0;
  DWORD flags = 0;
  // Asks the window itself, since the popup's properties could be right without having reached its
  // handle.
  ASSERT_TRUE(GetLayeredWindowAttributes(popup->Handle(), &key, &alpha, &flags));
  EXPECT_EQ(alpha, 180);
  EXPECT_EQ(key, ColorToRGB(clFuchsia));
  // Both flags are needed: with one missing, Windows would ignore either the alpha value or the
  // colour key.
  EXPECT_EQ(flags, LWA_ALPHA | LWA_COLORKEY);

  // Changed while the popup is open, so it has to follow at once and not just at the next opening.
  c->SetBiDiMode(bdRightToLeft);
  EXPECT_EQ(popup->BiDiMode(), bdRightToLeft);

  c->SetDragKind(dkDock);
  // Starts the drag immediately, without waiting for the mouse to move; the popup has to be gone
  // as soon as docking begins.
  c->BeginDrag(true);
  Pump();
  EXPECT_FALSE(c->HasPopupWindow());
  // Cancels the drag, so that no drag is left running when the test ends.
  c->EndDrag(false);
  Pump();
}

// Before, sizing the open list left the corner between its two bars stale.
TEST_F(CxDropDown, SizingTheOpenListRepaintsTheCornerBetweenItsScrollBars) {
  AnsiString items;
  // Twenty rows are too many for the height and their texts too wide for 120 pixels, so both
  // scroll bars appear. Without both there is no corner to test.
  for (int i = 0; i < 20; ++i) items += "An item with a text far wider than the list " + IntToStr(i) + "\n";
  TcxComboBox* c = Combo(items.c_str());
  // With automatic sizing the list could grow as wide as its items, and the horizontal bar would
  // not be needed.
  c->Properties()->SetPopupAutoSize(false);
  c->Properties()->SetPopupWidth(120);
  Key(VK_F4);
  Pump();
  ASSERT_TRUE(c->HasPopupWindow());
  TWinControl* list = ListOf(c);
  const HWND h = list->Handle();
  ASSERT_FALSE(IsRectEmpty(GetScrollBarsCorner(h)));
  list->SetBounds(list->Left(), list->Top(), list->Width() - 10, list->Height() - 10);
  const TRect corner = GetScrollBarsCorner(h);
  ASSERT_FALSE(IsRectEmpty(corner));
  // Only the origin of this rectangle is used later. The size changes below keep Left and Top, so
  // it stays valid.
  RECT window{};
  GetWindowRect(h, &window);
  // Stale paint in the corner, then a size change without any further message pumping.
  const COLORREF key = RGB(0xF0, 0x10, 0xE0);
  // The corner lies outside the client area, so a window DC is needed. Its coordinates start at
  // the window's top left, as those of the corner rectangle do.
  HDC dc = GetWindowDC(h);
  RECT r = corner;
  HBRUSH brush = CreateSolidBrush(key);
  FillRect(dc, &r, brush);
  DeleteObject(brush);
  ReleaseDC(h, dc);
  list->SetBounds(list->Left(), list->Top(), list->Width() - 1, list->Height());
  // The corner moved with the new width, so it is asked for again and not taken from the earlier
  // rectangle.
  const TRect after = GetScrollBarsCorner(h);
  const TPoint middle(window.Left + (after.Left + after.Right) / 2, window.Top + (after.Top + after.Bottom) / 2);
  const testsupport::TScreenShot shot;
  EXPECT_NE(shot.At(middle.X, middle.Y), key);
}

TEST_F(CxDropDown, TheButtonOpensTheListAndAClickOnAnItemTakesIt) {
  TcxComboBox* c = Combo("Apple\nBanana\nCherry\n");
  const TRect r = testsupport::ScreenRect(c);
  // Six pixels in from the right edge lies on the drop-down button.
  Click(TPoint(r.Right - 6, (r.Top + r.Bottom) / 2));
  Pump();
  ASSERT_TRUE(c->HasPopupWindow());
  TWinControl* list = ListOf(c);
  auto* box = static_cast<TListBox*>(list);
  // Rows count from 0, so 2 is Cherry.
  const TRect item = box->ItemRect(2);
  // Before, the focus moving into the list closed the popup without taking the item.
  Click(list->ClientToScreen(TPoint((item.Left + item.Right) / 2, (item.Top + item.Bottom) / 2)));
  Pump();
  EXPECT_FALSE(c->HasPopupWindow());
  EXPECT_EQ(c->Text(), "Cherry");
}

TEST_F(CxDropDown, AComboClicksWhenItsItemChangesNotWhenItsTextIsClicked) {
  TcxComboBox* c = Combo("Apple\nBanana\n");
  int clicks = 0;
  c->OnClick = [&](TObject*) { ++clicks; };
  // Forty pixels left of the centre is on the text, well away from the button.
  Click(TPoint(CentreOf(c).X - 40, CentreOf(c).Y));
  // Longer than the usual double-click time of 500 ms, so a click reported late would still be
  // counted.
  Wait(600);
  EXPECT_EQ(clicks, 0);
  Key(VK_F4);
  Key(VK_DOWN);
  Key(VK_RETURN);
  Pump();
  EXPECT_EQ(c->Text(), "Apple");
  // Opening, moving and accepting together make one click, raised for the change from no item to
  // Apple.
  EXPECT_EQ(clicks, 1);
}

TEST_F(CxDropDown, FocusLeavingClosesTheListWithoutTakingItsChoice) {
  TcxComboBox* c = Combo("Apple\nBanana\n");
  Key(VK_F4);
  Pump();
  // Marks Apple in the list; the empty text at the end shows that it was not taken.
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
  // Five items fit under the limit of 8 rows and need no scroll bar; twelve are cut to 8 rows with
  // one.
  const Case cases[] = {{5, 5, false}, {12, 8, true}};
  for (const Case& k : cases) {
    AnsiString items;
    for (int i = 0; i < k.items; ++i) items += "Item" + IntToStr(i) + "\n";
    TcxComboBox* c = Combo(items.c_str());
    // A row count of 0 is not stored, and the default of 8 stays in force.
    c->Properties()->SetDropDownRows(0);  // ignored
    EXPECT_EQ(c->Properties()->DropDownRows(), 8);
    Key(VK_F4);
    Pump();
    ASSERT_TRUE(c->HasPopupWindow());
    auto* list = static_cast<TcxCustomEditListBox*>(ListOf(c));
    const int rowHeight = list->GetItemHeight(0);
    // The integer division drops any pixels left over below the last whole row.
    EXPECT_EQ(list->ClientHeight() / rowHeight, k.rows) << k.items;
    // A scroll bar counts only when the window has the style and the items really are higher than
    // the client area.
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

TEST_F(CxDropDown, ASizedListSnapsToWholeRows) {
  TcxComboBox* c = Combo("a\nb\nc\nd\ne\nf\ng\nh\ni\nj\n");
  c->Properties()->SetDropDownRows(5);
  c->Properties()->SetDropDownSizeable(true);
  Key(VK_F4);
  Pump();
  ASSERT_TRUE(c->HasPopupWindow());
  auto* list = static_cast<TcxCustomEditListBox*>(ListOf(c));
  const int h = list->GetItemHeight(0);
  ASSERT_EQ(list->Height(), 5 * h);
  struct Case {
    int requested, limit, height;
  };
  // Each case gives the height asked for, a limit where 0 means none, and the height expected. The
  // list itself is not resized between cases, so all of them start from five rows.
  const Case cases[] = {
      {5 * h + 3, 0, 5 * h},  // growing by a few pixels snaps down
      {5 * h - 3, 0, 5 * h},  // shrinking snaps up
      {6 * h, 0, 6 * h},      // a whole row more
      {9 * h, 7 * h, 7 * h},  // no higher than the screen allows
      {40 * h, 0, 10 * h},    // never more than the items
  };
  for (const Case& k : cases) {
    // AdjustListSize works on this size in place, so each case needs a fresh one.
    TSize size{list->Width(), k.requested};
    EXPECT_TRUE(c->GetLookupData()->AdjustListSize(size, k.limit));
    EXPECT_EQ(size.cy, k.height) << k.requested;
  }
}

TEST_F(CxDropDown, ASizeTheUserGaveThePopupIsKeptForTheNextOpening) {
  TcxComboBox* c = Combo("a\nb\nc\nd\ne\nf\ng\nh\ni\nj\nk\nl\n");
  c->Properties()->SetDropDownSizeable(true);
  Key(VK_F4);
  Pump();
  ASSERT_TRUE(c->HasPopupWindow());
  TcxCustomEditPopupWindow* p = c->PopupWindow();
  const TRect grip = p->GetViewInfo()->SizeGripSizingRect;
  ASSERT_FALSE(IsRectEmpty(grip));
  // The grip's rectangle is in the popup's client coordinates, while the mouse works in screen
  // coordinates.
  const TPoint from = p->ClientToScreen(TPoint((grip.Left + grip.Right) / 2, (grip.Top + grip.Bottom) / 2));
  const int rowHeight = static_cast<TcxCustomEditListBox*>(ListOf(c))->GetItemHeight(0);
  // Grows the height by two whole rows, because a few odd pixels would be snapped away again.
  Drag(from, TPoint(from.X + 60, from.Y + 2 * rowHeight));
  Pump();
  // Read before the popup closes. Esc refuses the choice in the list but must not discard the size
  // the user gave.
  const TSize sized{p->Width(), p->Height()};
  Key(VK_ESCAPE);
  Pump();
  EXPECT_EQ(c->Properties()->PopupWidth(), sized.cx);
  EXPECT_EQ(c->Properties()->PopupHeight(), sized.cy);
  Key(VK_F4);
  Pump();
  ASSERT_TRUE(c->HasPopupWindow());
  // Before, an auto-sized list came back as wide as its items, losing the width given.
  EXPECT_EQ(TSize(p->Width(), p->Height()), sized);
}

TEST_F(CxDropDown, ARevertableComboStepsOnDoubleClickAndWraps) {
  TcxComboBox* c = Combo("One\nTwo\n");
  c->Properties()->SetRevertable(true);
  // The first double-click goes from no item to One, the second to Two, and the third wraps round
  // to One.
  const std::vector<const char*> expected{"One", "Two", "One"};
  const TPoint centre = CentreOf(c);
  for (const char* text : expected) {
    Click(TPoint(centre.X - 40, centre.Y));
    Click(TPoint(centre.X - 40, centre.Y));
    // Lets the double-click time run out, so that the next pair of clicks is not joined to this
    // one.
    Wait(600);
    Pump();
    EXPECT_EQ(c->Text(), text);
  }
}

TEST_F(CxDropDown, ThePopupLooksLikeTheEditorsButtons) {
  TcxComboBox* c = Combo("a\nb\n");
  struct Case {
    TcxEditButtonStyle style;
    TcxLookAndFeelKind kind;
  };
  const Case cases[] = {{btsFlat, lfFlat}, {btsUltraFlat, lfUltraFlat}, {btsOffice11, lfOffice11}, {bts3D, lfStandard}};
  int changes = 0;
  // Counts the notices sent to the popup's controls, which have to hear of a new look as well as
  // the editor.
  c->PopupControlsLookAndFeel()->OnChanged = [&](TcxLookAndFeel*, TcxLookAndFeelValues) { ++changes; };
  for (const Case& k : cases) {
    static_cast<TcxCustomEditStyle*>(c->GetStyle())->SetButtonStyle(k.style);
    Pump();
    EXPECT_EQ(c->GetPopupLookAndFeelKind(), k.kind) << k.style;
  }
  // At least one notice for each of the four styles; a single change may send more.
  EXPECT_GE(changes, 4);
}

TEST_F(CxDropDown, PopupWidthAndGlyphRules) {
  TOwned<TcxComboBoxProperties> p(new TcxComboBoxProperties(nullptr));
  // Set first, because the widths below are measured against it.
  p->SetPopupMinWidth(80);
  struct Case {
    int set, stored;
  };
  // Zero is stored as it is and not raised to the minimum, and a negative width becomes zero. A
  // width of 50 is raised to 80, while 120 is kept.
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
  // An empty bitmap counts as no glyph, so the button goes back to its arrow.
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
  // Handed over before DropDown is called, because these checks have to run while the popup is
  // open. CloseUp then ends the loan.
  Script({[&] {
    EXPECT_TRUE(e->HasPopupWindow());
    EXPECT_EQ(panel->Parent(), e->PopupWindow());
    e->CloseUp(false);
  }});
  e->DropDown();
  Pump();
  EXPECT_FALSE(e->HasPopupWindow());
  EXPECT_EQ(panel->Parent(), form);
  // The panel's first bounds as edges: 200 + 120 = 320 and 100 + 90 = 190.
  EXPECT_EQ(panel->BoundsRect(), TRect(200, 100, 320, 190));
  EXPECT_TRUE(panel->Visible());
}

TEST_F(CxDropDown, AFormLentToAPopupEditShowsBorderlessAndGetsItsBorderBack) {
  TForm* lent = NewForm(500, 100, 200, 150);
  // Set explicitly, so that the bsNone seen in the popup and the value given back can be told
  // apart.
  lent->SetBorderStyle(bsSizeable);
  TcxPopupEdit* e = NewEditor<TcxPopupEdit>();
  e->Properties()->SetPopupControl(lent);
  e->SetFocus();
  Pump();
  Script({[&] {
    EXPECT_EQ(lent->Parent(), e->PopupWindow());
    EXPECT_EQ(lent->BorderStyle(), bsNone);
    EXPECT_TRUE(lent->Visible());
    e->CloseUp(false);
  }});
  e->DropDown();
  Pump();
  // The form had no parent before the loan, so it must end without one and not stay in the popup.
  EXPECT_EQ(lent->Parent(), nullptr);
  EXPECT_EQ(lent->BorderStyle(), bsSizeable);
  EXPECT_FALSE(lent->Visible());
  EXPECT_EQ(lent->BoundsRect(), TRect(500, 100, 700, 250));
  // The popup has let go of the form by now, and the test frees it itself.
  lent->Free();
}

TEST_F(CxDropDown, APopupControlThatHoldsTheEditorIsRefused) {
  TPanel* panel = new TPanel(form);
  panel->SetParent(form);
  panel->SetBounds(10, 10, 300, 100);
  TcxPopupEdit* e = new TcxPopupEdit(form);
  // The editor sits in the very panel it is to lend. Moving the panel into the popup would put the
  // editor inside its own popup.
  e->SetParent(panel);
  e->SetBounds(5, 5, 150, 21);
  e->Properties()->SetPopupControl(panel);
  Pump();
  // The refusal comes on opening; assigning the control above goes through without an exception.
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
  // One click on the button gives exactly one event, with the index of the only button.
  EXPECT_EQ(clicks, std::vector<int>{0});
  e->Properties()->SetViewStyle(vsButtonsOnly);
  Pump();
  EXPECT_FALSE(e->IsLeftAlignedOnEditing());  // no caret and no text selection
  EXPECT_EQ(e->SelLength(), 0);
}

// A form with one published field, so that the form reader can store the editor it creates in
// edtFind. The name given to Publish has to match the object's name in the form text.
class TButtonEditForm : public TForm {
  BRI_CLASS(TButtonEditForm, TForm)
 public:
  explicit TButtonEditForm(TComponent* AOwner) : TForm(AOwner) {}
  TcxButtonEdit* edtFind = nullptr;
  static void Publish(TPublisher<TButtonEditForm>& p) { p.Field("edtFind", &TButtonEditForm::edtFind); }
};

// Read as a form resource. The bracketed list describes the whole button collection, so its two
// items are all the editor should have afterwards.
const char kButtonEditForm[] = R"(object ButtonEditForm: TButtonEditForm
  Left = 100
  Top = 100
  Width = 300
  Height = 200
  object edtFind: TcxButtonEdit
    Left = 10
    Top = 10
    Width = 150
    Height = 21
    Properties.Buttons = <
      item
        Kind = bkText
        Caption = 'Go'
      end
      item
        Kind = bkDown
      end>
  end
end
)";

TEST_F(CxDropDown, StoredButtonsReplaceTheDefaultEllipsis) {
  // The form text names the editor only by its class, so the reader can create it only once the
  // class is registered.
  RegisterClass(TcxButtonEdit::StaticClass());
  auto* f = new TButtonEditForm(Application);
  ReadComponentFromText(f, kButtonEditForm, "buttonedit.form");
  ASSERT_NE(f->edtFind, nullptr);
  TcxEditButtons* buttons = f->edtFind->Properties()->Buttons();
  // Two and not three: the ellipsis button every new button editor starts with has to go when
  // stored buttons are read.
  ASSERT_EQ(buttons->Count(), 2);
  EXPECT_EQ(buttons->Items(0)->Kind(), bkText);
  EXPECT_EQ(buttons->Items(1)->Kind(), bkDown);
  // Frees the editor and its button collection too, so buttons must not be used after this.
  f->Free();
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
  // The sample point is near the right end of the row, beyond the short text, so it shows the
  // row's background and not a letter.
  auto shot =
      ShotWhen([&](const testsupport::TScreenShot& s) { return s.At(o.X + item.Width() - 3, o.Y + 2) == highlight; });
  EXPECT_EQ(shot.At(o.X + item.Width() - 3, o.Y + 2), highlight);
  const TRect second = static_cast<TListBox*>(list)->ItemRect(1);
  const TPoint o2 = list->ClientToScreen(second.TopLeft());
  // The second row is not highlighted, so dark pixels in it can be taken for its text.
  EXPECT_GT(shot.DarkCount(TRect(o2.X, o2.Y, o2.X + second.Width(), o2.Y + second.Height())), 5);
}

}  // namespace

namespace {

// Separate from CxDropDown because these tests place their own controls and need none of its
// helpers.
class CxDropDownLooks : public TEditFormTest {};

TEST_F(CxDropDownLooks, AFixedListComboShowsItsItemOnTheSelectionBarOnlyWhileFocused) {
  TcxComboBox* c = new TcxComboBox(form);
  c->SetParent(form);
  c->SetBounds(20, 20, 150, 21);
  c->Properties()->Items()->SetText("MMMM\nWWWW\n");
  c->Properties()->SetDropDownListStyle(lsFixedList);
  TcxTextEdit* other = new TcxTextEdit(form);
  other->SetParent(form);
  other->SetBounds(20, 200, 100, 21);
  c->SetItemIndex(1);
  c->SetFocus();
  Pump();
  const TRect r = testsupport::ScreenRect(c);
  // Right of the short text and left of the button, so that only the background colour is found
  // there.
  const TPoint bar(r.Left + 80, (r.Top + r.Bottom) / 2);
  const TColor highlight = GetSysColor(COLOR_HIGHLIGHT) & 0xFFFFFF;
  const TColor window = GetSysColor(COLOR_WINDOW) & 0xFFFFFF;
  auto shot = ShotWhen([&](const testsupport::TScreenShot& s) { return s.At(bar.X, bar.Y) == highlight; });
  EXPECT_EQ(shot.At(bar.X, bar.Y), highlight);
  // The item's text is drawn over the bar in the highlight text colour.
  const TColor ink = GetSysColor(COLOR_HIGHLIGHTTEXT) & 0xFFFFFF;
  EXPECT_FALSE(IsRectEmpty(shot.InkBox(TRect(r.Left + 3, r.Top + 3, r.Left + 60, r.Bottom - 3),
                                       [&](int x, int y) { return shot.At(x, y) == ink; })));
  // The drop-down button at the right carries its dark arrow.
  EXPECT_GT(shot.DarkCount(TRect(r.Right - 16, r.Top + 3, r.Right - 2, r.Bottom - 3)), 2);
  // The item stays chosen; only the focus moves, and the bar has to give way to the window colour.
  other->SetFocus();
  Pump();
  shot = ShotWhen([&](const testsupport::TScreenShot& s) { return s.At(bar.X, bar.Y) == window; });
  EXPECT_EQ(shot.At(bar.X, bar.Y), window);
}

TEST_F(CxDropDownLooks, AnOwnerDrawnFixedListComboDrawsItsItemThroughTheEvent) {
  TcxComboBox* c = new TcxComboBox(form);
  c->SetParent(form);
  c->SetBounds(20, 20, 150, 21);
  c->Properties()->Items()->SetText("One\nTwo\n");
  c->Properties()->SetDropDownListStyle(lsFixedList);
  std::vector<std::pair<int, bool>> drawn;  // index, drawn as the edit area
  c->Properties()->OnDrawItem = [&](TObject*, TcxCanvas* ACanvas, int AIndex, const TRect& ARect,
                                    TOwnerDrawState AState) {
    drawn.emplace_back(AIndex, AState.Contains(odComboBoxEdit));
    // Each item gets its own colour, so the pixel read later tells which index was drawn.
    ACanvas->SetBrushColor(AIndex == 1 ? clRed : clLime);
    ACanvas->Canvas()->FillRect(ARect);
  };
  c->SetItemIndex(1);
  c->SetFocus();
  Pump();
  const TRect r = testsupport::ScreenRect(c);
  const TPoint inside(r.Left + 40, (r.Top + r.Bottom) / 2);
  // Windows colours keep red in the lowest byte, so 0x0000FF is pure red.
  auto shot = ShotWhen([&](const testsupport::TScreenShot& s) { return s.At(inside.X, inside.Y) == 0x0000FF; });
  EXPECT_EQ(shot.At(inside.X, inside.Y), 0x0000FF);  // red, the second item
  ASSERT_FALSE(drawn.empty());
  // The list is never opened here, so the last drawing has to be the chosen item in the edit area.
  EXPECT_EQ(drawn.back(), std::make_pair(1, true));
}

}  // namespace
